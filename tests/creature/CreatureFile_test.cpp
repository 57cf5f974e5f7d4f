// Creature file images: byte-exact round trips, damaged sections, truncation, items and strengthening.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Runs the fixture generator's "cre" command on a JSON spec and returns the file it wrote. The
// extra arguments go after the spec, as with "--garble" in the damage test. A generator that exits
// non-zero and an output file that cannot be read both give an empty buffer, so a test that must
// tell a missing fixture from a short image has to check for empty itself.
Bytes GenerateCre(const std::string& spec, const std::vector<std::string>& extra = {}) {
  TempDir dir;
  std::string out = dir / "c.cre";
  std::vector<std::string> args = {"cre", out, "--json", spec};
  args.insert(args.end(), extra.begin(), extra.end());
  if (RunFixtureGen(args) != 0) return {};
  auto bytes = ReadFile(out);
  return bytes ? *bytes : Bytes();
}

// Marshal hands back a new[] buffer that the caller owns, so it is copied and released with
// delete[] here. The facing it reports is dropped. The call is no plain read of the creature: it
// stores the local variables as effects and takes the opcode-186 effects off, which is why c is
// not const and why a second call may start from a changed creature.
Bytes MarshalOf(CGameSprite& c, bool full) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  c.Marshal(image, size, facing, full);
  Bytes out(image, image + size);
  delete[] image;
  return out;
}

// Puts the value together low byte first, whatever the host's byte order: 04 00 00 00 reads as 4.
// There is no range check, so off + 3 must lie inside the image.
uint32_t U32At(const Bytes& b, size_t off) {
  return uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) | (uint32_t(b[off + 3]) << 24);
}
uint16_t U16At(const Bytes& b, size_t off) { return uint16_t(b[off] | (b[off + 1] << 8)); }

// A creature with something in every section, items in slot-table order.
const char* kFull = R"({"long_name": 12, "flags": 2048, "xp": 1500, "hp": 33, "max_hp": 40, "colors": [1,2,3,4,5,6,7],
  "levels": [3, 2, 0], "kit": 65536, "scripts": ["OVR", "CLS", "", "GEN", "DEF"], "script_name": "Hero",
  "dialog": "HERODLG", "header": {"0x0A4": [9, 8, 7, 6], "0x1F0": [1, 2, 3]},
  "known": [{"spell": "SPPR101", "level": 0, "type": 0}, {"spell": "SPWI201", "level": 1, "type": 1},
            {"spell": "SPIN001", "level": 0, "type": 2}, {"spell": "SPWI101", "level": 0, "type": 1}],
  "memorization": [{"level": 0, "count": 2, "effective": 2, "type": 1,
                    "spells": [{"spell": "SPWI101", "flags": 1}, {"spell": "SPWI101", "flags": 0}]},
                   {"level": 0, "count": 1, "effective": 1, "type": 0, "spells": [{"spell": "SPPR101", "flags": 3}]},
                   {"level": 1, "count": 0, "effective": 0, "type": 1}],
  "items": [{"name": "HELM01", "wear": 300}, {"name": "SW1H01", "usage": [1, 2, 3], "flags": 5},
            {"name": "POTN08", "usage": [4, 0, 0]}, {"name": "BAG01"}],
  "slots": {"0": 0, "9": 1, "18": 2, "37": 3, "weapon": 0, "ability": 0},
  "effects": 3})";

// Two round trips for one image: through the plain file structure, then through a live creature.
// The second is the stricter one, since the creature spreads the sections over its own members and
// has to rebuild them in the same order and at the same offsets.
TEST(CreatureFile, CanonicalImagesRoundTripByteForByte) {
  for (const char* spec : {"{}", kFull, R"({"effects": 2, "effect48": true})",
                           R"({"strengthened": 1, "hp": 110, "max_hp": 110})"}) {
    SCOPED_TRACE(spec);
    Bytes image = GenerateCre(spec);
    ASSERT_FALSE(image.empty());
    CCreatureFile file;
    ASSERT_TRUE(ReadCreatureFile(image, "TEST", file));
    EXPECT_EQ(WriteCreatureFile(file), image) << Hex(WriteCreatureFile(file));

    // A creature holds 48-byte records as images: RecordEffectsBecomeImages.
    if (std::string(spec).find("effect48") != std::string::npos) continue;
    CGameSprite c;
    c.Unmarshal(image.data(), uint32_t(image.size()), 0);
    EXPECT_EQ(MarshalOf(c, true), image);
  }
}

