// The creature's action dispatch: one row per id the creature handles itself, with its target filter and handler; every other id goes to the base dispatcher.
#include "actions/CreatureDispatch.h"

#include "actions/AttackActions_local.h"
#include "actions/InlineActions_local.h"
#include "ai/PartyItemActions.h"

#include <array>

#include "actions/DropItems.h"
#include "creature/GameSprite.h"
#include "creature/SpritePartyHooks.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

using Handler = uint16_t (*)(CGameSprite&, CAreaObject*);

// DispatchAction looks nothing up for these rows and passes null. LeaveArea gets null this way for
// 108, 176 and 276, but the found object for 277.
constexpr uint8_t kNoTarget = 0;
// This value and kCreature go unchanged to GetActionTargetOfType as its type filter.
constexpr uint8_t kAny = CAreaObject::kTypeAnyScripted;
constexpr uint8_t kCreature = CAreaObject::kTypeCreature;
// Resolved with the creature filter, else the party leader.
constexpr uint8_t kCreatureElseLeader = 0xFF;

// Handlers that return nothing or a bool are translated to these two; the others pass their own
// status through, which may also be 0 or 1 for an action that has to run again.
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
// Has no row in the table: DispatchAction swaps it for the next action before it looks up a row.
constexpr uint16_t kReplaceByNextAction = 178;
// Sizes the lookup table, which is filled without a range check, so a row with a higher id needs
// this raised first.
constexpr int16_t kHighestCreatureId = 471;

// One line of the dispatch table: which ids it serves, what target to find for them, what to do
// first and which function to run. Several ids may share a row, but an id belongs in one row only.
struct Row {
  // An initializer_list only points at its elements. They last as long as kRows because the table
  // is initialized in place at namespace scope; a copy of a Row would still point at the table's
  // elements.
  std::initializer_list<uint16_t> ids;
  // A type filter, or one of the two special values kNoTarget and kCreatureElseLeader, which
  // DispatchAction tests for itself.
  uint8_t target;
  // Read only by CreatureDispatchHandler to report the name; the dispatch itself goes by `run`.
  const char* handler;  // the creature's handler, or "inline" for a step of the dispatcher
  Handler run;          // null: not built yet, the action fails
  // Run before the handler: the walking look-ahead, the swing counter.
  enum Pre : uint8_t { kNone, kWalkLookAhead, kSwingCounterZero, kSwingCounterAsk } pre = kNone;
};

// --- The rows built here; the handler Parts of the others fill them.

uint16_t IdleStep(CGameSprite& c, CAreaObject*) {
  ++c.m_nIdleCounter;
  return kDone;
}

// Ids 1 and 36 succeed without doing anything. Without their row they would go to the base
// dispatcher instead.
uint16_t NothingDone(CGameSprite&, CAreaObject*) { return kDone; }

uint16_t ReplaceItemAction(CGameSprite& c, CAreaObject*) { return vortan::items::ReplaceItem(c); }

// Number 1 of 0 sets the creature's not-interruptible bit, any other clears it.
uint16_t SetNotInterruptible(CGameSprite& c, CAreaObject*) {
  if (c.m_curAction.m_number1 == 0)
    c.m_dwActionFlags |= CGameSprite::kNotInterruptibleBit;
  else
    c.m_dwActionFlags &= ~CGameSprite::kNotInterruptibleBit;
  return kDone;
}

