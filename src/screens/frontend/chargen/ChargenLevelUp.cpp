// Character generation's level up: the preparation with its backups and text lines, the two texts of the proficiency step, commit, cancel and the equipment check.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "ui/MenuEngine.h"
#include "ui/exports/ClassLevels.h"

using namespace vortan::chargen;

namespace {

// Rows before this one are left out when the room for new proficiency points is summed, but the
// backup and the snapshot still cover them.
constexpr int32_t kFirstListedProficiencyRow = 8;
// Upper limit used to work out how many points a skill can still take: a skill at 40 has room for
// 210.
constexpr int32_t kSkillCeiling = 250;
constexpr int32_t kTurnUndeadStat = 55;
// The five saving throws in the creature's order: the rule column, the
// level-up label and the character-facts label.
struct SaveText {
  const char* column;
  uint32_t levelUpLabel;
  uint32_t factLabel;
};
// The position in this table is also the offset from kSaves in the base statistics and the index
// into the live m_saves, so the rows can't be reordered on their own.
constexpr SaveText kSaves[5] = {{"DEATH", 0xF003AC, 0xF0049C},
                                {"WANDS", 0xF004D3, 0xF0049F},
                                {"POLY", 0xF00473, 0xF0049D},
                                {"BREATH", 0xF0035F, 0xF0049B},
                                {"SPELL", 0xF004AE, 0xF0049E}};
// The seven skills in the creature's skill order and their class-modifier rows.
constexpr const char* kSkillColumns[7] = {"PICK_POCKETS",    "OPEN_LOCKS",      "FIND_TRAPS", "MOVE_SILENTLY",
                                          "HIDE_IN_SHADOWS", "DETECT_ILLUSION", "SET_TRAPS"};
// The values are skill numbers passed to SetThiefSkill and GetThiefSkill, and must stay in step
// with kSkillColumns.
enum Skill { kPickPockets = 0, kOpenLocks, kFindTraps, kMoveSilently, kHideInShadows, kDetectIllusion, kSetTraps };

std::string EngineText(uint32_t strref) { return GetStrrefText(strref).GetString(); }

// Text longer than the buffer is cut by snprintf instead of overrunning it.
void AddLine(CStringList& list, uint32_t label, int32_t value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s: %i", EngineText(label).c_str(), int(value));
  list.AddTail(CString(buffer));
}

// The column comes first and the row second. A cell that doesn't start with a number reads as 0
// through atoi.
int32_t IntCell(const C2DATable& t, int32_t column, int32_t row) {
  return std::atoi(t.GetAt(CPoint(column, row)).GetString());
}

uint16_t LevelOf(const CCreatureStats& s, int i) {
  return i == 0 ? s.m_nLevel1 : i == 1 ? s.m_nLevel2 : s.m_nLevel3;
}

// A spell level that has no record counts as zero slots, which is also what the backup stores for
// it.
int32_t SlotsOf(const std::unique_ptr<CCreatureFileMemorizedSpellLevel>& level) {
  return level ? int32_t(level->m_count) : 0;
}

// The level up's proficiency menu: the multiplayer level up opens its own.
void PopLevelUpMenu() {
  PopMenuByName(IsMenuOnStack("LEVELUP_PROFICIENCIES") ? "LEVELUP_PROFICIENCIES" : "CHARGEN_PROFICIENCIES");
}

// A refresh that rebuilds the statistics now, whatever the creature's
// update phase.
void Refresh(CGameSprite& c) {
  c.m_bStateChanged = 1;
  c.RefreshState();
}

bool IsPriestCaster(uint8_t cls) {
  for (uint8_t base : {3, 11, 12, 6, 21})
    if (IsOrIncludes(cls, base)) return true;
  return false;
}
bool IsWizardCaster(uint8_t cls) { return IsOrIncludes(cls, 1) || IsOrIncludes(cls, 19) || IsOrIncludes(cls, 5); }

}  // namespace

