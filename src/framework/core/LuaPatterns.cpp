// The string library's pattern functions (find, match, gmatch, gsub) over a matcher of our own that counts its steps against the script budget.
//
// Lua's own matcher backtracks inside one C call, where the budget's count
// hook never runs: a pattern of many optional items against a short text
// takes minutes. This matcher keeps the pattern language and the answers of
// the library it replaces, and every few thousand steps asks the sandbox
// whether the running budgeted call is out of time, which stops it with the
// budget's own error.
#include <cctype>
#include <cstring>
#include <lua.hpp>

#include "framework/core/LuaSandbox_local.h"

namespace vortan::detail {
namespace {

// Runs Lua patterns by recursive backtracking over pointers into the subject and pattern texts.
// FindOrMatch, NextMatch and Substitute build a Matcher, reset its level and depth before each
// start position, and call Match, which answers the end of the match or null. Match hands repeats
// and captures to helpers that call it again for the rest of the pattern, so a null from there
// makes them try another length or undo their capture. Captures left in the Matcher by a success
// are then pushed as Lua values. The Lua strings must stay on the stack or in upvalues meanwhile,
// since only raw pointers are kept.
constexpr int kMaxCaptures = 32;
constexpr int kMaxDepth = 200;  // nested backtracking points, as Lua's own limit
// Real capture lengths are zero or more, so negative values can mark a capture still open and one
// that records only a position, written as "()".
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr unsigned kStepsPerLook = 4096;
const char kSpecials[] = "^$*+?.([%-";

struct Matcher {
  lua_State* L;
  const char* srcInit;
  const char* srcEnd;
  const char* patEnd;
  int level = 0;
  int depth = kMaxDepth;
  // Carries over from one start position to the next, so many short failed attempts add up to a
  // look at the clock as well.
  unsigned steps = 0;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];

  // Callers pass a larger count for work done in one library call, such as a memcmp. The count is
  // clamped before the addition, so the sum stays below twice kStepsPerLook and cannot wrap.
  // CheckScriptBudget leaves by a Lua error when time is up.
  void Step(size_t count = 1) {
    steps += unsigned(count < kStepsPerLook ? count : kStepsPerLook);
    if (steps >= kStepsPerLook) {
      steps = 0;
      CheckScriptBudget(L);
    }
  }
};

// Tests c, a byte value from 0 to 255, against the class letter cl. An upper-case letter inverts
// the answer, so "%D" accepts what "%d" rejects; a character that names no class stands for
// itself, as in "%.".
bool IsClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
  }
  return std::islower(cl) ? res : !res;
}

