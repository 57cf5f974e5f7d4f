// Item moves on another machine's object: the asking machine's blocking request and its ends, the owner's answers and refusals, and the generator's packets.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "area/GameContainer.h"
#include "game/ItemMoves.h"
#include "PacketWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

Bytes Packet(char type, char subtype, const Bytes& payload) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes Answer(uint8_t success, const char* name, uint16_t charge, int32_t result) {
  Bytes b{success};
  if (success == 1) {
    b.push_back(name != nullptr ? 1 : 0);
    if (name != nullptr) {
      b.push_back(uint8_t(std::strlen(name)));
      b.insert(b.end(), name, name + std::strlen(name));
      const Bytes rest{uint8_t(charge), uint8_t(charge >> 8), 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
      b.insert(b.end(), rest.begin(), rest.end());
    }
  }
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(result) >> (8 * i)));
  return b;
}

void Arrive(PacketWorld& w, int32_t slot, const Bytes& packet) {
  CPlayerPacket p;
  p.m_nSender = w.session.GetPlayerId(slot);
  p.m_bytes = packet;
  w.session.Queue(slot).m_received.push_back(std::move(p));
}

// Bo's world (a client) with a chest that Ana, the host, controls (its ID
// there is 77).
struct ClientDrop {
  PacketWorld w{false};
  CGameContainer* chest = w.world.b.Container(100, 100);
  ClientDrop() {
    chest->m_remotePlayerId = 1;
    chest->m_remoteObjectId = 77;
  }
  uint32_t Drop(CItemInstance*& hand, uint32_t& result) {
    return w.game.SwapContainerItem(chest->m_id, 0, hand, result, 10, 0);
  }
};

// A drop onto the host's chest sends one request and returns only once the
// host's answer is in: the cursor then holds the answer's item and the old
// one waits for the end of the frame.
TEST(ItemMovePackets, ADropOnAnotherMachinesChestWaitsForTheOwnersAnswer) {
  const struct {
    bool cursor;            // a dagger on the cursor, else nothing
    const char* answered;   // the item the answer puts on the cursor
    uint8_t success;
    size_t requestSize;
  } cases[] = {
      {true, "POTN01", 1, 29 + 6},
      {true, nullptr, 1, 29 + 6},
      {false, "POTN01", 1, 16},
      {true, "POTN01", 0, 29 + 6},
  };
  for (const auto& c : cases) {
    ClientDrop d;
    CItemInstance* dagger = c.cursor ? new CItemInstance(CResRef("DAGG01"), 1, 0, 0, 0, 1) : nullptr;
    CItemInstance* hand = dagger;
    int ticks = 0;
    size_t sentWhileWaiting = 0;
    d.w.handler.m_waitTick = [&] {
      // The owner answers on its third frame after the request went out.
      sentWhileWaiting = d.w.handler.m_itemSwapPackets.size();
      if (++ticks == 3) Arrive(d.w, 0, Packet('I', 'r', Answer(c.success, c.answered, 7, 0xF0002E)));
    };
    uint32_t result = 0;
    const uint32_t success = d.Drop(hand, result);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(sentWhileWaiting, 1u);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(result, 0xF0002Eu);
    const auto& out = d.w.handler.m_itemSwapPackets;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, 'R');
    EXPECT_EQ(d.w.handler.m_sent.back(), "item R 1 " + std::to_string(c.requestSize));  // to Ana
    ASSERT_EQ(out[0].second.size(), c.requestSize);
    EXPECT_EQ(out[0].second[0], 'G');
    EXPECT_EQ(out[0].second[1], 1);   // the owner
    EXPECT_EQ(out[0].second[5], 77);  // the chest's ID there
    EXPECT_EQ(out[0].second[13], c.cursor ? 1 : 0);
    if (c.success == 0) {
      EXPECT_EQ(hand, dagger);  // kept
    } else if (c.answered == nullptr) {
      EXPECT_EQ(hand, nullptr);
    } else {
      ASSERT_NE(hand, nullptr);
      ItemFileRecord r;
      hand->GetFileRecord(r);
      EXPECT_EQ(CResRef(r.name), CResRef("POTN01"));
      EXPECT_EQ(r.usage[0], 7);
    }
    EXPECT_EQ(d.w.game.m_deferredItems.size(), c.success == 1 && c.cursor ? 1u : 0u);
    EXPECT_TRUE(d.chest->m_items.empty());  // the chest is the owner's to change
    // The old cursor item belongs to the deferred list after a success.
    delete (c.success == 1 ? hand : dagger);
  }
}