TEST(CreatureFile, CreatureReadsItsHeaderAndSections) {
  Bytes image = GenerateCre(kFull);
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 18);
  EXPECT_EQ(c.m_nDirection, 2);  // facings wrap at 16
  EXPECT_EQ(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints), 33);
  // Hit points are read from the base stats while the maximum, stat 1, comes from the derived
  // ones, so the 33 and 40 of kFull show that the two are not mixed up.
  EXPECT_EQ(c.m_derivedStats.GetStat(1), 40);
  EXPECT_EQ(c.m_derivedStats.m_nLevel1, 3);
  EXPECT_EQ(c.m_derivedStats.m_nLevel2, 2);
  // The stored 65536 is 0x00010000, whose low half comes first in the file. The creature holds the
  // two 16-bit halves the other way round, which makes it 1; writing has to swap them back for the
  // round trip to hold.
  EXPECT_EQ(c.m_kit, 0x00000001u);  // first half 0, second half 1
  EXPECT_EQ(c.m_colors[6], 7);
  EXPECT_STREQ(c.m_dialogResRef.GetString(), "HERODLG");
  EXPECT_TRUE(c.GetAIType().NameEquals("Hero"));
  // Known spells are filed by type and then by level: type 1 goes to the wizard list of its level,
  // type 2 to the single innate list. SPWI101 and SPWI201 therefore land in different wizard
  // lists.
  ASSERT_EQ(c.m_knownSpellsWizard[0].size(), 1u);
  EXPECT_EQ(c.m_knownSpellsWizard[1].size(), 1u);
  EXPECT_EQ(c.m_knownSpellsInnate.size(), 1u);
  ASSERT_TRUE(c.m_memorizationWizard[0]);
  EXPECT_EQ(c.m_memorizationWizard[0]->m_spells.size(), 2u);
  // The level 1 record of kFull has a count of 0 and no spells, yet it must survive as an object.
  // Level 2 has no record and stays null, so a null pointer means "no record" and not "nothing
  // memorised".
  EXPECT_TRUE(c.m_memorizationWizard[1]);
  EXPECT_FALSE(c.m_memorizationWizard[2]);
  // Words of the file's slot table are not slot numbers. Here words 0, 9, 18 and 37 map to slots
  // 6, 35, 15 and 34.
  ASSERT_TRUE(c.m_equipment[6]);   // word 0: helmet
  ASSERT_TRUE(c.m_equipment[35]);  // word 9: first weapon
  ASSERT_TRUE(c.m_equipment[15]);  // word 18: first quick item
  ASSERT_TRUE(c.m_equipment[34]);
  ASSERT_TRUE(c.m_equipment[10]);  // the fist is never stored but always held
  EXPECT_TRUE(c.m_equipment[10]->GetItemName() == "FIST");
  // The file's weapon value counts from the first weapon word, so 0 means word 9, which is slot
  // 35.
  EXPECT_EQ(c.m_selectedWeapon, 35);
  EXPECT_EQ(c.TimedEffectList().GetCount(), 3);
}

TEST(CreatureFile, DeadCreatureIsGeneralThree) {
  // 2048 is 0x800, the dead bit of the state. Both the type kept from the file and the live type
  // have to change, hence the two checks.
  Bytes image = GenerateCre(R"({"state": 2048, "hp": 0})");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  EXPECT_EQ(c.m_fileSpec.m_General, 3);
  EXPECT_EQ(c.GetAIType().m_General, 3);
}

