// Tests of an area's set-up from the generator's installation areas: the whole-image check, time, layouts, objects and containers.
#include <gtest/gtest.h>

#include <SDL2/SDL_log.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ScriptRunner.h"
#include "area/AreaFileImage.h"
#include "area/AreaObjectKinds.h"
#include "area/AreaSetUp.h"
#include "area/AreaTestSupport.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "area/objects/AreaTiledObject.h"
#include "creature/GameSprite.h"
#include "framework/resources/KeyFile.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PendingMoves.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kExpire = 200;  // the generator's EXPIRE
constexpr uint32_t kSaved = 1000;  // AR0200's last-saved time

class LogLines {
 public:
  LogLines() {
    SDL_LogGetOutputFunction(&previous_, &data_);
    SDL_LogSetOutputFunction(&LogLines::Out, this);
  }
  ~LogLines() { SDL_LogSetOutputFunction(previous_, data_); }
  bool Has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines;

 private:
  static void Out(void* self, int, SDL_LogPriority, const char* m) { static_cast<LogLines*>(self)->lines.emplace_back(m); }
  SDL_LogOutputFunction previous_ = nullptr;
  void* data_ = nullptr;
};

Bytes Fixture(const char* name) { return GeneratedFixture("install-areas", name); }

// The first time, and again after a test dropped the table.
void RegisterInstallation() {
  if (dimmHasResource("AR0100", 1001)) return;
  struct {
    const char* name;
    int32_t type;
    const char* file;
  } files[] = {{"AR0100", 1001, "AR0100.wed"},    {"AR0100N", 1001, "AR0100N.wed"},  {"AR0100", 1003, "AR0100.tis"},
               {"AR0100N", 1003, "AR0100N.tis"},  {"AR0100LM", 1, "AR0100LM.bmp"},   {"AR0100LN", 1, "AR0100LN.bmp"},
               {"AR0100HT", 1, "AR0100HT.bmp"},   {"AR0100SR", 1, "AR0100SR.bmp"},   {"AR0100", 2050, "AR0100.ini"},
               {"VNCRE1", 1009, "VNCRE1.cre"},    {"VNKEEP", 1009, "VNKEEP.cre"},    {"T2TREAS", 1012, "T2TREAS.2da"},
               {"AR0200", 1001, "AR0200.wed"},
               {"AR0200LM", 1, "AR0200LM.bmp"},   {"AR0200SR", 1, "AR0200SR.bmp"}};
  for (const auto& f : files) RegisterResource(f.name, f.type, Fixture(f.file));
  for (const char* item : {"MISC01", "POTN01", "RING01", "SCRL01", "PILEGEM", "PILEAMU", "PILEBOK"})
    RegisterTestItem(item);
}

class AreaSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterInstallation();
    game = std::make_unique<CMerGame>();
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "AR0100";
  }
  void TearDown() override {
    area.reset();
    game.reset();
  }
  uint8_t SetUpAt(const Bytes& image, uint32_t gameTime) {
    game->m_worldTimer.m_gameTime = gameTime;
    return area->SetUpFromResource(image.data(), uint32_t(image.size()), 0);
  }
  // The area's layers worked as the load does next, then its file.
  Bytes SortAndWrite() {
    area->SortObjectsByY();
    uint8_t* data = nullptr;
    uint32_t size = 0;
    area->BuildAreaFile(data, size, 0);
    Bytes out(data, data + size);
    delete[] data;
    return out;
  }
  // The objects of a kind in the area's pending and placed layers.
  template <typename T>
  std::vector<T*> Objects(uint8_t type) {
    std::vector<T*> out;
    for (int k = 0; k < CGameArea::kLayers; ++k) {
      for (CObjectIdList* list : {&area->m_pendingAdd[k], &area->m_layers[k]}) {
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
          CAreaObject* o = ResolveObject(list->GetNext(p));
          if (o != nullptr && o->GetObjectType() == type) out.push_back(static_cast<T*>(o));
        }
      }
    }
    return out;
  }
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<CGameArea> area;
};

