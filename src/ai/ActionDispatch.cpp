// The base action dispatch: one row per action id with its target filter and handler, and the dispatcher that runs it.
#include "ai/ActionDispatch.h"
#include "ai/VariableActions.h"
#include "ai/ViewActions.h"
#include "ai/CreationActions.h"
#include "ai/TravelActions.h"
#include "ai/WorldObjectActions.h"
#include "ai/InlineGameActions.h"
#include "ai/InlineObjectActions.h"
#include "ai/ItemActions.h"
#include "ai/PartyItemActions.h"
#include "ai/ObjectStateActions.h"
#include "ai/TextVisualExportActions.h"

#include <algorithm>

#include "ai/ScriptedObject.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "framework/core/ScreenMetrics.h"
#include "game/GameServices.h"

namespace vortan {
namespace {

// Short names for the target filters in the table. A filter is either an object type or a wider
// class such as kAnyScripted, which ResolveTarget and PassesTargetFilter must both understand.
constexpr int16_t kAnyScripted = CAreaObject::kTypeAnyScripted;
constexpr int16_t kAmbientSound = CAreaObject::kTypeAmbientSound;
constexpr int16_t kContainer = CAreaObject::kTypeContainer;
constexpr int16_t kSpawnPoint = CAreaObject::kTypeSpawnPoint;
constexpr int16_t kDoor = CAreaObject::kTypeDoor;
constexpr int16_t kAnimation = CAreaObject::kTypeAnimation;
constexpr int16_t kCreature = CAreaObject::kTypeCreature;
// What the table calls a region is the trigger type of the area objects; rows 177 and 329 use it.
constexpr int16_t kRegion = CAreaObject::kTypeTrigger;
constexpr int16_t kPolygon = CAreaObject::kTypePolygon;
// A null of the handler type. A row that has it keeps its place in the table, and the dispatcher
// answers such an id with kActionFailed.
constexpr ActionHandler kNoHandler = nullptr;

// The dispatcher swaps this id for the next action before it looks up a row.
constexpr uint16_t kReplaceByNextAction = 178;
// This and the next value must stay the ids of the WaitSeconds and SetTimer rows, because the
// random forms write them into the current action and later updates are dispatched by them.
constexpr uint16_t kWaitSeconds = 63;
constexpr uint16_t kSetTimer = 61;

// A value between a and b, both included, in any order. The span and the
// draw's product are 64-bit: numbers from scripts reach the 32-bit ends,
// where the 32-bit difference and product overflow. Spans that fit draw the
// same value either way.
int32_t DrawBetween(int32_t a, int32_t b) {
  // Held in 64 bits so that the subtraction on the next line is done in 64 bits as well.
  const int64_t low = std::min(a, b);
  // The added 1 makes the upper end reachable; equal bounds give a span of 1 and return that very
  // value.
  const int64_t span = int64_t(std::max(a, b)) - low + 1;
  // The draw is 0 to 32767, so the shifted product runs from 0 to span - 1. For bounds 10 and 4
  // the span is 7: a draw of 16384 gives 3 and so 7, and 32767 gives 6 and so 10. With spans above
  // 32768 some values cannot come up, as there are fewer draws than values.
  return int32_t(low + ((int64_t(Rand15() & 0x7FFF) * span) >> 15));
}

// --- Handlers of the files that carry them out, by the table's names.
uint16_t CastSpellActionAtObject(CScriptedObject& self, CAreaObject* target) {
  // Virtual or not, the cast belongs to the object itself, so this forwards to a member and not to
  // a free function. Rows 113, 181 and 240 share it.
  return self.CastSpellActionAtObject(target);
}
// Rows 114 and 337 name no target, so the parameter is null here and is dropped; the member takes
// no argument.
uint16_t CastSpellActionAtPoint(CScriptedObject& self, CAreaObject*) { return self.CastSpellActionAtPoint(); }

// From here on each wrapper gives a handler of another namespace the plain name that the table
// uses. They pass both arguments through and return the answer unchanged, so a handler's result
// reaches the dispatcher as it is.
uint16_t AddExperienceFromTable(CScriptedObject& s, CAreaObject* t) { return vars::AddExperienceFromTable(s, t); }
uint16_t AddExperienceFromVariable(CScriptedObject& s, CAreaObject* t) { return vars::AddExperienceFromVariable(s, t); }
uint16_t AddGlobalToGlobal(CScriptedObject& s, CAreaObject* t) { return vars::AddGlobalToGlobal(s, t); }
uint16_t AddItemToStoreAction(CScriptedObject& s, CAreaObject* t) { return vars::AddItemToStoreAction(s, t); }
// Row 160 filters for creatures, so the lookup asks for that type and a target of another type is
// not requested.
uint16_t ApplySpellAction(CScriptedObject& s, CAreaObject* t) { return vars::ApplySpellAction(s, t); }
uint16_t ChangeScriptAction(CScriptedObject& s, CAreaObject* t) { return objects::ChangeScriptAction(s, t); }
// Row 348 passes no target and 349 a creature, so the handler has to cope with null.
uint16_t ChooseWishPowers(CScriptedObject& s, CAreaObject* t) { return vars::ChooseWishPowers(s, t); }
uint16_t ClearAllActionsAction(CScriptedObject& s, CAreaObject* t) { return objects::ClearAllActionsAction(s, t); }
// The wrapper's name is shorter than what it calls: the function behind row 133 also idles the
// target. The row accepts any object, not just creatures.
uint16_t ClearTargetActions(CScriptedObject& s, CAreaObject* t) { return objects::ClearTargetActionsAndIdle(s, t); }
uint16_t CloseDoorAction(CScriptedObject& s, CAreaObject* t) { return objects::CloseDoorAction(s, t); }
// Seven rows share this. Six resolve a scripted object, but 238 has no target filter, so the
// handler gets null there.
uint16_t CreateCreatureAtObject(CScriptedObject& s, CAreaObject* t) { return creation::CreateCreatureAtObject(s, t); }
// Rows 7, 228, 231, 246 and 323 all come here. The id is not an argument, so any difference
// between them has to be read from the current action.
uint16_t CreateCreatureAtPoint(CScriptedObject& s, CAreaObject* t) { return creation::CreateCreatureAtPoint(s, t); }
// Used by row 140 without a target and by row 278 with a creature; a null target is therefore a
// normal case.
uint16_t CreateItem(CScriptedObject& s, CAreaObject* t) { return items::CreateItem(s, t); }
// Not the same as CreateItem above: rows 82 and 256 use this one, and both leave the target null.
uint16_t CreateItemAction(CScriptedObject& s, CAreaObject* t) { return items::CreateItemAction(s, t); }
// Row 272 works from the action alone, while its neighbour 273 resolves a scripted object for the
// handler below.
uint16_t CreateVisualEffectAtPoint(CScriptedObject& s, CAreaObject* t) { return texts::CreateVisualEffectAtPoint(s, t); }
uint16_t CreateVisualEffectOnObject(CScriptedObject& s, CAreaObject* t) { return texts::CreateVisualEffectOnObject(s, t); }
uint16_t DestroyItemAction(CScriptedObject& s, CAreaObject* t) { return items::DestroyItemAction(s, t); }
// Rows 209 to 211 filter for spawn points and cover enabling, disabling and spawning at once.
uint16_t DisableSpawnPoint(CScriptedObject& s, CAreaObject* t) { return world::DisableSpawnPoint(s, t); }
uint16_t DisarmObject(CScriptedObject& s, CAreaObject* t) { return world::DisarmObject(s, t); }
uint16_t DisplayStringAtPoint(CScriptedObject& s, CAreaObject* t) { return texts::DisplayStringAtPoint(s, t); }
// Seven rows share this handler, all with a scripted object as the target: 151, 262, 269, 342,
// 346, 376 and 388.
uint16_t DisplayStringOverObject(CScriptedObject& s, CAreaObject* t) { return texts::DisplayStringOverObject(s, t); }
uint16_t DisplayStringWaitAction(CScriptedObject& s, CAreaObject* t) { return texts::DisplayStringWaitAction(s, t); }
uint16_t EnableSpawnPoint(CScriptedObject& s, CAreaObject* t) { return world::EnableSpawnPoint(s, t); }
uint16_t ExportPartyAction(CScriptedObject& s, CAreaObject* t) { return texts::ExportPartyAction(s, t); }
// Rows 202 and 203 both land here, so the handler must read the action to tell one fade from the
// other.
uint16_t FadeAction(CScriptedObject& s, CAreaObject* t) { return view::FadeAction(s, t); }
// Shared by rows 118 and 171, which are alike in filter and handler.
uint16_t GiveGoldToParty(CScriptedObject& s, CAreaObject* t) { return vars::GiveGoldToParty(s, t); }
// Takes a resolved scripted object (row 381), whereas the party form below (row 141) gets no
// target.
uint16_t GiveVariableGold(CScriptedObject& s, CAreaObject* t) { return vars::GiveVariableGold(s, t); }
uint16_t GiveVariableGoldToParty(CScriptedObject& s, CAreaObject* t) { return vars::GiveVariableGoldToParty(s, t); }
uint16_t IncrementVariable(CScriptedObject& s, CAreaObject* t) { return vars::IncrementVariable(s, t); }
// A second dispatch by id takes place behind this name. A new row for it therefore needs a step in
// AreaViewAction too. Its rows all come without a target.
uint16_t InlineAreaViewAction(CScriptedObject& s, CAreaObject* t) { return inline_actions::AreaViewAction(s, t); }
// Gathers many ids like the one above. Row 248 is the one among them that resolves a creature; the
// others pass null.
uint16_t InlineGameStateAction(CScriptedObject& s, CAreaObject* t) { return inline_actions::GameStateAction(s, t); }
uint16_t ZoomOffAndStartCutscene(CScriptedObject& s, CAreaObject* t) { return inline_actions::ZoomOffAndStartCutscene(s, t); }
// Its rows differ in filter: creatures for the larger part, an animation for 301, an ambient sound
// for 316, a region for 329, and none for 216 to 218, 223, 261, 280 and 371. A step behind it may
// trust the target's type only as far as its own row's filter goes.
uint16_t InlineObjectAction(CScriptedObject& s, CAreaObject* t) { return inline_actions::ObjectAction(s, t); }
// The click handlers come in pairs: the object forms resolve any object and the point forms get
// null. Ids 51 to 58 alternate between point and object.
uint16_t LeftClickObject(CScriptedObject& s, CAreaObject* t) { return view::LeftClickObject(s, t); }
uint16_t LeftClickPoint(CScriptedObject& s, CAreaObject* t) { return view::LeftClickPoint(s, t); }
uint16_t LeftDoubleClickObject(CScriptedObject& s, CAreaObject* t) { return view::LeftDoubleClickObject(s, t); }
uint16_t LeftDoubleClickPoint(CScriptedObject& s, CAreaObject* t) { return view::LeftDoubleClickPoint(s, t); }
// The target of row 302 is the door; the region has to come from the action, since a row resolves
// one target.
uint16_t LinkDoorRegion(CScriptedObject& s, CAreaObject* t) { return objects::LinkDoorRegion(s, t); }
uint16_t LockObject(CScriptedObject& s, CAreaObject* t) { return world::LockObject(s, t); }
// Row 394 resolves no target, so both containers have to be found by the handler itself.
uint16_t MoveContainerContents(CScriptedObject& s, CAreaObject* t) { return items::MoveContainerContents(s, t); }
uint16_t MoveItemToSlot(CScriptedObject& s, CAreaObject* t) { return items::MoveItemToSlot(s, t); }
uint16_t MoveTargetToArea(CScriptedObject& s, CAreaObject* t) { return travel::MoveTargetToArea(s, t); }
// Shared by rows 234 and 291. The target is the creature to be moved; the object it goes to is not
// passed in.
uint16_t MoveTargetToObject(CScriptedObject& s, CAreaObject* t) { return travel::MoveTargetToObject(s, t); }
uint16_t MoveViewToPoint(CScriptedObject& s, CAreaObject* t) { return view::MoveViewToPoint(s, t); }
uint16_t IncrementChapter(CScriptedObject& s, CAreaObject* t) { return view::IncrementChapter(s, t); }
uint16_t PlayMovieAction(CScriptedObject& s, CAreaObject* t) { return view::PlayMovieAction(s, t); }
// Rows 26 and 457 share this handler.
uint16_t PlaySoundInView(CScriptedObject& s, CAreaObject* t) { return view::PlaySoundInView(s, t); }
// Rows 170 and 251 share this handler.
uint16_t RevealWorldMapArea(CScriptedObject& s, CAreaObject* t) { return view::RevealWorldMapArea(s, t); }
uint16_t ScrollViewToPoint(CScriptedObject& s, CAreaObject* t) { return view::ScrollViewToPoint(s, t); }
uint16_t ScrollViewToTarget(CScriptedObject& s, CAreaObject* t) { return view::ScrollViewToTarget(s, t); }
uint16_t SetCreatureTokens(CScriptedObject& s, CAreaObject* t) { return view::SetCreatureTokens(s, t); }
uint16_t ShowTextScreen(CScriptedObject& s, CAreaObject* t) { return view::ShowTextScreen(s, t); }
// Opening goes to the world handlers and closing to the object handlers, although rows 143 and 144
// both filter for doors. A change to door behaviour has to look at both.
uint16_t OpenDoorAction(CScriptedObject& s, CAreaObject* t) { return world::OpenDoorAction(s, t); }
uint16_t RemoveStoreItem(CScriptedObject& s, CAreaObject* t) { return items::RemoveStoreItem(s, t); }
uint16_t RequestTransition(CScriptedObject& s, CAreaObject* t) { return travel::RequestTransition(s, t); }
uint16_t RequestTransitionToEntry(CScriptedObject& s, CAreaObject* t) { return travel::RequestTransitionToEntry(s, t); }
uint16_t RevealDoorAction(CScriptedObject& s, CAreaObject* t) { return objects::RevealDoorAction(s, t); }
uint16_t RightClickObject(CScriptedObject& s, CAreaObject* t) { return view::RightClickObject(s, t); }
uint16_t RightClickPoint(CScriptedObject& s, CAreaObject* t) { return view::RightClickPoint(s, t); }
uint16_t RightDoubleClickObject(CScriptedObject& s, CAreaObject* t) { return view::RightDoubleClickObject(s, t); }
uint16_t RightDoubleClickPoint(CScriptedObject& s, CAreaObject* t) { return view::RightDoubleClickPoint(s, t); }
// Row 62 takes any object, while SendTrigger6 below, in row 16, takes scripted ones only.
uint16_t SendTrigger36(CScriptedObject& s, CAreaObject* t) { return world::SendTrigger36(s, t); }
uint16_t SendTrigger6(CScriptedObject& s, CAreaObject* t) { return world::SendTrigger6(s, t); }
uint16_t SetAnimationPalette(CScriptedObject& s, CAreaObject* t) { return world::SetAnimationPalette(s, t); }
uint16_t SetAnimationSequence(CScriptedObject& s, CAreaObject* t) { return world::SetAnimationSequence(s, t); }
// Rows 213 and 214 share this, with an animation as the target, so showing and hiding are told
// apart by the action.
uint16_t SetAnimationShown(CScriptedObject& s, CAreaObject* t) { return world::SetAnimationShown(s, t); }
uint16_t SetContainerFlagAction(CScriptedObject& s, CAreaObject* t) { return objects::SetContainerFlagAction(s, t); }
// Uses the polygon filter in row 172, the one row in the table that has it.
uint16_t SetPolygonObjectState(CScriptedObject& s, CAreaObject* t) { return objects::SetPolygonObjectState(s, t); }
uint16_t SetRegionActive(CScriptedObject& s, CAreaObject* t) { return world::SetRegionActive(s, t); }
// Reached from row 61 and also straight from SetRandomTimer, which rewrites the action first.
uint16_t SetTimer(CScriptedObject& s, CAreaObject* t) { return vars::SetTimer(s, t); }
// Rows 30, 307 and 364 share this handler and pass no target.
uint16_t SetVariableNumber(CScriptedObject& s, CAreaObject* t) { return vars::SetVariableNumber(s, t); }
uint16_t SetVariablePoint(CScriptedObject& s, CAreaObject* t) { return vars::SetVariablePoint(s, t); }
// Row 245 supplies any object for the point, while SetVariablePoint above gets none.
uint16_t SetVariableTargetPoint(CScriptedObject& s, CAreaObject* t) { return vars::SetVariableTargetPoint(s, t); }
// Rows 115, 268 and 377 share this handler.
uint16_t SetVariableTimer(CScriptedObject& s, CAreaObject* t) { return vars::SetVariableTimer(s, t); }
// Rows 106 and 212 share this handler, both without a target.
uint16_t Shout(CScriptedObject& s, CAreaObject* t) { return world::Shout(s, t); }
uint16_t SpawnNow(CScriptedObject& s, CAreaObject* t) { return world::SpawnNow(s, t); }
uint16_t StoreGoldInVariable(CScriptedObject& s, CAreaObject* t) { return vars::StoreGoldInVariable(s, t); }
// Three consecutive ids, 303 to 305, share this handler.
uint16_t StoreResurrectionPoint(CScriptedObject& s, CAreaObject* t) { return vars::StoreResurrectionPoint(s, t); }
uint16_t SynchronizePlayers(CScriptedObject& s, CAreaObject* t) { return travel::SynchronizePlayers(s, t); }
uint16_t TakeGoldFromParty(CScriptedObject& s, CAreaObject* t) { return vars::TakeGoldFromParty(s, t); }
// Rows 116, 188, 193 and 204 share this; what they take is settled by the current action.
uint16_t TakePartyItem(CScriptedObject& s, CAreaObject* t) { return items::TakePartyItem(s, t); }
// Rows 220 and 226 share this handler.
uint16_t TakePartyItemsFromTable(CScriptedObject& s, CAreaObject* t) { return items::TakePartyItemsFromTable(s, t); }
uint16_t UnlockObject(CScriptedObject& s, CAreaObject* t) { return world::UnlockObject(s, t); }

// --- Handlers carried out here.

// The no-action id never ends on a plain scripted object: it stays current
// until something replaces it (the creature's dispatcher ends it instead).
uint16_t HoldCurrent(CScriptedObject&, CAreaObject*) { return kActionStaysCurrent; }

uint16_t FailAtOnce(CScriptedObject&, CAreaObject*) { return kActionFailed; }

// Continue; and 178, whose handler runs only when the action it made
// current in its place is another 178.
uint16_t FinishAtOnce(CScriptedObject&, CAreaObject*) { return kActionDone; }

// Number 1 = 0 protects the running response from being cut short; the
// scheduling brackets every response of a non-creature with 0 and 1.
uint16_t SetNotInterruptible(CScriptedObject& self, CAreaObject*) {
  // Any number other than 0, not just 1, lifts the protection again.
  self.m_bNotInterruptible = self.m_curAction.m_number1 == 0 ? 1 : 0;
  return kActionDone;
}

// A wait counted down in number 1 of the action itself, so an interrupted
// and requeued copy starts over. A slowed creature counts only on the frames
// whose parity is its ID's, a hastened one counts two at a time; other
// objects count one per update.
uint16_t WaitTicks(CScriptedObject& self, CAreaObject*) {
  // A reference into the current action, so the countdown is kept there from one update to the
  // next and no extra field is needed.
  int32_t& left = self.m_curAction.m_number1;
  int32_t step = 1;
  // For anything but a creature the cast gives null and the step stays 1.
  if (const auto* creature = dynamic_cast<const CGameSprite*>(&self)) {
    const uint32_t state = creature->GetLiveStats().m_nState;
    // Tested first, so a creature in both states counts as slowed. One with ID 7 counts on odd
    // frames, one with ID 8 on even frames; on the other frames the step is 0 and the number
    // stands still.
    if (state & 0x8000)
      step = (ApplicationFrameCounter() & 1) == (uint32_t(self.m_id) & 1) ? 1 : 0;
    else if (state & 0x10000)
      step = 2;
  }
  // Saturating: a number 1 near the 32-bit floor from a script stays there.
  left = left < INT32_MIN + step ? INT32_MIN : left - step;
  // The count drops before the test, so the first update is already part of the wait: 3 runs twice
  // and is done on the third update, while 1, 0 or a negative number is done at once. A hastened
  // creature finishes 30 in 15 updates.
  return left <= 0 ? kActionDone : kActionRunningYields;
}

// Seconds become updates on the action's first run and are then counted
// like 83: 15 a second, or for 469 the option's frame rate (15 x rate / 30).
// Computed in 64 bits and held in the int32 range: the seconds are a
// script's number.
uint16_t WaitSeconds(CScriptedObject& self, CAreaObject* target) {
  CScriptAction& action = self.m_curAction;
  // The conversion must happen once. It relies on the run count being 0 on the first run and above
  // 0 after that; converting again would multiply what is left by 15 on each update.
  if (self.m_nActionRunCount == 0) {
    // Multiplying before dividing keeps the precision: a rate of 50 gives 750 / 30 = 25 a second,
    // where 50 / 30 first would be cut to 1. At 60 it is 30 a second, so 4 seconds become 120
    // updates.
    const int64_t perSecond = action.m_id == 469 ? int64_t(15) * g_nMaxFrameRate / 30 : 15;
    // For ids 63 and 205, 4 seconds become 60. A number too large for the field is held at its end
    // and does not wrap into a negative one, which would end the wait at once.
    action.m_number1 = int32_t(std::clamp<int64_t>(int64_t(action.m_number1) * perSecond, INT32_MIN, INT32_MAX));
  }
  // The first run also counts its own update, so a wait of 60 leaves this call at 59 when the step
  // is 1.
  return WaitTicks(self, target);
}

// The two random forms rewrite the current action into the plain one, so
// the later updates of the same action keep the value drawn now.
uint16_t WaitRandomSeconds(CScriptedObject& self, CAreaObject* target) {
  CScriptAction& action = self.m_curAction;
  // The bounds are numbers 1 and 2. The result replaces number 1, where WaitSeconds expects its
  // seconds; bounds 2 and 5 might leave 4 there.
  action.m_number1 = DrawBetween(action.m_number1, action.m_number2);
  // From the next update on the action is found under id 63. If it kept 368, each update would
  // draw a new length from a number already counted down.
  action.m_id = kWaitSeconds;
  // Called in the same update, while the run count is still that of the first run, so the drawn
  // seconds are converted to updates at once.
  return WaitSeconds(self, target);
}

uint16_t SetRandomTimer(CScriptedObject& self, CAreaObject* target) {
  CScriptAction& action = self.m_curAction;
  // The bounds are numbers 2 and 3 here, and the result replaces number 2. Number 1 is left as it
  // is.
  action.m_number2 = DrawBetween(action.m_number2, action.m_number3);
  action.m_id = kSetTimer;
  // Hands over in the same update, with the action now looking like a plain 61.
  return SetTimer(self, target);
}

// One row per id, in id order.
constexpr ActionRow kBaseActions[kBaseActionCount] = {
    {0, kNoTarget, HoldCurrent},
    {1, kNoTarget, FailAtOnce},
    {2, kNoTarget, kNoHandler},
    {3, kNoTarget, kNoHandler},
    {4, kNoTarget, kNoHandler},
    {5, kNoTarget, kNoHandler},
    {6, kNoTarget, kNoHandler},
    {7, kNoTarget, CreateCreatureAtPoint},
    {8, kNoTarget, kNoHandler},
    {9, kNoTarget, kNoHandler},
    {10, kNoTarget, kNoHandler},
    {11, kNoTarget, kNoHandler},
    {12, kNoTarget, kNoHandler},
    {13, kNoTarget, kNoHandler},
    {14, kNoTarget, kNoHandler},
    {15, kNoTarget, kNoHandler},
    {16, kAnyScripted, SendTrigger6},
    {17, kNoTarget, kNoHandler},
    {18, kNoTarget, kNoHandler},
    {19, kNoTarget, kNoHandler},
    {20, kNoTarget, kNoHandler},
    {21, kNoTarget, kNoHandler},
    {22, kNoTarget, kNoHandler},
    {23, kNoTarget, kNoHandler},
    {24, kNoTarget, kNoHandler},
    {25, kNoTarget, kNoHandler},
    {26, kNoTarget, PlaySoundInView},
    {27, kNoTarget, kNoHandler},
    {28, kAnyScripted, DisarmObject},
    {29, kNoTarget, kNoHandler},
    {30, kNoTarget, SetVariableNumber},
    {31, kNoTarget, kNoHandler},
    {32, kNoTarget, kNoHandler},
    {33, kNoTarget, kNoHandler},
    {34, kNoTarget, kNoHandler},
    {35, kNoTarget, kNoHandler},
    {36, kNoTarget, FinishAtOnce},
    {37, kNoTarget, kNoHandler},
    {38, kNoTarget, kNoHandler},
    {39, kNoTarget, kNoHandler},
    {40, kNoTarget, kNoHandler},
    {41, kNoTarget, kNoHandler},
    {42, kNoTarget, kNoHandler},
    {43, kNoTarget, kNoHandler},
    {44, kNoTarget, kNoHandler},
    {45, kNoTarget, kNoHandler},
    {46, kNoTarget, kNoHandler},
    {47, kNoTarget, kNoHandler},
    {48, kNoTarget, kNoHandler},
    {49, kNoTarget, ScrollViewToPoint},
    {50, kAnyObject, ScrollViewToTarget},
    {51, kNoTarget, LeftClickPoint},
    {52, kAnyObject, LeftClickObject},
    {53, kNoTarget, RightClickPoint},
    {54, kAnyObject, RightClickObject},
    {55, kNoTarget, LeftDoubleClickPoint},
    {56, kAnyObject, LeftDoubleClickObject},
    {57, kNoTarget, RightDoubleClickPoint},
    {58, kAnyObject, RightDoubleClickObject},
    {59, kNoTarget, MoveViewToPoint},
    {60, kNoTarget, ChangeScriptAction},
    {61, kNoTarget, SetTimer},
    {62, kAnyObject, SendTrigger36},
    {63, kNoTarget, WaitSeconds},
    {64, kNoTarget, InlineAreaViewAction},
    {65, kNoTarget, InlineAreaViewAction},
    {66, kNoTarget, InlineGameStateAction},
    {67, kNoTarget, InlineAreaViewAction},
    {68, kCreature, InlineObjectAction},
    {69, kNoTarget, kNoHandler},
    {70, kNoTarget, kNoHandler},
    {71, kNoTarget, kNoHandler},
    {72, kNoTarget, kNoHandler},
    {73, kNoTarget, kNoHandler},
    {74, kNoTarget, kNoHandler},
    {75, kNoTarget, kNoHandler},
    {76, kNoTarget, kNoHandler},
    {77, kNoTarget, kNoHandler},
    {78, kNoTarget, kNoHandler},
    {79, kNoTarget, kNoHandler},
    {80, kNoTarget, kNoHandler},
    {81, kNoTarget, kNoHandler},
    {82, kNoTarget, CreateItemAction},
    {83, kNoTarget, WaitTicks},
    {84, kNoTarget, kNoHandler},
    {85, kNoTarget, kNoHandler},
    {86, kNoTarget, SetNotInterruptible},
    {87, kNoTarget, kNoHandler},
    {88, kNoTarget, kNoHandler},
    {89, kNoTarget, kNoHandler},
    {90, kNoTarget, kNoHandler},
    {91, kNoTarget, kNoHandler},
    {92, kNoTarget, kNoHandler},
    {93, kNoTarget, kNoHandler},
    {94, kNoTarget, kNoHandler},
    {95, kNoTarget, kNoHandler},
    {96, kNoTarget, kNoHandler},
    {97, kNoTarget, kNoHandler},
    {98, kNoTarget, kNoHandler},
    {99, kNoTarget, kNoHandler},
    {100, kNoTarget, kNoHandler},
    {101, kNoTarget, kNoHandler},
    {102, kNoTarget, kNoHandler},
    {103, kNoTarget, kNoHandler},
    {104, kNoTarget, kNoHandler},
    {105, kNoTarget, kNoHandler},
    {106, kNoTarget, Shout},
    {107, kNoTarget, kNoHandler},
    {108, kNoTarget, kNoHandler},
    {109, kNoTarget, IncrementVariable},
    {110, kNoTarget, kNoHandler},
    {111, kNoTarget, kNoHandler},
    {112, kNoTarget, kNoHandler},
    {113, kAnyScripted, CastSpellActionAtObject},
    {114, kNoTarget, CastSpellActionAtPoint},
    {115, kNoTarget, SetVariableTimer},
    {116, kNoTarget, TakePartyItem},
    {117, kNoTarget, TakeGoldFromParty},
    {118, kNoTarget, GiveGoldToParty},
    {119, kNoTarget, kNoHandler},
    {120, kNoTarget, ZoomOffAndStartCutscene},
    {121, kNoTarget, InlineAreaViewAction},
    {122, kNoTarget, InlineAreaViewAction},
    {123, kNoTarget, ClearAllActionsAction},
    {124, kNoTarget, kNoHandler},
    {125, kCreature, InlineObjectAction},
    {126, kCreature, InlineObjectAction},
    {127, kNoTarget, kNoHandler},
    {128, kNoTarget, kNoHandler},
    {129, kNoTarget, kNoHandler},
    {130, kNoTarget, kNoHandler},
    {131, kCreature, InlineObjectAction},
    {132, kCreature, InlineObjectAction},
    {133, kAnyObject, ClearTargetActions},
    {134, kNoTarget, kNoHandler},
    {135, kNoTarget, kNoHandler},
    {136, kNoTarget, InlineAreaViewAction},
    {137, kNoTarget, kNoHandler},
    {138, kNoTarget, kNoHandler},
    {139, kNoTarget, kNoHandler},
    {140, kNoTarget, CreateItem},
    {141, kNoTarget, GiveVariableGoldToParty},
    {142, kNoTarget, kNoHandler},
    {143, kDoor, OpenDoorAction},
    {144, kDoor, CloseDoorAction},
    {145, kNoTarget, kNoHandler},
    {146, kNoTarget, kNoHandler},
    {147, kNoTarget, kNoHandler},
    {148, kNoTarget, kNoHandler},
    {149, kNoTarget, kNoHandler},
    {150, kNoTarget, kNoHandler},
    {151, kAnyScripted, DisplayStringOverObject},
    {152, kNoTarget, kNoHandler},
    {153, kCreature, InlineObjectAction},
    {154, kCreature, InlineObjectAction},
    {155, kCreature, InlineObjectAction},
    {156, kCreature, InlineObjectAction},
    {157, kCreature, InlineObjectAction},
    {158, kCreature, InlineObjectAction},
    {159, kCreature, InlineObjectAction},
    {160, kCreature, ApplySpellAction},
    {161, kNoTarget, IncrementChapter},
    {162, kNoTarget, InlineGameStateAction},
    {163, kNoTarget, InlineGameStateAction},
    {164, kNoTarget, InlineGameStateAction},
    {165, kNoTarget, AddExperienceFromVariable},
    {166, kNoTarget, kNoHandler},
    {167, kNoTarget, PlayMovieAction},
    {168, kNoTarget, kNoHandler},
    {169, kNoTarget, DestroyItemAction},
    {170, kNoTarget, RevealWorldMapArea},
    {171, kNoTarget, GiveGoldToParty},
    {172, kPolygon, SetPolygonObjectState},
    {173, kNoTarget, InlineGameStateAction},
    {174, kNoTarget, kNoHandler},
    {175, kNoTarget, kNoHandler},
    {176, kNoTarget, kNoHandler},
    {177, kRegion, SetRegionActive},
    {178, kNoTarget, FinishAtOnce},
    {179, kNoTarget, kNoHandler},
    {180, kNoTarget, kNoHandler},
    {181, kAnyScripted, CastSpellActionAtObject},
    {182, kNoTarget, kNoHandler},
    {183, kNoTarget, SynchronizePlayers},
    {184, kNoTarget, kNoHandler},
    {185, kNoTarget, InlineGameStateAction},
    {186, kNoTarget, InlineAreaViewAction},
    {187, kNoTarget, InlineAreaViewAction},
    {188, kNoTarget, TakePartyItem},
    {189, kNoTarget, RequestTransition},
    {190, kNoTarget, InlineGameStateAction},
    {191, kNoTarget, kNoHandler},
    {192, kNoTarget, kNoHandler},
    {193, kNoTarget, TakePartyItem},
    {194, kNoTarget, kNoHandler},
    {195, kAnyScripted, LockObject},
    {196, kAnyScripted, UnlockObject},
    {197, kCreature, MoveTargetToArea},
    {198, kNoTarget, kNoHandler},
    {199, kNoTarget, ShowTextScreen},
    {200, kNoTarget, kNoHandler},
    {201, kDoor, RevealDoorAction},
    {202, kNoTarget, FadeAction},
    {203, kNoTarget, FadeAction},
    {204, kNoTarget, TakePartyItem},
    {205, kNoTarget, WaitSeconds},
    {206, kNoTarget, kNoHandler},
    {207, kNoTarget, kNoHandler},
    {208, kNoTarget, kNoHandler},
    {209, kSpawnPoint, EnableSpawnPoint},
    {210, kSpawnPoint, DisableSpawnPoint},
    {211, kSpawnPoint, SpawnNow},
    {212, kNoTarget, Shout},
    {213, kAnimation, SetAnimationShown},
    {214, kAnimation, SetAnimationShown},
    {215, kNoTarget, kNoHandler},
    {216, kNoTarget, InlineObjectAction},
    {217, kNoTarget, InlineObjectAction},
    {218, kNoTarget, InlineObjectAction},
    {219, kNoTarget, kNoHandler},
    {220, kNoTarget, TakePartyItemsFromTable},
    {221, kNoTarget, kNoHandler},
    {222, kNoTarget, kNoHandler},
    {223, kNoTarget, InlineObjectAction},
    {224, kNoTarget, kNoHandler},
    {225, kNoTarget, kNoHandler},
    {226, kNoTarget, TakePartyItemsFromTable},
    {227, kAnyScripted, CreateCreatureAtObject},
    {228, kNoTarget, CreateCreatureAtPoint},
    {229, kNoTarget, kNoHandler},
    {230, kNoTarget, InlineGameStateAction},
    {231, kNoTarget, CreateCreatureAtPoint},
    {232, kAnyScripted, CreateCreatureAtObject},
    {233, kAnyScripted, CreateCreatureAtObject},
    {234, kCreature, MoveTargetToObject},
    {235, kNoTarget, InlineGameStateAction},
    {236, kNoTarget, InlineGameStateAction},
    {237, kNoTarget, InlineGameStateAction},
    {238, kNoTarget, CreateCreatureAtObject},
    {239, kNoTarget, kNoHandler},
    {240, kAnyScripted, CastSpellActionAtObject},
    {241, kCreature, InlineObjectAction},
    {242, kNoTarget, kNoHandler},
    {243, kNoTarget, kNoHandler},
    {244, kNoTarget, SetVariablePoint},
    {245, kAnyObject, SetVariableTargetPoint},
    {246, kNoTarget, CreateCreatureAtPoint},
    {247, kNoTarget, InlineGameStateAction},
    {248, kCreature, InlineGameStateAction},
    {249, kCreature, SetCreatureTokens},
    {250, kAnyScripted, CreateCreatureAtObject},
    {251, kNoTarget, RevealWorldMapArea},
    {252, kAnyScripted, CreateCreatureAtObject},
    {253, kContainer, SetContainerFlagAction},
    {254, kNoTarget, InlineAreaViewAction},
    {255, kNoTarget, AddGlobalToGlobal},
    {256, kNoTarget, CreateItemAction},
    {257, kNoTarget, kNoHandler},
    {258, kNoTarget, kNoHandler},
    {259, kCreature, InlineObjectAction},
    {260, kNoTarget, kNoHandler},
    {261, kNoTarget, InlineObjectAction},
    {262, kAnyScripted, DisplayStringOverObject},
    {263, kNoTarget, InlineGameStateAction},
    {264, kNoTarget, InlineAreaViewAction},
    {265, kNoTarget, kNoHandler},
    {266, kNoTarget, kNoHandler},
    {267, kNoTarget, kNoHandler},
    {268, kNoTarget, SetVariableTimer},
    {269, kAnyScripted, DisplayStringOverObject},
    {270, kNoTarget, kNoHandler},
    {271, kCreature, InlineObjectAction},
    {272, kNoTarget, CreateVisualEffectAtPoint},
    {273, kAnyScripted, CreateVisualEffectOnObject},
    {274, kNoTarget, kNoHandler},
    {275, kNoTarget, InlineAreaViewAction},
    {276, kNoTarget, kNoHandler},
    {277, kNoTarget, kNoHandler},
    {278, kCreature, CreateItem},
    {279, kNoTarget, kNoHandler},
    {280, kNoTarget, InlineObjectAction},
    {281, kNoTarget, kNoHandler},
    {282, kNoTarget, kNoHandler},
    {283, kNoTarget, kNoHandler},
    {284, kNoTarget, kNoHandler},
    {285, kNoTarget, kNoHandler},
    {286, kNoTarget, InlineAreaViewAction},
    {287, kNoTarget, InlineAreaViewAction},
    {288, kNoTarget, kNoHandler},
    {289, kNoTarget, kNoHandler},
    {290, kNoTarget, kNoHandler},
    {291, kCreature, MoveTargetToObject},
    {292, kNoTarget, InlineGameStateAction},
    {293, kNoTarget, kNoHandler},
    {294, kNoTarget, kNoHandler},
    {295, kAnyScripted, CreateCreatureAtObject},
    {296, kNoTarget, kNoHandler},
    {297, kNoTarget, kNoHandler},
    {298, kCreature, InlineObjectAction},
    {299, kNoTarget, InlineAreaViewAction},
    {300, kNoTarget, InlineAreaViewAction},
    {301, kAnimation, InlineObjectAction},
    {302, kDoor, LinkDoorRegion},
    {303, kNoTarget, StoreResurrectionPoint},
    {304, kNoTarget, StoreResurrectionPoint},
    {305, kNoTarget, StoreResurrectionPoint},
    {306, kCreature, InlineObjectAction},
    {307, kNoTarget, SetVariableNumber},
    {308, kNoTarget, InlineAreaViewAction},
    {309, kNoTarget, InlineGameStateAction},
    {310, kNoTarget, InlineGameStateAction},
    {311, kAnyScripted, DisplayStringWaitAction},
    {312, kNoTarget, InlineAreaViewAction},
    {313, kNoTarget, InlineAreaViewAction},
    {314, kNoTarget, InlineAreaViewAction},
    {315, kNoTarget, InlineAreaViewAction},
    {316, kAmbientSound, InlineObjectAction},
    {317, kNoTarget, InlineAreaViewAction},
    {318, kNoTarget, kNoHandler},
    {319, kNoTarget, kNoHandler},
    {320, kCreature, InlineObjectAction},
    {321, kNoTarget, InlineAreaViewAction},
    {322, kNoTarget, kNoHandler},
    {323, kNoTarget, CreateCreatureAtPoint},
    {324, kNoTarget, kNoHandler},
    {325, kNoTarget, InlineGameStateAction},
    {326, kNoTarget, InlineGameStateAction},
    {327, kNoTarget, AddExperienceFromTable},
    {328, kNoTarget, InlineAreaViewAction},
    {329, kRegion, InlineObjectAction},
    {330, kNoTarget, InlineAreaViewAction},
    {331, kNoTarget, InlineAreaViewAction},
    {332, kNoTarget, InlineAreaViewAction},
    {333, kNoTarget, InlineAreaViewAction},
    {334, kNoTarget, kNoHandler},
    {335, kNoTarget, InlineGameStateAction},
    {336, kNoTarget, kNoHandler},
    {337, kNoTarget, CastSpellActionAtPoint},
    {338, kNoTarget, InlineAreaViewAction},
    {339, kNoTarget, kNoHandler},
    {340, kAnimation, SetAnimationSequence},
    {341, kAnimation, SetAnimationPalette},
    {342, kAnyScripted, DisplayStringOverObject},
    {343, kNoTarget, InlineGameStateAction},
    {344, kNoTarget, InlineAreaViewAction},
    {345, kNoTarget, kNoHandler},
    {346, kAnyScripted, DisplayStringOverObject},
    {347, kNoTarget, InlineGameStateAction},
    {348, kNoTarget, ChooseWishPowers},
    {349, kCreature, ChooseWishPowers},
    {350, kNoTarget, kNoHandler},
    {351, kNoTarget, RequestTransitionToEntry},
    {352, kNoTarget, InlineAreaViewAction},
    {353, kNoTarget, InlineGameStateAction},
    {354, kNoTarget, kNoHandler},
    {355, kNoTarget, kNoHandler},
    {356, kNoTarget, kNoHandler},
    {357, kNoTarget, InlineAreaViewAction},
    {358, kNoTarget, kNoHandler},
    {359, kNoTarget, InlineAreaViewAction},
    {360, kNoTarget, InlineGameStateAction},
    {361, kNoTarget, DisplayStringAtPoint},
    {362, kNoTarget, RemoveStoreItem},
    {363, kNoTarget, AddItemToStoreAction},
    {364, kNoTarget, SetVariableNumber},
    {365, kNoTarget, InlineAreaViewAction},
    {366, kNoTarget, InlineAreaViewAction},
    {367, kNoTarget, InlineGameStateAction},
    {368, kNoTarget, WaitRandomSeconds},
    {369, kNoTarget, SetRandomTimer},
    {370, kCreature, InlineObjectAction},
    {371, kNoTarget, InlineObjectAction},
    {372, kNoTarget, InlineGameStateAction},
    {373, kNoTarget, InlineGameStateAction},
    {374, kNoTarget, InlineGameStateAction},
    {375, kNoTarget, kNoHandler},
    {376, kAnyScripted, DisplayStringOverObject},
    {377, kNoTarget, SetVariableTimer},
    {378, kNoTarget, ExportPartyAction},
    {379, kCreature, InlineObjectAction},
    {380, kAnyScripted, StoreGoldInVariable},
    {381, kAnyScripted, GiveVariableGold},
    {382, kNoTarget, kNoHandler},
    {383, kNoTarget, kNoHandler},
    {384, kCreature, InlineObjectAction},
    {385, kCreature, MoveItemToSlot},
    {386, kNoTarget, kNoHandler},
    {387, kNoTarget, InlineGameStateAction},
    {388, kAnyScripted, DisplayStringOverObject},
    {389, kNoTarget, kNoHandler},
    {390, kCreature, InlineObjectAction},
    {391, kNoTarget, kNoHandler},
    {392, kNoTarget, kNoHandler},
    {393, kNoTarget, kNoHandler},
    {394, kNoTarget, MoveContainerContents},
    {395, kNoTarget, kNoHandler},
    {396, kNoTarget, kNoHandler},
    {397, kNoTarget, kNoHandler},
    {398, kNoTarget, kNoHandler},
    {399, kNoTarget, kNoHandler},
    {400, kNoTarget, kNoHandler},
    {401, kNoTarget, kNoHandler},
    {402, kNoTarget, kNoHandler},
    {403, kNoTarget, kNoHandler},
    {404, kNoTarget, InlineGameStateAction},
    {405, kNoTarget, InlineGameStateAction},
    {406, kNoTarget, InlineGameStateAction},
    {407, kNoTarget, kNoHandler},
    {408, kNoTarget, DisplayStringAtPoint},
    {409, kNoTarget, kNoHandler},
    {410, kNoTarget, kNoHandler},
    {411, kNoTarget, kNoHandler},
    {412, kNoTarget, InlineAreaViewAction},
    {413, kNoTarget, kNoHandler},
    {414, kNoTarget, kNoHandler},
    {415, kNoTarget, kNoHandler},
    {416, kNoTarget, kNoHandler},
    {417, kNoTarget, kNoHandler},
    {418, kNoTarget, kNoHandler},
    {419, kNoTarget, kNoHandler},
    {420, kNoTarget, kNoHandler},
    {421, kNoTarget, kNoHandler},
    {422, kNoTarget, kNoHandler},
    {423, kNoTarget, kNoHandler},
    {424, kNoTarget, kNoHandler},
    {425, kNoTarget, kNoHandler},
    {426, kNoTarget, kNoHandler},
    {427, kNoTarget, kNoHandler},
    {428, kNoTarget, kNoHandler},
    {429, kNoTarget, kNoHandler},
    {430, kNoTarget, kNoHandler},
    {431, kNoTarget, kNoHandler},
    {432, kNoTarget, kNoHandler},
    {433, kNoTarget, kNoHandler},
    {434, kNoTarget, kNoHandler},
    {435, kNoTarget, kNoHandler},
    {436, kNoTarget, kNoHandler},
    {437, kNoTarget, kNoHandler},
    {438, kNoTarget, kNoHandler},
    {439, kNoTarget, kNoHandler},
    {440, kNoTarget, kNoHandler},
    {441, kNoTarget, kNoHandler},
    {442, kNoTarget, kNoHandler},
    {443, kNoTarget, kNoHandler},
    {444, kNoTarget, kNoHandler},
    {445, kNoTarget, kNoHandler},
    {446, kNoTarget, InlineGameStateAction},
    {447, kNoTarget, kNoHandler},
    {448, kNoTarget, kNoHandler},
    {449, kNoTarget, kNoHandler},
    {450, kNoTarget, kNoHandler},
    {451, kNoTarget, kNoHandler},
    {452, kNoTarget, kNoHandler},
    {453, kNoTarget, kNoHandler},
    {454, kNoTarget, kNoHandler},
    {455, kNoTarget, kNoHandler},
    {456, kNoTarget, kNoHandler},
    {457, kNoTarget, PlaySoundInView},
    {458, kNoTarget, kNoHandler},
    {459, kNoTarget, kNoHandler},
    {460, kNoTarget, kNoHandler},
    {461, kNoTarget, kNoHandler},
    {462, kNoTarget, kNoHandler},
    {463, kNoTarget, InlineAreaViewAction},
    {464, kNoTarget, InlineAreaViewAction},
    {465, kNoTarget, InlineAreaViewAction},
    {466, kNoTarget, kNoHandler},
    {467, kNoTarget, kNoHandler},
    {468, kNoTarget, kNoHandler},
    {469, kNoTarget, WaitSeconds},
};

// FindBaseAction uses the id as the index, so a row out of place would run the wrong handler.
// Evaluating this at compile time turns a missing, doubled or swapped row into a build error.
constexpr bool RowsInIdOrder() {
  for (int i = 0; i < kBaseActionCount; ++i)
    if (kBaseActions[i].id != i) return false;
  return true;
}
static_assert(RowsInIdOrder(), "one row per id, in id order");

// Compares the table with the separate list of ids without a handler. An id past the end of the
// table also fails, tested first so that the index stays in range. Giving one of the listed ids a
// handler means taking it off the list as well.
constexpr bool UnhandledIdsHaveNoRowHandler() {
  for (uint16_t id : kActionIdsWithoutHandler)
    if (id >= kBaseActionCount || kBaseActions[id].handler != nullptr) return false;
  return true;
}
static_assert(UnhandledIdsHaveNoRowHandler(), "the ids no dispatcher handles have no row handler");

// Counts rows, not distinct functions: a handler shared by seven ids counts seven times.
constexpr int RowsWithHandler() {
  int n = 0;
  for (const ActionRow& row : kBaseActions) n += row.handler != nullptr ? 1 : 0;
  return n;
}
// Filling in or emptying a row has to change this number as well. It does not notice one handler
// being exchanged for another.
static_assert(RowsWithHandler() == 236, "236 ids have a handler at this level");

// Turns a row's filter into the object for its handler. A row without a target costs no lookup,
// and the two wide filters are settled before the value is treated as a type. The dispatcher
// passes the result on without a null test.
CAreaObject* ResolveTarget(CScriptedObject& self, int16_t filter) {
  if (filter == kNoTarget) return nullptr;
  if (filter == kAnyObject) return self.GetActionTarget();
  // Anything that is neither of the two cases above is taken as a type number, and kAnyScripted
  // goes the same way, so GetActionTargetOfType has to know it too.
  return self.GetActionTargetOfType(uint8_t(filter));
}

}  // namespace

// Gives null for an id outside the table. A row that does come back may still have a null handler,
// so a caller tests both. The pointer refers to the constant table and stays valid for the whole
// run.
const ActionRow* FindBaseAction(int id) {
  if (id < 0 || id >= kBaseActionCount) return nullptr;
  return &kBaseActions[id];
}

// Tests an object that is already at hand, where ResolveTarget goes and finds one. A null object
// or a negative filter passes nothing; the wide filters are checked before the comparison of
// single types.
bool PassesTargetFilter(int16_t filter, const CAreaObject* object) {
  if (object == nullptr || filter < 0) return false;
  if (filter == kAnyObject) return true;
  const uint8_t type = object->GetObjectType();
  if (filter == kAnyScripted) return CAreaObject::IsScriptedKind(type);
  return type == filter;
}

CString UnknownActionText(int16_t id) {
  CString text;
  // The cast matches the argument to %d, so a negative id is printed with its sign.
  text.Format("Error: Action number: %d not implemented", int(id));
  return text;
}

// Created on the first call and shared by every caller. What it holds is good only until the next
// one uses it, so nothing should keep the reference for later.
CScriptAction& DispatchScratchAction() {
  static CScriptAction scratch;
  return scratch;
}

// Runs one update of the object's current action: it replaces a 178, finds the row, resolves the
// target, calls the handler and stores the answer. An unknown id or an empty row answers
// kActionFailed.
uint16_t DispatchBaseAction(CScriptedObject& self) {
  // Raised for the whole call and lowered at the single exit. A new early return in between would
  // leave the object marked as in dispatch.
  self.m_bInDispatch = 1;
  // The replacement is dispatched in this same update: a 178 followed by a 63 starts the wait now.
  // It happens once per call, so a second 178 is not replaced but reaches its row and is done at
  // once.
  if (self.m_curAction.m_id == kReplaceByNextAction) {
    CScriptAction& scratch = DispatchScratchAction();
    self.SetCurrentAction(self.GetNextAction(scratch));
    // Cleared once SetCurrentAction has returned, so no old action is left in the shared object
    // for the next user.
    scratch = CScriptAction();
  }
  // Read signed: an id with the top bit set is unknown like one past the
  // table.
  const int16_t id = int16_t(self.m_curAction.m_id);
  uint16_t answer = kActionFailed;
  const ActionRow* row = FindBaseAction(id);
  if (row != nullptr && row->handler != nullptr) {
    // The target is resolved before the handler runs, from the action as it stands now; a handler
    // that rewrites the action does not get a new target in this call.
    answer = row->handler(self, ResolveTarget(self, row->target));
  } else {
    // Built and dropped: data scripts name ids the engine never handles,
    // and a log line for each of their updates would drown the log.
    (void)UnknownActionText(id);
  }
  // Stored after the handler has returned, so it overwrites any status the handler set on the
  // object itself. The same value goes back to the caller.
  self.m_nActionStatus = answer;
  self.m_bInDispatch = 0;
  return answer;
}

}  // namespace vortan

// The member stands outside the namespace and holds no logic, so the rules for plain scripted
// objects stay in DispatchBaseAction, which can also be called directly with an object.
uint16_t CScriptedObject::DispatchAction() { return vortan::DispatchBaseAction(*this); }
