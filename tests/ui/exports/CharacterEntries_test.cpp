// The entry tables of a character entry and the sheet's text helpers: fields, unsigned strrefs, raw indices and a balanced stack.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "ui/exports/CharacterEntries.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

// Runs the export functions against a Lua table, called T here, and reads back the entries they
// store in it. SetUp leaves T on top of the stack and TearDown pops it; the exporters and the
// Field and Text readers all expect it there, so a test must remove whatever it pushes above T
// before using them.
struct EntryTest : ::testing::Test {
  SheetTalk talk;
  ScopedLuaState state;
  // Members are initialised in declaration order, so this must stay below the scoped state it
  // reads.
  lua_State* L = LuaState();
  void SetUp() override { lua_newtable(L); }
  void TearDown() override { lua_pop(L, 1); }
  // The field of T[key] as a number (nil: NaN).
  double Field(const char* key, const char* field) {
    lua_getfield(L, -1, key);
    lua_getfield(L, -1, field);
    // NaN equals nothing, not even itself, so a missing field cannot pass for a stored 0. The
    // entry itself must exist, since indexing a nil value raises a Lua error.
    double v = lua_isnil(L, -1) ? std::nan("") : lua_tonumber(L, -1);
    lua_pop(L, 2);
    return v;
  }
  std::string Text(const char* key, const char* field) {
    lua_getfield(L, -1, key);
    lua_getfield(L, -1, field);
    // lua_isstring also accepts numbers, so a numeric field comes back as its digits.
    std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 2);
    return v;
  }
};

TEST_F(EntryTest, NumericEntriesWriteExtrasForStrOnly) {
  {
    // The block ends the check before the readers below touch the stack.
    StackCheck check(L);
    ExportNumericEntry(L, "str", 0xF004BA, 18, 17, 0, 0);
    // The key is matched by exact case: "STR" gets no extra fields even with 50 passed for both.
    ExportNumericEntry(L, "STR", 0xF004BA, 18, 17, 50, 50);
    ExportNumericEntry(L, "dex", uint32_t(-1), -3, 16, 7, 7);
  }
  EXPECT_EQ(Field("str", "current"), 18);
  EXPECT_EQ(Field("str", "strRef"), double(0xF004BA));
  EXPECT_EQ(Field("str", "base"), 17);
  EXPECT_EQ(Field("str", "extra"), 0);  // written even when 0
  EXPECT_EQ(Field("str", "extraBase"), 0);
  EXPECT_TRUE(std::isnan(Field("STR", "extra")));
  EXPECT_TRUE(std::isnan(Field("dex", "extraBase")));
  // Strrefs are stored unsigned, so -1 reads as 4294967295, while the current value beside it
  // keeps its sign.
  EXPECT_EQ(Field("dex", "strRef"), 4294967295.0);
  EXPECT_EQ(Field("dex", "current"), -3);
}

TEST_F(EntryTest, TextArrayAndStatusEntries) {
  {
    StackCheck check(L);
    ExportTextEntry(L, "favspell", 11949, "s77", uint32_t(-1));
    // Indices 0 and -1 are used as they are, with no shift to Lua's base of 1.
    ExportArrayEntry(L, 0, 5, "zero", 6);
    ExportArrayEntry(L, -1, uint32_t(-1), "minus", 0);
    ExportArrayEntry(L, 1, 7, "one", 8);
    ExportStatusEntry(L, "12", "ICON12", uint32_t(-1), -4);
  }
  EXPECT_EQ(Text("favspell", "current"), "s77");
  EXPECT_EQ(Field("favspell", "strRef"), 11949);
  EXPECT_EQ(Field("favspell", "helpStrRef"), 4294967295.0);
  for (auto [index, text, strref] : {std::tuple{0, "zero", 5.0}, {-1, "minus", 4294967295.0}, {1, "one", 7.0}}) {
    lua_rawgeti(L, -1, index);
    ASSERT_TRUE(lua_istable(L, -1)) << index;
    lua_getfield(L, -1, "current");
    EXPECT_STREQ(lua_tostring(L, -1), text);
    lua_getfield(L, -2, "strRef");
    EXPECT_EQ(lua_tonumber(L, -1), strref);
    // Drops the entry and the two fields read from it, leaving T on top for the next round.
    lua_pop(L, 3);
  }
  EXPECT_EQ(Field("12", "current"), -4);
  EXPECT_EQ(Text("12", "bam"), "ICON12");
  EXPECT_EQ(Field("12", "strRef"), 4294967295.0);
}

