// The Meridian_ functions that drive the game as a player would: clicks, hovers and keys pushed as platform events, and the item searches.
#include <SDL.h>

#include <lua.hpp>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/ViewportSeam.h"
#include "area/objects/AreaObject.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/ProcessVideo.h"
#include "render/image/VideoHelpers.h"
#include "scripting/ApiArgs.h"
#include "scripting/ListRows_local.h"
#include "scripting/MeridianApi_local.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan::api {

using ui::UiItem;
using ui::UiMenu;

namespace {

// Lets Lua scripts play through the same SDL event queue as a real mouse and keyboard, and search
// or change the items of the stacked menus. World points go through WorldToWindow and screen
// points through ToWindow before an event is pushed. List rows are found with visitors:
// WalkListRows hands rows to a callback, which records its progress in a search struct and returns
// false to stop, and the click is sent only after the walk. Lua globals named by an item's var are
// read to select rows and written to enter text.
constexpr int32_t kScrollNotch = 60;

CPoint ToWindow(const CPoint& p) {
  const CVideo* video = ProcessVideo();
  return video ? VirtualToWindow(*video, p.x, p.y) : p;
}

// A left click: button down, then up, at a window point.
void PushClick(const CPoint& window) {
  // SDL_PushEvent copies each event into the queue, so the click takes effect when the queue is
  // next read, not before this returns. Down must be queued ahead of up.
  for (uint32_t type : {uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = 1;
    e.button.x = window.x;
    e.button.y = window.y;
    SDL_PushEvent(&e);
  }
}

// For points in virtual screen coordinates only. Results of WorldToWindow are window points
// already and go to PushClick directly; sent through here they would be scaled twice.
void ClickVirtual(const CPoint& p) { PushClick(ToWindow(p)); }

void PushHover(const CPoint& window) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = 1;
  e.motion.x = window.x;
  e.motion.y = window.y;
  // The relative motion is a fixed one pixel each way, whatever the pointer's previous position
  // was.
  e.motion.xrel = 1;
  e.motion.yrel = 1;
  SDL_PushEvent(&e);
}

void PushKeyPress(int32_t code) {
  for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
  }
}

CGameArea* VisibleArea() {
  CMerGame* game = GetGame();
  return game ? game->GetVisibleArea() : nullptr;
}

// A world point's window point through the visible area's viewport: the
// view's offset from the viewport rectangle taken away, then the window
// scale, then the zoom.
CPoint WorldToWindow(int32_t x, int32_t y) {
  int64_t vx = 0, vy = 0;
  int64_t left = 0, top = 0;
  float zoom = 1.0f;
  if (CGameArea* area = VisibleArea(); area && area->m_pViewport) {
    int32_t px = 0, py = 0;
    area->m_pViewport->GetViewPosition(px, py);
    const CRect rect = area->m_pViewport->GetViewportRect();
    vx = px, vy = py, left = rect.left, top = rect.top;
    zoom = area->m_pViewport->GetZoom();
  }
  // With x = 500, a view position of 300 and a viewport left of 20, the virtual x is 500 - 280 =
  // 220; if the window scale is 1 and the zoom 2, the result is 110. Without a viewport the
  // offsets stay 0 and the zoom 1.
  const CPoint w = ToWindow(CPoint(Clamp32(x - (vx - left)), Clamp32(y - (vy - top))));
  // A zoom that is not a positive factor cannot divide; it counts as 1.
  if (!(zoom > 0.0f)) zoom = 1.0f;
  // The quotient can leave the integer range when the zoom is tiny, so it is clamped as a double
  // before the cast, which would otherwise be undefined.
  const double fx = double(w.x) / zoom, fy = double(w.y) / zoom;
  return CPoint(Clamp32(int64_t(std::clamp(fx, -2147483648.0, 2147483647.0))),
                Clamp32(int64_t(std::clamp(fy, -2147483648.0, 2147483647.0))));
}

// The object of the visible area that a script name finds, as the area's
// own script runner sees it; false when the area has no runner.
bool FindObjectByScriptName(lua_State* L, CAreaObject*& found) {
  found = nullptr;
  CGameArea* area = VisibleArea();
  auto* runner = area ? dynamic_cast<CScriptedObject*>(ResolveObject(area->m_nScriptRunner)) : nullptr;
  if (!runner) return false;
  CScriptObjectSpec spec;
  spec.m_Instance = -1;
  const std::string name(StringOrEmpty(L, 1));
  spec.m_name = CString(name.c_str());
  Resolve(spec, *runner);
  found = FindNearest(spec, *runner, true);
  // True means only that the search ran: `found` is still null when no object matched, and callers
  // have to handle that.
  return true;
}

