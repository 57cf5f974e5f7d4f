// The quadrant monster kind: built-in rows, eastern files or mirroring, the sequence table with the caster rows, drawing and sounds.
#include "animation/other/CreatureAnimationMonsterQuadrant.h"

#include <cstring>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "render/image/ImageEnv.h"
#include "rules/tables/CGameRules.h"

namespace {
using Q = CCreatureAnimationMonsterQuadrant;
// Eight compass steps in ring order. Entries four apart are opposites, such as index 2 at (-10, 0)
// and index 6 at (10, 0). The constructor copies the whole table, so m_directionOffsets must keep
// the same size and element type.
constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10}, {10, 0}, {10, 10}};

// Two rows share the code EXTE, so they also carry the full key name to be told apart.
// extend_direction_test sets the highest unmirrored direction, while extend_direction is the
// switch for eastern files. Values for uint8_t fields are cut to eight bits, so 260 would become
// 4.
constexpr vortan::AnimationKeyRow<Q> kQuadrantKeys[] = {
    {vortan::KeyCode("RESR"), nullptr, [](Q& a, const CString&, const CString& v) { a.m_prefix = v; }},
    {vortan::KeyCode("QUAD"), nullptr, [](Q& a, const CString&, const CString& v) { a.m_quadrants = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("EXTE"), "extend_direction_test",
     [](Q& a, const CString&, const CString& v) { a.m_maxDirection = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("EXTE"), "extend_direction",
     [](Q& a, const CString&, const CString& v) { a.m_extendDirection = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("PATH"), nullptr, [](Q& a, const CString&, const CString& v) { a.m_pathSmooth = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("FALS"), nullptr, [](Q& a, const CString&, const CString& v) { a.m_falseColor = uint32_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("CAST"), nullptr, [](Q& a, const CString&, const CString& v) { a.m_caster = uint32_t(vortan::AnimationInt(v)); }},
};

// Gives a decimal digit only for 0 to 9, which bounds the group and quadrant numbers that can go
// into a file name.
char Digit(int n) { return char('0' + n); }
}  // namespace

CCreatureAnimationMonsterQuadrant::CCreatureAnimationMonsterQuadrant(uint16_t id, const uint8_t* colors,
                                                                     uint16_t direction) {
  m_animationID = id;
  // Set before ReadIni so that values from the description can replace them.
  m_falseColor = 1;
  m_maxDirection = 9;
  std::memcpy(m_directionOffsets, kRing, sizeof kRing);
  // The built-in rows apply only when there is no description section. An ID of 0x1100 masks to
  // 0x100 and takes MTAN with the caster rows; an ID outside both rows keeps an empty prefix, and
  // then no cell is given a file.
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const int f = id & 0x0F00;
    if (f == 0x000) m_prefix = "MWYV", m_extendDirection = 0, m_pathSmooth = 1;
    if (f == 0x100) m_prefix = "MTAN", m_caster = 1;
    if (f == 0x000 || f == 0x100) {
      m_colorChunks = 255;
      m_moveScale = m_currentMoveScale = 8;
      m_falseColor = 0;
      m_quadrants = 4;
      m_soundFreq = 8;
      m_personalSpace = 5;
      m_soundDeath = "FAL_03B";
    }
  }
  // Runs after both sources of the speed, so the rules get the final say and receive the current
  // value as their second argument.
  if (const CGameRules* rules = vortan::GetActiveRules())
    m_moveScale = m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(id, m_currentMoveScale));
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  CalculateEllipseRect();
  // Must be settled before the cells are allocated: groups 3 to 5 exist only when this is true,
  // and EastInUse guards every later use of them.
  m_eastFiles = m_extendDirection != 0 && !vortan::SpriteMirror();
  AllocateCells(m_eastFiles ? 6 : 3);
  if (!m_prefix.IsEmpty()) {
    for (int g = 0; g < 3; ++g)
      for (int q = 0; q < m_quadrants; ++q) {
        // For MTAN, group index 0 and quadrant index 2 give MTANG13, and the eastern piece
        // MTANG13E goes to Cell(3, 2).
        const CString name = m_prefix + CString("G") + Digit(g + 1) + Digit(q + 1);
        Cell(g, q).SetResRef(CResRef(name));
        if (m_eastFiles) Cell(g + 3, q).SetResRef(CResRef(name + CString("E")));
      }
  }
  m_currentWest = m_currentGroup = m_currentCell = &Cell(0, 0);
  m_currentEast = m_eastFiles ? &Cell(3, 0) : nullptr;
  // Without eastern files and with a maximum other than 8 the shadow entry
  // is not drawn as the shadow: green in the palette, before the cells take
  // their copies of it, or the cells' keep-entry-1 switch off.
  const bool noShadow = m_extendDirection == 0 && m_maxDirection != 8;
  if (noShadow && m_falseColor) m_palette.SetEntry(1, 0xFF00);
  if (m_falseColor) UsePalette(colors);
  // The built-in MWYV row comes here: it has extend direction 0, maximum 9 and no false colour, so
  // the switch is cleared in its cells instead of a palette entry being changed.
  if (noShadow && !m_falseColor) EachCell([](CVidCell& c) { c.m_bShadow = 0; });
  // SetDirection computes the slot from m_row, so the row has to be set first. Direction 3 then
  // selects slot 19.
  m_row = 1;
  SetDirection(int16_t(direction));
}

// Returns false without touching the key table when the section is absent, which sends the
// constructor to its built-in rows.
bool CCreatureAnimationMonsterQuadrant::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster_quadrant");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<Q>>(kQuadrantKeys));
  return true;
}

// Writes the keys that kQuadrantKeys reads back, so a key added to one belongs in the other as
// well.
void CCreatureAnimationMonsterQuadrant::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[monster_quadrant]\n");
  k.Line("caster=%u\n", m_caster);
  k.Line("extend_direction=%u\n", m_extendDirection);
  k.Line("extend_direction_test=%u\n", unsigned(m_maxDirection));
  k.Line("false_color=%u\n", m_falseColor);
  k.Line("path_smooth=%u\n", m_pathSmooth);
  k.Line("quadrants=%u\n", unsigned(m_quadrants));
  k.Line("resref=%s\n", m_prefix.GetString());
  ini.Finish(text, length);
}