// --- Modal states, facing and hiding (actions/GameSpriteModalActions.cpp).
uint16_t SetModalState2Action(CGameSprite& c, CAreaObject*) { return c.SetModalState2Action(); }
// Wrappers like this one give a member function the plain Handler signature that the table stores,
// and drop the target where the method takes none.
uint16_t SetModalState4Action(CGameSprite& c, CAreaObject*) { return c.SetModalState4Action(); }
uint16_t ToggleModalStateAction(CGameSprite& c, CAreaObject*) { return c.ToggleModalStateAction(); }
uint16_t FaceDirectionAction(CGameSprite& c, CAreaObject*) { return c.FaceDirectionAction(); }
uint16_t FaceObjectAction(CGameSprite& c, CAreaObject* target) { return c.FaceObjectAction(target); }
uint16_t SelectWeaponAbilityAction(CGameSprite& c, CAreaObject*) { return c.SelectWeaponAbilityAction(); }
uint16_t HideAction(CGameSprite& c, CAreaObject*) { return c.HideAction(); }
// --- Rest and the creature's sound (actions/GameSpriteRestAction.cpp).
uint16_t RestWithSpells(CGameSprite& c, CAreaObject*) { return c.Rest(true, false); }
// Id 243; it differs from id 96 only in the first argument of Rest.
uint16_t RestWithoutSpells(CGameSprite& c, CAreaObject*) { return c.Rest(false, false); }
uint16_t PlayVoiceLine(CGameSprite& c, CAreaObject*) {
  // The action's first string names the sound. The row reports done right after the call, whatever
  // comes of it.
  c.PlayCreatureSound(CResRef(c.m_curAction.m_string1), true);
  return kDone;
}
// --- Spell memory (actions/GameSpriteSpellMemory.cpp).
uint16_t ExpendSpellAction(CGameSprite& c, CAreaObject*) { return c.ExpendSpellAction(); }
// --- The travel rows (actions/GameSpriteTravel.cpp).
uint16_t TravelToAreaAction(CGameSprite& c, CAreaObject*) { return c.TravelToAreaAction(); }
uint16_t TravelToEntryAction(CGameSprite& c, CAreaObject*) { return c.TravelToEntryAction(); }
uint16_t OpenWorldMapAction(CGameSprite& c, CAreaObject*) { return c.OpenWorldMapAction(); }
uint16_t TravelThroughRegionAction(CGameSprite& c, CAreaObject*) { return c.TravelThroughRegionAction(); }
// --- Leaving and changing form (actions/GameSpriteLeaveArea.cpp).
uint16_t LeaveAreaAction(CGameSprite& c, CAreaObject* target) { return c.LeaveArea(target); }
uint16_t ChangeFormAction(CGameSprite& c, CAreaObject*) { return c.ChangeForm(); }
// --- The party rows (actions/GameSpritePartyJoin.cpp).
uint16_t JoinParty(CGameSprite& c, CAreaObject*) { return c.JoinParty(0); }
// Id 382; id 19 runs the same method with 0.
uint16_t JoinPartyGameHeld(CGameSprite& c, CAreaObject*) { return c.JoinParty(1); }
uint16_t LeaveParty(CGameSprite& c, CAreaObject*) {
  // LeaveParty has no status to pass on, so the action always counts as done.
  c.LeaveParty();
  return kDone;
}
// 225: string 1, the point and number 1 as facing, no delay, no queue
// flag, leaving from where the creature stands.
uint16_t MoveToAreaInline(CGameSprite& c, CAreaObject*) {
  const CScriptAction& a = c.m_curAction;
  return c.MoveToArea(a.m_string1, a.m_point, a.m_number1, 0, 0, c.m_pos);
}

uint16_t SetItemFlagsAction(CGameSprite& c, CAreaObject*) { return uint16_t(c.SetItemFlagsAction(c.m_curAction)); }

// --- The movement rows (actions/GameSpriteMovement.cpp).

