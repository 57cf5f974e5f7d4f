// Tests of an area's set-up from the generator's installation areas: the whole-image check, time, layouts, objects and containers.
#include <gtest/gtest.h>

#include <SDL2/SDL_log.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "area/AreaFileImage.h"
#include "area/AreaObjectKinds.h"
#include "area/AreaRecordObjects.h"
#include "area/AreaSetUp.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "area/AreaTestSupport.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "support/ResourceFixtures.h"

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

void RegisterInstallation() {
  static bool done = false;
  if (done) return;
  done = true;
  struct {
    const char* name;
    int32_t type;
    const char* file;
  } files[] = {{"AR0100", 1001, "AR0100.wed"},    {"AR0100N", 1001, "AR0100N.wed"},  {"AR0100", 1003, "AR0100.tis"},
               {"AR0100N", 1003, "AR0100N.tis"},  {"AR0100LM", 1, "AR0100LM.bmp"},   {"AR0100LN", 1, "AR0100LN.bmp"},
               {"AR0100HT", 1, "AR0100HT.bmp"},   {"AR0100SR", 1, "AR0100SR.bmp"},   {"AR0100", 2050, "AR0100.ini"},
               {"VNCRE1", 1009, "VNCRE1.cre"},    {"T2TREAS", 1012, "T2TREAS.2da"},  {"AR0200", 1001, "AR0200.wed"},
               {"AR0200LM", 1, "AR0200LM.bmp"},   {"AR0200SR", 1, "AR0200SR.bmp"}};
  for (const auto& f : files) RegisterResource(f.name, f.type, Fixture(f.file));
  for (const char* item : {"MISC01", "GOLD01", "POTN01", "RING01", "SCRL01"}) RegisterTestItem(item);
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
  // The expired actor is skipped at 15 R <= G; the other two stand.
  EXPECT_EQ(area->m_setUp.made[CAreaSetUpState::kActors], 2u);
  EXPECT_EQ(area->m_setUp.skipped[CAreaSetUpState::kActors], 1u);
  EXPECT_EQ(Objects<CGameSprite>(CAreaObject::kTypeCreature).size(), 2u);
  EXPECT_TRUE(log.Has("Area AR0100 set up: 2 actors (1 skipped), 1 doors, 1 regions, 0 tiled objects, 1 spawn points, "
                      "1 ambient sounds, 0 animations, 2 containers, 2 variables, 2 entrances, 1 map notes"));
  // Header member, songs (the day ambient volume limited to 100), rest.
  EXPECT_EQ(std::memcmp(area->m_header, image.data() + 8, 76), 0);
  uint32_t volume = 0;
  std::memcpy(&volume, area->m_songBlock + 0x38, 4);
  EXPECT_EQ(volume, 100u);
  EXPECT_EQ(area->GetSongForType(0), 1);
  EXPECT_EQ(area->m_restBlock[5], 5);
  EXPECT_EQ(area->m_restMovieDay, CResRef("RESTDAY"));
  EXPECT_EQ(area->m_nWindSpeed, 128);
  EXPECT_EQ(area->m_nAreaWidth, 12 * 64);
  EXPECT_TRUE(area->m_visionMap.IsCellExplored(11));
  EXPECT_FALSE(area->m_visionMap.IsCellExplored(12));
  EXPECT_EQ(area->m_variables.FindVariable("COUNT")->m_intValue, 7);
  CPoint p;
  uint16_t facing = 0;
  ASSERT_EQ(area->GetEntrancePoint("FromEast", p, facing), 1);
  EXPECT_EQ(p, CPoint(700, 200));
  EXPECT_NE(area->m_scriptNames.FindVariable("SpawnA"), nullptr);
  EXPECT_NE(area->m_scriptNames.FindVariable("Birds"), nullptr);
  EXPECT_NE(area->m_scriptNames.FindVariable("Chest"), nullptr);

  // The travel region and the door.
  auto regions = Objects<CGameTrigger>(CAreaObject::kTypeTrigger);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->m_destArea, CResRef("AR0200"));
  EXPECT_EQ(regions[0]->m_outline.size(), 4u);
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
}

TEST_F(AreaSetUpTest, ExtendedNightChoosesTheLayoutByTimeOfDay) {
  const Bytes image = Fixture("AR0100.are");
  ASSERT_EQ(SetUpAt(image, 29249), 1);
  EXPECT_EQ(area->m_setUp.tileLayout, CResRef("AR0100N"));
  EXPECT_EQ(area->m_setUp.tileModeWord, 0x202);
  EXPECT_EQ(area->m_setUp.tint, CAreaSetUpState::kNightTint);
  EXPECT_EQ(area->m_setUp.lightingMode, 2);
  EXPECT_EQ(area->m_setUp.bNightLightMap, 1);
  ASSERT_EQ(SetUpAt(image, 29250), 1);  // set up again: released first
  EXPECT_EQ(area->m_setUp.tileLayout, CResRef("AR0100"));
  EXPECT_EQ(area->m_setUp.tileModeWord, 0x101);
  EXPECT_EQ(area->m_setUp.tint, CAreaSetUpState::kDayTint);
  EXPECT_EQ(Objects<CGameSprite>(CAreaObject::kTypeCreature).size(), 2u);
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

}  // namespace
}  // namespace vortan::testing
