// The store screen's own helpers: its Lua globals and the `store` table's fields.
#pragma once

#include <cstdint>

namespace vortan::store {

// Without a Lua state nothing is written.
void SetLuaNumber(const char* name, double value);
void SetLuaString(const char* name, const char* value);
// Sets `store[key]` to the text, making the table when it is missing.
void SetStoreField(const char* key, const char* value);

// Sums and products of prices in 64 bits held to what a u32 total can show
// (the bag's group totals may go as far below 0).
constexpr int64_t kPriceLimit = 0xFFFFFFFFll;
inline int64_t ClampPrice(int64_t v) { return v > kPriceLimit ? kPriceLimit : (v < -kPriceLimit ? -kPriceLimit : v); }
inline int64_t PriceTimes(int64_t unit, uint32_t amount) {
  // |unit| is at most kPriceLimit and amount below 2^32: the product fits.
  return ClampPrice(ClampPrice(unit) * int64_t(amount));
}

}  // namespace vortan::store
