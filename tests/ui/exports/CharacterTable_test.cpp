// The characters table: golden whole entries of five characters, and the rules of its keys, equipment and spells as cases.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "creature/BodyColors.h"
#include "game/CharacterTableSeam.h"
#include "screens/InventorySlots.h"
#include "support/TestAppHost.h"
#include "ui/exports/CharacterTable.h"
#include "ui/exports/EquipmentTable.h"
#include "ui/exports/ProficienciesPage.h"
#include "ui/exports/SheetFixture.h"
#include "ui/exports/SpellTables.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// The set lives as long as the test program, so a name is attached once and its first spec stays:
// a later call with the same name and another spec changes nothing.
inline void AttachSpellFixture(const std::string& name, const std::string& spec) {
  static std::set<std::string> attached;
  if (attached.insert(name).second) AttachBytes(name, 1006, GenerateRecord("spl", spec));
}

// The kit as the creature file holds it (halves exchanged) and as the
// creature keeps it.
void SetKit(CGameSprite& c, uint32_t kit) {
  // For kit 0x10000 the file gets 1 in the first half and 0 in the second, while m_kit gets the
  // whole value. Both copies are written so that file and creature agree.
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kit >> 16));
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kit));
  c.m_kit = kit;
}

// A Lua value as text: tables with their keys sorted, one "path = value"
// line per leaf, so that a golden file shows each key on its own line.
void Dump(lua_State* L, int index, const std::string& path, std::vector<std::string>& out) {
  // The recursive call passes -1, which would point at another value as soon as something is
  // pushed, so the index is made absolute first.
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TTABLE) {
    std::string v;
    switch (lua_type(L, index)) {
      case LUA_TNUMBER: {
        char b[48];
        // Seventeen digits tell any two doubles apart, and whole numbers still print without a
        // decimal point, such as 4294967295.
        std::snprintf(b, sizeof b, "%.17g", lua_tonumber(L, index));
        v = b;
        break;
      }
      case LUA_TSTRING: {
        v = "\"";
        // A line break inside a string becomes a backslash and an n, which keeps each leaf on one
        // line of the golden file. Other characters, quotes included, go through unchanged.
        for (const char* p = lua_tostring(L, index); *p; ++p) v += *p == '\n' ? std::string("\\n") : std::string(1, *p);
        v += "\"";
        break;
      }
      case LUA_TBOOLEAN: v = lua_toboolean(L, index) ? "true" : "false"; break;
      default: v = lua_typename(L, lua_type(L, index));
    }
    out.push_back(path + " = " + v);
    return;
  }
  std::vector<std::pair<std::string, int>> keys;  // sort text, ref in a side table
  // The side table keeps the keys themselves, with their Lua types, while the vector sorts only
  // texts and positions. Without it the number 3 and the string "3" could not be told apart when
  // the value is fetched.
  lua_newtable(L);
  const int side = lua_gettop(L);
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // Only the value is popped; lua_next needs the key on top to find the next pair. The key's
    // type is tested before lua_tostring, because that call would turn a number key into a string
    // in place and upset the traversal.
    lua_pop(L, 1);
    std::string sort;
    if (lua_type(L, -1) == LUA_TNUMBER) {
      char b[48];
      // The leading 0 puts number keys before string keys, which start with 1. The zero padding
      // makes text order follow numeric order for keys from zero up: 2 becomes
      // 0000000000000002.000 and sorts before 10.
      std::snprintf(b, sizeof b, "0%020.3f", lua_tonumber(L, -1));
      sort = b;
    } else {
      sort = std::string("1") + lua_tostring(L, -1);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, side, ++n);
    keys.emplace_back(sort, n);
  }
  std::sort(keys.begin(), keys.end());
  // An empty table has no leaves and would vanish from the output, so it gets a line of its own.
  if (keys.empty()) out.push_back(path + " = {}");
  for (const auto& [sort, ref] : keys) {
    lua_rawgeti(L, side, ref);
    std::string name;
    if (lua_type(L, -1) == LUA_TNUMBER) {
      char b[48];
      // Number keys appear in brackets and string keys after a dot, so [3] and .3 are different
      // keys. At the top level the dot is left out.
      std::snprintf(b, sizeof b, "[%.17g]", lua_tonumber(L, -1));
      name = b;
    } else {
      name = std::string(path.empty() ? "" : ".") + lua_tostring(L, -1);
    }
    // lua_gettable replaces the key on top with its value, so a single pop after the recursion
    // leaves the side table on top for the next round.
    lua_gettable(L, index);
    Dump(L, -1, path + name, out);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// Supplies the rule tables, the Lua globals and the helpers for the whole entry. A test usually
// makes a creature, puts items in its slots, calls Refresh, adjusts statistics by hand, calls
// Export, and reads the result with Get, Entry or Golden.
struct CharacterTableTest : ::testing::Test {
  SheetWorld w;
  lua_State* L = LuaState();
  TestAppHost host;
  void SetUp() override {
    ResetColorTablesForTest();
    SortColorTablesByHue();
    // The exporter writes into the global characters and takes its labels from t. This t returns
    // the key behind "T:", so an expected value shows which label was asked for.
    ASSERT_EQ(luaL_dostring(L, "characters = {} t = function(k) return 'T:' .. k end"), LUA_OK);
    // The page's further tables: reputation texts, starting reputation,
    // thief skills by class, racial enemies, script titles, state texts.
    w.Table(RuleTable::RepTxt, "2DA V1.0\n0\n TEXT\n" + Rows(21, [](int r) { return std::to_string(5000 + r); }));
    w.Table(RuleTable::repstart, "2DA V1.0\n10\n VALUE\nL_G 12\nN_G 11\nC_G 10\nN_N 10\nC_E 2\n");
    // Skills by row, classes by column.
    w.Table(RuleTable::thiefscl,
            "2DA V1.0\n0\n THIEF CLERIC_THIEF BARD RANGER STALKER\nOPEN_LOCKS 100 100 0 0 0\n"
            "FIND_TRAPS 100 100 0 0 0\nPICK_POCKETS 100 100 100 0 0\nMOVE_SILENTLY 100 100 0 100 100\n"
            "HIDE_IN_SHADOWS 100 100 0 100 100\nDETECT_ILLUSION 0 0 0 0 0\nSET_TRAPS 100 100 0 0 0\n");
    w.Table(RuleTable::HateRace, "2DA V1.0\n-1\n NAME ID\nORC 6001 112\nGOBLIN 6002 113\n");
    // 15729878 is 0xF004D6, the engine string with the WEAPONNAME token that the script title test
    // fills. The CUSTOM row gives the title for a script that has no row of its own.
    w.Table(RuleTable::ScrpDesc, "2DA V1.0\n-1\n TITLE DESCRIPTION\nFIGHT1 7001 7101\nCOLON 15729878 7102\nCUSTOM 7009 7109\n");
    // Row 7 holds a cell that is not a number on purpose: the status effect test expects the
    // reference 0 from it.
    w.Table(RuleTable::StatDesc, "2DA V1.0\n-1\n DESCRIPTION\n3 8003\n7 x\n");
    w.Table(RuleTable::SneakAtt, "2DA V1.0\n0\n 1 2 3 4\nTHIEF 1 1 2 2\nSTALKER 0 1 1 1\n");
    w.Table(RuleTable::CrippStr, "2DA V1.0\n0\n 1 2 3 4\nTHIEF 0 0 1 1\nSTALKER 0 0 0 1\n");
    w.Table(RuleTable::Backstab, "2DA V1.0\n1\n 1 2 3 4\nTHIEF 2 2 3 3\n");
    // One row for each score from 0 to 25. Row 17, the wizard's intelligence in the golden test,
    // reads 51, 8 and 12.
    w.Table(RuleTable::INTMOD, "2DA V1.0\n0\n LEARN MAXLEVEL MAXSPELLS\n" + Rows(26, [](int r) {
              return std::to_string(r * 3) + " " + std::to_string(r / 2) + " " + std::to_string(r > 10 ? r - 5 : 6);
            }));
    // This table and the next are read one column below the score, since the columns start at C0.
    // Charisma 10 finds 9 - 9 = 0 and reputation 12 finds 11 - 8 = 3, which makes the reaction +3.
    w.Table(RuleTable::RModCHR, "2DA V1.0\n0\n" + Header(25) + "\nREACTION" + Values(25, [](int c) { return c - 9; }));
    w.Table(RuleTable::RModRep, "2DA V1.0\n0\n" + Header(20) + "\nREACTION" + Values(20, [](int c) { return c - 8; }));
    w.Table(RuleTable::MxSplPrs, "2DA V1.0\n0\n 1 2 3 4 5 6 7\n1 1 0 0 0 0 0 0\n2 2 0 0 0 0 0 0\n3 3 2 1 1 0 0 0\n");
    // Row 17 gives bonus spells for levels 1 to 3 and none for level 4, which sets the number of
    // lines in the cleric test.
    w.Table(RuleTable::MxSplWIS, "2DA V1.0\n0\n 1 2 3 4 5 6 7\n10 0 0 0 0 0 0 0\n17 2 2 1 0 0 0 0\n18 2 2 1 1 0 0 0\n");
    // The reputation is held in tenths: 125 is shown as 12 and picks the text 5012.
    w.game.m_nReputation = 125;
    w.game.m_nPartyGold = 4321;
  }
  void TearDown() override {
    // The inventory test installs a pointer to a local object. Clearing it here, where a test that
    // stopped at a failed assertion also arrives, keeps the pointer from outliving that object.
    SetInventorySlots(nullptr);
    luaL_dostring(L, "characters = nil t = nil");
  }
  static std::string Rows(int n, const std::function<std::string(int)>& f) {
    std::string s;
    for (int r = 0; r < n; ++r) s += std::to_string(r) + " " + f(r) + "\n";
    return s;
  }
  static std::string Header(int n) {
    std::string s;
    for (int c = 0; c < n; ++c) s += " C" + std::to_string(c);
    return s;
  }
  static std::string Values(int n, const std::function<int(int)>& f) {
    std::string s;
    for (int c = 0; c < n; ++c) s += " " + std::to_string(f(c));
    // The row's line break is added here but not in Header, which is why the callers put one
    // before REACTION themselves.
    return s + "\n";
  }

  // Sets the live and the file copy of alignment and gender alike, and gives the file saves of 12
  // to 16. It does not rebuild the creature, so tests can change file bytes first and then call
  // Refresh.
  SheetCreature* Make(uint8_t cls) {
    SheetCreature* c = w.MakeSheet(cls);
    c->m_liveTypeAI.m_Alignment = c->m_fileSpec.m_Alignment = 0x11;
    c->m_liveTypeAI.m_Gender = c->m_fileSpec.m_Gender = 1;
    c->m_baseStats.SetU32(CCreatureFileHeader::kLongName, 77);
    // The sound set is an array of 4-byte string references; this fills entry 74.
    c->m_baseStats.SetU32(CCreatureFileHeader::kSoundSet + 74 * 4, 88);
    SetKit(*c, 0x4000);
    for (int i = 0; i < 5; ++i) c->m_baseStats.SetU8(CCreatureFileHeader::kSaves + i, uint8_t(12 + i));
    const char portrait[] = "hero1l";
    // Six letters are written without the terminating zero; the rest of the field keeps what
    // MakeSheet left there.
    for (int i = 0; i < 6; ++i) c->m_baseStats.SetU8(CCreatureFileHeader::kPortraitLarge + i, uint8_t(portrait[i]));
    return c;
  }
  void Refresh(CGameSprite& c) { StateWorld::Rebuild(c); }
  void Export(CGameSprite& c) {
    // Checks the stack around each export, so the tests of failing exports also prove that an
    // error leaves nothing behind.
    StackCheck check(L);
    ExportCharacterTable(c);
  }
  // characters[id] as "path = value" lines.
  std::vector<std::string> Entry(const CGameSprite& c) {
    std::vector<std::string> out;
    lua_getglobal(L, "characters");
    // The entry is keyed by the object ID as a number, so a raw integer read finds it.
    lua_rawgeti(L, -1, c.m_id);
    Dump(L, -1, "", out);
    lua_pop(L, 2);
    return out;
  }
  // One value of characters[id] by a Lua path ("proficiencies.lore.current"),
  // as Dump writes it; "nil" when absent.
  std::string Get(const CGameSprite& c, const std::string& path) {
    // A segment "$n" is the string key "n"; other digits are number keys.
    const std::string chunk = "local v = characters[" + std::to_string(c.m_id) + "]\nfor k in string.gmatch('" + path +
                              "', '[^.]+') do if type(v) ~= 'table' then return nil end "
                              "if k:sub(1, 1) == '$' then k = k:sub(2) else k = tonumber(k) or k end v = v[k] end "
                              "return v";
    // The chunk walks the path one segment at a time and returns nil as soon as it would have to
    // index something that is not a table. A Lua error comes back as text, so the comparison in
    // the test fails with the message.
    if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
      std::string e = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + e;
    }
    std::vector<std::string> out;
    const bool table = lua_istable(L, -1);
    if (lua_isnil(L, -1))
      out.push_back(" = nil");
    else if (!table)
      Dump(L, -1, "", out);
    lua_pop(L, 1);
    // A table answers "table" whether or not it is empty. A test that needs an empty one asks for
    // a missing first element or searches the lines of Entry.
    if (table) return "table";
    // With an empty path Dump writes " = value"; cutting after the first " = " leaves the value.
    // Strings keep their quotes, so the text "1" and the number 1 compare as different.
    return out[0].substr(out[0].find(" = ") + 3);
  }
  void Golden(const CGameSprite& c, const std::string& name) {
    std::string actual;
    for (const std::string& line : Entry(c)) actual += line + "\n";
    const std::string path = std::string(VORTAN_TEST_SOURCE_DIR) + "/tests/ui/exports/golden/" + name + ".txt";
    // With the variable set, the golden file is written first and then compared with itself. The
    // temporary stream closes at the end of the statement, so the read below sees the complete
    // text.
    if (std::getenv("VORTAN_WRITE_GOLDEN")) std::ofstream(path) << actual;
    std::ifstream in(path);
    std::stringstream expected;
    expected << in.rdbuf();
    const std::vector<std::string> want = Lines(expected.str()), got = Lines(actual);
    // Runs to the longer of the two lists, so an extra or a missing line at the end fails against
    // "<end>". A golden file that cannot be opened counts as empty and fails at the first line.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
      // The assertion leaves Golden only, not the calling test, so the checks after the call still
      // run.
      ASSERT_EQ(i < got.size() ? got[i] : "<end>", i < want.size() ? want[i] : "<end>") << name << " line " << i + 1;
    }
  }
};

