// The multi-part monster kinds: quadrant cells over groups, split names, the dragon table, drawing piece by piece, sounds and launch points.
#include "animation/other/CreatureAnimationMonsterMulti.h"

#include <algorithm>
#include <cstring>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/CIniFile.h"
#include "render/draw/DrawInterface.h"
#include "framework/resources/BmpResource.h"
#include "rules/tables/CGameRules.h"

namespace {

// The direction offsets of directions 0, 2, .., 14 for every multi-part kind.
constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10}, {10, 0}, {10, 10}};

// Works channel by channel: caller plus own minus 255, held at 0, so 0xFF leaves the other side
// unchanged. For example 0x80 with 0xFF stays 0x80, while 0x80 with 0x40 gives 128 + 64 - 255 =
// -63 and becomes 0. The sum cannot pass 255, so there is no upper limit to hold. The top byte of
// the result is zero.
uint32_t CombineTint(uint32_t caller, uint32_t own) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t v = int32_t((caller >> shift) & 0xFF) + int32_t((own >> shift) & 0xFF) - 255;
    out |= uint32_t(v < 0 ? 0 : v) << shift;
  }
  return out;
}

// Holds for 0 to 9 only. Quadrant numbers are passed as q + 1, which stays a single digit because
// AllocateCells keeps the count at nine or less.
char Digit(int n) { return char('0' + n); }

}  // namespace

// ---- the shared quadrant operations ----

void CCreatureAnimationQuadrants::AllocateCells(int groups) {
  // The count may come straight from a description, so it is held to 1..9 before anything uses it.
  // Cell() multiplies by m_quadrants, so changing it after this point would make group and
  // quadrant indexes miss the allocation.
  m_quadrants = uint8_t(std::clamp<int>(m_quadrants, 1, 9));
  m_cellCount = groups * m_quadrants;
  m_cells.reset(new CVidCell[size_t(m_cellCount)]);
  // The reset above destroys any earlier cells, so both pointers must be aimed at the new array at
  // once. Callers then pick the group they really start with.
  m_currentCell = m_currentGroup = m_cells.get();
}

// Missing colours count as seven zeros. All seven ranges are filled before the palette goes to the
// cells, and the cells of every group get it, so changing the group later needs no new palette
// pass.
void CCreatureAnimationQuadrants::UsePalette(const uint8_t* colors) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
  EachCell([&](CVidCell& c) { c.SetPalette(m_palette); });
}

void CCreatureAnimationQuadrants::StartFrames(uint16_t frame) {
  for (int q = 0; q < m_quadrants; ++q) Current(q).FrameSet(frame);
}

// Must run after SetDirection, because the random pick asks the first quadrant for the frame count
// of the sequence just set. The one number picked goes to all quadrants, otherwise the pieces
// would show different moments of the movement. Asking again for the same group and row starts at
// frame 0, even for a random-start sequence.
void CCreatureAnimationQuadrants::RestartFrames(bool randomStart, bool changed, int16_t n) {
  uint16_t k = 0;
  if (randomStart && changed)
    k = uint16_t(vortan::RandomPick(uint8_t(m_currentCell->GetFrameCount(m_currentCell->m_nCurrentSequence))));
  StartFrames(k);
  // Sequence 1 has no random start in either SetSequence, so its pieces are set to frame 0 and
  // then stepped back to -1.
  if (n == 1) DecrementFrame();
}

void CCreatureAnimationQuadrants::IncrementFrame() {
  for (int q = 0; q < m_quadrants; ++q) Current(q).FrameAdvance();
}

// Steps the stored number directly with no lower limit: 0 becomes -1. Every piece moves by the
// same amount, which keeps the quadrants in step.
void CCreatureAnimationQuadrants::DecrementFrame() {
  for (int q = 0; q < m_quadrants; ++q) {
    CVidCell& c = Current(q);
    c.m_nCurrentFrame = int16_t(uint16_t(c.m_nCurrentFrame) - 1);
  }
}

