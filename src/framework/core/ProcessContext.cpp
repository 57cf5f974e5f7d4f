// The process context's values, kept in one place so a test can put them all back.
#include "framework/core/ProcessContext.h"

#include <string>

#include "framework/core/Options.h"
#include "framework/core/Paths.h"

namespace {

// Keeps the Lua state with its closer, the application name and the engine settings in one object
// that the accessors below read and write. GetUserFolder builds its path from the name at each
// call, while the home root is a stored copy, so a new name reaches that root only at the next
// ComputeRoots.
struct ProcessContext {
  lua_State* lua = nullptr;
  vortan::LuaStateCloser close = nullptr;
  std::string applicationName = vortan::kDefaultApplicationName;
  int32_t engineMode = 0;
  uint8_t standalone = 0;
};

ProcessContext g_process;

void CloseCurrentState() {
  if (g_process.lua != nullptr && g_process.close != nullptr) g_process.close(g_process.lua);
  g_process.lua = nullptr;
  g_process.close = nullptr;
}

}  // namespace

CString GetUserFolder() {
  std::string documents = vortan::DocumentsFolder();
  if (documents.empty()) return CString();
  std::string folder = vortan::NormalizeSeparators(documents) + "/" + g_process.applicationName;
  return CString(folder.c_str());
}

CString GetInstallFolder() { return CString(vortan::InstallRoot().c_str()); }

CString GetApplicationName() { return CString(vortan::kDefaultApplicationName); }

namespace vortan {

lua_State* LuaState() { return g_process.lua; }
void SetLuaState(lua_State* L, LuaStateCloser close) {
  // Handing over the state already held only swaps its closer; closing it here would leave
  // g_process.lua pointing at a closed state.
  if (L != g_process.lua) CloseCurrentState();
  g_process.lua = L;
  g_process.close = close;
}
const char* ApplicationName() { return g_process.applicationName.c_str(); }
void SetApplicationName(const char* name) { g_process.applicationName = name != nullptr ? name : ""; }
int32_t EngineMode() { return g_process.engineMode; }
void SetEngineMode(int32_t mode) { g_process.engineMode = mode; }
uint8_t StandaloneFlag() { return g_process.standalone; }
void SetStandaloneFlag(uint8_t standalone) { g_process.standalone = standalone; }

void ComputeRoots() { ComputeRoots(g_process.applicationName); }

void ResetProcessContext() {
  // Comes before the assignment below, which overwrites the pointer and closer and would leave the
  // state open with nothing to close it.
  CloseCurrentState();
  g_process = ProcessContext();
  ClearRoots();
  SetOptionsChanged(false);
}

}  // namespace vortan
