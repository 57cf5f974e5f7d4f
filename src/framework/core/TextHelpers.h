// Small text functions of the text-format loaders and the shared scratch formatter.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "framework/core/CString.h"

// The part of text after the first c; empty when c does not occur.
CString TextAfterChar(const CString& text, char c);
// The part of text before the first byte equal to c; the whole text when c
// does not occur.
CString TextBeforeChar(const CString& text, char c);
// Index of the first byte equal to c at or after start (a plain byte scan,
// zero bytes included); -1 when start is outside the text or c is absent.
int CStringFindFrom(const CString& text, char c, int start);

namespace vortan {
// The key a name registers under: at most its first 8 bytes, ending early at
// a zero byte (a fixed 8-byte field need not hold one), a-z upper-cased and
// every other byte kept. A null text gives the empty key.
std::string Upper8(std::string_view text);
std::string Upper8(const char* text);
}  // namespace vortan

// Size of the shared ring that FormatTemp writes into.
constexpr int kFormatTempRingSize = 32768;

// Formats into one shared ring of 32 KB and returns the text, which stays
// valid until later calls have written 32 KB over it: use or copy it before
// then. Null when the text does not fit in 32767 bytes; a null format returns
// the current position without formatting. Main thread only.
const char* FormatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* FormatTempV(const char* format, va_list args);

// The text between the first two occurrences of marker, everything up to
// and including the second removed; with one occurrence, everything after
// it and the text unchanged; with none (or a text shorter than the
// marker), empty and unchanged.
CString TextTakeBetween(CString& text, const char* marker);
// A text shorter than the marker whole; else the text before the first
// occurrence of marker (with remove set, everything up to and including it
// removed), or empty when it does not occur.
CString TextTakeBefore(CString& text, const char* marker, bool remove);

namespace vortan {
// The same two on views, for readers that walk a text without copying it:
// "removing" moves the view's start. `closed` (when given) tells whether a
// second occurrence was found and consumed.
std::string_view TakeBetween(std::string_view& text, std::string_view marker, bool* closed = nullptr);
std::string_view TakeBefore(std::string_view& text, std::string_view marker, bool remove);
}  // namespace vortan
