// The .menu scanner: braces, strings, numbers, minus signs, comments, keywords and inline Lua run as it is met.
#include "ui/MenuLexer.h"

#include <lua.hpp>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/core/MessageBox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Log.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// Turns menu text into token codes, one scan at a time, and owns the table that maps words to
// those codes. MenuLexNextToken skips white space, picks the token kind from the first character,
// and reports positions relative to the pointer it was given, so the caller moves its own offset
// on by the advance. Words go through FindMenuKeyword, a binary search that gives right answers
// only after SortMenuKeywords has ordered the table. Lua between backquotes is executed during the
// scan, in the state MenuLua returns, and produces no token.
MenuKeyword g_keywords[] = {
    {"menu", 1}, {"name", 4}, {"panel", 6}, {"state", 7}, {"modal", 8}, {"opacity", 9}, {"greyscale", 10},
    {"onopen", 11}, {"onclose", 12}, {"offset", 13}, {"align", 14}, {"enabled", 15}, {"ignoreEsc", 16},
    {"size", 17}, {"label", 18}, {"text", 19}, {"button", 20}, {"list", 21}, {"edit", 22}, {"movie", 23},
    {"slider", 24}, {"handle", 25}, {"slot", 26}, {"map", 27}, {"template", 28}, {"area", 29}, {"pad", 30},
    {"rectangle", 31}, {"lua", 32}, {"left", 33}, {"top", 34}, {"right", 35}, {"bottom", 36}, {"center", 37},
    {"point", 38}, {"useFontZoom", 39}, {"font", 40}, {"color", 41}, {"upper", 42}, {"lower", 43},
    {"shadow", 44}, {"highlight", 45}, {"bam", 46}, {"frame", 47}, {"sequence", 48}, {"sequenceonce", 49},
    {"scaleToClip", 50}, {"usealpha", 51}, {"transparent", 51}, {"tooltip", 52}, {"force", 53},
    {"position", 54}, {"glow", 55}, {"pulse", 56}, {"action", 57}, {"actiondbl", 58}, {"actionalt", 59},
    {"actiondrag", 60}, {"actionenter", 61}, {"actionexit", 62}, {"actionUpdate", 63},
    {"actionsimpledrag", 64}, {"actionsimpledrop", 65}, {"actionHold", 66}, {"actionScroll", 67},
    {"ignoreEvents", 68}, {"subtitle", 69}, {"background", 70}, {"mosaic", 71}, {"respectClipping", 72},
    {"rowheight", 73}, {"rowwidth", 74}, {"dynamic", 75}, {"rowbackground", 76}, {"table", 77},
    {"scrollbar", 78}, {"func", 79}, {"respectConstraints", 80}, {"clunkyScroll", 81}, {"hide", 82},
    {"var", 83}, {"maxlines", 84}, {"maxchars", 85}, {"toggle", 86}, {"sound", 87}, {"on", 88},
    {"clickable", 89}, {"loop", 91}, {"queuedMovie", 92}, {"sliderBackground", 93}, {"settings", 94},
    {"highlightgroup", 95}, {"hidehighlight", 96}, {"icon", 97}, {"count", 98}, {"usages", 99}, {"tint", 100},
    {"style", 101}, {"slotinfo", 102}, {"spellInfo", 103}, {"memorizedSpellInfo", 104}, {"portrait", 105},
    {"paperdoll", 106}, {"progressbar", 107}, {"full", 108}, {"bitmap", 109}, {"res", 110},
    {"encumbrance", 111}, {"areamap", 112}, {"worldmap", 113}, {"palette", 114}, {"colordisplay", 115},
    {"frameTimes", 116}, {"actionbar", 117}, {"fill", 118}, {"placeholder", 119}, {"seperator", 120},
    {"useOverlayTint", 121}, {"overlayTint", 122}, {"column", 123}, {"width", 124}, {"skipReset", 127},
};
constexpr size_t kKeywordCount = sizeof g_keywords / sizeof g_keywords[0];
// "usealpha" and "transparent" share code 51, hence one word more than codes. A new word needs a
// code that does not collide with the non-keyword token codes 2, 3, 5, 125 and 126 in the header.
static_assert(kKeywordCount == 122, "122 words for 121 codes");

// Words are looked up through a buffer of this size; longer ones are never
// keywords.
constexpr size_t kWordBuffer = 64;

// Comparing with fixed ASCII characters keeps the result independent of the locale and well
// defined for negative char values, which isspace does not accept.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only: bytes from 0x80 up are no letters (they are skipped).
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Runs one inline Lua block as the chunk "menu"; reports its failures and
// leaves the Lua stack as it found it.
void RunInlineLua(const char* code, size_t length) {
  lua_State* L = MenuLua();
  // Without a Lua state the block is skipped silently and the scan goes on behind it.
  if (!L) return;
  int top = lua_gettop(L);
  const char* title = ApplicationName();
  // The code is a slice of the menu text without a terminator, so its length is passed. Mode "t"
  // accepts source text only and refuses precompiled chunks.
  if (luaL_loadbufferx(L, code, length, "menu", "t") != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    // lua_tostring answers null when the error value is neither a string nor a number, so an empty
    // text stands in for it.
    std::string text = message ? message : "";
    ShowMessageBox(title, text.c_str());
    LogError("Err: %s", text.c_str());
  } else {
    if (CallLuaBudgeted(L, 0, LUA_MULTRET, LuaTracebackHandler) != LUA_OK) {
      const char* message = lua_tostring(L, -1);
      // For a run failure the message box shows the source of the block, while the error message
      // itself goes only to the log.
      std::string chunk(code, length);
      ShowMessageBox(title, chunk.c_str());
      LogError("Error [%s] with inline lua: %s", message ? message : "", chunk.c_str());
    }
  }
  // Drops whatever the block returned (LUA_MULTRET keeps all results) as well as an error value.
  lua_settop(L, top);
}

}  // namespace

