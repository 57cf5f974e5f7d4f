// Item layers drawn from pictures and through other subsystems: bitmaps, checked bitmap objects, mosaics, the action bar, the inventory counts, the maps, the frame times and the edit text.
#include "ui/detail/MenuDrawLayers.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Log.h"
#include "framework/resources/MovieResource.h"
#include "render/draw/DrawInterface.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidMosaic.h"
#include "ui/CharacterPicture.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuScroll.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// Draws single layers of a menu item, each function taking the item's rectangle as x, y, width,
// height and turning it into edges with Ltrb where the drawing calls need them. Names and numbers
// come from the item's attributes or from Lua, and a missing name or a resource that does not load
// ends the layer without drawing. Layers that change the draw colour put the old one back before
// they return. PushMenuBitmapObject and layers::BitmapObject work as a pair: the first creates and
// registers a userdata, the second accepts a Lua result only while that registration stands.
constexpr const char* kBitmapObjectType = "UiBitmapObject";

// Eight name characters plus a terminator, which the zeroing in PushMenuBitmapObject guarantees.
struct BitmapObject {
  char name[9];
};

// Bitmap objects are only honoured while their own address is registered:
// a metatable alone can be put on any userdata through the debug library.
std::unordered_set<const void*>& LiveBitmapObjects() {
  // The set holds addresses only and does not keep the objects alive; Lua owns them, and the __gc
  // function takes each address out again.
  static std::unordered_set<const void*> live;
  return live;
}

// Runs as __gc. Without the erase, a later userdata placed at the same address would pass for a
// live bitmap object.
int CollectBitmapObject(lua_State* L) {
  LiveBitmapObjects().erase(lua_touserdata(L, 1));
  return 0;
}

// Here right and bottom hold a width and a height on entry: (10, 20, 30, 40) becomes (10, 20, 40,
// 60).
CRect Ltrb(const CRect& xywh) {
  return CRect(xywh.left, xywh.top, xywh.left + xywh.right, xywh.top + xywh.bottom);
}

// Rectangles that do not overlap give an inverted result, for example left 50 and right 40, so
// callers test it with Empty before drawing.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

