// The party's automation-only hooks: a walkable two-member area, mouse events handed to it and the members' queues.
#include "game/PartyTestHooks.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace {

struct PartyArea {
  CGameArea* area = nullptr;
  int slot = -1;
  uint8_t previousVisible = 0;
  int32_t ids[2] = {-1, -1};
};

PartyArea* g_party = nullptr;

void RemoveFirstKept(CMerGame* game, int32_t id) {
  if (POSITION pos = game->m_keptCreatures.Find(reinterpret_cast<void*>(static_cast<intptr_t>(id))))
    game->m_keptCreatures.RemoveAt(pos);
}

void Release() {
  CMerGame* game = vortan::GetGame();
  if (g_party == nullptr) return;
  if (game != nullptr) {
    game->UnselectAll();
    for (int32_t id : g_party->ids) {
      bool overflow = false;
      if (id != -1) game->RemoveFromParty(id, overflow, 0);
      RemoveFirstKept(game, id);
    }
  }
  for (int32_t id : g_party->ids) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    c->m_bDeleteOnRemove = 0;
    c->RemoveFromArea();
    CObjectRegistry::Remove(id);
    delete c;
  }
  if (game != nullptr && g_party->slot >= 0) {
    game->m_gameAreas[g_party->slot] = nullptr;
    game->SetVisibleAreaIndex(g_party->previousVisible);
  }
  delete g_party->area;
  delete g_party;
  g_party = nullptr;
}

int BuildPartyArea(lua_State* L) {
  const auto w = static_cast<int32_t>(luaL_optinteger(L, 1, 640));
  const auto h = static_cast<int32_t>(luaL_optinteger(L, 2, 480));
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  Release();
  int slot = -1;
  for (int i = 0; i < CMerGame::kLoadedAreas && slot < 0; ++i)
    if (game->m_gameAreas[i] == nullptr) slot = i;
  if (slot < 0) {
    vortan::LogInfo("Party area: no free area slot");
    return 0;
  }
  g_party = new PartyArea;
  g_party->slot = slot;
  g_party->previousVisible = game->m_nVisibleArea;
  g_party->area = new CGameArea(static_cast<uint8_t>(slot));
  CGameArea& area = *g_party->area;
  area.m_resRef = "PARTYAR";
  area.SetAreaSize(w, h);
  for (int32_t cy = 0; cy < area.m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < area.m_searchMap.m_nWidth; ++cx) area.m_searchMap.SetTerrainValue(cx, cy, 1);
  for (int32_t i = 0; i < area.m_visionMap.m_nWidth * area.m_visionMap.m_nHeight; ++i)
    area.m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
  area.CreateOverlayRenderers();
  area.m_bAreaLoaded = 1;
  area.m_nFullscreenOverride = 0;
  game->m_gameAreas[slot] = &area;
  game->SetVisibleAreaIndex(static_cast<uint8_t>(slot));
  game->m_worldTimer.m_active = 1;
  for (int i = 0; i < 2; ++i) {
    auto* c = new CGameSprite;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    if (id == -1) {
      delete c;
      continue;
    }
    c->m_id = id;
    c->AddToArea(&area, {w / 4 + 40 * i, h - 60}, 0, 0);
    vortan::CreatureOrders().SetSelected(*c, false);
    game->AddCharacterToParty(id, -1);
    g_party->ids[i] = id;
  }
  area.SortObjectsByY();
  // The world screen takes the pointer and hands it to the visible area.
  if (vortan::GetAppHost().ActiveScreenKind() != vortan::ScreenKind::World)
    vortan::ScreenHooks(vortan::CurrentGameServices()).SelectWorldScreen();
  vortan::LogInfo("Party area: %dx%d, members %d and %d", w, h, g_party->ids[0], g_party->ids[1]);
  return 0;
}

int AreaMouse(lua_State* L) {
  if (g_party == nullptr) return 0;
  const std::string kind = luaL_checkstring(L, 1);
  const CPoint p{static_cast<int32_t>(luaL_checkinteger(L, 2)), static_cast<int32_t>(luaL_checkinteger(L, 3))};
  CGameArea& a = *g_party->area;
  if (kind == "down") a.OnLeftButtonDown(p);
  else if (kind == "move") a.OnMouseMove(p);
  else if (kind == "up") a.OnLeftButtonUp(p);
  else if (kind == "double") a.CenterViewOnPoint(p);
  else if (kind == "rdown") a.OnRightButtonDown(p);
  else if (kind == "rup") a.OnRightButtonUp(p);
  return 0;
}

std::string QueueText(const CGameSprite& c) {
  std::string line;
  for (const CScriptAction* queued : c.m_actionQueue) {
    const CScriptAction& a = *queued;
    // Appended piece by piece: GCC 12 sees an overlap (-Wrestrict) in
    // "literal" + std::string that cannot happen.
    line.append(" ").append(std::to_string(a.m_id));
    if (a.m_id == 23)
      line.append("(").append(std::to_string(a.m_point.x)).append(",").append(std::to_string(a.m_point.y)).append(")");
  }
  return line;
}

int LogPartyQueues(lua_State*) {
  if (g_party == nullptr) return 0;
  CMerGame* game = vortan::GetGame();
  for (int32_t id : g_party->ids) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    vortan::LogInfo("Party queue %d selected %d:%s", id, game && game->m_selectionGroup.IsMember(id) ? 1 : 0,
                    QueueText(*c).c_str());
  }
  return 0;
}

// "N selected; queue | queue": the selection count and each member's queue.
int PartyState(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (g_party == nullptr || game == nullptr) {
    lua_pushstring(L, "");
    return 1;
  }
  std::string text = std::to_string(game->m_selectionGroup.GetCount()) + " selected;";
  for (int i = 0; i < 2; ++i)
    if (CGameSprite* c = vortan::ResolveCreature(g_party->ids[i])) text += (i ? " |" : "") + QueueText(*c);
  lua_pushstring(L, text.c_str());
  return 1;
}

int ReleasePartyArea(lua_State*) {
  Release();
  return 0;
}

}  // namespace

namespace vortan {

void RegisterPartyTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_BuildPartyArea", BuildPartyArea);
  lua_register(L, "TestHook_AreaMouse", AreaMouse);
  lua_register(L, "TestHook_LogPartyQueues", LogPartyQueues);
  lua_register(L, "TestHook_PartyState", PartyState);
  lua_register(L, "TestHook_ReleasePartyArea", ReleasePartyArea);
}

}  // namespace vortan
