// Strings and the string map against the standard library, measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/Containers.h"

namespace {

// Copying: one atomic increment for a CString against a byte copy (or the
// short-string buffer) for std::string.
void BM_CStringCopy(benchmark::State& state) {
  const CString source(std::string(size_t(state.range(0)), 'c').c_str());
  for (auto _ : state) {
    CString copy(source);
    benchmark::DoNotOptimize(copy.GetString());
  }
}
void BM_StdStringCopy(benchmark::State& state) {
  const std::string source(size_t(state.range(0)), 'c');
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CStringCopy)->Arg(8)->Arg(64)->Arg(1000);
BENCHMARK(BM_StdStringCopy)->Arg(8)->Arg(64)->Arg(1000);

// Building a text by appending short pieces, the way paths and messages are
// put together.
void BM_CStringAppend(benchmark::State& state) {
  const int pieces = int(state.range(0));
  for (auto _ : state) {
    CString s;
    for (int i = 0; i < pieces; ++i) s += "piece/";
    benchmark::DoNotOptimize(s.GetString());
  }
}
void BM_StdStringAppend(benchmark::State& state) {
  const int pieces = int(state.range(0));
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < pieces; ++i) s += "piece/";
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_CStringAppend)->Arg(4)->Arg(64);
BENCHMARK(BM_StdStringAppend)->Arg(4)->Arg(64);

std::vector<std::string> MakeKeys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("TOKEN_" + std::to_string(i * 7919));
  return keys;
}

// Look-ups of present keys. range(0) is the key count, range(1) the bucket
// count of the map (17 is its default).
void BM_MapStringToStringLookup(benchmark::State& state) {
  const auto keys = MakeKeys(int(state.range(0)));
  CMapStringToString map;
  map.InitHashTable(int(state.range(1)));
  for (const auto& k : keys) map[k.c_str()] = k.c_str();
  size_t i = 0;
  CString value;
  for (auto _ : state) {
    bool found = map.Lookup(keys[i].c_str(), value);
    benchmark::DoNotOptimize(found);
    if (++i == keys.size()) i = 0;
  }
}
void BM_UnorderedMapLookup(benchmark::State& state) {
  const auto keys = MakeKeys(int(state.range(0)));
  std::unordered_map<std::string, std::string> map;
  for (const auto& k : keys) map[k] = k;
  size_t i = 0;
  std::string value;
  for (auto _ : state) {
    // Looked up by C text, as the map's callers hold their keys.
    auto it = map.find(keys[i].c_str());
    if (it != map.end()) value = it->second;
    benchmark::DoNotOptimize(value.data());
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_MapStringToStringLookup)->Args({16, 17})->Args({1000, 17})->Args({1000, 1021});
BENCHMARK(BM_UnorderedMapLookup)->Arg(16)->Arg(1000);

}  // namespace