TEST(AreaSetUpRules, ElapsedTimeDayLayoutAndOutlines) {
  EXPECT_EQ(AreaElapsedTicks(0, 50000), 0u);                       // installed
  EXPECT_EQ(AreaElapsedTicks(kSaved, 20000), 20000u - 15 * kSaved + 1);
  EXPECT_EQ(AreaElapsedTicks(kSaved, 15 * kSaved - 1), 0u);       // saved after the game time
  EXPECT_EQ(AreaElapsedTicks(0xFFFFFFFF, 10), 0u);                 // 15 T past 32 bits
  EXPECT_FALSE(AreaUsesDayLayout(29249));
  EXPECT_TRUE(AreaUsesDayLayout(29250));
  EXPECT_TRUE(AreaUsesDayLayout(96749));
  EXPECT_FALSE(AreaUsesDayLayout(96750 + 108000));
  EXPECT_EQ(AreaSongTypeAt(27000), 0);  // dawn counts as day
  EXPECT_EQ(AreaSongTypeAt(94500), 1);
  struct Case {
    std::vector<CPoint> in;
    size_t kept;
  } cases[] = {{{{0, 0}, {10, 0}, {20, 0}, {20, 10}}, 3},
               {{{0, 0}, {0, 5}, {0, 9}, {4, 9}}, 3},
               {{{0, 0}, {10, 10}, {20, 20}, {20, 30}}, 3},   // equal slopes
               {{{0, 0}, {10, 10}, {20, 25}}, 3},             // different slopes
               {{{0, 0}, {10, 0}}, 2}};
  for (Case& c : cases) EXPECT_EQ(SimplifyOutline(c.in.data(), c.in.size()), c.kept);
}

