// The usability paragraph: the lists, their choice and the restriction effects, exact texts over a "#n" talk table.
#include <gtest/gtest.h>

#include <string>

#include "CreatureRecordsFixture.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

// Builds the usability paragraph for small generated items and compares it as a whole string. The
// fixture turns masks into item specs, runs them through BuildDescription and offers helpers for
// the expected side. Because the talk table answers each text number as "#n", the expected strings
// show which texts were chosen and in what order. The first test covers the class and kit lists,
// the second the ITEM_USE rows that replace them.
class Usability : public RecordsTest {
 protected:
  // The name matters beyond the resource, since ITEM_USE rows are found by it. The result is
  // copied into a std::string before the item and its text are destroyed.
  std::string Text(const std::string& spec, const char* name = "ITEM") {
    AttachItem(name, spec);
    CItemInstance item(CResRef(name), 1, 1, 1, 0, 0);
    CString text;
    item.BuildDescription(text);
    return text.GetString();
  }
  static std::string L(uint32_t strref) { return "\n" + H(strref); }
  // The kit mask is written as four separate bytes, highest first: 0x12345678 becomes [18, 52, 86,
  // 120]. The extra text goes inside the closing brace and so must start with a comma.
  static std::string Spec(uint32_t mask, uint32_t kit = 0, const std::string& extra = "") {
    return "{\"usability\": " + std::to_string(mask) + ", \"kit\": [" + std::to_string(kit >> 24) + ", " +
           std::to_string((kit >> 16) & 0xFF) + ", " + std::to_string((kit >> 8) & 0xFF) + ", " +
           std::to_string(kit & 0xFF) + "]" + extra + "}";
  }
  // Turns bit numbers into a mask: Bits({0, 1}) is 1 | 2 = 3.
  static uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t m = 0;
    for (int b : bits) m |= 1u << b;
    return m;
  }

  HashTalkTable talk_;
};

// The two headings a paragraph can open with; the one found in the result shows whether the
// exclusion or the permission form was chosen.
const uint32_t kExcluded = 0xF004CA, kPermitted = 0xF004CC;

TEST_F(Usability, ListsAndTheirChoice) {
  ASSERT_TRUE(talk_.ok());
  Rules();
  const uint32_t c7 = 0xF0038D, c18 = 0xF0050B;
  // Every class and combination bit but 8 and 18, with kit mark 0x4000 and
  // all class-18 kits but 0x40 excluded: the permission list is shorter.
  const uint32_t allClassesBut8And18 = Bits({6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 29, 30});
  const uint32_t kitsBut40 = 0x4000 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x80000000u;
  // Some rows depend on each other's rules. With bits 7, 8 and 18 only 7 and 18 are listed, as 8
  // is implied by them. For an opcode 319 effect, power 1 gives the permission heading and
  // replaces the list of class 7, while power 2 gives the exclusion heading.
  const struct {
    const char* what;
    std::string spec;
    std::string want;
  } cases[] = {
      {"nothing applies", Spec(0), ""},
      {"nobody", Spec(0xFFFFFFFFu, 0x12345678), H(kExcluded) + "\n" + H(0xF0050A)},
      {"one class", Spec(Bits({7})), H(kExcluded) + L(c7)},
      {"chaotic and evil", Spec(Bits({0, 1})),
       H(kExcluded) + L(0xF00387) + L(0xF00386) + L(0xF00388) + L(0xF0045E) + L(0xF00439)},
      {"implied combination", Spec(Bits({7, 8, 18})), H(kExcluded) + L(c7) + L(c18)},
      {"kit name in the combinations", Spec(allClassesBut8And18, kitsBut40),
       H(kPermitted) + "\n" + H(c7) + " / " + H(0xF00424) + L(0xF00424) + L(0xF00342)},
      {"every class, no alignment or race", Spec(allClassesBut8And18 | Bits({8, 18})), ""},
      {"restriction effect", Spec(Bits({7}), 0, R"(, "equip_effects": [{"opcode": 319, "power": 1, "special": 123}])"),
       H(kPermitted) + "\n#123"},
      {"exclusion effect", Spec(0, 0, R"(, "equip_effects": [{"opcode": 319, "power": 2, "special": 123}])"),
       H(kExcluded) + "\n#123"},
      {"kits only", Spec(0, 0x1 | 0x40000000),
       H(kExcluded) + L(0xF00419) + L(0xF00342)},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.spec), c.want) << c.what;
}

TEST_F(Usability, ItemUseRowsGiveTheirUserText) {
  ASSERT_TRUE(talk_.ok());
  AttachTable("ITEM_USE", "2DA V1.0\n0\nFLAG STRREF USERNAME USER\nSWORD 1 0 0 Wardens\nBLADE 5 0 40 x\n");
  // Called after the table is attached, so that the rules can find it.
  Rules();
  // The mask excludes class 7, yet the row's user text replaces that list and the heading changes
  // to the permission form.
  EXPECT_EQ(Text(Spec(Bits({7})), "SWORD"), H(kPermitted) + "\nWardens");
  EXPECT_EQ(Text(Spec(0), "SWORD"), H(kPermitted) + "\nWardens");  // no lists: the user text
  EXPECT_EQ(Text(Spec(0, 0x8), "BLADE"), H(kPermitted) + "\n#40");  // FLAG 5 AND 3 = 1, a strref user
  // A restriction effect wins only without a row.
  EXPECT_EQ(Text(Spec(Bits({7}), 0, R"(, "equip_effects": [{"opcode": 319, "power": 1, "special": 9}])"), "SWORD"),
            H(kPermitted) + "\nWardens");
}

}  // namespace