uint16_t MoveToPointAction(CGameSprite& c, CAreaObject*) { return c.MoveToPointAction(); }
// The target may be any scripted object here, not just a creature, so the pointer goes on without
// a cast.
uint16_t MoveToObject(CGameSprite& c, CAreaObject* target) { return c.MoveToObject(target); }
// 47 follows the object the target finder answers (actions/GameSpriteTargets.cpp).
uint16_t FollowAtOffset(CGameSprite& c, CAreaObject*) { return c.FollowAtOffset(c.FindActionTarget()); }
// --- Targets, frenzy and shouts (actions/GameSpriteTargets.cpp).
uint16_t FindTargetAction(CGameSprite& c, CAreaObject*) {
  // The object found is not used here, and the action is done even when there is none.
  c.FindActionTarget();
  return kDone;
}
// dynamic_cast gives null both for a missing target and for an object that is not a creature, so
// the methods called this way have to accept null.
uint16_t AttackIfVisible(CGameSprite& c, CAreaObject* t) { return c.AttackIfVisibleAction(dynamic_cast<CGameSprite*>(t)); }
uint16_t Rampage(CGameSprite& c, CAreaObject*) { return c.RampageAction(); }
uint16_t Shout(CGameSprite& c, CAreaObject*) { return c.ShoutAction(); }
// --- Items, containers, doors and stores (actions/GameSpriteWorldItems.cpp).
uint16_t EquipItem(CGameSprite& c, CAreaObject*) { return c.EquipItemAction(); }
uint16_t GiveItem(CGameSprite& c, CAreaObject* t) { return c.GiveItemAction(dynamic_cast<CGameSprite*>(t)); }
uint16_t SwapQuickSlot(CGameSprite& c, CAreaObject*) { return c.SwapQuickSlotAction(); }
uint16_t OpenContainer(CGameSprite& c, CAreaObject*) { return c.OpenContainerAction(); }
uint16_t UseDoor(CGameSprite& c, CAreaObject*) { return c.UseDoorAction(); }
uint16_t StartStore(CGameSprite& c, CAreaObject* t) { return c.StartStoreAction(dynamic_cast<CGameSprite*>(t)); }
// --- Locks, traps and pockets (actions/GameSpriteThief.cpp).
uint16_t ForceLock(CGameSprite& c, CAreaObject* t) { return c.ForceLock(t); }
uint16_t PickLock(CGameSprite& c, CAreaObject* t) { return c.PickLock(t); }
uint16_t DisarmTrap(CGameSprite& c, CAreaObject* t) { return c.DisarmTrap(t); }
uint16_t PickPocket(CGameSprite& c, CAreaObject* t) { return c.PickPocket(dynamic_cast<CGameSprite*>(t)); }
uint16_t FollowSharedPath(CGameSprite& c, CAreaObject*) { return c.FollowSharedPath(); }
uint16_t FollowInFormation(CGameSprite& c, CAreaObject* target) {
  return c.FollowInFormation(dynamic_cast<CGameSprite*>(target));
}
uint16_t JumpToTarget(CGameSprite& c, CAreaObject* target) {
  // Jumps to where the object stands at this moment. With no target there is no position to read,
  // and the action fails.
  return target != nullptr ? c.JumpToPoint(target->GetPosition(), 1, 0, 0, 0) : kFailed;
}

// --- The weapon and attack rows (actions/GameSpriteWeapons.cpp,
// actions/GameSpriteAttack.cpp).

uint16_t AttackTarget(CGameSprite& c, CAreaObject* target) {
  return c.AttackTarget(dynamic_cast<CGameSprite*>(target));
}
// Takes no target from the table: the helper gets only the creature and a 0.
uint16_t AttackWithRetarget(CGameSprite& c, CAreaObject*) { return vortan::actions_detail::AttackWithRetarget(c, 0); }
uint16_t AttackOneRound(CGameSprite& c, CAreaObject* target) {
  // Id 105. Its row asks for kSwingCounterAsk, so on the first run the helper finds m_nAttackFrame
  // at -1.
  return vortan::actions_detail::AttackOneRound(c, target);
}
uint16_t GuardObject(CGameSprite& c, CAreaObject* target) { return vortan::actions_detail::GuardObject(c, target); }
uint16_t GuardPoint(CGameSprite& c, CAreaObject*) { return vortan::actions_detail::GuardPoint(c); }
uint16_t Flee(CGameSprite& c, CAreaObject* threat) { return c.Flee(threat); }
// The method's answer is converted to the unsigned status type the table uses.
uint16_t SelectBestMeleeWeapon(CGameSprite& c, CAreaObject*) { return uint16_t(c.SelectBestMeleeWeapon()); }
uint16_t SelectRangedWeapon(CGameSprite& c, CAreaObject*) { return c.SelectRangedWeapon(); }

