// Tests of the runs of the world-map, area show and scroll, timed creature, game word, player dialog value, dream and party location messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ViewMessages.h"
#include "area/AreaTestSupport.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/AreaStateMessages.h"
#include "game/CampaignMessages.h"
#include "game/GameServices.h"
#include "game/GameStateMessages.h"
#include "game/MerGame.h"
#include "game/PartyMessages.h"
#include "game/RestScreensSeam.h"
#include "game/WorldMap.h"
#include "net/NetMessages.h"
#include "net/session/MultiplayerSession.h"
#include "support/QuietWorldScreen.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuDraw.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

// Records the resources asked of the host; answers as told.
class AskingHandler : public CNetMessageHandler {
 public:
  bool RequestResource(const std::string& name, uint32_t type, bool send, bool wait) override {
    asked.push_back(name + "/" + std::to_string(type) + (send ? "/send" : "") + (wait ? "/wait" : ""));
    return answer;
  }
  std::vector<std::string> asked;
  bool answer = true;
};

struct Services {
  explicit Services(CMerGame& game) {
    services.game = &game;
    services.world = &screen;
    services.handler = &handler;
    services.session = &session;
    SetGameServicesForTest(&services);
  }
  ~Services() { SetGameServicesForTest(nullptr); }
  GameServices services;
  QuietWorldScreen screen;
  AskingHandler handler;
  CMultiplayerSession session;
};

}  // namespace

// A client asks the host for the world map (type 1015, waiting) before it
// reads it; the host and a game alone read their own. The area flags
// change on the first map only, and set 0 clears exactly the mask.
TEST(WorldStateMessages, TheWorldMapComesFromTheHostAndItsFlagsChangeOnTheFirstMap) {
  MessageWorld world;
  Services s(world.game);
  RegisterResource("WMSTATE", CWorldMapData::kResourceType, GeneratedFixture("worldmap", "WORLD.wmp"));
  const struct {
    uint8_t active, hosting;
    size_t asked;
  } rows[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}};
  for (const auto& r : rows) {
    s.handler.asked.clear();
    s.session.m_bSessionActive = r.active;
    s.session.m_bHosting = r.hosting;
    world.game.m_worldMap.Clear();
    CNetMessageSetWorldMap(CResRef("WMSTATE"), -1, -1).Run();
    ASSERT_EQ(s.handler.asked.size(), r.asked) << int(r.active) << int(r.hosting);
    if (r.asked != 0) {
      EXPECT_EQ(s.handler.asked[0], "WMSTATE/1015/send/wait");
    }
    EXPECT_EQ(world.game.m_worldMap.GetMapCount(), 2u);
  }
  // Without the host's answer the local copy is still read.
  s.handler.answer = false;
  world.game.m_worldMap.Clear();
  CNetMessageSetWorldMap(CResRef("WMSTATE"), -1, -1).Run();
  EXPECT_EQ(world.game.m_worldMap.GetMapCount(), 2u);

  CWorldMapData& map = world.game.m_worldMap;
  CWorldMapArea twin = *map.GetArea(0, 1);  // AR0200 also on the second map
  map.AddArea(1, twin, nullptr, nullptr, 0);
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(map.FindArea(0, CResRef("AR0200"), first));
  ASSERT_TRUE(map.FindArea(1, CResRef("AR0200"), second));
  map.GetArea(0, first)->m_flags = 0x13;
  map.GetArea(1, second)->m_flags = 0x13;
  CNetMessageSetWorldMapAreaFlags(CResRef("AR0200"), 0x6, 0, -1, -1).Run();
  EXPECT_EQ(map.GetArea(0, first)->m_flags, 0x11u);
  EXPECT_EQ(map.GetArea(1, second)->m_flags, 0x13u);
  CNetMessageSetWorldMapAreaFlags(CResRef("AR0200"), 0x24, 1, -1, -1).Run();
  EXPECT_EQ(map.GetArea(0, first)->m_flags, 0x35u);
  EXPECT_EQ(map.GetArea(1, second)->m_flags, 0x13u);
  // An area the first map lacks changes nothing.
  uint32_t other = 0;
  ASSERT_TRUE(map.FindArea(1, CResRef("BR0100"), other));
  const uint32_t before = map.GetArea(1, other)->m_flags;
  CNetMessageSetWorldMapAreaFlags(CResRef("BR0100"), 0xFF00, 1, -1, -1).Run();
  EXPECT_EQ(map.GetArea(1, other)->m_flags, before);
  map.Clear();
}

