// Tests of the remote object map: chains, rebinds and their side effects, the two payloads and their readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "creature/CreatureControlSeam.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectMapMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/ByteReader.h"
#include "game/RemoteObjectMap.h"
#include "GameTestSupport.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/NetMessages.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Records what the map asks of creatures; answers opcode 112 as told.
class RecordingControl : public ICreatureControl {
 public:
  RecordingControl() { SetCreatureControlForTest(this); }
  ~RecordingControl() override { SetCreatureControlForTest(nullptr); }
  void ClearSpriteUpdate(CGameSprite&) override { calls.push_back("clear"); }
  bool HasEffectOfOpcode(const CGameSprite&, uint16_t opcode) const override { return opcode == 112 && keeper; }
  void ResetAfterControlChange(CGameSprite&) override { calls.push_back("reset"); }
  void SetControlledHere(CGameSprite& c, uint8_t state) override {
    calls.push_back("here " + std::to_string(c.m_id) + " " + std::to_string(state));
  }
  bool keeper = false;
  std::vector<std::string> calls;
};

class RemoteMapTest : public ::testing::Test {
 protected:
  void SetUp() override { CObjectRegistry::ResetStatics(); }
  void TearDown() override { CObjectRegistry::ResetStatics(); }
};

TEST_F(RemoteMapTest, InsertFindRemoveAndGrowth) {
  CRemoteObjectMap map(100);
  int32_t local = 0;
  EXPECT_FALSE(map.Find(1, 0x00050010, local));
  EXPECT_TRUE(map.Insert(1, 0x00050010, 77));
  EXPECT_FALSE(map.Insert(1, 0x00050010, 78));  // the first mapping stays
  ASSERT_TRUE(map.Find(1, 0x00050010, local));
  EXPECT_EQ(local, 77);
  EXPECT_FALSE(map.Find(2, 0x00050010, local));

  // Slot index 500 grows the array to 501 chains; older chains survive.
  EXPECT_TRUE(map.Insert(3, (500 << 16) | 9, 77));
  EXPECT_EQ(map.m_nChains, 501);
  ASSERT_TRUE(map.Find(1, 0x00050010, local));
  EXPECT_EQ(local, 77);
  EXPECT_TRUE(map.Insert(4, 0x00070001, 80));

  // Every pair of local 77, in both chains, goes; the others stay.
  map.Remove(77);
  EXPECT_FALSE(map.Find(1, 0x00050010, local));
  EXPECT_FALSE(map.Find(3, (500 << 16) | 9, local));
  EXPECT_TRUE(map.Find(4, 0x00070001, local));
  EXPECT_EQ(map.CountNodes(), 1u);

  // Clear empties the chains, keeps their number.
  map.Clear();
  EXPECT_EQ(map.CountNodes(), 0u);
  EXPECT_EQ(map.m_nChains, 501);
  // The invalid ID's slot bits name no chain a registry ever issues.
  EXPECT_FALSE(map.Insert(1, -1, 5));
}

