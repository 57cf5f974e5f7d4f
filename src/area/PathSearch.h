// The area subsystem's services that the framework calls each tick.
#pragma once

// Runs the queued path searches of this tick. No area code exists yet, so
// no search is ever queued and the pump returns at once.
void PathSearchPump();

#include <cstdint>

// The one path-search object of the game. The area subsystem gives it its
// searches; this form only holds the node buffer it was handed, whose size
// comes from the search grid's fixed dimensions.
class CPathSearch {
 public:
  static constexpr uint16_t kGridWidth = 256;
  static constexpr uint16_t kGridHeight = 256;
  CPathSearch(uint32_t* nodes, uint16_t width, uint16_t height) : m_pNodes(nodes), m_nWidth(width), m_nHeight(height) {}
  uint32_t* m_pNodes;
  uint16_t m_nWidth;
  uint16_t m_nHeight;
};
