// The records of the area-transition and party-travel packets, and the session's side of their blocking waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Clock.h"

// 'X' packets: one creature moves to another area.
struct CTransitionRecord {
  uint32_t owner = 0;     // player ID of the creature's owner
  uint32_t remoteId = 0;  // the creature's ID on its owner's machine
  uint32_t x = 0, y = 0;  // entry point, area pixels
  uint16_t facing = 0;
  std::string entrance;   // at most 255 bytes
  std::string area;       // at most 255 bytes
};

// 'x' packets: the party follows a leader through a travel region.
struct CTravelRecord {
  uint32_t leaderOwner = 0, leaderRemoteId = 0;
  uint32_t regionOwner = 0, regionRemoteId = 0;
  std::string destination;  // carried along, not used for the travel
};

namespace vortan {
std::vector<uint8_t> BuildTransitionRecord(const CTransitionRecord& r);
// None for a record of another size, a name with a zero byte, or one cut short.
std::optional<CTransitionRecord> ParseTransitionRecord(std::span<const uint8_t> payload);
std::vector<uint8_t> BuildTravelRecord(const CTravelRecord& r);
std::optional<CTravelRecord> ParseTravelRecord(std::span<const uint8_t> payload);
}  // namespace vortan

// What a transition or a party travel asks of the session while it blocks:
// the players in use, the sync signals and the pump. The stand-in is a
// session of the host alone: every wait ends as soon as it is tested.
class ISessionWaits {
 public:
  virtual ~ISessionWaits() = default;
  // Player slots 0..5 in use (their player ID not 0).
  virtual int32_t CountPlayersInUse() { return 1; }
  // Answers one waiting area-file request; false when none waits.
  virtual bool AnswerOneResourceRequest() { return false; }
  virtual void AnswerResourceRequests() {}
  // Stores waiting progress records.
  virtual void StoreProgress() {}
  // Every player in use has sent ('S', '3').
  virtual bool AllPlayersSynced() { return true; }
  // Drops the players that have not signalled.
  virtual void DropSilentPlayers() {}
  virtual void SendSync(char a, char b) { sent.push_back(std::string(1, a) + b); }
  // The host's ('C', '4') arrived (clients).
  virtual bool HostReleased() { return true; }
  virtual bool SessionLasts() { return true; }
  virtual void Pump() {}
  // Milliseconds since an arbitrary start.
  virtual uint64_t Now() { return vortan::ClockMilliseconds(); }
  // The progress screen's countdown: shown with the seconds, then hidden.
  virtual void ShowCountdown(int32_t seconds) { countdowns.push_back(seconds); }
  virtual void HideCountdown() { ++countdownsHidden; }
  // Removes a player from the session (the lagging ones of a party travel).
  virtual void RemovePlayer(int32_t player) { removed.push_back(player); }
  // Messages of the transport: 'X' 'A' and 'x' 'A' broadcasts.
  virtual void Broadcast(char kind, char subtype, const std::vector<uint8_t>& payload) {
    (void)payload;
    sent.push_back(std::string(1, kind) + subtype);
  }
  // A creature this machine placed during the wait: its snapshot ('C' 57)
  // tells the others, which run it at once while they wait.
  virtual void PostSpriteUpdate(int32_t creatureId) { updates.push_back(creatureId); }
  std::vector<int32_t> updates;
  // A save's wait (host): every player in use has confirmed (kind, step),
  // here ('S', '1'); the players that have not are asked again (the first
  // silent one is dropped); the other machines' blocking requests are
  // answered meanwhile.
  virtual bool PlayersSignalled(char kind, char step) {
    (void)kind, (void)step;
    return true;
  }
  virtual void CheckPlayersReplied(char kind, char step) { replyChecks.push_back(std::string(1, kind) + step); }
  // A client: the host's packet (kind, subtype) has arrived since the
  // last ask (the text screens' go-ahead ('t', 'c')).
  virtual bool HostSent(char kind, char subtype) {
    (void)kind, (void)subtype;
    return true;
  }
  virtual void ServiceBlockingRequests() {}
  std::vector<std::string> replyChecks;
  std::vector<std::string> sent;
  std::vector<int32_t> countdowns;
  int32_t countdownsHidden = 0;
  std::vector<int32_t> removed;
};

namespace vortan {
ISessionWaits& SessionWaits();
void SetSessionWaits(ISessionWaits* waits);  // null: the host-alone stand-in
}  // namespace vortan
