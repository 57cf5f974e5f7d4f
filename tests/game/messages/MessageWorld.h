// A small world for game-message tests: the game object, registered objects with fixed network pairs, the generator's payloads.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "area/objects/AreaObject.h"
#include "game/MerGame.h"
#include "net/messages/NetMessage.h"
#include "game/ObjectRegistrySeam.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The pairs the generator names its objects by (vgen/netmessages.py).
inline constexpr uint32_t kTargetOwner = 2;
inline constexpr int32_t kTargetRemote = 0x00110022;
inline constexpr uint32_t kSecondOwner = 3;
inline constexpr int32_t kSecondRemote = 0x00330044;

// The payloads of one generator command by case name, written once per
// process.
inline const std::map<std::string, Bytes>& GeneratedPayloads(const std::string& command = "net-messages") {
  static std::map<std::string, std::map<std::string, Bytes>> all;
  auto found = all.find(command);
  if (found != all.end()) return found->second;
  std::map<std::string, Bytes>& cases = all[command];
  TempDir dir;
  if (RunFixtureGen({command, dir.str()}) == 0) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::optional<Bytes> b = ReadFile(e.path());
      if (b) cases[e.path().stem().string()] = *b;
    }
  }
  return cases;
}

inline Bytes Payload(const std::string& name, const std::string& command = "net-messages") {
  const auto& c = GeneratedPayloads(command);
  auto it = c.find(name);
  EXPECT_NE(it, c.end()) << "no generated case " << name;
  return it == c.end() ? Bytes{} : it->second;
}

// What a message writes.
inline Bytes Marshalled(const CNetMessage& m) {
  std::vector<uint8_t> out;
  m.Marshal(out);
  return out;
}

// The whole packet of a payload: 0xFF, 'C', the subtype, then the payload.
inline Bytes Packet(uint8_t subtype, const Bytes& payload) {
  Bytes p{0xFF, 'C', subtype};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// The game object and the objects a test registers: each takes a fixed
// network pair (known to the remote-object map) or keeps the single-player
// one. Everything is unregistered and the registry reset at the end.
struct MessageWorld {
  MessageWorld() { CObjectRegistry::ResetStatics(); }
  ~MessageWorld() {
    for (auto& o : objects) CObjectRegistry::Remove(o->m_id);
    objects.clear();
    CObjectRegistry::ResetStatics();
  }
  template <typename T = CAreaObject, typename... A>
  T* Add(uint32_t owner, int32_t remote, A&&... args) {
    auto o = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = o.get();
    AddOwned(std::move(o), owner, remote);
    return raw;
  }
  void AddOwned(std::unique_ptr<CAreaObject> o, uint32_t owner, int32_t remote) {
    int32_t id = -1;
    CObjectRegistry::Add(id, o.get());
    o->m_id = id;
    o->m_remotePlayerId = int32_t(owner);
    o->m_remoteObjectId = remote;
    game.m_remoteObjectMap.Insert(owner, remote, id);
    objects.push_back(std::move(o));
  }
  CMerGame game;
  std::vector<std::unique_ptr<CAreaObject>> objects;
};

}  // namespace vortan::testing
