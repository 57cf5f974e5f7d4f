// The sync points ('S'), the script's sync step ('s') and the progress records ('B') of a session.
#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

// Keeps the players of a session in step by exchanging signals, each a (kind, step) pair stored
// with the slot it came from. Arriving signals go into a ring, the wait methods compare the ring
// with the occupied slots, and a completed wait removes its pair so that the step can be used
// again. A sync request makes its receiver answer the host with an 'S' signal. The script's sync
// step runs on the same signals: the host starts it for a client, polls for step '5' and then
// reports back to the asking slot. Progress records take a separate path, from an 18-byte packet
// into the progress table.
constexpr uint8_t kNoSlot = 0xFF;
constexpr size_t kProgressRecordSize = 18;

// The session's host player slot; -1 when it knows none.
int32_t HostSlot(const CMultiplayerSession& s) {
  // A host ID of 0 means that no host is known, so it is not looked up as a player.
  const int32_t host = s.GetHostPlayerId();
  return host == 0 ? -1 : s.FindPlayerSlot(host, false);
}

// An empty name addresses everyone. Callers that mean a single player must therefore test the name
// first, or a failed lookup would turn into a broadcast.
bool Send(CMultiplayerSession& s, const std::string& to, uint8_t type, uint8_t subtype, const uint8_t* bytes,
          uint32_t size) {
  return s.SendMessage(to, to.empty() ? CMultiplayerSession::kSendToAll : 0, type, subtype, bytes, size);
}

// Low byte first, as the u32le reads in OnProgress expect: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// The receivers capture this handler by pointer, so it must stay at its address for as long as
// they are registered. The type is case-sensitive: 'S' carries sync points, 's' the script's sync
// step.
void CNetMessageHandler::InstallSyncReceivers() {
  SetReceiver('S', 'S', [this](int32_t slot, const uint8_t* p, size_t n) { return OnSyncSignal(slot, p, n); });
  SetReceiver('B', 'S', [this](int32_t slot, const uint8_t* p, size_t n) { return OnProgress(slot, p, n); });
  SetReceiver('s', 'R',
              [this](int32_t slot, const uint8_t* p, size_t n) { return OnMultiplayerSyncRequest(slot, p, n); });
  SetReceiver('s', 'P', [this](int32_t slot, const uint8_t* p, size_t n) { return OnMultiplayerSyncDone(slot, p, n); });
}

// ---- the ring ----

void CNetMessageHandler::RecordSyncSignal(int32_t slot, uint8_t kind, uint8_t step) {
  // Writes at the write index and steps it round the ring. The slot is narrowed to a byte, which
  // is why OnSyncSignal checks its range first: -1 would become 0xFF, the mark of an empty entry.
  SyncEntry& e = m_syncRing[m_nSyncWrite];
  e.slot = uint8_t(slot);
  e.kind = kind;
  e.step = step;
  m_nSyncWrite = (m_nSyncWrite + 1) % kSyncRing;
}

// Copies the entries from the read index up to the write index; equal indexes give an empty list.
// With read 0 and write 3 the result holds entries 0, 1 and 2.
std::vector<CNetMessageHandler::SyncEntry> CNetMessageHandler::SyncSignals() const {
  std::vector<SyncEntry> out;
  for (int32_t i = m_nSyncRead; i != m_nSyncWrite; i = (i + 1) % kSyncRing) out.push_back(m_syncRing[i]);
  return out;
}

// Removes each entry of the pair, duplicates included, and packs the others to the front, so
// signals for other steps survive until their own wait. From [A, match, B] it leaves [A, B], read
// index 0 and write index 2.
bool CNetMessageHandler::ClearSyncSignals(uint8_t kind, uint8_t step) {
  int32_t kept = 0;
  for (int32_t i = 0; i < kSyncRing; ++i) {
    // Copied before the entry is blanked, because the entry may be written back to the same index.
    const SyncEntry e = m_syncRing[i];
    m_syncRing[i] = SyncEntry{kNoSlot, 0, 0};
    if (e.slot == kNoSlot || (e.kind == kind && e.step == step)) continue;
    m_syncRing[kept++] = e;
  }
  m_nSyncWrite = kept % kSyncRing;
  m_nSyncRead = 0;
  return true;
}

