// The session layer: hosting and joining through the transport, player slots, packet queues and the per-frame step.
#include "net/session/MultiplayerSession.h"

#include <algorithm>

#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "net/transport/SessionList.h"

namespace {

// Turns calls from the game into packets on a transport and sorts what comes back into six player
// slots, with a separate loopback queue for notices this machine makes itself. Sending fills a
// slot's outgoing list. Update then services the transport, flushes those lists, files arrivals in
// their senders' received lists and compares the slots with the session's entry; the game takes
// packets out with ReceiveMessage. A slot is free when its id is 0, and a player with inUse 0 is
// known but not yet active. The host slot matters most: losing that player closes the session, so
// a call that removes or refreshes players may end it, and callers test m_bSessionActive again
// afterwards.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < CMultiplayerSession::kSlots; }

// How many packets one Update or pump handles at most: a flood cannot hold
// the frame forever, the rest waits for the next frame.
constexpr int kMaxEventsPerUpdate = 4096;

}  // namespace

// ---- CPlayerQueue ----

void CPlayerQueue::Reset(int32_t slot) {
  // Clear also zeroes the two counters, so a reused queue never takes a previous player's
  // m_current for one still to be abandoned. The queue is left in use even when its slot is empty,
  // which is why callers test the slot's id as well.
  Clear();
  m_nSlot = slot;
  m_bInUse = 1;
}

void CPlayerQueue::Clear() {
  m_current.reset();
  m_received.clear();
  m_outgoing.clear();
  m_nHandedOut = m_nAbandoned = 0;
}

// Empties the outgoing list in order. The queue remembers the last packet given to the transport
// in m_current, and Abandon looks at it again.
void CPlayerQueue::Flush(CMultiplayerSession& session, int32_t playerId, bool slotInUse) {
  while (!m_outgoing.empty()) {
    CPlayerPacket packet = std::move(m_outgoing.front());
    m_outgoing.pop_front();
    // Packets for this machine's own slot never reach the transport; they become receivable at
    // once and leave m_current and the counter alone.
    if (playerId == session.m_nLocalPlayerId) {
      m_received.push_back(std::move(packet));
      continue;
    }
    // A player whose slot is not in use yet is addressed as 0 instead of by its id.
    session.m_transport.SendToPlayer(session.m_nLocalPlayerId, slotInUse ? playerId : 0, packet.m_nFlags,
                                     packet.m_bytes.data(), packet.m_bytes.size());
    m_current = std::move(packet);
    ++m_nHandedOut;
  }
}

// Gathers the last packet handed to the transport, then the unsent ones in their order, and passes
// on to the host's queue those the application's filter picks. The host's slot must still be
// filled at this point, because the receiver id is read from it.
void CPlayerQueue::Abandon(CMultiplayerSession& session) {
  std::vector<CPlayerPacket> pending;
  // Differing counters mean that something was handed out since the queue was last reset, so
  // m_current belongs to the present player.
  if (m_current && m_nHandedOut != m_nAbandoned) pending.push_back(std::move(*m_current));
  for (CPlayerPacket& p : m_outgoing) pending.push_back(std::move(p));
  m_outgoing.clear();
  const int32_t hostSlot = session.m_nHostSlot;
  for (CPlayerPacket& p : pending) {
    // With no host slot, or when this is the host's own queue, there is nowhere to move the
    // packets and they are dropped.
    if (!ValidSlot(hostSlot) || &session.m_queues[hostSlot] == this) continue;
    if (!vortan::GetAppHost().IsFilteredPacket(p.m_bytes.data(), int32_t(p.m_bytes.size()))) continue;
    CPlayerPacket moved;
    moved.m_nSender = session.m_nLocalPlayerId;
    moved.m_nReceiver = session.m_slots[hostSlot].id;
    moved.m_nFlags = p.m_nFlags;
    moved.m_bytes = std::move(p.m_bytes);
    session.m_queues[hostSlot].m_outgoing.push_back(std::move(moved));
  }
  m_nAbandoned = m_nHandedOut;
  Reset(m_nSlot);
}

// ---- CMultiplayerSession ----

CMultiplayerSession::CMultiplayerSession() {
  for (int32_t i = 0; i < kSlots; ++i) m_queues[i].Reset(i);
  m_loopback.Reset(-1);
}

CMultiplayerSession::~CMultiplayerSession() {
  if (m_bSessionActive && m_transport.Backend() != nullptr) {
    // The destructor leaves the application alone: it may be going too.
    m_bLocalPlayerCreated = 0;
    m_transport.Reset();
  }
}

void CMultiplayerSession::EnumerateProviders() {
  m_bProvidersEnumerated = 1;
  m_bProviderSelected = 0;
  m_nSelectedProvider = -1;
  m_nProviderCount = 0;
  // The transport takes a plain function and a context pointer, so the lambda captures nothing and
  // gets the session back from the context.
  m_transport.EnumProviders(
      [](int32_t number, const char* name, void* context) {
        static_cast<CMultiplayerSession*>(context)->OnEnumProvider(number, name);
      },
      this);
}

