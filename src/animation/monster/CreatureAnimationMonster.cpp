// The monster kind: its built-in table, description section, directions, sequences, weapon layer, colours, drawing and walking sounds.
#include "animation/monster/CreatureAnimationMonster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "render/draw/DrawInterface.h"
#include "rules/tables/CGameRules.h"

namespace vortan {
namespace {
// Null until SetShownAreaVariableSource is called; while it is null, ShownAreaVariable returns
// false and leaves the caller's value untouched.
ShownAreaVariableSource g_areaVariableSource = nullptr;
}  // namespace

void SetShownAreaVariableSource(ShownAreaVariableSource source) { g_areaVariableSource = source; }
// The caller's own speed doubles as the default, so without active rules the constructor keeps the
// speed that the description or built-in row gave.
int32_t MonsterAnimationSpeed(uint16_t id, int32_t defaultSpeed) {
  const CGameRules* rules = GetActiveRules();
  return rules ? rules->GetAnimationSpeed(id, defaultSpeed) : defaultSpeed;
}
bool ShownAreaVariable(const char* name, int32_t& value) {
  return g_areaVariableSource ? g_areaVariableSource(name, value) : false;
}

}  // namespace vortan

namespace {

using M = CCreatureAnimationMonster;
using Row = vortan::AnimationKeyRow<M>;
using vortan::AnimationInt;
using vortan::KeyCode;

// Each row ties a four-letter code to a setter, so the can_lie_down key that WriteIni writes comes
// back through CAN_. palette1 and palette2 share the code PALE, and the full name in the second
// column tells them apart. Some setters also raise a flag: naming a glow, a palette or a new
// palette is what switches that feature on.
constexpr Row kMonsterKeys[] = {
    {KeyCode("TRAN"), nullptr, [](M& m, const CString&, const CString& v) { m.m_translucent = AnimationInt(v); }},
    {KeyCode("PATH"), nullptr, [](M& m, const CString&, const CString& v) { m.m_pathSmooth = AnimationInt(v); }},
    {KeyCode("SPLI"), nullptr, [](M& m, const CString&, const CString& v) { m.m_splitBams = AnimationInt(v); }},
    {KeyCode("FALS"), nullptr, [](M& m, const CString&, const CString& v) { m.m_falseColor = AnimationInt(v); }},
    {KeyCode("CAN_"), nullptr, [](M& m, const CString&, const CString& v) { m.m_canLieDown = AnimationInt(v); }},
    {KeyCode("DETE"), nullptr,
     [](M& m, const CString&, const CString& v) { m.m_detectedByInfravision = uint8_t(AnimationInt(v)); }},
    {KeyCode("HIDE"), nullptr, [](M& m, const CString&, const CString& v) { m.m_hideWeapons = AnimationInt(v); }},
    {KeyCode("PALE"), "palette1",
     [](M& m, const CString&, const CString& v) { m.m_paletteName1 = CResRef(v), m.m_hasPalettes = 1; }},
    {KeyCode("PALE"), "palette2",
     [](M& m, const CString&, const CString& v) { m.m_paletteName2 = CResRef(v), m.m_hasPalettes = 1; }},
    {KeyCode("PALE"), nullptr, [](M& m, const CString&, const CString&) { m.m_hasPalettes = 1; }},
    {KeyCode("GLOW"), nullptr, [](M& m, const CString&, const CString& v) { m.m_glowResRef = v, m.m_glow = 1; }},
    {KeyCode("RESR"), nullptr, [](M& m, const CString&, const CString& v) { m.m_resRef = v; }},
    {KeyCode("NEW_"), nullptr,
     [](M& m, const CString&, const CString& v) { m.m_newPalette.SetResRef(CResRef(v)), m.m_hasNewPalette = 1; }},
};


// The prefixes of family 0xF00 by low byte (null: the fallback row).
constexpr const char* kFamilyF[0x42] = {
    "MTRO", "MMIN", "MBEH", "MIMP", "MIGO", "MDJI", "MDJL", "MGLC", "MOTY", "MSAH", "MGCP", "MGCL", "MKUO", "MLIC",
    "MDLI", "MTRS", "MRAK", "MUMB", "MVAM", "MSNK", "MGIT", "MBES", "AMOO", "ARAB", "ADER", "MDSW", nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "AGRO", "APHE", "MVAF", "MSAT", "NPIR", nullptr, nullptr, "MDRO", "MKUL", "MFDR",
    "NSAI", "MMAX", "NSOL", "MWFM", "MRAV", "MSPS", "NQAV", "NRUX", "MSLY", "MKUR", "MDOC", "MMIS", "NSHD", "NZUP",
    "MEYE", "MMST", "NIRO", "MSOL", "MASL", "MZYQ", "MFIG", "MFIG", "MGLM", "MDJC",
};

// A row of the built-in table: what it names; the rest keeps its default.
struct BuiltinRow {
  const char* prefix = nullptr;
  bool hasPrefix = false;  // rows "without a prefix" bind the bare names
  bool fallback = false;
};

}  // namespace

