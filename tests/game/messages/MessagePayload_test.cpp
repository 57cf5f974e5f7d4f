// Tests of the payload pieces and shared layouts against the generator's bytes, with their give-up, (0, -1) and bounds cases.
#include <gtest/gtest.h>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/ColorLists.h"
#include "game/MessagePayload.h"
#include "net/NetMessageSpriteUpdate.h"
#include "rules/records/CItemInstance.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

using namespace vortan::payload;

// Gives each test a fresh world holding one creature and one door, so a reference can resolve to
// either kind of object. The writers take the local ids kept here. On the wire a reference is an
// owner and remote number pair of eight bytes, which the readers turn back into a local id.
class PayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids are taken from the added objects instead of being assumed, because the world issues
    // them. They have to exist before a test body runs, since the tables there call the writers
    // while they are being built.
    target = world.Add(kTargetOwner, kTargetRemote, CAreaObject::kTypeCreature)->m_id;
    second = world.Add(kSecondOwner, kSecondRemote, CAreaObject::kTypeDoor)->m_id;
  }
  MessageWorld world;
  int32_t target = -1;
  int32_t second = -1;
  static constexpr int32_t kGone = 0x7F000001;  // never issued
};

// Every layout: what the writer makes of a known and of a gone target, and
// what the reader makes of the bytes, required and optional.
TEST_F(PayloadTest, LayoutsRoundTripAndTheirGiveUpAndNoneCases) {
  // One row pairs a generator case with the bytes written for a live target and for one that is
  // gone. The writers run while the table is initialised, so the loop only compares finished
  // bytes.
  struct Row {
    const char* name;
    Bytes known;       // written for the known target
    Bytes gone;        // written for a gone target
    const char* goneCase;  // generator case expected for gone ("" = nothing)
  };
  const CResRef spell("spwi101");
  const Row rows[] = {
      {"refonly", WriteRefOnly(target, false), WriteRefOnly(kGone, false), ""},
      {"refonly", WriteRefOnly(target, true), WriteRefOnly(kGone, true), "refonly_none"},
      {"refbyte", WriteRefByte(target, 0x5A, false), WriteRefByte(kGone, 0x5A, false), ""},
      {"refbyte", WriteRefByte(target, 0x5A, true), WriteRefByte(kGone, 0x5A, true), "refbyte_none"},
      {"refword", WriteRefWord(target, 0xBEEF), WriteRefWord(kGone, 0xBEEF), ""},
      {"refdword", WriteRefDword(target, 0xDEADBEEF), WriteRefDword(kGone, 1), ""},
      {"refdwordbyte", WriteRefDwordByte(target, 0x01020304, 7), WriteRefDwordByte(kGone, 1, 1), ""},
      {"reftwodwords", WriteRefTwoDwords(target, 11, 0x80000000), WriteRefTwoDwords(kGone, 1, 2), ""},
      {"refresname", WriteRefResName(target, spell), WriteRefResName(kGone, CResRef()), "refresname_none_empty"},
      {"refstringref", WriteRefStringRef(target, "SPWI304", second), WriteRefStringRef(kGone, "X", second), ""},
      {"refstringref_nosecond", WriteRefStringRef(target, "", kGone), {}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Hex(r.known), Hex(Payload(r.name)));
    // Tests the first character, so an empty case name selects the branch that expects no bytes at
    // all.
    if (*r.goneCase != 0)
      EXPECT_EQ(Hex(r.gone), Hex(Payload(r.goneCase)));
    else
      EXPECT_TRUE(r.gone.empty());
  }

  // Readers: the fields back, every truncation refused.
  int32_t t = 0, s = 0;
  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t d = 0, d2 = 0;
  CResRef name;
  CString text;
  // The output variables are shared by all the reads below, so each value has to be checked before
  // the next read overwrites it.
  ASSERT_TRUE(ReadRefByte(Packet(141, Payload("refbyte")), TargetRule::kRequired, t, b));
  EXPECT_EQ(t, target);
  EXPECT_EQ(b, 0x5A);
  ASSERT_TRUE(ReadRefWord(Packet(0, Payload("refword")), TargetRule::kRequired, t, w));
  EXPECT_EQ(w, 0xBEEF);
  ASSERT_TRUE(ReadRefDword(Packet(0, Payload("refdword")), TargetRule::kRequired, t, d));
  EXPECT_EQ(d, 0xDEADBEEFu);
  ASSERT_TRUE(ReadRefDwordByte(Packet(0, Payload("refdwordbyte")), TargetRule::kRequired, t, d, b));
  EXPECT_EQ(d, 0x01020304u);
  EXPECT_EQ(b, 7);
  ASSERT_TRUE(ReadRefTwoDwords(Packet(0, Payload("reftwodwords")), TargetRule::kRequired, t, d, d2));
  EXPECT_EQ(d, 11u);
  // The top bit is set on purpose: the value must come back as an unsigned 32-bit number.
  EXPECT_EQ(d2, 0x80000000u);
  ASSERT_TRUE(ReadRefResName(Packet(87, Payload("refresname")), TargetRule::kRequired, t, name));
  EXPECT_TRUE(name == "SPWI101");
  ASSERT_TRUE(ReadRefStringRef(Packet(102, Payload("refstringref")), TargetRule::kRequired, t, text, s));
  EXPECT_STREQ(text, "SPWI304");
  EXPECT_EQ(s, second);
  // The second object was gone when this case was written. That is a valid none, so the read
  // succeeds and yields -1 instead of refusing the payload.
  ASSERT_TRUE(ReadRefStringRef(Packet(102, Payload("refstringref_nosecond")), TargetRule::kRequired, t, text, s));
  EXPECT_EQ(s, -1);
  for (const char* c : {"refbyte", "refword", "refdword", "refdwordbyte", "reftwodwords", "refresname",
                        "refstringref"}) {
    // The cuts are made on the whole packet, header included, so lengths that end inside the
    // header are tried as well as those that end inside a field.
    const Bytes full = Packet(0, Payload(c));
    for (size_t len = 0; len < full.size(); ++len) {
      SCOPED_TRACE(std::string(c) + " cut at " + std::to_string(len));
      std::span<const uint8_t> cut(full.data(), len);
      // Starts as true so that a case name added to the list without a matching branch below fails
      // the expectation instead of passing unread.
      bool r = true;
      // The optional rule is used throughout, so an unresolved target cannot be the reason for a
      // refusal; only the missing bytes can.
      if (std::string(c) == "refbyte") r = ReadRefByte(cut, TargetRule::kOptional, t, b);
      if (std::string(c) == "refword") r = ReadRefWord(cut, TargetRule::kOptional, t, w);
      if (std::string(c) == "refdword") r = ReadRefDword(cut, TargetRule::kOptional, t, d);
      if (std::string(c) == "refdwordbyte") r = ReadRefDwordByte(cut, TargetRule::kOptional, t, d, b);
      if (std::string(c) == "reftwodwords") r = ReadRefTwoDwords(cut, TargetRule::kOptional, t, d, d2);
      if (std::string(c) == "refresname") r = ReadRefResName(cut, TargetRule::kOptional, t, name);
      if (std::string(c) == "refstringref") r = ReadRefStringRef(cut, TargetRule::kOptional, t, text, s);
      EXPECT_FALSE(r);
    }
  }
}

