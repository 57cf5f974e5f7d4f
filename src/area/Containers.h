// Containers made from the area file and ground piles made at run time.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CGameArea;
class CGameContainer;

namespace vortan {

// A container from its 192-byte area-file record, the file's vertex table
// (4-byte entries) and item table (20-byte entries). A first-index and
// count pair that reaches past its table is an empty range. A ground pile
// (type 4) with an all-zero box gets the search-map cell around its point;
// the outline is simplified; an item named "T2..." expands into one item
// per row of the treasure table of that name. Registered and placed in
// layer 1; null when the registry refuses it (the container is deleted).
CGameContainer* CreateContainer(CGameArea* area, const uint8_t* record, const uint8_t* vertices,
                                uint16_t vertexCount, const uint8_t* items, uint32_t itemCount);
// An empty ground pile around the rectangle, new at run time.
CGameContainer* CreateGroundPile(CGameArea* area, const CRect& rect);
// Removes the emptied entries (the container's CompactItems).
void CompactItems(CGameContainer& container);

}  // namespace vortan
