// The transport under the session layer: player records, the control protocol and game packets over one back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

// Layout of a control packet (channel 1): a 16-bit type, and for types 1
// to 4 the 136-byte player body behind it. Types 5, 7, 8 and 9 are the type
// alone; 6 and 10 carry one 32-bit player ID.
namespace vortan::control {
constexpr size_t kTypeOffset = 0;
constexpr size_t kIdOffset = 2;
constexpr size_t kNameOffset = 6;
constexpr size_t kTextOffset = 70;
constexpr size_t kValueOffset = 134;
constexpr size_t kTextSize = 64;
constexpr size_t kBodySize = 136;
constexpr size_t kBodyPacketSize = 2 + kBodySize;
constexpr size_t kIdPacketSize = 6;
// A join request carries the program's 16-byte identifier behind its body.
constexpr size_t kApplicationIdSize = 16;
constexpr size_t kJoinRequestSize = kBodyPacketSize + kApplicationIdSize;
static_assert(kIdOffset == kTypeOffset + 2);
static_assert(kNameOffset == kIdOffset + 4);
static_assert(kTextOffset == kNameOffset + kTextSize);
static_assert(kValueOffset == kTextOffset + kTextSize);
static_assert(kValueOffset + 4 == kBodyPacketSize);

enum Type : uint16_t {
  kPlayerCount = 1,
  kJoinRequest = 2,
  kPlayerInfo = 3,
  kCreatePlayer = 4,
  kCreateAnswer = 5,
  kJoinAccepted = 6,
  kRefusedPassword = 7,
  kRefusedUnavailable = 8,
  kRefusedOther = 9,
  kDestroyPlayer = 10,
};
}  // namespace vortan::control

// Game packets (channel 0) carry the sender and receiver player IDs in
// front of the session layer's bytes.
constexpr size_t kGameHeaderSize = 8;

// One player of the session as this machine knows it.
struct DPPlayerRecord {
  static constexpr size_t kNameField = 32;  // up to 31 characters
  int32_t m_nId = 0;
  std::string m_sName;
  std::string m_sAddress;
  int32_t m_nSessionIndex = -1;
  uint32_t m_nFlags = 0;  // bit 0: this player hosts
  uint32_t m_nSpare = 0;
  CTransportPeer* m_pPeer = nullptr;  // its own link on the host, the host's on a client
};

// Keeps the session's players with their links, runs the control protocol
// (join, accept or refuse, player list and count, create and destroy
// player), relays game packets between clients on the host, and keeps the
// player count in the session list. Who sent a packet is the peer it came
// from: the host takes a relayed game packet only when its sender ID is the
// ID of that peer's player, and clients take game and control packets only
// from their host (or from the back end itself).
class DPWrapper {
 public:
  static constexpr int32_t kMaxPlayers = 6;
  enum State : int32_t {
    kIdle = 0,
    kDisconnected = 1,
    kConnecting = 2,
    kJoinSent = 3,
    kAccepted = 4,
    kRefusedPassword = 5,
    kRefusedUnavailable = 6,
    kRefusedOther = 7,
  };
  enum BackendType : int32_t { kNoBackend = 0, kDirect = 1, kLobby = 2 };
  // Answers of Join, Open and Receive.
  static constexpr int32_t kOk = 1;
  static constexpr int32_t kBufferTooSmall = -2;
  static constexpr int32_t kFailed = -4;
  static constexpr int32_t kRefused = -5;
  static constexpr int32_t kWrongPassword = -7;
  static constexpr int32_t kPending = -8;
  static constexpr int32_t kNothing = -9;
  static constexpr int32_t kUnavailable = -10;

  DPWrapper();
  ~DPWrapper();
  DPWrapper(const DPWrapper&) = delete;
  DPWrapper& operator=(const DPWrapper&) = delete;