TEST_F(RemoteMapTest, RebindMovesOwnerAndKeepsBothPairs) {
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 7;
  CMerGame game;
  RecordingControl control;
  CPostedMessageQueue queue;
  CRemoteObjectMap& map = game.m_remoteObjectMap;
  map.m_pMessageQueue = &queue;

  auto* creature = new CGameSprite();  // the game's registry deletes it
  creature->m_equipment[34] = std::make_unique<CItemInstance>();
  int32_t id = -1;
  services.handler.m_bApplyingRemoteObjects = 1;  // no announcement, no automatic pairs
  CObjectRegistry::Add(id, creature);
  services.handler.m_bApplyingRemoteObjects = 0;
  map.Insert(3, 0x00110022, id);
  creature->m_remotePlayerId = 3;
  creature->m_remoteObjectId = 0x00110022;

  EXPECT_FALSE(map.Rebind(9, 1, 7, id, false));  // unknown pair
  EXPECT_TRUE(map.Rebind(3, 0x00110022, 7, id, false));
  int32_t local = 0;
  ASSERT_TRUE(map.Find(3, 0x00110022, local));
  EXPECT_EQ(local, id);
  ASSERT_TRUE(map.Find(7, id, local));
  EXPECT_EQ(local, id);
  EXPECT_EQ(creature->m_remotePlayerId, 7);
  EXPECT_EQ(creature->m_remoteObjectId, id);
  // The creature side: update record, message (this machine is the new
  // owner), slot 34 emptied without an opcode 112 effect, the reset.
  EXPECT_EQ(control.calls, std::vector<std::string>({"clear", "reset"}));
  ASSERT_EQ(queue.m_queued.size(), 1u);
  EXPECT_EQ(queue.m_queued[0]->GetKind(), CNetMessageSpriteUpdate::kKind);
  EXPECT_EQ(creature->m_equipment[34], nullptr);
  ASSERT_EQ(map.RebindCount(), 1u);
  EXPECT_EQ(map.Rebinds()[0].oldPlayer, 3u);
  EXPECT_EQ(map.Rebinds()[0].newRemoteId, uint32_t(id));

  // With an opcode 112 effect the item stays; a rebind to another player
  // posts no creature message in a session.
  creature->m_equipment[34] = std::make_unique<CItemInstance>();
  control.keeper = true;
  EXPECT_TRUE(map.Rebind(7, id, 5, 0x00400001, false));
  EXPECT_NE(creature->m_equipment[34], nullptr);
  EXPECT_EQ(queue.m_queued.size(), 1u);
  // use-local binds (this machine, L, L), which exists already: false.
  EXPECT_FALSE(map.Rebind(5, 0x00400001, 1, 1, true));
  services.handler.m_bApplyingRemoteObjects = 1;  // the game's tear-down
}

TEST_F(RemoteMapTest, PayloadsAreBuiltOnlyFromPendingRecordsAndReadBack) {
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 7;
  CRemoteObjectMap map(100);
  CGameArea area;
  area.m_resRef = "AR01";
  area.m_nAreaOwner = -1;
  area.m_nLowestLoadTag = 2100;
  EXPECT_TRUE(map.RecordAreaLoad(&area));
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(map.MarshalRebinds(out));  // area records alone build nothing
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(map.m_nAreaRecords, 1);

  map.Insert(2, 0x00300005, 0x00300005);
  map.Rebind(2, 0x00300005, 7, 0x00300005, true);
  ASSERT_TRUE(map.MarshalRebinds(out));
  const std::vector<uint8_t> expected = {1, 0,  4, 'A', 'R', '0', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x08,  // area
                                         1, 0,  2, 0,   0,   0,   5,   0,    0x30, 0,    7,    0,    0,    0,
                                         5, 0,  0x30, 0, 1};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out.size(), 4u + (7 + 4) + 17);
  EXPECT_EQ(map.RebindCount(), 0u);
  EXPECT_EQ(map.m_nAreaRecords, 0);
  EXPECT_FALSE(map.MarshalRebinds(out));

  CRemoteObjectMap::RebindPayload read;
  std::string why;
  ASSERT_TRUE(CRemoteObjectMap::ReadRebindPayload(expected.data(), expected.size(), read, why));
  ASSERT_EQ(read.areas.size(), 1u);
  EXPECT_EQ(read.areas[0].name, "AR01");
  EXPECT_EQ(read.areas[0].player, 0xFFFFFFFFu);
  EXPECT_EQ(read.areas[0].firstTag, 2100);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].oldRemoteId, 0x00300005u);
  EXPECT_EQ(read.records[0].useLocal, 1);

  map.RecordRemoval(4, 0x00120003);
  map.RecordRemoval(5, 9);
  ASSERT_TRUE(map.MarshalRemovals(out));
  EXPECT_EQ(out, std::vector<uint8_t>({2, 0, 4, 0, 0, 0, 3, 0, 0x12, 0, 5, 0, 0, 0, 9, 0, 0, 0}));
  EXPECT_FALSE(map.MarshalRemovals(out));
  std::vector<CRemoteObjectMap::RemovalRecord> removals;
  ASSERT_TRUE(CRemoteObjectMap::ReadRemovalPayload(
      std::vector<uint8_t>({1, 0, 4, 0, 0, 0, 3, 0, 0x12, 0}).data(), 10, removals, why));
  EXPECT_EQ(removals[0].remoteId, 0x00120003u);

  // ClearQueue empties the pending records and keeps the mappings.
  map.RecordAreaLoad(&area);
  map.RecordRemoval(1, 1);
  map.ClearQueue();
  EXPECT_EQ(map.m_nAreaRecords, 0);
  EXPECT_EQ(map.RemovalCount(), 0u);
  int32_t local = 0;
  EXPECT_TRUE(map.Find(2, 0x00300005, local));

  // Off the host nothing is recorded.
  services.SetRole(2);
  EXPECT_FALSE(map.RecordAreaLoad(&area));
  map.RecordRemoval(1, 1);
  EXPECT_EQ(map.RemovalCount(), 0u);
}