TEST_F(AreaSetUpTest, InstalledAreaMakesEverySectionsObjects) {
  LogLines log;
  const Bytes image = Fixture("AR0100.are");
  const Bytes before = image;
  ASSERT_EQ(SetUpAt(image, 15 * kExpire), 1);
  EXPECT_EQ(area->m_bAreaLoaded, 1);
  EXPECT_EQ(area->m_setUp.elapsed, 0u);
  // The expired actor is skipped at 15 R <= G; the other three stand.
  EXPECT_EQ(area->m_setUp.made[CAreaSetUpState::kActors], 3u);
  EXPECT_EQ(area->m_setUp.skipped[CAreaSetUpState::kActors], 1u);
  EXPECT_EQ(Objects<CGameSprite>(CAreaObject::kTypeCreature).size(), 3u);
  EXPECT_TRUE(log.Has("Area AR0100 set up: 3 actors (1 skipped), 1 doors, 2 regions, 1 tiled objects, 1 spawn points, "
                      "2 ambient sounds, 1 animations, 2 containers, 2 variables, 2 entrances, 1 map notes"));
  // Header member, songs (the day ambient volume limited to 100), rest.
  EXPECT_EQ(std::memcmp(area->m_header, image.data() + 8, 76), 0);
  uint32_t volume = 0;
  std::memcpy(&volume, area->m_songBlock + 0x38, 4);
  EXPECT_EQ(volume, 100u);
  EXPECT_EQ(area->GetSongForType(0), 1);
  EXPECT_EQ(std::memcmp(area->m_restBlock, image.data() + 0x1AC, sizeof area->m_restBlock), 0);  // as the file has it
  EXPECT_EQ(area->m_restMovieDay, CResRef("RESTDAY"));
  EXPECT_EQ(area->m_nWindSpeed, 128);
  EXPECT_EQ(area->m_nAreaWidth, 12 * 64);
  EXPECT_TRUE(area->m_visionMap.IsCellExplored(399));
  EXPECT_FALSE(area->m_visionMap.IsCellExplored(400));
  EXPECT_EQ(area->m_variables.FindVariable("COUNT")->m_intValue, 7);
  CPoint p;
  uint16_t facing = 0;
  ASSERT_EQ(area->GetEntrancePoint("FromEast", p, facing), 1);
  EXPECT_EQ(p, CPoint(700, 200));
  EXPECT_NE(area->m_scriptNames.FindVariable("SpawnA"), nullptr);
  EXPECT_NE(area->m_scriptNames.FindVariable("Birds"), nullptr);
  EXPECT_NE(area->m_scriptNames.FindVariable("Chest"), nullptr);

  // The travel and info regions, the tiled object and the door.
  auto regions = Objects<CGameTrigger>(CAreaObject::kTypeTrigger);
  ASSERT_EQ(regions.size(), 2u);
  CGameTrigger* travel = regions[0]->m_triggerType == CGameTrigger::kTravel ? regions[0] : regions[1];
  CGameTrigger* info = regions[0] == travel ? regions[1] : regions[0];
  EXPECT_EQ(travel->m_destArea, CResRef("AR0200"));
  EXPECT_EQ(travel->m_outline.size(), 4u);
  EXPECT_EQ(info->m_triggerType, CGameTrigger::kInfo);
  EXPECT_EQ(info->m_infoText, 1u);
  EXPECT_EQ(info->m_bounds, CRect(500, 380, 601, 461));
  auto tiled = Objects<CAreaTiledObject>(CAreaObject::kTypeTiledObject);
  ASSERT_EQ(tiled.size(), 1u);
  EXPECT_FALSE(tiled[0]->IsClosed());
  EXPECT_EQ(tiled[0]->m_cellsA, std::vector<CPoint>{CPoint(34, 28)});
  EXPECT_EQ(tiled[0]->m_cellsB, std::vector<CPoint>{CPoint(35, 28)});
  auto doors = Objects<CGameDoor>(CAreaObject::kTypeDoor);
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(doors[0]->m_closedBounds, CRect(300, 200, 361, 261));
  // Impeded cells past the search map are held inside it in the area's
  // copy of the vertex table; the image itself is not written.
  const auto& cells = area->m_setUp.doorCells;
  const uint16_t srW = uint16_t(area->m_searchMap.m_nWidth), srH = uint16_t(area->m_searchMap.m_nHeight);
  EXPECT_EQ(cells[14 * 4] | (cells[14 * 4 + 1] << 8), srW - 1);
  EXPECT_EQ(cells[15 * 4 + 2] | (cells[15 * 4 + 3] << 8), srH - 1);
  EXPECT_EQ(image, before);

  // Containers: the chest's outline keeps three points and its T2 item
  // became the table's three rows; the pile's zero box is the cell around
  // its point.
  auto containers = Objects<CGameContainer>(CAreaObject::kTypeContainer);
  ASSERT_EQ(containers.size(), 2u);
  CGameContainer* chest = containers[0]->m_containerType == 2 ? containers[0] : containers[1];
  CGameContainer* pile = containers[0] == chest ? containers[1] : containers[0];
  EXPECT_EQ(chest->m_outline.size(), 3u);
  ASSERT_EQ(chest->m_items.size(), 4u);
  ItemFileRecord potion, fourth;
  chest->m_items[1]->GetFileRecord(potion);
  chest->m_items[3]->GetFileRecord(fourth);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(potion.name), 6), "POTN01");
  EXPECT_EQ(potion.usage[0], 2);  // first charge count
  EXPECT_EQ(fourth.wear, 24 * 3 + 255);  // three days from hour 0, as an hour mark
  EXPECT_EQ(potion.flags & 1, 1u);
  EXPECT_EQ(pile->m_bounds, CRect(96, 96, 112, 108));
  EXPECT_EQ(pile->GetPosition(), CPoint(103, 101));
  EXPECT_EQ(pile->m_items.size(), 3u);
  EXPECT_EQ(pile->m_nGroundIcons, 3);
}

