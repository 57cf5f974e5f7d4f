// Tests of the effect, spell, visual, action and script messages: generator bytes both ways, give-up cases and their runs.
#include <gtest/gtest.h>

#include "ai/ScriptedObject.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/ActionNetMessages.h"
#include "game/EffectNetMessages.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

// Checks each message from three sides: what Marshal writes against the generator's bytes, what
// Unmarshal makes of the same bytes, and what Run does to objects in a small world. GoogleTest
// builds a fresh fixture for each test, so SetUp gives every test a new creature and door, and
// queue or effect changes don't leak into the next one. The messages are built with the local ids
// read from those two objects, while the payloads name objects by owner and remote number, so a
// round trip also tests the translation between the two. Inside one test the objects are shared
// and the order of the Run calls matters.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    creature = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
    door = world.Add<CScriptedObject>(kSecondOwner, kSecondRemote, CAreaObject::kTypeDoor);
    target = creature->m_id;
    second = door->m_id;
  }
  // A message that gives up leaves the fresh vector empty, so the tests read an empty result as
  // "nothing to send".
  template <class M>
  Bytes Marshalled(const M& m) {
    std::vector<uint8_t> out;
    m.Marshal(out);
    return out;
  }
  MessageWorld world;
  CGameSprite* creature = nullptr;
  CScriptedObject* door = nullptr;
  int32_t target = -1;
  int32_t second = -1;
  // Must stay an id that no object in the world has: the give-up cases depend on its lookup
  // failing.
  static constexpr int32_t kGone = 0x7F000001;
};

// Every class answers kind 'C', its subtype and its category.
TEST_F(MessagesTest, ClassesAnswerTheirSubtypeAndCategory) {
  struct Row {
    std::unique_ptr<CNetMessage> m;
    uint8_t subtype;
    int32_t category;
  };
  // A plain array, because the rows hold unique_ptr and can't be copied out of an initializer
  // list, as a vector would need.
  Row rows[] = {
      {std::make_unique<CNetMessageAddEffect>(), 1, 1},
      {std::make_unique<CNetMessageCreateProjectile>(), 26, 2},
      {std::make_unique<CNetMessageCastSpell>(), 102, 1},
      {std::make_unique<CNetMessageAttachVisualEffect>(), 83, 3},
      {std::make_unique<CNetMessageDetachVisualCell>(), 84, 5},
      {std::make_unique<CNetMessageExpireEffects>(), 113, 1},
      {std::make_unique<CNetMessageSetSpriteState>(), 137, 4},
      {std::make_unique<CNetMessageAreaViewPoint>(), 110, 3},
      {std::make_unique<CNetMessageRemoveAreaVisuals>(), 119, 4},
      {std::make_unique<CNetMessageAddAction>(), 0, 1},
      {std::make_unique<CNetMessageAppendAction>(), 27, 1},
      {std::make_unique<CNetMessageQueueResponse>(), 28, 1},
      {std::make_unique<CNetMessageClearActionQueue>(), 5, 1},
      {std::make_unique<CNetMessageStopAttack>(), 6, 1},
      {std::make_unique<CNetMessageClearTriggers>(), 8, 1},
      {std::make_unique<CNetMessageBlockScripts>(), 141, 5},
      {std::make_unique<CNetMessageSetSpecialScript>(), 87, 3},
      {std::make_unique<CNetMessageSetAreaScript>(), 129, 4},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.m->GetKind(), 'C');
    EXPECT_EQ(r.m->GetSubtype(), r.subtype);
    // The subtype is cast to int because a uint8_t would be streamed as a character and make the
    // failure text unreadable.
    EXPECT_EQ(r.m->GetCategory(), r.category) << int(r.subtype);
  }
}

