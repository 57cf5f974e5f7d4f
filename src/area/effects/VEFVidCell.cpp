// The effect cell: loading, directions and sequence groups, following, pacing, the sequence chain, sounds and drawing.
#include "area/effects/VEFVidCell.h"

#include <algorithm>
#include <cmath>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// round(1000 cos(d x 22.5 degrees)) and the sine, for d = 0..15.
constexpr int32_t kCos[16] = {1000, 924, 707, 383, 0, -383, -707, -924, -1000, -924, -707, -383, 0, 383, 707, 924};
constexpr int32_t kSin[16] = {0, 383, 707, 924, 1000, 924, 707, 383, 0, -383, -707, -924, -1000, -924, -707, -383};

// An empty name gives no cell, which is why the shadow, overlay and even the main animation are
// tested for null before use.
std::unique_ptr<CVidCell> MakeCell(const std::string& name) {
  if (name.empty()) return nullptr;
  return std::make_unique<CVidCell>(CResRef(name.c_str()));
}

}  // namespace

// The 16 steps of a direction from one point to another (0 south, 4 west, 8
// north, 12 east), y scaled by 4/3; -1 for a zero length.
int32_t EffectDirectionOf(const CPoint& from, const CPoint& to) {
  const double dx = double(to.x) - from.x;
  const double dy = (double(to.y) - from.y) * 4.0 / 3.0;
  if (dx == 0 && dy == 0) return -1;
  // Screen y grows downward, so straight down gives 0 degrees and negating x makes the angle grow
  // toward the west: a target 10 to the left gives 90 degrees, step 4.
  double deg = std::atan2(-dx, dy) * 180.0 / 3.14159265358979323846;
  if (deg < 0) deg += 360.0;
  // The mask folds the top of the circle back: 355 degrees rounds to step 16, which becomes 0.
  return int32_t(std::lround(deg / 22.5)) & 15;
}

CVEFVidCell::CVEFVidCell() : CAreaObject(kTypeNone) {
  // Render hands this table to the search map and skips the cell when the answer is 0xFF, so the
  // three entries set below hide it and the cost of 5 does not.
  for (uint8_t& c : m_costTable) c = 5;
  m_costTable[0] = m_costTable[10] = m_costTable[13] = 0xFF;
}

CVEFVidCell::~CVEFVidCell() {
  m_sound.Stop();
  // A cell with ID -1 skips this. The qualified call runs the base class's removal; the registry
  // entry goes last.
  if (m_id != -1) {
    if (m_pArea != nullptr) CAreaObject::RemoveFromArea();
    CObjectRegistry::Remove(m_id);
  }
}

// Counts the sequences a group really holds once mirrored directions are left out: 16 directions
// need 9 with east mirrored, and 9 / 2 + 1 = 5 with north mirrored as well.
int32_t CVEFVidCell::StoredOrientations() const {
  int32_t n = m_record.orientations;
  if (m_record.displayFlags & VVCRecord::kDisplayMirrorEast) n = n / 2 + 1;
  if (m_record.displayFlags & VVCRecord::kDisplayMirrorNorth) n = n / 2 + 1;
  return n;
}

void CVEFVidCell::LoadFromVVC(const VVCRecord& record) {
  m_record = record;
  // Must precede the cells below, whose first sequence is computed from it.
  m_storedOrientations = StoredOrientations();
  auto initial = [&](CVidCell& cell) {
    if (m_record.firstSequence >= 1 && m_record.currentSequence < 1) {
      // Sequence numbers in the record count groups from 1. A first sequence of 3 with 5 stored
      // directions starts at index (3 - 1) * 5 = 10.
      cell.SequenceSet(uint16_t((int64_t(m_record.firstSequence) - 1) * m_storedOrientations));
      m_record.currentSequence = m_record.firstSequence;
    }
  };
  m_main = MakeCell(m_record.animation);
  if (m_main) initial(*m_main);
  m_shadow = MakeCell(m_record.shadow);
  if (m_shadow) initial(*m_shadow);
  m_overlay = MakeCell(m_record.overlay);
  if (m_overlay) initial(*m_overlay);
  m_hasPalette = !m_record.palette.empty();
  m_nDirection = uint16_t(m_record.direction & 15);
  TakeSpellVisual();
}

