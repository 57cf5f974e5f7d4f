// Running a conversation: the reply passes, executing replies, scripted and peer replies, continuing, waiting and ending.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "area/ViewportSeam.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/ActionNetMessages.h"
#include "net/MultiplayerSession.h"
#include "support/LogCapture.h"
#include "ui/MenuDraw.h"

using namespace vortan::testing;

namespace {

struct ReplyCase {
  const char* dialog;
  int16_t linkIndex;
  std::vector<uint8_t> numbers;  // m_nReplyNumber of each transition
  std::vector<int32_t> links;    // m_bIsLink of each transition
  std::vector<std::string> choices;
};

}  // namespace

// The three passes: a continue link hides the numbered replies (the last
// link wins); an end link numbers as a reply and becomes the button; a
// first-pass reply is listed twice; nothing available shows the no-replies
// line.
TEST_F(DialogTest, ReplyButtonPasses) {
  const ReplyCase cases[] = {
      {"FLOWLNK", 2, {0xFF, 0xFF, 0xFF}, {0, 1, 1}, {":1", ":2"}},
      {"FLOWEND", 1, {1, 0xFF, 3}, {0, 1, 0}, {"1:0", "END:1", "3:2"}},
      {"FLOWP1", -1, {1, 2, 0xFF}, {0, 0, 0}, {"1:1", "1:0", "2:1"}},
      {"FLOWNONE", -2, {0xFF}, {1}, {"NO VALID REPLIES OR LINKS:-2"}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    Open(c.dialog);
    ASSERT_NE(session.CurrentState(), nullptr);
    const CDialogState& state = *session.CurrentState();
    EXPECT_EQ(session.m_nLinkIndex, c.linkIndex);
    ASSERT_EQ(state.GetSize(), int32_t(c.numbers.size()));
    for (int32_t i = 0; i < state.GetSize(); ++i) {
      EXPECT_EQ(state.GetAt(i)->m_nReplyNumber, c.numbers[size_t(i)]) << i;
      EXPECT_EQ(state.GetAt(i)->m_bIsLink, c.links[size_t(i)]) << i;
    }
    // The end button is labelled with the engine's end string.
    std::vector<std::string> expected = c.choices;
    for (std::string& e : expected)
      if (e.rfind("END", 0) == 0) e = std::string(GetStrrefText(0xF00016).GetString()) + e.substr(3);
    EXPECT_EQ(Choices(), expected);
    EXPECT_EQ(state.m_bHasLink, c.linkIndex != -1 ? 1 : 0);
    session.Reset();
  }
}

TEST_F(DialogTest, StartsAtTheFirstHoldingStateInStartOrder) {
  session.SetDialog(CResRef("FLOWSTA"), talker->m_id, owner->m_id, 0);
  ASSERT_TRUE(session.StartAtFirstState(owner));
  const auto go = Posted<CNetMessageDialogGoToState>();
  ASSERT_EQ(go.size(), 1u);
  EXPECT_EQ(go[0]->m_nState, 1u);
  EXPECT_EQ(go[0]->m_flag, 1);
  EXPECT_EQ(go[0]->m_targetId, owner->m_id);
  // A dialog whose every start condition fails does not open.
  CDialogSession other;
  other.SetDialog(CResRef("DLGREAD"), talker->m_id, owner->m_id, 0);
  other.m_startOrder.erase(other.m_startOrder.begin() + 1, other.m_startOrder.begin() + 3);  // the True() states
  EXPECT_FALSE(other.StartAtFirstState(owner));
}

// Flag 0x200: the leading instant actions go to the owner's head in reverse
// order and run at once (a2, a1, then the opening 86); the rest travels as
// one response. The journal entry is kind 2; the reply ends the dialog.
TEST_F(DialogTest, InstantRepliesRunFirstAndTheRestIsQueued) {
  Open("FLOWINS");
  w->queue.pending.clear();
  ASSERT_TRUE(session.ChooseReply(0));
  session.ExecuteDialogResponse();
  EXPECT_EQ(owner->ran, (std::vector<uint16_t>{202, 201, 86}));
  const auto queued = Posted<CNetMessageQueueResponse>();
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued[0]->m_response.m_actions.size(), 2u);
  EXPECT_EQ(queued[0]->m_response.m_actions[0]->m_id, 203);
  EXPECT_EQ(queued[0]->m_response.m_actions[1]->m_id, 86);
  EXPECT_EQ(queued[0]->m_response.m_actions[1]->m_number1, 1);
  EXPECT_TRUE(Posted<CNetMessageClearActionQueue>().empty());
  ASSERT_EQ(Posted<CNetMessageSetActionHold>().size(), 1u);
  EXPECT_EQ(Posted<CNetMessageSetActionHold>()[0]->m_nValue, 75);
  EXPECT_EQ(Posted<CNetMessageClearDialogRequest>().size(), 1u);
  EXPECT_TRUE(JournalHas(31, 2));
  EXPECT_EQ(screen.m_nDialogsEnded, 1);
  EXPECT_EQ(vortan::RunningDialogSession(), nullptr);
  EXPECT_EQ(Posted<CNetMessageSetDialogMark>().size(), 2u);  // owner and talker leave the dialog

  // Flag 0x400 without 0x200: the queue is cleared, then the whole
  // bracketed response is queued in order.
  Open("FLOWINS");
  w->queue.pending.clear();
  owner->ran.clear();
  ASSERT_TRUE(session.ChooseReply(1));
  session.ExecuteDialogResponse();
  EXPECT_TRUE(owner->ran.empty());
  ASSERT_EQ(w->queue.pending.size() >= 2, true);
  EXPECT_NE(dynamic_cast<const CNetMessageClearActionQueue*>(w->queue.pending[0].get()), nullptr);
  const auto whole = Posted<CNetMessageQueueResponse>();
  ASSERT_EQ(whole.size(), 1u);
  std::vector<uint16_t> ids;
  for (const CScriptAction* a : whole[0]->m_response.m_actions) ids.push_back(a->m_id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{86, 201, 202, 203, 86}));
}

