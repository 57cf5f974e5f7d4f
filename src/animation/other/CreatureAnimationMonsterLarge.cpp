// The large monster kinds: built-in rows, the G1..G3 sequence groups, directions of both layouts, colours and sounds.
#include "animation/other/CreatureAnimationMonsterLarge.h"

#include <cstdio>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "rules/tables/CGameRules.h"

namespace {
using L = CCreatureAnimationMonsterLarge;
// Plays large monsters whose sequences are gathered in three files, G1 to G3, in one of two
// layouts: eight sequences to a group, or sixteen with one for each direction. The constructor
// loads settings and binds the files, SetSequence maps a sequence number to a file and a group
// within it, and SetDirection computes the sequence from that group. Drawing uses only
// m_currentCell, while effects and resets go to all three files so that they hold when the group
// changes.
constexpr vortan::AnimationKeyRow<L> kLargeKeys[] = {
    {vortan::KeyCode("FALS"), nullptr, [](L& a, const CString&, const CString& v) { a.m_falseColor = vortan::AnimationInt(v); }},
    {vortan::KeyCode("RESR"), nullptr, [](L& a, const CString&, const CString& v) { a.m_prefix = v; }},
};
}  // namespace

// m_sixteen is set in the initializer list because ReadIni already needs it to choose the section
// name. The palette must be complete before it is given to the cells, and SetDirection comes last
// because it needs the cell pointers and the group.
CCreatureAnimationMonsterLarge::CCreatureAnimationMonsterLarge(uint16_t id, const uint8_t* colors, uint16_t direction,
                                                               bool sixteen)
    : m_sixteen(sixteen) {
  m_animationID = id;
  m_group = 1;
  m_maxDirection = 9;
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const int f = id & 0x0F00;
    // Holds what the built-in rows share, the death sound included. An id that matches none of the
    // rows keeps its prefix as it was, and with an empty prefix no files are bound.
    auto row = [&](const char* prefix, int move, int freq, int space) {
      m_prefix = CString(prefix);
      m_moveScale = m_currentMoveScale = uint8_t(move);
      m_soundFreq = freq;
      m_personalSpace = uint8_t(space);
      m_soundDeath = "FAL_03B";
    };
    if (!sixteen && f == 0x000) row("MOGR", 6, 8, 3);
    if (sixteen && f == 0x000) {
      row("MWYV", 8, 8, 3);
      m_colorChunks = 255, m_falseColor = 0;
    }
    if (sixteen && f == 0x100) {
      row("MCAR", 6, 16, 5);
      m_colorBlood = 56, m_colorChunks = 255, m_falseColor = 0;
      // Set here so that the fallback to the prefix further down does not apply: the images use
      // MCAR, the sounds mcwl.
      m_soundRef = CResRef("mcwl");
    }
  }
  // The scale from the row or ini is passed in, and the result replaces both scales, cut to eight
  // bits.
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(id, m_currentMoveScale));
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  CalculateEllipseRect();
  if (!m_prefix.IsEmpty()) {
    static const char* const kSuffix[3] = {"G1", "G2", "G3"};
    for (int n = 0; n < 3; ++n) {
      Cell(n).SetResRef(CResRef(m_prefix + CString(kSuffix[n])));
      if (!vortan::SpriteMirror()) East(n).SetResRef(CResRef(m_prefix + CString(kSuffix[n]) + CString("E")));
    }
  }
  m_currentCell = m_groupCell = &m_body;
  m_eastCell = &m_east;
  static const uint8_t kNoColors[7] = {};
  // A null colour list counts as seven zeros, so the loop over the ranges needs no test of its
  // own.
  if (!colors) colors = kNoColors;
  if (m_falseColor) {
    for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
  }
  m_group = 1;
  // With false colours the change goes into the palette, and it must be made before the palette is
  // handed to the cells below. Without them the shadow is switched off on each western cell
  // instead.
  if (vortan::SpriteMirror()) {
    if (m_falseColor)
      m_palette.SetEntry(1, 0x00FF00);
    else
      for (int n = 0; n < 3; ++n) Cell(n).m_bShadow = 0;
  }
  if (m_falseColor) {
    for (int n = 0; n < 3; ++n) {
      Cell(n).SetPalette(m_palette);
      if (!vortan::SpriteMirror()) East(n).SetPalette(m_palette);
    }
  }
  m_maxDirection = 9;
  SetDirection(int16_t(direction));
}