TEST_F(AreaSetUpTest, ExtendedNightChoosesTheLayoutByTimeOfDay) {
  const Bytes image = Fixture("AR0100.are");
  ASSERT_EQ(SetUpAt(image, 29249), 1);
  EXPECT_EQ(area->m_setUp.tileLayout, CResRef("AR0100N"));
  EXPECT_EQ(area->m_setUp.tileModeWord, 0x202);
  EXPECT_EQ(area->m_setUp.tint, CAreaSetUpState::kNightTint);
  EXPECT_EQ(area->m_setUp.lightingMode, 2);
  EXPECT_EQ(area->m_setUp.bNightLightMap, 1);
  EXPECT_EQ(area->m_setUp.progressAdded, 0u);  // no progress asked
  game->m_worldTimer.m_gameTime = 29250;
  ASSERT_EQ(area->SetUpFromResource(image.data(), uint32_t(image.size()), 1), 1);  // again: released first
  EXPECT_GT(area->m_setUp.progressAdded, 0u);
  EXPECT_LE(area->m_setUp.progressAdded, CAreaSetUpState::kProgressUnits);
  EXPECT_EQ(area->m_setUp.tileLayout, CResRef("AR0100"));
  EXPECT_EQ(area->m_setUp.tileModeWord, 0x101);
  EXPECT_EQ(area->m_setUp.tint, CAreaSetUpState::kDayTint);
  EXPECT_EQ(Objects<CGameSprite>(CAreaObject::kTypeCreature).size(), 3u);
}

TEST_F(AreaSetUpTest, SavedAreaCatchesUpAndWithoutSongsHasNone) {
  area->m_resRef = "AR0200";
  const Bytes image = Fixture("AR0200.are");
  ASSERT_EQ(SetUpAt(image, 20000), 1);
  EXPECT_EQ(area->m_setUp.elapsed, 20000u - 15 * kSaved + 1);
  for (int16_t t = 0; t < 10; ++t) EXPECT_EQ(area->GetSongForType(t), t == 0 ? -1 : -1) << t;
  uint32_t raw = 0;
  std::memcpy(&raw, area->m_songBlock + 36, 4);
  EXPECT_EQ(raw, 0xFFFFFFFFu);
  std::memcpy(&raw, area->m_songBlock + 40, 4);
  EXPECT_EQ(raw, 0u);
  EXPECT_EQ(area->m_nWindSpeed, 7);
  EXPECT_EQ(area->m_setUp.made[CAreaSetUpState::kTiled], 1u);
  EXPECT_EQ(area->m_setUp.made[CAreaSetUpState::kAnimations], 1u);
  EXPECT_EQ(area->m_setUp.made[CAreaSetUpState::kMapNotes], 1u);
  // A save that lies after the game time ages nothing.
  ASSERT_EQ(SetUpAt(image, 15 * kSaved - 1), 1);
  EXPECT_EQ(area->m_setUp.elapsed, 0u);
}

// A bad image answers 0 before anything is made; the log names the area
// and the section.
TEST_F(AreaSetUpTest, BadImagesAreRefusedWholeAndNameTheSection) {
  const Bytes good = Fixture("AR0100.are");
  const int16_t highest = CObjectRegistry::HighestIndex();
  const int32_t nextTag = CObjectRegistry::NextTag();
  for (size_t len = 0; len < good.size(); ++len) {
    Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(len));
    ASSERT_EQ(area->SetUpFromResource(cut.data(), uint32_t(cut.size()), 0), 0) << len;
  }
  struct Flip {
    size_t offset;
    uint32_t value;
    const char* section;
  } flips[] = {{0x00, 0x41455242, "header"},          {0x54, 0xFFFFFFF0, "actors"},
               {0x58, 0xFFFF, "actors"},              {0x7C, 0xFFFFFFF0, "vertices"},
               {0x80, 2, "trigger region 0 vertices"},          {0x76, 1, "container 0 items"},
               {0xA0, 0xFFFFFFF0, "explored mask"},   {0xBC, 0xFFFFFFF0, "song record"},
               {0xC0, uint32_t(good.size()) - 100, "rest record"}, {0xC8, 0x10000000, "map notes"}};
  for (const Flip& f : flips) {
    SCOPED_TRACE(f.section);
    LogLines log;
    Bytes bad = good;
    const size_t width = (f.offset == 0x58 || f.offset == 0x76 || f.offset == 0x80) ? 2 : 4;
    for (size_t b = 0; b < width; ++b) bad[f.offset + b] = uint8_t(f.value >> (8 * b));
    EXPECT_EQ(area->SetUpFromResource(bad.data(), uint32_t(bad.size()), 0), 0);
    EXPECT_TRUE(log.Has(std::string("Area AR0100: the area file is not valid (") + f.section + ")"));
  }
  // An embedded actor image past the end.
  Bytes bad = good;
  const uint32_t actors = uint32_t(good[0x54] | (good[0x55] << 8) | (good[0x56] << 16));
  bad[actors + 0x8C] = 0xFF, bad[actors + 0x8D] = 0xFF;
  EXPECT_EQ(area->SetUpFromResource(bad.data(), uint32_t(bad.size()), 0), 0);
  EXPECT_EQ(CObjectRegistry::HighestIndex(), highest);
  EXPECT_EQ(CObjectRegistry::NextTag(), nextTag);
  EXPECT_EQ(area->m_bAreaLoaded, 0);
}

