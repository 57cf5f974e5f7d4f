// INI reading at 10^3, 10^4 and 10^5 sections of ten keys each: the time per section must not grow with the file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "framework/core/CIniFile.h"

namespace {

// Sections "[Section<n>]" of ten "Key<k> = <n * 10 + k>" lines, and every
// tenth section named again (upper-cased) further on with one more key, so
// that merging and repeated keys are part of the work.
const std::string& IniText(int sections) {
  static std::map<int, std::string> texts;
  std::string& t = texts[sections];
  if (!t.empty()) return t;
  for (int n = 0; n < sections; ++n) {
    t += "[Section";
    t += std::to_string(n);
    t += "]\n";
    for (int k = 0; k < 10; ++k) {
      t += "Key";
      t += std::to_string(k);
      t += " = ";
      t += std::to_string(n * 10 + k);
      t += '\n';
    }
    if (n % 10 == 9) {
      t += "[SECTION";
      t += std::to_string(n - 5);
      t += "]\nkey0=again\nExtra=1\n";
    }
  }
  return t;
}

void BM_IniRead(benchmark::State& state) {
  const int sections = int(state.range(0));
  const std::string& text = IniText(sections);
  for (auto _ : state) {
    CIniFile ini;
    benchmark::DoNotOptimize(ini.LoadText(text));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * sections);
}
BENCHMARK(BM_IniRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
