// CRemoteObjectMap: the translation between other machines' object IDs and this machine's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"

class CGameArea;
class CNetMessageQueue;

// In a session every machine issues its own IDs, so the same object has a
// different ID on each machine. Each object carries an owner (the player
// whose machine controls it) and a remote ID (its ID there); this map turns
// (player, remote ID) into the local ID. Chains are indexed by the remote
// ID's slot bits, so a lookup walks one short chain and allocates nothing.
// The host also moves control of objects here (after an area load, a game
// load, a player leaving) and keeps records of those changes and of
// removals, which it sends to the clients as 'O' 'C' and 'O' 'D'.
class CRemoteObjectMap {
 public:
  static constexpr int32_t kAreaRecords = 6;
  static constexpr size_t kRebindRecordSize = 17;
  static constexpr size_t kRemovalRecordSize = 8;

  struct RebindRecord {
    uint32_t oldPlayer = 0;
    uint32_t oldRemoteId = 0;
    uint32_t newPlayer = 0;
    uint32_t newRemoteId = 0;
    uint8_t useLocal = 0;
  };
  struct RemovalRecord {
    uint32_t player = 0;
    uint32_t remoteId = 0;
  };
  // One area entry of an 'O' 'C' payload as read.
  struct AreaEntry {
    std::string name;
    uint32_t player = 0;
    uint16_t firstTag = 0;
  };
  // An 'O' 'C' payload as read by the checked reader.
  struct RebindPayload {
    std::vector<AreaEntry> areas;
    std::vector<RebindRecord> records;
  };

  explicit CRemoteObjectMap(int16_t count = 100);
  ~CRemoteObjectMap();
  CRemoteObjectMap(const CRemoteObjectMap&) = delete;
  CRemoteObjectMap& operator=(const CRemoteObjectMap&) = delete;

  bool Find(uint32_t player, int32_t remoteId, int32_t& outLocal) const;
  // False when the pair is mapped already (the map keeps the first) or no
  // memory could be had. With `rebind` the object the local ID names takes
  // the pair as its owner and remote ID.
  bool Insert(uint32_t player, int32_t remoteId, int32_t localId, bool rebind = false);
  // The pair, and on the host also (this machine, local, local).
  bool AddLocal(uint32_t player, int32_t remoteId, int32_t localId);
  // Every pair that maps to the local ID, in every chain.
  bool Remove(int32_t localId);
  // Moves control of the object the pair names; the old pair stays.
  bool Rebind(uint32_t player, int32_t remoteId, uint32_t newPlayer, int32_t newRemoteId, bool useLocal);
  bool RecordAreaLoad(const CGameArea* area);
  bool RebindAfterGameLoad();
  bool TakeOverPlayerObjects(uint32_t player);
  bool RecordRemoval(uint32_t player, int32_t remoteId);
  // The two payloads; each consumes its records. False (nothing built) when
  // nothing is pending: no rebind records for the first (area records
  // alone build nothing), no removals for the second.
  bool MarshalRebinds(std::vector<uint8_t>& out);
  bool MarshalRemovals(std::vector<uint8_t>& out);
  // Frees every node and pending record (the chain array keeps its size).
  bool Clear();
  // Empties the pending rebind, removal and area records only.
  void ClearQueue();

  // Client side of 'O' 'C': matches the host's area objects with this
  // machine's and rebinds each record. False (nothing applied, one log
  // line) for a payload the checked reader refuses.
  bool ApplyAreaRebinds(const uint8_t* data, size_t size);
  // The checked readers: at most six areas, names of 1..8 bytes, the exact
  // size. False with a reason for anything else.
  static bool ReadRebindPayload(const uint8_t* data, size_t size, RebindPayload& out, std::string& why);
  static bool ReadRemovalPayload(const uint8_t* data, size_t size, std::vector<RemovalRecord>& out, std::string& why);

  // The names the message handlers use.
  bool Bind(uint32_t player, int32_t remoteId, int32_t localId) { return AddLocal(player, remoteId, localId); }
  bool QueueDeletion(uint32_t player, int32_t remoteId) { return RecordRemoval(player, remoteId); }
  bool MarshalChanges(std::vector<uint8_t>& out) { return MarshalRebinds(out); }
  bool MarshalDeletions(std::vector<uint8_t>& out) { return MarshalRemovals(out); }
  bool ApplyChanges(const uint8_t* data, size_t size) { return ApplyAreaRebinds(data, size); }

  // Inspection for the session code and tests.
  size_t CountNodes() const;
  struct Pair {
    uint32_t player = 0;
    uint32_t remoteId = 0;
    int32_t localId = -1;
  };
  // Every node, chain by chain (the session's state digest sorts them).
  std::vector<Pair> Pairs() const;
  uint16_t RebindCount() const { return uint16_t(m_rebinds.size()); }
  uint16_t RemovalCount() const { return uint16_t(m_removals.size()); }
  const std::vector<RebindRecord>& Rebinds() const { return m_rebinds; }

  int16_t m_nChains = 0;  // head count
  // The queue the creature update messages go to (the application's when
  // null).
  CNetMessageQueue* m_pMessageQueue = nullptr;
  int16_t m_nAreaRecords = 0;
  CResRef m_areaNames[kAreaRecords];
  uint32_t m_areaPlayers[kAreaRecords] = {};
  uint16_t m_areaFirstTags[kAreaRecords] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

 private:
  struct Node {
    uint32_t player;
    uint32_t remoteId;
    int32_t localId;
    Node* next;
  };
  static int32_t ChainIndex(int32_t remoteId) { return (remoteId >> 16) & 0x7FFF; }
  bool Grow(int32_t index);
  // Step 4 of an insert with rebind: owner, remote ID, the creature side.
  void ApplyControlChange(uint32_t player, int32_t remoteId, int32_t localId);
  void FreeNodes();
  void ClearAreaRecords();
  // Room for one more area record: the pending rebinds go out first; with
  // none to send the oldest record gives way.
  void MakeRoomForAreaRecord();

  Node** m_heads = nullptr;
  std::vector<RebindRecord> m_rebinds;
  std::vector<RemovalRecord> m_removals;
};
