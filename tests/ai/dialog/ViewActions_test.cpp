// The view step, scripted clicks on the world screen and the fade message of the base actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ActionDispatch.h"
#include "ai/ViewActions.h"
#include "area/GameArea.h"
#include "area/ViewportSeam.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/GameServices.h"
#include "net/messages/PendingMessages.h"
#include "screens/ScreenWorld.h"
#include "support/PostedMessageQueue.h"
#include "ui/MenuDraw.h"

namespace {

// The world screen's left button as the actions press it: 1 down, 2 up,
// 3 double click, each at its point.
class RecordingWorld : public CScreenWorld {
 public:
  void OnLeftButtonDown(int32_t x, int32_t y) override { Note(1, x, y); }
  void OnLeftButtonUp(int32_t x, int32_t y) override { Note(2, x, y); }
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override { Note(3, x, y); }
  void Note(int e, int32_t x, int32_t y) {
    calls.push_back(std::to_string(e) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> calls;
};

class ViewActions : public ::testing::Test {
 protected:
  void SetUp() override {
    vortan::InstallAreaViewports();
    area = std::make_unique<CGameArea>(0);
    view = vortan::AreaMeridian(area.get());
    ASSERT_NE(view, nullptr);
    view->m_nAreaWidth = 4000;
    view->m_nAreaHeight = 4000;
    view->m_viewportRect = CRect(0, 0, 640, 480);
    actor.m_pArea = area.get();
    actor.m_id = 77;
    services.world = &world;
    services.queue = &queue;
    vortan::SetGameServicesForTest(&services);
  }
  void TearDown() override {
    vortan::SetGameServicesForTest(nullptr);
    actor.m_pArea = nullptr;
    area.reset();
    SetAreaViewportFactory(nullptr);
    vortan::ui::SetWorldViewport(nullptr);
  }
  CPoint ViewPosition() const {
    int32_t x = 0, y = 0;
    view->GetViewPosition(x, y);
    return CPoint(x, y);
  }
  uint16_t Act(uint16_t id, CPoint point, int32_t speed, CAreaObject* target = nullptr) {
    actor.m_curAction = CScriptAction(id, point, speed, 0);
    // The object click takes its target as the dispatcher resolved it.
    if (id == 52) return vortan::view::LeftClickObject(actor, target);
    return vortan::DispatchBaseAction(actor);
  }

  std::unique_ptr<CGameArea> area;
  CMeridian* view = nullptr;
  CScriptedObject actor{CAreaObject::kTypeCreature};
  RecordingWorld world;
  vortan::testing::CPostedMessageQueue queue;
  vortan::GameServices services;
};

}  // namespace

TEST_F(ViewActions, MoveViewJumpsOrStepsUntilClose) {
  EXPECT_EQ(Act(59, CPoint(300, 200), 0), 0xFFFF);
  EXPECT_EQ(ViewPosition(), CPoint(300, 200));
  // Speed 2: 8 pixels a step to the right, done within 8 across and 6 down.
  int steps = 0;
  while (Act(59, CPoint(400, 200), 2) == 1) ++steps;
  EXPECT_EQ(steps, 12);
  EXPECT_EQ(ViewPosition(), CPoint(396, 200));
  // Down and diagonally: 6 down per step within 8 across; 6 and 4 otherwise.
  EXPECT_EQ(Act(59, CPoint(396, 300), 2), 1);
  EXPECT_EQ(ViewPosition(), CPoint(396, 206));
  EXPECT_EQ(Act(59, CPoint(500, 300), 2), 1);
  EXPECT_EQ(ViewPosition(), CPoint(402, 210));
  // Exactly 8 across and 6 down is close enough.
  view->SetViewPosition(0, 0, false);
  EXPECT_EQ(Act(59, CPoint(8, 6), 2), 0xFFFF);
  EXPECT_EQ(Act(59, CPoint(-8, -6), 2), 0xFFFF);
  EXPECT_EQ(ViewPosition(), CPoint(0, 0));
  view->SetViewPosition(394 + 8, 210, false);
  // A negative speed steps towards the point by its magnitude.
  EXPECT_EQ(Act(59, CPoint(300, 210), -2), 1);
  EXPECT_EQ(ViewPosition(), CPoint(394, 210));
}

TEST_F(ViewActions, ClicksPressTheWorldScreensButtons) {
  view->SetViewPosition(100, 100, false);
  // Speed 0 clicks at once: the view jumps to the point (its wanted view
  // position), which then sits at the view's corner.
  EXPECT_EQ(Act(51, CPoint(150, 130), 0), 0xFFFF);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"1@0,0", "2@0,0"}));
  world.calls.clear();
  // A positive speed answers 1 until the view has arrived.
  view->SetViewPosition(100, 100, false);
  EXPECT_EQ(Act(51, CPoint(150, 100), 2), 1);
  EXPECT_TRUE(world.calls.empty());
  while (Act(51, CPoint(150, 100), 2) == 1) {}
  EXPECT_EQ(world.calls.size(), 2u);
  world.calls.clear();

  // 52 does not scroll: an object off the view is clicked at (-1, -1) and
  // becomes the object under the pointer.
  CScriptedObject far{CAreaObject::kTypeCreature};
  far.m_id = 99;
  far.m_pos = CPoint(3000, 3000);
  area->m_nHoverTime = 5;
  EXPECT_EQ(Act(52, CPoint(0, 0), 2, &far), 0xFFFF);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"1@-1,-1", "2@-1,-1"}));
  EXPECT_EQ(area->m_nHoveredObject, 99);
  EXPECT_EQ(area->m_nHoverTime, 0);
  EXPECT_EQ(Act(52, CPoint(0, 0), 2, nullptr), 0xFFFE);
  world.calls.clear();
  far.m_pos = CPoint(150, 130);
  view->SetViewPosition(100, 100, false);
  EXPECT_EQ(Act(52, CPoint(0, 0), 2, &far), 0xFFFF);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"1@50,30", "2@50,30"}));
  world.calls.clear();

  // A double click: down, up, double, up at one position.
  view->SetViewPosition(0, 0, false);
  EXPECT_EQ(Act(55, CPoint(20, 30), 0), 0xFFFF);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"1@0,0", "2@0,0", "3@0,0", "2@0,0"}));
}

TEST_F(ViewActions, FadesSendTheirBytes) {
  EXPECT_EQ(Act(202, CPoint(255, 300), 7), 0xFFFF);
  EXPECT_EQ(Act(203, CPoint(1, 2), 3), 0xFFFF);
  ASSERT_EQ(queue.m_queued.size(), 2u);
  auto* out = dynamic_cast<CNetMessageScreenFade*>(queue.m_queued[0].get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->m_direction, 1);
  EXPECT_EQ(out->m_x, 255);
  EXPECT_EQ(out->m_y, 44);
  EXPECT_EQ(out->m_number, 7);
  EXPECT_EQ(out->m_targetId, 77);
  auto* in = dynamic_cast<CNetMessageScreenFade*>(queue.m_queued[1].get());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->m_direction, 0);
}
