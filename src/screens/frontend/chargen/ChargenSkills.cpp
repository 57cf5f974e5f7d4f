// Character generation's skills step: base thief skills, the campaign's start experience and its undo, and the plus and minus buttons of skills and proficiencies.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// The proficiency id behind the ranger floor: GrantStartExperience sets it to 2, and the minus
// button then refuses to go below that.
constexpr int32_t kRangerProficiency = 114;
constexpr int32_t kClearedProficiencyRows = 32;
// CanRaiseAnyProficiency starts at this row, so room left in rows 0 to 7 does not count as
// something still to raise.
constexpr int32_t kFirstListedProficiencyRow = 8;
constexpr int32_t kSkillCeiling = 250;
// Compared in two ways: the skills step accepts this import code or a higher one, while
// GrantStartExperience stops early on this exact code.
constexpr uint8_t kKeepsSkillsImport = 0x20;

// The base-skill order of the class tables, with each skill's index.
struct SkillColumn {
  const char* column;
  int index;
};
// Both passes of OnSkillsMenuButtonClick walk this order. The indices do not follow it: SET_TRAPS
// stands second but is skill 6, so go by the index and not by the position.
constexpr SkillColumn kBaseSkillOrder[7] = {{"PICK_POCKETS", 0},  {"SET_TRAPS", 6},     {"OPEN_LOCKS", 1},
                                            {"FIND_TRAPS", 2},    {"MOVE_SILENTLY", 3}, {"HIDE_IN_SHADOWS", 4},
                                            {"DETECT_ILLUSION", 5}};

// A STARTARE value; a missing row gives the default, and so does 0 where
// the campaign may leave a value unchanged.
int32_t StartValue(const CGameRules& rules, const char* row, int32_t fallback, bool zeroKeeps) {
  const C2DATable& t = rules.Table(RuleTable::STARTARE);
  const CString& cell = t.GetAt(CString("VALUE"), CString(row));
  // The address is compared, not the text: GetAt hands back a reference to the table's own default
  // for a missing cell, so a real cell with the same text as the default still counts as present.
  if (&cell == &t.m_default || cell.IsEmpty()) return fallback;
  const int32_t v = std::atoi(cell.GetString());
  // A START_MP_XP of "0" becomes 2500000 because its caller sets zeroKeeps, while a START_XP of
  // "0" stays 0 and later fails the hasXP check.
  return zeroKeeps && v == 0 ? fallback : v;
}

// The class and kit together select the column and the proficiency row selects the line. The cell
// text goes through atoi, so text that is not a number reads as 0, which means no stars.
int32_t ProficiencyMax(const CGameRules& rules, int32_t row, uint8_t cls, uint32_t kit) {
  return std::atoi(
      rules.Table(RuleTable::WeapProf).GetAt(CPoint(int32_t(rules.GetClassKitColumn(cls, kit)), row)).GetString());
}

// Turns a proficiency id into its table row by linear search. The result is -1 for an unknown id,
// which callers must check before using it as a row.
int32_t ProficiencyRow(const CGameRules& rules, int32_t id) {
  const C2DATable& t = rules.Table(RuleTable::WeapProf);
  for (int32_t row = 0; row < t.m_nSizeY; ++row)
    if (rules.GetWeapProfId(row) == id) return row;
  return -1;
}

// Imported skills are kept outside an active session or without a game. Inside a session, bit 0 of
// m_nImportCharacter must be clear for that.
bool SessionKeepsSkills() {
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (!vortan::SessionActive(services)) return true;
  const CMerGame* game = Game();
  return game == nullptr || (game->m_sessionSettings.m_nImportCharacter & 0x1) == 0;
}

}  // namespace

// The value, limit and field of a proficiency for the plus and minus
// buttons and the done predicate (the class pair, and the dual class's
// new class at step 25).
CScreenCreateChar::ProficiencyView CScreenCreateChar::ViewProficiency(const CGameSprite& c, int32_t row,
                                                                      int32_t id) const {
  ProficiencyView v;
  const CGameRules* rules = Rules();
  if (rules == nullptr || row < 0) return v;
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  uint8_t c1 = 0, c2 = 0;
  spec.GetClassPair(c1, c2);
  // During the class change the creature does not carry the new class yet, so the chosen target
  // stands in as the second class.
  if (m_nCurrentStep == 25) c2 = uint8_t(m_nDualClassTarget);
  const bool dual = spec.IsClass(c2) && c.IsDualClassed();
  const uint32_t kit = c.GetKitWord();
  // The single-class reading comes first; the branches below replace it for a dual class or for
  // the class change.
  v.max = ProficiencyMax(*rules, row, spec.m_Class, kit);
  v.value = c.GetProficiency(id);
  if (c1 != c2 && dual) {
    // A finished dual class gets the better of its two classes: limits of 5 and 2 give 5, and
    // stored values of 1 and 3 give 3.
    v.max = std::max(ProficiencyMax(*rules, row, c1, kit), ProficiencyMax(*rules, row, c2, kit));
    v.value = std::max(v.value, c.GetProficiencyUpper(id));
  } else if (m_nCurrentStep == 25) {
    // While the new class is being chosen, its own column and kit set the limit, and only the
    // upper value counts, so stars earned in the old class do not use up the new allowance.
    v.max = ProficiencyMax(*rules, row, c2, m_nDualClassTargetKit);
    v.value = c.GetProficiencyUpper(id);
    v.upper = true;
  }
  return v;
}

