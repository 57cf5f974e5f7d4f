// The Lua session list the connection screens, the session layer and the transport share.
#pragma once

#include <cstdint>
#include <string>

// Reads and writes entries of the global table `mp_sessions` through the
// program's Lua state with the Lua C API only: no text is ever formatted
// into a statement, so names and passwords typed by users stay data. Every
// call that may run Lua code (the scripts' `length`) runs protected. All
// answers are false/0 without a Lua state.
namespace vortan::sessions {

// The scripts' `length(mp_sessions)` when the scripts define it, else the
// table's border; 0 without a table.
int32_t Length();
// Entry n becomes a new empty table (the list is made when missing).
bool NewEntry(int32_t n);
// A field of entry n: false when the entry or the field is missing or of
// another type (numbers read as text too, as Lua converts them).
bool GetString(int32_t n, const char* key, std::string& out);
bool GetInt(int32_t n, const char* key, int32_t& out);
bool HasField(int32_t n, const char* key);
// Writes a field of entry n; false when the entry does not exist.
bool SetString(int32_t n, const char* key, const std::string& value);
bool SetInt(int32_t n, const char* key, int32_t value);
// `mp_sessions` and `mp_sessions_jid` become empty tables (a missing one
// stays missing).
void ResetTables();
// Calls the scripts' function `name`(n, false) when they define it.
void CallSlotFunction(const char* name, int32_t n);
// Sets a global integer (the selected provider's `mp_backend_type`).
void SetGlobalInt(const char* name, int32_t value);

}  // namespace vortan::sessions
