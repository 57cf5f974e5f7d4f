// Character generation's proficiency and thief-skill allowances and the `chargen` tables the skill menus read.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "game/CharacterTableSeam.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"

using namespace vortan::chargen;

namespace {

// Works out how many proficiency slots and thief-skill points a character may spend, and publishes
// them with the lists of what they can be spent on. RecomputeSkillPoints sets the allowances for a
// new, imported or levelled character, and ResetProficiencies sets them for a dual-class target.
// Both leave the results in members that UpdateSkillTables later copies into `chargen`, so an
// allowance must be computed before the tables are updated. The current step steers the work: 28
// is levelling up, which keeps existing stars, and 25 makes the dual-class target count as the
// second class.
constexpr int32_t kRangerProficiency = 114;
constexpr int32_t kClearedProficiencyRows = 32;
// Rows 0 to 7 are cleared with the others but never listed.
constexpr int32_t kFirstListedProficiencyRow = 8;
constexpr uint32_t kOpcodeProficiency = 233;
constexpr int32_t kSkillCeiling = 250;

// An entry's position in the array below is the skill id passed to GetThiefSkill, so the order
// must not change.
struct ThiefSkillText {
  const char* column;
  uint32_t name;
  uint32_t description;
};
constexpr ThiefSkillText kThiefSkills[8] = {
    {"PICK_POCKETS", 0xF0046E, 0xF001BE},  {"OPEN_LOCKS", 0xF0046C, 0xF001B9},
    {"FIND_TRAPS", 0xF003EB, 0xF0013A},    {"MOVE_SILENTLY", 0xF0045A, 0xF001B3},
    {"HIDE_IN_SHADOWS", 0xF003FB, 0xF00172}, {"DETECT_ILLUSION", 0xF003B2, 0xF00139},
    {"SET_TRAPS", 0xF004A3, 0xF001CA},     {"STEALTH", 0xF004B3, 0xF001DD},
};

// Text that is no number gives 0, which the proficiency listing treats as a row the class cannot
// use.
int32_t IntCell(const C2DATable& t, int32_t column, int32_t row) {
  return std::atoi(t.GetAt(CPoint(column, row)).GetString());
}

// Room left below 250 over the given skills (each term at least 0).
int32_t Headroom(const CGameSprite& c, std::initializer_list<int> skills) {
  int32_t room = 0;
  // A skill at 240 adds 10, and one at 260 adds 0 instead of taking room from the others.
  for (int s : skills) room += std::max(0, kSkillCeiling - c.GetThiefSkill(uint8_t(s), 0, true));
  return room;
}

// Works on a copy, so slot rules can be asked about assumed levels without touching the character.
CCreatureStats WithLevels(const CCreatureStats& stats, uint16_t l1, uint16_t l2, uint16_t l3) {
  CCreatureStats copy = stats;
  copy.m_nLevel1 = l1;
  copy.m_nLevel2 = l2;
  copy.m_nLevel3 = l3;
  return copy;
}

// WeapProf's most stars for a proficiency row and a class (kit column
// where the kit has one).
int32_t ProficiencyMax(const CGameRules& rules, int32_t row, uint8_t cls, uint32_t kit) {
  return IntCell(rules.Table(RuleTable::WeapProf), int32_t(rules.GetClassKitColumn(cls, kit)), row);
}

void PushNumberField(lua_State* L, const char* field, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
}

}  // namespace

