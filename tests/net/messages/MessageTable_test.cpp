// The subtype table: one class per subtype, and every landed message class on its row.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "actions/ActionMessages.h"
#include "ai/DialogMessages.h"
#include "area/AreaMessages.h"
#include "area/effects/EffectMessages.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureMessages.h"
#include "creature/RefreshMessages.h"
#include "game/EffectNetMessages.h"
#include "game/FeedbackMessages.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/PartyMessages.h"
#include "game/StoreMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageClearPendingTravel.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageMakeGlobal.h"
#include "net/NetMessageScriptObject.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/messages/MessageFactory.h"
#include "net/NetMessages.h"
#include "net/messages/PendingMessages.h"

namespace vortan::testing {
namespace {

// Each subtype's delivery category, 0..145 (0: computed by the message).
constexpr char kCategories[] =
    "11132112133313444414145555211140401454211251112441121433331231412222351214321255455352331444411245411415444424"
    "3211334534333422343415444444444554452";
// One digit for each subtype from 0 to 146 makes 147 characters, and the terminating zero makes
// 148. A digit dropped or added would shift every later category onto the wrong row, so the length
// is fixed at compile time.
static_assert(sizeof kCategories == 148);

// Walks the table by index and compares each row with three sources: its own position, the digit
// string above and the object the factory builds for that number. A new subtype therefore needs a
// row, a digit and a factory entry together.
TEST(MessageTable, EverySubtypeHasOneClassOfItsOwn) {
  const auto table = GameMessageTable();
  // A fatal check, because the loop uses the same index for kCategories and a longer table would
  // run past its digits.
  ASSERT_EQ(table.size(), 147u);
  std::set<std::string> names;
  for (size_t i = 0; i < table.size(); ++i) {
    const GameMessageRow& row = table[i];
    // A row's position is its subtype. Code that looks up a row with table[subtype], as a later
    // test here does, relies on this.
    EXPECT_EQ(row.subtype, i);
    // insert reports false in second when the name is already in the set, which catches a class
    // listed on two rows.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Subtracting the character zero turns the digit into a number: index 3 holds '3', so row 3
    // must have category 3.
    EXPECT_EQ(row.category, kCategories[i] - '0') << row.name;
    std::unique_ptr<CNetMessage> m = CreateGameMessage(uint8_t(i));
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m->GetKind(), 'C') << row.name;
    EXPECT_EQ(m->GetSubtype(), i) << row.name;
    // A row with category 0 has no fixed value to compare, because the message works it out from
    // its own state or the game's. The else branch limits this to two subtypes, so a 0 entered by
    // mistake elsewhere fails.
    if (row.category != 0) {
      EXPECT_EQ(m->GetCategory(), row.category) << row.name;
    } else {
      EXPECT_TRUE(i == 31 || i == 33) << row.name;
    }
    // The empty state the dispatcher fills.
    EXPECT_EQ(m->m_targetId, -1) << row.name;
    EXPECT_EQ(m->m_callerId, -1) << row.name;
  }
  // 147 is the first number past the table and 255 the largest a subtype byte can hold. Both must
  // give null, which callers have to check before using the result.
  EXPECT_EQ(CreateGameMessage(147), nullptr);
  EXPECT_EQ(CreateGameMessage(255), nullptr);
}

TEST(MessageTable, ReceivedSubtypesAreAllButTheSpriteStateAndTheKeepAlive) {
  // Subtypes 137 and 145 do have rows and the factory builds them, so a class existing does not
  // mean that it is accepted from the network. The loop runs past 146 to show that numbers without
  // a row are refused too.
  for (int s = 0; s < 256; ++s) EXPECT_EQ(IsReceivedGameMessageSubtype(uint8_t(s)), s <= 146 && s != 137 && s != 145) << s;
}

// Covers the two rows marked 0. The category decides how the queue routes a message: 5 is
// broadcast without running here, 4 is broadcast and also runs here, and 6 runs here without being
// sent.
TEST(MessageTable, ComputedCategories) {
  CNetMessagePlaySound sound;
  EXPECT_EQ(sound.GetCategory(), 5);
  // Setting the flag moves the sound from 5 to 4, so the machine that posts it also plays it. It
  // has to be set before the message is added to the queue for the routing to follow it.
  sound.m_bPlayHere = 1;
  EXPECT_EQ(sound.GetCategory(), 4);
  // Without a game there is no permission override.
  const CNetMessagePartyGold gold(10, 1, 0);
  EXPECT_EQ(gold.GetCategory(), 4);
  // The game is created only after the check without one, so the order of these lines matters. The
  // gold message is const and older than the game, yet its answer changes below, which shows that
  // the category is worked out at each call and not stored at construction.
  CMerGame game;
  EXPECT_EQ(gold.GetCategory(), 4);
  // The override turns 4 into 6, so the gold change stays on this machine instead of being
  // broadcast.
  game.m_nPermissionOverride = 1;
  EXPECT_EQ(gold.GetCategory(), 6);
}

// Gives every class a plain function of one signature, so that the array below can hold them side
// by side. A class listed there needs a default constructor and must convert to CNetMessage.
template <class T>
std::unique_ptr<CNetMessage> Make() {
  return std::make_unique<T>();
}

// The crosswalk of the README: each class as its posters name it, on its row.
TEST(MessageTable, LandedClassesAnswerTheirRow) {
  // The list is keyed by class name and not by subtype, because two names may answer the same
  // number: CNetMessageAppendAction and CNetMessageForwardAction both give 27.
  struct Case {
    const char* name;
    std::unique_ptr<CNetMessage> (*make)();
    // Used below as an index into the table without a range check, so an entry must stay at 146 or
    // less.
    uint8_t subtype;
  } cases[] = {
      {"CNetMessageAddAction", Make<CNetMessageAddAction>, 0},
      {"CNetMessageAddEffect", Make<CNetMessageAddEffect>, 1},
      {"CNetMessageAppendAction", Make<CNetMessageAppendAction>, 27},
      {"CNetMessageAreaViewPoint", Make<CNetMessageAreaViewPoint>, 110},
      {"CNetMessageDoorState", Make<CNetMessageDoorState>, 19},
      {"CNetMessageSetDoorOpen", Make<CNetMessageSetDoorOpen>, 18},
      {"CNetMessageSetObjectFlags", Make<CNetMessageSetObjectFlags>, 63},
      {"CNetMessageHighlightTimer", Make<CNetMessageHighlightTimer>, 42},
      {"CNetMessageAddTrigger", Make<CNetMessageAddTrigger>, 52},
      {"CNetMessageSetScript", Make<CNetMessageSetScript>, 122},
      {"CNetMessageSetReactionBase", Make<CNetMessageSetReactionBase>, 44},
      {"CNetMessagePlaySound", Make<CNetMessagePlaySound>, 33},
      {"CNetMessageDisplayTextRef", Make<CNetMessageDisplayTextRef>, 17},
      {"CNetMessageUseUpItem", Make<CNetMessageUseUpItem>, 88},
      {"CNetMessageContainerSetItem", Make<CNetMessageContainerSetItem>, 12},
      {"CNetMessageContainerState", Make<CNetMessageContainerState>, 14},
      {"CNetMessageRemoveSlotItem", Make<CNetMessageRemoveSlotItem>, 34},
      {"CNetMessageRegionState", Make<CNetMessageRegionState>, 62},
      {"CNetMessageScreenShake", Make<CNetMessageScreenShake>, 89},
      {"CNetMessageCreateVisualEffect", Make<CNetMessageCreateVisualEffect>, 86},
      {"CNetMessageRemoveVisualEffect", Make<CNetMessageRemoveVisualEffect>, 84},
      {"CNetMessageClearPendingTravel", Make<CNetMessageClearPendingTravel>, 82},
      {"CNetMessageContainerUpdate", Make<CNetMessageContainerUpdate>, 13},
      {"CNetMessageDisplayText", Make<CNetMessageDisplayText>, 16},
      {"CNetMessageMakeGlobal", Make<CNetMessageMakeGlobal>, 126},
      {"CNetMessageSetDialogResRef", Make<CNetMessageSetDialogResRef>, 68},
      {"CNetMessageSetVariable", Make<CNetMessageSetVariable>, 53},
      {"CNetMessageSpriteUpdate", Make<CNetMessageSpriteUpdate>, 57},
      {"CNetMessageSpriteEquipment", Make<CNetMessageSpriteEquipment>, 55},
      {"CNetMessageSpriteSoundEvent", Make<CNetMessageSpriteSoundEvent>, 32},
      {"CNetMessageForwardAction", Make<CNetMessageForwardAction>, 27},
      {"CNetMessageSetCutsceneControl", Make<CNetMessageSetCutsceneControl>, 45},
      {"CNetMessageSetPassRequest", Make<CNetMessageSetPassRequest>, 43},
      {"CNetMessageSetTriggerObject", Make<CNetMessageSetTriggerObject>, 47},
      {"CNetMessageSetLastAttacker", Make<CNetMessageSetLastAttacker>, 46},
      {"CNetMessageSpritePath", Make<CNetMessageSpritePath>, 49},
      {"CNetMessageSpriteStopWalk", Make<CNetMessageSpriteStopWalk>, 20},
      {"CNetMessageSpriteSequence", Make<CNetMessageSpriteSequence>, 50},
      {"CNetMessageSpriteClearActionFlag", Make<CNetMessageSpriteClearActionFlag>, 61},
      {"CNetMessageSpriteCurrentArea", Make<CNetMessageSpriteCurrentArea>, 115},
      {"CNetMessageSpritePathNotified", Make<CNetMessageSpritePathNotified>, 58},
      {"CNetMessageSpriteColor", Make<CNetMessageSpriteColor>, 11},
      {"CNetMessageSpriteOverlay", Make<CNetMessageSpriteOverlay>, 67},
      {"CNetMessageSpriteAnimation", Make<CNetMessageSpriteAnimation>, 3},
      {"CNetMessageSpriteRecolour", Make<CNetMessageSpriteRecolour>, 10},
      {"CNetMessageSpriteSpecifiers", Make<CNetMessageSpriteSpecifiers>, 128},
      {"CNetMessageSpriteStateCleared", Make<CNetMessageSpriteStateCleared>, 60},
      {"CNetMessageSpriteUpdateMask", Make<CNetMessageSpriteUpdateMask>, 38},
      {"CNetMessageSpriteObserver", Make<CNetMessageSpriteObserver>, 66},
      {"CNetMessageSpriteWeaponImmunities", Make<CNetMessageSpriteWeaponImmunities>, 114},
      {"CNetMessageSpriteFaceToward", Make<CNetMessageSpriteFaceToward>, 41},
      {"CNetMessageSpriteLastAttacker", Make<CNetMessageSpriteLastAttacker>, 40},
      {"CNetMessageSpriteDialogPair", Make<CNetMessageSpriteDialogPair>, 91},
      {"CNetMessageSpriteInterruptConversation", Make<CNetMessageSpriteInterruptConversation>, 92},
      {"CNetMessageCreateProjectile", Make<CNetMessageCreateProjectile>, 26},
      {"CNetMessageDisplayObjectTextRef", Make<CNetMessageDisplayObjectTextRef>, 70},
      {"CNetMessagePartyGold", Make<CNetMessagePartyGold>, 31},
      {"CNetMessageChangeReputation", Make<CNetMessageChangeReputation>, 36},
      {"CNetMessageHappiness", Make<CNetMessageHappiness>, 48},
      {"CNetMessagePortraitSound", Make<CNetMessagePortraitSound>, 65},
      {"CNetMessageSavedLocations", Make<CNetMessageSavedLocations>, 120},
      {"CNetMessageMoveToArea", Make<CNetMessageMoveToArea>, 72},
      {"CNetMessageOpenStore", Make<CNetMessageOpenStore>, 116},
      {"CNetMessageCloseStore", Make<CNetMessageCloseStore>, 96},
      {"CNetMessageBattleSong", Make<CNetMessageBattleSong>, 97},
      {"CNetMessageSpriteColourLists", Make<CNetMessageSpriteColourLists>, 11},
      {"CNetMessageBodyColors", Make<CNetMessageBodyColors>, 9},
      {"CNetMessagePartyMembership", Make<CNetMessagePartyMembership>, 66},
      {"CNetMessageStoreAddItem", Make<CNetMessageStoreAddItem>, 78},
      {"CNetMessageStoreTakeItem", Make<CNetMessageStoreTakeItem>, 79},
      {"CNetMessageStoreReplaceItem", Make<CNetMessageStoreReplaceItem>, 131},
      {"CNetMessageStoreMarkup", Make<CNetMessageStoreMarkup>, 134},
      {"CNetMessageDisplayTextRefAtObject", Make<CNetMessageDisplayTextRefAtObject>, 135},
      {"CAreaMessageCreateVisualEffect", Make<CAreaMessageCreateVisualEffect>, 86},
      {"CAreaMessageRemoveVisualEffect", Make<CAreaMessageRemoveVisualEffect>, 84},
      {"CNetMessageAttackedNotice", Make<CNetMessageAttackedNotice>, 92},
      {"CNetMessageSetAnnouncedAction", Make<CNetMessageSetAnnouncedAction>, 71},
      {"CNetMessageCancelTalkAction", Make<CNetMessageCancelTalkAction>, 6},
      {"CNetMessageCastSpellOnObject", Make<CNetMessageCastSpellOnObject>, 102},
      {"CNetMessageKeepAlive", Make<CNetMessageKeepAlive>, 145},
  };
  const auto table = GameMessageTable();
  for (const Case& c : cases) {
    std::unique_ptr<CNetMessage> m = c.make();
    EXPECT_EQ(m->GetKind(), 'C') << c.name;
    EXPECT_EQ(m->GetSubtype(), c.subtype) << c.name;
    // Rows 31 and 33 hold 0 and are skipped here, so CNetMessagePartyGold and CNetMessagePlaySound
    // are checked for kind and subtype only.
    if (table[c.subtype].category != 0) {
      EXPECT_EQ(m->GetCategory(), table[c.subtype].category) << c.name;
    }
  }
}

// Constructors do not agree on the order of their IDs, and since all are integers the compiler
// would accept a swap. Each case passes different numbers, so an ID that lands in the wrong field
// shows up. Here the target comes first and the caller second.
TEST(MessageTable, PostersIdsReachTheBase) {
  const CNetMessageDoorToggle toggle(40, 41, 1);
  EXPECT_EQ(toggle.m_targetId, 40);
  EXPECT_EQ(toggle.m_callerId, 41);
  // A single ID fills both fields: the sprite is its own caller.
  const CNetMessageSpriteStop stop(12);
  EXPECT_EQ(stop.m_targetId, 12);
  EXPECT_EQ(stop.m_callerId, 12);
  const CNetMessageSetSpriteInteraction attacked(12, 30);
  EXPECT_EQ(attacked.m_targetId, 12);
  EXPECT_EQ(attacked.m_callerId, 30);
  // The three classes whose IDs are not the last two arguments.
  const CNetMessageDialogReplies replies(7, 1, 40, 41, 2, 3);
  EXPECT_EQ(replies.m_callerId, 40);
  EXPECT_EQ(replies.m_targetId, 41);
  // The last two arguments land in reverse order of their names: 2 goes to m_nSecond and 3 to
  // m_nFirst.
  EXPECT_EQ(replies.m_nState, 7u);
  EXPECT_EQ(replies.m_nSecond, 2u);
  EXPECT_EQ(replies.m_nFirst, 3u);
  const CNetMessageSetDialog dialog(CString("DLG"), 9, 40, 41, 5);
  EXPECT_EQ(dialog.m_callerId, 40);
  EXPECT_EQ(dialog.m_targetId, 41);
  // The number before the IDs goes to m_nSecond and the one after them to m_nValue, so 9 and 5
  // must not be exchanged.
  EXPECT_EQ(dialog.m_nSecond, 9);
  EXPECT_EQ(dialog.m_nValue, 5u);
  // The same pair 40, 41 as in the door toggle, but with the opposite meaning: here the caller
  // comes first.
  const CNetMessageClearActions cleared(40, 41, nullptr);
  EXPECT_EQ(cleared.m_callerId, 40);
  EXPECT_EQ(cleared.m_targetId, 41);
  // The swing's and the casts' projectile: the posters' constructor takes
  // the zero-based number, the message carries it one up.
  const CNetMessageCreateProjectile launched(4, 12, CPoint(100, 200), 30, 40, 41);
  // The 4 passed in is stored as 5. Code that already holds the stored number must not pass it
  // through this constructor again, or it would go up twice.
  EXPECT_EQ(launched.m_nType, 5);
  EXPECT_EQ(launched.m_callerId, 40);
  EXPECT_EQ(launched.m_targetId, 41);
  // The on-hit spell's posters name the caster once: caller and target.
  const CNetMessageCastSpellOnObject onHit(12, CResRef("SPWI112"), 30);
  EXPECT_EQ(onHit.m_targetId, 12);
  EXPECT_EQ(onHit.m_callerId, 12);
  // The object the spell is aimed at has a field of its own. The 30 therefore does not become
  // m_targetId, which stays with the caster, 12.
  EXPECT_EQ(onHit.m_spellTarget, 30);
  EXPECT_STREQ(onHit.m_spell.GetString(), "SPWI112");
}

}  // namespace
}  // namespace vortan::testing