TEST_F(DialogTest, LeavingEndsWithoutActions) {
  Open("FLOWINS");
  w->queue.pending.clear();
  ASSERT_TRUE(session.ChooseReply(-2));
  session.ExecuteDialogResponse();
  EXPECT_TRUE(owner->ran.empty());
  EXPECT_TRUE(Posted<CNetMessageQueueResponse>().empty());
  const auto chosen = Posted<CNetMessageDialogReplyChosen>();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->m_nReply, -2);
  EXPECT_EQ(screen.m_nDialogsEnded, 1);
  const size_t lines = screen.m_lines.size();
  w->queue.Flush();
  EXPECT_EQ(screen.m_lines.size(), lines) << "no reply line for -2";
}

// The chosen reply's line, where the reply-chosen message runs, tells the
// message box and the world screen whether another machine chose it.
TEST_F(DialogTest, TheChosenReplyLineSaysWhetherItWasChosenElsewhere) {
  for (int32_t here : {1, 0}) {
    SCOPED_TRACE(here);
    Open("FLOWCNT");  // reply 0 has text and goes on to state 1
    screen.chosenFlags.clear();
    screen.m_nReplyShownFromElsewhere = 7;
    ASSERT_TRUE(session.ChooseReply(0));
    session.ExecuteDialogResponse();
    session.m_bTalkerControlledHere = here;
    w->queue.Flush();
    EXPECT_EQ(screen.chosenFlags, std::vector<int32_t>{here ? 0 : 1});
    EXPECT_EQ(screen.m_nReplyShownFromElsewhere, here ? 0 : 1);
    session.m_bTalkerControlledHere = 1;
  }
}

// Reply indices from the screen, a peer or the scripted table are taken
// only within the state's transitions (besides -1 and -2).
TEST_F(DialogTest, RepliesOutsideTheStateAreIgnored) {
  Open("FLOWEND");
  for (int32_t bad : {3, 4, -3, 1000}) EXPECT_FALSE(session.ChooseReply(bad)) << bad;
  EXPECT_EQ(session.m_nChosenReply, -1);
  session.m_nChosenReply = 7;  // a stale value set directly
  session.ExecuteDialogResponse();
  EXPECT_TRUE(Posted<CNetMessageQueueResponse>().empty());
  EXPECT_EQ(screen.m_nDialogsEnded, 1);

  // Developer Mode's table: read only while the mode is on; an entry past
  // the transitions (or past any number's range) is skipped, the index
  // still advances; the next one picks reply 2 (one-based 3).
  Open("FLOWEND");
  RunLua("debugResponseTable = {9, 1e300, 3}; debugResponseIndex = 1");
  lua_State* L = vortan::LuaState();
  auto index = [L] {
    lua_getglobal(L, "debugResponseIndex");
    const lua_Integer i = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return i;
  };
  session.ExecuteDialogResponse();
  EXPECT_EQ(index(), 1) << "Developer Mode off: the table is not read";
  w->game.m_options.m_bDeveloperMode = 1;
  session.ExecuteDialogResponse();
  session.ExecuteDialogResponse();
  EXPECT_EQ(session.m_nChosenReply, -1);
  EXPECT_TRUE(session.m_bStateShown);
  session.ExecuteDialogResponse();
  EXPECT_EQ(Posted<CNetMessageDialogReplyChosen>().back()->m_nReply, 2);
  EXPECT_EQ(index(), 4);
}

