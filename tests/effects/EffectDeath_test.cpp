// The death announcement's counters and triggers, and the death effect by kind with the gore rules.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/DeathMessages.h"
#include "game/GameVariables.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageScriptObject.h"
#include "net/NetMessageSetVariable.h"
#include "ai/CScript.h"
#include "framework/resources/KeyFile.h"
#include "area/effects/Sparkles.h"
#include "game/GameServices.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

struct DeathWorld : CreatureWorld {
  DeathWorld() {
    game.m_worldTimer.m_active = 0;
    victim = Make(100, 100);
    killer = Make(140, 100);
    std::memcpy(victim->m_scriptName, "Bandit", 6);
    victim->m_baseStats.SetU16(F::kHitPoints, 5);
    victim->m_baseStats.SetU16(F::kMaxHitPoints, 20);
    // The draw list the hearing search walks.
    b.area->SortObjectsByY();
  }
  CGameVariable* Global(const char* name) { return game.m_variables.FindVariable(name); }
  void SetGlobal(const char* name, int32_t value) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    game.m_variables.SetVariable(v);
  }
  void SetAreaCount(const char* name, int32_t value) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    b.area->m_variables.SetVariable(v);
  }
  int Triggers(int16_t id, int32_t to) const {
    int n = 0;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<CNetMessageAddTrigger*>(m.get()); t && t->m_trigger == id && t->m_target == to) ++n;
    return n;
  }
  int KickedOut() const {
    int n = 0;
    for (const auto& m : queue.pending)
      if (auto* v = dynamic_cast<CNetMessageSetVariable*>(m.get()); v && v->m_name == "KickedOut") ++n;
    return n;
  }
  TestCreature* victim;
  TestCreature* killer;
};

TEST(DeathCounters, GlobalPartyAndAreaCounters) {
  const struct {
    const char* what;
    int32_t start;  // INT32_MIN: missing
    int32_t revive;
    int32_t expect;
  } cases[] = {{"first death", INT32_MIN, 0, 1},
               {"revival first", INT32_MIN, 1, 0},
               {"negative then death", -3, 0, 1},
               {"negative then revival", -3, 1, 0},
               {"second death", 1, 0, 2},
               {"revival", 2, 1, 1},
               {"revival at 0", 0, 1, -1}};
  for (const auto& k : cases) {
    DeathWorld w;
    if (k.start != INT32_MIN) w.SetGlobal("SPRITE_IS_DEADBandit", k.start);
    AnnounceDeath(*w.victim, w.killer->m_id, k.revive);
    w.queue.Flush();  // the counters change as the messages run
    ASSERT_NE(w.Global("SPRITE_IS_DEADBandit"), nullptr) << k.what;
    EXPECT_EQ(w.Global("SPRITE_IS_DEADBandit")->m_intValue, k.expect) << k.what;
  }
  {  // the party form counts by the portrait position
    DeathWorld w;
    ASSERT_TRUE(w.game.AddCharacterToParty(w.killer->m_id, -1));
    ASSERT_TRUE(w.game.AddCharacterToParty(w.victim->m_id, -1));
    w.SetGlobal("SPRITE_IS_DEADPLAYER1", -2);
    AnnounceDeath(*w.victim, -1, 0);
    // Every member in join order hears of it.
    EXPECT_EQ(w.Triggers(0x88, w.killer->m_id), 1);
    EXPECT_EQ(w.Triggers(0x88, w.victim->m_id), 1);
    w.queue.Flush();
    EXPECT_EQ(w.Global("SPRITE_IS_DEADPLAYER1")->m_intValue, 1);
    EXPECT_EQ(w.Global("SPRITE_IS_DEADPLAYER0"), nullptr);
  }
  const struct {
    uint8_t gender;
    const char* name;
    int32_t expect;
  } genders[] = {{8, "EXTRACOUNT", 4}, {12, "EXTRACOUNT4", 4}, {18, "EXTRACOUNT10", 4}, {9, "EXTRACOUNT", 5},
                 {10, "EXTRACOUNT", 5}};
  for (const auto& g : genders) {
    DeathWorld w;
    w.victim->m_liveTypeAI.m_Gender = g.gender;
    w.SetAreaCount(g.name, 5);
    AnnounceDeath(*w.victim, -1, 0);
    w.queue.Flush();
    EXPECT_EQ(w.b.area->m_variables.FindVariable(g.name)->m_intValue, g.expect) << int(g.gender);
  }
  {  // a missing area counter is not made
    DeathWorld w;
    w.victim->m_liveTypeAI.m_Gender = 8;
    AnnounceDeath(*w.victim, -1, 0);
    EXPECT_EQ(w.b.area->m_variables.FindVariable("EXTRACOUNT"), nullptr);
  }
}