// The order matters: the description or built-in row settles the names and flags first, the cells
// are bound from them, and SetDirection comes last because it reads the sequence cell, the group
// and the highest stored direction.
CCreatureAnimationMonster::CCreatureAnimationMonster(uint16_t animationId, const uint8_t* colors, uint16_t direction) {
  static const uint8_t kNoColors[7] = {};
  // Callers may pass null; seven zeros then stand in, as the false-colour loop below reads
  // colors[0] to colors[6].
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  m_soundFreq = -1;
  m_hasNewPalette = 0;
  // Eight x, y steps around a square ring. They are copied as one block, so m_directionOffsets
  // must have the same layout of int16_t pairs.
  static constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                          {0, -10}, {10, -10}, {10, 0},  {10, 10}};
  std::memcpy(m_directionOffsets, kRing, sizeof(kRing));
  m_direction = int16_t(direction);
  // The built-in table is used only when no description section is found; the two are never mixed.
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId)))) ApplyBuiltinRow();
  // Runs after the row is applied, since m_moveScale is passed in as the fallback speed and both
  // speed fields take the result.
  m_moveScale = m_currentMoveScale = uint8_t(vortan::MonsterAnimationSpeed(animationId, m_moveScale));
  // Without a sound reference of its own the creature uses its picture prefix, so m_resRef must
  // already be set here.
  if (!m_soundRef.IsValid()) m_soundRef = CResRef(m_resRef);
  CalculateEllipseRect();
  // Unsplit names, for example MWLF gives MWLFG1 and MWLFG2. For split creatures SetSequence later
  // rebinds the chosen cell to a name with a digit.
  m_cellG1.SetResRef(CResRef(m_resRef + "G1"));
  m_cellG2.SetResRef(CResRef(m_resRef + "G2"));
  m_pSequenceCell = m_pCurrentCell = &m_cellG1;
  if (m_glow) {
    m_glowCellG1.SetResRef(CResRef(m_glowResRef + "G1"));
    m_glowCellG2.SetResRef(CResRef(m_glowResRef + "G2"));
    m_pGlowSequenceCell = m_pGlowCell = &m_glowCellG1;
  }
  // With false colour both body files share one palette built from the seven colours. The weapon
  // cells get the weapon palette here, while its ranges are filled in SetWeaponCode.
  if (m_falseColor) {
    for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
    m_cellG1.SetPalette(m_palette);
    m_cellG2.SetPalette(m_palette);
    m_weaponCellG1.SetPalette(m_weaponPalette);
    m_weaponCellG2.SetPalette(m_weaponPalette);
  }
  m_pWeaponCell = m_pWeaponSequenceCell = nullptr;
  // Group 1 of the G1 file is what SetSequence picks for sequence 7, so a new creature starts out
  // in that pose.
  m_sequenceGroup = 1;
  // Each group holds nine sequences, for directions 0 to 8; 9 to 15 are drawn as mirrored copies.
  m_maxStoredDirection = 8;
  SetDirection(int16_t(direction));
}

// Returns false when there is no [monster] section, which makes the constructor fall back to the
// built-in row. Keys absent from the section leave their fields as they were.
bool CCreatureAnimationMonster::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kMonsterKeys));
  return true;
}

