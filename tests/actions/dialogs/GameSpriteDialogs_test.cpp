// The creature's dialog actions: which dialog starts, the answers of the other machine, the counts and the talked-to triggers.
#include <gtest/gtest.h>

#include "actions/ActionMessages.h"
#include "creature/CreatureMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageDisplayText.h"
#include "ai/dialog/DialogFixture.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionRequests.h"
#include "net/messages/SessionPlayers.h"
#include "game/MerGame.h"

#include <string>
#include <vector>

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
  std::string Token(const char* name) {
    CString value;
    return talk.m_tokens.Lookup(name, value) ? std::string(value.GetString()) : "(none)";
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

// Speaking gives the speaker away: it stops, its invisibility and its
// protection of statistic 63 end (opcodes 136 and 160, handed over as
// effects); a partner with nothing to say shows the engine's line under its
// name; a frenzied speaker does not talk to a partner in state 0x2.
TEST_F(DialogActions, TalkToRevealsTheSpeakerAndNamesAPartnerWithNothingToSay) {
  std::vector<uint32_t> engine(0x68, 0xFFFFFFFFu);
  engine[0x41] = 49;
  engine[0x67] = 48;
  talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
  owner->m_dialogResRef = "FLOWEND";
  // A partner walking off the area (108, 176), now or as its last action,
  // cannot be talked to: feedback 67 (a party member's line, the partner's
  // name as TARGET), and its waiting requests go.
  w->game.m_portraitOrder[0] = talker->m_id;
  w->game.m_nPartySize = 1;
  owner->m_baseStats.SetU32(CCreatureFileHeader::kLongName, 45);
  for (uint16_t leaving : {108, 176}) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(std::to_string(leaving) + (last ? " last" : " current"));
      owner->m_curAction = CScriptAction(last ? 0 : leaving, CPoint(0, 0), 0, 0);
      owner->m_nLastActionId = last ? leaving : 0;
      owner->m_nDialogRequestCount = 2;
      w->queue.pending.clear();
      talker->m_curAction = CScriptAction(139, CPoint(0, 0), 0, 0);
      EXPECT_EQ(talker->TalkTo(owner), 0xFFFE);
      const auto shown = Posted<CNetMessageDisplayText>();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0]->m_text, "Line 48");
      EXPECT_EQ(Token("TARGET"), "Line 45");
      EXPECT_EQ(owner->m_nDialogRequestCount, 0);
      EXPECT_EQ(vortan::RunningDialogSession(), nullptr);
    }
  }
  owner->m_curAction = CScriptAction(0, CPoint(0, 0), 0, 0);
  owner->m_nLastActionId = 0;
  // Its leaving flag alone (the walk out already under way) refuses as well.
  owner->m_bLeavingArea = 1;
  owner->m_nDialogRequestCount = 2;
  talker->m_curAction = CScriptAction(139, CPoint(0, 0), 0, 0);
  EXPECT_EQ(talker->TalkTo(owner), 0xFFFE);
  EXPECT_EQ(owner->m_nDialogRequestCount, 0);
  owner->m_bLeavingArea = 0;
  w->game.m_portraitOrder[0] = -1;
  w->game.m_nPartySize = 0;
  talker->m_derivedStats.m_nState |= 0x10;
  talker->m_derivedStats.SetStat(63, 1);
  ASSERT_EQ(Run(talker, 139, owner), 0xFFFF);
  std::vector<uint32_t> opcodes;
  for (const auto* m : Posted<CNetMessageAddEffect>()) {
    EXPECT_EQ(m->m_target, talker->m_id);
    EXPECT_EQ(m->m_pEffect->m_timing, 1u);
    opcodes.push_back(m->m_pEffect->m_opcode);
  }
  EXPECT_EQ(opcodes, (std::vector<uint32_t>{136, 160}));
  int stops = 0;
  for (const auto* m : Posted<CNetMessageSpriteStopWalk>()) stops += m->m_targetId == talker->m_id;
  EXPECT_EQ(stops, 1);
  End();

  owner->m_dialogResRef = "";
  screen.m_lines.clear();
  EXPECT_EQ(Run(talker, 139, owner), 0xFFFE);
  EXPECT_EQ(screen.m_lines, (std::vector<std::string>{"Line 45: Line 49"}));

  owner->m_dialogResRef = "FLOWEND";
  owner->m_derivedStats.m_nState |= 0x2;
  talker->m_bFrenzyFlag = 1;
  EXPECT_EQ(Run(talker, 139, owner), 0xFFFE);
  talker->m_bFrenzyFlag = 0;
  EXPECT_EQ(Run(talker, 139, owner), 0xFFFF);
  End();
}

