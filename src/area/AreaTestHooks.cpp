// The area's automation-only hooks: a two-creature test area whose update counts show the turn rule.
#include "area/AreaTestHooks.h"

#include <lua.hpp>

#include <memory>

#include "area/GameArea.h"
#include "area/navigation/NavigationTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// A creature that only counts its turns.
class CountingCreature : public CGameSprite {
 public:
  // The base class's Update is not called, so a turn does nothing but raise the count, and
  // m_nUpdates is the number of turns the area gave this creature.
  void Update() override { ++m_nUpdates; }
  uint32_t m_nUpdates = 0;
};

// The area is owned here. The creatures are plain pointers that Release deletes, and a null slot
// means that creature got no id.
struct TestArea {
  std::unique_ptr<CGameArea> area;
  CountingCreature* creatures[2] = {nullptr, nullptr};
  uint32_t firstFrame = 0, lastFrame = 0, frames = 0;
};

TestArea* g_testArea = nullptr;

// The creatures go before the area, since RemoveFromArea still needs it. The delete-on-remove flag
// is cleared first because the creature's id is read, and the creature deleted, after the removal.
void Release() {
  if (g_testArea == nullptr) return;
  for (CountingCreature*& c : g_testArea->creatures) {
    if (c == nullptr) continue;
    c->m_bDeleteOnRemove = 0;
    c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
    c = nullptr;
  }
  g_testArea->area.reset();
  delete g_testArea;
  g_testArea = nullptr;
}

int BuildTestArea(lua_State* L) {
  const auto w = static_cast<int32_t>(luaL_optinteger(L, 1, 640));
  const auto h = static_cast<int32_t>(luaL_optinteger(L, 2, 480));
  Release();
  g_testArea = new TestArea;
  g_testArea->area = std::make_unique<CGameArea>(0);
  CGameArea& area = *g_testArea->area;
  area.m_resRef = "TESTAREA";
  area.SetAreaSize(w, h);
  area.CreateOverlayRenderers();
  area.m_bAreaLoaded = 1;
  const uint32_t masks[2] = {1, 3};
  for (int i = 0; i < 2; ++i) {
    auto* c = new CountingCreature;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    // An id still at -1 means the registry took no entry. The slot then stays null, which Release
    // and the log both check for.
    if (id == -1) {
      delete c;
      continue;
    }
    c->m_id = id;
    c->m_updateMask = masks[i];
    // The creatures stand at one and two thirds of the width, halfway down. With 640 x 480, 640 /
    // 3 is 213, so they stand at (213, 240) and (426, 240).
    c->AddToArea(&area, {w / 3 * (i + 1), h / 2}, 0, 0);
    g_testArea->creatures[i] = c;
  }
  area.SortObjectsByY();
  vortan::LogInfo("Test area: %dx%d, creatures %d (mask 1) and %d (mask 3)", w, h,
                  g_testArea->creatures[0] ? g_testArea->creatures[0]->m_id : -1,
                  g_testArea->creatures[1] ? g_testArea->creatures[1]->m_id : -1);
  return 0;
}

int UpdateTestArea(lua_State*) {
  if (g_testArea == nullptr) return 0;
  const uint32_t frame = vortan::ApplicationFrameCounter();
  // The frame range is inclusive, while frames counts calls. The two differ when a script skips
  // program frames or updates twice within one.
  if (g_testArea->frames == 0) g_testArea->firstFrame = frame;
  g_testArea->lastFrame = frame;
  ++g_testArea->frames;
  g_testArea->area->Update();
  return 0;
}

int LogTestArea(lua_State*) {
  if (g_testArea == nullptr) return 0;
  for (int i = 0; i < 2; ++i) {
    const CountingCreature* c = g_testArea->creatures[i];
    if (c == nullptr) continue;
    vortan::LogInfo("Test area updates: %u frames (%u..%u), creature %d mask %u: %u", g_testArea->frames,
                    g_testArea->firstFrame, g_testArea->lastFrame, c->m_id, c->m_updateMask, c->m_nUpdates);
  }
  return 0;
}

int ReleaseTestArea(lua_State*) {
  Release();
  return 0;
}

}  // namespace

namespace vortan {

void RegisterAreaTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_BuildTestArea", BuildTestArea);
  lua_register(L, "TestHook_UpdateTestArea", UpdateTestArea);
  lua_register(L, "TestHook_LogTestArea", LogTestArea);
  lua_register(L, "TestHook_ReleaseTestArea", ReleaseTestArea);
  RegisterNavigationTestHooks(L);
}

}  // namespace vortan
