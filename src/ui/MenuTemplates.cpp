// Template instances: copies of a template's nested item appended to its menu, found by template name and instance id.
#include "ui/MenuTemplates.h"

#include <lua.hpp>

#include <cstring>
#include <unordered_set>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "framework/core/Log.h"
#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// Instances are the only item records freed while the program runs. The
// live ones are held here (so they stay reachable when a reload drops their
// menus). A freed record is kept for the next instance instead of going back
// to the heap, so its address never comes back as another kind of record and
// "freed" stays exact for the light userdata that Lua holds; it is poisoned
// meanwhile, so the address sanitizer still sees any later use of it.
std::unordered_set<const void*>& Live() {
  static auto* set = new std::unordered_set<const void*>;
  return *set;
}
std::unordered_set<const void*>& Freed() {
  static auto* set = new std::unordered_set<const void*>;
  return *set;
}
std::vector<UiItem*>& Spare() {
  static auto* spare = new std::vector<UiItem*>;
  return *spare;
}

UiItem* TakeRecord(const UiItem& copy) {
  if (Spare().empty()) return new UiItem(copy);
  UiItem* item = Spare().back();
  Spare().pop_back();
  ASAN_UNPOISON_MEMORY_REGION(item, sizeof(UiItem));
  Freed().erase(item);
  *item = copy;
  return item;
}

void FreeRecord(UiItem* item) {
  Live().erase(item);
  Freed().insert(item);
  Spare().push_back(item);
  ASAN_POISON_MEMORY_REGION(item, sizeof(UiItem));
}

// Instances destroyed while a menu is drawn: out of their menu and no longer
// live, but their records are freed only when the drawing ends, since the
// item whose Lua destroyed them may be the one being drawn.
int g_freesHeld = 0;
std::vector<UiItem*>& HeldFrees() {
  static auto* held = new std::vector<UiItem*>;
  return *held;
}

// A named instance enters nameToItem when a later load rebuilds the table;
// the entry goes with the instance.
void ForgetNameOf(const UiItem* item) {
  lua_State* L = MenuLua();
  if (!L || !item->name) return;
  lua_getglobal(L, "nameToItem");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, item->name);
    const bool same = lua_touserdata(L, -1) == item;
    lua_pop(L, 1);
    if (same) {
      lua_pushnil(L);
      lua_setfield(L, -2, item->name);
    }
  }
  lua_pop(L, 1);
}

template <class Match>
void DestroyMatching(const char* name, Match match) {
  UiItem* t = FindMenuItemByName(name);
  if (!t || !t->menu) return;
  UiItem** link = &t->menu->firstItem;
  while (UiItem* item = *link) {
    if (item->templateName && std::strcmp(item->templateName, name) == 0 && match(item) && Live().count(item)) {
      *link = item->next;
      // Nothing may point at the record once it is gone.
      ForgetItemInInput(item);
      ForgetNameOf(item);
      if (g_freesHeld > 0) {
        Live().erase(item);
        HeldFrees().push_back(item);
      } else {
        FreeRecord(item);
      }
      continue;
    }
    link = &item->next;
  }
}

}  // namespace

UiItem* CreateTemplateInstance(const char* name, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  UiItem* t = FindMenuItemByName(name);
  if (!t || !t->nested || !t->menu) return nullptr;
  UiItem** link = &t->menu->firstItem;
  int32_t instances = 0;
  for (; *link; link = &(*link)->next) instances += (*link)->templateName == t->name;
  // An instance whose own Lua makes another instance would double them every
  // frame; no menu shows this many copies of one template.
  if (instances >= kMaxTemplateInstances) {
    if (!t->instancesRefused) {
      LogError("Menu \"%s\", template \"%s\": instance refused, it has %d already", t->menu->name ? t->menu->name : "?",
               name, int(instances));
    }
    t->instancesRefused = true;
    return nullptr;
  }
  UiItem* item = TakeRecord(*t->nested);
  Live().insert(item);
  item->instanceId = id;
  item->x = x;
  item->y = y;
  if (width != 0 || height != 0) {
    item->width = width;
    item->height = height;
  }
  item->templateName = t->name;
  item->menu = t->menu;
  item->next = nullptr;
  *link = item;
  return item;
}

void DestroyItemsByName(const char* name) {
  DestroyMatching(name, [](const UiItem*) { return true; });
}

void DestroyTemplateInstance(const char* name, int32_t id) {
  DestroyMatching(name, [id](const UiItem* item) { return item->instanceId == id; });
}

void SetTemplateInstancePosition(const char* name, int32_t id, int32_t x, int32_t y) {
  UiItem* t = FindMenuItemByName(name);
  if (!t || !t->menu) return;
  for (UiItem* item = t->menu->firstItem; item; item = item->next) {
    if (item->templateName && std::strcmp(item->templateName, name) == 0 && item->instanceId == id) {
      item->x = x;
      item->y = y;
    }
  }
}

bool IsDestroyedInstance(const void* item) {
  if (Freed().count(item) != 0) return true;
  for (const UiItem* held : HeldFrees())
    if (held == item) return true;
  return false;
}

InstanceFreesHeld::InstanceFreesHeld() { ++g_freesHeld; }
InstanceFreesHeld::~InstanceFreesHeld() {
  if (--g_freesHeld > 0) return;
  std::vector<UiItem*> held;
  held.swap(HeldFrees());
  for (UiItem* item : held) FreeRecord(item);
}

bool IsLiveItem(const void* item) { return item && (Live().count(item) != 0 || IsPooledItem(item)); }

}  // namespace vortan::ui
