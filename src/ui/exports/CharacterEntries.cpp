// The entry tables of a character entry and the sheet's small text helpers.
#include "ui/exports/CharacterEntries.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

#include "framework/core/CTalkTable.h"

namespace vortan {

namespace {

// Pushes T[key] = {} with T at the top and leaves the new table on top.
void PushNewKeyedTable(lua_State* L, const char* key) {
  // lua_settable pops both the key and the new table, so the table has to be fetched again by key.
  // At the store T lies at -3, under key and value; at the fetch it lies at -2, under the key. The
  // stack ends one slot higher, which the callers undo with lua_pop(L, 1).
  lua_pushstring(L, key);
  lua_newtable(L);
  lua_settable(L, -3);
  lua_pushstring(L, key);
  lua_gettable(L, -2);
}

void SetNumber(lua_State* L, const char* field, lua_Number value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
}

void SetText(lua_State* L, const char* field, const char* value) {
  // lua_pushstring turns a null pointer into nil, and assigning nil would leave the field absent;
  // the empty string keeps it readable as text.
  lua_pushstring(L, value ? value : "");
  lua_setfield(L, -2, field);
}

}  // namespace

void ExportNumericEntry(lua_State* L, const char* key, uint32_t strRef, int32_t current, int32_t base,
                        int32_t extra, int32_t extraBase) {
  PushNewKeyedTable(L, key);
  SetNumber(L, "current", current);
  SetNumber(L, "strRef", strRef);
  SetNumber(L, "base", base);
  // For other keys the two extra arguments are dropped, so callers may pass any filler there.
  if (std::strcmp(key, "str") == 0) {
    SetNumber(L, "extra", extra);
    SetNumber(L, "extraBase", extraBase);
  }
  lua_pop(L, 1);
}

void ExportTextEntry(lua_State* L, const char* key, uint32_t strRef, const char* current, uint32_t helpStrRef) {
  PushNewKeyedTable(L, key);
  SetText(L, "current", current);
  SetNumber(L, "strRef", strRef);
  SetNumber(L, "helpStrRef", helpStrRef);
  lua_pop(L, 1);
}

void ExportArrayEntry(lua_State* L, int32_t index, uint32_t strRef, const char* current, uint32_t helpStrRef) {
  lua_createtable(L, 0, 6);
  SetText(L, "current", current);
  SetNumber(L, "strRef", strRef);
  SetNumber(L, "helpStrRef", helpStrRef);
  // T is at -2 beneath the finished entry; lua_rawseti pops the entry, so no lua_pop follows.
  lua_rawseti(L, -2, index);
}

uint32_t ProficiencyHelpStrref(int32_t points) {
  // The range test comes before the unsigned subtraction, which would wrap for 0 points. 3 points
  // give 0xF003BF + 2 = 0xF003C1.
  return (points >= 1 && points <= 5) ? 0xF003BFu + uint32_t(points - 1) : 0u;
}

CString ExportProficiencyEntry(lua_State* L, int32_t points, uint32_t strRef) {
  CString result;
  if (points < 1 || points > 19) return result;
  CString pluses('+', points);
  CString label = GetStrrefText(strRef);
  result = label + " " + pluses;
  // With 3 points "current" becomes "+++" and the answer is the label, a blank and "+++". From 6
  // to 19 points the pluses are still written, but helpStrRef is 0.
  SetText(L, "current", pluses.GetString());
  SetNumber(L, "strRef", strRef);
  SetNumber(L, "helpStrRef", ProficiencyHelpStrref(points));
  return result;
}

void ExportStatusEntry(lua_State* L, const char* key, const char* icon, uint32_t strRef, int32_t current) {
  PushNewKeyedTable(L, key);
  SetNumber(L, "current", current);
  SetText(L, "bam", icon);
  SetNumber(L, "strRef", strRef);
  lua_pop(L, 1);
}

int32_t GetResistanceLabelStrref(int16_t statId) {
  // The strrefs do not follow the order of the ids (17 gives 0xF00484, 18 gives 0xF0048A), so no
  // base plus offset can replace the cases.
  switch (statId) {
    case 14: return 0xF00489;
    case 15: return 0xF00487;
    case 16: return 0xF00488;
    case 17: return 0xF00484;
    case 18: return 0xF0048A;
    case 19: return 0xF0048D;
    case 20: return 0xF0048B;
    case 21: return 0xF0032A;
    case 22: return 0xF00327;
    case 23: return 0xF00329;
    case 24: return 0xF00328;
    case 73: return 0xF0048C;
    case 74: return 0xF0048E;
    default: return -1;
  }
}

CString FormatStatWithBonus(uint32_t labelStrref, int32_t base, int32_t value) {
  CString label = GetStrrefText(labelStrref);
  char tail[48];
  // Base 10 and value 15 give ": 15 (+5)"; base 10 and value 8 give ": 8 (-2)". The difference is
  // taken in 64 bits because two distant int32_t values would overflow a 32-bit subtraction.
  if (value == base)
    std::snprintf(tail, sizeof tail, ": %d", value);
  else
    std::snprintf(tail, sizeof tail, ": %d (%+d)", value, int32_t(int64_t(value) - base));
  return label + tail;
}

}  // namespace vortan