// A bare BAM is played through a default record, so the rest of the class need not tell the two
// origins apart.
void CVEFVidCell::LoadFromBAM(const std::string& name) {
  VVCRecord r;
  r.animation = name;
  LoadFromVVC(r);
}

void CVEFVidCell::TakeSpellVisual() {
  int32_t level = 0;
  uint32_t own = 0, shared = 0;
  // A BAM cell has no name of its own and is looked up by its animation. When nothing is found,
  // the level and masks stay as they were.
  const std::string& key = !m_record.ownName.empty() ? m_record.ownName : m_record.animation;
  if (GetEffectWorld().GetSpellVisual(key, level, own, shared)) {
    m_drawLevel = level;
    m_ownMask = own;
    m_sharedMask = shared;
  }
}

bool CVEFVidCell::PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list, int32_t startTick) {
  // Turns a length into an end tick on the parent's clock: 30 ticks begun at tick 100 give 130.
  // The sum is capped, and a duration of 0 or less stays without limit.
  if (m_record.duration > 0) m_record.duration = int32_t(std::min<int64_t>(int64_t(m_record.duration) + startTick, INT32_MAX));
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  // Registration failure deletes the cell, so the caller must drop its pointer when this answers
  // false.
  if (id == -1) {
    delete this;
    return false;
  }
  CAreaObject::AddToArea(area, point, z, list);
  if (!m_record.startSound.empty()) {
    // With no duration sound to follow, the start sound may loop and is released when done.
    // Otherwise it plays once and is kept, so that AdvanceFrame can ask whether it is still
    // playing.
    const bool solo = m_record.durationSound.empty();
    PlaySound(m_record.startSound, solo && (m_record.sequenceFlags & VVCRecord::kSeqLooping), solo);
  }
  return true;
}

