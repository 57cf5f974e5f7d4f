// The one message queue: routes every posted game message and applies the received ones.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "net/messages/NetMessage.h"

// Delivery categories (CNetMessage::GetCategory).
enum : int32_t {
  MSG_DELIVER_TO_OWNER = 1,                // applied where the target is controlled
  MSG_DELIVER_OWNER_BROADCAST = 2,         // the controller broadcasts; the poster applies it
  MSG_DELIVER_OWNER_BROADCAST_REMOTE = 3,  // as 2, the poster does not apply it
  MSG_DELIVER_BROADCAST = 4,               // always broadcast, applied here
  MSG_DELIVER_BROADCAST_REMOTE = 5,        // always broadcast, never applied here
  MSG_DELIVER_LOCAL = 6,                   // applied here, never sent
};

// Every change of shared state is posted here. By its category a message is
// queued to run here, sent to the machine that controls its target,
// broadcast, or both; the queue owns it from Add on and deletes it on every
// path. Queued messages run at the next DispatchIncoming, never inside Add;
// then the dispatch rebuilds and applies the game messages other players
// sent. Outside a session every message stays on this machine.
//
// The session, the game object and the object registry are reached through
// vortan::CurrentGameServices() and CObjectRegistry at each call.
class CNetMessageQueue {
 public:
  // One dispatch reads at most this many packets; the rest waits for the
  // next step.
  static constexpr int kMaxPacketsPerDispatch = 100000;
  CNetMessageQueue() = default;
  CNetMessageQueue(const CNetMessageQueue&) = delete;
  CNetMessageQueue& operator=(const CNetMessageQueue&) = delete;
  virtual ~CNetMessageQueue() = default;

  // Takes the message and routes it. A non-zero local-only flag keeps it off
  // the network: categories 1, 2, 4 and 6 are queued, 3 and 5 deleted. 1
  // when Add queued or deleted it itself, else the routing step's result.
  virtual int32_t Add(std::unique_ptr<CNetMessage> message, int32_t localOnly = 0);
  // Category 1: 0 when queued, sent or dropped after an empty payload; -1
  // when the target, or a machine to send it to, is missing.
  int32_t RouteToOwner(std::unique_ptr<CNetMessage> message);
  // Categories 2 to 5: broadcasts in a session when forced, or when the
  // target is controlled here and does not hold its broadcasts; then queues
  // the message when `run` is set, else deletes it. Always 0.
  int32_t RouteByOwner(std::unique_ptr<CNetMessage> message, bool run, bool forced);
  // Deletes every queued message without running it (the game world's
  // tear-down: they name objects that are gone).
  void DeleteAll() { m_queued.clear(); }

  // Runs and deletes the queued messages (those queued by a run too, in the
  // same pass), then, in a session, reads every received packet and applies
  // its game message at once.
  virtual void DispatchIncoming();
  // One received packet as the session handed it over, with its sender's
  // slot (-1: this machine's loopback). Game messages only: the session
  // packets of the other letters and chat lines belong to the session
  // packet handler, which this build does not have, so they are dropped.
  void DispatchPacket(std::span<const uint8_t> packet, int32_t senderSlot);
  // Whether a received message may change this machine's world, by the
  // player of the sender's slot. A delivery to the owner runs only where its
  // target is controlled, or on the host once the target's controller has
  // left; an owner broadcast whose target is known is taken only from that
  // target's controller or from the host. Other categories are taken from
  // anybody. Outside a session everything is taken.
  static bool IsAcceptedFrom(const CNetMessage& message, int32_t senderSlot);
  // The player whose received game message runs now; -1 while none does
  // (a message made on this machine). A run that must name an object as
  // its sender knew it looks the pair up in the remote-object map.
  static int32_t RunningSender() { return s_runningSender; }
  // The per-step session upkeep, once per logic step after the framework's
  // own step (net/SessionUpkeep.cpp): the host's answer to a joining
  // player or a multiplayer screen opened from the game, a requested
  // departure, and the end of a session closed under the game.
  void UpdateSessionState();
  void TickStep() { UpdateSessionState(); }
  // The screens the upkeep switches (the application's; null: none).
  class ISessionUpkeepScreens* m_pUpkeepScreens = nullptr;

  std::deque<std::unique_ptr<CNetMessage>> m_queued;  // head runs first
  uint32_t m_nAdded = 0;                              // messages ever added
  // The session settings' from-in-game flag as the upkeep last saw it.
  uint8_t m_bLastFromInGame = 0;
  // Bytes of the game messages received, by subtype: what a session's
  // traffic costs, read by its measurements.
  uint64_t m_receivedGameBytes[256] = {};
  // With "Multiplayer"/"Log Message Times" set, every game message sent
  // or received logs a line with the monotonic clock in milliseconds (the
  // same for every process of a machine) and a 32-bit FNV-1a of the whole
  // packet, which names it on the sender and the receivers alike:
  // "Message sent C/SUB #HASH at MS", "Message received C/SUB #HASH from
  // player P at MS". Latencies are measured from these pairs.
  uint8_t m_bLogMessageTimes = 0;
  void LogMessageTime(bool sent, const uint8_t* packet, size_t size, int32_t player) const;

 private:
  static inline int32_t s_runningSender = -1;
  void Append(std::unique_ptr<CNetMessage> message) { m_queued.push_back(std::move(message)); }
  void RunQueued();
  void DispatchGameMessage(std::span<const uint8_t> packet, int32_t senderSlot);
};

// 1 for a game message (0xFF, 'C') whose subtype is one of those kept for
// the host when their addressee left the session: 0, 1, 5, 8, 12, 18, 27,
// 28, 39, 40, 44, 45, 52, 57, 58. A packet shorter than its header is none.
bool IsFilteredMessageSubtype(const void* packet, int32_t size);