// Accepts numbers 1 to 3 and stores at most four entries, the size of the two arrays. The
// transport's own name is ignored: number 2 at the first free index stores kNames[1].
void CMultiplayerSession::OnEnumProvider(int32_t number, const char*) {
  static const char* const kNames[] = {"TCP/IP", "ORVELLE", "GAMEKIT"};
  if (number < 1 || number > 3 || m_nProviderCount >= 4) return;
  m_providerNames[m_nProviderCount] = kNames[number - 1];
  m_providerNumbers[m_nProviderCount] = number;
  ++m_nProviderCount;
}

// Maps a list index to its provider's number and that to a type, so an index whose provider is
// number 1 gives 8. The type is 0 whenever the answer is false.
bool CMultiplayerSession::GetProviderType(int32_t index, int32_t& type) const {
  type = 0;
  if (index < 0 || index >= m_nProviderCount) return false;
  switch (m_providerNumbers[index]) {
    case 1: type = 8; return true;
    case 2: type = 1; return true;
    case 3: type = 2; return true;
    default: return false;
  }
}

// Needs EnumerateProviders first, since the index refers to the list it built. The number goes
// both to the session script's global and to the transport, which keeps the two in step.
bool CMultiplayerSession::SelectProvider(int32_t index) {
  if (!m_bProvidersEnumerated || index < 0 || index >= m_nProviderCount) return false;
  const int32_t number = m_providerNumbers[index];
  vortan::sessions::SetGlobalInt("mp_backend_type", number);
  m_transport.SetBackendType(number);
  m_nSelectedProvider = index;
  m_bProviderSelected = 1;
  return true;
}

bool CMultiplayerSession::IsBackendReady() const {
  const CTransportBackend* backend = m_transport.Backend();
  return backend != nullptr && backend->IsReady();
}

void CMultiplayerSession::SelectSession(int32_t index, const std::string& password) {
  std::string stored;
  // A password stored in the session's entry wins over the one passed in; the argument counts only
  // when the entry has none.
  m_sSessionPassword = vortan::sessions::GetString(index, "password", stored) ? stored : password;
  m_nSelectedSession = index;
  m_bSessionSelected = 1;
  m_transport.SelectSession(index);
}

void CMultiplayerSession::RequestSessionDetails() { m_transport.SelectSession(m_nSelectedSession); }

void CMultiplayerSession::ClearSessionList() {
  m_bProviderSelected = 0;
  if (m_transport.Backend() != nullptr) m_transport.Reset();
}

void CMultiplayerSession::ResetSelection() {
  m_bSessionSelected = 0;
  m_nSelectedSession = -1;
}

bool CMultiplayerSession::IsPasswordRequired() const {
  int32_t flags = 0;
  // An entry without flags counts as needing no password. Bit value 2 decides: flags 0x62 give
  // true, 0x61 false.
  return vortan::sessions::GetInt(m_nSelectedSession, "flags", flags) && (flags & 2) != 0;
}

// A client may go on while the transport still answers pending, but m_bJoined stays 0 until a call
// answers kOk. A host needs kOk at once, because HostSession refuses to run without m_bJoined.
bool CMultiplayerSession::Join(bool hosting) {
  const int32_t answer = m_transport.Join(m_nSelectedSession, m_sGameType.c_str(), hosting ? 2 : 1);
  m_bJoined = answer == DPWrapper::kOk ? 1 : 0;
  return answer == DPWrapper::kOk || (!hosting && answer == DPWrapper::kPending);
}

// The pointer must lead to 16 readable bytes. They are copied, so the caller need not keep them;
// null leaves the present identifier in place.
void CMultiplayerSession::SetApplicationId(const uint8_t* id) {
  if (id == nullptr) return;
  std::copy(id, id + sizeof m_applicationId, m_applicationId);
  m_bApplicationIdSet = 1;
  m_transport.SetApplicationId(m_applicationId);
}

bool CMultiplayerSession::HostSession() {
  if (!m_bJoined || m_bSessionActive || !m_bNameKnown) return false;
  namespace s = vortan::sessions;
  // Entries count from 1, so the new one goes behind the last: with three in the list it becomes
  // number 4.
  const int32_t n = 1 + s::Length();
  m_nSelectedSession = n;
  // The entry is written field by field through the Lua C API: the names
  // are the user's text and never become Lua source.
  s::NewEntry(n);
  s::SetInt(n, "flags", int32_t(m_nSessionFlags));
  s::SetInt(n, "max_players", m_nMaxPlayers);
  s::SetString(n, "name", m_sSessionName);
  s::SetString(n, "password", m_sSessionPassword);
  s::SetString(n, "description", m_sDescription);
  s::SetInt(n, "port", m_nHostPort);
  int32_t answer = DPWrapper::kPending;
  // Asks again while the transport answers pending, at most 100 times and without waiting in
  // between. If it is still pending then, hosting fails.
  for (int i = 0; i < 100 && answer == DPWrapper::kPending; ++i) {
    answer = m_transport.Open(n, 2, m_sLocalPlayerName.c_str());
  }
  if (answer != DPWrapper::kOk) return false;
  m_bListenToJoin = 1;
  m_bSessionActive = 1;
  m_bHosting = 1;
  ResetPlayerSlots();
  return true;
}

