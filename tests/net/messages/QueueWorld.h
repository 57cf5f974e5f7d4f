// The message queue's test world: a session that records what is sent, counted messages, registered objects by owner.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "area/objects/AreaObject.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace vortan::testing {

// Players of the recording session, by slot: the host "one" (ID 1), this
// machine "two" (ID 2, a client unless a test makes it the host), "three"
// (ID 3) and "five" (ID 5). Player 4 has left.
inline constexpr int32_t kHost = 1, kLocal = 2, kThird = 3, kFifth = 5, kGone = 4;

struct SentPacket {
  std::string name;
  uint32_t flags = 0;
  uint8_t kind = 0, subtype = 0;
  std::vector<uint8_t> payload;
  bool ok = false;
};

// A session of four players that records every send. A send addressed to
// this machine's own player fails, as the real session's does.
class RecordingSession : public CMultiplayerSession {
 public:
  RecordingSession() {
    players = {{kHost, "one"}, {kLocal, "two"}, {kThird, "three"}, {kFifth, "five"}};
    m_bSessionActive = 1;
    m_nLocalPlayerId = kLocal;
    m_nHostPlayerId = kHost;
  }
  int32_t FindPlayerSlot(int32_t id, bool) const override {
    if (id == 0) return -1;
    for (size_t i = 0; i < players.size(); ++i)
      if (players[i].first == id) return int32_t(i);
    return -1;
  }
  std::string GetPlayerName(int32_t slot) const override {
    return slot >= 0 && size_t(slot) < players.size() ? players[size_t(slot)].second : std::string();
  }
  int32_t GetPlayerId(int32_t slot) const override {
    return slot >= 0 && size_t(slot) < players.size() ? players[size_t(slot)].first : 0;
  }
  int32_t GetHostPlayerId() const override { return FindPlayerSlot(m_nHostPlayerId, false) >= 0 ? m_nHostPlayerId : 0; }
  bool SendMessage(const std::string& name, uint32_t flags, uint8_t kind, uint8_t subtype, const uint8_t* payload,
                   uint32_t size) override {
    SentPacket p{name, flags, kind, subtype, std::vector<uint8_t>(payload, payload + size), true};
    p.ok = name != GetPlayerName(FindPlayerSlot(m_nLocalPlayerId, false));
    sent.push_back(p);
    return p.ok;
  }
  bool HasMessage() override { return !inbox.empty(); }
  bool ReceiveMessage(std::vector<uint8_t>& packet, int32_t& senderSlot) override {
    if (inbox.empty()) return false;
    packet = std::move(inbox.front().first);
    senderSlot = inbox.front().second;
    inbox.pop_front();
    return true;
  }
  // Makes this machine the host, or takes the host slot away.
  void LocalHosts() {
    m_bHosting = 1;
    m_nHostPlayerId = kLocal;
  }
  void NoHost() { m_nHostPlayerId = 0; }

  std::vector<std::pair<int32_t, std::string>> players;
  std::vector<SentPacket> sent;
  std::deque<std::pair<std::vector<uint8_t>, int32_t>> inbox;
};

// How often messages were made, freed and run, per message serial, so that
// a test sees each freed exactly once.
struct MessageCounts {
  int made = 0;
  std::map<int, int> freed, runs;
  bool AllFreedOnce() const {
    if (int(freed.size()) != made) return false;
    for (const auto& [serial, n] : freed)
      if (n != 1) return false;
    return true;
  }
};
inline MessageCounts& Counts() {
  static MessageCounts c;
  return c;
}

// A message of any category whose payload is three bytes (none when it
// gives up), counted as it is made, run and freed. Its run may post a
// follow-up to the queue.
class CountedMessage : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 99;
  CountedMessage(int32_t category, int32_t target, bool givesUp = false)
      : CNetMessage(target, target), m_category(category), m_bGivesUp(givesUp), m_serial(Counts().made++) {}
  ~CountedMessage() override { ++Counts().freed[m_serial]; }
  int32_t GetCategory() const override { return m_category; }
  uint8_t GetKind() const override { return 'C'; }
  uint8_t GetSubtype() const override { return kSubtype; }
  void Marshal(std::vector<uint8_t>& payload) const override {
    payload.clear();
    if (!m_bGivesUp) payload = {7, 8, 9};
  }
  void Run() override {
    ++Counts().runs[m_serial];
    order.push_back(m_serial);
    if (m_pPostTo != nullptr && m_postCategory != 0)
      m_pPostTo->Add(std::make_unique<CountedMessage>(m_postCategory, m_targetId));
  }
  int serial() const { return m_serial; }

  static inline std::vector<int> order;  // serials in the order they ran
  CNetMessageQueue* m_pPostTo = nullptr;
  int32_t m_postCategory = 0;

 private:
  int32_t m_category;
  bool m_bGivesUp;
  int m_serial;
};

// The services a queue test installs: the recording session, the game
// object and the queue; registered objects by owner, all taken out again.
class QueueWorld {
 public:
  QueueWorld() {
    CObjectRegistry::ResetStatics();
    Counts() = MessageCounts{};
    CountedMessage::order.clear();
    GameServices s;
    s.session = &session;
    s.game = &game;
    s.queue = &queue;
    SetGameServicesForTest(&s);
  }
  ~QueueWorld() {
    queue.DeleteAll();
    for (auto& o : objects) CObjectRegistry::Remove(o->m_id);
    objects.clear();
    SetGameServicesForTest(nullptr);
    CObjectRegistry::ResetStatics();
  }
  // A registered object owned by that player; its ID.
  template <typename T = CAreaObject, typename... A>
  T* Object(int32_t owner, A&&... args) {
    auto o = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = o.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, raw);
    raw->m_id = id;
    raw->m_remotePlayerId = owner;
    raw->m_remoteObjectId = 0x100 + int32_t(objects.size());
    game.m_remoteObjectMap.Insert(uint32_t(owner), raw->m_remoteObjectId, id);
    objects.push_back(std::move(o));
    return raw;
  }

  RecordingSession session;
  CMerGame game;
  CNetMessageQueue queue;
  std::vector<std::unique_ptr<CAreaObject>> objects;
};

}  // namespace vortan::testing
