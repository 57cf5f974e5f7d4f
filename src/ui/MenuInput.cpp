// The menu input state's one instance and the operations that clear it.
#include "ui/MenuInput.h"

#include <algorithm>

#include "ui/MenuEditMode.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

UiInputState& InputState() {
  static UiInputState state;
  return state;
}

void ClearMenuFocus() {
  UiInputState& s = InputState();
  // A focused edit ends before the hovered item's actionexit runs: no
  // cursor stays drawn and text input stops.
  if (s.capture.item && s.capture.item->kind == kEdit) {
    s.capture.item->cursor = -1;
    MenuInputHost().StopTextInput();
  }
  s.capture = UiCapture{};
  s.tooltip = UiTooltipState{};
  s.drag = UiDrag{};
  // Forget the item before its actionexit runs, so an exit function that
  // clears the focus again cannot run twice.
  if (UiItem* hovered = s.hovered) {
    s.hovered = nullptr;
    if (hovered->actionExit) CallLuaRef(hovered->actionExit);
  }
}

void ForgetItemInInput(const UiItem* item) {
  if (!item) return;
  UiInputState& s = InputState();
  if (s.capture.item == item) s.capture = UiCapture{};
  if (s.drag.item == item) s.drag = UiDrag{};
  if (s.hovered == item) s.hovered = nullptr;
  if (s.lastPressed == item) s.lastPressed = nullptr;
  std::erase_if(s.deferredTooltips, [item](const UiDeferredTooltip& t) { return t.item == item; });
  ForgetItemInEditMode(item);
}

}  // namespace vortan::ui