// Both the creature's class and m_nNewClass are tested, so the floor also holds while a newly
// picked class is not yet on the creature.
bool CScreenCreateChar::IsRangerFloor(const CGameSprite& c, int32_t id) const {
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  return id == kRangerProficiency && (cls == 12 || cls == 18 || m_nNewClass == 12 || m_nNewClass == 18);
}

// Sets the base thief skills, then takes one of two ways: a character with enough experience goes
// straight to a menu at step 14, any other is reset to first level, given the start experience and
// levelled up at step 28. If neither start value nor import code allows the grant, it returns
// without opening a menu.
void CScreenCreateChar::OnSkillsMenuButtonClick(CGameSprite& c) {
  const CGameRules* rules = Rules();
  CMerGame* game = Game();
  if (rules == nullptr || game == nullptr) return;
  const bool imported = m_nImportedHitPoints != 0;
  const bool keepSkills = imported && m_nImportCode >= kKeepsSkillsImport && SessionKeepsSkills();
  if (!keepSkills) {
    for (const SkillColumn& s : kBaseSkillOrder)
      c.SetThiefSkill(s.index, uint8_t(rules->GetClassSkillValue(c, CString(s.column))));
    // A second pass, because it scales the values that the first one stored. The division drops
    // the fraction: a base of 25 with a modifier of 110 gives 2750 / 100 = 27.
    for (const SkillColumn& s : kBaseSkillOrder) {
      const int32_t modifier = rules->GetThiefSkillClassModifier(c, CString(s.column), 0);
      c.SetThiefSkill(s.index, uint8_t(modifier * c.GetThiefSkill(uint8_t(s.index), 0, true) / 100));
    }
    // The floor for the minus button is the total and not the base, since that is what the button
    // compares it with.
    for (int i = 0; i < 7; ++i) m_anSkillMinimum[i] = c.GetThiefSkill(uint8_t(i), 0, false);
  }
  const bool expansion = game->m_bExpansion != 0;
  const bool mode2 = vortan::EngineMode() == 2;
  const int32_t startXP = StartValue(*rules, "START_XP", 89000, false);
  const int32_t startMPXP = StartValue(*rules, "START_MP_XP", 2500000, true);
  const int64_t xp = c.m_baseStats.U32(CCreatureFileHeader::kXP);
  // Kept skills always lead to the grant. Otherwise the limit is START_XP without the expansion
  // and START_MP_XP with it, except that mode 2 with the expansion grants whatever the experience.
  // With the default of 89000, a character holding exactly 89000 is not topped up.
  const bool needed = keepSkills || (!expansion && xp < startXP) || (expansion && (mode2 || xp < startMPXP));
  if (!needed) {
    m_nCurrentStep = 14;
    RecomputeSkillPoints(c);
    UpdateSkillTables(c);
    PushMenuByName(mode2 && m_nThiefSkillPoints > 0 ? "CHARGEN_SKILLS" : "CHARGEN_PROFICIENCIES");
    return;
  }
  const bool hasXP = startXP != 0 || (mode2 && startMPXP != 0 && expansion);
  const bool grantable = m_nNewClass == 0 || (imported && m_nImportCode >= kKeepsSkillsImport);
  if (!hasXP || !grantable) return;
  // The character is levelled up from a clean first level.
  CCreatureStats zero = c.GetLiveStats();
  // Only this copy has its levels zeroed. It is the target handed to
  // RemoveClassAbilitiesForLevels, and the live stats keep their levels.
  zero.m_nLevel1 = zero.m_nLevel2 = zero.m_nLevel3 = 0;
  c.RemoveClassAbilitiesForLevels(zero);
  uint8_t bases[3] = {};
  const int n = CGameRules::GetBaseClasses(c.m_liveTypeAI.m_Class, bases);
  // Each base class gets its first-level abilities back after the removal, so a multi-class
  // receives those of all its parts.
  for (int i = 0; i < n && i < 3; ++i) c.AddClassAbilities(bases[i], 1, false);
  GrantStartExperience(c, expansion ? startMPXP : startXP);
  m_nCurrentStep = 28;
  PrepareLevelUp(c);
  UpdateSkillTables(c);
  PushMenuByName(mode2 ? "LEVELUP_PROFICIENCIES" : "CHARGEN_PROFICIENCIES");
}

