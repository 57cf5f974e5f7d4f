// Loader text helpers and the ring-buffer formatter.
#include "framework/core/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

TEST(TextHelpers, SplitAroundACharacter) {
  EXPECT_EQ(Bytes(TextAfterChar("a=b=c", '=')), "b=c");
  EXPECT_EQ(Bytes(TextAfterChar("abc", '=')), "");
  EXPECT_EQ(Bytes(TextAfterChar("abc=", '=')), "");
  EXPECT_EQ(Bytes(TextBeforeChar("abc", '=')), "abc");
  EXPECT_EQ(Bytes(TextBeforeChar("k=v=w", '=')), "k");
  EXPECT_EQ(Bytes(TextBeforeChar("=v", '=')), "");
  // The plain byte scans see past a zero byte.
  const CString zeroed("a\0b=c", 5);
  EXPECT_EQ(Bytes(TextBeforeChar(zeroed, '=')), std::string("a\0b", 3));
  EXPECT_EQ(CStringFindFrom(zeroed, '=', 0), 3);
  EXPECT_EQ(CStringFindFrom(zeroed, 'b', 2), 2);
  EXPECT_EQ(CStringFindFrom(zeroed, 'a', 1), -1);
  EXPECT_EQ(CStringFindFrom(zeroed, 'c', 5), -1);
  EXPECT_EQ(CStringFindFrom(zeroed, 'a', -3), 0);
}

// The key a name registers under, from a file title (any length), an
// archive entry's name or a fixed 8-byte key field without a terminator.
TEST(TextHelpers, Upper8CutsAtEightOrAZeroAndUpperCasesOnlyAsciiLetters) {
  struct Case {
    std::string_view in;
    const char* want;
  } cases[] = {
      {"spwi101", "SPWI101"},
      {"longtitle99", "LONGTITL"},
      {std::string_view("ab\0cd", 5), "AB"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9"},
      {"a_b-1z{", "A_B-1Z{"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vortan::Upper8(c.in), c.want) << c.in;
  const char field[8] = {'k', 'e', 'y', 'f', 'i', 'e', 'l', 'd'};  // no terminator
  EXPECT_EQ(vortan::Upper8(static_cast<const char*>(field)), "KEYFIELD");
  EXPECT_EQ(vortan::Upper8(static_cast<const char*>(nullptr)), "");
}

TEST(FormatTemp, TextsFollowEachOtherAndWrapToTheFront) {
  const char* a = FormatTemp("%d", 12345);
  const char* b = FormatTemp("%s", "next");
  EXPECT_STREQ(a, "12345");
  EXPECT_STREQ(b, "next");
  EXPECT_EQ(b, a + 6);
  EXPECT_EQ(FormatTemp(nullptr), b + 5);

  // An earlier result may be an argument of the next call.
  const char* c = FormatTemp("[%s|%s]", a, b);
  EXPECT_STREQ(c, "[12345|next]");

  // A text that does not fit behind the position starts again at the front.
  const std::string big(20000, 'x');
  const char* first = FormatTemp("%s", big.c_str());
  const char* second = FormatTemp("%s", big.c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, FormatTemp(nullptr) - 20001);
  EXPECT_LT(second, first);
  EXPECT_EQ(std::string(second), big);

  // 32766 characters and the zero byte fill the front space exactly.
  const std::string most(32766, 'y');
  const char* all = FormatTemp("%s", most.c_str());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::string(all), most);
  EXPECT_EQ(FormatTemp("%s", std::string(32767, 'z').c_str()), nullptr);
  // After a full ring the next text starts at the front again.
  const char* after = FormatTemp("%s", "small");
  EXPECT_EQ(after, all);
  EXPECT_STREQ(after, "small");
}

}  // namespace