// The dead bit is worked out on loading from hit points and state together: zero or less kills,
// unless state bit 0x80 or 0x40 is set. The -3 case needs the 16-bit field read as signed, since
// as unsigned it would be 65533 and the creature would count as alive.
TEST(CreatureFile, NoHitPointsIsDeadUnlessStoneOrFrozen) {
  struct Case {
    int hp;
    uint32_t state;
    bool dead;
  } cases[] = {{0, 0, true}, {-3, 0, true}, {0, 0x80, false}, {0, 0x40, false}, {1, 0, false}};
  for (const Case& k : cases) {
    Bytes image = GenerateCre("{\"hp\": " + std::to_string(k.hp) + ", \"state\": " + std::to_string(k.state) + "}");
    CGameSprite c;
    c.InitFromImage(image.data(), uint32_t(image.size()), 0);
    EXPECT_EQ((c.GetLiveStats().m_nState & 0x800) != 0, k.dead) << k.hp << " " << k.state;
    // The bit has to reach the base stats as well as the live ones, because the base stats are
    // what a rebuild and a written image start from.
    EXPECT_EQ((c.m_baseStats.U32(CCreatureFileHeader::kState) & 0x800) != 0, k.dead);
  }
}

// The creature is loaded with facing 5 and with flag 0x800 and a dialog set, so the cleared values
// in the copy cannot come from an image that never had them.
TEST(CreatureFile, CopiesKeepEverythingButTheCustomNameAndDialog) {
  Bytes image = GenerateCre(kFull);
  CGameSprite c;
  c.InitFromImage(image.data(), uint32_t(image.size()), 5);
  std::unique_ptr<CGameSprite> copy = c.CreateCopy();
  EXPECT_EQ(copy->m_bCopy, 1);
  EXPECT_EQ(copy->m_dwFlags & 0x800, 0u);
  EXPECT_STREQ(copy->m_dialogResRef.GetString(), "");
  EXPECT_EQ(copy->m_nDirection, 0);
  EXPECT_EQ(copy->m_knownSpellsWizard[0].size(), 1u);
  EXPECT_EQ(copy->m_selectedWeapon, 35);
  {
    std::unique_ptr<uint8_t[]> mine, theirs;
    const uint32_t n = c.TimedEffectList().Marshal(mine, true, false, false);
    // The lengths are asserted equal before the comparison, which keeps memcmp inside both
    // buffers.
    ASSERT_EQ(copy->TimedEffectList().Marshal(theirs, true, false, false), n);
    EXPECT_EQ(std::memcmp(mine.get(), theirs.get(), n), 0);
  }
  // Apart from those fields the copy writes the same image.
  c.m_dwFlags &= ~0x800u;
  // The original gets the same resets as the copy, flag, dialog and facing. Whatever still differs
  // between the two images would be a field the copy lost.
  c.m_dialogResRef = CString();
  c.m_nDirection = 0;
  EXPECT_EQ(MarshalOf(*copy, true), MarshalOf(c, true));
}

