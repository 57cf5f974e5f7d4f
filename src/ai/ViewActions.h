// The base actions that move the area view, press the world screen's mouse buttons for a script and fade the screen.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CAreaObject;
class CNetMessageHandler;
class CScriptedObject;

namespace vortan::view {

// One step of the view towards the view position (x, y) at `speed` (a
// negative speed moves by its magnitude): 1 while moving, 0xFFFF once close
// enough or, when the action's first number is 0, after jumping there.
uint16_t MoveViewTowards(CScriptedObject& self, int32_t x, int32_t y, int32_t speed);

uint16_t MoveViewToPoint(CScriptedObject& self, CAreaObject* target);           // 59
uint16_t LeftClickPoint(CScriptedObject& self, CAreaObject* target);            // 51
uint16_t LeftClickObject(CScriptedObject& self, CAreaObject* target);           // 52
uint16_t RightClickPoint(CScriptedObject& self, CAreaObject* target);           // 53
uint16_t RightClickObject(CScriptedObject& self, CAreaObject* target);          // 54
uint16_t LeftDoubleClickPoint(CScriptedObject& self, CAreaObject* target);      // 55
uint16_t LeftDoubleClickObject(CScriptedObject& self, CAreaObject* target);     // 56
uint16_t RightDoubleClickPoint(CScriptedObject& self, CAreaObject* target);     // 57
uint16_t RightDoubleClickObject(CScriptedObject& self, CAreaObject* target);    // 58
uint16_t FadeAction(CScriptedObject& self, CAreaObject* target);                // 202, 203

// Posts the view message that scrolls the visible area's view (centre to
// centre) towards the view position (x, y) at `speed`, for every player.
uint16_t ScrollViewTo(CScriptedObject& self, int32_t x, int32_t y, int32_t speed);
uint16_t ScrollViewToPoint(CScriptedObject& self, CAreaObject* target);         // 49
// View points reach the view from scripts and messages as any 32-bit value.
// No area is a million pixels across: held to that range, the sums of the
// view's arithmetic (half-view offsets, scroll steps) stay inside 32 bits.
inline constexpr int32_t kViewPointLimit = 1 << 20;
CPoint HeldViewPoint(int64_t x, int64_t y);
uint16_t ScrollViewToTarget(CScriptedObject& self, CAreaObject* target);        // 50
uint16_t PlaySoundInView(CScriptedObject& self, CAreaObject* target);           // 26, 457
uint16_t IncrementChapter(CScriptedObject& self, CAreaObject* target);          // 161
uint16_t PlayMovieAction(CScriptedObject& self, CAreaObject* target);           // 167
uint16_t ShowTextScreen(CScriptedObject& self, CAreaObject* target);            // 199
uint16_t RevealWorldMapArea(CScriptedObject& self, CAreaObject* target);        // 170, 251
uint16_t SetCreatureTokens(CScriptedObject& self, CAreaObject* target);         // 249

// The receivers of the presentation packets the actions send
// (net/PresentationPackets.h): on the host a client's chapter request shows
// a chapter above the current one, and its text-screen request the text
// screen, for every player; on any machine of a session a reveal changes
// the world map as 170 and 251 do. Each takes a packet only from a player
// the family allows (`AcceptPresentationPacket`) and of its exact size.
void InstallPresentationReceivers(CNetMessageHandler& handler);
void UninstallPresentationReceivers(CNetMessageHandler& handler);

}  // namespace vortan::view
