// The resource-name cache: collisions, replacement, case, growth and refusal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/CResNameHash.h"

namespace {

// Shaped like a compiled script as the cache sees it: the name first and a
// clean-up that the cache runs before freeing; it counts its clean-ups, so
// freeing can be observed.
struct CScript {
  explicit CScript(const CResRef& name) : m_cResRef(name) {}
  void Clear() {
    if (deleted) ++*deleted;
    deleted = nullptr;
  }
  CResRef m_cResRef;
  int* deleted = nullptr;
};

CScript* Script(const char* name, int* deleted = nullptr) {
  auto* s = new CScript(CResRef(name));
  s->deleted = deleted;
  return s;
}

TEST(TablesResNameHash, CollisionsReplacementAndCase) {
  CResNameHash<CScript> cache(512);
  // Two names with the same home slot: the second takes the next free slot.
  std::vector<std::string> names;
  std::map<uint32_t, std::string> seen;
  for (char c = 'A'; c <= 'Z' && names.empty(); ++c)
    for (char d = 'A'; d <= 'Z' && names.empty(); ++d) {
      std::string n = std::string("X") + c + d;
      auto [it, fresh] = seen.emplace(vortan::ResNameHashSlot(CString(n.c_str()), 512), n);
      if (!fresh) names = {it->second, n};
    }
  ASSERT_EQ(names.size(), 2u);
  CScript* a = Script(names[0].c_str());
  CScript* b = Script(names[1].c_str());
  ASSERT_TRUE(cache.Insert(a));
  ASSERT_TRUE(cache.Insert(b));
  EXPECT_EQ(cache.Find(CResRef(names[0].c_str())), a);
  EXPECT_EQ(cache.Find(CResRef(names[1].c_str())), b);

  int deleted = 0;
  ASSERT_TRUE(cache.Insert(Script("DUP", &deleted)));
  CScript* newer = Script("dup");
  ASSERT_TRUE(cache.Insert(newer));  // replaces and frees the older script
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(cache.Find(CResRef("Dup")), newer);
  EXPECT_EQ(cache.Find(CResRef("NOPE")), nullptr);

  CScript unnamed{CResRef()};
  EXPECT_FALSE(cache.Insert(&unnamed));
  EXPECT_EQ(vortan::ResNameHashSlot(CString(""), 512), 1u);
  // Bytes from 0x80 up hash as negative chars widened.
  EXPECT_EQ(vortan::ResNameHashSlot(CString("\xE9"), 512), ((uint32_t(-23) % 47u) * 2 * 2) % 512);
}

TEST(TablesResNameHash, FullTableDoublesAndKeepsEntries) {
  int deleted = 0;
  {
    CResNameHash<CScript> cache(512);
    for (int i = 0; i < 513; ++i) {
      std::string name = "S" + std::to_string(i);
      ASSERT_TRUE(cache.Insert(Script(name.c_str(), &deleted))) << i;
      if (i == 511) {
        EXPECT_EQ(cache.GetSlotCount(), 512);
      }
    }
    EXPECT_EQ(cache.GetSlotCount(), 1024);
    for (int i = 0; i < 513; ++i) {
      std::string name = "S" + std::to_string(i);
      CScript* s = cache.Find(CResRef(name.c_str()));
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(std::string(s->m_cResRef.ToString()), name);
    }
  }
  EXPECT_EQ(deleted, 513);  // the table frees what it holds
}

}  // namespace