// The small classes: Marshal gives the generator's bytes, Unmarshal of them
// the fields, and a gone target gives up or writes (0, -1) as each layout says.
TEST_F(MessagesTest, SmallClassesRoundTripByteExact) {
  {
    CNetMessageCreateProjectile m(4, second, CPoint(100, 200), 30, target, target);
    EXPECT_EQ(m.m_nType, 5);  // stored plus one
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("projectile")));
    CNetMessageCreateProjectile back;
    // A default-built message already holds 1, the same value that a constructor argument of 0
    // gives once one is added.
    EXPECT_EQ(back.m_nType, 1);
    ASSERT_TRUE(back.Unmarshal(Packet(26, Payload("projectile"))));
    EXPECT_EQ(back.m_targetId, target);
    EXPECT_EQ(back.m_nType, 5);
    EXPECT_EQ(back.m_projectileTarget, second);
    EXPECT_EQ(back.m_height, 30u);
    // The two ids behave differently when gone. A missing projectile target still gives a full
    // payload, while a missing m_targetId gives nothing. The same message is used for both, with
    // just m_targetId changed in between, so the second result can't come from the other fields.
    CNetMessageCreateProjectile none(0, kGone, CPoint(0, 0), 0, target, target);
    EXPECT_EQ(Hex(Marshalled(none)), Hex(Payload("projectile_notarget")));
    none.m_targetId = kGone;
    EXPECT_TRUE(Marshalled(none).empty());
  }
  {
    CNetMessageCastSpell m("SPWI112", second, target, target);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("castspell")));
    CNetMessageCastSpell back;
    ASSERT_TRUE(back.Unmarshal(Packet(102, Payload("castspell"))));
    EXPECT_STREQ(back.m_spell, "SPWI112");
    EXPECT_EQ(back.m_spellTarget, second);
  }
  {
    // The name goes in as lower case and is compared as upper case after reading, so a change in
    // how resource names treat case shows up here.
    CNetMessageAttachVisualEffect m(CResRef("spfire"), target, target);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("attachvisual")));
    CNetMessageAttachVisualEffect back;
    ASSERT_TRUE(back.Unmarshal(Packet(83, Payload("attachvisual"))));
    EXPECT_TRUE(back.m_resource == "SPFIRE");
  }
  {
    CNetMessageDetachVisualCell m(CResRef("SPFIRE"), 2, target, target);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("detachvisual")));
    CNetMessageDetachVisualCell back;
    ASSERT_TRUE(back.Unmarshal(Packet(84, Payload("detachvisual"))));
    EXPECT_TRUE(back.m_resource == "SPFIRE");
    EXPECT_EQ(back.m_nKind, 2);
    // Unlike most of the classes here, this one is still written when its object is gone, and with
    // an empty resource name as well.
    CNetMessageDetachVisualCell gone(CResRef(), 1, kGone, kGone);
    EXPECT_EQ(Hex(Marshalled(gone)), Hex(Payload("detachvisual_none")));
    Bytes nine = Payload("detachvisual");
    // The length stays right and one byte is out of range, so the refusal shows that the reader
    // checks values and not just size.
    nine[8] = 9;
    EXPECT_FALSE(back.Unmarshal(Packet(84, nine)));
  }
  {
    CNetMessageExpireEffects m(150, target, target);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("expire")));
    CNetMessageExpireEffects back;
    ASSERT_TRUE(back.Unmarshal(Packet(113, Payload("expire"))));
    EXPECT_EQ(back.m_nOffset, 150u);
  }
  {
    CNetMessageSetSpriteState m(1, 5, target, target);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("spritestate")));
    CNetMessageSetSpriteState back;
    ASSERT_TRUE(back.Unmarshal(Packet(137, Payload("spritestate"))));
    EXPECT_EQ(back.m_nOn, 1u);
    EXPECT_EQ(back.m_nLevel, 5u);
  }
  {
    CNetMessageAreaViewPoint m(target, 640, 480, 90);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("viewpoint")));
    CNetMessageAreaViewPoint back;
    ASSERT_TRUE(back.Unmarshal(Packet(110, Payload("viewpoint"))));
    EXPECT_EQ(back.m_target, target);
    EXPECT_EQ(back.m_duration, 90u);
    CNetMessageAreaViewPoint gone(kGone, 1, 1, 1);
    EXPECT_TRUE(Marshalled(gone).empty());
  }
  {
    // Both ids are -1 and the bytes are still expected: this message is about an area and a table,
    // so it must not depend on finding an object.
    CNetMessageRemoveAreaVisuals m(CResRef("ar0100"), CResRef("vistable"), -1, -1);
    EXPECT_EQ(Hex(Marshalled(m)), Hex(Payload("removevisuals")));
    CNetMessageRemoveAreaVisuals back;
    ASSERT_TRUE(back.Unmarshal(Packet(119, Payload("removevisuals"))));
    EXPECT_TRUE(back.m_area == "AR0100");
    EXPECT_TRUE(back.m_table == "VISTABLE");
  }
  {
    // The target-only and one-byte classes use the shared layouts.
    EXPECT_EQ(Hex(Marshalled(CNetMessageClearActionQueue(target, target))), Hex(Payload("refonly")));
    // Three classes share one expected payload because the subtype is not part of it; Packet takes
    // the subtype separately.
    EXPECT_EQ(Hex(Marshalled(CNetMessageStopAttack(target, target))), Hex(Payload("refonly")));
    EXPECT_EQ(Hex(Marshalled(CNetMessageClearTriggers(target, target))), Hex(Payload("refonly")));
    EXPECT_TRUE(Marshalled(CNetMessageClearTriggers(kGone, kGone)).empty());
    EXPECT_EQ(Hex(Marshalled(CNetMessageBlockScripts(0x5A, target, target))), Hex(Payload("refbyte")));
    EXPECT_TRUE(Marshalled(CNetMessageBlockScripts(1, kGone, kGone)).empty());
    EXPECT_EQ(Hex(Marshalled(CNetMessageSetSpecialScript(CResRef("spwi101"), target, target))),
              Hex(Payload("refresname")));
    // A gone target with an empty name still produces bytes here, whereas the two classes checked
    // just above produce none.
    EXPECT_EQ(Hex(Marshalled(CNetMessageSetSpecialScript(CResRef(), kGone, kGone))),
              Hex(Payload("refresname_none_empty")));
    EXPECT_EQ(Hex(Marshalled(CNetMessageSetAreaScript(CResRef("ar0100"), 2, target, target))),
              Hex(Payload("areascript")));
    EXPECT_EQ(Hex(Marshalled(CNetMessageSetAreaScript(CResRef(), 9, kGone, kGone))), Hex(Payload("areascript_none")));
    CNetMessageSetAreaScript back;
    ASSERT_TRUE(back.Unmarshal(Packet(129, Payload("areascript"))));
    EXPECT_TRUE(back.m_script == "AR0100");
    EXPECT_EQ(back.m_nLevel, 2);
    CNetMessageBlockScripts block;
    ASSERT_TRUE(block.Unmarshal(Packet(141, Payload("refbyte"))));
    EXPECT_EQ(block.m_nValue, 0x5A);
    Bytes unknown = Payload("refbyte");
    // Changes the owner in the leading pair, so that it no longer names an object in the world.
    unknown[0] = 5;
    EXPECT_FALSE(block.Unmarshal(Packet(141, unknown)));  // required target
    CNetMessageSetSpecialScript special;
    ASSERT_TRUE(special.Unmarshal(Packet(87, Payload("refresname_none_empty"))));  // optional target
    // For an optional target, an unresolved pair is not an error: the message is accepted and the
    // id reads -1, so later code has to expect that value.
    EXPECT_EQ(special.m_targetId, -1);
  }
}

