// The inline base actions on the game state and on areas and the view: the cut-scene mode, saves, the master area, variables, the stepper, zoom, shakes and area flags.
#include "ai/InlineGameActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ActionDispatch.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameVariables.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/PendingMessages.h"
#include "render/draw/Video.h"
#include "rules/tables/CGameRules.h"
#include "support/ProcessSources.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct InlineWorld : CreatureWorld {
  InlineWorld() {
    b.area->m_pMessageQueue = &queue;
    actor = Make(100, 100);
  }
  ~InlineWorld() { b.area->m_pMessageQueue = nullptr; }
  uint16_t Run(uint16_t id, int32_t n1 = 0, int32_t n2 = 0, const char* s1 = "", const char* s2 = "") {
    CScriptAction a(id, CScriptObjectSpec::ANYONE, n1, n2, 0);
    a.m_string1 = s1;
    a.m_string2 = s2;
    actor->SetCurrentAction(a);
    return actor->DispatchAction();
  }
  template <typename M>
  const M* Last() {
    for (auto it = queue.pending.rbegin(); it != queue.pending.rend(); ++it)
      if (auto* m = dynamic_cast<const M*>(it->get())) return m;
    return nullptr;
  }
  TestCreature* actor = nullptr;
};

int32_t Global(CMerGame& game, const char* name) {
  const CGameVariable* v = game.m_variables.FindVariable(name);
  return v != nullptr ? v->m_intValue : -9999;
}

}  // namespace

// 121 posts the mode and its run enters the cut-scene mode, clearing the
// script field; 122 turns the zoom back on and leaves it.
TEST(CutsceneModeActions, EnterAndLeaveByMessage) {
  InlineWorld w;
  inline_actions::InstallGameStateMessageRuns();
  w.game.m_nScriptValue = 7;
  EXPECT_EQ(w.Run(121), kDone);
  EXPECT_EQ(w.game.m_nScriptValue, 0u);
  ASSERT_NE(w.Last<CNetMessageCutsceneMode>(), nullptr);
  EXPECT_EQ(w.Last<CNetMessageCutsceneMode>()->m_flag, 1);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nInteractionMode, CMerGame::kModeCutscene);
  EXPECT_EQ(w.game.m_bCutscene, 1u);
  w.b.area->m_ownViewport.m_bZoomEnabled = false;
  w.game.m_pMasterArea = w.b.area.get();
  EXPECT_EQ(w.Run(122), kDone);
  EXPECT_TRUE(w.b.area->m_ownViewport.m_bZoomEnabled);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nInteractionMode, CMerGame::kModeNormal);
  EXPECT_EQ(w.game.m_bCutscene, 0u);
  w.game.m_pMasterArea = nullptr;
}