void CCreatureAnimationMonsterQuadrant::GetResRefString(CString& out, int32_t flag) {
  if (flag)
    out.Empty();
  else
    out = m_prefix;
}

// Picks the western or eastern cells, then the slot within the row. The comparison is strict: with
// a maximum of 9, direction 9 still uses its own picture and 10 is the first far one. Eastern
// files keep the direction as their slot number; only mirroring remaps it.
void CCreatureAnimationMonsterQuadrant::SetDirection(int16_t d) {
  m_direction = d;
  const bool far = d > m_maxDirection;
  m_currentCell = m_currentGroup = (EastInUse() && far) ? m_currentEast : m_currentWest;
  int s = d;
  if (MirroringInUse() && far) {
    // Walking is the first row of G1 and reflects about 16, as does a maximum of 8; the other rows
    // reflect about 17. With a maximum of 9, direction 12 shows slot 4 when walking and slot 5
    // otherwise.
    const bool walking = m_currentWest == &Cell(0, 0) && m_row == 0;
    s = (walking || m_maxDirection == 8) ? (16 - d) & 15 : (17 - d) & 15;
  }
  for (int q = 0; q < m_quadrants; ++q) Current(q).SequenceSet(uint16_t(m_row * 16 + s));
}

// Maps a sequence number to a group and row, and returns the sequence that is really shown, which
// can differ from the one asked for: 14 returns 7, and 11 returns 0.
int16_t CCreatureAnimationMonsterQuadrant::SetSequence(int16_t n) {
  int group = 0, row = 0;  // group 1..3; 0: nothing chosen
  bool randomStart = false;
  int16_t shows = n;
  switch (n) {
    case 1: case 5: case 16: group = 2, row = 3; break;
    // Casters have their own row in G3 for this sequence; the others share the row of sequences 3
    // and 7.
    case 2: group = m_caster ? 3 : 2, row = m_caster ? 2 : 1; break;
    case 3: case 7: group = 2, row = 1; break;
    case 4: group = 2, row = 2; break;
    case 6: group = 2, row = 0, randomStart = true; break;
    case 8: case 14: case 15: group = 2, row = 1, shows = 7; break;
    case 9: group = 2, row = 4; break;
    case 10: group = 1, row = 0; break;
    case 11: group = 3, row = 0, shows = 0; break;
    case 12: group = 3, row = 1, shows = 0; break;
    case 13: group = 3, row = m_caster ? 0 : 2, shows = 0; break;
    default: break;
  }
  // Numbers without a row, 0 among them, restart the frames but leave the group and row as they
  // were.
  if (group == 0) {
    StartFrames(0);
    return n;
  }
  // Compared before the assignments below, which would otherwise make it false every time.
  const bool changed = m_row != row || m_currentWest != &Cell(group - 1, 0);
  m_currentWest = &Cell(group - 1, 0);
  // The eastern twin lies three groups after the western one: group 2 uses Cell(1, 0) and Cell(4,
  // 0).
  if (EastInUse()) m_currentEast = &Cell(group + 2, 0);
  m_row = uint16_t(row);
  // Repeats the current direction because the cells, the slot and the mirroring rule all depend on
  // the group and row just set. It comes before the frames are restarted so that the new cells are
  // already current.
  SetDirection(m_direction);
  RestartFrames(randomStart, changed, n);
  return shows;
}

