// The base actions that show texts over objects and at points, a text with its speech, visual effects, and export the party.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::texts {

// 151, 262, 269, 342, 346, 376, 388: the talk-table text number 1 over the
// target (its name as speaker, none for 262, 346 and 376; 292 names the
// item), in the display mode the target, the actor and the id choose (388
// floats only; 376 keeps its log line in dialogs). Nothing is posted for an
// empty text; 0xFFFE without a target.
uint16_t DisplayStringOverObject(CScriptedObject& self, CAreaObject* target);
// 292: the text over each party member who carries item string 1 (in a
// slot or a bag); the last answer, 0xFFFE when nobody carries it.
uint16_t DisplayStringOverCarriers(CScriptedObject& self, CAreaObject* target);
// 361 and 408: floating text at the point through the area's script
// runner (408 also a log line); 0xFFFE without an area or runner.
uint16_t DisplayStringAtPoint(CScriptedObject& self, CAreaObject* target);
// 311: the text with its speech over the target, then waits: for the
// speech while voices are heard, else 100 updates.
uint16_t DisplayStringWaitAction(CScriptedObject& self, CAreaObject* target);
// 272 and 273: visual effect string 1 at the point or at the target, here
// and by message.
uint16_t CreateVisualEffectAtPoint(CScriptedObject& self, CAreaObject* target);
uint16_t CreateVisualEffectOnObject(CScriptedObject& self, CAreaObject* target);
// 378: the party's members with creature flag 0x800 exported as string 1
// with a running number ("PARTY1", "PARTY2"); the game's export refuses a
// name that is not one plain component.
uint16_t ExportPartyAction(CScriptedObject& self, CAreaObject* target);

}  // namespace vortan::texts
