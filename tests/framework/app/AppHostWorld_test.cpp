// The application's answers to the world's questions: the mouse, the container notices and the area-map screen, and what the world sees without an application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/AreaMapScreenSeam.h"
#include "framework/app/AppAreaMapScreen.h"
#include "framework/app/AppGameServices.h"
#include "game/AreaStateMessages.h"
#include "game/MerGame.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "framework/core/AppHost.h"
#include "screens/ScreenStandIns.h"
#include "AppTestSupport.h"
#include "EngineTestSupport.h"

namespace vortan::testing {
namespace {

class ContainerScreen : public CVortanEngine {
 public:
  void OnContainerChanged(int32_t container, int32_t index) override {
    notices.push_back("changed " + std::to_string(container) + " " + std::to_string(index));
  }
  void Hook65() override { notices.push_back("second"); }
  std::vector<std::string> notices;
};

TEST(AppHostWorld, WithoutAnApplicationTheMouseIsUnknownAndNoticesGoNowhere) {
  int32_t x = 5, y = 6;
  EXPECT_FALSE(GetAppHost().LastMousePosition(x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  GetAppHost().OnContainerChanged(3, 1, true);  // nothing to tell
  EXPECT_EQ(CurrentAreaMapScreen(), nullptr);
}

TEST(AppHostWorld, TheFrameworkAnswersTheMouseAndHandsTheActiveScreenItsContainerNotices) {
  TestKestra kestra;
  kestra.m_nLastMouseX = 321;
  kestra.m_nLastMouseY = 123;
  int32_t x = 0, y = 0;
  EXPECT_TRUE(GetAppHost().LastMousePosition(x, y));
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 123);
  GetAppHost().OnContainerChanged(3, 1, true);  // no active screen: nothing
  ContainerScreen screen;
  kestra.m_pActiveEngine = &screen;
  GetAppHost().OnContainerChanged(3, 1, false);
  GetAppHost().OnContainerChanged(4, 2, true);
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"changed 3 1", "changed 4 2", "second"}));
  kestra.m_pActiveEngine = nullptr;
}

TEST(AppHostWorld, TheAreasFindTheScreenBasesMapScreen) {
  InstallAppAreaMapScreen();
  EXPECT_EQ(CurrentAreaMapScreen(), nullptr);  // no map screen given
  CVortanEngine notAMap;
  ScreenBaseLinks links;
  links.map = &notAMap;
  SetScreenBaseLinks(links);
  EXPECT_EQ(CurrentAreaMapScreen(), nullptr);
  CScreenMap map;
  links.map = &map;
  SetScreenBaseLinks(links);
  AreaMapScreenSeam* seam = CurrentAreaMapScreen();
  ASSERT_NE(seam, nullptr);
  // No game has an area of that name loaded: the map shows none.
  seam->LoadAreaMap("AR0100");
  EXPECT_EQ(map.m_pArea, nullptr);
  EXPECT_EQ(map.m_bMapLoaded, 0);
  EXPECT_FALSE(seam->WaitingForMapTarget());
  map.m_bWaitingForMapTarget = 1;
  EXPECT_TRUE(seam->WaitingForMapTarget());
  seam->SetMapTarget(17, 9, 1);
  EXPECT_EQ(map.m_nMapTargetObject, 17);
  EXPECT_EQ(map.m_nMapTargetValue, 9u);
  EXPECT_EQ(map.m_nMapTargetFlag, 1);
  seam->SwitchToMap();  // no framework object: nothing to switch
  {
    std::vector<std::string> journal;
    RecordingMenus menus(&journal);
    TestKestra kestra;
    RecordingScreen from(&journal);
    kestra.SelectEngine(&from);
    seam->SwitchToMap();
    EXPECT_EQ(kestra.m_pActiveEngine, &map);
    kestra.m_pActiveEngine = nullptr;
  }
  SetScreenBaseLinks({});
  UninstallAppAreaMapScreen();
  EXPECT_EQ(CurrentAreaMapScreen(), nullptr);
}

// The world opens the mage book through the application's screen hooks:
// whether the book is the active screen, its character selection and its
// sequencer mode with the arguments kept.
TEST(AppHostWorld, TheWorldOpensTheMageBookInItsSequencerMode) {
  InstallAppGameServices();
  GameScreenHooks& hooks = ScreenHooks(CurrentGameServices());
  EXPECT_FALSE(hooks.MageSpellbookActive());
  hooks.StartSpellSequencing(1, 2, 3, CString("X"));  // no book: nothing
  CScreenWizSpell book;
  ScreenBaseLinks links;
  links.wizSpell = &book;
  SetScreenBaseLinks(links);
  {
    TestKestra kestra;
    EXPECT_FALSE(hooks.MageSpellbookActive());
    kestra.m_pActiveEngine = &book;
    EXPECT_TRUE(hooks.MageSpellbookActive());
    kestra.m_pActiveEngine = nullptr;
  }
  hooks.SelectMageSpellbookCharacter(2);
  EXPECT_EQ(book.m_nSelectedSlot, 2);
  hooks.StartSpellSequencing(6, 3, 2, CString("SPWI617"));
  EXPECT_EQ(book.m_nMaxSequenceLevel, 6);
  EXPECT_EQ(book.m_nMaxSequenceSpells, 3);
  EXPECT_EQ(book.m_nSequenceKind, 2);
  EXPECT_EQ(book.m_sequenceName, CResRef("SPWI617"));
  EXPECT_EQ(book.m_nSequenceMode, 1);
  SetScreenBaseLinks({});
  UninstallAppGameServices();
}

// The travel-override message stores its strings in the game object, which
// the game file keeps; empty strings clear them.
TEST(AppHostWorld, TheTravelOverrideMessageSetsTheGamesDiversion) {
  InstallAppGameServices();
  CMerGame game;
  ScreenBaseLinks links;
  links.game = &game;
  SetScreenBaseLinks(links);
  CNetMessageWorldMapTravel(CResRef("AR0900"), CString("GATE"), -1, -1).Run();
  EXPECT_EQ(game.m_worldMapDiversionArea, "AR0900");
  EXPECT_STREQ(game.m_worldMapDiversionEntry.GetString(), "GATE");
  EXPECT_TRUE(CScreenWorldMap::IsTravelOverride(game, CString("ar0900")));
  CNetMessageWorldMapTravel(CResRef(), CString(), -1, -1).Run();
  EXPECT_FALSE(CScreenWorldMap::IsTravelOverride(game, CString()));
  SetScreenBaseLinks({});
  UninstallAppGameServices();
}

}  // namespace
}  // namespace vortan::testing