void CCreatureAnimationMonsterQuadrant::Render(IAnimationViewport& viewport, int32_t,
                                               const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  if (IsMirrored()) flags |= 0x10;
  // The flag set depends on how far directions are made, not on whether this direction is
  // mirrored, so it stays the same as the creature turns.
  const bool oldLayout = MirroringInUse() && m_maxDirection != 8;
  if (oldLayout)
    flags |= args.transparency == 0 ? 0x01 : 0x82;
  else
    flags |= args.transparency == 0 ? 0x84 : 0x86;
  if (vortan::GetImageOptions().nearestNeighbour) flags |= 0x8000000;
  // Null unless a replacement palette has been set.
  CVidBitmap* palette = m_hasNewPalette ? &m_newPalette : nullptr;
  m_lastQuadrantsDrawn = 0;
  for (int q = 0; q < m_quadrants; ++q) RenderQuadrant(viewport, Current(q), args, flags, args.transparency, palette, true);
}

// Reports a fixed square with its reference point in the centre, whatever frame is showing.
void CCreatureAnimationMonsterQuadrant::GetExtentRect(CRect& rect, CPoint& reference) {
  rect = CRect(0, 0, 1024, 1024);
  reference = CPoint(512, 512);
}

const char* CCreatureAnimationMonsterQuadrant::GetAltWalkSound(int32_t) {
  if ((m_animationID & 0x0F00) != 0x000) return nullptr;
  // The shift leaves the top bit of a 15-bit number, an even choice: 0 to 16383 gives WAL_77a,
  // 16384 to 32767 gives WAL_77.
  return ((vortan::Rand15() & 0x7FFF) >> 14) ? "WAL_77" : "WAL_77a";
}

// Chosen by the animation ID, not the prefix, so a description that changes resref keeps the same
// walking sounds.
const char* CCreatureAnimationMonsterQuadrant::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  const int f = m_animationID & 0x0F00;
  if (f == 0x000) return WalkingSoundByRule(buffer, terrain, "WAL_17 ", 2, false);
  if (f == 0x100) return WalkingSoundByRule(buffer, terrain, "WAL_09 ", 4, false);
  return WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
}

namespace vortan {
// The object comes from new, so the caller has to take ownership of it.
CCreatureAnimation* MakeMonsterQuadrantAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterQuadrant(id, colors, direction);
}
}  // namespace vortan
