// Reading a 2,000-block compiled script against a memchr scan for its markers over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "ai/CScript.h"

namespace {

// Each block: one trigger, two responses of one action each.
std::string BigScript() {
  const std::string object = "0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n";
  const std::string action =
      "AC\n7OB\n" + object + "OB\n255 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\nOB\n" + object + "1 100 200 0 0 \"\" \"\" AC\n";
  std::string text = "SC\n";
  for (int i = 0; i < 2000; ++i) {
    text += "CR\nCO\nTR\n16399 " + std::to_string(i) + " 1 0 0 \"\" \"\" OB\n" + object + "TR\nCO\nRS\n";
    text += "RE\n60" + action + "RE\nRE\n40" + action + "RE\nRS\nCR\n";
  }
  return text + "SC\n";
}

const std::string& Text() {
  static const std::string text = BigScript();
  return text;
}

void BM_ReadScript(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    CScript script;
    script.ReadText(text, "BIG");
    benchmark::DoNotOptimize(script.m_caConditionResponses.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The baseline: every marker (two capitals and a newline) found with memchr
// on the newlines, no records made.
void BM_MemchrMarkers(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    size_t markers = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
      if (p - text.data() >= 2 && p[-1] >= 'A' && p[-1] <= 'Z' && p[-2] >= 'A' && p[-2] <= 'Z') ++markers;
      ++p;
    }
    benchmark::DoNotOptimize(markers);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_ReadScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrMarkers)->Unit(benchmark::kMillisecond);

}  // namespace
