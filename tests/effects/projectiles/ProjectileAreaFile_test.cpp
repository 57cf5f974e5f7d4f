// Projectiles on an area set up from its file: the waiting projectiles it carries, a flight against its wall, and the light and height its maps give the drawing.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "area/AreaSetUp.h"
#include "area/AreaTrapSeam.h"
#include "area/effects/EffectWorld.h"
#include "creature/CreatureAreaFixture.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "effects/projectiles/Projectiles.h"
#include "rules/tables/RulesFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// vgen/projectiles.py: PJAREA's wall (three cells thick), light and lift.
constexpr int32_t kWallLeft = 10 * 16, kWallRight = 13 * 16;
constexpr uint32_t kLight = 0xC08040;  // 0x00BBGGRR
constexpr int32_t kLift = 8 - 5;
// Projectl rows of the generator (type = row + 1).
constexpr uint16_t kStraight = 5, kStraightNoBounce = 6;

bool RegisterProjectileFiles() {
  const TempDir& dir = GeneratedFixtureDir("projectile-files");
  AttachFolder(dir.path());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string ext = entry.path().extension().string();
    const std::string stem = entry.path().stem().string();
    const int32_t type = ext == ".PRO" ? 1021 : ext == ".BAM" ? 1000 : (ext == ".BMP" || ext == ".bmp") ? 1
                         : ext == ".wed"                                                      ? 1001
                                                                                              : 0;
    if (type == 0) continue;
    if (std::optional<Bytes> bytes = ReadFile(entry.path())) RegisterResource(stem.c_str(), type, *bytes);
  }
  return true;
}

// The generator's area, set up from its file on a creature world, with the
// area set-up's maker of waiting projectiles installed for the test.
class ProjectileAreaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallProjectileSeams();
    area().m_resRef = "PJAREA";
  }
  void TearDown() override {
    SetAreaTrapMaker(nullptr);
    for (CProjectileBase* p : Projectiles()) p->RemoveAndDelete();
    ProjectileLaunches().clear();
  }
  CGameArea& area() { return *w.b.area; }
  bool SetUpArea() {
    const Bytes file = GeneratedFixture("projectile-files", "PJAREA.are");
    if (area().SetUpFromResource(file.data(), uint32_t(file.size()), 0) != 1) return false;
    w.b.SeeAll(CAreaVisionMap::kExplored | 1);
    return true;
  }
  std::vector<CProjectileBase*> Projectiles() {
    std::set<int32_t> ids;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&area().m_layers[k], &area().m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) ids.insert(list->GetNext(p));
    std::vector<CProjectileBase*> out;
    for (int32_t id : ids)
      if (auto* pr = dynamic_cast<CProjectileBase*>(ResolveObject(id))) out.push_back(pr);
    return out;
  }
  // Resources first: the game's rules read the projectile lists as they
  // are built.
  RulesResources res;
  bool registered = RegisterProjectileFiles();
  CreatureWorld w;
};

TEST_F(ProjectileAreaFile, TheWaitingTrapIsMadeAndEachBadRecordIsLostAloneWithALine) {
  LogCapture log;
  ASSERT_TRUE(SetUpArea());
  const std::vector<CProjectileBase*> made = Projectiles();
  ASSERT_EQ(made.size(), 1u);
  auto* trap = dynamic_cast<CProjectileArea*>(made[0]);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->m_pos, CPoint(40, 50));
  EXPECT_EQ(trap->m_type, 21);
  EXPECT_EQ(trap->m_triggerCount, 2);
  EXPECT_TRUE(trap->IsWaitingTrap());
  ASSERT_EQ(trap->m_effects.GetCount(), 1);
  EXPECT_EQ(static_cast<CActiveEffect*>(trap->m_effects.GetHead())->m_opcode, 12u);
  EXPECT_EQ(area().m_setUp.made[CAreaSetUpState::kTraps], 1u);
  EXPECT_EQ(area().m_setUp.skipped[CAreaSetUpState::kTraps], 2u);
  auto count = [&log](const std::string& text) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&text](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("P_GONE.PRO: missing"), 1);
  EXPECT_EQ(count("P_EIGHT.PRO: 8 bytes"), 1);
  // A landed trap lets the game be saved.
  uint32_t reason = 0;
  EXPECT_TRUE(trap->CanSaveGame(reason, 0, 0));
}