// The wait ends without an answer when the owner leaves or the session
// ends: false, result -1, the cursor as it was.
TEST(ItemMovePackets, TheOwnerLeavingOrTheSessionEndingEndsTheWait) {
  for (const bool ownerLeaves : {true, false}) {
    ClientDrop d;
    auto dagger = std::make_unique<CItemInstance>(CResRef("DAGG01"), 1, 0, 0, 0, 1);
    CItemInstance* hand = dagger.get();
    int ticks = 0;
    d.w.handler.m_waitTick = [&] {
      if (++ticks < 5) return;
      if (ownerLeaves)
        d.w.session.RemovePlayer(1, true);
      else
        d.w.session.m_bSessionActive = 0;
    };
    int32_t result = 0;
    EXPECT_FALSE(d.w.handler.RequestItemMove('G', d.chest->m_id, 0, hand, result, 10, 0, 0)) << ownerLeaves;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hand, dagger.get());
    EXPECT_EQ(ticks, 5);
  }
}

// Nothing is sent for an object the request cannot go anywhere for.
TEST(ItemMovePackets, TheAskerRefusesObjectsWithoutAnotherOwner) {
  PacketWorld w(false);
  CGameContainer* chest = w.world.b.Container(100, 100);
  StubCreature* dead = w.world.b.Creature(200, 200, 0, 0x800);
  StubCreature* alive = w.world.b.Creature(300, 200);
  w.ClearOut();  // their announcements
  const struct {
    const char* what;
    int32_t object;
    int32_t owner;
  } cases[] = {
      {"unknown object", 987654, 1}, {"dead creature", dead->m_id, 1}, {"owner not in the session", chest->m_id, 9},
      {"owner is this machine", chest->m_id, 2},
  };
  for (const auto& c : cases) {
    chest->m_remotePlayerId = dead->m_remotePlayerId = c.owner;
    CItemInstance* hand = nullptr;
    int32_t result = 0;
    EXPECT_FALSE(w.handler.RequestItemMove('G', c.object, 0, hand, result, 1, 0, 0)) << c.what;
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_TRUE(w.NothingSent()) << c.what;
  }
  // A living creature of another player is asked of its owner.
  alive->m_remotePlayerId = 3;
  w.handler.m_waitTick = [&] { Arrive(w, 2, Packet('I', 'r', Answer(0, nullptr, 0, -1))); };
  CItemInstance* hand = nullptr;
  int32_t result = 0;
  EXPECT_FALSE(w.handler.RequestItemMove('g', alive->m_id, 18, hand, result, 1, 0, 0));
  EXPECT_EQ(w.handler.m_sent.back(), "item R 3 16");
}

