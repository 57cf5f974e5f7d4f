// The program's own 16-byte identifier, which every copy that is to meet in a session sends with its join.
#pragma once

#include <array>
#include <cstdint>

namespace vortan {

// A host refuses a join that carries another identifier (another program,
// or a build that speaks another protocol). Change it only together with
// every copy that must still meet this one.
inline constexpr std::array<uint8_t, 16> kApplicationId = {0x48, 0xC3, 0x1C, 0x3E, 0x82, 0xDE, 0xCA, 0xA7,
                                                           0xB5, 0x71, 0xF4, 0x5A, 0x73, 0x65, 0xBC, 0x5D};

}  // namespace vortan
