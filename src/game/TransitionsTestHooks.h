// Automation-only hooks that join two programs in a test session over an inherited socket and move the party between areas.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_StartTestSession(role, fd, timeout)
//       joins the session over the inherited descriptor fd, which must be
//       a Unix stream socket (one end of a socket pair): role "host" is
//       player 1, "client" player 2; timeout is the client time-out in
//       seconds. Logs and answers false when fd is not such a socket.
//   TestHook_BuildTravelWorld(prefix, played)
//       the visible walkable area TRAVEL with three party members (remote
//       IDs 101..103; the first two owned by player 1, the third by player
//       2; from the creature files PREFIX1..3 when a prefix is given) and a
//       travel region (remote ID 201 of player 1) to AR0100's entrance
//       "Start"; the same on every machine. A played world is a game in
//       progress: the world screen runs its whole update and its message
//       box shows the lines
//   TestHook_AddTravelDoor()        a closed door of player 1's (remote ID
//                                   202) in that area, made as an area
//                                   file's door under the tile layout's
//                                   door name "TRVDOOR"
//   TestHook_PumpSession()          the frame's dispatch; -> the oldest
//                                   answer not yet read ("X 1", "x 0") or nil
//   TestHook_RequestTransition(member, area, x, y, facing)
//                                   a client's 'X' 'R' for that member
//   TestHook_RequestPartyTravel(member)  a client's 'x' 'R' with that leader
//   TestHook_TransitionToArea(member, area, x, y, facing)  the call itself
//   TestHook_HoldArrival(ms)        a client keeps its arrival signal of
//                                   each transition back that long (the
//                                   host's countdown shows meanwhile);
//                                   false before the session's waits exist
//   TestHook_LogTravellers()        logs each member's area, point, facing,
//                                   and the visible area's view position and size
//   TestHook_PlaceMember(member, x, y)  puts the member at a point of its area
//   TestHook_TravelThroughRegion(flags)
//       the region under member 0 with these flags, nobody selected, and
//       member 0's party travel through it (action 93); -> its status
void RegisterTransitionTestHooks(lua_State* L);

}  // namespace vortan
