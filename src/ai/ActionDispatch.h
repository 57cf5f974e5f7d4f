// The base action dispatch: the table of action ids every scripted object knows, their target filters and handlers.
#pragma once

#include <array>
#include <cstdint>

#include "ai/ScriptedObject.h"
#include "framework/core/CString.h"

class CAreaObject;

namespace vortan {

// Action statuses, the scripted object's own codes under the dispatcher's
// names: every handler answers one, the dispatcher stores it as the current
// action's status, and the scheduling takes the next action on the three
// ending codes.
inline constexpr uint16_t kActionRunning = CScriptedObject::kStatusRunning;         // not to be interrupted
inline constexpr uint16_t kActionRunningYields = CScriptedObject::kStatusYielding;  // gives way to a new response
inline constexpr uint16_t kActionStaysCurrent = 2;  // running for ever (the no-action id)
inline constexpr uint16_t kActionEnded = CScriptedObject::kStatusEnded;
inline constexpr uint16_t kActionFailed = CScriptedObject::kStatusFailed;
inline constexpr uint16_t kActionDone = CScriptedObject::kStatusDone;

// Ids 0 .. kBaseActionCount - 1 are known to every scripted object.
inline constexpr int kBaseActionCount = 470;

// Target filters of the table. A filter that is an object type code
// resolves the action's target specifier first and hands the handler the
// object only when it passes (type 0x01: any kind that runs scripts; any
// other code: exactly that kind); kAnyObject resolves without a filter;
// kNoTarget resolves nothing.
inline constexpr int16_t kNoTarget = -1;
inline constexpr int16_t kAnyObject = 0;

// A handler runs the current action of the acting object once and answers
// its status; the target is the resolved object or null (no object, or one
// the filter refused).
using ActionHandler = uint16_t (*)(CScriptedObject& self, CAreaObject* target);

struct ActionRow {
  int16_t id;
  int16_t target;         // filter, as above
  ActionHandler handler;  // null: no handler at this level ("failed")
};

// The row of an id, or null for an id outside 0 .. kBaseActionCount - 1.
const ActionRow* FindBaseAction(int id);

// Whether an object passes a target filter (kAnyObject passes every
// object; null never passes).
bool PassesTargetFilter(int16_t filter, const CAreaObject* object);

// Runs the acting object's current action through the table and stores the
// answer in its action status; an id without a handler answers "failed".
// Id 178 first makes the next queued action current and dispatches that
// one in the same call. The creature's own dispatcher hands the ids it does
// not handle itself to this one.
uint16_t DispatchBaseAction(CScriptedObject& self);

// The text an unknown id gives ("Error: Action number: %d not implemented"
// with the signed id). The dispatcher builds it and shows it nowhere.
CString UnknownActionText(int16_t id);

// The one action record the dispatcher takes the next queued action into
// when id 178 replaces itself; empty (the no-action record) between uses.
CScriptAction& DispatchScratchAction();

// Ids that no dispatcher handles, neither this one nor the creature's: they
// all answer "failed".
inline constexpr std::array<uint16_t, 90> kActionIdsWithoutHandler = {
    2,   4,   32,  35,  37,  41,  42,  43,  44,  45,  46,  70,  71,  72,  73,  74,  75,  76,
    77,  78,  79,  80,  81,  318, 319, 375, 391, 392, 393, 395, 396, 397, 398, 399, 400, 401,
    402, 403, 407, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 427,
    428, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445,
    447, 448, 449, 450, 451, 452, 453, 454, 455, 456, 458, 459, 460, 461, 462, 466, 467, 468};

}  // namespace vortan
