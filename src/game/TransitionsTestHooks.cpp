// Automation-only hooks of a two-program test session: hosting or joining over the session on loopback, a travel world, requests and logs.
#include "game/TransitionsTestHooks.h"

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace {

constexpr int32_t kHostPlayer = 1, kClientPlayer = 2;
constexpr int32_t kMaxMembers = 6;
constexpr int32_t kRegionRemoteId = 201;
constexpr int32_t kDoorRemoteId = 202;
constexpr int32_t kCreatureFileType = 1009;

struct TestSession {
  bool host = false;
  bool joined = false;  // the session is formed (client: its player made)
  int32_t timeout = CNetMessageHandler::kDefaultClientTimeout;
  std::vector<std::string> answers;
};

TestSession* g_session = nullptr;
int32_t g_members[kMaxMembers] = {-1, -1, -1, -1, -1, -1};
// Three members (two of the host's, one of the client's) unless the world
// is built for six players, one member each.
int32_t g_memberCount = 3;
int32_t g_region = -1;
int32_t g_door = -1;

// The session ready: the automation's settings and the log line the
// test reads.
void SessionFormed(const vortan::GameServices& s) {
  g_session->joined = true;
  s.handler->m_nClientTimeout = g_session->timeout;
  // Every slot counts as just heard from: the silence check starts now.
  for (uint64_t& heard : s.handler->m_lastHeard) heard = vortan::ClockMilliseconds();
  if (CMerGame* game = vortan::GetGame()) game->m_sessionSettings.m_defaultPermissions.Set(1, true);
  vortan::LogInfo("Test session: %s, player %d, time-out %d s", g_session->host ? "host" : "client",
                  s.session->m_nLocalPlayerId, g_session->timeout);
}

// Starts hosting (on the port) or joining (the host at 127.0.0.1:port, or
// at the address given fifth) through the program's own session: the test
// runs its programs in network namespaces of their own, so nothing else is
// reached. The fourth argument names this machine's player ("Host" or
// "Client" when absent).
int StartTestSession(lua_State* L) {
  const std::string role = luaL_checkstring(L, 1);
  const auto port = static_cast<int32_t>(luaL_checkinteger(L, 2));
  const auto timeout = static_cast<int32_t>(luaL_optinteger(L, 3, CNetMessageHandler::kDefaultClientTimeout));
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool host = role == "host";
  if (g_session != nullptr || s.session == nullptr || s.handler == nullptr || (!host && role != "client") ||
      port < 1 || port > 65535) {
    vortan::LogWarn("Test session: cannot start as %s", role.c_str());
    lua_pushboolean(L, 0);
    return 1;
  }
  CMultiplayerSession& session = *s.session;
  session.EnumerateProviders();
  if (!session.SelectProvider(0)) {
    vortan::LogWarn("Test session: no network provider");
    lua_pushboolean(L, 0);
    return 1;
  }
  session.m_sLocalPlayerName = lua_gettop(L) >= 4 && !lua_isnil(L, 4) ? luaL_checkstring(L, 4) : (host ? "Host" : "Client");
  const std::string address = lua_gettop(L) >= 5 && !lua_isnil(L, 5) ? luaL_checkstring(L, 5) : "127.0.0.1";
  bool started = false;
  if (host) {
    session.m_nHostPort = port;
    session.m_sSessionName = "Travel";
    session.m_bNameKnown = 1;
    int32_t result = 0;
    started = session.Join(true) && session.HostSession();
    session.m_bCreatePlayerWanted = 1;
    started = started && session.CreateLocalPlayer(result);
  } else {
    const int32_t entry = 1 + vortan::sessions::Length();
    vortan::sessions::NewEntry(entry);
    vortan::sessions::SetString(entry, "name", address + ":" + std::to_string(port));
    vortan::sessions::SetString(entry, "password", "");
    session.SelectSession(entry, "");
    started = session.Join(false);
  }
  if (!started) {
    vortan::LogWarn("Test session: the %s could not start", role.c_str());
    lua_pushboolean(L, 0);
    return 1;
  }
  g_session = new TestSession;
  g_session->host = host;
  g_session->timeout = timeout;
  if (host) SessionFormed(s);
  lua_pushboolean(L, 1);
  return 1;
}

// A client's join, one step a frame: connected, then its player made.
void ContinueJoin(const vortan::GameServices& s) {
  CMultiplayerSession& session = *s.session;
  if (!session.m_bSessionActive) {
    int32_t error = 0;
    if (!session.ConnectSession(error) && error != CMultiplayerSession::kConnectPending)
      vortan::LogWarn("Test session: connecting failed (%d)", error);
    return;
  }
  if (session.GetHostPlayerName().empty()) return;  // the player list is on its way
  session.m_bCreatePlayerWanted = 1;
  int32_t result = 0;
  if (session.CreateLocalPlayer(result)) SessionFormed(s);
}

int BuildTravelWorld(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  int slot = -1;
  for (int i = 0; i < CMerGame::kLoadedAreas && slot < 0; ++i)
    if (game->m_gameAreas[i] == nullptr) slot = i;
  if (slot < 0) {
    vortan::LogWarn("Travel world: no free area slot");
    return 0;
  }
  auto* area = new CGameArea(static_cast<uint8_t>(slot));
  area->m_resRef = "TRAVEL";
  area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;  // never written on departure
  area->SetAreaSize(640, 480);
  for (int32_t cy = 0; cy < area->m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < area->m_searchMap.m_nWidth; ++cx) area->m_searchMap.SetTerrainValue(cx, cy, 1);
  // The party's searches keep to explored ground, which they find through
  // the search map's area: the whole area is explored.
  area->m_searchMap.m_pArea = area;
  area->m_visionMap.ExploreAll();
  area->CreateOverlayRenderers();
  area->m_bAreaLoaded = 1;
  game->m_gameAreas[slot] = area;
  game->SetVisibleAreaIndex(static_cast<uint8_t>(slot));
  // With a file prefix the members come from the creature files PREFIX1..3
  // (with their animations, so the screen shows them; six members take
  // them twice); else they are bare. A third argument of 6 gives each of six
  // players (IDs 1..6) one member.
  const char* prefix = lua_gettop(L) >= 1 && !lua_isnil(L, 1) ? luaL_checkstring(L, 1) : nullptr;
  g_memberCount = lua_gettop(L) >= 3 && luaL_checkinteger(L, 3) == kMaxMembers ? kMaxMembers : 3;
  for (int32_t i = 0; i < g_memberCount; ++i) {
    CGameSprite* c = nullptr;
    int32_t id = -1;
    if (prefix != nullptr) {
      const CResRef name((std::string(prefix) + std::to_string(i % 3 + 1)).c_str());
      CResourceHolder<kCreatureFileType> holder;
      holder.SetResRef(name);
      const uint8_t* image = holder.GetData();
      if (image == nullptr) {
        vortan::LogWarn("Travel world: no creature file %s", name.ToString().GetString());
        continue;
      }
      c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, 0, 0, 0, true,
                          name.ToString().GetString());
      id = c->m_id;
      if (id == -1 || vortan::ResolveObject(id) != c) {
        delete c;
        continue;
      }
    } else {
      c = new CGameSprite;
      CObjectRegistry::Add(id, c);
      if (id == -1) {
        delete c;
        continue;
      }
      c->m_id = id;
      vortan::GiveLivingAttributes(*c);
    }
    c->m_bGlobal = 1;  // a party member lives on when it leaves an area
    const int32_t owner = g_memberCount == kMaxMembers ? i + 1 : i < 2 ? kHostPlayer : kClientPlayer;
    c->m_remotePlayerId = owner;
    c->m_remoteObjectId = 101 + i;
    game->m_remoteObjectMap.Insert(uint32_t(owner), 101 + i, id);
    c->AddToArea(area, {160 + 40 * (i % 3), 420 - 60 * (i / 3)}, 0, 0);
    game->AddCharacterToParty(id, -1);
    game->m_sessionSettings.SetCharacterSlotOwner(i, owner);
    g_members[i] = id;
  }
  auto* region = new CGameTrigger();
  CObjectRegistry::Add(g_region, region);
  if (g_region != -1) {
    region->m_id = g_region;
    region->m_destArea = "AR0100";
    region->m_destEntrance = "Start";
    region->m_remotePlayerId = kHostPlayer;
    region->m_remoteObjectId = kRegionRemoteId;
    game->m_remoteObjectMap.Insert(kHostPlayer, kRegionRemoteId, g_region);
  } else {
    delete region;
  }
  // A played world (second argument true) is a game in progress: the world
  // screen runs its whole update over it and shows its lines in the
  // message box.
  if (lua_gettop(L) >= 2 && lua_toboolean(L, 2)) game->m_bGameLoaded = 1;
  vortan::LogInfo("Travel world: members %d %d %d, region %d%s", g_members[0], g_members[1], g_members[2], g_region,
                  game->m_bGameLoaded != 0 ? ", played" : "");
  if (g_memberCount > 3)
    vortan::LogInfo("Travel world: members %d %d %d of players 4 to 6", g_members[3], g_members[4], g_members[5]);
  return 0;
}

