// One world frame of the demo's start area (100 creatures walking by path search, selected, 20 visual effects, rain): the area's update and draw, against the bare draw of the same tiles and cells; and the frame with crowds of 25 to 1,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../DemoInstall.h"
#include "animation/AnimationViewport.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "area/effects/DirectEffectViewport.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/ViewportSeams.h"
#include "area/viewport/WeatherTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/app/Startup.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/ResourceManager.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Video.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWalkers = 100;
constexpr int kEffects = 20;
constexpr int32_t kViewW = 1024, kViewH = 768;
constexpr uint16_t kWalkingMonster = 0x7F61;
constexpr uint16_t kRainAtFullLevel = 0x0D;

// The demo installation written by the fixture generator and mounted as the
// program mounts it, a new game placed on its start area, the area laid out
// for a 1024 x 768 view over the draw recorder (no window: the draw calls
// are recorded and dropped each frame), every vision cell seen.
struct WorldFrame {
  fs::path dir;
  vortan::DrawRecordingBackend dev;
  CVideo video;
  std::unique_ptr<CMerGame> game;
  CGameArea* area = nullptr;
  CMeridian* view = nullptr;
  std::vector<CGameSprite*> creatures;
  std::vector<int32_t> ids;
  std::vector<CPoint> ends[2];  // the two ends of each creature's walk
  std::vector<int32_t> effects;
  std::unique_ptr<CDirectEffectViewport> fx;
  // The program's message queue: the creatures' paths arrive through it.
  CNetMessageQueue messages;
  uint32_t frame = 0;
  std::string error;

  WorldFrame() {
    const bool mounted = vortan::bench::MountDemoInstallation(dir, "world-frame", VORTAN_BENCH_GEN);
    static fs::path made;  // removed when the process ends
    made = dir;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    if (!mounted) {
      error = "the fixture generator failed";
      return;
    }
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    // The areas get their real viewports, as at the program's start.
    vortan::InstallAreaViewports();
    game = std::make_unique<CMerGame>();
    game->NewGame(0, 0);
    game->PlacePartyAtStart(0);
    area = game->GetVisibleArea();
    view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
    auto* wed = area != nullptr ? dynamic_cast<CWedResource*>(dimmFindResource(area->m_resRef, 1001, false)) : nullptr;
    if (view == nullptr || wed == nullptr) {
      error = "no start area with a viewport and tile layout";
      return;
    }
    // As the world screen lays out the visible area.
    if (view->m_pTileCache == nullptr) view->SetTileCache(&GameTileCache());
    view->LoadTileSet(wed, 0, CMeridian::kDay);
    area->SetWed(wed);
    CMeridian::SetScreenSize(kViewW, kViewH, kViewH);
    view->InitViewport(CRect(0, 0, kViewW, kViewH));
    view->SetViewPosition(0, 0, true);
    area->m_pVideo = &video;
    area->m_pMessageQueue = &messages;
    area->m_visionMap.ExploreAll();
    for (int32_t i = 0; i < area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight; ++i)
      area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    game->m_worldTimer.StartTime();

    // The effects: the demo's looping glow, drawn into the frame as the
    // world screen's visible area draws them.
    const int32_t w = area->m_nAreaWidth, h = area->m_nAreaHeight;
    fx = std::make_unique<CDirectEffectViewport>(CRect(0, 0, kViewW, kViewH), CPoint{0, 0});
    SetEffectViewport(fx.get());
    for (int i = 0; i < kEffects; ++i) {
      const CPoint at{40 + (i % 5) * (w - 80) / 5, 40 + (i / 5) * (h - 80) / 4};
      const int32_t id = CVEFComposite::Create("VNGLOW", area, at, -1, CPoint{-1, -1}, 0, 0, 0);
      if (id != -1) effects.push_back(id);
    }
    if (effects.size() != size_t(kEffects)) {
      error = "fewer effects than asked for";
      return;
    }
    vortan::ShownAreaWeather& weather = vortan::TheShownAreaWeather();
    weather.weather.ReceiveState(&weather.facts, &weather.display, weather.now, kRainAtFullLevel);
  }

