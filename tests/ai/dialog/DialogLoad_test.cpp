// Loading DLG images: read back state by state, the start order, the two header forms, bounds refusals, deferred texts and the store's rumours.
#include <gtest/gtest.h>

#include "ai/DialogFile.h"
#include "DialogFixture.h"

using namespace vortan::testing;

namespace {

Bytes Dlg(const char* name) { return GeneratedFixture("dlg", std::string(name) + ".dlg"); }

}  // namespace

TEST_F(DialogTest, ReadsBackStateByState) {
  session.SetDialog(CResRef("dlgread"), talker->m_id, owner->m_id, 0);
  EXPECT_TRUE(session.m_resRef == CResRef("DLGREAD"));
  EXPECT_EQ(session.m_dwFlags, 5u);
  ASSERT_EQ(session.m_states.size(), 4u);
  const uint32_t texts[] = {10, 11, 12, 13};
  const int32_t counts[] = {2, 1, 0, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(session.m_states[i]->m_strText, texts[i]);
    EXPECT_EQ(session.m_states[i]->GetSize(), counts[i]);
    EXPECT_EQ(session.m_states[i]->m_nIndex, int32_t(i));
  }
  const CDialogTransition& t0 = *session.m_states[0]->GetAt(0);
  EXPECT_EQ(t0.m_strText, 20u);
  EXPECT_EQ(t0.m_strJournal, 0xFFFFFFFFu);  // no 0x010
  EXPECT_STREQ(t0.m_conditionText, "True()\n");
  EXPECT_STREQ(t0.m_actionText, "A1()\n");
  EXPECT_TRUE(t0.m_bConditionPending && t0.m_bActionsPending);
  const CDialogTransition& t1 = *session.m_states[0]->GetAt(1);
  EXPECT_STREQ(t1.m_conditionText, "False()\n");  // index -1
  EXPECT_STREQ(t1.m_actionText, "\n");
  const CDialogTransition& t2 = *session.m_states[1]->GetAt(0);
  EXPECT_EQ(t2.m_strJournal, 30u);
  EXPECT_TRUE(t2.m_nextDialog == CResRef("DLGB"));
  EXPECT_EQ(t2.m_nNextState, 1);
  EXPECT_EQ(session.m_states[3]->GetAt(0)->m_strText, 0xFFFFFFFFu);  // no 0x001
  EXPECT_EQ(session.m_states[3]->GetAt(1)->m_nReplyNumber, 0xFF);

  // Start order by condition index 3, -1, 0, 3: the 0, both 3s in file
  // order, the state without a condition last.
  ASSERT_EQ(session.m_startOrder.size(), 4u);
  const int32_t order[] = {2, 0, 3, 1};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(session.m_startOrder[i]->m_nIndex, order[i]) << i;

  // A blank condition is False(); a leading blank is trimmed; -1 is False().
  vortan::ScriptList<CScriptTrigger> none;
  EXPECT_FALSE(session.m_states[2]->m_startCondition.Evaluate(none, owner));
  EXPECT_TRUE(session.m_states[0]->m_startCondition.Evaluate(none, owner));
  EXPECT_FALSE(session.m_states[1]->m_startCondition.Evaluate(none, owner));

  // The same name again only changes the participants.
  CDialogState* kept = session.m_states[0].get();
  session.SetDialog(CResRef("DLGREAD"), owner->m_id, talker->m_id, 0);
  EXPECT_EQ(session.m_states[0].get(), kept);
  EXPECT_TRUE(kept->GetAt(0)->m_bConditionPending);
  EXPECT_EQ(session.m_talkerId, owner->m_id);
  EXPECT_EQ(session.m_ownerId, talker->m_id);
}

TEST_F(DialogTest, HeaderFormsAndEmptyImages) {
  session.SetDialog(CResRef("DLGREAD"), talker->m_id, owner->m_id, 0);
  const Bytes head = Dlg("DLGHEAD");
  ASSERT_EQ(head.size(), 52u);
  session.Load(head.data(), 0, talker->m_id, owner->m_id, nullptr, 1);
  EXPECT_EQ(session.m_states.size(), 4u) << "a 0-byte size keeps the old dialog";
  session.Load(head.data(), 52, talker->m_id, owner->m_id, nullptr, 1);
  EXPECT_TRUE(session.m_states.empty());

  // The 48-byte form: the state table at 48 holds the word Load takes as
  // flags; the flags reader answers 0 for it.
  const Bytes old = Dlg("DLGOLD");
  session.Load(old.data(), uint32_t(old.size()), talker->m_id, owner->m_id, nullptr, 1);
  EXPECT_EQ(session.m_dwFlags, 7u);
  EXPECT_EQ(session.m_states.size(), 1u);
  const CResRef oldName("DLGOLD"), headName("DLGHEAD"), readName("DLGREAD"), missing("NOSUCH");
  EXPECT_EQ(GetDialogFlags(&oldName), 0u);
  EXPECT_EQ(GetDialogFlags(&headName), 3u);
  EXPECT_EQ(GetDialogFlags(&readName), 5u);
  EXPECT_EQ(GetDialogFlags(&missing), 0u);
  EXPECT_EQ(GetDialogFlagsOfImage(head.data(), 51), 0u);

  // A missing dialog resets the session and clears its flags.
  session.SetDialog(missing, talker->m_id, owner->m_id, 0);
  EXPECT_TRUE(session.m_states.empty());
  EXPECT_EQ(session.m_dwFlags, 0u);
}