// Applies the level up to the creature straight away and writes the summary lines as it goes. The
// backup is taken before the gains are written, so CancelLevelUp can undo them; CommitLevelUp adds
// the abilities and drops the backup. Without rules it stops after the title, and there is no
// backup to restore.
void CScreenCreateChar::PrepareLevelUp(CGameSprite& c) {
  Record("PrepareLevelUp");
  const CGameRules* rules = Rules();
  c.m_bInCharacterGeneration = 1;
  m_pLevelUpText = std::make_unique<CStringList>();
  CStringList& text = *m_pLevelUpText;
  text.AddTail(CString(EngineText(0xF00449).c_str()));
  text.AddTail(CString());
  Refresh(c);
  if (rules == nullptr) return;

  // What a cancel puts back.
  auto backup = std::make_unique<LevelUpBackup>();
  backup->base = c.m_baseStats;
  backup->live = c.GetLiveStats();
  for (int i = 0; i < 7; ++i) backup->priestSlots[i] = SlotsOf(c.m_memorizationPriest[i]);
  for (int i = 0; i < 9; ++i) backup->wizardSlots[i] = SlotsOf(c.m_memorizationWizard[i]);
  const C2DATable& profs = rules->Table(RuleTable::WeapProf);
  for (int32_t row = 0; row < profs.m_nSizeY; ++row) {
    const int32_t id = rules->GetWeapProfId(row);
    // The pairs are stored by table row, not by id. CancelLevelUp turns the row back into an id
    // through GetWeapProfId, so the row order must hold in between.
    backup->proficiencies.emplace_back(c.GetProficiency(id), c.GetProficiencyUpper(id));
  }
  for (int s = 0; s < 7; ++s) {
    // Two readings are kept: the one taken with true is what CancelLevelUp feeds back to
    // SetThiefSkill, while the one taken with false goes to m_anSkillBefore.
    backup->skills[s] = uint8_t(c.GetThiefSkill(uint8_t(s), 0, true));
    m_anSkillBefore[s] = c.GetThiefSkill(uint8_t(s), 0, false);
  }
  std::copy(std::begin(c.m_abPendingLevelUpSpells), std::end(c.m_abPendingLevelUpSpells), backup->pendingSpells);
  m_pLevelUpBackup = std::move(backup);

  CScriptObjectSpec& spec = c.m_liveTypeAI;
  const uint8_t cls = spec.m_Class;
  const uint32_t kit = c.GetKitWord();
  const uint8_t con = c.m_baseStats.U8(kAbilityField[2]);
  // A copy, not a reference, because the refreshes below rebuild the live statistics and the gains
  // must still be measured from the old levels.
  const CCreatureStats before = c.GetLiveStats();
  CCreatureStats after = before;
  // Starts from the old statistics and receives the levels the experience allows. Every gain below
  // is the difference between before and after.
  rules->GetLevelsForXP(spec, after);
  if (cls == 19 || cls == 21) m_nPreviousLevel = before.m_nLevel1;
  m_bClassRegained = 0;

  uint8_t first = 0, second = 0;
  spec.GetClassPair(first, second);
  // True only on the level up where the first class overtakes the second. Going from 7 and 7 to 8
  // and 7 qualifies; from 8 and 7 to 9 and 7 does not, since the first class was already ahead.
  if (first != second && before.GetClassLevel(cls, first) <= before.GetClassLevel(cls, second) &&
      after.GetClassLevel(cls, first) > after.GetClassLevel(cls, second)) {
    c.MergeAllProficiencyFields();
    m_bClassRegained = 1;
    m_bFormerClassRegained = 1;
    text.AddTail(CString(EngineText(0xF00481).c_str()));
    text.AddTail(CString());
    Refresh(c);
    // The merge and refresh changed the live statistics, so the new levels are worked out again on
    // top of them. The before copy is left alone.
    after = c.GetLiveStats();
    rules->GetLevelsForXP(spec, after);
  }
  // The high-level-ability rows open by the character's highest new level.
  m_nHLALevel = uint8_t(std::min<int32_t>(255, std::max({after.m_nLevel1, after.m_nLevel2, after.m_nLevel3})));

  m_nMaxProficiencyStars = rules->GetMaxProficiencyPoints(after.GetClassLevel(cls, first), first);
  // With two classes, and the second one counted by IsClass, the larger of the two proficiency
  // fields is used for the snapshot.
  const bool bothFields = first != second && spec.IsClass(second, 1);
  m_abProficiencySnapshot.assign(size_t(std::max<int32_t>(0, profs.m_nSizeY)), 0);
  for (int32_t row = 0; row < profs.m_nSizeY; ++row) {
    const int32_t id = rules->GetWeapProfId(row);
    int32_t stars = std::max(0, c.GetProficiency(id));
    if (bothFields) stars = std::max(stars, c.GetProficiencyUpper(id));
    m_abProficiencySnapshot[size_t(row)] = int8_t(stars);
  }

  // Sums what is left to learn over the rows the class and kit column allows. A row with maximum 2
  // and 1 star adds 1; a row already above its maximum takes away from the sum, which is then
  // floored at zero.
  int32_t headroom = 0;
  for (int32_t row = kFirstListedProficiencyRow; row < profs.m_nSizeY; ++row) {
    const int32_t max = std::max(0, IntCell(profs, int32_t(rules->GetClassKitColumn(cls, kit)), row));
    if (max > 0) headroom += max - std::max(0, c.GetProficiency(rules->GetWeapProfId(row)));
  }
  headroom = std::max(0, headroom);
  const int32_t gained = int32_t(rules->GetProficiencySlots(spec, before, after, false));
  // Unspent points carry over but can't exceed the room. With 1 gained, 1 left over and room for
  // 3, the result is 2; with room for 1, it is 1.
  m_nProficiencySlots = std::min(headroom, gained + std::max(0, m_nProficiencySlots));
  if (m_nProficiencySlots > 0) AddLine(text, 0xF00330, m_nProficiencySlots);

  uint8_t hlaRow = 0;
  m_nHLACount = rules->ComputeLevelUpGains(spec, before, after, hlaRow);
  m_nHLATableRow = hlaRow;
  // Assumes nothing can be taken until one ability passes CanTakeHLA. Clearing the flag also ends
  // the loop through its condition.
  m_bNoHLAAvailable = 1;
  if (m_nHLACount >= 1)
    if (auto table = rules->GetLevelUpAbilities(c, hlaRow))
      for (int32_t i = 0; i < table->GetSize() && m_bNoHLAAvailable; ++i)
        if (CanTakeHLA(c, *table->At(i))) m_bNoHLAAvailable = 0;

  for (int i = 0; i < 5; ++i) {
    const int32_t old = c.m_baseStats.U8(CCreatureFileHeader::kSaves + size_t(i));
    const int32_t now = rules->GetSavingThrows(spec, after, con, CString(kSaves[i].column));
    // A lower saving throw is better, so the gain is old minus new: 14 falling to 12 is listed as
    // 2. The new value is stored in the base statistics either way.
    if (now != old) AddLine(text, kSaves[i].levelUpLabel, old - now);
    c.m_baseStats.SetU8(CCreatureFileHeader::kSaves + size_t(i), uint8_t(now));
  }
  text.AddTail(CString());

  // Kept because the hit point line is added only after the final refresh, when the base value has
  // already been raised.
  const int32_t oldMaxHP = int16_t(c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints));
  bool cached = true;
  // The roll is remembered together with the three levels it was made for. Preparing the same
  // level up again reuses it, so the result doesn't change; a change in any of the levels causes a
  // new roll.
  for (int i = 0; i < 3; ++i) cached = cached && c.m_anHitPointRollLevels[i] == LevelOf(after, i);
  if (!cached) {
    c.m_nHitPointRoll = rules->RollLevelHitPoints(spec, before, after, con);
    for (int i = 0; i < 3; ++i) c.m_anHitPointRollLevels[i] = LevelOf(after, i);
  }
  int32_t hp = c.m_nHitPointRoll;
  // Each level up gives at least one hit point, except for a dual-classed creature, whose roll may
  // add nothing.
  if (!c.IsDualClassed()) hp = std::max(1, hp);
  c.m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, uint16_t(oldMaxHP + hp));
  // Read as signed, so current hit points below zero stay negative when the roll is added. Current
  // and maximum rise by the same amount.
  c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints,
                       uint16_t(int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints)) + hp));

  const int32_t oldTHAC0 = c.m_baseStats.U8(CCreatureFileHeader::kTHAC0);
  // Lower is better here, and taking the minimum keeps the old value when the rules give a worse
  // one. From 20 to 18 is listed as 2.
  const int32_t newTHAC0 = std::min(oldTHAC0, rules->GetTHAC0(spec, after));
  if (newTHAC0 < oldTHAC0) AddLine(text, 0xF004BE, oldTHAC0 - newTHAC0);
  c.m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, uint8_t(newTHAC0));

  // Spell slots per level, with one line per level that gained.
  auto spellSlots = [&](bool priest) {
    const int32_t levels = priest ? 7 : 9;
    int32_t gains[9] = {};
    bool any = false;
    for (int32_t level = 1; level <= levels; ++level) {
      int32_t bonus = 0;
      const int32_t slots = priest ? int32_t(rules->GetMaxDivineSpells(spec, after, level, bonus))
                                   : int32_t(rules->GetMaxArcaneSpells(spec, after, kit, level));
      const int32_t held = SlotsOf(priest ? c.m_memorizationPriest[level - 1] : c.m_memorizationWizard[level - 1]);
      if (slots <= 0 || slots == held) continue;
      gains[level - 1] = std::max(0, slots - held);
      any = any || gains[level - 1] > 0;
      if (priest) c.SetPriestSpellSlots(level - 1, slots);
      else c.SetWizardSpellSlots(level - 1, slots);
    }
    if (!any) return;
    text.AddTail(CString());
    const bool ownHeading = priest ? cls == 21 : cls == 19;
    text.AddTail(CString(EngineText(ownHeading ? 0xF0032B : priest ? 0xF0032E : 0xF0032D).c_str()));
    for (int32_t level = 1; level <= levels; ++level) {
      if (gains[level - 1] <= 0) continue;
      // The token is set before AddLine fetches the label, so that the text can carry the number
      // of the level being listed.
      SetToken("LEVEL", CString(std::to_string(level).c_str()));
      AddLine(text, 0xF00448, gains[level - 1]);
    }
  };
  // A class that matches both tests gets its priest lines before its wizard lines.
  if (IsPriestCaster(cls)) spellSlots(true);
  if (IsWizardCaster(cls)) spellSlots(false);

  text.AddTail(CString());
  const int32_t oldBackstab = rules->GetBackstabMultiplier(spec, before, kit);
  const int32_t newBackstab = rules->GetBackstabMultiplier(spec, after, kit);
  if (newBackstab > 1 && newBackstab != oldBackstab) AddLine(text, 0xF0033B, newBackstab - oldBackstab);
  const int32_t oldLayHands = rules->GetLayHandsAmount(spec, before);
  const int32_t newLayHands = rules->GetLayHandsAmount(spec, after);
  if (newLayHands != oldLayHands && (kit & 0x30) == 0) AddLine(text, 0xF0043C, newLayHands - oldLayHands);
  // Read before the new lore is written; the difference is listed only after the refresh further
  // down.
  const int32_t oldLore = c.m_baseStats.U8(0x66);
  c.m_baseStats.SetU8(0x66, rules->GetLore(spec, after));

  // The thief-skill points this level up gives.
  const int32_t levelPoints = rules->GetThiefLevelPoints(c);
  auto skillHeadroom = [&](std::initializer_list<int> skills) {
    int32_t room = 0;
    for (int s : skills) room += std::max(0, kSkillCeiling - c.GetThiefSkill(uint8_t(s), 0, false));
    return room;
  };
  const int32_t startPoints = rules->GetThiefStartPoints(c);
  auto casterStart = [&]() { return startPoints - levelPoints * int32_t(before.m_nLevel1); };
  switch (cls) {
    case 4: case 9: case 10: case 13: case 15: {
      // A dual-classed creature whose second class is 4 earns no points for it here, and neither
      // does one whose thief level did not change.
      const bool thief = spec.IsClass(4, 1) && !(c.IsDualClassed() && second == 4);
      const int32_t oldLevel = before.GetThiefLevel(cls), newLevel = after.GetThiefLevel(cls);
      if (!thief || oldLevel == newLevel) {
        m_nThiefSkillPoints = 0;
      } else {
        const int32_t room = skillHeadroom({0, 1, 2, 3, 4, 5, 6});
        // Leftover points are added to the new ones. With 5 left, 25 per level and two levels
        // gained this gives 55, unless the seven skills have less room.
        m_nThiefSkillPoints = std::min(room, m_nThiefSkillPoints + levelPoints * (newLevel - oldLevel));
      }
      break;
    }
    case 5: {
      uint8_t pockets = 0;
      rules->GetBardPickPockets(after.m_nLevel1, pockets);
      c.SetThiefSkill(kPickPockets, pockets);
      // Not the final value: the class modifier step below scales it, so a modifier of 50 percent
      // turns 100 into 50.
      c.SetThiefSkill(kSetTraps, 100);
      m_nThiefSkillPoints = casterStart();
      break;
    }
    case 1: case 2: case 3: case 6: case 7: case 8: case 11: case 14: case 16: case 17: case 19:
      m_nThiefSkillPoints = casterStart();
      break;
    case 12: case 18: {
      uint8_t value = 0;
      const int32_t oldLevel = before.GetClassLevel(cls, 12), newLevel = after.GetClassLevel(cls, 12);
      // Both stealth skills get the same table value, which the class modifiers then scale
      // separately.
      rules->GetRangerMoveSilently(newLevel, value);
      c.SetThiefSkill(kMoveSilently, value);
      c.SetThiefSkill(kHideInShadows, value);
      m_nThiefSkillPoints = startPoints + levelPoints * (newLevel - oldLevel);
      break;
    }
    case 21: {
      uint8_t value = 0;
      rules->GetShamanDetectIllusion(after.GetPriestLevel(cls), value);
      c.SetThiefSkill(kDetectIllusion, value);
      m_nThiefSkillPoints = startPoints + levelPoints * (int32_t(after.m_nLevel1) - int32_t(before.m_nLevel1));
      break;
    }
    case 20:
      // Only three skills count as room for this class, so points can't pile up for the other
      // four.
      m_nThiefSkillPoints = std::min(skillHeadroom({kFindTraps, kMoveSilently, kHideInShadows}),
                                     levelPoints * (int32_t(after.m_nLevel1) - int32_t(before.m_nLevel1)));
      break;
    default:
      m_nThiefSkillPoints = 0;
      break;
  }
  // The start formula can fall below zero: no start points, 25 per level and an old level of 3
  // give -75, which becomes 0 here.
  m_nThiefSkillPoints = std::max(0, m_nThiefSkillPoints);
  // Points the class has no skill to spend on would hold the step's done
  // button shut for good (a fighter's level up could never end): the
  // allowance is capped by the room of the skills its class modifiers open.
  if (rules->Table(RuleTable::thiefscl).m_nSizeY > 0 && m_nThiefSkillPoints > 0) {
    int32_t room = 0;
    for (int s = 0; s < 7; ++s)
      if (rules->GetThiefSkillClassModifier(c, CString(kSkillColumns[s]), 0) != 0)
        room += std::max(0, kSkillCeiling - c.GetThiefSkill(uint8_t(s), 0, false));
    m_nThiefSkillPoints = std::min(m_nThiefSkillPoints, room);
  }
  // Without a class-modifier table there is nothing to scale by; scaling by
  // its missing cells would wipe every skill.
  if (rules->Table(RuleTable::thiefscl).m_nSizeY > 0)
    for (int s = 0; s < 7; ++s) {
      const int32_t percent = rules->GetThiefSkillClassModifier(c, CString(kSkillColumns[s]), 0);
      const int32_t base = c.GetThiefSkill(uint8_t(s), 0, true);
      // Rounds to the nearest whole number with halves going up, then keeps the result within a
      // byte: 25 at 150 percent is 37.5 and is stored as 38.
      c.SetThiefSkill(s, uint8_t(std::clamp<long>(std::lround(base * percent / 100.0), 0, 255)));
    }
  if (m_nThiefSkillPoints > 0) AddLine(text, 0xF0032F, m_nThiefSkillPoints);
  // Taken after the class values and the scaling, unlike m_anSkillBefore, so the two differ by
  // what this level up set automatically.
  for (int s = 0; s < 7; ++s) m_anSkillMinimum[s] = c.GetThiefSkill(uint8_t(s), 0, false);

  // The levels go into the base statistics last, and the refresh that follows rebuilds the live
  // ones from them. Calls above that take the creature itself still see the old levels there.
  for (int i = 0; i < 3; ++i) c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + size_t(i), uint8_t(LevelOf(after, i)));
  Refresh(c);
  AddLine(text, 0xF0032C, int16_t(c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints)) - oldMaxHP);
  const int32_t newLore = c.m_baseStats.U8(0x66);
  if (newLore != oldLore) AddLine(text, 0xF0044E, newLore - oldLore);
  if (CMerGame* game = Game()) game->UpdateActionBarForSelection();
  Refresh(c);
  // Cleared only after the backup holds a copy, which CancelLevelUp puts back.
  std::fill(std::begin(c.m_abPendingLevelUpSpells), std::end(c.m_abPendingLevelUpSpells), uint8_t(0));
}

