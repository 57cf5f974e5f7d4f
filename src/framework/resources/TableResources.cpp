// Reading the 2DA, IDS and INI tables by resource name.
#include "framework/resources/TableResources.h"

#include <string>
#include <string_view>

#include "framework/core/C2DATable.h"
#include "framework/core/CIdsList.h"
#include "framework/core/CIniFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TextResource.h"

namespace {

constexpr int32_t kIdsType = 1008;
constexpr int32_t k2DAType = 1012;
constexpr int32_t kIniType = 2050;

// The table emptied and named after the registered 2DA resource (empty when
// there is none), and that resource's text; false when it cannot be read.
bool Read2DAText(C2DATable& table, const CResRef& name, std::string& text) {
  table.Clear();
  CResourceHolder<k2DAType> holder;
  holder.SetResRef(name);
  table.m_cResRef = holder.GetResRef();
  return vortan::ReadResourceText(holder.GetResource(), text);
}

}  // namespace

namespace vortan {

bool Load2DA(C2DATable& table, const CResRef& name) {
  std::string text;
  if (!Read2DAText(table, name, text)) return false;
  table.LoadText(text);
  return true;
}

bool Load2DALines(C2DATable& table, const CResRef& name) {
  std::string text;
  if (!Read2DAText(table, name, text)) return false;
  table.LoadLinesText(text);
  return true;
}

bool LoadIds(CIdsList& list, const CResRef& name, bool withIndex) {
  CResourceHolder<kIdsType> holder;
  holder.SetResRef(name);
  list.m_cResRef = holder.GetResRef();
  std::string text;
  if (!ReadResourceText(holder.GetResource(), text)) return false;
  list.LoadText(text, withIndex);
  return true;
}

int32_t LoadIni(CIniFile& ini, const CResRef& name) {
  ini.Clear();
  CResourceHolder<kIniType> holder;
  holder.SetResRef(name);
  const uint8_t* data = holder.GetData();
  if (data == nullptr) return 0;
  return ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), holder.GetDataSize()));
}

}  // namespace vortan