TEST(DeathCounters, TriggersAndTheAlreadyDead) {
  {
    DeathWorld w;
    AnnounceDeath(*w.victim, w.killer->m_id, 0);
    EXPECT_EQ(w.Triggers(0x4B, w.killer->m_id), 1);
    EXPECT_EQ(w.Triggers(0x25, w.victim->m_id), 1);
    EXPECT_EQ(w.Triggers(0x4A, w.killer->m_id), 1);  // it heard
    bool recorded = false;
    for (const auto& m : w.queue.pending)
      if (auto* r = dynamic_cast<CNetMessageSetTriggerObject*>(m.get()); r && r->m_target == w.killer->m_id) {
        EXPECT_EQ(r->m_kind, 0x4B);
        EXPECT_EQ(r->m_pObject->m_General, 3);
        recorded = true;
      }
    EXPECT_TRUE(recorded);
  }
  {  // the dead change no counter; the killer learns nothing
    DeathWorld w;
    w.victim->m_baseStats.SetU32(F::kState, 0x80);
    w.SetGlobal("SPRITE_IS_DEADBandit", 2);
    AnnounceDeath(*w.victim, w.killer->m_id, 0);
    EXPECT_EQ(w.Global("SPRITE_IS_DEADBandit")->m_intValue, 2);
    EXPECT_EQ(w.Triggers(0x4B, w.killer->m_id), 0);
    EXPECT_EQ(w.Triggers(0x25, w.victim->m_id), 1);
    EXPECT_EQ(w.Triggers(0x4A, w.killer->m_id), 1);
  }
  {  // nowhere: no one hears, and there is no area counter
    DeathWorld w;
    TestCreature* lost = w.Make(0, 0, 128, false);
    lost->m_liveTypeAI.m_Gender = 8;
    AnnounceDeath(*lost, -1, 0);
    int heard = 0;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageAddTrigger*>(m.get()); t && t->m_trigger == 0x4A) ++heard;
    EXPECT_EQ(heard, 0);
  }
}

std::unique_ptr<CActiveEffect> Death(uint32_t kind) {
  std::unique_ptr<CActiveEffect> e(NewEffect(13));
  e->m_param2 = kind;
  return e;
}

TEST(DeathEffect, KindsWithGoreOnAndOff) {
  const struct {
    uint32_t kind;
    int32_t gore;
    uint32_t state;
    int32_t hp;
    int kicked;
  } cases[] = {
      // The kinds' -10 hit points are held at the minimum, 0, by the
      // refresh that the body's re-equipping makes; they show in the
      // kicked-out rule.
      {0, 1, 0xC00, 0, 1},      {4, 1, 0x800, 0, 0},        {8, 1, 0x900, 0, 1},     {0x40, 1, 0x900, 0, 1},
      {0x80, 1, 0x900, 0, 1},   {0x100, 1, 0xA00, 0, 1},  {0x200, 1, 0x900, 0, 1}, {0x10, 1, 0x80, 0, 1},
      {0x20, 1, 0x40, 0, 1},      {0x80, 0, 0x800, 0, 1},     {0x10, 0, 0x800, 0, 1},    {4, 0, 0x800, 0, 0},
      {0x999, 1, 0, 5, 0},
  };
  for (const auto& k : cases) {
    DeathWorld w;
    w.game.m_options.m_gore = k.gore;
    auto e = Death(k.kind);
    EXPECT_EQ(e->ApplyEffect(*w.victim), 1u);
    EXPECT_TRUE(e->m_bSpent);
    const std::string what = std::to_string(k.kind) + " gore " + std::to_string(k.gore);
    EXPECT_EQ(w.victim->m_baseStats.U32(F::kState) & 0xFC0, k.state) << what;
    EXPECT_EQ(int16_t(w.victim->m_baseStats.U16(F::kHitPoints)), k.hp) << what;
    EXPECT_EQ(w.KickedOut(), k.kicked) << what;
  }
}

