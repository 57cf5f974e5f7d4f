// The blocking waits of transitions and party travel over the session, and the receivers of the travel packets.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "game/TransitionRecords.h"

class CMerGame;
class CMultiplayerSession;
class CNetMessageHandler;

// ISessionWaits over the program's session (the one the game services
// name, looked up at each call). Outside a session every wait answers as
// the host-alone stand-in does. Waits service the session with short
// pauses; the clock is the program's. Moves ('C' 57) that arrive are run
// whenever the waits look at the session, so that a machine's own members
// stand where their machine put them before the sync signal counts. The
// sender of every packet is the player slot it arrived in, never a field
// of the packet.
class CTransportSessionWaits : public ISessionWaits {
 public:
  int32_t CountPlayersInUse() override;
  bool AnswerOneResourceRequest() override;
  void AnswerResourceRequests() override;
  void StoreProgress() override;
  bool AllPlayersSynced() override;
  void DropSilentPlayers() override;
  void SendSync(char a, char b) override;
  bool HostReleased() override;
  // The sync points of the handler's ring: one poll each.
  bool PlayersSignalled(char kind, char step) override;
  void CheckPlayersReplied(char kind, char step) override;
  // The host's packet of that pair waits in its queue (taken).
  bool HostSent(char kind, char subtype) override;
  void ServiceBlockingRequests() override;
  // A host's session lasts while it is active; a client's while its host
  // is there.
  bool SessionLasts() override;
  void Pump() override;
  uint64_t Now() override;
  void ShowCountdown(int32_t seconds) override;
  void HideCountdown() override;
  void RemovePlayer(int32_t player) override;
  void Broadcast(char kind, char subtype, const std::vector<uint8_t>& payload) override;
  void PostSpriteUpdate(int32_t creatureId) override;

  // Whether another player than this machine's is in the session.
  bool PeerPresent() const;
  // Dropped or removed players: no longer waited for.
  std::set<int32_t> m_dropped;
  // How long a client keeps its arrival signal ('S' '3') back; set only by
  // the automation mode's hook, so that a scene shows the host's countdown
  // on the client's progress screen. 0 in a real run.
  uint32_t m_nArrivalHoldMs = 0;

 private:
  void RunMoves();
  void Drop(int32_t player, const char* why);
  // Every other player in use.
  std::vector<int32_t> Others() const;
};

namespace vortan {
// Answers one waiting 'R' 'D' area request (from any player) with 'R' 'R'
// (u32 type, u8 found, the name) to its sender; false when none waits.
bool AnswerResourceRequest(CMultiplayerSession& session);
// Runs one packet (0xFF, type, subtype, payload) of the waits from a player
// slot: the host answers 'R' 'D'; sync signals and progress records
// outside a wait are stale and dropped. False when the packet was not one
// of these. The handler's transition and travel receivers keep an answer
// that arrives as "X n" or "x n", a grant given as "granted X n" or
// "granted x n" (see TakeSessionTravelEvents).
bool RunTravelPacket(CMerGame& game, CMultiplayerSession& session, int32_t slot, std::span<const uint8_t> packet);
// Installs the travel packets' receivers in the handler (the frame's
// dispatch then runs them; the handler's transition and travel receivers
// are installed again) and the waits over the session; Uninstall removes
// both, those of the handler too (the kept answers go as well).
void InstallSessionTravel(CNetMessageHandler& handler);
void UninstallSessionTravel(CNetMessageHandler& handler);
// Runs the travel packets waiting in the session's queues now (the
// transition and travel pairs through the handler's dispatch), then moves
// the kept answers and grants into `answers`.
void DispatchSessionPackets(CMerGame& game, CMultiplayerSession& session, std::vector<std::string>& answers);
// The kept answers and grants, oldest first (at most 64 are kept).
std::vector<std::string> TakeSessionTravelEvents();
void KeepSessionTravelEvent(std::string event);
}  // namespace vortan
