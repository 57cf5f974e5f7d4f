// The inline base actions on one object: effects posted, objects switched, identity bytes, flags, containers emptied, morale and the region trigger.
#include "ai/InlineObjectActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/ActionDispatch.h"
#include "ai/ObjectActionMessages.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureStateMessages.h"
#include "effects/CActiveEffect.h"
#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct ObjectWorld : CreatureWorld {
  ObjectWorld() {
    b.area->m_pMessageQueue = &queue;
    for (CScriptedObject* o : std::initializer_list<CScriptedObject*>{&door, &container}) {
      int32_t id = -1;
      CObjectRegistry::Add(id, o);
      o->m_id = id;
      o->m_pArea = b.area.get();
    }
    actor = Make(100, 100);
    target = Make(200, 200);
  }
  ~ObjectWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (CScriptedObject* o : std::initializer_list<CScriptedObject*>{&door, &container}) {
      CObjectRegistry::Remove(o->m_id);
      o->m_pArea = nullptr;
    }
    game.m_portraitOrder[0] = -1;
    game.m_nPartySize = 0;
  }
  uint16_t Run(CScriptedObject& o, uint16_t id, CAreaObject* t, int32_t n1 = 0, int32_t n2 = 0) {
    o.m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, n2, 0);
    return inline_actions::ObjectAction(o, t);
  }
  template <typename M>
  std::vector<const M*> All() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* found = dynamic_cast<const M*>(m.get())) out.push_back(found);
    return out;
  }
  CGameDoor door;
  CGameContainer container;
  TestCreature* actor = nullptr;
  TestCreature* target = nullptr;
};

}  // namespace

// The effect actions: 131 leaves a dead creature alone; 306 takes 50% of 7
// hit points as 3 (and -7 as -3, truncated); 298 aims from the actor; 68
// kills with kind 0x100 and flashes at the target.
TEST(InlineObjectActions, EffectsPosted) {
  ObjectWorld w;
  w.target->GetLiveStats().m_nState |= 0x800;
  EXPECT_EQ(w.Run(*w.actor, 131, w.target), kDone);
  EXPECT_TRUE(w.queue.pending.empty());
  w.target->GetLiveStats().m_nState &= ~0x800u;
  EXPECT_EQ(w.Run(*w.actor, 131, w.target), kDone);
  ASSERT_EQ(w.All<CNetMessageAddEffect>().size(), 1u);
  const CNetMessageAddEffect* death = w.All<CNetMessageAddEffect>()[0];
  EXPECT_EQ(death->m_pEffect->m_opcode, 13u);
  EXPECT_EQ(death->m_pEffect->m_param2, 4u);
  EXPECT_EQ(death->m_pEffect->m_sourceId, w.target->m_id);
  EXPECT_EQ(death->m_pEffect->m_creatorId, w.target->m_id);
  EXPECT_EQ(death->m_flag, 1);
  w.queue.pending.clear();

  struct Case {
    int16_t hitPoints;
    int32_t percent;
    int32_t param1;
  };
  for (const Case& c : {Case{7, 50, 3}, Case{-7, 50, -3}, Case{30000, 1000, 300000}}) {
    w.target->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(c.hitPoints));
    EXPECT_EQ(w.Run(*w.actor, 306, w.target, c.percent, 5), kDone);
    const CActiveEffect& e = *w.All<CNetMessageAddEffect>().back()->m_pEffect;
    EXPECT_EQ(e.m_opcode, 12u);
    EXPECT_EQ(int32_t(e.m_param1), c.param1) << c.hitPoints;
    EXPECT_EQ(e.m_param2, 5u);
    EXPECT_EQ(e.m_sourceId, w.actor->m_id);
    EXPECT_EQ(e.m_creatorId, w.target->m_id);
  }
  CRecordingViewport& view = w.b.area->m_ownViewport;
  EXPECT_EQ(w.Run(*w.actor, 68, w.target), kDone);
  ASSERT_EQ(view.m_pointEffects.size(), 1u);
  EXPECT_EQ(view.m_pointEffects[0], w.target->m_pos);
  EXPECT_EQ(w.All<CNetMessageAddEffect>().back()->m_pEffect->m_param2, 0x100u);
  // No target: finished, nothing sent.
  const size_t before = w.queue.pending.size();
  for (uint16_t id : {68, 131, 298, 306, 241, 259}) EXPECT_EQ(w.Run(*w.actor, id, nullptr), kDone) << id;
  EXPECT_EQ(w.queue.pending.size(), before);
}

