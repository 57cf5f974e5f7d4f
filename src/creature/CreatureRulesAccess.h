// Private helpers of the creature core's rule look-ups: the rules in use, table cells as numbers, game time.
#pragma once

#include <cstdint>

#include "effects/CActiveEffect.h"
#include "framework/core/Geometry.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"

namespace vortan::creature_detail {

// The game's rules, else the last rules object built; null without either.
inline const CGameRules* Rules() {
  if (const CMerGame* game = GetGame()) return &game->m_rules;
  return GetActiveRules();
}
// A cell of a rules table as a number; a missing table or cell gives the
// table's default (0 without rules).
inline int32_t Cell(RuleTable table, int32_t column, int32_t row) {
  const CGameRules* rules = Rules();
  return rules != nullptr ? rules->Table(table).GetIntAt(CPoint(column, row)) : 0;
}
inline uint32_t GameTime() {
  const CMerGame* game = GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}
// The game's interaction modes in which cutscene-like rules hold.
inline bool InCutsceneLikeMode() {
  const CMerGame* game = GetGame();
  if (game == nullptr) return false;
  int32_t m = game->m_nInteractionMode;
  return m == 0x1016E || m == 0x182 || m == 0x502 || m == 0x3016E;
}

// A new effect of the opcode from and to the creature at its position
// (target self, timing 1), owned by the caller.
template <typename Creature>
CActiveEffect* NewOpcodeEffect(const Creature& c, uint32_t opcode, uint32_t param1, uint32_t param2) {
  CActiveEffect* e = vortan::NewEffect(uint16_t(opcode));
  e->m_param1 = param1;
  e->m_param2 = param2;
  e->m_target = 1;
  e->m_timing = 1;
  e->m_sourceId = e->m_creatorId = c.m_id;
  e->m_sourcePoint = e->m_targetPoint = c.m_pos;
  return e;
}

}  // namespace vortan::creature_detail