// The sample values differ from one another so that swapped fields show up in the bytes. The -2
// tests the sign, and 0x10000 does not fit in 16 bits, so a field written too narrow would lose
// it. The target id sits inside the object specifier, which makes the action itself depend on id
// translation. The generator's addaction and queueresponse payloads hold the same values, so a
// change here breaks the comparison with both.
CScriptAction WalkAction(int32_t target) {
  CScriptAction walk(23, CPoint(320, 240), 7, -2);
  walk.m_actor.m_EnemyAlly = 2;
  const uint8_t ids[5] = {1, 2, 3, 4, 5};
  walk.m_target = CScriptObjectSpec::CScriptObjectSpecFull(128, 2, 1, 2, 3, 1, 17, target, ids, "Guard");
  walk.m_number3 = 0x10000;
  walk.m_string1 = "DOOR01";
  return walk;
}

TEST_F(MessagesTest, ActionMessagesRoundTripAndRunInArrivalOrder) {
  CNetMessageAddAction add(target, WalkAction(target));
  EXPECT_EQ(Hex(Marshalled(add), 400), Hex(Payload("addaction"), 400));
  CNetMessageAppendAction append(target, WalkAction(target), 1);
  EXPECT_EQ(Hex(Marshalled(append), 400), Hex(Payload("addaction"), 400));  // the mark stays off the wire
  EXPECT_TRUE(Marshalled(CNetMessageAddAction(kGone, WalkAction(target))).empty());

  // Two received add-action messages: the second ends at the head.
  CNetMessageAddAction first, then;
  ASSERT_TRUE(first.Unmarshal(Packet(0, Payload("addaction"))));
  Bytes other = Payload("addaction");
  // Changing one byte is enough because 23 and 3 both fit in the low byte of the id.
  other[8] = 3;  // action ID 3
  ASSERT_TRUE(then.Unmarshal(Packet(0, other)));
  EXPECT_EQ(first.m_target, target);
  // The instance inside the action must come back as a local id, just like the message's own
  // target.
  EXPECT_EQ(first.m_action.m_target.m_Instance, target);
  first.Run();
  then.Run();
  ASSERT_EQ(creature->m_actionQueue.size(), 2u);
  // The queue now reads 3, 23: the action that arrived last is in front, so two add-action
  // messages end up in the reverse of their arrival order.
  EXPECT_EQ(creature->m_actionQueue[0]->m_id, 3);
  EXPECT_EQ(creature->m_actionQueue[creature->m_actionQueue.size() - 1]->m_id, 23);
  EXPECT_EQ(creature->m_bResponseQueued, 1);

  // The clear bit clears where the message was posted, never on arrival.
  CNetMessageAppendAction received;
  ASSERT_TRUE(received.Unmarshal(Packet(27, Payload("addaction"))));
  // Built from bytes, this message has no clear mark, so the queue grows from 2 to 3.
  received.Run();
  EXPECT_EQ(creature->m_actionQueue.size(), 3u);
  // This one was built locally with the mark set to 1. It empties the three queued actions first
  // and then adds its own, which leaves one.
  append.Run();
  ASSERT_EQ(creature->m_actionQueue.size(), 1u);
  // The action that was appended also carries bit 0 in its flags.
  EXPECT_EQ(creature->m_actionQueue[0]->m_flags & 1, 1);

  // The same for an object that is not a creature.
  CNetMessageAddAction forDoor(second, CScriptAction(3, CPoint(0, 0), 0, 0));
  forDoor.Run();
  EXPECT_EQ(door->m_actionQueue.size(), 1u);
  // The door already has one action queued, so a size of 1 afterwards, with id 4, proves that the
  // old one was cleared and not merely kept.
  CNetMessageAppendAction clearDoor(second, CScriptAction(4, CPoint(0, 0), 0, 0), 1);
  clearDoor.Run();
  ASSERT_EQ(door->m_actionQueue.size(), 1u);
  EXPECT_EQ(door->m_actionQueue[0]->m_id, 4);
}