// A speaker in live state 0x2000 starts a dialog only while its derived
// statistics allow talking.
TEST_F(DialogActions, TheTalkAllowedFieldLetsAQuietSpeakerTalk) {
  owner->m_derivedStats.m_nState |= 0x2000;
  EXPECT_EQ(Run(owner, 137, talker, "FLOWEND"), 0xFFFE);
  EXPECT_EQ(vortan::RunningDialogSession(), nullptr);
  owner->m_derivedStats.m_bTalkAllowed = 1;
  EXPECT_EQ(Run(owner, 137, talker, "FLOWEND"), 0xFFFF);
  EXPECT_EQ(Counted(owner->m_id), 0) << "a quiet speaker counts nothing";
  End();
}

namespace {

// The other machine of a session: its session and its lock handler, which
// runs under its own services. A process has one game object, so the two
// share it: only the host reads and writes the lock it keeps there.
struct OtherMachine {
  OtherMachine(bool host, CMerGame& g) : game(g) {
    JoinTestPlayers(session, host, 2);
    services.session = &session;
    services.handler = &handler;
    services.game = &game;
  }
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CMerGame& game;
  vortan::GameServices services;
};

// Carries what `from` sent to the player in slot `toSlot` over to `to`'s
// handler, which receives it from `fromSlot` under its own services.
void Carry(CMultiplayerSession& from, int32_t toSlot, OtherMachine& to, int32_t fromSlot,
           const vortan::GameServices& back) {
  auto& out = from.Queue(toSlot).m_outgoing;
  SetGameServicesForTest(&to.services);
  for (const auto& p : out) to.handler.Dispatch(fromSlot, p.m_bytes.data(), p.m_bytes.size());
  out.clear();
  SetGameServicesForTest(&back);
}

}  // namespace

// In a session a dialog that pauses every player asks for the dialog lock
// first. On the host the answer is at once: granted, then held by the host
// itself while it keeps it; outside a session nobody is asked.
TEST_F(DialogActions, TheHostsDialogActionsTakeTheLockAtOnce) {
  CMultiplayerSession mp;
  CNetMessageHandler messages;
  JoinTestPlayers(mp, true, 2);
  services.handler = &messages;
  services.session = &mp;
  SetGameServicesForTest(&services);
  w->game.m_sessionSettings.Reset();
  for (uint16_t id : {137, 168}) {
    SCOPED_TRACE(id);
    owner->m_interactionDialogResRef = "FLOWEND";
    const int32_t before = screen.m_nDialogsStarted;
    EXPECT_EQ(Run(owner, id, talker, "FLOWEND"), 0xFFFF);
    EXPECT_EQ(screen.m_nDialogsStarted - before, 1);
    EXPECT_EQ(w->game.m_bDialogLockHeld, 1);
    EXPECT_EQ(w->game.m_nDialogLockOwner, 1u);
    End();
    // Held: the next dialog is refused until the lock is given back.
    EXPECT_EQ(Run(owner, id, talker, "FLOWEND"), 0xFFFE);
    EXPECT_EQ(screen.m_nDialogsStarted - before, 1);
    messages.ReleaseDialogLock();
    EXPECT_EQ(w->game.m_bDialogLockHeld, 0);
  }
  // A dialog already shown on the host refuses at once.
  w->game.m_nInteractionMode = CMerGame::kModeWatchedDialog;
  EXPECT_EQ(Run(owner, 137, talker, "FLOWEND"), 0xFFFE);
  w->game.m_nInteractionMode = CMerGame::kModeNormal;
  mp.m_bSessionActive = 0;
  EXPECT_EQ(Run(owner, 137, talker, "FLOWEND"), 0xFFFF);
  EXPECT_EQ(w->game.m_bDialogLockHeld, 0) << "outside a session there is no lock";
  End();

  services.handler = nullptr;
  services.session = nullptr;
  SetGameServicesForTest(&services);
}

