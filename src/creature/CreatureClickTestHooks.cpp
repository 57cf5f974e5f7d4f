// The automation mode's party under the pointer: ordered moves become walks until the creature actions run them, and the party's selection, places and voices are reported.
#include <lua.hpp>

#include <string>

#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// The last move (action 23) queued or current on each creature of the shown
// area becomes the creature's own path request, and its actions are spent:
// the move-to-point handler is not there yet.
int FollowMoveOrders(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  int walks = 0;
  if (area != nullptr) {
    for (POSITION p = area->m_layers[0].GetHeadPosition(); p != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(area->m_layers[0].GetNext(p));
      if (c == nullptr || c->m_pArea != area) continue;
      const CScriptAction* move = c->m_curAction.m_id == 23 ? &c->m_curAction : nullptr;
      for (const CScriptAction* a : c->m_actionQueue)
        if (a->m_id == 23) move = a;
      if (move == nullptr) continue;
      const CPoint goal = move->m_point;
      vortan::CreatureOrders().ClearActions(*c);
      // As the move action would on becoming current: the idle pose ends.
      c->m_nIdleCounter = 0;
      if (c->m_nSequence == 6) c->SetSequence(7);
      c->RequestPathTo(goal, false);
      vortan::LogInfo("TestHook_FollowMoveOrders: creature %d walks to (%d, %d)", c->m_id, goal.x, goal.y);
      ++walks;
    }
  }
  lua_pushinteger(L, walks);
  return 1;
}

// "N selected; id(x,y) voice NAME|-; ..." over the party in portrait order.
int PartyVoiceState(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  std::string text;
  if (game != nullptr) {
    text = std::to_string(game->m_selectionGroup.GetCount()) + " selected";
    for (int i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
      CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
      if (c == nullptr) continue;
      const bool speaking = c->m_voiceSound.IsPlaying();
      text += "; " + std::to_string(c->m_id) + "(" + std::to_string(c->m_pos.x) + "," + std::to_string(c->m_pos.y) +
              ") voice " + (speaking ? std::string(static_cast<const char*>(c->m_voiceSound.GetResRef().ToString())) : std::string("-"));
    }
  }
  lua_pushstring(L, text.c_str());
  return 1;
}

}  // namespace

namespace vortan {

void RegisterCreatureClickTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_FollowMoveOrders", FollowMoveOrders);
  lua_register(L, "TestHook_PartyVoiceState", PartyVoiceState);
}

}  // namespace vortan