// The same altered bytes are read under both rules. Required refuses and leaves the caller's
// target as it was; optional succeeds with -1 and still reads the fields that follow.
TEST_F(PayloadTest, UnknownPairIsRequiredFailureOrOptionalMinusOne) {
  Bytes unknown = Payload("refbyte");
  unknown[0] = 5;  // owner 5 was never announced
  int32_t t = 123;
  uint8_t b = 0;
  EXPECT_FALSE(ReadRefByte(Packet(141, unknown), TargetRule::kRequired, t, b));
  EXPECT_EQ(t, 123);  // unchanged
  ASSERT_TRUE(ReadRefByte(Packet(141, unknown), TargetRule::kOptional, t, b));
  EXPECT_EQ(t, -1);
  EXPECT_EQ(b, 0x5A);

  // A second reference that is "none or known": (0, -1) reads -1, another
  // unknown pair fails the whole payload.
  Bytes second2 = Payload("refstringref");
  // The second pair is the last eight bytes of the payload, so this changes the first byte of its
  // owner. The optional rule covers the target alone and does not excuse an unknown second object.
  second2[second2.size() - 8] = 5;
  CString text;
  int32_t s = 0;
  EXPECT_FALSE(ReadRefStringRef(Packet(102, second2), TargetRule::kOptional, t, text, s));
}

