// Shared text routines: UTF-8 decoding/encoding, in-place UTF-8 casing, INI key codes and number formatting.
#pragma once

#include <cstdint>

// Returns the next code point of a UTF-8 text and moves *text past it. A zero
// byte (or an overlong form of zero) returns 0 and leaves *text alone, so
// loops stop at the terminator. An
// invalid lead byte returns -65 and steps over that one byte; a broken
// continuation byte returns 0 without moving, which ends the text there.
int32_t DecodeUtf8Char(const char** text);

// Writes one code point at *buffer and moves *buffer past it; returns the byte
// count 1 to 4. Code points that are not characters (0xFFFE, 0xFFFF, above
// 0x10FFFF) are still written, in the old long forms up to 6 bytes, but return
// 0 and leave *buffer where it was, so the caller can overwrite them.
int EncodeUtf8Char(char** buffer, uint32_t codePoint);

// Upper- or lower-case a zero-terminated UTF-8 text in place through the case
// table. The text never grows, so the caller's buffer always suffices.
void Utf8ToUpperInPlace(char* text);
void Utf8ToLowerInPlace(char* text);

// The first four bytes of a text packed little-endian (missing bytes zero) and
// masked with 0xDFDFDFDF so that ASCII letters compare without case; a null or
// empty text gives 0. Used to switch on four-letter INI key names.
int32_t PackKeyCode(const char* text);

namespace vortan {

// Number formatting flags of FormatNumber.
enum : uint32_t {
    FORMAT_NUMBER_MONEY = 0x1,         // dollar sign after the sign; negative money coloured code 1
    FORMAT_NUMBER_COLOR_8 = 0x2,       // coloured with code 8
    FORMAT_NUMBER_COLOR_2 = 0x4,       // coloured with code 2
    FORMAT_NUMBER_COLOR_1 = 0x8,       // coloured with code 1
    FORMAT_NUMBER_TIME = 0x10,         // seconds printed as [h:]mm:ss
    FORMAT_NUMBER_SHORT = 0x20,        // 3-letter months; 6+ digits abbreviated k, M, B
    FORMAT_NUMBER_ORDINAL = 0x40,      // st, nd, rd, th suffix
    FORMAT_NUMBER_NO_SEPARATORS = 0x80, // no thousands commas
    FORMAT_NUMBER_PERCENT = 0x200,     // trailing percent sign
    FORMAT_NUMBER_MONTH = 0x400,       // value 0..11 printed as an English month name
};

// Largest text FormatNumber writes, terminator included; a buffer of this size
// is always enough.
constexpr int FORMAT_NUMBER_BUFFER_SIZE = 64;

}  // namespace vortan

// Writes the text for value into buffer (at least vortan::FORMAT_NUMBER_BUFFER_SIZE
// bytes) and returns its length plus one.
int FormatNumber(char* buffer, int32_t value, uint32_t flags);

// FormatNumber into the next of four static buffers used in turn; the result
// stays valid until four more calls.
const char* FormatNumberRotating(int32_t value, uint32_t flags);