// --- Golden entries.

TEST_F(CharacterTableTest, GoldenFighter) {
  SheetCreature* c = Make(2);
  c->levels = {{89, 2}, {113, 1}};
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  Refresh(*c);
  Export(*c);
  Golden(*c, "entry_fighter");
}

TEST_F(CharacterTableTest, GoldenThiefCleric) {
  // The skill table has seven rows, and DETECT_ILLUSION is 0 for CLERIC_THIEF. That row is left
  // out without leaving a gap, so six thief skills come before backstab and the cleric line.
  SheetCreature* c = Make(15);
  SheetWorld::Hold(*c, 35, "U7DAGGR");
  c->m_selectedWeapon = 35;
  Refresh(*c);
  Export(*c);
  Golden(*c, "entry_thief_cleric");
  // Skills numbered without gaps: six thief skills, backstab, the cleric line.
  EXPECT_EQ(Get(*c, "proficiencies.class_skills.6.strRef"), std::to_string(0xF004A3));
  EXPECT_EQ(Get(*c, "proficiencies.class_skills.7.strRef"), std::to_string(0xF0033C));
  EXPECT_EQ(Get(*c, "proficiencies.class_skills.8.strRef"), std::to_string(0xF004C8));
  EXPECT_EQ(Get(*c, "proficiencies.class_skills.9"), "nil");
}

