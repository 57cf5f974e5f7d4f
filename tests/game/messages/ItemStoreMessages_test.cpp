// Tests of the item, explore-area and store messages' wire layouts (generator bytes both ways) and the explore run.
#include <gtest/gtest.h>

#include <memory>

#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/messages/MessageFactory.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "item-store-messages";

enum Read { kRoundTrip, kTaken, kRefused };
struct Case {
  const char* name;
  uint8_t subtype;
  Read read;
};
const Case kCases[] = {
    {"giveitem", 2, kRoundTrip},          {"giveitem_past", 2, kRefused},
    {"replaceitem", 99, kRoundTrip},      {"replaceitem_short", 99, kRefused},
    {"removeitem", 34, kRoundTrip},       {"explorearea", 111, kRoundTrip},
    {"explorearea_lower", 111, kTaken},   {"explorearea_long", 111, kRefused},
    {"openstore", 116, kRoundTrip},       {"closestore", 96, kRoundTrip},
    {"storeadd", 78, kRoundTrip},         {"storeadd_infinite", 78, kRoundTrip},
    {"storeadd_short", 78, kRefused},     {"storetake", 79, kRoundTrip},
    {"storereplace", 131, kRoundTrip},    {"storemarkups", 134, kRoundTrip},
};

Bytes Gen(const std::string& name) { return Payload(name, kCommand); }

template <typename T>
std::unique_ptr<T> Received(uint8_t subtype, const std::string& name) {
  auto m = std::make_unique<T>();
  if (!m->Unmarshal(Packet(subtype, Gen(name)))) return nullptr;
  return m;
}

}  // namespace

// Each accepted case, read by the factory's class, writes the same bytes
// again; every shorter prefix of an accepted one is refused.
TEST(ItemStoreMessages, EveryLayoutRoundTripsAndTruncationsAreRefused) {
  MessageWorld world;
  world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  for (const Case& c : kCases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    ASSERT_NE(m, nullptr) << c.name;
    const Bytes payload = Gen(c.name);
    ASSERT_FALSE(payload.empty()) << c.name;
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, payload)), c.read != kRefused) << c.name;
    if (c.read == kRoundTrip) {
      EXPECT_EQ(Hex(Marshalled(*m), 200), Hex(payload, 200)) << c.name;
    }
    if (c.read == kRefused) continue;
    for (size_t n = 0; n < payload.size(); ++n) {
      std::unique_ptr<CNetMessage> cut = CreateGameMessage(c.subtype);
      EXPECT_FALSE(cut->Unmarshal(Packet(c.subtype, Bytes(payload.begin(), payload.begin() + std::ptrdiff_t(n)))))
          << c.name << " cut to " << n;
    }
  }
}

// The item messages need their creature: an unknown one refuses the
// message on reading and gives up on writing.
TEST(ItemStoreMessages, ItemMessagesRequireTheirCreature) {
  MessageWorld world;
  const struct {
    const char* name;
    uint8_t subtype;
  } rows[] = {{"giveitem", 2}, {"replaceitem", 99}, {"removeitem", 34}};
  for (const auto& r : rows) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(r.subtype);
    EXPECT_FALSE(m->Unmarshal(Packet(r.subtype, Gen(r.name)))) << r.name;
  }
  const int32_t gone = 0x7F000001;
  EXPECT_TRUE(Marshalled(CNetMessageRemoveItem(gone, -1, 3)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageGiveItem(CNetItemRecord(), CResRef(), -1, gone)).empty());
}

// A received exploration explores the loaded area of that name whatever
// its letter case; an area not loaded is left alone.
TEST(ItemStoreMessages, ExploringFindsTheAreaInAnyLetterCase) {
  MessageWorld world;
  auto area = std::make_unique<CGameArea>(0);
  area->m_resRef = CResRef("AR0100");
  ASSERT_TRUE(area->m_visionMap.Init(640, 480));
  world.game.m_gameAreas[0] = area.get();
  auto other = Received<CNetMessageExploreArea>(111, "explorearea");
  ASSERT_NE(other, nullptr);
  other->m_area = CResRef("AR0200");
  other->Run();
  EXPECT_FALSE(area->m_visionMap.IsCellExplored(0));
  auto lower = Received<CNetMessageExploreArea>(111, "explorearea_lower");
  ASSERT_NE(lower, nullptr);
  lower->Run();
  EXPECT_TRUE(area->m_visionMap.IsCellExplored(0));
  world.game.m_gameAreas[0] = nullptr;
}

}  // namespace vortan::testing
