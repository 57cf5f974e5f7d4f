// The two path roots of the process context, "install:/" and "home:/": one copy for start-up and the resource manager alike.
#pragma once

#include <string>
#include <string_view>

namespace vortan {

// The longest current folder, in UTF-16 units, that still makes an install
// root; a longer one (or one that is not UTF-8) leaves the root empty.
inline constexpr int kMaxInstallRootUnits = 260;

// Computes both roots: the install root is the current folder with every '\'
// turned into '/' (empty when it cannot be read or is longer than
// kMaxInstallRootUnits); the home root is the Documents folder, "/" and
// `applicationName` (empty without a Documents folder). Start-up computes
// them, and the resource manager again when it starts.
void ComputeRoots(std::string_view applicationName);
const std::string& InstallRoot();
const std::string& HomeRoot();
// Both empty again (the process context's reset).
void ClearRoots();

}  // namespace vortan
