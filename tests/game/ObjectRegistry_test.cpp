// Object IDs: issuing, resolving, recycling past the threshold, replacing, refusing and emptying the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/GameTestSupport.h"

namespace vortan::testing {
namespace {

constexpr uint8_t kVisual = CAreaObject::kTypeVisualEffect;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { CObjectRegistry::ResetStatics(); }
  void TearDown() override { CObjectRegistry::ResetStatics(); }

  // Registers an object the test owns; its ID.
  int32_t AddOwned(uint8_t type = 0x31 + 1, bool keepNormal = false) {
    owned.push_back(std::make_unique<CountedObject>(type));
    int32_t id = -1;
    CObjectRegistry::Add(id, owned.back().get(), keepNormal);
    return id;
  }
  // Issues normal tags until the counter stands above 15000.
  std::vector<int32_t> PassThreshold() {
    std::vector<int32_t> ids;
    while (CObjectRegistry::NextTag() <= CObjectRegistry::kRecycleThreshold) ids.push_back(AddOwned());
    return ids;
  }
  uint8_t Resolve(int32_t id) {
    CAreaObject* o = nullptr;
    return CObjectRegistry::Lookup(id, o);
  }

  std::vector<std::unique_ptr<CountedObject>> owned;
};

TEST_F(RegistryTest, FirstIdAndTheThreeAnswers) {
  const int32_t first = AddOwned();
  EXPECT_EQ(first, (2001 << 16) | 2000);
  CAreaObject* found = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(first, found), CObjectRegistry::kFound);
  EXPECT_EQ(found, owned[0].get());
  EXPECT_EQ(owned[0]->m_objectSpec.m_Instance, first);  // the identity carries its ID

  const int32_t second = AddOwned();
  EXPECT_EQ(second, (2002 << 16) | 2001);
  EXPECT_EQ(CObjectRegistry::Remove(first), CObjectRegistry::kFound);
  EXPECT_EQ(CObjectRegistry::Lookup(first, found), CObjectRegistry::kStale);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(CObjectRegistry::Remove(first), CObjectRegistry::kStale);

  struct Case {
    int32_t id;
    const char* why;
  } invalid[] = {
      {-1, "none"},
      {(2002 << 16) | 2002, "tag not issued yet"},
      {(2003 << 16) | 2000, "slot past the highest"},
      {int32_t((2002u << 16) | 0x8000u), "negative tag"},
  };
  for (const Case& c : invalid) EXPECT_EQ(Resolve(c.id), CObjectRegistry::kInvalid) << c.why;
  EXPECT_EQ(Resolve(0), CObjectRegistry::kStale);  // slot 0 is never handed out
  EXPECT_EQ(CObjectRegistry::Remove(-1), CObjectRegistry::kInvalid);
}

TEST_F(RegistryTest, TypedLookupFindsOnlyCreatures) {
  CGameSprite creature;
  int32_t creatureId = -1;
  CObjectRegistry::Add(creatureId, &creature, true);
  const int32_t other = AddOwned();
  CGameSprite* sprite = nullptr;
  EXPECT_EQ(CObjectRegistry::Lookup(creatureId, sprite), CObjectRegistry::kFound);
  EXPECT_EQ(sprite, &creature);
  EXPECT_EQ(creature.m_liveTypeAI.m_Instance, creatureId);
  EXPECT_EQ(CObjectRegistry::Lookup(other, sprite), CObjectRegistry::kInvalid);
  EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(ResolveCreature(creatureId), &creature);
  EXPECT_EQ(ResolveObject(other), owned[0].get());
  CObjectRegistry::Remove(creatureId);
  EXPECT_EQ(ResolveCreature(creatureId), nullptr);
}

