// Compiling a 5,000-line script against normalising and splitting the same text alone; a second script whose arguments name no IDS list shows what the per-value list reloads cost.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "../../tests/ai/ScriptIdsFixture.h"
#include "ai/ScriptCompiler.h"

namespace {

// 5,000 lines: blocks of IF, two triggers, THEN, RESPONSE, two actions,
// END and an empty line (eight lines a block, 625 blocks).
std::string BigScript(bool symbolic) {
  std::string text;
  for (int i = 0; i < 625; ++i) {
    text += "IF\n";
    text += symbolic ? "  SeeOI([ENEMY.HUMANOID.ELF],PC)  // seen\n" : "  TwoI(255,2)  // seen\n";
    text += "  !Global(\"count\",\"GLOBAL\"," + std::to_string(i) + ")\n";
    text += "THEN\n  RESPONSE #100\n";
    text += symbolic ? "    Hit(LastAttackerOf(Player1),BARD)\n" : "    Wait(5)\n";
    text += "    SetGlobal(\"count\",\"GLOBAL\"," + std::to_string(i + 1) + ")\nEND\n\n";
  }
  return text;
}

void Compile(benchmark::State& state, bool symbolic) {
  vortan::testing::InstallScriptIds();
  const std::string text = BigScript(symbolic);
  CScriptCompiler compiler;
  for (auto _ : state) {
    compiler.CompileScriptText(text);
    benchmark::DoNotOptimize(compiler.m_pScript->m_caConditionResponses.size());
  }
  if (!compiler.m_sErrors.IsEmpty() || compiler.m_pScript->m_caConditionResponses.size() != 625)
    state.SkipWithError("the script did not compile cleanly");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_CompileScriptSymbolic(benchmark::State& state) { Compile(state, true); }
void BM_CompileScriptNumbers(benchmark::State& state) { Compile(state, false); }

// The baseline: the same text split into lines and normalised, nothing else.
void BM_NormalizeAndSplit(benchmark::State& state) {
  const std::string text = BigScript(true);
  for (auto _ : state) {
    size_t kept = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t lf = rest.find('\n');
      kept += vortan::NormalizeScriptText(rest.substr(0, lf)).size();
      rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_CompileScriptSymbolic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileScriptNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeAndSplit)->Unit(benchmark::kMillisecond);

}  // namespace
