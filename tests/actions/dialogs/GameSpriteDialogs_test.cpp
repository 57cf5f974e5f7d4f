// The creature's dialog actions: which dialog starts, the answers of the other machine, the counts and the talked-to triggers.
#include <gtest/gtest.h>

#include "actions/ActionMessages.h"
#include "ai/dialog/DialogFixture.h"
#include "net/AreaObjectMessages.h"

using namespace vortan::testing;

namespace {

class DialogActions : public DialogTest {
 protected:
  uint16_t Run(TalkingCreature* speaker, uint16_t id, TalkingCreature* listener, const char* name = "") {
    speaker->m_curAction = CScriptAction(id, CPoint(0, 0), 0, 0);
    speaker->m_curAction.m_string1 = name;
    switch (id) {
      case 8: case 265: return speaker->StartConversation(listener);
      case 139: return speaker->TalkTo(listener);
      case 168: return speaker->InteractWith(listener);
      default: return speaker->StartDialogAction(listener);
    }
  }
  int Counted(int32_t id) const {
    int n = 0;
    for (const auto* m : Posted<CNetMessageSetDialogCounter>()) n += m->m_target == id;
    return n;
  }
  int Triggers() const {
    int n = 0;
    for (const auto* m : Posted<CNetMessageAddTrigger>()) n += m->m_trigger == 0x0007;
    return n;
  }
  // Ends the dialog in progress as the world screen would.
  void End() {
    if (CDialogSession* s = vortan::RunningDialogSession()) vortan::EndRunningDialog(*s);
    w->queue.Flush();
  }
};

}  // namespace

TEST_F(DialogActions, StartDialogTakesTheNamedDialogAndCountsTheOtherSide) {
  ASSERT_EQ(Run(owner, 137, talker, "FLOWEND"), 0xFFFF);
  EXPECT_STREQ(owner->m_dialogResRef, "FLOWEND");
  CDialogSession* running = vortan::RunningDialogSession();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->m_ownerId, owner->m_id);
  EXPECT_EQ(running->m_talkerId, talker->m_id);
  EXPECT_EQ(Counted(owner->m_id), 1);
  EXPECT_EQ(Counted(talker->m_id), 0) << "a player character's counter stays";
  EXPECT_EQ(Triggers(), 2);
  EXPECT_EQ(Posted<CNetMessageCancelTalkAction>().size(), 1u);
  EXPECT_EQ(owner->m_recordedObject19.m_Instance, talker->m_liveTypeAI.m_Instance);
  End();

  // 266 skips the free-to-talk wait, also in dialog mode 386.
  w->game.m_nInteractionMode = 386;
  EXPECT_EQ(Run(owner, 266, talker, "FLOWEND"), 0xFFFF);
  End();
  w->game.m_nInteractionMode = -1;

  // 198 takes the speaker's own dialog, here none: the world screen is
  // asked and opens nothing.
  owner->m_dialogResRef = "";
  const int32_t asked = screen.m_nDialogsStarted;
  EXPECT_EQ(Run(owner, 198, talker), 0xFFFE);
  EXPECT_EQ(screen.m_nDialogsStarted, asked + 1);
  EXPECT_EQ(vortan::RunningDialogSession(), nullptr);
}

// The other machine's answer: waiting, confirmed (no second start) and
// refused.
TEST_F(DialogActions, AnswersOfTheListenersMachine) {
  struct Case {
    int32_t state;
    uint16_t status;
    int started;
  } cases[] = {{1, 0, 0}, {2, 0xFFFF, 0}, {3, 0xFFFE, 0}, {0, 0xFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    owner->m_nDialogStartState = c.state;
    const int32_t before = screen.m_nDialogsStarted;
    EXPECT_EQ(Run(owner, 137, talker, "FLOWEND"), c.status);
    EXPECT_EQ(screen.m_nDialogsStarted - before, c.started);
    End();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The interaction request names 2 "accepted" and 3 "refused" too.
    owner->m_interactionDialogResRef = "FLOWEND";
    owner->m_nInteractionRequest = c.state;
    const int32_t before = screen.m_nDialogsStarted;
    EXPECT_EQ(Run(owner, 168, talker), c.status);
    EXPECT_EQ(screen.m_nDialogsStarted - before, c.started);
    End();
  }
}

TEST_F(DialogActions, PlayerCharactersCountNothingAndAbsentListenersFail) {
  TalkingCreature* second = Make(120, 100, 2);
  second->m_dialogResRef = "FLOWEND";
  ASSERT_EQ(Run(second, 137, talker, "FLOWEND"), 0xFFFF);
  EXPECT_TRUE(Posted<CNetMessageSetDialogCounter>().empty());
  End();
  talker->m_bActive = 0;
  for (uint16_t id : {137, 8, 139, 168}) EXPECT_EQ(Run(owner, id, talker, "FLOWEND"), 0xFFFE) << id;
  EXPECT_EQ(Run(owner, 137, nullptr, "FLOWEND"), 0xFFFE);
}

// A creature without a dialog, with flag 0x800 and outside the party,
// speaks the default dialog and keeps the joined one; two talks raise each
// counter twice.
TEST_F(DialogActions, DefaultDialogAndCountsOfTwoConversations) {
  RegisterResource("MULTIJ", 1011, GeneratedFixture("dlg", "FLOWEND.dlg"));
  owner->m_dialogResRef = "";
  owner->m_dwFlags |= 0x800;
  talker->m_liveTypeAI.m_EnemyAlly = 128;
  talker->m_nActionRunCount = 1;
  owner->m_nActionRunCount = 1;
  ASSERT_EQ(Run(owner, 265, talker), 0xFFFF);
  EXPECT_STREQ(owner->m_dialogResRef, "MULTIJ");
  End();
  ASSERT_EQ(Run(owner, 265, talker), 0xFFFF);
  End();
  EXPECT_EQ(owner->m_nTimesTalkedTo, 2u);
  EXPECT_EQ(talker->m_nTimesTalkedTo, 2u);
}

TEST_F(DialogActions, TalkToStartsThePartnersDialog) {
  owner->m_dialogResRef = "FLOWEND";
  ASSERT_EQ(Run(talker, 139, owner), 0xFFFF);
  CDialogSession* running = vortan::RunningDialogSession();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->m_ownerId, owner->m_id);
  EXPECT_EQ(Triggers(), 2);
  End();
  // A partner acting out a morale failure cannot be talked to.
  owner->m_bMoraleBreak = 1;
  EXPECT_EQ(Run(talker, 139, owner), 0xFFFE);
}
