// CGameSprite's short-lived visuals: the six state overlay cells, the hit visual (blood, or an impact then a grid of drops), visual resources applied or attached.
#include <algorithm>
#include <cstring>

#include "animation/AnimationViewport.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/KeyFile.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/CGameRules.h"

namespace {

// Indexed by the Overlay value in OverlayCell, so the order here must follow that enumeration.
constexpr const char* kOverlayBams[CGameSprite::kOverlayCount] = {"GREASED", "SANCTRY", "MINORGLB",
                                                                   "SPSHIELD", "SPENTACI", "WEBENTD"};
constexpr int32_t kOverlaySoundChannel = 14;
// The damage table's rows of the hit kinds 1..4.
constexpr int32_t kDamageRows[5] = {-1, 0, 5, 6, 8};

// Scales a 15-bit random number to 0..n-1: for n = 2, 16383 gives 0 and 16384 gives 1. Zero or a
// negative n gives 0.
int32_t Draw(int32_t n) { return n <= 0 ? 0 : int32_t((uint32_t(vortan::Rand15() & 0x7FFF) * uint32_t(n)) >> 15); }

// A damage-table resource counts when it is neither empty nor "*".
CResRef TableResource(int32_t row, bool impact) {
  // The active rules come first, the game's own rules second. The row test below also turns away
  // the -1 that kDamageRows holds for kind 0.
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr && vortan::GetGame() != nullptr) rules = &vortan::GetGame()->m_rules;
  if (rules == nullptr || row < 0 || row >= CGameRules::kDamageTypes) return CResRef();
  const CResRef& r = impact ? rules->m_damageVisual1[row] : rules->m_damageVisual2[row];
  if (!r.IsValid() || r.ToString() == "*") return CResRef();
  return r;
}

// Grease, web and the glowing overlays: the last frame of sequence 0 goes
// on to sequence 1 or 2 (`both`) or to sequence 1.
void StepOverlayCell(CVidCell& cell, bool both) {
  // Sequence 0 is the opening part. Once a cell has left it, this function just advances frames;
  // SetOverlay is what rewinds the cell to sequence 0.
  if (cell.m_nCurrentSequence == 0 && cell.IsLastFrame()) {
    cell.SequenceSet(uint16_t(both ? Draw(2) + 1 : 1));
    cell.FrameSet(0);
  } else {
    cell.FrameAdvance();
  }
}

}  // namespace

// Returns a reference so that SetOverlay can write through it. A value outside the enumeration
// lands on the web flag, which is why SetOverlay checks the range first.
uint8_t& CGameSprite::OverlayFlag(Overlay which) {
  switch (which) {
    case kGrease: return m_bGreaseOverlay;
    case kSanctuary: return m_bSanctuaryOverlay;
    case kMinorGlobe: return m_bMinorGlobeOverlay;
    case kShield: return m_bShieldOverlay;
    case kEntangle: return m_bEntangleOverlay;
    default: return m_bWebOverlay;
  }
}

CVidCell& CGameSprite::OverlayCell(Overlay which) {
  CVidCell& cell = m_overlayCells[which < kOverlayCount ? which : kWeb];
  // The resource is set on first use. Later calls leave the cell alone, so its sequence and frame
  // carry on from tick to tick.
  if (!cell.GetResRef().IsValid()) cell.SetResRef(CResRef(kOverlayBams[which < kOverlayCount ? which : kWeb]));
  return cell;
}

// Switching on rewinds the cell, even if the overlay was already on. Switching off just clears the
// flag.
void CGameSprite::SetOverlay(Overlay which, bool on) {
  if (which >= kOverlayCount) return;
  OverlayFlag(which) = on ? 1 : 0;
  if (!on) return;
  CVidCell& cell = OverlayCell(which);
  cell.SequenceSet(0);
  cell.FrameSet(0);
  // Stopping the shared sound lets the next AdvanceOverlayAnimations choose again, in its own
  // order: if sanctuary is on when the shield is added, AFT_P01 starts, not AFT_M01.
  if (which == kSanctuary || which == kMinorGlobe || which == kShield) m_overlaySound.Stop();
}