TEST_F(CharacterTableTest, GoldenWizardAndBard) {
  SheetCreature* wizard = Make(1);
  // Byte 0x23A is the file's intelligence; it is set before Refresh so that the rebuild picks it
  // up.
  wizard->m_baseStats.SetU8(0x23A, 17);
  Refresh(*wizard);
  Export(*wizard);
  Golden(*wizard, "entry_wizard");
  // 9 and 10 have no lines in the details text; learn chance 11, reaction 12.
  EXPECT_EQ(Get(*wizard, "proficiencies.ability.9.strRef"), "4294967295");
  // The wizard's two lines at 9 and 10 carry the reference 4294967295, which is -1 as an unsigned
  // 32-bit number, and they push the learn chance to 11.
  EXPECT_EQ(Get(*wizard, "proficiencies.ability.11.strRef"), std::to_string(0xF0043E));
  EXPECT_EQ(Get(*wizard, "proficiencies.ability.12.strRef"), std::to_string(0xF00480));
  EXPECT_EQ(Get(*wizard, "proficiencies.details").find("#F0052F"), std::string::npos);

  SheetCreature* bard = Make(5);
  Refresh(*bard);
  Export(*bard);
  Golden(*bard, "entry_bard");
  // The bard has no such pair of lines, so the same two references stand at 9 and 10 instead of 11
  // and 12.
  EXPECT_EQ(Get(*bard, "proficiencies.ability.9.strRef"), std::to_string(0xF0043E));
  EXPECT_EQ(Get(*bard, "proficiencies.ability.10.strRef"), std::to_string(0xF00480));
}

TEST_F(CharacterTableTest, GoldenClericWithBonusSpells) {
  SheetCreature* c = Make(3);
  // Byte 0x23B is the file's wisdom. At 17 the heading takes position 10, levels 1 to 3 take 11 to
  // 13, and 14 must be absent.
  c->m_baseStats.SetU8(0x23B, 17);
  Refresh(*c);
  Export(*c);
  Golden(*c, "entry_cleric");
  // A heading and levels 1 to 3 (level 4 gives no bonus at wisdom 17).
  EXPECT_EQ(Get(*c, "proficiencies.ability.10.strRef"), std::to_string(0xF00475));
  EXPECT_EQ(Get(*c, "proficiencies.ability.13.strRef"), std::to_string(0xF00476));
  EXPECT_EQ(Get(*c, "proficiencies.ability.14"), "nil");
  // The level lines go through the SPELLLEVEL token, which keeps the last level written.
  EXPECT_EQ(std::string(ApplicationTalkTable()->m_tokens["SPELLLEVEL"].GetString()), "3");
}

// --- The entry's direct keys.

TEST_F(CharacterTableTest, SecondExportReplacesTheEntry) {
  SheetCreature* c = Make(2);
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  Refresh(*c);
  Export(*c);
  // Identified (the sword needs no lore), then by its general name.
  EXPECT_EQ(Get(*c, "weaponName"), "\"s401\"");
  // Only the identified flag is cleared, so the change from s401 to s301 comes from that flag and
  // not from another item.
  c->m_equipment[35]->SetFlags(c->m_equipment[35]->GetFlags() & ~CItemInstance::kIdentified);
  Export(*c);
  EXPECT_EQ(Get(*c, "weaponName"), "\"s301\"");
  SheetWorld::Hold(*c, 35, nullptr);
  Refresh(*c);
  // A key planted by hand shows that the export builds a new entry: if it merged into the old one,
  // stale and the old weaponName would both survive.
  ASSERT_EQ(luaL_dostring(L, ("characters[" + std::to_string(c->m_id) + "].stale = 1").c_str()), LUA_OK);
  Export(*c);
  EXPECT_EQ(Get(*c, "weaponName"), "nil");
  EXPECT_EQ(Get(*c, "stale"), "nil");
}

