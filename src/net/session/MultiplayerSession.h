// The session layer the framework owns: providers, hosting and joining, the six player slots and their packet queues.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/transport/DPWrapper.h"

class CMultiplayerSession;

// One packet in a player's queue: who sent it to whom, its bytes and send
// flags.
struct CPlayerPacket {
  int32_t m_nSender = 0;
  int32_t m_nReceiver = 0;
  std::vector<uint8_t> m_bytes;
  uint32_t m_nFlags = 0;
};

// The packets to and from one player slot (or the loopback queue, slot -1).
class CPlayerQueue {
 public:
  void Reset(int32_t slot);
  void Clear();
  // Hands every outgoing packet to the transport (or, for this machine's
  // own slot, to its received list).
  void Flush(CMultiplayerSession& session, int32_t playerId, bool slotInUse);
  // Packets the host must still see (the application's filter) move to the
  // host's queue from this machine's player; the rest is dropped.
  void Abandon(CMultiplayerSession& session);

  uint8_t m_bInUse = 0;
  int32_t m_nSlot = -1;
  uint16_t m_nHandedOut = 0;
  uint16_t m_nAbandoned = 0;
  std::optional<CPlayerPacket> m_current;
  std::deque<CPlayerPacket> m_received;
  std::deque<CPlayerPacket> m_outgoing;
};

// This machine's place in a multiplayer session. It sits between the
// game's packets (0xFF, a type letter, a subtype, the payload) and the
// transport it owns, keeps the six player slots with their queues and a
// loopback queue, and tells the application (through the application
// host) when players come and go and when the session ends. Main thread
// only; the framework's tick calls Update once per frame.
class CMultiplayerSession {
 public:
  static constexpr int32_t kSlots = 6;
  static constexpr uint32_t kSendToAll = 0x100;
  static constexpr uint32_t kSendReliable = 0x200;
  static constexpr uint32_t kSendAnySlot = 0x800;
  static constexpr int32_t kNoticeSender = -2;
  // Game packets from a player this machine has not named yet wait at most
  // this many per sender and this long for the name.
  static constexpr size_t kMaxHeldPerSender = 256;
  static constexpr uint64_t kHoldMilliseconds = 5000;
  // ConnectSession's errors.
  static constexpr int32_t kConnectFailed = 3, kConnectWrongPassword = 4, kConnectPending = 5,
                           kConnectUnavailable = 6;

  CMultiplayerSession();
  virtual ~CMultiplayerSession();
  CMultiplayerSession(const CMultiplayerSession&) = delete;
  CMultiplayerSession& operator=(const CMultiplayerSession&) = delete;

  // ---- providers and sessions ----
  void EnumerateProviders();
  void OnEnumProvider(int32_t number, const char* name);
  bool GetProviderType(int32_t index, int32_t& type) const;
  bool SelectProvider(int32_t index);
  bool IsBackendReady() const;
  // The session picked in the connection menus: its entry's `password`
  // (when it has one; else the one given) becomes the session password.
  virtual void SelectSession(int32_t index, const std::string& password);
  void SelectSession(int32_t index) { SelectSession(index, m_sSessionPassword); }
  // Asks the transport for the details of the selected session.
  virtual void RequestSessionDetails();
  void ClearSessionList();
  void ResetSelection();
  bool IsPasswordRequired() const;

  // ---- hosting, joining, leaving ----
  bool Join(bool hosting);
  bool HostSession();
  bool ConnectSession(int32_t& error);
  bool CreateLocalPlayer(int32_t& result);
  // Tells the application (OnSessionLeaving) first unless forced.
  virtual void Leave(bool force);
  virtual void Close();
  void SetSessionFlags(bool on);
  bool AdvertiseFlags();
  void SetListenToJoin(uint8_t listen) { m_bListenToJoin = listen; }
  void SetMaxPlayers(int32_t n) {
    if (n < 7) m_nMaxPlayers = n;
  }
  // The program's identifier (16 bytes): a client sends it with its join
  // and a host takes only joins that carry its own.
  void SetApplicationId(const uint8_t* id);

  // ---- players and slots ----
  virtual int32_t GetPlayerId(int32_t slot) const;
  int32_t GetSlotPlayerId(int32_t slot) const;
  virtual std::string GetPlayerName(int32_t slot) const;
  std::string GetSlotPlayerName(int32_t slot) const;
  // Slot 0..5 of the player, or -1; -1 for player id 0.
  virtual int32_t FindPlayerSlot(int32_t playerId, bool countUnusedSlots) const;
  int32_t FindPlayerSlotByName(const std::string& name, bool any) const;
  int32_t FindAnyPlayerSlotByName(const std::string& name) const { return FindPlayerSlotByName(name, true); }
  // The first in-use slot holding that name, or -1.
  virtual int32_t FindPlayerByName(const std::string& name) const { return FindPlayerSlotByName(name, false); }
  virtual int32_t GetPlayerIdByName(const std::string& name) const;
  bool AddPlayer(int32_t id, const std::string& name, bool host, uint8_t inUse);
  bool RemovePlayer(int32_t id, bool quiet);
  bool RemovePlayerWithNotice(int32_t id, bool quiet);
  void RefreshPlayers(bool keep);
  bool ActivatePendingPlayers();
  void SyncPlayerCount(bool update);
  // The host's player ID and name; 0 and empty when no slot holds the host.
  virtual int32_t GetHostPlayerId() const;
  std::string GetHostPlayerName() const;

