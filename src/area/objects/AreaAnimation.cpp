// The static animation: its record, building, start rolls, the frame steps and the drawing of its cells, movie or image.
#include "area/objects/AreaAnimation.h"

#include <algorithm>

#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/RecordFields.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/image/PvrzImage.h"
#include "game/ObjectRegistrySeam.h"

using namespace vortan::records;

// The fields are decoded only after all 76 bytes are in a local buffer, so a short input returns
// false and leaves the record as it was. Bytes after the first 76 are ignored.
bool StaticAnimationRecord::Read(std::span<const uint8_t> bytes) {
  vortan::ByteReader r(bytes);
  std::array<uint8_t, kSize> buf{};
  if (!r.bytes(buf.data(), kSize)) return false;
  raw = buf;
  const uint8_t* p = raw.data();
  name = FieldText(p + kName, 32);
  x = Get16(p + kX);
  y = Get16(p + kY);
  schedule = Get32(p + kSchedule);
  resource = FieldText(p + kResource, 8);
  sequence = Get16(p + kSequence);
  frame = Get16(p + kFrame);
  flags = Get32(p + kFlags);
  height = int16_t(Get16(p + kHeight));
  transparency = Get16(p + kTransparency);
  startRange = Get16(p + kStartRange);
  chance = p[kChance];
  startInterval = p[kStartInterval];
  palette = FieldText(p + kPalette, 8);
  width = Get16(p + kWidth);
  pictureHeight = Get16(p + kHeightPixels);
  return true;
}

// Starting from raw keeps the bytes that no field names. A field not put back here, such as
// resource or width, is written as it was read, whatever its member holds now.
std::array<uint8_t, StaticAnimationRecord::kSize> StaticAnimationRecord::Write() const {
  std::array<uint8_t, kSize> out = raw;
  Put16(out.data() + kY, y);
  Put32(out.data() + kFlags, flags);
  out[kChance] = chance;
  // The palette field is rewritten only when the game set another name;
  // otherwise the bytes after its first zero stay as read.
  if (FieldText(raw.data() + kPalette, 8) != palette) PutText(out.data() + kPalette, 8, palette);
  return out;
}

CAreaAnimation::CAreaAnimation(const StaticAnimationRecord& record)
    : CAreaObject(kTypeAnimation), m_record(record) {
  // y holds the shifted value from here on, so m_pos and PictureRect include the height, while
  // RenderBam, RenderCell and WriteAreaRecord subtract it again. A record with y 400 and height 30
  // becomes 430 here and is written back as 400.
  m_record.y = uint16_t(m_record.y + m_record.height);
  // TryStart compares a roll of 0 to 99 with this value, so a stored 0 would never start; it
  // counts as 100, which passes each roll.
  if (m_record.chance == 0) m_record.chance = 100;
  m_schedule = RotateSchedule(m_record.schedule);
  m_width = m_record.width;
  m_height = m_record.pictureHeight;
  m_pos = CPoint{m_record.x, m_record.y};
  m_posZ = m_record.height;
  const uint32_t f = m_record.flags;
  if (f & kMovie) {
    if (f & kMovieEveryFrame) m_updateMask = CAreaObject::kEveryFrame;
    m_blendMode = (f & kLit) ? 1 : (f & kBlended) ? 2 : 0;
    m_movie.SetResRef(CResRef(m_record.resource.c_str()));
    if (CWbmResource* movie = Movie()) {
      // Resident, looping and started; a movie that does not parse is
      // skipped when drawing.
      movie->EnsureParsed();
      movie->SetLoop(true);
      movie->SetBlendMode(m_blendMode);
      int32_t w = 0, h = 0;
      movie->GetVideoSize(w, h);
      SetMovieSize(w, h);
    }
  } else if (f & kImage) {
    m_image.SetResRef(CResRef(m_record.resource.c_str()));
    if (CResource* page = m_image.GetResource()) page->EnsureParsed();
  } else {
    m_cell.SetResRef(CResRef(m_record.resource.c_str()));
    m_cell.SequenceSet(m_record.sequence);
    if ((f & kUsePalette) && !m_record.palette.empty()) {
      m_hasPalette = true;
      LoadPaletteBitmap();
    }
    // A non-zero start range bounds the random frame, and a zero range falls back to the frame
    // count of the sequence. The one value goes to every cell, so that they begin together.
    uint16_t start = 0;
    if (!(f & kStartAtZero)) {
      if (m_record.startRange != 0)
        start = uint16_t(RandomRange(m_record.startRange));
      else
        start = uint16_t(RandomRange(m_cell.GetFrameCount(m_record.sequence)));
    }
    m_cell.FrameSet(start);
    if (f & kAllSequences) {
      const uint16_t sequences = m_cell.GetSequenceCount();
      // Counting starts at 1 because m_cell is already there: a BAM with three sequences adds two
      // cells, for sequences 1 and 2.
      for (uint16_t s = 1; s < sequences; ++s) {
        auto cell = std::make_unique<CVidCell>(CResRef(m_record.resource.c_str()));
        cell->SequenceSet(s);
        cell->FrameSet(start);
        m_extraCells.push_back(std::move(cell));
      }
    }
  }
}