TEST_F(MessagesTest, QueueResponseRoundTripAndBounds) {
  CScriptResponse r;
  r.m_weight = 4;
  r.m_responseNumber = 2;
  r.m_blockNumber = 9;
  r.m_scriptSlot = 0;
  r.AddAction(WalkAction(target));
  r.AddAction(CScriptAction(3, CPoint(-1, -1), 0, 0));
  CNetMessageQueueResponse m(r, 1, 0, target, target);
  EXPECT_EQ(Hex(Marshalled(m), 600), Hex(Payload("queueresponse"), 600));
  CNetMessageQueueResponse back;
  ASSERT_TRUE(back.Unmarshal(Packet(28, Payload("queueresponse"))));
  EXPECT_EQ(back.m_bSkipIfRunning, 1u);
  EXPECT_EQ(back.m_response.m_blockNumber, 9);
  ASSERT_EQ(back.m_response.m_actions.size(), 2u);
  EXPECT_EQ(back.m_response.m_actions[0]->m_id, 23);
  CScriptResponse empty;
  // A response without actions is valid and has its own payload; it is not treated as a message to
  // give up on.
  EXPECT_EQ(Hex(Marshalled(CNetMessageQueueResponse(empty, 0, 1, target, target))),
            Hex(Payload("queueresponse_empty")));
  // A count past what the payload holds, and an action whose specifier
  // names an unknown instance, drop the message.
  Bytes big = Payload("queueresponse_empty");
  // The payload holds no actions, so a count with 0xFF in its low byte promises far more than is
  // there. The reader must refuse it and not run past the end.
  big[24] = 0xFF;
  EXPECT_FALSE(back.Unmarshal(Packet(28, big)));
  Bytes unknown = Payload("queueresponse");
  // The sum is 64: 26 bytes up to the first action, then 38 inside it. It depends on the layout of
  // the action, so it has to move if a field before the specifier's instance changes size.
  unknown[26 + 2 + 22 + 7 + 7] = 6;  // the first action's target instance owner
  EXPECT_FALSE(back.Unmarshal(Packet(28, unknown)));
}

