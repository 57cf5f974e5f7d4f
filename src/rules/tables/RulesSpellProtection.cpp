// The spell protection rows: a statistic or special test of a target (and caster), a value and a relation.
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesCreatureSeam.h"

namespace {

// Rows that combine other rows may name one another; past this depth the
// whole evaluation answers false rather than overflow the stack (and the
// answer of a cycle does not hang on the parity of the depth).
constexpr int kMaxCombineDepth = 16;

// 108000 / 4500 = 24, so the hour worked out for statistic 263 runs from 0 to 23.
constexpr uint32_t kTicksPerDay = 108000;
constexpr uint32_t kTicksPerHour = 4500;

}  // namespace

uint32_t CGameRules::GetSplProtStat(uint32_t row) const {
  return vortan::RuleAnyBase(Table(RuleTable::SPLPROT).GetAt(CPoint(0, vortan::rules::Row(row))));
}

uint32_t CGameRules::GetSplProtValue(uint32_t row) const {
  return vortan::RuleAnyBase(Table(RuleTable::SPLPROT).GetAt(CPoint(1, vortan::rules::Row(row))));
}

int32_t CGameRules::GetSplProtRelation(uint32_t row) const {
  return vortan::RuleInt(Table(RuleTable::SPLPROT).GetAt(CPoint(2, vortan::rules::Row(row))));
}

// Compares unsigned numbers, with a as the tested side and b as the row's side. Relation 6 asks
// whether b holds every bit of a, and 7 the reverse: a = 4 with b = 6 passes 6 and fails 7. An
// unknown relation fails.
bool CGameRules::TestRelation(uint32_t a, uint32_t b, int32_t relation) {
  switch (relation) {
    case 0: return a <= b;
    case 1: return a == b;
    case 2: return a < b;
    case 3: return a > b;
    case 4: return a >= b;
    case 5: return a != b;
    case 6: return (a & b) == a;
    case 7: return (a & b) == b;
    case 8: return (a & b) != 0;
    case 9: return (a & b) == 0;
    case 10: return (a & b) != a;
    case 11: return (a & b) != b;
    default: return false;
  }
}

