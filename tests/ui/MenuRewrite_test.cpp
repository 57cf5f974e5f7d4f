// Writing the menu text back: the area rewrite against the generator's own, and save and reload through files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/core/CResRef.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;
using namespace vortan::ui;

std::string BytesToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Any item of that name: in item lists, list columns and nested blocks.
UiItem* FindIn(UiItem* first, const std::string& name) {
  // Depth first: an item, then its nested block, then its columns, and only then the next sibling.
  // Items may have no name, so the pointer is tested before it is compared.
  for (UiItem* i = first; i; i = i->next) {
    if (i->name && name == i->name) return i;
    if (UiItem* n = FindIn(i->nested, name)) return n;
    for (UiColumn* c = i->columns; c; c = c->next) {
      if (UiItem* n = FindIn(c->firstItem, name)) return n;
    }
  }
  return nullptr;
}
// Goes through the menus in table order, so the first match wins when a name occurs twice.
UiItem* FindAnywhere(const std::string& name) {
  for (int32_t m = 0; m < MenuCount(); ++m) {
    if (UiItem* i = FindIn(MenuAt(m)->firstItem, name)) return i;
  }
  return nullptr;
}

class MenuRewriteTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A style missing from the styles table leaves a log line, and the rewrite test wants an empty
    // log after loading, so these globals are set before any text is loaded.
    Run("function t(k) return k end\n"
        "fontcolors = { white = 'ffffffff', red = 'ff0000ff' }\n"
        "styles = { title = { color = 'white' } }\n"
        "bag, spells, memo = { {} }, { {} }, { {} }\n");
  }
};

TEST_F(MenuRewriteTest, RewriteMatchesTheGeneratorsAndKeepsEverythingElse) {
  const std::string text = BytesToString(GeneratedFixture("menu-forms", "forms.menu"));
  const std::string expected = BytesToString(GeneratedFixture("menu-forms", "rewritten.menu"));
  ASSERT_TRUE(Load(text)) << error;
  EXPECT_TRUE(lines.empty()) << Log();
  ASSERT_NE(Menu("FORMS"), nullptr);
  ASSERT_NE(Menu("SECOND", 0, 1), nullptr);

  std::istringstream moves(BytesToString(GeneratedFixture("menu-forms", "moves.txt")));
  std::string name;
  int32_t x, y, w, h;
  // Each move is a name and four numbers separated by white space, so names here cannot contain
  // blanks. Reading stops at the first record that is not complete.
  while (moves >> name >> x >> y >> w >> h) {
    UiItem* item = FindAnywhere(name);
    ASSERT_NE(item, nullptr) << name;
    item->x = x, item->y = y, item->width = w, item->height = h;
  }
  std::string out;
  // Besides writing the text, the rewrite moves each item's recorded area to where its numbers now
  // stand. The next call therefore has to be given the text this one produced; with the old text
  // the offsets would point at the wrong characters.
  size_t length = RewriteMenuAreas(out, text.data(), text.size());
  EXPECT_EQ(length, out.size());
  EXPECT_EQ(out, expected);
  // Saving again without a move writes the same text.
  std::string again;
  RewriteMenuAreas(again, out.data(), out.size());
  EXPECT_EQ(again, out);
  out = again;
  // The table keeps its order and the areas now point into the new text.
  for (int32_t i = 1; i < MenuCount(); ++i) EXPECT_LE(CompareMenuRecords(*MenuAt(i - 1), *MenuAt(i)), 0);
  UiItem* go = FindAnywhere("go");
  EXPECT_EQ(out.substr(size_t(go->areaOffset), size_t(go->areaLength)), "7 40 90 30");
  go->x = -7;
  std::string next;
  RewriteMenuAreas(next, out.data(), out.size());
  EXPECT_EQ(next.substr(size_t(go->areaOffset), size_t(go->areaLength)), "-7 40 90 30");
  // "-7" is one character longer than "7", and nothing else may change.
  EXPECT_EQ(next.size(), out.size() + 1);
}

