// The effect records: the image's defaults and byte form, record and object conversions, EFF resources.
#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "framework/core/ByteReader.h"
#include "game/TimerWorld.h"
#include "rules/records/CSpellRef.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// The image as the bytes it writes out, so that two images can be compared whole. The size is not
// checked here; the defaults test asserts the 264.
std::vector<uint8_t> Bytes264(const EffectFileRecord& image) {
  ByteWriter out;
  image.Write(out);
  return out.take();
}

// Reads four bytes lowest first, without a bounds check, so off + 4 must lie within the buffer. It
// gives the tests a reading of the bytes that does not go through the image's own Read.
uint32_t U32(const std::vector<uint8_t>& b, size_t off) {
  return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
}

// Takes all eight bytes, not just those up to the first zero, so that leftovers behind a short
// name show up in a comparison.
std::string Name(const CResRef& r) { return std::string(reinterpret_cast<const char*>(r.GetResRef()), 8); }

TEST(EffectRecords, AFreshImageHoldsOnlyItsDefaults) {
  EffectFileRecord image;
  // Set beforehand to show that the initialiser clears old values: the expected bytes at 0x08 are
  // 0, not 99.
  image.m_opcode = 99;
  InitEffectFileRecord(image);
  const std::vector<uint8_t> b = Bytes264(image);
  ASSERT_EQ(b.size(), 264u);
  std::vector<uint8_t> expected(264, 0);
  expected[0x24] = 100;
  // Five 32-bit fields start as all ones, which is -1 when read as signed; the one at 0x78 is the
  // source point's x.
  for (size_t off : {0x78, 0x7C, 0x80, 0x84, 0x9C}) std::memset(expected.data() + off, 0xFF, 4);
  expected[0xC4] = 1;
  EXPECT_EQ(b, expected);

  ItemEffectRecord record;
  // Also has to be wiped: of the 48 expected bytes only the opcode and the 100 at 0x12 are not
  // zero.
  record.param1 = 5;
  InitItemEffectRecord(record, 233);
  ByteWriter out;
  record.Write(out);
  std::vector<uint8_t> r48(48, 0);
  r48[0] = 233, r48[0x12] = 100;
  EXPECT_EQ(out.take(), r48);
}

// Every byte pattern reads and writes back unchanged, and a short buffer
// reads nothing.
TEST(EffectRecords, ImagesAndRecordsReadAndWriteByteForByte) {
  std::vector<uint8_t> bytes(264);
  // Neighbouring bytes differ (11, 48, 85, ...), so a field that is skipped, shifted or written in
  // another byte order changes the result. The four bytes from 0x08 are 0x33, 0x58, 0x7D, 0xA2,
  // which makes the opcode 0xA27D5833.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  EffectFileRecord image;
  ASSERT_TRUE(image.Read(bytes.data(), 264));
  EXPECT_EQ(Bytes264(image), bytes);
  EXPECT_EQ(image.m_opcode, U32(bytes, 0x08));
  EXPECT_EQ(uint32_t(image.m_sourcePoint.x), U32(bytes, 0x78));
  EXPECT_EQ(image.m_casterLevel, U32(bytes, 0xC0));
  EffectFileRecord untouched;
  EXPECT_FALSE(untouched.Read(bytes.data(), 263));
  // The refused read must not have filled in even the leading fields, so the image still equals a
  // newly constructed one.
  EXPECT_EQ(Bytes264(untouched), Bytes264(EffectFileRecord()));

  ItemEffectRecord record;
  ASSERT_TRUE(record.Read(bytes.data(), 48));
  ByteWriter out;
  record.Write(out);
  EXPECT_EQ(out.take(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 48));
  EXPECT_FALSE(record.Read(bytes.data(), 47));
}

// A record with a distinct value in nearly every field, so that a mixed-up pair shows in the round
// trip. 0xFFFFFFF6 is -10 as a signed number. thrown and sides fill the one pair of fields that an
// effect's class reads either as dice or as levels.
ItemEffectRecord Record(uint16_t opcode, uint16_t timing, uint32_t thrown, uint32_t sides) {
  ItemEffectRecord r;
  InitItemEffectRecord(r, opcode);
  r.target = 2, r.power = 3, r.param1 = 0xFFFFFFF6u, r.param2 = 7;
  r.SetTimingWord(timing);
  r.duration = 60, r.probability1 = 90, r.probability2 = 10;
  std::memcpy(r.resource, "SPWI101", 7);
  r.diceCount = thrown, r.diceSides = sides;
  r.savingThrowType = 4, r.savingThrowBonus = -2, r.special = 5;
  return r;
}