// 9: the named item at the action's point.
uint16_t DropNamedItemAction(CGameSprite& c, CAreaObject*) { return vortan::DropNamedItem(c); }

// 224: everything giveable to the party.
uint16_t GiveAwayInventoryAction(CGameSprite& c, CAreaObject*) { return vortan::GiveAwayInventory(c); }

// 257: an item out of a container in sight.
uint16_t PickUpItemAction(CGameSprite& c, CAreaObject*) { return vortan::PickUpItem(c); }

// 119: everything droppable and the gold go into the pile at the feet.
uint16_t DropInventoryAction(CGameSprite& c, CAreaObject*) {
  // DropInventory answers with a bool, unlike the item helpers above, which already return a
  // status; passing it on directly would turn true into status 1.
  return vortan::DropInventory(c, false, false) ? kDone : kFailed;
}

// --- The item-use rows (actions/GameSpriteItemUse.cpp).
uint16_t UseItemAction(CGameSprite& c, CAreaObject* target) { return c.UseItemAction(target); }
uint16_t UseItemPointAction(CGameSprite& c, CAreaObject*) { return c.UseItemPointAction(); }

// --- The cast rows (actions/GameSpriteCasting.cpp).
uint16_t CastSpellAction(CGameSprite& c, CAreaObject* target) { return c.CastSpellAction(target); }
uint16_t CastSpellPointAction(CGameSprite& c, CAreaObject*) { return c.CastSpellPointAction(); }

// --- The dialog rows (actions/GameSpriteDialogs.cpp).
uint16_t StartDialogAction(CGameSprite& c, CAreaObject* t) { return c.StartDialogAction(dynamic_cast<CGameSprite*>(t)); }
// The four dialog methods answer failed for a null partner, so a target that was not found needs
// no test here. They can also answer 0 to wait, for example for a dialog permission in a session.
uint16_t StartConversation(CGameSprite& c, CAreaObject* t) { return c.StartConversation(dynamic_cast<CGameSprite*>(t)); }
uint16_t TalkTo(CGameSprite& c, CAreaObject* t) { return c.TalkTo(dynamic_cast<CGameSprite*>(t)); }
uint16_t InteractWith(CGameSprite& c, CAreaObject* t) { return c.InteractWith(dynamic_cast<CGameSprite*>(t)); }

// --- The inline rows (actions/GameSpriteInlineActions.cpp).
uint16_t Inline(CGameSprite& c, CAreaObject* target) { return vortan::actions_detail::RunInlineAction(c, target); }

// --- Side, appearance, dialog and party script (actions/GameSpriteActions.cpp).
uint16_t BecomeEnemy(CGameSprite& c, CAreaObject*) {
  // BecomeEnemy reports nothing, so the row supplies the status itself.
  c.BecomeEnemy();
  return kDone;
}
uint16_t BecomeAlly(CGameSprite& c, CAreaObject*) {
  c.BecomeAlly();
  return kDone;
}
uint16_t CopyAppearance(CGameSprite& c, CAreaObject* t) { return c.CopyAppearanceAction(dynamic_cast<CGameSprite*>(t)); }
uint16_t SetDialogAction(CGameSprite& c, CAreaObject*) { return c.SetDialogAction(); }
uint16_t SetPartyAIScriptAction(CGameSprite& c, CAreaObject*) { return c.SetPartyAIScriptAction(); }

