// Fuzz target: a menu text built from the input, items moved at random, rewritten, and read again to the moved areas.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "MenuFuzzLua.h"
#include "ui/MenuBuilder.h"
#include "ui/MenuLoader.h"
#include "ui/MenuTable.h"

using namespace vortan::ui;

namespace {

// Writes a well-formed menu text from the input, loads it, moves some items, rewrites the areas
// and loads the result, trapping when the item count or an area differs. One byte stream drives
// both the text and the moves, and yields zeros once spent. Both loads fill the same global menu
// table, so it is cleared between them and the expected areas are carried over in a plain vector.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  // Takes four bytes: 23 bits of magnitude, then a sign from the last byte's low bit. Bytes 1, 2,
  // 0, 1 give 513 and then -513.
  int32_t Number() {
    int32_t n = int32_t(Next()) | (int32_t(Next()) << 8) | (int32_t(Next() & 0x7f) << 16);
    return (Next() & 1) ? -n : n;
  }
};

// Blanks, line feeds and comments between tokens, as the input says.
std::string Gap(Bytes& b) {
  // Every case yields at least one blank, so neighbouring tokens never join. The note holds a
  // brace pair and an area that must not be read as menu text, and its line feed keeps the next
  // token out of the comment.
  switch (b.Next() % 5) {
    case 0: return " ";
    case 1: return "\n  ";
    case 2: return " -- note { area 1 2 3 4 }\n";
    case 3: return "\t";
    default: return "  ";
  }
}

std::string NumberText(Bytes& b, int32_t n) {
  // Widened before negating, as the lowest 32-bit number has no positive counterpart.
  if (n >= 0) return std::to_string(n);
  // A minus sign with or without blanks before the digits.
  return std::string("-") + ((b.Next() & 1) ? "  " : "") + std::to_string(-int64_t(n));
}

struct Built {
  std::string text;
  size_t items = 0;
};

Built BuildText(Bytes& b) {
  static const char* const kExtras[] = {"text 'T'", "action 'x = 1'", "`y = 2`", "fill 1 2 3 4", "hidehighlight",
                                        "tooltip lua '\"t\"'", "pad 1 2 3 4", "name 'n'"};
  Built built;
  int menus = 1 + b.Next() % 4;
  for (int m = 0; m < menus; ++m) {
    built.text += "menu {" + Gap(b) + "name 'M" + std::to_string(m) + "'" + Gap(b);
    int items = 1 + b.Next() % 6;
    for (int i = 0; i < items; ++i) {
      built.text += "label {" + Gap(b);
      if (b.Next() & 1) built.text += std::string(kExtras[b.Next() % 8]) + Gap(b);
      built.text += "area" + Gap(b);
      // The remainder keeps its sign, so -250007 becomes -50007 and areas stay within 99999 either
      // way.
      for (int k = 0; k < 4; ++k) built.text += NumberText(b, b.Number() % 100000) + Gap(b);
      if (b.Next() & 1) built.text += std::string(kExtras[b.Next() % 8]) + Gap(b);
      built.text += "}" + Gap(b);
      ++built.items;
    }
    built.text += "}\n";
  }
  return built;
}

// Menus are sorted by their offset in the text, so item i of both loads is the same label whatever
// order the table holds.
std::vector<UiItem*> ItemsInTextOrder() {
  std::vector<UiMenu*> menus;
  for (int32_t i = 0; i < MenuCount(); ++i) menus.push_back(MenuAt(i));
  std::sort(menus.begin(), menus.end(), [](UiMenu* a, UiMenu* b) { return a->sourceOffset < b->sourceOffset; });
  std::vector<UiItem*> items;
  for (UiMenu* m : menus) {
    for (UiItem* i = m->firstItem; i; i = i->next) items.push_back(i);
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  SDL_LogSetOutputFunction(vortan::fuzzing::QuietLog, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes b{data, size};
  Built built = BuildText(b);
  vortan::fuzzing::CappedLua cap;
  lua_State* L = vortan::fuzzing::NewCappedLua(cap);
  if (!L) return 0;
  SetMenuLua(L);
  ClearMenus();
  if (!LoadMenuText(L, built.text.data(), built.text.size())) __builtin_trap();
  std::vector<UiItem*> items = ItemsInTextOrder();
  if (items.size() != built.items) __builtin_trap();
  std::vector<int32_t> moved;
  for (UiItem* item : items) {
    if (b.Next() & 1) {
      item->x = b.Number();
      item->y = b.Number();
      item->width = b.Number();
      item->height = b.Number();
      // Areas are held to the screen's range when read; one moved past it
      // comes back held, as any menu file's would.
      HoldItemArea(*item);
    }
    // Unmoved items are recorded as well, so the check also proves that they survive. Item i owns
    // entries 4 * i to 4 * i + 3.
    moved.insert(moved.end(), {item->x, item->y, item->width, item->height});
  }
  std::string out;
  // Runs while the moved items are still loaded, and on the text they were read from; clearing
  // first would lose the new areas.
  RewriteMenuAreas(out, built.text.data(), built.text.size());
  ClearMenus();
  if (!LoadMenuText(L, out.data(), out.size())) __builtin_trap();
  std::vector<UiItem*> again = ItemsInTextOrder();
  if (again.size() != items.size()) __builtin_trap();
  for (size_t i = 0; i < again.size(); ++i) {
    const UiItem* item = again[i];
    if (item->x != moved[4 * i] || item->y != moved[4 * i + 1] || item->width != moved[4 * i + 2] ||
        item->height != moved[4 * i + 3]) {
      __builtin_trap();
    }
  }
  ClearMenus();
  ReleaseMenuPool();
  // The menu code lets go of the state before it closes. The cap outlives lua_close, which still
  // frees through it.
  SetMenuLua(nullptr);
  lua_close(L);
  return 0;
}
