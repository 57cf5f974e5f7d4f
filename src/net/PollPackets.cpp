// The players' polls run by the host: whether a loaded area may be unloaded ('k') and the end of the game ('c').
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "game/AreaUnload.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"
#include "net/SessionUpkeep.h"
#include "net/messages/NetMessageQueue.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;
using vortan::net_local::HostSession;
using vortan::net_local::Client;

// The length travels in one byte, so a name can carry at most 255 bytes.
constexpr size_t kNameMax = 255;

// Writes the length byte and then the name: "AR0100" gives 7 bytes, a 6 and the six letters. A
// name of 300 bytes is cut to 255, so the length byte still matches what follows it.
std::vector<uint8_t> NamePayload(const std::string& name) {
  const size_t n = std::min(name.size(), kNameMax);
  std::vector<uint8_t> p{uint8_t(n)};
  p.insert(p.end(), name.begin(), name.begin() + ptrdiff_t(n));
  return p;
}

// A u8-length area name followed by `tail` bytes, filling the packet
// exactly and holding no NUL.
bool ReadName(const uint8_t* packet, size_t size, size_t tail, std::string& name) {
  // The length byte must be there before it is read; this also turns away a null packet, so
  // callers can run the later checks that read the packet.
  if (packet == nullptr || size < kHeader + 1) return false;
  const size_t n = packet[kHeader];
  // The size must fit exactly: a 6-byte name with a tail of 1 needs kHeader + 8 bytes. This is
  // what lets the callers take packet[size - 1] as their tail byte.
  if (size != kHeader + 1 + n + tail) return false;
  name.assign(reinterpret_cast<const char*>(packet) + kHeader + 1, n);
  // The name is later passed on through c_str(), where a NUL inside would cut it short. On this
  // failure `name` is already filled, so use it only after a true result.
  return name.find('\0') == std::string::npos;
}

// The comparison is made between resource references, not raw text. The pointer still belongs to
// the game's area list, whose entries may be null.
CGameArea* LoadedArea(const CMerGame& game, const std::string& name) {
  const CResRef ref(name.c_str());
  for (CGameArea* a : game.m_gameAreas)
    if (a != nullptr && a->m_resRef == ref) return a;
  return nullptr;
}

// A poll's letters and players as the host records them when it asks.
void RecordAsked(const CMultiplayerSession& s, uint8_t* letters, int32_t* ids) {
  // Another player's slot starts as 'p', which means the poll waits for it; an empty slot and the
  // host's own start as 'e'. The host's own id is recorded too, so readers of `ids` have to skip
  // it themselves.
  for (int32_t slot = 0; slot < CNetMessageHandler::kSlots; ++slot) {
    ids[slot] = s.GetPlayerId(slot);
    letters[slot] = ids[slot] != 0 && ids[slot] != s.m_nLocalPlayerId ? 'p' : 'e';
  }
}

// Compares the recorded ids with the players now in the slots. A player who left (recorded 12, now
// 0) and one who joined (recorded 0, now 15) both count as a change; the slot the host holds now
// is left out.
bool PlayersChanged(const CMultiplayerSession& s, const int32_t* ids) {
  for (int32_t slot = 0; slot < CNetMessageHandler::kSlots; ++slot) {
    if (s.GetPlayerId(slot) == s.m_nLocalPlayerId) continue;
    if (ids[slot] != s.GetPlayerId(slot)) return true;
  }
  return false;
}

// Only 'p' is waited for, so a no settles a slot as much as a yes. With no other players recorded
// the answer is false at once.
bool AnyPending(const CMultiplayerSession& s, const uint8_t* letters, const int32_t* ids) {
  for (int32_t slot = 0; slot < CNetMessageHandler::kSlots; ++slot)
    if (ids[slot] != 0 && ids[slot] != s.m_nLocalPlayerId && letters[slot] == 'p') return true;
  return false;
}

// Stores a reply letter under every slot that recorded the sender.
bool StoreReply(const CMultiplayerSession& s, int32_t slot, uint8_t letter, uint8_t* letters, const int32_t* ids) {
  // A slot out of range gives sender 0, like an empty slot. Empty slots are also recorded as 0, so
  // without the test for 0 in the loop such a reply would be stored under every one of them.
  const int32_t sender = slot >= 0 && slot < CNetMessageHandler::kSlots ? s.GetPlayerId(slot) : 0;
  bool stored = false;
  for (int32_t i = 0; i < CNetMessageHandler::kSlots; ++i) {
    if (sender == 0 || ids[i] != sender) continue;
    letters[i] = letter;
    stored = true;
  }
  return stored;
}

