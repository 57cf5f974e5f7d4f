// Automation-only hooks that change what a saved game must keep (world map, journal) and log the whole world field by field.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_RevealWorldMapArea(name)  reveals the area of that name on
//                                      the world map's first map; true
//                                      when the map has it
//   TestHook_AddJournalNote(text)      the party writes a journal note
//                                      (a new override string); answers
//                                      its strref, or -1
//   TestHook_LogWorld()                logs the world one field to a line,
//                                      each line starting "World: ": the
//                                      clock (whole seconds of ticks, as
//                                      the game file keeps it), gold and
//                                      reputation, the party with its
//                                      items, the global variables, every
//                                      loaded area with its variables,
//                                      doors, containers, creatures and
//                                      other objects (not the tiled
//                                      objects, which no area file keeps),
//                                      the world map's flags per area and
//                                      the journal with its texts; then
//                                      "World: end"
void RegisterWorldStateTestHooks(lua_State* L);

}  // namespace vortan
