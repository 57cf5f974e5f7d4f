// A world for the character sheet texts: a talk table whose texts name their strrefs, the rule tables the sheet reads, generated items and armed creatures.
#pragma once

#include <lua.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "creature/StateFixture.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/RulesText.h"
#include "support/Fixtures.h"
#include "support/LuaScope.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Entry i of the talk table reads "s<i>"; engine string 0xF00000 + n reads
// "#F<hex>" (five hex digits), the token texts adding their tokens.
struct SheetTalk {
  // Generates the talk file on first use and returns the same path for the rest of the process.
  // The path is kept even when generation fails, so later worlds would then fail to open it too.
  static const std::string& File() {
    static TempDir* dir = &LastingTempDir();
    static const std::string file = [] {
      const std::string f = *dir / "sheet.tlk";
      EXPECT_EQ(RunFixtureGen({"sheettlk", f}), 0);
      return f;
    }();
    return file;
  }
  // Registered by address with the application and the rules, so this object must stay in place
  // while either may look up a text.
  CTalkTable talk;
  SheetTalk() {
    EXPECT_TRUE(OpenTalkFile(talk, 0, File().c_str()));
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount);
    // Engine string n is mapped to talk table entry 16000 + n. For 0xF00234, n is 0x234 or 564, so
    // the text is that of entry 16564.
    for (uint32_t n = 0; n < engine.size(); ++n) engine[n] = 16000 + n;
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
    SetRulesTalkTable(&talk);
  }
  // Both registrations are cleared in the destructor's body, which runs before the talk member is
  // destroyed, so neither is left pointing at a dead table.
  ~SheetTalk() {
    SetRulesTalkTable(nullptr);
    SetApplicationTalkTable(nullptr);
  }
};

// Answers proficiency levels from a table the test sets.
class SheetCreature : public StateCreature {
 public:
  // An id the test did not set reads as rank 0; the base class is not asked.
  int32_t GetProficiency(int32_t id) const override {
    auto it = levels.find(id);
    return it != levels.end() ? it->second : 0;
  }
  std::map<int32_t, int32_t> levels;
};

// Each name is attached once per process, since the set is shared by every file that includes this
// header. A second call with the same name is ignored even if its spec differs, so a changed item
// needs a new name.
inline void AttachWeapon(const std::string& name, const std::string& spec) {
  static std::set<std::string> attached;
  if (!attached.insert(name).second) return;
  AttachBytes(name, 1005, GenerateRecord("weapon", spec));
}