// A next state past the dialog's last (or below 0) shows nothing and says
// so, naming the dialog.
TEST_F(DialogTest, AStateOutsideTheDialogIsRefusedWithALine) {
  Open("FLOWEND");
  for (int32_t bad : {99, -1, 1 << 30}) {
    LogCapture log;
    EXPECT_FALSE(session.GoToState(bad, owner, 0, 0, 0)) << bad;
    EXPECT_TRUE(log.Has("Dialog FLOWEND: state " + std::to_string(bad) + " refused, the dialog has")) << log.All();
    EXPECT_EQ(session.m_nCurrentState, 0);
  }
}

TEST_F(DialogTest, ContinuationIntoTheSameDialogKeepsTheOwner) {
  Open("FLOWCNT");
  w->queue.pending.clear();
  ASSERT_TRUE(session.ChooseReply(0));
  session.ExecuteDialogResponse();
  EXPECT_EQ(session.m_ownerId, owner->m_id);
  const auto cont = Posted<CNetMessageDialogContinue>();
  ASSERT_EQ(cont.size(), 1u);
  EXPECT_STREQ(cont[0]->m_dialog, "FLOWCNT");
  EXPECT_EQ(cont[0]->m_targetId, talker->m_id);
  EXPECT_EQ(cont[0]->m_nSecond, owner->m_id);
  EXPECT_TRUE(Posted<CNetMessageStopInPlace>().empty());
  w->queue.Flush();
  EXPECT_EQ(session.m_nCurrentState, 1);
  EXPECT_TRUE(session.m_bStateShown);
  EXPECT_EQ(screen.m_nDialogsEnded, 0);
}

TEST_F(DialogTest, ContinuationToAnotherOwnerAndToNobody) {
  TalkingCreature* other = Make(300, 100, 128);
  other->m_dialogResRef = "FLOWEND";
  Open("FLOWCNT");
  ASSERT_TRUE(session.ContinueWith(CResRef("FLOWEND"), owner));
  EXPECT_EQ(session.m_ownerId, other->m_id);
  EXPECT_EQ(Posted<CNetMessageStopInPlace>().size(), 1u);
  EXPECT_EQ(screen.m_dialogParticipants, std::vector<int32_t>{owner->m_id});
  EXPECT_FALSE(session.ContinueWith(CResRef("NOBODY"), other));
}

TEST_F(DialogTest, WaitingInDialogModeEndsOnTheSeventhFrame) {
  session.SetDialog(CResRef("FLOWEND"), talker->m_id, owner->m_id, 0);
  vortan::SetRunningDialogSession(&session);
  w->game.m_nInteractionMode = 1282;
  for (int frame = 1; frame <= 6; ++frame) {
    session.ExecuteDialogResponse();
    EXPECT_EQ(screen.m_nDialogsEnded, 0) << frame;
  }
  session.ExecuteDialogResponse();
  EXPECT_EQ(screen.m_nDialogsEnded, 1);
  EXPECT_EQ(session.m_nWaitCountdown, 6);
}

TEST_F(DialogTest, OwnerGoneEndsTalkerGoneReturns) {
  Open("FLOWEND");
  ASSERT_TRUE(session.ChooseReply(0));
  CObjectRegistry::Remove(talker->m_id);
  session.ExecuteDialogResponse();
  EXPECT_EQ(screen.m_nDialogsEnded, 0);
  EXPECT_TRUE(Posted<CNetMessageDialogReplyChosen>().empty());
  int32_t id = -1;
  CObjectRegistry::Add(id, talker);
  talker->m_id = id;
  session.m_talkerId = id;

  Open("FLOWEND");
  CObjectRegistry::Remove(owner->m_id);
  session.ExecuteDialogResponse();
  EXPECT_EQ(screen.m_nDialogsEnded, 1);
  CObjectRegistry::Add(id, owner);
  owner->m_id = id;
}