// Meant to be called again while it reports kConnectPending. The error is 0 on success and one of
// the kConnect values otherwise.
bool CMultiplayerSession::ConnectSession(int32_t& error) {
  if (!m_bSessionSelected || m_nSelectedSession < 0) {
    error = kConnectFailed;
    return false;
  }
  const int32_t answer = m_transport.Open(m_nSelectedSession, 1, m_sLocalPlayerName.c_str());
  // A pending answer returns before the session's name is read or any session state changes, so
  // the caller can simply repeat the call.
  if (answer == DPWrapper::kPending) {
    error = kConnectPending;
    return false;
  }
  vortan::sessions::GetString(m_nSelectedSession, "name", m_sSessionName);
  m_bNameKnown = 1;
  switch (answer) {
    case DPWrapper::kWrongPassword:
      error = kConnectWrongPassword;
      return false;
    case DPWrapper::kUnavailable:
      error = kConnectUnavailable;
      return false;
    case DPWrapper::kOk:
      m_bSessionActive = 1;
      m_bHosting = 0;
      ResetPlayerSlots();
      error = 0;
      return true;
    default:
      error = kConnectFailed;
      return false;
  }
}

// The result is 0 on success and 1 when the name is taken, and is left untouched when there is no
// active session or no player is wanted. The caller must therefore set it beforehand to tell the
// last case apart.
bool CMultiplayerSession::CreateLocalPlayer(int32_t& result) {
  if (!m_bSessionActive || !m_bCreatePlayerWanted) return false;
  // Players not yet in use count too, so a name is refused even while its holder is still pending.
  if (FindPlayerSlotByName(m_sLocalPlayerName, true) >= 0) {
    m_bLocalPlayerCreated = 0;
    result = 1;
    return false;
  }
  // At most 255 bytes of the name are kept, the same bound that lets QueueLeftNotice put a name's
  // length into one byte.
  const std::string name = m_sLocalPlayerName.substr(0, std::min<size_t>(m_sLocalPlayerName.size(), 255));
  int32_t id = 0;
  m_transport.CreatePlayer(id, name.c_str(), nullptr, 0, m_bHosting ? 1 : 0);
  m_bLocalPlayerCreated = 1;
  // Must be set before AddPlayer, which recognises this machine's slot by comparing ids with
  // m_nLocalPlayerId.
  m_nLocalPlayerId = id;
  AddPlayer(id, name, m_bHosting != 0, 1);
  result = 0;
  return true;
}

void CMultiplayerSession::Leave(bool force) {
  if (!force) {
    vortan::GetAppHost().OnSessionLeaving();
    // Tested after the application was told, because its handler may have closed the session
    // already.
    if (!m_bSessionActive) return;
  }
  Close();
}

void CMultiplayerSession::Close() {
  if (m_bSessionActive || m_bJoined) {
    vortan::GetAppHost().ClearOverlay();
    if (m_bLocalPlayerCreated && m_transport.DestroyPlayer(m_nLocalPlayerId) != 0) m_bLocalPlayerCreated = 0;
    // Goes before the transport's reset, since it flushes the outgoing packets through the
    // transport.
    ResetAllSlots();
    m_transport.Reset();
  }
  m_bJoined = 0;
  m_bProvidersEnumerated = 0;
  m_bProviderSelected = 0;
  m_nSelectedProvider = -1;
  m_bSessionSelected = 0;
  m_nSelectedSession = -1;
  m_bNameKnown = 0;
  m_sSessionName.clear();
  m_sSessionPassword.clear();
  m_bListenToJoin = 0;
  m_bSessionActive = 0;
  m_bHosting = 0;
  m_nSessionFlags = 0;
  m_bFlagsChanged = 0;
  m_nMaxPlayers = 6;
  m_bCreatePlayerWanted = m_bLocalPlayerCreated = 0;
  // Cleared only after ResetAllSlots, whose Flush uses this id as the sender and to recognise the
  // machine's own slot.
  m_nLocalPlayerId = 0;
  m_sLocalPlayerName.clear();
  m_nHostSlot = m_nLocalSlot = -1;
  m_nHostPlayerId = 0;
  m_nPlayerCount = 0;
  // The script functions number slots from 1 while the arrays start at 0, so n = 1 clears
  // m_slots[0] and n = 6 clears m_slots[5].
  for (int32_t n = 1; n <= kSlots; ++n) {
    m_slots[n - 1] = Slot();
    m_queues[n - 1].Reset(n - 1);
    vortan::sessions::CallSlotFunction("clearCharacterSlot", n);
    vortan::sessions::CallSlotFunction("clearPlayerSlot", n);
  }
  m_loopback.Reset(-1);
  m_held.clear();
}

