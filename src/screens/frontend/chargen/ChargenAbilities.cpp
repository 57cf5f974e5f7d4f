// Character generation's ability rolls, the stored set, the plus and minus buttons, the help limits and the ability table.
#include <cstdio>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"

using namespace vortan::chargen;

namespace {

// Rolls a new character's six abilities within limits taken from the race and class tables, then
// lets the player re-roll, store, recall and shift points between them. Rolling fills the
// creature's base stats together with the minimum and maximum arrays, and the plus and minus
// buttons and the help text read those arrays, so a roll has to come first. Points taken off an
// ability wait in m_nExtraAbilityPoints, which counts towards the total. The button handlers that
// change or store values finish by publishing the table to the menu. Hit points, saves and spell
// slots are derived separately from the final values.
constexpr const char* kMinColumn[6] = {"MIN_STR", "MIN_DEX", "MIN_CON", "MIN_INT", "MIN_WIS", "MIN_CHR"};
// The three column arrays are read with the same index as kAbilityField, so their order has to
// match it.
constexpr const char* kMaxColumn[6] = {"MAX_STR", "MAX_DEX", "MAX_CON", "MAX_INT", "MAX_WIS", "MAX_CHR"};
constexpr const char* kModColumn[6] = {"MOD_STR", "MOD_DEX", "MOD_CON", "MOD_INT", "MOD_WIS", "MOD_CHR"};
// Compared with the six abilities plus, when deciding whether to keep a set, the unspent points.
constexpr int32_t kRollTarget = 75;

int32_t Cell(const CGameRules& rules, RuleTable table, const char* column, const CString& row) {
  return vortan::ParseCellInt(rules.Table(table).GetAt(CString(column), row).GetString());
}

int32_t AbilitySum(const CGameSprite& c) {
  int32_t sum = 0;
  for (uint16_t field : CScreenCreateChar::kAbilityField) sum += c.m_baseStats.U8(field);
  return sum;
}

// rand() mod n + 1 over the one 15-bit generator.
int32_t Die(int32_t sides) { return vortan::Rand15() % sides + 1; }

// A format with one placeholder may leave b at its default, as printf ignores surplus arguments.
// The result is cut to 31 characters.
std::string Format(const char* format, int32_t a, int32_t b = 0) {
  char text[32];
  snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Makes one attempt at one ability and returns whether it is acceptable; the caller repeats it.
// The value and both limits are written even on a refusal, which lets the caller clamp the last
// attempt when it gives up. Without rules it reports success and leaves the three outputs
// untouched.
bool CScreenCreateChar::RollAbility(CGameSprite& c, const char* minColumn, const char* maxColumn,
                                    const char* modColumn, uint8_t& value, uint8_t& minimum, uint8_t& maximum) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return true;
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const uint32_t kit = c.GetKitWord();
  const CString raceKey = CGameRules::GetRaceString(c.m_liveTypeAI.m_Race);
  const CString classKey = rules->GetClassString(cls, kit);
  const int32_t raceMin = Cell(*rules, RuleTable::AbRaceRq, minColumn, raceKey);
  const int32_t raceMax = Cell(*rules, RuleTable::AbRaceRq, maxColumn, raceKey);
  const int32_t raceMod = Cell(*rules, RuleTable::AbRaceAd, modColumn, raceKey);
  int32_t classMin = Cell(*rules, RuleTable::AbClasRq, minColumn, classKey);
  const int32_t classMod = Cell(*rules, RuleTable::AbClsMod, modColumn, classKey);
  // A specialist mage in a multi-class meets its school's minimum too.
  if (ClassIn(cls, {1, 14, 13, 7, 17, 10}) && kit != kNoKit)
    classMin = std::max(classMin, Cell(*rules, RuleTable::AbClasRq, minColumn, rules->GetClassString(1, kit)));
  const int32_t roll = Die(6) + Die(6) + Die(6);
  const int32_t v = roll + classMod;
  // With a roll of 8, no class modifier and a race modifier of +1, the value is 9. A race minimum
  // of 3 and a class minimum of 9 give a minimum of max(3 + 1, 9) = 9, so this roll just passes.
  value = uint8_t(roll + classMod + raceMod);
  maximum = uint8_t(raceMax + raceMod + classMod);
  minimum = uint8_t(std::max(raceMin + raceMod, classMin));
  // The race limits are tested before the race modifier is added, the class minimum after it.
  return raceMin <= v && v <= raceMax && v + raceMod >= classMin;
}

// Keeps the present set if it is good enough and no reset is asked for; otherwise rolls whole
// rounds of six until the total reaches the target. Either way the spells and class abilities are
// brought into line at the end.
void CScreenCreateChar::RollAbilities(CGameSprite& c, bool reset) {
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  // Unspent points count, so abilities totalling 70 with 5 points in hand are kept.
  const bool keep = !reset && AbilitySum(c) + m_nExtraAbilityPoints >= kRollTarget;
  if (!keep) {
    if (reset) {
      m_nExtraAbilityPoints = 0;
      c.m_baseStats.SetU8(kStrengthExtraField, 0);
    }
    // A value rolled earlier survives unless a reset is asked for. The roll does not look at
    // strength itself; the value is shown only beside an 18, and FinishCharacter clears it for any
    // other strength.
    if (c.m_baseStats.U8(kStrengthExtraField) == 0 || reset) {
      c.m_baseStats.SetU8(kStrengthExtraField, 0);
      if (ClassIn(cls, {2, 6, 7, 8, 9, 10, 12, 16, 17, 18}) && c.m_liveTypeAI.m_Race != 5)
        c.m_baseStats.SetU8(kStrengthExtraField, uint8_t(Die(100)));
    }
    // Tables that allow no acceptable roll would loop for ever: each
    // ability gives up after its tries (clamped into its limits), and the
    // whole set after its rounds (the last one kept).
    int32_t round = 0;
    bool impossible = false;
    for (;;) {
      // Each round is a fresh set, so points left from the former one must not be added to it.
      m_nExtraAbilityPoints = 0;
      for (int i = 0; i < 6; ++i) {
        uint8_t value = 0;
        int32_t tries = 0;
        while (!RollAbility(c, kMinColumn[i], kMaxColumn[i], kModColumn[i], value, m_abAbilityMin[i],
                            m_abAbilityMax[i])) {
          if (++tries >= kMaxAbilityTries) {
            impossible = true;
            // std::clamp needs a low bound no greater than the high one, and contradictory tables
            // can break that. With a minimum of 15 and a maximum of 12 the high bound becomes 15,
            // and 15 is kept.
            value = std::clamp(value, m_abAbilityMin[i], std::max(m_abAbilityMin[i], m_abAbilityMax[i]));
            const CGameRules* rules = Rules();
            // Adding 4 to the column name skips "MIN_", so the message names "STR" rather than
            // "MIN_STR".
            vortan::LogWarn("Character generation: the tables AbRaceRq, AbRaceAd, AbClasRq and AbClsMod allow no roll of "
                    "%s for race %s and class %s; %d is kept",
                    kMinColumn[i] + 4, CGameRules::GetRaceString(c.m_liveTypeAI.m_Race).GetString(),
                    rules != nullptr ? rules->GetClassString(cls, c.GetKitWord()).GetString() : "", value);
            break;
          }
        }
        c.m_baseStats.SetU8(kAbilityField[i], value);
      }
      // An ability without an acceptable roll stays so: more rounds
      // cannot help.
      if (AbilitySum(c) >= kRollTarget || impossible) break;
      // Also ends the loop when there are no rules: each ability then stays 0 and the total can
      // never reach the target.
      if (++round >= kMaxRollRounds) {
        vortan::LogWarn("Character generation: the ability tables never reach a total of %d; the last roll (%d) is kept",
                kRollTarget, AbilitySum(c));
        break;
      }
    }
  }
  // Whether rolled or kept: memorised spells the abilities no longer allow
  // go, and the class abilities follow the new values.
  PruneMemorizedForClass(c);
  // The live stats are copied before the call, so the function gets the state from before its own
  // changes.
  CCreatureStats previous = c.GetLiveStats();
  c.RemoveClassAbilitiesForLevels(previous);
}

// 255 marks an empty ability entry and -1 an empty point count; the recall functions test for
// exactly these values.
void CScreenCreateChar::ForgetStoredAbilities() {
  for (uint8_t& v : m_abStoredAbility) v = 255;
  m_nStoredExtraPoints = -1;
}

// Rolls without a reset, so a good enough set stays, but what the player stored is dropped in any
// case.
void CScreenCreateChar::RollAbilitiesAndForget(CGameSprite& c) {
  RollAbilities(c, false);
  ForgetStoredAbilities();
}

// Copies over only what was stored; a destination whose entry is empty keeps its value. The seven
// places are strength, the strength extra, then the other five abilities in order.
void CScreenCreateChar::RecallStoredAbilities(uint8_t* const (&dest)[7], int32_t& extra) const {
  for (int i = 0; i < 7; ++i)
    if (m_abStoredAbility[i] != 255) *dest[i] = m_abStoredAbility[i];
  if (m_nStoredExtraPoints >= 0) extra = m_nStoredExtraPoints;
}

void CScreenCreateChar::UpdateAbilityTable(CGameSprite& c) {
  SetChargenNumber("extraAbilityPoints", m_nExtraAbilityPoints);
  for (int i = 0; i < 6; ++i) {
    const int32_t value = c.m_baseStats.U8(kAbilityField[i]);
    const int32_t extra = c.m_baseStats.U8(kStrengthExtraField);
    // An extra of 7 shows as "18/07", and 100 shows as "18/00" through the remainder. Rows are
    // numbered from 1 for the menu.
    SetAbilityRoll(i + 1, i == 0 && value == 18 && extra != 0 ? Format("%d/%02d", 18, extra % 100) : Format("%d", value));
  }
  // Moving a point between an ability and the pool leaves this total unchanged.
  SetChargenNumber("totalRoll", AbilitySum(c) + m_nExtraAbilityPoints);
}

void CScreenCreateChar::SetAbilityHelpInfo(int32_t index) {
  Record("SetAbilityHelpInfo", index);
  // The menu counts abilities from 1; an index outside 1 to 6 gives limits of 0 and 0.
  const bool known = index >= 1 && index <= 6;
  const uint8_t lo = known ? m_abAbilityMin[index - 1] : 0;
  const uint8_t hi = known ? m_abAbilityMax[index - 1] : 0;
  if (lo == m_bHelpMin && hi == m_bHelpMax) return;
  m_bHelpMin = lo;
  m_bHelpMax = hi;
  SetToken("MINIMUM", CString(Format("%d", lo).c_str()));
  SetToken("MAXIMUM", CString(Format("%d", hi).c_str()));
}

// ---- the abilities step's buttons ----

void CScreenCreateChar::OnAbilityReRollButtonClick() {
  Record("OnAbilityReRollButtonClick");
  if (CGameSprite* c = Creature()) {
    // The reset forces a new set however good the present one is, and empties the point pool. The
    // stored set is not touched, so it can still be recalled.
    RollAbilities(*c, true);
    UpdateAbilityTable(*c);
  }
}

void CScreenCreateChar::OnAbilityStoreButtonClick() {
  Record("OnAbilityStoreButtonClick");
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  // The strength extra sits second, and the recall handler must use the same order or values would
  // land in the wrong fields.
  const uint16_t order[7] = {kAbilityField[0], kStrengthExtraField, kAbilityField[1], kAbilityField[2],
                             kAbilityField[3], kAbilityField[4], kAbilityField[5]};
  for (int i = 0; i < 7; ++i) m_abStoredAbility[i] = c->m_baseStats.U8(order[i]);
  m_nStoredExtraPoints = m_nExtraAbilityPoints;
  UpdateAbilityTable(*c);
}

// One stored ability or a stored point count, even 0, is enough.
bool CScreenCreateChar::IsAbilityRecallButtonClickable() {
  Record("IsAbilityRecallButtonClickable");
  if (Creature() == nullptr) return false;
  for (uint8_t v : m_abStoredAbility)
    if (v != 255) return true;
  return m_nStoredExtraPoints >= 0;
}

void CScreenCreateChar::OnAbilityRecallButtonClick() {
  Record("OnAbilityRecallButtonClick");
  CGameSprite* c = Creature();
  if (c == nullptr || !IsAbilityRecallButtonClickable()) return;
  uint8_t values[7];
  const uint16_t order[7] = {kAbilityField[0], kStrengthExtraField, kAbilityField[1], kAbilityField[2],
                             kAbilityField[3], kAbilityField[4], kAbilityField[5]};
  // Starts from the current values, so entries that were never stored are written back unchanged.
  for (int i = 0; i < 7; ++i) values[i] = c->m_baseStats.U8(order[i]);
  uint8_t* const dest[7] = {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]};
  RecallStoredAbilities(dest, m_nExtraAbilityPoints);
  for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(order[i], values[i]);
  UpdateAbilityTable(*c);
}

