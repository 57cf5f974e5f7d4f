// The party game's screen base without a framework object and with a host of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "framework/screen/ScreenHost.h"
#include "screens/BlankEngine.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/frontend/SwitchingHost.h"

namespace vortan::testing {
namespace {

// A framework object's host that switches at once and notes each switch.
using RecordingHost = SwitchingHost;

class ScreenBaseLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenBaseLinks links;
    links.cursor = &cursor;
    links.map = &map;
    links.start = &start;
    SetScreenBaseLinks(links);
    cursor.m_nKind = 5;
  }
  void TearDown() override { SetScreenBaseLinks({}); }
  CGameCursor cursor;
  CVortanEngine map;
  CVortanEngine start;
  CBlankEngine blank;
};

// As before there was a framework object: no switch is even begun.
TEST_F(ScreenBaseLinksTest, WithoutAFrameworkObjectNoScreenSwitches) {
  ASSERT_EQ(GetScreenHost(), nullptr);
  blank.OnActivate();
  blank.SwitchToEngine(&map);
  blank.OnLeftPanelButtonClick(1);
  EXPECT_EQ(cursor.m_nKind, 5);
  EXPECT_EQ(cursor.m_nSetCount, 0u);
}

TEST_F(ScreenBaseLinksTest, TheFirstScreenHandsOverToTheStartScreen) {
  RecordingHost host;
  host.active = &blank;
  blank.OnActivate();
  EXPECT_EQ(host.selected, std::vector<CVortanEngine*>({&start}));
  EXPECT_EQ(cursor.m_nKind, 0);
  SetScreenBaseLinks({});
  blank.OnActivate();  // no start screen linked: stays
  EXPECT_EQ(host.selected.size(), 1u);
}

// The left panel switches from the screen the framework object drives, or
// from the clicked screen when none is active.
TEST_F(ScreenBaseLinksTest, ThePanelSwitchesFromTheActiveScreen) {
  RecordingHost host;
  CVortanEngine other;
  other.OnLeftPanelButtonClick(1);
  EXPECT_EQ(host.selected, std::vector<CVortanEngine*>({&map}));
  // The map is active now: its button goes back to the world, and there is
  // none linked here, so nothing switches.
  other.OnLeftPanelButtonClick(1);
  EXPECT_EQ(host.selected.size(), 1u);
}

}  // namespace
}  // namespace vortan::testing