// The rule tables and items of the sheet tests. Strengths 17 and 18 give
// to-hit 1 and damage 1 and 2; dexterity 16 gives missile to-hit 2 and
// armour -2; proficiency rank 2 gives to-hit 1 and damage 2.
struct SheetWorld : StateWorld {
  // Members are destroyed in reverse order and before the base class: the Lua state goes first,
  // then the talk table, then what StateWorld holds.
  SheetTalk talkTable;
  ScopedLuaState lua;
  SheetWorld() {
    // Rows are strengths 0 to 25. Damage is the row less 16 from 17 upwards, so 17 gives 1 and 18
    // gives 2, while to-hit stays at 1.
    Table(RuleTable::STRMOD, NumberTable(26, {"TO_HIT", "DAMAGE", "BASH", "WEIGHT"}, [](int r, int c) {
            return c == 0 ? (r >= 17 ? 1 : 0) : c == 1 ? (r >= 17 ? r - 16 : 0) : c == 3 ? 500 : 0;
          }));
    Table(RuleTable::STRMODEX,
          NumberTable(101, {"TO_HIT", "DAMAGE"}, [](int r, int c) { return r >= 50 ? (c == 0 ? 1 : 3) : 0; }));
    Table(RuleTable::DEXMOD, NumberTable(26, {"REACTION", "MISSILE", "AC"}, [](int r, int c) {
            return r >= 16 ? (c == 1 ? 2 : c == 2 ? -2 : 0) : 0;
          }));
    Table(RuleTable::WSPECIAL, "2DA V1.0\n0\n HIT DAMAGE SPEED\n0 0 0 0\n1 0 0 0\n2 1 2 0\n3 2 2 0\n");
    // A row's name joins the style and its rank. Ranks 0 and 1 exist here, and two weapons cost -4
    // and -8 at rank 0 but -2 and -6 at rank 1.
    Table(RuleTable::STYLBONU,
          "2DA V1.0\n0\n DAMAGE_RIGHT DAMAGE_LEFT THAC0_RIGHT THAC0_LEFT AC_BASE AC_MISSILE SPEED CRITICALROLL\n"
          "TWOHANDED-0 0 0 0 0 0 0 0 0\nTWOHANDED-1 1 0 0 0 0 0 1 1\n"
          "SWORDANDSHIELD-0 0 0 0 0 0 0 0 0\nSWORDANDSHIELD-1 0 0 0 0 -1 -2 0 0\n"
          "SINGLEWEAPON-0 0 0 0 0 0 0 0 0\nSINGLEWEAPON-1 0 0 1 0 0 0 0 -1\n"
          "TWOWEAPON-0 0 0 -4 -8 0 0 0 0\nTWOWEAPON-1 0 0 -2 -6 0 0 0 0\n");
    Table(RuleTable::CLSWPBON, "2DA V1.0\n0\n ZERO_SKILL_THAC0\nFIGHTER 2\nMAGE 5\nTHIEF 3\nRANGER 2\nCLERIC 3\n");
    // MakeSheet's creatures are of race 1, the human column, which holds zeros; the elf column
    // would add 1 for ids 89 and 104.
    Table(RuleTable::RACETHAC, "2DA V1.0\n0\n HUMAN ELF\n89 0 1\n90 0 0\n104 0 1\n");
    Table(RuleTable::RACETEXT, "2DA V1.0\n0\n ID NAME X TEXT\nHUMAN 1 0 0 1201\nELF 2 0 0 1202\n");
    // Names the hit dice table of each class. Rangers share the fighter's, while thieves and
    // clerics share the mage's.
    Table(RuleTable::HPCLASS, "2DA V1.0\n*\n TABLE\nFIGHTER HPFIGHT\nMAGE HPMAGE\nTHIEF HPMAGE\n"
                              "RANGER HPFIGHT\nCLERIC HPMAGE\n");
    // Levels 4 to 9 have no row, which the test of a level the table lacks relies on. Row 10 has
    // no dice and a fixed modifier of 3.
    AttachTable("HPFIGHT", "2DA V1.0\n0\n SIDES ROLLS MODIFIER\n1 10 1 0\n2 10 1 0\n3 10 1 0\n10 0 0 3\n");
    AttachTable("HPMAGE", "2DA V1.0\n0\n SIDES ROLLS MODIFIER\n1 4 1 0\n2 4 1 0\n3 4 1 0\n");
    // Starts at 15, so a constitution of 10 finds no row and gives no bonus.
    Table(RuleTable::HPCONBon, "2DA V1.0\n0\n WARRIOR OTHER MIN_ROLL\n15 1 1 0\n16 2 1 0\n17 3 2 0\n18 4 2 0\n");
    Table(RuleTable::XPLevel, "2DA V1.0\n0\n 1 2 3 4 5\nFIGHTER 0 2000 4000 8000 99999999\n"
                              "MAGE 0 2500 5000 10000 99999999\nTHIEF 0 1250 2500 5000 99999999\n"
                              "RANGER 0 2250 4500 9000 99999999\nCLERIC 0 1500 3000 6000 99999999\n");
    Table(RuleTable::WeapProf, "2DA V1.0\n0\n ID NAME DESC\nLONGSWORD 89 1089 2089\nDAGGER 90 1090 2090\n"
                               "BOW 104 1104 2104\nTWOHANDED 111 1111 2111\nSWORDSHIELD 112 1112 2112\n"
                               "SINGLE 113 1113 2113\nTWOWEAPON 114 1114 2114\n");
    // Cleric and ranger each have two rows with the same class number, told apart by the last
    // column.
    Table(RuleTable::CLASTEXT, "2DA V1.0\n-1\n CLASS KIT LOWER DESC MIXED HELP FLAG\nMAGE 1 16384 1001 0 1101 0 0\n"
                               "FIGHTER 2 16384 1002 0 1102 0 0\nCLERIC 3 16384 1003 0 1103 0 0\n"
                               "CLERICF 3 16384 1033 0 1133 0 1\nRANGERF 12 16384 1042 0 1142 0 1\n"
                               "THIEF 4 16384 1004 0 1104 0 0\nRANGER 12 16384 1012 0 1112 0 0\n");
    // Items: general names 301.., identified names 401...
    AttachWeapon("U7SWORD", R"({"type": 20, "name": 301, "ident_name": 401, "proficiency": 89, "abilities": [{"type": 1,
        "location": 1, "to_hit": 2, "dice_sides": 8, "dice_count": 1, "damage_bonus": 1, "flags": 1}]})");
    AttachWeapon("U7DAGGR", R"({"type": 16, "name": 302, "ident_name": 402, "proficiency": 90, "abilities": [{"type": 1,
        "location": 1, "dice_sides": 4, "dice_count": 1, "flags": 1}]})");
    // Opcode 0 with param2 0 is an armour bonus, shown as -1; with param2 16, as on the plate and
    // the chain, it is a base armour class.
    AttachWeapon("U7SHLD", R"({"type": 12, "name": 303, "ident_name": 403, "abilities": [],
        "equip_effects": [{"opcode": 0, "param1": 1, "param2": 0, "timing": 2}]})");
    AttachWeapon("U7BOW", R"({"type": 15, "name": 304, "ident_name": 404, "proficiency": 104, "flags": 2, "abilities": [{"type": 4,
        "location": 1, "to_hit": 1, "launcher": 1}]})");
    AttachWeapon("U7ARROW", R"({"type": 5, "name": 305, "ident_name": 405, "abilities": [{"type": 2, "location": 3, "to_hit": 1,
        "dice_sides": 6, "dice_count": 1, "launcher": 1, "flags": 0}]})");
    // The third effect has timing 1 where the others have 2. That keeps its 9 points of damage out
    // of the record texts.
    AttachWeapon("U7PLATE", R"({"type": 2, "name": 306, "ident_name": 406, "abilities": [],
        "equip_effects": [{"opcode": 0, "param1": 1, "param2": 16, "timing": 2},
                          {"opcode": 0, "param1": 2, "param2": 0, "timing": 2},
                          {"opcode": 73, "param1": 9, "param2": 0, "timing": 1}]})");
    AttachWeapon("U7CHAIN", R"({"type": 2, "name": 307, "ident_name": 407, "abilities": [],
        "equip_effects": [{"opcode": 0, "param1": 5, "param2": 16, "timing": 2}]})");
    // Affects two texts at once: 2 damage, and a base to-hit of 12 at power 3, which effects have
    // to exceed to replace it.
    AttachWeapon("U7RING", R"({"type": 10, "name": 308, "ident_name": 408, "abilities": [],
        "equip_effects": [{"opcode": 73, "param1": 2, "param2": 0, "timing": 2},
                          {"opcode": 54, "param1": 12, "param2": 1, "timing": 2, "power": 3}]})");
    // Has neither dice nor a damage effect, unlike the staff, whose ability lacks dice but has an
    // effect that rolls them.
    AttachWeapon("U7WAND", R"({"type": 20, "name": 309, "ident_name": 409, "abilities": [{"type": 1, "location": 1}]})");
    AttachWeapon("U7TWOHD", R"({"type": 20, "name": 311, "ident_name": 411, "flags": 2, "proficiency": 89,
        "abilities": [{"type": 1, "location": 1, "dice_sides": 10, "dice_count": 2}]})");
    AttachWeapon("U7BULL", R"({"type": 14, "name": 312, "ident_name": 412, "abilities": [{"type": 2, "location": 3}]})");
    AttachWeapon("U7STAFF", R"({"type": 20, "name": 314, "ident_name": 414, "abilities": [{"type": 1,
        "location": 1, "effects": [{"opcode": 12, "param1": 3, "dice_count": 2, "dice_sides": 6}]}]})");
    AttachWeapon("U7BOLT", R"({"type": 31, "name": 310, "ident_name": 410, "abilities": [{"type": 2, "location": 3}]})");
  }
  // Makes a level-3 creature at 100,100 and returns a pointer that the world's list owns, so
  // callers must not delete it. Rebuild is not called here; a test that needs derived stats does
  // so after setting levels and items.
  SheetCreature* MakeSheet(uint8_t cls = 2) {
    auto c = std::make_unique<SheetCreature>();
    int32_t id = -1;
    // Add writes the new id into its argument, so the id fields are filled after it. The registry
    // gets the object's address, which stays the same when the unique_ptr is moved into the list.
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_Instance = id;
    c->m_liveTypeAI.m_Class = c->m_fileSpec.m_Class = cls;
    c->m_liveTypeAI.m_Race = c->m_fileSpec.m_Race = 1;
    c->AddToArea(b.area.get(), {100, 100}, 0, 0);
    const uint8_t abilities[7] = {17, 0, 10, 10, 16, 16, 10};  // str, extra, int, wis, dex, con, cha
    // The seven abilities are consecutive bytes, so the array's order has to match the record's
    // layout.
    for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, abilities[i]);
    c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 30);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 25);
    c->m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, 19);
    c->m_baseStats.SetU16(CCreatureFileHeader::kArmorClass, 10);
    c->m_baseStats.SetU8(CCreatureFileHeader::kAttacks, 1);
    c->m_baseStats.SetU8(CCreatureFileHeader::kLevels, 3);
    // Taken before the move, which leaves c null.
    SheetCreature* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  // Replaces the slot's item, destroying the previous one; a null name empties the slot. The item
  // fields are synchronised each time, but derived stats stay as they were until the test rebuilds
  // them.
  static void Hold(CGameSprite& c, int slot, const char* item) {
    c.m_equipment[slot].reset(item ? new CItemInstance(CResRef(item), 0, 0, 0, 0, 0) : nullptr);
    c.SyncItemFields();
  }
};

// The four record texts of a creature.
struct RecordTextsOf {
  CString ac, hp, toHit, damage;
};

// Lines of a text ("\n" separated).
inline std::vector<std::string> Lines(const std::string& text) {
  // Yields one entry more than there are line breaks: "" gives one empty line and "a\n" gives "a"
  // and "". Entry 0 therefore exists for whatever text is passed.
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return out;
}

// The Lua stack top before and after a block.
struct StackCheck {
  lua_State* L;
  int top;
  explicit StackCheck(lua_State* state) : L(state), top(lua_gettop(state)) {}
  // Checks on leaving the scope, so whatever the block pushes has to be popped before then. A
  // mismatch is recorded as a failure without stopping the test.
  ~StackCheck() { EXPECT_EQ(lua_gettop(L), top) << "the stack is not as it was found"; }
};

}  // namespace vortan::testing
