// The creature's queries: who the player may order, the pointer's text and save check, effects it takes, weapons it may not put away, the dropped talk and the shared-path lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actions/ActionMessages.h"
#include "creature/CombatFixture.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureStateTypes.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"

namespace vortan::testing {
namespace {

// Tests a creature's yes-or-no queries by building a small combat world, changing one field,
// statistic or state bit, and comparing the answer. Member is the usual starting point: a fighter
// in portrait slot 0 of a party of one, who may be ordered until a test changes something. The
// hover tests go through Hover, which turns the query's output parameter into a return value.
// Later tests run a cancel message or call the path cleanup and then look at what is left on the
// creature. One test also changes process-wide services and refresh flags, and has to put both
// back before it ends.
struct Member {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100, 2);
  Member() {
    w.game.m_portraitOrder[0] = c->m_id;
    w.game.m_nPartySize = 1;
  }
};

TEST(CanBeControlled, EachConditionTakesControlAway) {
  struct Case {
    const char* what;
    std::function<void(FightingCreature&)> set;
    bool controllable;
  } cases[] = {
      {"a party member", [](FightingCreature&) {}, true},
      {"not enabled", [](FightingCreature& c) { c.m_bAvailable = 0; }, false},
      {"not active", [](FightingCreature& c) { c.m_bActive = 0; }, false},
      {"dead", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x800; }, false},
      {"special countdown", [](FightingCreature& c) { c.m_nSpecialCountdown = 1; }, false},
      {"EA 30", [](FightingCreature& c) { c.m_liveTypeAI.m_EnemyAlly = 30; }, true},
      {"EA 31", [](FightingCreature& c) { c.m_liveTypeAI.m_EnemyAlly = 31; }, false},
      {"morale broken", [](FightingCreature& c) { c.m_bMoraleBreak = 1; }, false},
      {"state 0x1", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x1; }, false},
      {"state 0x8", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x8; }, false},
      {"state 0x80", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x80; }, false},
      {"state 0x2", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x2; }, true},
      {"state 0x2 frenzied",
       [](FightingCreature& c) {
         // State 0x2 alone leaves control in place, as the row above shows, so the frenzy flag is
         // what tips this case.
         c.m_derivedStats.m_nState |= 0x2;
         c.m_bFrenzyFlag = 1;
       },
       false},
      {"state 0x2000", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x2000; }, false},
      {"state 0x2000 EA 5",
       [](FightingCreature& c) {
         // The same bit as the row above, which loses control; an m_EnemyAlly of 5 is the
         // exception that keeps it.
         c.m_derivedStats.m_nState |= 0x2000;
         c.m_liveTypeAI.m_EnemyAlly = 5;
       },
       true},
      {"state 0x100000", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x100000; }, false},
      {"state 0x80000000", [](FightingCreature& c) { c.m_derivedStats.m_nState |= 0x80000000u; }, false},
  };
  // Each row gets a new Member because the setters change the creature and nothing undoes them. On
  // a shared creature the 0x800 bit from "dead" would still be set when "EA 30" expects true.
  for (const Case& c : cases) {
    Member m;
    c.set(*m.c);
    EXPECT_EQ(m.c->CanBeControlled(0), c.controllable) << c.what;
  }
}

// Covers two separate conditions: which player owns the creature, and which object holds the game.
// With local player 1, a creature of player 2 is refused for argument 0 but accepted for argument
// 1.
TEST(CanBeControlled, AnotherPlayersCreatureAndTheHeldGame) {
  Member m;
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = 1;
  GameServices services;
  services.session = &session;
  services.game = &m.w.game;
  // The global now points at locals of this test, so it must be reset to null before they go out
  // of scope. The checks in between are EXPECTs, which let the body run on to that reset even
  // after a failure.
  SetGameServicesForTest(&services);
  m.c->m_remotePlayerId = 2;
  EXPECT_FALSE(m.c->CanBeControlled(0));
  EXPECT_TRUE(m.c->CanBeControlled(1));
  m.c->m_remotePlayerId = 1;
  EXPECT_TRUE(m.c->CanBeControlled(0));
  SetGameServicesForTest(nullptr);
  // While another object holds the game, statistic 197 decides.
  CreatureRefreshFlags& flags = GetCreatureRefreshFlags();
  // The flags are a reference to shared state. The copy is written back at the end so that the
  // foreign holder does not reach later tests.
  const CreatureRefreshFlags before = flags;
  // Adding 1000 only makes an id that differs from this creature's own.
  flags.exclusiveObject = m.c->m_id + 1000;
  EXPECT_FALSE(m.c->CanBeControlled(0));
  m.c->m_derivedStats.SetStat(197, 1);
  EXPECT_TRUE(m.c->CanBeControlled(0));
  // When the creature itself is the holder it stays controllable, even with statistic 197 back at
  // 0.
  flags.exclusiveObject = m.c->m_id;
  m.c->m_derivedStats.SetStat(197, 0);
  EXPECT_TRUE(m.c->CanBeControlled(0));
  flags = before;
}

