// The Lua table through which the item panels of the menus show one item.
#include <lua.hpp>

#include "framework/core/ProcessContext.h"
#include "framework/core/Log.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/RulesText.h"

namespace {

// Builds one Lua table with the fields an item panel shows and leaves it on top of the stack for
// the caller. The overload without a state argument fetches the shared state, and only logs and
// pushes nothing when there is none. Values that do not apply are still set, as zero or an empty
// string, so their keys exist in the table.
constexpr uint16_t kBagType = 36;
// Charges of this size mark an ability that never runs out.
constexpr uint16_t kUnlimitedCharges = 1000;

// lua_settable pops the key and the value, so the table, at -3 only while both are pushed, is back
// on top for the next field.
void SetString(lua_State* L, const char* key, const CString& value) {
  lua_pushstring(L, key);
  lua_pushlstring(L, value.GetString(), size_t(value.GetLength()));
  lua_settable(L, -3);
}

void SetNumber(lua_State* L, const char* key, lua_Number value) {
  lua_pushstring(L, key);
  lua_pushnumber(L, value);
  lua_settable(L, -3);
}

}  // namespace

void CItemInstance::PushLuaTable(bool noDescription) {
  lua_State* L = vortan::LuaState();
  if (!L) {
    vortan::LogError("item %s: no Lua state for its table\n", m_name.ToString().GetString());
    return;
  }
  PushLuaTable(L, noDescription);
}

void CItemInstance::PushLuaTable(lua_State* L, bool noDescription) {
  const bool identified = (m_flags & kIdentified) != 0;
  const bool stackable = GetMaxStackable() >= 2;
  CResRef icon, picture;
  GetIcon(icon);
  GetDescriptionPicture(picture);

  lua_createtable(L, 0, 0);
  SetString(L, "name", vortan::RulesText(GetName()));
  SetString(L, "icon", icon.ToString());
  SetNumber(L, "count", stackable ? m_useCount[0] : 0);
  SetString(L, "res", GetResRef().ToString());

  uint16_t maxCharges = GetAbilityMaxCharges(0);
  // One counter serves both fields, so a stackable item reports it as count and never as usages.
  // An identified, unstackable item with at most 5 charges and 3 left gives 3; unidentified it
  // gives 0.
  bool noUsages = !identified || stackable || maxCharges == 0 ||
                  (vortan::EngineMode() == 2 && maxCharges <= 1) || maxCharges == kUnlimitedCharges;
  SetNumber(L, "usages", noUsages ? 0 : m_useCount[0]);

  CString description;
  if (!noDescription) {
    CString usability;
    BuildDescription(usability);
    description.Format("%s\n\n%s", vortan::RulesText(GetDescription()).GetString(), usability.GetString());
  }
  SetString(L, "description", description);
  SetString(L, "descPicture", picture.ToString());
  SetNumber(L, "identified", identified ? 1 : 0);
  SetString(L, "tint", vortan::GetItemTintService().GetItemTint(*this, identified).ToString());
  lua_pushnumber(L, GetItemType() == kBagType ? 1 : 0);
  lua_setfield(L, -2, "isBag");
}
