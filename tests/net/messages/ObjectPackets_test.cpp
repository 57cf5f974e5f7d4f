// The object registration packets: announcements of containers and creatures against the generator's, the host's clearing and map changes, hand-overs of control and removals, and forged or cut packets that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/PacketWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator's 'O' packets and container fixtures, made once.
struct ObjectFiles {
  ObjectFiles() {
    EXPECT_EQ(RunFixtureGen({"object-packets", dir.str()}), 0);
    EXPECT_EQ(RunFixtureGen({"containers", dir.str()}), 0);
  }
  static const ObjectFiles& Get() {
    static const ObjectFiles files;
    return files;
  }
  Bytes Read(const std::string& name) const { return ReadBytes(dir.str() + "/" + name); }
  TempDir dir;
};
Bytes File(const char* name) { return ObjectFiles::Get().Read(name); }

Bytes Packet(char subtype, Bytes payload = {}) {
  Bytes b{0xFF, 'O', uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

TEST(ObjectPackets, AContainerAnnouncedByItsOwnerIsBuiltOnceUnderItsPair) {
  PacketWorld w(false);
  const Bytes container = File("O_A_container");
  ASSERT_TRUE(w.Receive(2, container));
  const int32_t local = w.Local(3, 0x00050001);
  ASSERT_NE(local, -1);
  auto* made = dynamic_cast<CGameContainer*>(ResolveObject(local));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_pArea, w.world.b.area.get());
  EXPECT_EQ(made->m_remotePlayerId, 3);
  EXPECT_EQ(made->m_remoteObjectId, 0x00050001);
  EXPECT_EQ(made->GetItemCount(), 2);
  EXPECT_EQ(made->GetPosition(), CPoint(100, 120));
  // Its own creation is not announced back, and the guard is down again.
  EXPECT_TRUE(w.NothingSent());
  EXPECT_EQ(w.handler.m_bApplyingRemoteObjects, 0);
  // The same pair again builds nothing.
  EXPECT_FALSE(w.Receive(2, container));

  // The sender's form of the same container is the generator's packet.
  std::vector<uint8_t> marshalled;
  ASSERT_TRUE(made->Marshal(marshalled));
  w.ClearOut();
  ASSERT_TRUE(w.handler.SendObjectAdded(local, CAreaObject::kTypeContainer, marshalled.data(),
                                        uint32_t(marshalled.size())));
  EXPECT_EQ(w.Out(0), (std::vector<Bytes>{container}));
  w.ClearOut();
  w.handler.m_bApplyingRemoteObjects = 1;
  EXPECT_FALSE(w.handler.SendObjectAdded(local, CAreaObject::kTypeContainer, marshalled.data(),
                                         uint32_t(marshalled.size())));
  w.handler.m_bApplyingRemoteObjects = 0;
  EXPECT_TRUE(w.NothingSent());
}

TEST(ObjectPackets, CreaturesStandInForMissingFilesAndCopiesNeedAKnownCreature) {
  PacketWorld w(false);
  // No copy without its source.
  EXPECT_FALSE(w.Receive(2, File("O_A_copy")));
  EXPECT_EQ(w.Local(3, 0x00070001), -1);
  ASSERT_TRUE(w.Receive(2, File("O_A_creature")));
  const int32_t named = w.Local(3, 0x00060001);
  auto* c = dynamic_cast<CGameSprite*>(ResolveObject(named));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(c->m_resRef.ToString().GetString()), "DIALOGMO");
  EXPECT_EQ(c->m_pArea, w.world.b.area.get());
  for (const CScriptObjectSpec* spec : {&c->m_liveTypeAI, &c->m_liveSpec, &c->m_fileSpec})
    EXPECT_EQ(spec->m_EnemyAlly, 128);
  // At the corner of the cell of (100, 100).
  EXPECT_EQ(c->m_pos, CPoint(96, 96));
  EXPECT_FALSE(w.game.IsInNpcListA(named));  // 128 is on neither list
  // Up to 15 the first non-party list takes it.
  for (const uint8_t ea : {uint8_t(15), uint8_t(16)}) {
    Bytes p = File("O_A_creature");
    p.back() = ea;
    p[7] = ea;  // a pair of its own: remote ID 0x000600xx
    ASSERT_TRUE(w.Receive(2, p)) << int(ea);
    EXPECT_EQ(w.game.IsInNpcListA(w.Local(3, 0x00060000 | ea)), ea == 15) << int(ea);
  }
  // A position past the areas' 16-bit range builds nothing.
  for (const uint8_t high : {uint8_t(0x7F), uint8_t(0x80)}) {
    Bytes far = File("O_A_creature");
    far[7] = high;                   // a pair of its own
    far[far.size() - 9 + 1] = high;  // x = 0x7Fxx, then 0x80xx
    EXPECT_EQ(w.Receive(2, far), high == 0x7F) << int(high);
    EXPECT_EQ(w.Local(3, 0x00060000 | high) != -1, high == 0x7F) << int(high);
  }

  ASSERT_TRUE(w.Receive(2, File("O_A_copy")));
  auto* copy = dynamic_cast<CGameSprite*>(ResolveObject(w.Local(3, 0x00070001)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, c);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->m_scriptName)), "COPY");
  EXPECT_EQ(copy->m_liveTypeAI.m_EnemyAlly, 3);
  EXPECT_FALSE(w.game.IsInNpcListA(copy->m_id));
  EXPECT_FALSE(copy->m_bActive);
  EXPECT_TRUE(w.NothingSent());

  // A copy of what is not a creature: nothing.
  const int32_t door = w.Plain(3, 0x000A0001);
  Bytes notCreature = File("O_A_copy");
  notCreature[16 + 1] = 0x01;  // the source's remote ID low byte: 0x000A0001
  notCreature[16 + 3] = 0x0A;
  notCreature[3 + 4] = 0x02;   // a pair of its own
  EXPECT_FALSE(w.Receive(2, notCreature));
  EXPECT_NE(ResolveObject(door), nullptr);
  EXPECT_EQ(w.handler.m_bApplyingRemoteObjects, 0);
}