// Publishes the gains collected by PrepareLevelUp and a fresh sheet of the creature's current
// values. It changes nothing on the creature, so it can run repeatedly; without a text list the
// gains are published empty.
void CScreenCreateChar::PublishLevelUpTexts(CGameSprite& c) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  std::string info;
  if (m_pLevelUpText)
    for (POSITION pos = m_pLevelUpText->GetHeadPosition(); pos != nullptr;)
      info += std::string(m_pLevelUpText->GetNext(pos).GetString()) + "\n";
  SetChargenString("levelInfo", info);

  const CCreatureStats& live = c.GetLiveStats();
  const CGameRules* rules = Rules();
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const uint32_t kit = c.GetKitWord();
  char line[512];
  std::string facts;
  // ExportClassLevels is called with the chargen table on top of the stack. The pop runs whether
  // or not the global was a table, which keeps the stack balanced.
  lua_getglobal(L, "chargen");
  if (lua_istable(L, -1)) facts = std::string(vortan::ExportClassLevels(L, c).GetString());
  lua_pop(L, 1);
  facts += "\n";
  auto number = [&](uint32_t label, int32_t value) {
    std::snprintf(line, sizeof line, "%s: %d\n", EngineText(label).c_str(), int(value));
    facts += line;
  };
  number(0xF004BB, live.m_nTHAC0);
  const int32_t attacks = live.m_nNumberOfAttacks;
  char perRound[32];
  // Values up to 5 are whole attacks; from 6 on they stand for halves, as 2n - 11. So 6 prints
  // "1/2", 7 prints "3/2" and 10 prints "9/2".
  if (attacks < 6) std::snprintf(perRound, sizeof perRound, "%d", int(attacks));
  else std::snprintf(perRound, sizeof perRound, "%d/2", int(2 * attacks - 11));
  std::snprintf(line, sizeof line, "%s: %s\n", EngineText(0xF00469).c_str(), perRound);
  facts += line;
  number(0xF0044D, live.m_nLore);
  const CMerGame* game = Game();
  const int16_t reputation = game != nullptr ? game->GetReputation() : 0;
  const uint32_t repText = rules != nullptr ? uint32_t(rules->GetReputationText(reputation)) : 0;
  std::snprintf(line, sizeof line, "%s: %s (%d)\n", EngineText(0xF00483).c_str(), EngineText(repText).c_str(),
                int(reputation));
  facts += line;
  // The option decides which lines a class containing 4 or 12 gets: sneak attack dice and
  // crippling strike, or the backstab multiplier.
  const bool sneakAttack = GetOptionInt("Game Options", "3E Thief Sneak Attack", 0) != 0;
  for (uint8_t rogue : {uint8_t(4), uint8_t(12)}) {
    if (!IsOrIncludes(cls, rogue) || rules == nullptr) continue;
    if (sneakAttack) {
      std::snprintf(line, sizeof line, "%s: %dd%d\n", EngineText(0xF00325).c_str(),
                    int(rules->GetSneakAttackDice(c.m_liveTypeAI, live, kit)), 6);
      facts += line;
      number(0xF003A6, rules->GetCripplingStrike(c.m_liveTypeAI, live, kit));
    } else {
      std::snprintf(line, sizeof line, "%s: x%d\n", EngineText(0xF0033C).c_str(),
                    int(rules->GetBackstabMultiplier(c.m_liveTypeAI, live, kit)));
      facts += line;
    }
  }
  if (cls == 6) {
    number(0xF004C8, live.GetStat(kTurnUndeadStat));
    if ((kit & 0x30) == 0) number(0xF0043D, c.GetLayHandsAmount());
  }
  if (IsOrIncludes(cls, 3)) number(0xF004C8, live.GetStat(kTurnUndeadStat));
  facts += "\n" + EngineText(0xF004A0) + "\n";
  for (int i = 0; i < 5; ++i) {
    const int32_t now = live.m_saves[i];
    const int32_t base = c.m_baseStats.U8(CCreatureFileHeader::kSaves + size_t(i));
    // The part in brackets is the difference from the base value and always has a sign: base 12
    // and current 10 print "10 (-2)".
    if (now == base) std::snprintf(line, sizeof line, "%s: %d\n", EngineText(kSaves[i].factLabel).c_str(), int(now));
    else
      std::snprintf(line, sizeof line, "%s: %d (%+d)\n", EngineText(kSaves[i].factLabel).c_str(), int(now),
                    int(now - base));
    facts += line;
  }
  facts += "\n";
  SetChargenString("charInfo", facts);
}