// Picks a row from the low twelve bits of the id: f is the family, v the last digit and low the
// last two digits. Some family settings are made before a row is matched, so they also hold for
// ids that end in the fallback.
void CCreatureAnimationMonster::ApplyBuiltinRow() {
  const uint16_t id = m_animationID;
  const int f = id & 0x0F00, v = id & 0x000F, low = id & 0x00FF;
  const char* prefix = nullptr;
  // Kept apart from prefix because a row may be matched and still have a null prefix; only an
  // unmatched id takes the fallback.
  bool named = false;  // a row of the table (with or without a prefix)
  // The speed for rows that don't set their own.
  uint8_t move = 9;
  auto row = [&](const char* p) { prefix = p, named = true; };
  switch (f) {
    case 0x100:
      if (v >= 2) row("MBAS"), move = 6;
      break;
    case 0x200:
      if (v >= 4) row("MBER"), move = 9;
      break;
    case 0x300: {
      // Set for the whole family before the lookup. Low byte 0x22, for instance, has no row and
      // ends up with the fallback's ARAB pictures, but stays translucent.
      m_colorBlood = 50;
      m_pathSmooth = 1;
      const int sub = low & 0xF0;
      if (sub == 0x10) m_lightSource = 1;
      if (sub == 0x20) m_translucent = 1;
      static const struct {
        uint8_t low;
        const char* prefix;
      } kRows[] = {{0x00, "MEAE"}, {0x01, "MEAS"}, {0x02, "MEAE"}, {0x10, "MFIE"}, {0x11, "MFIS"},
                   {0x12, "MFIE"}, {0x13, "MFIS"}, {0x14, "MFIE"}, {0x20, "MAIR"}, {0x21, "MAIS"}};
      // The whole low byte must match, so 0x03 or 0x15 finds nothing and leaves named false.
      for (const auto& r : kRows)
        if (r.low == low) row(r.prefix);
      // Low bytes 0x12, 0x13 and 0x14 match neither speed line and keep 9.
      if (low == 0x00 || low == 0x10 || low == 0x20 || low == 0x02) move = 10, m_soundDeath = "FAL_03B";
      if (low == 0x01 || low == 0x11 || low == 0x21) move = 7;
      if (low == 0x02) m_newPalette.SetResRef(CResRef("MEAE_SH")), m_hasNewPalette = 1;
      if (low == 0x12 || low == 0x13) {
        m_paletteName1 = CResRef("MFIEG1B"), m_paletteName2 = CResRef("MFIEG2B"), m_hasPalettes = 1;
        m_newPalette.SetResRef(CResRef("MFIEG1B")), m_hasNewPalette = 1;
      }
      if (low == 0x14) {
        m_paletteName1 = CResRef("MFIEG31"), m_paletteName2 = CResRef("MFIEG3B"), m_hasPalettes = 1;
        m_newPalette.SetResRef(CResRef("MFIEG3B")), m_hasNewPalette = 1;
      }
      break;
    }
    case 0x400:
      if (v >= 3) row("MDOG"), move = 12;
      break;
    case 0x500:
      if (v >= 2) row("MDOP"), move = 9;
      break;
    case 0x700:
      m_colorBlood = 66;
      // The fallback doesn't write this field, so members of this family that have no row are
      // hidden from infravision too.
      m_detectedByInfravision = 0;
      if (v == 3) row("MSHD"), m_translucent = 1, m_splitBams = 1, m_pathSmooth = 1;
      // A matched row without a prefix: the files are plain G1 and G2, and the fallback is
      // avoided.
      if (v >= 4) row(nullptr);
      break;
    case 0x900:
      if (v >= 5) row("MSLI"), m_translucent = 1, m_detectedByInfravision = 0, move = 2, m_soundDeath = "";
      break;
    case 0xA00:
      if (v >= 5) row("MSPI"), move = 11;
      break;
    case 0xB00:
      if (v >= 7) row("MWLF"), move = 14;
      break;
    case 0xC00:
      if (v >= 2) row(nullptr);
      break;
    case 0xE00:
      if (v >= 2) row(nullptr);
      break;
    case 0xF00:
      m_pathSmooth = 1;
      // The bound is tested first because low can reach 0xFF while the table has 0x42 entries.
      // Null entries, such as 0x1A to 0x1F, go on to the fallback.
      if (low < 0x42 && kFamilyF[low]) {
        row(kFamilyF[low]);
        m_splitBams = 1;
        // These bodies keep all groups in two files, so SetSequence must not add a digit to their
        // names; 0x3D is taken out of splitting further down.
        if (low == 0x2B || low == 0x33 || low == 0x34 || low == 0x38 || low == 0x39) m_splitBams = 0;
        if (low == 0x17 || low == 0x20 || low == 0x21) m_ellipseRect.right = 12;
        if (low == 0x39) m_brightest = 1;
        // m_glow and the glow prefix must be set together, because the constructor builds the glow
        // cells' names from that prefix.
        if (low == 0x3B) m_glow = 1, m_glowResRef = "MSOG", m_brightest = 1, m_lightSource = 1;
        if (low == 0x3C) m_glow = 1, m_glowResRef = "MASG", m_brightest = 1, m_lightSource = 1;
        if (low == 0x3D) m_splitBams = 0, m_personalSpace = 6;
        if (low == 0x3F) m_newPalette.SetResRef(CResRef("MFIGG1B")), m_hasNewPalette = 1;
      }
      break;
    default:
      break;
  }
  if (!named) {
    // The fallback overwrites only its own columns; what the family set
    // above (blood colour, light, translucency, path smoothing) stays.
    m_resRef = "ARAB";
    m_moveScale = m_currentMoveScale = 9;
    m_colorChunks = 255;
    m_ellipseRect.right = 12;
    m_soundDeath = "FAL_01B";
    m_personalSpace = 3;
    m_splitBams = 1;
    m_falseColor = 0;
    return;
  }
  // An empty prefix leaves just the endings that the constructor and SetSequence append.
  m_resRef = prefix ? prefix : "";
  m_moveScale = m_currentMoveScale = move;
  // Every row draws with the BAMs' own colours except the unnamed bodies of
  // family 0xC00.
  if (!(f == 0xC00 && !prefix)) m_falseColor = 0;
}

// Turns group and direction into a sequence number. Directions above the stored ones fold back
// onto their mirror image: group 3 with direction 13 gives 3 * 9 + (16 - 13) = 30, the same as
// direction 3. Render and GetPlacedRect do the flipping.
uint16_t CCreatureAnimationMonster::BamSequence() const {
  int32_t s = m_direction <= m_maxStoredDirection ? m_direction : 16 - m_direction;
  return uint16_t(m_sequenceGroup * 9 + s);
}

// Also the step that makes a newly chosen sequence visible: SetSequence only changes the sequence
// cells and the group, and the current cells follow here. All layers get the same sequence number,
// so their files must share one layout. The frame is not set here.
void CCreatureAnimationMonster::SetDirection(int16_t direction) {
  m_direction = direction;
  m_pCurrentCell = m_pSequenceCell;
  if (m_glow) m_pGlowCell = m_pGlowSequenceCell;
  const uint16_t q = BamSequence();
  m_pCurrentCell->SequenceSet(q);
  if (m_glow && m_pGlowCell) m_pGlowCell->SequenceSet(q);
  // A null weapon cell means no weapon is held; SetWeaponCode sets both weapon pointers to null
  // together.
  if (m_pWeaponCell) {
    m_pWeaponCell = m_pWeaponSequenceCell;
    m_pWeaponCell->SequenceSet(q);
  }
}