int PumpSession(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (g_session == nullptr || game == nullptr || s.session == nullptr) return 0;
  if (!g_session->joined) {
    ContinueJoin(s);
    if (!g_session->joined) return 0;
    lua_pushstring(L, "joined");
    return 1;
  }
  vortan::DispatchSessionPackets(*game, *s.session, g_session->answers);
  if (g_session->answers.empty()) return 0;
  lua_pushstring(L, g_session->answers.front().c_str());
  g_session->answers.erase(g_session->answers.begin());
  return 1;
}

// A closed door of the host's on the travel area, known to both machines
// by the same pair. It is made as an area file's door is, under the name
// "TRVDOOR" of the door the travel pair's first tile layout has over its
// tile cells (6, 1) and (7, 1): once that layout is shown, the screen
// draws the door's closed or open tiles.
int AddTravelDoor(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || g_door != -1) return 0;
  const CGameSprite* leader = vortan::ResolveCreature(g_members[0]);
  CGameArea* area = leader != nullptr && leader->m_pArea != nullptr ? leader->m_pArea : game->GetVisibleArea();
  if (area == nullptr) {
    vortan::LogWarn("Travel world: no area for the door");
    return 0;
  }
  DoorRecord record;
  const char name[] = "TravelDoor", doorId[] = "TRVDOOR";
  std::memcpy(record.name, name, sizeof name);
  std::memcpy(record.doorId, doorId, sizeof doorId);
  // One outline for both states, the two cells' box: its foot is where the
  // door stands.
  const uint16_t box[4] = {384, 64, 511, 127};
  std::vector<uint8_t> vertices;
  const uint16_t corners[8] = {box[0], box[1], box[2], box[1], box[2], box[3], box[0], box[3]};
  for (const uint16_t v : corners) {
    vertices.push_back(uint8_t(v));
    vertices.push_back(uint8_t(v >> 8));
  }
  record.openCount = record.closedCount = 4;
  std::memcpy(record.openBox, box, sizeof box);
  std::memcpy(record.closedBox, box, sizeof box);
  CGameDoor* door = CGameDoor::Create(area, record, vertices, 4);
  if (door == nullptr) {
    vortan::LogWarn("Travel world: the door could not be made");
    return 0;
  }
  g_door = door->m_id;
  door->m_remotePlayerId = kHostPlayer;
  door->m_remoteObjectId = kDoorRemoteId;
  game->m_remoteObjectMap.Insert(kHostPlayer, kDoorRemoteId, g_door);
  vortan::LogInfo("Travel world: door %d", g_door);
  lua_pushinteger(L, g_door);
  return 1;
}

