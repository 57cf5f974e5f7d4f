// Building creatures from one image, against copying the image and reading its header.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"

namespace {

// Makes one synthetic creature image, then times building 1000 creatures from it against copying
// the image 1000 times and reading the header bytes out of each copy. The image is written before
// the timed loop, so the cost of making it stays out of both results. In the first benchmark each
// creature is also destroyed within its pass, so construction, Unmarshal and destruction are all
// counted.
std::vector<uint8_t> SampleImage() {
  CCreatureFile file;
  file.ResetSlots();
  for (int i = 0; i < 12; ++i) {
    CCreatureFileKnownSpell k;
    std::memcpy(k.m_spell, "SPWI1000", 8);
    // The last two characters become the index, so i = 11 gives SPWI1011.
    k.m_spell[7] = uint8_t('0' + i % 10);
    k.m_spell[6] = uint8_t('0' + i / 10);
    k.m_level = uint16_t(i % 3), k.m_type = 1;
    file.m_knownSpells.push_back(k);
  }
  for (int w = 0; w < 12; ++w) {
    CCreatureFileItem it;
    std::memcpy(it.m_item, "ITEM00", 6);
    it.m_item[5] = uint8_t('0' + w % 10);
    // Stores the index the item is about to get, so it must run before the push_back. For w = 11,
    // slot 33 holds 11.
    file.m_slots.m_words[w * 3] = uint16_t(file.m_items.size());
    file.m_items.push_back(it);
  }
  file.m_effects.assign(10 * CCreatureFile::kEffectImageSize, 7);
  return vortan::WriteCreatureFile(file);
}

void BM_BuildCreatures(benchmark::State& state) {
  std::vector<uint8_t> image = SampleImage();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      auto c = std::make_unique<CGameSprite>();
      c->Unmarshal(image.data(), uint32_t(image.size()), 0);
      benchmark::DoNotOptimize(c->m_equipment[0].get());
    }
  }
}
BENCHMARK(BM_BuildCreatures)->Unit(benchmark::kMillisecond);

void BM_CopyImagesAndReadHeaders(benchmark::State& state) {
  std::vector<uint8_t> image = SampleImage();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // Allocated anew each pass, so the baseline pays for memory as well as for the bytes.
      std::vector<uint8_t> copy(image.size());
      std::memcpy(copy.data(), image.data(), image.size());
      vortan::ByteReader r(copy.data(), copy.size());
      CCreatureFileHeader h;
      r.skip(8);
      r.bytes(h.m_bytes, sizeof h.m_bytes);
      benchmark::DoNotOptimize(h.m_bytes[0]);
    }
  }
}
BENCHMARK(BM_CopyImagesAndReadHeaders)->Unit(benchmark::kMillisecond);

}  // namespace
