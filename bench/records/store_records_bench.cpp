// Loading and writing back a store of 1,000 sale entries, against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/resources/CResource.h"
#include "rules/tables/CStoreData.h"

namespace {

// Builds one store image in memory, attaches it to a resource name and times constructing a store
// from it, writing it back, and both together. Attaching has to come before a store is
// constructed, since the store is given only the name. All the benchmarks, the memcpy baseline
// included, report bytes by the image's size, so their throughputs compare directly.
constexpr uint32_t kEntries = 1000;

// The store image, laid out here with the plain writer: header, 1,000 sale
// entries, a few bought types, drinks and cures.
const std::vector<uint8_t>& StoreImage() {
  // Built on the first call and kept for the whole run, because Attach hands out a pointer into
  // this vector.
  static std::vector<uint8_t> image = [] {
    const uint32_t types = 8, drinks = 4, cures = 4;
    // The header takes 8 signature bytes and 37 words, 8 + 148 = 156. The sections follow without
    // gaps: types at 156 + 28000 = 28156, drinks at 28188, cures at 28268, and the end at 28316.
    // The writes below must keep this order and these entry sizes.
    const uint32_t sales = 156, typesAt = sales + 28 * kEntries, drinksAt = typesAt + 4 * types,
                   curesAt = drinksAt + 20 * drinks;
    vortan::ByteWriter w;
    w.bytes("STORV1.0", 8);
    uint32_t header[37] = {};
    // Takes offsets counted from the start of the image and drops the signature's 8 bytes: 0x14
    // becomes word (20 - 8) / 4 = 3.
    auto set = [&](uint32_t offset, uint32_t v) { header[(offset - 8) / 4] = v; };
    set(0x14, 150), set(0x18, 40), set(0x1C, 5);
    set(0x2C, typesAt), set(0x30, types), set(0x34, sales), set(0x38, kEntries);
    set(0x4C, drinksAt), set(0x50, drinks), set(0x70, curesAt), set(0x74, cures);
    for (uint32_t v : header) w.u32le(v);
    for (uint32_t i = 0; i < kEntries; ++i) {
      // Three digits keep all 1,000 names distinct, and the zero fills the eighth byte: entry 123
      // is ITEM123.
      char name[8] = {'I', 'T', 'E', 'M', char('0' + i / 100 % 10), char('0' + i / 10 % 10), char('0' + i % 10), 0};
      w.bytes(name, 8);
      w.u16le(0);
      w.u16le(1), w.u16le(2), w.u16le(3);
      w.u32le(1), w.u32le(i % 7), w.u32le(i % 50 == 0);
    }
    for (uint32_t i = 0; i < types; ++i) w.u32le(i + 1);
    for (uint32_t i = 0; i < drinks; ++i) w.zeros(8), w.u32le(100 + i), w.u32le(2), w.u32le(10);
    for (uint32_t i = 0; i < cures; ++i) w.bytes("SPPR103\0", 8), w.u32le(50);
    return w.take();
  }();
  return image;
}

void Attach() {
  const std::vector<uint8_t>& image = StoreImage();
  dimmAttachData(dimmFindResource(CResRef("BIGSHOP"), CStoreData::kResourceType, true),
                 const_cast<uint8_t*>(image.data()), uint32_t(image.size()), false, true);
}

void BM_StoreLoad(benchmark::State& state) {
  Attach();
  for (auto _ : state) {
    // The store is destroyed at the end of each pass, so its destructor is timed along with the
    // load.
    CStoreData store(CResRef("BIGSHOP"));
    benchmark::DoNotOptimize(store.GetSaleCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StoreImage().size()));
}
BENCHMARK(BM_StoreLoad);

void BM_StoreWrite(benchmark::State& state) {
  Attach();
  // Loaded once outside the loop, which leaves only the write to be timed.
  CStoreData store(CResRef("BIGSHOP"));
  for (auto _ : state) {
    store.Write();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StoreImage().size()));
}
BENCHMARK(BM_StoreWrite);

void BM_StoreLoadAndWrite(benchmark::State& state) {
  Attach();
  for (auto _ : state) {
    CStoreData store(CResRef("BIGSHOP"));
    store.Write();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StoreImage().size()));
}
BENCHMARK(BM_StoreLoadAndWrite);

// Baseline: copying the same bytes into a fresh block, as the write-back's
// hand-over does at least once.
void BM_MemcpySameBytes(benchmark::State& state) {
  const std::vector<uint8_t>& image = StoreImage();
  for (auto _ : state) {
    auto* block = new uint8_t[image.size()];
    std::memcpy(block, image.data(), image.size());
    // Lets the block's address escape, so the compiler cannot drop the copy and the allocation as
    // unused.
    benchmark::DoNotOptimize(block);
    delete[] block;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace
