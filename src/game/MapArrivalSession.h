// The session's steps around a world-map arrival: the session held closed while the party moves, the arrival signals and waits, and the host's takeover of characters left behind.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CGameArea;
class CMerGame;

namespace vortan {

// What an arrival started in a session has to put back at its end.
struct MapArrivalHold {
  bool session = false;
  bool host = false;
  bool wasOpen = false;  // the session's joining setting before the hold
};

// Before the area loads. Host: the session is closed to joining players,
// the progress text becomes the travelling line and the clients' waiting
// area requests are answered (at most 40 rounds, one each). Outside a
// session it holds nothing.
MapArrivalHold BeginMapArrival(CMerGame& game);

// After this machine's members stand in `area`. The progress completes and
// goes to the others; then the host waits for every client's arrival signal
// ('S' '3') with the client time-out (a silent client dropped once it runs
// out; at 10 seconds left the owners of living characters still in other
// areas are dropped; the host's own stragglers are sent to `arrival`, in
// pixels, every round) and releases them with ('C' '4'); a client waits
// until every living member stands in `area` (at most the time-out), signals
// and waits for the release.
void WaitForMapArrival(CMerGame& game, const MapArrivalHold& hold, CGameArea& area, const CPoint& arrival);

// At the very end: the host takes over every living character still in
// another area (their owners gone) and sends it to `arrival`; the joining
// setting comes back. `area` null: the arrival failed and only the setting
// comes back.
void EndMapArrival(CMerGame& game, const MapArrivalHold& hold, CGameArea* area, const CPoint& arrival);

}  // namespace vortan
