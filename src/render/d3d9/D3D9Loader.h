// Loading the device and effect libraries by their names, as the back end does on the platform that has them.
#pragma once

#include <string>
#include <vector>

namespace vortan::d3d9 {

// A library handle; null when the name is not one this machine offers.
// Names compare without regard to case, as the platform's loader does:
// "D3D9.DLL" gives the device layer, "D3DX9_nn.dll" the effect layer for
// each nn in the present list.
void* LoadD3DLibrary(const char* name);
// An exported entry point ("Direct3DCreate9", "D3DXCreateEffect"), or null.
void* FindD3DEntry(void* library, const char* name);
void FreeD3DLibrary(void* library);

// The library names that load (default "d3d9.dll" and "d3dx9_43.dll").
// Tests replace the list to show which effect library is chosen.
void SetPresentLibraries(std::vector<std::string> names);
void ResetPresentLibraries();

}  // namespace vortan::d3d9
