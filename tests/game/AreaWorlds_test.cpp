// The game's worlds behind ambient sounds, spawn points and spawn INIs: installed by the game object, answering from it.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/objects/AmbientWorld.h"
#include "area/spawning/AreaSpawnSet.h"
#include "area/spawning/SpawnWorld.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/GameSprite.h"
#include "game/AreaWorlds.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "GameTestSupport.h"

namespace vortan::testing {
namespace {

// Reads the game's clock, options, party and area state back through the global ambient, spawn and
// spawn-set accessors. Constructing a CMerGame puts its worlds behind those accessors and
// destroying it restores what was there, so the tests change fields on the game or area and then
// ask the interface. This fixture makes the builder's area both area 0 and the visible one. It
// takes its creatures, portrait order and area pointer out of the game again before its fields are
// destroyed.
struct Worlds {
  Worlds() {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
  }
  ~Worlds() {
    for (CGameSprite* c : members) {
      // A creature must leave its area while the area still exists, and this loop deletes it only
      // when the registry still knew its id.
      if (c->m_pArea != nullptr) c->RemoveFromArea();
      if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
    }
    game.m_nPartySize = 0;
    for (int32_t& id : game.m_portraitOrder) id = -1;
    // Fields are destroyed in reverse order, so b and its area go before game; without this the
    // game's destructor would run with a dangling area pointer.
    game.m_gameAreas[0] = nullptr;
  }
  // Builds a live party creature and appends its id to the portrait order, so call order is party
  // order. The destructor of the fixture deletes it.
  CGameSprite* Member(int32_t level, bool inArea, const CPoint& pos) {
    auto* c = new CGameSprite();
    c->m_derivedStats.m_nLevel1 = uint8_t(level);
    c->m_bStatsLive = true;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    // Add fills in the id by reference; it is stored on the creature before the creature enters an
    // area or the portrait order.
    c->m_id = id;
    c->m_bDeleteOnRemove = 0;
    if (inArea) c->AddToArea(b.area.get(), pos, 0, 0);
    // Set for both cases, so a member outside the area has a position too.
    c->m_pos = pos;
    game.m_portraitOrder[game.m_nPartySize++] = id;
    members.push_back(c);
    return c;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b;
  std::vector<CGameSprite*> members;
};

TEST(GameAreaWorlds, TheGameObjectInstallsItsWorldsAndGivesTheStandInsBack) {
  IAmbientWorld* ambient = &GetAmbientWorld();
  ISpawnWorld* spawn = &GetSpawnWorld();
  ISpawnSetWorld* spawnSet = &GetSpawnSetWorld();
  {
    CMerGame game;
    // One clock value must come back through all three accessors, which shows that they read the
    // same game.
    game.m_worldTimer.m_gameTime = 31500;
    EXPECT_EQ(GameAmbientWorld(), &GetAmbientWorld());
    EXPECT_EQ(GetAmbientWorld().GetGameTime(), 31500u);
    EXPECT_EQ(GetSpawnWorld().GetGameTime(), 31500u);
    EXPECT_EQ(GetSpawnSetWorld().GetGameTime(), 31500u);
  }
  EXPECT_EQ(&GetAmbientWorld(), ambient);
  EXPECT_EQ(&GetSpawnWorld(), spawn);
  EXPECT_EQ(&GetSpawnSetWorld(), spawnSet);
  EXPECT_EQ(GameAmbientWorld(), nullptr);

  // A world that was already in place (a test's own) stays there.
  CRecordingAmbientWorld mine;
  // The choice is made per world: with this one occupied, the game leaves it alone but still
  // installs its spawn world.
  SetAmbientWorld(&mine);
  {
    CMerGame game;
    EXPECT_EQ(&GetAmbientWorld(), &mine);
    EXPECT_EQ(GameAmbientWorld(), nullptr);
    EXPECT_NE(&GetSpawnWorld(), spawn);
  }
  EXPECT_EQ(&GetAmbientWorld(), &mine);
  // The recorder is a local, so the accessor must let go of it before the test returns.
  SetAmbientWorld(nullptr);
}

TEST(GameAreaWorlds, EachAmbientOptionReadsItsOwnGameOption) {
  Worlds w;
  IAmbientWorld& a = GetAmbientWorld();
  CGameOptions& o = w.game.m_options;
  struct Case {
    AmbientOption option;
    int32_t* field;
  };
  const Case cases[] = {{AmbientOption::kLowMemSounds1, &o.m_bLowMemSounds1},
                        {AmbientOption::kLowMemSounds2, &o.m_bLowMemSounds2},
                        {AmbientOption::kDisablePlacedSoundsDuringCombat, &o.m_combatSwitches[2]},
                        {AmbientOption::kLowEndMachine2, &o.m_bVeryLowPerformance},
                        {AmbientOption::kDisableStaticsDuringCombat, &o.m_combatSwitches[0]},
                        {AmbientOption::kGreyscaleOnPause, &o.m_bGreyscaleOnPause}};
  for (const Case& k : cases) {
    // Clearing all six fields first leaves exactly one set, so an option wired to a neighbour's
    // field fails both for its own read and for the neighbour's.
    for (const Case& other : cases) *other.field = 0;
    *k.field = 1;
    for (const Case& other : cases)
      EXPECT_EQ(a.GetOption(other.option), &other == &k) << int(k.option) << " set, " << int(other.option) << " read";
  }
  w.game.m_nCombatCounter = 3;
  EXPECT_EQ(a.GetCombatCount(w.b.area.get()), 3);
}

TEST(GameAreaWorlds, ExploredCellsAndTheViewsRectangleOfTheArea) {
  Worlds w;
  CGameArea* area = w.b.area.get();
  CAreaVisionMap& v = area->m_visionMap;
  w.b.SeeAll(0);
  // Cells are stored row by row, index = row * width + column, so this is column 3 of row 2.
  v.SetCell(2 * v.m_nWidth + 3, CAreaVisionMap::kExplored);
  v.SetCell(v.m_nWidth - 1, CAreaVisionMap::kExplored);
  v.SetCell(v.m_nWidth, CAreaVisionMap::kExplored);  // (0, 1)
  IAmbientWorld& a = GetAmbientWorld();
  EXPECT_TRUE(a.IsExplored(area, 3, 2));
  EXPECT_FALSE(a.IsExplored(area, 2, 2));
  EXPECT_TRUE(a.IsExplored(area, v.m_nWidth - 1, 0));
  // Column width of row 0 works out to the same index as (0, 1), which is explored. A check of the
  // index alone would answer true; the column itself has to be compared with the width.
  EXPECT_FALSE(a.IsExplored(area, v.m_nWidth, 0)) << "a column past the map is not the next row's first";
  EXPECT_FALSE(a.IsExplored(area, -1, 1));
  EXPECT_FALSE(a.IsExplored(area, 0, v.m_nHeight));

  area->m_ownViewport.m_view = CPoint(100, 50);
  area->m_ownViewport.m_rect = CRect(10, 20, 650, 500);
  // The view gives the origin in the area and the screen rectangle only the size: 650 - 10 = 640
  // and 500 - 20 = 480, so the far corner is 100 + 640 = 740, 50 + 480 = 530.
  EXPECT_EQ(a.GetVisibleRect(area), CRect(100, 50, 740, 530));
  ISpawnSetWorld& s = GetSpawnSetWorld();
  struct Case {
    CPoint p;
    bool on;
  };
  // Left and top edges count as on screen, right and bottom do not: 739 is in, 740 is out.
  for (const Case& k : {Case{{100, 50}, true}, Case{{739, 529}, true}, Case{{740, 100}, false},
                        Case{{200, 530}, false}, Case{{99, 100}, false}, Case{{200, 49}, false}})
    EXPECT_EQ(s.IsPointOnScreen(area, k.p), k.on) << k.p.x << "," << k.p.y;

  // Seen is any observer bit, not the explored bit.
  v.SetCell(0, CAreaVisionMap::kExplored | 1);
  EXPECT_TRUE(s.IsPointSeen(area, CPoint(5, 5)));
  // A cell is 32 units wide and high, so (101, 69) falls in column 3, row 2, which has the
  // explored bit but no observer.
  EXPECT_FALSE(GetSpawnWorld().IsPointSeen(area, CPoint(3 * 32 + 5, 2 * 32 + 5)));
}

// Static animations and burst visuals draw on the area's own viewport once
// it has one; an area on its stand-in gives them nothing to draw on.
TEST(GameAreaWorlds, AnimationsDrawOnTheAreasOwnViewport) {
  Worlds w;
  CGameArea* area = w.b.area.get();
  IAmbientWorld& a = GetAmbientWorld();
  EXPECT_EQ(a.GetViewport(area), nullptr);
  EXPECT_EQ(a.GetViewport(nullptr), nullptr);
  CAreaMeridian own(area);
  IAreaViewport* standIn = area->m_pViewport;
  area->m_pViewport = &own;
  CMeridian* view = AreaMeridian(area);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(a.GetViewport(area), &view->AnimationViewport());
  // The local viewport dies before the fixture does, so the area gets its former one back first.
  area->m_pViewport = standIn;
}

TEST(GameAreaWorlds, TheSpawnCheckReadsTheClockThePartyAndTheArea) {
  Worlds w;
  CGameArea* area = w.b.area.get();
  ISpawnWorld& s = GetSpawnWorld();
  w.game.m_worldTimer.m_active = 0;
  EXPECT_FALSE(s.IsTimeRunning());
  w.game.m_worldTimer.m_active = 1;
  EXPECT_TRUE(s.IsTimeRunning());
  w.game.m_options.m_nDifficultyMultiplier = 50;
  w.game.m_options.m_nMPDifficultyMultiplier = -25;
  EXPECT_EQ(s.GetDifficultyPercent(), 50);
  w.services.SetRole(1);
  // Role 1 switches to the multiplayer field, and a negative percentage comes through with its
  // sign.
  EXPECT_EQ(s.GetDifficultyPercent(), -25) << "a session's difficulty";
  w.services.SetRole(0);

  w.Member(4, true, CPoint(100, 120));
  // A member elsewhere is still reported, with inArea false, rather than dropped from the list.
  w.Member(2, false, CPoint(300, 40));
  const std::vector<SpawnPartyMember> party = s.GetParty(area);
  ASSERT_EQ(party.size(), 2u);
  EXPECT_EQ(party[0].levelSum, 4);
  EXPECT_TRUE(party[0].inArea);
  EXPECT_EQ(party[0].pos, CPoint(100, 120));
  EXPECT_EQ(party[1].levelSum, 2);
  EXPECT_FALSE(party[1].inArea);

  EXPECT_FALSE(s.HasLivingSpawnedCreatures(area));
  // No creature is made here: the answer follows the area's counter alone.
  area->m_nSpawnedCount = 1;
  EXPECT_TRUE(s.HasLivingSpawnedCreatures(area));
  area->m_nSpawnedCount = 0;
  EXPECT_EQ(s.CreateCreature("C7NONE", SpawnCreatureParams{}), nullptr) << "no such creature resource";

  s.SetAreaVariable(area, "SpawnA", 77);
  // The value lands in the area's m_scriptNames, not in the m_variables that the spawn-set lookup
  // reads in the next test.
  const CGameVariable* named = area->m_scriptNames.FindVariable("SpawnA");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->m_intValue, 77);
}

TEST(GameAreaWorlds, SpawnVariablesComeFromTheGameOrTheArea) {
  Worlds w;
  CGameArea* area = w.b.area.get();
  CGameVariable v;
  v.SetName("WAVES");
  v.m_intValue = 3;
  w.game.m_variables.SetVariable(v);
  v.m_intValue = 9;
  area->m_variables.SetVariable(v);
  ISpawnSetWorld& s = GetSpawnSetWorld();
  // The scope name picks the store: GLOBAL gives the game's 3, the area's name gives its 9. The
  // result points at the integer, or is null for an unknown variable.
  int32_t* global = s.FindVariable(area, "GLOBAL", "WAVES");
  int32_t* local = s.FindVariable(area, "TESTAREA", "WAVES");
  ASSERT_NE(global, nullptr);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(*global, 3);
  EXPECT_EQ(*local, 9);
  EXPECT_EQ(s.FindVariable(area, "GLOBAL", "NOSUCH"), nullptr);
  EXPECT_FALSE(s.IsSessionClient());
  w.services.SetRole(2);
  EXPECT_TRUE(s.IsSessionClient());
  w.services.SetRole(0);
}

}  // namespace
}  // namespace vortan::testing
