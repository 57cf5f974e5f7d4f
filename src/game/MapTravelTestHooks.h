// Automation-only hooks that drive a session's world-map travel.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_RequestMapTravel(value)   a client's wish to travel ('m' 'r')
//                                      with the region's travel value
//   TestHook_MapTravelState()          -> whether the world map is open, its
//                                      mode and the chooser's player ID
//   TestHook_ChooseMapTravel(area, entry)
//       the chooser's confirmation on a client: the executed travel to the
//       area's entrance goes to the host ('m' 'Q'); false elsewhere
//   TestHook_PartyInArea(area)         -> the party members standing there
//   TestHook_OpenWorldMapTravel([direction])
//       opens the world map screen for travel as a travel exit does, this
//       machine choosing (direction 8 when not given)
//   TestHook_StartSessionMapTravel([direction])
//       the host's travel for every player, this machine's player choosing;
//       false (nothing done) off the host
//   TestHook_SetWorldMapArea(area)     the party stands at that map area
//   TestHook_ClickWorldMapExit(x, y)   -> the visible area's world-map exit
//                                      click at that world point for the
//                                      whole party selected (false: no area)
//   TestHook_PartyPlaces()             -> "AREA view (x,y); id(x,y) AREA; ..."
//                                      the visible area, its view and where
//                                      the party members stand
void RegisterMapTravelTestHooks(lua_State* L);

}  // namespace vortan