// Clears old stars unless levelling up, then counts proficiency slots, then thief-skill points.
// The order matters, as the later parts read the live stats and skills that the earlier ones leave
// behind.
void CScreenCreateChar::RecomputeSkillPoints(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  // Fills DOTS1 to DOTS5 from five consecutive text references, 0xF003BF to 0xF003C3.
  for (uint32_t i = 0; i < 5; ++i)
    SetToken(("DOTS" + std::to_string(i + 1)).c_str(), GetStrrefText(0xF003BFu + i));
  const bool levellingUp = m_nCurrentStep == 28;
  CScriptObjectSpec& spec = c.m_liveTypeAI;
  uint8_t first = 0, second = 0;
  spec.GetClassPair(first, second);
  if (!levellingUp) {
    for (int32_t row = 0; row < kClearedProficiencyRows; ++row) {
      const int32_t id = rules->GetWeapProfId(row);
      if (m_nNewClass != 0) c.SetProficiencyUpper(id, 0, false);
      else c.SetProficiency(id, 0, false);
    }
    // An imported dual class keeps its old class's stars in the lower
    // fields, which live in the same effects: only a new character loses
    // the effects themselves.
    if (m_nNewClass == 0) c.TimedEffectList().RemoveByOpcode(c, kOpcodeProficiency);
    // The refresh comes after the clearing and before the fixed stars are granted and the live
    // stats are read.
    c.m_bStateChanged = 1;
    c.RefreshState();
    // These classes start with two stars in proficiency 114. UpdateSkillTables uses the same 2 as
    // the minimum, so the two values must stay in step.
    if (m_nNewClass == 0 && (spec.m_Class == 12 || spec.m_Class == 18)) c.SetProficiency(kRangerProficiency, 2, true);
    if (m_nNewClass != 0 && second == 12) c.SetProficiencyUpper(kRangerProficiency, 2, true);
  }

  CCreatureStats& stats = c.GetLiveStats();
  const CCreatureStats none = WithLevels(stats, 0, 0, 0);
  const bool newClass = m_nNewClass != 0;
  // Slots are counted as the gain between two sets of levels, here from none to level 1.
  m_nProficiencySlots = int32_t(rules->GetProficiencySlots(spec, none, WithLevels(stats, 1, 1, 1), newClass));
  if (newClass && stats.GetClassLevel(spec.m_Class, m_nNewClass) > 1) {
    CCreatureStats one = stats;
    one.SetClassLevel(spec.m_Class, m_nNewClass, 1);
    m_nProficiencySlots += int32_t(rules->GetProficiencySlots(spec, none, one, newClass));
  }
  m_nMaxProficiencyStars = rules->GetMaxProficiencyPoints(stats.GetClassLevel(spec.m_Class, first), first);
  // On this import path the sum so far is replaced, not increased: one call covers the whole span
  // from no levels to the present ones.
  if (m_nImportedHitPoints != 0 && m_nImportCode == 0x20) {
    m_nProficiencySlots = int32_t(rules->GetProficiencySlots(spec, none, stats, newClass));
  } else {
    const CCreatureStats atLeastOne = WithLevels(stats, std::max<uint16_t>(stats.m_nLevel1, 1),
                                                 std::max<uint16_t>(stats.m_nLevel2, 1),
                                                 std::max<uint16_t>(stats.m_nLevel3, 1));
    m_nProficiencySlots += int32_t(rules->GetProficiencySlots(spec, atLeastOne, stats, newClass));
  }

  const int32_t start = rules->GetClassThiefStartPoints(c);
  const int32_t perLevel = rules->GetThiefLevelPoints(c);
  const uint8_t cls = spec.m_Class;
  const int32_t thiefLevel = stats.GetThiefLevel(cls);
  const int32_t levelInClass = stats.GetClassLevel(cls, newClass ? m_nNewClass : first);
  int32_t points = 0;
  if (newClass && levelInClass > 1) {
    // The skills are zeroed first because Headroom reads them below; old values would shrink the
    // room.
    for (int s = 0; s < 7; ++s) c.SetThiefSkill(s, 0);
    // A character without a thief level falls back to the level in the first class of the pair.
    const int32_t level = thiefLevel != 0 ? thiefLevel : stats.GetClassLevel(cls, first);
    const uint32_t kit = c.GetKitWord();
    const int32_t rate = kit == 0x80000 ? 20 : kit == 0x40000 ? 15 : 25;
    // The cap covers only the part earned by level, and the start points come on top. Level 10 at
    // rate 15 earns 150, or less if the seven skills have less room.
    points = std::min(level * rate, Headroom(c, {0, 1, 2, 3, 4, 5, 6})) + start;
  } else if (levelInClass <= 1) {
    points = start;
  } else if (ClassIn(cls, {1, 2, 3, 6, 7, 8, 11, 14, 16, 17, 19})) {
    // Level 1 is covered by the start points, so only later levels add: a start of 40 with 25 per
    // level at thief level 3 gives 40 + 25 * 2 = 90.
    points = start + perLevel * (thiefLevel - 1);
  } else if (ClassIn(cls, {4, 9, 10, 13, 15})) {
    // A dual-classed character whose former class is 4 gets no new points here.
    const bool leftThief = c.IsDualClassed() && c.GetFormerClass() == 4;
    if (!IsOrIncludes(cls, 4) || leftThief || thiefLevel <= 1) points = 0;
    else points = std::min(start + perLevel * (thiefLevel - 1), Headroom(c, {0, 1, 2, 3, 4, 5, 6}));
  } else if (cls == 5) {
    uint8_t pickPockets = 0;
    rules->GetBardPickPockets(thiefLevel, pickPockets);
    // Class 5 gets skills 0 and 6 written directly, outside the points to spend.
    c.SetThiefSkill(0, pickPockets);
    c.SetThiefSkill(6, 100);
    points = start + perLevel * (thiefLevel - 1);
  } else if (cls == 12 || cls == 18) {
    uint8_t value = 0;
    // The warrior level selects one value that serves both skills 3 and 4. The points use the full
    // level, without the subtraction of one made in other branches.
    const int32_t ranger = stats.GetWarriorLevel(cls);
    rules->GetRangerMoveSilently(ranger, value);
    c.SetThiefSkill(3, value);
    c.SetThiefSkill(4, value);
    points = start + perLevel * ranger;
  } else if (cls == 20) {
    // No start points are added for class 20, and the cap looks only at skills 2, 3 and 4.
    points = std::min(perLevel * (thiefLevel - 1), Headroom(c, {2, 3, 4}));
  } else if (cls == 21) {
    uint8_t value = 0;
    const int32_t priest = stats.GetPriestLevel(cls);
    rules->GetShamanDetectIllusion(priest, value);
    c.SetThiefSkill(5, value);
    points = start + perLevel * priest;
  }
  m_nThiefSkillPoints = points;
  // Taken after the branches above have written their fixed skills, so those values become part of
  // the minimum.
  for (int s = 0; s < 7; ++s) m_anSkillMinimum[s] = c.GetThiefSkill(uint8_t(s), 0, false);
  SetToken("number", CString(std::to_string(points).c_str()));
}