TEST_F(CharacterTableTest, IdentityColoursAndGold) {
  SheetCreature* c = Make(2);
  // Zero is no valid alignment or gender here. Both are expected as 4294967295, the unsigned form
  // of -1, and not as a missing key.
  c->m_liveTypeAI.m_Alignment = c->m_fileSpec.m_Alignment = 0;
  c->m_liveTypeAI.m_Gender = c->m_fileSpec.m_Gender = 0;
  c->m_colors[6] = 255;  // not a hair colour
  // A creature outside the party gets the party's gold all the same.
  Refresh(*c);
  Export(*c);
  EXPECT_EQ(Get(*c, "alignment"), "4294967295");
  EXPECT_EQ(Get(*c, "gender"), "4294967295");
  EXPECT_EQ(Get(*c, "colors.hair"), "-1");
  EXPECT_EQ(Get(*c, "gold"), "4321");
  // Get would answer "table" for a filled statusEffects as well, so the dumped line is searched to
  // prove that it is empty.
  const std::vector<std::string> entry = Entry(*c);
  EXPECT_NE(std::find(entry.begin(), entry.end(), "statusEffects = {}"), entry.end());

  const struct {
    uint8_t alignment, gender;
    uint32_t alignmentStrref, genderStrref;
  } cases[] = {{0x11, 1, 0xF0043A, 0xF00455}, {0x23, 2, 0xF0045E, 0xF003E3}, {0x33, 5, 0xF00386, 0xF00213},
               {0x31, 6, 0xF00387, 0xFFFFFFFF}};
  // Both the live and the file copy change in each case. Gender 6 has no text and falls back to
  // 0xFFFFFFFF, although its alignment still finds one.
  for (const auto& k : cases) {
    c->m_liveTypeAI.m_Alignment = c->m_fileSpec.m_Alignment = k.alignment;
    c->m_liveTypeAI.m_Gender = c->m_fileSpec.m_Gender = k.gender;
    Export(*c);
    EXPECT_EQ(Get(*c, "alignment"), std::to_string(k.alignmentStrref)) << int(k.alignment);
    EXPECT_EQ(Get(*c, "gender"), std::to_string(k.genderStrref)) << int(k.gender);
  }
}

TEST_F(CharacterTableTest, ColoursMatchTheCreaturesOwnMirror) {
  SheetCreature* c = Make(2);
  c->SetBodyColorChoice(6, 3);
  c->SetBodyColorChoice(3, 5);
  c->SetBodyColorChoice(2, 7);
  c->SetBodyColorChoice(1, 9);
  // The creature's mirror and the export write to the same colour keys, so the mirrored values
  // must be copied out before Export replaces the entry.
  c->MirrorColorsToLua();
  std::string mirrored[4];
  const char* keys[4] = {"colors.hair", "colors.skin", "colors.major", "colors.minor"};
  for (int i = 0; i < 4; ++i) mirrored[i] = Get(*c, keys[i]);
  EXPECT_EQ(mirrored[0], "3");
  EXPECT_EQ(mirrored[3], "9");
  Export(*c);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Get(*c, keys[i]), mirrored[i]) << keys[i];
}

TEST_F(CharacterTableTest, StatusEffectsKeyedByTextWithTheirDescriptions) {
  SheetCreature* c = Make(2);
  c->m_stateOverlays.push_back({3, CResRef("STATES"), 0});
  c->m_stateOverlays.push_back({7, CResRef("OWNICON"), 0});
  Export(*c);
  EXPECT_EQ(Get(*c, "statusEffects.$3.current"), "68");
  EXPECT_EQ(Get(*c, "statusEffects.$3.strRef"), "8003");
  EXPECT_EQ(Get(*c, "statusEffects.$3.bam"), "\"STATES\"");
  // A cell that reads no number gives 0; a frame only from "STATES".
  EXPECT_EQ(Get(*c, "statusEffects.$7.strRef"), "0");
  EXPECT_EQ(Get(*c, "statusEffects.$7.current"), "0");
  // Lua keeps the number 3 and the string "3" as separate keys. This reads the number key, which
  // must be absent.
  ASSERT_EQ(luaL_dostring(L, ("return characters[" + std::to_string(c->m_id) + "].statusEffects[3]").c_str()),
            LUA_OK);
  EXPECT_TRUE(lua_isnil(L, -1)) << "the keys are strings";
  lua_pop(L, 1);
}

// --- The proficiencies page.

TEST_F(CharacterTableTest, AttacksPerRoundWithAndWithoutHaste) {
  SheetCreature* c = Make(2);
  const struct {
    int attacks;
    bool hasted;
    const char* shown;
  } cases[] = {{1, false, "1"}, {5, false, "5"}, {6, false, "1/2"}, {7, false, "3/2"}, {7, true, "3"},
               {2, true, "4"},  {5, true, "10"}, {6, true, "1"}};
  // Values up to 5 are whole attacks, while 6 and 7 stand for 1/2 and 3/2. Haste doubles the rate
  // and not the code: 7 is 3/2 and becomes 3, 6 becomes 1. The state is assigned whole, so no flag
  // carries over from the case before.
  for (const auto& k : cases) {
    c->m_derivedStats.SetStat(8, k.attacks);
    c->m_derivedStats.m_nState = k.hasted ? 0x8000 : 0;
    Export(*c);
    EXPECT_EQ(Get(*c, "proficiencies.numAttacks.current"), std::string("\"") + k.shown + "\"")
        << k.attacks << (k.hasted ? " hasted" : "");
  }
}

TEST_F(CharacterTableTest, ClassSkillsOfPaladinAndRanger) {
  SheetCreature* paladin = Make(6);
  paladin->m_derivedStats.SetStat(55, 4);
  paladin->m_derivedStats.SetStat(57, 9);
  Export(*paladin);
  EXPECT_EQ(Get(*paladin, "proficiencies.class_skills.1.current"), "\"4\"");
  EXPECT_EQ(Get(*paladin, "proficiencies.class_skills.2.strRef"), std::to_string(0xF0043D));
  EXPECT_EQ(Get(*paladin, "hasClericBook"), "true");
  // Either kit bit removes the second skill line. The loop ends with 0x10 set, and the book flag
  // checked after it belongs to that kit.
  for (uint32_t bit : {0x20u, 0x10u}) {
    SetKit(*paladin, bit);
    Export(*paladin);
    EXPECT_EQ(Get(*paladin, "proficiencies.class_skills.2"), "nil") << bit;
  }
  EXPECT_EQ(Get(*paladin, "hasClericBook"), "false");

  // A ranger with kit bit 0x10000 and the sneak attack option on.
  SheetCreature* ranger = Make(12);
  // Byte 0x237 names the racial enemy by the ID column of the table: 113 is the GOBLIN row, whose
  // name is string 6002.
  ranger->m_baseStats.SetU8(0x237, 113);
  SetKit(*ranger, 0x10000);
  ranger->m_derivedStats.SetStat(27, 40);
  // The option is on only for this rebuild and export, and is off again before the second ranger
  // export below.
  w.game.GetOptions().m_b3EThiefSneakAttack = 1;
  Refresh(*ranger);
  Export(*ranger);
  w.game.GetOptions().m_b3EThiefSneakAttack = 0;
  ASSERT_NE(ranger->GetKit() & 0x10000, 0u);
  EXPECT_EQ(Get(*ranger, "proficiencies.class_skills.3.current"), "\"s6002\"");
  EXPECT_EQ(Get(*ranger, "proficiencies.class_skills.4.current"), "\" 1d6\"");
  EXPECT_EQ(Get(*ranger, "proficiencies.class_skills.5.strRef"), std::to_string(0xF003A6));
  EXPECT_EQ(Get(*ranger, "hasClericBook"), "true");
  // An enemy byte that no row lists: an empty name, the line still there.
  ranger->m_baseStats.SetU8(0x237, 99);
  SetKit(*ranger, 0x4000);
  Export(*ranger);
  EXPECT_EQ(Get(*ranger, "proficiencies.class_skills.3.current"), "\"\"");
  EXPECT_EQ(Get(*ranger, "proficiencies.class_skills.4"), "nil");
}

