// Whether the world screen's menus are hidden by the hide-interface mode.
#pragma once

namespace vortan {

// The menu engine keeps the hidden state of the world screen's menus; the
// world screen's hide and unhide calls set it. Until the menu engine tracks
// it itself, this flag is that state.
inline bool& WorldGuiHiddenFlag() {
  static bool hidden = false;
  return hidden;
}
inline bool IsWorldGuiHidden() { return WorldGuiHiddenFlag(); }

}  // namespace vortan