TEST(CreatureFile, SlotTableEdges) {
  struct Case {
    const char* spec;
    int selected;
    bool slot34;
  } cases[] = {
      // No items: only the fist, selected.
      {"{}", 10, false},
      // A word past the item section leaves its slot empty.
      {R"({"items": [{"name": "SW1H01"}], "slots": {"9": 5, "weapon": 0}})", 10, false},
      // Word 38 = 0xFFFF selects slot 34 when it holds an item, else the fist.
      {R"({"items": [{"name": "SW1H01"}], "slots": {"37": 0, "weapon": -1}})", 34, true},
      {R"({"items": [{"name": "SW1H01"}], "slots": {"9": 0, "weapon": -1}})", 10, false},
      // An empty name gives an empty slot.
      {R"({"items": [{"name": ""}], "slots": {"9": 0, "weapon": 0}})", 10, false},
  };
  // Besides the selected slot and slot 34, the test checks that nothing turns up elsewhere: with
  // these specs only the fist in 10, word 37's item in 34 and word 9's item in 35 can exist.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spec);
    Bytes image = GenerateCre(k.spec);
    CGameSprite c;
    c.Unmarshal(image.data(), uint32_t(image.size()), 0);
    EXPECT_EQ(c.m_selectedWeapon, k.selected);
    EXPECT_EQ(bool(c.m_equipment[34]), k.slot34);
    for (int s = 0; s < CGameSprite::kSlotCount; ++s) {
      if (s != 10 && s != 34 && s != 35) {
        EXPECT_FALSE(c.m_equipment[s]) << s;
      }
    }
    // The written image never points past its items.
    Bytes out = MarshalOf(c, true);
    // 0x2B8 holds the offset of the slot table and 0x2C0 the item count. Only words 0 to 37 are
    // item indices; word 38 is the selected weapon and follows other rules, so the loop stops
    // before it. The fist is not stored, so with no items these words must read 0xFFFF.
    uint32_t slotOff = U32At(out, 0x2B8), items = U32At(out, 0x2C0);
    for (int w = 0; w < 38; ++w) {
      uint16_t v = U16At(out, slotOff + 2 * w);
      EXPECT_TRUE(v == 0xFFFF || v < items) << w;
    }
  }
}

// Word 37 is slot 34, which kFull fills with its fourth item. A partial image clears that word but
// keeps the item count at 4.
TEST(CreatureFile, NotFullDropsTheSlot34Reference) {
  Bytes image = GenerateCre(kFull);
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  Bytes out = MarshalOf(c, false);
  EXPECT_EQ(U16At(out, U32At(out, 0x2B8) + 2 * 37), 0xFFFF);
  EXPECT_EQ(U32At(out, 0x2C0), 4u);  // its record stays in the item section
}

TEST(CreatureFile, NotFullLeavesContainersOut) {
  TempDir dir;
  std::string itm = dir / "bag.itm";
  ASSERT_EQ(RunFixtureGen({"itm", itm, "--json", R"({"type": 36})"}), 0);
  // Static, so that the pointer given to dimmAttachData below stays valid after the test has
  // ended, while the resource may still be in the table.
  static Bytes bag = *ReadFile(itm);
  CResource* r = dimmFindResource(CResRef("BAGCNT"), 1005, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, bag.data(), uint32_t(bag.size()), false, true);
  // Identified, as an item needing no lore always is once built.
  Bytes image = GenerateCre(R"({"items": [{"name": "HELM01"}, {"name": "BAGCNT", "flags": 1}], "slots": {"0": 0, "21": 1}})");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  // Word 21 maps to slot 18, in step with word 18 mapping to slot 15.
  ASSERT_TRUE(c.m_equipment[18]);
  EXPECT_EQ(MarshalOf(c, true), image);
  Bytes part = MarshalOf(c, false);
  // Here the record itself goes, unlike the slot 34 item, which loses only its reference. The
  // count drops from 2 to 1 and word 21 must become 0xFFFF, or it would index past the items.
  EXPECT_EQ(U32At(part, 0x2C0), 1u);
  EXPECT_EQ(U16At(part, U32At(part, 0x2B8) + 2 * 21), 0xFFFF);
}

