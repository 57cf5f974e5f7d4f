// The pointer's side of scrolling that the list and scroll code provides: scroll bar presses, row selection and drag scrolling.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

// True when the press hit the item's scroll bar (which then holds the
// capture).
bool PressScrollbar(UiItem* item, const CPoint& origin, const CPoint& point);
// The row under the pointer of the captured list, selected; 0 when none.
int32_t SelectListRowAtPoint(const SDL_Event& event);
// One event of drag scrolling for the captured list or text.
void DragScrollItem(UiItem* item, const CPoint& origin, const SDL_Event& event);

}  // namespace vortan::ui