// 125 on a party member changes nothing; 126 activates it; 320 answers
// 0xFFFE even when its message went; 390 and 370 fail without a target.
TEST(InlineObjectActions, SwitchesAndAnswers) {
  ObjectWorld w;
  w.game.m_portraitOrder[0] = w.target->m_id;
  w.game.m_nPartySize = 1;
  EXPECT_EQ(w.Run(*w.actor, 125, w.target), kDone);
  EXPECT_TRUE(w.All<CNetMessageSetObjectShown>().empty());
  EXPECT_EQ(w.Run(*w.actor, 126, w.target), kDone);
  ASSERT_EQ(w.All<CNetMessageSetObjectShown>().size(), 1u);
  EXPECT_EQ(w.All<CNetMessageSetObjectShown>()[0]->m_nValue, 1u);
  w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
  EXPECT_EQ(w.Run(*w.actor, 125, w.target), kDone);
  EXPECT_EQ(w.All<CNetMessageSetObjectShown>().back()->m_nValue, 0u);

  EXPECT_EQ(w.Run(*w.actor, 320, w.target, 777, 0x105), kFailed);
  ASSERT_EQ(w.All<CNetMessageSetSoundSetEntry>().size(), 1u);
  EXPECT_EQ(w.Run(*w.actor, 320, nullptr), kFailed);
  for (uint16_t id : {390, 370, 384, 379}) EXPECT_EQ(w.Run(*w.actor, id, nullptr), kFailed) << id;
  EXPECT_EQ(w.Run(*w.actor, 390, w.target, 1), kDone);
  EXPECT_EQ(w.target->m_bScriptsOff, 1);
  // 379 from a door is refused; 218 only a creature may ask.
  EXPECT_EQ(w.Run(w.door, 379, w.target, 2), kFailed);
  EXPECT_EQ(w.Run(w.door, 218, nullptr), kFailed);
  EXPECT_EQ(w.Run(*w.actor, 218, nullptr), kDone);
  EXPECT_EQ(w.actor->m_nLastAutoPause, 0x100u);
  // 132 speaks with flag 0 outside a cut-scene, 271 always with 1.
  EXPECT_EQ(w.Run(*w.actor, 132, w.target, 55), kDone);
  EXPECT_EQ(w.Run(*w.actor, 271, w.target, 56), kDone);
  const auto speech = w.All<CNetMessageSpeakStrRef>();
  ASSERT_EQ(speech.size(), 2u);
  EXPECT_EQ(speech[0]->m_flag, 0);
  EXPECT_EQ(speech[1]->m_flag, 1);
  EXPECT_EQ(speech[1]->m_strref, 56u);
}

// 153: the object specifier and live copy take the byte; the base copy
// becomes the old live copy with the new byte. 159 sets the alignment.
TEST(InlineObjectActions, IdentityBytes) {
  ObjectWorld w;
  w.target->m_liveTypeAI.m_EnemyAlly = 128;
  w.target->m_liveTypeAI.m_Race = 1;
  w.target->m_liveSpec = w.target->m_liveTypeAI;
  w.target->m_liveSpec.m_Race = 2;
  w.target->m_fileSpec.m_Race = 9;
  EXPECT_EQ(w.Run(*w.actor, 153, w.target, 0x105), kDone);
  EXPECT_EQ(w.target->m_liveTypeAI.m_EnemyAlly, 5);
  EXPECT_EQ(w.target->m_liveTypeAI.m_Race, 1);
  EXPECT_EQ(w.target->m_liveSpec.m_EnemyAlly, 5);
  EXPECT_EQ(w.target->m_liveSpec.m_Race, 2);
  EXPECT_EQ(w.target->m_fileSpec.m_EnemyAlly, 5);
  EXPECT_EQ(w.target->m_fileSpec.m_Race, 2);
  EXPECT_EQ(w.Run(*w.actor, 159, w.target, 17), kDone);
  EXPECT_EQ(w.target->m_liveTypeAI.m_Alignment, 17);
  EXPECT_EQ(w.target->m_fileSpec.m_Alignment, 17);
}

