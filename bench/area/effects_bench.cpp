// 200 live VVC cells updated by their composites and drawn into a memory surface, against 200 bare frame advances and blits of the same animation; an effect of ten components that start itself again every tick, over 10^3 to 10^5 ticks.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "framework/resources/CResource.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/Particle.h"

namespace {

constexpr int kCells = 200;

// Runs the generator at most once per process and remembers the outcome in `done`: -1 is not tried
// yet, 0 failed, 1 ready. The 0 is stored before the work begins, so an early return leaves it in
// place and later calls report failure without starting the generator again.
bool RegisterVfxFiles() {
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-vfx-bench";
  std::filesystem::create_directories(dir);
  std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " vfx-records " + dir.string();
  if (std::system(cmd.c_str()) != 0) return false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    // The extension decides the resource type, and files with other extensions are skipped. The
    // resource takes the file's name without its extension, so the benchmarks can ask for an
    // effect by that bare name.
    const int32_t type = ext == ".bam" ? 1000 : ext == ".vvc" ? 1019 : ext == ".vef" ? 1020 : 0;
    if (type == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CResource* r = dimmFindResource(CResRef(entry.path().stem().string().c_str()), type, true);
    if (r) dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
  }
  done = 1;
  return true;
}

// Every cell decoded into one 128 x 128 block, as the effect surface takes them.
class MemorySurface : public IEffectViewport {
 public:
  void LockFxSurface(const CRect&, uint32_t, const CPoint&, const CPoint&) override {}
  bool BeginFxSurface(const CRect&, uint32_t) override { return true; }
  bool RenderEffectFrame(const CRect&, uint32_t, const CPoint&, const CPoint&, const CPoint&, uint32_t,
                         uint32_t) override {
    return true;
  }
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t) override {
    // The block holds 32-bit pixels, so a row is 128 * 4 = 512 bytes. The shift by 32 puts a cell
    // asked for at (0, 0) at (32, 32), the place where the bare cells are drawn. Of the flags only
    // the bits in 0x31 are passed on.
    cell.Render(block.data(), 128 * 4, at.x + 32, at.y + 32, clip, flags & 0x31);
  }
  void BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override {
    RenderToFxSurface(cell, at, flags, option);
  }
  void RenderWallOcclusion(const CRect&, const CPoint&, uint32_t) override {}
  void BltFxSurface(uint32_t) override {}
  void BltFrameToViewport(const CRect&, const CPoint&, const CPoint&, uint32_t) override {}
  void DrawParticle(const CParticle&, const CPoint&, int32_t, int32_t) override {}
  std::vector<uint32_t> block = std::vector<uint32_t>(128 * 128);
  // The clip spans exactly the block above, so the two sizes must change together or drawing could
  // run past the buffer.
  CRect clip{0, 0, 128, 128};
};

// Builds an area without reading any file. Each cell gets the same vision value and the same
// terrain value, so the map treats all effect positions alike. The registry is reset first, which
// means objects registered earlier must no longer be needed.
std::unique_ptr<CGameArea> MakeArea() {
  CObjectRegistry::ResetStatics();
  auto area = std::make_unique<CGameArea>(0);
  area->SetAreaSize(1280, 960);
  for (int32_t i = 0; i < area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight; ++i)
    area->m_visionMap.SetCell(i, 0x8001);
  for (int32_t cy = 0; cy < area->m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < area->m_searchMap.m_nWidth; ++cx) area->m_searchMap.SetTerrainValue(cx, cy, 1);
  area->m_bAreaLoaded = 1;
  return area;
}