// Returns the string reference that the query writes and, if asked, stores its boolean answer in
// plain. The reference starts at 0 while "no text" is 0xFFFFFFFF, so a query that wrote nothing
// would not pass for one with nothing to say.
uint32_t Hover(CGameSprite& c, uint8_t hostileCheck, bool* plain = nullptr) {
  uint32_t strref = 0;
  const bool answer = c.CanSaveGame(strref, 0, hostileCheck);
  if (plain != nullptr) *plain = answer;
  return strref;
}

TEST(HoverText, BusyComesBeforeFrenziedAndEnemiesFirst) {
  Member m;
  bool plain = false;
  EXPECT_EQ(Hover(*m.c, 1, &plain), 0xFFFFFFFFu);
  EXPECT_TRUE(plain);
  m.c->m_derivedStats.m_nState |= 0x4;  // frenzied
  EXPECT_EQ(Hover(*m.c, 1, &plain), 0xF0037Eu);
  EXPECT_FALSE(plain);
  // State bit 0x4 is still set here, so getting the busy text shows that busy outranks frenzied.
  m.c->m_curAction.m_id = 8;  // busy talking
  EXPECT_EQ(Hover(*m.c, 1), 0xF00378u);
  m.c->m_derivedStats.m_nState = 0;
  m.c->m_curAction.m_id = 0;
  struct Case {
    const char* what;
    std::function<void(FightingCreature&)> set;
  } busy[] = {
      {"current 137", [](FightingCreature& c) { c.m_curAction.m_id = 137; }},
      {"current 207", [](FightingCreature& c) { c.m_curAction.m_id = 207; }},
      {"last 334", [](FightingCreature& c) { c.m_nLastActionId = 334; }},
      {"last 207", [](FightingCreature& c) { c.m_nLastActionId = 207; }},
      {"last 108 with a string",
       [](FightingCreature& c) {
         // The id sits in the last action but the string is read from the current one; both are
         // needed for this row to be busy.
         c.m_nLastActionId = 108;
         c.m_curAction.m_string1 = "AR0100";
       }},
      {"not interruptible", [](FightingCreature& c) { c.m_bNotInterruptible = 1; }},
      {"in a dialog", [](FightingCreature& c) { c.m_bInDialog = 1; }},
      {"a marked action", [](FightingCreature& c) { c.m_curAction.m_flags = 1; }},
      {"linked to a stranger", [](FightingCreature& c) { c.m_derivedStats.SetStat(138, 77); }},
  };
  for (const Case& b : busy) {
    Member n;
    b.set(*n.c);
    EXPECT_EQ(Hover(*n.c, 0), 0xF00378u) << b.what;
  }
  // The last action 108 without a string, and a link to a party member, are not busy.
  Member n;
  // Statistic 138 holds a creature id. In the table 77 matched no party member; here it is the
  // creature's own id, which is in the portrait order.
  n.c->m_nLastActionId = 108;
  n.c->m_derivedStats.SetStat(138, n.c->m_id);
  EXPECT_EQ(Hover(*n.c, 0), 0xFFFFFFFFu);
}

// The creature has two reasons at once. With the check on, a countdown of 8 gives the enemy text;
// with the check off, or the countdown at 0, the busy text comes through instead.
TEST(HoverText, AnEnemyCloseByStopsSavingOnlyWhenAsked) {
  CombatWorld w;
  FightingCreature* e = w.Fighter(100, 100, 255);
  e->m_revealCountdown = 8;
  e->m_curAction.m_id = 8;  // busy as well: the enemy is told first
  EXPECT_EQ(Hover(*e, 1), 0xF0037Du);
  EXPECT_EQ(Hover(*e, 0), 0xF00378u);
  e->m_revealCountdown = 0;
  EXPECT_EQ(Hover(*e, 1), 0xF00378u);
  // A creature not present in its area says nothing at all.
  e->m_revealCountdown = 8;
  e->m_bActive = 0;
  bool plain = false;
  EXPECT_EQ(Hover(*e, 1, &plain), 0xFFFFFFFFu);
  EXPECT_TRUE(plain);
}

TEST(HoverText, TheGameAsksItBeforeASave) {
  Member m;
  FightingCreature* e = m.w.Fighter(300, 100, 255);
  m.w.b.area->SortObjectsByY();  // the new objects join the area's lists
  uint32_t strref = 0;
  EXPECT_TRUE(m.w.game.CanSaveGame(strref, false, true, true));
  e->m_revealCountdown = 8;  // an enemy that has been seen
  EXPECT_FALSE(m.w.game.CanSaveGame(strref, false, true, true));
  EXPECT_EQ(strref, 0xF0037Du);
  // The same seen enemy no longer blocks once the last argument is false, so that argument carries
  // the hostile check down to the creatures.
  EXPECT_TRUE(m.w.game.CanSaveGame(strref, false, true, false));
  m.c->m_curAction.m_id = 137;  // the party member talks
  EXPECT_FALSE(m.w.game.CanSaveGame(strref, false, true, false));
  EXPECT_EQ(strref, 0xF00378u);
}

