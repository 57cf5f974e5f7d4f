// The blocking waits of transitions and party travel over a session transport, and the frame's dispatch of its packets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/TransitionRecords.h"

class CMerGame;
class INetTransport;

// ISessionWaits over a transport joining this machine to one other: the
// peer is the one player besides this machine. Waits poll the link with
// short deadlines; the clock is the program's. Moves ('C' 57) that arrive
// are run whenever the waits look at the link, so that a machine's own
// members stand where their machine put them before the sync signal counts.
class CTransportSessionWaits : public ISessionWaits {
 public:
  explicit CTransportSessionWaits(INetTransport& transport) : m_transport(transport) {}

  int32_t CountPlayersInUse() override { return PeerPresent() ? 2 : 1; }
  bool AnswerOneResourceRequest() override;
  void AnswerResourceRequests() override;
  void StoreProgress() override;
  bool AllPlayersSynced() override;
  void DropSilentPlayers() override;
  void SendSync(char a, char b) override;
  bool HostReleased() override;
  bool SessionLasts() override { return PeerPresent(); }
  void Pump() override;
  uint64_t Now() override;
  void ShowCountdown(int32_t seconds) override;
  void RemovePlayer(int32_t player) override;
  void Broadcast(char kind, char subtype, const std::vector<uint8_t>& payload) override;
  void PostSpriteMove(const CSpriteMoveRecord& r) override;

  bool PeerPresent() const;
  bool m_bPeerSynced = false;   // the peer's ('S', '3') of the current wait
  bool m_bPeerDropped = false;  // dropped or removed: no longer waited for

 private:
  void RunMoves();
  void Drop(const char* why);
  INetTransport& m_transport;
};

namespace vortan {
// Runs one received move: only a creature the sender owns, that another
// machine controls and whose area is loaded here is moved. False when it
// was refused or did not apply.
bool RunSpriteMove(CMerGame& game, int32_t sender, std::span<const uint8_t> payload);
// Answers one 'R' 'D' area request with 'R' 'R' (u32 type, u8 found, the
// name); false when none waits.
bool AnswerResourceRequest(INetTransport& transport);
// The frame's dispatch of what arrived: the host grants 'X' 'R' and 'x' 'R'
// (answering 'X' 'r' / 'x' 'r'), a client runs 'X' 'A' and 'x' 'A', both
// run moves; an answer that arrives is logged and added to `answers` as
// "X n" or "x n", a grant given as "granted X n" or "granted x n". Sync signals and progress records outside a wait are
// stale and dropped.
void DispatchSessionPackets(CMerGame& game, INetTransport& transport, std::vector<std::string>& answers);
}  // namespace vortan
