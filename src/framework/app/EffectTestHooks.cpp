// The automation mode's visual-effect scene: an area with a wall, composites and bursts made by name and kind, stepped and counted.
#include "framework/app/EffectTestHooks.h"

#include <lua.hpp>

#include <memory>
#include <vector>

#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "area/effects/AreaBurst.h"
#include "area/effects/DirectEffectViewport.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "area/objects/AmbientWorld.h"
#include "creature/AnimationVisuals.h"
#include "creature/GameSprite.h"
#include "framework/app/detail/KestraVideo.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/AreaWorlds.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan {
namespace {

struct Scene {
  std::unique_ptr<CGameArea> area;
  CGameEffectWorld world;
  int32_t wallX = 0;
};
std::unique_ptr<Scene>& TheScene() {
  static std::unique_ptr<Scene> s;
  return s;
}

// The burst visuals alive on the scene's area.
std::vector<CCreatureAnimationBurstVisual*> LiveBurstVisuals(CGameArea& a) {
  std::vector<CCreatureAnimationBurstVisual*> visuals;
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&a.m_layers[k], &a.m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
        CAreaObject* o = nullptr;
        if (CObjectRegistry::Lookup(list->GetNext(p), o) == CObjectRegistry::kFound)
          if (auto* v = dynamic_cast<CCreatureAnimationBurstVisual*>(o)) visuals.push_back(v);
      }
  return visuals;
}

// Over every frame while the scene lasts: its burst visuals, straight into
// the frame with the view at the area's top-left (the scene belongs to no
// screen).
void DrawScene() {
  if (!TheScene()) return;
  CGameArea& a = *TheScene()->area;
  const CRect view(0, 0, a.m_nAreaWidth, a.m_nAreaHeight);
  CDirectAnimationViewport viewport(view, CPoint{0, 0});
  for (CCreatureAnimationBurstVisual* v : LiveBurstVisuals(a)) v->Render(viewport, view);
}

void Release() {
  if (!TheScene()) return;
  SetFrameOverlay(nullptr);
  TheScene()->area.reset();
  SetEffectWorld(nullptr);
  TheScene().reset();
}

int EffectScene(lua_State* L) {
  const int32_t w = int32_t(luaL_optinteger(L, 1, 640)), h = int32_t(luaL_optinteger(L, 2, 480));
  Release();
  auto s = std::make_unique<Scene>();
  s->area = std::make_unique<CGameArea>(0);
  s->area->SetAreaSize(w, h);
  CGameArea& a = *s->area;
  for (int32_t i = 0; i < a.m_visionMap.m_nWidth * a.m_visionMap.m_nHeight; ++i)
    a.m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
  s->wallX = w / 2 - 48;
  for (int32_t cy = 0; cy < a.m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < a.m_searchMap.m_nWidth; ++cx)
      a.m_searchMap.SetTerrainValue(cx, cy, cx == s->wallX / 16 ? 0 : 1);
  a.m_bAreaLoaded = 1;
  s->world.keepBursts = true;
  SetEffectWorld(&s->world);
  TheScene() = std::move(s);
  SetFrameOverlay(DrawScene);
  return 0;
}

CGameArea* VisibleGameArea() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

int CreateVisualEffect(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const int32_t x = int32_t(luaL_checkinteger(L, 2)), y = int32_t(luaL_checkinteger(L, 3));
  int32_t id = -1;
  CGameArea* area = TheScene() ? TheScene()->area.get() : VisibleGameArea();
  if (area != nullptr) id = CVEFComposite::Create(name, area, CPoint{x, y}, -1, CPoint{-1, -1}, 0, 0, 0);
  LogInfo("TestHook_CreateVisualEffect %s at (%d, %d): %d\n", name, x, y, id);
  lua_pushinteger(L, id);
  return 1;
}