  // The creatures: the demo's creature file, as the walking monster, seen
  // and selected, spread evenly over the open ground, each walking to the
  // cell as far along the open ground the other way and back. The more of
  // them, the closer they stand: at a thousand their personal spaces
  // overlap and every walk bumps its way through the others. A population
  // of the size asked for is kept.
  void Populate(int count) {
    if (!error.empty() || int(creatures.size()) == count) return;
    for (size_t i = 0; i < creatures.size(); ++i) {
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(ids[i], o) != CObjectRegistry::kFound || o != creatures[i]) continue;
      CGameSprite* c = creatures[i];
      // A creature made to leave for good goes with its removal.
      const bool leavesWithRemoval = c->m_bDeleteOnRemove != 0;
      c->RemoveFromArea();
      if (leavesWithRemoval) continue;
      CObjectRegistry::Remove(ids[i]);
      delete c;
    }
    ids.clear();
    creatures.clear();
    ends[0].clear();
    ends[1].clear();
    messages.DispatchIncoming();
    CResource* cre = dimmFindResource(CResRef("VNCRE1"), 1009, false);
    const uint8_t* image = cre != nullptr ? cre->GetData() : nullptr;
    if (image == nullptr) {
      error = "no creature file VNCRE1";
      return;
    }
    const uint32_t size = cre->m_size;
    std::vector<CPoint> open;  // the centres of the cells a creature may stand on
    for (int i = 0; i < count; ++i) {
      auto* c = new CGameSprite(image, size, 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, false);
      if (c->m_id == -1) {
        delete c;
        continue;
      }
      if (open.empty()) open = OpenCells(*c);
      if (open.size() < size_t(count)) {
        delete c;
        error = "too little open ground";
        return;
      }
      const size_t k = size_t(i) * open.size() / size_t(count);
      const CPoint at = open[k];
      c->AddToArea(area, at, 0, 0);
      c->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, kWalkingMonster);
      c->ReplaceAnimation();
      c->m_bVisible = 1;
      c->m_revealCountdown = 8;
      c->m_bSelected = 1;
      c->m_selectionMarker.SetVisible(0);
      creatures.push_back(c);
      ids.push_back(c->m_id);
      ends[0].push_back(at);
      ends[1].push_back(open[open.size() - 1 - k]);
    }
    if (creatures.size() != size_t(count)) error = "fewer creatures than asked for";
  }

  // The centres of the open cells with room for a creature's personal
  // space around them.
  std::vector<CPoint> OpenCells(const CGameSprite& c) {
    const CAreaSearchMap& map = area->m_searchMap;
    auto passable = [&](int32_t cx, int32_t cy) {
      uint16_t terrain = 0;
      return map.GetCellCost(cx, cy, c.GetTerrainTable(), terrain, true) != 0xFF;
    };
    constexpr int32_t kRoom = 3;
    std::vector<CPoint> open;
    for (int32_t cy = kRoom; cy + kRoom < map.m_nHeight; ++cy)
      for (int32_t cx = kRoom; cx + kRoom < map.m_nWidth; ++cx) {
        bool room = true;
        for (int32_t dy = -kRoom; room && dy <= kRoom; ++dy)
          for (int32_t dx = -kRoom; room && dx <= kRoom; ++dx) room = passable(cx + dx, cy + dy);
        if (room) open.push_back(CPoint{cx * 16 + 8, cy * 12 + 6});
      }
    return open;
  }

  void EndFrame() {
    vortan::drawapi::SwapBuffers();
    dev.Clear();
  }

  // What the program does in one frame for the visible area: the messages
  // queued the frame before (the paths found), the orders (a creature
  // standing still walks to the farther end of its walk), the path
  // searches, the weather's step, the area's update and its draw pass with
  // the weather over it.
  void RunFrame() {
    messages.DispatchIncoming();
    auto far = [](const CPoint& a, const CPoint& b) {
      return int64_t(a.x - b.x) * (a.x - b.x) + int64_t(a.y - b.y) * (a.y - b.y);
    };
    for (size_t i = 0; i < creatures.size(); ++i) {
      CGameSprite* c = creatures[i];
      c->m_revealCountdown = 8;
      if (c->m_pPath == nullptr && c->m_pSearchRequest == nullptr)
        c->RequestPathTo(far(c->m_pos, ends[0][i]) > far(c->m_pos, ends[1][i]) ? ends[0][i] : ends[1][i], false);
      c->UpdateMarkers();
    }
    PathSearchPump();
    game->m_worldTimer.UpdateTime(false);
    vortan::StepShownAreaWeather(*view);
    area->Update(frame++, true);
    area->Render(&video);
    EndFrame();
  }

  // The floor: the same view's tiles, each creature's current animation
  // frame and each effect cell drawn with nothing around them.
  void BareDraw() {
    view->Render(&video);
    IAnimationViewport& cells = view->AnimationViewport();
    for (CGameSprite* c : creatures) {
      if (c->m_pAnimation == nullptr) continue;
      CAnimationRenderArgs args;
      c->m_pAnimation->GetFrameRect(args.surfaceRect, args.reference, 0);
      args.position = c->m_pos;
      c->m_pAnimation->Render(cells, 0, args);
    }
    for (int32_t id : effects) {
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) continue;
      for (int32_t cellId : static_cast<CVEFComposite*>(o)->m_children) {
        CAreaObject* cell = nullptr;
        if (CObjectRegistry::Lookup(cellId, cell) == CObjectRegistry::kFound) cell->Render(area, nullptr);
      }
    }
    EndFrame();
  }
};

