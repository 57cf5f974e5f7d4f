// 2DA parsing against a plain line split of the same text, and talk-table look-ups against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/TalkTableResources.h"

namespace {

const std::string& TableText() {
  static const std::string text = [] {
    std::string t = "2DA V1.0\n0\n";
    // Appended piece by piece: g++ 12 warns falsely on "literal" + string.
    for (int x = 0; x < 60; ++x) {
      t += "COL";
      t += std::to_string(x);
      t += x < 59 ? ' ' : '\n';
    }
    for (int y = 0; y < 2000; ++y) {
      t += "ROW";
      t += std::to_string(y);
      for (int x = 0; x < 60; ++x) {
        t += ' ';
        t += std::to_string((x * 7919 + y * 31) % 100000);
      }
      t += "\n";
    }
    return t;
  }();
  return text;
}

void BM_2DAParse(benchmark::State& state) {
  const std::string& text = TableText();
  for (auto _ : state) {
    C2DATable t;
    t.LoadText(text);
    benchmark::DoNotOptimize(t.m_nSizeY);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_2DAParse);

// The baseline: the same text cut into lines, nothing more.
void BM_2DALineSplitBaseline(benchmark::State& state) {
  const std::string& text = TableText();
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    lines.clear();
    std::string_view rest(text);
    while (!rest.empty()) {
      size_t lf = rest.find('\n');
      lines.push_back(rest.substr(0, lf));
      rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_2DALineSplitBaseline);

// The baseline of the parse: one pass that records every word of the text as
// an (offset, length) span over the same bytes, rows apart.
void BM_2DASpanTokenizerBaseline(benchmark::State& state) {
  const std::string& text = TableText();
  struct Span {
    uint32_t offset, length;
  };
  std::vector<Span> spans;
  std::vector<uint32_t> rows;
  for (auto _ : state) {
    spans.clear();
    rows.clear();
    const char* p = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
      rows.push_back(uint32_t(spans.size()));
      while (i < n && p[i] != '\n') {
        while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
        size_t start = i;
        while (i < n && p[i] != ' ' && p[i] != '\t' && p[i] != '\n') ++i;
        if (i > start) spans.push_back({uint32_t(start), uint32_t(i - start)});
      }
      ++i;
    }
    benchmark::DoNotOptimize(spans.data());
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_2DASpanTokenizerBaseline);

constexpr uint32_t kEntries = 100000;
constexpr int kLookups = 1000000;

struct TlkFixture {
  std::string path;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> strrefs;
  CTalkTable table;

  TlkFixture() {
    // Entry i: "Entry number <i> of the bench table" (a tenth of them with a token).
    std::vector<uint8_t> records, texts;
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
      for (int b = 0; b < 4; ++b) v.push_back(uint8_t(x >> (8 * b)));
    };
    for (uint32_t i = 0; i < kEntries; ++i) {
      std::string text = "Entry number " + std::to_string(i) + (i % 10 == 7 ? " for <CHARNAME>" : " of the bench table");
      uint16_t flags = i % 10 == 7 ? 5 : 1;
      records.push_back(uint8_t(flags));
      records.push_back(0);
      records.insert(records.end(), 8, 0);
      put32(records, 0);
      put32(records, 0);
      put32(records, uint32_t(texts.size()));
      put32(records, uint32_t(text.size()));
      texts.insert(texts.end(), text.begin(), text.end());
    }
    const char head[] = "TLK V1  ";
    bytes.assign(head, head + 8);
    bytes.push_back(0);
    bytes.push_back(0);
    put32(bytes, kEntries);
    put32(bytes, uint32_t(18 + records.size()));
    bytes.insert(bytes.end(), records.begin(), records.end());
    bytes.insert(bytes.end(), texts.begin(), texts.end());
    path = (std::filesystem::temp_directory_path() / "tables_bench_dialog.tlk").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    dimmSetRoots();
    table.m_tokens[CString("CHARNAME")] = "Ann";
    vortan::OpenTalkFile(table, 0, path.c_str());
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> pick(1, kEntries - 1);
    for (int i = 0; i < kLookups; ++i) strrefs.push_back(pick(rng));
  }
  ~TlkFixture() { std::filesystem::remove(path); }
};

TlkFixture& Tlk() {
  static TlkFixture fixture;
  return fixture;
}

void BM_TlkLookup(benchmark::State& state) {
  TlkFixture& f = Tlk();
  vortan::TalkEntry out;
  for (auto _ : state) {
    for (uint32_t s : f.strrefs) {
      f.table.Lookup(s, out);
      benchmark::DoNotOptimize(out.text.GetString());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_TlkLookup)->Unit(benchmark::kMillisecond);

// The look-up with a caller that reads each text (its length and bytes), as
// one that shows it does: the look-up itself never has to read a kept text.
void BM_TlkLookupAndRead(benchmark::State& state) {
  TlkFixture& f = Tlk();
  vortan::TalkEntry out;
  char buffer[256];
  for (auto _ : state) {
    for (uint32_t s : f.strrefs) {
      f.table.Lookup(s, out);
      std::memcpy(buffer, out.text.GetString(), size_t(out.text.GetLength()));
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_TlkLookupAndRead)->Unit(benchmark::kMillisecond);

// The baseline: copying each looked-up text's bytes out of the file.
void BM_TlkMemcpyBaseline(benchmark::State& state) {
  TlkFixture& f = Tlk();
  std::vector<std::pair<uint32_t, uint32_t>> spans;  // offset, length in the file
  for (uint32_t s : f.strrefs) {
    vortan::TlkRecord r;
    vortan::ReadTlkRecord(f.bytes.data(), f.bytes.size(), s, r);
    spans.emplace_back(uint32_t(r.text - f.bytes.data()), r.textLength);
  }
  char buffer[256];
  for (auto _ : state) {
    for (const auto& [offset, length] : spans) {
      std::memcpy(buffer, f.bytes.data() + offset, length);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_TlkMemcpyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