TEST_F(RegistryTest, FreedSlotsAreReusedOnlyPastTheThresholdMostRecentFirst) {
  const int32_t a = AddOwned();
  AddOwned();
  CObjectRegistry::Remove(a);
  EXPECT_EQ(CObjectRegistry::FreeHint(), CObjectRegistry::kNoHint);
  EXPECT_EQ(AddOwned() >> 16, 2003);  // the table grows

  LogCapture log;
  std::vector<int32_t> ids = PassThreshold();
  EXPECT_TRUE(log.Has("CRITICAL OBJECT ID USAGE REACHED!"));
  const int16_t highest = CObjectRegistry::HighestIndex();
  CObjectRegistry::Remove(ids[10]);
  CObjectRegistry::Remove(ids[20]);
  const int32_t reused = AddOwned();
  EXPECT_EQ(reused >> 16, ids[20] >> 16);  // the last one freed
  EXPECT_EQ(Resolve(ids[20]), CObjectRegistry::kStale);
  EXPECT_EQ(Resolve(reused), CObjectRegistry::kFound);
  EXPECT_EQ(AddOwned() >> 16, highest + 1);  // one hint only: the earlier slot stays free
}

TEST_F(RegistryTest, ShortLivedKindsTakeTemporaryIdsPastTheThreshold) {
  EXPECT_EQ(AddOwned(kVisual) >> 16, 2001);  // below the threshold: normal
  PassThreshold();
  const int32_t tag = CObjectRegistry::NextTag();
  const int32_t first = AddOwned(kVisual);
  EXPECT_EQ(first, (1 << 16) | 1);  // slot 0 is never handed out
  EXPECT_EQ(AddOwned(0x00), (2 << 16) | 2);
  EXPECT_EQ(CObjectRegistry::NextTag(), tag);  // the tag counter does not move
  const int32_t kept = AddOwned(kVisual, true);
  EXPECT_EQ(kept >> 16, CObjectRegistry::HighestIndex());  // keep-normal
  EXPECT_EQ(kept & 0xFFFF, tag);
  EXPECT_EQ(AddOwned(CAreaObject::kTypeCreature) & 0xFFFF, tag + 1);

  // A freed temporary slot behind the cursor is found after a search that
  // is logged with its length.
  for (int i = 3; i < CObjectRegistry::kTemporaryRange; ++i) AddOwned(kVisual);
  CObjectRegistry::Remove((5 << 16) | 5);
  LogCapture log;
  EXPECT_EQ(AddOwned(kVisual), (5 << 16) | 5);
  EXPECT_TRUE(log.Has("In order to find this temporal ID, we had to search 4 entries...  We found a temporal ID: 5"))
      << log.lines.size();
  EXPECT_EQ(Resolve(first), CObjectRegistry::kFound);

  // Every temporary slot busy: the normal allocation takes over.
  const int32_t fallback = AddOwned(kVisual);
  EXPECT_GE(fallback >> 16, CObjectRegistry::kTemporaryRange + 1);
  EXPECT_EQ(Resolve(fallback), CObjectRegistry::kFound);
}

TEST_F(RegistryTest, ReplaceKeepsTheIdAndDeletesTheOldObject) {
  int deaths = 0;
  auto* old = new CountedObject(0x41, &deaths);
  int32_t id = -1;
  CObjectRegistry::Add(id, old);
  auto* fresh = new CountedObject(0x41, &deaths);
  EXPECT_EQ(CObjectRegistry::Replace(id, fresh), CObjectRegistry::kFound);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ResolveObject(id), fresh);
  EXPECT_EQ(fresh->m_id, id);
  EXPECT_EQ(CObjectRegistry::Replace(-1, nullptr), CObjectRegistry::kInvalid);
  CObjectRegistry::Remove(id);
  EXPECT_EQ(CObjectRegistry::Replace(id, nullptr), CObjectRegistry::kStale);
  delete fresh;
}

