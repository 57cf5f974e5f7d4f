// A world-screen frame over the demo's start area, laid out by its own set-up, against the area's own draw pass alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../DemoInstall.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "screens/ScreenWorld.h"

namespace {

namespace fs = std::filesystem;

CVideo* g_video = nullptr;

// The demo installation from the fixture generator, a new game on its start
// area (the set-up lays the area's viewport out), the world screen as the
// game's screen, drawing into the draw recorder (no window).
struct Frame {
  fs::path dir;
  vortan::DrawRecordingBackend dev;
  CVideo video;
  std::unique_ptr<CMerGame> game;
  CScreenWorld world;
  CGameArea* area = nullptr;
  std::string error;

  Frame() {
    if (!vortan::bench::MountDemoInstallation(dir, "world-screen", VORTAN_BENCH_GEN)) {
      error = "the fixture generator failed";
      return;
    }
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    g_video = &video;
    vortan::SetProcessVideoSource([] { return g_video; });
    vortan::InstallAreaViewports();
    game = std::make_unique<CMerGame>();
    vortan::GameServices s;
    s.world = &world;
    s.game = game.get();
    vortan::SetGameServicesForTest(&s);
    game->NewGame(0, 0);
    game->PlacePartyAtStart(0);
    area = game->GetVisibleArea();
    const CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
    if (view == nullptr || view->m_bDrawReady == 0) error = "the start area's viewport was not laid out";
  }
  ~Frame() {
    vortan::SetGameServicesForTest(nullptr);
    game.reset();
    vortan::SetProcessVideoSource(nullptr);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void EndFrame() {
    vortan::drawapi::SwapBuffers();
    dev.Clear();
  }
};

Frame& TheFrame() {
  static Frame* f = new Frame;
  return *f;
}

void BM_WorldScreenFrame(benchmark::State& state) {
  Frame& f = TheFrame();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  for (auto _ : state) {
    f.world.Draw();
    f.EndFrame();
  }
}
BENCHMARK(BM_WorldScreenFrame);

// The baseline: the same area's draw pass, nothing of the world screen's.
void BM_AreaRenderAlone(benchmark::State& state) {
  Frame& f = TheFrame();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  for (auto _ : state) {
    f.area->m_pVideo = &f.video;
    f.area->Render(&f.video);
    f.EndFrame();
  }
}
BENCHMARK(BM_AreaRenderAlone);

}  // namespace