// Records (byte 0x033 = 0) come back as the images their effects hold:
// timing bits 0x100/0x200 as flags, dice or level fields by the class, the
// resource upper-cased, classless opcodes gone; the image says 0x033 = 1.
TEST(CreatureFile, RecordEffectsBecomeImages) {
  // DUR and FIRST are placeholders, filled in differently for the stored records and for the
  // expected images. The first record's timing 769 is 0x301: timing 1 with both flag bits, 0x100
  // and 0x200, set.
  const std::string records = R"("effect_records": [
      {"opcode": 12, "timing": 769, "duration": 5, "resource": "spwi101", "dice_count": 2, "dice_sides": 4294967295,
       "p1": -3, "p2": 7, "target": 2, "power": 3, "prob1": 60, "prob2": 10, "save_type": 4, "save_bonus": -2},
      {"opcode": 40, DUR "dice_count": 3, "dice_sides": 4, "special": 9},
      {"opcode": 350, "p1": 1},
      {"opcode": 331, DUR "dice_count": 1, "dice_sides": 6},
      {"opcode": 218, DUR FIRST "p1": 5, "p2": 1, "dice_count": 0, "dice_sides": 8}])";
  // Reading the creature refreshes it: its first list pass gives the
  // effects of timing mode 0 their absolute expiry (mode 4096, now 0 plus
  // 5 seconds). The skins' first pass rolls their dice (none here) once.
  auto with = [](std::string text, const std::string& timing, const std::string& first) {
    // The search starts again from the front after each replacement, so the inserted text must not
    // contain the placeholder or the loop would not end. The lower-case "duration" and
    // "first_application" do not match.
    for (size_t at = text.find("DUR"); at != std::string::npos; at = text.find("DUR")) text.replace(at, 3, timing);
    for (size_t at = text.find("FIRST"); at != std::string::npos; at = text.find("FIRST")) text.replace(at, 5, first);
    return text;
  };
  // The expected side already has the absolute expiry: 5 seconds become 75, at 15 ticks a second
  // from time 0.
  const std::string converted = with(records, "\"timing\": 4096, \"duration\": 75,", "\"first_application\": 0,");
  Bytes stored = GenerateCre("{\"effect48\": true, " + with(records, "\"duration\": 5,", "") + "}");
  Bytes images = GenerateCre("{" + converted + "}");
  ASSERT_FALSE(stored.empty());
  ASSERT_FALSE(images.empty());
  // Four images for five records, as the classless opcode leaves none.
  EXPECT_EQ(U32At(images, 0x2C8), 4u);
  CGameSprite c;
  c.Unmarshal(stored.data(), uint32_t(stored.size()), 0);
  EXPECT_TRUE(c.m_effectFormat48);
  EXPECT_EQ(MarshalOf(c, true), images) << Hex(MarshalOf(c, true));
  // A partial image keeps only the effects that outlast death (timing 9).
  Bytes part = MarshalOf(c, false);
  EXPECT_EQ(U32At(part, 0x2C8), 0u);
}

TEST(CreatureFile, FullImagesCarryTheLocalVariables) {
  Bytes image = GenerateCre("{}");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  // Set after loading, so the variable can reach the image only through Marshal, which turns it
  // into an effect of opcode 187.
  c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  CGameVariable v;
  v.SetName("TALKED");
  v.m_intValue = 3;
  c.m_pLocalVariables->SetVariable(v);
  Bytes out = MarshalOf(c, true);
  ASSERT_EQ(U32At(out, 0x2C8), 1u);
  // 0x2C4 is the offset of the effect section and 0x2C8 its count. The offsets added to e below
  // are fields within one effect image.
  size_t e = U32At(out, 0x2C4);
  EXPECT_EQ(U32At(out, e + 0x08), 187u);
  EXPECT_EQ(U32At(out, e + 0x14), 3u);  // parameter 1: the value
  EXPECT_EQ(U32At(out, e + 0x1C), 9u);  // kept past death
  EXPECT_EQ(std::memcmp(out.data() + e + 0xA0, "TALKED", 6), 0);
  // Writing again replaces, not repeats, the stored variables.
  Bytes again = MarshalOf(c, true);
  EXPECT_EQ(U32At(again, 0x2C8), 1u);
  // A partial image leaves the variables out, though they last past death.
  EXPECT_EQ(U32At(MarshalOf(c, false), 0x2C8), 0u);
  // The full writes left the variable's effect in the creature's own timed list, and the partial
  // write did not take it off. Exactly one is removed, so the second full write did replace the
  // first one's.
  EXPECT_EQ(c.RemoveTimedEffectsOfOpcode(187), 1u);
}