// Only records the choice; the transport learns of it at the next AdvertiseFlags.
void CMultiplayerSession::SetSessionFlags(bool on) {
  m_nSessionFlags = on ? 1 : 0;
  m_bFlagsChanged = 1;
}

bool CMultiplayerSession::AdvertiseFlags() {
  if (!m_bHosting || !m_bSessionActive) return false;
  // A host that does not listen for joins adds 0x60: session flags 1 become 0x61. The stored flags
  // stay unchanged, so listening again drops the addition.
  const int32_t flags = int32_t(m_nSessionFlags) | (m_bListenToJoin != 1 ? 0x60 : 0);
  m_transport.SetSessionFlags(m_nSelectedSession, flags);
  return true;
}

// Gives 0 for a pending player, whereas GetSlotPlayerId also reports one that is not in use yet.
// GetPlayerName and GetSlotPlayerName differ in the same way.
int32_t CMultiplayerSession::GetPlayerId(int32_t slot) const {
  return ValidSlot(slot) && m_slots[slot].inUse ? m_slots[slot].id : 0;
}
int32_t CMultiplayerSession::GetSlotPlayerId(int32_t slot) const { return ValidSlot(slot) ? m_slots[slot].id : 0; }
std::string CMultiplayerSession::GetPlayerName(int32_t slot) const {
  return ValidSlot(slot) && m_slots[slot].inUse ? m_slots[slot].name : std::string();
}
std::string CMultiplayerSession::GetSlotPlayerName(int32_t slot) const {
  return ValidSlot(slot) ? m_slots[slot].name : std::string();
}

int32_t CMultiplayerSession::FindPlayerSlot(int32_t playerId, bool any) const {
  // Free slots carry id 0, so without this test a search for 0 would find the first free slot. The
  // empty name is refused below for the same reason.
  if (playerId == 0) return -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_slots[i].id == playerId && (any || m_slots[i].inUse)) return i;
  }
  return -1;
}

int32_t CMultiplayerSession::FindPlayerSlotByName(const std::string& name, bool any) const {
  if (name.empty()) return -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_slots[i].name == name && (any || m_slots[i].inUse)) return i;
  }
  return -1;
}

int32_t CMultiplayerSession::GetPlayerIdByName(const std::string& name) const {
  const int32_t slot = FindPlayerSlotByName(name, false);
  return slot >= 0 ? m_slots[slot].id : 0;
}

int32_t CMultiplayerSession::GetHostPlayerId() const {
  return ValidSlot(m_nHostSlot) ? m_slots[m_nHostSlot].id : m_nHostPlayerId;
}

std::string CMultiplayerSession::GetHostPlayerName() const {
  return ValidSlot(m_nHostSlot) ? m_slots[m_nHostSlot].name : std::string();
}

// Returns true only for a newly filled slot. False covers a player already known, a full table and
// id 0, so it is not always a failure.
bool CMultiplayerSession::AddPlayer(int32_t id, const std::string& name, bool host, uint8_t inUse) {
  int32_t free = -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (id != 0 && m_slots[i].id == id) {
      // The mark tells RefreshPlayers that the transport still lists this player. Its slot, name
      // and queue stay as they are.
      m_slots[i].seen = 1;
      if (host) m_nHostSlot = i;
      return false;
    }
    if (m_nLocalPlayerId != 0 && m_slots[i].id == m_nLocalPlayerId) m_nLocalSlot = i;
    // The first free slot is noted but the search goes on, because the id may sit in a later slot.
    // With ids 7, 0, 9, player 9 is found at index 2, while a new player 4 gets index 1.
    if (free < 0 && m_slots[i].id == 0) free = i;
  }
  if (free < 0 || id == 0) return false;
  Slot& slot = m_slots[free];
  slot.id = id;
  slot.name = name;
  slot.inUse = inUse;
  slot.seen = 1;
  if (host) {
    m_nHostSlot = free;
    m_nHostPlayerId = id;
  }
  if (id == m_nLocalPlayerId) m_nLocalSlot = free;
  ++m_nPlayerCount;
  // Empties whatever an earlier holder of the slot left behind, so the newcomer does not inherit
  // its packets.
  m_queues[free].Reset(free);
  m_lastReceive[free] = vortan::ClockMilliseconds();
  vortan::GetAppHost().OnPlayerJoined(id, name);
  return true;
}

