// The program's version, logged at start as "v%d.%d.%d.%d".
#pragma once

namespace vortan {
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 5;
constexpr int kVersionPatch = 17;
constexpr int kVersionBuild = 0;
}  // namespace vortan
