// Class levels, experience shares, caster levels and statistics of a creature's statistics record.
#include "creature/GameSprite.h"

#include <initializer_list>

#include "creature/RulesCreatureSeam.h"
#include "framework/app/Options.h"
#include "game/MerGame.h"

namespace {

// The components of a class byte with the level field each one uses; a
// byte that is no combination has one component, its own.
int Components(uint8_t cls, uint8_t (&parts)[3]) {
  int n = vortan::ClassComponents(cls, parts);
  if (n == 0) {
    parts[0] = cls;
    n = 1;
  }
  return n;
}

// The level field index of a base class within the class byte, -1 for none.
int LevelIndex(uint8_t baseClass, uint8_t cls) {
  uint8_t parts[3];
  int n = Components(cls, parts);
  if (n == 1) return 0;
  for (int i = 0; i < n; ++i)
    if (parts[i] == baseClass) return i;
  return -1;
}

uint16_t FirstLevelOf(const CCreatureStats& stats, uint8_t cls, std::initializer_list<uint8_t> wanted) {
  uint8_t parts[3];
  int n = Components(cls, parts);
  for (int i = 0; i < n; ++i)
    for (uint8_t w : wanted)
      if (parts[i] == w) return stats.GetClassLevel(cls, w);
  return 0;
}

}  // namespace

uint16_t CCreatureStats::GetClassLevel(uint8_t cls, uint8_t baseClass) const {
  switch (LevelIndex(baseClass, cls)) {
    case 0: return m_nLevel1;
    case 1: return m_nLevel2;
    case 2: return m_nLevel3;
    default: return 0;
  }
}

void CCreatureStats::SetClassLevel(uint8_t cls, uint8_t baseClass, uint16_t level) {
  switch (LevelIndex(baseClass, cls)) {
    case 0: m_nLevel1 = level; break;
    case 1: m_nLevel2 = level; break;
    case 2: m_nLevel3 = level; break;
    default: break;
  }
}

uint32_t CCreatureStats::GetClassExperience(uint8_t cls, uint8_t baseClass, uint8_t first, uint8_t second,
                                            const CScriptObjectSpec& identity) const {
  (void)identity;
  if (LevelIndex(baseClass, cls) < 0) return 0;
  if (first != second) return m_nXP;
  uint8_t parts[3];
  return m_nXP / uint32_t(Components(cls, parts));
}

uint16_t CCreatureStats::GetMageLevel(uint8_t cls) const { return FirstLevelOf(*this, cls, {1, 19}); }
uint16_t CCreatureStats::GetPriestLevel(uint8_t cls) const { return FirstLevelOf(*this, cls, {3, 11, 21}); }
uint16_t CCreatureStats::GetWarriorLevel(uint8_t cls) const { return FirstLevelOf(*this, cls, {2, 6, 12, 20}); }
uint16_t CCreatureStats::GetThiefLevel(uint8_t cls) const { return FirstLevelOf(*this, cls, {4, 5, 20}); }

int32_t CCreatureStats::GetStat(uint32_t n) const {
  n &= 0xFFFF;
  return n != 0 && n < uint32_t(kStatCount) ? m_stats[n] : 0;
}

void CCreatureStats::SetStat(uint32_t n, int32_t value) {
  n &= 0xFFFF;
  if (n != 0 && n < uint32_t(kStatCount)) m_stats[n] = value;
}

bool vortan::CharacterRuleServices::MaximumHitPoints() {
  // The game's options record holds what the player chose; without a game
  // object the options store answers.
  if (const CMerGame* game = vortan::GetGame()) return game->m_options.m_bMaximumHP != 0;
  return GetOptionInt("Game Options", "Maximum HP", 0) != 0;
}