// Removing the host ends the whole session through Close instead of freeing one slot. Callers must
// not rely on slots, queues or held packets afterwards.
bool CMultiplayerSession::RemovePlayer(int32_t id, bool quiet) {
  const int32_t slot = FindPlayerSlot(id, true);
  if (slot < 0) return false;
  if (slot == m_nHostSlot) {
    if (quiet) {
      Close();
    } else {
      vortan::GetAppHost().OnSessionLeaving();
      // The application may have closed the session in OnSessionLeaving, so Close runs only if it
      // is still active.
      if (m_bSessionActive) Close();
    }
    return true;
  }
  // Told before the slot is emptied, as the name is read from it.
  vortan::GetAppHost().OnPlayerLeft(id, m_slots[slot].name);
  m_queues[slot].Abandon(*this);
  m_slots[slot] = Slot();
  if (slot == m_nLocalSlot) m_nLocalSlot = -1;
  --m_nPlayerCount;
  return true;
}

// Writes the name and m_notices[2], each behind a length byte. "Ann" with the text "left" gives 3,
// A, n, n, 4, l, e, f, t, nine bytes in all. Both parts are cut to 255 bytes so that the length
// fits.
void CMultiplayerSession::QueueLeftNotice(const std::string& name) {
  const std::string& text = m_notices[2];
  CPlayerPacket notice;
  notice.m_nSender = kNoticeSender;
  notice.m_nReceiver = m_nLocalPlayerId;
  const size_t nameSize = std::min<size_t>(name.size(), 255), textSize = std::min<size_t>(text.size(), 255);
  notice.m_bytes.push_back(uint8_t(nameSize));
  notice.m_bytes.insert(notice.m_bytes.end(), name.begin(), name.begin() + ptrdiff_t(nameSize));
  notice.m_bytes.push_back(uint8_t(textSize));
  notice.m_bytes.insert(notice.m_bytes.end(), text.begin(), text.begin() + ptrdiff_t(textSize));
  // Goes straight into the received list, since Update does not flush the loopback queue.
  // ReceiveMessage hands it out with sender slot -1.
  m_loopback.m_received.push_back(std::move(notice));
}

bool CMultiplayerSession::RemovePlayerWithNotice(int32_t id, bool quiet) {
  const int32_t slot = FindPlayerSlot(id, true);
  if (slot < 0) return false;
  // Queued first, because RemovePlayer empties the slot that holds the name.
  QueueLeftNotice(m_slots[slot].name);
  RemovePlayer(id, quiet);
  m_transport.DestroyPlayer(id);
  return true;
}

// With keep the slots are compared with the transport's list and those it no longer names are
// removed. Without it all slots are emptied and filled anew. Either way new players enter through
// AddPlayer, which tells the application.
void CMultiplayerSession::RefreshPlayers(bool keep) {
  if (!m_bSessionActive) return;
  if (!keep) ResetAllSlots();
  // The marks of the previous pass must go first, or a player who has left would still count as
  // seen.
  for (Slot& s : m_slots) s.seen = 0;
  m_transport.EnumPlayers(
      [](int32_t id, int32_t, const char* name, uint32_t flags, void* context) {
        static_cast<CMultiplayerSession*>(context)->AddPlayer(id, name, (flags & 1) != 0, 1);
      },
      this);
  if (!keep) return;
  // Removing the host closes the session, so the loop also stops when it is no longer active.
  for (int32_t i = 0; i < kSlots && m_bSessionActive; ++i) {
    if (m_slots[i].id == 0 || m_slots[i].seen) continue;
    // Name and host test are taken now because RemovePlayer empties the slot, and Close resets
    // m_nHostSlot.
    const std::string name = m_slots[i].name;
    const bool host = i == m_nHostSlot;
    RemovePlayer(m_slots[i].id, false);
    if (!host) QueueLeftNotice(name);
  }
}

// Turns players that hold a slot but are not in use into active ones and reports each to the
// application. The answer tells whether there was at least one.
bool CMultiplayerSession::ActivatePendingPlayers() {
  bool any = false;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_slots[i].id == 0 || m_slots[i].inUse) continue;
    m_slots[i].inUse = 1;
    any = true;
    vortan::GetAppHost().OnPlayerConnected(m_slots[i].id);
  }
  return any;
}