// Makes the level up final. The abilities are granted against the backed-up statistics, so this
// has to happen before the backup is released; afterwards CancelLevelUp has nothing left to
// restore.
void CScreenCreateChar::CommitLevelUp(CGameSprite& c) {
  Record("CommitLevelUp");
  if (m_pLevelUpBackup) c.AddClassAbilitiesForLevels(m_pLevelUpBackup->live, false);
  c.AddAllPriestSpells();
  if (m_bClassRegained != 0 && m_nImportedHitPoints == 0) {
    uint8_t first = 0, second = 0;
    c.m_liveTypeAI.GetClassPair(first, second);
    // Works on a copy with the second class set to level 0, so its abilities are granted as if
    // gained from the start while the creature keeps its real levels. Skipped when hit points were
    // imported.
    CCreatureStats left = c.GetLiveStats();
    left.SetClassLevel(c.m_liveTypeAI.m_Class, second, 0);
    c.AddClassAbilitiesForLevels(left, false);
  }
  c.UpdateClassInnateAbilities();
  m_pLevelUpBackup.reset();
  m_pLevelUpText.reset();
  m_bClassRegained = 0;
  if (auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character))
    record->RemoveUnusableEquipment();
  Refresh(c);
}

// Undoes PrepareLevelUp from its backup, then closes the menu and returns to the record screen.
// Without a backup only the closing part runs.
void CScreenCreateChar::CancelLevelUp(CGameSprite& c) {
  Record("CancelLevelUp");
  if (const LevelUpBackup* b = m_pLevelUpBackup.get()) {
    c.m_baseStats = b->base;
    c.GetLiveStats() = b->live;
    // Slot counts, proficiencies and pending spells are put back one by one, as the backup holds
    // them apart from the two statistics blocks.
    for (int i = 0; i < 7; ++i) c.SetPriestSpellSlots(i, b->priestSlots[i]);
    for (int i = 0; i < 9; ++i) c.SetWizardSpellSlots(i, b->wizardSlots[i]);
    if (const CGameRules* rules = Rules())
      for (size_t row = 0; row < b->proficiencies.size(); ++row) {
        const int32_t id = rules->GetWeapProfId(int32_t(row));
        // The floor at zero keeps a negative reading from being written back as a rating.
        c.SetProficiency(id, std::max(0, b->proficiencies[row].first), false);
        c.SetProficiencyUpper(id, std::max(0, b->proficiencies[row].second), false);
      }
    for (int s = 0; s < 7; ++s) c.SetThiefSkill(s, b->skills[s]);
    std::copy(std::begin(b->pendingSpells), std::end(b->pendingSpells), c.m_abPendingLevelUpSpells);
    // Comes after all values are back, so the rebuilt statistics match the restored state.
    Refresh(c);
  }
  m_pLevelUpBackup.reset();
  m_pLevelUpText.reset();
  m_bClassRegained = 0;
  PopLevelUpMenu();
  if (auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character))
    record->UpdateAttrTable();
  ReturnToRecordScreen();
}

