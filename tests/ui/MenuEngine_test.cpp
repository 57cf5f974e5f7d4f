// The menu engine stand-in: an engine without menus, and replacing it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "ui/MenuEngine.h"

namespace vortan::testing {
namespace {

// Exercises the free menu functions in two states: with no engine installed, where queries answer
// neutrally and pushing an unknown menu only logs, and with a test engine put in through
// SetMenuEngine. SDL takes its log callback as a plain function pointer, so captured messages
// collect in this file-wide vector, which the test empties before use.
std::vector<std::string> g_lines;
void Capture(void*, int, SDL_LogPriority, const char* message) { g_lines.emplace_back(message); }

TEST(NullMenuEngine, KnowsNoMenus) {
  SDL_LogOutputFunction previous;
  void* previousData;
  SDL_LogGetOutputFunction(&previous, &previousData);
  SDL_LogSetOutputFunction(Capture, nullptr);
  g_lines.clear();
  PushMenuByName("QuitMenu");
  PopMenuByName("QuitMenu");
  PopMenuByName(nullptr);
  // The earlier log function goes back before the first expectation, so later messages no longer
  // reach g_lines. The single expected line also shows that both pops, the null name included, log
  // nothing.
  SDL_LogSetOutputFunction(previous, previousData);
  EXPECT_EQ(g_lines, std::vector<std::string>({"ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: QuitMenu"}));

  EXPECT_FALSE(IsMenuOnStack("QuitMenu"));
  EXPECT_EQ(GetOverlayMenuName(), nullptr);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_FALSE(DispatchMouseToMenus(e, CRect(0, 0, 1024, 768)));
  EXPECT_TRUE(LoadMenuFile(nullptr, "menu {}", 7));
  EXPECT_EQ(DrawBorderBox(3, 0, 0, 10, 10, 255, 0, 0, 10, 10), 0);
}

TEST(MenuEngineSeam, InstalledEngineReceivesTheCallsUntilRemoved) {
  struct Counting : NullMenuEngine {
    void PushMenuByName(const char*) override { ++pushes; }
    int pushes = 0;
  } counting;
  // The engine is installed by address and counting lives on this stack frame, so it must be
  // removed before the test returns.
  SetMenuEngine(&counting);
  PushMenuByName("A");
  EXPECT_EQ(&MenuEngine(), &counting);
  SetMenuEngine(nullptr);
  PushMenuByName("B");  // back to the null engine
  EXPECT_EQ(counting.pushes, 1);
  EXPECT_NE(&MenuEngine(), &counting);
}

}  // namespace
}  // namespace vortan::testing