namespace {

bool Evaluate(const CGameRules& rules, uint32_t row, const CGameSprite* target, const CGameSprite* caster,
              uint32_t callerValue, int depth, bool& tooDeep) {
  // No target means nothing to fail, so the answer is true before the row is even read.
  if (!target) return true;
  uint32_t stat = rules.GetSplProtStat(row);
  uint32_t value = rules.GetSplProtValue(row);
  int32_t relation = rules.GetSplProtRelation(row);
  // All bits set in the value column stand for the caller's value. The swap comes before the
  // switch, so it also holds where the value is a row number or an hour.
  if (value == 0xFFFFFFFFu) value = callerValue;
  const CScriptObjectSpec& identity = vortan::rules::IdentityOf(*target);
  const CMerGame* game = rules.GetGame();
  const vortan::CreatureRuleReader& reader = vortan::GetCreatureRuleReader();
  auto test = [&](uint32_t a) { return CGameRules::TestRelation(a, value, relation); };
  switch (stat) {
    case 0: return test(uint32_t(int32_t(reader.BaseHitPoints(*target))));
    case 256:
      if (caster == target) return true;
      return caster && vortan::rules::IdentityOf(*caster).m_Instance == identity.m_Instance;
    case 257:
      // The exact opposite of 256, also without a caster: 256 then answers false and 257 true.
      if (caster == target) return false;
      return !caster || vortan::rules::IdentityOf(*caster).m_Instance != identity.m_Instance;
    case 258: return test(vortan::GetCharacterRuleServices().Fields(*target).personalSpace);
    case 259:
    case 260: {
      if (depth >= kMaxCombineDepth) {
        tooDeep = true;
        return false;
      }
      // Here relation and value are the numbers of two further rows. The second is evaluated just
      // when the first failed without reaching the depth limit.
      bool either = Evaluate(rules, uint32_t(relation), target, caster, callerValue, depth + 1, tooDeep) ||
                    (!tooDeep && Evaluate(rules, value, target, caster, callerValue, depth + 1, tooDeep));
      // Must come before the negation for 260, or a chain that ran too deep would turn into true.
      if (tooDeep) return false;
      return stat == 259 ? either : !either;
    }
    case 261:
      // The row's value is not used: the target's low four bits are compared with the caster's, or
      // with 2 when there is no caster. Statistic 264 does the same with the high bits and 0x20.
      return CGameRules::TestRelation(identity.m_Alignment & 0x0F,
                                      caster ? vortan::rules::IdentityOf(*caster).m_Alignment & 0x0F : 2u, relation);
    case 262: {
      const vortan::CreatureRuleFields& f = vortan::GetCharacterRuleServices().Fields(*target);
      // A target that is on no area fails under any relation, "not equal" included.
      return f.onArea && test(f.areaType);
    }
    case 263: {
      int64_t hour = (vortan::GetItemWorldClock().GameTime() % kTicksPerDay) / kTicksPerHour;
      int64_t from = value, to = relation;
      // Value and relation are the first and last hour, both included. A window from 22 to 4 runs
      // past midnight: hours 23 and 3 pass, 12 fails.
      return from <= to ? (hour >= from && hour <= to) : (hour >= from || hour <= to);
    }
    case 264:
      return CGameRules::TestRelation(identity.m_Alignment & 0xF0,
                                      caster ? vortan::rules::IdentityOf(*caster).m_Alignment & 0xF0 : 0x20u, relation);
    case 265: {
      uint8_t cls = identity.m_Class;
      if (cls != 4 && cls != 9 && cls != 10 && cls != 13 && cls != 15) return false;
      const CCreatureStats* live = reader.LiveStats(*target);
      if (!live) return false;
      int16_t roll = vortan::GetCharacterRuleServices().Fields(*target).d20Rolls[3];
      // Value and relation play no part here; the level, the state bit and the fourth roll against
      // statistic 12 must all agree.
      return vortan::rules::ThiefLevel(*live, cls) >= 7 && !(reader.State(*live) & 0x20) &&
             roll >= int16_t(vortan::rules::StatOf(*live, 12));
    }
    case 266: return test(identity.m_EnemyAlly);
    case 267: return test(identity.m_General);
    case 268: return test(identity.m_Race);
    case 269:
      // For equality and inequality, values 202 to 209 go through the pattern match of
      // CScriptObjectSpec rather than a comparison of ids. Other relations compare the plain
      // number.
      if (value >= 202 && value <= 209 && (relation == 1 || relation == 5)) {
        CScriptObjectSpec pattern;
        pattern.m_Class = uint8_t(value);
        bool match = identity.Match(pattern, 0, 0, 0);
        return relation == 1 ? match : !match;
      }
      return test(identity.m_Class);
    case 270: return test(identity.m_Specifics);
    case 271: return test(identity.m_Gender);
    case 272: return test(identity.m_Alignment);
    case 273: return test(reader.DerivedState(*target));
    // The value names the flag, so the relation is applied to the answer: 1 asks for the flag to
    // be set, 5 for it to be clear.
    case 274: return CGameRules::TestRelation(reader.HasDerivedFlag(*target, int32_t(value)) ? 1 : 0, 1, relation);
    // Without a caster this fails whatever the relation.
    case 275: return caster && test(identity.IsSameSide(vortan::rules::IdentityOf(*caster)) ? 1 : 0);
    case 276: return caster && test(identity.IsOppositeSide(vortan::rules::IdentityOf(*caster)) ? 1 : 0);
    case 277: return test(vortan::GetGameRuleServices().CountSummons(game));
    case 278: return test(uint32_t(vortan::GetGameRuleServices().Chapter(game)));
    case 0xFFFF: return false;
    default: {
      const CCreatureStats* live = reader.LiveStats(*target);
      // Any other number is taken as a statistic id. A target without live statistics is tested as
      // 0 and may still pass.
      return test(uint32_t(live ? vortan::rules::StatOf(*live, int32_t(stat)) : 0));
    }
  }
}

}  // namespace

bool CGameRules::EvaluateSplProt(uint32_t row, const CGameSprite* target, const CGameSprite* caster,
                                 uint32_t callerValue) const {
  bool tooDeep = false;
  bool result = Evaluate(*this, row, target, caster, callerValue, 0, tooDeep);
  // The flag is shared by the whole recursion, so one chain past the limit makes the entire answer
  // false.
  return result && !tooDeep;
}