// The caller owns the effect. The result can be null, so the tests assert on it before use.
std::unique_ptr<CActiveEffect> Make(const ItemEffectRecord& r) {
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(r, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
}

// Compares the written form rather than the structs, so padding in memory plays no part.
bool SameRecord(const ItemEffectRecord& a, const ItemEffectRecord& b) {
  ByteWriter x, y;
  a.Write(x), b.Write(y);
  return x.take() == y.take();
}

// The timing word's flag bits, the dice or level pair by class, and the
// way back, for a dice class (12) and a level class (0).
TEST(EffectRecords, RecordsBecomeObjectsAndComeBackUnchanged) {
  // The low byte is the mode, and bits 0x0100 and 0x0200 become flags 1 and 2: 0x0301 gives mode 1
  // with flags 3, 0x0204 gives mode 4 with flags 2. 0x0401 has neither flag bit, and its 0x0400 is
  // no flag, so the whole word stays as the mode.
  struct Case {
    uint16_t opcode, timing;
    uint32_t mode, flags;
    bool dice;
  } cases[] = {
      {12, 0x0301, 1, 3, true}, {0, 0x0301, 1, 3, false}, {0, 0x0401, 0x0401, 0, false},
      {12, 0x0100, 0, 1, true}, {0, 0x0204, 4, 2, false},
  };
  for (const Case& c : cases) {
    const ItemEffectRecord r = Record(c.opcode, c.timing, 12, 3);
    std::unique_ptr<CActiveEffect> e(Make(r));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_timing, c.mode) << c.opcode << " " << c.timing;
    EXPECT_EQ(e->m_flags, c.flags) << c.opcode << " " << c.timing;
    // The record's 12 and 3 land in exactly one pair, as dice count and sides or as highest and
    // lowest level; the other pair stays 0.
    EXPECT_EQ(e->m_diceCount, c.dice ? 12u : 0u) << c.opcode;
    EXPECT_EQ(e->m_diceSides, c.dice ? 3u : 0u) << c.opcode;
    EXPECT_EQ(e->m_maxLevel, c.dice ? 0u : 12u) << c.opcode;
    EXPECT_EQ(e->m_minLevel, c.dice ? 0u : 3u) << c.opcode;
    EXPECT_EQ(e->m_originalDuration, 60u);
    // The way back has to join mode and flags into one word again and pick the pair that the class
    // uses.
    EXPECT_TRUE(SameRecord(e->ToItemEffectRecord(), r)) << c.opcode << " " << c.timing;
  }
}