// The written image carries the opcode-186 effects; the creature keeps none
// of them, in either list.
TEST(CreatureFile, OpcodeMovingEffectsLeaveTheCreatureOnceWritten) {
  Bytes image = GenerateCre("{}");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  for (uint16_t opcode : {uint16_t(186), uint16_t(20), uint16_t(186)}) {
    CActiveEffect* e = vortan::NewEffect(opcode);
    e->m_timing = 1;
    c.TimedEffectList().AddTail(e);
  }
  // This one goes in the equipped list, to show that the clearing covers both lists and not just
  // the timed one.
  CActiveEffect* worn = vortan::NewEffect(186);
  worn->m_timing = CActiveEffect::kTimingWhileEquipped;
  c.EquippedEffects().AddTail(worn);
  Bytes out = MarshalOf(c, true);
  // Three matches the timed list alone: 186, 20, 186. The worn effect adds nothing to the count
  // although it is removed too.
  ASSERT_EQ(U32At(out, 0x2C8), 3u);
  const size_t e = U32At(out, 0x2C4);
  EXPECT_EQ(U32At(out, e + 0x08), 186u);
  // Effect images follow each other at 264 bytes, so this is the second one and the list order is
  // kept.
  EXPECT_EQ(U32At(out, e + 264 + 0x08), 20u);
  EXPECT_EQ(c.TimedEffectList().GetCount(), 1);
  EXPECT_TRUE(c.EquippedEffects().IsEmpty());
}

// Of five entries one survives. The second repeats the first in lower case, so the duplicate check
// ignores case; the third has no name, and level 9 and type 3 have no list to go to.
TEST(CreatureFile, KnownSpellsRefuseDuplicatesAndEmptyNames) {
  Bytes image = GenerateCre(R"({"known": [{"spell": "SPWI101", "level": 0, "type": 1},
      {"spell": "spwi101", "level": 0, "type": 1}, {"spell": "", "level": 0, "type": 1},
      {"spell": "SPWI999", "level": 9, "type": 1}, {"spell": "SPXX001", "level": 0, "type": 3}]})");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  EXPECT_EQ(c.m_knownSpellsWizard[0].size(), 1u);
  Bytes out = MarshalOf(c, true);
  // 0x2A4 is the known-spell count. It shows that the refused entries are dropped for good and not
  // written back.
  EXPECT_EQ(U32At(out, 0x2A4), 1u);
}

// Facings work in pairs: an odd one gives the same offset as the even one below it, as 5 does with
// 4 and 15 with 14. Facing 0 points to smaller y and 4 to larger x. At move scale 9 the step is 9
// across but only 6 up or down.
TEST(CreatureFile, AnimationOffsetFollowsTheFacing) {
  struct Case {
    int16_t facing;
    int32_t dx, dy;
  } cases[] = {{0, 0, -6}, {1, 0, -6}, {2, 9, -6}, {4, 9, 0}, {5, 9, 0}, {6, 9, 6}, {8, 0, 6}, {9, 0, 6},
               {10, -9, 6}, {12, -9, 0}, {13, -9, 0}, {14, -9, -6}, {15, -9, -6}};
  for (const Case& k : cases) {
    CPoint p = CGameSprite::AnimationOffset(CPoint(100, 200), 9, k.facing);
    EXPECT_EQ(p.x, 100 + k.dx) << k.facing;
    EXPECT_EQ(p.y, 200 + k.dy) << k.facing;
  }
  // Without an animation the move scale is 0: the offset is the position.
  CPoint p = CGameSprite::AnimationOffset(CPoint(5, 6), 0, 7);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
}

// Display names for the ordering test: SPWI1xx reads as the text after "SPWI1".
CString TestSpellName(const CString& spell) {
  // Looks the resource name up exactly as spelled; a spell not in the table gets an empty name.
  // The capitals are mixed on purpose of the ordering check: by plain byte value "Sleep" would
  // come before "blur".
  static const std::map<std::string, std::string> names = {
      {"SPWI101", "magic missile"}, {"SPWI102", "Armor"}, {"SPWI103", "Sleep"}, {"SPWI104", "blur"}};
  auto it = names.find(spell.GetString());
  return it == names.end() ? CString("") : CString(it->second.c_str());
}

