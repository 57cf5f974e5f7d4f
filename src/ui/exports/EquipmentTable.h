// The "equipment" table of a character entry: one entry per paper-doll slot (and ground slot) the inventory menus draw.
#pragma once

class CGameSprite;
struct lua_State;

namespace vortan {

// Replaces T."equipment" of the character entry T on top of the stack with
// the creature's slots, in slot-number order. While the inventory screen is
// the active screen the entries also carry what it knows of the slot of its
// selected member, and the ground pile's eight slots are added. The stack is
// as before on return.
void ExportEquipmentTable(lua_State* L, CGameSprite& creature);

}  // namespace vortan
