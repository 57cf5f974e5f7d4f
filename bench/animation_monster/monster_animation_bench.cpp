// 500 monsters stepping (sequence, direction and frame changes) against 500 bare CVidCell::FrameAdvance calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "framework/resources/CResource.h"
#include "render/image/CVidCell.h"

namespace {

// Measures what stepping a crowd of monsters costs beyond advancing one cell each. A tiny BAM is
// built in memory and registered under two names, so no game files are needed. Both benchmarks
// register it before they create anything that uses it, and both count 500 items a pass, which
// makes their item rates comparable.
constexpr int kMonsters = 500;

// A BAM V1 of 72 cycles (8 groups of 9 directions) of 3 frames, all one
// uncompressed 4 x 4 frame.
std::vector<uint8_t> MonsterBam() {
  const uint16_t frames = 1, cycles = 72, lookupCount = 3 * 72;
  // The sections follow one another: frame entry at 24, cycles at 36, palette at 324, lookup table
  // at 1348, pixels at 1780, 1796 bytes in all. A change to the counts moves everything behind
  // them.
  const uint32_t framesOff = 24, paletteOff = framesOff + 12 * frames + 4 * cycles, lookupOff = paletteOff + 1024;
  const uint32_t dataOff = lookupOff + 2 * lookupCount;
  std::vector<uint8_t> b(dataOff + 16, 0);
  auto put16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  std::memcpy(b.data(), "BAM V1  ", 8);
  put16(8, frames);
  b[10] = uint8_t(cycles);
  put32(12, framesOff);
  put32(16, paletteOff);
  put32(20, lookupOff);
  put16(framesOff, 4), put16(framesOff + 2, 4), put16(framesOff + 4, 2), put16(framesOff + 6, 2);
  // The top bit marks the pixels as uncompressed, so offset 1780 is stored as 0x800006F4.
  put32(framesOff + 8, dataOff | 0x80000000u);
  // Cycle c owns three lookup entries from 3 * c; the last, 71, uses 213 to 215, the end of the
  // table.
  for (uint16_t c = 0; c < cycles; ++c) put16(framesOff + 12 + 4 * c, 3), put16(framesOff + 14 + 4 * c, uint16_t(3 * c));
  for (uint32_t i = 0; i < 1024; ++i) b[paletteOff + i] = uint8_t(i);
  for (uint16_t i = 0; i < lookupCount; ++i) put16(lookupOff + 2 * i, 0);
  std::memset(b.data() + dataOff, 5, 16);
  return b;
}

void RegisterBams() {
  static bool done = false;
  if (done) return;
  done = true;
  static std::vector<uint8_t>* bam = new std::vector<uint8_t>(MonsterBam());
  // 0x7F3D: one G1 and one G2 file, no split BAMs.
  for (const char* name : {"MZYQG1", "MZYQG2"}) {
    CResource* r = dimmFindResource(CResRef(name), 1000, true);
    dimmAttachData(r, bam->data(), uint32_t(bam->size()), false, true);
  }
}

void BM_MonstersStepping(benchmark::State& state) {
  RegisterBams();
  std::vector<std::unique_ptr<CCreatureAnimation>> monsters;
  for (int i = 0; i < kMonsters; ++i)
    monsters.emplace_back(CreateCreatureAnimation(0x7F3D, nullptr, uint16_t(i & 15)));
  static constexpr int16_t kSequences[] = {7, 10, 11, 12, 13, 4, 6, 8};
  uint32_t tick = 0;
  for (auto _ : state) {
    ++tick;
    // Adding the index to the tick staggers the work, so about 62 monsters change sequence in each
    // pass instead of all at once. Monster 0 at tick 8 takes entry 1, sequence 10, and at tick 16
    // entry 2. A sequence change always comes with a turn, as multiples of 8 are multiples of 4.
    for (int i = 0; i < kMonsters; ++i) {
      CCreatureAnimation& m = *monsters[size_t(i)];
      // Every eighth tick a sequence change, every fourth a turn, a frame step always.
      if ((tick + uint32_t(i)) % 8 == 0) m.SetSequence(kSequences[(tick / 8 + uint32_t(i)) % 8]);
      if ((tick + uint32_t(i)) % 4 == 0) m.SetDirection(int16_t((tick + uint32_t(i)) & 15));
      m.IncrementFrame();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMonsters);
}
BENCHMARK(BM_MonstersStepping);

void BM_BareFrameAdvance(benchmark::State& state) {
  RegisterBams();
  std::vector<CVidCell> cells(kMonsters);
  for (CVidCell& c : cells) c.SetResRef(CResRef("MZYQG1"));
  for (auto _ : state) {
    // Sequence and direction stay untouched here, so this is the bare frame step alone.
    for (CVidCell& c : cells) c.FrameAdvance();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMonsters);
}
BENCHMARK(BM_BareFrameAdvance);

}  // namespace