// Needs two passes, since the distance a piece reaches from the common anchor is known only once
// the largest centre is. With piece A 60 wide, centre 50, and piece B 40 wide, centre 10, cx is
// 50; A ends at 60 + 50 - 50 = 60 and B at 40 + 50 - 10 = 80, so the union is 80 wide. If no piece
// can be measured, the rectangle and the reference are all zero.
void CCreatureAnimationQuadrants::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t cx = 0, cy = 0;
  for (int q = 0; q < m_quadrants; ++q) {
    int32_t x = 0, y = 0;
    if (!Current(q).GetFrameCenterPoint(x, y)) continue;  // a missing piece adds nothing
    cx = std::max(cx, x), cy = std::max(cy, y);
  }
  int32_t right = 0, bottom = 0;
  for (int q = 0; q < m_quadrants; ++q) {
    int32_t w = 0, h = 0, x = 0, y = 0;
    if (!Current(q).GetFrameSize(w, h) || !Current(q).GetFrameCenterPoint(x, y)) continue;
    right = std::max(right, w + cx - x);
    bottom = std::max(bottom, h + cy - y);
  }
  rect = CRect(0, 0, right, bottom);
  reference = CPoint(cx, cy);
  // The height is taken once, from quadrant 0 alone and not from the union. While it is still 0,
  // as when that piece is missing, the next call tries again.
  if (m_height == 0) {
    int32_t w = 0, h = 0;
    if (Current(0).GetFrameSize(w, h)) m_height = h;
  }
}

void CCreatureAnimationQuadrants::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

// The first quadrant answers for the whole creature, since all quadrants are given the same
// sequence and frame together.
bool CCreatureAnimationQuadrants::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentCell, sequence, frame);
}

bool CCreatureAnimationQuadrants::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  vortan::OneCellResRefs(*m_currentCell, a, b, c, d);
  return true;
}

// Like the other effect calls below, this covers the cells of all groups and not just the one
// drawn now. SetSequence only points at another group and does not apply colours again, so a group
// left out here would appear with different colours.
void CCreatureAnimationQuadrants::ResetRangeColor(uint8_t range) {
  EachCell([&](CVidCell& c) { vortan::ResetRangeColorOn({&c, nullptr, &m_palette, m_falseColor != 0}, range); });
}
void CCreatureAnimationQuadrants::ResetAllRangeColors() {
  EachCell([&](CVidCell& c) { vortan::ResetAllRangeColorsOn({&c, nullptr, &m_palette, m_falseColor != 0}); });
}
void CCreatureAnimationQuadrants::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  EachCell([&](CVidCell& c) {
    vortan::SetColorEffectOn({&c, nullptr, &m_palette, m_falseColor != 0}, kind, range, color, strength);
  });
}
void CCreatureAnimationQuadrants::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  EachCell([&](CVidCell& c) {
    vortan::SetColorEffectAllOn({&c, nullptr, &m_palette, m_falseColor != 0}, kind, color, strength);
  });
}
// Unlike the effect calls, this hands over no cell, only the shared palette and the false-colour
// switch. SetColorRangeAll does the same.
void CCreatureAnimationQuadrants::SetColorRange(uint8_t range, uint8_t colorNumber) {
  vortan::SetColorRangeOn({nullptr, nullptr, &m_palette, m_falseColor != 0}, range, colorNumber);
}
void CCreatureAnimationQuadrants::SetColorRangeAll(uint8_t colorNumber) {
  vortan::SetColorRangeAllOn({nullptr, nullptr, &m_palette, m_falseColor != 0}, colorNumber);
}

