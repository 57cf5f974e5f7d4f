// The attack handlers the creature's dispatcher calls besides AttackTarget: re-targeting, the one-round attack and the two guards.
#pragma once

#include <cstdint>

class CAreaObject;
class CGameSprite;
class CItemInstance;
class CString;

namespace vortan::actions_detail {
// Action 134 (flag 0) and the second stage of 105 (flag 1: straight to
// re-targeting): attacks the creature the action's second specifier names,
// and the nearest match of its target specifier when that one cannot be
// attacked.
uint16_t AttackWithRetarget(CGameSprite& c, int32_t flag);
// Action 105: AttackTarget, and when that fails a re-targeting attack on
// a kind of object (the target's instance id cleared).
uint16_t AttackOneRound(CGameSprite& c, CAreaObject* target);
// Action 87: strikes whoever attacked the guarded object or the guard.
uint16_t GuardObject(CGameSprite& c, CAreaObject* guarded);
// Action 27: strikes enemies within the radius of the action's point and
// walks back when outside it.
uint16_t GuardPoint(CGameSprite& c);
// The selected weapon's ability, or null; `item` gets the item in the
// selected slot (null when there is none).
const uint8_t* SelectedWeaponAbility(CGameSprite& c, CItemInstance*& item);
// The game's clicked-creature record (the object last clicked, the time
// and kind) forgets a creature that can no longer be aimed at.
void ForgetClickedCreature(int32_t id);
// Depletion mode 3 with charges and no uses left of that ability.
bool IsAbilityExhausted(CItemInstance& item, int32_t ability, const uint8_t* a);
// Event trigger 0x0009 on the creature itself, naming the item whose
// ability ran out (actions/GameSpriteItemCharge.cpp).
void RaiseOutOfCharges(CGameSprite& c, const CString& item);
// After each swing an attack action moves the round on by one update: the
// swing reads its code at the round's position, so a round that is never
// moved on would never reach its swings (-1 and -2 stay: the next swing
// starts a round).
void AdvanceRound(CGameSprite& c);
}  // namespace vortan::actions_detail