TEST_F(MessagesTest, StopAttackTriggersBlockAndAreaScriptSlots) {
  // A walking creature goes on walking; an attacking one gets the no-op.
  creature->m_curAction = CScriptAction(23, CPoint(1, 1), 0, 0);
  CNetMessageStopAttack(target, target).Run();
  EXPECT_EQ(creature->m_curAction.m_id, 23);
  // The current action is set again on each pass, because the pass before has left it at 0.
  for (uint16_t id : {8, 137, 139, 198, 265, 266, 267, 293, 294, 334}) {
    creature->m_curAction = CScriptAction(id, CPoint(1, 1), 0, 0);
    CNetMessageStopAttack(target, target).Run();
    EXPECT_EQ(creature->m_curAction.m_id, 0) << id;
  }
  // These ids sit right beside the stoppable ones, and 138 lies between 137 and 139, so a check
  // that turned single ids into a range would fail here.
  for (uint16_t id : {7, 9, 138, 140, 264, 268, 292, 295, 333, 335}) EXPECT_FALSE(CGameSprite::IsStoppableAttack(id));

  // Set to 0 first, so that the 1 below can only come from the message.
  door->m_bScriptsOff = 0;
  CNetMessageBlockScripts(1, second, second).Run();
  EXPECT_EQ(door->m_bScriptsOff, 1);

  // Levels 1 to 3 follow 6 minus the level, giving slots 5, 4 and 3. Level 4 breaks the pattern
  // and gives slot 0, not 2. Anything else, here 0, 5 and 9, falls back to slot 6.
  for (auto [level, slot] : {std::pair{1, 5}, {2, 4}, {3, 3}, {4, 0}, {0, 6}, {5, 6}, {9, 6}})
    EXPECT_EQ(CNetMessageSetAreaScript::SlotForLevel(uint16_t(level)), slot) << level;
}