// Statistic 83 refuses opcode 13 but still lets 12 through, while an inactive creature refuses 13,
// 12 and 0 and still takes 212.
TEST(AcceptsEffect, StatisticEightyThreeAndTheInactiveCreature) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  CActiveEffect e;
  for (uint32_t opcode : {13u, 12u, 212u}) {
    e.m_opcode = opcode;
    EXPECT_TRUE(c->AcceptsEffect(e)) << opcode;
  }
  c->m_derivedStats.SetStat(83, 1);
  e.m_opcode = 13;
  EXPECT_FALSE(c->AcceptsEffect(e));
  e.m_opcode = 12;
  EXPECT_TRUE(c->AcceptsEffect(e));
  // Cleared first, so that the refusals below can come only from the creature being inactive.
  c->m_derivedStats.SetStat(83, 0);
  c->m_bActive = 0;
  for (uint32_t opcode : {13u, 12u, 0u}) {
    e.m_opcode = opcode;
    EXPECT_FALSE(c->AcceptsEffect(e)) << opcode;
  }
  e.m_opcode = 212;
  EXPECT_TRUE(c->AcceptsEffect(e));
}

TEST(Equipment, FlaggedEquipmentAndTheWeaponThatStays) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  EXPECT_EQ(c->HasFlaggedEquipment(), 0);
  CombatWorld::Give(*c, 6, "A_HELM");  // a helmet without 0x2000000 counts, empty-handed too
  EXPECT_EQ(c->HasFlaggedEquipment(), 1);
  // This goes into the same slot 6 and the answer drops back to 0, so A_HELMX has taken the place
  // of A_HELM.
  CombatWorld::Give(*c, 6, "A_HELMX");
  EXPECT_EQ(c->HasFlaggedEquipment(), 0);
  CombatWorld::Give(*c, 7, "A_RINGX");
  EXPECT_EQ(c->HasFlaggedEquipment(), 1);

  EXPECT_TRUE(c->IsSelectedWeaponFree());  // nothing selected
  CombatWorld::Give(*c, 35, "W_SWORD", true);
  EXPECT_TRUE(c->IsSelectedWeaponFree());
  CItemInstance* bound = CombatWorld::Give(*c, 36, "W_BOUND", true);
  // Clears bit 0x1, which the query below is expected to set. IsSelectedWeaponFree is therefore
  // not a pure read: refusing the bound weapon also identifies it.
  bound->SetFlags(0);  // not yet identified
  EXPECT_FALSE(c->IsSelectedWeaponFree());
  EXPECT_EQ(bound->GetFlags() & 0x1, 0x1u);  // now shown for what it is
}

// Through the message that asks it, as the conversation's start does.
TEST(CancelTalkAction, OnlyTalkingActionsGiveWay) {
  // Ids 3, 23 and 0 are the counter-examples that must be left alone. Each id has its own world
  // because the stop-walk messages are counted exactly.
  for (uint16_t id : {8, 137, 139, 198, 265, 266, 267, 293, 294, 334, 3, 23, 0}) {
    CombatWorld w;
    FightingCreature* c = w.Fighter(100, 100);
    c->m_curAction.m_id = id;
    CNetMessageCancelTalkAction(c->m_id).Run();
    const bool talk = id != 3 && id != 23 && id != 0;
    EXPECT_EQ(c->m_curAction.m_id, talk ? 0 : id) << id;
    // For id 0 the check above holds either way, so this count is what shows that an idle creature
    // was not touched.
    EXPECT_EQ(w.queue.Count(CNetMessageSpriteStopWalk::kKind, CNetMessageSpriteStopWalk::kSubtype), talk ? 1 : 0) << id;
  }
}

TEST(ClearPathLists, FreesEveryArrayAndEmptiesBothLists) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  c->ClearPathLists();  // empty lists stay empty
  // The two lists run in parallel: each array's length is stored at the same index, so entries
  // must be added to both together. The list takes over the new array.
  for (int16_t n : {3, 1}) {
    c->m_sharedPaths.emplace_back(new int32_t[n]());
    c->m_sharedPathLengths.push_back(n);
  }
  c->FreeQueuedPathPieces();
  EXPECT_TRUE(c->m_sharedPaths.empty());
  EXPECT_TRUE(c->m_sharedPathLengths.empty());
  // The destructor frees what is left.
  c->m_sharedPaths.emplace_back(new int32_t[2]());
  c->m_sharedPathLengths.push_back(2);
}

}  // namespace
}  // namespace vortan::testing