CWbmResource* CAreaAnimation::Movie() const { return dynamic_cast<CWbmResource*>(m_movie.GetResource()); }

void CAreaAnimation::SetMovieSize(int32_t width, int32_t height) {
  // A movie without a size keeps scale 1 (the scale divides by it).
  if (!(m_record.flags & kAllSequences) || width <= 0 || height <= 0) return;
  // For a movie with the all-sequences bit, the sequence and frame fields are taken as hundredths
  // and not as BAM positions: a sequence of 6400 and a width of 320 give 64 / 320 = 0.2.
  m_scaleX = (float(m_record.sequence) / 100.0f) / float(width);
  m_scaleY = (float(m_record.frame) / 100.0f) / float(height);
}

std::unique_ptr<CAreaAnimation> CAreaAnimation::FromBytes(std::span<const uint8_t> bytes) {
  StaticAnimationRecord rec;
  if (!rec.Read(bytes)) return nullptr;
  return std::make_unique<CAreaAnimation>(rec);
}

uint8_t CAreaAnimation::DrawListOf(uint32_t flags) {
  if (flags & kListB) return (flags & kListA) ? 3 : 2;
  return (flags & kListA) ? 1 : 0;
}

bool CAreaAnimation::AttachToArea(CGameArea* area) {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) return false;
  CAreaObject::AddToArea(area, CPoint{m_record.x, m_record.y}, m_record.height, DrawListOf(m_record.flags));
  // The result is ignored because a failed first start is no error: the object stays inactive and
  // Update tries again.
  TryStart();
  m_objectSpec.m_name = CString(m_record.name.c_str());
  GetAmbientWorld().SetAreaVariable(area, m_record.name, m_id);
  return true;
}

CAreaAnimation* CAreaAnimation::Create(CGameArea* area, std::span<const uint8_t> bytes) {
  auto anim = FromBytes(bytes);
  if (!anim || !anim->AttachToArea(area)) return nullptr;
  return anim.release();
}

std::array<uint8_t, StaticAnimationRecord::kSize> CAreaAnimation::WriteAreaRecord() const {
  StaticAnimationRecord out = m_record;
  out.y = uint16_t(m_record.y - m_record.height);
  return out.Write();
}

void CAreaAnimation::WriteRecord(uint8_t* out) const {
  auto rec = WriteAreaRecord();
  std::copy(rec.begin(), rec.end(), out);
}

void CAreaAnimation::SetPaletteBitmap(const std::string& name) {
  if (name.empty()) {
    m_record.flags &= ~kUsePalette;
    m_hasPalette = false;
    m_paletteLoaded = false;
    return;
  }
  m_record.flags |= kUsePalette;
  // The record's field holds eight bytes, so a longer name is cut to fit before it is used to
  // load.
  m_record.palette = name.substr(0, 8);
  m_hasPalette = true;
  LoadPaletteBitmap();
}

void CAreaAnimation::LoadPaletteBitmap() {
  // Cleared before the load, so that a missing bitmap shows the BAM's colours and not those of the
  // palette set before.
  m_paletteLoaded = false;
  m_paletteEntries.fill(0);
  m_paletteBitmap.SetResRef(CResRef(m_record.palette.c_str()));
  CBmpResource* bmp = m_paletteBitmap.GetResource();
  const uint8_t* entries = bmp != nullptr ? bmp->GetPalette() : nullptr;
  if (entries == nullptr) return;  // missing, or a bitmap without a palette: the BAM's own colours stay
  // The reader checked that this many entries lie inside the file.
  const int32_t bits = bmp->GetBitCount();
  // The count is the smaller of the bitmap's colour count and what its depth can address: 4 bits
  // allow 16 entries, which copy 64 bytes. Other depths, such as 24 bits, allow 256. The clamp
  // keeps a negative count from becoming a huge size_t and the copy within the 1024-byte array.
  int32_t count = std::min(bmp->GetColorCount(), bits >= 1 && bits <= 8 ? 1 << bits : 256);
  count = std::clamp(count, 0, 256);
  std::copy(entries, entries + size_t(count) * 4, m_paletteEntries.begin());
  m_paletteLoaded = true;
}

