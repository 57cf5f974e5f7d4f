// What the console's commands share with its start-up, the cheats and the tests: the missing-resource message, the party's item gift, the creature placement and the water transparency.
#pragma once

#include <cstdint>

namespace vortan::console {

// "Error File <name> does not exist\n" in the world message box, empty
// speaker; RequireResource shows it and answers false when no resource of
// that name and type is registered.
void ShowMissingResource(const char* name);
bool RequireResource(const char* name, int32_t type);

// The item in the first free backpack slot (18 to 33) of the first live
// party member in joining order that has one (only the member at `slot`
// when slot is not -1); a charge count of 0 takes the ability's own count.
// False when the resource is missing or nobody has room.
bool CreateItemForParty(const char* item, uint16_t charges1, uint16_t charges2, uint16_t charges3, int32_t slot);

// A new creature of the resource on the nearest open search-map cell to
// the visible area's view centre.
bool PlaceCreature(const char* name);

void ExploreVisibleArea();

// The water transparency the area's water drawing uses (128 at start; the
// console holds it until the water drawing lands in the area subsystem).
int32_t WaterAlpha();
void SetWaterAlpha(int32_t alpha);

}  // namespace vortan::console
