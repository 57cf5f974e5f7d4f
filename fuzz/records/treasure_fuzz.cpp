// Fuzzes random treasure: the input holds the item name and the six RND tables, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RuleTable tables[] = {RuleTable::RNDTRES, RuleTable::RNDEQUIP, RuleTable::RNDTREAS,
                                     RuleTable::RNDMAGIC, RuleTable::RNDWEP, RuleTable::RNDSCROL};
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[7];
  for (auto& part : parts) {
    size_t end = input.find('\0');
    part = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  // A few names the tables may resolve to are real items.
  static const uint8_t plain[0x72] = {'I', 'T', 'M', ' ', 'V', '1', ' ', ' '};
  for (const char* n : {"MISC07", "SW1H01", "POTN08"})
    dimmAttachData(dimmFindResource(CResRef(n), 1005, true), const_cast<uint8_t*>(plain), sizeof plain, false, true);
  {
    CGameRules rules;
    for (int t = 0; t < 6; ++t) rules.Table(tables[t]).LoadText(parts[t + 1]);
    vortan::SeedRand15(uint32_t(size));
    CItemInstance item(CResRef(CString(parts[0].data(), int(parts[0].size() > 8 ? 8 : parts[0].size()))), 1, 1,
                       1, 0, 0);
    ItemFileRecord record;
    item.GetFileRecord(record);
  }
  dimmShutdownResources();
  return 0;
}