// Moves one point between the ability and the pool. Minus stops at the minimum; plus needs a point
// in the pool and stops at the maximum. From 16 with an empty pool, minus gives 15 and one point,
// and plus then gives 16 and none. A refused click still refreshes the tokens, the flags and the
// table.
void CScreenCreateChar::OnAbilityPlusMinusButtonClick(int32_t index, bool plus) {
  Record("OnAbilityPlusMinusButtonClick", index, plus);
  CGameSprite* c = Creature();
  if (c == nullptr || index < 1 || index > 6) return;
  const uint8_t lo = m_abAbilityMin[index - 1];
  const uint8_t hi = m_abAbilityMax[index - 1];
  SetToken("MINIMUM", CString(Format("%d", lo).c_str()));
  SetToken("MAXIMUM", CString(Format("%d", hi).c_str()));
  const uint16_t field = kAbilityField[index - 1];
  uint8_t value = c->m_baseStats.U8(field);
  if (!plus && value > lo) {
    --value;
    ++m_nExtraAbilityPoints;
  } else if (plus && m_nExtraAbilityPoints > 0 && value < hi) {
    ++value;
    --m_nExtraAbilityPoints;
  }
  c->m_baseStats.SetU8(field, value);
  SetChargenBool("abilityReachedMax", value == hi);
  SetChargenBool("abilityReachedMin", value == lo);
  UpdateAbilityTable(*c);
}

