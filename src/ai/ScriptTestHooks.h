// Automation-only hooks into scripted objects: queue actions, raise triggers, read variables and an object's AI state, step the game runner.
#pragma once

struct lua_State;

namespace vortan {

// Registered only in the automation mode (through the game's hooks). An
// object is named by its script name on the shown area (then among the
// game's named objects), by its object ID, or as "area runner" (the shown
// area's) or "game runner".
//   TestHook_QueueAction(object, id [, n1, n2, n3, s1, s2, target])
//                                 appends the action (match-all specifiers,
//                                 or the target object named as above) to
//                                 the object's queue; true when found; a
//                                 target not found queues nothing (logged)
//   TestHook_AddTrigger(object, id [, p1])
//                                 raises the event trigger on the object
//                                 (CScriptedObject::AddTrigger); logs the
//                                 object's ID and update count; true when
//                                 found
//   TestHook_ReadVariable(scope, name [, object])
//                                 the variable's number through the
//                                 object's FindVariable (default the area
//                                 runner, whose "MYAREA" is the shown
//                                 area); nil when there is none
//   TestHook_ScriptState(object)  logs "Script state OBJECT: ..." (ID, type,
//                                 update and pass counts, the current
//                                 action and its status, the running slot,
//                                 block and response, the queue's ids) and
//                                 answers them as a table; nil when not found
//   TestHook_PendingTriggers(object)
//                                 the ids of its pending event triggers as
//                                 a list; nil when not found
//   TestHook_StepGameRunner([n])  n AI updates of the game runner (1 by
//                                 default); true when there is one
//   TestHook_LogScriptPasses(on)  the scheduling's log of passes, chosen
//                                 responses and action statuses on or off
void RegisterScriptTestHooks(lua_State* L);

}  // namespace vortan
