// The session packets' test world: three players of a session, one of them this machine, on a loaded area "AR0100".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/SharedHelpers.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "SessionPlayers.h"

namespace vortan::testing {

using Bytes = std::vector<uint8_t>;

// Ana (player 1, the host, slot 0), Bo (2, slot 1) and Cy (3, slot 2), seen
// from Ana (host) or Bo (client), on the loaded area "AR0100". One at a
// time: each starts the object registry afresh.
struct PacketWorld {
  CreatureWorld world;
  CMultiplayerSession session;
  CNetMessageHandler handler;
  GameServices services;
  CPlayerProgressTable progress;  // the framework's progress record
  // Objects the test registered; the registry or a receiver may free
  // them first, so only those it still holds go at the end.
  std::vector<std::pair<int32_t, CAreaObject*>> plain;
  CMerGame& game = world.game;
  explicit PacketWorld(bool host) : world() {
    world.b.area->m_resRef = "AR0100";
    JoinTestPlayers(session, host);
    services.session = &session;
    services.handler = &handler;
    services.game = &game;
    services.progress = &progress;
    SetGameServicesForTest(&services);
    game.m_sessionSettings.Reset();
    for (const char* item : {"DAGG01", "POTN01", "MISC07"}) RegisterTestItem(item);
  }
  ~PacketWorld() {
    handler.m_bApplyingRemoteObjects = 1;
    for (const auto& [id, o] : plain)
      if (ResolveObject(id) == o && CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete o;
    handler.m_bApplyingRemoteObjects = 0;
    SetGameServicesForTest(nullptr);
  }
  PacketWorld(const PacketWorld&) = delete;
  PacketWorld& operator=(const PacketWorld&) = delete;

  // A registered object in no area under the pair (owner, remote).
  int32_t Plain(int32_t owner, int32_t remote) {
    auto* o = new CAreaObject(0x41);
    int32_t id = -1;
    handler.m_bApplyingRemoteObjects = 1;
    CObjectRegistry::Add(id, o);
    handler.m_bApplyingRemoteObjects = 0;
    plain.emplace_back(id, o);
    o->m_id = id;
    o->m_remotePlayerId = owner;
    o->m_remoteObjectId = remote;
    game.m_remoteObjectMap.Insert(uint32_t(owner), remote, id);
    return id;
  }
  std::vector<Bytes> Out(int32_t slot) {
    std::vector<Bytes> out;
    for (const auto& p : session.Queue(slot).m_outgoing) out.push_back(p.m_bytes);
    return out;
  }
  bool NothingSent() { return Out(0).empty() && Out(1).empty() && Out(2).empty(); }
  void ClearOut() {
    for (int32_t s = 0; s < 6; ++s) session.Queue(s).m_outgoing.clear();
  }
  bool Receive(int32_t slot, const Bytes& p) { return handler.Dispatch(slot, p.data(), p.size()); }
  int32_t Local(uint32_t owner, int32_t remote) const {
    int32_t local = -1;
    return game.m_remoteObjectMap.Find(owner, remote, local) ? local : -1;
  }
};

}  // namespace vortan::testing