// Member i opens (or closes) the travel door as a click would.
int ToggleTravelDoor(lua_State* L) {
  auto* door = dynamic_cast<CGameDoor*>(vortan::ResolveObject(g_door));
  const lua_Integer i = luaL_checkinteger(L, 1);
  CGameSprite* c = i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
  if (door == nullptr || c == nullptr) return 0;
  door->SetDoorOpen(c->GetObjectSpec(), 1);
  return 0;
}

int TravelDoorOpen(lua_State* L) {
  const auto* door = dynamic_cast<CGameDoor*>(vortan::ResolveObject(g_door));
  lua_pushboolean(L, door != nullptr && door->IsOpen());
  return 1;
}

// Member i sets a global variable the way a script action does: the
// message sets it here and on the other machines.
int SetMemberGlobal(lua_State* L) {
  const lua_Integer i = luaL_checkinteger(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const lua_Integer value = luaL_checkinteger(L, 3);
  CGameSprite* c = i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
  if (c == nullptr) return 0;
  c->PostMessage(std::make_unique<CNetMessageSetVariable>("GLOBAL", name, int32_t(value), uint8_t(0), c->m_id, c->m_id));
  return 0;
}

// A global's value, or nil when the game has none of that name.
int GlobalValue(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  const CGameVariable* v = game != nullptr ? game->m_variables.FindVariable(luaL_checkstring(L, 1)) : nullptr;
  if (v == nullptr) return 0;
  lua_pushinteger(L, v->m_intValue);
  return 1;
}

// Gives member i an item of that name and count by the give-item message,
// posted here and run where the member is controlled.
int GiveMemberItem(lua_State* L) {
  const lua_Integer i = luaL_checkinteger(L, 1);
  CGameSprite* c = i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
  if (c == nullptr) return 0;
  CNetItemRecord item;
  const CResRef name(luaL_checkstring(L, 2));
  name.CopyTo(item.name);
  item.usage[0] = static_cast<uint16_t>(luaL_optinteger(L, 3, 1));
  c->PostMessage(std::make_unique<CNetMessageGiveItem>(item, CResRef(), -1, c->m_id));
  return 0;
}

// The count of member i's items of that name in this machine's copy of it.
int MemberItemCount(lua_State* L) {
  const lua_Integer i = luaL_checkinteger(L, 1);
  CGameSprite* c = i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
  lua_pushinteger(L, c != nullptr ? c->CountItems(CResRef(luaL_checkstring(L, 2))) : 0);
  return 1;
}

// Member i speaks a talk-table text with its sound: by the text line
// every machine shows and sounds (owner 0), or by the string with sound,
// shown and sounded where the member is controlled (owner 1). The name is
// the first portrait's member's.
int SayMemberText(lua_State* L) {
  const lua_Integer i = luaL_checkinteger(L, 1);
  const uint32_t strref = uint32_t(luaL_checkinteger(L, 2));
  const bool byOwner = luaL_optinteger(L, 3, 0) != 0;
  CGameSprite* c = i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
  if (c == nullptr) return 0;
  constexpr uint32_t kSpeaker = uint32_t(-2), kName = 0xD7C8A0, kText = 0xBED7D7;
  if (byOwner)
    c->PostMessage(std::make_unique<CNetMessageDisplayStringSound>(kSpeaker, strref, kName, kText, c->m_id));
  else
    c->PostMessage(std::make_unique<CNetMessageDisplayTextRef>(kSpeaker, strref, kName, kText, c->m_id, c->m_id));
  return 0;
}

// Takes one item of that name out of a store through the game's store
// code, as a purchase does (on a client: the host holds the store open
// for the change, then releases it).
int TakeStoreItem(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  std::unique_ptr<CItemInstance> taken(
      game->TakeItemFromStore(CResRef(luaL_checkstring(L, 1)), CResRef(luaL_checkstring(L, 2))));
  lua_pushboolean(L, taken != nullptr);
  return 1;
}

// The stock of an item in a store as this machine's game reads it.
int StoreItemCount(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  lua_pushinteger(L, game != nullptr ? game->CountItemInStore(CResRef(luaL_checkstring(L, 1)),
                                                              CResRef(luaL_checkstring(L, 2)), 0)
                                     : 0);
  return 1;
}

// Writes the store's image as this machine holds it now (after a visit,
// the image the store screen wrote back) to a file; true when written.
int WriteStoreImage(lua_State* L) {
  CResource* resource = dimmFindResource(CResRef(luaL_checkstring(L, 1)), CStoreData::kResourceType, false);
  const uint8_t* data = resource != nullptr ? resource->GetData() : nullptr;
  bool written = false;
  if (data != nullptr) {
    if (FILE* f = std::fopen(luaL_checkstring(L, 2), "wb")) {
      written = std::fwrite(data, 1, resource->m_size, f) == resource->m_size;
      written = std::fclose(f) == 0 && written;
    }
  }
  lua_pushboolean(L, written ? 1 : 0);
  return 1;
}

// Sends a request to the host.
void SendToHost(char kind, const std::vector<uint8_t>& payload) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive) return;
  session->SendMessage(session->GetHostPlayerName(), 0, uint8_t(kind), 'R', payload.data(), uint32_t(payload.size()));
}