// A client's dialog action asks the host once and waits; the host's
// handler answers by its lock and the sender's dialog permission (the
// order to go and talk, 139, needs it; 137 does not); the action then goes
// on or fails with the answer.
TEST_F(DialogActions, AClientsDialogActionWaitsForTheHostsLock) {
  CMultiplayerSession mp;  // this machine: Bo, player 2, slot 1
  CNetMessageHandler messages;
  JoinTestPlayers(mp, false, 2);
  services.handler = &messages;
  services.session = &mp;
  SetGameServicesForTest(&services);
  owner->m_dialogResRef = "FLOWEND";
  for (TalkingCreature* c : {talker, owner}) c->m_remotePlayerId = 2;  // Bo's
  struct Case {
    const char* name;
    uint16_t id;
    bool permission;
    uint32_t heldBy;
    uint16_t status;
    uint32_t owner;  // the host's lock afterwards
  } cases[] = {
      {"137, free", 137, false, 0, 0xFFFF, 2},
      {"139 with the permission, free", 139, true, 0, 0xFFFF, 2},
      {"139 without the permission", 139, false, 0, 0xFFFE, 0},
      {"137, the host holds it", 137, true, 1, 0xFFFE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherMachine host(true, w->game);  // Ana, player 1, slot 0
    host.game.m_sessionSettings.Reset();
    host.game.m_bDialogLockHeld = 0;
    host.game.m_nDialogLockOwner = 0;
    host.game.m_sessionSettings.m_slotPermissions[1].Set(2, c.permission);
    if (c.heldBy != 0) {
      host.game.m_bDialogLockHeld = 1;
      host.game.m_nDialogLockOwner = c.heldBy;
    }
    TalkingCreature* speaker = c.id == 139 ? talker : owner;
    TalkingCreature* listener = c.id == 139 ? owner : talker;
    // The last case's action and the dialog's announcements are done with.
    for (TalkingCreature* t : {talker, owner}) t->m_curAction = CScriptAction();
    for (int32_t slot = 0; slot < 2; ++slot) mp.Queue(slot).m_outgoing.clear();
    const int32_t before = screen.m_nDialogsStarted;
    EXPECT_EQ(Run(speaker, c.id, listener, "FLOWEND"), 0);
    EXPECT_EQ(Run(speaker, c.id, listener, "FLOWEND"), 0);  // asked once, still waiting
    ASSERT_EQ(mp.Queue(0).m_outgoing.size(), 1u);
    EXPECT_EQ(mp.Queue(0).m_outgoing.front().m_bytes,
              (std::vector<uint8_t>{0xFF, 'D', 'R', uint8_t(c.id == 139 ? 1 : 0)}));
    Carry(mp, 0, host, 1, services);
    EXPECT_EQ(host.game.m_nDialogLockOwner, c.owner);
    // The host's answer reaches this machine's handler; the next run takes it.
    auto& answer = host.session.Queue(1).m_outgoing;
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_TRUE(messages.Dispatch(0, answer.front().m_bytes.data(), answer.front().m_bytes.size()));
    answer.clear();
    EXPECT_EQ(Run(speaker, c.id, listener, "FLOWEND"), c.status);
    EXPECT_EQ(screen.m_nDialogsStarted - before, c.status == 0xFFFF ? 1 : 0);
    EXPECT_EQ(messages.m_bDialogLockPending, 0);
    End();
  }
  services.handler = nullptr;
  services.session = nullptr;
  SetGameServicesForTest(&services);
}