// The two layouts read different sections, and WriteIni picks the name by the same rule; the names
// must stay equal for written settings to be found again.
bool CCreatureAnimationMonsterLarge::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, m_sixteen ? "monster_large16" : "monster_large");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<L>>(kLargeKeys));
  return true;
}

void CCreatureAnimationMonsterLarge::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[%s]\n", m_sixteen ? "monster_large16" : "monster_large");
  k.Line("false_color=%d\n", m_falseColor);
  k.Line("resref=%s\n", m_prefix.GetString());
  ini.Finish(text, length);
}

// Directions above m_maxDirection use the eastern cell, or with mirroring the western cell and a
// reflected direction. For group 2 and direction 12 the eight-sequence layout gives 2 * 8 + 6 = 22
// in the eastern cell; mirrored, 17 - 12 = 5 gives 16 + 2 = 18. In the sixteen layout direction 12
// of group 1 is sequence 28, or mirrored 16 + 5 = 21.
void CCreatureAnimationMonsterLarge::SetDirection(int16_t direction) {
  int32_t d = direction;
  m_direction = direction;
  const bool mirrored = vortan::SpriteMirror() && d > m_maxDirection;
  m_currentCell = !vortan::SpriteMirror() && d > m_maxDirection ? m_eastCell : m_groupCell;
  int32_t sequence;
  if (!m_sixteen) {
    if (mirrored) d = (17 - d) & 15;
    sequence = m_group * 8 + d / 2;
  } else if (!mirrored) {
    sequence = m_group * 16 + d;
  } else if (m_groupCell == &m_body && m_group == 0) {
    // Group 0 of m_body is reflected about 16 where the other groups use 17: direction 12 becomes
    // 4 here but 5 there.
    sequence = (16 - d) & 15;
  } else {
    sequence = m_group * 16 + ((17 - d) & 15);
  }
  m_currentCell->SequenceSet(uint16_t(sequence));
}

// Returns the number really shown: 8, 14 and 15 report 7, and the attacks 11 to 13 report 0. An
// unknown number returns at once and leaves cell, group and frame untouched.
int16_t CCreatureAnimationMonsterLarge::SetSequence(int16_t n) {
  int cell = -1, group = 0;
  bool randomStart = false;
  int16_t shows = n;
  // Several numbers share one group: 1, 5 and 16 play the same images, and 13 repeats those of 11.
  // The standing groups ask for a random start.
  if (!m_sixteen) {
    switch (n) {
      case 1: case 5: case 16: cell = 2, group = 2; break;
      case 2: cell = 2, group = 0; break;
      case 3: case 7: cell = 0, group = 1, randomStart = true; break;
      case 4: cell = 2, group = 1; break;
      case 6: cell = 0, group = 0, randomStart = true; break;
      case 8: case 14: case 15: cell = 0, group = 1, randomStart = true, shows = 7; break;
      case 9: cell = 2, group = 3; break;
      case 10: cell = 0, group = 2; break;
      case 11: cell = 1, group = 0, shows = 0; break;
      case 12: cell = 1, group = 1, shows = 0; break;
      case 13: cell = 1, group = 0, shows = 0; break;
      default: return n;
    }
  } else {
    // The same numbers are spread differently over the files here, with five groups in the second
    // file, and only 6 asks for a random start.
    switch (n) {
      case 1: case 5: case 16: cell = 1, group = 3; break;
      case 2: case 3: case 7: cell = 1, group = 1; break;
      case 4: cell = 1, group = 2; break;
      case 6: cell = 1, group = 0, randomStart = true; break;
      case 8: case 14: case 15: cell = 1, group = 1, shows = 7; break;
      case 9: cell = 1, group = 4; break;
      case 10: cell = 0, group = 0; break;
      case 11: cell = 2, group = 0, shows = 0; break;
      case 12: cell = 2, group = 1, shows = 0; break;
      case 13: cell = 2, group = 2, shows = 0; break;
      default: return n;
    }
  }
  // Must be worked out before the two fields are overwritten, since it compares the old group and
  // cell with the new ones.
  const bool changed = m_group != group || m_groupCell != &Cell(cell);
  m_group = uint16_t(group);
  m_groupCell = &Cell(cell);
  m_eastCell = &East(cell);
  // Moves m_currentCell to the new group first, so that StartGroupFrame works with the right cell.
  SetDirection(m_direction);
  return StartGroupFrame(randomStart, changed, n, shows);
}