// The end of the single item that starts at p (a character, a %-class or a
// [set]).
const char* ItemEnd(Matcher& m, const char* p) {
  switch (*p++) {
    case '%':
      if (p == m.patEnd) luaL_error(m.L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The body runs before the first test for ']', so a ']' straight after '[' or '[^' is a
      // member of the set: "[]]" is one item that matches ']'. A character after '%' is skipped
      // for the same reason.
      do {
        if (p == m.patEnd) luaL_error(m.L, "malformed pattern (missing ']')");
        if (*(p++) == '%' && p < m.patEnd) p++;
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

// p at the '[', last at the closing ']'.
bool InSet(int c, const char* p, const char* last) {
  bool yes = true;
  if (*(p + 1) == '^') {
    yes = false;
    p++;
  }
  while (++p < last) {
    if (*p == '%') {
      p++;
      if (IsClass(c, static_cast<unsigned char>(*p))) return yes;
    } else if (*(p + 1) == '-' && p + 2 < last) {
      // A range needs a character on both sides of the '-'. In "[a-]" the place after it is
      // already the closing bracket, so 'a' and '-' are compared as plain members.
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return yes;
    } else if (static_cast<unsigned char>(*p) == c) {
      return yes;
    }
  }
  return !yes;
}

// At the end of the text no item matches, not even '.'. The terminating zero therefore isn't
// consumed, and the callers' loops stop there.
bool ItemMatches(const Matcher& m, const char* s, const char* p, const char* ep) {
  if (s >= m.srcEnd) return false;
  const int c = static_cast<unsigned char>(*s);
  switch (*p) {
    case '.': return true;
    case '%': return IsClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return InSet(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

// Declared ahead because the helpers below and Match call each other.
const char* Match(Matcher& m, const char* s, const char* p);

// p points at the two delimiters after "%b". For "%b()" on "(a(b))" the count goes 1, 2, 1, 0 and
// the answer is the place after the sixth character.
const char* Balanced(Matcher& m, const char* s, const char* p) {
  if (p >= m.patEnd - 1) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
  if (s >= m.srcEnd || *s != *p) return nullptr;
  const char open = *p, close = *(p + 1);
  int count = 1;
  while (++s < m.srcEnd) {
    m.Step();
    // The closing delimiter is tested first, so a pair of equal characters, such as two quotes,
    // ends at the next one instead of nesting.
    if (*s == close) {
      if (--count == 0) return s + 1;
    } else if (*s == open) {
      count++;
    }
  }
  return nullptr;
}

// Takes as many items as it can, then gives them back one at a time until the rest of the pattern
// fits. With "a*ab" on "aaab" it takes three, fails at 'b', gives one back and succeeds with two.
// The count may fall to zero; for '+' the caller has already consumed the first item.
const char* Longest(Matcher& m, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (ItemMatches(m, s + i, p, ep)) {
    m.Step();
    i++;
  }
  for (; i >= 0; i--) {
    m.Step();
    if (const char* res = Match(m, s + i, ep + 1)) return res;
  }
  return nullptr;
}

// Tries the rest of the pattern before it takes another item, so the first success is the shortest
// one.
const char* Shortest(Matcher& m, const char* s, const char* p, const char* ep) {
  for (;;) {
    m.Step();
    if (const char* res = Match(m, s, ep + 1)) return res;
    if (!ItemMatches(m, s, p, ep)) return nullptr;
    s++;
  }
}

// The level must rise before Match runs, because the rest of the pattern may close or refer to
// this capture. On failure it drops again, so that the next alternative reuses the slot.
const char* OpenCapture(Matcher& m, const char* s, const char* p, ptrdiff_t what) {
  if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
  m.capture[m.level].init = s;
  m.capture[m.level].len = what;
  m.level++;
  const char* res = Match(m, s, p);
  if (res == nullptr) m.level--;
  return res;
}

const char* CloseCapture(Matcher& m, const char* s, const char* p) {
  // Finds the innermost capture still open: in "(a(b)c)" the first ')' closes the second capture,
  // and the next one skips that and closes the first.
  int open = m.level - 1;
  while (open >= 0 && m.capture[open].len != kUnfinished) open--;
  if (open < 0) luaL_error(m.L, "invalid pattern capture");
  m.capture[open].len = s - m.capture[open].init;
  const char* res = Match(m, s, p);
  // Reopens the capture, so a backtracking caller can close it at another place.
  if (res == nullptr) m.capture[open].len = kUnfinished;
  return res;
}

int CaptureIndex(Matcher& m, int digit) {
  const int l = digit - '1';
  // "%0" gives -1 and is refused here, as is a reference to a capture from within itself, such as
  // "(a%1)".
  if (l < 0 || l >= m.level || m.capture[l].len == kUnfinished) luaL_error(m.L, "invalid capture index %%%d", l + 1);
  return l;
}

const char* SameAsCapture(Matcher& m, const char* s, int digit) {
  const int l = CaptureIndex(m, digit);
  const size_t len = size_t(m.capture[l].len);
  m.Step(len / 64 + 1);
  // The length test must precede memcmp, to keep it inside the text. A position capture's negative
  // length becomes a huge size_t here, so a reference to one doesn't match.
  if (size_t(m.srcEnd - s) >= len && std::memcmp(m.capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

const char* Match(Matcher& m, const char* s, const char* p) {
  // Counts nested calls, not text length: plain items are handled by the loop below without
  // recursion. Each normal way out passes the increment at the end; errors jump past it, which
  // does no harm as the Matcher is then abandoned.
  if (m.depth-- == 0) luaL_error(m.L, "pattern too complex");
  for (;;) {
    m.Step();
    if (p == m.patEnd) break;
    if (*p == '(') {
      // The capture helpers match the whole remaining pattern themselves, so their answer is final
      // and the loop ends.
      s = *(p + 1) == ')' ? OpenCapture(m, s, p + 2, kPosition) : OpenCapture(m, s, p + 1, kUnfinished);
      break;
    }
    if (*p == ')') {
      s = CloseCapture(m, s, p + 1);
      break;
    }
    // Only a '$' at the very end of the pattern is an anchor; elsewhere it falls through and
    // matches itself.
    if (*p == '$' && p + 1 == m.patEnd) {
      if (s != m.srcEnd) s = nullptr;
      break;
    }
    if (*p == '%' && *(p + 1) == 'b') {
      s = Balanced(m, s, p + 2);
      if (s == nullptr) break;
      p += 4;
      continue;
    }
    if (*p == '%' && *(p + 1) == 'f') {
      p += 2;
      if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
      const char* ep = ItemEnd(m, p);
      // The start of the text counts as preceded by a zero byte, so "%f[%w]" can match before its
      // first letter.
      const int before = s == m.srcInit ? 0 : static_cast<unsigned char>(*(s - 1));
      // At the end of the text the terminating zero is the next character.
      const int here = s < m.srcEnd ? static_cast<unsigned char>(*s) : 0;
      if (!InSet(before, p, ep - 1) && InSet(here, p, ep - 1)) {
        p = ep;
        continue;
      }
      s = nullptr;
      break;
    }
    if (*p == '%' && std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
      s = SameAsCapture(m, s, static_cast<unsigned char>(*(p + 1)));
      if (s == nullptr) break;
      p += 2;
      continue;
    }
    const char* ep = ItemEnd(m, p);
    const bool optional = ep < m.patEnd && (*ep == '*' || *ep == '?' || *ep == '-');
    if (!ItemMatches(m, s, p, ep)) {
      // An item that may occur zero times is skipped with its suffix; one with '+' or no suffix
      // fails the match.
      if (optional) {
        p = ep + 1;
        continue;
      }
      s = nullptr;
      break;
    }
    const char suffix = ep < m.patEnd ? *ep : '\0';
    if (suffix == '?') {
      // Tries with the item first, and only if the rest then fails goes on as if it were absent.
      if (const char* res = Match(m, s + 1, ep + 1)) {
        s = res;
        break;
      }
      p = ep + 1;
      continue;
    }
    if (suffix == '+') {
      // Starts one further on, because the item at s has just matched; this is what makes '+'
      // require at least one.
      s = Longest(m, s + 1, p, ep);
      break;
    }
    if (suffix == '*') {
      s = Longest(m, s, p, ep);
      break;
    }
    if (suffix == '-') {
      s = Shortest(m, s, p, ep);
      break;
    }
    s++;
    p = ep;
  }
  m.depth++;
  return s;
}

// With no captures, index 0 stands for the whole match from s to e. A position is pushed as a
// number counted from 1.
void PushCapture(Matcher& m, int i, const char* s, const char* e) {
  if (i >= m.level) {
    if (i != 0) luaL_error(m.L, "invalid capture index");
    lua_pushlstring(m.L, s, size_t(e - s));
    return;
  }
  const ptrdiff_t len = m.capture[i].len;
  if (len == kUnfinished) luaL_error(m.L, "unfinished capture");
  if (len == kPosition) {
    lua_pushinteger(m.L, m.capture[i].init - m.srcInit + 1);
  } else {
    lua_pushlstring(m.L, m.capture[i].init, size_t(len));
  }
}

int PushCaptures(Matcher& m, const char* s, const char* e) {
  // Without captures the whole match is the one result. FindOrMatch passes null for s in find,
  // which has already pushed the bounds and must not add the text.
  const int count = m.level == 0 && s != nullptr ? 1 : m.level;
  luaL_checkstack(m.L, count, "too many captures");
  for (int i = 0; i < count; i++) PushCapture(m, i, s, e);
  return count;
}

// Turns a Lua position into one counted from the start: with length 5, -1 gives 5, while -9 gives
// 0, which the caller raises to 1. The negation is done unsigned, so the smallest integer doesn't
// overflow.
size_t StartOffset(lua_Integer pos, size_t len) {
  if (pos >= 0) return size_t(pos);
  if (size_t(0) - size_t(pos) > len) return 0;
  return len - (size_t(0) - size_t(pos)) + 1;
}

bool HasSpecials(const char* p, size_t l) {
  size_t upto = 0;
  // strpbrk stops at a zero byte, so each zero-separated piece of the pattern is searched in turn.
  do {
    if (std::strpbrk(p + upto, kSpecials) != nullptr) return true;
    upto += std::strlen(p + upto) + 1;  // a zero inside the pattern
  } while (upto <= l);
  return false;
}

const char* FindPlain(Matcher& m, const char* s, size_t ls, const char* p, size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  // The last start that still leaves room for the pattern: 5 characters and a pattern of 2 give
  // starts 0 to 3. An unsigned ls - lp relies on the test above.
  const char* last = s + (ls - lp);
  while (s <= last) {
    const void* hit = std::memchr(s, *p, size_t(last - s) + 1);
    if (hit == nullptr) return nullptr;
    s = static_cast<const char*>(hit);
    m.Step(lp / 64 + 1);
    if (std::memcmp(s + 1, p + 1, lp - 1) == 0) return s;
    s++;
  }
  return nullptr;
}

Matcher MakeMatcher(lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
  Matcher m;
  m.L = L;
  m.srcInit = s;
  m.srcEnd = s + ls;
  m.patEnd = p + lp;
  return m;
}

int FindOrMatch(lua_State* L, bool find) {
  size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  size_t init = StartOffset(luaL_optinteger(L, 3, 1), ls);
  if (init < 1) {
    init = 1;
  } else if (init > ls + 1) {
    lua_pushnil(L);
    return 1;
  }
  Matcher m = MakeMatcher(L, s, ls, p, lp);
  if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
    if (const char* at = FindPlain(m, s + init - 1, ls - init + 1, p, lp)) {
      // Positions count from 1 and the end is inclusive: "lo" in "hello" is found at offset 3 and
      // answers 4 and 5.
      lua_pushinteger(L, at - s + 1);
      lua_pushinteger(L, lua_Integer(at - s + lp));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  const bool anchor = *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  m.patEnd = p + lp;
  const char* s1 = s + init - 1;
  do {
    m.level = 0;
    m.depth = kMaxDepth;
    if (const char* e = Match(m, s1, p)) {
      if (find) {
        lua_pushinteger(L, s1 - s + 1);
        lua_pushinteger(L, e - s);
        return PushCaptures(m, nullptr, nullptr) + 2;
      }
      return PushCaptures(m, s1, e);
    }
  } while (s1++ < m.srcEnd && !anchor);
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFirst(lua_State* L) { return FindOrMatch(L, false); }

// Upvalues: the text, the pattern, and the offset where the next search
// starts.
int NextMatch(lua_State* L) {
  size_t ls = 0, lp = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  Matcher m = MakeMatcher(L, s, ls, p, lp);
  // A leading '^' isn't stripped here as it is in the other functions, so it matches a literal
  // caret.
  for (const char* src = s + size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= m.srcEnd; src++) {
    m.level = 0;
    m.depth = kMaxDepth;
    if (const char* e = Match(m, src, p)) {
      lua_Integer next = e - s;
      // Without this the same empty match would repeat forever. "x*" over "ab" matches at 0, 1 and
      // 2; the stored 3 is then past the end and stops the iteration.
      if (e == src) next++;  // an empty match moves on by one
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(m, src, e);
    }
  }
  return 0;
}

int MatchEach(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  // Drops extra arguments, so that the closure takes exactly text, pattern and offset as its three
  // upvalues, in the order NextMatch reads them.
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextMatch, 3);
  return 1;
}

void AddReplacementText(Matcher& m, luaL_Buffer* b, const char* s, const char* e) {
  size_t l = 0;
  const char* text = lua_tolstring(m.L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    m.Step();
    if (text[i] != '%') {
      luaL_addchar(b, text[i]);
      continue;
    }
    i++;
    // A '%' at the end of the replacement reads the string's terminating zero here and raises the
    // error below.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (text[i] != '%') luaL_error(m.L, "invalid use of '%%' in replacement string");
      luaL_addchar(b, text[i]);
    } else if (text[i] == '0') {
      luaL_addlstring(b, s, size_t(e - s));
    } else {
      PushCapture(m, text[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void AddReplacement(Matcher& m, luaL_Buffer* b, const char* s, const char* e, int kind) {
  lua_State* L = m.L;
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int n = PushCaptures(m, s, e);
    lua_call(L, n, 1);
  } else if (kind == LUA_TTABLE) {
    // A table is looked up by the first capture, or by the whole match when there is none.
    PushCapture(m, 0, s, e);
    lua_gettable(L, 3);
  } else {
    AddReplacementText(m, b, s, e);
    return;
  }
  // A nil or false answer keeps the matched text unchanged, though the match still counts.
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int Substitute(lua_State* L) {
  size_t ls = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const int kind = lua_type(L, 3);
  // As the library this replaces: a negative count converts to a huge one.
  const size_t most = size_t(luaL_optinteger(L, 4, lua_Integer(ls + 1)));
  luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                "string/function/table expected");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const bool anchor = *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  Matcher m = MakeMatcher(L, src, ls, p, lp);
  size_t n = 0;
  while (n < most) {
    m.level = 0;
    m.depth = kMaxDepth;
    const char* e = Match(m, src, p);
    if (e != nullptr) {
      n++;
      AddReplacement(m, &b, src, e, kind);
    }
    // An empty match copies one character and moves on, as a failed one does. Replacing "x*" by
    // "-" in "abc" thus gives "-a-b-c-" and a count of 4, the last match being at the end of the
    // text.
    if (e != nullptr && e > src) {
      src = e;
    } else if (src < m.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  // Appends what wasn't scanned, after the count ran out or an anchored pattern had its one
  // attempt.
  luaL_addlstring(&b, src, size_t(m.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, lua_Integer(n));
  return 2;
}

}  // namespace

// stringTable must be an absolute stack index: each function is pushed before lua_setfield runs,
// which would shift a negative one.
void InstallBudgetedPatterns(lua_State* L, int stringTable) {
  const luaL_Reg functions[] = {{"find", Find}, {"match", MatchFirst}, {"gmatch", MatchEach}, {"gsub", Substitute}};
  for (const luaL_Reg& f : functions) {
    lua_pushcfunction(L, f.func);
    lua_setfield(L, stringTable, f.name);
  }
}

}  // namespace vortan::detail