// Keeps the advertised maximum one above the number of players, up to the setting, and re-reads
// the players when the entry's count differs from the slots. Without update only the link to the
// host is checked.
void CMultiplayerSession::SyncPlayerCount(bool update) {
  if (!m_bSessionActive) return;
  int32_t p = 0, m = 0;
  // Without a player count in the session's entry there is nothing to
  // compare the slots with yet.
  const bool counted = vortan::sessions::GetInt(m_nSelectedSession, "players", p);
  vortan::sessions::GetInt(m_nSelectedSession, "max_players", m);
  const int32_t c = m_nMaxPlayerSetting;
  if (update) {
    // Settled when the session is full at the setting, or when the maximum is one above the
    // players. With a setting of 6, three players and a maximum of 6, wanted becomes 4; once the
    // entry holds 4, the next call changes nothing.
    if (!((p == c && m == c) || (p != c && m == p + 1))) {
      const int32_t wanted = std::min(p + 1, c);
      if (wanted <= 6) {
        m_nMaxPlayers = wanted;
        // Kept in the entry too, so that the check settles once written.
        if (m_bHosting) vortan::sessions::SetInt(m_nSelectedSession, "max_players", wanted);
        AdvertiseFlags();
      }
    }
    if (counted && p != m_nPlayerCount) RefreshPlayers(true);
  }
  // A client whose link to the host is gone (the back end stays until the
  // transport is reset) closes; a session run without a back end has no
  // link to lose.
  if (m_bSessionActive && !m_bHosting && m_transport.Backend() != nullptr && !m_transport.IsConnected()) Close();
}

// Prepares the slots for a session that has just opened. Queued packets are thrown away here,
// while ResetAllSlots sends them first.
void CMultiplayerSession::ResetPlayerSlots() {
  m_nPlayerCount = 0;
  m_nLocalSlot = m_nHostSlot = -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    m_slots[i] = Slot();
    m_queues[i].Reset(i);
  }
  m_loopback.Reset(-1);
  m_held.clear();
  vortan::GetAppHost().OnSessionNotice(m_notices[0], m_notices[2], m_notices[1]);
  const uint64_t now = vortan::ClockMilliseconds();
  m_nKeepAliveTick = now;
  // All slots start from the present time, so no receive time from an earlier session carries
  // over.
  for (uint64_t& t : m_lastReceive) t = now;
}

void CMultiplayerSession::ResetAllSlots() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_slots[i].id != 0 && m_queues[i].m_bInUse) m_queues[i].Flush(*this, m_slots[i].id, m_slots[i].inUse != 0);
    m_queues[i].Abandon(*this);
  }
  // The slots are emptied after the loop, because Flush and Abandon still read the ids in them,
  // the host's among them.
  for (Slot& s : m_slots) s = Slot();
  m_nPlayerCount = 0;
}

// Copies the bytes, so the caller's buffer may be reused at once. The slot must be valid, as it
// indexes the queues unchecked; nothing leaves the machine before the next Flush.
void CMultiplayerSession::AppendOutgoing(int32_t slot, int32_t receiver, uint32_t flags, const uint8_t* bytes,
                                         uint32_t size) {
  CPlayerPacket packet;
  packet.m_nSender = m_nLocalPlayerId;
  packet.m_nReceiver = receiver;
  packet.m_nFlags = flags;
  if (size != 0 && bytes != nullptr) packet.m_bytes.assign(bytes, bytes + size);
  m_queues[slot].m_outgoing.push_back(std::move(packet));
}

// With kSendToAll the name is ignored, every other player gets its own copy, and the answer is
// true even if there is nobody to send to. Otherwise an unknown name or this machine's own player
// gives false.
bool CMultiplayerSession::QueueSend(const std::string& playerName, uint32_t flags, const uint8_t* bytes,
                                    uint32_t size) {
  if ((flags & kSendToAll) != 0) {
    for (int32_t i = 0; i < kSlots; ++i) {
      const Slot& s = m_slots[i];
      if (s.id == 0 || s.id == m_nLocalPlayerId) continue;
      // Pending players are left out unless kSendAnySlot is set, so flags 0x900 reach them and
      // 0x100 does not.
      if (!s.inUse && (flags & kSendAnySlot) == 0) continue;
      AppendOutgoing(i, s.id, flags, bytes, size);
    }
    return true;
  }
  const int32_t slot = FindPlayerSlotByName(playerName, (flags & kSendAnySlot) != 0);
  if (slot < 0) return false;
  const int32_t target = m_slots[slot].id;
  if (target == m_nLocalPlayerId) return false;
  AppendOutgoing(slot, target, flags, bytes, size);
  return true;
}

// Puts 0xFF, the kind and the subtype before the payload, so five payload bytes make a packet of
// eight. The reliable flag is added whatever the caller passes.
bool CMultiplayerSession::SendMessage(const std::string& playerName, uint32_t flags, uint8_t kind, uint8_t subtype,
                                      const uint8_t* payload, uint32_t size) {
  std::vector<uint8_t> bytes;
  bytes.reserve(3 + size);
  bytes.push_back(0xFF);
  bytes.push_back(kind);
  bytes.push_back(subtype);
  if (size != 0 && payload != nullptr) bytes.insert(bytes.end(), payload, payload + size);
  return QueueSend(playerName, flags | kSendReliable, bytes.data(), uint32_t(bytes.size()));
}

bool CMultiplayerSession::HasMessage() {
  if (!m_bSessionActive) return false;
  if (!m_loopback.m_received.empty()) return true;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_slots[i].id != 0 && m_queues[i].m_bInUse && !m_queues[i].m_received.empty()) {
      // Asking has a side effect: it renews the receive time of the first slot with a packet
      // waiting, though no packet is taken out.
      m_lastReceive[i] = vortan::ClockMilliseconds();
      return true;
    }
  }
  return false;
}