TEST(EffectRecords, DiceSidesOfAllOnesBecomeZeroInTheCallersRecordToo) {
  for (uint16_t opcode : {uint16_t(0), uint16_t(12)}) {
    ItemEffectRecord r = Record(opcode, 0, 2, 0xFFFFFFFFu);
    // Called directly and not through Make, which takes its record as const: here the change to
    // the caller's own record is what is tested.
    std::unique_ptr<CActiveEffect> e(
        CActiveEffect::CreateFromRecord(r, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(r.diceSides, 0u);
    EXPECT_EQ(opcode == 12 ? e->m_diceSides : e->m_minLevel, 0u) << opcode;
  }
}

TEST(EffectRecords, ResourceNamesAreNormalisedAndTheParentResourceIsNot) {
  ItemEffectRecord r = Record(0, 0, 0, 0);
  // The zero in third place ends the name; the letters behind it must be cleared, not just
  // ignored.
  std::memcpy(r.resource, "ab\0cdefg", 8);
  std::unique_ptr<CActiveEffect> e(Make(r));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Name(e->m_resource), std::string("AB\0\0\0\0\0\0", 8));

  std::vector<uint8_t> bytes = Bytes264(EffectFileRecord());
  // 0x28 holds the resource, 0x68 the second resource and 0x8C the parent resource, all in lower
  // case to show which of them get changed.
  std::memcpy(bytes.data() + 0x28, "spwi101", 7);
  std::memcpy(bytes.data() + 0x68, "sppr2", 5);
  std::memcpy(bytes.data() + 0x8C, "sppr101", 7);
  bytes[0x48] = 2;        // delivery role
  bytes[0xCC + 5] = 0x5A;  // reserved
  EffectFileRecord image;
  ASSERT_TRUE(image.Read(bytes.data(), 264));
  EXPECT_EQ(Name(image.m_sourceRes), std::string("sppr101\0", 8));  // read as stored
  // Differs from the 2 in the image, so a copied role would show. CopyBaseFields leaves the
  // object's role and its reserved bytes alone.
  e->m_deliveryRole = 1;
  e->CopyBaseFields(image);
  EXPECT_EQ(Name(e->m_resource), std::string("SPWI101\0", 8));
  EXPECT_EQ(Name(e->m_resource2), std::string("SPPR2\0\0\0", 8));
  EXPECT_EQ(Name(e->m_sourceRes), std::string("sppr101\0", 8));
  EXPECT_EQ(e->m_deliveryRole, 1u);
  EXPECT_EQ(e->m_reserved[5], 0);
}

// An image through the factory: its own values, no source or creator, no
// original duration, its creation time; a classless opcode gives nothing.
TEST(EffectRecords, ImagesBecomeObjectsThroughTheFactory) {
  CTimerWorld& timer = GetWorldTimer();
  const uint32_t savedTime = timer.m_gameTime;
  // A clock value unlike the image's 123, so that an effect stamped with the current time would be
  // noticed. The timer is shared with other tests, hence the saved value.
  timer.m_gameTime = 5000;
  EffectFileRecord image;
  image.m_opcode = 331;
  image.m_special = 0;
  image.m_duration = 77;
  image.m_creationTime = 123;
  image.m_param1 = 9;
  std::unique_ptr<CActiveEffect> e(CreateEffectFromEffectRecord(image));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_param1, 9u);
  EXPECT_EQ(e->m_special, 0u);  // the image's, not the factory's bit
  EXPECT_EQ(e->m_creationTime, 123u);
  EXPECT_EQ(e->m_sourceId, -1);
  EXPECT_EQ(e->m_creatorId, -1);
  // The image's duration of 77 is not taken over here, whereas an effect made from a 48-byte
  // record keeps its duration as the original one.
  EXPECT_EQ(e->m_originalDuration, 0u);
  image.m_opcode = 350;
  EXPECT_EQ(CreateEffectFromEffectRecord(image), nullptr);
  timer.m_gameTime = savedTime;
}

// The generator's EFF files: a good one, a bad header, one byte short, a
// classless opcode.
TEST(EffectRef, MakesEffectsFromWholeFilesOnly) {
  static const Bytes good = GeneratedFixture("effect-files", "FXGOOD.EFF");
  static const Bytes cut = GeneratedFixture("effect-files", "FXCUT.EFF");
  static const Bytes classless = GeneratedFixture("effect-files", "FXNONE.EFF");
  static const Bytes badHeader = GeneratedFixture("effect-files", "FXBADHDR.EFF");
  // A whole file is thus 272 bytes, 8 more than the image alone.
  ASSERT_EQ(cut.size(), 271u);
  // The four names are registered together, so the first one answers for all of them.
  if (!dimmHasResource("FXGOOD", CEffectRef::kResourceType)) {
    RegisterResource("FXGOOD", CEffectRef::kResourceType, good);
    RegisterResource("FXCUT", CEffectRef::kResourceType, cut);
    RegisterResource("FXNONE", CEffectRef::kResourceType, classless);
    RegisterResource("FXBADHDR", CEffectRef::kResourceType, badHeader);
  }
  vortan::testing::LogCapture log;
  // A live view of the capture: the counts below add up over the calls, so the order of the
  // refusals matters.
  const std::vector<std::string>& lines = log.lines;

  CEffectRef ref(CResRef("fxgood"));
  EXPECT_EQ(ref.GetResRef(), CResRef("FXGOOD"));
  std::unique_ptr<CActiveEffect> e(ref.CreateEffect());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_opcode, 13u);
  EXPECT_EQ(e->m_param1, 42u);
  EXPECT_EQ(e->m_creationTime, 77u);
  EXPECT_EQ(e->m_resource, CResRef("SPWI101"));
  EXPECT_EQ(e->m_firstApplication, 1u);
  EXPECT_TRUE(lines.empty());

  ref.SetResRef(CResRef("FXCUT"));
  EXPECT_EQ(ref.CreateEffect(), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("FXCUT"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("271"), std::string::npos) << lines[0];

  // Each refusal says which file and why.
  ref.SetResRef(CResRef("FXNONE"));
  EXPECT_EQ(ref.CreateEffect(), nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("FXNONE.EFF: opcode "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" is refused, no effect has it"), std::string::npos) << lines[1];
  ref.SetResRef(CResRef("FXBADHDR"));
  EXPECT_EQ(ref.CreateEffect(), nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("FXBADHDR.EFF: "), std::string::npos) << lines[2];
  ref.SetResRef(CResRef("FXMISSIN"));
  EXPECT_EQ(ref.GetResource(), nullptr);
  // A name without a file does not stay in the reference, which is no longer valid after the
  // failed lookup.
  EXPECT_FALSE(ref.GetResRef().IsValid());
  EXPECT_EQ(ref.CreateEffect(), nullptr);
  ref.SetResRef(CResRef(""));
  EXPECT_EQ(ref.CreateEffect(), nullptr);
}

