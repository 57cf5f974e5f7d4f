// The item's Lua table: one value more on the stack and each field as the menus read it.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "RecordsFixture.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

// Builds items with different flags, quantities and engine modes, pushes their Lua tables and
// compares them field by field. Push checks the stack and the type of each field, then copies the
// table into a plain struct, so the test bodies work on C++ values alone. Texts come through the
// hash talk table, where strref 10 reads "#10". The engine mode is global to the process, so the
// destructor sets it back to 0.
class ItemLuaTable : public RecordsTest {
 protected:
  ItemLuaTable() : L(luaL_newstate()) {}
  ~ItemLuaTable() override {
    lua_close(L);
    vortan::SetEngineMode(0);
  }

  struct Fields {
    std::string name, icon, res, description, descPicture, tint;
    double count, usages, identified, isBag;
  };
  Fields Push(CItemInstance& item, bool noDescription = false) {
    int top = lua_gettop(L);
    item.PushLuaTable(L, noDescription);
    EXPECT_EQ(lua_gettop(L), top + 1);
    EXPECT_TRUE(lua_istable(L, -1));
    auto text = [&](const char* key) {
      lua_getfield(L, -1, key);
      EXPECT_TRUE(lua_isstring(L, -1)) << key;
      // EXPECT_TRUE does not stop the test, so a field of another type still gets here;
      // lua_tostring then gives null, from which no std::string may be built.
      std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
      return v;
    };
    auto number = [&](const char* key) {
      lua_getfield(L, -1, key);
      // Compares the exact type, because lua_isnumber would also accept a string such as "5".
      EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << key;
      double v = lua_tonumber(L, -1);
      lua_pop(L, 1);
      return v;
    };
    // Braces evaluate left to right and each reader pops what it pushed, so the table is at -1
    // again for the next key.
    Fields f{text("name"), text("icon"), text("res"), text("description"), text("descPicture"), text("tint"),
             number("count"), number("usages"), number("identified"), number("isBag")};
    lua_pop(L, 1);
    return f;
  }

  lua_State* L;
  HashTalkTable talk_;
};

TEST_F(ItemLuaTable, EmptyItem) {
  Rules();
  CItemInstance empty{ItemFileRecord()};
  Fields f = Push(empty);
  EXPECT_EQ(f.name, "");  // strref 0
  EXPECT_EQ(f.icon + f.res + f.descPicture + f.tint, "");
  EXPECT_EQ(f.description, "\n\n");
  EXPECT_EQ(f.count + f.usages + f.isBag, 0);
  EXPECT_EQ(f.identified, 1);
}

TEST_F(ItemLuaTable, FieldsOfChargedStackedAndBagItems) {
  ASSERT_TRUE(talk_.ok());
  Rules();
  AttachItem("WAND", R"({"name": 10, "ident_name": 11, "icon": "IWAND", "desc": 20, "ident_desc": 21,
    "desc_picture": "DWAND", "lore": 30, "usability": 128, "abilities": [{"type": 3, "max_charges": 5}]})");
  CItemInstance wand(CResRef("WAND"), 5, 0, 0, 0, 0);
  Fields f = Push(wand);
  EXPECT_EQ(f.name, "#10");
  EXPECT_EQ(f.icon, "IWAND");
  EXPECT_EQ(f.res, "WAND");
  EXPECT_EQ(f.descPicture, "DWAND");
  EXPECT_EQ(f.usages, 0);  // not identified
  EXPECT_EQ(f.identified, 0);
  EXPECT_EQ(f.tint, "STORTIN2");
  // The engine strings are 0x4CA = 1226 and 0x38D = 909, so the text ends in "#1226" and "#909"
  // while the item is unidentified.
  EXPECT_EQ(f.description, "#20\n\n" + H(0xF004CA) + "\n" + H(0xF0038D));
  wand.SetFlags(1);
  f = Push(wand);
  EXPECT_EQ(f.name, "#11");
  EXPECT_EQ(f.usages, 5);
  EXPECT_EQ(f.tint, "");
  EXPECT_EQ(Push(wand, true).description, "");
  vortan::SetEngineMode(2);
  EXPECT_EQ(Push(wand).usages, 5);  // more than one charge

  AttachItem("ONCE", R"({"abilities": [{"type": 3, "max_charges": 1}]})");
  AttachItem("EVER", R"({"abilities": [{"type": 3, "max_charges": 1000}]})");
  AttachItem("ARROW", R"({"max_stack": 40, "abilities": [{"type": 2, "max_charges": 3}]})");
  AttachItem("BAG", R"({"type": 36})");
  CItemInstance once(CResRef("ONCE"), 1, 0, 0, 0, 0), ever(CResRef("EVER"), 900, 0, 0, 0, 0),
      arrows(CResRef("ARROW"), 12, 0, 0, 0, 0), bag(CResRef("BAG"), 1, 0, 0, 0, 0);
  EXPECT_EQ(Push(once).usages, 0);  // engine mode 2 and a single charge
  vortan::SetEngineMode(0);
  EXPECT_EQ(Push(once).usages, 1);
  EXPECT_EQ(Push(ever).usages, 0);
  f = Push(arrows);
  EXPECT_EQ(f.count, 12);
  EXPECT_EQ(f.usages, 0);
  // The quantity 1 does not show as a count: unlike ARROW, ONCE is no stack.
  EXPECT_EQ(Push(once).count, 0);
  EXPECT_EQ(Push(bag).isBag, 1);
}

}  // namespace
