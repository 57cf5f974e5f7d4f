// The UI edit mode: outlining, grabbing, moving and resizing items with snapping, undo, reload and write-back.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

enum UiEditEdge : uint32_t { kEditWhole = 1, kEditLeft = 2, kEditRight = 4, kEditTop = 8, kEditBottom = 16 };

// The mode's state, read by the drawing for the outlines and labels.
struct UiEditModeState {
  bool on = false;
  UiItem* grabbed = nullptr;
  int32_t savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
  bool hoverLeft = false, hoverTop = false, hoverRight = false, hoverBottom = false;
};
UiEditModeState& EditModeState();
// "Program Options"/"UI Edit Mode" (tests may set it; negative reads the
// option).
void SetEditModeOption(int32_t value);
bool EditModeEnabled();
// What a release writes the menu text back with: SaveMenuText unless a test
// sets another (null puts it back).
using EditModeSaveFunction = bool (*)();
void SetEditModeSave(EditModeSaveFunction save);
bool IsEditModeOn();

// Key-up handling: F5, Ctrl+Z, F11. True when consumed.
bool EditModeKeyUp(UiMenu* menu, const SDL_Event& event);
// Motion: the hover target under the pointer.
void EditModeHover(UiMenu* menu, const CPoint& origin, const CPoint& point);
// A press on an item: grab it.
void EditModePress(UiMenu* menu, const CPoint& origin, UiItem* item, const CPoint& point);
bool EditHoverHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool EditGrabHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
void SnapToSiblings(const UiMenu* menu, const UiItem* item, int32_t& x, int32_t& y, bool moving);
// Forgets an item about to be freed.
void ForgetItemInEditMode(const UiItem* item);

}  // namespace vortan::ui