TEST_F(CharacterTableTest, ScriptTitleCutAtTheColonAndLowerCased) {
  SheetCreature* c = Make(2);
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.currentScript"), "\"T:CHARACTER_SCRIPT_NONE\"");
  // The page shows the script of level 4, so the test asks for that level's slot instead of
  // assuming a number.
  const int slot = CScriptedObject::ScriptSlotOfLevel(4);
  c->m_scripts[slot] = new CScript(CResRef("COLON"));
  // The title's engine string carries a token: "#F004D6 <WEAPONNAME>".
  ApplicationTalkTable()->m_tokens.SetAt("WEAPONNAME", "Wächter ÄRGER: Nimmt: alles");
  Export(*c);
  // The title expands to "#F004D6 Wächter ÄRGER: Nimmt: alles" and is cut at the first colon, not
  // the last. Lower-casing reaches the umlaut too.
  EXPECT_EQ(Get(*c, "proficiencies.currentScript"), "\"#f004d6 wächter ärger\"");
  delete c->m_scripts[slot];
  // The test deletes each script before it puts in the next, and clears the slot at the end so
  // that the creature keeps no pointer to a deleted one. UNKNOWN has no row, so the CUSTOM title
  // 7009 is used.
  c->m_scripts[slot] = new CScript(CResRef("UNKNOWN"));
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.currentScript"), "\"s7009\"");
  delete c->m_scripts[slot];
  c->m_scripts[slot] = nullptr;
}

TEST_F(CharacterTableTest, SavesUnderTheLiveFlagShowTheDifference) {
  SheetCreature* c = Make(2);
  // Statistics 9 to 13 get 12 to 16, the same values that Make put in the file.
  for (int i = 0; i < 5; ++i) c->m_derivedStats.SetStat(9 + i, 12 + i);
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.saveDeath.current"), "\"12 (12)\"");
  EXPECT_EQ(Get(*c, "proficiencies.savingThrows"),
            "\"#F0049C: 12\\n#F0049F: 13\\n#F0049D: 14\\n#F0049B: 15\\n#F0049E: 16\"");
  // This flag lowers each save by 4. The separate key shows the unchanged value with the lowered
  // one in brackets, "16 (12)", whereas the combined text shows the lowered value and the
  // difference, "12 (-4)".
  c->m_derivedStats.m_nState = 0x400000;
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.saveSpell.current"), "\"16 (12)\"");
  EXPECT_EQ(Get(*c, "proficiencies.savingThrows"),
            "\"#F0049C: 8 (-4)\\n#F0049F: 9 (-4)\\n#F0049D: 10 (-4)\\n#F0049B: 11 (-4)\\n#F0049E: 12 (-4)\"");
}

TEST_F(CharacterTableTest, ToHitLinesWithOneAndTwoWeapons) {
  SheetCreature* c = Make(2);
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  Refresh(*c);
  c->m_derivedStats.SetStat(7, 15);
  c->m_derivedStats.SetStat(84, 1);
  c->m_derivedStats.SetStat(85, 3);
  // The single weapon gives 15 - 1 - 2 - 4 = 8: statistic 84 counts for the main hand, and the two
  // state bits add 2 and 4. Statistic 85 plays no part without an off-hand weapon.
  c->m_derivedStats.m_nState = 0x2 | 0x10;  // bonus 2, and 4 for a melee ability
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Left"), "nil");
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Right.current"), "\"8\"");
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Right.strRef"), std::to_string(0xF004BD));
  EXPECT_NE(Get(*c, "proficiencies.details").find("#F004BB: 8"), std::string::npos);

  SheetWorld::Hold(*c, 9, "U7DAGGR");
  c->m_derivedStats.SetStat(7, 15);
  c->m_derivedStats.SetStat(84, 1);
  c->m_derivedStats.SetStat(85, 3);
  // Without the melee bit the bonus is 2, so the right hand shows 15 - 1 - 2 = 12 and the left,
  // which uses statistic 85, 15 - 3 - 2 = 10.
  c->m_derivedStats.m_nState = 0x2;
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Right.current"), "\"12\"");
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Left.current"), "\"10\"");
  EXPECT_NE(Get(*c, "proficiencies.details").find("#F004BD: 12\\n#F004BC: 10"), std::string::npos);
  // A shield in the off hand is not a second weapon, even one with a bash.
  AttachWeapon("U8BASH", R"({"type": 12, "name": 340, "abilities": [{"type": 1, "location": 1}]})");
  // This shield has a melee ability, so the ability alone cannot decide; the item type has to rule
  // it out.
  SheetWorld::Hold(*c, 9, "U8BASH");
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.THAC0Left"), "nil");
}

TEST_F(CharacterTableTest, EmptySelectedSlotCountsAsAMeleeAbility) {
  SheetCreature* c = Make(2);
  c->m_selectedWeapon = 36;  // nothing there
  c->m_derivedStats.m_nState = 0x10;
  // An empty slot still earns the 4 for melee. Statistic 151 is added as a signed 16-bit value, so
  // the check holds whatever the rebuild left in it.
  EXPECT_EQ(PageToHitBonus(*c), 4 + int16_t(c->GetLiveStats().GetStat(151)));
  SheetWorld::Hold(*c, 9, "U7DAGGR");
  // A dagger in the off hand is not enough: with nothing in the selected slot there is no first
  // weapon to pair it with.
  EXPECT_FALSE(FightsWithTwoWeapons(*c));
  Export(*c);
  EXPECT_EQ(Get(*c, "weaponName"), "nil");
  // A selected arrow stack is ranged: no melee bonus.
  SheetWorld::Hold(*c, 11, "U7ARROW");
  c->m_selectedWeapon = 11;
  EXPECT_EQ(PageToHitBonus(*c), int16_t(c->GetLiveStats().GetStat(151)));
}