TEST_F(MessagesTest, SpriteStateClampsLevelAndSwitchesBit) {
  // The level is held between 1 and 5: 0 is raised to 1, 9 is lowered to 5, and the values in
  // between are stored as they are.
  for (auto [level, stored] : {std::pair{0u, 1u}, {1u, 1u}, {3u, 3u}, {5u, 5u}, {9u, 5u}}) {
    CNetMessageSetSpriteState(1, level, target, target).Run();
    EXPECT_EQ(creature->m_nStateSwitchLevel, stored) << level;
  }
  EXPECT_EQ(creature->m_bStateSwitch, 1);
  EXPECT_EQ(creature->m_baseStats.U32(CCreatureFileHeader::kState) & 0x4, 0x4u);
  // Switching the state on drops the base morale to 0; switching it off below puts it at 10.
  EXPECT_EQ(creature->m_baseStats.U8(CCreatureFileHeader::kMorale), 0);
  CNetMessageSetSpriteState(0, 2, target, target).Run();
  EXPECT_EQ(creature->m_baseStats.U32(CCreatureFileHeader::kState) & 0x4, 0u);
  // The live stats are checked as well as the base stats, since clearing the bit in just one of
  // them would leave the two in disagreement.
  EXPECT_EQ(creature->GetLiveStats().m_nState & 0x4, 0u);
  EXPECT_EQ(creature->m_baseStats.U8(CCreatureFileHeader::kMorale), 10);
}

// The effect posted for the creature: the generator's field values.
std::unique_ptr<CActiveEffect> MakeEffect(uint16_t opcode, const char* resource, uint32_t hi, uint32_t lo,
                                          int32_t source) {
  ItemEffectRecord r;
  // The first parameter is -10 when read as a signed 32-bit number, so it tests that the full
  // width survives.
  r.opcode = opcode, r.target = 2, r.power = 3, r.param1 = 0xFFFFFFF6, r.param2 = 1;
  r.SetTimingWord(0x0101);
  r.duration = 60, r.probability1 = 100, r.probability2 = 0;
  CResRef(resource).CopyTo(r.resource);
  // The two numbers always travel in the dice fields of the record. Opcode 12 reads them as dice
  // count and sides, opcode 13 as highest and lowest level.
  r.diceCount = hi, r.diceSides = lo, r.savingThrowType = 4, r.savingThrowBonus = -2, r.special = 9;
  std::unique_ptr<CActiveEffect> e(
      CActiveEffect::CreateFromRecord(r, EffectSourcePoint(CPoint(410, 310)), source, EffectTargetPoint(CPoint(400, 300)), -1));
  // The factory may return null for an opcode it does not serve, and the lines below write through
  // the pointer. Callers that need an effect assert on the result.
  if (!e) return e;
  // Set directly on the finished effect, after the factory is done, so these values reach the
  // other side only if the message carries them itself.
  e->m_school = 5, e->m_flags = 1, e->m_extraWord1 = 0xABCD, e->m_projectileType = 77, e->m_casterLevel = 9;
  e->m_secondaryType = 3, e->m_sourceRes = CResRef("SPWI101"), e->m_sourceType = 1;
  return e;
}

