// What the creature's action table tells about itself: how many ids it handles and the handler of each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan {
// The number of ids 0..471 the creature handles itself.
size_t CreatureDispatchIdCount();
// The handler name of an id's row ("inline" for a step of the dispatcher),
// null when the base dispatcher runs the id; `built` tells whether the row
// runs anything yet (a row not built answers 0xFFFE).
const char* CreatureDispatchHandler(uint16_t id, bool& built);
}  // namespace vortan
