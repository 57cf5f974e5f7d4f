// The statistics block: its layout, its start from a creature file, its limits and a peer's block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "creature/StatsBlock.h"

namespace {

// Checks a 752-byte block whose fields are addressed by statistic id, with FieldOffset mapping an
// id to its place. Values enter through SetStat, from a creature header through SetFromBaseStats,
// or from a peer's bytes through CopyStats, and GetStat reads them back with each field's own
// sign. ClampStats is a separate call after the first two, while CopyStats applies the limits
// itself.
TEST(StatsBlock, EveryIdHasItsOwnFieldInsideTheBlock) {
  std::set<int32_t> used;
  for (int32_t id = 1; id <= 202; ++id) {
    int32_t off = CCreatureStatsBlock::FieldOffset(id);
    if (id == 146) {
      EXPECT_EQ(off, -1);
      continue;
    }
    ASSERT_GE(off, 0) << id;
    EXPECT_LE(off + 2, 752) << id;
    EXPECT_TRUE(used.insert(off).second) << "id " << id << " shares offset " << off;
  }
  // A few fixed points of the layout the messages depend on.
  struct {
    int32_t id, off;
  } fixed[] = {{1, 4}, {7, 16}, {34, 70}, {68, 72}, {69, 74}, {43, 92}, {135, 116}, {50, 128},
               {60, 184}, {86, 236}, {134, 428}, {147, 480}, {151, 500}, {152, 548}, {172, 628},
               {174, 640}, {188, 496}, {189, 696}, {202, 748}};
  for (auto f : fixed) EXPECT_EQ(CCreatureStatsBlock::FieldOffset(f.id), f.off) << f.id;
}

TEST(StatsBlock, GetStatByIdAndWidth) {
  CCreatureStatsBlock b;
  // Field 34 keeps this 5 for the wrapped id below: 34 + 65536 cut to 16 bits is 34 again.
  for (int32_t id : {1, 7, 34, 135, 202}) b.SetStat(id, 5);
  for (int32_t id : {0, 203, -5, 146}) EXPECT_EQ(b.GetStat(id), 0) << id;
  EXPECT_EQ(b.GetStat(34 + 65536), 5);  // the id is taken as 16 bits
  b.SetStat(34, 0xFFFF);
  EXPECT_EQ(b.GetStat(34), 65535);  // unsigned level field
  b.SetStat(7, 0xFFFF);
  EXPECT_EQ(b.GetStat(7), -1);  // signed 16-bit field
}

TEST(StatsBlock, StartsFromTheCreatureFile) {
  CCreatureFileHeader h;
  h.SetU32(0x20, 0x1);
  h.SetU16(0x26, 40);
  h.SetU8(0x52, uint8_t(-3));
  h.SetU8(0x53, 2);
  h.SetU8(0x7D, 1);
  // The byte is read as signed: 0xF6 is 246, and 246 - 256 gives the -10 expected from statistic
  // 14.
  h.SetU8(0x59, 0xF6);
  h.SetU8(0x234, 7);
  h.SetU8(0x238, 18);
  h.SetU32(0x18, 12345);
  // The two 16-bit values join into one statistic, the first as the high half: 1 * 65536 + 2 =
  // 0x10002.
  h.SetU16(0x244, 1);
  h.SetU16(0x246, 2);
  CCreatureStatsBlock b;
  b.SetFromBaseStats(h);
  EXPECT_EQ(b.State(), 1u);
  EXPECT_EQ(b.GetStat(1), 40);
  EXPECT_EQ(b.GetStat(7), -3);
  EXPECT_EQ(b.GetStat(8), 3);  // strengthened: attack code raised by one
  EXPECT_EQ(b.GetStat(14), -10);
  EXPECT_EQ(b.GetStat(34), 7);
  EXPECT_EQ(b.GetStat(36), 18);
  EXPECT_EQ(b.GetStat(44), 12345);
  EXPECT_EQ(b.GetStat(152), 0x10002);
  // This 100, and the -1 and 14 after it, match no byte set above; they are starting values.
  EXPECT_EQ(b.GetStat(53), 100);
  EXPECT_EQ(b.GetStat(138), -1);
  EXPECT_EQ(b.GetStat(147), 14);
  h.SetU8(0x53, 5);
  b.SetFromBaseStats(h);
  EXPECT_EQ(b.GetStat(8), 5);  // code 5 is not raised
  // Clearing does not mean all zeros: statistics 152 and 172 go back to values of their own.
  b.ClearStats();
  EXPECT_EQ(b.GetStat(152), 16384);
  EXPECT_EQ(b.GetStat(172), -1);
  EXPECT_EQ(b.GetStat(1), 0);
}

TEST(StatsBlock, ClampStatsLimits) {
  // A value out of range does not always go to the nearer bound. For ids 46, 48 and 60 a -1 ends
  // at the top, as a large unsigned number would, while 5 in id 48 rises to 10. Id 43 keeps its
  // -7.
  struct Case {
    int32_t id, value, expect;
  } cases[] = {{1, -4, 1},     {2, 30, 20},   {7, -300, -255}, {8, 11, 10},   {21, 120, 100},
               {34, 60, 50},   {46, -1, 20},  {46, 7, 7},      {48, 5, 10},   {48, -1, 200},
               {36, 0, 0},     {36, 30, 25},  {60, -1, 255},   {147, 0, 1},   {147, 30, 24},
               {135, 300, 255}, {43, -7, -7}};
  for (const Case& k : cases) {
    CCreatureStatsBlock b;
    b.SetStat(k.id, k.value);
    b.ClampStats();
    EXPECT_EQ(b.GetStat(k.id), k.expect) << k.id << " " << k.value;
  }
  // With statistic 202 set, abilities are at least 1.
  CCreatureStatsBlock b;
  // Without this statistic an ability of 0 is left alone, as the case for id 36 shows.
  b.SetStat(202, 1);
  b.ClampStats();
  EXPECT_EQ(b.GetStat(40), 1);
  // A dead creature keeps only the state bits 0xFC0.
  b.SetStat(1, 1);
  b.m_nState = 0xFFFFFFFFu;
  b.ClampStats();
  EXPECT_EQ(b.State(), 0xFC0u);
}

TEST(StatsBlock, PeerBlockIsClampedAndAnHonestOneUnchanged) {
  CCreatureStatsBlock honest;
  CCreatureFileHeader h;
  h.SetU16(0x26, 25);
  honest.SetFromBaseStats(h);
  // CopyStats clamps what it receives, so the sender's block must be within the limits already for
  // the bytes to match.
  honest.ClampStats();
  uint8_t wire[752];
  honest.Marshal(wire);
  CCreatureStatsBlock got;
  got.CopyStats(wire);
  EXPECT_EQ(std::memcmp(got.Bytes(), honest.Bytes(), 752), 0);
  uint8_t hostile[752];
  // Each 16-bit field becomes 0x7F7F = 32639, far above the limits checked below.
  std::memset(hostile, 0x7F, sizeof hostile);
  got.CopyStats(hostile);
  EXPECT_EQ(got.GetStat(34), 50);
  EXPECT_EQ(got.GetStat(2), 20);
  EXPECT_EQ(got.GetStat(147), 24);
}

}  // namespace
