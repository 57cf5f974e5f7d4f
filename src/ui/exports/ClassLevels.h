// The class level table of a character ("classlevel", "level") and the text of one class's level and experience.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CGameSprite;
struct lua_State;

namespace vortan {

// The component classes of a class id (1..21), in order; 0 for an id
// outside the table.
int ClassLevelComponents(uint8_t cls, uint8_t (&out)[3]);

// Writes T."classlevel" ("first", and "second", "third" as the class has
// them) and T."level" into the table T on top of the stack and answers the
// text block of every class's level (a heading first for a dual- or
// multi-classed character). The stack is as before on return.
CString ExportClassLevels(lua_State* L, CGameSprite& creature);
// The text of one class of the creature; sets the talk table's tokens
// "CLASS", "LEVEL", "EXPERIENCE" and (with a next level shown) "NEXTLEVEL",
// which keep these values after the call.
CString FormatClassLevelText(CGameSprite& creature, uint8_t component);

}  // namespace vortan
