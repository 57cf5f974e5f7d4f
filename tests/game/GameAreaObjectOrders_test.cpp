// The game's side of the area objects' orders: the input mode, the action bar's pressed button, and no game.
#include <gtest/gtest.h>

#include <memory>

#include "game/ButtonArray.h"
#include "game/GameAreaObjectOrders.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// A bar that counts its rebuilds.
class CountingBar : public CMerButtonArray {
 public:
  void SetState(int32_t n) override {
    ++rebuilds;
    CMerButtonArray::SetState(n);
  }
  int rebuilds = 0;
};

TEST(GameAreaObjectOrders, TheGameTakesTheModeAndTheBarItsButton) {
  GameAreaObjectOrders orders;
  {
    CMerGame game;
    auto bar = std::make_unique<CountingBar>();
    CountingBar* shown = bar.get();
    game.SetButtonArray(std::move(bar));
    shown->SetState(2);
    shown->m_nSelectedButtonType = 27;
    const int before = shown->rebuilds;
    orders.SetPressedButtonAndRefresh(100);
    EXPECT_EQ(shown->m_nSelectedButtonType, 100);
    EXPECT_EQ(shown->rebuilds, before + 1);
    EXPECT_EQ(shown->m_nState, 2);

    static int picked = 0;
    game.m_pickedTargetIds.AddTail(&picked);
    game.m_nTargetsRemaining = 3;
    orders.SetInputMode(2, 7);
    EXPECT_EQ(game.m_nInputMode, 2);
    EXPECT_EQ(game.m_nInputModeParameter, 7u);
    EXPECT_TRUE(game.m_pickedTargetIds.IsEmpty());
    orders.SetInputMode(0, 0);
    EXPECT_EQ(game.m_nInputMode, 0);
    EXPECT_EQ(game.m_nTargetsRemaining, -1);
    // An empty selection walks nowhere.
    orders.StopMembers();
    orders.MoveToPoint(CPoint(10, 10), false, 12, CPoint(-1, -1));
  }
  // Without a game object every order does nothing.
  orders.SetInputMode(2, 1);
  orders.SetPressedButtonAndRefresh(100);
  orders.StopMembers();
  orders.MoveToPoint(CPoint(10, 10), true, 0, CPoint(-1, -1));
  orders.SetDragFacing(CPoint(1, 1), 0, CPoint(2, 2));
  orders.MoveToPointFacing(CPoint(1, 1), 0, CPoint(2, 2), 1);
  orders.OnClickGround(nullptr, CPoint(1, 1));
}

}  // namespace
}  // namespace vortan::testing
