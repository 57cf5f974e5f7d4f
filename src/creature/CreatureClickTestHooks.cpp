// The automation mode's party under the pointer: the party's selection, places and voices are reported.
#include <lua.hpp>

#include <string>

#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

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
  lua_register(L, "TestHook_PartyVoiceState", PartyVoiceState);
}

}  // namespace vortan