// The loopback queue goes first, then the slots from 0 upwards. Order holds within one sender but
// not between senders: slot 0's packets are all taken before slot 1's, whichever came first.
bool CMultiplayerSession::ReceiveMessage(std::vector<uint8_t>& packet, int32_t& senderSlot) {
  packet.clear();
  senderSlot = -1;
  if (!m_loopback.m_received.empty()) {
    packet = std::move(m_loopback.m_received.front().m_bytes);
    m_loopback.m_received.pop_front();
    return true;
  }
  for (int32_t i = 0; i < kSlots; ++i) {
    CPlayerQueue& q = m_queues[i];
    if (m_slots[i].id == 0 || !q.m_bInUse || q.m_received.empty()) continue;
    packet = std::move(q.m_received.front().m_bytes);
    q.m_received.pop_front();
    senderSlot = i;
    return true;
  }
  return false;
}

namespace {
bool Begins(const std::vector<uint8_t>& b, uint8_t kind, uint8_t subtype) {
  // The size is tested first, so shorter packets are never indexed. Three bytes suffice, which is
  // a message with an empty payload.
  return b.size() >= 3 && b[0] == 0xFF && b[1] == kind && b[2] == subtype;
}
}  // namespace

bool CMultiplayerSession::HasMessageFrom(const std::string& playerName, uint8_t kind, uint8_t subtype) {
  const int32_t slot = FindPlayerSlotByName(playerName, false);
  if (slot < 0) return false;
  const auto& list = m_queues[slot].m_received;
  return std::any_of(list.begin(), list.end(), [&](const CPlayerPacket& p) { return Begins(p.m_bytes, kind, subtype); });
}

// Takes the first matching packet out of the middle of the queue, and the others keep their order.
// The packet is cleared even when nothing matches.
bool CMultiplayerSession::ReceiveMessageFrom(const std::string& playerName, uint8_t kind, uint8_t subtype,
                                             std::vector<uint8_t>& packet) {
  packet.clear();
  const int32_t slot = FindPlayerSlotByName(playerName, false);
  if (slot < 0) return false;
  auto& list = m_queues[slot].m_received;
  auto it = std::find_if(list.begin(), list.end(), [&](const CPlayerPacket& p) { return Begins(p.m_bytes, kind, subtype); });
  if (it == list.end()) return false;
  packet = std::move(it->m_bytes);
  list.erase(it);
  return true;
}

bool CMultiplayerSession::ReadTransportPacket(CPlayerPacket& packet) {
  std::vector<uint8_t> buffer(128);
  for (int attempt = 0; attempt < 4; ++attempt) {
    size_t size = buffer.size();
    int32_t sender = 0, receiver = 0;
    const int32_t answer = m_transport.Receive(sender, receiver, buffer.data(), size);
    // The transport has put the needed size into size: a 300-byte packet fails on the 128-byte
    // buffer and is read on the second try.
    if (answer == DPWrapper::kBufferTooSmall) {
      buffer.resize(size);
      continue;
    }
    if (answer != DPWrapper::kOk) return false;
    buffer.resize(size);
    packet.m_nSender = sender;
    packet.m_nReceiver = receiver;
    packet.m_bytes = std::move(buffer);
    return true;
  }
  return false;
}

// The packet is moved from only when the answer is true. On false it is untouched, and
// PumpReceived relies on that to hold it.
bool CMultiplayerSession::FileReceived(CPlayerPacket& packet) {
  for (int32_t s = 0; s < kSlots; ++s) {
    // Sender 0 is excluded because it would match a free slot.
    if (m_slots[s].id != packet.m_nSender || packet.m_nSender == 0 || !m_queues[s].m_bInUse) continue;
    packet.m_nSender = m_slots[s].inUse ? m_slots[s].id : 0;
    packet.m_nReceiver = m_nLocalPlayerId;
    m_queues[s].m_received.push_back(std::move(packet));
    return true;
  }
  return false;
}

bool CMultiplayerSession::TransportHasRecord(int32_t id, bool named) const {
  const auto& records = m_transport.Records();
  return std::any_of(records.begin(), records.end(),
                     [&](const DPPlayerRecord& r) { return r.m_nId == id && (!named || !r.m_sName.empty()); });
}

