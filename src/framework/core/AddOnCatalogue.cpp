// The add-on catalogue and content map, and the resource manager's view of them.
#include "framework/core/AddOnCatalogue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/AddOnCatalogueSeam.h"

namespace {

std::vector<CDLCEntry>& Entries() {
  static std::vector<CDLCEntry> entries;
  return entries;
}

std::vector<CDLCContent>& Contents() {
  static std::vector<CDLCContent> contents;
  return contents;
}

// Byte order, unsigned, a shorter name that prefixes a longer one first.
int CompareBytes(const CString& a, const CString& b) {
  int n = std::min(a.GetLength(), b.GetLength());
  int c = std::memcmp(a.GetString(), b.GetString(), size_t(n));
  if (c != 0) return c;
  return a.GetLength() < b.GetLength() ? -1 : a.GetLength() > b.GetLength() ? 1 : 0;
}

// What the resource manager reads through its seam: the entries' key names.
class CatalogueView : public vortan::AddOnCatalogueSeam {
 public:
  int32_t GetCount() const override { return GetDLCCount(); }
  const char* GetName(int32_t index) const override {
    const CDLCEntry* e = GetDLCEntry(index);
    return e ? e->m_keyName.GetString() : nullptr;
  }
};

}  // namespace

void AddDLCEntry(const CDLCEntry& entry) {
  // The resource manager asks through its seam; the first add-on makes the
  // seam answer from this catalogue.
  vortan::InstallDLCCatalogue();
  Entries().push_back(entry);
}

void AddDLCContent(const CString& name, int32_t number) {
  auto& contents = Contents();
  contents.push_back({name, number});
  std::stable_sort(contents.begin(), contents.end(),
                   [](const CDLCContent& a, const CDLCContent& b) { return CompareBytes(a.m_name, b.m_name) < 0; });
}

const CDLCEntry* GetDLCEntry(int32_t number) {
  auto& entries = Entries();
  if (number < 1 || size_t(number) > entries.size()) return nullptr;
  return &entries[size_t(number) - 1];
}

int32_t GetDLCCount() { return int32_t(Entries().size()); }

const CDLCEntry* FindDLCEntry(const CString& name) {
  for (const CDLCEntry& e : Entries())
    if (e.m_keyName.CompareNoCase(name) == 0 || e.m_secondName.CompareNoCase(name) == 0 ||
        e.m_thirdName.CompareNoCase(name) == 0)
      return &e;
  return nullptr;
}

const CDLCContent* FindDLCContent(const CString& name) {
  const auto& contents = Contents();
  size_t lo = 0, hi = contents.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = CompareBytes(contents[mid].m_name, name);
    if (c == 0) return &contents[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

namespace vortan {

namespace {
CatalogueView g_view;
}  // namespace

void ClearDLCCatalogue() {
  Entries().clear();
  Contents().clear();
  // The first add-on entered installs the view again.
  if (&GetAddOnCatalogue() == &g_view) SetAddOnCatalogue(nullptr);
}

void InstallDLCCatalogue() { SetAddOnCatalogue(&g_view); }

}  // namespace vortan
