// "attr", the four summary blocks with the off-hand keys and the split texts, and "Stats" with the party's shares.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/exports/CharacterSummary.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

// Each test runs with one fresh Lua table on top of the stack. The exporters write their blocks
// into it and Get reads it back at index -1, so a test must leave the stack as it found it, or
// TearDown pops the wrong value.
struct SummaryTest : ::testing::Test {
  SheetWorld w;
  lua_State* L = LuaState();
  void SetUp() override { lua_newtable(L); }
  void TearDown() override { lua_pop(L, 1); }
  // T.<block>.<key>[.<field>] as text: numbers in %.0f, nil as "nil".
  std::string Get(const char* block, const char* key, const char* field = nullptr) {
    // The branches below push one, two or three values; restoring the remembered top drops them
    // whichever way was taken.
    const int top = lua_gettop(L);
    lua_getfield(L, -1, block);
    std::string out = "nil";
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key);
      // A field is looked up only in a table, since indexing nil would raise a Lua error. Without
      // a field the block's key is itself the value, as in Get("HP", "current").
      if (field && lua_istable(L, -1)) lua_getfield(L, -1, field);
      // Numbers must be tested first: lua_isstring also accepts them, and lua_tostring would use
      // Lua's own number format. Booleans and tables match neither branch and so read as "nil"
      // too.
      if (lua_type(L, -1) == LUA_TNUMBER) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", lua_tonumber(L, -1));
        out = b;
      } else if (lua_isstring(L, -1)) {
        out = lua_tostring(L, -1);
      }
    }
    lua_settop(L, top);
    return out;
  }
  // Puts main in slot 35, which is also selected, and off in slot 9 unless it is null, then
  // rebuilds. The tests set their derived statistics after this call.
  SheetCreature* Armed(const char* main, const char* off) {
    SheetCreature* c = w.MakeSheet(2);
    c->levels = {{89, 2}, {90, 1}, {113, 1}, {114, 1}};
    SheetWorld::Hold(*c, 35, main);
    if (off) SheetWorld::Hold(*c, 9, off);
    c->m_selectedWeapon = 35;
    StateWorld::Rebuild(*c);
    return c;
  }
};

TEST_F(SummaryTest, AttributesWithExceptionalStrengthOnStrOnly) {
  SheetCreature* c = Armed("U7SWORD", nullptr);
  // Byte 0x238 and statistic 36 hold strength in the file and on the live creature; 0x239 and 37
  // hold the exceptional part.
  c->m_baseStats.SetU8(0x238, 18);
  c->m_baseStats.SetU8(0x239, 0);
  c->m_derivedStats.SetStat(36, 18);
  c->m_derivedStats.SetStat(37, 0);
  {
    StackCheck check(L);
    ExportAttributeEntries(L, *c);
  }
  EXPECT_EQ(Get("attr", "str", "current"), "18");
  EXPECT_EQ(Get("attr", "str", "extra"), "0");
  EXPECT_EQ(Get("attr", "str", "extraBase"), "0");
  EXPECT_EQ(Get("attr", "str", "strRef"), std::to_string(0xF004BA));
  EXPECT_EQ(Get("attr", "dex", "current"), "16");
  EXPECT_EQ(Get("attr", "dex", "base"), "16");
  EXPECT_EQ(Get("attr", "dex", "extra"), "nil");
  EXPECT_EQ(Get("attr", "cha", "strRef"), std::to_string(0xF0038B));
  EXPECT_EQ(Get("attr", "int", "strRef"), std::to_string(0xF00407));
  // Strength 17 gives no exceptional strength whatever the statistic holds;
  // 18 shows it, the file's byte only with the file's 18.
  c->m_derivedStats.SetStat(36, 17);
  c->m_derivedStats.SetStat(37, 76);
  c->m_baseStats.SetU8(0x239, 50);
  // The second export goes into the same table and must overwrite the first values. Live strength
  // 17 hides the 76, while the file's 18 shows its 50.
  ExportAttributeEntries(L, *c);
  EXPECT_EQ(Get("attr", "str", "extra"), "0");
  EXPECT_EQ(Get("attr", "str", "extraBase"), "50");
  c->m_derivedStats.SetStat(36, 18);
  // Now the sides are exchanged: live 18 shows 76, and the file's 17 hides the 50 that is still in
  // its byte.
  c->m_baseStats.SetU8(0x238, 17);
  ExportAttributeEntries(L, *c);
  EXPECT_EQ(Get("attr", "str", "extra"), "76");
  EXPECT_EQ(Get("attr", "str", "extraBase"), "0");
}

