// The application's host against the null one: a display-text line reaches the world screen the screens share, and nothing without an application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/AppHost.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

class TextKestra : public CKestra {
 public:
  TextKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

// A world screen that writes down every line it is asked to show.
class LineScreen : public CScreenWorld {
 public:
  void DisplayText(const CString& speaker, const CString& text, int32_t marker, int32_t flag) override {
    lines.push_back(std::string(speaker.GetString()) + "|" + text.GetString() + "|" + std::to_string(marker) + "|" +
                    std::to_string(flag));
  }
  std::vector<std::string> lines;
};

TEST(AppHostWorldText, TheApplicationShowsTheLineOnTheSharedWorldScreen) {
  LineScreen world;
  ScreenBaseLinks links;
  links.world = &world;
  SetScreenBaseLinks(links);
  // The null host: no application, no line.
  GetAppHost().DisplayWorldText("Mira", "At your side.", 1);
  EXPECT_TRUE(world.lines.empty());
  {
    TextKestra app;
    GetAppHost().DisplayWorldText("Mira", "At your side.", 1);
    EXPECT_EQ(world.lines, std::vector<std::string>({"Mira|At your side.|-1|1"}));
    // Without a world screen the line goes nowhere.
    SetScreenBaseLinks(ScreenBaseLinks{});
    GetAppHost().DisplayWorldText("Mira", "Again.", 0);
    EXPECT_EQ(world.lines.size(), 1u);
  }
  SetScreenBaseLinks(ScreenBaseLinks{});
}

}  // namespace
}  // namespace vortan::testing