bool CAreaAnimation::IsScheduledAt(uint32_t gameTime) const {
  return ((m_schedule >> AmbientHourOfTime(gameTime)) & 1) != 0;
}

bool CAreaAnimation::TryStart() {
  if (m_record.startInterval != 0) {
    // The object id serves as the phase, so animations with the same interval do not all roll on
    // the same tick. Interval 4 gives a period of 60, and id 130 then rolls only when game time
    // modulo 60 is 10. An interval of 0 rolls on each call.
    const uint32_t period = uint32_t(m_record.startInterval) * 15;
    if (GetAmbientWorld().GetGameTime() % period != uint32_t(m_id) % period) return false;
  }
  // Scales 15 random bits to 0 to 99: 16384 * 100 >> 15 is 50. Chance 100 therefore passes each
  // time, and chance 1 passes only on a roll of 0.
  const int32_t roll = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 100) >> 15);
  if (roll >= m_record.chance) return false;
  m_active = true;
  return true;
}

void CAreaAnimation::SetAllFrames(uint16_t frame) {
  m_cell.FrameSet(frame);
  for (auto& cell : m_extraCells) cell->FrameSet(frame);
}

CRect CAreaAnimation::PictureRect() const {
  return CRect(m_record.x, m_record.y, m_record.x + m_width, m_record.y + m_height);
}

void CAreaAnimation::Update() {
  IAmbientWorld& w = GetAmbientWorld();
  if (w.IsTimeStopActive() && w.GetTimeStopActor() != m_id) return;
  const uint32_t f = m_record.flags;
  if (f & kFrozen) return;
  if (f & kMovie) {
    CRect meet;
    // A movie steps only while its rectangle meets the visible part of the area; off screen it
    // holds its frame and later goes on from there.
    if (m_active && meet.IntersectRect(PictureRect(), w.GetVisibleRect(m_pArea))) {
      ++m_movieFrames;
      if (CWbmResource* movie = Movie()) movie->UpdateFrame();
    }
    return;
  }
  if (f & kImage) return;
  // m_cell alone decides when a run ends; the extra cells step beside it whatever their own
  // length. On its last frame, or before a first start, control falls through to TryStart.
  if (m_active && !m_cell.IsLastFrame()) {
    m_cell.FrameAdvance();
    if (f & kAllSequences)
      for (auto& cell : m_extraCells) cell->FrameAdvance();
    return;
  }
  if (TryStart()) SetAllFrames(0);
}

bool CAreaAnimation::IsLowPerformanceBlocked() const {
  if (m_record.flags & kAlwaysRuns) return false;
  const IAmbientWorld& w = GetAmbientWorld();
  return w.IsVeryLowPerformance() || w.GetOption(AmbientOption::kLowEndMachine2);
}

// While this answers false no frame advances, so an animation that is hidden or outside its hours
// later resumes at the frame it had.
bool CAreaAnimation::CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
  if (IsLowPerformanceBlocked()) return false;
  if (!CAreaObject::CanUpdateThisFrame(timeRunning, frameCounter)) return false;
  if (!(m_record.flags & kShown)) return false;
  return IsScheduledAt(GetAmbientWorld().GetGameTime());
}

uint32_t CAreaAnimation::BamDrawFlags(uint32_t f, uint16_t transparency) {
  uint32_t flags = 0x8000000;
  if (f & kLit) flags |= 0x30000;
  if (f & kMirrored) flags |= 0x10;
  if (f & kBlended) flags |= 0x8;
  // Exactly one of 0x1 and 0x80 is set, 0x1 only for a cell neither blended nor transparent. No
  // record flags and transparency 0 give 0x8000001; blended with transparency 128 gives 0x800008A.
  flags |= (transparency == 0 && !(f & kBlended)) ? 0x1 : 0x80;
  if (transparency != 0) flags |= 0x2;
  return flags;
}