// --- Wandering, steps and sequences (actions/GameSpriteWander.cpp).
uint16_t WanderAction(CGameSprite& c, CAreaObject*) { return c.WanderAction(); }
// Shared by ids 200 and 411. The id is not passed along, so a method that must tell its ids apart
// reads m_curAction.m_id, as StartDialogAction does.
uint16_t WanderInViewAction(CGameSprite& c, CAreaObject*) { return c.WanderInViewAction(); }
uint16_t DieAction(CGameSprite& c, CAreaObject*) { return c.DieAction(); }
uint16_t RandomWalkAction(CGameSprite& c, CAreaObject*) { return c.RandomWalkAction(); }
uint16_t WalkStepAction(CGameSprite& c, CAreaObject*) { return c.WalkStepAction(); }
uint16_t MoveRelativeAction(CGameSprite& c, CAreaObject*) { return c.MoveRelativeAction(); }
uint16_t MoveToPointThenAction(CGameSprite& c, CAreaObject*) { return c.MoveToPointThenAction(); }
uint16_t JumpToPointAction(CGameSprite& c, CAreaObject*) { return c.JumpToPointAction(); }
uint16_t WaitForSignalAction(CGameSprite& c, CAreaObject*) { return c.WaitForSignalAction(); }
uint16_t EnterSequence14Action(CGameSprite& c, CAreaObject*) { return c.EnterSequence14Action(); }
uint16_t EnterSequence15Action(CGameSprite& c, CAreaObject*) { return c.EnterSequence15Action(); }
uint16_t PlaySequence4Action(CGameSprite& c, CAreaObject*) { return c.PlaySequence4Action(); }
uint16_t TimedSequenceAction(CGameSprite& c, CAreaObject*) { return c.TimedSequenceAction(); }
// Ids 38 and 339, whose row sets m_nAttackFrame to 0 before the first run and leaves it alone on
// later ones.
uint16_t FatigueSequenceAction(CGameSprite& c, CAreaObject*) { return c.FatigueSequenceAction(); }

using P = Row::Pre;

