// Mouse and touch input of the menus: dispatch, hit tests, presses by kind, capture handlers and slot drag and drop.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

// The overlay menu, then the stacked menus from the top down; the first that
// takes the event ends the dispatch. Nothing while the world interface is
// hidden on the world screen.
bool DispatchMouseToMenus(const SDL_Event& event, const CRect& screen);
bool HandleMenuMouse(UiMenu* menu, const SDL_Event& event, const CRect& screen);
// The virtual point of the event; false for events without a position.
bool GetEventPosition(const SDL_Event& event, CPoint& out);
bool IsEventPassedByModal(const SDL_Event& event);
// The menu's anchored position in `screen`, with or without its offset.
CPoint MenuOrigin(const UiMenu* menu, const CRect& screen, bool withOffset = true);
// The screen the last dispatch laid the menus on (the virtual screen before
// any).
const CRect& DispatchScreen();
// The last pointer position an event carried, in virtual coordinates.
const CPoint& LastMenuPointer();

// The last enabled item under the point that does not ignore events.
UiItem* FindItemAtPoint(UiMenu* menu, const CPoint& origin, const CPoint& point);
// nameToItem[name] as an item, or null.
UiItem* FindMenuItemByName(const char* name);
bool IsPointOverMenuItem(int32_t x, int32_t y);

// `rect` is the item's rectangle on the screen (x, y, width, height in left,
// top, right, bottom).
void PressMenuItem(UiItem* item, const CPoint& origin, const CPoint& point, const CRect& rect,
                   const SDL_Event& event);
bool ActivateItem(UiItem* item, int32_t button, int32_t clicks);
void SetSliderFromPoint(UiItem* item, const CPoint& origin, int32_t x);

bool ButtonCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool TextCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool ListCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool SliderCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool HandleCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool MapCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);

// Slot drag and drop. BeginSlotDrag answers 0 when nothing started, 1 when a
// drag started, 2 when the slot's action did the work at once.
int32_t BeginSlotDrag(UiItem* slot, const CPoint& origin, const CPoint& point, const SDL_Event& event);
bool SlotDragHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool SlotAltClickHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool SimpleDragHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
// 1 when the cursor took items of inventory slot n and a drag began; 2 when
// nothing was picked up, the slot item "slot_inv_<n>" or the menu
// "INVENTORY" is missing (then nothing changes).
int32_t BeginInventorySlotDrag(int32_t slot, int32_t count);

// The Lua global instanceId.
void SetInstanceIdGlobal(int32_t id);

}  // namespace vortan::ui