// This machine stops answering travel packets (a client gone silent).
int StopTravelReceivers(lua_State*) {
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) vortan::UninstallSessionTravel(*handler);
  return 0;
}

CGameSprite* Member(lua_State* L, int arg) {
  const auto i = static_cast<int32_t>(luaL_checkinteger(L, arg));
  return i >= 0 && i < g_memberCount ? vortan::ResolveCreature(g_members[i]) : nullptr;
}

// The member's transition request as its travel makes it: a fresh request
// through the handler (the host's answer arrives with the packets).
int RequestTransition(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  if (g_session == nullptr || c == nullptr || handler == nullptr) return 0;
  handler->ResetAreaTransitionRequest();
  const uint8_t answer = handler->RequestAreaTransition(
      c->m_id, static_cast<int32_t>(luaL_checkinteger(L, 3)), static_cast<int32_t>(luaL_checkinteger(L, 4)),
      static_cast<uint16_t>(luaL_optinteger(L, 5, 0)), luaL_checkstring(L, 2), "");
  lua_pushinteger(L, answer);
  return 1;
}

int RequestPartyTravel(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  if (g_session == nullptr || c == nullptr) return 0;
  CTravelRecord r{uint32_t(c->m_remotePlayerId), uint32_t(c->m_remoteObjectId), kHostPlayer, kRegionRemoteId,
                  "AR0100"};
  SendToHost('x', vortan::BuildTravelRecord(r));
  return 0;
}

