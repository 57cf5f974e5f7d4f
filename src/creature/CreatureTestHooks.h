// Automation-only hooks that order a creature of the shown area to walk and report where it stands.
#pragma once

#include <cstdint>

struct lua_State;
struct CPoint;
class CGameSprite;

namespace vortan {

// Registered only in the automation mode (through the game's hooks):
//   TestHook_WalkCreature(x, y)   the first living creature of the shown
//                                 area asks for a path to the point; logs
//                                 its ID and both cells, answers the ID
//                                 (-1 when there is none)
//   TestHook_UpdateShownArea()    one update of the shown area (its
//                                 objects' turns), as the world update does
//   TestHook_ExploreShownArea()   every vision cell of the shown area
//                                 explored (creatures of the party's side
//                                 search explored ground only)
//   TestHook_LogCreature(id)      logs the creature's cell, sequence and
//                                 whether it still has a path or a search
//   TestHook_JoinCreature(id)     the creature joins the party; true when it
//                                 did (the weight allowance holds for
//                                 members only)
//   TestHook_LeaveParty(id)       the party member leaves the party (kept by
//                                 the game); true when it was a member
//   TestHook_CarryLoad(id, name, count)
//                                 a stack of `count` items of that name in
//                                 the creature's third backpack slot (count
//                                 0 drops what is there), then the refresh
//                                 an inventory change brings; logs the
//                                 weight, the allowance and the move scale
//   TestHook_LogPosition(id)      logs the creature's position in pixels
//   TestHook_LogEffects(id)       logs "Effects of ID: timed [...] equipped
//                                 [...], hit points N", each effect as
//                                 opcode(first parameter)
//   TestHook_LogLaunches()        logs the projectile launches made since
//                                 the last call ("Launch N: type T from S
//                                 to T, effects [opcodes]")
//   TestHook_LogHandOuts(on)      while on, every effect the add-effect
//                                 message hands to an object is logged
//                                 ("Effect handed out: opcode N (p1, p2)
//                                 from SOURCE to TARGET")
//   TestHook_StrikeCreature(attacker, victim, eff, seed)
//                                 the shown area's creature of script name
//                                 `attacker` hands the EFF resource's
//                                 effect to `victim` (an add-effect message
//                                 run at once, the generator seeded first);
//                                 logs and answers the victim's hit points
//   TestHook_LogAllegiance(name)  logs "Allegiance of NAME (ID): EA e, live
//                                 l, original o, charmed 0|1, listed 0|1"
//                                 (listed: on the game's list of the
//                                 party's creatures) for the shown area's
//                                 creature of that script name; answers
//                                 its EA
//   TestHook_HandEffect(id, opcode, seconds, saveType, easySaves, param1)
//                                 an effect for `seconds` through the
//                                 add-effect message (param1 optional)
//   TestHook_WearItem(member, slot, name)
//                                 the party member wears the item in its
//                                 worn slot (0..9); without a name it takes
//                                 off what the slot holds
//   TestHook_DumpStatistics(member, caption, quiet)
//                                 the member's debug dump into the world's
//                                 message lines (unless quiet), then
//                                 "Statistics N (caption): levels a/b/c,
//                                 hit points H of M, strength S, luck L,
//                                 experience X"; answers its ID and level
void RegisterCreatureTestHooks(lua_State* L);
//   TestHook_ShowCreature(animation)  each frame: the shown area's first
//                                 living creature seen and selected; the
//                                 first call gives it the animation and logs
//                                 its ID, position and circle size
void RegisterCreatureDrawTestHooks(lua_State* L);
//   TestHook_PartyVoiceState()    "N selected; id(x,y) voice NAME; ..." over
//                                 the party, NAME "-" while no voice plays
void RegisterCreatureClickTestHooks(lua_State* L);

// Told of every path request a creature makes (the requester's ID and the
// goal, (-1, -1) for an object's place) while installed: the automation
// hooks count them. A search carried on from the end of its partial path,
// and a blocked walker's search again, are not new requests. Answers the observer it replaces; nullptr removes it.
// Gives a creature that the hooks build in code, without a creature file,
// the attributes of a living one (10 each, no extra strength): the rebuild
// kills a creature whose attributes stand below 1.
void GiveLivingAttributes(CGameSprite& creature);

using PathRequestObserver = void (*)(int32_t requester, const CPoint& goal);
PathRequestObserver SetPathRequestObserver(PathRequestObserver observer);

}  // namespace vortan