// The conversation break reads the running session as the world screen's
// current dialog: flags 0x1 turn a provoked speaker hostile.
TEST_F(DialogTest, BreakReadsTheRunningSession) {
  Open("FLOWEND");
  session.m_dwFlags = 0x1;
  const vortan::WorldDialogSession* current = vortan::WorldMessages().CurrentDialog();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->speakerId, owner->m_id);
  owner->InterruptConversation(0);
  EXPECT_EQ(owner->m_liveTypeAI.m_EnemyAlly, 255);
  vortan::SetRunningDialogSession(nullptr);
  EXPECT_EQ(vortan::WorldMessages().CurrentDialog(), nullptr);
}

namespace {

// The areas get their viewports, so a state on display moves the view.
class DialogViewTest : public DialogTest {
 protected:
  void SetUp() override {
    vortan::InstallAreaViewports();
    DialogTest::SetUp();
    area = w->b.area.get();
    area->m_nSlot = 0;
    area->m_nAreaWidth = area->m_nAreaHeight = 4000;
    view = vortan::AreaMeridian(area);
    ASSERT_NE(view, nullptr);
    view->m_nAreaWidth = view->m_nAreaHeight = 4000;
    view->m_viewportRect = CRect(0, 0, 640, 480);
    owner->m_pos = CPoint(2000, 1500);
  }
  void TearDown() override {
    CMeridian::MessageScreenShown() = 0;
    CMeridian::MessageScreenEnd() = 0xFFFFFFFFu;
    w->game.m_gameAreas[1] = nullptr;
    w->game.SetVisibleAreaIndex(0);
    DialogTest::TearDown();
    other.reset();
    SetAreaViewportFactory(nullptr);
    vortan::ui::SetWorldViewport(nullptr);
  }
  CGameArea* area = nullptr;
  CMeridian* view = nullptr;
  std::unique_ptr<CGameArea> other;
};

}  // namespace

// A state on display brings its speaker into view: its area becomes the
// visible one, the view scrolls at -4 towards centring the speaker, or jumps
// (speed 0) when the speaker is out of view and more than 700 pixels from
// the view's corner; in a session an area switch or a jump shows 0xF00000
// on the viewport for a second.
TEST_F(DialogViewTest, AStateOnDisplayBringsTheSpeakerIntoView) {
  other = std::make_unique<CGameArea>(1);
  other->m_nSlot = 1;
  w->game.m_gameAreas[1] = other.get();
  CMultiplayerSession mp;
  struct Case {
    const char* what;
    CPoint viewAt;
    bool session, elsewhere, worldScreen;
    int16_t speed;  // 1: no scroll
    bool overlay;
  } cases[] = {
      {"in view", {1700, 1300}, false, false, true, -4, false},
      {"out of view, 700 px", {980, 1260}, false, false, true, -4, false},
      {"out of view, past 700 px", {979, 1260}, false, false, true, 0, false},
      {"far in a session", {0, 0}, true, false, true, 0, true},
      {"near in a session", {1700, 1300}, true, false, true, -4, false},
      {"other area shown, in a session", {1700, 1300}, true, true, true, -4, true},
      {"other area shown, alone", {1700, 1300}, false, true, true, -4, false},
      {"another screen active", {0, 0}, false, false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mp.m_bSessionActive = c.session ? 1 : 0;
    services.session = c.session ? &mp : nullptr;
    SetGameServicesForTest(&services);
    w->game.SetVisibleAreaIndex(c.elsewhere ? 1 : 0);
    area->m_ownScreens.m_bWorldScreenActive = c.worldScreen;
    view->SetViewPosition(c.viewAt.x, c.viewAt.y, false);
    view->m_autoScrollTarget = CPoint(-1, -1);
    view->m_nAutoScrollSpeed = 1;
    CMeridian::MessageScreenShown() = 0;
    view->m_nMessageText = -1;
    Open("FLOWEND");
    EXPECT_EQ(w->game.GetVisibleArea(), area);
    if (c.speed == 1) {
      EXPECT_EQ(view->m_autoScrollTarget, CPoint(-1, -1));
    } else {
      EXPECT_EQ(view->m_autoScrollTarget, CPoint(2000 - 320, 1500 - 240));
      EXPECT_EQ(view->m_nAutoScrollSpeed, c.speed);
    }
    EXPECT_EQ(CMeridian::MessageScreenShown(), c.overlay ? 1 : 0);
    EXPECT_EQ(view->m_nMessageText, c.overlay ? 0xF00000 : -1);
    session.Reset();
    vortan::SetRunningDialogSession(nullptr);
  }
  area->m_ownScreens.m_bWorldScreenActive = true;
  services.session = nullptr;
  SetGameServicesForTest(&services);
}