TEST_F(PayloadTest, EmptyNameIsOneZeroByteAndLongNamesAreRefused) {
  const Bytes none = Payload("refresname_none_empty");
  // Eight bytes of reference and one length byte of zero make nine.
  ASSERT_EQ(none.size(), 9u);
  EXPECT_EQ(none[8], 0);
  int32_t t = 0;
  // Starts with a valid name, so the check below proves that an empty name on the wire clears the
  // old value.
  CResRef name("OLD");
  ASSERT_TRUE(ReadRefResName(Packet(87, none), TargetRule::kOptional, t, name));
  EXPECT_EQ(t, -1);
  EXPECT_FALSE(name.IsValid());

  // Nine characters do not fit a name: refused, even with the bytes there.
  Bytes nine = Payload("refresname");
  // Byte 8 is the length, just after the target pair. The case holds the seven characters of
  // SPWI101, so the two added below make nine really present and the refusal can only come from
  // the limit on a name.
  nine[8] = 9;
  nine.push_back('X');
  nine.push_back('Y');
  EXPECT_FALSE(ReadRefResName(Packet(87, nine), TargetRule::kOptional, t, name));
  // A string length past the end is refused.
  Bytes longText = Payload("refstringref");
  // The string's length starts at byte 8. With this value it claims far more than the seven
  // characters and the eight-byte pair that follow.
  longText[8] = 0xFF;
  CString text;
  int32_t s = 0;
  EXPECT_FALSE(ReadRefStringRef(Packet(102, longText), TargetRule::kOptional, t, text, s));
  // A packet shorter than its header reads nothing.
  const uint8_t two[2] = {0xFF, 'C'};
  EXPECT_FALSE(ReadRefOnly(std::span<const uint8_t>(two, 2), TargetRule::kOptional, t));
}

