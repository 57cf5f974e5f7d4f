// What an area asks of the area-map screen: the map of an area, the target a waiting map takes, and being shown.
#pragma once

#include <cstdint>

namespace vortan {

// The area-map screen as an area reaches it. The application answers with
// its map screen; without one (null source, or no map screen) opening an
// area's map does nothing.
class AreaMapScreenSeam {
 public:
  virtual ~AreaMapScreenSeam() = default;
  // Loads the map of the area of that resource name (up to 8 characters).
  virtual void LoadAreaMap(const char* areaName) = 0;
  // Whether the map waits for a target (a script's map pick); the target is
  // then the object, its value and its flag.
  virtual bool WaitingForMapTarget() = 0;
  virtual void SetMapTarget(int32_t objectId, uint32_t value, uint8_t flag) = 0;
  // The active screen switches to the map.
  virtual void SwitchToMap() = 0;
  // Whether the map is the active screen; the party slots (bit n: slot n)
  // whose map markers it redraws, one slot a frame, after party members
  // were placed anew.
  virtual bool IsActiveScreen() { return false; }
  virtual void RefreshPartyMarkers(uint32_t slots) { (void)slots; }
};

// Where the map screen is found: the application installs a source that
// answers its map screen (null while there is none).
using AreaMapScreenSource = AreaMapScreenSeam* (*)();
AreaMapScreenSeam* CurrentAreaMapScreen();
// Null takes the source away again.
void SetAreaMapScreenSource(AreaMapScreenSource source);

}  // namespace vortan