// 329: a creature three cells away in either axis sends nothing, two cells
// sends trigger 0x00D6; a door sends from anywhere.
TEST(InlineObjectActions, NearRegionTrigger) {
  ObjectWorld w;
  CGameTrigger trigger;
  trigger.m_pos = {400, 300};
  CGameTrigger* region = &trigger;
  const CPoint ref = region->GetPosition();
  struct Case {
    CPoint at;
    bool sent;
  };
  for (const Case& c : {Case{{ref.x + 3 * 16, ref.y}, false}, Case{{ref.x, ref.y - 3 * 12}, false},
                        Case{{ref.x + 2 * 16, ref.y + 2 * 12}, true}}) {
    w.queue.pending.clear();
    w.actor->m_pos = c.at;
    EXPECT_EQ(w.Run(*w.actor, 329, region), kDone);
    EXPECT_EQ(w.All<CNetMessageAddTrigger>().size(), c.sent ? 1u : 0u) << c.at.x << "," << c.at.y;
  }
  ASSERT_FALSE(w.All<CNetMessageAddTrigger>().empty());
  EXPECT_EQ(w.All<CNetMessageAddTrigger>()[0]->m_trigger, 0x00D6);
  w.queue.pending.clear();
  w.door.m_pos = {5000, 5000};
  EXPECT_EQ(w.Run(w.door, 329, region), kDone);
  EXPECT_EQ(w.All<CNetMessageAddTrigger>().size(), 1u);
}

// 280 with number 1 = 0 empties the slots whose item flags have 0x4 and
// lack 0x1; 223 empties all; a creature or door answers 0xFFFE.
TEST(InlineObjectActions, ContainersEmptied) {
  ObjectWorld w;
  AttachItem("MOVABLE", R"({"type": 1, "flags": 4})");
  AttachItem("CURSED", R"({"type": 1, "flags": 5})");
  AttachItem("FIXED", R"({"type": 1, "flags": 0})");
  AttachItem("MARKED", R"({"type": 1, "flags": 12})");
  auto fill = [&] {
    w.container.m_items.clear();
    for (const char* n : {"MOVABLE", "CURSED", "FIXED", "MARKED"})
      w.container.m_items.push_back(std::make_unique<CItemInstance>(CResRef(n), 1, 0, 0, 0, 0));
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& i : w.container.m_items)
      if (i) out.push_back(i->GetResRef().ToString().GetString());
    return out;
  };
  fill();
  EXPECT_EQ(w.Run(w.container, 280, nullptr, 0), kDone);
  EXPECT_EQ(names(), (std::vector<std::string>{"CURSED", "FIXED"}));
  fill();
  EXPECT_EQ(w.Run(w.container, 280, nullptr, 8), kDone);
  EXPECT_EQ(names(), (std::vector<std::string>{"MOVABLE", "CURSED", "FIXED"}));
  EXPECT_EQ(w.Run(w.container, 223, nullptr), kDone);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(w.Run(w.door, 223, nullptr), kFailed);
}

// 371 with 300: failure flag 300, breaking point 44 (its low byte), morale
// 0 and state bit 0x4; with 0 morale 10 and the opcode-24 and 36-kind
// opcode-142 effects go. Run by a door the message leaves the door alone.
TEST(InlineObjectActions, MoraleState) {
  ObjectWorld w;
  EXPECT_EQ(w.Run(*w.actor, 371, nullptr, 300, 9), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.actor->m_nStateSwitch, 300u);
  EXPECT_EQ(w.actor->m_bStateSwitch, 44);
  EXPECT_EQ(w.actor->m_baseStats.U8(CCreatureFileHeader::kMorale), 0);
  EXPECT_NE(w.actor->GetLiveStats().m_nState & 0x4, 0u);
  EXPECT_EQ(w.Run(*w.actor, 371, nullptr, 0), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.actor->m_baseStats.U8(CCreatureFileHeader::kMorale), 10);
  EXPECT_EQ(w.actor->GetLiveStats().m_nState & 0x4, 0u);
  EXPECT_EQ(w.Run(w.door, 371, nullptr, 300), kDone);
  EXPECT_EQ(w.All<CNetMessageSetMoraleState>().size(), 1u);
  w.queue.Flush();
}

}  // namespace vortan::testing