namespace {

// Which slots count as signalled for the pair before the ring is read: the
// host waits for the clients (kind 'S'), a client for the host.
void InitialMarks(uint8_t kind, int32_t hostSlot, bool marks[CNetMessageHandler::kSlots]) {
  for (int32_t s = 0; s < CNetMessageHandler::kSlots; ++s) marks[s] = kind == 'S' ? s == hostSlot : s != hostSlot;
}

// The first slot holding a player that has not signalled; -1 when all have.
int32_t FirstMissing(const CNetMessageHandler& h, const CMultiplayerSession& s, uint8_t kind, uint8_t step,
                     const bool initial[CNetMessageHandler::kSlots]) {
  bool marks[CNetMessageHandler::kSlots];
  for (int32_t i = 0; i < CNetMessageHandler::kSlots; ++i) marks[i] = initial[i];
  // Signals of other pairs are passed over but stay in the ring. A repeated signal just sets the
  // same mark again.
  for (const auto& e : h.SyncSignals())
    if (e.kind == kind && e.step == step && e.slot < CNetMessageHandler::kSlots) marks[e.slot] = true;
  for (int32_t i = 0; i < CNetMessageHandler::kSlots; ++i)
    if (s.GetPlayerId(i) != 0 && !marks[i]) return i;
  return -1;
}

}  // namespace

// A signal waiting in the missing player's queue goes into the ring (the
// dispatch has not read it yet).
static bool TakeQueuedSignal(CNetMessageHandler& h, CMultiplayerSession& s, int32_t slot) {
  const std::string name = s.GetPlayerName(slot);
  std::vector<uint8_t> p;
  if (name.empty() || !s.HasMessageFrom(name, 'S', 'S') || !s.ReceiveMessageFrom(name, 'S', 'S', p)) return false;
  // True says that a message was taken from the queue, even if OnSyncSignal rejects its contents;
  // the blocking wait then looks again without sleeping.
  h.OnSyncSignal(slot, p.data(), p.size());
  return true;
}

// One step of a polled wait: 255 without a session or host, 1 when all expected signals are in, 0
// while one is missing. A signal taken from the queue here is counted by the next call.
uint8_t CNetMessageHandler::WaitForPlayersSync(uint8_t kind, uint8_t step) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return 255;
  s->Update();
  const int32_t host = HostSlot(*s);
  // Without a host slot nobody can release the wait: it ends as outside a
  // session.
  if (host < 0) return 255;
  bool initial[kSlots];
  InitialMarks(kind, host, initial);
  const int32_t missing = FirstMissing(*this, *s, kind, step, initial);
  if (missing < 0) {
    ClearSyncSignals(kind, step);
    NoteSyncPoint(kind, step);
    return 1;
  }
  TakeQueuedSignal(*this, *s, missing);
  return 0;
}

// Loops until the last expected signal arrives or the session ends. The host slot and the initial
// marks are fixed at the start, while the missing player is worked out anew on each pass, so a
// player who leaves no longer holds up the wait.
bool CNetMessageHandler::WaitForPlayersSyncBlocking(uint8_t kind, uint8_t step) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  const int32_t host = HostSlot(*s);
  if (host < 0) return false;
  bool initial[kSlots];
  InitialMarks(kind, host, initial);
  for (;;) {
    s->Update();
    // Update may end the session, so the pointer is compared with the active one before it is used
    // again.
    if (ActiveSession() != s) return false;
    const int32_t missing = FirstMissing(*this, *s, kind, step, initial);
    if (missing < 0) {
      ClearSyncSignals(kind, step);
      NoteSyncPoint(kind, step);
      return true;
    }
    // Sleeps only when nothing was queued; after a taken signal the ring is checked again at once.
    if (!TakeQueuedSignal(*this, *s, missing)) {
      if (m_waitTick) m_waitTick();
      SDL_Delay(2);
    }
  }
}