const MenuKeyword* MenuKeywords() { return g_keywords; }
size_t MenuKeywordCount() { return kKeywordCount; }

void SortMenuKeywords() {
  // The order must come from the same case-blind comparison as the search in FindMenuKeyword.
  // Sorting moves the entries in place, so an index into MenuKeywords() taken earlier may name
  // another word afterwards.
  std::sort(g_keywords, g_keywords + kKeywordCount,
            [](const MenuKeyword& a, const MenuKeyword& b) { return strcasecmp(a.word, b.word) < 0; });
}

int32_t FindMenuKeyword(const char* word, size_t length) {
  // A word of 63 characters still fits with its terminator; one of 64 is answered as no keyword.
  if (length >= kWordBuffer) return 0;
  char buffer[kWordBuffer];
  memcpy(buffer, word, length);
  // The word comes from the middle of the text, and strcasecmp needs a terminated string.
  buffer[length] = '\0';
  // The half-open range [lo, hi) still to be searched shrinks each turn. With 122 words the first
  // probe is index 61; an empty range means the word is not in the table.
  size_t lo = 0, hi = kKeywordCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int c = strcasecmp(buffer, g_keywords[mid].word);
    if (c == 0) return g_keywords[mid].code;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return 0;
}

int32_t MenuLexNextToken(const char* text, size_t remaining, int32_t& start, int32_t& length, int32_t& advance,
                         int32_t& line) {
  size_t i = 0;
  while (i < remaining && IsSpace(text[i])) {
    if (text[i] == '\n') ++line;
    ++i;
  }
  // These defaults fit one-character tokens and are also what an unknown character leaves behind.
  // For two spaces and a brace, start is 2, length 1 and advance 3.
  start = static_cast<int32_t>(i);
  length = 1;
  advance = start + 1;
  // When only white space was left, the NUL matches no case below and the final return answers
  // kTokenEnd with an advance one past the end.
  char c = i < remaining ? text[i] : '\0';
  auto countLines = [&](size_t from, size_t to) {
    line += static_cast<int32_t>(std::count(text + from, text + to, '\n'));
  };

  if (c == '{') return kTokenOpen;
  if (c == '}') return kTokenClose;
  // A string ends at the same kind of quote that opened it, so the other kind may stand inside;
  // there are no escapes. For "ab" with its quotes at offset 0, start is 1, length 2 and advance
  // 4. Without a closing quote the string runs to the end of the text.
  if (c == '"' || c == '\'') {
    size_t j = i + 1;
    while (j < remaining && text[j] != c) ++j;
    // Strings may span lines, and the line feeds inside them have to be counted here because the
    // next scan starts behind them.
    countLines(i + 1, j);
    start = static_cast<int32_t>(i + 1);
    length = static_cast<int32_t>(j - i - 1);
    advance = static_cast<int32_t>(j < remaining ? j + 1 : j);
    return kTokenString;
  }
  if (c == '-') {
    if (i + 1 < remaining && text[i + 1] == '-') {
      size_t j = i + 2;
      while (j < remaining && text[j] != '\n') ++j;
      // The line feed that ends the comment is consumed together with it, so it is counted here
      // and not by the white space loop of the next scan.
      if (j < remaining) {
        ++line;
        ++j;
      }
      advance = static_cast<int32_t>(j > i + 1 ? j : i + 1);
      // At the very end the advance must still pass the end so the scan stops.
      if (j >= remaining) advance = static_cast<int32_t>(remaining + 1);
      return kTokenEnd;
    }
    // A single minus is a token of its own: -5 arrives as kTokenMinus and then kTokenNumber, and
    // the sign is applied by the parser.
    return kTokenMinus;
  }
  if (c == '`') {
    size_t j = i + 1;
    while (j < remaining && text[j] != '`') ++j;
    countLines(i + 1, j);
    advance = static_cast<int32_t>(j < remaining ? j + 1 : j);
    // The position and line count are already settled before the Lua runs, so its failure does not
    // disturb the scan.
    RunInlineLua(text + i + 1, j - i - 1);
    return kTokenEnd;
  }
  // Only the extent of the digits is reported; the value is left to the parser. A letter ends the
  // number, so 12ab gives the number 12 and then the word ab.
  if (IsDigit(c)) {
    size_t j = i;
    while (j < remaining && IsDigit(text[j])) ++j;
    length = static_cast<int32_t>(j - i);
    advance = static_cast<int32_t>(j);
    return kTokenNumber;
  }
  // Letters and digits continue a word, and an underscore ends it: unquoted slot_inv scans as
  // slot, a skipped character, and inv. Names with such characters need quotes.
  if (IsLetter(c)) {
    size_t j = i;
    while (j < remaining && (IsLetter(text[j]) || IsDigit(text[j]))) ++j;
    length = static_cast<int32_t>(j - i);
    advance = static_cast<int32_t>(j);
    int32_t code = FindMenuKeyword(text + i, j - i);
    // A word outside the table becomes a string token, which lets plain names be written without
    // quotes.
    return code != 0 ? code : kTokenString;
  }
  return kTokenEnd;
}

}  // namespace vortan::ui