WorldFrame& TheFrame() {
  static WorldFrame* f = new WorldFrame();  // the process's context: kept to the end
  return *f;
}

// Runs frames of the population there, after 30 untimed ones (the
// searches under way, the rain at its level), and reports what the frames
// held: creatures under way and moved, live effect cells, the rain's level.
// A run in which no creature moved measured no walking: it fails.
void RunFrames(benchmark::State& state, WorldFrame& f) {
  for (int i = 0; i < 30; ++i) f.RunFrame();
  std::vector<CPoint> before;
  for (CGameSprite* c : f.creatures) before.push_back(c->m_pos);
  for (auto _ : state) f.RunFrame();
  int walking = 0, moved = 0, cells = 0;
  for (size_t i = 0; i < f.creatures.size(); ++i) {
    walking += f.creatures[i]->m_pPath != nullptr || f.creatures[i]->m_pSearchRequest != nullptr;
    moved += f.creatures[i]->m_pos != before[i];
  }
  for (int32_t id : f.effects) {
    CAreaObject* o = nullptr;
    if (CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound)
      cells += int(static_cast<CVEFComposite*>(o)->m_children.size());
  }
  state.counters["creatures"] = double(f.creatures.size());
  state.counters["walking"] = walking;
  state.counters["moved"] = moved;
  state.counters["effect_cells"] = cells;
  state.counters["rain_level"] = f.view->m_nRainLevel;
  if (moved == 0) state.SkipWithError("no creature moved");
}

void BM_WorldFrame(benchmark::State& state) {
  WorldFrame& f = TheFrame();
  f.Populate(kWalkers);
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  RunFrames(state, f);
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

// The same frame with 25 to 1,000 creatures on the same open ground, the
// larger numbers a crowd walking through itself: its cost grows with the
// creatures, and only linearly while the bumps stay bounded.
void BM_CrowdFrame(benchmark::State& state) {
  WorldFrame& f = TheFrame();
  f.Populate(int(state.range(0)));
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  RunFrames(state, f);
}
BENCHMARK(BM_CrowdFrame)->Arg(25)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BareTilesAndCells(benchmark::State& state) {
  WorldFrame& f = TheFrame();
  f.Populate(kWalkers);
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (auto _ : state) f.BareDraw();
}
BENCHMARK(BM_BareTilesAndCells)->Unit(benchmark::kMicrosecond);

}  // namespace