// The creature's action table: 153 ids.
const Row kRows[] = {
    {{0}, kNoTarget, "inline", IdleStep},
    {{1, 36}, kNoTarget, "inline", NothingDone},
    {{3, 98}, kCreature, "AttackTarget", AttackTarget},
    {{5}, kCreature, "inline", Inline},
    {{6, 12}, kNoTarget, "inline", Inline},
    {{8, 265}, kCreature, "StartConversation", StartConversation},
    {{9}, kNoTarget, "DropNamedItem", DropNamedItemAction},
    {{10}, kNoTarget, "BecomeEnemy", BecomeEnemy},
    {{11}, kNoTarget, "EquipItemAction", EquipItem},
    {{13}, kNoTarget, "SetModalState2Action", SetModalState2Action},
    {{14}, kNoTarget, "FindActionTarget", FindTargetAction},
    {{15}, kCreature, "GiveItemAction", GiveItem},
    {{17}, kNoTarget, "ShoutAction", Shout},
    {{18}, kNoTarget, "HideAction", HideAction},
    {{19}, kNoTarget, "JoinParty", JoinParty},
    {{20}, kCreature, "inline", Inline},
    {{21}, kNoTarget, "LeaveParty", LeaveParty},
    {{22, 180, 208, 386}, kAny, "MoveToObject", MoveToObject},
    {{23, 90, 207, 239, 297}, kNoTarget, "MoveToPointAction", MoveToPointAction, P::kWalkLookAhead},
    {{24}, kNoTarget, "DieAction", DieAction},
    {{25}, kCreature, "PickPocket", PickPocket},
    {{27}, kNoTarget, "GuardPoint", GuardPoint, P::kWalkLookAhead},
    {{28}, kAny, "DisarmTrap", DisarmTrap},
    {{29, 184, 354, 355}, kAny, "Flee", Flee},
    {{31, 191}, kAny, "CastSpellAction", CastSpellAction},
    {{33}, kNoTarget, "SetModalState4Action", SetModalState4Action},
    {{34}, kAny, "UseItemAction", UseItemAction},
    {{38, 339}, kNoTarget, "FatigueSequenceAction", FatigueSequenceAction, P::kSwingCounterZero},
    {{39}, kNoTarget, "PlaySequence4Action", PlaySequence4Action},
    {{40, 290}, kNoTarget, "TimedSequenceAction", TimedSequenceAction},
    {{47}, kNoTarget, "FindActionTarget, FollowAtOffset", FollowAtOffset},
    {{48}, kNoTarget, "JumpToPointAction", JumpToPointAction},
    {{69}, kNoTarget, "inline", Inline},
    {{84, 206}, kNoTarget, "FaceDirectionAction", FaceDirectionAction},
    {{85, 130, 410}, kNoTarget, "WanderAction", WanderAction},
    {{86}, kNoTarget, "inline", SetNotInterruptible},
    {{87}, kAny, "GuardObject", GuardObject},
    {{88}, kNoTarget, "MoveToPointThenAction", MoveToPointThenAction},
    {{89}, kNoTarget, "FollowSharedPath", FollowSharedPath},
    {{91}, kNoTarget, "OpenWorldMapAction", OpenWorldMapAction},
    {{92}, kNoTarget, "SelectWeaponAbilityAction", SelectWeaponAbilityAction},
    {{93}, kNoTarget, "TravelThroughRegionAction", TravelThroughRegionAction},
    {{94}, kCreature, "AttackIfVisibleAction", AttackIfVisible},
    {{95, 192}, kNoTarget, "CastSpellPointAction", CastSpellPointAction},
    {{96}, kNoTarget, "Rest", RestWithSpells},
    {{97}, kNoTarget, "UseItemPointAction", UseItemPointAction},
    {{99}, kNoTarget, "WaitForSignalAction", WaitForSignalAction},
    {{100}, kNoTarget, "RandomWalkAction", RandomWalkAction},
    {{101}, kNoTarget, "WalkStepAction", WalkStepAction},
    {{102, 103, 104}, kCreature, "inline", Inline},
    {{105}, kCreature, "inline: AttackTarget, AttackWithRetarget", AttackOneRound, P::kSwingCounterAsk},
    {{107}, kNoTarget, "MoveRelativeAction", MoveRelativeAction},
    {{108, 176, 276}, kNoTarget, "LeaveArea", LeaveAreaAction},
    {{110}, kNoTarget, "TravelToAreaAction", TravelToAreaAction},
    {{111}, kNoTarget, "inline", Inline},
    {{112}, kNoTarget, "OpenContainerAction", OpenContainer},
    {{119}, kNoTarget, "DropInventory", DropInventoryAction},
    {{124}, kNoTarget, "RampageAction", Rampage},
    {{127}, kNoTarget, "inline", Inline},
    {{128}, kNoTarget, "EnterSequence14Action", EnterSequence14Action},
    {{129}, kNoTarget, "EnterSequence15Action", EnterSequence15Action},
    {{134}, kNoTarget, "AttackWithRetarget", AttackWithRetarget},
    {{135}, kNoTarget, "inline", Inline},
    {{137, 198, 266, 267, 293, 294, 334}, kCreatureElseLeader, "StartDialogAction", StartDialogAction},
    {{138}, kNoTarget, "SetDialogAction", SetDialogAction},
    {{139}, kCreature, "TalkTo", TalkTo},
    {{142}, kNoTarget, "UseDoorAction", UseDoor},
    {{145}, kAny, "PickLock", PickLock},
    {{146}, kNoTarget, "inline", Inline},
    {{147}, kNoTarget, "ExpendSpellAction", ExpendSpellAction},
    {{148}, kAny, "ForceLock", ForceLock},
    {{149}, kNoTarget, "SelectBestMeleeWeapon", SelectBestMeleeWeapon},
    {{150}, kCreature, "StartStoreAction", StartStore},
    {{152}, kNoTarget, "inline", Inline},
    {{166}, kNoTarget, "inline", Inline},
    {{168}, kCreature, "InteractWith", InteractWith},
    {{174}, kNoTarget, "SelectRangedWeapon", SelectRangedWeapon},
    {{175}, kNoTarget, "inline", Inline},
    {{179}, kNoTarget, "inline", Inline},
    {{182}, kNoTarget, "inline", Inline},
    {{194, 219}, kNoTarget, "ChangeForm", ChangeFormAction},
    {{200, 411}, kNoTarget, "WanderInViewAction", WanderInViewAction},
    {{215}, kCreature, "FollowInFormation", FollowInFormation},
    {{221, 222}, kNoTarget, "inline", Inline},
    {{223, 280}, kNoTarget, "inline", Inline},
    {{224}, kNoTarget, "GiveAwayInventory", GiveAwayInventoryAction},
    {{225}, kNoTarget, "inline", MoveToAreaInline},
    {{229}, kAny, "FaceObjectAction", FaceObjectAction},
    {{242}, kNoTarget, "BecomeAlly", BecomeAlly},
    {{243}, kNoTarget, "Rest", RestWithoutSpells},
    {{257}, kNoTarget, "PickUpItem", PickUpItemAction},
    {{258}, kNoTarget, "SwapQuickSlotAction", SwapQuickSlot},
    {{260}, kNoTarget, "inline", Inline},
    {{270, 285}, kCreature, "CopyAppearanceAction", CopyAppearance},
    {{274, 289}, kNoTarget, "inline", Inline},
    {{277}, kAny, "LeaveArea", LeaveAreaAction},
    {{279}, kNoTarget, "inline", Inline},
    {{281, 282, 283, 284}, kNoTarget, "inline", Inline},
    {{288}, kNoTarget, "inline", Inline},
    {{296}, kNoTarget, "ToggleModalStateAction", ToggleModalStateAction},
    {{322}, kCreature, "inline", Inline},
    {{324}, kNoTarget, "inline", Inline},
    {{336, 383}, kNoTarget, "inline", Inline},
    {{345}, kNoTarget, "inline", Inline},
    {{350}, kNoTarget, "TravelToEntryAction", TravelToEntryAction},
    {{356}, kNoTarget, "ReplaceItem", ReplaceItemAction},
    {{358}, kAny, "JumpToPoint", JumpToTarget},
    {{382}, kNoTarget, "JoinParty", JoinPartyGameHeld},
    {{389}, kNoTarget, "SetItemFlagsAction", SetItemFlagsAction},
    {{409}, kNoTarget, "SetPartyAIScriptAction", SetPartyAIScriptAction},
    {{470}, kNoTarget, "inline", Inline},
    {{471}, kNoTarget, "PlayCreatureSound", PlayVoiceLine},
};