  // ---- packets ----
  virtual bool SendMessage(const std::string& playerName, uint32_t flags, uint8_t kind, uint8_t subtype,
                           const uint8_t* payload, uint32_t size);
  bool QueueSend(const std::string& playerName, uint32_t flags, const uint8_t* bytes, uint32_t size);
  virtual bool HasMessage();
  // The next received packet with its sender's slot (-1 for the loopback
  // queue); false when none waits.
  virtual bool ReceiveMessage(std::vector<uint8_t>& packet, int32_t& senderSlot);
  bool HasMessageFrom(const std::string& playerName, uint8_t kind, uint8_t subtype);
  bool ReceiveMessageFrom(const std::string& playerName, uint8_t kind, uint8_t subtype, std::vector<uint8_t>& packet);
  // The tick's network step.
  virtual void Update();
  void PumpReceived();

  DPWrapper& Transport() { return m_transport; }
  CPlayerQueue& Queue(int32_t slot) { return slot < 0 || slot >= kSlots ? m_loopback : m_queues[slot]; }
  CPlayerQueue& Loopback() { return m_loopback; }

  // ---- state ----
  uint8_t m_bProvidersEnumerated = 0, m_bProviderSelected = 0;
  int32_t m_nSelectedProvider = -1, m_nProviderCount = 0;
  std::string m_providerNames[4];
  int32_t m_providerNumbers[4] = {};
  uint8_t m_bJoined = 0;
  std::string m_sGameType;
  uint8_t m_bSessionSelected = 0;
  int32_t m_nSelectedSession = -1;
  uint8_t m_bNameKnown = 0;
  std::string m_sSessionName, m_sDescription, m_sSessionPassword;
  uint8_t m_bListenToJoin = 1;
  uint8_t m_bSessionActive = 0;
  uint8_t m_bHosting = 0;
  int32_t m_nMaxPlayers = 6;
  uint32_t m_nSessionFlags = 0;
  uint8_t m_bFlagsChanged = 0;
  std::string m_notices[3];
  uint8_t m_bCreatePlayerWanted = 0, m_bLocalPlayerCreated = 0;
  int32_t m_nLocalPlayerId = 0;  // this machine's player ID
  std::string m_sLocalPlayerName;
  int32_t m_nPlayerCount = 0;
  struct Slot {
    std::string name;
    int32_t id = 0;
    uint8_t inUse = 0, seen = 0;
  };
  Slot m_slots[kSlots];
  int32_t m_nLocalSlot = -1, m_nHostSlot = -1;
  uint64_t m_nKeepAliveTick = 0;
  uint64_t m_lastReceive[kSlots] = {};
  // The host's player ID where no slot names the host (sessions of tests).
  int32_t m_nHostPlayerId = 0;
  // The framework's maximum-player setting and the port a host opens.
  int32_t m_nMaxPlayerSetting = 6;
  int32_t m_nHostPort = 47630;
  uint8_t m_applicationId[16] = {};
  uint8_t m_bApplicationIdSet = 0;

 private:
  friend class CPlayerQueue;
  void ResetPlayerSlots();
  void ResetAllSlots();
  void QueueLeftNotice(const std::string& name);
  void AppendOutgoing(int32_t slot, int32_t receiver, uint32_t flags, const uint8_t* bytes, uint32_t size);
  bool ReadTransportPacket(CPlayerPacket& packet);
  // Files a received packet in its sender's slot; false when no slot has it.
  bool FileReceived(CPlayerPacket& packet);
  // Game packets from one sender that had no slot when they arrived.
  struct HeldPackets {
    int32_t sender = 0;
    uint64_t since = 0;
    bool hadRecord = false;
    std::deque<CPlayerPacket> packets;
  };
  // Keeps a packet whose sender has no slot (yet), or drops it with a log
  // line past the bounds.
  void Hold(CPlayerPacket& packet);
  // Files the held packets whose senders have slots now, in arrival order;
  // drops those whose sender left or stayed unknown for the whole hold.
  void DeliverHeld();
  bool TransportHasRecord(int32_t id, bool named) const;
  std::vector<HeldPackets> m_held;
  CPlayerQueue m_queues[kSlots];
  CPlayerQueue m_loopback;
  DPWrapper m_transport;
};