void CScreenCreateChar::GrantStartExperience(CGameSprite& c, int32_t experience) {
  if (!m_pStartBackup) {
    // The first grant takes the snapshot and later ones go back to it before changing anything, so
    // entering the step repeatedly does not pile up changes. RestoreStartExperience uses the same
    // snapshot.
    m_pStartBackup = std::make_unique<StartBackup>(StartBackup{c.m_baseStats, c.GetLiveStats()});
  } else {
    c.m_baseStats = m_pStartBackup->base;
    c.GetLiveStats() = m_pStartBackup->live;
  }
  const bool imported = m_nImportedHitPoints != 0;
  int64_t xp = experience;
  if (imported && m_nNewClass != 0) {
    uint8_t first = 0, second = 0;
    c.m_liveTypeAI.GetClassPair(first, second);
    // For an import that took a new class, what the second class already has counts against the
    // grant: 89000 less 30000 leaves 59000, and a larger share leaves 0.
    xp = std::max<int64_t>(
        0, xp - c.GetLiveStats().GetClassExperience(c.m_liveTypeAI.m_Class, second, second, second));
  }
  // The larger value wins, so the grant never lowers the experience a character already has.
  c.m_baseStats.SetU32(CCreatureFileHeader::kXP,
                       uint32_t(std::max<int64_t>(c.m_baseStats.U32(CCreatureFileHeader::kXP), xp)));
  if (imported && m_nImportCode == kKeepsSkillsImport) return;
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  CScriptObjectSpec& spec = c.m_liveTypeAI;
  if (vortan::EngineMode() == 2) {
    // The slots of a first-level character are asked for as the step from all levels 0 to all
    // levels 1, using two copies so that the live levels stay untouched.
    CCreatureStats none = c.GetLiveStats(), one = c.GetLiveStats();
    none.m_nLevel1 = none.m_nLevel2 = none.m_nLevel3 = 0;
    one.m_nLevel1 = one.m_nLevel2 = one.m_nLevel3 = 1;
    m_nProficiencySlots = int32_t(rules->GetProficiencySlots(spec, none, one, false));
  }
  for (int32_t row = 0; row < kClearedProficiencyRows; ++row) c.SetProficiency(rules->GetWeapProfId(row), 0, false);
  uint8_t first = 0, second = 0;
  spec.GetClassPair(first, second);
  // A new character is judged by its whole class, 12 or 18. An import with a new class is judged
  // by the first class of its pair.
  const bool ranger = (m_nNewClass == 0 || !imported) ? (spec.m_Class == 12 || spec.m_Class == 18) : first == 12;
  // This has to follow the clearing loop, which would otherwise wipe the two stars again.
  if (ranger) c.SetProficiency(kRangerProficiency, 2, true);
  // Class 4 counts alone or as part of a multi-class, but not when it is the second class of a
  // dual-classed creature.
  const bool thief = IsOrIncludes(spec.m_Class, 4) && !(c.IsDualClassed() && second == 4);
  if (thief) {
    for (int s = 0; s < 7; ++s) c.SetThiefSkill(s, 0);
    m_nThiefSkillPoints = rules->GetClassThiefStartPoints(c);
  } else {
    m_nThiefSkillPoints = 0;
  }
  if (imported) {
    c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 1);
    c.m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 1);
  }
}

void CScreenCreateChar::RestoreStartExperience(CGameSprite& c) {
  if (m_nImportedHitPoints != 0) {
    // Importing again from the file belongs to the import step; until it
    // runs, the character stays as it is.
    m_nImportedHitPoints = 0;
    Record("ReimportCharacter");
    return;
  }
  if (!m_pStartBackup) return;
  c.m_baseStats = m_pStartBackup->base;
  c.GetLiveStats() = m_pStartBackup->live;
  // Dropping the snapshot makes the next grant take a new one from the creature as it is then.
  m_pStartBackup.reset();
  CCreatureStats zero = c.GetLiveStats();
  zero.m_nLevel1 = zero.m_nLevel2 = zero.m_nLevel3 = 0;
  c.RemoveClassAbilitiesForLevels(zero);
  c.PruneWizardMemorization();
  c.PrunePriestMemorization();
}

