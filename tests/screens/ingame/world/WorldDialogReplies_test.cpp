// The dialog panel's replies and continue button, who controls them, the view's way back and the campaign's statistic tokens.
#include <gtest/gtest.h>

#include "ai/DialogSession.h"
#include "area/AreaTestSupport.h"
#include "creature/WorldMessages.h"
#include "framework/core/Options.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// A conversation of one shown state with three transitions, as the running one.
struct RepliesWorld : WorldFixture {
  RepliesWorld() {
    world.InstallSeams();
    WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
      return true;
    };
    auto state = std::make_unique<CDialogState>();
    for (int i = 0; i < 3; ++i) state->m_transitions.push_back(std::make_unique<CDialogTransition>());
    session.m_states.push_back(std::move(state));
    session.m_nCurrentState = 0;
    SetRunningDialogSession(&session);
    pc = area.Creature(100, 100);
    other = area.Creature(120, 100);
  }
  ~RepliesWorld() {
    SetRunningDialogSession(nullptr);
    WorldDialogStarterSlot() = nullptr;
    world.RemoveSeams();
    RemoveOption("Game Options", "Confirm Dialog");
  }
  bool Start() { return WorldMessages().StartDialog(pc, other, 0, 0, CString("VNTALK"), 0, 0); }
  CDialogSession session;
  AreaBuilder area;
  StubCreature* pc = nullptr;
  StubCreature* other = nullptr;
};

// A reply goes to the conversation only from the machine in control; the
// continue button takes the link unless "Confirm Dialog" asks for the
// chosen reply.
TEST(WorldDialogReplies, RepliesAndContinueReachTheConversationFromTheMachineInControl) {
  {
    RepliesWorld w;
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.world.m_bInControlOfDialog, 1);
    w.world.OnDialogReplyClick(1);
    EXPECT_EQ(w.session.m_nChosenReply, 1);
    w.world.OnDialogReplyClick(7);  // no such reply: the conversation keeps its choice
    EXPECT_EQ(w.session.m_nChosenReply, 1);
  }
  struct Case {
    int16_t link;
    bool confirm;
    int32_t chosen;
  };
  const Case cases[] = {{2, false, 2}, {2, true, 0}, {-1, false, 0}, {-2, false, -2}};
  for (const Case& c : cases) {
    RepliesWorld w;
    ASSERT_TRUE(w.Start());
    w.world.m_nChosenReply = 0;
    w.session.m_nLinkIndex = c.link;
    if (c.confirm) SetOptionString("Game Options", "Confirm Dialog", "1");
    w.world.StepDialog();
    EXPECT_EQ(w.session.m_nChosenReply, c.chosen) << c.link << " " << c.confirm;
    EXPECT_EQ(w.world.m_bDialogStepped, 1);
  }
  // A client whose player does not own the party member follows: its
  // click stays local and its continue button does nothing.
  RepliesWorld w;
  w.SetRole(2);
  w.pc->m_remotePlayerId = 1;  // the host's
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.world.m_bInControlOfDialog, 0);
  w.world.OnDialogReplyClick(1);
  EXPECT_EQ(w.world.m_nChosenReply, 1);
  EXPECT_EQ(w.session.m_nChosenReply, -1);
  w.session.m_nLinkIndex = 2;
  w.world.StepDialog();
  EXPECT_EQ(w.world.m_bDialogStepped, 0);
  EXPECT_EQ(w.session.m_nChosenReply, -1);
}

// Ending a dialog while another area is shown brings back the area where
// it started.
TEST(WorldDialogReplies, TheEndBringsTheViewBackToTheDialogsArea) {
  RepliesWorld w;
  AreaBuilder second(640, 480, "SECOND");
  w.game->m_gameAreas[0] = w.area.area.get();
  w.area.area->m_nSlot = 0;
  w.game->m_gameAreas[1] = second.area.get();
  second.area->m_nSlot = 1;
  w.game->SetVisibleAreaIndex(0);
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.world.m_dialogViewArea, CResRef("TESTAREA"));
  w.game->SwitchVisibleAreaTo(*second.area);
  WorldMessages().EndDialog(0, 0);
  EXPECT_EQ(w.game->GetVisibleArea(), w.area.area.get());
  w.game->m_gameAreas[0] = w.game->m_gameAreas[1] = nullptr;
}

// The campaign's rows: a row with column 1 not 0 is skipped; the test is
// equality (column 4 = 0) or the value below the statistic.
TEST(WorldDialogReplies, TheCampaignsTokensFollowTheSpeakersStatistics) {
  RepliesWorld w;
  w.game->m_rules.Table(RuleTable::TOKENTXT)
      .LoadText("2DA V1.0\n*\n     A B C D E F\n"
                "0 TOKEQ 0 36 12 0 same differ\n"
                "1 TOKLT 0 36 11 1 above notabove\n"
                "2 TOKLT2 0 36 12 1 above notabove\n"
                "3 TOKSKIP 1 36 12 0 same differ\n");
  w.pc->m_derivedStats.m_nSTR = 12;
  ASSERT_EQ(w.pc->m_derivedStats.GetStat(36), 12);
  w.world.SetDialogTokens(w.pc);
  auto token = [&](const char* name) {
    CString v;
    return w.talk.m_tokens.Lookup(name, v) ? std::string(v.GetString()) : std::string("(none)");
  };
  EXPECT_EQ(token("TOKEQ"), "same");
  EXPECT_EQ(token("TOKLT"), "above");
  EXPECT_EQ(token("TOKLT2"), "notabove");
  EXPECT_EQ(token("TOKSKIP"), "(none)");
}

}  // namespace
}  // namespace vortan::testing