TEST_F(PayloadTest, ItemSpecifierAndActionRecords) {
  CItemInstance sword(CResRef("sw1h01"), 3, 0, 0, 0x300, 1);
  Writer w;
  w.Item(sword);
  EXPECT_EQ(Hex(w.Take()), Hex(Payload("item")));
  // Kept in a named variable so that the bytes stay alive for as long as the reader is used on
  // them.
  const Bytes rBytes = Packet(0, Payload("item"));
  Reader r(rBytes);
  CItemInstance* back = nullptr;
  ASSERT_TRUE(r.Item(back));
  // The reader hands back a raw pointer to a new item, and the caller has to free it.
  std::unique_ptr<CItemInstance> own(back);
  EXPECT_FALSE(back->DiffersFrom(sword));
  EXPECT_TRUE(r.AtEnd());
  // Each of these four differs from the sword in a single constructor argument, so a comparison
  // that skipped that field would be caught.
  CItemInstance worn(CResRef("sw1h01"), 3, 0, 0, 0x301, 1);
  CItemInstance other(CResRef("sw1h02"), 3, 0, 0, 0x300, 1);
  CItemInstance count(CResRef("sw1h01"), 3, 0, 1, 0x300, 1);
  CItemInstance flags(CResRef("sw1h01"), 3, 0, 0, 0x300, 2);
  for (const CItemInstance* i : {&worn, &other, &count, &flags}) EXPECT_TRUE(i->DiffersFrom(sword));

  const uint8_t ids[5] = {1, 2, 3, 4, 5};
  // The instance is given as a local id and travels as an owner and remote pair, so the bytes
  // match only while the target is in the world.
  const CScriptObjectSpec guard = CScriptObjectSpec::CScriptObjectSpecFull(128, 2, 1, 2, 3, 1, 17, target, ids, "Guard");
  Writer ws;
  ws.Specifier(guard);
  EXPECT_EQ(Hex(ws.Take()), Hex(Payload("specifier")));
  const Bytes rsBytes = Packet(0, Payload("specifier"));
  Reader rs(rsBytes);
  CScriptObjectSpec spec;
  ASSERT_TRUE(rs.Specifier(spec));
  EXPECT_STREQ(spec.m_name, "Guard");
  EXPECT_EQ(spec.m_Instance, target);
  EXPECT_EQ(spec.m_Specifics, 3);
  EXPECT_EQ(spec.m_Alignment, 17);
  EXPECT_EQ(spec.m_Identifiers[4], 5);

  // The action of the action messages, and one whose three specifiers name
  // no instance: they travel as (0, -1) and arrive as -1.
  CScriptAction walk(23, CPoint(320, 240), 7, -2);
  walk.m_actor.m_EnemyAlly = 2;
  walk.m_target = guard;
  walk.m_number3 = 0x10000;
  walk.m_string1 = "DOOR01";
  walk.m_flags = 1;           // not on the wire
  walk.m_source = "ignored";  // nor this
  Writer wa;
  wa.Action(walk);
  EXPECT_EQ(Hex(wa.Take(), 400), Hex(Payload("action"), 400));
  CScriptAction bare(3, CPoint(-1, -1), 0, 0);
  bare.m_actor.m_Instance = kGone;  // gone: written as (0, -1)
  Writer wb;
  wb.Action(bare);
  EXPECT_EQ(Hex(wb.Take(), 400), Hex(Payload("action_noinstance"), 400));
  const Bytes rbBytes = Packet(0, Payload("action_noinstance"));
  Reader rb(rbBytes);
  CScriptAction got;
  // A leftover value that the read must replace with -1; a reader that skipped an absent instance
  // would leave 77 here.
  got.m_actor.m_Instance = 77;
  ASSERT_TRUE(rb.Action(got));
  EXPECT_EQ(got.m_actor.m_Instance, -1);
  EXPECT_EQ(got.m_target.m_Instance, -1);
  EXPECT_EQ(got.m_target2.m_Instance, -1);
  const Bytes raBytes = Packet(0, Payload("action"));
  Reader ra(raBytes);
  ASSERT_TRUE(ra.Action(got));
  EXPECT_EQ(got.m_id, 23);
  EXPECT_EQ(got.m_target.m_Instance, target);
  EXPECT_EQ(got.m_number2, -2);
  EXPECT_STREQ(got.m_string1, "DOOR01");
  // The sender had set this to 1, so zero shows that the field is not carried over.
  EXPECT_EQ(got.m_flags, 0);
  EXPECT_EQ(got.m_point.x, 320);
  EXPECT_EQ(got.m_point.y, 240);
  EXPECT_TRUE(ra.AtEnd());

  // A specifier instance that is neither known nor (0, -1) fails the action.
  Bytes bad = Payload("action");
  // A specifier is a two-byte name length, the name, seven single bytes, the eight-byte instance
  // pair and five identifiers, 22 bytes when the name is empty. Here that gives 2 + 22 + 7 + 7 =
  // 38, the first byte of the target's instance owner. The assertion below stops the test if the
  // layout moves.
  const size_t instAt = 2 + (22 + 0) + (2 + 5) + 7;  // id, actor, target's name and bytes
  ASSERT_EQ(bad[instAt], kTargetOwner);
  bad[instAt] = 6;
  const Bytes rbadBytes = Packet(0, bad);
  Reader rbad(rbadBytes);
  EXPECT_FALSE(rbad.Action(got));
  // Every truncation of the action fails.
  const Bytes full = Packet(0, Payload("action"));
  for (size_t len = 0; len < full.size(); ++len) {
    Reader rc(std::span<const uint8_t>(full.data(), len));
    EXPECT_FALSE(rc.Action(got)) << len;
  }
}

