// A list pass over one opcode-177 proxy (its EFF loaded and its inner bonus effect applied), against the same bonus effect applied directly, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "framework/core/ByteReader.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"

namespace {

constexpr uint16_t kOpcodeProxy = 177, kOpcodeBonus = 178;

// The bonus image the proxy's file holds, permanent: the same effect
// stays for every pass.
EffectFileRecord BonusImage() {
  EffectFileRecord image;
  InitEffectFileRecord(image);
  image.m_opcode = kOpcodeBonus;
  image.m_param1 = 7;
  image.m_param2 = 4;
  image.m_special = 5;
  image.m_timing = CActiveEffect::kTimingPermanent;
  return image;
}

std::vector<uint8_t> BonusFile() {
  vortan::ByteWriter w;
  BonusImage().Write(w);
  std::vector<uint8_t> file(8);
  std::memcpy(file.data(), "EFF V2.0", 8);
  file.insert(file.end(), w.buffer().begin(), w.buffer().end());
  return file;
}

void BM_ProxyPass(benchmark::State& state) {
  static std::vector<uint8_t> file = BonusFile();
  CResource* r = dimmFindResource(CResRef("BNBONUS"), CEffectRef::kResourceType, true);
  dimmAttachData(r, file.data(), uint32_t(file.size()), false, true);
  CGameSprite holder;
  CEffectList list;
  CActiveEffect* proxy = vortan::NewEffect(kOpcodeProxy);
  proxy->m_timing = CActiveEffect::kTimingPermanent;
  proxy->m_param2 = 2;  // EA pattern 0: anyone
  proxy->m_resource = CResRef("BNBONUS");
  list.AddTail(proxy);
  for (auto _ : state) {
    holder.m_derivedStats.m_specifierValues178.clear();
    benchmark::DoNotOptimize(list.Process(holder));
  }
  if (holder.m_derivedStats.m_specifierValues178.size() != 1) state.SkipWithError("the proxy applied nothing");
  list.DeleteAll();
  dimmShutdownResources();
}
BENCHMARK(BM_ProxyPass);

void BM_DirectPass(benchmark::State& state) {
  CGameSprite holder;
  CEffectList list;
  list.AddTail(vortan::CreateEffectFromEffectRecord(BonusImage()));
  for (auto _ : state) {
    holder.m_derivedStats.m_specifierValues178.clear();
    benchmark::DoNotOptimize(list.Process(holder));
  }
  if (holder.m_derivedStats.m_specifierValues178.size() != 1) state.SkipWithError("the effect applied nothing");
}
BENCHMARK(BM_DirectPass);

}  // namespace

BENCHMARK_MAIN();