int TransitionToArea(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  CMerGame* game = vortan::GetGame();
  if (c == nullptr || game == nullptr) return 0;
  game->TransitionToArea(c->m_id, static_cast<int32_t>(luaL_checkinteger(L, 3)),
                         static_cast<int32_t>(luaL_checkinteger(L, 4)), static_cast<uint16_t>(luaL_optinteger(L, 5, 0)),
                         CString(luaL_checkstring(L, 2)), CString(""));
  vortan::LogInfo("Test session: transition of member done");
  return 0;
}

// The member's place in its area.
int PlaceMember(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  if (c == nullptr || c->m_pArea == nullptr) return 0;
  CGameArea* area = c->m_pArea;
  const CPoint to(static_cast<int32_t>(luaL_checkinteger(L, 2)), static_cast<int32_t>(luaL_checkinteger(L, 3)));
  const int32_t keep = c->m_bStopOnRemove;
  c->m_bStopOnRemove = 0;
  c->RemoveFromArea();
  c->m_bStopOnRemove = keep;
  c->AddToArea(area, to, 0, 0);
  return 0;
}

// The travel region goes under member 0 (once) with the given flags (and,
// optionally, another destination area and entrance), the selection is
// emptied, and member 0 runs the party's travel through it (action 93) as
// its dispatcher does; -> the action's status.
int TravelThroughRegion(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* leader = vortan::ResolveCreature(g_members[0]);
  auto* region = dynamic_cast<CGameTrigger*>(vortan::ResolveObject(g_region));
  if (game == nullptr || leader == nullptr || leader->m_pArea == nullptr || region == nullptr) return 0;
  region->m_triggerFlags = static_cast<uint32_t>(luaL_checkinteger(L, 1));
  if (lua_gettop(L) >= 3) {
    region->m_destArea = luaL_checkstring(L, 2);
    region->m_destEntrance = CString(luaL_checkstring(L, 3));
  }
  region->m_triggerType = CGameTrigger::kTravel;
  if (region->m_pArea == nullptr) {
    const CPoint at = leader->m_pos;
    region->m_bounds = CRect(at.x - 24, at.y - 24, at.x + 24, at.y + 24);
    region->AddToArea(leader->m_pArea, at, 0, 1);
  }
  game->UnselectAll();
  leader->SetCurrentAction(CScriptAction(93, CScriptObjectSpec::ANYONE, g_region, 0, 0));
  const uint16_t status = leader->DispatchAction();
  vortan::LogInfo("Travel test: action 93 answered %u", status);
  lua_pushinteger(L, status);
  return 1;
}