TEST_F(RemoteMapTest, ASeventhAreaRecordKeepsSixOrFlushes) {
  TestServices services;
  services.SetRole(1);
  CRemoteObjectMap map(100);
  CGameArea areas[7];
  for (int i = 0; i < 7; ++i) {
    areas[i].m_resRef = ("AREA" + std::to_string(i)).c_str();
    areas[i].m_nLowestLoadTag = 3000 + i;
    map.RecordAreaLoad(&areas[i]);
  }
  EXPECT_EQ(map.m_nAreaRecords, 6);
  EXPECT_EQ(map.m_areaNames[0], CResRef("AREA1"));  // the oldest went
  EXPECT_EQ(map.m_areaNames[5], CResRef("AREA6"));

  // With rebinds pending the full arrays go out first as 'O' 'C'.
  map.Insert(2, 1, 1);
  map.Rebind(2, 1, 0, 1, false);
  map.RecordAreaLoad(&areas[0]);
  EXPECT_EQ(map.m_nAreaRecords, 1);
  EXPECT_EQ(map.RebindCount(), 0u);
  ASSERT_FALSE(services.handler.m_sent.empty());
  EXPECT_EQ(services.handler.m_sent.back(), "object map C " + std::to_string(4 + 6 * (7 + 5) + 17));
}

