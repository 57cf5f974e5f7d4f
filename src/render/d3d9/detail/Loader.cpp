// The library loader: the device and effect layers answer to the names their libraries have on the platform.
#include <strings.h>

#include <cstdio>

#include "render/d3d9/D3D9Loader.h"
#include "render/d3d9/detail/Layer_local.h"

namespace vortan::d3d9 {

namespace detail {
// Library names and entry names are mapped here to functions of this program, so nothing is loaded
// from disk. LoadD3DLibrary returns the address of one of two static Library objects, and
// FindD3DEntry uses that object's flag to decide which single entry it offers. Callers cast the
// returned pointer back, so these declarations must agree with the callers' function types.
Direct3D9* CreateDirect3D(uint32_t sdkVersion);
HRESULT CreateEffect(Device9* device, const void* data, uint32_t length, const void* defines, void* include,
                     uint32_t flags, void* pool, Effect9** out, void** errors);
}  // namespace detail

namespace {

// The two kinds of library; a handle points at one of these.
struct Library {
  bool device;
};
Library g_deviceLibrary{true};
Library g_effectLibrary{false};

const std::vector<std::string> kDefaultPresent = {"d3d9.dll", "d3dx9_43.dll"};
// The names that currently count as installed; a name outside this list fails to load even if it
// is well formed.
std::vector<std::string> g_present = kDefaultPresent;

bool Present(const char* name) {
  for (const std::string& p : g_present) {
    if (strcasecmp(p.c_str(), name) == 0) return true;
  }
  return false;
}

bool IsEffectLibraryName(const char* name) {
  int n = 0;
  char tail[8] = {};
  // "D3DX9_43.dll" yields 43 and ".dll", hence 2; the starred single-character sets match the
  // prefix but are not counted.
  return std::sscanf(name, "%*1[dD]%*1[3]%*1[dD]%*1[xX]%*1[9]_%2d%7s", &n, tail) == 2 && strcasecmp(tail, ".dll") == 0;
}

}  // namespace

void* LoadD3DLibrary(const char* name) {
  if (!name || !Present(name)) return nullptr;
  if (strcasecmp(name, "d3d9.dll") == 0) return &g_deviceLibrary;
  if (IsEffectLibraryName(name)) return &g_effectLibrary;
  return nullptr;
}

void* FindD3DEntry(void* library, const char* name) {
  if (!library || !name) return nullptr;
  const Library* lib = static_cast<const Library*>(library);
  if (lib->device && std::string(name) == "Direct3DCreate9") return reinterpret_cast<void*>(&detail::CreateDirect3D);
  if (!lib->device && std::string(name) == "D3DXCreateEffect") return reinterpret_cast<void*>(&detail::CreateEffect);
  return nullptr;
}

// Handles point at static objects, so there is nothing to free.
void FreeD3DLibrary(void*) {}

void SetPresentLibraries(std::vector<std::string> names) { g_present = std::move(names); }
void ResetPresentLibraries() { g_present = kDefaultPresent; }

}  // namespace vortan::d3d9