// Every prefix of a text of every form loads without leaving anything on the
// Lua stack but the load's own error and keeps its areas inside the prefix.
TEST_F(MenuRewriteTest, EveryTruncationLoadsCleanly) {
  const std::string text = BytesToString(GeneratedFixture("menu-forms", "forms.menu"));
  for (size_t length = 0; length <= text.size(); ++length) {
    ClearMenus();
    lines.clear();
    // Passes pointer and length directly, so the loader sees exactly the prefix, down to a length
    // of 0, although the buffer goes on behind it.
    bool ok = LoadMenuText(L, text.data(), length);
    ASSERT_EQ(lua_gettop(L), ok ? 0 : 1) << length;
    // Drops the message a failed load leaves, so the next prefix again starts with an empty stack.
    lua_settop(L, 0);
    for (int32_t m = 0; m < MenuCount(); ++m) {
      for (UiItem* i = MenuAt(m)->firstItem; i; i = i->next) {
        ASSERT_LE(size_t(i->areaOffset + i->areaLength), length) << length;
      }
    }
  }
  // The last round loaded the full text, so both of its menus are there.
  EXPECT_EQ(MenuCount(), 2);
}

// The menu resource in an installation's override folder, loaded by the
// engine; the resource manager runs on the in-memory services.
class MenuFileTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    oldCwd_ = fs::current_path();
    // The order of the steps matters. Resources are shut down before the services are exchanged,
    // the menu file is written before the manager starts, and the path cache is cleared after the
    // directory changes so that no path from the old one is used.
    dimmShutdownResources();
    fs::create_directories(dir_.path() / "install" / "override");
    WriteMenu("-- the interface\n"
              "menu { name 'A' onopen 'opened = (opened or 0) + 1' onclose 'closed = (closed or 0) + 1'\n"
              "  label { name 'x' area 5 0 10 10 } -- stays as written: `not run`\n"
              "}\n");
    fs::current_path(dir_.path() / "install");
    ClearPathCache();
    services_.applicationName = "home";
    SetResourceServices(&services_);
    ASSERT_TRUE(dimmInitialize());
    menu_ = dimmFindResource(CResRef("UI"), 1032, false);
    ASSERT_NE(menu_, nullptr);
    ASSERT_TRUE(LoadMenuFile(L, menu_));
    // Drops what start-up logged, so a test counts only its own lines.
    lines.clear();
  }
  // Undoes the set-up while the members still exist: the manager stops before its services are
  // taken away, and the working directory leaves the temporary folder before dir_ is destroyed.
  void TearDown() override {
    dimmShutdownResources();
    SetResourceServices(nullptr);
    fs::current_path(oldCwd_);
    MenuTest::TearDown();
  }
  fs::path MenuPath() const { return dir_.path() / "install" / "override" / "UI.menu"; }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement.
  void WriteMenu(const std::string& text) { std::ofstream(MenuPath(), std::ios::binary) << text; }

  TempDir dir_;
  // Has to be declared after dir_, since members are initialized in order of declaration and this
  // one uses its path.
  ScopedEnv docs_{"XDG_DOCUMENTS_DIR", dir_.str()};
  fs::path oldCwd_;
  InMemoryResourceServices services_;
  CResource* menu_ = nullptr;
};

