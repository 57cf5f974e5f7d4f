// Random draws, integer helpers, bit rotation, zlib buffers, file copy and the progress table.
#include "framework/core/SharedHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <vector>

#include "framework/core/Random.h"
#include "support/TempDir.h"

namespace vortan {
namespace {

using testing::Bytes;
using testing::TempDir;

// Checks the shared helpers against replayed random draws, tables of expected results, and buffers
// and files taken through both success and failure. The random tests seed first, so they repeat
// from run to run. Rand15 and RandomRange advance one shared sequence, which lets a scaled draw be
// compared with the raw one.
TEST(Random, RangeScalesFifteenBits) {
  SeedRand15(77);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(RandomRange(1), 0);
    EXPECT_EQ(RandomRange(0), 0);
  }
  // n = 32768 is the draw itself; every value below n is reachable for small n.
  SeedRand15(5);
  std::vector<int> raw;
  for (int i = 0; i < 50; ++i) raw.push_back(Rand15());
  // Seeding again replays the same draws, so the comparison also needs RandomRange to use exactly
  // one draw per call.
  SeedRand15(5);
  for (int v : raw) EXPECT_EQ(RandomRange(32768), v);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = RandomRange(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
}

TEST(Random, RangeStaysInRangeForLargeN) {
  // A 32-bit product of a draw and n = 2^30 overflows into negative values.
  SeedRand15(123);
  const int n = 1 << 30;
  bool upperHalf = false;
  for (int i = 0; i < 2000; ++i) {
    int v = RandomRange(n);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, n);
    // A draw of 16384 scales to 16384 * 2^30 / 32768 = 2^29, which is n / 2, so about half the
    // draws should land here.
    upperHalf |= v >= n / 2;
  }
  EXPECT_TRUE(upperHalf);
  int big = 0x7FFFFFFF;
  for (int i = 0; i < 200; ++i) ASSERT_GE(RandomRange(big), 0);
}

TEST(Random, ClampedHoldsTheOffsetInsideTheRange) {
  SeedRand15(9);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // Draws 0 to 4 plus 10 give 10 to 14, all past the end, so the result is held at 4. A size of
    // zero or less gives 0 whatever the offset.
    EXPECT_EQ(RandomClamped(5, 10), 4);
    EXPECT_EQ(RandomClamped(0, 3), 0);
    EXPECT_EQ(RandomClamped(-4, 3), 0);
    EXPECT_EQ(RandomClamped(6, -100), 0);
    EXPECT_EQ(RandomClamped(100, -0x7FFFFFFF), 0);
    // Adding a draw of up to 99 to this offset exceeds a 32-bit int. A wrapped, negative sum would
    // be held at 0 instead of 99.
    EXPECT_EQ(RandomClamped(100, 0x7FFFFFFF), 99);
    int v = RandomClamped(20, 0);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 20);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(IntHelpers, MinMaxAndPowersOfTwo) {
  int a = -3, b = 7;
  EXPECT_EQ(IntMax(a, b), 7);
  EXPECT_EQ(IntMin(a, b), -3);
  // Exact powers stay as they are and other values round up. Zero stays zero, and above 2^31 the
  // next power does not fit in 32 bits, so the result is 0.
  struct {
    uint32_t in, out;
  } powers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {0x40000001, 0x80000000}, {0x80000000, 0x80000000}, {0x80000001, 0}};
  for (auto p : powers) EXPECT_EQ(NextPowerOfTwo(p.in), p.out) << p.in;
}

TEST(BitRotation, Cases) {
  const uint32_t hour0and23 = (1u << 0) | (1u << 23);
  // Turning left by 1 in a width of 24 takes bit 0 to bit 1. Bit 23 wraps to bit 0 and also
  // remains as bit 24, because a result of this width is not masked.
  const uint32_t rotated = (1u << 0) | (1u << 1) | (1u << 24);
  struct {
    uint32_t value;
    int width, count;
    uint32_t left, right;
  } cases[] = {
      {hour0and23, 24, 1, rotated, (1u << 22) | (1u << 23)},
      {0, 24, 1, 0, 0},                         // nothing to rotate
      {0x5, 0, 1, 0x5, 0x5},                    // width 0
      {0x5, 24, 0, 0x5, 0x5},                   // count 0
      {0x5, 4, 4, 0x5, 0x5},                    // count = width
      {0x5, 4, 9, 0x5, 0x5},                    // count above width
      {0x5, 3, 1, 0x3, 0x6},                    // width below 4: masked to 3 bits
      {0x8, 4, 1, 0x11, 0x4},                   // width 4: bit 3 moves to bit 4 and stays, and wraps to bit 0
      {0x80000001, 32, 31, 0xC0000000, 0x3},    // full width, the widest shift
      {0x5, 40, 1, 0x5, 0x5},                   // beyond 32 bits: unchanged
  };
  for (auto c : cases) {
    EXPECT_EQ(RotateBitsLeft(c.value, c.width, c.count), c.left) << std::hex << c.value << " w" << std::dec << c.width;
    EXPECT_EQ(RotateBitsRight(c.value, c.width, c.count), c.right) << std::hex << c.value << " w" << std::dec << c.width;
  }
  // A schedule read (left) and written back (right) is unchanged.
  EXPECT_EQ(RotateBitsRight(rotated, 24, 1), hour0and23);
  // 0x800000 turns left into 0x1000001. Turning right brings bit 24 back to 23 and wraps bit 0 to
  // 23 as well, giving 0x800000 again, so the extra bit does no harm to the round trip.
  for (uint32_t schedule : {0x000001u, 0x800000u, 0xABCDEFu, 0xFFFFFFu})
    EXPECT_EQ(RotateBitsRight(RotateBitsLeft(schedule, 24, 1), 24, 1), schedule) << std::hex << schedule;
}