// Draws one piece in a fixed order: measure, lock the effect surface, set palette and tint, render
// the cell, apply the walls, then copy to the viewport. The walls must come before the final copy,
// as they work on the surface and not on the viewport. The leading return comes before the lock,
// so a missing piece leaves the surface untouched and is not counted.
void CCreatureAnimationQuadrants::RenderQuadrant(IAnimationViewport& viewport, CVidCell& cell,
                                                 const CAnimationRenderArgs& args, uint32_t flags, int32_t alpha,
                                                 CVidBitmap* paletteBitmap, bool tintCombine) {
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  if (!cell.GetFrameSize(w, h) || !cell.GetFrameCenterPoint(cx, cy)) return;  // a missing piece draws nothing
  const CRect block(0, 0, w, h);
  const CPoint centre(cx, cy);
  const CPoint p(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(block, flags, p, centre);
  if (!viewport.BeginFxSurface()) return;
  // The palette has to be in the cell before the cell is rendered. When the bitmap has no resource
  // or no table, the cell keeps the entries it had.
  if (paletteBitmap) {
    CBmpResource* bmp = paletteBitmap->GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    if (table) cell.SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
  }
  // The cell's tint is changed for this draw only. Without putting it back, the combination would
  // build up: own 0xFF with caller 0xC0 gives 0xC0 at first, but the next draw would give 192 +
  // 192 - 255 = 129.
  const uint32_t own = cell.m_tintColor;
  if (tintCombine) cell.m_tintColor = CombineTint(args.tint, own);
  viewport.RenderToFxSurface(cell, centre, flags, alpha);
  cell.m_tintColor = own;
  CRect placed;
  GetPlacedRect(placed, args.position, centre, args.zOffset, w, h);
  viewport.RenderWallOcclusion(args.position, args.zOffset, centre, placed, args.wall, flags);
  if (args.marker) {
    CPoint mark(args.position.x + cx, args.position.y + args.zOffset + cy);
    viewport.BltFxSurface(flags, &block, &mark);
  } else {
    viewport.BltFxSurface(flags, nullptr, nullptr);
  }
  // An outlined creature uses program 5, or 7 when flag 0x10000000 is set, and others use 0. The
  // program is set back to 0 after the copy so that later drawing is not affected, while the
  // member keeps the value used.
  m_lastDrawProgram = m_outline ? ((flags & 0x10000000) ? 7 : 5) : 0;
  DrawSetProgram(m_lastDrawProgram);
  viewport.BltFrameToViewport(block, p, centre, flags);
  DrawSetProgram(0);
  ++m_lastQuadrantsDrawn;
}

// ---- monster_multi ----

namespace {
using MM = CCreatureAnimationMonsterMulti;
// The order must match the slots in kMultiKeys, since WriteIni pairs name g with bitmap g; a swap
// would exchange palettes on a write and re-read.
constexpr const char* kPaletteKeys[5] = {"palette1", "palette2", "palette3", "palette4", "palette5"};
// The slot is a template argument, so each table row can name its own setter and no slot number
// has to be passed at run time.
template <int G>
void SetPaletteKey(MM& a, const CString&, const CString& v) {
  a.m_paletteBitmaps[G].SetResRef(CResRef(v));
}
// The five palette rows share one four-letter code, so they carry the full key name to tell them
// apart; the other codes occur once and need none. The quadrant count is cut to a byte here, so
// 256 arrives as 0 and AllocateCells then raises it to 1.
constexpr vortan::AnimationKeyRow<MM> kMultiKeys[] = {
    {vortan::KeyCode("PALE"), "palette1", SetPaletteKey<0>},
    {vortan::KeyCode("PALE"), "palette2", SetPaletteKey<1>},
    {vortan::KeyCode("PALE"), "palette3", SetPaletteKey<2>},
    {vortan::KeyCode("PALE"), "palette4", SetPaletteKey<3>},
    {vortan::KeyCode("PALE"), "palette5", SetPaletteKey<4>},
    {vortan::KeyCode("DOUB"), nullptr, [](MM& a, const CString&, const CString& v) { a.m_doubleBlit = uint32_t(vortan::AnimationInt(v)); }},
    // The writer writes "split_bams" from the split switch, so the reader
    // reads it back into that switch: a written description reads the same.
    {vortan::KeyCode("SPLI"), nullptr, [](MM& a, const CString&, const CString& v) { a.m_split = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("QUAD"), nullptr, [](MM& a, const CString&, const CString& v) { a.m_quadrants = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("RESR"), nullptr, [](MM& a, const CString&, const CString& v) { a.m_prefix = v; }},
};

// The dragons by their low digit: prefix, palette-bitmap stem (none: no
// palettes of their own) and sound reference (none: the prefix).
struct DragonRow {
  const char* prefix;
  const char* palettes;
  const char* sounds;
};
// Indexed by the low digit of the id, so callers must check for 0..8 first. Digit 3 draws the MDR1
// files with palettes MDR1_GR1 to MDR1_GR5 and sounds MDR4. Digit 4 has palettes but no sound
// entry, so its sound reference falls back to MDR1.
constexpr DragonRow kDragons[9] = {
    {"MDR1", nullptr, nullptr},    {"MDR2", nullptr, nullptr},    {"MDR3", nullptr, nullptr},
    {"MDR1", "MDR1_GR", "MDR4"},   {"MDR1", "MDR1_AQ", nullptr},  {"MDR1", "MDR1_BL", "MDR5"},
    {"MDR1", "MDR1_BR", "MDR6"},   {"MDR1", "MDR1_MC", nullptr},  {"MDR1", "MDR1_PU", "MDR7"},
};
}  // namespace

// The order matters: the description or the built-in values settle prefix, quadrant count and
// split switch, then the cells are allocated by that count, then files are named. SetDirection
// comes last because it needs the group, the row and the cells.
CCreatureAnimationMonsterMulti::CCreatureAnimationMonsterMulti(uint16_t id, const uint8_t* colors,
                                                               uint16_t direction) {
  m_animationID = id;
  m_colorChunks = 255;
  std::memcpy(m_directionOffsets, kRing, sizeof kRing);
  // The built-in values apply only when no description was read and the second hex digit is 2. An
  // id such as 0x1209 gets the common values but no table row, so its prefix stays empty and no
  // files are named.
  if (!ReadIni(CResRef(vortan::DescriptionName(id))) && (id & 0x0F00) == 0x200) {
    m_moveScale = m_currentMoveScale = 14;
    m_soundFreq = 8;
    m_soundDeath = "FAL_03B";
    m_personalSpace = 13;
    m_castFrame = 9;
    m_split = 1;
    m_quadrants = 9;
    if ((id & 0xF) <= 8) {
      const DragonRow& row = kDragons[id & 0xF];
      m_prefix = row.prefix;
      if (row.palettes) {
        for (int g = 0; g < 5; ++g) m_paletteBitmaps[g].SetResRef(CResRef(CString(row.palettes) + Digit(g + 1)));
        m_hasNewPalette = 1;
      }
      if (row.sounds) m_soundRef = CResRef(row.sounds);
    }
  }
  // The rules receive the speed found so far and their answer replaces it, so they have the last
  // word over both description and built-in values.
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(id, m_currentMoveScale));
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  CalculateEllipseRect();
  AllocateCells(5);
  if (!m_prefix.IsEmpty()) {
    // Split files are named only for group 2, the one selected below, with row and direction still
    // '0': prefix MDR1 gives MDR12100 for the first quadrant. Unsplit, all five groups are named
    // now, such as MDR1G21, because SetSequence will not name them later.
    for (int q = 0; q < m_quadrants; ++q) {
      if (m_split) {
        LoadSplit(1, q);
        continue;
      }
      for (int g = 0; g < 5; ++g)
        Cell(g, q).SetResRef(CResRef(m_prefix + CString("G") + Digit(g + 1) + Digit(q + 1)));
    }
  }
  m_currentGroup = m_currentCell = &Cell(1, 0);
  m_currentPaletteBitmap = &m_paletteBitmaps[1];
  if (m_falseColor) UsePalette(colors);
  m_row = 0;
  SetDirection(int16_t(direction));
}

// Uses the row and direction characters as they stand, so m_rowChar must be set before the call.
// SetDirection corrects the direction character afterwards.
void CCreatureAnimationMonsterMulti::LoadSplit(int g, int q) {
  if (m_prefix.IsEmpty()) return;
  Cell(g, q).SetResRef(CResRef(m_prefix + Digit(g + 1) + Digit(q + 1) + m_rowChar + m_directionChar));
}

bool CCreatureAnimationMonsterMulti::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster_multi");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<MM>>(kMultiKeys));
  return true;
}

void CCreatureAnimationMonsterMulti::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[monster_multi]\n");
  k.Line("double_blit=%u\n", m_doubleBlit);
  k.Line("quadrants=%u\n", unsigned(m_quadrants));
  k.Line("resref=%s\n", m_prefix.GetString());
  k.Line("split_bams=%u\n", m_split);
  if (m_hasNewPalette)
    for (int g = 0; g < 5; ++g) k.Line("%s=%s\n", kPaletteKeys[g], m_paletteBitmaps[g].GetResRef().ToString().GetString());
  ini.Finish(text, length);
}

