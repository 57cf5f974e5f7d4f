// The area's small services: the debug dump, timed vision reveals, ambience by time of day, marking ground piles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AreaTestSupport.h"
#include "../game/GameTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/AreaMapScreenSeam.h"
#include "area/VisionReveal.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "game/MerGame.h"
#include "net/NetMessageAreaViewPoint.h"
#include "screens/ScreenStandIns.h"
#include "support/TestAppHost.h"

using namespace vortan::testing;

namespace {

// Holds a one-area world for the dump tests. The dump's lines are read back from world.m_messages,
// so the world is installed as the game service before each test and taken out after it.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const vortan::GameServices services{.world = &world};
    vortan::SetGameServicesForTest(&services);
  }
  void TearDown() override { vortan::SetGameServicesForTest(nullptr); }
  // m_header leaves out the first 8 bytes of an area file, so a file offset less 8 is its index.
  // The type is a 16-bit value at 0x48, low byte first.
  void SetType(uint16_t type) {
    b.area->m_header[0x48 - 8] = uint8_t(type);
    b.area->m_header[0x49 - 8] = uint8_t(type >> 8);
  }
  CScreenWorld world;
  AreaBuilder b{640, 480, "FXDUMP"};
};

// Builds a 104-byte entrance record: name in the first 32 bytes, then x and y as 16-bit values,
// low byte first. The name must be shorter than 32 characters, so that the zeroed bytes after it
// end the string. The record stays with the area's list; the test does not delete it.
void AddEntrance(CGameArea& area, const char* name, uint16_t x, uint16_t y) {
  auto* e = new uint8_t[104]();
  std::memcpy(e, name, std::strlen(name));
  e[0x20] = uint8_t(x), e[0x21] = uint8_t(x >> 8), e[0x22] = uint8_t(y), e[0x23] = uint8_t(y >> 8);
  area.m_entrances.AddTail(e);
}

// The four ambience calls, recorded.
class AmbienceArea : public CGameArea {
 public:
  void PlayDayAmbient() override { calls.push_back("day"); }
  void PlayNightAmbient() override { calls.push_back("night"); }
  void FadeAmbientAtDawn(uint8_t level, int32_t flag) override {
    calls.push_back("dawn " + std::to_string(level) + " " + std::to_string(flag));
  }
  void FadeAmbientAtDusk(uint8_t level, int32_t flag) override {
    calls.push_back("dusk " + std::to_string(level) + " " + std::to_string(flag));
  }
  std::vector<std::string> calls;
};

// A scripted object whose sight table lives in the object itself.
class Watcher : public CScriptedObject {
 public:
  Watcher() : CScriptedObject(CAreaObject::kTypeDoor) {
    // Gives 1, 4, 7 up to 46: sixteen different values, so a shifted or partial copy would show.
    for (int i = 0; i < 16; ++i) table[i] = uint8_t(i * 3 + 1);
  }
  const uint8_t* GetVisibleTerrainTable() const override { return table; }
  void RemoveFromArea() override { CAreaObject::RemoveFromArea(); }  // the test owns it
  uint8_t table[16];
};

class RecordingQueue : public CNetMessageQueue {
 public:
  // Takes ownership of the message and keeps it, so a test can inspect it after the sender has
  // returned. The second argument is ignored.
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override { messages.push_back(std::move(m)); return 1; }
  std::vector<std::unique_ptr<CNetMessage>> messages;
};

}  // namespace

TEST_F(DumpTest, ShowsTheHeaderAndEveryEntrance) {
  // The sum is 0x1D. Bits 0x02 and 0x40 are clear, which is why the day/night and extended night
  // lines read FALSE below.
  SetType(0x01 | 0x04 | 0x08 | 0x10);  // city and forest: shown as a city
  b.area->m_header[0x4A - 8] = 25;
  b.area->m_header[0x50 - 8] = 7;
  AddEntrance(*b.area, "Gate", 100, 200);
  b.area->DebugDump(CString("hovered nothing"), 1);
  const std::vector<std::string> expected = {
      "DEBUG DUMP: CGameArea", "hovered nothing", "Name: FXDUMP", "Outdoor: TRUE", "Day/Night: FALSE",
      "Extended Night: FALSE", "Weather: TRUE", "Area Type: CITY", "Rain Probability: 25%", "Snow Probability: 0%",
      "Fog Probability: 0%", "Lightning Probability: 7%", "    Entry Point: x=100, y=200, Scriptname=Gate"};
  EXPECT_EQ(world.m_messages, expected);
}