// The named loaded area is shown and centred on the view point; the shown
// area then scrolls to centre the scroll point (speed 0 counts as 1). An
// empty name or an unknown area only scrolls the area shown.
TEST(WorldStateMessages, ShowAreaSwitchesToTheNamedAreaAndScrollsTheShownOne) {
  InstallAreaViewports();
  MessageWorld world;
  Services s(world.game);
  AreaBuilder first(4000, 4000, "AR0100"), second(4000, 4000, "AR0200");
  first.area->m_nSlot = 0;
  second.area->m_nSlot = 1;
  world.game.m_gameAreas[0] = first.area.get();
  world.game.m_gameAreas[1] = second.area.get();
  for (CGameArea* a : {first.area.get(), second.area.get()}) {
    CMeridian* view = AreaMeridian(a);
    ASSERT_NE(view, nullptr);
    view->m_nAreaWidth = 4000;
    view->m_nAreaHeight = 4000;
    view->m_viewportRect = CRect(0, 0, 640, 480);
  }
  world.game.SetVisibleAreaIndex(0);
  CNetMessageShowAreaAndScroll(CResRef("AR0200"), CPoint(1000, 800), CPoint(1500, 1240), 0, -1, -1).Run();
  EXPECT_EQ(world.game.GetVisibleArea(), second.area.get());
  int32_t x = 0, y = 0;
  AreaMeridian(second.area.get())->GetViewPosition(x, y);
  EXPECT_EQ(CPoint(x, y), CPoint(680, 560));
  EXPECT_EQ(s.screen.m_lastScroll.x, 1180);
  EXPECT_EQ(s.screen.m_lastScroll.y, 1000);
  EXPECT_EQ(s.screen.m_lastScroll.speed, 1);
  for (const char* name : {"", "AR0900"}) {
    CNetMessageShowAreaAndScroll(CResRef(name), CPoint(0, 0), CPoint(320, 240), 6, -1, -1).Run();
    EXPECT_EQ(world.game.GetVisibleArea(), second.area.get()) << name;
    AreaMeridian(second.area.get())->GetViewPosition(x, y);
    EXPECT_EQ(CPoint(x, y), CPoint(680, 560)) << name;
    EXPECT_EQ(s.screen.m_lastScroll.x, 0) << name;
    EXPECT_EQ(s.screen.m_lastScroll.speed, 6) << name;
  }
  world.game.m_gameAreas[0] = world.game.m_gameAreas[1] = nullptr;
  SetAreaViewportFactory(nullptr);
  ui::SetWorldViewport(nullptr);
}

