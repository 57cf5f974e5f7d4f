// ApplyDoorTileStates: the area's drawing step that puts every door's and tiled object's wanted state on the tiles.
#pragma once

#include "area/GameArea.h"
#include "area/objects/WedDoorTileState.h"

// Before the tiles are drawn: every tile state of the area applied to the
// viewport (any object with SwapTile(old, new), the area's CMeridian).
template <class Viewport>
void ApplyDoorTileStates(CGameArea& area, Viewport* viewport) {
  for (POSITION p = area.m_doorTileStates.GetHeadPosition(); p != nullptr;)
    if (CWedDoorTileState* state = area.m_doorTileStates.GetNext(p)) state->Apply(viewport);
}
