// The program's version, logged at start as "v%d.%d.%d.%d".
#pragma once

namespace vortan {
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionPatch = 0;
constexpr int kVersionBuild = 0;
}  // namespace vortan
