// The party's automation-only hooks: a walkable area of up to six members, walls on it, mouse events and group moves handed to it, and the members' queues, places and path requests.
#include "game/PartyTestHooks.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/NetMessages.h"

namespace {

struct PartyArea {
  CGameArea* area = nullptr;
  int slot = -1;
  uint8_t previousVisible = 0;
  int count = 0;
  int32_t ids[6] = {-1, -1, -1, -1, -1, -1};
};

PartyArea* g_party = nullptr;

// Path requests of the party's members since the first group move, logged
// as they are made (the program keeps the count to its end).
std::map<int32_t, int>* g_pathRequests = nullptr;

void CountPathRequest(int32_t requester, const CPoint& goal) {
  CMerGame* game = vortan::GetGame();
  if (g_pathRequests == nullptr || game == nullptr || game->GetCharacterSlot(requester) < 0) return;
  ++(*g_pathRequests)[requester];
  vortan::LogInfo("Party path request: %d to (%d, %d)", requester, goal.x, goal.y);
}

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

constexpr uint16_t kWalkingMonster = 0x7F61;

int BuildPartyArea(lua_State* L) {
  const auto w = static_cast<int32_t>(luaL_optinteger(L, 1, 640));
  const auto h = static_cast<int32_t>(luaL_optinteger(L, 2, 480));
  const int members = static_cast<int>(std::clamp<lua_Integer>(luaL_optinteger(L, 3, 2), 1, 6));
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
  g_party->count = members;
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
  for (int i = 0; i < members; ++i) {
    auto* c = new CGameSprite;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    if (id == -1) {
      delete c;
      continue;
    }
    c->m_id = id;
    vortan::GiveLivingAttributes(*c);
    c->m_dwSchedule = 0xFFFFFFFF;  // there at every hour: its AI update runs
    // The demo's walking monster, so an ordered member walks (a creature
    // without an animation has no move scale and stands).
    c->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, kWalkingMonster);
    c->ReplaceAnimation();
    c->AddToArea(&area, {w / 4 + 40 * i, h - 60}, 0, 0);
    vortan::CreatureOrders().SetSelected(*c, false);
    game->AddCharacterToParty(id, -1);
    g_party->ids[i] = id;
  }
  area.SortObjectsByY();
  // The world screen takes the pointer and hands it to the visible area.
  if (vortan::GetAppHost().ActiveScreenKind() != vortan::ScreenKind::World)
    vortan::ScreenHooks(vortan::CurrentGameServices()).SelectWorldScreen();
  std::string ids;
  for (int i = 0; i < members; ++i)
    ids.append(i == 0 ? "" : (i + 1 == members ? " and " : ", ")).append(std::to_string(g_party->ids[i]));
  const CGameSprite* first = vortan::ResolveCreature(g_party->ids[0]);
  vortan::LogInfo("Party area: %dx%d, members %s, move scale %d", w, h, ids.c_str(),
                  first != nullptr ? first->GetMoveScale() : 0);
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
  for (int i = 0; i < g_party->count; ++i) {
    const int32_t id = g_party->ids[i];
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
  for (int i = 0; i < g_party->count; ++i)
    if (CGameSprite* c = vortan::ResolveCreature(g_party->ids[i])) text += (i ? " |" : "") + QueueText(*c);
  lua_pushstring(L, text.c_str());
  return 1;
}

// The border cells of the search-map rectangle (x0, y0)-(x1, y1) of the
// shown area become wall (terrain 0).
int WallPartyRing(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return 0;
  const auto x0 = int32_t(luaL_checkinteger(L, 1)), y0 = int32_t(luaL_checkinteger(L, 2));
  const auto x1 = int32_t(luaL_checkinteger(L, 3)), y1 = int32_t(luaL_checkinteger(L, 4));
  CAreaSearchMap& map = area->m_searchMap;
  for (int32_t cy = std::max(0, y0); cy <= std::min(y1, map.m_nHeight - 1); ++cy)
    for (int32_t cx = std::max(0, x0); cx <= std::min(x1, map.m_nWidth - 1); ++cx)
      if (cx == x0 || cx == x1 || cy == y0 || cy == y1) map.SetTerrainValue(cx, cy, 0);
  return 0;
}

// The whole party selected and ordered to the point in the game's
// formation; from the first one on, the members' path requests are counted.
int PartyGroupMove(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  const auto x = int32_t(luaL_checkinteger(L, 1)), y = int32_t(luaL_checkinteger(L, 2));
  if (g_pathRequests == nullptr) {
    g_pathRequests = new std::map<int32_t, int>;  // read until the program ends
    vortan::SetPathRequestObserver(CountPathRequest);
  }
  game->SelectAll(false);
  game->m_selectionGroup.GroupMove(x, y, false, int16_t(game->m_nCurrentFormation), -1, -1);
  return 0;
}

// "Party walk: id(x,y) action A(n1,n2) paths P queue Q; ...": each
// member's place, current action, path requests so far and queued actions,
// in portrait order.
int LogPartyWalk(lua_State*) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  std::string line;
  for (int i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
    if (c == nullptr) continue;
    const int paths = g_pathRequests != nullptr && g_pathRequests->count(c->m_id) ? g_pathRequests->at(c->m_id) : 0;
    line.append(line.empty() ? "" : "; ").append(std::to_string(c->m_id)).append("(").append(std::to_string(c->m_pos.x));
    line.append(",").append(std::to_string(c->m_pos.y)).append(") action ").append(std::to_string(c->m_curAction.m_id));
    line.append("(").append(std::to_string(c->m_curAction.m_number1)).append(",");
    line.append(std::to_string(c->m_curAction.m_number2)).append(") paths ").append(std::to_string(paths));
    line.append(" queue").append(QueueText(*c));
    // A member whose turn came in the step that ran the order walks already.
    if (c->m_curAction.m_id == 23)
      line.append(" current 23(").append(std::to_string(c->m_curAction.m_point.x)).append(",").append(
          std::to_string(c->m_curAction.m_point.y)).append(")");
  }
  vortan::LogInfo("Party walk: %s", line.c_str());
  return 0;
}

// The subtypes of the messages waiting in the application's queue, in
// order ("0 0 27").
int QueuedMessages(lua_State* L) {
  std::string text;
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue)
    for (const auto& m : q->m_queued) text.append(text.empty() ? "" : " ").append(std::to_string(m->GetSubtype()));
  lua_pushstring(L, text.c_str());
  return 1;
}

// Where the party creatures stand: "x,y x,y".
int PartyPositions(lua_State* L) {
  std::string text;
  if (g_party != nullptr)
    for (int i = 0; i < g_party->count; ++i)
      if (CGameSprite* c = vortan::ResolveCreature(g_party->ids[i]))
        text.append(text.empty() ? "" : " ").append(std::to_string(c->m_pos.x)).append(",").append(
            std::to_string(c->m_pos.y));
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
  lua_register(L, "TestHook_WallPartyRing", WallPartyRing);
  lua_register(L, "TestHook_PartyGroupMove", PartyGroupMove);
  lua_register(L, "TestHook_LogPartyWalk", LogPartyWalk);
  lua_register(L, "TestHook_QueuedMessages", QueuedMessages);
  lua_register(L, "TestHook_PartyPositions", PartyPositions);
}

}  // namespace vortan
