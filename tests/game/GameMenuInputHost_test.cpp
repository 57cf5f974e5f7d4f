// The game's menu input host: portraits resolve through the registry and set the hover cursor; a tapped portrait becomes the visible area's hovered object and the menus read and move its view position.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/GameMenuInputHost.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "ui/MenuInputHost.h"

namespace vortan::testing {
namespace {

class CursorObject : public CAreaObject {
 public:
  CursorObject() : CAreaObject(kTypeCreature + 1) {}
  void SetCursor(int32_t hoverTime) override {
    ++cursorSets;
    lastHoverTime = hoverTime;
  }
  int cursorSets = 0;
  int32_t lastHoverTime = -1;
};

class TestHost : public ui::IMenuInputHost {};

TEST(GameMenuInputHost, PortraitsResolveThroughTheRegistryAndTapsSetTheHoveredObject) {
  TestServices services;
  CMerGame game;  // installs the host
  ui::IMenuInputHost& host = ui::MenuInputHost();
  CursorObject member;
  int32_t id = -1;
  CObjectRegistry::Add(id, &member);
  ASSERT_NE(id, -1);
  EXPECT_TRUE(host.HoverPortraitObject(id));
  EXPECT_EQ(member.cursorSets, 1);
  EXPECT_EQ(member.lastHoverTime, 0);
  // Not a live object: the event goes on to the screen.
  for (int64_t other : {int64_t(-1), int64_t(0), int64_t(id) + (int64_t(1) << 32), int64_t(id + 1)})
    EXPECT_FALSE(host.HoverPortraitObject(other)) << other;
  EXPECT_EQ(member.cursorSets, 1);

  EXPECT_FALSE(host.HasVisibleArea());
  host.SetAreaHoveredObject(id);  // no area: nothing to set
  int32_t viewX = -1, viewY = -1;
  EXPECT_FALSE(host.AreaViewPosition(viewX, viewY));
  host.SetAreaViewPosition(1, 2);
  RecordingArea area;
  area.m_nHoveredLinked = 5;
  game.m_gameAreas[3] = &area;
  game.SetVisibleAreaIndex(3);
  EXPECT_TRUE(host.HasVisibleArea());
  host.SetAreaHoveredObject(id);
  EXPECT_EQ(area.m_nHoveredObject, id);
  EXPECT_EQ(area.m_nHoveredLinked, 0);
  // The menus' field viewport reads and moves the visible area's view position.
  EXPECT_EQ(area.m_viewPosition, CPoint(0, 0));
  area.m_viewPosition = CPoint(12, 34);
  EXPECT_TRUE(host.AreaViewPosition(viewX, viewY));
  EXPECT_EQ(CPoint(viewX, viewY), CPoint(12, 34));
  host.SetAreaViewPosition(56, 78);
  EXPECT_EQ(area.m_viewPosition, CPoint(56, 78));

  CObjectRegistry::Remove(id);
  EXPECT_FALSE(host.HoverPortraitObject(id));  // stale

  // A host a test installed stays in place when the game installs its own.
  TestHost mine;
  ui::SetMenuInputHost(&mine);
  InstallGameMenuInputHost();
  EXPECT_EQ(&ui::MenuInputHost(), &mine);
  ui::SetMenuInputHost(nullptr);
  EXPECT_EQ(&ui::MenuInputHost(), &host);
  game.m_gameAreas[3] = nullptr;
}

}  // namespace
}  // namespace vortan::testing