// Every refusal leaves the registry and the guard as they were: other
// owners, the own slot, unknown areas and kinds, long names, cut and padded
// packets.
TEST(ObjectPackets, ForgedAndCutAnnouncementsBuildNothing) {
  const Bytes container = File("O_A_container");
  auto with = [](Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  Bytes longArea = container;
  longArea[16] = 9;  // the area name's length
  Bytes padded = container;
  padded.push_back(0);
  padded[12] = uint8_t(padded[12] + 1);  // the descriptor length covers it
  const struct {
    const char* what;
    int32_t slot;
    Bytes packet;
  } cases[] = {
      {"owner is not the sender", 0, container},
      {"from this machine's slot", 1, with(container, 3, 2)},
      {"unknown kind", 2, with(container, 11, 0x21)},
      {"area not loaded", 2, with(container, 17, 'X')},
      {"area name past 8", 2, longArea},
      {"descriptor one byte long", 2, padded},
      {"length past the packet", 2, with(container, 12, uint8_t(container[12] + 1))},
      {"cut", 2, Bytes(container.begin(), container.end() - 1)},
      {"cut header", 2, Bytes(container.begin(), container.begin() + 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PacketWorld w(false);
    EXPECT_FALSE(w.Receive(c.slot, c.packet));
    EXPECT_EQ(w.Local(3, 0x00050001), -1);
    EXPECT_EQ(w.Local(2, 0x00050001), -1);
    EXPECT_EQ(w.world.b.area->m_scriptNames.FindVariable("ChestWithAVeryLongScriptName_32b"), nullptr);
    EXPECT_EQ(w.handler.m_bApplyingRemoteObjects, 0);
  }
  // A descriptor of length 0 is accepted and builds nothing.
  PacketWorld w(false);
  EXPECT_TRUE(w.Receive(2, File("O_A_empty")));
  EXPECT_EQ(w.Local(3, 0x00080001), -1);
}

TEST(ObjectPackets, ControlPassesOnlyByTheHostsOrder) {
  {
    PacketWorld host(true);
    const int32_t id = host.Plain(1, 0x00030001);
    // To the host itself: rebound here, nothing sent.
    ASSERT_TRUE(host.handler.GiveObjectControl(1, host.Plain(3, 0x00040001)));
    EXPECT_EQ(host.game.m_remoteObjectMap.RebindCount(), 1u);
    EXPECT_TRUE(host.NothingSent());
    host.game.m_remoteObjectMap.ClearQueue();

    // A request without an order, or for another player, changes nothing.
    EXPECT_FALSE(host.Receive(1, File("O_c")));
    ASSERT_TRUE(host.handler.GiveObjectControl(2, id));
    EXPECT_EQ(host.Out(1), (std::vector<Bytes>{File("O_s")}));
    EXPECT_FALSE(host.Receive(2, File("O_c")));  // Cy claims Bo's object
    Bytes forCy = File("O_c");
    forCy[11] = 3;  // Bo hands it on to Cy
    EXPECT_FALSE(host.Receive(1, forCy));
    const Bytes take = File("O_c");
    EXPECT_FALSE(host.Receive(1, Bytes(take.begin(), take.end() - 1)));
    EXPECT_EQ(host.game.m_remoteObjectMap.RebindCount(), 0u);
    ASSERT_TRUE(host.Receive(1, File("O_c")));
    ASSERT_EQ(host.game.m_remoteObjectMap.RebindCount(), 1u);
    const auto& rec = host.game.m_remoteObjectMap.Rebinds()[0];
    EXPECT_EQ(rec.newPlayer, 2u);
    EXPECT_EQ(rec.newRemoteId, 0x00090001u);
    // The order is used up.
    EXPECT_FALSE(host.Receive(1, File("O_c")));
    // The next map flush tells every client.
    host.ClearOut();
    EXPECT_FALSE(host.handler.SendObjectMapChanges());
    ASSERT_EQ(host.Out(1).size(), 1u);
    EXPECT_EQ(host.Out(1)[0][2], 'C');
    EXPECT_EQ(host.Out(2), host.Out(1));
  }
  // The client answers the order with its own ID, only from the host.
  PacketWorld client(false);
  const int32_t mine = client.Plain(1, 0x00030001);
  EXPECT_FALSE(client.Receive(2, File("O_s")));
  EXPECT_TRUE(client.NothingSent());
  ASSERT_TRUE(client.Receive(0, File("O_s")));
  Bytes request = File("O_c");
  for (int i = 0; i < 4; ++i) request[15 + i] = uint8_t(uint32_t(mine) >> (8 * i));
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{request}));
  EXPECT_FALSE(client.Receive(0, Packet('s', {1, 0, 0, 0, 9, 9, 9, 9})));  // unknown pair
}

TEST(ObjectPackets, RemovalsTravelFromTheOwnerOnly) {
  {
    PacketWorld client(false);
    const int32_t others = client.Plain(1, 0x00030001), own = client.Plain(2, 0x00110001);
    EXPECT_FALSE(client.handler.SendObjectRemoved(others));
    EXPECT_TRUE(client.NothingSent());
    EXPECT_TRUE(client.handler.SendObjectRemoved(own));
    EXPECT_EQ(client.Out(0), (std::vector<Bytes>{Packet('d', {2, 0, 0, 0, 1, 0, 0x11, 0})}));
    client.ClearOut();
    client.handler.m_bApplyingObjectRemove = 1;
    EXPECT_FALSE(client.handler.SendObjectRemoved(own));
    client.handler.m_bApplyingObjectRemove = 0;
    client.game.m_bDestroyingWorld = 1;
    EXPECT_FALSE(client.handler.SendObjectRemoved(own));
    client.game.m_bDestroyingWorld = 0;
    EXPECT_TRUE(client.NothingSent());
  }
  PacketWorld host(true);
  const int32_t bos = host.Plain(2, 0x00110001);
  host.Plain(1, 0x00030001);
  // Cy does not own Bo's object; the owner's notice removes the host's copy.
  const Bytes notice = Packet('d', {2, 0, 0, 0, 1, 0, 0x11, 0});
  EXPECT_FALSE(host.Receive(2, notice));
  EXPECT_FALSE(host.Receive(1, File("O_d")));  // the host's own object
  EXPECT_NE(ResolveObject(bos), nullptr);
  EXPECT_FALSE(host.Receive(1, Bytes(notice.begin(), notice.end() - 1)));
  // The copy leaves the registry here (the world frees it with the test).
  ASSERT_TRUE(host.Receive(1, notice));
  EXPECT_EQ(ResolveObject(bos), nullptr);
  EXPECT_EQ(host.handler.m_bApplyingObjectRemove, 0);
  EXPECT_TRUE(host.NothingSent());
  // The host's own removal queues its pair too; one flush tells everyone.
  EXPECT_TRUE(host.handler.SendObjectRemoved(host.Plain(1, 0x00120001)));
  host.handler.SendObjectMapChanges();
  const Bytes deletions = Packet('D', {2, 0, 2, 0, 0, 0, 1, 0, 0x11, 0, 1, 0, 0, 0, 1, 0, 0x12, 0});
  EXPECT_EQ(host.Out(1), (std::vector<Bytes>{deletions}));
  EXPECT_EQ(host.Out(2), (std::vector<Bytes>{deletions}));
}

TEST(ObjectPackets, ClientsTakeClearingAndMapChangesOnlyFromTheHost) {
  {
    PacketWorld client(false);
    const int32_t kept = client.Plain(3, 0x00050001);
    for (const char* name : {"O_P", "O_D"}) EXPECT_FALSE(client.Receive(2, File(name))) << name;
    EXPECT_FALSE(client.Receive(2, Packet('C', {0, 0, 0, 0})));
    EXPECT_NE(ResolveObject(kept), nullptr);
    EXPECT_FALSE(client.Receive(0, Packet('P', {0})));
    EXPECT_NE(ResolveObject(kept), nullptr);
    ASSERT_TRUE(client.Receive(0, File("O_D")));
    EXPECT_EQ(ResolveObject(kept), nullptr);
    const int32_t later = client.Plain(3, 0x00060001);
    // The clearing tears the world down: the game frees the loaded area.
    CGameArea* area = client.world.b.area.release();
    ASSERT_TRUE(client.Receive(0, File("O_P")));
    EXPECT_EQ(client.game.m_gameAreas[0], nullptr);
    EXPECT_EQ(ResolveObject(later), nullptr);
    EXPECT_EQ(client.Local(3, 0x00060001), -1);
    (void)area;
  }
  PacketWorld host(true);
  EXPECT_TRUE(host.handler.SendObjectsCleared());
  EXPECT_EQ(host.Out(1), (std::vector<Bytes>{File("O_P")}));
  EXPECT_FALSE(host.Receive(1, File("O_P")));
}

}  // namespace
}  // namespace vortan::testing