// Reads the packet's type and subtype for the log line, so callers test it last, after the packet
// has been checked for null and size.
bool FromHostLogged(int32_t slot, const uint8_t* packet) {
  if (CNetMessageHandler::FromHost(slot)) return true;
  vortan::LogWarn("poll packet %c %c from slot %d, not the host: dropped", packet[1], packet[2], int(slot));
  return false;
}

}  // namespace

// ---- the area poll ----

void CNetMessageHandler::ResetUnloadPoll() {
  // Clearing the name and the active mark makes OnUnloadPollReply refuse replies that arrive late.
  m_sUnloadPollArea.clear();
  m_bUnloadPollActive = 0;
  m_nUnloadPollDeadline = 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    m_unloadPollReplies[i] = 'e';
    m_unloadPollPlayerIds[i] = 0;
  }
}

// Starts the host's question about one area. The replies come in through OnUnloadPollReply, and
// the caller follows them with IsUnloadPollComplete and IsUnloadPollUnanimous until
// SendUnloadPollResult closes the poll.
bool CNetMessageHandler::StartUnloadPoll(const std::string& area, uint8_t again) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr) return false;
  // Asking again keeps the recorded players and the letters that already came in, so someone who
  // said 'y' still counts; only the deadline is renewed.
  if (again == 0) RecordAsked(*s, m_unloadPollReplies, m_unloadPollPlayerIds);
  m_sUnloadPollArea = area;
  m_bUnloadPollActive = 1;
  m_nUnloadPollDeadline = vortan::ClockMilliseconds() + kPollDeadlineMs;
  m_sent.push_back("unload poll " + area + (again != 0 ? " again" : ""));
  return SendFamilyPacket('k', 's', NamePayload(area), false);
}

bool CNetMessageHandler::IsUnloadPollComplete() const {
  const CMultiplayerSession* s = HostSession();
  if (s == nullptr) return false;
  // A changed set of players ends the wait, because a player who left would stay at 'p' for good.
  // IsUnloadPollUnanimous then answers false, so such a poll ends without agreement.
  if (PlayersChanged(*s, m_unloadPollPlayerIds)) return true;
  return !AnyPending(*s, m_unloadPollReplies, m_unloadPollPlayerIds);
}

// Needs a 'y' from every other recorded player; a 'p' still waiting counts against it just as an
// 'n' does. A host with no other players gets true.
bool CNetMessageHandler::IsUnloadPollUnanimous() const {
  const CMultiplayerSession* s = HostSession();
  if (s == nullptr || PlayersChanged(*s, m_unloadPollPlayerIds)) return false;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const int32_t id = m_unloadPollPlayerIds[slot];
    if (id != 0 && id != s->m_nLocalPlayerId && m_unloadPollReplies[slot] != 'y') return false;
  }
  return true;
}

bool CNetMessageHandler::SendUnloadPollResult(const std::string& area, uint8_t result) {
  // The poll is closed even when this machine no longer hosts. The reset clears m_sUnloadPollArea
  // and `area` is a reference, so callers must pass a string of their own, not that member.
  ResetUnloadPoll();
  if (HostSession() == nullptr) return false;
  std::vector<uint8_t> p = NamePayload(area);
  p.push_back(result);
  m_sent.push_back("unload poll result " + area + " " + std::to_string(result));
  return SendFamilyPacket('k', 'd', p, false);
}

// The reply goes to the host alone, as the last argument asks. Only the value 1 becomes 'y';
// anything else is sent as 'n'.
bool CNetMessageHandler::SendUnloadPollReply(const std::string& area, uint8_t yes) {
  if (!Client()) return false;
  std::vector<uint8_t> p = NamePayload(area);
  p.push_back(yes == 1 ? 'y' : 'n');
  return SendFamilyPacket('k', 'r', p, true);
}

bool CNetMessageHandler::OnUnloadPoll(int32_t slot, const uint8_t* packet, size_t size) {
  std::string name;
  if (!Client() || !ReadName(packet, size, 0, name) || !FromHostLogged(slot, packet)) return false;
  CMerGame* game = vortan::CurrentGameServices().game;
  CGameArea* area = game != nullptr ? LoadedArea(*game, name) : nullptr;
  // An area this machine does not hold is not this machine's to give up:
  // the answer is no, and the area stays wherever it is loaded.
  const bool yes = area != nullptr && vortan::AreaMayBeUnloaded(*game, *area);
  // A yes takes back the mark of an earlier refusal; OnUnloadPollResult sets it again if the poll
  // as a whole fails.
  if (yes) area->m_bUnloadRefused = 0;
  vortan::LogInfo("Polls: may %s be unloaded? %s", name.c_str(), yes ? "yes" : "no");
  SendUnloadPollReply(name, yes ? 1 : 0);
  return true;
}

