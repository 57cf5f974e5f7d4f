// The UI edit mode: outlining, grabbing, moving and resizing items with snapping, undo, reload and write-back.
#include "ui/MenuEditMode.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "framework/core/Options.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"

namespace vortan::ui {

namespace {

// Lets a developer move and resize menu items with the mouse while the option allows it and F11
// has switched the mode on. Hover and press both claim the shared input capture with a handler of
// their own: the hover handler marks the edges near the pointer, and the grab handler turns motion
// into a new rectangle and saves on release. EditModePress must run before EditGrabHandler, since
// it stores the offsets and edge flags that the drag is computed from. It also keeps the old
// rectangle, which Ctrl+Z swaps back.
int32_t g_option = -1;
EditModeSaveFunction g_save = nullptr;
constexpr int32_t kEdge = 16;

// The edges of the item's screen rectangle within 16 pixels of the point.
uint32_t EdgesNear(const UiItem* item, const CPoint& o, const CPoint& p) {
  const int32_t l = o.x + item->x, t = o.y + item->y, r = l + item->width, b = t + item->height;
  uint32_t f = 0;
  if (p.x - l < kEdge) f |= kEditLeft;
  if (r - p.x < kEdge) f |= kEditRight;
  if (p.y - t < kEdge) f |= kEditTop;
  if (b - p.y < kEdge) f |= kEditBottom;
  return f;
}

// The right and bottom edges are exclusive: an item at 100 with width 50 covers 100 to 149.
bool Inside(const UiItem* item, const CPoint& o, const CPoint& p) {
  return p.x >= o.x + item->x && p.x < o.x + item->x + item->width && p.y >= o.y + item->y &&
         p.y < o.y + item->y + item->height;
}

void ClearHover() {
  UiEditModeState& m = EditModeState();
  m.hoverLeft = m.hoverTop = m.hoverRight = m.hoverBottom = false;
}

}  // namespace

UiEditModeState& EditModeState() {
  static UiEditModeState state;
  return state;
}

void SetEditModeOption(int32_t value) { g_option = value; }
bool EditModeEnabled() {
  // An override of 0 switches the mode off whatever the option says; only a negative one lets the
  // option decide.
  return (g_option >= 0 ? g_option : GetOptionInt("Program Options", "UI Edit Mode", 0)) != 0;
}
void SetEditModeSave(EditModeSaveFunction save) { g_save = save; }

// The option is asked again here, so turning it off disables the mode even if F11 left the flag
// set.
bool IsEditModeOn() { return EditModeState().on && EditModeEnabled(); }

bool EditModeKeyUp(UiMenu* menu, const SDL_Event& e) {
  if (!EditModeEnabled()) return false;
  UiEditModeState& m = EditModeState();
  const SDL_Keycode k = e.key.keysym.sym;
  // F5 needs only the option, not the mode itself.
  if (k == SDLK_F5) {
    ReloadMenuResource();
    return true;
  }
  if (k == SDLK_z && (e.key.keysym.mod & KMOD_CTRL) && m.on && m.grabbed && m.grabbed->menu == menu) {
    UiItem* item = m.grabbed;
    // Swapping instead of copying keeps the replaced rectangle, so a second Ctrl+Z brings the edit
    // back.
    std::swap(item->x, m.savedX);
    std::swap(item->y, m.savedY);
    std::swap(item->width, m.savedWidth);
    std::swap(item->height, m.savedHeight);
    return true;
  }
  if (k == SDLK_F11) {
    m.on = !m.on;
    if (!m.on) {
      InputState().tooltip = UiTooltipState{};
      // The capture is shared with other input, so it is dropped only if one of the two edit
      // handlers holds it.
      if (InputState().capture.handler == EditHoverHandler || InputState().capture.handler == EditGrabHandler) {
        InputState().capture = UiCapture{};
      }
      ClearHover();
    }
    return true;
  }
  return false;
}

void EditModeHover(UiMenu* menu, const CPoint& o, const CPoint& p) {
  UiCapture& c = InputState().capture;
  UiItem* item = FindItemAtPoint(menu, o, p);
  // Nonzero edge flags mean a drag is in progress, and replacing the capture then would cut it
  // off.
  if (!item || item == EditModeState().grabbed || c.editFlags != 0) return;
  c = UiCapture{};
  c.handler = EditHoverHandler;
  c.item = item;
  c.menu = menu;
}

bool EditHoverHandler(UiMenu*, const CPoint& o, const SDL_Event& e) {
  UiCapture& c = InputState().capture;
  if (e.type != SDL_MOUSEMOTION || !c.item) return false;
  CPoint p;
  GetEventPosition(e, p);
  if (!Inside(c.item, o, p)) {
    // Leaving the item gives up the capture, so EditModeHover can claim the next one; the edge
    // marks go with it.
    c = UiCapture{};
    ClearHover();
    return false;
  }
  const uint32_t f = EdgesNear(c.item, o, p);
  UiEditModeState& m = EditModeState();
  m.hoverLeft = f & kEditLeft;
  m.hoverRight = f & kEditRight;
  m.hoverTop = f & kEditTop;
  m.hoverBottom = f & kEditBottom;
  return false;
}

void EditModePress(UiMenu* menu, const CPoint& o, UiItem* item, const CPoint& p) {
  UiEditModeState& m = EditModeState();
  m.grabbed = item;
  m.savedX = item->x;
  m.savedY = item->y;
  m.savedWidth = item->width;
  m.savedHeight = item->height;
  UiCapture& c = InputState().capture;
  c = UiCapture{};
  c.handler = EditGrabHandler;
  c.item = item;
  c.menu = menu;
  // The offsets are pointer minus item position, so the menu's origin cancels out during the drag
  // and the results are in item coordinates.
  c.pressX = p.x - item->x;
  c.pressY = p.y - item->y;
  c.editFlags = EdgesNear(item, o, p);
  // A press away from all edges moves the whole item.
  if (c.editFlags == 0) c.editFlags = kEditWhole;
  // For the right edge the offset is taken from that edge. With x 100, width 50 and a press at 145
  // it is 45 - 50 = -5; moving to 155 gives 160 as the new edge, so the width becomes 60.
  if (c.editFlags & kEditRight) c.pressX -= item->width;
  if (c.editFlags & kEditBottom) c.pressY -= item->height;
}

// Pulls x and y to a sibling's edges when they are under 4 pixels away. The axes are independent,
// so a sibling far above still attracts x, and each sibling works on the value the previous ones
// left.
void SnapToSiblings(const UiMenu* menu, const UiItem* item, int32_t& x, int32_t& y, bool moving) {
  for (const UiItem* s = menu ? menu->firstItem : nullptr; s; s = s->next) {
    if (s == item) continue;
    auto snap = [moving](int32_t& v, int32_t size, int32_t lo, int32_t hi) {
      if (std::abs(v - lo) < 4) v = lo;
      else if (std::abs(v - hi) < 4) v = hi;
      else if (moving && std::abs(v + size - lo) < 4) v = lo - size;
      else if (moving && std::abs(v + size - hi) < 4) v = hi - size;
    };
    snap(x, item->width, s->x, s->x + s->width);
    snap(y, item->height, s->y, s->y + s->height);
  }
}

bool EditGrabHandler(UiMenu* menu, const CPoint&, const SDL_Event& e) {
  UiCapture& c = InputState().capture;
  UiItem* item = c.item;
  if (!item) return false;
  if (e.type == SDL_MOUSEMOTION) {
    CPoint p;
    GetEventPosition(e, p);
    int32_t qx = p.x - c.pressX, qy = p.y - c.pressY;
    const uint16_t mod = MenuInputHost().ModState();
    // Left Shift gives free placement. Otherwise positions round down to even numbers, 101 to 100,
    // and snapping comes afterwards, so a sibling's odd edge can still be matched.
    if (!(mod & KMOD_LSHIFT)) {
      qx &= ~1;
      qy &= ~1;
      SnapToSiblings(menu, item, qx, qy, (c.editFlags & kEditWhole) != 0);
    }
    // Left Ctrl writes the position to the menu's offset and leaves the item's rectangle alone.
    if (mod & KMOD_LCTRL) {
      menu->offsetX = qx;
      menu->offsetY = qy;
      return false;
    }
    const uint32_t f = c.editFlags;
    if (f & kEditWhole) {
      item->x = qx;
      item->y = qy;
    }
    if (f & kEditLeft) {
      // The width changes before x, because it needs the old x to hold the right edge still: x
      // 100, width 50 dragged to 90 gives width 60, and the edge stays at 150.
      item->width += item->x - qx;
      item->x = qx;
    }
    if (f & kEditRight) item->width = qx - item->x;
    if (f & kEditTop) {
      item->height += item->y - qy;
      item->y = qy;
    }
    if (f & kEditBottom) item->height = qy - item->y;
    return false;
  }
  if (e.type == SDL_MOUSEBUTTONUP) {
    // Each release saves, even if nothing moved; the save's result is not looked at.
    g_save ? g_save() : SaveMenuText();
    c = UiCapture{};
    return true;
  }
  return true;
}

void ForgetItemInEditMode(const UiItem* item) {
  UiEditModeState& m = EditModeState();
  // Ctrl+Z reads the grabbed item's menu, so the pointer must not outlive the item.
  if (m.grabbed == item) m.grabbed = nullptr;
}

}  // namespace vortan::ui