// 202 fades out and 203 in by message. Its run sets the video object's
// fade: from the full picture out, from black in; a length of 0 keeps the
// current one; below 10 the fade takes twenty steps at once, never past
// black nor past the length.
TEST(ScreenFadeActions, TheMessageSetsTheVideoFade) {
  InlineWorld w;
  inline_actions::InstallGameStateMessageRuns();
  EXPECT_EQ(w.Run(202), kDone);
  ASSERT_NE(w.Last<CNetMessageScreenFade>(), nullptr);
  EXPECT_EQ(w.Last<CNetMessageScreenFade>()->m_direction, 1);
  EXPECT_EQ(w.Run(203), kDone);
  EXPECT_EQ(w.Last<CNetMessageScreenFade>()->m_direction, 0);
  w.queue.Flush();  // without a video object the runs change nothing

  struct Case {
    const char* what;
    uint8_t direction, length;
    int counter, lengthAfter;
  } cases[] = {
      {"out, length kept: twenty steps down", 1, 0, 10, 30},
      {"out, length 9: stops at black", 1, 9, 0, 9},
      {"out, length 10: no steps", 1, 10, 10, 10},
      {"in, length kept: twenty steps up", 0, 0, 20, 30},
      {"in, length 9: stops at the length", 0, 9, 9, 9},
      {"in, length 12: no steps", 0, 12, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVideo video;
    ScopedProcessVideo held(&video);
    video.m_bRedrawEntireScreen = 0;
    CNetMessageScreenFade(c.direction, c.length, 0, 1, -1, -1).Run();
    EXPECT_EQ(video.m_nFadeDirection, c.direction);
    EXPECT_EQ(int(video.m_nFadeCounter), c.counter);
    EXPECT_EQ(int(g_nFadeLength), c.lengthAfter);
    EXPECT_EQ(video.m_bRedrawEntireScreen, 1);
    // Each further step moves one towards the end and stops there.
    for (int i = 0; i < 40; ++i) StepVideoFade(video);
    EXPECT_EQ(int(video.m_nFadeCounter), c.direction != 0 ? 0 : c.lengthAfter);
    g_nFadeLength = 30;
  }
  CNetMessageScreenFade::Installed() = nullptr;
}

// 412: number 1 = 0 turns zoom on, anything else off; 254 shakes by
// message with the low bytes of the point; 321 sets bit 0x80 for any
// non-zero number; 330 and 331 set and clear flag bits.
TEST(AreaViewActions, ZoomShakeAndAreaFlags) {
  InlineWorld w;
  CRecordingViewport& view = w.b.area->m_ownViewport;
  struct Zoom {
    int32_t n1;
    bool on;
  } zooms[] = {{0, true}, {1, false}, {-3, false}, {0, true}};
  for (const Zoom& z : zooms) {
    EXPECT_EQ(w.Run(412, z.n1), kDone);
    EXPECT_EQ(view.m_bZoomEnabled, z.on) << z.n1;
  }
  w.actor->m_curAction = CScriptAction(254, CScriptObjectSpec::ANYONE, 0x10020, 0, 0);
  w.actor->m_curAction.m_point = CPoint(0x105, 0x7);
  EXPECT_EQ(w.actor->DispatchAction(), kDone);
  const CNetMessageScreenShake* shake = w.Last<CNetMessageScreenShake>();
  ASSERT_NE(shake, nullptr);
  EXPECT_EQ(shake->m_duration, 0x20);
  EXPECT_EQ(shake->m_amplitudeX, 5);
  EXPECT_EQ(shake->m_amplitudeY, 7);
  EXPECT_EQ(shake->m_forced, 1);
  struct Flags {
    uint16_t id;
    int32_t n1;
    uint16_t after;
  } flags[] = {{321, 2, 0x80}, {330, 0x10003, 0x83}, {331, 0x81, 0x02}, {321, 0, 0x02}};
  for (const Flags& f : flags) {
    EXPECT_EQ(w.Run(f.id, f.n1), kDone);
    EXPECT_EQ(w.b.area->m_nAreaFlagWord, f.after) << f.id;
  }
}

// 190 posts the save of slot number 1's low byte; its run names and writes
// the save only for a slot below the rules' count.
TEST(ScriptedSave, PostsTheSlot) {
  InlineWorld w;
  EXPECT_EQ(w.Run(190, 0x102), kDone);
  ASSERT_NE(w.Last<CNetMessageSaveGame>(), nullptr);
  EXPECT_EQ(w.Last<CNetMessageSaveGame>()->m_slot, 2);
}

// With the game's remapping on, slots 0..2 save into 3..5 and the action
// keeps the slot it saved to; other slots stay.
TEST(ScriptedSave, TheGamesRemappingMovesTheFirstThreeSlots) {
  InlineWorld w;
  w.game.m_bRemapSaveSlots = 1;
  struct Case {
    int32_t n1, slot;
  } cases[] = {{-1, 255}, {0, 3}, {1, 4}, {2, 5}, {3, 3}, {0x102, 2}};
  for (const Case& c : cases) {
    w.queue.pending.clear();
    EXPECT_EQ(w.Run(190, c.n1), kDone) << c.n1;
    ASSERT_NE(w.Last<CNetMessageSaveGame>(), nullptr) << c.n1;
    EXPECT_EQ(w.Last<CNetMessageSaveGame>()->m_slot, c.slot) << c.n1;
    EXPECT_EQ(w.actor->m_curAction.m_number1 & 0xFF, c.slot) << c.n1;
  }
  w.game.m_bRemapSaveSlots = 0;
}

// 185: listed and loaded becomes the master area; listed but not loaded
// and not listed both fail and change nothing.
TEST(MasterArea, OnlyAListedLoadedArea) {
  InlineWorld w;
  w.game.m_rules.Table(RuleTable::MastArea).LoadText("2DA V1.0\n*\n AREA\n0 TESTAREA\n1 AR0900\n");
  CGameArea* before = w.game.m_pMasterArea;
  EXPECT_EQ(w.Run(185, 0, 0, "AR0900"), kFailed);
  EXPECT_EQ(w.Run(185, 0, 0, "AR0100"), kFailed);
  EXPECT_EQ(w.game.m_pMasterArea, before);
  EXPECT_EQ(w.Run(185, 0, 0, "testarea"), kDone);
  EXPECT_EQ(w.game.m_pMasterArea, w.b.area.get());
  w.game.m_pMasterArea = before;
}

// 404 and 405 announce the new bits (a missing variable: number 1, or 0);
// 446 adds once: a missing first variable is made in the game's table, and
// one of another scope is then not found again, so nothing else changes.
TEST(VariableBitsAndOnceOnly, ByMessageAndOnce) {
  InlineWorld w;
  CGameVariable v;
  v.SetName("BITS");
  v.m_intValue = 0x5;
  w.game.m_variables.SetVariable(v);
  struct Case {
    uint16_t id;
    const char* name;
    int32_t n1;
    int32_t posted;
  } cases[] = {{404, "bits", 0x2, 0x7}, {405, "bits", 0x4, 0x1}, {404, "fresh", 0x30, 0x30}, {405, "fresh", 0x30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    w.queue.pending.clear();
    EXPECT_EQ(w.Run(c.id, c.n1, 0, c.name, "global"), kDone);
    const CNetMessageSetVariable* m = w.Last<CNetMessageSetVariable>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_value, c.posted);
    EXPECT_EQ(m->m_scope, "GLOBAL");
  }
  EXPECT_EQ(w.Run(446, 5, 0, "GLOBALdone", "GLOBALsum"), kDone);
  EXPECT_EQ(Global(w.game, "DONE"), 1);
  EXPECT_EQ(Global(w.game, "SUM"), 5);
  EXPECT_EQ(w.Run(446, 5, 0, "GLOBALdone", "GLOBALsum"), kDone);
  EXPECT_EQ(Global(w.game, "SUM"), 5);
  w.actor->m_pLocalVariables = std::make_unique<CGameVariableTable>(8);
  EXPECT_EQ(w.Run(446, 5, 0, "LOCALSonce", "GLOBALother"), kDone);
  EXPECT_EQ(Global(w.game, "ONCE"), 0);
  EXPECT_EQ(Global(w.game, "OTHER"), -9999);
  EXPECT_EQ(w.actor->m_pLocalVariables->FindVariable("ONCE"), nullptr);
}

// 237: an empty saved list fails at once; past the travel and the
// synchronisation the stepper waits through stages 2..15 and ends at 16.
TEST(TravelStepper, WaitsFifteenUpdatesAfterTheSynchronisation) {
  InlineWorld w;
  EXPECT_EQ(w.Run(237, 0, 0), kFailed);
  EXPECT_EQ(w.Run(326, 0, 0), kFailed);
  EXPECT_EQ(w.Run(237, 0, 1), kDone);  // no session: the synchronisation is done at once
  w.actor->SetCurrentAction(CScriptAction(237, CScriptObjectSpec::ANYONE, 0, 2, 0));
  int updates = 0;
  uint16_t status = 0;
  while (status == 0 && updates < 100) {
    status = w.actor->DispatchAction();
    ++updates;
  }
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(updates, 15);
}

}  // namespace vortan::testing