void BM_VvcCells(benchmark::State& state) {
  if (!RegisterVfxFiles()) {
    state.SkipWithError("fixture generator failed");
    return;
  }
  auto area = MakeArea();
  MemorySurface surface;
  // The viewport is set globally but points to a local surface, so it has to be cleared before
  // this function returns.
  SetEffectViewport(&surface);
  std::vector<CVEFComposite*> composites;
  std::vector<CVEFVidCell*> cells;
  for (int i = 0; i < kCells; ++i) {
    // Twenty columns and ten rows: the last cell, i = 199, stands at (40 + 19 * 60, 40 + 9 * 80) =
    // (1180, 760), still inside the 1280 x 960 area.
    const int32_t id = CVEFComposite::Create("MIRROR", area.get(), CPoint{40 + (i % 20) * 60, 40 + (i / 20) * 80},
                                             -1, CPoint{-1, -1}, 0, 0, 0);
    CAreaObject* o = nullptr;
    CObjectRegistry::Lookup(id, o);
    auto* c = static_cast<CVEFComposite*>(o);
    CAreaObject* co = nullptr;
    // Taking front() requires that the composite already has its first cell when Create returns.
    // The pointers are collected here so that the timed loop does no registry lookups.
    CObjectRegistry::Lookup(c->m_children.front(), co);
    composites.push_back(c);
    cells.push_back(static_cast<CVEFVidCell*>(co));
  }
  for (auto _ : state) {
    // Only the composites are updated directly; the cells get their updates through them. Drawing
    // follows as a second pass over all cells.
    for (CVEFComposite* c : composites) c->Update();
    for (CVEFVidCell* cell : cells) cell->Render(area.get(), nullptr);
    benchmark::DoNotOptimize(surface.block.data());
  }
  SetEffectViewport(nullptr);
  area.reset();
  CObjectRegistry::ResetStatics();
}
BENCHMARK(BM_VvcCells);

void BM_BareCells(benchmark::State& state) {
  if (!RegisterVfxFiles()) {
    state.SkipWithError("fixture generator failed");
    return;
  }
  MemorySurface surface;
  std::vector<std::unique_ptr<CVidCell>> cells;
  for (int i = 0; i < kCells; ++i) cells.push_back(std::make_unique<CVidCell>(CResRef("STAT3")));
  for (auto _ : state) {
    for (auto& cell : cells) {
      // The rewind is followed by an advance in the same turn, so each cell makes exactly one
      // advance per pass, whichever frame it was on.
      if (cell->IsLastFrame()) cell->FrameSet(0);
      cell->FrameAdvance();
      cell->Render(surface.block.data(), 128 * 4, 32, 32, surface.clip, 0x1);
    }
    benchmark::DoNotOptimize(surface.block.data());
  }
}
BENCHMARK(BM_BareCells);

// The area's own update drives the effect and every composite nested in
// it; the nesting stays within its bound, so the time per tick must stay
// flat however long the effect runs. The effect's one refusal line is kept
// out of the output.
void BM_SelfNestingEffect(benchmark::State& state) {
  if (!RegisterVfxFiles()) {
    state.SkipWithError("fixture generator failed");
    return;
  }
  const int64_t ticks = state.range(0);
  SDL_LogOutputFunction previous = nullptr;
  void* previousData = nullptr;
  // SDL's log output is global to the process, so the old function and its data are kept and put
  // back after the loop.
  SDL_LogGetOutputFunction(&previous, &previousData);
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  for (auto _ : state) {
    // A fresh area for each iteration lets the nesting start from nothing. Building it is timed
    // too, but weighs a hundred times less per tick at 100,000 ticks than at 1,000.
    auto area = MakeArea();
    if (CVEFComposite::Create("SELFTEN", area.get(), CPoint{300, 300}, -1, CPoint{-1, -1}, 0, 0, 0) == -1) {
      state.SkipWithError("no SELFTEN effect");
      // Leaving by break rather than return lets the log output be restored below.
      break;
    }
    for (int64_t t = 0; t < ticks; ++t) area->Update(uint32_t(t), true);
    area.reset();
    CObjectRegistry::ResetStatics();
  }
  SDL_LogSetOutputFunction(previous, previousData);
  // Items are ticks, so the reported rate can be compared directly between the three run lengths.
  state.SetItemsProcessed(int64_t(state.iterations()) * ticks);
}
BENCHMARK(BM_SelfNestingEffect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