// The party walks into the leader's area's own travel region of that
// name (its members set down about its point, 20 pixels apart, each sent
// to the region) and the
// leader runs the party's travel through it (action 93); -> the action's
// status, nothing when the area has no such region.
int UseAreaRegion(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* leader = vortan::ResolveCreature(g_members[0]);
  if (game == nullptr || leader == nullptr || leader->m_pArea == nullptr) return 0;
  const char* name = luaL_checkstring(L, 1);
  CGameArea* area = leader->m_pArea;
  CGameTrigger* region = nullptr;
  for (POSITION pos = area->m_layers[1].GetHeadPosition(); pos != nullptr && region == nullptr;) {
    auto* t = dynamic_cast<CGameTrigger*>(vortan::ResolveObject(area->m_layers[1].GetNext(pos)));
    if (t != nullptr && t->m_triggerType == CGameTrigger::kTravel &&
        strncasecmp(reinterpret_cast<const char*>(t->m_name), name, sizeof(t->m_name)) == 0)
      region = t;
  }
  if (region == nullptr) {
    vortan::LogWarn("Travel test: %s has no travel region %s", area->m_resRef.ToString().GetString(), name);
    return 0;
  }
  for (int32_t i = 0; i < g_memberCount; ++i) {
    CGameSprite* c = vortan::ResolveCreature(g_members[i]);
    if (c == nullptr || c->m_pArea != area) continue;
    const int32_t keep = c->m_bStopOnRemove;
    c->m_bStopOnRemove = 0;
    c->RemoveFromArea();
    c->m_bStopOnRemove = keep;
    c->AddToArea(area, {region->m_pos.x - 20 + 20 * i, region->m_pos.y}, 0, 0);
    c->m_nTravelRegion = region->m_id;  // sent there, as a click on the region sends the selection
  }
  game->UnselectAll();
  leader->SetCurrentAction(CScriptAction(93, CScriptObjectSpec::ANYONE, region->m_id, 0, 0));
  const uint16_t status = leader->DispatchAction();
  vortan::LogInfo("Travel test: region %s of %s answered %u", name, area->m_resRef.ToString().GetString(), status);
  lua_pushinteger(L, status);
  return 1;
}