bool CNetMessageHandler::OnUnloadPollReply(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  std::string name;
  if (s == nullptr || !ReadName(packet, size, 1, name)) return false;
  // Replies for another area or to no running poll change nothing.
  if (m_bUnloadPollActive == 0 || name != m_sUnloadPollArea) return false;
  // The letter is the one byte after the name. It is stored under the sender's recorded id, so a
  // player who joined after the question was asked has no place to store it and the result is
  // false.
  return StoreReply(*s, slot, packet[size - 1], m_unloadPollReplies, m_unloadPollPlayerIds);
}

bool CNetMessageHandler::OnUnloadPollResult(int32_t slot, const uint8_t* packet, size_t size) {
  std::string name;
  if (!Client() || !ReadName(packet, size, 1, name) || !FromHostLogged(slot, packet)) return false;
  const vortan::GameServices g = vortan::CurrentGameServices();
  CGameArea* area = g.game != nullptr ? LoadedArea(*g.game, name) : nullptr;
  // An area not loaded here needs no unloading, yet the packet was valid, so it counts as handled.
  if (area == nullptr) return true;
  // Only 1 unloads the area. Any other result keeps it and marks the refusal.
  if (packet[size - 1] == 1) {
    vortan::LogInfo("Polls: the players let %s go", name.c_str());
    if (g.world != nullptr) g.world->UnloadArea(area);
  } else {
    area->m_bUnloadRefused = 1;
  }
  return true;
}

// ---- the end-of-game poll ----

void CNetMessageHandler::ResetClosePoll() {
  m_bClosePollActive = 0;
  m_nClosePollDeadline = 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    m_closePollReplies[i] = 'e';
    m_closePollPlayerIds[i] = 0;
  }
}

// Unlike the area poll this packet has no payload, and OnClosePoll accepts nothing beyond the bare
// header. A nonzero `again` keeps the letters already received.
bool CNetMessageHandler::StartClosePoll(uint8_t again) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr) return false;
  if (again == 0) RecordAsked(*s, m_closePollReplies, m_closePollPlayerIds);
  m_bClosePollActive = 1;
  m_nClosePollDeadline = vortan::ClockMilliseconds() + kPollDeadlineMs;
  m_sent.push_back("close poll");
  return SendFamilyPacket('c', 's', {}, false);
}

bool CNetMessageHandler::IsClosePollComplete() const {
  const CMultiplayerSession* s = HostSession();
  // No hosted session counts as complete here, unlike in IsUnloadPollComplete: there is nobody
  // left to wait for.
  if (s == nullptr) return true;
  if (PlayersChanged(*s, m_closePollPlayerIds)) return true;
  return !AnyPending(*s, m_closePollReplies, m_closePollPlayerIds);
}

bool CNetMessageHandler::SendClosePollResult(uint8_t result) {
  // The reset comes first, so a reply dispatched after this finds no active poll and is refused.
  ResetClosePoll();
  if (HostSession() == nullptr) return false;
  m_sent.push_back("close poll result " + std::to_string(result));
  return SendFamilyPacket('c', 'd', {result}, false);
}

bool CNetMessageHandler::SendClosePollReply(uint8_t yes) {
  if (!Client()) return false;
  const uint8_t letter = yes == 1 ? 'y' : 'n';
  m_sent.push_back(std::string("close poll reply ") + char(letter));
  return SendFamilyPacket('c', 'r', {letter}, true);
}

