// The spell tables of a character entry: known spells per level with their memorised counts, level figures, contingencies, sequencers and the book flags.
#pragma once

#include <cstdint>

class CGameSprite;
struct lua_State;

namespace vortan {

// Sets the ten fields of a spell entry on the table on top of the stack
// (the caller makes and stores the table).
void ExportSpellEntry(lua_State* L, const char* icon, uint32_t name, uint32_t description, int32_t memorizedCount,
                      int32_t castableCount, int32_t level, int32_t index, int32_t memorizedIndex, const char* resref,
                      const char* masterResref);

// Writes "priestSpells", "priestDetails", "mageSpells", "mageDetails",
// "contingencySpells", "sequencerSpells" and the four book flags into the
// character entry on top of the stack; the stack is as before on return.
void ExportSpellTables(lua_State* L, CGameSprite& creature);

}  // namespace vortan