TEST_F(DialogTest, TalkerNotLiveBuildsNoStates) {
  const Bytes read = Dlg("DLGREAD");
  const CResRef name("DLGREAD");
  session.Load(read.data(), uint32_t(read.size()), 0x7FFF0000, owner->m_id, &name, 1);
  EXPECT_TRUE(session.m_states.empty());
  EXPECT_EQ(session.m_dwFlags, 5u);
}

// Every cut of a valid image and every flipped header byte gives the whole
// dialog or none, never part of it.
TEST_F(DialogTest, TruncationAndHeaderFlipsGiveAllOrNothing) {
  const Bytes read = Dlg("DLGREAD");
  const CResRef name("DLGREAD");
  for (size_t n = 1; n < read.size(); ++n) {
    CDialogSession s;
    s.Load(read.data(), uint32_t(n), talker->m_id, owner->m_id, &name, 1);
    EXPECT_TRUE(s.m_states.empty()) << n;
    if (n < 52) {
      EXPECT_EQ(GetDialogFlagsOfImage(read.data(), uint32_t(n)), 0u) << n;
    }
  }
  for (size_t at = 8; at < 52; ++at) {
    for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
      Bytes flipped = read;
      flipped[at] ^= bit;
      CDialogSession s;
      s.Load(flipped.data(), uint32_t(flipped.size()), talker->m_id, owner->m_id, &name, 1);
      EXPECT_TRUE(s.m_states.empty() || s.m_states.size() == 4u) << at;
    }
  }
  // A state naming transitions past the table is refused whole, even
  // though every table fits.
  Bytes bad = read;
  bad[52 + 16 + 8] = 9;  // state 1: 9 transitions from index 2 of 5
  vortan::DlgImage image;
  std::string field;
  EXPECT_FALSE(vortan::ReadDlgImage(bad, image, field));
  EXPECT_EQ(field, "state transitions");
  CDialogSession s;
  s.Load(bad.data(), uint32_t(bad.size()), talker->m_id, owner->m_id, &name, 1);
  EXPECT_TRUE(s.m_states.empty());
  EXPECT_EQ(s.m_dwFlags, 0u);
}

TEST_F(DialogTest, EagerAndDeferredCompiling) {
  const Bytes read = Dlg("DLGREAD");
  const CResRef name("DLGREAD");
  session.Load(read.data(), uint32_t(read.size()), talker->m_id, owner->m_id, &name, 0);
  CDialogTransition& t = *session.m_states[1]->GetAt(0);
  EXPECT_FALSE(session.m_states[0]->GetAt(0)->m_bConditionPending);
  EXPECT_EQ(session.m_states[0]->GetAt(0)->m_response.m_actions.size(), 1u);
  EXPECT_EQ(session.m_states[3]->GetAt(0)->m_response.m_actions.size(), 2u);
  EXPECT_TRUE(t.IsAvailable(owner));  // no condition flag

  session.Reset();
  session.SetDialog(name, talker->m_id, owner->m_id, 0);
  CDialogTransition& deferred = *session.m_states[0]->GetAt(0);
  EXPECT_TRUE(deferred.IsAvailable(owner));
  EXPECT_FALSE(deferred.m_bConditionPending);
  EXPECT_EQ(deferred.m_condition.m_triggers.size(), 1u);
  EXPECT_TRUE(deferred.IsAvailable(owner));
  EXPECT_EQ(deferred.m_condition.m_triggers.size(), 1u) << "compiled once";
  EXPECT_FALSE(session.m_states[0]->GetAt(1)->IsAvailable(owner));
}

TEST_F(DialogTest, CompileErrorsShowOnlyInDebugMode) {
  // Action text "A3()" is known; an unknown trigger reports its error line.
  CDialogTransition t;
  t.m_dwFlags = 0x002;
  t.m_conditionText = "NoSuchTrigger()\n";
  t.IsAvailable(owner);
  EXPECT_TRUE(screen.m_lines.empty());
  w->game.m_options.m_bDebugMode = 1;
  CDialogTransition u;
  u.m_dwFlags = 0x002;
  u.m_conditionText = "NoSuchTrigger()\n";
  u.IsAvailable(owner);
  ASSERT_EQ(screen.m_lines.size(), 1u);
  EXPECT_EQ(screen.m_lines[0].rfind("Reply Condition Errors:: ", 0), 0u) << screen.m_lines[0];
}

TEST_F(DialogTest, StoreRumoursCycleByIndex) {
  const CResRef name("RUMOURS");
  int32_t index = 5;
  vortan::TalkEntry line;
  ASSERT_TRUE(StartStoreDialog(&session, &name, owner, &index, &line));
  EXPECT_EQ(index, 3);
  EXPECT_STREQ(line.text, "Line 43");  // candidates 40, 42, 43: the third
  EXPECT_TRUE(JournalHas(45, 4));
  index = 0;
  ASSERT_TRUE(StartStoreDialog(&session, &name, owner, &index, &line));
  EXPECT_STREQ(line.text, "Line 40");
  EXPECT_EQ(index, 1);
  const CResRef missing("NOSUCH");  // no candidate
  EXPECT_FALSE(StartStoreDialog(&session, &missing, owner, &index, &line));
  EXPECT_EQ(index, 1);
}