// Looks up file, group, name digit and weapon use for the sequence, rebinds split files, then lets
// SetDirection select the pictures and sets the starting frame. Returns the number actually used,
// so 14 and 15 come back as 7.
int16_t CCreatureAnimationMonster::SetSequence(int16_t n) {
  struct SeqRow {
    bool g2;
    uint16_t group;
    char suffix;  // 0: none
    bool weapon;
    bool randomStart;
  };
  // Undoes the hiding left by an earlier sequence; rows without a weapon clear it again below.
  m_drawWeapon = 1;
  int16_t used = n;
  if (n == 14 || n == 15) used = 7;
  // An unknown number keeps the present file and group, restarts them at frame 0 and is returned
  // unchanged.
  if (used < 1 || used > 16) {
    SetDirection(m_direction);
    m_pCurrentCell->FrameSet(0);
    if (m_glow && m_pGlowCell) m_pGlowCell->FrameSet(0);
    if (m_drawWeapon && m_pWeaponCell) m_pWeaponCell->FrameSet(0);
    return used;
  }
  SeqRow r{};
  switch (used) {
    case 1: r = {false, 4, '4', false, false}; break;
    case 2: r = {true, 6, '6', false, false}; break;
    case 3: r = {true, 5, '5', false, false}; break;
    case 4: r = {false, 3, '3', true, false}; break;
    case 5: r = {false, 4, '4', false, false}; break;
    case 6: r = {false, 2, '2', true, true}; break;
    case 7: r = {false, 1, 0, true, true}; break;
    // The only row that depends on the weapon: SetWeaponCode chooses group 3 or 4 and the matching
    // digit.
    case 8: r = {true, m_shootGroup, char(m_shootSplitDigit), true, false}; break;
    case 9: r = {false, 5, '5', false, false}; break;
    case 10: r = {false, 0, '1', true, false}; break;
    case 11: r = {true, 0, 0, true, false}; break;
    case 12: r = {true, 1, '1', true, false}; break;
    case 13: r = {true, 2, '2', true, false}; break;
    case 16: r = {false, 4, '4', false, false}; break;
    default: break;
  }
  // This body has groups of its own for three sequences. Sequence 5 uses group 4 once the area
  // variable is 8 or more, and group 6 when it is lower or cannot be read.
  if (m_animationID == 0x7F3D) {
    if (used == 1) r.group = 7, r.suffix = '7';
    if (used == 16) r.group = 6, r.suffix = '6';
    if (used == 5) {
      int32_t value = 0;
      const bool finale = vortan::ShownAreaVariable("FINALFIGHT", value) && value >= 8;
      r.group = finale ? 4 : 6, r.suffix = finale ? '4' : '6';
    }
  }
  // Saved before they are overwritten, so that the random start below can tell a real change from
  // a repeat of the same sequence.
  const uint16_t oldGroup = m_sequenceGroup;
  const CVidCell* oldCell = m_pSequenceCell;
  m_pSequenceCell = r.g2 ? &m_cellG2 : &m_cellG1;
  if (m_glow) m_pGlowSequenceCell = r.g2 ? &m_glowCellG2 : &m_glowCellG1;
  if (r.weapon) {
    if (m_pWeaponCell) m_pWeaponSequenceCell = r.g2 ? &m_weaponCellG2 : &m_weaponCellG1;
  } else {
    // Hides the weapon without dropping it, so the next sequence with a weapon can show it again.
    m_drawWeapon = 0;
  }
  m_sequenceGroup = r.group;
  // Split creatures keep groups in separate files: MTRO with sequence 2 binds MTROG26, and
  // sequence 7, which has no digit, binds MTROG1. The sequence number is not rebased, so group 6
  // still starts at 54 within its file.
  if (m_splitBams) {
    m_splitDigit = uint8_t(r.suffix);
    CString ending(r.g2 ? "G2" : "G1");
    if (r.suffix) ending += r.suffix;
    m_pSequenceCell->SetResRef(CResRef(m_resRef + ending));
    if (m_glow) m_pGlowSequenceCell->SetResRef(CResRef(m_glowResRef + ending));
    // The palette resource follows the file: the second name goes with G2, the first with G1.
    if (m_hasPalettes) m_newPalette.SetResRef(r.g2 ? m_paletteName2 : m_paletteName1);
  }
  // Must come after the rebinding, so that the sequence is set on the file just named.
  SetDirection(m_direction);
  uint16_t k = 0;
  // Only sequences 6 and 7 start at a random frame, and only when the group or file changed;
  // setting the same one again starts at 0. The count is read after SetDirection because it
  // belongs to the sequence selected there.
  if (r.randomStart && (oldGroup != m_sequenceGroup || oldCell != m_pSequenceCell)) {
    uint8_t count = uint8_t(m_pCurrentCell->GetFrameCount(m_pCurrentCell->m_nCurrentSequence));
    k = uint16_t(vortan::RandomPick(count));
  }
  // One frame number goes to all layers, or glow and weapon would run out of step with the body.
  m_pCurrentCell->FrameSet(k);
  if (m_glow && m_pGlowCell) m_pGlowCell->FrameSet(k);
  if (m_drawWeapon && m_pWeaponCell) m_pWeaponCell->FrameSet(k);
  // Moves the frame just set to 0 back to -1, on the glow and weapon layers as well.
  if (used == 1 && m_animationID != 0x7F3D) DecrementFrame();
  return used;
}