// Directions past m_maxDirection are folded onto their mirror image and IsMirrored turns the
// drawing round. With the limit at 8, direction 12 uses 16 - 12 = 4; on row 1 that is sequence 1 *
// 9 + 4 = 13. A split name is changed before the sequence is set, so that the sequence is chosen
// on the new file.
void CCreatureAnimationMonsterMulti::SetDirection(int16_t d) {
  m_direction = d;
  m_currentCell = m_currentGroup;
  const int s = d <= m_maxDirection ? d : 16 - d;
  if (m_split) {
    m_directionChar = Digit(s);
    // The direction character sits after the prefix, the group and quadrant
    // digits and the row character; a name too short for it (an empty one
    // of a missing file among them) stays as it is.
    const int at = m_prefix.GetLength() + 3;
    for (int q = 0; q < m_quadrants; ++q) {
      CString name = Current(q).GetResRef().ToString();
      if (at >= name.GetLength()) continue;
      name.SetAt(at, m_directionChar);
      Current(q).SetResRef(CResRef(name));
    }
  }
  for (int q = 0; q < m_quadrants; ++q) Current(q).SequenceSet(uint16_t(m_row * 9 + s));
}

// Maps the requested number to a group and a row of nine sequences, and returns the number the
// caller should regard as showing. Request 14, for example, selects group 2, row 0 with a random
// start and returns 7.
int16_t CCreatureAnimationMonsterMulti::SetSequence(int16_t n) {
  int group = 0, row = 0;  // group 1..5; 0: nothing chosen
  bool randomStart = false;
  int16_t shows = n;
  switch (n) {
    case 1: case 5: case 16: group = 4, row = 1; break;
    case 2: case 8: group = 5, row = 1; break;
    case 3: group = 2, row = 0; break;
    case 4: group = 4, row = 0; break;
    case 6: case 7: group = 2, row = 0, randomStart = true; break;
    case 9: group = 4, row = 2; break;
    case 10: group = 1, row = 0; break;
    case 11: case 12: case 13: group = 3, row = 0, shows = 0; break;
    case 14: case 15: group = 2, row = 0, randomStart = true, shows = 7; break;
    default: break;
  }
  // Numbers outside the table, such as 0 or 17, keep the current group, row and files and only go
  // back to frame 0.
  if (group == 0) {
    StartFrames(0);
    return n;
  }
  // Has to be worked out before the members below are overwritten. Going from 6 to 7 keeps group
  // 2, row 0, so it counts as unchanged and starts at frame 0, not at a random frame.
  const bool changed = m_row != row || m_currentGroup != &Cell(group - 1, 0);
  m_currentGroup = &Cell(group - 1, 0);
  m_currentPaletteBitmap = &m_paletteBitmaps[group - 1];
  m_row = uint16_t(row);
  if (m_split) {
    m_rowChar = Digit(row);
    for (int q = 0; q < m_quadrants; ++q) LoadSplit(group - 1, q);
  }
  // Called with the same direction on purpose: it moves m_currentCell to the new group and sets
  // the sequence from the new row. RestartFrames works on those cells and so must follow.
  SetDirection(m_direction);
  RestartFrames(randomStart, changed, n);
  return shows;
}