int CreateAreaBurst(lua_State* L) {
  const int32_t kind = int32_t(luaL_checkinteger(L, 1));
  const int32_t x = int32_t(luaL_checkinteger(L, 2)), y = int32_t(luaL_checkinteger(L, 3));
  const int32_t radius = int32_t(luaL_optinteger(L, 4, 200)), speed = int32_t(luaL_optinteger(L, 5, 16));
  bool placed = false;
  if (TheScene()) {
    static const uint8_t colors[7] = {};
    auto* burst = new CAreaBurst(kind, 0, colors, radius, speed, 1, 0, 0, false, 0, CPoint{0, 0});
    placed = burst->PlaceInArea(TheScene()->area.get(), CPoint{x, y}, 0, 0);
  }
  lua_pushboolean(L, placed ? 1 : 0);
  return 1;
}

int StepEffectScene(lua_State* L) {
  const int32_t n = int32_t(luaL_optinteger(L, 1, 1));
  Scene* s = TheScene().get();
  if (s == nullptr) return 0;
  CGameArea& a = *s->area;
  for (int32_t step = 0; step < n; ++step) {
    std::vector<int32_t> ids;
    for (int k = 0; k < CGameArea::kLayers; ++k) {
      for (POSITION p = a.m_layers[k].GetHeadPosition(); p != nullptr;) ids.push_back(a.m_layers[k].GetNext(p));
      for (POSITION p = a.m_pendingAdd[k].GetHeadPosition(); p != nullptr;) ids.push_back(a.m_pendingAdd[k].GetNext(p));
    }
    for (int32_t id : ids) {
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) continue;
      // Cells are driven by their composites.
      if (o->GetObjectType() == CAreaObject::kTypeNone && dynamic_cast<CVEFVidCell*>(o) != nullptr) continue;
      o->Update();
    }
  }
  // Placed objects wait in the queues until an area update takes them in.
  int32_t cells = 0;
  auto count = [&](CObjectIdList& list) {
    for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(list.GetNext(p), o) == CObjectRegistry::kFound &&
          dynamic_cast<CVEFVidCell*>(o) != nullptr)
        ++cells;
    }
  };
  for (int k = 0; k < CGameArea::kLayers; ++k) {
    count(a.m_layers[k]);
    count(a.m_pendingAdd[k]);
  }
  int32_t west = 0, east = 0;
  for (const auto& r : s->world.bursts) (int32_t(r.x >> 10) < s->wallX ? west : east) += 1;
  int32_t liveWest = 0, liveEast = 0;
  const std::vector<CCreatureAnimationBurstVisual*> visuals = LiveBurstVisuals(a);
  for (CCreatureAnimationBurstVisual* v : visuals) (v->m_pos.x < s->wallX ? liveWest : liveEast) += 1;
  LogInfo("Effect scene: %d cells, %d burst animations (%d west of the wall, %d east), %d sounds, "
          "%d burst visuals (%d west, %d east)\n",
          cells, int(s->world.bursts.size()), west, east, int(s->world.sounds.size()), int(visuals.size()),
          liveWest, liveEast);
  return 0;
}

int ReleaseEffectScene(lua_State*) {
  Release();
  return 0;
}