void CCreatureAnimationMonster::IncrementFrame() {
  m_pCurrentCell->FrameAdvance();
  if (m_glow && m_pGlowCell) m_pGlowCell->FrameAdvance();
  // Advances even while m_drawWeapon is 0, so a hidden weapon keeps pace with the body.
  if (m_pWeaponCell) m_pWeaponCell->FrameAdvance();
}

void CCreatureAnimationMonster::DecrementFrame() {
  auto back = [](CVidCell* c) {
    // There is no lower limit: frame 0 becomes -1. The subtraction is done unsigned and cast back
    // to the signed frame number.
    if (c) c->m_nCurrentFrame = int16_t(uint16_t(c->m_nCurrentFrame) - 1);
  };
  back(m_pCurrentCell);
  if (m_glow) back(m_pGlowCell);
  back(m_pWeaponCell);
}

// Replaces the weapon layer: clears old colour effects, binds both files for the code, fills the
// weapon palette and joins the new weapon to the body's present sequence and frame.
void CCreatureAnimationMonster::SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t,
                                              std::span<const uint16_t, 6> words) {
  // Clears weapon ranges 5, 4 and 0. This has to come before the pointers can become null, since
  // ResetRangeColor skips weapon ranges when no weapon is held.
  ResetRangeColor(0x15);
  ResetRangeColor(0x14);
  ResetRangeColor(0x10);
  if (code.IsEmpty() || m_hideWeapons) {
    m_pWeaponCell = m_pWeaponSequenceCell = nullptr;
    return;
  }
  m_weaponCellG1.SetResRef(CResRef(m_resRef + "G1" + code));
  // A cell whose name is empty after binding is treated as having no weapon pictures, and the
  // creature goes on without one.
  if (m_weaponCellG1.GetResRef().ToString().IsEmpty()) {
    m_pWeaponCell = m_pWeaponSequenceCell = nullptr;
    return;
  }
  m_weaponCellG2.SetResRef(CResRef(m_resRef + "G2" + code));
  // The weapon must come from the same file, G1 or G2, as the body's sequence, because both use
  // the same sequence number.
  m_pWeaponSequenceCell = m_pSequenceCell == &m_cellG1 ? &m_weaponCellG1 : &m_weaponCellG2;
  // Read only when sequence 8 is next set, so a shot already playing keeps its group.
  if (words[5] != 0)
    m_shootGroup = 4, m_shootSplitDigit = '4';
  else
    m_shootGroup = 3, m_shootSplitDigit = '3';
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  for (uint16_t r = 0; r < 7; ++r) m_weaponPalette.SetRange(r, colors[r], vortan::ColorGradient());
  m_pWeaponCell = m_pWeaponSequenceCell;
  // Brings the weapon in at the body's current pose, so that a change in the middle of a movement
  // stays aligned.
  m_pWeaponCell->SequenceSet(BamSequence());
  m_pWeaponCell->FrameSet(uint16_t(m_pCurrentCell->m_nCurrentFrame));
}

// Flag 0 asks for the body and 16 for the weapon, matching the first range number of each.
// Creatures drawn in their files' own colours have no palette to give, so the result is null.
CVidPalette* CCreatureAnimationMonster::GetPalette(int32_t flag) {
  if (flag == 0 && m_falseColor) return &m_palette;
  if (flag == 16 && m_falseColor && m_pWeaponCell) return &m_weaponPalette;
  return nullptr;
}

// Gives a base name by id, which can differ from the bound prefix: low byte 0x01 of family 0x300
// draws MEAS but reports MEAE. A flag other than 0 leaves the string empty.
void CCreatureAnimationMonster::GetResRefString(CString& out, int32_t flag) {
  out.Empty();
  if (flag != 0) return;
  const int f = m_animationID & 0x0F00, g = m_animationID & 0x00F0;
  if (f == 0x300 && g == 0x00)
    out = (m_animationID & 0xF) == 2 ? "" : "MEAE";
  else if (f == 0x300 && g == 0x10)
    out = "MFIE";
  else if (f == 0xE00)
    out = "MGWE";
  else if (m_animationID == 0x7F0F)
    out = "MTRO";
  else
    out = m_resRef;
}

// A fixed square with the reference at its centre, independent of the current frame.
void CCreatureAnimationMonster::GetExtentRect(CRect& rect, CPoint& reference) {
  rect = CRect(0, 0, 1024, 1024);
  reference = CPoint(512, 512);
}

bool CCreatureAnimationMonster::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_pCurrentCell, sequence, frame);
}

bool CCreatureAnimationMonster::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  a = m_pCurrentCell->GetResRef().ToString();
  // The weapon is reported even while the sequence hides it; the glow layer is not reported.
  if (m_pWeaponCell)
    b = m_pWeaponCell->GetResRef().ToString();
  else
    b.Empty();
  c.Empty();
  d.Empty();
  return true;
}

