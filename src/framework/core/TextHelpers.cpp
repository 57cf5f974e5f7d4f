// Text helpers of the loaders and the ring-buffer formatter.
#include "framework/core/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Looks at no more than eight bytes and stops at a zero byte among them, so "textures01" gives
// "TEXTURES". Only ASCII a to z change, whatever the locale.
std::string vortan::Upper8(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 8));
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// strnlen keeps the read within eight bytes, so a full eight-byte field needs no terminator. Null
// gives an empty string.
std::string vortan::Upper8(const char* text) {
  return text != nullptr ? Upper8(std::string_view(text, strnlen(text, 8))) : std::string();
}

// Splits at the first match: "a=b=c" with '=' gives "b=c". Without a match the answer is empty,
// whereas TextBeforeChar then answers the whole text.
CString TextAfterChar(const CString& text, char c) {
  int i = text.Find(c, 0);
  if (i < 0) return CString();
  return text.Mid(i + 1);
}

CString TextBeforeChar(const CString& text, char c) {
  int n = text.GetLength();
  const char* p = text;
  for (int i = 0; i < n; ++i)
    if (p[i] == c) return text.Left(i);
  return text;
}

// A negative start counts as 0; one at or past the end finds nothing and gives -1.
int CStringFindFrom(const CString& text, char c, int start) {
  int n = text.GetLength();
  if (start < 0) start = 0;
  const char* p = text;
  for (int i = start; i < n; ++i)
    if (p[i] == c) return i;
  return -1;
}

namespace {

// Results of FormatTemp point in here, so a text lasts only until later calls wrap round and
// overwrite it.
char g_ring[kFormatTempRingSize];
int g_ringPos = 0;
// Texts are formatted here first: an argument may be an earlier FormatTemp
// result that overlaps the spot the new text goes to.
char g_scratch[kFormatTempRingSize];

}  // namespace

const char* FormatTempV(const char* format, va_list args) {
  if (!format) return g_ring + g_ringPos;
  int n = std::vsnprintf(g_scratch, kFormatTempRingSize - 1, format, args);
  // vsnprintf answers the full length wanted, so this catches cut texts as well as format errors;
  // the ring and its position stay untouched.
  if (n < 0 || n >= kFormatTempRingSize - 1) return nullptr;
  // Everything up to one byte before the ring's end is usable; a text that
  // does not fit there starts again at the front.
  int start = g_ringPos;
  // With 10 bytes left, a text of 8 still fits with its terminator, while one of 9 goes to the
  // front.
  if (n >= kFormatTempRingSize - 1 - start) start = 0;
  std::memcpy(g_ring + start, g_scratch, size_t(n) + 1);
  g_ringPos = start + n + 1;
  return g_ring + start;
}

const char* FormatTemp(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatTempV(format, args);
  va_end(args);
  return text;
}

// With marker "|", "a|b|c" answers "b" and leaves "c" in text. The answer is a view into the
// caller's characters, not a copy.
std::string_view vortan::TakeBetween(std::string_view& text, std::string_view marker, bool* closed) {
  if (closed) *closed = false;
  if (marker.empty() || text.size() < marker.size()) return {};
  const size_t first = text.find(marker);
  if (first == std::string_view::npos) return {};
  const size_t start = first + marker.size();
  const size_t second = text.find(marker, start);
  // An unclosed section answers the rest but leaves text unchanged, so a loop must check `closed`
  // to know when to stop.
  if (second == std::string_view::npos) return text.substr(start);
  std::string_view between = text.substr(start, second - start);
  text.remove_prefix(second + marker.size());
  if (closed) *closed = true;
  return between;
}

std::string_view vortan::TakeBefore(std::string_view& text, std::string_view marker, bool remove) {
  if (text.size() < marker.size()) return text;
  const size_t at = text.find(marker);
  if (at == std::string_view::npos) return {};
  std::string_view before = text.substr(0, at);
  if (remove) text.remove_prefix(at + marker.size());
  return before;
}

CString TextTakeBetween(CString& text, const char* marker) {
  std::string_view view(text.GetString(), size_t(text.GetLength()));
  const size_t before = view.size();
  std::string_view between = vortan::TakeBetween(view, marker);
  // Copied before text is reassigned, because the view points into text's own characters.
  CString result(between.data(), int(between.size()));
  if (view.size() != before) text = CString(view.data(), int(view.size()));
  return result;
}

CString TextTakeBefore(CString& text, const char* marker, bool remove) {
  std::string_view view(text.GetString(), size_t(text.GetLength()));
  const size_t before = view.size();
  std::string_view taken = vortan::TakeBefore(view, marker, remove);
  // As above, the copy must come before the assignment to text; a size change shows that something
  // was removed.
  CString result(taken.data(), int(taken.size()));
  if (view.size() != before) text = CString(view.data(), int(view.size()));
  return result;
}
