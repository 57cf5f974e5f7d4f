// The fixed-point conversions and the guarded speed the travelling kinds share.
#pragma once

#include <cstdint>

namespace vortan::projectiles {

// Speeds come from data; a speed of 0 would divide by zero.
inline int64_t SafeSpeed(int32_t speed) { return speed > 0 ? speed : 1; }
// The vertical fixed point: 4096 / 3 per pixel (the 4/3 ground scale and 10 bits).
inline int32_t FixedY(int32_t y) { return int32_t(int64_t(y) * 4096 / 3); }
inline int32_t PixelY(int32_t fixedY) { return int32_t(int64_t(fixedY) * 3 / 4096); }

}  // namespace vortan::projectiles