void CVEFVidCell::PlaySound(const std::string& name, bool loop, bool release) {
  IEffectWorld& w = GetEffectWorld();
  if (w.EffectSoundsOff()) return;
  // The cell has one sound, so a new one cuts off the old; an empty name merely stops it.
  m_sound.Stop();
  if (name.empty()) return;
  m_sound.SetResRef(CResRef(name.c_str()));
  m_sound.SetLooping(loop ? 1 : 0);
  m_sound.SetReleaseWhenDone(release);
  m_sound.SetChannel(15, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
  m_sound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  w.NoteSound({m_id, name, loop, release, m_pos});
}

// Maps a direction and the current group to a sequence and sets it on all three cells, so that
// shadow and overlay stay in step with the main animation. Other orientation counts than 0, 1, 8
// and 16 store the direction and leave the sequence alone.
void CVEFVidCell::SetDirection(int32_t d) {
  d &= 15;
  if (m_record.currentSequence < 1) m_record.currentSequence = std::max(m_record.firstSequence, 1);
  m_storedOrientations = StoredOrientations();
  const int64_t group = int64_t(m_record.currentSequence) - 1;
  int64_t sequence;
  const uint32_t f = m_record.displayFlags;
  if (m_record.orientations == 0 || m_record.orientations == 1) {
    sequence = group;
  } else if (m_record.orientations == 16 || m_record.orientations == 8) {
    int32_t i = m_record.orientations == 16 ? d : (d & ~1);
    // Folds the eastern half onto the western, then the northern part onto the southern. With 16
    // directions and both mirrors, 10 becomes 6 and then 2, so only indices 0 to 4 are used;
    // Render flips the picture to match.
    if ((f & VVCRecord::kDisplayMirrorEast) && i > 8) i = 16 - i;
    if ((f & VVCRecord::kDisplayMirrorNorth) && i >= 5 && i <= 11) i = 8 - i;
    // Mirroring north without east gives 9..11 negative indices; they show
    // the first group entry.
    if (i < 0) i = 0;
    sequence = i + group * m_storedOrientations;
  } else {
    m_nDirection = uint16_t(d);
    return;
  }
  const uint16_t seq = uint16_t(sequence);
  // Render calls this on each draw of a directional cell, so an unchanged sequence leaves the
  // cells untouched.
  if (uint16_t(d) == m_nDirection && m_main && m_main->m_nCurrentSequence == seq) return;
  for (CVidCell* c : {m_main.get(), m_shadow.get(), m_overlay.get()})
    if (c) c->SequenceSet(seq);
  m_nDirection = uint16_t(d);
}

// Mode bit 1 faces the target point and wins over bit 2, which copies the target's facing; bit 8
// keeps the direction, and otherwise the parent's last movement decides. Only the number is
// stored: the sequence changes later, in SetDirection.
void CVEFVidCell::UpdateDirection(const CPoint& parent, const CPoint& previous, const CPoint& target,
                                  int32_t targetFacing) {
  int32_t d = -1;
  if (m_record.orientationMode & 0x1)
    d = EffectDirectionOf(m_pos, target);
  else if (m_record.orientationMode & 0x2)
    d = targetFacing;
  else if (!(m_record.orientationMode & 0x8))
    d = EffectDirectionOf(previous, parent);
  // Two equal points give -1, so a parent standing still keeps its cells' last direction.
  if (d >= 0) m_nDirection = uint16_t(d & 15);
}

void CVEFVidCell::FollowParent(const CPoint& parent) {
  int64_t x = m_record.offsetX, y = m_record.offsetY;
  if (m_record.offsetFlags & 1) {
    const int d = m_nDirection & 15;
    // Turns the offset by the direction, using the tables scaled by 1000. At direction 4 an offset
    // of (10, 0) becomes (0, 10).
    const int64_t rx = (kCos[d] * x - kSin[d] * y) / 1000;
    const int64_t ry = (kSin[d] * x + kCos[d] * y) / 1000;
    x = rx;
    y = ry;
  }
  m_pos = CPoint{int32_t(parent.x + x), int32_t(parent.y + y)};
  m_sound.SetPosition(m_pos.x, m_pos.y, m_posZ);
}

bool CVEFVidCell::TakesFrame(int32_t rate, int32_t tick) {
  // A rate of 0 or less would divide by zero: it plays at the default 15.
  // From 30 up every tick takes a frame (30 - rate would divide by zero).
  if (rate <= 0) rate = 15;
  if (rate >= 30) return true;
  // Above 15 it skips ticks instead of picking them: 20 gives 30 / 10 = 3 and rests on each third
  // tick, so 20 of 30 are used. Integer division makes some rates coarse: 16 gives 30 / 14 = 2 and
  // plays like 15.
  if (rate > 15) return tick % (30 / (30 - rate)) != 0;
  return tick % (30 / rate) == 0;
}

void CVEFVidCell::AdvanceFrame(int32_t tick) {
  IEffectWorld& w = GetEffectWorld();
  if (w.EffectCellsOff()) {
    m_finished = true;
    return;
  }
  const bool looping = (m_record.sequenceFlags & VVCRecord::kSeqLooping) != 0;
  // The duration sound waits until the start sound has ended; the state change keeps it from being
  // started again on later ticks.
  if (m_soundState == kSoundStart && !m_record.durationSound.empty() && !w.IsSoundPlaying(m_id, m_sound)) {
    m_soundState = kSoundDuration;
    PlaySound(m_record.durationSound, looping, false);
  }
  if (TakesFrame(m_record.frameRate, tick)) {
    const bool last = m_main && m_main->IsLastFrame();
    // Current sequences count from 1, so with 4 sequences this steps 1, 2, 3, 4 and then falls
    // through to the branches below.
    if ((m_record.continuous & 1) && last && int32_t(m_main->GetSequenceCount()) > m_record.currentSequence) {
      ++m_record.currentSequence;
      SetDirection(m_nDirection);
    } else if (m_record.secondSequence > 0 && m_record.currentSequence == m_record.firstSequence && last) {
      m_record.currentSequence = m_record.secondSequence;
      SetDirection(m_nDirection);
    } else if (m_record.thirdSequence >= 1 && m_record.currentSequence == m_record.secondSequence && last) {
      // A looping cell stays in its second sequence. Once the looping flag is cleared, the next
      // last frame moves it to the third and plays the end sound.
      if (!looping) {
        m_record.currentSequence = m_record.thirdSequence;
        SetDirection(m_nDirection);
        if (!m_record.endSound.empty()) {
          m_soundState = kSoundEnd;
          PlaySound(m_record.endSound, false, false);
        }
      }
    } else if (!looping && (last || !m_main)) {
      // A cell without an animation has nothing to play: it ends like one
      // on its last frame.
      m_finished = true;
    }
    for (CVidCell* c : {m_main.get(), m_shadow.get(), m_overlay.get()})
      if (c) c->FrameAdvance();
  }
  // Checked on every tick, outside the pacing, so it ends looping cells too.
  if (m_record.duration >= 1 && tick > m_record.duration) m_finished = true;
}

// Finds one rectangle that holds the main frame and its shadow or light spot with their centres on
// a common point. A 40x60 frame centred at (20, 50) with z 5 and a 30x20 shadow centred at (15,
// 10) give a 40x65 rectangle centred at (20, 55).
void CVEFVidCell::GetFrameRect(CRect& rect, CPoint& centre) {
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  if (m_main) {
    m_main->GetFrameSize(w, h);
    m_main->GetFrameCenterPoint(cx, cy);
  }
  const bool spot = (m_record.sequenceFlags & VVCRecord::kSeqLightSpot) != 0;
  const bool shadow = (m_record.displayFlags & VVCRecord::kDisplayShadow) != 0;
  int32_t ow = 0, oh = 0, ocx = 0, ocy = 0;
  bool other = false;
  if (spot) {
    if (m_nDirection >= 5 && m_nDirection <= 11) cy = h - cy;
    ocx = m_record.spotWidth;
    ocy = m_record.spotHeight;
    ow = 2 * m_record.spotWidth;
    oh = 2 * m_record.spotHeight;
    other = true;
  } else if (shadow && m_shadow) {
    m_shadow->GetFrameSize(ow, oh);
    m_shadow->GetFrameCenterPoint(ocx, ocy);
    other = true;
  }
  if (!other) {
    rect = CRect(0, 0, w, h);
    centre = CPoint{cx, cy};
    return;
  }
  cy += m_record.z;  // the main frame stands z above the ground
  const int32_t mx = std::max(cx, ocx), my = std::max(cy, ocy);
  const int32_t right = std::max(mx + (w - cx), mx + (ow - ocx));
  const int32_t bottom = std::max(my + (h - cy), my + (oh - ocy));
  rect = CRect(0, 0, right, bottom);
  centre = CPoint{mx, my};
}

void CVEFVidCell::Render(CGameArea* area, void*) {
  IEffectWorld& w = GetEffectWorld();
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr || area == nullptr || w.EffectCellsOff()) return;
  if (m_drawLevel < w.GetDrawLevelThreshold()) return;
  if (m_pos.x < 0 || m_pos.y < 0 || m_pos.x >= area->m_nAreaWidth || m_pos.y >= area->m_nAreaHeight) return;
  if (!area->IsVisionCellVisible(m_pos)) return;
  const CPoint cell{m_pos.x / 16, m_pos.y / 12};
  if (area->m_searchMap.GetOccupancyCost(cell, m_costTable, 1, false) == 0xFF) return;
  if (!(m_record.sequenceFlags & VVCRecord::kSeqVisible)) return;
  // Applies the direction that UpdateDirection only stored; it has to come before the frame is
  // measured.
  if (m_record.orientations > 1) SetDirection(m_nDirection);
  if (!m_main) return;

  CRect rect;
  CPoint centre;
  GetFrameRect(rect, centre);
  const bool spot = (m_record.sequenceFlags & VVCRecord::kSeqLightSpot) != 0;
  const bool shadow = (m_record.displayFlags & VVCRecord::kDisplayShadow) != 0;
  const int32_t z = m_record.z;
  CPoint anchor{m_pos.x, m_pos.y};
  int32_t lift = 0;
  // Alone, the whole picture is raised by z. With a shadow or light spot the anchor stays on the
  // ground and only the main frame and overlay are lifted when drawn.
  if (!shadow && !spot)
    anchor.y -= z;
  else
    lift = z;
  if (m_record.sequenceFlags & VVCRecord::kSeqFollowHeight) anchor.y += w.GetHeightOffset(area, m_pos);
  const int32_t width = rect.right, height = rect.bottom;
  const bool mirrorEast = (m_record.displayFlags & VVCRecord::kDisplayMirrorEast) && m_nDirection > 8;
  const bool mirrorNorth =
      (m_record.displayFlags & VVCRecord::kDisplayMirrorNorth) && m_nDirection >= 5 && m_nDirection <= 11;
  // A mirrored frame reaches as far left as it used to reach right: width 40, centre 10 and anchor
  // 100 give a left edge of 70 instead of 90.
  const int32_t left = mirrorEast ? anchor.x - (width - centre.x) : anchor.x - centre.x;
  int32_t top = anchor.y - centre.y;
  if (mirrorNorth) {
    if (!shadow && !spot) {
      top = anchor.y - (height - centre.y);
    } else {
      centre.y = height - centre.y;
      top = anchor.y - centre.y - z;
      lift = -lift;
    }
  }
  CRect onScreen(left, top, left + width, top + height), meet;
  if (!meet.IntersectRect(onScreen, w.GetVisibleRect(area))) return;
  const uint32_t lightColour = ((m_record.displayFlags & VVCRecord::kDisplayAreaLight) || spot)
                                   ? w.GetLightingAt(area, m_pos)
                                   : 0xFFFFFF;
  // The record's bits say that mirroring is allowed; the drawing flags get a mirror bit only when
  // the current direction needs it.
  uint32_t flags = m_record.displayFlags & ~(VVCRecord::kDisplayMirrorEast | VVCRecord::kDisplayMirrorNorth);
  if (mirrorEast) flags |= 0x10;
  if (mirrorNorth) flags |= 0x20;
  if (!spot) {
    flags |= 0x80;
    vp->LockFxSurface(rect, flags, anchor, centre);
    if (!vp->BeginFxSurface(rect, flags)) return;
  } else {
    // Repeats the low byte in three channels: 0x40 becomes 0x404040.
    const uint32_t grey = uint32_t(m_record.spotIntensity) & 0xFF;
    if (!vp->RenderEffectFrame(rect, flags, anchor, centre, CPoint{m_record.spotWidth, m_record.spotHeight},
                               grey | (grey << 8) | (grey << 16), lightColour))
      return;
  }
  // The area's light replaces the tint for this draw only, so the cell's own tint is put back
  // afterwards.
  const uint32_t ownTint = m_main->m_tintColor;
  if (m_record.displayFlags & VVCRecord::kDisplayAreaLight) m_main->m_tintColor = lightColour;
  // The shadow goes first, so that the main frame and then the overlay cover it.
  if (shadow && m_shadow) vp->RenderToFxSurface(*m_shadow, centre, flags, 0);
  vp->RenderToFxSurface(*m_main, CPoint{centre.x, centre.y - lift}, flags, 0x80);
  if (m_overlay) vp->BltCellPrepared(*m_overlay, CPoint{centre.x, centre.y - lift}, flags, 0x80);
  m_main->m_tintColor = ownTint;
  // Walls are applied to the finished picture before it is copied out. The rectangle is moved down
  // by z, back to the ground the effect stands over.
  if (!(m_record.sequenceFlags & VVCRecord::kSeqNoWalls))
    vp->RenderWallOcclusion(CRect(onScreen.left, onScreen.top + z, onScreen.right, onScreen.bottom + z), anchor,
                            flags);
  vp->BltFxSurface(flags);
  vp->BltFrameToViewport(rect, anchor, centre, flags);
}
