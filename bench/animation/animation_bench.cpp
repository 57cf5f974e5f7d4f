// Building every effect ID from its description, against loading the same description files alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "framework/core/CIniFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"

namespace {

// 4,096 descriptions "0000".."0fff", each with [general], [effect] and
// [sounds], registered as resident INI resources once.
void RegisterDescriptions() {
  static bool done = false;
  if (done) return;
  done = true;
  static std::vector<std::string>* texts = new std::vector<std::string>;
  texts->reserve(4096);
  for (int id = 0; id < 4096; ++id) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[general]\nmove_scale=%d\npersonal_space=3\ncolor_blood=%d\nsound_ref=S%03x\n"
                  "[effect]\nresref=FX%03x\nshadow=SH%03x\ntranslucent=%d\ndelta_z=%d\n"
                  "[sounds]\nwalk=W%03xA,W%03xB\nwalk_frame=2,5\nattack=A%03x\n",
                  id % 9, id % 256, id, id, id, id & 1, id % 20, id, id, id);
    texts->push_back(text);
    char name[8];
    std::snprintf(name, sizeof name, "%04x", id);
    CResource* r = dimmFindResource(CResRef(name), 0x802, true);
    std::string& t = texts->back();
    dimmAttachData(r, reinterpret_cast<uint8_t*>(t.data()), uint32_t(t.size()), false, true);
  }
}

void BM_BuildAllEffects(benchmark::State& state) {
  RegisterDescriptions();
  for (auto _ : state) {
    for (int id = 0; id < 4096; ++id) {
      CCreatureAnimation* a = CreateCreatureAnimation(uint16_t(id), nullptr, 0);
      benchmark::ClobberMemory();
      delete a;
    }
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_BuildAllEffects)->Unit(benchmark::kMillisecond);

// The baseline: the same files through the INI reader alone, twice each, as
// the factory reads the description once for the kind and once for sounds.
void BM_IniLoadAlone(benchmark::State& state) {
  RegisterDescriptions();
  for (auto _ : state) {
    for (int id = 0; id < 4096; ++id) {
      char name[8];
      std::snprintf(name, sizeof name, "%04x", id);
      for (int k = 0; k < 2; ++k) {
        CIniFile f;
        benchmark::DoNotOptimize(vortan::LoadIni(f, CResRef(name)));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_IniLoadAlone)->Unit(benchmark::kMillisecond);

}  // namespace
