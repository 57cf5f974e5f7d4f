// The menu input state's one instance and the operation that clears it.
#include "ui/MenuInput.h"

#include "ui/MenuTable.h"

namespace vortan::ui {

UiInputState& InputState() {
  static UiInputState state;
  return state;
}

void ClearMenuFocus() {
  UiInputState& s = InputState();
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

}  // namespace vortan::ui