// The row of each id 0..471; null for the ids the base dispatcher runs.
const std::array<const Row*, kHighestCreatureId + 1>& RowsById() {
  // Built on the first call and kept from then on. The pointers lead into kRows, which lives as
  // long as the program, so callers may hold on to a row.
  static const auto table = [] {
    // The braces set each slot to null, and a slot that stays null sends its id to the base
    // dispatcher.
    std::array<const Row*, kHighestCreatureId + 1> t{};
    // Each id of a row gets a pointer to that same row, so slots 8 and 265 are equal. If an id
    // stood in two rows, the later row would win silently.
    for (const Row& r : kRows)
      for (uint16_t id : r.ids) t[id] = &r;
    return t;
  }();
  return table;
}

}  // namespace

namespace vortan {
// Counts ids, not rows: the row {22, 180, 208, 386} adds four. An id listed twice would still
// count once, as it has one slot.
size_t CreatureDispatchIdCount() {
  size_t n = 0;
  for (const Row* r : RowsById()) n += r != nullptr;
  return n;
}
// Tells which handler an id has without running it. Null means the id is out of range or belongs
// to the base dispatcher; `built` is true only when the row has a function to run. The name is a
// string literal and must not be freed.
const char* CreatureDispatchHandler(uint16_t id, bool& built) {
  built = false;
  // The range test has to come first, because the table is indexed without a check: 471 is the
  // last valid id.
  if (id > kHighestCreatureId || RowsById()[id] == nullptr) return nullptr;
  built = RowsById()[id]->run != nullptr;
  return RowsById()[id]->handler;
}
}  // namespace vortan