TEST_F(SummaryTest, SummaryBlocksWithTwoWeapons) {
  SheetCreature* c = Armed("U7SWORD", "U7DAGGR");
  ASSERT_TRUE(HasOffhandWeapon(*c));
  // Stored as 65533; the export has to read the field as a signed 16-bit number to show -3.
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(-3));
  c->m_derivedStats.SetStat(7, 18);
  c->m_derivedStats.SetStat(85, 4);
  // Statistic 151 is set on the live statistics, unlike 7 and 85. It supplies the 1 in 18 - 1 - 4.
  c->GetLiveStats().SetStat(151, 1);
  {
    StackCheck check(L);
    ExportCombatSummaries(L, *c, true);
  }
  EXPECT_EQ(Get("HP", "current"), "-3");
  EXPECT_EQ(Get("THAC0", "offhand"), "13");  // 18 - 1 - 4
  EXPECT_NE(Get("damage", "minOffhand"), "nil");
  EXPECT_EQ(Get("damage", "maxOffhand"), std::to_string(c->GetMaxDamage(1)));
  EXPECT_EQ(Get("damage", "max"), std::to_string(c->GetMaxDamage(0)));
  EXPECT_EQ(Get("AC", "details").substr(0, 11), "#F004E2: 10");
  // The texts are trimmed, then split at their first blank line.
  const std::string main = Get("THAC0", "details"), off = Get("THAC0", "detailsOffhand");
  EXPECT_EQ(main.substr(0, 11), "#F00344: 19");
  EXPECT_EQ(off.substr(0, 11), "#F00344: 19");
  EXPECT_EQ(main.find("\n\n"), std::string::npos);
  EXPECT_NE(off.find("#F004BC-s402"), std::string::npos) << off;
  EXPECT_EQ(Get("damage", "detailsOffhand").substr(0, 4), "s402");
  EXPECT_EQ(Get("HP", "details"), "#F0038C #F003FC: +10\n#F0035B #F003FC: +2");
}

TEST_F(SummaryTest, NoOffHandKeysWithAShieldOrARangedWeapon) {
  SheetCreature* shield = Armed("U7SWORD", "U7SHLD");
  EXPECT_FALSE(HasOffhandWeapon(*shield));
  ExportCombatSummaries(L, *shield, HasOffhandWeapon(*shield));
  // The first element names std::pair because the list's element type is deduced from it; the
  // plain braces after it then convert to that type.
  for (auto [block, key] : {std::pair{"THAC0", "offhand"}, {"damage", "minOffhand"}, {"damage", "maxOffhand"},
                            {"THAC0", "detailsOffhand"}, {"damage", "detailsOffhand"}})
    EXPECT_EQ(Get(block, key), "nil") << key;
  SheetCreature* archer = w.MakeSheet(2);
  SheetWorld::Hold(*archer, 35, "U7BOW");
  SheetWorld::Hold(*archer, 11, "U7ARROW");
  SheetWorld::Hold(*archer, 9, "U7DAGGR");
  // The selected item is the arrow stack in slot 11, not the bow in slot 35. The dagger in slot 9
  // has abilities, yet does not count beside a ranged selection.
  archer->m_selectedWeapon = 11;
  StateWorld::Rebuild(*archer);
  EXPECT_FALSE(HasOffhandWeapon(*archer));
  // An off-hand item without abilities is no weapon either.
  SheetCreature* plate = Armed("U7SWORD", "U7PLATE");
  EXPECT_FALSE(HasOffhandWeapon(*plate));
}

// The four counters: chapter experience, chapter kills, game experience, game kills.
void SetKills(CGameSprite& c, uint32_t a, uint32_t b, uint32_t x, uint32_t y) {
  c.m_characterStats.m_nChapterKillsXP = a;
  c.m_characterStats.m_nChapterKills = b;
  c.m_characterStats.m_nGameKillsXP = x;
  c.m_characterStats.m_nGameKills = y;
}

TEST_F(SummaryTest, StatisticsWithoutKills) {
  SheetCreature* c = Armed("U7SWORD", nullptr);
  w.game.m_portraitOrder[0] = c->m_id;
  // One member with no kills makes all four party sums zero, so the shares must come out as "0"
  // instead of dividing by zero.
  w.game.m_nPartySize = 1;
  {
    StackCheck check(L);
    ExportStatisticsEntries(L, *c);
  }
  EXPECT_EQ(Get("Stats", "bestenemy", "current"), "");
  EXPECT_EQ(Get("Stats", "bestenemy", "strRef"), "11947");
  EXPECT_EQ(Get("Stats", "timespent", "current"), "#F0023F");
  EXPECT_EQ(Get("Stats", "favspell", "current"), "");
  EXPECT_EQ(Get("Stats", "favweapon", "current"), "");
  for (const char* key : {"chapxpvalue", "chapkills", "gamexpvalue", "gamekills"})
    EXPECT_EQ(Get("Stats", key, "current"), "0") << key;
  for (const char* key : {"partychapxp", "partychapkills", "partygamexp", "partygamekills"}) {
    EXPECT_EQ(Get("Stats", key, "current"), "0") << key;
    EXPECT_EQ(Get("Stats", key, "base"), "0") << key;
  }
  EXPECT_EQ(Get("Stats", "partygamekills", "strRef"), "11952");
  EXPECT_EQ(Get("Stats", "gamexpvalue", "strRef"), "11953");
  w.game.m_nPartySize = 0;
}

