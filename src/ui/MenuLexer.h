// The .menu scanner: token codes, the keyword table, token records and MenuLexNextToken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan::ui {

// Token codes that are not keywords (keywords are 1..124 and 127).
inline constexpr int32_t kTokenEnd = 0;
inline constexpr int32_t kTokenOpen = 2;
inline constexpr int32_t kTokenClose = 3;
inline constexpr int32_t kTokenString = 5;
inline constexpr int32_t kTokenNumber = 125;
inline constexpr int32_t kTokenMinus = 126;

// One token handed to the parser. `text` points into the loaded text (not
// terminated; after the opening quote for a string). `numberStart` is where
// a number's text begins including its minus signs; the parser sets it with
// `value`.
struct MenuToken {
  int32_t code = 0;
  const char* text = nullptr;
  int32_t length = 0;
  int32_t value = 0;
  const char* numberStart = nullptr;
};

struct MenuKeyword {
  const char* word;
  int32_t code;
};
// The keyword table (122 words for 121 codes) and its size.
const MenuKeyword* MenuKeywords();
size_t MenuKeywordCount();
// Sorts the table by its words without regard to case; the loader does it
// before every load.
void SortMenuKeywords();
// The keyword's code, or 0 for a word that is none.
int32_t FindMenuKeyword(const char* word, size_t length);

// One scan from `text`, which has `remaining` bytes; the end of the text
// counts as a NUL. Answers the token code (0: nothing to hand on) with the
// token's start and length relative to `text`, and the advance to the next
// scan. `line` counts the line feeds passed. Inline Lua runs here.
int32_t MenuLexNextToken(const char* text, size_t remaining, int32_t& start, int32_t& length, int32_t& advance,
                         int32_t& line);

}  // namespace vortan::ui
