// The transport: player records, the control protocol on channel 1 and the game packets on channel 0.
#include "net/transport/DPWrapper.h"
#include "net/transport/LobbyFactory.h"

#include <algorithm>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "net/transport/ENetBackend.h"
#include "net/transport/SessionList.h"

namespace vortan::control {

// Builds the 138-byte layout that HandlePacket reads by fixed offsets: type 2, ID 4, name 64, text
// 64, value 4, integers little-endian. A three-byte name is followed by 61 zeros. A text of 64
// bytes or more fills its field with no closing zero, so readers must stop at the field's end as
// ReadText does.
std::vector<uint8_t> BuildBody(uint16_t type, int32_t id, const std::string& name, const std::string& text,
                               uint32_t value) {
  vortan::ByteWriter w;
  w.reserve(kBodyPacketSize);
  w.u16le(type);
  w.i32le(id);
  const size_t nameSize = std::min(name.size(), kTextSize);
  w.bytes(name.data(), nameSize);
  w.zeros(kTextSize - nameSize);
  const size_t textSize = std::min(text.size(), kTextSize);
  w.bytes(text.data(), textSize);
  w.zeros(kTextSize - textSize);
  w.u32le(value);
  return w.take();
}

std::string ReadText(const uint8_t* field) {
  size_t n = 0;
  while (n < kTextSize && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace vortan::control

namespace {

using namespace vortan::control;

// IDs run from 1 to 6. Zero stands for no player: it is the initial m_nAssignedId and what a full
// host's CreatePlayer gives back.
bool ValidId(int32_t id) { return id >= 1 && id <= DPWrapper::kMaxPlayers; }

// Cuts by bytes to at most 31, so a 40-byte name keeps its first 31. Names are cut before they are
// stored or compared, so both sides of a comparison have the same form.
std::string CutToField(const std::string& text) {
  return text.substr(0, std::min(text.size(), DPPlayerRecord::kNameField - 1));
}

}  // namespace

std::unique_ptr<CTransportPacket> CTransportPacket::Sized(size_t size, uint32_t flags) {
  auto packet = std::make_unique<CTransportPacket>();
  packet->m_nFlags = flags;
  packet->m_bytes.resize(size);
  return packet;
}

// All or nothing: a range that does not fit returns false and leaves m_nFilled and the bytes as
// they were.
bool CTransportPacket::Append(const uint8_t* bytes, size_t size) {
  if (!vortan::RangeInside(m_nFilled, size, m_bytes.size())) return false;
  // memcpy must not be given a null pointer even for zero bytes, hence the test.
  if (size != 0) std::memcpy(m_bytes.data() + m_nFilled, bytes, size);
  m_nFilled += size;
  return true;
}

DPWrapper::DPWrapper() { vortan::LogInfo("Creating DPWrapper"); }

DPWrapper::~DPWrapper() {
  vortan::LogInfo("Deallocating dpwrapper");
  // The records and m_pHostPeer are plain pointers into the back end, so they are cleared before
  // it is destroyed.
  ForgetPeers();
  m_pBackend.reset();
}

// Clears the links but keeps the records. A record without a link can still be found by ID, but
// SendToPlayer sends nothing to it and FindRecordByPeer no longer matches it.
void DPWrapper::ForgetPeers() {
  for (DPPlayerRecord& r : m_records) r.m_pPeer = nullptr;
  m_pHostPeer = nullptr;
}

namespace {
LobbyBackendFactory g_lobbyFactory = nullptr;
}  // namespace

// The factory is consulted only while SetBackendType switches to kLobby, so it must be installed
// before that call; a later change does not touch a back end already made.
void SetLobbyBackendFactory(LobbyBackendFactory factory) { g_lobbyFactory = factory; }
LobbyBackendFactory GetLobbyBackendFactory() { return g_lobbyFactory; }

void DPWrapper::SetBackendType(int32_t type) {
  // Asking for the current type keeps the running back end and its links. A lobby request that
  // produced no back end leaves kNoBackend stored, so asking again does try again.
  if (type == m_nBackendType) return;
  std::unique_ptr<CTransportBackend> backend;
  if (type == kDirect) {
    backend = std::make_unique<CENetBackend>();
  } else if (type == kLobby) {
    if (g_lobbyFactory != nullptr)
      backend = g_lobbyFactory();
    else
      vortan::LogWarn("No lobby back end is installed");
  }
  // Reached with a null back end too, for an unknown type or a missing factory; the old back end
  // is then closed and none takes its place.
  SetBackend(std::move(backend), type);
}

void DPWrapper::SetBackend(std::unique_ptr<CTransportBackend> backend, int32_t type) {
  // The old back end's peers die with it: no record may keep them.
  ForgetPeers();
  if (m_pBackend) m_pBackend->Close();
  m_pBackend = std::move(backend);
  m_nBackendType = m_pBackend ? type : kNoBackend;
}

void DPWrapper::EnumProviders(ProviderCallback callback, void* context) const {
  if (callback == nullptr) return;
  // The numbers reported are the ones SetBackendType takes.
  callback(kDirect, "", context);
  callback(kLobby, "", context);
}

void DPWrapper::SelectSession(int32_t session) {
  if (m_pBackend) m_pBackend->RequestSessionInfo(session);
}

// Starts a join or marks this machine as host. A client gets kPending and then polls Open, which
// reports how the attempt went.
int32_t DPWrapper::Join(int32_t session, const char* text, int32_t mode) {
  if (!m_pBackend) return kFailed;
  m_pBackend->SetGameType(text != nullptr ? text : "");
  // Bit 1 of the mode means host: modes 2 and 3 host, mode 1 joins. Here hosting is only noted;
  // the back end's Host call is made by Open.
  if ((mode & 2) != 0) {
    m_bHosting = 1;
    return kOk;
  }
  if (m_pBackend->IsConnected() || session == -1) return kOk;
  m_nSessionIndex = session;
  // Players and host link of an earlier session must not carry over: a stale m_pHostPeer would
  // make packets from the new host fail the fromHost test.
  m_records.clear();
  m_pHostPeer = nullptr;
  m_pBackend->Join(session, "");
  m_nState = kConnecting;
  m_bHosting = 0;
  return kPending;
}

// For a host this opens the session at once. For a client it is a poll: each call services at most
// one event and translates m_nState into an answer, so it is called repeatedly while it returns
// kPending.
int32_t DPWrapper::Open(int32_t session, int32_t mode, const char* localName) {
  if (!m_pBackend) return kFailed;
  m_nSessionIndex = session;
  if ((mode & 2) != 0) {
    m_pBackend->Host(session, localName != nullptr ? localName : "");
    m_bHosting = 1;
    return session >= 0 ? kOk : kFailed;
  }
  // Serviced before the switch so that an answer waiting in the back end can be reported by this
  // same call.
  if (m_nState != kDisconnected) Service();
  switch (m_nState) {
    case kIdle:
      m_pBackend->Join(session, localName != nullptr ? localName : "");
      m_nState = kConnecting;
      m_bHosting = 0;
      return kPending;
    case kConnecting:
      // The link may be up while the request is still unsent, because the session's name or
      // password could not be read or the link was learnt from a player count. SendJoinRequest
      // moves to kJoinSent once it sends, so this does not repeat the request.
      if (m_pHostPeer != nullptr) SendJoinRequest(m_pHostPeer);
      return kPending;
    case kJoinSent:
      return kPending;
    case kDisconnected:
      return kFailed;
    case kAccepted:
      return kOk;
    case kRefusedPassword:
      return kWrongPassword;
    case kRefusedUnavailable:
      return kUnavailable;
    default:
      return kRefused;
  }
}

bool DPWrapper::IsConnected() const { return m_pBackend && m_pBackend->IsConnected(); }

// Handles at most one event per call and returns true when it did, so a caller can loop to drain
// the queue. After a client's link is lost it returns false until the state is changed by Join or
// Reset.
bool DPWrapper::Service() {
  if (!m_pBackend || m_nState == kDisconnected) return false;
  // A back end may answer false with the last waiting event filled in (the
  // lobby's answer says whether more wait): the event decides, not the
  // answer alone.
  CTransportEvent event;
  const bool answer = m_pBackend->Service(event);
  if (event.m_nKind == CTransportEvent::kNone) return answer;
  HandleEvent(event);
  return true;
}

void DPWrapper::HandleEvent(CTransportEvent& event) {
  switch (event.m_nKind) {
    case CTransportEvent::kConnect:
      if (m_bHosting) {
        SendMetadata(event.m_pPeer);
      } else if (event.m_pPeer != nullptr) {
        // A client's only link is the one to its host.
        m_pHostPeer = event.m_pPeer;
        // m_pHostPeer is set first, so that if the request cannot be built yet Open can find the
        // link and try again.
        SendJoinRequest(event.m_pPeer);
      }
      break;
    case CTransportEvent::kDisconnect:
      if (m_bHosting) {
        OnPeerDisconnected(event.m_pPeer);
      } else if (event.m_pPeer == nullptr || event.m_pPeer == m_pHostPeer || m_pHostPeer == nullptr) {
        // Reached when the host's link ends, when the event names no peer, or when no host link
        // was known yet, as with a failed attempt. The links are dropped before Close. Game
        // packets already queued in m_received stay readable.
        ForgetPeers();
        if (m_pBackend) m_pBackend->Close();
        m_nState = kDisconnected;
        m_records.clear();
        m_nSessionIndex = -1;
      }
      break;
    case CTransportEvent::kReceive:
      if (!event.m_pPacket) break;
      // Channel 1 carries control packets and channel 0 game packets; other channels are dropped.
      if (event.m_nChannel == 1) {
        HandlePacket(event.m_pPeer, *event.m_pPacket);
      } else if (event.m_nChannel == 0) {
        HandleGamePacket(event.m_pPeer, *event.m_pPacket);
      }
      break;
    default:
      break;
  }
}

void DPWrapper::OnPeerDisconnected(CTransportPeer* peer) {
  if (peer == nullptr) return;
  DPPlayerRecord* record = FindRecordByPeer(peer);
  // A peer that connected but was never accepted has no record, so its loss changes nothing. The
  // ID is passed by value, which matters because DestroyPlayer erases the record it came from.
  if (record != nullptr) DestroyPlayer(record->m_nId);
}

void DPWrapper::SendJoinRequest(CTransportPeer* peer) {
  if (m_nState != kConnecting || peer == nullptr) return;
  std::string name, password;
  // Returning here leaves the state at kConnecting, which is what allows a later retry.
  if (!vortan::sessions::GetString(m_nSessionIndex, "name", name) ||
      !vortan::sessions::GetString(m_nSessionIndex, "password", password)) {
    return;
  }
  // The answer (accept or refusal) arrives through later services, which
  // the session layer's poll of Open runs every frame.
  std::vector<uint8_t> request = BuildBody(kJoinRequest, m_nSessionIndex, name, password, 0);
  // Appends the identifier behind the body: 138 + 16 = 154 bytes, the size HandleJoinRequest
  // checks for.
  request.insert(request.end(), m_applicationId, m_applicationId + kApplicationIdSize);
  SendControl(peer, std::move(request));
  m_nState = kJoinSent;
}

void DPWrapper::HandlePacket(CTransportPeer* peer, const CTransportPacket& packet) {
  vortan::ByteReader r(packet.Data(), packet.Size());
  uint16_t type = 0;
  if (!r.u16le(type)) return;
  const uint8_t* bytes = packet.Data();
  const size_t size = packet.Size();
  // Guards the reads at fixed offsets below: the value at 134 needs 4 bytes, so a body packet must
  // have at least 138.
  const bool body = size >= kBodyPacketSize;
  int32_t id = 0;
  // A shorter packet leaves the ID at 0, which ValidId rejects.
  if (size >= kIdPacketSize) {
    vortan::ByteReader ir(bytes + kIdOffset, 4);
    ir.i32le(id);
  }
  // False on a host, so a host ignores the packets only a host may send. On a client a packet also
  // counts while no host link is known yet, which lets kPlayerCount below learn the link.
  const bool fromHost = !m_bHosting && (FromHost(peer) || m_pHostPeer == nullptr);
  switch (type) {
    case kPlayerCount: {
      if (!body || !fromHost) return;
      vortan::ByteReader vr(bytes + kValueOffset, 4);
      int32_t count = 0;
      vr.i32le(count);
      // The count can arrive before the connect event. Keeping its sender as the host link lets
      // the next Open send the join request.
      if (m_pHostPeer == nullptr && peer != nullptr) m_pHostPeer = peer;
      vortan::sessions::SetInt(m_nSessionIndex, "players", count);
      return;
    }
    case kJoinRequest:
      if (body && m_bHosting && peer != nullptr) HandleJoinRequest(peer, bytes, size);
      return;
    case kPlayerInfo: {
      if (!body || !fromHost || !ValidId(id)) return;
      vortan::ByteReader vr(bytes + kValueOffset, 4);
      uint32_t flags = 0;
      vr.u32le(flags);
      DPPlayerRecord* record = FindRecord(id);
      if (record == nullptr) {
        m_records.emplace_back();
        // Taken after emplace_back, which may move the vector's elements.
        record = &m_records.back();
        record->m_nId = id;
        record->m_nSessionIndex = m_nSessionIndex;
      }
      // The host names a record once, when its player is made, and never
      // takes the name back; an empty name here is a list the host sent
      // before that (two players joining at once cross each other's lists).
      // Taken as it is it would drop the named player and show it leaving.
      std::string name = CutToField(ReadText(bytes + kNameOffset));
      if (!name.empty() || record->m_sName.empty()) record->m_sName = std::move(name);
      record->m_sAddress = CutToField(ReadText(bytes + kTextOffset));
      // On a client each listed player gets the link the list came over, so a game packet for
      // another player goes to the host, which relays it.
      record->m_pPeer = peer;
      record->m_nFlags = flags;
      return;
    }
    case kCreatePlayer: {
      if (!body || !m_bHosting || peer == nullptr) return;
      // AcceptJoin has already made the record; this packet only names it. The record is found by
      // its link and the ID in the packet is ignored, so a peer cannot name another's player.
      DPPlayerRecord* record = FindRecordByPeer(peer);
      if (record == nullptr) return;
      vortan::ByteReader vr(bytes + kValueOffset, 4);
      uint32_t flags = 0;
      vr.u32le(flags);
      const std::string name = CutToField(ReadText(bytes + kNameOffset));
      const bool taken = std::any_of(m_records.begin(), m_records.end(), [&](const DPPlayerRecord& other) {
        return &other != record && !name.empty() && other.m_sName == name;
      });
      if (taken) {
        // Another record answering to the name would redirect every send
        // addressed by it; the newcomer stays unnamed.
        vortan::LogWarn("Player name %s is already in the session", name.c_str());
      } else {
        record->m_sName = name;
      }
      // Bit 0 marks the hosting player, so a client may not set it: flags of 3 are stored as 2.
      record->m_nFlags = flags & ~1u;
      SendTypeOnly(peer, kCreateAnswer);
      // Sends the list to every linked peer, so that the others learn the new name as well.
      SendMetadata(nullptr);
      return;
    }
    case kCreateAnswer:
      // The two-byte form that this class sends leaves m_nAssignedId as it is; only a packet that
      // carries an ID replaces it.
      if (size >= kIdPacketSize && fromHost && ValidId(id)) m_nAssignedId = id;
      return;
    case kJoinAccepted:
      if (size < kIdPacketSize || !fromHost || !ValidId(id)) return;
      // CreatePlayer later uses this ID for the local player, so it is stored before Open can
      // report kOk.
      m_nAssignedId = id;
      m_nState = kAccepted;
      return;
    // The qualifier is needed: inside the class the bare name means the State value 5, while the
    // packet type is 7. The next two cases are alike.
    case vortan::control::kRefusedPassword:
      if (fromHost) m_nState = kRefusedPassword;
      return;
    case vortan::control::kRefusedUnavailable:
      if (fromHost) m_nState = kRefusedUnavailable;
      return;
    case vortan::control::kRefusedOther:
      if (fromHost) m_nState = kRefusedOther;
      return;
    case kDestroyPlayer: {
      if (size < kIdPacketSize || !ValidId(id)) return;
      if (m_bHosting) {
        // A client may only take its own player out of the session.
        const DPPlayerRecord* record = FindRecordByPeer(peer);
        if (record != nullptr && record->m_nId == id) DestroyPlayer(id);
      } else if (fromHost) {
        // The host has told everybody: the record goes here without an echo.
        if (RemoveRecords(id, false) > 0) UpdatePlayerCount();
      }
      return;
    }
    default:
      vortan::LogInfo("UNKNOWN PACKET: %d\n", int(type));
      return;
  }
}

void DPWrapper::HandleJoinRequest(CTransportPeer* peer, const uint8_t* body, size_t size) {
  // A peer joins once; a repeated request would make it a second record.
  if (FindRecordByPeer(peer) != nullptr) return;
  // A request without the identifier counts as one of all zeros.
  uint8_t offered[kApplicationIdSize] = {};
  // A body without the full 16 bytes behind it leaves the zeros in place rather than reading past
  // the packet.
  if (size >= kJoinRequestSize) std::memcpy(offered, body + kBodyPacketSize, kApplicationIdSize);
  if (std::memcmp(offered, m_applicationId, kApplicationIdSize) != 0) {
    vortan::LogWarn("Refused a join from a program with another identifier");
    RefuseJoin(peer, vortan::control::kRefusedOther);
    return;
  }
  int32_t flags = 0;
  std::string password;
  vortan::sessions::GetInt(m_nSessionIndex, "flags", flags);
  vortan::sessions::GetString(m_nSessionIndex, "password", password);
  // Bit 1 of the session flags turns the password check on.
  if ((flags & 2) != 0) {
    const std::string offered = ReadText(body + kTextOffset);
    // The packet's field holds 64 bytes at most, so a longer session password is compared by its
    // first 64; otherwise it could never match.
    if (offered != password.substr(0, std::min(password.size(), kTextSize))) {
      RefuseJoin(peer, vortan::control::kRefusedPassword);
      return;
    }
  }
  AcceptJoin(peer);
}

void DPWrapper::AcceptJoin(CTransportPeer* peer) {
  int32_t id = 0;
  // Made without a name: the client sends that later in kCreatePlayer, and until then EnumPlayers
  // passes the record over.
  CreatePlayer(id, "", peer, 0, 0);
  if (id == 0) {
    // Six players already: a seventh is refused rather than made player 0.
    RefuseJoin(peer, vortan::control::kRefusedOther);
    return;
  }
  // SendMetadata sends the list again ahead of the count; kPlayerInfo updates a record it already
  // has, so the repeat adds no player. The acceptance goes last, after the data the client needs.
  SendPlayerList(peer);
  SendMetadata(peer);
  SendTypeAndId(peer, kJoinAccepted, id);
}

void DPWrapper::RefuseJoin(CTransportPeer* peer, uint16_t type) { SendTypeOnly(peer, type); }

// The host allots an ID and stores the player; a client asks the host to name the one it was
// allotted. The return value is 1 on each path, so success must be read from id: a full host sets
// it to 0, and a client without a host link leaves it untouched.
int32_t DPWrapper::CreatePlayer(int32_t& id, const char* name, CTransportPeer* peer, uint32_t spare,
                                uint32_t flags) {
  const std::string text = name != nullptr ? name : "";
  if (m_bHosting) {
    id = 0;
    // Takes the lowest free ID, so the IDs of departed players are reused: with 1, 2 and 4 taken
    // the next is 3.
    for (int32_t candidate = 1; candidate <= kMaxPlayers; ++candidate) {
      if (FindRecord(candidate) == nullptr) {
        id = candidate;
        break;
      }
    }
    if (id == 0) return 1;
    DPPlayerRecord record;
    record.m_nId = id;
    record.m_sName = CutToField(text);
    record.m_nSessionIndex = m_nSessionIndex;
    record.m_nFlags = flags;
    record.m_nSpare = spare;
    record.m_pPeer = peer != nullptr ? peer : m_pHostPeer;
    m_records.push_back(record);
    // Only a player created with bit 0 set becomes the host's local one; AcceptJoin passes 0, so a
    // remote player never does. HandleGamePacket uses this ID to choose between queueing and
    // relaying.
    if ((flags & 1) != 0) m_nLocalPlayerId = id;
    UpdatePlayerCount();
    return 1;
  }
  if (m_pHostPeer == nullptr) {
    vortan::LogWarn("Invalid create player settings");
    return 1;
  }
  char hostName[64] = {};
  m_pHostPeer->GetName(hostName, sizeof hostName);
  // The client does not wait for kCreateAnswer; it fills in its own record straight away.
  SendControl(m_pHostPeer, BuildBody(kCreatePlayer, m_nAssignedId, text, hostName, flags));
  id = m_nAssignedId;
  // Over a lossy link the host's record of this player may come after the
  // player is made: the assigned ID is this machine's all the same, and the
  // record the list brings later is found under it.
  DPPlayerRecord* record = FindRecord(m_nAssignedId);
  if (record == nullptr && ValidId(m_nAssignedId)) {
    m_records.emplace_back();
    record = &m_records.back();
    record->m_nId = m_nAssignedId;
  }
  // Without a valid assigned ID there is nothing to store, and m_nLocalPlayerId stays as it was.
  if (record == nullptr) return 1;
  record->m_sName = CutToField(text);
  record->m_nSessionIndex = m_nSessionIndex;
  record->m_nFlags = flags;
  record->m_nSpare = spare;
  record->m_pPeer = m_pHostPeer;
  m_nLocalPlayerId = m_nAssignedId;
  return 1;
}

// Erases the records with this ID and returns how many went. The iterator comes from erase because
// the old one is no longer valid.
int32_t DPWrapper::RemoveRecords(int32_t id, bool disconnect) {
  int32_t removed = 0;
  for (auto it = m_records.begin(); it != m_records.end();) {
    if (it->m_nId != id) {
      ++it;
      continue;
    }
    // The link to the host is left alone, since on a client the other players' records share it.
    if (disconnect && it->m_pPeer != nullptr && it->m_pPeer != m_pHostPeer) it->m_pPeer->Disconnect();
    it = m_records.erase(it);
    ++removed;
  }
  return removed;
}

int32_t DPWrapper::DestroyPlayer(int32_t id) {
  const int32_t removed = RemoveRecords(id, m_bHosting != 0);
  UpdatePlayerCount();
  if (removed == 0) return 1;
  // Each link is told once. On a client the remaining records normally share the host's link, so
  // the host gets one packet however many are left. On the host the removed player is already out
  // of the list and is not told.
  std::vector<CTransportPeer*> told;
  for (const DPPlayerRecord& r : m_records) {
    if (r.m_pPeer == nullptr || std::find(told.begin(), told.end(), r.m_pPeer) != told.end()) continue;
    told.push_back(r.m_pPeer);
    vortan::LogInfo("Send player destory packet\n");
    SendTypeAndId(r.m_pPeer, kDestroyPlayer, id);
  }
  return 1;
}

int32_t DPWrapper::EnumPlayers(PlayerCallback callback, void* context) const {
  if (callback == nullptr) return 1;
  // A copy: the callback may change the records.
  const std::vector<DPPlayerRecord> records = m_records;
  for (const DPPlayerRecord& r : records) {
    if (!r.m_sName.empty()) callback(r.m_nId, 1, r.m_sName.c_str(), r.m_nFlags, context);
  }
  return 1;
}

// Puts the 8-byte header before the payload and sends it on channel 0. It returns 0 on each path,
// so the result does not tell whether anything was sent.
int32_t DPWrapper::SendToPlayer(int32_t sender, int32_t receiver, uint32_t flags, const uint8_t* bytes,
                                size_t size) {
  DPPlayerRecord* record = FindRecord(receiver);
  if (record == nullptr) {
    vortan::LogInfo("ATTEMPT TO SEND TO UNKNOWN ID: %d\n", receiver);
    return 0;
  }
  if (record->m_pPeer == nullptr) return 0;
  auto packet = CTransportPacket::Sized(kGameHeaderSize + size, flags);
  uint8_t header[kGameHeaderSize];
  for (int i = 0; i < 4; ++i) {
    // Little-endian, as HandleGamePacket reads it: sender 3 and receiver 5 give 03 00 00 00 05 00
    // 00 00. The cast to unsigned comes before the shift so that a negative ID is split by its
    // bits.
    header[i] = uint8_t(uint32_t(sender) >> (8 * i));
    header[4 + i] = uint8_t(uint32_t(receiver) >> (8 * i));
  }
  packet->Append(header, kGameHeaderSize);
  if (size != 0 && bytes != nullptr) packet->Append(bytes, size);
  record->m_pPeer->Send(std::move(packet), 0);
  return 0;
}

void DPWrapper::HandleGamePacket(CTransportPeer* peer, const CTransportPacket& packet) {
  vortan::ByteReader r(packet.Data(), packet.Size());
  int32_t sender = 0, receiver = 0;
  // Drops packets shorter than the header, which also keeps the size minus 8 below from wrapping
  // round.
  if (!r.i32le(sender) || !r.i32le(receiver)) return;
  if (m_bHosting) {
    const DPPlayerRecord* record = FindRecordByPeer(peer);
    if (peer == nullptr || record == nullptr || record->m_nId != sender) return;
    // With local player 1, a packet from 2 to 3 is passed on and one from 2 to 1 is queued here.
    // While the host has no local player, packets are queued whatever their receiver.
    if (m_nLocalPlayerId != -1 && receiver != m_nLocalPlayerId) {
      // The sender's ID is kept, and the relayed copy is marked reliable even if the original was
      // not.
      SendToPlayer(sender, receiver, packet.m_nFlags | CTransportPacket::kReliable,
                   packet.Data() + kGameHeaderSize, packet.Size() - kGameHeaderSize);
      return;
    }
  } else if (peer == nullptr || peer != m_pHostPeer) {
    return;
  }
  GamePacket queued;
  queued.sender = sender;
  queued.receiver = receiver;
  queued.flags = packet.m_nFlags;
  queued.payload.assign(packet.Data() + kGameHeaderSize, packet.Data() + packet.Size());
  m_received.push_back(std::move(queued));
}

// size is the buffer's capacity going in and the payload's length coming out.
int32_t DPWrapper::Receive(int32_t& sender, int32_t& receiver, uint8_t* buffer, size_t& size) {
  if (m_received.empty()) {
    sender = receiver = 0;
    size = 0;
    return kNothing;
  }
  const GamePacket& head = m_received.front();
  const size_t given = size;
  size = head.payload.size();
  // The packet stays at the head of the queue. A 100-byte payload offered 64 bytes gives
  // kBufferTooSmall with size set to 100, and a second call with that much room takes it.
  if (size > given || (size != 0 && buffer == nullptr)) return kBufferTooSmall;
  sender = head.sender;
  receiver = head.receiver;
  if (size != 0) std::memcpy(buffer, head.payload.data(), size);
  // head refers into the queue, so the packet is removed only after everything has been copied
  // out.
  m_received.pop_front();
  return kOk;
}

void DPWrapper::SetSessionFlags(int32_t session, int32_t flags) {
  int32_t current = 0;
  // Unchanged flags return early and do not reach the back end.
  if (vortan::sessions::GetInt(session, "flags", current) && current == flags) return;
  vortan::sessions::SetInt(session, "flags", flags);
  // Bit 0x20 closes the session to joins at the back end: flags 0x22 call SetOpen(false), flags 2
  // call SetOpen(true).
  if (m_pBackend) m_pBackend->SetOpen((flags & 0x20) == 0);
}

void DPWrapper::SetApplicationId(const uint8_t* id) {
  if (id == nullptr) return;
  // The caller must supply 16 readable bytes; a null pointer keeps the identifier already set.
  std::memcpy(m_applicationId, id, kApplicationIdSize);
}

void DPWrapper::Reset() {
  vortan::sessions::ResetTables();
  m_records.clear();
  m_received.clear();
  // Closes and destroys the back end and stores kNoBackend, so a following SetBackendType makes a
  // new one. The application identifier is not cleared by a reset.
  SetBackend(nullptr, kNoBackend);
  m_pHostPeer = nullptr;
  m_nState = kIdle;
  m_bHosting = 0;
  m_nSessionIndex = -1;
  m_nLocalPlayerId = -1;
  m_nAssignedId = 0;
}

void DPWrapper::SendPlayerList(CTransportPeer* peer) {
  for (const DPPlayerRecord& r : m_records) {
    vortan::LogInfo("PLAYER: %d %s\n", r.m_nId, r.m_sName.c_str());
    SendControl(peer, BuildBody(kPlayerInfo, r.m_nId, r.m_sName, r.m_sAddress, r.m_nFlags));
  }
}

// A null peer means everybody who has a link. Each receiver gets the player list first and the
// count after it.
void DPWrapper::SendMetadata(CTransportPeer* peer) {
  int32_t count = int32_t(m_records.size());
  vortan::sessions::GetInt(m_nSessionIndex, "players", count);
  auto sendTo = [&](CTransportPeer* p) {
    SendPlayerList(p);
    vortan::LogInfo("Send metadata packet\n");
    SendControl(p, BuildBody(kPlayerCount, 0, "", "", uint32_t(count)));
  };
  if (peer != nullptr) {
    sendTo(peer);
    return;
  }
  // Links are gathered without repeats, so a peer found in several records receives the list once.
  std::vector<CTransportPeer*> peers;
  for (const DPPlayerRecord& r : m_records) {
    if (r.m_pPeer != nullptr && std::find(peers.begin(), peers.end(), r.m_pPeer) == peers.end()) {
      peers.push_back(r.m_pPeer);
    }
  }
  for (CTransportPeer* p : peers) sendTo(p);
}

// Each control packet leaves through here, marked reliable and on channel 1. A null peer is
// ignored, so callers need not test for one.
void DPWrapper::SendControl(CTransportPeer* peer, std::vector<uint8_t> bytes) {
  if (peer == nullptr) return;
  auto packet = std::make_unique<CTransportPacket>(bytes.data(), bytes.size(), CTransportPacket::kReliable);
  peer->Send(std::move(packet), 1);
}

void DPWrapper::SendTypeOnly(CTransportPeer* peer, uint16_t type) {
  // Low byte first, matching u16le on the reading side: type 7 goes out as 07 00.
  SendControl(peer, {uint8_t(type), uint8_t(type >> 8)});
}

// Writes 2 + 4 = 6 bytes, the kIdPacketSize that HandlePacket requires before it trusts the ID.
void DPWrapper::SendTypeAndId(CTransportPeer* peer, uint16_t type, int32_t id) {
  vortan::ByteWriter w;
  w.u16le(type);
  w.i32le(id);
  SendControl(peer, w.take());
}

void DPWrapper::UpdatePlayerCount() {
  vortan::sessions::SetInt(m_nSessionIndex, "players", int32_t(m_records.size()));
}

// The pointer is good only until m_records next grows or shrinks.
DPPlayerRecord* DPWrapper::FindRecord(int32_t id) {
  for (DPPlayerRecord& r : m_records) {
    if (r.m_nId == id) return &r;
  }
  return nullptr;
}

DPPlayerRecord* DPWrapper::FindRecordByPeer(CTransportPeer* peer) {
  // Several records may have no link, and a null argument must not match one of them.
  if (peer == nullptr) return nullptr;
  // Returns the first match. That identifies a player on the host, where each joined peer has one
  // record; on a client the records share the host's link.
  for (DPPlayerRecord& r : m_records) {
    if (r.m_pPeer == peer) return &r;
  }
  return nullptr;
}
