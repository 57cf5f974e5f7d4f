// IDS lists: "%i %s" lines, look-ups by number through the index or the search, and by name.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/CIdsList.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TableResources.h"

namespace {

std::string Name(const CIdsEntry* e) { return e ? std::string(e->m_line) : "<null>"; }

TEST(TablesIds, NumberFormsAndNames) {
  CIdsList ids;
  ids.LoadText(
      "IDS V1.0\n"
      "0 NONE\n"
      "1 ONE\r\n"
      "0x10 SIXTEEN\n"
      "010 EIGHT\n"
      "\n"
      "  -0x2 MINUS_TWO\n"
      "word 99\n"
      "0x4001 Foo(O:Object*, I:Num*)\n"
      "5\n"
      "0xAf HEX_175\n"      // both cases of the hexadecimal letters
      "0XaF0 HEX_2800\n"
      "-99999999999999999999 NEG_HUGE\n"  // saturates low: the low 32 bits are 0
      "19 NINETEEN\n"
      "017 OCTAL_15\n"
      "99999999999999999999 HUGE\n"  // saturates, then keeps the low 32 bits: -1
      "42 LAST",
      false);
  struct Case {
    int32_t number;
    const char* want;
  } cases[] = {{0, "NONE"}, {1, "ONE"}, {16, "SIXTEEN"}, {8, "EIGHT"}, {-2, "MINUS_TWO"},
               {0x4001, "Foo(O:Object*,"}, {5, ""}, {42, "LAST"}, {99, "<null>"}, {175, "HEX_175"},
               {2800, "HEX_2800"}, {19, "NINETEEN"}, {15, "OCTAL_15"}, {-1, "HUGE"}};
  for (const Case& c : cases) EXPECT_EQ(Name(ids.Find(c.number)), c.want) << c.number;
  EXPECT_EQ(std::string(ids.Find(0x4001)->m_parameters), "O:Object*,");
  ASSERT_NE(ids.Find(CString("NEG_HUGE"), true), nullptr);
  EXPECT_EQ(ids.Find(CString("NEG_HUGE"), true)->m_id, 0);
  EXPECT_EQ(Name(ids.Find(CString(" one "), false)), "ONE");
  EXPECT_EQ(Name(ids.Find(CString("one"), true)), "<null>");
  EXPECT_EQ(Name(ids.Find(CString("ONE"), true)), "ONE");
}

TEST(TablesIds, DirectIndex) {
  CIdsList ids;
  ids.LoadText("IDS\n0 NONE\n1 ONE\n3 THREE\n3 THREE_AGAIN\n", true);
  ASSERT_TRUE(ids.IsIndexed());
  EXPECT_EQ(Name(ids.Find(1)), "ONE");
  EXPECT_EQ(Name(ids.Find(0)), "<null>");          // slot 0 is never answered
  EXPECT_EQ(Name(ids.Find(3)), "THREE_AGAIN");     // the later line wins in the index
  EXPECT_EQ(Name(ids.Find(CString("three"), false)), "THREE");  // names search in file order
  EXPECT_EQ(Name(ids.Find(4)), "<null>");
  EXPECT_EQ(Name(ids.Find(-1)), "<null>");

  CIdsList negative;
  negative.LoadText("IDS\n-1 ANY\n2 TWO\n", true);
  EXPECT_FALSE(negative.IsIndexed());
  EXPECT_EQ(Name(negative.Find(-1)), "ANY");
}

// A huge number must not size the index: it falls back to the search.
TEST(TablesIds, LargeNumbersFallBackToSearch) {
  CIdsList ids;
  ids.LoadText("IDS\n2147483647 X\n7 SEVEN\n65536 BIG\n0 NONE\n70000 FIRST\n70000 LATER\n", true);
  ASSERT_TRUE(ids.IsIndexed());
  EXPECT_EQ(Name(ids.Find(2147483647)), "X");
  EXPECT_EQ(Name(ids.Find(65536)), "BIG");
  EXPECT_EQ(Name(ids.Find(70000)), "LATER");  // the later line wins past the index too
  EXPECT_EQ(Name(ids.Find(7)), "SEVEN");
  EXPECT_EQ(Name(ids.Find(0)), "<null>");
  EXPECT_EQ(Name(ids.Find(65535)), "<null>");
  CIdsList plain;  // without the index the first line in file order answers
  plain.LoadText("IDS\n70000 FIRST\n70000 LATER\n", false);
  EXPECT_EQ(Name(plain.Find(70000)), "FIRST");
}

TEST(TablesIds, LoadingAppends) {
  CIdsList ids;
  ids.LoadText("IDS\n1 A\n", false);
  ids.LoadText("IDS\n2 B\n", false);
  EXPECT_EQ(ids.GetEntries().size(), 2u);
  EXPECT_EQ(Name(ids.Find(2)), "B");
  vortan::LoadIds(ids, CResRef("NOSUCH"), true);  // no resource: unchanged
  EXPECT_EQ(ids.GetEntries().size(), 2u);

  dimmShutdownResources();
  const char text[] = "IDS V1.0\n3 THREE\n";
  CResource* r = dimmFindResource(CResRef("LIST"), 1008, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), sizeof text - 1, false, true);
  CIdsList fromResource;
  EXPECT_TRUE(vortan::LoadIds(fromResource, CResRef("list"), false));
  EXPECT_EQ(Name(fromResource.Find(3)), "THREE");
  EXPECT_FALSE(fromResource.IsIndexed());
  dimmShutdownResources();
}

}  // namespace
