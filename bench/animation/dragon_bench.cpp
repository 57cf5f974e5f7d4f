// Drawing the nine-quadrant dragon, against its nine cells blitted bare into the same effect surface.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/other/CreatureAnimationMonsterMulti.h"
#include "framework/resources/CResource.h"

namespace {

// The generator's multi-part BAMs and palette bitmaps, registered as
// resident resources once.
bool RegisterMultiPartFiles() {
  // Remembers the outcome for both benchmarks: -1 before the first call, 0 after a failed attempt,
  // 1 once the files are in. A failure is not retried.
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-dragon-bench";
  std::filesystem::create_directories(dir);
  std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " multiparts " + dir.string();
  if (std::system(cmd.c_str()) != 0) return false;
  static std::vector<std::vector<uint8_t>> kept;  // the resources point into these
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    // The resource type follows the extension, 1000 for a BAM and 1 for a bitmap. 0 marks any
    // other file, which is passed over.
    const int32_t type = ext == ".bam" ? 1000 : ext == ".bmp" ? 1 : 0;
    if (!type) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Each file gets its own buffer. When the outer vector grows it moves the inner ones, and
    // their heap blocks keep their addresses, so pointers attached for earlier files stay valid.
    // Changing an inner vector after it is attached would break that.
    kept.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CResource* r = dimmFindResource(CResRef(entry.path().stem().string().c_str()), type, true);
    if (r) dimmAttachData(r, kept.back().data(), uint32_t(kept.back().size()), false, true);
  }
  done = 1;
  return true;
}

// An effect surface in memory, as in the character benchmark.
class MemorySurfaceViewport : public IAnimationViewport {
 public:
  void LockFxSurface(const CRect&, uint32_t, const CPoint&, const CPoint&) override {}
  bool BeginFxSurface() override { return true; }
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t) override {
    // Every cell is shifted by 40 pixels both ways, so one asked for at (10, 20) is drawn at (50,
    // 60). The shift sits here so that the full render and the bare blits share it.
    cell.Render(block.data(), 128 * 4, at.x + 40, at.y + 40, clip, flags & 0x31);
  }
  void RenderWallOcclusion(const CPoint&, int32_t, const CPoint&, const CRect&, int32_t, uint32_t) override {}
  void BltFxSurface(uint32_t, const CRect*, const CPoint*) override {}
  void BltFrameToViewport(const CRect&, const CPoint&, const CPoint&, uint32_t) override {}
  void BltFrameToViewportEx(const CRect&, const CPoint&, const CPoint&, uint32_t, const CRect&) override {}

  std::vector<uint32_t> block = std::vector<uint32_t>(128 * 128);
  CRect clip{0, 0, 128, 128};
};

void BM_DragonRender(benchmark::State& state) {
  if (!RegisterMultiPartFiles()) return state.SkipWithError("fixture generator failed");
  // The files must be registered before this, since the animation looks up its cells by resource
  // name.
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x1203, nullptr, 0));
  MemorySurfaceViewport surface;
  CAnimationRenderArgs args;
  args.position = CPoint(64, 64);
  for (auto _ : state) {
    a->Render(surface, 0, args);
    benchmark::DoNotOptimize(surface.block.data());
  }
}
BENCHMARK(BM_DragonRender);

// The baseline: the dragon's nine current cells, blitted straight into the surface.
void BM_NineBareCellBlits(benchmark::State& state) {
  if (!RegisterMultiPartFiles()) return state.SkipWithError("fixture generator failed");
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x1203, nullptr, 0));
  // An unchecked cast: id 0x1203 must build the multi-part class, because only that type offers
  // Current for a single quadrant. The reference is valid as long as the pointer above holds the
  // animation.
  auto& dragon = static_cast<CCreatureAnimationMonsterMulti&>(*a);
  MemorySurfaceViewport surface;
  for (auto _ : state) {
    for (int q = 0; q < 9; ++q) {
      int32_t cx = 0, cy = 0;
      // Each cell is placed at its own centre point. The query is inside the timed loop, so the
      // baseline pays for nine of them in each pass.
      dragon.Current(q).GetFrameCenterPoint(cx, cy);
      // Of 0x84 nothing survives the surface's 0x31 mask, so the cells are drawn with flags 0.
      surface.RenderToFxSurface(dragon.Current(q), CPoint(cx, cy), 0x84, 0);
    }
    benchmark::DoNotOptimize(surface.block.data());
  }
}
BENCHMARK(BM_NineBareCellBlits);

}  // namespace