// Needs no world, since nothing here resolves an object reference.
TEST(MessageHelpers, ColorListsAreaCountAndAreaMarker) {
  CColorEffectList effects;
  EXPECT_TRUE(effects.Flatten().empty());
  effects.Rebuild(nullptr, 0);
  EXPECT_TRUE(effects.m_records.empty());
  // One record takes twelve bytes: two single bytes, two spare ones, a colour with its lowest byte
  // first, and the strength. The thirteenth byte is not enough for another record and is dropped.
  Bytes thirteen = {2, 5, 0xAA, 0xBB, 0x11, 0x22, 0x33, 0x44, 7, 0, 0, 0, 0x99};
  effects.Rebuild(thirteen.data(), 13);
  ASSERT_EQ(effects.m_records.size(), 1u);
  EXPECT_EQ(effects.m_records[0].range, 5);
  EXPECT_EQ(effects.m_records[0].color, 0x44332211u);
  EXPECT_EQ(effects.m_records[0].strength, 7);
  // Removes the leftover byte, so the flattened list is compared with exactly the twelve bytes of
  // the record.
  thirteen.pop_back();
  EXPECT_EQ(Hex(effects.Flatten()), Hex(thirteen));  // the two spare bytes as they came
  CColorEffectList copy;
  // Filled with three records first, to show that assignment replaces the old contents instead of
  // adding to them.
  copy.m_records.resize(3);
  copy = effects;
  EXPECT_EQ(copy.m_records.size(), 1u);
  EXPECT_EQ(CColorEffect().kind, 0xFF);
  EXPECT_EQ(CColorEffect().strength, 1);

  CColorRangeList ranges;
  // These records are two bytes long, so one byte makes none, and five make two with the final 9
  // dropped.
  const uint8_t one[1] = {3};
  ranges.Rebuild(one, 1);
  EXPECT_TRUE(ranges.m_records.empty());
  const uint8_t five[5] = {1, 20, 4, 30, 9};
  ranges.Rebuild(five, 5);
  ASSERT_EQ(ranges.m_records.size(), 2u);
  EXPECT_EQ(Hex(ranges.Flatten()), Hex(Bytes{1, 20, 4, 30}));

  CGameArea area;
  // The value 255 counts as nobody present: adding from it gives 1 instead of wrapping to 0, and
  // removing leaves it alone. Removing at 0 also stays at 0 instead of wrapping to 255. From 3 the
  // steps are the plain 4 and 2.
  for (auto [from, add, remove] : {std::tuple{255, 1, 255}, std::tuple{0, 1, 0}, std::tuple{3, 4, 2}}) {
    area.m_nPartyPresence = uint8_t(from);
    area.AddPartyMember();
    EXPECT_EQ(area.m_nPartyPresence, add) << from;
    area.m_nPartyPresence = uint8_t(from);
    area.RemovePartyMember();
    EXPECT_EQ(area.m_nPartyPresence, remove) << from;
  }

  // A newly made update carries no particular area name and is accepted for a named area.
  CNetMessageSpriteUpdate update(1);
  EXPECT_TRUE(update.IsForArea("AR0100"));
  std::strcpy(update.m_areaName, "no_area");  // another spelling is a name
  EXPECT_FALSE(update.IsForArea("AR0100"));
  // Matches as an ordinary name, because area names are compared without regard to letter case.
  EXPECT_TRUE(update.IsForArea("NO_AREA"));
  std::strcpy(update.m_areaName, "ar0100");
  EXPECT_TRUE(update.IsForArea("AR0100"));
  EXPECT_FALSE(update.IsForArea("AR0101"));
}

}  // namespace
}  // namespace vortan::testing