// The owner answers a request for a backpack of a creature that is no
// party member with success 0 and result -1, and a request that arrives
// while it waits itself the same way, without touching the object.
TEST(ItemMovePackets, TheOwnerRefusesNonMembersAndWhileItWaits) {
  PacketWorld w(true);
  StubCreature* stranger = w.world.b.Creature(200, 200);
  stranger->m_remotePlayerId = 1;
  w.ClearOut();  // its announcement
  CItemInstance* none = nullptr;
  Bytes request = BuildItemSwapRequest([&] {
    ItemSwapRequest q;
    q.operation = 'g';
    q.owner = 1;
    q.object = uint32_t(stranger->m_id);
    q.slot = 18;
    return q;
  }());
  EXPECT_TRUE(w.Receive(1, Packet('I', 'R', request)));
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('I', 'r', BuildItemMoveResult(0, none, -1))}));
  w.ClearOut();

  // A pair the remote-object map binds names the object; one that another
  // machine controls now is refused, not asked on.
  CGameContainer* moved = w.world.b.Container(500, 100);
  w.game.m_remoteObjectMap.Insert(1, 500, moved->m_id);
  w.ClearOut();
  ItemSwapRequest byPair;
  byPair.operation = 'G';
  byPair.owner = 1;
  byPair.object = 500;
  for (const int32_t controller : {3, 1}) {
    moved->m_remotePlayerId = controller;
    EXPECT_TRUE(w.Receive(1, Packet('I', 'R', BuildItemSwapRequest(byPair))));
    ASSERT_EQ(w.Out(1).size(), 1u) << controller;
    EXPECT_EQ(w.Out(1)[0][3], controller == 1 ? 1 : 0) << controller;
    EXPECT_TRUE(w.Out(2).empty()) << controller;
    w.ClearOut();
  }
  w.handler.m_itemSwapPackets.clear();

  // The host waits for Bo's chest; Bo's own request of the host's chest
  // comes in meanwhile and is refused; then Bo answers.
  CGameContainer* mine = w.world.b.Container(100, 100);
  mine->m_remotePlayerId = 1;
  mine->m_items.emplace_back(new CItemInstance(CResRef("POTN01"), 5, 0, 0, 0, 1));
  const CItemInstance* potion = mine->m_items[0].get();
  CGameContainer* theirs = w.world.b.Container(300, 100);
  theirs->m_remotePlayerId = 2;
  ItemSwapRequest q;
  q.operation = 'G';
  q.owner = 1;
  q.object = uint32_t(mine->m_id);
  q.count = 5;
  int ticks = 0;
  w.handler.m_waitTick = [&] {
    if (++ticks == 1) Arrive(w, 1, Packet('I', 'R', BuildItemSwapRequest(q)));
    if (ticks == 3) Arrive(w, 1, Packet('I', 'r', BuildItemMoveResult(1, none, 0)));
  };
  CItemInstance* hand = nullptr;
  int32_t result = 5;
  EXPECT_TRUE(w.handler.RequestItemMove('G', theirs->m_id, 0, hand, result, 1, 0, 0));
  EXPECT_EQ(result, 0);
  const auto& out = w.handler.m_itemSwapPackets;
  ASSERT_EQ(out.size(), 2u);  // the host's request, then its refusal of Bo's
  EXPECT_EQ(out[0].first, 'R');
  EXPECT_EQ(out[1], std::make_pair(uint8_t('r'), BuildItemMoveResult(0, none, -1)));
  ASSERT_EQ(mine->m_items.size(), 1u);
  EXPECT_EQ(mine->m_items[0].get(), potion);  // untouched

  // Outside a wait the same request is run.
  w.ClearOut();
  w.handler.m_waitTick = nullptr;
  EXPECT_TRUE(w.Receive(1, Packet('I', 'R', BuildItemSwapRequest(q))));
  ASSERT_EQ(w.handler.m_itemSwapPackets.size(), 3u);
  EXPECT_EQ(w.handler.m_itemSwapPackets[2].first, 'r');
  EXPECT_EQ(w.handler.m_itemSwapPackets[2].second[0], 1);
  EXPECT_TRUE(mine->m_items.empty() || mine->m_items[0] == nullptr);
}