TEST_F(AreaSetUpTest, PilesDecayAfterADayUnlessTheyNeverDo) {
  area->SetAreaSize(640, 480);
  CGameContainer* pile = CreateGroundPile(area.get(), CRect(10, 10, 26, 22));
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(pile->m_bNew, 1u);
  EXPECT_EQ(pile->GetPosition(), CPoint(18, 16));
  pile->m_items.push_back(TestItem("MISC01", 0));
  pile->m_items.push_back(nullptr);  // an emptied slot
  EXPECT_TRUE(pile->AdvanceTime(CGameArea::kTicksPerDay));  // exactly a day: nothing happens
  EXPECT_EQ(pile->m_items.size(), 2u);
  EXPECT_EQ(pile->m_bNew, 0u);
  CGameContainer* kept = CreateGroundPile(area.get(), CRect(40, 40, 56, 52));
  kept->m_flags = 0x40;
  kept->m_items.push_back(TestItem("MISC01", 0));
  pile->AdvanceTime(CGameArea::kTicksPerDay + 1);
  kept->AdvanceTime(CGameArea::kTicksPerDay + 1);
  EXPECT_TRUE(pile->m_items.empty());  // no item resource: not critical
  EXPECT_EQ(pile->m_bDelete, 1);
  EXPECT_EQ(kept->m_items.size(), 1u);
  const int32_t id = pile->m_id;
  pile->Update();  // leaves the area and is deleted
  EXPECT_EQ(ResolveObject(id), nullptr);
}

// Set up, then written back: the generator's saved form byte for byte (the
// area's normalisations applied once), which itself comes back unchanged.
TEST_F(AreaSetUpTest, SetUpThenWrittenGivesTheSavedFormAndKeepsIt) {
  const Bytes saved = Fixture("AR0100-saved.are");
  ASSERT_EQ(SetUpAt(Fixture("AR0100.are"), 0), 1);
  Bytes written = SortAndWrite();
  EXPECT_EQ(written.size(), saved.size());
  EXPECT_EQ(FirstDifference(written, saved), -1);
  ASSERT_EQ(SetUpAt(saved, 0), 1);
  written = SortAndWrite();
  EXPECT_EQ(FirstDifference(written, saved), -1);
}

// Another section order (map notes first, vertices last, a tiled object
// without cells): write, read, write is stable.
TEST_F(AreaSetUpTest, OtherSectionOrdersWriteReadWriteStable) {
  area->m_resRef = "AR0200";
  ASSERT_EQ(SetUpAt(Fixture("AR0200.are"), 20000), 1);
  const Bytes first = SortAndWrite();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0xB4] | first[0xB5], 1);  // the tiled object
  EXPECT_EQ(first[0xAC], 1);                // the animation
  area = std::make_unique<CGameArea>(0);
  area->m_resRef = "AR0200";
  ASSERT_EQ(SetUpAt(first, 20000), 1);
  EXPECT_EQ(FirstDifference(SortAndWrite(), first), -1);
}