TEST_F(RemoteMapTest, ReadersRefuseEverythingButExactPayloads) {
  std::vector<uint8_t> good = {1, 0, 4, 'A', 'R', '0', '1', 1, 0, 0, 0, 0x34, 0x08, 1, 0};
  for (int i = 0; i < 17; ++i) good.push_back(uint8_t(i));
  CRemoteObjectMap::RebindPayload read;
  std::string why;
  ASSERT_TRUE(CRemoteObjectMap::ReadRebindPayload(good.data(), good.size(), read, why));
  for (size_t len = 0; len < good.size(); ++len) {
    EXPECT_FALSE(CRemoteObjectMap::ReadRebindPayload(good.data(), len, read, why)) << len;
  }
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  } cases[] = {{"seven areas", 0, 7}, {"name length 0", 2, 0}, {"name length 9", 2, 9}, {"zero in name", 4, 0},
               {"record count 2", 13, 2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    EXPECT_FALSE(CRemoteObjectMap::ReadRebindPayload(bad.data(), bad.size(), read, why)) << c.what;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(CRemoteObjectMap::ReadRebindPayload(longer.data(), longer.size(), read, why));

  std::vector<CRemoteObjectMap::RemovalRecord> removals;
  const std::vector<uint8_t> removal = {1, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_TRUE(CRemoteObjectMap::ReadRemovalPayload(removal.data(), removal.size(), removals, why));
  for (size_t len = 0; len < removal.size(); ++len) {
    EXPECT_FALSE(CRemoteObjectMap::ReadRemovalPayload(removal.data(), len, removals, why)) << len;
  }
  EXPECT_FALSE(CRemoteObjectMap::ReadRemovalPayload(good.data(), good.size(), removals, why));

  // A refused 'O' 'C' is dropped with a log line and changes nothing.
  LogCapture log;
  CRemoteObjectMap map(100);
  EXPECT_FALSE(map.ApplyAreaRebinds(longer.data(), longer.size()));
  EXPECT_TRUE(log.Has("Object map changes dropped"));
}

// The host's area load rebinds the load's objects to the host; a client
// matches them with its own objects of the same area by tag offset.
TEST_F(RemoteMapTest, AreaLoadRebindsOnTheHostAndMatchesOnTheClient) {
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 7;
  RecordingControl control;
  {
    CMerGame host;
    CGameArea area;
    area.m_resRef = "AR01";
    area.m_nAreaOwner = -1;
    host.m_bLoadingArea = 1;
    host.m_nAreaLoadPlayer = uint32_t(-1);
    host.m_nAreaLoadLowestTag = 0xFFFFFFFF;
    int32_t ids[3];
    auto* creature = new CGameSprite();
    CObjectRegistry::Add(ids[0], creature);
    CObjectRegistry::Add(ids[1], new CAreaObject(0x41));
    CObjectRegistry::Add(ids[2], new CAreaObject(CAreaObject::kTypeOverlayRenderer));
    host.m_bLoadingArea = 0;
    area.m_nLowestLoadTag = int32_t(host.m_nAreaLoadLowestTag);
    EXPECT_EQ(area.m_nLowestLoadTag, 2000);
    ASSERT_TRUE(host.m_remoteObjectMap.RecordAreaLoad(&area));
    const auto& r = host.m_remoteObjectMap.Rebinds();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].oldPlayer, 0xFFFFFFFFu);
    EXPECT_EQ(r[0].newPlayer, 7u);
    EXPECT_EQ(r[0].useLocal, 0);
    EXPECT_EQ(r[2].useLocal, 1);  // type 0x40
    EXPECT_EQ(creature->m_remotePlayerId, 7);
    EXPECT_EQ(control.calls.front(), "here " + std::to_string(ids[0]) + " 1");
    services.handler.m_bApplyingRemoteObjects = 1;
  }
  services.handler.m_bApplyingRemoteObjects = 0;
  CObjectRegistry::ResetStatics();

  // The client loaded the same area with its own tags from 2000 on, under
  // owner -1; the host loaded it with first tag 2100.
  services.SetRole(2);
  services.session.m_nLocalPlayerId = 3;
  CMerGame client;
  CGameArea area;
  area.m_resRef = "AR01";
  client.m_gameAreas[0] = &area;
  client.m_bLoadingArea = 1;
  client.m_nAreaLoadPlayer = uint32_t(-1);
  client.m_nAreaLoadLowestTag = 0xFFFFFFFF;
  int32_t ids[6];
  for (int32_t& id : ids) CObjectRegistry::Add(id, new CAreaObject(0x41));
  client.m_bLoadingArea = 0;
  area.m_nLowestLoadTag = int32_t(client.m_nAreaLoadLowestTag);

  const int32_t hostId = (2106 << 16) | 2105;
  vortan::ByteWriter w;
  w.u16le(1);
  w.u8(4);
  w.bytes("AR01", 4);
  w.u32le(0xFFFFFFFFu);
  w.u16le(2100);
  w.u16le(1);
  w.u32le(0xFFFFFFFFu);
  w.u32le(uint32_t(hostId));
  w.u32le(7);
  w.u32le(uint32_t(hostId));
  w.u8(0);
  const std::vector<uint8_t> payload = w.take();
  ASSERT_TRUE(client.m_remoteObjectMap.ApplyAreaRebinds(payload.data(), payload.size()));
  int32_t local = 0;
  ASSERT_TRUE(client.m_remoteObjectMap.Find(7, hostId, local));
  EXPECT_EQ(local, ids[5]);  // tag 2000 + 5
  EXPECT_EQ(vortan::ResolveObject(ids[5])->m_remotePlayerId, 7);
  EXPECT_EQ(client.m_remoteObjectMap.RebindCount(), 0u);  // clients keep no records
  client.m_gameAreas[0] = nullptr;
  services.handler.m_bApplyingRemoteObjects = 1;
}