// The answer's reader takes only whole answers and changes nothing for
// another.
TEST(ItemMovePackets, TheAnswersReaderTakesExactlyItsFields) {
  PacketWorld w(false);
  const Bytes good = Answer(1, "POTN01", 3, 4);
  ItemMoveResult a;
  ASSERT_TRUE(ParseItemMoveResult(good, a));
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ParseItemMoveResult(std::span(good.data(), n), a)) << n;
  Bytes longer = good;
  longer.push_back(0);
  const struct {
    size_t at;
    uint8_t value;
  } bad[] = {{0, 2}, {1, 2}, {2, 9}, {2, 0}, {3, 0}};
  std::vector<Bytes> refused = {longer};
  for (const auto& m : bad) {
    Bytes b = good;
    b[m.at] = m.value;
    refused.push_back(b);
  }
  for (const Bytes& b : refused) {
    CItemInstance* hand = nullptr;
    int32_t result = 9;
    EXPECT_EQ(w.handler.ReadItemMoveResult(b.data(), b.size(), hand, result), 0);
    EXPECT_EQ(hand, nullptr);
    EXPECT_EQ(result, 9);
  }
}

Bytes File(const TempDir& dir, const char* name) {
  std::ifstream in(dir.str() + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The requests and answers are the generator's bytes, an 8-character name
// as 21 item bytes; what the generator writes reads back to its fields.
TEST(ItemMovePackets, RequestsAndAnswersAreTheGeneratorsBytes) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"item-note-packets", dir.str()}), 0);
  PacketWorld w(false);
  for (const char* name : {"ARROW", "SWORD01A"}) RegisterTestItem(name);
  const CItemInstance arrows(CResRef("ARROW"), 10, 0, 0, 0, 1);
  const CItemInstance sword(CResRef("SWORD01A"), 1, 2, 3, 300, 5);
  auto request = [](uint8_t kind, uint32_t owner, uint32_t object, uint16_t slot, uint16_t count,
                    const CItemInstance* item, uint8_t x, uint8_t y) {
    ItemSwapRequest q;
    q.operation = kind;
    q.owner = owner;
    q.object = object;
    q.slot = slot;
    q.count = count;
    q.autoStack = x;
    q.moveAside = y;
    if (item != nullptr) {
      q.hasItem = true;
      item->GetFileRecord(q.item);
      q.nameLength = uint8_t(strnlen(reinterpret_cast<const char*>(q.item.name), 8));
      std::memcpy(q.name, q.item.name, 8);
    }
    return Packet('I', 'R', BuildItemSwapRequest(q));
  };
  EXPECT_EQ(request('G', 2, 7, 0, 10, &arrows, 1, 0), File(dir, "I_R_item"));
  EXPECT_EQ(request('g', 1, 5, 18, 65535, nullptr, 0, 0), File(dir, "I_R_empty"));
  const Bytes longName = File(dir, "I_R_long");
  EXPECT_EQ(request('P', 1, 5, 9, 1, &sword, 0, 0), longName);
  EXPECT_EQ(longName.size(), 3u + 14 + 21 + 2);
  EXPECT_EQ(Packet('I', 'r', BuildItemMoveResult(1, &arrows, int32_t(0xF0002E))), File(dir, "I_r_item"));
  EXPECT_EQ(Packet('I', 'r', BuildItemMoveResult(1, nullptr, 0)), File(dir, "I_r_empty"));
  EXPECT_EQ(Packet('I', 'r', BuildItemMoveResult(0, &arrows, -1)), File(dir, "I_r_refused"));
  ItemSwapRequest back;
  ASSERT_TRUE(ParseItemSwapRequest(std::span(longName).subspan(3), back));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.name), back.nameLength), "SWORD01A");
  const Bytes answer = File(dir, "I_r_item");
  CItemInstance* hand = nullptr;
  int32_t result = 0;
  ASSERT_EQ(w.handler.ReadItemMoveResult(answer.data() + 3, answer.size() - 3, hand, result), 1);
  ASSERT_NE(hand, nullptr);
  ItemFileRecord r;
  hand->GetFileRecord(r);
  EXPECT_EQ(CResRef(r.name), CResRef("ARROW"));
  EXPECT_EQ(r.usage[0], 10);
  EXPECT_EQ(result, 0xF0002E);
  delete hand;
}

}  // namespace
}  // namespace vortan::testing
