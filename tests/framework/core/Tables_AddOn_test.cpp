// The add-on catalogue: numbering from 1, look-ups by any of three names, the sorted content map and the resource manager's seam.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/AddOnCatalogue.h"
#include "framework/core/AddOnCatalogueSeam.h"

namespace {

CDLCEntry Entry(const char* key, const char* second, const char* third) {
  CDLCEntry e;
  e.m_keyName = key;
  e.m_secondName = second;
  e.m_thirdName = third;
  e.m_title = 100;
  return e;
}

TEST(TablesAddOn, CatalogueAndContentMap) {
  vortan::ClearDLCCatalogue();
  AddDLCEntry(Entry("first", "f2", "f3"));
  AddDLCEntry(Entry("second", "s2", "s3"));
  AddDLCEntry(Entry("third", "t2", "ThirdAlias"));
  EXPECT_EQ(GetDLCCount(), 3);
  ASSERT_NE(GetDLCEntry(1), nullptr);
  EXPECT_EQ(std::string(GetDLCEntry(1)->m_keyName), "first");
  EXPECT_EQ(std::string(GetDLCEntry(3)->m_keyName), "third");
  EXPECT_EQ(GetDLCEntry(0), nullptr);
  EXPECT_EQ(GetDLCEntry(4), nullptr);
  EXPECT_EQ(FindDLCEntry(CString("THIRDALIAS")), GetDLCEntry(3));
  EXPECT_EQ(FindDLCEntry(CString("S2")), GetDLCEntry(2));
  EXPECT_EQ(FindDLCEntry(CString("nothing")), nullptr);

  // Sorted after every addition, bytes compared unsigned, a prefix first.
  const char* names[] = {"b", "a", "\xC3\xA9", "ab", "B"};
  for (int i = 0; i < 5; ++i) AddDLCContent(CString(names[i]), i == 1 ? -1 : i);
  for (const char* n : names) {
    const CDLCContent* c = FindDLCContent(CString(n));
    ASSERT_NE(c, nullptr) << n;
    EXPECT_EQ(std::string(c->m_name), n);
  }
  EXPECT_EQ(FindDLCContent(CString("a"))->m_number, -1);
  EXPECT_EQ(FindDLCContent(CString("A")), nullptr);  // case-sensitive
  EXPECT_EQ(FindDLCContent(CString("abc")), nullptr);

  // The resource manager names add-ons through its seam.
  const vortan::AddOnCatalogueSeam& seam = vortan::GetAddOnCatalogue();
  EXPECT_EQ(seam.GetCount(), 3);
  EXPECT_EQ(std::string(seam.GetName(2)), "second");
  EXPECT_EQ(seam.GetName(4), nullptr);
  vortan::ClearDLCCatalogue();
  EXPECT_EQ(vortan::GetAddOnCatalogue().GetCount(), 0);
}

}  // namespace