void CCreatureAnimationMonsterLarge::GetResRefString(CString& out, int32_t flag) {
  if (flag)
    out.Empty();
  else
    out = m_prefix;
}

// Only family 0x000 of the sixteen layout has an alternative; the lowest random bit picks one of
// its two names with even odds. Null means there is none.
const char* CCreatureAnimationMonsterLarge::GetAltWalkSound(int32_t) {
  if (!m_sixteen || (m_animationID & 0x0F00) != 0x000) return nullptr;
  return (vortan::Rand15() & 1) ? "WAL_77a" : "WAL_77";
}

const char* CCreatureAnimationMonsterLarge::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  const int f = m_animationID & 0x0F00;
  if (!m_sixteen && f == 0x000) return WalkingSoundByRule(buffer, terrain, "WAL_09 ", 4, false);
  if (m_sixteen && f == 0x000) return WalkingSoundByRule(buffer, terrain, "WAL_17 ", 2, false);
  if (m_sixteen && f == 0x100) return WalkingSoundByRule(buffer, terrain, "WAL_13 ", 4, false);
  return WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
}

bool CCreatureAnimationMonsterLarge::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentCell, sequence, frame);
}

bool CCreatureAnimationMonsterLarge::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  return vortan::OneCellResRefs(*m_currentCell, a, b, c, d);
}

// Hands out pointers to the members, so the helpers change the real cells; all three bundles share
// the one m_palette.
vortan::ColorCells CCreatureAnimationMonsterLarge::CellsOf(int n) {
  return {&Cell(n), &East(n), &m_palette, m_falseColor != 0};
}

// The large kind without false colours only tints: an effect kind other
// than 0 is ignored and the resets restore the white tint.
void CCreatureAnimationMonsterLarge::ResetRangeColor(uint8_t range) {
  // The range is not looked at in this branch: any number whitens all six cells, which is why
  // ResetAllRangeColors can pass 0.
  if (!m_sixteen && !m_falseColor) {
    for (int n = 0; n < 3; ++n) Cell(n).m_tintColor = East(n).m_tintColor = 0xFFFFFF;
    return;
  }
  for (int n = 0; n < 3; ++n) vortan::ResetRangeColorOn(CellsOf(n), range);
}
void CCreatureAnimationMonsterLarge::ResetAllRangeColors() {
  if (!m_sixteen && !m_falseColor) return ResetRangeColor(0);
  for (int n = 0; n < 3; ++n) vortan::ResetAllRangeColorsOn(CellsOf(n));
}
void CCreatureAnimationMonsterLarge::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  if (!m_sixteen && !m_falseColor && kind != 0) return;
  // Repeated for all three files, since a later SetSequence may switch to any of them.
  for (int n = 0; n < 3; ++n) vortan::SetColorEffectOn(CellsOf(n), kind, range, color, strength);
}
void CCreatureAnimationMonsterLarge::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  if (!m_sixteen && !m_falseColor && kind != 0) return;
  for (int n = 0; n < 3; ++n) vortan::SetColorEffectAllOn(CellsOf(n), kind, color, strength);
}
void CCreatureAnimationMonsterLarge::SetColorRange(uint8_t range, uint8_t colorNumber) {
  vortan::SetColorRangeOn(CellsOf(0), range, colorNumber);
}
void CCreatureAnimationMonsterLarge::SetColorRangeAll(uint8_t colorNumber) {
  vortan::SetColorRangeAllOn(CellsOf(0), colorNumber);
}

// The flags depend on mirroring and transparency: 0x84 or 0x86 without mirroring, 0x01 or 0x82
// with it. 0x10 is added only for a mirrored direction. RenderOneCell does the drawing and its
// result is kept in m_lastDrawProgram.
void CCreatureAnimationMonsterLarge::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  if (!vortan::SpriteMirror()) {
    flags |= args.transparency ? 0x86 : 0x84;
  } else {
    if (IsMirrored()) flags |= 0x10;
    flags |= args.transparency ? 0x82 : 0x01;
  }
  m_lastDrawProgram =
      vortan::RenderOneCell(viewport, *m_currentCell, args, flags, vortan::OneCellTint::Combine, true, m_outline, *this);
}

namespace vortan {
// The last argument selects the eight-sequence layout, and the caller owns the object.
CCreatureAnimation* MakeMonsterLargeAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterLarge(id, colors, direction, false);
}
CCreatureAnimation* MakeMonsterLarge16Animation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterLarge(id, colors, direction, true);
}
}  // namespace vortan