void CCreatureAnimationMonsterMulti::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags | 0x84;
  if (IsMirrored()) flags |= 0x10;
  if (args.transparency != 0) flags |= 0x02;
  CVidBitmap* palette = m_hasNewPalette ? m_currentPaletteBitmap : nullptr;
  // RenderQuadrant only adds to this count, so it is cleared before each pass. Below, a null
  // palette leaves the cells with the palette they have.
  m_lastQuadrantsDrawn = 0;
  for (int q = 0; q < m_quadrants; ++q) RenderQuadrant(viewport, Current(q), args, flags, args.transparency, palette, true);
}

const char* CCreatureAnimationMonsterMulti::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  const bool dragon = (m_animationID & 0x0F00) == 0x200 && (m_animationID & 0xF) <= 8;
  return WalkingSoundByRule(buffer, terrain, dragon ? "WAL_09 " : nullptr, 4, false);
}

int32_t CCreatureAnimationMonsterMulti::GetLaunchHeight() {
  return m_animationID >= 0x1200 && m_animationID <= 0x1208 ? 144 : 35;
}

// The table holds the unmirrored side, indexed by the folded direction 0..8. Mirrored directions
// negate x and keep y: direction 12 folds to 4, so (-233, 0) becomes (233, 0). Ids outside
// 0x1200..0x1208 get no offset.
void CCreatureAnimationMonsterMulti::GetLaunchOffset(CPoint& out) {
  static constexpr int16_t kOffsets[9][2] = {{12, 163},   {-96, 151}, {-180, 115}, {-225, 59},  {-233, 0},
                                             {-212, -58}, {-159, -101}, {-93, -128}, {-13, -144}};
  if (m_animationID < 0x1200 || m_animationID > 0x1208) {
    out = CPoint(0, 0);
    return;
  }
  const int s = m_direction <= m_maxDirection ? m_direction : 16 - m_direction;
  out = CPoint(IsMirrored() ? -kOffsets[s][0] : kOffsets[s][0], kOffsets[s][1]);
}