// The visible game area's own objects drawn straight into the frame at the
// view's position (static animations and effect cells); what the game
// answers (time, options, combat, light, explored cells, area variables and
// the sounds' log lines) comes from the game's own ambient world.
class CVisibleAreaWorld : public CRecordingAmbientWorld {
 public:
  uint32_t GetGameTime() const override { return Game().GetGameTime(); }
  bool GetOption(AmbientOption option) const override { return Game().GetOption(option); }
  bool IsVeryLowPerformance() const override { return Game().IsVeryLowPerformance(); }
  bool IsPaused() const override { return Game().IsPaused(); }
  bool IsTimeStopActive() const override { return Game().IsTimeStopActive(); }
  int32_t GetTimeStopActor() const override { return Game().GetTimeStopActor(); }
  int32_t GetCombatCount(CGameArea* area) const override { return Game().GetCombatCount(area); }
  bool IsExplored(CGameArea* area, int32_t x, int32_t y) const override { return Game().IsExplored(area, x, y); }
  uint32_t GetAreaLight(CGameArea* area, const CPoint& p) const override { return Game().GetAreaLight(area, p); }
  void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) override {
    Game().SetAreaVariable(area, name, value);
  }
  CRect GetVisibleRect(CGameArea*) const override { return m_visible; }
  IAnimationViewport* GetViewport(CGameArea* area) override { return area == m_area ? m_cells.get() : nullptr; }
  void NoteSound(const AmbientPlay& play) override { Game().NoteSound(play); }
  void NoteSoundStopped(int32_t id, const std::string& resource) override { Game().NoteSoundStopped(id, resource); }
  const CGameArea* Area() const { return m_area; }
  void Follow(CGameArea* area) {
    int32_t vx = 0, vy = 0;
    area->m_pViewport->GetViewPosition(vx, vy);
    const CRect view = area->m_pDrawViewport->GetViewportRect();
    const CRect clip(0, 0, view.right - view.left, view.bottom - view.top);
    m_area = area;
    m_visible = CRect(vx, vy, vx + clip.right, vy + clip.bottom);
    m_cells = std::make_unique<CDirectAnimationViewport>(clip, CPoint{vx, vy});
    m_effects = std::make_unique<CDirectEffectViewport>(clip, CPoint{vx, vy});
    SetEffectViewport(m_effects.get());
  }

 private:
  // Without a game's world the recording answers stand.
  IAmbientWorld& Game() const {
    IAmbientWorld* game = GameAmbientWorld();
    return game != nullptr ? *game : m_standIn;
  }
  mutable CRecordingAmbientWorld m_standIn;
  CGameArea* m_area = nullptr;
  CRect m_visible;
  std::unique_ptr<CDirectAnimationViewport> m_cells;
  std::unique_ptr<CDirectEffectViewport> m_effects;
};

// A party member stands in the area: its own sight decides what is seen.
bool PartyStandsIn(const CGameArea* area) {
  const CMerGame* game = GetGame();
  if (game == nullptr) return false;
  for (int i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const CGameSprite* c = ResolveCreature(game->m_portraitOrder[i]);
    if (c != nullptr && c->m_pArea == area) return true;
  }
  return false;
}

// The visible area's drawing world: its static animations and effect
// cells at the view; null without a visible area.
CGameArea* FollowShownGameArea() {
  static CVisibleAreaWorld* world = nullptr;
  CGameArea* area = VisibleGameArea();
  if (area == nullptr) return nullptr;
  if (world == nullptr) {
    world = new CVisibleAreaWorld;  // lives as long as the process's worlds are read
    SetAmbientWorld(world);
  }
  if (area != world->Area() && !PartyStandsIn(area)) {
    // No party looks at the area: the whole of it counts as seen.
    CAreaVisionMap& vision = area->m_visionMap;
    for (int32_t i = 0; i < vision.m_nWidth * vision.m_nHeight; ++i) vision.SetCell(i, CAreaVisionMap::kExplored | 1);
  }
  world->Follow(area);
  return area;
}

int RunVisibleArea(lua_State* L) {
  static uint32_t frame = 0;
  CGameArea* area = FollowShownGameArea();
  if (area != nullptr) area->Update(frame++, true);
  lua_pushboolean(L, area != nullptr ? 1 : 0);
  return 1;
}

// A running game's areas are updated by the world screen's own update;
// this only keeps the drawing world at the visible area.
int FollowVisibleArea(lua_State* L) {
  lua_pushboolean(L, FollowShownGameArea() != nullptr ? 1 : 0);
  return 1;
}

}  // namespace

void RegisterEffectTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_EffectScene", EffectScene);
  lua_register(L, "TestHook_CreateVisualEffect", CreateVisualEffect);
  lua_register(L, "TestHook_CreateAreaBurst", CreateAreaBurst);
  lua_register(L, "TestHook_StepEffectScene", StepEffectScene);
  lua_register(L, "TestHook_ReleaseEffectScene", ReleaseEffectScene);
  lua_register(L, "TestHook_RunVisibleArea", RunVisibleArea);
  lua_register(L, "TestHook_FollowVisibleArea", FollowVisibleArea);
}

}  // namespace vortan