TEST(Zlib, RoundTripAndFailures) {
  Bytes source(70000);
  // A repeatable pattern that still compresses; 70000 bytes also need a length wider than 16 bits.
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t((i * 7) ^ (i >> 5));
  Bytes packed(compressBound(uLong(source.size())));
  // The length goes in as the room available and comes back as the bytes written, so it has to be
  // set again before another call.
  uint32_t packedLen = uint32_t(packed.size());
  ASSERT_EQ(CompressBuffer(packed.data(), &packedLen, source.data(), uint32_t(source.size()), 9), Z_OK);
  ASSERT_LT(packedLen, source.size());
  packed.resize(packedLen);

  Bytes out(source.size());
  uint32_t outLen = uint32_t(out.size());
  ASSERT_EQ(UncompressBuffer(out.data(), &outLen, packed.data(), packedLen), Z_OK);
  EXPECT_EQ(outLen, source.size());
  EXPECT_EQ(testing::FirstDifference(out, source), -1);

  // Room for 100 bytes cannot hold the 70000 that the stream expands to.
  uint32_t small = 100;
  EXPECT_EQ(UncompressBuffer(out.data(), &small, packed.data(), packedLen), Z_BUF_ERROR);
  Bytes tiny(8);
  uint32_t tinyLen = uint32_t(tiny.size());
  EXPECT_EQ(CompressBuffer(tiny.data(), &tinyLen, source.data(), uint32_t(source.size()), 9), Z_BUF_ERROR);
  Bytes damaged = packed;
  // The first byte belongs to the zlib header, so flipping it fails the header check before any
  // data is expanded.
  damaged[0] ^= 0xFF;
  outLen = uint32_t(out.size());
  EXPECT_EQ(UncompressBuffer(out.data(), &outLen, damaged.data(), uint32_t(damaged.size())), Z_DATA_ERROR);
  outLen = uint32_t(out.size());
  // Half a stream has to fail, but the exact error code is left open.
  EXPECT_NE(UncompressBuffer(out.data(), &outLen, packed.data(), packedLen / 2), Z_OK) << "cut stream";
}

TEST(CopyFile, CopiesOverwritesAndRefusesItself) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "Save/Source.GAM", "new contents"));
  // The old contents are longer than the new, so a copy that did not shorten the file would leave
  // a tail behind.
  ASSERT_TRUE(testing::WriteFile(dir / "dest.gam", "older and much longer contents"));
  // Source named in another case and with '\' separators.
  EXPECT_TRUE(CopyFileUtf8((dir.str() + "\\save\\source.gam").c_str(), (dir / "dest.gam").c_str()));
  EXPECT_EQ(testing::ReadFile(dir / "dest.gam"), testing::BytesOf("new contents"));

  EXPECT_FALSE(CopyFileUtf8((dir / "missing").c_str(), (dir / "dest2").c_str()));
  // A missing source must be noticed before the destination is created, or an empty file would
  // remain.
  EXPECT_FALSE(std::filesystem::exists(dir / "dest2"));
  EXPECT_FALSE(CopyFileUtf8((dir / "dest.gam").c_str(), (dir / "no/such/folder/x").c_str()));
  // The same file under another name must not be truncated.
  EXPECT_FALSE(CopyFileUtf8((dir / "dest.gam").c_str(), (dir / "DEST.GAM").c_str()));
  EXPECT_EQ(testing::ReadFile(dir / "dest.gam"), testing::BytesOf("new contents"));
}

TEST(ProgressTable, ConstructionAndSetters) {
  CPlayerProgressTable t;
  EXPECT_EQ(t.m_f, 255);
  EXPECT_EQ(t.m_a + t.m_b + t.m_c + t.m_d + t.m_e, 0);
  for (const auto& s : t.m_players) EXPECT_EQ(s.a + s.b + s.c + s.d, 0);
  // Valid slots run from 0 to 5, so the writes cover both ends, and 6 and -1 fall just outside.
  t.SetReceivedA(5, 11);
  t.SetReceivedB(5, 12);
  t.SetReceivedC(0, 13);
  t.SetReceivedD(3, -14);
  t.SetReceivedA(6, 99);   // outside the table: ignored
  t.SetReceivedD(-1, 99);
  EXPECT_EQ(t.m_players[5].a, 11);
  EXPECT_EQ(t.m_players[5].b, 12);
  EXPECT_EQ(t.m_players[0].c, 13);
  EXPECT_EQ(t.m_players[3].d, -14);
  // Slot 4 lies between two written slots and must still hold its initial zero.
  EXPECT_EQ(t.m_players[4].a, 0);
}

}  // namespace
}  // namespace vortan
