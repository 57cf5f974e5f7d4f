// A menu test with the script API registered and SDL's event queue open, to read back the events the API pushes.
#pragma once

#include <SDL.h>

#include <vector>

#include "scripting/ScriptApi.h"
#include "ui/MenuInputTestSupport.h"

namespace vortan::testing {

class ApiTest : public MenuInputTest {
 protected:
  void SetUp() override {
    MenuInputTest::SetUp();
    RegisterMeridianApi(L);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    MenuInputTest::TearDown();
  }
  // The events pushed since the last call, taken off the queue.
  std::vector<SDL_Event> Pushed() {
    std::vector<SDL_Event> out(64);
    const int n = SDL_PeepEvents(out.data(), int(out.size()), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
  }
  // The point of the one left click pushed since the last call; (-1, -1)
  // when the events pushed are not exactly one click.
  CPoint PushedClick() {
    const std::vector<SDL_Event> e = Pushed();
    if (e.size() != 2 || e[0].type != SDL_MOUSEBUTTONDOWN || e[1].type != SDL_MOUSEBUTTONUP) return CPoint(-1, -1);
    EXPECT_EQ(e[0].button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(e[1].button.x, e[0].button.x);
    EXPECT_EQ(e[1].button.y, e[0].button.y);
    return CPoint(e[0].button.x, e[0].button.y);
  }
  // Runs the code with the stack checked to be where it was.
  void Call(const std::string& code) {
    const int top = lua_gettop(L);
    Run(code);
    EXPECT_EQ(lua_gettop(L), top);
  }
};

}  // namespace vortan::testing