// An area projectile whose child type is its own would land a copy of
// itself at everyone it strikes, each striking again: its children are not
// made (one line), so it costs no more than a twin with a plain child. A
// chain of makers deeper than the bound is refused the same way.
TEST_F(ProjectileAreaFile, AChildOfItsOwnTypeIsNotMadeAndNestingIsBounded) {
  const uint16_t kSelf = 31, kClean = 32;  // P_SELF and P_CLEAN
  w.Make(300, 300);
  w.Make(330, 310);
  auto run = [&](uint16_t type, int32_t makers) {
    auto* p = dynamic_cast<CProjectileArea*>(ProjectileFactory(type, nullptr));
    EXPECT_NE(p, nullptr) << type;
    if (p == nullptr) return size_t(0);
    p->m_makerCount = makers;
    int32_t id = -1;
    CObjectRegistry::Add(id, p);
    p->m_id = id;
    p->AddToArea(&area(), CPoint(310, 300), 0, 0);
    p->m_fixedX = 310 * 1024;
    p->m_fixedY = 300 * 4096 / 3;
    p->m_targetPoint = CPoint(310, 300);
    p->m_bLanded = 1;
    p->AddEffect(NewEffect(12));
    area().SortObjectsByY();
    for (int tick = 0; tick < 60; ++tick) {
      std::vector<int32_t> ids;
      for (CProjectileBase* q : Projectiles()) ids.push_back(q->m_id);
      for (int32_t each : ids)
        if (auto* q = dynamic_cast<CProjectileBase*>(ResolveObject(each))) q->Update();
      area().SortObjectsByY();
    }
    const size_t made = ProjectileLaunches().size();
    for (CProjectileBase* q : Projectiles()) q->RemoveAndDelete();
    ProjectileLaunches().clear();
    return made;
  };
  const size_t clean = run(kClean, 0);
  EXPECT_EQ(clean, 6u);  // three detonations, two creatures each
  LogCapture selfLog;
  const size_t self = run(kSelf, 0);
  EXPECT_LE(self, 2 * clean);
  EXPECT_EQ(std::count_if(selfLog.lines.begin(), selfLog.lines.end(),
                          [](const std::string& l) {
                            return l.find("Projectile type 31: a projectile of type 31 below itself is not made") !=
                                   std::string::npos;
                          }),
            1)
      << selfLog.All();
  // Eight makers above: its children would be the ninth level.
  LogCapture deepLog;
  EXPECT_EQ(run(kClean, CProjectileBase::kMaxNesting), 0u);
  EXPECT_TRUE(deepLog.Has("Projectile type 32: a projectile of type 1 more than 8 deep is not made")) << deepLog.All();
  EXPECT_EQ(run(kClean, CProjectileBase::kMaxNesting - 1), clean);
}

// The area file's trap records: the offset and count (header 0xCC, 0xD0),
// each 28-byte record, and its images at the record's own offset.
struct TrapSection {
  std::vector<Bytes> records, images;
};
TrapSection Traps(const Bytes& file) {
  TrapSection t;
  auto u16 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const uint32_t offset = u32(0xCC), count = u32(0xD0);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = offset + 28 * i;
    Bytes record(file.begin() + at, file.begin() + at + 28);
    const uint32_t imageAt = u32(at + 8), bytes = u16(at + 12);
    t.images.emplace_back(file.begin() + imageAt, file.begin() + imageAt + bytes);
    std::fill(record.begin() + 8, record.begin() + 12, 0);  // the writer's own offset
    t.records.push_back(record);
  }
  return t;
}

// Set up from the file and written again, the trap comes back as it was
// read; a second round gives the same file byte for byte.
TEST_F(ProjectileAreaFile, TheTrapIsWrittenBackAsItWasRead) {
  ASSERT_TRUE(SetUpArea());
  auto write = [&] {
    area().SortObjectsByY();
    uint8_t* data = nullptr;
    uint32_t size = 0;
    area().BuildAreaFile(data, size, 0);
    Bytes out(data, data + size);
    delete[] data;
    return out;
  };
  const Bytes first = write();
  const TrapSection in = Traps(GeneratedFixture("projectile-files", "PJAREA.are"));
  const TrapSection out = Traps(first);
  ASSERT_EQ(in.records.size(), 3u);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0], in.records[0]);
  EXPECT_EQ(out.images[0], in.images[0]);
  for (CProjectileBase* p : Projectiles()) p->RemoveAndDelete();
  ASSERT_EQ(area().SetUpFromResource(first.data(), uint32_t(first.size()), 0), 1);
  EXPECT_EQ(write(), first);
}