// Where a found object is clicked: its position, or a container's box
// centre when the box is not empty; world (0, 0) when nothing matched.
CPoint ObjectPoint(const CAreaObject* object) {
  if (!object) return CPoint(0, 0);
  CRect box;
  if (object->GetObjectType() == CAreaObject::kTypeContainer) {
    const auto* scripted = dynamic_cast<const CScriptedObject*>(object);
    // The edges are added in 64 bits, since the sum of two large 32-bit coordinates could overflow
    // before it is halved.
    if (scripted && scripted->GetBoundingRect(box) && (box.right > box.left || box.bottom > box.top))
      return CPoint(Clamp32((int64_t(box.left) + box.right) / 2), Clamp32((int64_t(box.top) + box.bottom) / 2));
  }
  return object->GetPosition();
}

// A cell's text: its text value's string, or the talk-table text of an
// integer literal.
std::string CellText(const UiItem* item) {
  if (!item->text) return {};
  // The number is taken as an unsigned talk-table reference, not printed as digits.
  if (item->text->kind == ui::kValueInt) return GetStrrefText(uint32_t(item->text->number)).GetString();
  const char* text = ui::GetItemStringAttr(item->text);
  return text ? text : "";
}

// Null on either side is no match, so an attribute that has no string can be passed in unchecked.
bool SameNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The centre of the first column of a row that satisfies `wanted`, the
// row's cells laid out from the list's screen x.
struct RowPlace {
  CRect list;  // the list's screen rectangle
  int32_t top, height;
};
template <class Wanted>
bool ColumnTarget(UiItem* list, const RowPlace& row, Wanted wanted, CPoint& target) {
  int64_t left = row.list.left;
  for (ui::UiColumn* column = list->columns; column; column = column->next) {
    // A list with a rowWidth gives each column that width and its own full height as the cell
    // height; otherwise the column's width and the walked row's height count.
    const int32_t width = list->rowWidth ? list->rowWidth : ColumnWidth(column, list->width);
    const int32_t height = list->rowWidth ? list->height : row.height;
    bool hit = false;
    for (UiItem* cell = column->firstItem; cell && !hit; cell = cell->next) hit = wanted(cell);
    if (hit) {
      target = CPoint(Clamp32(left + width / 2), Clamp32(int64_t(row.top) + height / 2));
      return true;
    }
    // Columns without a hit still take up their width. With the list at x = 20 and columns of 100
    // and 60, a hit in the second gives 20 + 100 + 30 = 150.
    left += width;
  }
  return false;
}

RowPlace PlaceRow(UiItem* list, int32_t top, int32_t height) {
  const CRect r = ItemScreenRect(list);
  // The scroll offset is zero or negative after ScrollLists, so it moves rows up: a list at y =
  // 100 scrolled by -60 puts a row with top 90 at 130.
  return RowPlace{r, Clamp32(int64_t(r.top) + list->scrollOffset + top), height};
}

// A list with a var selects its row from that global first.
void SelectRowFromVar(lua_State* L, UiItem* list) {
  if (!list->var) return;
  lua_getglobal(L, list->var);
  // Int coerces whatever the global holds, so an unset one selects row 0. The pop below keeps the
  // Lua stack level, which callers rely on when they go on to read arguments by index.
  list->selectedRow = Int(L, -1);
  lua_pop(L, 1);
}

struct DialogSearch {
  int32_t reply;
  bool found;
  CPoint target;
};

bool VisitDialogRow(void* context, UiItem* list, int32_t count, int32_t top, int32_t height) {
  auto* search = static_cast<DialogSearch*>(context);
  if (count != search->reply) return true;
  CPoint target;
  // The predicate accepts any cell, so the target is the centre of the first column that has one.
  if (!ColumnTarget(list, PlaceRow(list, top, height), [](const UiItem*) { return true; }, target)) return true;
  // A row whose target is not at positive coordinates is passed over and the walk goes on.
  if (target.x <= 0 || target.y <= 0) return true;
  search->found = true;
  search->target = target;
  return false;
}

// State of a two-stage search kept across rows and lists: `chosen` is set once a row's text
// matches, `matched` once a click target is known. `text` must not be null; a null `bam` ends the
// search at the chosen row, and a sequence of -1 accepts any sequence.
struct ListSearch {
  const char* text;
  const char* bam;
  int32_t sequence;
  bool chosen;
  bool matched;
  CPoint target;
};