void CCreatureAnimationMonster::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z,
                                              int32_t width, int32_t height) {
  // Mirrors from direction 9 on. This must agree with m_maxStoredDirection, which Render tests, or
  // the rectangle and the picture would face different ways.
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, m_direction > 8);
}

// Builds one rectangle around the layers by lining up their centre points, then adds a margin. The
// reference returned is the common centre inside that rectangle.
void CCreatureAnimationMonster::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t cx = 0, cy = 0, w = 0, h = 0;
  m_pCurrentCell->GetFrameCenterPoint(cx, cy);
  m_pCurrentCell->GetFrameSize(w, h);
  // The body's own centre is kept, because cx and cy may grow and the difference is how far the
  // body shifts.
  const int32_t c0x = cx, c0y = cy;
  if (m_glow && m_pGlowCell) {
    int32_t gx = 0, gy = 0, gw = 0, gh = 0;
    m_pGlowCell->GetFrameCenterPoint(gx, gy);
    m_pGlowCell->GetFrameSize(gw, gh);
    cx = std::max(cx, gx), cy = std::max(cy, gy), w = std::max(w, gw), h = std::max(h, gh);
  }
  if (m_drawWeapon && m_pWeaponCell) {
    int32_t wx = 0, wy = 0, ww = 0, wh = 0;
    m_pWeaponCell->GetFrameCenterPoint(wx, wy);
    m_pWeaponCell->GetFrameSize(ww, wh);
    cx = std::max(cx, wx), cy = std::max(cy, wy);
    // With body centre 20 and width 50, and weapon centre 30 and width 40, the common centre is
    // 30. The body then ends at 50 + 30 - 20 = 60 and the weapon at 40, so the right edge is 60.
    rect = CRect(0, 0, w + cx - c0x, h + cy - c0y);
    rect.right = std::max(rect.right, ww + cx - wx);
    rect.bottom = std::max(rect.bottom, wh + cy - wy);
  } else {
    rect = CRect(0, 0, w, h);
  }
  // Filled in from the body's frame only while the height is 0; later frames don't change a height
  // already set.
  if (GetHeight() == 0) {
    int32_t fw = 0, fh = 0;
    m_pCurrentCell->GetFrameSize(fw, fh);
    m_height = fh;
  }
  // Half the margin goes on each side: right edge 60 and centre 30 become 62 and 31 without an
  // outline, 68 and 34 with one.
  const int32_t margin = m_outline ? 8 : 2;
  rect.right += margin;
  rect.bottom += margin;
  reference = CPoint(cx + margin / 2, cy + margin / 2);
}

// ---- colours: ranges 0..15 the body (both files), 16..31 the weapon ----

void CCreatureAnimationMonster::ResetRangeColor(uint8_t range) {
  if (range >= 32) return;
  if (range >= 16) {
    if (!m_pWeaponCell) return;
    const uint8_t r = uint8_t(range - 16);
    // Both files are reset, not just the current one, or the effect would return when a sequence
    // switches files.
    for (CVidCell* c : {&m_weaponCellG1, &m_weaponCellG2}) {
      c->ClearRangeEffect(r);
      c->ClearRangeEffectFlag(r);
    }
    return;
  }
  for (CVidCell* c : {&m_cellG1, &m_cellG2})
    vortan::ResetRangeColorOn({c, nullptr, &m_palette, m_falseColor != 0}, range);
}

void CCreatureAnimationMonster::ResetAllRangeColors() {
  // False colour has seven ranges per layer, so the loop covers 0 to 6 for the body and 16 to 22
  // for the weapon. Without it, the cells are reset as a whole.
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) {
      ResetRangeColor(r);
      ResetRangeColor(uint8_t(r + 16));
    }
    return;
  }
  for (CVidCell* c : {&m_cellG1, &m_cellG2}) vortan::ResetAllRangeColorsOn({c, nullptr, &m_palette, false});
  if (m_pWeaponCell)
    for (CVidCell* c : {&m_weaponCellG1, &m_weaponCellG2})
      vortan::ResetAllRangeColorsOn({c, nullptr, &m_weaponPalette, false});
}

void CCreatureAnimationMonster::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  if (range >= 32) return;
  if (range >= 16) {
    // Weapon ranges are ignored while no weapon is held; the effect is not kept for a later one.
    if (!m_pWeaponCell) return;
    for (CVidCell* c : {&m_weaponCellG1, &m_weaponCellG2})
      vortan::SetColorEffectOn({c, nullptr, &m_weaponPalette, m_falseColor != 0}, kind, uint8_t(range - 16), color,
                               strength);
    return;
  }
  // Set on both G1 and G2, so the effect lasts when SetSequence changes files.
  for (CVidCell* c : {&m_cellG1, &m_cellG2})
    vortan::SetColorEffectOn({c, nullptr, &m_palette, m_falseColor != 0}, kind, range, color, strength);
}

void CCreatureAnimationMonster::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  // With false colour the effect goes range by range through SetColorEffect, which also skips a
  // missing weapon; otherwise it is applied to whole cells.
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) {
      SetColorEffect(kind, r, color, strength);
      SetColorEffect(kind, uint8_t(r + 16), color, strength);
    }
    return;
  }
  for (CVidCell* c : {&m_cellG1, &m_cellG2})
    vortan::SetColorEffectAllOn({c, nullptr, &m_palette, false}, kind, color, strength);
  if (m_pWeaponCell)
    for (CVidCell* c : {&m_weaponCellG1, &m_weaponCellG2})
      vortan::SetColorEffectAllOn({c, nullptr, &m_weaponPalette, false}, kind, color, strength);
}