// Prepares the allowance for the dual-class target at level 1, as the gain from 0 to 1. Only the
// upper fields are cleared, so stars held in the lower ones remain. Thief-skill points are given
// to target 4 alone.
void CScreenCreateChar::ResetProficiencies(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  for (int32_t row = 0; row < kClearedProficiencyRows; ++row) c.SetProficiencyUpper(rules->GetWeapProfId(row), 0, false);
  const uint8_t target = uint8_t(m_nDualClassTarget);
  m_nProficiencySlots = int32_t(rules->GetProficiencyPointsGained(target, 0, 1));
  m_nMaxProficiencyStars = rules->GetMaxProficiencyPoints(1, target);
  if (target == 12) c.SetProficiencyUpper(kRangerProficiency, 2, true);
  m_nThiefSkillPoints = target == 4 ? rules->GetThiefStartPoints(c) : 0;
}

void CScreenCreateChar::SetProficiencyEntry(int32_t id, int32_t name, int32_t desc, int32_t value, int32_t max,
                                            int32_t min) {
  lua_State* L = vortan::LuaState();
  // Expects the entry's table on top of the Lua stack, fills it in place and leaves it there for
  // the caller to store. With anything else on top nothing is written.
  if (L == nullptr || !lua_istable(L, -1)) return;
  PushNumberField(L, "id", id);
  PushNumberField(L, "name", name);
  PushNumberField(L, "desc", desc);
  PushNumberField(L, "value", value);
  PushNumberField(L, "max", max);
  PushNumberField(L, "min", min);
}