TEST(CreatureFile, KnownSpellsAreOrderedByDisplayName) {
  // The lookup has to be in place before Unmarshal, as the lists are put in order while they are
  // read.
  SetSpellDisplayNameLookup(TestSpellName);
  Bytes image = GenerateCre(R"({"known": [{"spell": "SPWI101", "level": 0, "type": 1},
      {"spell": "SPWI103", "level": 0, "type": 1}, {"spell": "SPWI104", "level": 0, "type": 1},
      {"spell": "SPWI102", "level": 0, "type": 1}, {"spell": "SPWI103", "level": 0, "type": 1}]})");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  // The lookup is shared by the whole process, so it is reset before any check can fail and leave
  // it set for later tests.
  SetSpellDisplayNameLookup(nullptr);
  std::vector<std::string> order;
  // Takes exactly seven bytes, the length of the names in this spec, and so does not rely on a
  // terminator in the field.
  for (const auto& k : c.m_knownSpellsWizard[0]) order.emplace_back(reinterpret_cast<const char*>(k.m_spell), 7);
  // Armor, blur, magic missile, Sleep: the order ignores case and is not that of the resource
  // names. The second SPWI103 is refused, leaving four.
  EXPECT_EQ(order, (std::vector<std::string>{"SPWI102", "SPWI104", "SPWI101", "SPWI103"}));
}