TEST_F(SummaryTest, PartySharesOverTheMembersThatResolve) {
  SheetCreature* a = Armed("U7SWORD", nullptr);
  SheetCreature* b = Armed("U7SWORD", nullptr);
  SheetCreature* stranger = Armed("U7SWORD", nullptr);
  // The two resolving members sum to 400 chapter experience, 100000000 chapter kills, 4 game
  // experience and 4 game kills. Member a therefore has 300 / 400 = 75, 50, 1 / 4 = 25 and 3 / 4 =
  // 75 percent.
  SetKills(*a, 300, 50000000, 1, 3);
  SetKills(*b, 100, 50000000, 3, 1);
  SetKills(*stranger, 800, 2, 8, 8);
  w.game.m_portraitOrder[0] = a->m_id;
  w.game.m_portraitOrder[1] = 0x7FFE0001;  // a member that no longer resolves
  w.game.m_portraitOrder[2] = b->m_id;
  w.game.m_nPartySize = 3;
  a->m_characterStats.m_nBestKillName = 77;
  ExportStatisticsEntries(L, *a);
  EXPECT_EQ(Get("Stats", "bestenemy", "current"), "s77");
  EXPECT_EQ(Get("Stats", "chapxpvalue", "current"), "300");
  EXPECT_EQ(Get("Stats", "chapkills", "current"), "50000000");
  EXPECT_EQ(Get("Stats", "partychapxp", "current"), "75");
  // 50000000 * 100 is 5000000000, which wraps to 705032704 in 32 bits; divided by 100000000 that
  // is 7.
  EXPECT_EQ(Get("Stats", "partychapkills", "current"), "50");  // 32-bit products would give 7
  EXPECT_EQ(Get("Stats", "partygamexp", "current"), "25");
  EXPECT_EQ(Get("Stats", "partygamekills", "base"), "75");
  // Outside the party the counters are not in the sums.
  ExportStatisticsEntries(L, *stranger);
  // The stranger's 800 is measured against the party's 400, so a share can pass 100. Its 2 kills
  // of 100000000 round down to 0.
  EXPECT_EQ(Get("Stats", "partychapxp", "current"), "200");
  EXPECT_EQ(Get("Stats", "partygamekills", "current"), "200");
  EXPECT_EQ(Get("Stats", "partychapkills", "current"), "0");
  w.game.m_nPartySize = 0;
  for (int32_t& id : w.game.m_portraitOrder) id = -1;
}

TEST_F(SummaryTest, FavouriteSpellAndWeaponTexts) {
  AttachSpell("U7SPELL", R"({"name": 501})");
  SheetCreature* c = Armed("U7SWORD", nullptr);
  struct Case {
    const char* spell;
    const char* weapon;
    const char* spellText;
    const char* weaponText;
  } cases[] = {
      {"U7SPELL", "U7BOLT", "s501", "#F004D9 s310"},
      {"U7GONE", "U7ARROW", "Bad spell resref", "#F004D6 s305"},
      {"U7SPELL", "U7SWORD", "s501", "#F004D7 s301"},
      {"U7SPELL", "U7BULL", "s501", "#F004D8 s312"},
      {"U7SPELL", "U7NOITEM", "s501", ""},
  };
  for (const Case& k : cases) {
    // Fresh counters for each case, so that uses counted earlier cannot compete for the favourite.
    // The order of the cases matters as well: the missing item comes last, after U7BULL has set
    // the WEAPONNAME token to s312.
    c->m_characterStats = CCharacterStats();
    c->m_characterStats.CountSpellCast(k.spell);
    c->m_characterStats.CountWeaponUse(k.weapon);
    ExportStatisticsEntries(L, *c);
    EXPECT_EQ(Get("Stats", "favspell", "current"), k.spellText) << k.spell;
    EXPECT_EQ(Get("Stats", "favweapon", "current"), k.weaponText) << k.weapon;
  }
  CString name;
  EXPECT_TRUE(w.talkTable.talk.m_tokens.Lookup("WEAPONNAME", name));
  EXPECT_STREQ(name.GetString(), "s312");  // a missing item leaves the last one found
}

}  // namespace
}  // namespace vortan::testing
