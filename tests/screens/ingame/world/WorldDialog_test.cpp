// The world screen's side of a conversation: its start and end through the creature core's seam, the participants' release and the update's dialog step.
#include <gtest/gtest.h>

#include "ai/DialogSession.h"
#include "creature/CombatMessages.h"
#include "creature/WorldMessages.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// The world screen installed over the default side, with a dialog engine
// whose start answers as the test sets it.
struct DialogWorld : WorldFixture {
  DialogWorld() {
    world.InstallSeams();
    s_opens = true;
    WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
      return s_opens;
    };
  }
  ~DialogWorld() {
    SetRunningDialogSession(nullptr);
    WorldDialogStarterSlot() = nullptr;
    world.RemoveSeams();
  }
  bool Start() { return WorldMessages().StartDialog(nullptr, nullptr, 0, 0, CString(), 0, 0); }
  static bool s_opens;
};
bool DialogWorld::s_opens = true;

TEST(WorldDialog, TheScreenOpensOnlyWhatTheEngineStartsAndCountsFromItsEnd) {
  DialogWorld w;
  w.s_opens = false;
  EXPECT_FALSE(w.Start());
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  // An end without an open dialog leaves the countdowns alone.
  WorldMessages().EndDialog(0, 0);
  EXPECT_EQ(w.world.m_nDialogEndCountdown, 0);

  w.s_opens = true;
  EXPECT_TRUE(w.Start());
  EXPECT_EQ(w.world.m_bDialogOpen, 1);
  EXPECT_TRUE(w.world.IsGameStopped());
  WorldMessages().EndDialog(0, 0);
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  EXPECT_EQ(w.world.m_nDialogEndCountdown, 50);
  EXPECT_EQ(w.world.m_nPickPartyDelay, 6);
  EXPECT_EQ(w.world.m_nLastDialogEndTime, uint32_t(w.clock.now));
}

// Owners the conversation passed through lose their mark at its end, once
// each, all but the one kept.
TEST(WorldDialog, TheReleaseClearsEveryPassedOwnersMarkButTheKeptOne) {
  DialogWorld w;
  ASSERT_TRUE(w.Start());
  for (int32_t id : {5, 7, 5, 9}) WorldMessages().AddDialogParticipant(id);
  WorldMessages().ReleaseDialogParticipants(7);
  std::vector<int32_t> cleared;
  for (const auto& m : w.queue.m_queued) {
    // The dialog's start also told the other machines its pause rule and mode.
    const auto* mark = dynamic_cast<const CNetMessageSetDialogMark*>(m.get());
    if (mark == nullptr) continue;
    EXPECT_EQ(mark->m_flag, 0);
    EXPECT_EQ(mark->m_role, 1);
    cleared.push_back(mark->m_targetId);
  }
  EXPECT_EQ(cleared, (std::vector<int32_t>{5, 9}));
  EXPECT_TRUE(w.world.m_dialogParticipants.empty());
}

// The update steps the conversation in progress (here one whose owner is
// gone, so its step ends it and the screen closes), except under the death
// panel.
TEST(WorldDialog, TheUpdateStepsTheConversationExceptUnderTheDeathPanel) {
  DialogWorld w;
  ASSERT_TRUE(w.Start());
  CDialogSession session;
  session.m_bStateShown = 1;
  session.m_ownerId = -1;
  SetRunningDialogSession(&session);
  w.game->m_nInteractionMode = CMerGame::kModeDeathPanel;
  w.world.UpdateWorld(1);
  EXPECT_EQ(RunningDialogSession(), &session);
  EXPECT_EQ(w.world.m_bDialogOpen, 1);
  w.game->m_nInteractionMode = CMerGame::kModeNormal;
  w.world.UpdateWorld(1);
  EXPECT_EQ(RunningDialogSession(), nullptr);
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
}

}  // namespace
}  // namespace vortan::testing