void CGameSprite::AdvanceOverlayAnimations() {
  // The three glowing overlays share one sound: whichever started it plays
  // until it stops; the first of them that is on then starts its own.
  IEffectWorld& world = GetEffectWorld();
  // Allows one start per call, so a second glowing overlay cannot replace the sound that the first
  // has just started.
  bool started = false;
  auto sounded = [&](const char* name) {
    if (started || world.IsSoundPlaying(m_id, m_overlaySound)) return;
    started = true;
    m_overlaySound.SetResRef(CResRef(name));
    m_overlaySound.SetLooping(1);
    m_overlaySound.SetChannel(kOverlaySoundChannel, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    m_overlaySound.PlayAt(m_pos.x, m_pos.y, 0, 0);
    EffectSoundNote note;
    note.objectId = m_id;
    note.resource = name;
    note.looping = true;
    note.at = m_pos;
    world.NoteSound(note);
  };
  if (m_bGreaseOverlay) StepOverlayCell(OverlayCell(kGrease), true);
  if (m_bSanctuaryOverlay) {
    sounded("AFT_P01");
    StepOverlayCell(OverlayCell(kSanctuary), true);
  }
  if (m_bMinorGlobeOverlay) {
    sounded("AFT_M02");
    StepOverlayCell(OverlayCell(kMinorGlobe), true);
  }
  if (m_bShieldOverlay) {
    sounded("AFT_M01");
    StepOverlayCell(OverlayCell(kShield), true);
  }
  if (m_bEntangleOverlay) StepOverlayCell(OverlayCell(kEntangle), false);
  if (m_bWebOverlay) StepOverlayCell(OverlayCell(kWeb), true);
  // The hit visual.
  if (m_bHitVisualActive == 0) {
    // The drop grid is released on the first call after the counter has reached zero. Returning
    // here also keeps the decrement at the end from going below zero.
    FreeHitDrops();
    return;
  }
  // The impact plays before the drops. It is not advanced past its last frame, so from then on the
  // test fails and the drop branch runs. DrawHitVisual uses the same test and switches at the same
  // moment.
  if (m_vcHitImpact.GetResRef().IsValid() && m_vcHitImpact.GetSequenceCount() > 0 && !m_vcHitImpact.IsLastFrame()) {
    m_vcHitImpact.FrameAdvance();
  } else if (!m_pHitDropCells.empty() && m_nHitDropRows > 0) {
    CRect frame;
    CPoint centre;
    if (m_pAnimation != nullptr) m_pAnimation->GetFrameRect(frame, centre, m_posZ);
    const int32_t w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int32_t slots = HitDropSlots();
    CMerGame* game = vortan::GetGame();
    const uint32_t ticks = game != nullptr ? game->GetWorldTimer().m_gameTime : 0;
    // One row is renewed at a time, and the choice moves on every two game ticks: with 5 rows,
    // ticks 10 and 11 give row 0, ticks 12 and 13 give row 1.
    const int32_t reborn = int32_t((ticks / 2) % m_nHitDropRows);
    // Offsets are relative to the frame's centre point. Across, a drop lies in the middle third: w
    // = 90 and centre.x = 45 give -15..15.
    auto newX = [&] { return w / 3 - centre.x + Draw(w / 3 + 1); };
    // Down, a drop lies in the lower four fifths of the frame: h = 100 and centre.y = 80 give
    // -60..20.
    auto newY = [&] { return h - centre.y - Draw(4 * h / 5 + 1); };
    bool corrected = false;
    for (int32_t row = 0; row < m_nHitDropRows; ++row) {
      uint16_t* cells = &m_pHitDropCells[size_t(row) * size_t(slots)];
      CPoint* offsets = &m_pHitDropOffsets[size_t(row) * size_t(slots)];
      if (row == reborn) {
        std::fill(cells, cells + slots, uint16_t(0xFFFF));
        // The row is emptied in any case but refilled only while the counter is at least the row
        // count. With 6 rows, counts 5 to 1 just clear rows, so the visual thins out before it
        // ends.
        if (m_bHitVisualActive >= m_nHitDropRows) {
          // The base may be negative, which makes drops rare: base -2 with range 4 gives -2..1,
          // and a count of zero or less leaves the row empty.
          const int32_t n = std::min(slots, int32_t(m_nHitDropBase) + Draw(m_nHitDropRandom));
          for (int32_t i = 0; i < n; ++i) {
            // A cell packs the drop's sequence into the high byte and its frame, here 0, into the
            // low byte; 0xFFFF marks an empty cell.
            cells[i] = uint16_t(Draw(m_nHitDropSequences) << 8);
            offsets[i].x = newX();
            offsets[i].y = newY();
          }
        }
        continue;
      }
      // Rows are filled from the left, so the first empty cell ends the row.
      for (int32_t i = 0; i < slots && cells[i] != 0xFFFF; ++i) {
        bool fixed = false;
        // The creature's frame may have changed size since the drop was placed. A drop now outside
        // the band that newX and newY draw from gets a new place.
        if (offsets[i].x < w / 3 - centre.x || offsets[i].x > 2 * w / 3 - centre.x) offsets[i].x = newX(), fixed = true;
        if (offsets[i].y > h - centre.y || offsets[i].y < h - 4 * h / 5 - centre.y - 1) offsets[i].y = newY(), fixed = true;
        // Drawing positions the drops by the stored frame, so that is refreshed as soon as one
        // drop has been re-placed. Once is enough, as the frame does not change during this pass.
        if (fixed && !corrected) {
          corrected = true;
          m_rHitFrame = frame;
          m_ptHitFrameCentre = centre;
        }
        // Advances the frame in the low byte; the mask keeps a carry out of the sequence in the
        // high byte.
        cells[i] = uint16_t((cells[i] & 0xFF00) | ((cells[i] + 1) & 0xFF));
      }
    }
  }
  --m_bHitVisualActive;
}

void CGameSprite::FreeHitDrops() {
  m_pHitDropCells.clear();
  m_pHitDropOffsets.clear();
}

// Starts a hit visual in place of any that is running. Kind 0 is blood chosen by size, kinds 1 to
// 3 are an impact followed by drops, and kind 4 is a table impact alone. Any other kind leaves
// everything reset, with the counter at zero.
void CGameSprite::AddBloodEffect(uint8_t kind, uint8_t size, uint8_t extraTicks) {
  // 1. Reset.
  m_bHitVisualActive = 0;
  FreeHitDrops();
  m_nHitDropFlags = m_nHitImpactFlags = 0;
  m_nHitDropBase = 0;
  m_nHitDropRandom = 1;
  m_nHitDropSequences = 0;
  // Kind 0 keeps this single row. With base 0 and range 1 no drop is born in it, so blood shows
  // the impact cell alone.
  m_nHitDropRows = 1;
  m_vcHitImpact.SetResRef(CResRef());
  m_vcHitDrops.SetResRef(CResRef());
  // The low byte is the signed base count, the high byte the range of the random addition: 0x04FE
  // gives base -2 and range 4.
  auto setGrid = [this](uint16_t word) {
    m_nHitDropBase = int8_t(word & 0xFF);
    m_nHitDropRandom = uint8_t(word >> 8);
  };
  auto loadImpact = [this](const char* bam, uint8_t r0, uint8_t r1, bool palette) {
    m_vcHitImpact.SetResRef(CResRef(bam));
    if (palette) {
      m_hitImpactPalette.SetType(1);
      m_hitImpactPalette.SetRange(0, r0, vortan::ColorGradient());
      m_hitImpactPalette.SetRange(1, r1, vortan::ColorGradient());
      m_vcHitImpact.SetPalette(m_hitImpactPalette);
    } else {
      // Without a palette the cell carries flag 8 instead, which makes DrawHitVisual use 0x80
      // rather than 0x01 and a raised anchor.
      m_nHitImpactFlags = 8;
    }
    m_vcHitImpact.SequenceSet(0);
    m_vcHitImpact.FrameSet(0);
  };
  // 2. By kind.
  if (kind == 0) {
    const char* bam = nullptr;
    switch (size) {
      case 5: bam = "BLOODS"; break;
      case 4: bam = "BLOODM"; break;
      case 3:
      case 7: bam = "BLOODL"; break;
      case 6: bam = "BLOODCR"; break;
      default: break;
    }
    // A size without a blood resource ends here with the counter still zero, so nothing is drawn.
    if (bam == nullptr) return;
    m_hitImpactPalette.SetType(1);
    m_hitImpactPalette.SetRange(0, GetBloodColor(), vortan::ColorGradient());
    m_vcHitImpact.SetPalette(m_hitImpactPalette);
    m_vcHitImpact.SetResRef(CResRef(bam));
    m_vcHitImpact.SequenceSet(0);
    m_vcHitImpact.FrameSet(0);
  } else if (kind >= 1 && kind <= 3) {
    // Kinds 1 and 3 share the fire resources and differ in the first palette range; kind 2 takes
    // the other set, which has no palette.
    const bool fire = kind != 2;
    const uint8_t r0 = kind == 3 ? 0x47 : 0x43, r1 = 0x41;
    const CResRef impact = TableResource(kDamageRows[kind], true), drops = TableResource(kDamageRows[kind], false);
    // An impact named by the table is sent as an effect of its own. m_vcHitImpact then stays
    // empty, adds no frames to the counter, and the drops begin at once.
    if (impact.IsValid())
      PlayVisualEffectResource(impact);
    else
      loadImpact(fire ? "SPFIRIMP" : "SPSHKIMP", r0, r1, fire);
    if (drops.IsValid()) {
      m_vcHitDrops.SetResRef(drops);
      m_nHitDropFlags = 0x208;
    } else {
      m_vcHitDrops.SetResRef(CResRef(fire ? "SPBURN" : "SPSPARKS"));
      if (fire) {
        m_hitDropPalette.SetType(1);
        m_hitDropPalette.SetRange(0, r0, vortan::ColorGradient());
        m_hitDropPalette.SetRange(1, r1, vortan::ColorGradient());
        m_vcHitDrops.SetPalette(m_hitDropPalette);
      } else {
        m_nHitDropFlags = 8;
      }
    }
    m_vcHitDrops.SequenceSet(0);
    m_vcHitDrops.FrameSet(0);
    // Both counts are read from the drop resource, so it has to be set before this point. Fire
    // drops use sequence 0 alone; the others draw from all sequences.
    m_nHitDropSequences = fire ? 1 : uint8_t(m_vcHitDrops.GetSequenceCount());
    // The grid has one row for each frame of sequence 0.
    m_nHitDropRows = uint8_t(m_vcHitDrops.GetFrameCount(0));
    m_nHitDropPlacement = fire ? 1 : 0;
    if (kind != 3) {
      static constexpr uint16_t kWords[3] = {0x04FE, 0x03FF, 0x0200};
      // The words give -2..1 drops per row for size 0, -1..1 for size 1 and 0..1 for size 2.
      // Larger sizes keep the reset values, for which Draw(1) is 0 and no drop is born.
      if (size <= 2) setGrid(kWords[size]);
    }
  } else if (kind == 4) {
    const CResRef impact = TableResource(kDamageRows[4], true);
    if (impact.IsValid())
      PlayVisualEffectResource(impact);
    else
      m_nHitDropRows = 0;
  } else {
    return;
  }
  // 3. The grid.
  const int32_t slots = HitDropSlots();
  if (slots > 0 && m_nHitDropRows > 0) {
    const size_t entries = size_t(slots) * size_t(m_nHitDropRows);
    // All cells start empty; drops appear as AdvanceOverlayAnimations renews the rows one after
    // another.
    m_pHitDropCells.assign(entries, 0xFFFF);
    m_pHitDropOffsets.assign(entries, CPoint(0, 0));
  }
  // 4. The count.
  if (m_nHitDropRows != 0) {
    const int32_t impactFrames =
        m_vcHitImpact.GetResRef().IsValid() ? int32_t(m_vcHitImpact.GetFrameCount(m_vcHitImpact.m_nCurrentSequence)) : 0;
    // With 8 rows, an impact of 10 frames and no extra ticks the counter starts at 16. Blood with
    // 10 frames gives 1 - 2 + 10 = 9, the number of steps from frame 0 to the last one.
    m_bHitVisualActive = uint8_t(int32_t(m_nHitDropRows) - 2 + impactFrames + extraTicks);
  }
  // 5. The frame.
  if (m_pAnimation != nullptr) m_pAnimation->GetFrameRect(m_rHitFrame, m_ptHitFrameCentre, m_posZ);
}

// Draws either the impact or the drops, not both. Each is composed on the effect surface, then cut
// by the walls and copied to the viewport, so the wall step has to follow the rendering and
// precede the blits.
void CGameSprite::DrawHitVisual(IAnimationViewport& viewport, const CRect* occlusion, bool dither) {
  if (m_bHitVisualActive == 0) return;
  ICreatureDrawWorld& w = vortan::CreatureDrawWorld();
  const uint32_t mirror = (m_pAnimation != nullptr && m_pAnimation->IsMirrored()) ? 0x10u : 0u;
  const int32_t lift = w.HeightOffset(m_pArea, m_pos, m_drawListKind);
  const CPoint foot(m_pos.x, m_pos.y + lift);
  if (m_vcHitImpact.GetResRef().IsValid() && m_vcHitImpact.GetSequenceCount() > 0 && !m_vcHitImpact.IsLastFrame()) {
    int32_t cx = 0, cy = 0, fw = 0, fh = 0;
    if (!m_vcHitImpact.GetFrameCenterPoint(cx, cy) || !m_vcHitImpact.GetFrameSize(fw, fh)) return;
    const uint32_t flags = mirror | m_nHitImpactFlags | ((m_nHitImpactFlags & 8) ? 0x80u : 0x01u);
    // With flag 8 the anchor rises by half the cell's centre height and shifts by m_posZ: foot.y =
    // 300, cy = 40 and m_posZ = -10 give 270.
    const CPoint anchor = (m_nHitImpactFlags & 8) ? CPoint(foot.x, foot.y - cy / 2 + m_posZ) : foot;
    const CPoint ref(cx, cy);
    viewport.LockFxSurface(CRect(0, 0, fw, fh), flags, anchor, ref);
    if (!viewport.BeginFxSurface()) return;
    viewport.RenderToFxSurface(m_vcHitImpact, ref, flags, 0);
    viewport.RenderWallOcclusion(foot, m_posZ, ref, occlusion != nullptr ? *occlusion : CRect(), dither ? 1 : 0,
                                 flags);
    viewport.BltFxSurface(flags, nullptr, nullptr);
    viewport.BltFrameToViewport(CRect(0, 0, fw, fh), anchor, ref, flags);
    return;
  }
  if (m_pHitDropCells.empty() || m_nHitDropRows == 0) return;
  const int32_t frameW = m_rHitFrame.right - m_rHitFrame.left, frameH = m_rHitFrame.bottom - m_rHitFrame.top;
  CRect region;
  // The region is limited to 511 by 511 at most. Placement 0 takes the top of the creature's
  // frame; otherwise the bottom 510 lines count, so a height of 600 gives 90..600 and a height of
  // 200 starts at -310, above the frame.
  if (m_nHitDropPlacement == 0) {
    region = CRect(0, 0, std::min(frameW, 511), std::min(frameH, 511));
  } else {
    region = CRect(0, frameH - 510, std::min(frameW, 511), frameH);
  }
  const int32_t rw = region.right - region.left, rh = region.bottom - region.top;
  const uint32_t flags = mirror | m_nHitDropFlags | ((m_nHitImpactFlags & 8) ? 0x80u : 0x01u);
  const CPoint corner(m_pos.x - m_ptHitFrameCentre.x + region.left,
                      m_pos.y + lift + m_posZ - m_ptHitFrameCentre.y + region.top);
  const CPoint anchor = (m_nHitDropFlags & 8) ? corner : m_pos;
  viewport.LockFxSurface(CRect(0, 0, rw, rh), flags, anchor, CPoint(0, 0));
  if (!viewport.BeginFxSurface()) return;
  const int32_t slots = HitDropSlots();
  // The frame's centre point in region coordinates. Drop offsets are relative to it, as they were
  // when the drops were placed.
  const int32_t cx = m_ptHitFrameCentre.x - region.left, cy = m_ptHitFrameCentre.y - region.top;
  int32_t drawn = 0;
  for (int32_t row = 0; row < m_nHitDropRows; ++row) {
    for (int32_t i = 0; i < slots; ++i) {
      const size_t at = size_t(row) * size_t(slots) + size_t(i);
      const uint16_t entry = m_pHitDropCells[at];
      if (entry == 0xFFFF) break;
      m_vcHitDrops.SequenceSet(uint16_t(entry >> 8));
      m_vcHitDrops.FrameSet(uint16_t(entry & 0xFF));
      int32_t dw = 0, dh = 0, dcx = 0, dcy = 0;
      // A drop whose frame cannot be measured is passed over, and the rest of the row is still
      // drawn.
      if (!m_vcHitDrops.GetFrameSize(dw, dh) || !m_vcHitDrops.GetFrameCenterPoint(dcx, dcy)) continue;
      const CPoint off = m_pHitDropOffsets[at];
      // A mirrored creature has its drops counted from the right edge: with rw = 100, cx = 40,
      // off.x = 10 and dcx = 3, x is 47 normally and 53 mirrored.
      const int32_t x = mirror ? (rw - cx) - off.x + dcx : cx - dcx + off.x;
      const int32_t y = off.y - dcy + cy;
      // x and y are the drop's top left corner. A drop is left out if it would pass the right or
      // bottom edge, or lie nearer to the left or top edge than a quarter of its own size.
      if (x < dw / 4 || y < dh / 4 || x + dw > rw || y + dh > rh) continue;
      viewport.RenderToFxSurface(m_vcHitDrops, CPoint(x + dcx, y + dcy), flags, 0);
      ++drawn;
    }
  }
  // With no drop drawn the surface has nothing to show, so the wall step and the blits are
  // skipped.
  if (drawn == 0) return;
  viewport.RenderWallOcclusion(foot, m_posZ, CPoint(0, 0), occlusion != nullptr ? *occlusion : CRect(),
                               dither ? 1 : 0, flags);
  viewport.BltFxSurface(flags, nullptr, nullptr);
  viewport.BltFrameToViewport(CRect(0, 0, rw, rh), anchor, CPoint(0, 0), flags);
}

// Wraps the resource in an effect record and sends it to this creature as a message, rather than
// applying it directly. If no effect can be made from the record, nothing is sent.
void CGameSprite::PlayVisualEffectResource(const CResRef& resource) {
  ItemEffectRecord record;
  record.opcode = 215;
  record.param2 = 1;
  record.timing = 0;
  record.duration = 1;
  const CString name = resource.ToString();
  std::memcpy(record.resource, name.GetString(), std::min<size_t>(8, name.GetLength()));
  std::unique_ptr<CActiveEffect> effect(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
  if (!effect) return;
  // Without a queue the effect is kept in m_unsentVisualEffects, which takes ownership; otherwise
  // the message does.
  if (MessageQueue() == nullptr) {
    m_unsentVisualEffects.push_back(std::move(effect));
    return;
  }
  PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::move(effect), uint8_t(0)));
}

