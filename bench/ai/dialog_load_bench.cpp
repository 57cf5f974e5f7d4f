// A deferred load of a 2,000-state dialog against a plain copy of its bytes (the baseline of the same run).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/DialogSession.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Builds a dialog image in memory, dword by dword with the low byte first, then times a session
// loading it and a memcpy of the same bytes. The tables are only appended, so they must be written
// in the order and sizes their offsets assume. Both benchmarks report bytes processed, which makes
// their throughputs comparable.
void Put(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// States of one reply each, every reply with a kept condition and action
// text, every state without a starting condition.
std::vector<uint8_t> BigDialog(uint32_t states) {
  // The header is 8 signature bytes and eleven dwords, hence 52. For 2,000 states the replies
  // start at 32,052, the condition entry at 96,052 and the text at 96,068.
  const uint32_t stateOff = 52, transOff = stateOff + 16 * states, condOff = transOff + 32 * states;
  const uint32_t actOff = condOff + 8, textOff = actOff + 8;
  std::vector<uint8_t> b = {'D', 'L', 'G', ' ', 'V', '1', '.', '0'};
  for (uint32_t v : {states, stateOff, states, transOff, condOff, 0u, condOff, 1u, actOff, 1u, 0u}) Put(b, v);
  for (uint32_t i = 0; i < states; ++i) Put(b, i), Put(b, i), Put(b, 1), Put(b, 0xFFFFFFFF);
  for (uint32_t i = 0; i < states; ++i) {
    Put(b, 0x001 | 0x002 | 0x004), Put(b, i), Put(b, 0), Put(b, 0), Put(b, 0);
    for (int k = 0; k < 8; ++k) b.push_back(0);
    Put(b, 0);
  }
  // Each entry is an offset and a length, line feed included: 7 bytes for the condition, 5 for the
  // action.
  Put(b, textOff), Put(b, 7), Put(b, textOff + 7), Put(b, 5);
  for (char c : std::string("True()\nA1()\n")) b.push_back(uint8_t(c));
  return b;
}

struct Talker {
  Talker() {
    CObjectRegistry::Add(id, &sprite);
    sprite.m_id = id;
  }
  ~Talker() { CObjectRegistry::Remove(id); }
  CGameSprite sprite;
  int32_t id = -1;
};

void BM_DeferredLoad(benchmark::State& state) {
  const std::vector<uint8_t> image = BigDialog(2000);
  Talker talker;
  const CResRef name("BIGDLG");
  for (auto _ : state) {
    // A new session each time, so its construction and destruction are timed too.
    CDialogSession session;
    session.Load(image.data(), uint32_t(image.size()), talker.id, talker.id, &name, 1);
    benchmark::DoNotOptimize(session.m_states.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_DeferredLoad);

void BM_CopyBytes(benchmark::State& state) {
  const std::vector<uint8_t> image = BigDialog(2000);
  std::vector<uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_CopyBytes);

}  // namespace
