// The rule-table adjustments of a rebuilt creature: dexterity armour, thief skills, lore, divine slots, constitution hit points, experience and levels.
#include <algorithm>

#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"

using F = CCreatureFileHeader;
using namespace vortan::creature_detail;

// Adds the rule-table bonuses to freshly rebuilt derived stats. Armour, skills, lore and spell
// counts are added onto the values found there, so a second run on the same stats would add them
// twice.
void CGameSprite::ApplyDerivedRuleBonuses() {
  // Unmarshal holds this flag up during its own rebuild.
  if (m_bUnmarshalling) return;
  CCreatureStats& d = m_derivedStats;
  const CGameRules* rules = Rules();
  CMerGame* game = vortan::GetGame();
  d.SetStat(2, d.GetStat(2) + Cell(RuleTable::DEXMOD, 2, d.GetStat(40)));
  if (rules != nullptr) {
    static constexpr int32_t kSkills[7] = {29, 26, 28, 27, 135, 136, 137};
    int16_t skills[7];
    // The seven stat ids are not consecutive, so they are copied into an array and written back in
    // the same order.
    for (int i = 0; i < 7; ++i) skills[i] = int16_t(d.GetStat(kSkills[i]));
    rules->GetThiefSkillBonuses(m_liveTypeAI, d, skills);
    for (int i = 0; i < 7; ++i) d.SetStat(kSkills[i], skills[i]);
    int32_t lore = d.GetStat(25) + int32_t(rules->GetLoreBonus(uint8_t(d.GetStat(39)), uint8_t(d.GetStat(38))));
    d.SetStat(25, std::max(0, lore));
    if (m_liveTypeAI.IsClass(3) || m_liveTypeAI.IsClass(21) || m_liveTypeAI.IsClass(11)) {
      for (int level = 1; level <= 7; ++level) {
        CCreatureFileMemorizedSpellLevel& copy = d.m_priestMemorization[level - 1];
        // A bonus goes only on top of a level the creature has a record for and a nonzero count
        // in.
        if (!m_memorizationPriest[level - 1] || copy.m_count == 0) continue;
        int32_t wisdomBonus = 0;
        uint32_t extra = rules->GetMaxDivineSpells(m_liveTypeAI, d, level, wisdomBonus);
        // The extra slots go into the derived copy. Marshal writes the creature's own records, so
        // the bonus does not reach the image.
        copy.m_count = uint16_t(copy.m_count + extra);
        copy.m_countEffective = uint16_t(copy.m_countEffective + extra);
      }
    }
  }
  // Constitution hit points follow the bonus as it changes.
  const int32_t bonus =
      rules != nullptr ? rules->GetConHitPointBonus(m_liveTypeAI, d, uint8_t(d.GetStat(41))) : m_nConHitPointBonus;
  int32_t current = int16_t(m_baseStats.U16(F::kHitPoints));
  const int32_t floor = d.GetStat(83);
  // m_nConHitPointBonus is the share already contained in the hit points, so only the difference
  // is applied. Going from 4 to 10 adds 6 to the maximum and, for a living creature without the
  // 0xC0 state bits, to the current value.
  if (bonus > m_nConHitPointBonus) {
    int32_t diff = bonus - m_nConHitPointBonus;
    d.SetStat(1, d.GetStat(1) + diff);
    m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(m_baseStats.U16(F::kMaxHitPoints) + diff));
    if (IsAlive() && !(d.m_nState & 0xC0)) current += diff;
    else current = 0;
  } else if (bonus < m_nConHitPointBonus) {
    int32_t diff = bonus - m_nConHitPointBonus;
    d.SetStat(1, d.GetStat(1) + diff);
    // The floor decides whether losing the bonus kills: 3 points with a difference of -5 end at 1
    // with a floor of 1, but at 0 with a floor of 0, which enters the branch below.
    current = std::max(current + diff, floor);
    m_baseStats.SetU16(F::kMaxHitPoints,
                       uint16_t(std::max<int32_t>(int16_t(m_baseStats.U16(F::kMaxHitPoints)) + diff, floor)));
    if (current < 1) {
      AddEffect(vortan::creature_detail::NewOpcodeEffect(*this, 13, 0, 4), 1, true, true);
      // Set in both the base and the derived state, so the two agree before the next rebuild.
      m_baseStats.SetU32(F::kState, m_baseStats.U32(F::kState) | 0x800);
      d.m_nState |= 0x800;
      SetSequence(5);
    }
  }
  d.SetStat(1, std::max<int32_t>(d.GetStat(1), d.GetAverageLevel(m_liveTypeAI.m_Class)));
  // Stored after both comparisons above, which need the old value. Marshal subtracts this number
  // again.
  m_nConHitPointBonus = int16_t(bonus);
  m_bRefreshRequested = 0;
  // The floor is applied last and so wins even over a lower maximum.
  current = std::max(std::min(current, d.GetStat(1)), floor);
  m_nHighestHitPoints = std::max(m_nHighestHitPoints, current);
  if (current < -200 && IsAlive()) current = std::min<int32_t>(int16_t(uint16_t(current + 11943)), d.GetStat(1));
  m_baseStats.SetU16(F::kHitPoints, uint16_t(current));

  if (IsPartyMember() && rules != nullptr) {
    uint32_t cap = rules->GetExperienceCap(*this);
    uint8_t current = 0, former = 0;
    m_liveTypeAI.GetClassPair(current, former);
    if (cap == 0) {
      // No cap read (no table row): experience stays as earned.
    } else if (current == former) {
      if (d.m_nXP > cap) d.m_nXP = cap;
    } else {
      // A dual class counts the experience its former class needed for the
      // level it left at against the same cap.
      const uint64_t now = d.GetClassExperience(m_liveTypeAI.m_Class, current, current, former);
      const uint64_t left = d.GetClassExperience(m_liveTypeAI.m_Class, former, current, former);
      // The sum is taken in 64 bits so it cannot wrap. With a cap of 100000, 70000 now and 40000
      // left behind, the experience becomes 60000. The test on left keeps the subtraction from
      // going below zero.
      if (now + left > cap) d.m_nXP = left >= cap ? 0 : uint32_t(cap - left);
    }
    // Worked on a copy: the levels are only compared here, not granted.
    CCreatureStats levels = d;
    rules->GetLevelsForXP(m_liveTypeAI, levels);
    if (levels.m_nLevel1 == d.m_nLevel1 && levels.m_nLevel2 == d.m_nLevel2 && levels.m_nLevel3 == d.m_nLevel3) {
      // Cleared once the levels match again, so the next gain is announced, and announced once.
      m_bLevelUpAnnounced = 0;
    } else if (!m_bLevelUpAnnounced && IsAlive() && !TimedEffectList().HasOpcode(216) &&
               !EquippedEffects().HasOpcode(216)) {
      ShowStateFeedback(21, -1, CString());
      m_bLevelUpAnnounced = 1;
    }
  }
  if (d.GetStat(36) != 18) d.SetStat(37, 0);
  if (d.m_nState & 0x40000) d.SetStat(147, 2);
  if (int32_t(m_nRangeUnits) != d.GetStat(147) && (d.m_nState & 0x40000)) RefreshVision(d.GetStat(147));
  // Stat 37 is left out because the code above sets it to 0 whenever stat 36 is not 18. One effect
  // is enough, hence the break.
  for (int32_t id : {36, 38, 39, 40, 41, 42})
    if (d.GetStat(id) < 1) {
      AddEffect(vortan::creature_detail::NewOpcodeEffect(*this, 13, 0, 4), 1, true, true);
      break;
    }
  if (IsPartyMember() && (d.m_nState & 0x2000) && m_liveTypeAI.m_EnemyAlly < 31) {
    m_liveTypeAI.m_EnemyAlly = 2;
    d.m_nState &= ~0x2000u;
  }
  if (IsPartyMember() && game != nullptr && game->GetReputation() < -25) d.SetStat(32, d.GetStat(32) + 6);
  ComputeWeaponBonuses();
}
