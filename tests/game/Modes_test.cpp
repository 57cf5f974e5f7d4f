// Interaction modes: the cutscene's hidden interface counted once, the area that refuses the cutscene, and leaving to a dialog.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "game/CursorSeam.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "ui/WorldGuiSeam.h"

namespace vortan::testing {
namespace {

// The cursor as the game sees it: only its values.
struct KeptCursor : CursorSeam {
  void SetCursor(int32_t kind, bool forced, int32_t frame) override {
    m_nKind = kind;
    m_bForced = forced;
    m_nFrame = frame;
  }
  void SetDimmed(bool) override {}
  void SetPressed(bool) override {}
  int32_t SetCustomCursor(const CResRef&, bool, int32_t) override { return 0; }
  void SetToolTip(int32_t, const CString&) override {}
};

struct Modes {
  Modes() {
    cursor.m_bVisible = 1;
    services.cursor = &cursor;
    services.Install();
    WorldGuiHiddenFlag() = false;
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
  }
  ~Modes() {
    game.m_gameAreas[0] = nullptr;
    WorldGuiHiddenFlag() = false;
  }
  KeptCursor cursor;
  TestServices services;
  CMerGame game;
  AreaBuilder b;
};

TEST(Modes, TheCutsceneTwiceHidesTheInterfaceOnce) {
  Modes m;
  m.game.m_bZoomEnabled = 1;
  m.services.world.m_bPaused = true;
  m.game.StartCutsceneMode();
  EXPECT_EQ(m.game.m_nInteractionMode, CMerGame::kModeCutscene);
  EXPECT_EQ(m.services.world.m_nHideInterfaceCountdown, 1u);
  EXPECT_TRUE(IsWorldGuiHidden());
  EXPECT_EQ(m.cursor.m_bVisible, 0);
  EXPECT_EQ(m.game.m_bZoomEnabled, 0u);
  EXPECT_FALSE(m.services.world.m_bPaused);  // the clock runs for the cutscene
  EXPECT_EQ(m.game.m_nCutsceneCountdown, 45u);
  EXPECT_EQ(m.game.m_nCutsceneStartCountdown, 90u);
  m.game.StartCutsceneMode();
  EXPECT_EQ(m.services.world.m_nHideInterfaceCountdown, 1u);

  // Leaving for a dialog shows it all again.
  m.game.SetInteractionMode(CMerGame::kModeDialog);
  EXPECT_EQ(m.services.world.m_nHideInterfaceCountdown, 0u);
  EXPECT_FALSE(IsWorldGuiHidden());
  EXPECT_EQ(m.cursor.m_bVisible, 1);
  EXPECT_EQ(m.game.m_bZoomEnabled, 1u);
  EXPECT_TRUE(m.services.world.m_bKeyBindingsDisabled);  // a dialog takes the mode keys
  m.game.SetInteractionMode(CMerGame::kModeWatchedDialog);
  EXPECT_TRUE(m.services.world.m_bKeyBindingsDisabled);  // dialog to dialog keeps them off
  EXPECT_EQ(m.game.IsPlayerFreeToTalk(1), 1);  // no session
  m.services.SetRole(1);
  EXPECT_EQ(m.game.IsPlayerFreeToTalk(1), 0);
  m.game.SetInteractionMode(CMerGame::kModeNormal);
  EXPECT_FALSE(m.services.world.m_bKeyBindingsDisabled);
  EXPECT_EQ(m.game.IsPlayerFreeToTalk(1), 1);
}

TEST(Modes, AnAreaWithFlagSixteenRefusesTheCutscene) {
  Modes m;
  m.b.area->m_header[0x0C] = 0x10;
  m.game.StartCutsceneMode();
  EXPECT_EQ(m.game.m_nInteractionMode, -1);
  EXPECT_EQ(m.game.m_bCutsceneStarted, 0u);
  m.b.area->m_header[0x0C] = 0;
  m.game.m_bArenaGame = 1;
  m.game.StartCutsceneMode();
  EXPECT_EQ(m.game.m_nInteractionMode, -1);
  m.game.m_bArenaGame = 0;
  m.game.StartCutsceneMode();
  m.game.FinishDeathSequence();
  EXPECT_EQ(m.game.m_nInteractionMode, -1);
  EXPECT_EQ(m.game.m_bCutscene, 0u);
  EXPECT_EQ(m.services.world.m_bDeathMoviePending, 1);
  EXPECT_EQ(m.services.world.m_movies, (std::vector<std::string>{"DEATHAND"}));
  // The death movie plays over the world screen.
  EXPECT_EQ(m.services.screens.calls, (std::vector<std::string>{"switch to world"}));
  EXPECT_EQ(CMerGame::kModePickParty, 2050);
}

TEST(Modes, LeavingTheCutsceneUnderAMovieKeepsTheCursorHidden) {
  Modes m;
  m.game.StartCutsceneMode();
  m.services.screens.movie = true;
  m.game.SetInteractionMode(CMerGame::kModeNormal);
  EXPECT_EQ(m.cursor.m_bVisible, 0);
  EXPECT_EQ(m.services.world.m_nHideInterfaceCountdown, 0u);  // the interface comes back all the same
}

}  // namespace
}  // namespace vortan::testing