TEST_F(RemoteMapTest, TakeOverAndGameLoadRebindToTheHost) {
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 7;
  CMerGame game;
  game.m_sessionSettings.SetCharacterSlotOwner(0, 4);
  RecordingControl control;
  game.m_bLoadingGame = 1;
  int32_t loaded = -1, member = -1;
  CObjectRegistry::Add(loaded, new CAreaObject(0x41));
  auto* sprite = new CGameSprite();
  CObjectRegistry::Add(member, sprite);
  game.m_bLoadingGame = 0;
  game.m_characterSlots[0] = member;
  game.m_nPartySize = 1;
  ASSERT_TRUE(game.m_remoteObjectMap.RebindAfterGameLoad());
  int32_t local = 0;
  EXPECT_TRUE(game.m_remoteObjectMap.Find(7, loaded, local));
  EXPECT_EQ(local, loaded);
  // The party member was rebound to the host, then to its slot's owner.
  EXPECT_EQ(sprite->m_remotePlayerId, 4);
  EXPECT_TRUE(game.m_remoteObjectMap.Find(4, member, local));
  EXPECT_NE(std::find(control.calls.begin(), control.calls.end(), "here " + std::to_string(member) + " 0"),
            control.calls.end());

  // Player 4 leaves: its object comes back to the host.
  game.m_remoteObjectMap.TakeOverPlayerObjects(4);
  EXPECT_EQ(sprite->m_remotePlayerId, 7);
  services.handler.m_bApplyingRemoteObjects = 1;
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST_F(RemoteMapTest, ReceiversReadThroughTheCheckedReader) {
  TestServices services;
  services.SetRole(2);
  CMerGame game;
  int32_t gone = -1, kept = -1;
  services.handler.m_bApplyingRemoteObjects = 1;
  CObjectRegistry::Add(gone, new CAreaObject(0x41));
  CObjectRegistry::Add(kept, new CAreaObject(0x41));
  services.handler.m_bApplyingRemoteObjects = 0;
  game.m_remoteObjectMap.Insert(7, 0x00200001, gone);
  ByteWriter w;
  w.u16le(2);
  w.u32le(7);
  w.u32le(0x00200001);
  w.u32le(7);
  w.u32le(0x00990001);  // unknown: skipped
  const std::vector<uint8_t> deletions = w.take();
  EXPECT_FALSE(OnObjectsDeleted(false, deletions.data(), deletions.size()));  // not from the host
  EXPECT_NE(ResolveObject(gone), nullptr);
  EXPECT_FALSE(OnObjectsDeleted(true, deletions.data(), deletions.size() - 1));
  EXPECT_TRUE(OnObjectsDeleted(true, deletions.data(), deletions.size()));
  EXPECT_EQ(ResolveObject(gone), nullptr);
  EXPECT_NE(ResolveObject(kept), nullptr);

  // 'R' 'S': built and read back; names of 1..8 bytes only.
  const std::vector<uint8_t> packet = BuildLoadResourcePacket(kAreaResourceType, 0x100, "AR0100");
  EXPECT_EQ(packet.size(), 14u);
  LoadResourcePacket read;
  std::string why;
  ASSERT_TRUE(ReadLoadResourcePacket(packet.data(), packet.size(), read, why));
  EXPECT_EQ(read.name, "AR0100");
  EXPECT_EQ(read.flags, 0x100u);
  for (size_t len = 0; len <= 8; ++len) EXPECT_FALSE(ReadLoadResourcePacket(packet.data(), len, read, why)) << len;
  const std::vector<uint8_t> nine = BuildLoadResourcePacket(kAreaResourceType, 0, "ABCDEFGHI");
  EXPECT_FALSE(ReadLoadResourcePacket(nine.data(), nine.size(), read, why));
  EXPECT_TRUE(OnLoadResource(packet.data(), packet.size()));  // no such area: nothing loads
  services.handler.m_bApplyingRemoteObjects = 1;
}

}  // namespace
}  // namespace vortan::testing
