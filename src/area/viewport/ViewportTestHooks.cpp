// TestHook_ShowArea: an area's tiles on the world-screen stand-in, moved by the arrow keys and the screen edges.
#include "area/viewport/ViewportTestHooks.h"

#include <SDL.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <utility>

#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "area/objects/ObjectServices.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/WeatherTestHooks.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceFormats.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {
namespace {

// The shown view: the hook's own, or the viewport of the game area it was
// shown on (then `ShownArea` names that area).
struct ShownView {
  std::unique_ptr<CMeridian> own;
  CMeridian* view = nullptr;
  CGameArea* area = nullptr;
  CMeridian* get() const { return view; }
  CMeridian* operator->() const { return view; }
  CMeridian& operator*() const { return *view; }
  explicit operator bool() const { return view != nullptr; }
};

ShownView& Shown() {
  static auto* view = new ShownView;
  return *view;
}

// The game's visible area when it owns a viewport (laid out by its set-up
// or not): the named layout replaces the one it has.
CGameArea* VisibleGameArea() {
  const CMerGame* game = GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  return area != nullptr && dynamic_cast<CAreaMeridian*>(area->m_pViewport) != nullptr ? area : nullptr;
}

struct Layer {
  std::function<void()> update;
  std::function<void(IAnimationViewport&)> draw;
};

Layer& ShownLayer() {
  static auto* layer = new Layer;
  return *layer;
}

// The direction (1 up ... 8 up-left, 0 none) of a pair of axis signs.
int32_t DirectionOf(int32_t dx, int32_t dy) {
  static const int32_t table[3][3] = {{8, 1, 2}, {7, 0, 3}, {6, 5, 4}};
  return table[dy + 1][dx + 1];
}

int32_t KeyboardDirection() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  if (keys == nullptr) return 0;
  const int32_t dx = (keys[SDL_SCANCODE_RIGHT] ? 1 : 0) - (keys[SDL_SCANCODE_LEFT] ? 1 : 0);
  const int32_t dy = (keys[SDL_SCANCODE_DOWN] ? 1 : 0) - (keys[SDL_SCANCODE_UP] ? 1 : 0);
  return DirectionOf(dx, dy);
}

// F3 flips the show-regions toggle (info and travel regions outlined), once
// per press.
void RegionsHotKey() {
  static bool wasDown = false;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const bool down = keys != nullptr && keys[SDL_SCANCODE_F3] != 0;
  if (down && !wasDown) {
    SetRegionsShown(!RegionsShown());
    LogInfo("Show regions: %s", RegionsShown() ? "on" : "off");
  }
  wasDown = down;
}