// A spell's ability carries 48-byte records; each becomes an effect of its
// class through the factory, the spell stamped on it: the timing word's
// flag bits, dice or level pair by class, sides of all ones as 0, the
// table summoning's special bit, opcode 218 by its parameter 2.
TEST(EffectRecords, ASpellsAbilityEffectsBecomeObjectsOfTheirClasses) {
  static const Bytes spell = GeneratedFixture("effect-files", "FXSPELL.SPL");
  if (!dimmHasResource("FXSPELL", 1006)) RegisterResource("FXSPELL", 1006, spell);
  CSpellRef ref(CResRef("FXSPELL"));
  std::vector<std::unique_ptr<CActiveEffect>> made;
  // Asks for one effect more than the ability has; an index past the end gives null, not a
  // failure.
  for (int32_t j = 0; j < 6; ++j) made.emplace_back(ref.CreateAbilityEffect(0, j, nullptr));
  EXPECT_EQ(made[5], nullptr);  // the ability holds five
  for (int32_t j = 0; j < 5; ++j) {
    ASSERT_NE(made[size_t(j)], nullptr) << j;
    EXPECT_EQ(made[size_t(j)]->m_sourceType, CActiveEffect::kSourceSpell) << j;
    EXPECT_EQ(made[size_t(j)]->m_sourceRes, CResRef("FXSPELL")) << j;
    EXPECT_EQ(made[size_t(j)]->m_school, 2u) << j;
  }
  const CActiveEffect& damage = *made[0];
  EXPECT_EQ(damage.m_timing, 1u);
  EXPECT_EQ(damage.m_flags, 3u);
  EXPECT_EQ(damage.m_diceCount, 2u);
  EXPECT_EQ(damage.m_diceSides, 6u);
  EXPECT_EQ(damage.m_param2, 0x100000u);
  EXPECT_EQ(damage.m_resource, CResRef("SPWI101"));
  // Mode 1 and flags 3 go back into the word 0x0301.
  EXPECT_EQ(damage.ToItemEffectRecord().TimingWord(), 0x0301);
  // A level class: the record's pair arrives as levels 5 and 0, and the dice stay empty.
  const CActiveEffect& armour = *made[1];
  EXPECT_EQ(armour.m_maxLevel, 5u);
  EXPECT_EQ(armour.m_minLevel, 0u);
  EXPECT_EQ(armour.m_diceCount, 0u);
  const CActiveEffect& summon = *made[2];
  EXPECT_EQ(summon.m_special, 1u);
  EXPECT_EQ(summon.m_diceCount, 4u);
  // The last two differ in which pair receives the 7: levels for the first, dice for the second.
  // For opcode 218 the class depends on parameter 2, so the opcode alone does not settle how the
  // pair is read.
  EXPECT_EQ(made[3]->m_maxLevel, 7u);
  EXPECT_EQ(made[3]->m_diceCount, 0u);
  EXPECT_EQ(made[4]->m_diceCount, 7u);
  EXPECT_EQ(made[4]->m_maxLevel, 0u);
}

}  // namespace
}  // namespace vortan::testing
