// Small look-ups the effect bodies share: the rules in use, the game, effects given to creatures.
#pragma once

#include <cstdint>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"

namespace vortan::detail {

// The game's rules, else the last rules object built; null without either.
inline const CGameRules* EffectRules() {
  if (const CMerGame* game = GetGame()) return &game->m_rules;
  return GetActiveRules();
}

// The game's options, or the defaults without a game.
inline const CGameOptions& EffectOptions() {
  static const CGameOptions defaults;
  const CMerGame* game = GetGame();
  return game != nullptr ? game->m_options : defaults;
}

// A new effect of the opcode from a fresh record with its points, source
// and creator; null only for an opcode without a class.
CActiveEffect* MakeEffect(uint16_t opcode, uint32_t param1, uint32_t param2, uint32_t timing, uint32_t duration,
                          const CPoint& sourcePoint, int32_t sourceId, const CPoint& targetPoint, int32_t creatorId);

// A damage type (the high half of a damage effect's second parameter): the
// target's resistance statistic, the index into the source's damage-bonus
// percentages, the text colour, its row of the damage-type table, and the
// death kind at 0 hit points (kindBelow when the hit points fall below
// threshold, else kindElse).
struct DamageTypeInfo {
  uint32_t type;
  int16_t resistStat;
  int8_t bonusIndex;
  uint32_t colour;
  int8_t row;
  int32_t threshold;
  uint32_t kindBelow, kindElse;
};
// Null for a type outside the table.
const DamageTypeInfo* FindDamageType(uint32_t type);

}  // namespace vortan::detail

namespace vortan::detail {

// Removes every effect of the opcode (parameter 2 -1: any) from both of the
// creature's lists, the timed list first unless asked otherwise; each list
// keeps the effect its pass is running.
void RemoveFromBothLists(CGameSprite& creature, uint32_t opcode, int32_t param2 = -1, bool equippedFirst = false);
// Sets the bits in the statistics under rebuild, and in the base state word
// too when `permanent`.
void SetStateBits(CGameSprite& creature, uint32_t bits, bool permanent);
// Clears the bits in the base state word and the statistics under rebuild.
void ClearStateBits(CGameSprite& creature, uint32_t bits);
// Turns a visual state (0..9) on for every machine, unless its flag is set
// already and the creature has not asked for its states again; whether a
// message went out.
bool SendVisualStateOn(CGameSprite& creature, uint8_t state);
// The creature-type test of the hold (109) and the slaying (55): parameter
// 2 picks EA, General, Race, class, Specific, Gender, Alignment (with its
// nibble rules) or the kit words, parameter 1 = 0 matching any value; other
// parameter-2 values answer `otherKinds`.
bool MatchesCreatureType(const CActiveEffect& effect, const CGameSprite& creature, bool otherKinds);

// True while the effect's body runs inside a list pass (CEffectList.cpp):
// such an effect must not be deleted under it.
bool IsEffectRunning(const CActiveEffect* effect);
// Changes at the start and the end of every list pass: what a pass learned
// about the lists holds no longer once the serial moved.
uint64_t ListPassSerial();

// The creature of a creature file, registered and named after it; null
// when the file does not load or the creature cannot be registered
// (EffectFamiliar.cpp).
CGameSprite* BuildCreatureFromFile(const CResRef& name);

}  // namespace vortan::detail