TEST_F(MenuFileTest, SaveTwiceGrowAndReloadKeepingTheStack) {
  const std::string original = ReadText(MenuPath());
  ASSERT_TRUE(SaveMenuText());
  // The second save works from the areas as the first one left them; with nothing moved, both have
  // to reproduce the file exactly.
  ASSERT_TRUE(SaveMenuText());
  EXPECT_EQ(ReadText(MenuPath()), original);

  PushMenuByName("A");
  Item("A", "x")->x = 1005;
  ASSERT_TRUE(SaveMenuText());
  const std::string grown = ReadText(MenuPath());
  // 5 became 1005, three more characters.
  EXPECT_EQ(grown.size(), original.size() + 3);
  EXPECT_NE(grown.find("area 1005 0 10 10 } -- stays as written: `not run`"), std::string::npos) << grown;
  // This save has to replace the longer span "1005 0 10 10". With the length from before the last
  // save, the tail of the old numbers would stay behind.
  Item("A", "x")->y = 7;
  ASSERT_TRUE(SaveMenuText());
  EXPECT_NE(ReadText(MenuPath()).find("area 1005 7 10 10 }"), std::string::npos);

  ReloadMenuResource();
  // The reload builds new menus and items, so they are looked up again by name here, and the stack
  // has to refer to the new menu.
  ASSERT_EQ(MenuStackCount(), 1);
  EXPECT_EQ(MenuStackAt(0), Menu("A"));
  EXPECT_EQ(Item("A", "x")->x, 1005);
  EXPECT_EQ(Item("A", "x")->y, 7);
  // Only the push ran onopen; the reload runs neither onopen nor onclose for a menu that stays on
  // the stack. closed was never set, hence the "or 0".
  EXPECT_EQ(Number("opened"), 1);
  EXPECT_EQ(Number("closed or 0"), 0);
  // Matches "Error" and "error" alike.
  EXPECT_EQ(LogCount("rror"), 0) << Log();
}

TEST_F(MenuFileTest, FailedWriteKeepsFileAndText) {
  const std::string original = ReadText(MenuPath());
  // The save goes through a .tmp file beside the menu, so a directory of that name makes it fail
  // before the menu file is touched.
  fs::create_directories(MenuPath().string() + ".tmp");  // nothing can be written there
  Item("A", "x")->x = 77;
  EXPECT_FALSE(SaveMenuText());
  EXPECT_GE(LogCount("cannot write the menu text"), 1) << Log();
  EXPECT_EQ(ReadText(MenuPath()), original);
  // The items still describe the text that stayed: a later save writes them.
  fs::remove(MenuPath().string() + ".tmp");
  ASSERT_TRUE(SaveMenuText());
  EXPECT_NE(ReadText(MenuPath()).find("area 77 0 10 10 }"), std::string::npos);
}

// Lua resources run as text chunks named "<name>.lua"; failures are shown and
// logged, and the Lua stack is left as it was.
TEST_F(MenuTest, RunLuaFileRunsTextOnly) {
  Run("function dumped() return 1 end binary = string.dump(dumped)");
  lua_getglobal(L, "binary");
  size_t binaryLength = 0;
  const char* binary = lua_tolstring(L, -1, &binaryLength);
  // Copied before the pop, because the pointer belongs to the Lua string and is only good while
  // that string is on the stack. The length is needed as compiled code may contain zero bytes.
  Bytes compiled(binary, binary + binaryLength);
  lua_pop(L, 1);
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // The three return values must not be left on the stack; the check at the end would see them.
  RegisterResource("GOOD", 1033, text("ran = (ran or 0) + 1 return 1, 2, 3"));
  RegisterResource("BROKEN", 1033, text("this is not lua"));
  RegisterResource("FAILS", 1033, text("error('stopped here')"));
  RegisterResource("BINARY", 1033, compiled);
  // A marker below everything the runs push: at the end it has to be the only value left, still
  // 42.
  lua_pushinteger(L, 42);
  RunLuaFile(L, "GOOD");
  // A missing resource is passed over without a log line.
  RunLuaFile(L, "MISSING");
  EXPECT_TRUE(lines.empty()) << Log();
  RunLuaFile(L, "BROKEN");
  RunLuaFile(L, "FAILS");
  RunLuaFile(L, "BINARY");
  EXPECT_EQ(Number("ran"), 1);
  EXPECT_EQ(LogCount("Err: [string \"BROKEN.lua\"]:1:"), 1) << Log();
  EXPECT_EQ(LogCount("Error [[string \"FAILS.lua\"]:1: stopped here] in FAILS.lua"), 1) << Log();
  EXPECT_EQ(LogCount("Err: attempt to load a binary chunk"), 1) << Log();
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tointeger(L, 1), 42);
  lua_pop(L, 1);
  dimmShutdownResources();
}

}  // namespace
}  // namespace vortan::testing
