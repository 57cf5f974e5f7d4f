// Automation-only hook of a two-program dialog: a creature of the host's that both machines know.
#include "game/SessionDialogTestHooks.h"

#include <lua.hpp>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Gives Lua test scripts a function that loads a creature file and puts the creature into the area
// of party member 0 under a fixed player and remote id.
constexpr int32_t kHostPlayer = 1;
constexpr int32_t kTalkerRemoteId = 203;
constexpr int32_t kCreatureFileType = 1009;

int AddSessionTalker(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  // A missing or wrongly typed argument raises a Lua error here, before anything is created.
  const CResRef name(luaL_checkstring(L, 1));
  const int32_t x = int32_t(luaL_checkinteger(L, 2)), y = int32_t(luaL_checkinteger(L, 3));
  CGameSprite* leader = game != nullptr ? vortan::ResolveCreature(game->GetCharacterSlotId(0)) : nullptr;
  if (leader == nullptr || leader->m_pArea == nullptr) {
    vortan::LogWarn("Session talker: no party member 0 in an area");
    // No result is pushed, so the script reads nil.
    return 0;
  }
  CResourceHolder<kCreatureFileType> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    vortan::LogWarn("Session talker: no creature file %s", name.ToString().GetString());
    return 0;
  }
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, 0, 0, 0, true,
                            name.ToString().GetString());
  // The object is kept only if its id leads back to it in the registry.
  if (c->m_id == -1 || vortan::ResolveObject(c->m_id) != c) {
    delete c;
    return 0;
  }
  // These fields and the map entry below must hold the same pair: ReplicatedStateDigest leaves out
  // an object whose own pair differs from its entry.
  c->m_remotePlayerId = kHostPlayer;
  c->m_remoteObjectId = kTalkerRemoteId;
  game->m_remoteObjectMap.Insert(kHostPlayer, kTalkerRemoteId, c->m_id);
  c->AddToArea(leader->m_pArea, {x, y}, 0, 0);
  vortan::LogInfo("Session talker: %d from %s", c->m_id, name.ToString().GetString());
  lua_pushinteger(L, c->m_id);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterSessionDialogTestHooks(lua_State* L) {
  lua_register(L, "TestHook_AddSessionTalker", AddSessionTalker);
}

}  // namespace vortan
