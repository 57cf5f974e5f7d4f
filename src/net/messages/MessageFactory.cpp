// The subtype table: one row per class, subtype 0 to 146.
#include "net/messages/MessageFactory.h"

#include "actions/ActionMessages.h"
#include "ai/DialogMessages.h"
#include "ai/ViewMessages.h"
#include "area/AreaExploreMessage.h"
#include "area/AreaMessages.h"
#include "area/SpawnAnimationMessages.h"
#include "area/effects/EffectMessages.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureMessages.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureStateMessages.h"
#include "creature/RefreshMessages.h"
#include "effects/DeathMessages.h"
#include "game/ActionNetMessages.h"
#include "game/AreaStateMessages.h"
#include "game/CampaignMessages.h"
#include "game/GameStateMessages.h"
#include "game/EffectNetMessages.h"
#include "game/FeedbackMessages.h"
#include "game/GameTableMessages.h"
#include "game/NewGameMessages.h"
#include "game/PartyMessages.h"
#include "game/StoreMessages.h"
#include "game/VariableRecordMessage.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageClearPendingTravel.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageMakeGlobal.h"
#include "net/NetMessageScriptObject.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessageTransformItem.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/messages/PendingMessages.h"

namespace vortan {
namespace {

// Gives every message class a plain function of one common type, so that a table row can hold its
// address. The class must derive from CNetMessage, be default constructible and have no pure
// virtual method left; a row naming a class that breaks one of these does not compile.
template <class T>
std::unique_ptr<CNetMessage> Make() {
  // The pointer to T turns into one to the base on return, so from here on the message is used and
  // destroyed through CNetMessage. It starts with its default members, as nothing from the packet
  // is known yet.
  return std::make_unique<T>();
}

// subtype, name, category (0: computed), the class the dispatcher makes.
const GameMessageRow kRows[] = {
    {0, "CNetMessageAddAction", 1, &Make<CNetMessageAddAction>},
    {1, "CNetMessageAddEffect", 1, &Make<CNetMessageAddEffect>},
    {2, "CNetMessageGiveItem", 1, &Make<CNetMessageGiveItem>},
    {3, "CNetMessageSpriteAnimation", 3, &Make<CNetMessageSpriteAnimation>},
    {4, "CNetMessageSpriteTurn", 2, &Make<CNetMessageSpriteTurn>},
    {5, "CNetMessageClearActionQueue", 1, &Make<CNetMessageClearActionQueue>},
    // The cancel-talk message (actions/) also answers 6 with the same
    // target-only payload; a received 6 is the stop attack.
    {6, "CNetMessageStopAttack", 1, &Make<CNetMessageStopAttack>},
    {7, "CNetMessageReleaseGameObject", 2, &Make<CNetMessageReleaseGameObject>},
    {8, "CNetMessageClearTriggers", 1, &Make<CNetMessageClearTriggers>},
    {9, "CNetMessageSpriteColors", 3, &Make<CNetMessageSpriteColors>},
    {10, "CNetMessageSpriteApplyColors", 3, &Make<CNetMessageSpriteApplyColors>},
    {11, "CNetMessageSpriteColorEffects", 3, &Make<CNetMessageSpriteColorEffects>},
    {12, "CNetMessageContainerSetItem", 1, &Make<CNetMessageContainerSetItem>},
    {13, "CNetMessageContainerUpdate", 3, &Make<CNetMessageContainerUpdate>},
    {14, "CNetMessageContainerState", 4, &Make<CNetMessageContainerState>},
    {15, "CNetMessageCutsceneMode", 4, &Make<CNetMessageCutsceneMode>},
    {16, "CNetMessageDisplayText", 4, &Make<CNetMessageDisplayText>},
    {17, "CNetMessageDisplayTextRef", 4, &Make<CNetMessageDisplayTextRef>},
    {18, "CNetMessageDoorToggle", 1, &Make<CNetMessageDoorToggle>},
    {19, "CNetMessageDoorState", 4, &Make<CNetMessageDoorState>},
    {20, "CNetMessageSpriteStop", 1, &Make<CNetMessageSpriteStop>},
    {21, "CNetMessageDialogReplies", 4, &Make<CNetMessageDialogReplies>},
    {22, "CNetMessageStartDialogMode", 5, &Make<CNetMessageStartDialogMode>},
    {23, "CNetMessageStartStore", 5, &Make<CNetMessageStartStore>},
    {24, "CNetMessageEndDialog", 5, &Make<CNetMessageEndDialog>},
    {25, "CNetMessageStopStore", 5, &Make<CNetMessageStopStore>},
    {26, "CNetMessageCreateProjectile", 2, &Make<CNetMessageCreateProjectile>},
    // The scripting's forwarded action also answers 27; a received 27 is
    // the append action, which appends it on the object it names.
    {27, "CNetMessageAppendAction", 1, &Make<CNetMessageAppendAction>},
    {28, "CNetMessageQueueResponse", 1, &Make<CNetMessageQueueResponse>},
    {29, "CNetMessageLeaveParty", 1, &Make<CNetMessageLeaveParty>},
    {30, "CNetMessageSetDialog", 4, &Make<CNetMessageSetDialog>},
    {31, "CNetMessagePartyGold", 0, &Make<CNetMessagePartyGold>},
    {32, "CNetMessageSpriteSoundEvent", 4, &Make<CNetMessageSpriteSoundEvent>},
    {33, "CNetMessagePlaySound", 0, &Make<CNetMessagePlaySound>},
    {34, "CNetMessageRemoveItem", 1, &Make<CNetMessageRemoveItem>},
    {35, "CNetMessageDialogReplyChosen", 4, &Make<CNetMessageDialogReplyChosen>},
    {36, "CNetMessageChangeReputation", 5, &Make<CNetMessageChangeReputation>},
    {37, "CNetMessageSetObjectShown", 4, &Make<CNetMessageSetObjectShown>},
    {38, "CNetMessageSetUpdateMask", 2, &Make<CNetMessageSetUpdateMask>},
    {39, "CNetMessageSetSpriteCountdown", 1, &Make<CNetMessageSetSpriteCountdown>},
    {40, "CNetMessageSetSpriteInteraction", 1, &Make<CNetMessageSetSpriteInteraction>},
    {41, "CNetMessageFacePoint", 2, &Make<CNetMessageFacePoint>},
    {42, "CNetMessageSetHighlightTimer", 5, &Make<CNetMessageSetHighlightTimer>},
    {43, "CNetMessageSetUseMark", 1, &Make<CNetMessageSetUseMark>},
    {44, "CNetMessageSetReputationReaction", 1, &Make<CNetMessageSetReputationReaction>},
    {45, "CNetMessageSetActionMark", 1, &Make<CNetMessageSetActionMark>},
    {46, "CNetMessageSetFirstTriggerObject", 2, &Make<CNetMessageSetFirstTriggerObject>},
    {47, "CNetMessageSetTriggerObject", 4, &Make<CNetMessageSetTriggerObject>},
    {48, "CNetMessageSetSpriteSavedValue", 4, &Make<CNetMessageSetSpriteSavedValue>},
    {49, "CNetMessageSpritePath", 1, &Make<CNetMessageSpritePath>},
    {50, "CNetMessageSetSequence", 1, &Make<CNetMessageSetSequence>},
    {51, "CNetMessageSpritePathRequest", 2, &Make<CNetMessageSpritePathRequest>},
    {52, "CNetMessageAddTrigger", 1, &Make<CNetMessageAddTrigger>},
    {53, "CNetMessageSetVariable", 4, &Make<CNetMessageSetVariable>},
    {54, "CNetMessageReplayDeath", 3, &Make<CNetMessageReplayDeath>},
    {55, "CNetMessageSpriteEquipment", 3, &Make<CNetMessageSpriteEquipment>},
    {56, "CNetMessageReplayRemoval", 3, &Make<CNetMessageReplayRemoval>},
    {57, "CNetMessageSpriteUpdate", 3, &Make<CNetMessageSpriteUpdate>},
    {58, "CNetMessageSetSpriteBumped", 1, &Make<CNetMessageSetSpriteBumped>},
    {59, "CNetMessageShowAreaAndScroll", 2, &Make<CNetMessageShowAreaAndScroll>},
    {60, "CNetMessageClearActions", 3, &Make<CNetMessageClearActions>},
    {61, "CNetMessageClearSpriteBumped", 1, &Make<CNetMessageClearSpriteBumped>},
    {62, "CNetMessageRegionState", 4, &Make<CNetMessageRegionState>},
    {63, "CNetMessageSetLockFlags", 1, &Make<CNetMessageSetLockFlags>},
    {64, "CNetMessageSetSpriteStateByte", 2, &Make<CNetMessageSetSpriteStateByte>},
    {65, "CNetMessagePlaySoundSetEntry", 2, &Make<CNetMessagePlaySoundSetEntry>},
    {66, "CNetMessageSetVisionObserver", 2, &Make<CNetMessageSetVisionObserver>},
    {67, "CNetMessageSetSpriteVisualFlag", 2, &Make<CNetMessageSetSpriteVisualFlag>},
    {68, "CNetMessageSetDialogResRef", 3, &Make<CNetMessageSetDialogResRef>},
    {69, "CNetMessageSpriteMark", 5, &Make<CNetMessageSpriteMark>},
    {70, "CNetMessageDisplayStringSound", 1, &Make<CNetMessageDisplayStringSound>},
    {71, "CNetMessageSetAnnouncedAction", 2, &Make<CNetMessageSetAnnouncedAction>},
    {72, "CNetMessageEnterArea", 1, &Make<CNetMessageEnterArea>},
    {73, "CNetMessageScreenFade", 4, &Make<CNetMessageScreenFade>},
    {74, "CNetMessageShowDream", 3, &Make<CNetMessageShowDream>},
    {75, "CNetMessageSetSpawnPointEnabled", 2, &Make<CNetMessageSetSpawnPointEnabled>},
    {76, "CNetMessageSpawnCreatures", 1, &Make<CNetMessageSpawnCreatures>},
    {77, "CNetMessageSetAnimationActive", 2, &Make<CNetMessageSetAnimationActive>},
    {78, "CNetMessageStoreAddItem", 5, &Make<CNetMessageStoreAddItem>},
    {79, "CNetMessageStoreTakeItem", 5, &Make<CNetMessageStoreTakeItem>},
    {80, "CNetMessageSetNpcFollower", 4, &Make<CNetMessageSetNpcFollower>},
    {81, "CNetMessageRemoveGameResRef", 5, &Make<CNetMessageRemoveGameResRef>},
    {82, "CNetMessageClearSpriteAlert", 5, &Make<CNetMessageClearSpriteAlert>},
    {83, "CNetMessageAttachVisualEffect", 3, &Make<CNetMessageAttachVisualEffect>},
    {84, "CNetMessageDetachVisualCell", 5, &Make<CNetMessageDetachVisualCell>},
    {85, "CNetMessageSetTimedCreature", 2, &Make<CNetMessageSetTimedCreature>},
    {86, "CNetMessageCreateVisualEffect", 3, &Make<CAreaMessageCreateVisualEffect>},
    {87, "CNetMessageSetSpecialScript", 3, &Make<CNetMessageSetSpecialScript>},
    {88, "CNetMessageUseItemCharges", 1, &Make<CNetMessageUseItemCharges>},
    {89, "CNetMessageScrollView", 4, &Make<CNetMessageScrollView>},
    {90, "CNetMessageSaveGame", 4, &Make<CNetMessageSaveGame>},
    {91, "CNetMessageSetDialogMark", 4, &Make<CNetMessageSetDialogMark>},
    {92, "CNetMessageInterruptDialog", 4, &Make<CNetMessageInterruptDialog>},
    {93, "CNetMessageRequestDialog", 1, &Make<CNetMessageRequestDialog>},
    {94, "CNetMessageDialogResult", 1, &Make<CNetMessageDialogResult>},
    {95, "CNetMessageSetPlayerDialogValue", 2, &Make<CNetMessageSetPlayerDialogValue>},
    {96, "CNetMessageCloseStore", 4, &Make<CNetMessageCloseStore>},
    {97, "CNetMessageStartBattleMusic", 5, &Make<CNetMessageStartBattleMusic>},
    {98, "CNetMessageSetStoreMark", 4, &Make<CNetMessageSetStoreMark>},
    {99, "CNetMessageReplaceItem", 1, &Make<CNetMessageReplaceItem>},
    {100, "CNetMessageAbortDialog", 1, &Make<CNetMessageAbortDialog>},
    {101, "CNetMessageSetVariableRecord", 4, &Make<CNetMessageSetVariableRecord>},
    {102, "CNetMessageCastSpell", 1, &Make<CNetMessageCastSpell>},
    {103, "CNetMessageSetWorldDialogByte", 5, &Make<CNetMessageSetWorldDialogByte>},
    {104, "CNetMessageAreaCommentTimer", 4, &Make<CNetMessageAreaCommentTimer>},
    {105, "CNetMessageAreaCommentBlock", 4, &Make<CNetMessageAreaCommentBlock>},
    {106, "CNetMessageSetWorldScreenCountdown", 4, &Make<CNetMessageSetWorldScreenCountdown>},
    {107, "CNetMessageSetWorldScreenByte", 4, &Make<CNetMessageSetWorldScreenByte>},
    {108, "CNetMessageSpriteActive", 2, &Make<CNetMessageSpriteActive>},
    {109, "CNetMessageSetAreaScriptWord", 4, &Make<CNetMessageSetAreaScriptWord>},
    {110, "CNetMessageAreaViewPoint", 3, &Make<CNetMessageAreaViewPoint>},
    {111, "CNetMessageExploreArea", 2, &Make<CNetMessageExploreArea>},
    {112, "CNetMessageSetSoundSetEntry", 1, &Make<CNetMessageSetSoundSetEntry>},
    {113, "CNetMessageExpireEffects", 1, &Make<CNetMessageExpireEffects>},
    {114, "CNetMessageSetSpriteEffectRecords", 3, &Make<CNetMessageSetSpriteEffectRecords>},
    {115, "CNetMessageSetSpriteSavedArea", 3, &Make<CNetMessageSetSpriteSavedArea>},
    {116, "CNetMessageOpenStore", 4, &Make<CNetMessageOpenStore>},
    {117, "CNetMessageSetSpriteResNameA", 5, &Make<CNetMessageSetSpriteResNameA>},
    {118, "CNetMessageSetSpriteResNameB", 3, &Make<CNetMessageSetSpriteResNameB>},
    {119, "CNetMessageRemoveAreaVisuals", 4, &Make<CNetMessageRemoveAreaVisuals>},
    {120, "CNetMessageSetPartyLocations", 3, &Make<CNetMessageSetPartyLocations>},
    {121, "CNetMessageSpriteSelectable", 3, &Make<CNetMessageSpriteSelectable>},
    {122, "CNetMessageSetScript", 3, &Make<CNetMessageSetScript>},
    {123, "CNetMessageCutsceneModeEx", 4, &Make<CNetMessageCutsceneModeEx>},
    {124, "CNetMessageSetAnimationSequence", 2, &Make<CNetMessageSetAnimationSequence>},
    {125, "CNetMessageSetAnimationPalette", 2, &Make<CNetMessageSetAnimationPalette>},
    {126, "CNetMessageRemoveFromGame", 3, &Make<CNetMessageRemoveFromGame>},
    {127, "CNetMessageSpriteJump", 4, &Make<CNetMessageSpriteJump>},
    {128, "CNetMessageSetSpriteIdentityList", 3, &Make<CNetMessageSetSpriteIdentityList>},
    {129, "CNetMessageSetAreaScript", 4, &Make<CNetMessageSetAreaScript>},
    {130, "CNetMessageTransformItem", 1, &Make<CNetMessageTransformItem>},
    {131, "CNetMessageStoreReplaceItem", 5, &Make<CNetMessageStoreReplaceItem>},
    {132, "CNetMessageWorldMapTravel", 4, &Make<CNetMessageWorldMapTravel>},
    {133, "CNetMessageSetAreaSong", 4, &Make<CNetMessageSetAreaSong>},
    {134, "CNetMessageStoreMarkups", 4, &Make<CNetMessageStoreMarkups>},
    {135, "CNetMessageFloatingTextRef", 4, &Make<CNetMessageFloatingTextRef>},
    {136, "CNetMessageSetWorldMap", 4, &Make<CNetMessageSetWorldMap>},
    {137, "CNetMessageSetSpriteState", 4, &Make<CNetMessageSetSpriteState>},
    {138, "CNetMessageSetGameStateWords", 4, &Make<CNetMessageSetGameStateWords>},
    {139, "CNetMessageSetCampaign", 4, &Make<CNetMessageSetCampaign>},
    {140, "CNetMessageSetWorldMapAreaFlags", 4, &Make<CNetMessageSetWorldMapAreaFlags>},
    {141, "CNetMessageBlockScripts", 5, &Make<CNetMessageBlockScripts>},
    {142, "CNetMessageAreaFlags", 5, &Make<CNetMessageAreaFlags>},
    {143, "CNetMessageMoveItemsBySlot", 4, &Make<CNetMessageMoveItemsBySlot>},
    {144, "CNetMessageSetVisibleAreaSong", 4, &Make<CNetMessageSetVisibleAreaSong>},
    {145, "CNetMessageKeepAlive", 5, &Make<CNetMessageKeepAlive>},
    {146, "CNetMessageAnimationFlags", 2, &Make<CNetMessageAnimationFlags>},
};
// CreateGameMessage uses the subtype as the array index, so row n must be the row for subtype n: a
// received 22 makes whatever stands in the 23rd row. This check proves the count alone. Two
// swapped rows, or one row left out and another doubled, would still compile and make the wrong
// class. Nor does it compare a row's category with that of its class; rows 22, 24 and 103 say 5,
// as the template arguments of their classes do, and the two have to be changed together.
static_assert(std::size(kRows) == 147);

}  // namespace

// A view of the constant table, valid for the whole run and in subtype order, so an entry's
// position is its subtype. It holds every row, also 137 and 145, which
// IsReceivedGameMessageSubtype turns down. The name is a text of its own and need not be the
// class's: row 86 is called CNetMessageCreateVisualEffect but makes a
// CAreaMessageCreateVisualEffect. A category of 0 is a mark that the value is computed, as for 31
// and 33, and not a category to use.
std::span<const GameMessageRow> GameMessageTable() { return kRows; }

// Makes an empty message of the subtype's class and hands its ownership to the caller, who fills
// it with Unmarshal before Run. Whether the subtype may come from another machine is not asked
// here: 137 and 145 are made like the rest, so a caller with a received packet has to ask
// IsReceivedGameMessageSubtype as well.
std::unique_ptr<CNetMessage> CreateGameMessage(uint8_t subtype) {
  // A byte reaches 255 while the table ends at 146, so 147 to 255 give null, which the caller must
  // expect. The test has to come before the index, or such a subtype would read past the array and
  // call through whatever lies there.
  if (subtype >= std::size(kRows)) return nullptr;
  // The wire's "none" for both IDs until Unmarshal fills them: a class
  // without a target reference then names no object, never ID 0 (which a
  // temporary object may hold).
  std::unique_ptr<CNetMessage> m = kRows[subtype].create();
  // Set after construction, so it replaces whatever the class's default constructor chose.
  m->m_targetId = -1;
  m->m_callerId = -1;
  // The IDs are the only members set here; the others keep their class's defaults, such as 0 for
  // the value of subtype 103, until the payload is read.
  return m;
}

// Tells whether a subtype is accepted from the wire, which is narrower than having a row: 136 and
// 146 are accepted, 137 and 145 are refused despite their rows, and 147 and above are refused for
// lack of one. Whatever passes therefore has a row, and CreateGameMessage does not answer null for
// it.
bool IsReceivedGameMessageSubtype(uint8_t subtype) {
  // The 146 is written out and not taken from the table's size. A new last row needs this bound
  // raised along with the count in the static_assert; otherwise the message could be created but
  // would be refused on receipt. The type is unsigned, so no lower bound is needed.
  return subtype <= 146 && subtype != 137 && subtype != 145;
}

}  // namespace vortan