TEST_F(CharacterTableTest, ResistancesAndStyleBonus) {
  SheetCreature* c = Make(2);
  c->levels = {{113, 1}};
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  Refresh(*c);
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.resistances"), "\"#F00486\"");
  EXPECT_NE(Get(*c, "proficiencies.weaponStyleBonus"), "nil");
  // With all resistances at zero the text is the single line F00486. Once some differ from zero
  // only those are listed, and a negative one counts as well.
  c->m_derivedStats.SetStat(14, 25);
  c->m_derivedStats.SetStat(74, -10);
  // Arrows selected: a ranged ability has no style.
  SheetWorld::Hold(*c, 35, "U7BOW");
  SheetWorld::Hold(*c, 11, "U7ARROW");
  c->m_selectedWeapon = 11;
  Export(*c);
  EXPECT_EQ(Get(*c, "proficiencies.resistances"), "\"#F00489: 25\\n#F0048E: -10\"");
  EXPECT_EQ(Get(*c, "proficiencies.weaponStyleBonus"), "nil");
}

TEST_F(CharacterTableTest, ReputationBeforeTheFirstAreaComesFromTheLastMember) {
  SheetCreature* a = Make(2);
  SheetCreature* b = Make(2);
  a->m_fileSpec.m_Alignment = 0x11;  // LG 12
  b->m_fileSpec.m_Alignment = 0x33;  // CE 2
  w.game.m_characterSlots[0] = a->m_id;
  w.game.m_characterSlots[3] = b->m_id;
  // The search must pass over this ID and settle on slot 3, the last member that resolves, whose
  // alignment 0x33 starts at 2.
  w.game.m_characterSlots[4] = 99999;  // no longer resolves
  Export(*a);
  EXPECT_EQ(Get(*a, "proficiencies.reputation.current"), "\"s5012 (12)\"");
  CGameArea* area = w.game.m_gameAreas[0];
  // Without the first area the page takes the starting reputation by alignment instead of the
  // party's 125. The pointer goes back right after the export, so nothing else runs without an
  // area.
  w.game.m_gameAreas[0] = nullptr;
  Export(*a);
  w.game.m_gameAreas[0] = area;
  for (int i : {0, 3, 4}) w.game.m_characterSlots[i] = -1;
  EXPECT_EQ(Get(*a, "proficiencies.reputation.current"), "\"s5002 (2)\"");
  // The reaction keeps the party's reputation (12): charisma 10 gives 0,
  // reputation 12 gives 3.
  EXPECT_EQ(Get(*a, "proficiencies.ability.9.current"), "\"#F00480: +3\"");
}

// --- Equipment.

struct InventoryAnswers : IInventorySlots {
  CGameSprite* member = nullptr;
  std::vector<CButtonData> buttons;
  CItemInstance* ground[16] = {};
  CGameSprite* GetSelectedMember() override { return member; }
  std::unique_ptr<std::vector<CButtonData>> GetSlotAbilities(int32_t slot) override {
    // Null stands for a slot without abilities. The export turns it into an empty table, as the
    // check of the armor slot shows.
    if (slot < 1 || slot > 7 || buttons.empty()) return nullptr;
    return std::make_unique<std::vector<CButtonData>>(buttons);
  }
  int32_t GetSlotHighlight(int32_t slot) override { return slot == 1 ? 3 : 0; }
  int32_t GetSlotUseMode(int32_t slot) override { return slot == 5 ? 4 : -1; }
  // Slots 3 and 4 are the invalid ones; weapon3 is screen slot 4 and therefore exports 0.
  int32_t IsSlotValid(int32_t slot) override { return slot <= 2 || slot > 4 ? 1 : 0; }
  int32_t GetCurrentGroundPage() override { return 1; }
  bool HasGroundPile() override { return true; }
  CItemInstance* GetGroundItem(int32_t index) override { return index >= 0 && index < 16 ? ground[index] : nullptr; }
};

// The slot is the creature's item slot and the index the ability's position from zero; the export
// uses them to decide which button is marked as selected.
CButtonData Button(const char* icon, int32_t name, uint16_t slot, uint16_t index) {
  CButtonData b;
  b.m_icon = icon;
  b.m_name = name;
  b.m_slot = slot;
  b.m_index = index;
  return b;
}

TEST_F(CharacterTableTest, EquipmentOutsideTheInventory) {
  SheetCreature* c = Make(2);
  // No inventory screen is active here. The slots and their default icons and tooltips are
  // exported all the same, but highlight, abilities and the ground slots, which need the screen's
  // answers, are left out.
  Export(*c);
  for (int i = 0; i < 16; ++i) {
    const std::string key = "equipment.group" + std::to_string(i);
    EXPECT_EQ(Get(*c, key + ".empty"), "1");
    EXPECT_EQ(Get(*c, key + ".item.icon"), "\"\"");
    EXPECT_EQ(Get(*c, key + ".id"), std::to_string(30 + i));
  }
  EXPECT_EQ(Get(*c, "equipment.group16"), "nil");
  EXPECT_EQ(Get(*c, "equipment.ground0"), "nil");
  EXPECT_EQ(Get(*c, "equipment.weapon0.highlight"), "nil");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities"), "nil");
  // The two ring slots share one icon, so their tooltips are what tells left from right.
  EXPECT_EQ(Get(*c, "equipment.ringleft.item.icon"), "\"STONRING\"");
  EXPECT_EQ(Get(*c, "equipment.ringright.item.icon"), "\"STONRING\"");
  EXPECT_EQ(Get(*c, "equipment.ringleft.tooltip"), "\"#F00445\"");
  EXPECT_EQ(Get(*c, "equipment.ringright.tooltip"), "\"#F00495\"");
  EXPECT_EQ(Get(*c, "equipment.personal0.empty"), "1");
  EXPECT_EQ(Get(*c, "equipment.shield.slotName"), "\"shield\"");
  EXPECT_EQ(Get(*c, "equipment.quiver2.id"), "17");
}

TEST_F(CharacterTableTest, EquipmentItemsIconsAndTooltips) {
  AttachWeapon("U8HELM", R"({"type": 7, "name": 320, "ident_name": 420, "icon": "IHELM", "abilities": []})");
  SheetCreature* c = Make(2);
  SheetWorld::Hold(*c, 6, "U8HELM");
  // Without an icon the held plate is treated like an empty slot: empty is 1 and the tooltip is
  // the slot's own text.
  SheetWorld::Hold(*c, 1, "U7PLATE");  // an item without an icon
  Export(*c);
  EXPECT_EQ(Get(*c, "equipment.helmet.tooltip"), "\"s420\"");
  EXPECT_EQ(Get(*c, "equipment.helmet.empty"), "0");
  EXPECT_EQ(Get(*c, "equipment.helmet.item"), "table");
  EXPECT_EQ(Get(*c, "equipment.armor.empty"), "1");
  EXPECT_EQ(Get(*c, "equipment.armor.tooltip"), "\"#F00338\"");
}

