// CResRef: upper-casing, the 8-byte limit, record fields and comparisons.
#include "framework/core/CResRef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes all kSize bytes instead of stopping at a zero, so the comparisons also see the padding and
// anything left behind a terminator.
std::string Raw(const CResRef& r) {
  return std::string(reinterpret_cast<const char*>(r.GetResRef()), CResRef::kSize);
}

TEST(CResRef, BuildsUpperCasedAndZeroPadded) {
  struct Case {
    CResRef ref;
    std::string raw;
  };
  // The zero at index 2 ends this record field: the "cd" behind it must not reach the result,
  // which is AB and six zeros. The second field has no zero, so its end comes from the eight-byte
  // limit alone.
  const uint8_t field[8] = {'a', 'b', 0, 'c', 'd', 0, 0, 0};
  const uint8_t full[8] = {'x', '1', 'y', '2', 'z', '_', 'w', 'q'};
  const Case cases[] = {
      {CResRef(), std::string(8, '\0')},
      {CResRef("ar0602"), std::string("AR0602\0\0", 8)},
      {CResRef("abcdefghij"), "ABCDEFGH"},
      {CResRef(""), std::string(8, '\0')},
      {CResRef(static_cast<const char*>(nullptr)), std::string(8, '\0')},
      {CResRef(CString("mixed_Case9")), "MIXED_CA"},
      // A string's bytes are taken as far as its length goes, zeros included.
      {CResRef(CString("ab\0cd", 5)), std::string("AB\0CD\0\0\0", 8)},
      {CResRef(field), std::string("AB\0\0\0\0\0\0", 8)},
      {CResRef(full), "X1Y2Z_WQ"},
      {CResRef("\xE4\xC4z"), std::string("\xE4\xC4Z\0\0\0\0\0", 8)},  // only a-z change
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Raw(cases[i].ref), cases[i].raw) << i;

  CResRef assigned;
  // One object is assigned three times, so leftovers of a longer name would show in the raw bytes:
  // the AB that replaces LOWER must leave no WER behind it.
  assigned = "lower";
  EXPECT_EQ(Raw(assigned), std::string("LOWER\0\0\0", 8));
  assigned = field;
  EXPECT_EQ(Raw(assigned), std::string("AB\0\0\0\0\0\0", 8));
  assigned = CString("abcdefghijk");
  EXPECT_EQ(Raw(assigned), "ABCDEFGH");
}

TEST(CResRef, ComparesAtMostEightFoldedPositions) {
  const CResRef eight("abcdefghij");
  // Both sides are cut at eight: the name was stored as ABCDEFGH, and the ZZ of the text lies past
  // the last position compared. Seven letters still differ, because the eighth position holds H.
  EXPECT_TRUE(eight == "ABCDEFGHZZ");
  EXPECT_TRUE(eight == "abcdefgh");
  EXPECT_FALSE(eight == "ABCDEFG");
  const CResRef area("AR0602");
  EXPECT_TRUE(area == "ar0602");
  EXPECT_TRUE(area == CString("Ar0602"));
  EXPECT_FALSE(area == "AR060");
  EXPECT_FALSE(area == "AR06021");
  EXPECT_TRUE(area != "AR0603");
  EXPECT_TRUE(CResRef() == "");
  EXPECT_TRUE(CResRef() == static_cast<const char*>(nullptr));
  EXPECT_FALSE(area == static_cast<const char*>(nullptr));

  EXPECT_TRUE(CResRef("ab") == CResRef("AB"));
  EXPECT_TRUE(CResRef("ab") != CResRef("abc"));
}

TEST(CResRef, PrefixAppendAndText) {
  const CResRef area("AR0602");
  EXPECT_TRUE(area.HasPrefix("ar06"));
  EXPECT_TRUE(area.HasPrefix(""));
  EXPECT_TRUE(area.HasPrefix("AR0602"));
  EXPECT_FALSE(area.HasPrefix("AR0602X"));
  EXPECT_FALSE(area.HasPrefix("B"));
  EXPECT_TRUE(CResRef("abcdefgh").HasPrefix("ABCDEFGHZZ"));  // only 8 bytes count

  CResRef base("ar06");
  // Append changes the object it is called on, and its result holds the same name. Four places are
  // free behind AR06, so 02xyz loses its z.
  CResRef copy = base.Append("02xyz");
  EXPECT_EQ(Raw(base), "AR0602XY");
  EXPECT_EQ(Raw(copy), "AR0602XY");
  CResRef full("ABCDEFGH");
  full.Append("more");
  EXPECT_EQ(Raw(full), "ABCDEFGH");

  EXPECT_EQ(std::string(CResRef("abcdefghij").ToString()), "ABCDEFGH");
  EXPECT_EQ(std::string(CResRef("ar0602").ToString()), "AR0602");
  EXPECT_TRUE(CResRef().ToString().IsEmpty());
  EXPECT_TRUE(area.IsValid());
  EXPECT_FALSE(CResRef().IsValid());
}

TEST(CResRef, CopiesItsBytesIntoARecordField) {
  uint8_t field[8];
  memset(field, 0xEE, sizeof(field));
  // Seven letters leave one byte over. The field was filled with 0xEE, so a zero there can only
  // have been written by CopyTo.
  CResRef("spwi101").CopyTo(field);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 8), std::string("SPWI101\0", 8));
  EXPECT_EQ(CResRef(field), CResRef("SPWI101"));
}

}  // namespace