// A single check without waiting or measuring time. It drops the first player still missing, at
// most one per call, and returns 1 whether or not somebody was dropped. The ring is left as it is.
uint8_t CNetMessageHandler::CheckPlayersReplied(uint8_t kind, uint8_t step) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return 255;
  const int32_t host = HostSlot(*s);
  if (host < 0) return 255;
  bool initial[kSlots];
  InitialMarks(kind, host, initial);
  const int32_t missing = FirstMissing(*this, *s, kind, step, initial);
  if (missing >= 0) {
    vortan::LogInfo("Session: player %d dropped: no sync signal within the client time-out (%c %c, slot %d)",
                    int(s->GetPlayerId(missing)), kind, step, int(missing));
    DropPlayer(s->GetPlayerName(missing));
  }
  return 1;
}

// Stores just the pair. The digest is taken later, in LogPassedSyncPoints, so points noted between
// two logs share one digest and one time.
void CNetMessageHandler::NoteSyncPoint(uint8_t kind, uint8_t step) {
  if (m_bLogSyncDigests != 0 && m_stateDigest) m_passedSyncPoints.emplace_back(kind, step);
}

void CNetMessageHandler::LogPassedSyncPoints() {
  if (m_passedSyncPoints.empty()) return;
  const std::string digest = m_stateDigest ? m_stateDigest() : std::string();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  for (const auto& [kind, step] : m_passedSyncPoints)
    vortan::LogInfo("Sync point %c %c passed at %lld: %s", char(kind), char(step), static_cast<long long>(now),
                    digest.c_str());
  m_passedSyncPoints.clear();
}

// ---- the signals ----

bool CNetMessageHandler::SendSyncSignal(uint8_t kind, uint8_t step) {
  m_sent.push_back(std::string("sync ") + char(kind) + ' ' + char(step));
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  const uint8_t bytes[2] = {kind, step};
  if (kind == 'S') {
    const std::string host = s->GetHostPlayerName();
    if (!host.empty()) Send(*s, host, 'S', 'S', bytes, 2);
    return true;
  }
  Send(*s, std::string(), 'S', 'S', bytes, 2);
  return true;
}

bool CNetMessageHandler::SendSyncRequest(uint8_t step) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting) return false;
  return Send(*s, std::string(), 'S', 'R', &step, 1);
}

bool CNetMessageHandler::SendSaveRequest(uint8_t step) {
  // Noted before SendSyncRequest tests for a hosting session, whose result is not passed on: the
  // method returns true in any case.
  m_sent.push_back(std::string("sync request ") + char(step));
  SendSyncRequest(step);
  return true;
}

bool CNetMessageHandler::OnSyncSignal(int32_t slot, const uint8_t* packet, size_t size) {
  if (packet == nullptr || size != kHeader + 2 || slot < 0 || slot >= kSlots) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "sync signal of %u bytes from slot %d dropped", unsigned(size), int(slot));
    return false;
  }
  // Indexes 3 and 4 are the two payload bytes behind the header, in the order in which
  // SendSyncSignal writes them: kind, then step.
  RecordSyncSignal(slot, packet[3], packet[4]);
  return true;
}

// Unlike the other receivers here, this one is given the payload without its header, so the step
// is at index 0 and the size is 1.
void CNetMessageHandler::OnSyncRequest(int32_t slot, const uint8_t* packet, int32_t size) {
  if (packet == nullptr || size != 1) return;
  // A request of another player than the host would make everyone signal
  // a step the host does not run.
  if (ActiveSession() != nullptr && !FromHost(slot)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "sync request from slot %d, not the host: dropped", int(slot));
    return;
  }
  if (packet[0] == '6' && m_requestEndCredits) m_requestEndCredits();
  SendSyncSignal('S', packet[0]);
}

// ---- progress ----

bool CNetMessageHandler::SendProgress(uint32_t done, uint32_t total, uint8_t shown, uint32_t strref, uint8_t waiting,
                                      uint32_t secondsLeft) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  // Offsets in the record: done 0, total 4, shown 8, strref 9, waiting 13, secondsLeft 14, which
  // ends at 18. OnProgress reads in this order, so both must change together.
  std::vector<uint8_t> r;
  PutU32(r, done);
  PutU32(r, total);
  r.push_back(shown);
  PutU32(r, strref);
  r.push_back(waiting);
  PutU32(r, secondsLeft);
  static_assert(kProgressRecordSize == 4 + 4 + 1 + 4 + 1 + 4);
  return Send(*s, std::string(), 'B', 'S', r.data(), uint32_t(r.size()));
}