// The timed creature, the two game words and the player dialog value.
TEST(WorldStateMessages, GameWordsTimedCreatureAndPlayerDialogValues) {
  MessageWorld world;
  Services s(world.game);
  AreaBuilder shown;
  world.game.m_gameAreas[0] = shown.area.get();
  world.game.SetVisibleAreaIndex(0);
  CNetMessageSetTimedCreature(75, -1, 42).Run();
  EXPECT_EQ(world.game.m_nTimedCreatureTicks, 75u);
  EXPECT_EQ(world.game.m_nTimedCreatureTotal, 75u);
  EXPECT_EQ(world.game.m_nTimedCreatureId, 42);
  EXPECT_EQ(shown.area->m_bRefreshTileMarks, 1);
  // The shown area's song: battle (3) starts its hold.
  shown.area->m_nBattleCountdown = 0;
  CNetMessageSetVisibleAreaSong(2, 3, -1, -1).Run();
  EXPECT_EQ(shown.area->m_nSongType, 3);
  EXPECT_EQ(shown.area->m_nBattleCountdown, 150);
  world.game.m_gameAreas[0] = nullptr;

  const struct {
    uint32_t first, second, word1, word2;
  } words[] = {{0, 9, 1, 9}, {1, 9, 0, 0}, {0, 0, 1, 0}};
  for (const auto& w : words) {
    CNetMessageSetGameStateWords(w.first, w.second, -1, -1).Run();
    EXPECT_EQ(world.game.m_nGameStateWord1, w.word1) << w.first << "," << w.second;
    EXPECT_EQ(world.game.m_nGameStateWord2, w.word2) << w.first << "," << w.second;
  }

  // Alone: slot 0. In a session: the owner's in-use slot; an owner
  // without one, or a target gone, changes nothing.
  auto* member = world.Add<CAreaObject>(kTargetOwner, kTargetRemote);
  CNetMessageSetPlayerDialogValue(386, -1, member->m_id).Run();
  EXPECT_EQ(world.game.m_playerDialogValues[0], 386);
  s.session.m_bSessionActive = 1;
  s.session.m_slots[3].id = int32_t(kTargetOwner);
  s.session.m_slots[3].inUse = 0;
  CNetMessageSetPlayerDialogValue(7, -1, member->m_id).Run();
  EXPECT_EQ(world.game.m_playerDialogValues[3], 0);
  s.session.m_slots[3].inUse = 1;
  CNetMessageSetPlayerDialogValue(uint32_t(-1), -1, member->m_id).Run();
  EXPECT_EQ(world.game.m_playerDialogValues[3], -1);
  CNetMessageSetPlayerDialogValue(5, -1, 0x7F000001).Run();
  for (int32_t v : world.game.m_playerDialogValues) EXPECT_NE(v, 5);
}

// The dream switches to the chapter screen with its text; the party
// locations replace the chosen list, and count 0 empties it.
TEST(WorldStateMessages, DreamAndPartyLocations) {
  MessageWorld world;
  Services s(world.game);
  IRestScreens screens;
  SetRestScreens(&screens);
  CNetMessageShowDream(CResRef("DREAM01"), -1, -1).Run();
  ASSERT_EQ(screens.shown.size(), 1u);
  EXPECT_EQ(screens.shown[0], IRestScreens::kChapter);
  EXPECT_EQ(screens.dreamTexts, std::vector<std::string>{"DREAM01"});
  SetRestScreens(nullptr);

  auto record = [](const char* area, uint16_t x, uint16_t y) {
    CNetMessageSetPartyLocations::Record r;
    std::memcpy(r.area, area, std::strlen(area));
    r.x = x, r.y = y;
    return r;
  };
  auto* old = new SavedLocation;
  world.game.m_savedLocations2.AddTail(old);
  CNetMessageSetPartyLocations(1, {record("AR0100", 300, 200), record("AR0200", 30, 20)}, -1).Run();
  ASSERT_EQ(world.game.m_savedLocations2.GetCount(), 2);
  EXPECT_EQ(world.game.m_savedLocations1.GetCount(), 0);
  auto* last = static_cast<SavedLocation*>(world.game.m_savedLocations2.GetTail());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last->area), 6), "AR0200");
  EXPECT_EQ(last->x, 30);
  EXPECT_EQ(last->y, 20);
  CNetMessageSetPartyLocations(0, {record("AR0300", 1, 2)}, -1).Run();
  EXPECT_EQ(world.game.m_savedLocations1.GetCount(), 1);
  EXPECT_EQ(world.game.m_savedLocations2.GetCount(), 2);
  CNetMessageSetPartyLocations(1, {}, -1).Run();
  EXPECT_EQ(world.game.m_savedLocations2.GetCount(), 0);
}

}  // namespace vortan::testing