// Damaged images: cut at every length, and a section offset or count garbled.
TEST(CreatureFile, DamagedImagesReadSafely) {
  Bytes image = GenerateCre(kFull);
  // The bound is inclusive, so the uncut image is tried as well as the empty one.
  for (size_t n = 0; n <= image.size(); ++n) {
    CCreatureFile file;
    bool ok = ReadCreatureFile(std::span<const uint8_t>(image.data(), n), "CUT", file);
    // A complete header is enough for success; sections that were cut off only lose their
    // contents.
    EXPECT_EQ(ok, n >= CCreatureFile::kHeaderSize) << n;
    CGameSprite c;
    c.Unmarshal(image.data(), uint32_t(n), 0);
    ASSERT_TRUE(c.m_equipment[10]) << n;
    // With less than a header the base stats must stay all zero, not filled with the part that was
    // there. The fist is still held.
    if (n < CCreatureFile::kHeaderSize) {
      for (uint8_t b : c.m_baseStats.m_bytes) ASSERT_EQ(b, 0) << n;
    }
    // Whatever was salvaged must write an image that is itself in order: reading it and writing it
    // again gives the same bytes.
    Bytes again = MarshalOf(c, true);
    CCreatureFile reread;
    EXPECT_TRUE(ReadCreatureFile(again, "AGAIN", reread));
    EXPECT_EQ(WriteCreatureFile(reread), again) << n;
  }
  // Each garbled offset or count drops its own section only.
  struct Garble {
    int offset;
    // The entries expected to be left in each section. Undamaged, kFull has 4, 3, 4 and 3, so a
    // row differs from that only in the section its offset belongs to.
    size_t known, memorization, items, effects;
  } garbles[] = {{0x2A0, 0, 3, 4, 3}, {0x2A4, 0, 3, 4, 3}, {0x2A8, 4, 0, 4, 3},
                 {0x2BC, 4, 3, 0, 3}, {0x2C0, 4, 3, 0, 3}, {0x2C8, 4, 3, 4, 0}};
  for (const Garble& g : garbles) {
    SCOPED_TRACE(g.offset);
    Bytes bad = GenerateCre(kFull, {"--garble", std::to_string(g.offset)});
    CCreatureFile file;
    std::vector<std::string> lines;
    bool read = false;
    {
      // The capture lasts for this block only, so its lines are copied out before it ends.
      vortan::testing::LogCapture log;
      read = ReadCreatureFile(bad, "GARBLED", file);
      lines = log.lines;
    }
    ASSERT_TRUE(read);
    if (g.offset == 0x2C8) {
      // The effect section goes whole, with one line naming the file.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("GARBLED: effect section"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(file.m_knownSpells.size(), g.known);
    EXPECT_EQ(file.m_memorization.size(), g.memorization);
    EXPECT_EQ(file.m_items.size(), g.items);
    EXPECT_EQ(file.m_effectCount, g.effects);
    // The creature's timed list gets what the section kept, whole or not at all.
    CGameSprite c;
    c.Unmarshal(bad.data(), uint32_t(bad.size()), 0);
    EXPECT_EQ(size_t(c.TimedEffectList().GetCount()), g.effects);
  }
  // Memorised entries outside their section are skipped, the record kept.
  Bytes bad = GenerateCre(kFull, {"--garble", std::to_string(0x2B4)});
  CCreatureFile file;
  ASSERT_TRUE(ReadCreatureFile(bad, "GARBLED", file));
  ASSERT_EQ(file.m_memorization.size(), 3u);
  // Without the damage the first two records would hold 2 and 1 spells.
  for (const auto& m : file.m_memorization) EXPECT_TRUE(m.m_spells.empty());
}

TEST(CreatureFile, StrengtheningRaisesAndRestores) {
  Bytes image = GenerateCre(R"({"identity": [255,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0], "hp": 20, "max_hp": 20,
      "xp_value": 300, "gold": 10, "thac0": 15, "levels": [4, 0, 0]})");
  CGameSprite c;
  c.Unmarshal(image.data(), uint32_t(image.size()), 0);
  // Hit points go from 20 to 20 x 3 + 80 = 140, experience value from 300 to 1600, gold from 10 to
  // 85, level from 4 to 16 and THAC0 from 15 down to 10. The maximum hit points follow, also to
  // 140.
  c.ApplyStrengtheningMode(true, true, true);
  using F = CCreatureFileHeader;
  EXPECT_EQ(c.m_baseStats.U8(F::kStrengthened), 1);
  EXPECT_EQ(c.m_baseStats.U16(F::kHitPoints), 20 * 3 + 80);
  EXPECT_EQ(c.m_baseStats.U32(F::kXPValue), 300u * 2 + 1000);
  EXPECT_EQ(c.m_baseStats.U32(F::kGold), 85u);
  EXPECT_EQ(c.m_baseStats.U8(F::kLevels), 16);
  EXPECT_EQ(int8_t(c.m_baseStats.U8(F::kTHAC0)), 10);
  EXPECT_EQ(c.m_derivedStats.GetStat(1), 140);
  // Switching off works the sums backwards, as in (140 - 80) / 3 = 20, and must land on the loaded
  // values exactly.
  c.ApplyStrengtheningMode(false, true, true);
  EXPECT_EQ(c.m_baseStats.U8(F::kStrengthened), 0);
  EXPECT_EQ(c.m_baseStats.U16(F::kHitPoints), 20);
  EXPECT_EQ(c.m_baseStats.U32(F::kXPValue), 300u);
  EXPECT_EQ(c.m_baseStats.U32(F::kGold), 10u);
  EXPECT_EQ(c.m_baseStats.U8(F::kLevels), 4);
  EXPECT_EQ(int8_t(c.m_baseStats.U8(F::kTHAC0)), 15);
  // Party-side creatures and dead ones are left alone.
  Bytes party = GenerateCre(R"({"identity": [2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0], "hp": 20})");
  // The same object is loaded again. Its strengthened mark is 0 before the call, so a 0 afterwards
  // means that the call did nothing.
  c.Unmarshal(party.data(), uint32_t(party.size()), 0);
  c.ApplyStrengtheningMode(true, true, true);
  EXPECT_EQ(c.m_baseStats.U8(F::kStrengthened), 0);
  // The enemy identity stays 255 here, so only the 0 hit points, which make the creature dead on
  // loading, can be the reason for the refusal.
  Bytes dead = GenerateCre(R"({"identity": [255,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0], "hp": 0})");
  c.Unmarshal(dead.data(), uint32_t(dead.size()), 0);
  c.ApplyStrengtheningMode(true, true, true);
  EXPECT_EQ(c.m_baseStats.U8(F::kStrengthened), 0);
}

}  // namespace
}  // namespace vortan::testing