// Keeps one entry per sender, timed from its first held packet. With six senders and 256 packets
// each, at most 1536 packets wait at once. The packet is moved from when kept.
void CMultiplayerSession::Hold(CPlayerPacket& packet) {
  auto it = std::find_if(m_held.begin(), m_held.end(), [&](const HeldPackets& h) { return h.sender == packet.m_nSender; });
  if (it == m_held.end()) {
    // Senders are players of this session: never more than its slots.
    if (m_held.size() >= size_t(kSlots)) {
      vortan::LogWarn("Dropped a game packet from player %d: too many unknown senders", int(packet.m_nSender));
      return;
    }
    HeldPackets held;
    held.sender = packet.m_nSender;
    held.since = vortan::ClockMilliseconds();
    held.hadRecord = TransportHasRecord(packet.m_nSender, false);
    m_held.push_back(std::move(held));
    // Adding to the vector may move its elements, so the iterator is taken again.
    it = m_held.end() - 1;
  }
  if (it->packets.size() >= kMaxHeldPerSender) {
    vortan::LogWarn("Dropped a game packet from player %d: too many held before the player was named",
                    int(packet.m_nSender));
    return;
  }
  it->packets.push_back(std::move(packet));
}

void CMultiplayerSession::DeliverHeld() {
  if (m_held.empty()) return;
  // A held sender the transport has named since is read in now.
  const bool named = std::any_of(m_held.begin(), m_held.end(), [&](const HeldPackets& h) {
    return FindPlayerSlot(h.sender, true) < 0 && TransportHasRecord(h.sender, true);
  });
  // Happens before the loop over m_held, since removing the host closes the session and clears
  // that list, which would invalidate the loop's iterator.
  if (named) RefreshPlayers(true);
  if (!m_bSessionActive) {
    m_held.clear();
    return;
  }
  const uint64_t now = vortan::ClockMilliseconds();
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (FindPlayerSlot(it->sender, true) >= 0) {
      for (CPlayerPacket& p : it->packets) FileReceived(p);
      it = m_held.erase(it);
      continue;
    }
    const bool record = TransportHasRecord(it->sender, false);
    // Once a record was seen this stays true. A record missing later then means the player left,
    // while one never seen may still arrive and is given the full hold time.
    it->hadRecord = it->hadRecord || record;
    // Otherwise the packets wait until 5000 ms have passed since the first one: held from 10000,
    // they are dropped at 15000.
    if (it->hadRecord && !record) {
      vortan::LogWarn("Dropped %zu game packets from player %d: the player left before it was named",
                      it->packets.size(), int(it->sender));
      it = m_held.erase(it);
    } else if (now - it->since >= kHoldMilliseconds) {
      vortan::LogWarn("Dropped %zu game packets from player %d: the player is still unknown after %llu ms",
                      it->packets.size(), int(it->sender), static_cast<unsigned long long>(now - it->since));
      it = m_held.erase(it);
    } else {
      ++it;
    }
  }
}

void CMultiplayerSession::PumpReceived() {
  // Packets held in an earlier pump go first: they arrived before this
  // pump's packets from the same sender.
  DeliverHeld();
  CPlayerPacket packet;
  bool refreshed = false;
  // The session is tested on each round because the refresh below may close it.
  for (int i = 0; i < kMaxEventsPerUpdate && m_bSessionActive && ReadTransportPacket(packet); ++i) {
    // Notices are made on this machine, so a packet from the transport with that sender number is
    // ignored.
    if (packet.m_nSender == kNoticeSender) continue;
    // Copied because FileReceived rewrites the packet's sender and moves its bytes.
    const int32_t sender = packet.m_nSender;
    const bool waiting =
        std::any_of(m_held.begin(), m_held.end(), [&](const HeldPackets& h) { return h.sender == sender; });
    if (waiting) {
      // Behind the packets already held for this sender, not ahead of them.
      Hold(packet);
    } else if (!FileReceived(packet) && sender != 0) {
      // A player who joined in this very service has no slot yet: the
      // players are re-read once. Game packets travel apart from the
      // control packets that name their senders, so a sender may still be
      // unknown; its packets wait for the name (DeliverHeld) rather than
      // being lost.
      if (!refreshed) {
        // One refresh per pump is enough to notice players named so far; later unknown senders in
        // the same pump go straight to the hold.
        refreshed = true;
        RefreshPlayers(true);
      }
      if (m_bSessionActive && !FileReceived(packet)) Hold(packet);
    }
    packet = CPlayerPacket();
  }
}

// Outgoing lists are flushed before the pump, so packets in this machine's own slot are receivable
// in the same frame. Players are synchronised last, after the arrivals are filed.
void CMultiplayerSession::Update() {
  for (int i = 0; i < kMaxEventsPerUpdate && m_transport.Service(); ++i) {
  }
  if (m_bSessionActive) {
    for (int32_t i = 0; i < kSlots; ++i) {
      if (m_slots[i].id != 0 && m_queues[i].m_bInUse) m_queues[i].Flush(*this, m_slots[i].id, m_slots[i].inUse != 0);
    }
    PumpReceived();
    SyncPlayerCount(true);
  } else {
    // Without an active session the state follows the transport, so a link that comes up marks the
    // session active for the next frame.
    m_bSessionActive = m_transport.IsConnected() ? 1 : 0;
  }
}