TEST_F(MessagesTest, AddEffectRoundTripRebuildsThroughTheFactory) {
  struct Row {
    const char* name;
    uint16_t opcode;
    const char* resource;
    uint32_t hi, lo;
    int32_t source;
    // The name is written without padding: SPWI101 has 7 letters, so 102 bytes become 109. A
    // missing source does not shorten the payload.
    size_t size;
  };
  const Row rows[] = {
      {"addeffect", 12, "SPWI101", 6, 2, second, 109},  // dice
      {"addeffect_noname", 12, "", 6, 2, -1, 102},      // no resource, no source
      {"addeffect_levels", 13, "", 12, 3, -1, 102},     // level range, highest first
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CNetMessageAddEffect m(target, MakeEffect(r.opcode, r.resource, r.hi, r.lo, r.source), 0);
    const Bytes out = Marshalled(m);
    EXPECT_EQ(out.size(), r.size);
    EXPECT_EQ(Hex(out, 200), Hex(Payload(r.name), 200));
    CNetMessageAddEffect back;
    ASSERT_TRUE(back.Unmarshal(Packet(1, Payload(r.name))));
    // An assert and not an expect, because the next line dereferences the pointer.
    ASSERT_TRUE(back.m_pEffect);
    const CActiveEffect& e = *back.m_pEffect;
    EXPECT_EQ(back.m_target, target);
    EXPECT_EQ(e.m_opcode, r.opcode);
    EXPECT_EQ(e.m_resource.ToString().GetLength(), int(std::strlen(r.resource)));
    EXPECT_EQ(e.m_sourceId, r.source);
    EXPECT_EQ(e.m_school, 5u);
    EXPECT_EQ(e.m_extraWord1, 0xABCDu);
    EXPECT_EQ(e.m_projectileType, 77u);
    EXPECT_TRUE(e.m_sourceRes == "SPWI101");
    EXPECT_EQ(e.m_targetPoint.x, 400);
    EXPECT_EQ(e.m_sourcePoint.y, 310);
    // The same pair of numbers lands in different fields depending on the opcode: for opcode 13,
    // 12 and 3 become the highest and lowest level.
    if (r.opcode == 13) {
      EXPECT_EQ(e.m_maxLevel, 12u);
      EXPECT_EQ(e.m_minLevel, 3u);
    } else {
      EXPECT_EQ(e.m_diceCount, 6u);
      EXPECT_EQ(e.m_diceSides, 2u);
    }
    // And it marshals back to the same bytes.
    EXPECT_EQ(Hex(Marshalled(back), 200), Hex(Payload(r.name), 200));
  }
  // Gone target: nothing sent. Unknown source pair: dropped.
  EXPECT_TRUE(Marshalled(CNetMessageAddEffect(kGone, MakeEffect(12, "", 1, 1, -1), 0)).empty());
  Bytes unknownSource = Payload("addeffect");
  // The 7 stands for the letters of SPWI101, which puts the source owner at byte 93 of 109. In a
  // payload without a name the same byte would be at 86.
  unknownSource[29 + 7 + 57] = 6;
  CNetMessageAddEffect back;
  EXPECT_FALSE(back.Unmarshal(Packet(1, unknownSource)));
  // An opcode the factory does not serve is dropped, never applied.
  EXPECT_FALSE(back.Unmarshal(Packet(1, Payload("addeffect_unserved"))));
  // A refused message must not keep a half-built effect.
  EXPECT_FALSE(back.m_pEffect);
  // Every truncation fails.
  const Bytes full = Packet(1, Payload("addeffect"));
  // Stops one short of the full size, since the complete packet is valid. Length 0 and cuts inside
  // the packet header are covered too.
  for (size_t len = 0; len < full.size(); ++len)
    EXPECT_FALSE(back.Unmarshal(std::span<const uint8_t>(full.data(), len))) << len;
}

// Turning the state off takes opcode 24 and opcode 142 with parameter 2 of
// 36 from both lists; another 142 stays.
TEST_F(MessagesTest, SpriteStateOffRemovesTheSwitchEffectsFromBothLists) {
  // Opcode 24 appears with parameters 0 and 7 to show that its parameter does not matter, while
  // opcode 142 goes only with 36. The cases are spread over the timed and the equipped list, so a
  // removal that forgets one list fails.
  struct Entry {
    uint16_t opcode;
    uint32_t param2;
    bool equipped;
    bool stays;
  } entries[] = {{24, 0, false, false}, {24, 7, true, false}, {142, 36, false, false},
                 {142, 36, true, false}, {142, 12, false, true}, {142, 12, true, true}};
  // The lists take over the effects through release(); these pointers are kept as keys for Find
  // and nothing more.
  std::vector<CActiveEffect*> added;
  for (const Entry& e : entries) {
    std::unique_ptr<CActiveEffect> effect = MakeEffect(e.opcode, "", 1, 1, -1);
    ASSERT_TRUE(effect) << e.opcode;
    // Replaces the 1 that MakeEffect puts in every effect.
    effect->m_param2 = e.param2;
    added.push_back(effect.get());
    (e.equipped ? creature->EquippedEffects() : creature->TimedEffectList()).AddTail(effect.release());
  }
  CNetMessageSetSpriteState(0, 1, target, target).Run();
  for (size_t i = 0; i < std::size(entries); ++i) {
    const CEffectList& list = entries[i].equipped ? creature->EquippedEffects() : creature->TimedEffectList();
    EXPECT_EQ(list.Find(added[i]) != nullptr, entries[i].stays) << i;
  }
}

