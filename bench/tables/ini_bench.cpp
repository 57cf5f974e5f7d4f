// INI reading at 10^3, 10^4 and 10^5 sections of ten keys each, against the same text read into standard hash maps.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The baseline: the same lines split, trimmed and stored by lower-cased
// section and key in standard hash maps (sections merged, a repeated key
// replaced), with nothing else around it.
void BM_IniStdMapsBaseline(benchmark::State& state) {
  const int sections = int(state.range(0));
  const std::string& text = IniText(sections);
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
  };
  for (auto _ : state) {
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> ini;
    std::unordered_map<std::string, std::string>* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view line = trim(std::string_view(text).substr(start, end - start));
      start = end + 1;
      if (line.size() <= 2) continue;
      if (line.front() == '[') {
        current = &ini[lower(trim(line.substr(1, line.find(']') - 1)))];
        continue;
      }
      const size_t eq = line.find('=');
      if (current == nullptr || eq == std::string_view::npos) continue;
      (*current)[lower(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
    }
    benchmark::DoNotOptimize(ini.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * sections);
}
BENCHMARK(BM_IniStdMapsBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