// Finds the partner for the ids that start a dialog. When the action names no usable creature, the
// party leader takes its place, so these actions can run without a target of their own.
CAreaObject* CGameSprite::ResolveDialogTarget() {
  CAreaObject* target = GetActionTargetOfType(kTypeCreature);
  // A creature that exists but stands in no area counts as not found, and the leader is used
  // instead.
  if (target != nullptr && target->m_pArea != nullptr) return target;
  CMerGame* game = vortan::GetGame();
  // The leader is returned without the area test above, and the result is null when there is no
  // game, so the caller must still expect null.
  return game != nullptr ? vortan::ResolveObject(game->GetGroupLeaderId()) : nullptr;
}

// Runs the current action once: replace action 178, find the row, do its preparation, find its
// target, call the handler and store the status. An action that is not finished comes through here
// again, and m_nActionRunCount is what tells its first run from later ones.
uint16_t CGameSprite::DispatchAction() {
  // Marks the creature as inside a dispatch. Both ways out clear it again, and a new early return
  // would have to do the same.
  m_bInDispatch = 1;
  if (m_curAction.m_id == kReplaceByNextAction) {
    CScriptAction next;
    // The new action becomes current before the id is read below, so it runs in this same call.
    // The test is made once: if the next action were 178 too, it would find no row and go to the
    // base dispatcher.
    SetCurrentAction(GetNextAction(next));
  }
  // As a signed number an id of 0x8000 or more is negative (0xFFFE becomes -2), so the lower bound
  // is needed as well to keep it from indexing the table.
  const int16_t id = int16_t(m_curAction.m_id);
  const Row* row = id >= 0 && id <= kHighestCreatureId ? RowsById()[id] : nullptr;
  if (row == nullptr) {
    // The base dispatcher stores its own answer.
    const uint16_t answer = CScriptedObject::DispatchAction();
    m_bInDispatch = 0;
    return answer;
  }
  // The preparation comes before the target search and does not depend on it, so it happens even
  // if no target is found and the action then fails.
  switch (row->pre) {
    // Done on every run of a walking action, unlike the two counter cases, which act on the first
    // run only.
    case Row::kWalkLookAhead: UpdateDestinationMarker(m_curAction, 0); break;
    case Row::kSwingCounterZero:
      // A run count of 0 marks the first run. Resetting on later runs would throw away the
      // progress of an action that takes many frames.
      if (m_nActionRunCount == 0) m_nAttackFrame = 0;
      break;
    case Row::kSwingCounterAsk:
      // Stores -1 in the signed field, which sets this start apart from the 0 of
      // kSwingCounterZero.
      if (m_nActionRunCount == 0) m_nAttackFrame = int16_t(0xFFFF);
      break;
    case Row::kNone: break;
  }
  // Stays null for kNoTarget rows, and also when the search below finds nothing; the handlers are
  // called either way.
  CAreaObject* target = nullptr;
  // Must be tested before the general branch, which would otherwise pass 0xFF to
  // GetActionTargetOfType as if it were a type filter.
  if (row->target == kCreatureElseLeader)
    target = ResolveDialogTarget();
  else if (row->target != kNoTarget)
    target = GetActionTargetOfType(row->target);
  // The handler may replace the current action while it runs. `row` stays valid because it points
  // into the constant table, not into the action.
  const uint16_t answer = row->run != nullptr ? row->run(*this, target) : kFailed;
  // Written after the handler returns, so the returned status replaces anything the handler itself
  // put in m_nActionStatus.
  m_nActionStatus = answer;
  m_bInDispatch = 0;
  return answer;
}