TEST_F(DumpTest, AreaTypesAndTheEndWithoutEntrances) {
  struct Case {
    uint16_t type;
    const char* line;
  };
  // 0x30 sets both the forest and the dungeon bit, and forest wins. The last case is 0x62:
  // dungeon, with 0x40 for the extended night.
  for (const Case& c : {Case{0x00, "Area Type: NORMAL"}, Case{0x10, "Area Type: FOREST"},
                        Case{0x30, "Area Type: FOREST"}, Case{0x20 | 0x42, "Area Type: DUNGEON"}}) {
    world.m_messages.clear();
    SetType(c.type);
    b.area->DebugDump(CString(""), 1);
    // Twelve lines is the whole dump without entrances, so the type stands at index 7 and the
    // lightning line comes last.
    ASSERT_EQ(world.m_messages.size(), 12u);
    EXPECT_EQ(world.m_messages[7], c.line);
    EXPECT_EQ(world.m_messages.back(), "Lightning Probability: 0%");
    EXPECT_EQ(world.m_messages[5], (c.type & 0x40) ? "Extended Night: TRUE" : "Extended Night: FALSE");
  }
  world.m_messages.clear();
  // With 0 as the second argument not even the caption is written.
  b.area->DebugDump(CString("off"), 0);
  EXPECT_TRUE(world.m_messages.empty());
}

// The reveal keeps a copy of the object's table: the object may be deleted
// while the reveal lasts (ASan watches the later reads).
TEST(VisionReveal, OutlivesItsObjectAndMarksTheCreaturesInRange) {
  CMerGame game;
  game.m_worldTimer.m_gameTime = 1000;
  AreaBuilder b(640, 480);
  b.SeeAll(0);
  StubCreature* near = b.Creature(300, 300, 0);
  StubCreature* far = b.Creature(20, 20, 0);
  b.area->Update(0, false);
  auto watcher = std::make_unique<Watcher>();
  int32_t id = -1;
  // The builder does not place the watcher, so the test registers it and copies the id into the
  // object itself.
  CObjectRegistry::Add(id, watcher.get());
  watcher->m_id = id;
  b.area->AddVisionReveal(watcher.get(), 320, 320, 0);
  EXPECT_EQ(near->m_revealCountdown, 8);
  // The far creature is 300 pixels off on both axes. A plain distance of about 424 would lie
  // inside the radius of 448, but with vertical distance stretched by 4/3 it is 500.
  EXPECT_EQ(far->m_revealCountdown, 0);
  EXPECT_TRUE(b.area->IsVisionCellExplored({320, 320}));
  // x is 720 here, within 448 pixels of the centre but outside the 640 pixel wide area.
  EXPECT_TRUE(b.area->IsVisionCellExplored({320 + 400, 320}) == false);
  ASSERT_EQ(b.area->m_visionReveals.GetCount(), 1);
  // Written out by hand, because the watcher's own table is gone by the time of the comparison.
  const uint8_t table[16] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46};
  CObjectRegistry::Remove(id);
  watcher.reset();
  // Cleared so that the 8 expected further down can only come from the second marking, which has
  // nothing but the stored block to work from.
  near->m_revealCountdown = 0;
  const auto* block = static_cast<const uint8_t*>(b.area->m_visionReveals.GetHead());
  const CVisionReveal r = CVisionReveal::FromBlock(block);
  EXPECT_EQ(std::memcmp(r.terrainTable, table, 16), 0);
  EXPECT_EQ(r.source, id);
  EXPECT_EQ(r.radius, 448);
  EXPECT_EQ(r.observer, 0x7FFFFFFEu);
  EXPECT_EQ(r.expiry, 1000u);
  b.area->MarkCreaturesInReveal(block);
  EXPECT_EQ(near->m_revealCountdown, 8);
  // A reveal of duration 0 goes at the next expiry pass after its tick.
  EXPECT_FALSE(b.area->ExpireVisionReveals());
  // The reveal's expiry is 1000 + 0. It is kept while the time equals 1000 and dropped at 1001, so
  // the comparison is strict.
  game.m_worldTimer.m_gameTime = 1001;
  EXPECT_TRUE(b.area->ExpireVisionReveals());
  EXPECT_TRUE(b.area->m_visionReveals.IsEmpty());
}