bool Empty(const CRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void PushMenuBitmapObject(lua_State* L, const char* bitmap) {
  // Lua allocates the block uninitialised, so the name is cleared first; strncpy then writes at
  // most 8 bytes and the ninth stays zero. A null bitmap leaves an empty name, which the drawing
  // skips.
  auto* object = static_cast<BitmapObject*>(lua_newuserdata(L, sizeof(BitmapObject)));
  std::memset(object->name, 0, sizeof object->name);
  if (bitmap) std::strncpy(object->name, bitmap, 8);
  // The metatable is filled only the first time in a Lua state; later calls just push the existing
  // one. __gc goes in before lua_setmetatable because Lua may mark an object for finalisation only
  // if the field is present at that moment.
  if (luaL_newmetatable(L, kBitmapObjectType)) {
    lua_pushcfunction(L, CollectBitmapObject);
    lua_setfield(L, -2, "__gc");
    // With __metatable set to false, a script's getmetatable yields false and setmetatable refuses
    // to replace the table.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
  LiveBitmapObjects().insert(object);
}

namespace layers {

void Movie(UiItem* item, const CRect& r) {
  auto* movie = static_cast<CWbmResource*>(item->currentMovie);
  if (!movie) return;
  movie->SetRect(r.left, r.top, r.left + r.right, r.top + r.bottom);
  movie->UpdateFrame();
  movie->Draw();
  // All four fields at zero mean the item has no subtitle area, and the movie is then drawn alone.
  // Otherwise the background is filled even when no subtitles can follow.
  if (!item->subtitleX && !item->subtitleY && !item->subtitleWidth && !item->subtitleHeight) return;
  // The subtitle area is in screen coordinates, not the item's.
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  FillRectClipped(item->subtitleX, item->subtitleY, item->subtitleWidth, item->subtitleHeight,
                  item->subtitleBackground, screen);
  lua_State* L = MenuLua();
  IMenuScreenHost& screens = MenuScreenHost();
  if (!L || !screens.HasMovieScreen()) return;
  std::string name = movie->m_name ? movie->m_name : "";
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const CRect area(item->subtitleX, item->subtitleY, item->subtitleX + item->subtitleWidth,
                   item->subtitleY + item->subtitleHeight);
  // The movie screen walks "movies" itself and draws every entry that
  // shows now, so it is called once per frame.
  screens.DrawMovieSubtitles(movie, name.c_str(), movie->GetReadyFrameCount(), area);
}

void Bitmap(const UiItem* item, const CRect& r, const CRect& clip) {
  const char* name = GetItemStringAttr(item->bitmap);
  if (!name || !*name) return;
  CVidBitmap bitmap{CResRef(name)};
  if (!bitmap.GetResource()) return;
  bitmap.RenderInRect(Ltrb(r), clip, 0);
}

void BitmapObject(const UiItem* item, const CRect& r, const CRect& clip) {
  // The function's result is inspected on the stack and the name copied out before lua_settop
  // drops it, since the object may be collected once nothing refers to it.
  lua_State* L = MenuLua();
  if (!L || !item->bitmapRes) return;
  const int top = lua_gettop(L);
  char name[9] = {};
  if (CallMenuRef(L, item->bitmapRes, 1) == LUA_OK) {
    // Only an object the engine made: any other value (a light userdata, a
    // foreign full userdata, a number) draws nothing.
    void* p = luaL_testudata(L, -1, kBitmapObjectType);
    // Both checks are needed: the metatable says what the block claims to be, the registry that it
    // was created here and not yet collected. Eight bytes are copied into a zeroed nine-byte
    // buffer, so the name stays terminated.
    if (p && LiveBitmapObjects().count(p)) std::memcpy(name, static_cast<ui::BitmapObject*>(p)->name, 8);
  }
  lua_settop(L, top);
  if (!name[0]) return;
  CVidBitmap bitmap{CResRef(name)};
  if (!bitmap.GetResource()) return;
  CRect dest = Ltrb(r);
  // One nonzero dimension is enough to replace the item's whole rectangle by the bitmap's own
  // offset and size, both relative to the item's corner.
  if (item->bitmapWidth || item->bitmapHeight) {
    dest = CRect(r.left + item->bitmapX, r.top + item->bitmapY, r.left + item->bitmapX + item->bitmapWidth,
                 r.top + item->bitmapY + item->bitmapHeight);
  }
  bitmap.RenderInRect(dest, clip, 0);
}

void Mosaic(const UiItem* item, const CRect& r, const CRect& clip, int32_t alpha) {
  const char* name = GetItemStringAttr(item->mosaic);
  if (!name || !*name) return;
  CVidMosaic mosaic;
  mosaic.SetResRef(CResRef(name));
  if (!mosaic.GetResource()) return;
  // Without respectClipping the mosaic is cut by the item's own rectangle and ignores the caller's
  // clip.
  const CRect cut = item->respectClipping ? clip : Ltrb(r);
  if (Empty(cut)) return;
  uint32_t flags = vidflags::kKeepColor;
  if (item->greyscale && GetItemIntAttr(item->greyscale) != 0) flags |= vidflags::kGrey;
  // The alpha is clamped, then placed in the top byte over white: 128 gives 0x80FFFFFF, and 300
  // counts as 255.
  const uint32_t previous = DrawSetColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu);
  mosaic.Render(r.left, r.top, cut, flags);
  DrawSetColor(previous);
}

// Draws one row's background at offset (x, y) in the list, cut to the row's height h and to the
// clip.
void RowBackground(const UiItem* item, const CRect& list, int32_t x, int32_t y, int32_t h, const CRect& clip,
                   int32_t alpha) {
  const char* name = GetItemStringAttr(item->rowBackground);
  if (!name || !*name) return;
  CVidMosaic mosaic;
  mosaic.SetResRef(CResRef(name));
  int32_t mw = 0, mh = 0;
  if (!mosaic.GetResource() || !mosaic.GetSize(mw, mh)) return;
  // A zero rowWidth or rowHeight falls back to the list's width or height.
  const int32_t across = item->rowWidth ? item->rowWidth : list.right;
  const int32_t down = item->rowHeight ? item->rowHeight : list.bottom;
  const int32_t left = list.left + x, top = list.top + y;
  const CRect cut = Intersect(CRect(left, top, left + across, top + h), clip);
  if (Empty(cut)) return;
  const uint32_t previous = DrawSetColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu);
  // Centring may start the mosaic outside the row: 260 pixels across a width of 200 begin 30 to
  // the left, and the cut removes the overhang on both sides.
  mosaic.Render(left + (across - mw) / 2, top + (down - mh) / 2, cut, vidflags::kKeepColor);
  DrawSetColor(previous);
}

void Portrait(const UiItem* item, const CRect& r) {
  DrawPartyPortrait(GetItemIntAttr(item->portrait), CPoint(r.left, r.top), CPoint(r.right, r.bottom), Ltrb(r));
  // An item with no clickable attribute counts as clickable; only an attribute that yields 0 puts
  // the translucent black over the portrait.
  if (item->clickable && GetItemIntAttr(item->clickable) == 0) {
    FillRectClipped(r.left, r.top, r.right, r.bottom, 0xAA000000u, Ltrb(r));
  }
}

void ActionBar(const UiItem* item, const CRect& r, const CRect& clip, bool pressed) {
  const int32_t index = GetItemIntAttr(item->actionBar);
  IMenuScreenHost& screens = MenuScreenHost();
  const CPoint at(r.left, r.top);
  // The STONSLOT cell is the fallback for when the host reports that it drew no button, with frame
  // 1 for pressed and 0 otherwise. The icon call comes after either path, so the icon lies over
  // the slot.
  if (!screens.DrawActionButton(at, clip, pressed, index)) {
    CVidCell slot{CResRef("STONSLOT")};
    if (slot.GetResource()) {
      slot.SequenceSet(0);
      slot.FrameSet(pressed ? 1 : 0);
      int32_t cx = 0, cy = 0;
      slot.GetFrameCenterPoint(cx, cy);
      const CRect cut = Intersect(clip, Ltrb(r));
      if (!Empty(cut)) slot.RenderFrame(r.left + cx, r.top + cy, cut, 0, 255);
    }
  }
  screens.DrawActionButtonIcon(at, clip, pressed, index);
}

void Encumbrance(const CRect& r) { MenuScreenHost().DrawInventoryCounts(Ltrb(r)); }

void Map(const UiItem* item, const CRect& r) {
  // Any other mapKind draws nothing.
  if (item->mapKind == 1 || item->mapKind == 2) MenuScreenHost().DrawMap(item->mapKind, Ltrb(r));
}

void FrameTimes(const CRect& r) { MenuScreenHost().DrawFrameTimes(Ltrb(r)); }

// Draws the edit item's Lua variable, or its placeholder while that is empty, and stores the
// measured height in contentHeight. Returns true only if the item has a scrollbarFunc and
// CallScrollbarFunc gave false.
bool EditText(UiItem* item, const CRect& r, const CRect& clip, int32_t alpha) {
  lua_State* L = MenuLua();
  if (!L || item->kind != kEdit || !item->var) return false;
  std::string text;
  lua_getglobal(L, item->var);
  // The text is copied before the pop, because Lua may free the string once it has left the stack.
  if (const char* t = lua_tostring(L, -1)) text = t;
  lua_pop(L, 1);
  if (text.empty() && item->placeholder) {
    if (const char* t = GetItemStringAttr(item->placeholder)) text = t;
  }
  // Called before the font is looked up, so it runs and its result is returned even when no font
  // is available.
  const bool supplied = item->scrollbarFunc && !CallScrollbarFunc(item);
  CVidFont font;
  font.SetResRef(CResRef("NORMAL"));
  CFontObject* ttf = font.TrueTypeFont();
  if (!ttf) return supplied;
  // The scroll offset shifts the box's top, so a negative one moves the text up. A scrollbar takes
  // 16 pixels of width: 200 leaves 184, and the height below is measured at that same width.
  CFontBox box{r.left, r.top + item->scrollOffset, r.right - (item->scrollbar ? 16 : 0), r.bottom};
  uint32_t h = uint32_t(item->textAlignH), v = uint32_t(item->textAlignV);
  // Shrinking to fit is only for items that cannot scroll; with a scrollbar or its function the
  // text keeps its size.
  if (!item->scrollbar && !item->scrollbarFunc) {
    h |= kFontShrinkToBox;
    v |= kFontShrinkToBox;
  }
  const int32_t size = ItemFontSize(item);
  item->contentHeight = FontMeasureTextHeight(ttf, box.w, text.c_str(), size, true);
  CFontCaret caret;
  caret.index = item->cursor;
  caret.character = 0x49;
  caret.selectionStart = item->selectionStart + 2;
  caret.selectionEnd = item->selectionEnd + 1;
  // Only the low 24 bits of the text colour are used; the top byte comes from the clamped alpha.
  const uint32_t color = uint32_t(GetItemIntAttr(item->textColor)) & 0x00FFFFFFu;
  const uint32_t previous = DrawSetColor(color | uint32_t(std::clamp(alpha, 0, 255)) << 24);
  FontDrawText(text.c_str(), box, CFontBox{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top}, h,
               v, ttf, caret, false, size, false, false, nullptr, true);
  DrawSetColor(previous);
  return supplied;
}

}  // namespace layers

}  // namespace vortan::ui