TEST_F(ProjectileAreaFile, WithoutTheMakerTheRecordsMakeNothing) {
  SetAreaTrapMaker(nullptr);
  ASSERT_TRUE(SetUpArea());
  EXPECT_TRUE(Projectiles().empty());
  EXPECT_EQ(area().m_setUp.skipped[CAreaSetUpState::kTraps], 3u);
}

// A straight missile fired east at 10 pixels a tick at a point past the
// wall: within 12 ticks the rebounding kind turns in the wall and comes
// back west of it, the other ends there.
TEST_F(ProjectileAreaFile, AStraightFlightMeetsTheAreaFilesWall) {
  SetAreaTrapMaker(nullptr);
  ASSERT_TRUE(SetUpArea());
  struct Case {
    uint16_t type;
    bool rebounds;
  } cases[] = {{kStraight, true}, {kStraightNoBounce, false}};
  for (const Case& c : cases) {
    TestCreature* source = w.Make(100, 60);
    source->m_pAnimation = nullptr;  // launched from its own point
    CProjectileBase* p = ProjectileFactory(c.type, source);
    const int32_t id = ProjectileLaunches().size();
    p->Fire(&area(), source->m_id, -1, CPoint(240, 60), 0, 0);
    ASSERT_EQ(ProjectileLaunches().size(), size_t(id + 1));
    int32_t eastmost = 0, last = 0;
    bool gone = false;
    for (int tick = 0; tick < 12 && !gone; ++tick) {
      std::vector<CProjectileBase*> flying = Projectiles();
      if (flying.empty()) {
        gone = true;
        break;
      }
      flying[0]->Update();
      std::vector<CProjectileBase*> after = Projectiles();
      if (after.empty()) {
        gone = true;
        break;
      }
      last = after[0]->m_pos.x;
      eastmost = std::max(eastmost, last);
    }
    // Walls are met as the flight leaves a blocked cell: never through it.
    EXPECT_LT(eastmost, kWallRight) << c.type;
    if (c.rebounds) {
      EXPECT_FALSE(gone) << "the rebounding kind flies on";
      EXPECT_LT(last, kWallLeft - 20) << "back west of the wall";
    } else {
      EXPECT_TRUE(gone) << "the plain kind ends at the wall";
    }
    for (CProjectileBase* left : Projectiles()) left->RemoveAndDelete();
    source->m_pAnimation = source->anim;
  }
}

// The game's effect world answers the drawing from the maps the area's
// set-up loaded: the light map's colour tints the frame, the height map
// lifts it.
TEST_F(ProjectileAreaFile, TheDrawingTakesTheLightAndLiftUnderThePoint) {
  SetAreaTrapMaker(nullptr);
  ASSERT_TRUE(SetUpArea());
  ASSERT_EQ(area().GetLightingAt(CPoint(50, 50), 0), kLight);
  CProjectileAnimated p{CResRef("SPMAGMIS")};
  p.m_bTintByLight = 1;
  p.m_bHeightMapOffset = 1;
  int32_t id = -1;
  CObjectRegistry::Add(id, &p);
  p.m_id = id;
  p.AddToArea(&area(), CPoint(50, 50), 0, 0);
  CRecordingEffectViewport view;
  SetEffectViewport(&view);
  p.Render(&area(), nullptr);
  SetEffectViewport(nullptr);
  p.RemoveFromArea();
  CObjectRegistry::Remove(id);
  ASSERT_FALSE(view.calls.empty());
  EXPECT_EQ(p.m_animation.m_tintColor, kLight);
  EXPECT_EQ(view.calls[0].op, "lock");
  EXPECT_EQ(view.calls[0].point, CPoint(50, 50 + kLift));
  EXPECT_NE(view.calls[0].flags & 0x10000, 0u);
}

}  // namespace
}  // namespace vortan::testing