// A creature has one attached composite, remembered by m_nVisualEffectId. The first resource
// creates it and later ones become its children.
void CGameSprite::AttachVisualEffect(const CResRef& resource) {
  if (m_pArea == nullptr || !resource.IsValid()) return;
  IEffectWorld& w = GetEffectWorld();
  const std::string name = resource.ToString().GetString();
  // Outside a session every creature is controlled here.
  const bool tell = IsControlledHere();
  auto post = [&] {
    // Only the machine that controls the creature announces the visual; the others still build it
    // locally.
    if (!tell) return;
    VisualEffectCreateMessage m;
    m.resource = name;
    m.areaName = m_pArea->m_resRef.ToString().GetString();
    m.position = m_pos;
    m.target = m_pos;
    m.targetId = m_id;
    m.sourceId = m_id;
    w.PostCreate(m);
  };
  // The stored id may be stale. If it resolves to nothing, or to an object of another type, the
  // cast yields null and a new composite is made.
  CAreaObject* existing = m_nVisualEffectId != -1 ? vortan::ResolveObject(m_nVisualEffectId) : nullptr;
  auto* composite = dynamic_cast<CVEFComposite*>(existing);
  if (composite == nullptr) {
    // Cleared before the checks below, so that their early returns do not leave a stale id behind.
    m_nVisualEffectId = -1;
    // A resource of either type is enough; with neither, no composite is made and nothing is
    // announced.
    if (!dimmHasResource(name.c_str(), 1019) && !dimmHasResource(name.c_str(), 1000)) return;
    const int32_t id = CVEFComposite::Create(name, m_pArea, m_pos, m_id, m_pos, m_posZ, 1, 0);
    auto* made = dynamic_cast<CVEFComposite*>(id != -1 ? vortan::ResolveObject(id) : nullptr);
    if (made == nullptr) return;
    made->m_flags |= CVEFComposite::kKeepAlive | CVEFComposite::kFollowTarget;
    m_nVisualEffectId = id;
    w.SetAttachedEffect(m_id, id);
    post();
    return;
  }
  // Comparing the counts shows whether the name was new. Attaching one that is already there
  // leaves the count unchanged, say 2 and 2, and posts no message.
  const size_t before = composite->m_children.size();
  composite->AddOrKeepChild(name);
  if (composite->m_children.size() > before) post();
}