  // Type 1 makes the direct (reliable-UDP) back end; 2 the lobby's, through
  // the factory the application installs (net/transport/LobbyFactory.h);
  // others none.
  void SetBackendType(int32_t type);
  // Installs a back end of the caller's making (tests, other builds).
  void SetBackend(std::unique_ptr<CTransportBackend> backend, int32_t type);
  CTransportBackend* Backend() const { return m_pBackend.get(); }
  using ProviderCallback = void (*)(int32_t number, const char* name, void* context);
  void EnumProviders(ProviderCallback callback, void* context) const;
  void SelectSession(int32_t session);

  int32_t Join(int32_t session, const char* text, int32_t mode);
  int32_t Open(int32_t session, int32_t mode, const char* localName);
  bool IsConnected() const;
  bool Service();

  int32_t CreatePlayer(int32_t& id, const char* name, CTransportPeer* peer, uint32_t spare, uint32_t flags);
  int32_t DestroyPlayer(int32_t id);
  using PlayerCallback = void (*)(int32_t id, int32_t one, const char* name, uint32_t flags, void* context);
  int32_t EnumPlayers(PlayerCallback callback, void* context) const;
  int32_t SendToPlayer(int32_t sender, int32_t receiver, uint32_t flags, const uint8_t* bytes, size_t size);
  // The oldest received game packet; see the answers above.
  int32_t Receive(int32_t& sender, int32_t& receiver, uint8_t* buffer, size_t& size);
  void SetSessionFlags(int32_t session, int32_t flags);
  void Reset();
  // The identifier this machine's joins carry and its host asks of others
  // (16 bytes; all zero until set).
  void SetApplicationId(const uint8_t* id);

  // Handling of one event (exposed for the back ends' own tests).
  void HandleEvent(CTransportEvent& event);

  const std::vector<DPPlayerRecord>& Records() const { return m_records; }
  int32_t m_nSessionIndex = -1;
  CTransportPeer* m_pHostPeer = nullptr;
  int32_t m_nState = kIdle;
  uint8_t m_bHosting = 0;
  int32_t m_nAssignedId = 0;
  int32_t m_nBackendType = kNoBackend;
  int32_t m_nLocalPlayerId = -1;

 private:
  struct GamePacket {
    int32_t sender = 0, receiver = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> payload;
  };
  void HandlePacket(CTransportPeer* peer, const CTransportPacket& packet);
  void HandleGamePacket(CTransportPeer* peer, const CTransportPacket& packet);
  void OnPeerDisconnected(CTransportPeer* peer);
  void SendJoinRequest(CTransportPeer* peer);
  void HandleJoinRequest(CTransportPeer* peer, const uint8_t* body, size_t size);
  void AcceptJoin(CTransportPeer* peer);
  void RefuseJoin(CTransportPeer* peer, uint16_t type);
  void SendPlayerList(CTransportPeer* peer);
  void SendMetadata(CTransportPeer* peer);
  void SendControl(CTransportPeer* peer, std::vector<uint8_t> bytes);
  void SendTypeOnly(CTransportPeer* peer, uint16_t type);
  void SendTypeAndId(CTransportPeer* peer, uint16_t type, int32_t id);
  void UpdatePlayerCount();
  void ForgetPeers();
  int32_t RemoveRecords(int32_t id, bool disconnect);
  DPPlayerRecord* FindRecord(int32_t id);
  DPPlayerRecord* FindRecordByPeer(CTransportPeer* peer);
  // A client takes control packets only from its host, or from the back
  // end itself (a peerless refusal).
  bool FromHost(CTransportPeer* peer) const { return peer == nullptr || peer == m_pHostPeer; }

  std::vector<DPPlayerRecord> m_records;
  std::deque<GamePacket> m_received;
  uint8_t m_applicationId[vortan::control::kApplicationIdSize] = {};
  std::unique_ptr<CTransportBackend> m_pBackend;
};

namespace vortan::control {
// A body packet (types 1 to 4) with each text cut to its 64-byte field.
std::vector<uint8_t> BuildBody(uint16_t type, int32_t id, const std::string& name, const std::string& text,
                               uint32_t value);
// A text field of a body: up to 64 bytes, ending at the first zero.
std::string ReadText(const uint8_t* field);
}  // namespace vortan::control