void CAreaAnimation::Render(CGameArea* area, void*) {
  if (IsLowPerformanceBlocked()) return;
  IAmbientWorld& w = GetAmbientWorld();
  if (!(m_record.flags & kShown) || !m_active || !IsScheduledAt(w.GetGameTime())) return;
  const uint32_t f = m_record.flags;
  if (f & (kMovie | kImage)) {
    CRect meet;
    if (!meet.IntersectRect(PictureRect(), w.GetVisibleRect(area))) return;
    const bool movie = (f & kMovie) != 0;
    const bool grey = movie && (w.IsTimeStopActive() || (w.IsPaused() && w.GetOption(AmbientOption::kGreyscaleOnPause)));
    w.NotePicture({movie ? "wbm" : "pvrz", m_record.resource, PictureRect(), grey, movie ? m_blendMode : 0});
    // Drawn in view coordinates: the visible part's top-left is the view's.
    const CRect view = w.GetVisibleRect(area);
    const CRect r = PictureRect();
    const CRect dest(r.left - view.left, r.top - view.top, r.right - view.left, r.bottom - view.top);
    if (movie) {
      if (CWbmResource* wbm = Movie()) {
        wbm->SetRect(dest.left, dest.top, dest.right, dest.bottom);
        wbm->SetGreyscale(grey);
        wbm->Draw();
      }
    } else {
      vortan::DrawPvrzImage(dynamic_cast<CPvrzResource*>(m_image.GetResource()), dest,
                            CRect(0, 0, view.right - view.left, view.bottom - view.top));
    }
    return;
  }
  RenderBam(area);
}

void CAreaAnimation::RenderBam(CGameArea* area) {
  IAmbientWorld& w = GetAmbientWorld();
  // Takes the height out of y again, because the explored test, in cells of 32 pixels, is made at
  // the unshifted point: x 400 and top 330 ask for cell 12, 10.
  const int32_t top = int32_t(m_record.y) - m_record.height;
  if (!w.IsExplored(area, m_record.x / 32, top / 32)) return;
  if (!(m_record.flags & kAlwaysRuns) && w.GetOption(AmbientOption::kDisableStaticsDuringCombat) &&
      w.GetCombatCount(area) >= 1)
    return;
  RenderCell(area, m_cell);
  for (auto& cell : m_extraCells) RenderCell(area, *cell);
}

void CAreaAnimation::RenderCell(CGameArea* area, CVidCell& cell) {
  IAmbientWorld& w = GetAmbientWorld();
  IAnimationViewport* viewport = w.GetViewport(area);
  if (viewport == nullptr) return;
  const uint32_t f = m_record.flags;
  const CPoint anchor(m_record.x, int32_t(m_record.y) - m_record.height);
  int32_t cx = 0, cy = 0, width = 0, height = 0;
  cell.GetFrameCenterPoint(cx, cy);
  cell.GetFrameSize(width, height);
  // Mirroring puts the centre width - cx from the left edge. With anchor x 400, width 50 and cx
  // 20, the frame starts at 380 normally and at 370 mirrored.
  const int32_t left = (f & kMirrored) ? anchor.x - width + cx : anchor.x - cx;
  const int32_t topEdge = anchor.y - cy;
  const CRect frame(left, topEdge, left + width, topEdge + height);
  CRect meet;
  // The early returns come before the tint and palette are changed, so they have nothing to
  // restore.
  if (!meet.IntersectRect(frame, w.GetVisibleRect(area))) return;
  const uint32_t flags = BamDrawFlags(f, m_record.transparency);
  const uint32_t ownTint = cell.m_tintColor;
  if (f & kLit) cell.m_tintColor = w.GetAreaLight(area, anchor);
  const CRect surface(0, 0, width, height);
  const CPoint centre(cx, cy);
  const bool ownColours = (f & kUsePalette) && m_paletteLoaded;
  if (ownColours) cell.SetPaletteEntries(m_paletteEntries.data(), 256, 0);
  viewport->LockFxSurface(surface, flags, anchor, centre);
  // When the surface cannot begin, only the drawing is skipped; the tint and palette are still
  // reset below.
  if (viewport->BeginFxSurface()) {
    // A paused game may show its statics in grey (draw program 1).
    const bool grey = w.IsPaused() && w.GetOption(AmbientOption::kGreyscaleOnPause);
    if (grey) DrawSetProgram(1);
    viewport->RenderToFxSurface(cell, centre, flags, int32_t(m_record.transparency & 0xFF));
    if (!(f & kNoWallOcclusion))
      viewport->RenderWallOcclusion(anchor, m_record.height, centre, frame, 0, flags);
    viewport->BltFxSurface(flags, nullptr, nullptr);
    viewport->BltFrameToViewport(surface, anchor, centre, flags);
    if (grey) DrawSetProgram(0);
  }
  // A lit cell ends at 0xFFFFFF, so the area's light does not stay in it.
  cell.m_tintColor = (f & kLit) ? 0xFFFFFF : ownTint;
  if (ownColours) cell.SetPaletteEntries(nullptr, 0, 0);  // the BAM's palette again for any other use
}

void CAreaAnimation::SetSequence(uint16_t sequence) {
  m_record.sequence = sequence;
  // Only m_cell changes; the extra cells keep the sequences the constructor gave them.
  m_cell.SequenceSet(sequence);
}