// Expiry as of the offset on both lists; what is due later stays, and the
// morale is reset either way.
TEST_F(MessagesTest, ExpireEffectsRemovesWhatIsDueOnBothListsAndResetsMorale) {
  // The deadlines are absolute game times, so they are built from the current one. Without a game
  // the clock counts as 0 and the same distances hold.
  const uint32_t now = vortan::GetGame() != nullptr ? vortan::GetGame()->m_worldTimer.m_gameTime : 0;
  // With an offset of 150 the limit is inclusive: now + 100 and now + 150 are due, now + 151
  // stays. The last entry would be long due by its number, 10, but its timing keeps it out of the
  // comparison.
  struct Entry {
    uint32_t timing, duration;
    bool equipped, stays;
  } entries[] = {{CActiveEffect::kTimingAbsolute, now + 100, false, false},
                 {CActiveEffect::kTimingAbsolute, now + 150, true, false},
                 {CActiveEffect::kTimingAbsolute, now + 151, false, true},
                 {CActiveEffect::kTimingAbsolute, now + 400, true, true},
                 {1, now + 10, false, true}};  // a permanent effect has no expiry
  std::vector<CActiveEffect*> added;
  for (const Entry& e : entries) {
    std::unique_ptr<CActiveEffect> effect = MakeEffect(12, "", 1, 1, -1);
    ASSERT_TRUE(effect);
    effect->m_timing = e.timing;
    effect->m_duration = e.duration;
    added.push_back(effect.get());
    (e.equipped ? creature->EquippedEffects() : creature->TimedEffectList()).AddTail(effect.release());
  }
  // Starts at a value other than 10, so that the reset can be seen.
  creature->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 3);
  CNetMessageExpireEffects(150, target, target).Run();
  for (size_t i = 0; i < std::size(entries); ++i) {
    const CEffectList& list = entries[i].equipped ? creature->EquippedEffects() : creature->TimedEffectList();
    EXPECT_EQ(list.Find(added[i]) != nullptr, entries[i].stays) << i;
  }
  EXPECT_EQ(creature->m_baseStats.U8(CCreatureFileHeader::kMorale), 10);
}

// A cast needs both objects: a gone caster or spell target casts nothing
// and leaves the creature as it was.
TEST_F(MessagesTest, CastSpellWithAMissingObjectDoesNothing) {
  // Covers both ways of having no object, an id that is not found and -1, first for the caster and
  // then for the spell target, with the other side valid each time.
  for (auto [caster, at] : {std::pair{kGone, second}, {target, kGone}, {-1, second}, {target, -1}}) {
    CNetMessageCastSpell m(CString("SPWI112"), at, caster, caster);
    m.Run();
    EXPECT_EQ(creature->m_timedEffects.GetCount(), 0) << caster << " " << at;
  }
}

TEST_F(MessagesTest, AddEffectRunHandsTheEffectToScriptedTargetsOnly) {
  // This object exists and is found, but it is not a scripted one, so it tests a different refusal
  // from the gone target below.
  CAreaObject* sound = world.Add(4, 0x00440001, CAreaObject::kTypeAmbientSound);
  CNetMessageAddEffect toSound(sound->m_id, MakeEffect(12, "", 1, 1, -1), 0);
  toSound.Run();
  EXPECT_TRUE(toSound.m_pEffect);  // kept, freed with the message
  CNetMessageAddEffect toGone(kGone, MakeEffect(12, "", 1, 1, -1), 0);
  toGone.Run();
  EXPECT_TRUE(toGone.m_pEffect);
  CNetMessageAddEffect toDoor(second, MakeEffect(12, "", 1, 1, -1), 0);
  toDoor.Run();
  // The message gives up its pointer once the door has the effect; if both kept it, the effect
  // would be freed twice.
  EXPECT_FALSE(toDoor.m_pEffect);  // handed over
}

}  // namespace
}  // namespace vortan::testing