TEST_F(EntryTest, ArrayEntriesBypassMetamethods) {
  // A __newindex that would swallow the store: the raw set ignores it.
  ASSERT_EQ(luaL_dostring(L, "return setmetatable({}, {__newindex = function() end})"), 0);
  // The table with the metamethod now lies above T and receives the entry; the final pop removes
  // it with the value read.
  ExportArrayEntry(L, 3, 1, "kept", 2);
  lua_rawgeti(L, -1, 3);
  EXPECT_TRUE(lua_istable(L, -1));
  lua_pop(L, 2);
}

TEST_F(EntryTest, ProficiencyEntriesByPoints) {
  // Only 1 to 19 points write an entry, with one plus per point. The help strref rises with the
  // points up to 5, so 5 gives 0xF003BF + 4 = 0xF003C3; for 6 and 19 it is 0.
  struct Case {
    int32_t points;
    const char* result;
    const char* pluses;  // null: the entry stays untouched
    double help;
  } cases[] = {
      {0, "", nullptr, 0},
      {1, "#F0035B +", "+", 0xF003BF},
      {5, "#F0035B +++++", "+++++", 0xF003C3},
      {6, "#F0035B ++++++", "++++++", 0},
      {19, "#F0035B +++++++++++++++++++", "+++++++++++++++++++", 0},
      {20, "", nullptr, 0},
      {-1, "", nullptr, 0},
  };
  for (const Case& k : cases) {
    // A new table for each case, so that a nil field proves this call wrote nothing.
    lua_newtable(L);
    const int top = lua_gettop(L);
    CString result = ExportProficiencyEntry(L, k.points, 0xF0035B);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(result.GetString(), k.result) << k.points;
    lua_getfield(L, -1, "current");
    if (k.pluses) {
      EXPECT_STREQ(lua_tostring(L, -1), k.pluses);
      lua_getfield(L, -2, "helpStrRef");
      EXPECT_EQ(lua_tonumber(L, -1), k.help) << k.points;
      lua_pop(L, 1);
    } else {
      EXPECT_TRUE(lua_isnil(L, -1)) << k.points;
    }
    lua_pop(L, 2);
  }
}

TEST(CharacterSheetTexts, ResistanceLabelsAndStatsWithBonus) {
  SheetTalk talk;
  // The ids are the edges of the labelled ranges and their outer neighbours, which answer -1.
  for (auto [id, strref] : {std::pair{14, 0xF00489}, {20, 0xF0048B}, {21, 0xF0032A}, {24, 0xF00328},
                            {73, 0xF0048C}, {74, 0xF0048E}, {13, -1}, {25, -1}, {72, -1}, {75, -1}})
    EXPECT_EQ(GetResistanceLabelStrref(int16_t(id)), strref) << id;
  // The bonus is the last argument minus the one before it, 14 - 12 = +2; when they are equal the
  // brackets are left out.
  EXPECT_STREQ(FormatStatWithBonus(0xF004BA, 12, 14).GetString(), "#F004BA: 14 (+2)");
  EXPECT_STREQ(FormatStatWithBonus(0xF004BA, 12, 10).GetString(), "#F004BA: 10 (-2)");
  EXPECT_STREQ(FormatStatWithBonus(0xF004BA, 12, 12).GetString(), "#F004BA: 12");
}

}  // namespace
}  // namespace vortan::testing