// The pointer within four pixels of a screen edge scrolls that way, while
// it is over the window (its real position, mapped onto the virtual screen).
int32_t EdgeDirection() {
  const CVideo* video = ProcessVideo();
  SDL_Window* window = video != nullptr ? video->m_pWindow : nullptr;
  if (window == nullptr || SDL_GetMouseFocus() != window) return 0;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetMouseState(&wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  if (ww <= 0 || wh <= 0) return 0;
  const int32_t x = int32_t(int64_t(wx) * g_nVirtualWidth / ww), y = int32_t(int64_t(wy) * g_nVirtualHeight / wh);
  const int32_t dx = x < 4 ? -1 : x >= g_nVirtualWidth - 4 ? 1 : 0;
  const int32_t dy = y < 4 ? -1 : y >= g_nVirtualHeight - 4 ? 1 : 0;
  return DirectionOf(dx, dy);
}

int ShowArea(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const int32_t x = int32_t(luaL_optinteger(L, 2, 0)), y = int32_t(luaL_optinteger(L, 3, 0));
  const GameServices services = CurrentGameServices();
  WorldScreenSeam* world = services.world;
  auto* wed = dynamic_cast<CWedResource*>(dimmFindResource(CResRef(name), 1001, false));
  if (world == nullptr || wed == nullptr || wed->GetData() == nullptr) {
    LogError("TestHook_ShowArea: no tile layout \"%s\"\n", name);
    lua_pushboolean(L, 0);
    return 1;
  }
  CGameArea* area = VisibleGameArea();
  std::unique_ptr<CMeridian> own;
  CMeridian* view = area != nullptr ? AreaMeridian(area) : nullptr;
  if (view == nullptr) {
    area = nullptr;
    own = std::make_unique<CMeridian>();
    view = own.get();
    view->SetTileCache(&StandaloneTileCache());  // the shown area belongs to no game
  }
  if (view->m_pTileCache == nullptr) view->SetTileCache(&GameTileCache());  // the game area's shared cache
  view->LoadTileSet(wed, 0, CMeridian::kDay);
  // The hook shows the tiles by day: a game area laid out by its set-up may
  // have taken the game time's light in the frames before.
  view->m_nWantedLighting = view->m_nShownLighting = view->m_nLightingState = CMeridian::kDay;
  view->m_nTransitionProgress = 0xFF;
  view->m_dayNightTint = view->m_lastTint = view->m_lightCap = 0xFFFFFF;
  view->m_currentAmbient = view->m_baseAmbient = 0x6E6E6E;
  view->m_flashAddition = 0;
  // The area's doors and tiled objects put their states on the new tiles.
  if (area != nullptr) area->SetWed(wed);
  LogInfo("TestHook_ShowArea %s: %s", name, area != nullptr ? "the visible area's view" : "a view of its own");
  const CVideo* windowVideo = ProcessVideo();
  const int32_t windowHeight = windowVideo != nullptr ? windowVideo->m_nDrawableHeight : g_nVirtualHeight;
  CMeridian::SetScreenSize(g_nVirtualWidth, g_nVirtualHeight, windowHeight);
  view->InitViewport(CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
  view->SetViewPosition(x, y, true);
  // The view placed here replaces a centring the game still had pending.
  world->m_bViewCentreRequest = 0;
  Shown().view = nullptr;
  Shown().own = std::move(own);
  Shown().view = view;
  Shown().area = area;
  world->m_drawWorld = [] {
    if (!Shown()) return;
    CVideo* video = ProcessVideo();
    if (CGameArea* a = Shown().area) {
      a->m_pVideo = video;
      a->Render(video);  // weather included
      if (ShownLayer().draw) ShownLayer().draw(Shown()->AnimationViewport());
      return;
    }
    Shown()->Render(video);
    if (ShownLayer().draw) ShownLayer().draw(Shown()->AnimationViewport());
    DrawShownAreaWeather(*Shown(), video);
  };
  world->m_updateWorld = [] {
    if (!Shown()) return;
    RegionsHotKey();
    const int32_t keys = KeyboardDirection();
    const int32_t move = keys != 0 ? keys : EdgeDirection();
    // A game area moves its view in its own draw pass (the keys' direction
    // before the timed scroll); the hook's own view moves here.
    if (CGameArea* a = Shown().area) a->m_nKeyboardScroll = move;
    else Shown()->MoveView(keys, keys != 0 ? 0 : move);
    if (ShownLayer().update) ShownLayer().update();
    StepShownAreaWeather(*Shown());
  };
  if (GetAppHost().ActiveScreenKind() != ScreenKind::World) ScreenHooks(services).SelectWorldScreen();
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

CMeridian* ShownAreaViewport() { return Shown().get(); }

void ForgetShownAreaViewport(const CMeridian* view) {
  ShownView& shown = Shown();
  if (view == nullptr || shown.view != view) return;
  shown.view = nullptr;
  shown.area = nullptr;
}

void SetShownAreaLayer(std::function<void()> update, std::function<void(IAnimationViewport&)> draw) {
  ShownLayer() = Layer{std::move(update), std::move(draw)};
}

void RegisterViewportTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_ShowArea", ShowArea);
}

}  // namespace vortan
