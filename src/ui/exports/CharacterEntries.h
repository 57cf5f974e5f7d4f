// The small entry tables of a character entry (a value with its label strref and help strref) and the sheet's text helpers.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

struct lua_State;

namespace vortan {

// Each routine writes into the Lua table on top of the stack and leaves the
// stack as it found it. Strrefs go to Lua as unsigned 32-bit numbers, so -1
// reads back as 4294967295.

// T[key] = {current, strRef, base}; for the key "str" (exactly) also
// extra and extraBase.
void ExportNumericEntry(lua_State* L, const char* key, uint32_t strRef, int32_t current, int32_t base,
                        int32_t extra, int32_t extraBase);
// T[key] = {current (text), strRef, helpStrRef}.
void ExportTextEntry(lua_State* L, const char* key, uint32_t strRef, const char* current, uint32_t helpStrRef);
// T[index] = {current, strRef, helpStrRef}, assigned raw (no metamethods):
// index 0 and negative indices are stored like any other.
void ExportArrayEntry(lua_State* L, int32_t index, uint32_t strRef, const char* current, uint32_t helpStrRef);
// Fills the entry table on top of the stack with a "+" per point (1..19)
// and answers "<label> <pluses>"; outside 1..19 the answer is empty and the
// table is not touched.
CString ExportProficiencyEntry(lua_State* L, int32_t points, uint32_t strRef);
// The help strref of a proficiency of `points` points (0 from 6 on).
uint32_t ProficiencyHelpStrref(int32_t points);
// T[key] = {current, bam, strRef}.
void ExportStatusEntry(lua_State* L, const char* key, const char* icon, uint32_t strRef, int32_t current);

// The label of a resistance statistic; -1 for an id without one.
int32_t GetResistanceLabelStrref(int16_t statId);
// "<label>: <value>", with " (<value - base signed>)" when they differ.
CString FormatStatWithBonus(uint32_t labelStrref, int32_t base, int32_t value);

}  // namespace vortan