// The start area's tiled object, closed by its toggle, is written closed
// with its cells and the record's tail it was read with; read back it is
// closed with its closed cells marked, and the file written again is the
// same. Opened again, it is written open.
TEST_F(AreaSetUpTest, ATiledObjectKeepsItsStateCellsAndRecordThroughWriteAndRead) {
  Bytes image = Fixture("AR0100.are");
  const auto u32 = [](const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); };
  ASSERT_EQ(u32(image.data() + 0xB4), 1u);
  uint8_t* installed = image.data() + u32(image.data() + 0xB8);
  for (size_t i = TiledObjectRecord::kTail; i < TiledObjectRecord::kSize; ++i) installed[i] = uint8_t(i * 7 + 3);
  const Bytes tail(installed + TiledObjectRecord::kTail, installed + TiledObjectRecord::kSize);
  const CPoint open(34, 28), closed(35, 28);  // the generator's cells of each state
  auto wall = [&](CPoint c) { return (area->m_searchMap.GetOccupancy(c) & 0x80) != 0; };
  auto gate = [&]() {
    auto tiled = Objects<CAreaTiledObject>(CAreaObject::kTypeTiledObject);
    return tiled.size() == 1 ? tiled[0] : nullptr;
  };

  ASSERT_EQ(SetUpAt(image, 0), 1);
  ASSERT_NE(gate(), nullptr);
  ASSERT_FALSE(gate()->IsClosed());
  gate()->Toggle();
  ASSERT_TRUE(gate()->IsClosed());
  const Bytes first = SortAndWrite();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(u32(first.data() + 0xB4), 1u);
  const uint8_t* written = first.data() + u32(first.data() + 0xB8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written)), "Gate");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written + 0x20), 6), "TILE01");
  EXPECT_EQ(u32(written + 0x28), CAreaTiledObject::kClosed);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), written + TiledObjectRecord::kTail));

  area = std::make_unique<CGameArea>(0);
  area->m_resRef = "AR0100";
  ASSERT_EQ(SetUpAt(first, 0), 1);
  CAreaTiledObject* back = gate();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsClosed());
  EXPECT_EQ(back->m_cellsA, std::vector<CPoint>{open});
  EXPECT_EQ(back->m_cellsB, std::vector<CPoint>{closed});
  EXPECT_TRUE(wall(closed));
  EXPECT_FALSE(wall(open));
  EXPECT_EQ(area->m_scriptNames.FindVariable("Gate")->m_intValue, back->m_id);
  EXPECT_EQ(FirstDifference(SortAndWrite(), first), -1);

  back->Toggle();
  EXPECT_TRUE(wall(open));
  EXPECT_FALSE(wall(closed));
  const Bytes reopened = SortAndWrite();
  ASSERT_EQ(reopened.size(), first.size());
  EXPECT_EQ(u32(reopened.data() + u32(reopened.data() + 0xB8) + 0x28), 0u);
}

// The actor record's fields reach the creature: its construction
// arguments, then the record read into it.
TEST_F(AreaSetUpTest, ActorRecordsBuildTheirCreatures) {
  Bytes image = Fixture("AR0100.are");
  const uint32_t actors = uint32_t(image[0x54] | (image[0x55] << 8) | (image[0x56] << 16));
  uint8_t* a = image.data() + actors + 3 * 272;  // the embedded "embedded" actor
  auto put = [](uint8_t* p, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
  };
  put(a + 0x28, 0x08, 4);              // the script name comes from the record
  std::memcpy(a, "Gatekeeper", 10);
  put(a + 0x2C, 1, 2);                 // spawned
  put(a + 0x34, 21, 2);                // facing, taken modulo 16
  put(a + 0x3C, 40, 2);                // restriction distances
  put(a + 0x3E, 50, 2);
  put(a + 0x40, 0x000001, 4);          // stored schedule: hour 1 once rotated back
  put(a + 0x44, 3, 4);                 // times talked to
  std::memcpy(a + 0x48, "gkdlg", 5);   // dialog
  std::memcpy(a + 0x90, "Keeper", 6);  // display name (the image has no long name)
  ASSERT_EQ(SetUpAt(image, 0), 1);
  CGameSprite* c = nullptr;
  for (CGameSprite* s : Objects<CGameSprite>(CAreaObject::kTypeCreature))
    if (s->m_liveTypeAI.m_name == CString("Gatekeeper")) c = s;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_bSpawned, 1);
  EXPECT_EQ(c->m_nDirection, 4);  // the record's 5, rounded down as standing takes even facings
  EXPECT_EQ(c->m_nMoveRestrictDistance, 40);
  EXPECT_EQ(c->m_nMoveRestrictDistanceToObject, 50);
  EXPECT_EQ(c->m_dwSchedule, 0x000002u);
  EXPECT_EQ(c->m_ptDestination, CPoint(205, 155));
  EXPECT_EQ(c->GetPosition(), CPoint(200, 150));
  EXPECT_EQ(c->m_nTimesTalkedTo, 3u);
  EXPECT_EQ(c->m_dialogResRef, CString("GKDLG"));
  EXPECT_EQ(c->GetNameText(), CString("Keeper"));
  EXPECT_EQ(c->m_dwFlags & 0x4000u, 0u);
  EXPECT_NE(area->m_scriptNames.FindVariable("Gatekeeper"), nullptr);
  // The expired actor's removal time is kept in ticks.
  for (CGameSprite* s : Objects<CGameSprite>(CAreaObject::kTypeCreature)) {
    if (s->m_liveTypeAI.m_name == CString("expired")) {
      EXPECT_EQ(s->m_nRemovalTime, 15 * kExpire);
    }
  }
  EXPECT_TRUE(game->IsInNpcListA(c->m_id));
}

