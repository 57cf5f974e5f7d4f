// The base actions that create an item for the acting object and destroy one of its items.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::items {

// 82 (string 1 the item, number 1 the count, numbers 2 and 3 the other
// charges) and 256 (the count from the joined variable string 1, the item
// string 2; it becomes 82). At most 65535 a run: a larger count leaves the
// rest in number 1 and answers 0 to run again. A party member's backpack,
// another creature's slots 34 down to 15, a container, or the ground pile
// under the object; 0xFFFE for a missing item resource or an item that
// could only be dropped.
uint16_t CreateItemAction(CScriptedObject& self, CAreaObject* target);
// 169: the first item named string 1 of the acting creature (a slot, else
// one inside its bags) or container is destroyed; 0xFFFE when none is.
uint16_t DestroyItemAction(CScriptedObject& self, CAreaObject* target);

}  // namespace vortan::items