bool VisitListRow(void* context, UiItem* list, int32_t, int32_t top, int32_t height) {
  auto* search = static_cast<ListSearch*>(context);
  const RowPlace place = PlaceRow(list, top, height);
  if (!search->chosen) {
    // A single space as the search text stands for any row with a cell that has text.
    const bool anyText = std::string_view(search->text) == " ";
    bool chosen = false;
    for (ui::UiColumn* column = list->columns; column && !chosen; column = column->next) {
      for (UiItem* cell = column->firstItem; cell && !chosen; cell = cell->next) {
        const std::string text = CellText(cell);
        chosen = anyText ? !text.empty() : strcasecmp(text.c_str(), search->text) == 0;
      }
    }
    if (!chosen) return true;
    search->chosen = true;
    if (!search->bam) {
      search->matched = ColumnTarget(list, place, [](const UiItem*) { return true; }, search->target);
      return false;
    }
  }
  // Reached by the chosen row itself and by the rows after it, so the wanted image may sit in a
  // later row than the text.
  const char* bam = search->bam;
  const int32_t sequence = search->sequence;
  auto bamCell = [bam, sequence](const UiItem* cell) {
    return SameNoCase(ui::GetItemStringAttr(cell->bam), bam) &&
           (sequence == -1 || ui::GetItemIntAttr(cell->sequence) == sequence);
  };
  if (ColumnTarget(list, place, bamCell, search->target)) {
    search->matched = true;
    return false;
  }
  return true;
}

// Every list (item with columns) of the stacked menus, the top menu first.
template <class Visit>
void ForEachStackedItem(Visit visit) {
  // Items of every kind are visited, so callers that want lists test `columns` themselves. A false
  // from the visitor ends the whole search, not just the current menu.
  for (int32_t i = ui::MenuStackTopIndex(); i >= 0; --i) {
    UiMenu* menu = ui::MenuStackAt(i);
    for (UiItem* item = menu ? menu->firstItem : nullptr; item; item = item->next) {
      if (!visit(item)) return;
    }
  }
}

}  // namespace

int ClickItem(lua_State* L) {
  UiItem* item = ItemArgument(L, 1);
  if (!item) return 0;
  const CRect r = ItemScreenRect(item);
  ClickVirtual(CPoint(Clamp32(r.left + int64_t(item->width / 2)), Clamp32(r.top + int64_t(item->height / 2))));
  return 0;
}

int ClickScreen(lua_State*) {
  ClickVirtual(CPoint(g_nVirtualWidth / 2, g_nVirtualHeight / 2));
  return 0;
}

int ClickWorldAt(lua_State* L) {
  // Missing coordinates read as 0, so a call without arguments clicks world (0, 0).
  PushClick(WorldToWindow(Int(L, 1), Int(L, 2)));
  return 0;
}

int HoverMouseOver(lua_State* L) {
  PushHover(WorldToWindow(Int(L, 1), Int(L, 2)));
  return 0;
}

int ClickObjectInWorld(lua_State* L) {
  CAreaObject* object = nullptr;
  if (!FindObjectByScriptName(L, object)) return 0;
  const CPoint p = ObjectPoint(object);
  PushClick(WorldToWindow(p.x, p.y));
  return 0;
}

int HoverMouseOverObject(lua_State* L) {
  CAreaObject* object = nullptr;
  if (!FindObjectByScriptName(L, object)) return 0;
  const CPoint p = ObjectPoint(object);
  PushHover(WorldToWindow(p.x, p.y));
  return 0;
}

int LookAtObjectInWorld(lua_State* L) {
  CAreaObject* object = nullptr;
  // Unlike the click and hover functions, this one does nothing when no object matched. The
  // visible area cannot be null after a successful search, which needs it to find the runner.
  if (!FindObjectByScriptName(L, object) || !object) return 0;
  CGameArea* area = VisibleArea();
  float zoom = area->m_pViewport->GetZoom();
  if (!(zoom > 0.0f)) zoom = 1.0f;
  const CPoint p = object->GetPosition();
  const double x = double(int64_t(p.x) - g_nVirtualWidth / 2) / zoom;
  const double y = double(int64_t(p.y) - g_nVirtualHeight / 2) / zoom;
  area->m_pViewport->SetViewPosition(Clamp32(int64_t(std::clamp(x, -2147483648.0, 2147483647.0))),
                                     Clamp32(int64_t(std::clamp(y, -2147483648.0, 2147483647.0))), false);
  return 0;
}

// The key is the last argument: "escape" and "space" by name (any case),
// otherwise the text's first byte as a signed character.
int PressKeyboardButton(lua_State* L) {
  // Without arguments FromLast gives 0 and String null, so the code stays 0 and is still pushed.
  const char* text = String(L, FromLast(L, 0));
  int32_t code = 0;
  if (SameNoCase(text, "escape")) {
    code = SDLK_ESCAPE;
  } else if (SameNoCase(text, "space")) {
    code = SDLK_SPACE;
  } else if (text) {
    code = static_cast<signed char>(text[0]);
  }
  // The argument is popped only now because `text` points into it; once off the stack, the string
  // could be collected.
  if (lua_gettop(L) > 0) lua_pop(L, 1);
  PushKeyPress(code);
  return 0;
}