void CScreenCreateChar::OnThiefSkillPlusMinusButtonClick(int32_t skill, bool plus) {
  Record("OnThiefSkillPlusMinusButtonClick", skill, plus);
  CGameSprite* c = Creature();
  if (c == nullptr || skill < 0 || skill > 6) return;
  const int32_t total = c->GetThiefSkill(uint8_t(skill), 0, false);
  const int32_t base = c->GetThiefSkill(uint8_t(skill), 0, true);
  const int32_t minimum = m_anSkillMinimum[skill];
  if (!plus) {
    // A minimum of -1 means no floor on the total. The base must still be above 0, or the
    // subtraction would wrap round in the byte.
    if ((minimum == -1 || total > minimum) && base > 0) {
      c->SetThiefSkill(skill, uint8_t(base - 1));
      ++m_nThiefSkillPoints;
    }
  } else if (m_nThiefSkillPoints > 0 && total < kSkillCeiling) {
    // Only the base is stored, and each step moves one point from the pool: base 10 with 3 points
    // left becomes base 11 with 2.
    c->SetThiefSkill(skill, uint8_t(base + 1));
    --m_nThiefSkillPoints;
  }
  UpdateSkillTables(*c);
}

bool CScreenCreateChar::IsThiefSkillPlusMinusButtonClickable() {
  Record("IsThiefSkillPlusMinusButtonClickable");
  CGameSprite* c = Creature();
  const CGameRules* rules = Rules();
  if (c != nullptr && rules != nullptr && rules->GetThiefLevelPoints(*c) > 0) return true;
  return m_nDualClassTarget == 4;
}

void CScreenCreateChar::OnProficiencyPlusMinusButtonClick(int32_t id, bool plus) {
  Record("OnProficiencyPlusMinusButtonClick", id, plus);
  CGameSprite* c = Creature();
  const CGameRules* rules = Rules();
  if (c == nullptr || rules == nullptr) return;
  const int32_t row = ProficiencyRow(*rules, id);
  if (row < 0) return;
  const ProficiencyView v = ViewProficiency(*c, row, id);
  const bool upper = m_nCurrentStep == 25;
  // Step 25 writes to the upper value, the one ViewProficiency reads for a class still being
  // changed; other steps write the ordinary one.
  auto store = [&](int32_t value) {
    if (upper) c->SetProficiencyUpper(id, value, true);
    else c->SetProficiency(id, value, true);
  };
  if (plus) {
    if (m_nProficiencySlots <= 0) return;
    // The two floor stars do not count towards the star cap: with a cap of 2, a ranger at 3 counts
    // as 1 and may go on, as long as the table's maximum allows it.
    const int32_t effective = v.value - (IsRangerFloor(*c, id) ? 2 : 0);
    if (v.value < v.max && effective < m_nMaxProficiencyStars) {
      store(v.value + 1);
      --m_nProficiencySlots;
    } else {
      // At a limit no slot is spent; only the help text number changes.
      vortan::world::SetGlobalNumber("chargenProficiencyHelpText", 0xF00123);
    }
  } else {
    if (IsRangerFloor(*c, id) && v.value <= 2) return;
    if (v.value > 0) {
      store(v.value - 1);
      ++m_nProficiencySlots;
    }
  }
  UpdateSkillTables(*c);
}

bool CScreenCreateChar::CanRaiseAnyProficiency() {
  CGameSprite* c = Creature();
  const CGameRules* rules = Rules();
  if (c == nullptr || rules == nullptr || m_nProficiencySlots == 0) return false;
  const CScriptObjectSpec& spec = c->m_liveTypeAI;
  uint8_t c1 = 0, c2 = 0;
  spec.GetClassPair(c1, c2);
  if (m_nCurrentStep == 25) c2 = uint8_t(m_nDualClassTarget);
  // A multi-class's pair is its own class twice: its parts decide.
  const bool cleric = IsOrIncludes(c1, 3) || IsOrIncludes(c2, 3);
  const bool druid = IsOrIncludes(c1, 11) || IsOrIncludes(c2, 11);
  const C2DATable& t = rules->Table(RuleTable::WeapProf);
  for (int32_t row = kFirstListedProficiencyRow; row < t.m_nSizeY; ++row) {
    if (ProficiencyMax(*rules, row, spec.m_Class, c->GetKitWord()) <= 0) continue;
    // The combined class's own column is not enough: a row that class 3 alone may not use is
    // passed over, and the next line does the same for class 11.
    if (cleric && ProficiencyMax(*rules, row, 3, kNoKit) <= 0) continue;
    if (druid && ProficiencyMax(*rules, row, 11, kNoKit) <= 0) continue;
    const ProficiencyView v = ViewProficiency(*c, row, rules->GetWeapProfId(row));
    if (v.value < v.max && v.value < m_nMaxProficiencyStars) return true;
  }
  return false;
}
