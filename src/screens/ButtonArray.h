// CMerButtonArray: the twelve-button action bar the game object holds for the world screen.
#pragma once

#include <cstdint>

// The action bar's buttons and their state. The in-game screens give it its
// items and cells; this form holds the button kinds in their initial state
// (none).
class CMerButtonArray {
 public:
  static constexpr int kButtons = 12;
  int32_t m_buttonKinds[kButtons] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