// Every reveal lights the one marker's bit. When one leaves, the cells it
// shared with a reveal made before it stay lit, and the last to leave frees
// the marker's slot.
TEST(VisionReveal, LeavingRevealsClearTheirBitsAndTheOthersStayLit) {
  CMerGame game;
  game.m_worldTimer.m_gameTime = 1000;
  AreaBuilder b(1600, 640);
  b.SeeAll(0);
  Watcher first, second;
  int32_t id1 = -1, id2 = -1;
  CObjectRegistry::Add(id1, &first);
  CObjectRegistry::Add(id2, &second);
  first.m_id = id1;
  second.m_id = id2;
  b.area->AddVisionReveal(&first, 320, 320, 100);  // stays till 1100
  b.area->AddVisionReveal(&second, 800, 320, 0);   // goes after 1000
  CAreaVisionMap& v = b.area->m_visionMap;
  const int32_t marker = int32_t(CVisionReveal::kObserverMarker);
  ASSERT_TRUE(v.IsObserver(marker));
  const uint16_t bits = v.GetCell(v.GetCellIndex({560, 320})) & CAreaVisionMap::kSeenMask;
  EXPECT_NE(bits, 0);
  // bits & (bits - 1) removes the lowest set bit, so zero means that just one was set: 4 & 3 is 0,
  // but 6 & 5 is 4. Both reveals cover this cell and still use a single bit.
  EXPECT_EQ(bits & (bits - 1), 0) << "one observer bit, not the marker's low bits: " << bits;
  // A reveal reaches 448 pixels (14 vision cells).
  const CPoint onlyFirst{100, 320}, shared{560, 320}, onlySecond{1000, 320};
  // The centres are at x 320 and 800. Point 100 is 220 and 700 pixels from them, 560 is 240 from
  // both, and 1000 is 680 and 200, so each point is lit by the reveals its name tells.
  EXPECT_TRUE(b.area->IsVisionCellVisible(onlySecond));
  game.m_worldTimer.m_gameTime = 1001;
  EXPECT_TRUE(b.area->ExpireVisionReveals());
  EXPECT_FALSE(b.area->IsVisionCellVisible(onlySecond));
  EXPECT_TRUE(b.area->IsVisionCellExplored(onlySecond)) << "what was seen stays explored";
  EXPECT_TRUE(b.area->IsVisionCellVisible(shared)) << "the earlier reveal lights its cells again";
  EXPECT_TRUE(b.area->IsVisionCellVisible(onlyFirst));
  EXPECT_TRUE(v.IsObserver(marker));
  EXPECT_FALSE(b.area->RemoveVisionObserver(&second)) << "its reveal is gone already";
  // The first reveal would last until 1100. Removing its object as an observer ends it early, at
  // 1001.
  EXPECT_TRUE(b.area->RemoveVisionObserver(&first));
  EXPECT_FALSE(b.area->IsVisionCellVisible(onlyFirst));
  EXPECT_FALSE(b.area->IsVisionCellVisible(shared));
  EXPECT_TRUE(b.area->m_visionReveals.IsEmpty());
  EXPECT_FALSE(v.IsObserver(marker)) << "the last reveal frees the marker's slot";
  // The watchers live on the stack, so their registry entries must go before they do.
  CObjectRegistry::Remove(id1);
  CObjectRegistry::Remove(id2);
}

TEST(VisionReveal, AnObjectControlledHereTellsTheOtherPlayers) {
  CMerGame game;
  TestServices services;
  AreaBuilder b(640, 480);
  RecordingQueue queue;
  b.area->m_pMessageQueue = &queue;
  StubCreature* mine = b.Creature(100, 100, 0);
  StubCreature* theirs = b.Creature(120, 100, 0);
  services.session.m_nLocalPlayerId = 3;
  mine->m_remotePlayerId = 3;
  theirs->m_remotePlayerId = 4;
  b.area->AddVisionReveal(mine, 11, 22, 90);
  // The reveal itself is still added; only the message depends on the session.
  EXPECT_TRUE(queue.messages.empty());  // no session: nothing is sent
  services.SetRole(1);
  b.area->AddVisionReveal(mine, 11, 22, 90);
  b.area->AddVisionReveal(theirs, 11, 22, 90);
  // Only the creature whose player id equals the local 3 is announced. The one of player 4 gets
  // its reveal without a message, which makes three reveals in all, counting the one before the
  // session.
  ASSERT_EQ(queue.messages.size(), 1u);
  auto* m = dynamic_cast<CNetMessageAreaViewPoint*>(queue.messages[0].get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_target, mine->m_id);
  EXPECT_EQ(m->m_x, 11u);
  EXPECT_EQ(m->m_y, 22u);
  EXPECT_EQ(m->m_duration, 90u);
  EXPECT_EQ(b.area->m_visionReveals.GetCount(), 3);
  // The queue is declared after the builder and so is destroyed first; the area must not keep a
  // pointer to it.
  b.area->m_pMessageQueue = nullptr;
}