// ---- multi_new ----

namespace {
using MN = CCreatureAnimationMonsterMultiNew;
// No two keys here share their first four letters, so no row needs a full name. A key missing from
// the section leaves the member at the value it had before ReadIni.
constexpr vortan::AnimationKeyRow<MN> kMultiNewKeys[] = {
    {vortan::KeyCode("TRAN"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_translucent = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("PATH"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_pathSmooth = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("SPLI"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_split = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("FALS"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_falseColor = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("CAN_"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_canLieDown = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("QUAD"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_quadrants = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DETE"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_detectedByInfravision = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("RESR"), nullptr, [](MN& a, const CString&, const CString& v) { a.m_prefix = v; }},
};
}  // namespace

CCreatureAnimationMonsterMultiNew::CCreatureAnimationMonsterMultiNew(uint16_t id, const uint8_t* colors,
                                                                     uint16_t direction) {
  m_animationID = id;
  // Set before ReadIni so that a description can still switch false colour off. The built-in
  // values for 0x300 clear it as well, and UsePalette is then skipped.
  m_falseColor = 1;
  m_soundFreq = -1;
  std::memcpy(m_directionOffsets, kRing, sizeof kRing);
  if (!ReadIni(CResRef(vortan::DescriptionName(id))) && (id & 0x0F00) == 0x300) {
    m_prefix = "MDEM";
    m_pathSmooth = 1;
    m_colorChunks = 255;
    m_moveScale = m_currentMoveScale = 10;
    m_falseColor = 0;
    m_soundFreq = 8;
    m_personalSpace = 5;
    m_soundDeath = "FAL_03B";
    m_castFrame = 9;
    m_split = 1;
    m_quadrants = 4;
  }
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(id, m_currentMoveScale));
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  CalculateEllipseRect();
  AllocateCells(2);
  // Both groups get their seven-character names, such as MDEMG11, whether split or not. For a
  // split creature, SetSequence later names the chosen group again with the row character.
  if (!m_prefix.IsEmpty()) {
    for (int q = 0; q < m_quadrants; ++q) {
      Cell(0, q).SetResRef(CResRef(m_prefix + CString("G1") + Digit(q + 1)));
      Cell(1, q).SetResRef(CResRef(m_prefix + CString("G2") + Digit(q + 1)));
    }
  }
  m_currentGroup = m_currentCell = &Cell(0, 0);
  if (m_falseColor) UsePalette(colors);
  // Row 1 of the first group is the row whose split name has no row character, so it agrees with
  // the files just named.
  m_row = 1;
  m_maxDirection = 8;
  SetDirection(int16_t(direction));
}

bool CCreatureAnimationMonsterMultiNew::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "multi_new");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<MN>>(kMultiNewKeys));
  return true;
}

void CCreatureAnimationMonsterMultiNew::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[multi_new]\n");
  k.Line("can_lie_down=%u\n", m_canLieDown);
  k.Line("detected_by_infravision=%u\n", unsigned(m_detectedByInfravision));
  k.Line("false_color=%u\n", m_falseColor);
  k.Line("path_smooth=%u\n", m_pathSmooth);
  k.Line("quadrants=%u\n", unsigned(m_quadrants));
  k.Line("resref=%s\n", m_prefix.GetString());
  k.Line("split_bams=%u\n", m_split);
  k.Line("translucent=%u\n", m_translucent);
  ini.Finish(text, length);
}

// Only flag 0 yields the prefix; any other value clears the caller's string, so no old text
// remains in it.
void CCreatureAnimationMonsterMultiNew::GetResRefString(CString& out, int32_t flag) {
  if (flag)
    out.Empty();
  else
    out = m_prefix;
}

// Files here are split by row and not by direction, so turning changes only the sequence within
// the row and never a file name.
void CCreatureAnimationMonsterMultiNew::SetDirection(int16_t d) {
  m_direction = d;
  m_currentCell = m_currentGroup;
  const int s = d <= m_maxDirection ? d : 16 - d;
  for (int q = 0; q < m_quadrants; ++q) Current(q).SequenceSet(uint16_t(m_row * 9 + s));
}

// The row number picks the sequences and rowChar picks the split file, and the two are not always
// the same digit. Request 10 uses row 0 but character '1', giving MDEMG111 and sequences 0..8;
// request 2 uses row 6 and '6', giving MDEMG216 and sequences 54..62.
int16_t CCreatureAnimationMonsterMultiNew::SetSequence(int16_t n) {
  int group = 0, row = 0;  // group 1..2; 0: nothing chosen
  char rowChar = 0;        // 0: the seven-character name
  bool randomStart = false;
  int16_t shows = n;
  switch (n) {
    case 1: case 5: case 16: group = 1, row = 4, rowChar = '4'; break;
    case 2: group = 2, row = 6, rowChar = '6'; break;
    case 3: group = 2, row = 5, rowChar = '5'; break;
    case 4: group = 1, row = 3, rowChar = '3'; break;
    case 6: group = 1, row = 2, rowChar = '2', randomStart = true; break;
    case 7: group = 1, row = 1, randomStart = true; break;
    case 14: case 15: group = 1, row = 1, randomStart = true, shows = 7; break;
    // Both values come from members, so whoever changes m_shootRow must change m_shootRowChar with
    // it, or the file and the sequences will belong to different rows.
    case 8: group = 2, row = m_shootRow, rowChar = m_shootRowChar; break;
    case 9: group = 1, row = 5, rowChar = '5'; break;
    case 10: group = 1, row = 0, rowChar = '1'; break;
    case 11: group = 2, row = 0, shows = 0; break;
    case 12: group = 2, row = 1, rowChar = '1', shows = 0; break;
    case 13: group = 2, row = 2, rowChar = '2', shows = 0; break;
    default: break;
  }
  if (group == 0) {
    StartFrames(0);
    return n;
  }
  const bool changed = m_row != row || m_currentGroup != &Cell(group - 1, 0);
  m_currentGroup = &Cell(group - 1, 0);
  m_row = uint16_t(row);
  m_rowChar = rowChar;
  // Names only the chosen group's cells, and does so before SetDirection sets their sequence. With
  // an empty prefix the cells are left alone, since the result would be a name made of digits and
  // group letters only.
  if (m_split && !m_prefix.IsEmpty()) {
    const CString groupName(group == 1 ? "G1" : "G2");
    for (int q = 0; q < m_quadrants; ++q) {
      CString name = m_prefix + groupName + Digit(q + 1);
      if (rowChar) name += rowChar;
      Cell(group - 1, q).SetResRef(CResRef(name));
    }
  }
  SetDirection(m_direction);
  RestartFrames(randomStart, changed, n);
  return shows;
}

void CCreatureAnimationMonsterMultiNew::Render(IAnimationViewport& viewport, int32_t,
                                               const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags | 0x84;
  if (IsMirrored()) flags |= 0x10;
  if (args.transparency != 0) flags |= 0x02;
  if (m_brightest) flags |= 0x08;
  if (m_multiplyBlend) flags |= 0x2000;
  // Any of these three modes turns tinting off in two places: the 0x30000 flag bits are cleared,
  // and RenderQuadrant is told not to combine the caller's tint.
  const bool untinted = m_brightest || m_lightSource || m_multiplyBlend;
  if (untinted) flags &= ~0x30000u;
  int32_t alpha = args.transparency;
  // Translucent creatures are blended even at transparency 0, where alpha is 128. The caller's
  // value is squeezed into the upper half: 100 gives 128 + 12800 / 255 = 178.
  if (m_translucent) {
    flags |= 0x02;
    // Level 255 would give 256, which the byte that carries it cannot hold;
    // it is held at the most transparent value.
    alpha = std::min(255, 128 + args.transparency * 128 / 255);
  }
  CVidBitmap* palette = m_hasNewPalette ? &m_newPalette : nullptr;
  m_lastQuadrantsDrawn = 0;
  for (int q = 0; q < m_quadrants; ++q) RenderQuadrant(viewport, Current(q), args, flags, alpha, palette, !untinted);
}

// A fixed square with the reference in its middle, whatever the current frame is, unlike the
// multi-part kind above, which measures its frames.
void CCreatureAnimationMonsterMultiNew::GetExtentRect(CRect& rect, CPoint& reference) {
  rect = CRect(0, 0, 1024, 1024);
  reference = CPoint(512, 512);
}

// The order of the tests counts: "-" means silence, an empty name uses the built-in sound for
// 0x300 ids, and a name with variants is used as it is. What remains is handled as "*".
const char* CCreatureAnimationMonsterMultiNew::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  if (m_walkSound.Compare("-") == 0) return "";
  if (m_walkSound.IsEmpty())
    return WalkingSoundByRule(buffer, terrain, (m_animationID & 0x0F00) == 0x300 ? "WAL_30 " : nullptr, 4, false);
  if (m_walkSound.Compare("*") != 0 && m_walkSoundCount > 0) return WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
  // "*", or a name without variants: the terrain decides.
  const CString own = m_walkSound;
  // The member is swapped for the length of one call, because the rule function is not given the
  // name as an argument. It must be put back, or the creature would lose its own sound name after
  // the first step.
  m_walkSound = "*";
  const char* name = WalkingSoundByRule(buffer, terrain, nullptr, 0, true);
  m_walkSound = own;
  return name;
}

namespace vortan {
// The object is made with new and handed over as a bare pointer, so the caller has to see to its
// release.
CCreatureAnimation* MakeMonsterMultiAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterMulti(id, colors, direction);
}
CCreatureAnimation* MakeMonsterMultiNewAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterMultiNew(id, colors, direction);
}
}  // namespace vortan