int LogTravellers(lua_State*) {
  for (int32_t i = 0; i < g_memberCount; ++i) {
    const CGameSprite* c = vortan::ResolveCreature(g_members[i]);
    if (c == nullptr) continue;
    vortan::LogInfo("Traveller %d: %s (%d, %d) facing %d", i,
                    c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-", c->m_pos.x, c->m_pos.y,
                    c->m_nDirection);
  }
  // The visible area's view: its position and the size the game centres in.
  const CMerGame* game = vortan::GetGame();
  CGameArea* visible = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (visible != nullptr && visible->m_pViewport != nullptr) {
    int32_t vx = 0, vy = 0;
    visible->m_pViewport->GetViewPosition(vx, vy);
    CRect r = visible->m_pViewport->GetViewportRect();
    if (const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
      if (const CRect w = world->GetViewRect(); w.right > w.left && w.bottom > w.top) r = w;
    vortan::LogInfo("Travel view: %s at (%d, %d), %d x %d", visible->m_resRef.ToString().GetString(), vx, vy,
                    r.right - r.left, r.bottom - r.top);
  }
  return 0;
}


// Member i walks to the point, as a move order makes it: out of the idle
// pose, its path asked of the search.
int WalkMember(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  if (c == nullptr || c->m_pArea == nullptr) return 0;
  const CPoint goal(static_cast<int32_t>(luaL_checkinteger(L, 2)), static_cast<int32_t>(luaL_checkinteger(L, 3)));
  c->m_nIdleCounter = 0;
  if (c->m_nSequence == 6) c->SetSequence(7);
  c->RequestPathTo(goal, false);
  vortan::LogInfo("Walk test: member from cell (%d, %d) to cell (%d, %d)", c->CurrentCell().x, c->CurrentCell().y,
                  goal.x / 16, goal.y / 12);
  return 0;
}

// Member i dies as a death effect (opcode 13) handed to it kills it.
int KillMember(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  CActiveEffect* e = c != nullptr ? vortan::NewEffect(13) : nullptr;
  if (e == nullptr) return 0;
  e->m_timing = CActiveEffect::kTimingPermanent;
  e->m_target = 1;
  c->PostMessage(std::make_unique<CNetMessageAddEffect>(c->m_id, std::unique_ptr<CActiveEffect>(e), uint8_t(0)));
  return 0;
}

// Where member i stands and how it is, under the tag, stamped with the
// system's monotonic clock in milliseconds (the same for every process of
// the machine, so that two programs' lines can be laid side by side);
// -> its cell x and y, whether it walks (or waits for its path) and
// whether it lives.
int LogWalker(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  const char* tag = luaL_checkstring(L, 2);
  if (c == nullptr) return 0;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  const CPoint cell = c->CurrentCell();
  vortan::LogInfo("Walker %s at %lld: cell (%d, %d), point (%d, %d), sequence %d, hit points %d, %s, %s", tag,
                  static_cast<long long>(now), cell.x, cell.y, c->m_pos.x, c->m_pos.y, c->m_nSequence,
                  int32_t(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))),
                  c->IsAlive() ? "alive" : "dead", c->m_pPath != nullptr ? "walking" : "standing");
  lua_pushinteger(L, cell.x);
  lua_pushinteger(L, cell.y);
  lua_pushboolean(L, c->m_pPath != nullptr || c->m_pSearchRequest != nullptr);
  lua_pushboolean(L, c->IsAlive());
  return 4;
}

// The bytes of game messages of one subtype this machine has received.
int ReceivedGameBytes(lua_State* L) {
  const int subtype = int(luaL_checkinteger(L, 1));
  const vortan::GameServices s = vortan::CurrentGameServices();
  lua_pushinteger(L, s.queue != nullptr && subtype >= 0 && subtype < 256
                         ? lua_Integer(s.queue->m_receivedGameBytes[subtype]) : 0);
  return 1;
}

// This machine, a client, keeps its arrival signal back for that many
// milliseconds from now on.
int HoldArrival(lua_State* L) {
  auto* waits = dynamic_cast<CTransportSessionWaits*>(&vortan::SessionWaits());
  if (waits != nullptr) waits->m_nArrivalHoldMs = static_cast<uint32_t>(luaL_checkinteger(L, 1));
  lua_pushboolean(L, waits != nullptr);
  return 1;
}

// Whether the session holds a player of that name (the host learns so of
// a joining client).
int HasPlayer(lua_State* L) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  lua_pushboolean(L, session != nullptr && session->m_bSessionActive &&
                         session->FindPlayerByName(luaL_checkstring(L, 1)) >= 0);
  return 1;
}