void CNetMessageHandler::SendProgress(const CPlayerProgressTable& progress) {
  m_sent.push_back(std::string("progress ") + std::to_string(progress.m_a) + ' ' + std::to_string(progress.m_f));
  SendProgress(uint32_t(progress.m_a), uint32_t(progress.m_b), progress.m_c, uint32_t(progress.m_d), progress.m_e,
               uint32_t(progress.m_f));
}

bool CNetMessageHandler::OnProgress(int32_t slot, const uint8_t* packet, size_t size) {
  if (packet == nullptr || size != kHeader + kProgressRecordSize || slot < 0 || slot >= kSlots) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "progress record of %u bytes from slot %d dropped", unsigned(size),
                int(slot));
    return false;
  }
  vortan::ByteReader r(packet + kHeader, kProgressRecordSize);
  uint32_t done = 0, total = 0, strref = 0, seconds = 0;
  uint8_t shown = 0, waiting = 0;
  r.u32le(done);
  r.u32le(total);
  r.u8(shown);
  r.u32le(strref);
  r.u8(waiting);
  r.u32le(seconds);
  CPlayerProgressTable* table = vortan::CurrentGameServices().progress;
  // Tested before anything is stored, so a failed read leaves the table untouched.
  if (!r.ok() || table == nullptr) return false;
  table->SetReceivedA(slot, int32_t(done));
  table->SetReceivedB(slot, int32_t(total));
  table->SetReceivedC(slot, shown);
  table->SetReceivedD(slot, int32_t(strref));
  // Every machine shows the host's countdown; nobody else sets it.
  if (FromHost(slot)) {
    table->m_e = waiting;
    table->m_f = int32_t(seconds);
  }
  return true;
}

// ---- the script's sync step ('5') ----

bool CNetMessageHandler::RequestMultiplayerSync() {
  m_sent.push_back("sync ask");
  SendFamilyPacket('s', 'R', {}, true);
  return true;
}

bool CNetMessageHandler::OnMultiplayerSyncRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting || packet == nullptr || size != kHeader || slot < 0 || slot >= kSlots ||
      s->GetPlayerId(slot) == 0)
    return false;
  // Remembers whom SendMultiplayerSyncDone has to answer. Clearing m_bSyncRequested lets
  // PollMultiplayerSync send that answer itself once the signals are in.
  m_nSyncAskingSlot = uint8_t(slot);
  m_bSyncRequested = 0;
  m_bSyncRunning = 1;
  SendSaveRequest('5');
  return true;
}

bool CNetMessageHandler::SendMultiplayerSyncDone() {
  CMultiplayerSession* s = ActiveSession();
  // With no asking slot the index is 0xFF, which fails the range test, and the empty name then
  // prevents a send.
  const std::string name = s != nullptr && m_nSyncAskingSlot < kSlots ? s->GetPlayerName(m_nSyncAskingSlot) : "";
  bool sent = false;
  if (!name.empty()) sent = Send(*s, name, 's', 'P', nullptr, 0);
  // The run ends here even if the answer could not be sent; the return value carries that result.
  m_bSyncRunning = 0;
  m_nSyncAskingSlot = kNoSlot;
  return sent;
}

bool CNetMessageHandler::OnMultiplayerSyncDone(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || s->m_bHosting || packet == nullptr || size != kHeader || !FromHost(slot)) return false;
  m_bSyncConfirmed = 1;
  return true;
}

// Meant to be called repeatedly on the host. Results 0 and 255 leave the run as it is for the next
// call, and m_bSyncAllReplied stops a finished wait from being started again.
void CNetMessageHandler::PollMultiplayerSync() {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting || m_bSyncRunning == 0 || m_bSyncAllReplied != 0) return;
  if (WaitForPlayersSync('S', '5') != 1) return;
  m_bSyncAllReplied = 1;
  if (m_bSyncRequested == 0) SendMultiplayerSyncDone();
}