// Exports the character first, then rebuilds chargen.proficiency and chargen.thief_skill from
// scratch, so rows that no longer apply disappear.
void CScreenCreateChar::UpdateSkillTables(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  SetChargenNumber("extraProficiencySlots", m_nProficiencySlots);
  vortan::world::SetGlobalNumber("currentID", c.m_id);
  vortan::CharacterTableExport().ExportCharacterTable(c.m_id);

  lua_State* L = vortan::LuaState();
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  uint8_t c1 = 0, c2 = 0;
  spec.GetClassPair(c1, c2);
  const bool dualStep = m_nCurrentStep == 25;
  // Replacing the second class lets the target's own limits filter the rows before the character
  // actually has that class.
  if (dualStep) c2 = uint8_t(m_nDualClassTarget);
  // A multi-class's pair is its own class twice: its parts decide.
  const bool cleric = IsOrIncludes(c1, 3) || IsOrIncludes(c2, 3);
  const bool druid = IsOrIncludes(c1, 11) || IsOrIncludes(c2, 11);
  const uint32_t kit = c.GetKitWord();
  const bool rangerFloor = spec.m_Class == 12 || spec.m_Class == 18 || m_nNewClass == 12 || m_nNewClass == 18;
  const C2DATable& profs = rules->Table(RuleTable::WeapProf);
  lua_getglobal(L, "chargen");
  const bool haveTable = lua_istable(L, -1);
  if (haveTable) lua_newtable(L);
  int32_t key = 1;
  for (int32_t row = kFirstListedProficiencyRow; row < profs.m_nSizeY; ++row) {
    const int32_t id = rules->GetWeapProfId(row);
    // This maximum only decides whether the row is listed; the limit shown comes from
    // ViewProficiency further down.
    int32_t max = ProficiencyMax(*rules, row, spec.m_Class, kit);
    if (max <= 0) continue;
    // The listing follows the character's own class; value and limit follow
    // the field the step fills.
    if (cleric && ProficiencyMax(*rules, row, 3, kNoKit) <= 0) continue;
    // The row must also be open to plain class 11, so a combined class cannot list what that part
    // forbids.
    if (druid && ProficiencyMax(*rules, row, 11, kNoKit) <= 0) continue;
    const ProficiencyView view = ViewProficiency(c, row, id);
    int32_t value = view.value;
    max = view.max;
    int32_t min = 0;
    if (m_nCurrentStep == 28) {
      // When levelling up, stars held in the snapshot are the floor and cannot be taken back. A
      // row beyond the snapshot has floor 0.
      min = size_t(row) < m_abProficiencySnapshot.size() ? m_abProficiencySnapshot[size_t(row)] : 0;
    } else if (id == kRangerProficiency && rangerFloor) {
      min = 2;
      // Raises the shown value as well, so it cannot lie below its own minimum.
      value = std::max(value, 2);
    }
    if (!haveTable) continue;
    lua_newtable(L);
    SetProficiencyEntry(id, rules->GetWeapProfValue(id), rules->GetWeapProfDescription(id), value, max, min);
    // The key advances only for listed rows, which keeps the Lua array free of gaps.
    lua_rawseti(L, -2, key++);
  }
  if (haveTable) {
    // Storing the list also pops it, so `chargen` is on top again for the fields that follow.
    lua_setfield(L, -2, "proficiency");
    lua_pushnumber(L, m_nThiefSkillPoints);
    lua_setfield(L, -2, "extraSkillPoints");
    lua_newtable(L);
    const uint8_t skillClass = dualStep ? uint8_t(m_nDualClassTarget) : 0;
    int32_t skillKey = 1;
    for (int s = 0; s < 8; ++s) {
      // A modifier of 0 hides the skill. Key and id then differ: with skills 0 and 1 hidden, skill
      // 2 gets key 1 but keeps id 2.
      if (rules->GetThiefSkillClassModifier(c, CString(kThiefSkills[s].column), skillClass) == 0) continue;
      lua_newtable(L);
      PushNumberField(L, "id", s);
      PushNumberField(L, "value", c.GetThiefSkill(uint8_t(s), 0, false));
      PushNumberField(L, "name", kThiefSkills[s].name);
      PushNumberField(L, "description", kThiefSkills[s].description);
      lua_rawseti(L, -2, skillKey++);
    }
    lua_setfield(L, -2, "thief_skill");
    lua_pushboolean(L, m_nCurrentStep == 28 ? 1 : 0);
    lua_setfield(L, -2, "levelingUp");
  }
  lua_pop(L, 1);
  // Runs after the pop, with this method's own values already off the Lua stack.
  if (haveTable && m_nCurrentStep == 28) PublishLevelUpTexts(c);
}