// The members' area all seen and the members in sight, as the party's
// own sight makes them on a loaded area (the travel world has no vision
// of its own): the screen draws them.
int RevealMembers(lua_State*) {
  for (int32_t i = 0; i < g_memberCount; ++i) {
    CGameSprite* c = vortan::ResolveCreature(g_members[i]);
    if (c == nullptr || c->m_pArea == nullptr) continue;
    CAreaVisionMap& vision = c->m_pArea->m_visionMap;
    for (int32_t cell = 0; cell < vision.GetCellCount(); ++cell) vision.SetCell(cell, CAreaVisionMap::kExplored | 1);
    c->m_bVisible = 1;
    c->m_revealCountdown = 8;
  }
  return 0;
}

// The number of players the session holds, and this machine's player ID.
int SessionPlayers(lua_State* L) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  int32_t count = 0;
  if (session != nullptr && session->m_bSessionActive)
    for (int32_t slot = 0; slot < CNetMessageHandler::kSlots; ++slot)
      if (session->GetPlayerId(slot) != 0) ++count;
  lua_pushinteger(L, count);
  lua_pushinteger(L, session != nullptr ? session->m_nLocalPlayerId : 0);
  return 2;
}

// The name of member i's area ("-" when it stands in none).
int MemberArea(lua_State* L) {
  CGameSprite* c = Member(L, 1);
  if (c == nullptr) return 0;
  lua_pushstring(L, c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-");
  return 1;
}

// The monotonic clock in milliseconds, the one the session's message and
// sync-point lines carry.
int SteadyMilliseconds(lua_State* L) {
  lua_pushinteger(L, lua_Integer(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count()));
  return 1;
}

}  // namespace

namespace vortan {

void RegisterTransitionTestHooks(lua_State* L) {
  lua_register(L, "TestHook_StartTestSession", StartTestSession);
  lua_register(L, "TestHook_BuildTravelWorld", BuildTravelWorld);
  lua_register(L, "TestHook_PumpSession", PumpSession);
  lua_register(L, "TestHook_StopTravelReceivers", StopTravelReceivers);
  lua_register(L, "TestHook_RequestTransition", RequestTransition);
  lua_register(L, "TestHook_RequestPartyTravel", RequestPartyTravel);
  lua_register(L, "TestHook_TransitionToArea", TransitionToArea);
  lua_register(L, "TestHook_HoldArrival", HoldArrival);
  lua_register(L, "TestHook_LogTravellers", LogTravellers);
  lua_register(L, "TestHook_PlaceMember", PlaceMember);
  lua_register(L, "TestHook_TravelThroughRegion", TravelThroughRegion);
  lua_register(L, "TestHook_UseAreaRegion", UseAreaRegion);
  lua_register(L, "TestHook_WalkMember", WalkMember);
  lua_register(L, "TestHook_KillMember", KillMember);
  lua_register(L, "TestHook_LogWalker", LogWalker);
  lua_register(L, "TestHook_HasPlayer", HasPlayer);
  lua_register(L, "TestHook_ReceivedGameBytes", ReceivedGameBytes);
  lua_register(L, "TestHook_RevealMembers", RevealMembers);
  lua_register(L, "TestHook_AddTravelDoor", AddTravelDoor);
  lua_register(L, "TestHook_ToggleTravelDoor", ToggleTravelDoor);
  lua_register(L, "TestHook_TravelDoorOpen", TravelDoorOpen);
  lua_register(L, "TestHook_SetMemberGlobal", SetMemberGlobal);
  lua_register(L, "TestHook_GlobalValue", GlobalValue);
  lua_register(L, "TestHook_GiveMemberItem", GiveMemberItem);
  lua_register(L, "TestHook_MemberItemCount", MemberItemCount);
  lua_register(L, "TestHook_TakeStoreItem", TakeStoreItem);
  lua_register(L, "TestHook_StoreItemCount", StoreItemCount);
  lua_register(L, "TestHook_WriteStoreImage", WriteStoreImage);
  lua_register(L, "TestHook_SayMemberText", SayMemberText);
  lua_register(L, "TestHook_SessionPlayers", SessionPlayers);
  lua_register(L, "TestHook_MemberArea", MemberArea);
  lua_register(L, "TestHook_SteadyMilliseconds", SteadyMilliseconds);
}

}  // namespace vortan
