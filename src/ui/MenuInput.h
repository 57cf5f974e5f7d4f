// The menu engine's input state: the capture, the drag, the tooltip state and the single values beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

// A handler that receives the events of the capturing or drop-target menu:
// the menu, its origin on the screen (anchored position plus offset) and the
// event; true when it took the event.
using UiEventHandler = bool (*)(UiMenu* menu, const CPoint& origin, const SDL_Event& event);

// The press in progress: the pressed button, the focused edit, the held list.
struct UiCapture {
  UiEventHandler handler = nullptr;
  int32_t pressX = 0, pressY = 0;
  UiItem* item = nullptr;
  UiMenu* menu = nullptr;
  uint32_t editFlags = 0;
};

// The slot (or button) being dragged and where its icon is drawn.
struct UiDrag {
  UiEventHandler handler = nullptr;
  int32_t grabX = 0, grabY = 0;
  UiItem* item = nullptr;
  UiMenu* dropMenu = nullptr;
  int32_t leftSource = 0;
  char icon[9] = {};
  int32_t count = 0, usages = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct UiTooltipState {
  int32_t pointerX = 0, pointerY = 0;
  int32_t mayShow = 0;
  const char* text = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct UiDeferredTooltip {
  UiItem* item = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t alpha = 0;
};

// The one instance of each; all start zero and live for the whole run.
struct UiInputState {
  UiCapture capture;
  UiDrag drag;
  UiTooltipState tooltip;
  uint32_t tooltipDelay = 0;
  const char* lastSoundedTooltip = nullptr;
  std::vector<UiDeferredTooltip> deferredTooltips;
  UiItem* lastPressed = nullptr;
  UiItem* hovered = nullptr;
  bool fingerDown = false;
  bool keyBinding = false;
};
UiInputState& InputState();

// Clears the capture, the tooltip state and the drag; a hovered item gets its
// actionexit (protected) and is forgotten. A focused edit ends first as
// EndTextEdit ends it (cursor -1, text input stopped), so no edit is left
// with a cursor drawn and text input on.
void ClearMenuFocus();

// Forgets every capture, drag, hover, last press and deferred tooltip that
// names the item: called before an item record is freed.
void ForgetItemInInput(const UiItem* item);

}  // namespace vortan::ui
