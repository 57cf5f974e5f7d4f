// The automation mode's creature on show: the shown area's first creature takes an animation, is seen by the party and selected, so its body and circle are drawn.
#include <lua.hpp>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

CGameSprite* FirstLiving(CGameArea& area) {
  for (CObjectIdList* list : {&area.m_layers[0], &area.m_pendingAdd[0]})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(list->GetNext(p));
      if (c != nullptr && c->IsAlive() && c->m_pArea == &area) return c;
    }
  return nullptr;
}

// TestHook_ShowCreature(animation ID[, log]): called each frame, it keeps
// the creature seen (the party's countdown, every vision cell seen) and
// selected; the first call gives it the animation and logs where it
// stands, later calls with `log` log its position.
int ShowCreature(lua_State* L) {
  const auto animationId = uint16_t(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  CGameSprite* c = area != nullptr ? FirstLiving(*area) : nullptr;
  if (c == nullptr) {
    vortan::LogWarn("TestHook_ShowCreature: no creature on the shown area");
    lua_pushinteger(L, -1);
    return 1;
  }
  const int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
  for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
  c->m_bVisible = 1;
  c->m_revealCountdown = 8;
  if (c->m_baseStats.U16(CCreatureFileHeader::kAnimationID) != animationId || c->m_pAnimation == nullptr) {
    c->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, animationId);
    c->ReplaceAnimation();
    // Effect animations keep no ground ellipse of their own.
    if (c->m_pAnimation != nullptr && c->m_pAnimation->GetBoundingRect().right == 0)
      c->m_pAnimation->CalculateEllipseRect();
    const CRect b = c->m_pAnimation != nullptr ? c->m_pAnimation->GetBoundingRect() : CRect();
    vortan::LogInfo("TestHook_ShowCreature: creature %d at (%d, %d), circle %d x %d, move scale %d", c->m_id,
                    c->m_pos.x, c->m_pos.y, b.right, b.bottom, c->GetMoveScale());
  }
  if (!c->m_bSelected) {
    c->m_bSelected = 1;
    c->m_selectionMarker.SetVisible(0);
  }
  c->UpdateMarkers();
  if (lua_toboolean(L, 2)) vortan::LogInfo("TestHook_ShowCreature: creature %d now at (%d, %d)", c->m_id, c->m_pos.x, c->m_pos.y);
  lua_pushinteger(L, c->m_id);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterCreatureDrawTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_ShowCreature", ShowCreature);
}

}  // namespace vortan