TEST(DeathEffect, LeaderDeadTimedEffectsAndIce) {
  {  // the leader is never sent out
    DeathWorld w;
    ASSERT_TRUE(w.game.AddCharacterToParty(w.victim->m_id, -1));
    Death(0x80)->ApplyEffect(*w.victim);
    EXPECT_EQ(w.KickedOut(), 0);
  }
  {  // the dead only have their sequence put right
    DeathWorld w;
    w.victim->m_baseStats.SetU32(F::kState, 0x800);
    w.victim->m_nSequence = 16;
    Death(0)->ApplyEffect(*w.victim);
    EXPECT_EQ(w.victim->m_nSequence, 9);
    EXPECT_EQ(w.victim->m_baseStats.U32(F::kState), 0x800u);
    EXPECT_EQ(int16_t(w.victim->m_baseStats.U16(F::kHitPoints)), 5);
  }
  {  // effects that outlast death stay; the others go
    DeathWorld w;
    for (uint32_t timing : {0u, 9u, 1u, 9u}) {
      CActiveEffect* e = NewEffect(20);
      e->m_timing = timing;
      w.victim->TimedEffectList().AddTail(e);
    }
    Death(0)->ApplyEffect(*w.victim);
    EXPECT_EQ(w.victim->TimedEffectList().GetCount(), 2);
    for (POSITION p = w.victim->TimedEffectList().GetHeadPosition(); p != nullptr;)
      EXPECT_EQ(static_cast<CActiveEffect*>(w.victim->TimedEffectList().GetNext(p))->m_timing, 9u);
  }
  {  // ice leaves its own shattering five seconds on
    DeathWorld w;
    Death(0x20)->ApplyEffect(*w.victim);
    const CActiveEffect* later = nullptr;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_target == w.victim->m_id)
        later = a->m_pEffect.get();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->m_opcode, 13u);
    EXPECT_EQ(later->m_param2, 0x80u);
    EXPECT_EQ(later->m_timing, uint32_t(CActiveEffect::kTimingDelayedPermanent));
    EXPECT_EQ(later->m_duration, 5u);
  }
  {  // the other machines' death runs the same body
    DeathWorld w;
    CNetMessageSpriteDeath(0, w.victim->m_id, w.victim->m_id).Run();
    EXPECT_EQ(w.victim->m_baseStats.U32(F::kState) & 0xC00, 0xC00u);
  }
}

// A party member that dies shows its death text and leaves the selection
// of the player who could order it; the action bar follows.
TEST(DeathEffect, AMemberDiesOutOfTheSelectionWithItsText) {
  DeathWorld w;
  w.game.m_options.m_nAutoPauseState = 0x10;
  ASSERT_TRUE(w.game.AddCharacterToParty(w.victim->m_id, -1));
  w.victim->m_liveTypeAI.m_EnemyAlly = 2;
  w.victim->Select();
  ASSERT_TRUE(w.game.m_selectionGroup.IsMember(w.victim->m_id));
  QuietWorldScreen screen;
  GameServices services;
  services.world = &screen;
  SetGameServicesForTest(&services);
  w.victim->AddEffect(Death(0).release(), 1, true, true);
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(w.victim->m_baseStats.U32(F::kState) & 0x800, 0x800u);
  EXPECT_EQ(w.victim->m_bSelected, 0);
  EXPECT_FALSE(w.game.m_selectionGroup.IsMember(w.victim->m_id));
  EXPECT_EQ(screen.m_autoPauseNotice.id, w.victim->m_id);
  EXPECT_EQ(screen.m_autoPauseNotice.strref, 0xF00003u);
}