void CScreenCreateChar::OnCheatyMcCheaterson() {
  Record("OnCheatyMcCheaterson");
  CGameSprite* c = Creature();
  CMerGame* game = Game();
  // Works only in debug mode, with the control key held and on step 8. The rolled limits are not
  // consulted and the point pool stays as it is.
  if (c == nullptr || game == nullptr || game->m_options.m_bDebugMode == 0 || !m_bCtrlKeyDown ||
      m_nCurrentStep != 8)
    return;
  for (uint16_t field : kAbilityField) c->m_baseStats.SetU8(field, 18);
  c->m_baseStats.SetU8(kStrengthExtraField, 100);
  UpdateAbilityTable(*c);
}

// Hit points, saving throws and spell slots follow the abilities chosen.
void CScreenCreateChar::ApplyAbilities(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const uint8_t con = c.m_baseStats.U8(kAbilityField[2]);
  // A copy with its levels set to zero stands for the state before the first level, so the hit
  // points cover the whole climb to the present levels.
  CCreatureStats zero = c.GetLiveStats();
  zero.m_nLevel1 = zero.m_nLevel2 = zero.m_nLevel3 = 0;
  auto rollHitPoints = [&] {
    const int32_t hp = rules->RollLevelHitPoints(c.m_liveTypeAI, zero, c.GetLiveStats(), con);
    // Current and maximum hit points get the same number, so the character starts unhurt.
    c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
    c.m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, uint16_t(hp));
  };
  rollHitPoints();
  c.RefreshState();
  // Rolls again because the live stats are read anew after the refresh; this second result is the
  // one that stays.
  rollHitPoints();
  // The order has to match the five consecutive save bytes that start at kSaves.
  const char* saves[5] = {"DEATH", "WANDS", "POLY", "BREATH", "SPELL"};
  for (int i = 0; i < 5; ++i)
    c.m_baseStats.SetU8(CCreatureFileHeader::kSaves + i,
                        uint8_t(rules->GetSavingThrows(c.m_liveTypeAI, c.GetLiveStats(), con, CString(saves[i]))));
  c.SetInnateSpellSlots(0, 0);
  // The rules count spell levels from 1, the creature's slots from 0: level 9 goes to index 8.
  for (int32_t level = 1; level <= 9; ++level)
    c.SetWizardSpellSlots(level - 1,
                          int32_t(rules->GetMaxArcaneSpells(c.m_liveTypeAI, c.GetLiveStats(), c.GetKitWord(), level)));
  for (int32_t level = 1; level <= 7; ++level) {
    int32_t bonus = 0;
    c.SetPriestSpellSlots(level - 1,
                          int32_t(rules->GetMaxDivineSpells(c.m_liveTypeAI, c.GetLiveStats(), level, bonus)));
  }
  // Runs last, after the new hit points, saves and slots are in the base stats.
  c.RefreshState();
}