// Returns the most serious result over the listed slots: 0 if everything worn can stay, otherwise
// 1, 2 or 3. It only inspects the items and moves none; it also returns 0 when creature, game or
// rules are absent.
int32_t CScreenCreateChar::CheckEquipmentForClass(uint8_t cls, uint8_t first, uint8_t second, bool secondActive,
                                                  uint32_t flags, uint32_t kit) {
  Record("CheckEquipmentForClass", int32_t(cls), int32_t(first), int32_t(second), secondActive, int32_t(flags),
         int32_t(kit));
  CGameSprite* c = Creature();
  CMerGame* game = Game();
  const CGameRules* rules = Rules();
  if (c == nullptr || game == nullptr || rules == nullptr) return 0;
  const int32_t weaponSlots = rules->GetNumWeaponSlots(cls, first, second, secondActive ? 1 : 0, kit);
  // The usability rules read the class the character will have.
  const uint8_t ownClass = c->m_liveTypeAI.m_Class;
  // Swapped in only for the CanUseItem calls. Any new exit from the loop must restore the old
  // class first, or the creature keeps the trial one.
  c->m_liveTypeAI.m_Class = cls;
  int32_t worst = 0;
  for (int slot : {35, 36, 37, 38, 11, 12, 13, 5, 1, 6, 0, 2, 7, 9, 3, 4, 8, 15, 16, 17}) {
    CItemInstance* item = c->m_equipment[slot].get();
    if (item == nullptr) continue;
    uint32_t strref = 0;
    if (game->CanUseItem(*c, item, strref) != 0) continue;
    // Slots from 35 up are compared with the weapon slots the class will have. With 2 slots, an
    // unusable item in 37 or 38 starts at 3, one in 35 or 36 at 1.
    int32_t value = slot >= 35 && slot - 35 >= weaponSlots ? 3 : 1;
    {
      const uint32_t itemFlags = item->GetItemFlags();
      // Any of these item flags sets the value to 2, even for an item in a weapon slot that would
      // otherwise count as 3.
      if ((itemFlags & 0x10) != 0 || (itemFlags & 0x4) == 0 || (item->GetFlags() & 0x8) != 0) value = 2;
    }
    worst = std::max(worst, value);
  }
  c->m_liveTypeAI.m_Class = ownClass;
  return worst;
}
