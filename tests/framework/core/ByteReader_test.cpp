// Checked reader and writer: little-endian fields, bounds, sticky failure.
#include "framework/core/ByteReader.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace vortan {
namespace {

TEST(ByteReader, ReadsLittleEndianFields) {
  // The fields take 1 + 2 + 4 + 4 + 2 = 13 bytes, the whole array, so nothing may remain. The last
  // two bytes, FE FF, read as 0xFFFE, which is -2 in 16 bits.
  const uint8_t data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF};
  ByteReader r(data, sizeof data);
  uint8_t a;
  uint16_t b;
  uint32_t c;
  int32_t d;
  int16_t e;
  EXPECT_TRUE(r.u8(a));
  EXPECT_TRUE(r.u16le(b));
  EXPECT_TRUE(r.u32le(c));
  EXPECT_TRUE(r.i32le(d));
  EXPECT_TRUE(r.i16le(e));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, 0x12345678u);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(e, -2);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_TRUE(r.ok());
}

TEST(ByteReader, ShortReadFailsStickyAndYieldsZero) {
  const uint8_t data[] = {1, 2, 3};
  ByteReader r(data, sizeof data);
  uint32_t v = 7;
  EXPECT_FALSE(r.u32le(v));
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(r.pos(), 0u);
  // Three bytes are still unread, so this one would fit; it fails only because of the read before.
  uint8_t b = 9;
  EXPECT_FALSE(r.u8(b)) << "failure is sticky";
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(r.ok());
}

TEST(ByteReader, SubRangesAreCheckedSubtractively) {
  std::vector<uint8_t> data(16, 0xAB);
  ByteReader r(data);
  // 1 + SIZE_MAX wraps to 0 and SIZE_MAX + 2 to 1, so a check that added offset and length would
  // let both pass. An empty range at 16, the very end, is valid; at 17 it is not.
  struct Case {
    size_t off, len;
    bool ok;
  } cases[] = {{0, 16, true}, {16, 0, true}, {8, 8, true}, {8, 9, false}, {17, 0, false}, {1, SIZE_MAX, false},
               {SIZE_MAX, 2, false}};
  for (const auto& c : cases) {
    ByteReader s = r.sub(c.off, c.len);
    EXPECT_EQ(s.ok(), c.ok) << c.off << "+" << c.len;
    if (c.ok) {
      EXPECT_EQ(s.size(), c.len);
    }
  }
  EXPECT_FALSE(r.sub(20, 0).ok());
  size_t product = 0;
  EXPECT_TRUE(CheckedMul(1000, 14, product));
  EXPECT_EQ(product, 14000u);
  EXPECT_FALSE(CheckedMul(SIZE_MAX / 2, 3, product));
}

TEST(ByteWriter, RoundTripsThroughReaderAndPatches) {
  ByteWriter w;
  w.bytes("KEY V1  ", 8);
  w.u32le(0);
  w.u16le(0xBEEF);
  w.i32le(-5);
  EXPECT_TRUE(w.patchU32le(8, 42));
  // The buffer holds 8 + 4 + 2 + 4 = 18 bytes; four bytes from 15 would end at 19, so the patch is
  // refused.
  EXPECT_FALSE(w.patchU32le(w.size() - 3, 1));
  ByteReader r(w.buffer());
  char sig[8];
  uint32_t n;
  uint16_t h;
  int32_t m;
  r.bytes(sig, 8);
  r.u32le(n);
  r.u16le(h);
  r.i32le(m);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(std::string(sig, 8), "KEY V1  ");
  EXPECT_EQ(n, 42u);
  EXPECT_EQ(h, 0xBEEF);
  EXPECT_EQ(m, -5);
}

}  // namespace
}  // namespace vortan