TEST_F(CharacterTableTest, EquipmentInTheInventoryScreen) {
  AttachWeapon("U8LBOW", R"({"type": 15, "name": 330, "icon": "ILBOW", "abilities": [{"type": 4, "location": 1}]})");
  AttachWeapon("U8ROCK", R"({"type": 20, "name": 331, "ident_name": 431, "icon": "IROCK"})");
  SheetCreature* c = Make(2);
  SheetWorld::Hold(*c, 35, "U8LBOW");
  SheetWorld::Hold(*c, 11, "U7ARROW");
  SheetWorld::Hold(*c, 12, "U7ARROW");
  // The selected slot picks the arrow stack: button 2 carries slot 12 and is marked, button 1 with
  // slot 11 is not.
  c->m_selectedWeapon = 12;
  InventoryAnswers screen;
  screen.member = c;
  screen.buttons = {Button("ARROW1", 305, 11, 0), Button("ARROW2", 305, 12, 0)};
  CItemInstance rock(CResRef("U8ROCK"), 0, 0, 0, 0, 0);
  // Page 1 of eight entries starts at index 8, so ground1 asks for 8 + 1 = 9 and finds the rock,
  // while ground0 asks for 8 and finds nothing.
  screen.ground[9] = &rock;  // page 1 shows entries 8 to 15
  SetInventorySlots(&screen);
  // The screen's answers are used only while the host reports the inventory as active, so both
  // settings are needed.
  host.activeScreen = ScreenKind::Inventory;
  Export(*c);
  // The bow's two arrow stacks, the one in the selected slot chosen.
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.1.itemNum"), "11");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.1.selected"), "0");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.2.selected"), "1");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.2.icon"), "\"ARROW2\"");
  EXPECT_EQ(Get(*c, "equipment.weapon0.highlight"), "3");
  EXPECT_EQ(Get(*c, "equipment.weapon3.valid"), "0");
  EXPECT_EQ(Get(*c, "equipment.personal0.useMode"), "4");
  EXPECT_EQ(Get(*c, "equipment.armor.abilities"), "table");
  EXPECT_EQ(Get(*c, "equipment.armor.abilities.1"), "nil");
  // Ground slots from the shown page: page 1 + (69 - 68) is item 2.
  EXPECT_EQ(Get(*c, "equipment.ground1.tooltip"), "\"s431\"");
  EXPECT_EQ(Get(*c, "equipment.ground1.useMode"), "-1");
  EXPECT_EQ(Get(*c, "equipment.ground0.tooltip"), "\"#F003F4\"");
  EXPECT_EQ(Get(*c, "equipment.ground0.empty"), "1");
  EXPECT_EQ(Get(*c, "equipment.ground7.id"), "75");

  // Four abilities show three; without a launcher the quick-weapon record
  // picks the position.
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  // The record's index 2 counts from zero and the Lua list from 1, so the third ability is marked.
  // The fourth button is cut off.
  CButtonData quick = Button("Q", 1, 35, 2);
  c->SetQuickWeaponButton(0, quick);
  screen.buttons = {Button("A", 1, 35, 0), Button("B", 2, 35, 1), Button("C", 3, 35, 2), Button("D", 4, 35, 3)};
  Export(*c);
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.3.selected"), "1");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.1.selected"), "0");
  EXPECT_EQ(Get(*c, "equipment.weapon0.abilities.4"), "nil");
  // A quick-item slot follows the quick item's own record.
  c->m_quickItems[0].m_index = 1;
  Export(*c);
  EXPECT_EQ(Get(*c, "equipment.personal0.abilities.2.selected"), "1");
  // Without a selected member the ground slots are left out.
  screen.member = nullptr;
  Export(*c);
  EXPECT_EQ(Get(*c, "equipment.ground0"), "nil");
  host.activeScreen = ScreenKind::None;
}

// --- Spells.

struct SpellTest : CharacterTableTest {
  static void Know(std::vector<CCreatureFileKnownSpell>& list, const char* name) {
    CCreatureFileKnownSpell k;
    CResRef(name).CopyTo(k.m_spell);
    list.push_back(k);
  }
  static void Memorize(std::unique_ptr<CCreatureFileMemorizedSpellLevel>& level, const char* name, uint32_t flags) {
    // A level is created with its first spell; levels nobody filled stay null. Flag 1 marks a copy
    // that can still be cast, 0 one already used.
    if (!level) level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    CCreatureFileMemorizedSpell m;
    CResRef(name).CopyTo(m.m_spell);
    m.m_flags = flags;
    level->m_spells.push_back(m);
  }
};

TEST_F(SpellTest, EmptyBooksAndFlags) {
  SheetCreature* c = Make(2);
  Export(*c);
  // Each level has a table even when nothing is known, so a reader can index it without a check.
  // The lists end at 7 for priests and at 9 for mages.
  for (int l = 1; l <= 7; ++l) EXPECT_EQ(Get(*c, "priestSpells." + std::to_string(l)), "table") << l;
  EXPECT_EQ(Get(*c, "priestSpells.8"), "nil");
  EXPECT_EQ(Get(*c, "mageSpells.9"), "table");
  EXPECT_EQ(Get(*c, "mageSpells.10"), "nil");
  EXPECT_EQ(Get(*c, "mageSpells.1.1"), "nil");
  EXPECT_EQ(Get(*c, "mageDetails.9.slotsRemaining"), "0");
  EXPECT_EQ(Get(*c, "contingencySpells.1"), "nil");
  const struct {
    uint8_t cls;
    const char* flag;
  } books[] = {{1, "hasMageBook"}, {5, "hasMageBook"}, {19, "hasSorcererBook"}, {11, "hasClericBook"},
               {18, "hasClericBook"}, {21, "hasShamanBook"}};
  for (const auto& k : books) {
    // Live and file class change together and no rebuild follows, so the flags must come from the
    // class itself. The count below proves that each class turns on exactly one book.
    c->m_liveTypeAI.m_Class = c->m_fileSpec.m_Class = k.cls;
    Export(*c);
    EXPECT_EQ(Get(*c, k.flag), "true") << int(k.cls);
    int on = 0;
    for (const char* f : {"hasMageBook", "hasSorcererBook", "hasClericBook", "hasShamanBook"}) on += Get(*c, f) == "true";
    EXPECT_EQ(on, 1) << int(k.cls);
  }
}