// The area script runner with its two scripts; a master area restarts the
// world's weather (with its fog when the fog probability is 100); moves
// that waited for the area are carried out.
TEST_F(AreaSetUpTest, ScriptRunnerWeatherAndWaitingMoves) {
  Bytes image = Fixture("AR0100.are");
  auto* walker = new CGameSprite();
  int32_t walkerId = -1;
  CObjectRegistry::Add(walkerId, walker);
  walker->m_id = walkerId;
  auto* move = new CPendingMove;
  move->m_creatureId = uint32_t(walkerId);
  move->m_targetArea = "AR0100";
  move->m_targetPoint = {330, 250};
  game->m_pendingMoves[0].AddTail(move);
  auto* elsewhere = new CPendingMove;
  elsewhere->m_creatureId = uint32_t(walkerId);
  elsewhere->m_targetArea = "AR0900";
  game->m_pendingMoves[0].AddTail(elsewhere);

  ASSERT_EQ(SetUpAt(image, 0), 1);
  auto* runner = dynamic_cast<CScriptRunner*>(ResolveObject(area->m_nScriptRunner));
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(runner->GetObjectType(), CAreaObject::kTypeAreaScriptRunner);
  EXPECT_EQ(runner->GetScriptResRef(), CResRef("AR0100"));
  ASSERT_NE(runner->m_scripts[CScriptRunner::kAchievementSlot], nullptr);
  EXPECT_EQ(runner->m_scripts[CScriptRunner::kAchievementSlot]->m_cResRef, CResRef("ACHIEVEM"));
  EXPECT_EQ(runner->m_pArea, area.get());
  EXPECT_EQ(runner->GetDrawListKind(), 1);
  EXPECT_EQ(area->m_ownViewScreens.m_nWeatherStarts, 0u);  // not the master area
  EXPECT_TRUE(area->m_ownViewScreens.m_weatherChanges.empty());
  EXPECT_EQ(walker->m_pArea, area.get());
  // Placed at the centre of the free cell that holds its destination.
  EXPECT_EQ(walker->GetPosition(), CPoint(20 * 16 + 8, 20 * 12 + 6));
  ASSERT_EQ(game->m_pendingMoves[0].GetCount(), 1);
  EXPECT_EQ(game->m_pendingMoves[0].GetHead(), elsewhere);

  game->m_pMasterArea = area.get();
  for (uint16_t fog : {uint16_t(40), uint16_t(100)}) {
    image[0x4E] = uint8_t(fog);
    area->m_ownViewScreens = CAreaViewScreens();
    ASSERT_EQ(SetUpAt(image, 0), 1);
    EXPECT_EQ(area->m_ownViewScreens.m_nWeatherStarts, fog == 100 ? 1u : 0u);
    EXPECT_EQ(area->m_ownViewScreens.m_bWeatherFog, fog == 100);
    EXPECT_EQ(area->m_ownViewScreens.m_weatherChanges, std::vector<bool>{false});
  }
  game->m_pMasterArea = nullptr;
  FreePendingMoves(game->m_pendingMoves[0]);
}

}  // namespace
}  // namespace vortan::testing