// Shattering throws two bursts of sparkles, one toward the blow's source
// point and one the other way; other deaths throw none.
TEST(DeathEffect, ShatteringThrowsTwoBurstsApart) {
  for (const uint32_t kind : {0x40u, 0x80u, 0u}) {
    DeathWorld w;
    auto e = Death(kind);
    e->m_sourcePoint = CPoint(30, 40);
    w.victim->AddEffect(e.release(), 1, true, true);
    std::vector<CPoint> aims;
    for (CObjectIdList* list : {&w.b.area->m_layers[0], &w.b.area->m_pendingAdd[0]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;)
        if (auto* s = dynamic_cast<CSparkleEffect*>(ResolveObject(list->GetNext(p)))) aims.push_back(s->m_aim);
    if (kind == 0) {
      EXPECT_TRUE(aims.empty());
      continue;
    }
    ASSERT_EQ(aims.size(), 2u) << kind;
    EXPECT_EQ(aims[0], CPoint(30, 40)) << kind;
    EXPECT_EQ(aims[1], CPoint(-30, -40)) << kind;
  }
}

// A statue that is not the party's leader leaves through the post-dialog
// script of its name, or the shared one when the table has no row for it;
// a member whose file asks for it talks through the shared dialog.
TEST(DeathEffect, AStatueLeavesThroughItsPostDialogScript) {
  const struct {
    const char* name;
    uint32_t flags;
    const char* script;
    const char* dialog;
  } cases[] = {{"Bandit", 0, "BANDITP", ""}, {"Nobody", 0, "MULTIJ", ""}, {"Bandit", 0x800, "BANDITP", "MULTIJ"}};
  for (const auto& k : cases) {
    DeathWorld w;
    w.game.m_rules.Table(RuleTable::PDIALOG).LoadText("2DA V1.0\n*\n POST_DIALOG_FILE\nBandit BANDITP\n");
    ASSERT_TRUE(w.game.AddCharacterToParty(w.killer->m_id, -1));  // the leader
    ASSERT_TRUE(w.game.AddCharacterToParty(w.victim->m_id, -1));
    std::memset(w.victim->m_scriptName, 0, 32);
    std::memcpy(w.victim->m_scriptName, k.name, std::strlen(k.name));
    w.victim->m_baseStats.SetU32(F::kFlags, k.flags);
    w.victim->AddEffect(Death(0x10).release(), 1, true, true);
    EXPECT_EQ(w.victim->m_baseStats.U32(F::kState) & 0x880, 0x80u) << k.name;
    std::string script;
    for (const CScript* sc : w.victim->m_scripts)
      if (sc != nullptr && sc->m_cResRef.IsValid()) script = sc->m_cResRef.ToString().GetString();
    EXPECT_EQ(script, k.script) << k.name;
    EXPECT_EQ(std::string(w.victim->m_dialogResRef.GetString()), k.dialog) << k.name << " " << k.flags;
  }
}

// The body takes its items off and on again, and its summoned weapon goes.
TEST(DeathEffect, TheSummonedWeaponGoesWithTheDeath) {
  if (!dimmHasResource("E8DSWORD", 1005)) AttachItem("E8DSWORD", R"({"type": 20, "abilities": [{"type": 1}]})");
  if (!dimmHasResource("E8DROCK", 1005)) AttachItem("E8DROCK", R"({"type": 20, "abilities": [{"type": 1}]})");
  DeathWorld w;
  w.victim->m_equipment[34] = std::make_unique<CItemInstance>(CResRef("E8DSWORD"), 1, 0, 0, 0, 0);
  w.victim->m_equipment[35] = std::make_unique<CItemInstance>(CResRef("E8DROCK"), 1, 0, 0, 0, 0);
  w.victim->AddEffect(Death(4).release(), 1, true, true);
  EXPECT_EQ(w.victim->m_equipment[34], nullptr);
  EXPECT_NE(w.victim->m_equipment[35], nullptr);
}

// The death takes off a gendered-body switch, whose removal refreshes the
// creature, and that refresh's own pass deletes the expired effect behind
// the switch. Killed by a strike by hit points in the middle of a list
// pass, the refresh must not walk the list again under that pass; killed
// from outside any pass (an arriving effect), the death's own walk must not
// hold the deleted effect.
TEST(DeathEffect, ARemovalThatRefreshesDeletesNothingHeld) {
  for (const bool inPass : {true, false}) {
    DeathWorld w;
    w.victim->m_bActive = 1;
    CEffectList& timed = w.victim->TimedEffectList();
    if (inPass) {
      CActiveEffect* strike = NewEffect(209);
      strike->m_timing = CActiveEffect::kTimingPermanent;
      timed.AddTail(strike);
    }
    CActiveEffect* body = NewEffect(71);
    body->m_timing = CActiveEffect::kTimingPermanent;
    timed.AddTail(body);
    CActiveEffect* expired = NewEffect(20);
    expired->m_timing = CActiveEffect::kTimingAbsolute;
    expired->m_duration = 0;
    timed.AddTail(expired);
    CActiveEffect* kept = NewEffect(20);
    kept->m_timing = CActiveEffect::kTimingPermanentAfterDeath;
    timed.AddTail(kept);
    if (inPass) w.victim->RebuildDerivedStats();
    else w.victim->AddEffect(Death(4).release(), 1, true, true);
    EXPECT_EQ(w.victim->m_baseStats.U32(F::kState) & 0x800, 0x800u) << inPass;
    // The strike is done and gone; only what outlasts death stays.
    ASSERT_EQ(timed.GetCount(), 1) << inPass;
    EXPECT_EQ(timed.GetHead(), kept);
    EXPECT_EQ(timed.m_posNext, nullptr);
    EXPECT_EQ(timed.m_posCurrent, nullptr);
  }
}

}  // namespace
}  // namespace vortan::testing