TEST_F(RegistryTest, ResetDeletesEveryObjectAndStartsTheCountersAgain) {
  int deaths = 0;
  int32_t id = -1;
  for (int i = 0; i < 3; ++i) CObjectRegistry::Add(id, new CountedObject(0x41, &deaths));
  CObjectRegistry::Reset();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(Resolve(id), CObjectRegistry::kInvalid);
  CObjectRegistry::Add(id, new CountedObject(0x41, &deaths));
  EXPECT_EQ(id, (2001 << 16) | 2000);

  CObjectRegistry::DeleteAll();
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(CObjectRegistry::HighestIndex(), -1);
}

// The tag counter is 16 bits wide: once the last tag is issued, Add refuses
// rather than wrap into tags that no lookup accepts.
TEST_F(RegistryTest, AnExhaustedTagCounterRefusesAndEarlierIdsStillResolve) {
  std::vector<int32_t> kept = PassThreshold();
  CountedObject cycling(0x41);
  int32_t id = 0;
  int32_t last = -1;
  LogCapture log;
  while (true) {
    CObjectRegistry::Add(id, &cycling);
    if (id == -1) break;
    last = id;
    CObjectRegistry::Remove(id);
  }
  EXPECT_EQ(last & 0xFFFF, 0x7FFF);
  // Said once for the spent counter, not once per refused object.
  for (int i = 0; i < 3; ++i) {
    CObjectRegistry::Add(id, &cycling);
    EXPECT_EQ(id, -1);
  }
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("Too many objects!  we will probably crash!") !=
                                                            std::string::npos; }),
            1);
  for (int32_t k : kept) ASSERT_EQ(Resolve(k), CObjectRegistry::kFound) << k;
  EXPECT_EQ(Resolve(last), CObjectRegistry::kStale);
  // Temporary IDs do not use the counter and are still issued.
  const int32_t temporary = AddOwned(kVisual);
  EXPECT_EQ(temporary, (1 << 16) | 1);
  EXPECT_EQ(Resolve(temporary), CObjectRegistry::kFound);
  // Counters started again: spending them is a new cause, said again.
  CObjectRegistry::ResetStatics();
  do {
    CObjectRegistry::Add(id, &cycling);
    if (id != -1) CObjectRegistry::Remove(id);
  } while (id != -1);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("Too many objects!") != std::string::npos; }),
            2);
}

// In a session the registry announces local objects (containers with their
// data) and their removal, but not what the handler itself registers for a
// received message; objects built by an area load belong to its player.
TEST_F(RegistryTest, SessionAnnouncementsAndOwners) {
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 9;
  CountedObject container(CAreaObject::kTypeContainer);
  int32_t id = -1;
  CObjectRegistry::Add(id, &container);
  EXPECT_EQ(container.m_remotePlayerId, 9);
  EXPECT_EQ(container.m_remoteObjectId, id);
  const int32_t plain = AddOwned();
  CObjectRegistry::Remove(plain);
  services.handler.m_bApplyingRemoteObjects = 1;
  const int32_t received = AddOwned();
  CObjectRegistry::Remove(received);
  services.handler.m_bApplyingRemoteObjects = 0;
  EXPECT_EQ(services.handler.m_sent, std::vector<std::string>({"object added " + std::to_string(id) + " 17 0",
                                                               "object removed " + std::to_string(plain)}));

  CMerGame game;  // restarts the table
  game.m_bLoadingArea = 1;
  game.m_nAreaLoadPlayer = 4;
  game.m_nAreaLoadLowestTag = 0xFFFFFFFF;
  int32_t loaded = -1;
  CountedObject door(0x41);
  CObjectRegistry::Add(loaded, &door);
  EXPECT_EQ(door.m_remotePlayerId, 4);
  EXPECT_EQ(game.m_nAreaLoadLowestTag, 2000u);
  services.handler.m_bApplyingRemoteObjects = 1;  // the game's destructor walks the table
  CObjectRegistry::Remove(loaded);
}

}  // namespace
}  // namespace vortan::testing