// Blocks until the credits step arrives, the session ends or the time runs out, then leaves the
// session and destroys the world. It dispatches packets itself while it waits, so other receivers
// run inside this call.
bool CNetMessageHandler::OnClosePoll(int32_t slot, const uint8_t* packet, size_t size) {
  // A forged end of the game would make this machine leave and lose its
  // world: only the host's slot may end it.
  if (!Client() || packet == nullptr || size != kHeader || !FromHostLogged(slot, packet)) return false;
  vortan::LogInfo("Polls: the host ends the game");
  SendClosePollReply(1);
  vortan::GameServices g = vortan::CurrentGameServices();
  // The host's result and its end-credits step follow our answer: wait for
  // the step (its receiver asks for the end credits and answers) or for the
  // session to end, so that the credits show here as on the host.
  bool credits = false;
  const std::function<void()> showCredits = m_requestEndCredits;
  m_requestEndCredits = [&credits, &showCredits] {
    credits = true;
    if (showCredits) showCredits();
  };
  // The timeout is in seconds and the clock in milliseconds: 30 gives 30000. The cast makes the
  // product 64-bit.
  const uint64_t giveUp = vortan::ClockMilliseconds() + uint64_t(m_nClientTimeout) * 1000;
  do {
    if (g.queue != nullptr) g.queue->DispatchIncoming();
    // The services are fetched again after each dispatch, since a handled packet may have changed
    // them.
    g = vortan::CurrentGameServices();
    if (g.session != nullptr) g.session->Update();
    if (!credits && ActiveSession() != nullptr) vortan::ClockSleep(5);
  } while (!credits && ActiveSession() != nullptr && vortan::ClockMilliseconds() < giveUp);
  m_requestEndCredits = showCredits;
  g = vortan::CurrentGameServices();
  ISessionUpkeepScreens* screens = g.queue != nullptr ? g.queue->m_pUpkeepScreens : nullptr;
  // Still active means that the credits came or the time ran out, so this machine leaves by
  // itself. If the session has already ended, the screens and Leave are skipped.
  if (ActiveSession() != nullptr) {
    if (screens != nullptr) {
      screens->LogoutMultiPlayer();
      screens->SetMultiPlayerMode(0);
      screens->PostSessionNotices(0);
      // The end credits take the connection screen's place once the host
      // came that far.
      if (!credits) screens->ShowConnectionError();
    }
    g.session->Leave(true);
  }
  vortan::LogInfo("Polls: the game ended%s", credits ? ", the end credits follow" : "");
  if (g.game != nullptr) g.game->DestroyGameWorld();
  return true;
}

bool CNetMessageHandler::OnClosePollReply(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr || packet == nullptr || size != kHeader + 1 || m_bClosePollActive == 0) return false;
  return StoreReply(*s, slot, packet[kHeader], m_closePollReplies, m_closePollPlayerIds);
}

// Only checks the packet. The client's leaving is done in OnClosePoll, which is still waiting when
// this result arrives.
bool CNetMessageHandler::OnClosePollResult(int32_t slot, const uint8_t* packet, size_t size) {
  return Client() && packet != nullptr && size == kHeader + 1 && FromHostLogged(slot, packet);
}

// The host's side of the end of the game, blocking from the question to Leave. Answers are waited
// for but not weighed: an 'n' ends the wait just as a 'y' does.
bool CNetMessageHandler::RunEndOfGamePoll() {
  if (HostSession() == nullptr) return false;
  auto pump = [] {
    const vortan::GameServices g = vortan::CurrentGameServices();
    if (g.queue != nullptr) g.queue->DispatchIncoming();
    if (g.session != nullptr) g.session->Update();
  };
  vortan::LogInfo("Polls: the game ends; asking every player");
  StartClosePoll(0);
  // No time limit: the wait ends when every player answered or the
  // players changed.
  while (HostSession() != nullptr && !IsClosePollComplete()) {
    pump();
    // The second test saves the 5 ms sleep when the pump has just brought the last answer.
    if (!IsClosePollComplete()) vortan::ClockSleep(5);
  }
  SendClosePollResult(1);
  pump();
  // The pump may have ended the session, and then there is nobody to synchronise with.
  if (HostSession() != nullptr) {
    SendSyncRequest('6');
    WaitForPlayersSyncBlocking('S', '6');
  }
  vortan::LogInfo("Polls: every player reached the end credits");
  // The host asks for its own credits only after the wait for the players, and leaves last,
  // because the steps before need the session.
  if (m_requestEndCredits) m_requestEndCredits();
  if (CMultiplayerSession* s = ActiveSession()) s->Leave(true);
  return true;
}

void CNetMessageHandler::InstallPollReceivers() {
  const struct {
    uint8_t type, subtype;
    bool (CNetMessageHandler::*receiver)(int32_t, const uint8_t*, size_t);
  } pairs[] = {
      {'k', 's', &CNetMessageHandler::OnUnloadPoll},    {'k', 'r', &CNetMessageHandler::OnUnloadPollReply},
      {'k', 'd', &CNetMessageHandler::OnUnloadPollResult}, {'c', 's', &CNetMessageHandler::OnClosePoll},
      {'c', 'r', &CNetMessageHandler::OnClosePollReply},  {'c', 'd', &CNetMessageHandler::OnClosePollResult},
  };
  for (const auto& p : pairs) {
    // Copied out of the table because the table dies with this call while the receiver stays
    // installed. The lambda also keeps `this`, so the handler must outlive its receivers.
    const auto receiver = p.receiver;
    SetReceiver(p.type, p.subtype,
                [this, receiver](int32_t slot, const uint8_t* packet, size_t size) { return (this->*receiver)(slot, packet, size); });
  }
}