void CCreatureAnimationMonster::SetColorRange(uint8_t range, uint8_t colorNumber) {
  // Colour numbers mean something only to the gradient palettes, so creatures in their files' own
  // colours ignore this call.
  if (!m_falseColor || range >= 32) return;
  if (range < 16) {
    m_palette.SetRange(range, colorNumber, vortan::ColorGradient());
    return;
  }
  if (m_pWeaponCell) m_weaponPalette.SetRange(uint16_t(range - 16), colorNumber, vortan::ColorGradient());
}

void CCreatureAnimationMonster::SetColorRangeAll(uint8_t colorNumber) {
  if (!m_falseColor) return;
  for (uint8_t r = 0; r < 7; ++r) {
    SetColorRange(r, colorNumber);
    SetColorRange(uint8_t(r + 16), colorNumber);
  }
}

// ---- drawing ----

namespace {
// Adds the two tints channel by channel, with 255 as neutral: 200 and 155 give 100, while 100 and
// 100 would give -55 and are held at 0. The sum cannot exceed 255, and the top byte of the result
// is 0.
uint32_t CombineTint(uint32_t caller, uint32_t cell) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t v = int32_t((caller >> shift) & 0xFF) + int32_t((cell >> shift) & 0xFF) - 255;
    out |= uint32_t(v < 0 ? 0 : v) << shift;
  }
  return out;
}
}  // namespace

// Settles flags and transparency, locks the effect surface, draws body, glow and weapon in that
// order, then puts the cells' tints back before finishing.
void CCreatureAnimationMonster::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t f = args.flags;
  if (m_brightest) f |= 0x8;
  if (m_multiplyBlend) f |= 0x2200;
  const bool untinted = m_brightest || m_lightSource || m_multiplyBlend;
  // Bright, light-giving and multiply-blended bodies drop these flag bits and also skip the tint
  // mixing below.
  if (untinted) f &= ~0x30000u;
  // The same test as in BamSequence: a direction without stored pictures uses its counterpart's
  // sequence, and this flag marks it for mirroring.
  if (m_direction > m_maxStoredDirection) f |= 0x10;
  f |= 0x84;
  int32_t a = 0;
  // A translucent body is never more solid than 128: level 0 gives 128, level 100 gives 128 + 50 =
  // 178, and 255 is capped at 255. Other bodies use the caller's level directly, except glowing
  // ones, which ignore it.
  if (m_translucent) {
    f |= 0x2;
    // Level 255 would give 256, which the byte that carries it cannot hold;
    // it is held at the most transparent value.
    a = args.transparency == 0 ? 128 : std::min(255, 128 + args.transparency * 128 / 255);
  } else if (args.transparency != 0 && !m_glow) {
    f |= 0x2;
    a = args.transparency;
  }
  const CPoint p(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, f, p, args.reference);
  // Leaves before any tint is changed, so there is nothing to restore on failure.
  if (!viewport.BeginFxSurface()) return;
  const bool weapon = m_drawWeapon && m_pWeaponCell;
  // The cells' own tints are saved because the combined ones are written into the cells just for
  // this draw. Without the restore below, each draw would darken them further.
  uint32_t bodyTint = m_pCurrentCell->GetTintColor(), weaponTint = weapon ? m_pWeaponCell->GetTintColor() : 0;
  if (!untinted) {
    m_pCurrentCell->m_tintColor = CombineTint(args.tint, bodyTint);
    if (weapon) m_pWeaponCell->m_tintColor = CombineTint(args.tint, weaponTint);
  }
  // Set again on every draw because the current cell and the palette resource can both change with
  // the sequence. When the resource or its table is null, the count passed is 0.
  if (m_hasNewPalette) {
    CBmpResource* bmp = m_newPalette.GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    m_pCurrentCell->SetPaletteEntries(const_cast<uint8_t*>(table), table ? bmp->GetColorCount() : 0, 0);
  }
  viewport.RenderToFxSurface(*m_pCurrentCell, args.reference, f, a);
  if (m_glow && m_pGlowCell) viewport.RenderToFxSurface(*m_pGlowCell, args.reference, f | 0x8, a);
  // On a glowing creature the weapon is drawn with the same extra flag as the glow layer.
  if (weapon) viewport.RenderToFxSurface(*m_pWeaponCell, args.reference, m_glow ? f | 0x8 : f, a);
  if (!untinted) {
    if (weapon) m_pWeaponCell->m_tintColor = weaponTint;
    m_pCurrentCell->m_tintColor = bodyTint;
  }
  // p already contains the z offset, so the offset is passed along negated.
  vortan::FinishFxRender(viewport, args, p, f, m_outline, -args.zOffset, true);
}

// ---- walking sounds ----

