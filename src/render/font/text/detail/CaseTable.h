// The UTF-8 case table: sorted code point pairs for upper- and lower-casing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan {

// One mapping: `from` is replaced by `to`. Both arrays are sorted by `from`,
// which is unique within each, so a binary search finds the partner.
struct CasePair {
    uint32_t from;
    uint32_t to;
};

extern const CasePair kCaseToUpper[];
extern const size_t kCaseToUpperCount;
extern const CasePair kCaseToLower[];
extern const size_t kCaseToLowerCount;

// The partner of codePoint in a table, or codePoint itself when it has none.
uint32_t CaseLookup(const CasePair* table, size_t count, uint32_t codePoint);

}  // namespace vortan
