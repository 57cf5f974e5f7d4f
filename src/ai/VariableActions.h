// The base actions that write script variables, move gold between the party, creatures and containers, and set script timers.
#pragma once

#include <cstdint>
#include <string_view>

class CAreaObject;
class CScriptedObject;

namespace vortan::vars {

// Variables named joined (string 1: the first six characters the scope,
// the rest the name) or split (string 1 the name, string 2 the scope). A
// missing variable is created; a scope without a table (locals of an object
// that is not a creature, an area not loaded) writes nothing. Every write is
// announced to the other players. All finish in one call.

// 30 writes int1, 307 writes int1 in "GLOBAL" whatever scope string 1
// names, 364 writes a dice roll (int1 throws of 1..int2, plus int3).
uint16_t SetVariableNumber(CScriptedObject& self, CAreaObject* target);
// 109: the joined variable + int1.
uint16_t IncrementVariable(CScriptedObject& self, CAreaObject* target);
// 115, 268, 377: an expiry time int1 seconds (377: int1..int2) from now on
// the game clock (268: the play-time clock).
uint16_t SetVariableTimer(CScriptedObject& self, CAreaObject* target);
// 244: the split variable := point.x * 65536 + point.y.
uint16_t SetVariablePoint(CScriptedObject& self, CAreaObject* target);
// 245: the same of the target's position; fails without a target.
uint16_t SetVariableTargetPoint(CScriptedObject& self, CAreaObject* target);
// 348, 349: five distinct wish powers drawn from the "Wish" table's column
// of int1 (349: the target creature's wisdom).
uint16_t ChooseWishPowers(CScriptedObject& self, CAreaObject* target);

// Gold (GoldTimerActions.cpp).
uint16_t GiveGoldToParty(CScriptedObject& self, CAreaObject* target);          // 118, 171
uint16_t GiveVariableGoldToParty(CScriptedObject& self, CAreaObject* target);  // 141
uint16_t TakeGoldFromParty(CScriptedObject& self, CAreaObject* target);        // 117
uint16_t StoreGoldInVariable(CScriptedObject& self, CAreaObject* target);      // 380
uint16_t GiveVariableGold(CScriptedObject& self, CAreaObject* target);         // 381
// Rewards and sums (RewardActions.cpp): 165 the party gains the split
// variable's value as experience (0 when missing); 255 global string 1 +=
// global string 2 (created with its value when missing; fails when the
// second is missing), announced.
uint16_t AddExperienceFromVariable(CScriptedObject& self, CAreaObject* target);
uint16_t AddGlobalToGlobal(CScriptedObject& self, CAreaObject* target);
// RewardStoreSpellActions.cpp: 303, 304 and 305 store a resurrection point
// ("DEATHMATCH_RESURRECTn": x the value, y the word beside it, string 1 the
// text) in the global, area (0xFFFE for an object on no area) or local
// table, announced by record; 327 experience from the "XPLIST" row ("P_n"
// to the party, n as an opcode-104 effect to each member); 363 an item
// into a store; 160 the first ability's effects of a spell on the target.
uint16_t StoreResurrectionPoint(CScriptedObject& self, CAreaObject* target);
uint16_t AddExperienceFromTable(CScriptedObject& self, CAreaObject* target);
uint16_t AddItemToStoreAction(CScriptedObject& self, CAreaObject* target);
uint16_t ApplySpellAction(CScriptedObject& self, CAreaObject* target);
// 61: timer int1 (low byte) := int2, one entry per id.
uint16_t SetTimer(CScriptedObject& self, CAreaObject* target);

// The shared write: the variable `name` of `scope` (upper-cased, six
// characters at most) := value, created when missing, announced. False
// when the scope has no table here.
bool WriteVariable(CScriptedObject& self, std::string_view scope, std::string_view name, int32_t value);
// The split form's value (0 when missing or without a table).
int32_t ReadSplit(CScriptedObject& self);
// The split form's write (string 1 the name, string 2 the scope).
bool WriteSplit(CScriptedObject& self, int32_t value);

}  // namespace vortan::vars
