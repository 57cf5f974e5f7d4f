// The UI edit mode end to end: drag an item of a menu resource, release, and find only its numbers changed in the written text; undo and reload.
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
#include "ui/MenuEditMode.h"
#include "ui/MenuInputTestSupport.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;
using namespace vortan::ui;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MenuEditModeFileTest : public MenuInputTest {
 protected:
  void SetUp() override {
    MenuInputTest::SetUp();
    oldCwd_ = fs::current_path();
    dimmShutdownResources();
    ASSERT_EQ(RunFixtureGen({"menu-editmode", dir_.str()}), 0);
    fs::current_path(dir_.path() / "install");
    ClearPathCache();
    services_.applicationName = "home";
    SetResourceServices(&services_);
    ASSERT_TRUE(dimmInitialize());
    CResource* menu = dimmFindResource(CResRef("UI"), 1032, false);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(LoadMenuFile(L, menu));
    SetEditModeOption(1);
    EditModeState() = UiEditModeState{};
    lines.clear();
  }
  void TearDown() override {
    SetEditModeOption(-1);
    EditModeState() = UiEditModeState{};
    dimmShutdownResources();
    SetResourceServices(nullptr);
    fs::current_path(oldCwd_);
    MenuInputTest::TearDown();
  }
  fs::path MenuPath() const { return dir_.path() / "install" / "override" / "UI.menu"; }

  TempDir dir_;
  ScopedEnv docs_{"XDG_DOCUMENTS_DIR", dir_.str()};
  fs::path oldCwd_;
  InMemoryResourceServices services_;
};

TEST_F(MenuEditModeFileTest, DragReleaseWritesOnlyThatItemsNumbersUndoAndReload) {
  std::istringstream move(ReadText(dir_.path() / "move.txt"));
  std::string name;
  int32_t px, py, dx, dy;
  ASSERT_TRUE(move >> name >> px >> py >> dx >> dy);
  const std::string expected = ReadText(dir_.path() / "expected.menu");
  Push("EDIT");
  ASSERT_TRUE(Send(Key(SDLK_F11, 0, false)));
  ASSERT_TRUE(IsEditModeOn());

  Send(Motion(px, py));
  EXPECT_TRUE(Send(Down(px, py)));
  Send(Motion(px + dx / 2, py + dy / 2));
  Send(Motion(px + dx, py + dy));
  EXPECT_TRUE(Send(Up(px + dx, py + dy)));
  EXPECT_EQ(Number("dragged"), 0);  // in edit mode a press grabs, it does not act
  EXPECT_EQ(ReadText(MenuPath()), expected);
  EXPECT_EQ(LogCount("rror"), 0) << Log();

  // Ctrl+Z puts the item back in memory; the file keeps the saved place.
  UiItem* mover = Item("EDIT", name.c_str());
  EXPECT_TRUE(Send(Key(SDLK_z, KMOD_LCTRL, false)));
  EXPECT_EQ(mover->x, 200);
  EXPECT_EQ(mover->y, 200);
  // F5 reads the saved text again and keeps the stack.
  EXPECT_TRUE(Send(Key(SDLK_F5, 0, false)));
  ASSERT_EQ(MenuStackCount(), 1);
  EXPECT_EQ(MenuStackAt(0), Menu("EDIT"));
  mover = Item("EDIT", name.c_str());
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->x, 200 + dx);
  EXPECT_EQ(mover->y, 200 + dy);
  EXPECT_EQ(mover->height, 60);
}

}  // namespace
}  // namespace vortan::testing
