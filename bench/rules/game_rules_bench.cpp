// Building the rule object over a synthetic full rule set, against loading the same texts with bare C2DATable::Load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/core/C2DATable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/CGameRules.h"

namespace {

// 224 tables of 40 columns by 40 rows (about 8 KiB each) and 7 IDS lists,
// registered once as in-memory resources under the rule object's names.
void BuildRuleSet() {
  static bool built = false;
  if (built) return;
  built = true;
  std::string table = "2DA V1.0\n0\n";
  for (int x = 0; x < 40; ++x) table += "COL" + std::to_string(x) + " ";
  table += "\n";
  for (int y = 0; y < 40; ++y) {
    table += "ROW" + std::to_string(y);
    for (int x = 0; x < 40; ++x) table += " " + std::to_string(x * y);
    table += "\n";
  }
  std::string ids = "IDS V1.0\n";
  for (int i = 0; i < 40; ++i) ids += std::to_string(i) + " NAME" + std::to_string(i) + "\n";
  for (int i = 0; i < CGameRules::kTableCount; ++i) {
    CResource* r = dimmFindResource(CResRef(CGameRules::TableName(RuleTable(i))), 1012, true);
    dimmAttachData(r, reinterpret_cast<uint8_t*>(table.data()), uint32_t(table.size()), false, true);
  }
  for (int i = 0; i < CGameRules::kIdsCount; ++i) {
    CResource* r = dimmFindResource(CResRef(CGameRules::IdsName(RuleIds(i))), 1008, true);
    dimmAttachData(r, reinterpret_cast<uint8_t*>(ids.data()), uint32_t(ids.size()), false, true);
  }
}

void BM_BuildGameRules(benchmark::State& state) {
  BuildRuleSet();
  for (auto _ : state) {
    CGameRules rules;
    benchmark::DoNotOptimize(rules.Table(RuleTable::FALLEN).m_nSizeY);
  }
}
BENCHMARK(BM_BuildGameRules)->Unit(benchmark::kMillisecond);

// Baseline: the same 224 texts through C2DATable::Load alone.
void BM_BareTableLoads(benchmark::State& state) {
  BuildRuleSet();
  for (auto _ : state) {
    std::vector<C2DATable> tables(CGameRules::kTableCount);
    for (int i = 0; i < CGameRules::kTableCount; ++i) vortan::Load2DA(tables[size_t(i)], CResRef(CGameRules::TableName(RuleTable(i))));
    benchmark::DoNotOptimize(tables.back().m_nSizeY);
  }
}
BENCHMARK(BM_BareTableLoads)->Unit(benchmark::kMillisecond);

}  // namespace