TEST_F(SpellTest, MemorisedCopiesAndLevelFigures) {
  AttachSpellFixture("SPPR101", R"({"name": 901, "desc": 951, "icon": "SPPR101C", "level": 1, "type": 2})");
  AttachSpellFixture("SPPR102", R"({"name": 902, "desc": 952, "icon": "SPPR102C", "level": 1, "type": 2})");
  SheetCreature* c = Make(3);
  Know(c->m_knownSpellsPriest[0], "SPPR101");
  Know(c->m_knownSpellsPriest[0], "SPPR102");
  Know(c->m_knownSpellsPriest[1], "SPPR101");
  // Three castable copies of the first, then two of the second, then a cast
  // copy of the first.
  for (int i = 0; i < 3; ++i) Memorize(c->m_memorizationPriest[0], "SPPR101", 1);
  for (int i = 0; i < 2; ++i) Memorize(c->m_memorizationPriest[0], "SPPR102", 1);
  // The list is now 0 to 2 first spell, 3 and 4 second spell, 5 the used first spell.
  // memorizedIndex names the last copy, used or not: 5 for the first spell and 4 for the second.
  // Four copies are memorised, of which three can be cast.
  Memorize(c->m_memorizationPriest[0], "SPPR101", 0);
  c->GetLiveStats().m_priestMemorization[0].m_countEffective = 6;
  Export(*c);
  EXPECT_EQ(Get(*c, "priestSpells.1.1.memorizedCount"), "4");
  EXPECT_EQ(Get(*c, "priestSpells.1.1.castableCount"), "3");
  EXPECT_EQ(Get(*c, "priestSpells.1.1.memorizedIndex"), "5");
  EXPECT_EQ(Get(*c, "priestSpells.1.1.icon"), "\"SPPR101C\"");
  EXPECT_EQ(Get(*c, "priestSpells.1.2.memorizedIndex"), "4");
  // The index field counts from zero while the Lua list starts at 1, so the second spell has index
  // 1.
  EXPECT_EQ(Get(*c, "priestSpells.1.2.index"), "1");
  EXPECT_EQ(Get(*c, "priestSpells.1.2.name"), "902");
  EXPECT_EQ(Get(*c, "priestSpells.1.2.masterResref"), "\"\"");
  // Known at level 2 and not memorised there.
  EXPECT_EQ(Get(*c, "priestSpells.2.1.memorizedIndex"), "-1");
  EXPECT_EQ(Get(*c, "priestSpells.2.1.memorizedCount"), "0");
  // The spell is listed under level 2 because the creature knows it there, but its level field
  // comes from the spell record and stays 1.
  EXPECT_EQ(Get(*c, "priestSpells.2.1.level"), "1");
  EXPECT_EQ(Get(*c, "priestDetails.1.slotsRemaining"), "3");
  EXPECT_EQ(Get(*c, "priestDetails.1.maxMemorized"), "6");
  EXPECT_EQ(Get(*c, "priestDetails.2.slotsRemaining"), "0");
}

TEST_F(SpellTest, ContingenciesAndSequencers) {
  AttachSpellFixture("SPWI301", R"({"name": 903, "desc": 953, "icon": "SPWI301C", "level": 3, "type": 1})");
  SheetCreature* c = Make(1);
  CContingency contingency;
  contingency.m_flags = 1;
  contingency.m_conditionText = -1;
  contingency.m_targetText = 2;
  contingency.m_effect.m_sourceRes = "SPWI617";
  // The third position is filled and the first two are empty. The export keeps positions, so key 3
  // is present while 1 and 2 are nil.
  contingency.m_spells[2] = "SPWI301";
  CContingency inactive = contingency;
  inactive.m_flags = 2;
  CContingency sequencer;
  sequencer.m_flags = 1;
  sequencer.m_effect.m_sourceRes = "SPWI420";
  sequencer.m_spells[0] = "SPWI301";
  sequencer.m_spells[1] = "SPWI301";
  // The inactive entry goes in first, so the active one can only land at position 1 if skipped
  // entries leave no gap.
  c->GetLiveStats().m_contingencies.AddTail(inactive);
  c->GetLiveStats().m_contingencies.AddTail(contingency);
  // This entry goes into the other list. It is expected under sequencerSpells, with no condition
  // and with dispellable false.
  c->GetLiveStats().m_contingencies256.AddTail(sequencer);
  Export(*c);
  EXPECT_EQ(Get(*c, "contingencySpells.1.condition"), "4294967295");
  EXPECT_EQ(Get(*c, "contingencySpells.1.target"), "2");
  EXPECT_EQ(Get(*c, "contingencySpells.1.resref"), "\"SPWI617\"");
  EXPECT_EQ(Get(*c, "contingencySpells.1.dispellable"), "true");
  EXPECT_EQ(Get(*c, "contingencySpells.1.spells.1"), "nil");
  EXPECT_EQ(Get(*c, "contingencySpells.1.spells.2"), "nil");
  EXPECT_EQ(Get(*c, "contingencySpells.1.spells.3.name"), "903");
  EXPECT_EQ(Get(*c, "contingencySpells.1.spells.3.memorizedIndex"), "0");
  EXPECT_EQ(Get(*c, "contingencySpells.2"), "nil");
  EXPECT_EQ(Get(*c, "sequencerSpells.1.dispellable"), "false");
  EXPECT_EQ(Get(*c, "sequencerSpells.1.condition"), "nil");
  EXPECT_EQ(Get(*c, "sequencerSpells.1.spells.2.resref"), "\"SPWI301\"");
  EXPECT_EQ(Get(*c, "sequencerSpells.1.spells.3"), "nil");
}

// --- Failures and the object-ID form.

TEST_F(CharacterTableTest, MissingCharactersOrTranslationIsLoggedAndTheProgramGoesOn) {
  SheetCreature* c = Make(2);
  LogCapture log;
  // With a number in place of the table the export must log the error and return; a Lua error that
  // got out would end the test program.
  ASSERT_EQ(luaL_dostring(L, "characters = 5"), LUA_OK);
  Export(*c);
  EXPECT_TRUE(log.Has("LUA ERROR: the global \"characters\" is not a table"));
  // A t that raises an error must not stop the page either: the message is logged, the label
  // becomes an empty text and the details are still written.
  ASSERT_EQ(luaL_dostring(L, "characters = {} t = function(k) error('no label ' .. k) end"), LUA_OK);
  Export(*c);
  EXPECT_TRUE(log.Has("LUA ERROR: ") && log.Has("no label NUM_ATTACKS_LABEL"));
  EXPECT_EQ(Get(*c, "proficiencies.currentScript"), "\"\"");
  EXPECT_NE(Get(*c, "proficiencies.details"), "nil");
}

TEST_F(CharacterTableTest, ObjectIdFormSkipsAnIdThatNoLongerResolves) {
  SheetCreature* c = Make(2);
  // Installs the exporter behind the seam that takes object IDs. The last line of the test removes
  // it again, so other tests start without one.
  InstallCharacterTableExport();
  CharacterTableExport().ExportCharacterTable(c->m_id);
  EXPECT_EQ(Get(*c, "PC"), "0");
  // No creature has this ID, so the call must return without creating an entry, not even an empty
  // one.
  CharacterTableExport().ExportCharacterTable(123456);
  ASSERT_EQ(luaL_dostring(L, "return characters[123456]"), LUA_OK);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  SetCharacterTableExport(nullptr);
}

}  // namespace
}  // namespace vortan::testing