TEST(AreaAmbience, TheTimeOfDayChoosesTheAmbientOrItsCrossFade) {
  struct Case {
    uint32_t time;
    const char* call;
  };
  // Dawn and dusk last 4500 ticks each. The levels fit elapsed * 256 / 4500, rounded down: 2250
  // ticks into dawn gives 128, and 4499 gives 255. Dusk is 255 less that value, so its middle is
  // 127. The last case lies three days of 108000 ticks on and counts as 40000.
  for (const Case& c : {Case{0, "night"}, Case{26999, "night"}, Case{27000, "dawn 0 1"}, Case{29250, "dawn 128 1"},
                        Case{31499, "dawn 255 1"}, Case{31500, "day"}, Case{94499, "day"}, Case{94500, "dusk 255 1"},
                        Case{96750, "dusk 127 1"}, Case{98999, "dusk 0 1"}, Case{99000, "night"},
                        Case{108000 * 3 + 40000, "day"}}) {
    // A fresh area for each case, so the count of one proves that an update makes a single
    // ambience call.
    AmbienceArea area;
    area.UpdateAmbientForTimeOfDay(c.time, 1);
    ASSERT_EQ(area.calls.size(), 1u) << c.time;
    EXPECT_EQ(area.calls[0], c.call) << c.time;
  }
}

TEST(GroundPiles, OnlyPilesHoldingItemsAreMarked) {
  CMerGame game;
  AreaBuilder b;
  CGameContainer* full = b.Container(100, 100);
  full->m_containerType = CGameContainer::kGroundPile;
  full->m_items.push_back(NamedItem("MISC01"));
  CGameContainer* empty = b.Container(200, 100);
  empty->m_containerType = CGameContainer::kGroundPile;
  CGameContainer* chest = b.Container(300, 100);
  chest->m_containerType = 2;
  // The chest holds an item like the full pile, so only its type keeps it from being marked.
  chest->m_items.push_back(NamedItem("MISC01"));
  b.area->Update(0, false);
  b.area->MarkGroundPilesForDeletion();
  EXPECT_EQ(full->m_bDeleteRequested, 1);
  EXPECT_EQ(empty->m_bDeleteRequested, 0);
  EXPECT_EQ(chest->m_bDeleteRequested, 0);
}

namespace {

// The map screen as the area sees it: what it loaded and was handed.
struct RecordingMap final : vortan::AreaMapScreenSeam {
  void LoadAreaMap(const char* areaName) override { loads.push_back(areaName); }
  bool WaitingForMapTarget() override { return waiting; }
  void SetMapTarget(int32_t objectId, uint32_t value, uint8_t flag) override {
    target = objectId, targetValue = value, targetFlag = flag;
  }
  void SwitchToMap() override { ++switches; }
  bool waiting = false;
  std::vector<std::string> loads;
  int32_t target = -1;
  uint32_t targetValue = 0;
  uint8_t targetFlag = 0;
  int32_t switches = 0;
};
RecordingMap* g_map = nullptr;
// Reads g_map at the time of the call, so the registered function follows whatever the pointer
// holds then.
vortan::AreaMapScreenSeam* TheMap() { return g_map; }

}  // namespace

TEST(AreaMapTarget, TheObjectsAreaMapLoadsAndAWaitingMapTakesTheTarget) {
  CMerGame game;
  AreaBuilder b(640, 480, "FXMAPAR");
  StubCreature* c = b.Creature(100, 100, 0);
  b.area->OpenAreaMapForObject(c, 7, 1);  // no map screen: nothing happens
  RecordingMap map;
  g_map = &map;
  vortan::SetAreaMapScreenSource(TheMap);
  vortan::testing::TestAppHost host;
  // A map not waiting is shown from any screen but the world screen; a
  // waiting one takes the target and is shown from any screen.
  using K = vortan::ScreenKind;
  const struct {
    bool waiting;
    K active;
    int32_t switches;
  } cases[] = {{false, K::None, 0}, {false, K::World, 0}, {false, K::Inventory, 1},
               {true, K::None, 0},  {true, K::World, 1},  {true, K::Inventory, 1}};
  for (const auto& k : cases) {
    // Assigning a new value resets the records but keeps the address, so g_map stays valid. The
    // waiting flag has to be set after this.
    map = RecordingMap();
    map.waiting = k.waiting;
    host.activeScreen = k.active;
    b.area->OpenAreaMapForObject(c, 7, 1);
    // The area's map is loaded in every case, even when no switch follows.
    EXPECT_EQ(map.loads, std::vector<std::string>{"FXMAPAR"});
    EXPECT_EQ(map.switches, k.switches) << k.waiting << " " << int(k.active);
    // The values -1, 0 and 0 are the defaults of the fresh record: a map that is not waiting gets
    // no SetMapTarget call.
    EXPECT_EQ(map.target, k.waiting ? c->m_id : -1);
    EXPECT_EQ(map.targetValue, k.waiting ? 7u : 0u);
    EXPECT_EQ(map.targetFlag, k.waiting ? 1 : 0);
  }
  b.area->OpenAreaMapForObject(nullptr, 0, 0);
  // The one load left is from the last case of the loop; a null object adds none.
  EXPECT_EQ(map.loads.size(), 1u);
  // The map is a local of this test, so the source and the pointer are cleared before it goes out
  // of scope.
  vortan::SetAreaMapScreenSource(nullptr);
  g_map = nullptr;
}
