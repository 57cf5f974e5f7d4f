// One character's Render with four layers, against the same four cells blitted bare into the same effect surface.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "framework/resources/CResource.h"

namespace {

// The generator's character BAMs, registered as resident resources once.
bool RegisterCharacterFiles() {
  // Three states: -1 is not tried yet, 0 is tried without success, 1 is registered. Setting 0
  // before the work means that a failed generator run is remembered, and the second benchmark
  // skips at once instead of starting the script again.
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-character-bench";
  std::filesystem::create_directories(dir);
  std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " characters " + dir.string();
  if (std::system(cmd.c_str()) != 0) return false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".bam") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file name without its extension becomes the resource name, so the generator's names must
    // match those that the animation asks for.
    CResource* r = dimmFindResource(CResRef(entry.path().stem().string().c_str()), 1000, true);
    if (r) dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
  }
  done = 1;
  return true;
}

// An effect surface in memory: every cell is decoded into one 128 x 128
// block at the reference point, as the area viewport's surface takes them.
class MemorySurfaceViewport : public IAnimationViewport {
 public:
  // Locking, wall occlusion and the final blits are empty here, so the benchmark measures the
  // animation's own work and the cell decoding, not the copy to a screen.
  void LockFxSurface(const CRect&, uint32_t, const CPoint&, const CPoint&) override {}
  bool BeginFxSurface() override { return true; }
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t) override {
    // The pitch is in bytes, 4 for each of 128 pixels. The mask keeps only bits 0x01, 0x10 and
    // 0x20, so the baseline's 0x84 reaches the cell as 0.
    cell.Render(block.data(), 128 * 4, at.x, at.y, clip, flags & 0x31);
  }
  void RenderWallOcclusion(const CPoint&, int32_t, const CPoint&, const CRect&, int32_t, uint32_t) override {}
  void BltFxSurface(uint32_t, const CRect*, const CPoint*) override {}
  void BltFrameToViewport(const CRect&, const CPoint&, const CPoint&, uint32_t) override {}
  void BltFrameToViewportEx(const CRect&, const CPoint&, const CPoint&, uint32_t, const CRect&) override {}

  std::vector<uint32_t> block = std::vector<uint32_t>(128 * 128);
  // Must match the block's 128 x 128 size, as it is the bound handed to the cell for its writes.
  CRect clip{0, 0, 128, 128};
};

// Needs the BAMs registered first, and the caller owns the result. The cast is unchecked, so id
// 0x6100 has to build a character animation. Weapon, shield and helmet add three layers to the
// body, which makes the four cells that the baseline blits.
CCreatureAnimationCharacter* Equipped() {
  static const uint8_t colors[7] = {1, 0, 0, 0, 2, 3, 0};
  static const uint16_t melee[6] = {34, 33, 33, 0, 0, 0};
  auto* a = static_cast<CCreatureAnimationCharacter*>(CreateCreatureAnimation(0x6100, colors, 0));
  a->EquipWeapon(CString("S1"), colors, 0, std::span<const uint16_t, 6>(melee));
  a->EquipShield(CString("D1"), colors);
  a->EquipHelmet(CString("H1"), colors);
  return a;
}

void BM_CharacterRender(benchmark::State& state) {
  if (!RegisterCharacterFiles()) return state.SkipWithError("fixture generator failed");
  CCreatureAnimationCharacter* a = Equipped();
  MemorySurfaceViewport surface;
  CAnimationRenderArgs args;
  args.surfaceRect = CRect(0, 0, 128, 128);
  // The middle of the surface, and the same point at which the baseline draws its cells.
  args.reference = CPoint(64, 64);
  for (auto _ : state) {
    a->Render(surface, 0, args);
    benchmark::DoNotOptimize(surface.block.data());
  }
  delete a;
}
BENCHMARK(BM_CharacterRender);

// The baseline: the same four current cells, blitted straight into the surface.
void BM_FourBareCellBlits(benchmark::State& state) {
  if (!RegisterCharacterFiles()) return state.SkipWithError("fixture generator failed");
  CCreatureAnimationCharacter* a = Equipped();
  MemorySurfaceViewport surface;
  // These pointers belong to the animation and are read once. Nothing in the loop changes frame or
  // equipment, so they stay the current cells; the animation must live until the loop ends.
  CVidCell* cells[4] = {a->m_currentBodyCell, a->m_currentHelmetCell, a->m_currentShieldCell, a->m_currentWeaponCell};
  const CPoint at(64, 64);
  for (auto _ : state) {
    for (CVidCell* cell : cells) surface.RenderToFxSurface(*cell, at, 0x84, 0);
    benchmark::DoNotOptimize(surface.block.data());
  }
  delete a;
}
BENCHMARK(BM_FourBareCellBlits);

}  // namespace