namespace {
struct WalkChoice {
  // The names end in a space at index 6, the place where FillWalkName puts the variant letter or
  // ends the string.
  const char* name;  // null: the terrain table; "": none
  uint8_t count;
};

// Chooses by family, and in some families by the last digits. For a null name the count is not
// used, since GetWalkingSound passes its own 4 for terrain sounds.
WalkChoice MonsterWalkChoice(uint16_t id) {
  const int f = id & 0x0F00, v = id & 0xF, low = id & 0xFF;
  switch (f) {
    case 0x000: return {"WAL_30 ", 4};
    case 0x100: return {"WAL_16 ", 1};
    case 0x200: return {"WAL_12 ", 1};
    case 0x300:
      if (low == 0x00 || low == 0x02 || low == 0x10 || low == 0x12 || low == 0x20) return {"WAL_30 ", 4};
      if (low == 0x01 || low == 0x11 || low == 0x13 || low == 0x14 || low == 0x21) return {"WAL_24 ", 4};
      return {"", 0};
    case 0x400: return {"WAL_31 ", 1};
    case 0x500: return {nullptr, 4};
    case 0x700: return v == 3 ? WalkChoice{"WAL_24 ", 4} : WalkChoice{nullptr, 4};
    case 0x900: return {"WAL_15 ", 5};
    case 0xA00: return {"WAL_14 ", 5};
    case 0xB00: return {"WAL_31 ", 1};
    case 0xC00: return {"WAL_26 ", 2};
    case 0xE00: return {"WAL_24 ", 4};
    case 0xF00:
      switch (low) {
        case 0x00: case 0x08: case 0x0F: return {"WAL_30 ", 4};
        case 0x03: case 0x2D: return {"WAL_PS ", 1};
        case 0x04: case 0x07: return {"WAL_MT ", 4};
        case 0x09: case 0x0C: case 0x0D: case 0x11: case 0x14: case 0x23: case 0x28: case 0x2E: case 0x2F:
        case 0x32: case 0x35: return {"WAL_24 ", 4};
        case 0x0A: case 0x0B: return {"WAL_31 ", 1};
        case 0x01: case 0x06: case 0x10: case 0x12: case 0x22: case 0x24: case 0x27: case 0x29: case 0x2A:
        case 0x2B: case 0x2C: case 0x30: case 0x31: case 0x33: case 0x34: case 0x36: case 0x37: case 0x3A:
        case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x41: return {nullptr, 4};
        default: return {"", 0};
      }
    default: return {"", 0};
  }
}

// Picks one of count variants: the last has no letter, the others get a, b and so on. WAL_30 with
// count 4 becomes WAL_30a, WAL_30b, WAL_30c or plain WAL_30.
const char* FillWalkName(char (&buffer)[9], const char* name, uint8_t count) {
  // Clearing all nine bytes guarantees a terminator, since strncpy adds none when the name fills
  // all eight characters.
  std::memset(buffer, 0, sizeof(buffer));
  std::strncpy(buffer, name, 8);
  // A count of 0 is treated as 1, which yields the plain name.
  if (count == 0) count = 1;
  int32_t k = vortan::RandomPick(count);
  if (k == count - 1)
    buffer[6] = '\0';
  else
    buffer[6] = char('a' + k);
  return buffer;
}
}  // namespace

// A walk sound of "-" means silence, an empty one uses the built-in choice, and "*" or a count of
// 0 goes to the terrain table. Any other name is used with its own count.
const char* CCreatureAnimationMonster::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  if (m_walkSound.Compare("-") == 0) return "";
  if (m_walkSound.IsEmpty()) {
    WalkChoice c = MonsterWalkChoice(m_animationID);
    // A null name falls through to the terrain table, while an empty one ends here as silence.
    if (c.name) return *c.name ? FillWalkName(buffer, c.name, c.count) : "";
  } else if (m_walkSound.Compare("*") != 0 && m_walkSoundCount != 0) {
    return FillWalkName(buffer, m_walkSound, m_walkSoundCount);
  }
  const char* name = vortan::TerrainWalkSound(terrain);
  // Null from the terrain table is passed on, so callers can get null as well as an empty string.
  if (!name) return nullptr;
  return FillWalkName(buffer, name, 4);
}

const char* CCreatureAnimationMonster::GetAltWalkSound(int32_t) {
  // The same two ids for which MonsterWalkChoice gives WAL_PS; here the name is fixed, with no
  // variant picked.
  return (m_animationID == 0x7F03 || m_animationID == 0x7F2D) ? "WAL_PS" : "";
}

// ---- the description text ----

void CCreatureAnimationMonster::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[monster]\n");
  k.Line("can_lie_down=%d\n", m_canLieDown);
  k.Line("detected_by_infravision=%d\n", m_detectedByInfravision);
  k.Line("false_color=%d\n", m_falseColor);
  k.Line("path_smooth=%d\n", m_pathSmooth);
  k.Line("resref=%s\n", m_resRef.GetString());
  k.Line("split_bams=%d\n", m_splitBams);
  k.Line("translucent=%d\n", m_translucent);
  // Written only when in use, because reading either key back sets m_hasPalettes, even if the name
  // is blank.
  if (m_hasPalettes) {
    // Kept in named strings so that the characters GetString points to live until the lines are
    // written.
    CString p1 = m_paletteName1.ToString(), p2 = m_paletteName2.ToString();
    k.Line("palette1=%s\n", p1.GetString());
    k.Line("palette2=%s\n", p2.GetString());
  }
  ini.Finish(text, length);
}