int EnterEdit(lua_State* L) {
  const char* variable = String(L, 2);
  if (!variable) return 0;
  const std::string text(StringOrEmpty(L, 1));
  ForEachStackedItem([&](UiItem* item) {
    if (SameNoCase(item->var, variable)) {
      // Lua globals are case-sensitive while the match is not, so the value is stored under the
      // item's own spelling. The walk does not stop here: all items with a matching var are
      // served.
      lua_pushlstring(L, text.data(), text.size());
      lua_setglobal(L, item->var);
    }
    return true;
  });
  return 0;
}

// Every list moves by the steps times a wheel notch, in its clunky steps
// where it has them; 0 steps moves nothing.
int ScrollLists(lua_State* L) {
  const int64_t steps = Int(L, 1);
  if (steps == 0) return 0;
  ForEachStackedItem([steps](UiItem* item) {
    if (!item->columns) return true;
    const int64_t s = std::llabs(int64_t(item->clunkyScroll));
    int64_t delta = steps * kScrollNotch;
    if (s) {
      // A move shorter than one clunky step is raised to a full step, and longer ones are cut to
      // whole steps. With a step of 100, one notch of 60 becomes 100 and two notches, 120, also
      // become 100.
      if (std::llabs(delta) < s) delta = delta < 0 ? -s : s;
      delta = delta / s * s;
    }
    // The lowest offset shows the end of the content: height 200 and content 450 give -250.
    // Content shorter than the list gives 0, so it cannot scroll.
    const int64_t lower = std::min<int64_t>(0, int64_t(item->height) - item->contentHeight);
    int64_t offset = std::clamp<int64_t>(int64_t(item->scrollOffset) + delta, lower, 0);
    // Division truncates toward zero, so offsets snap toward the top. The lower end is exempt, or
    // the last partial step could not be reached: -250 stays, but moving up by 100 from there
    // gives -150, which snaps to -100.
    if (s && offset != lower) offset = offset / s * s;
    item->scrollOffset = Clamp32(offset);
    return true;
  });
  return 0;
}

int SelectDialogueOption(lua_State* L) {
  UiMenu* dialog = ui::FindMenuByName("WORLD_DIALOG", 0, 0);
  if (!dialog) return 0;
  DialogSearch search{Int(L, 1), false, CPoint()};
  int32_t counter = 0;
  for (UiItem* list = dialog->firstItem; list; list = list->next) {
    if (!list->columns) continue;
    SelectRowFromVar(L, list);
    // The visitor returns false once it has its target, which ends the search over the remaining
    // lists too.
    if (!WalkListRows(L, list, counter, VisitDialogRow, &search)) break;
  }
  if (search.found) ClickVirtual(search.target);
  return 0;
}

int SelectListItem(lua_State* L) {
  const int given = lua_gettop(L);
  const char* text = String(L, 1);
  if (!text) return 0;
  // Optional arguments are told apart by count, not by value: an explicit nil as the third reads
  // as sequence 0, while leaving it out gives -1, any sequence.
  ListSearch search{text, given >= 2 ? String(L, 2) : nullptr, given >= 3 ? Int(L, 3) : -1, false, false, CPoint()};
  int32_t counter = 0;
  ForEachStackedItem([&](UiItem* list) {
    if (!list->columns) return true;
    SelectRowFromVar(L, list);
    return WalkListRows(L, list, counter, VisitListRow, &search);
  });
  if (!search.chosen) return 0;
  // A row found by its text but lacking the wanted image still clicks, at virtual (0, 0); only a
  // text that matches no row clicks nothing.
  ClickVirtual(search.matched ? search.target : CPoint(0, 0));
  return 0;
}

int FindItemWithBam(lua_State* L) {
  const char* bam = String(L, 1);
  const int32_t sequence = lua_gettop(L) >= 2 ? Int(L, 2) : -1;
  UiItem* found = nullptr;
  if (bam) {
    ForEachStackedItem([&](UiItem* item) {
      const bool byBam = SameNoCase(ui::GetItemStringAttr(item->bam), bam) &&
                         (sequence == -1 || ui::GetItemIntAttr(item->sequence) == sequence);
      // The icon is compared only when no particular sequence is asked for.
      const bool byIcon = sequence == -1 && SameNoCase(ui::GetItemStringAttr(item->icon), bam);
      if (byBam || byIcon) found = item;
      return !found;
    });
  }
  PushRecord(L, found);
  return 1;
}

int FindItemWithText(lua_State* L) {
  const char* text = String(L, 1);
  UiItem* found = nullptr;
  if (text) {
    ForEachStackedItem([&](UiItem* item) {
      // Items without a text value are skipped before the comparison, so an empty search text
      // cannot match them.
      if (item->text && strcasecmp(CellText(item).c_str(), text) == 0) found = item;
      return !found;
    });
  }
  PushRecord(L, found);
  return 1;
}

}  // namespace vortan::api
