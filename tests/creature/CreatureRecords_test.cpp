// The saved character and area actor records: byte-exact round trips, field places, truncation, the schedule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "creature/CreatureRecords.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Builds records with the fixture generator and checks that the record classes read them, write
// back the same bytes and refuse short input. Generate writes the record into a temporary
// directory and reads it back before that directory goes. A failed run gives empty Bytes, which
// the size assertions in the round-trip tests turn into a stop before Read.
Bytes Generate(const std::string& command, const std::string& spec) {
  TempDir dir;
  std::string out = dir / "r.bin";
  if (RunFixtureGen({command, out, "--json", spec}) != 0) return {};
  auto bytes = ReadFile(out);
  return bytes ? *bytes : Bytes();
}

TEST(CreatureRecords, SavedCharacterRecordRoundTripsAndReadsItsFields) {
  Bytes bytes = Generate("chr", R"({"party_order": 2, "area": "AR0100", "x": -100, "y": 950, "name": "Bob",
                                    "strongest": 77})");
  ASSERT_EQ(bytes.size(), 352u);
  CSavedCharacterRecord r;
  ASSERT_TRUE(r.Read(bytes));
  EXPECT_EQ(r.Write(), bytes) << Hex(r.Write());
  EXPECT_EQ(r.m_partyOrder, 2);
  // Compares all eight bytes, so the two zeros that pad the six letters are checked too.
  EXPECT_EQ(std::memcmp(r.m_area, "AR0100\0\0", 8), 0);
  EXPECT_EQ(r.m_x, -100);
  EXPECT_EQ(r.m_y, 950);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.m_name), "Bob");
  EXPECT_EQ(r.m_strongestKillName, 77);
  // The pattern puts (offset * 7 + 1) in each byte: the sound-set prefix at 0x158.
  EXPECT_EQ(r.m_soundSetPrefix[0], uint8_t(0x158 * 7 + 1));
  // 0x0F7 * 7 + 1 is 1730 (0x6C2), and the cast keeps the low byte, 0xC2.
  EXPECT_EQ(r.m_firstLetter, uint8_t(0x0F7 * 7 + 1));
}

TEST(CreatureRecords, AreaActorRecordRoundTripsAndReadsItsFields) {
  Bytes bytes = Generate("act", R"({"script_name": "Guard", "x": 300, "y": -20, "schedule": 8388609,
                                    "resref": "*UARD"})");
  ASSERT_EQ(bytes.size(), 272u);
  CAreaActorRecord r;
  ASSERT_TRUE(r.Read(bytes));
  EXPECT_EQ(r.Write(), bytes) << Hex(r.Write());
  EXPECT_STREQ(reinterpret_cast<const char*>(r.m_scriptName), "Guard");
  EXPECT_EQ(r.m_x, 300);
  EXPECT_EQ(r.m_y, -20);
  EXPECT_EQ(r.m_resRef[0], '*');
  // The field is little-endian: pattern bytes 0x6D and 0x74 make 0x746D.
  EXPECT_EQ(r.m_facing, uint16_t((0x34 * 7 + 1) & 0xFF) | uint16_t(((0x35 * 7 + 1) & 0xFF) << 8));
  // Stored 0x800001 is hours 0 and 23 rotated right: loaded, hours 0 and 1.
  EXPECT_EQ(LoadSchedule(r.m_schedule), 0x000003u);
  EXPECT_EQ(StoreSchedule(0x000003u), 0x800001u);
  // The rotation stays within 24 bits: 1 is stored as 0x800000 and must come back as 1, not spill
  // into bit 24.
  for (uint32_t s : {0u, 1u, 0x800000u, 0xFFFFFFu, 0x123456u}) EXPECT_EQ(LoadSchedule(StoreSchedule(s)), s);
}

TEST(CreatureRecords, ShortRecordsAreRefusedAndLeaveTheRecord) {
  Bytes chr = Generate("chr", "{}");
  Bytes act = Generate("act", "{}");
  for (size_t n = 0; n < chr.size(); ++n) {
    CSavedCharacterRecord r;
    // A value set beforehand shows whether a refused Read wrote anything.
    r.m_partyOrder = 4;
    EXPECT_FALSE(r.Read(std::span<const uint8_t>(chr.data(), n))) << n;
    EXPECT_EQ(r.m_partyOrder, 4);
  }
  for (size_t n = 0; n < act.size(); ++n) {
    CAreaActorRecord r;
    EXPECT_FALSE(r.Read(std::span<const uint8_t>(act.data(), n))) << n;
    EXPECT_EQ(r.m_removalSeconds, 0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace vortan::testing
