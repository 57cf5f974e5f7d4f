// UTF-8 decoding and encoding, in-place UTF-8 casing, INI key codes and number formatting.
#include "render/font/text/TextUtf8.h"

#include <algorithm>
#include <cstring>

#include "render/font/text/detail/CaseTable.h"

using namespace vortan;

namespace vortan {

uint32_t CaseLookup(const CasePair* table, size_t count, uint32_t codePoint)
{
    const CasePair* end = table + count;
    const CasePair* it = std::lower_bound(table, end, codePoint,
                                          [](const CasePair& p, uint32_t cp) { return p.from < cp; });
    return (it != end && it->from == codePoint) ? it->to : codePoint;
}

}  // namespace vortan

int32_t DecodeUtf8Char(const char** text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*text);
    const unsigned lead = p[0];
    if (lead == 0)
        return 0;
    int extra;
    uint32_t cp;
    if (lead < 0x80) {
        *text += 1;
        return static_cast<int32_t>(lead);
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        *text += 1;
        return -65;
    }
    // Each continuation byte is checked before the next is read, so a
    // terminator inside a sequence stops the read there.
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // An overlong zero ends the text like a real one: 0 always means the
    // pointer stayed put.
    if (cp == 0)
        return 0;
    *text += 1 + extra;
    return static_cast<int32_t>(cp);
}

int EncodeUtf8Char(char** buffer, uint32_t codePoint)
{
    auto* out = reinterpret_cast<unsigned char*>(*buffer);
    int length;
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        length = 1;
    } else {
        // Lead byte marker and payload bits by sequence length; 5 and 6 bytes
        // are the old long forms, kept so any 32-bit value can be written.
        static const unsigned char kLeadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        static const unsigned char kLeadBits[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
        if (codePoint < 0x800)
            length = 2;
        else if (codePoint < 0x10000)
            length = 3;
        else if (codePoint < 0x200000)
            length = 4;
        else if (codePoint < 0x4000000)
            length = 5;
        else
            length = 6;
        uint32_t rest = codePoint;
        for (int i = length - 1; i > 0; --i) {
            out[i] = static_cast<unsigned char>(0x80 | (rest & 0x3F));
            rest >>= 6;
        }
        out[0] = static_cast<unsigned char>(kLeadMark[length] | (rest & kLeadBits[length]));
    }
    if (codePoint == 0xFFFE || codePoint == 0xFFFF || codePoint > 0x10FFFF)
        return 0;
    *buffer += length;
    return length;
}

namespace {

// Rewrites text in place, replacing each code point by its partner in the
// table. The write position never passes the read position: a replacement is
// taken only when it needs no more bytes than the sequence it replaces, and
// everything else (invalid bytes, unpaired or non-character code points)
// keeps its original bytes.
void CaseInPlace(char* text, const CasePair* table, size_t count)
{
    if (text == nullptr)
        return;
    char* write = text;
    const char* read = text;
    for (;;) {
        const char* start = read;
        const int32_t cp = DecodeUtf8Char(&read);
        if (cp == 0)
            break;
        const size_t original = static_cast<size_t>(read - start);
        if (cp > 0) {
            const uint32_t mapped = CaseLookup(table, count, static_cast<uint32_t>(cp));
            if (mapped != static_cast<uint32_t>(cp)) {
                char encoded[8];
                char* end = encoded;
                const int n = EncodeUtf8Char(&end, mapped);
                if (n > 0 && static_cast<size_t>(n) <= original) {
                    std::memcpy(write, encoded, static_cast<size_t>(n));
                    write += n;
                    continue;
                }
            }
        }
        std::memmove(write, start, original);
        write += original;
    }
    *write = '\0';
}

}  // namespace

void Utf8ToUpperInPlace(char* text)
{
    CaseInPlace(text, kCaseToUpper, kCaseToUpperCount);
}

void Utf8ToLowerInPlace(char* text)
{
    CaseInPlace(text, kCaseToLower, kCaseToLowerCount);
}

int32_t PackKeyCode(const char* text)
{
    if (text == nullptr)
        return 0;
    uint32_t word = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        word |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return static_cast<int32_t>(word & 0xDFDFDFDFu);
}

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Appends text at *out and advances it.
void Put(char** out, const char* text, size_t length)
{
    std::memcpy(*out, text, length);
    *out += length;
}

void PutChar(char** out, char c)
{
    *(*out)++ = c;
}

// Decimal digits of value, most significant first; returns their count.
int Digits(uint32_t value, char digits[10])
{
    char reversed[10];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

void PutTwoDigits(char** out, uint32_t value)
{
    PutChar(out, static_cast<char>('0' + value / 10 % 10));
    PutChar(out, static_cast<char>('0' + value % 10));
}

void PutNumber(char** out, uint32_t magnitude, uint32_t flags)
{
    if (magnitude == 0) {
        PutChar(out, '0');
        return;
    }
    char digits[10];
    const int n = Digits(magnitude, digits);
    if (n >= 6 && (flags & FORMAT_NUMBER_SHORT) != 0) {
        // Three significant digits, a full stop between the thousands group
        // and the rest, and the unit of that group.
        for (int i = 0; i < 3; ++i) {
            PutChar(out, digits[i]);
            const int position = n - 1 - i;
            if (i < 2 && position % 3 == 0)
                PutChar(out, '.');
        }
        if (n == 6)
            PutChar(out, 'k');
        else if (n <= 9)
            PutChar(out, 'M');
        else if (n <= 12)
            PutChar(out, 'B');
        return;
    }
    const bool separators = (flags & FORMAT_NUMBER_NO_SEPARATORS) == 0;
    for (int i = 0; i < n; ++i) {
        if (separators && i > 0 && (n - i) % 3 == 0)
            PutChar(out, ',');
        PutChar(out, digits[i]);
    }
    if ((flags & FORMAT_NUMBER_ORDINAL) != 0) {
        const uint32_t last = magnitude % 10;
        const char* suffix = "th";
        if (magnitude / 10 % 10 != 1) {
            if (last == 1)
                suffix = "st";
            else if (last == 2)
                suffix = "nd";
            else if (last == 3)
                suffix = "rd";
        }
        Put(out, suffix, 2);
    }
}

}  // namespace

int FormatNumber(char* buffer, int32_t value, uint32_t flags)
{
    char* out = buffer;
    char color = 0;
    if ((flags & FORMAT_NUMBER_COLOR_8) != 0)
        color = '8';
    else if ((value < 0 && (flags & FORMAT_NUMBER_MONEY) != 0) || (flags & FORMAT_NUMBER_COLOR_1) != 0)
        color = '1';
    else if ((flags & FORMAT_NUMBER_COLOR_2) != 0)
        color = '2';
    if (color != 0) {
        PutChar(&out, '^');
        PutChar(&out, color);
    }

    // The magnitude is taken in unsigned arithmetic so that the most negative
    // value has one too.
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        PutChar(&out, '-');
        magnitude = 0u - magnitude;
    }
    if ((flags & FORMAT_NUMBER_MONEY) != 0)
        PutChar(&out, '$');

    if ((flags & FORMAT_NUMBER_MONTH) != 0) {
        // A month number from data may be out of range, negative included:
        // it prints no name rather than reading outside the table.
        if (value >= 0 && value < 12) {
            const char* name = kMonthNames[value];
            size_t length = std::strlen(name);
            if ((flags & FORMAT_NUMBER_SHORT) != 0)
                length = std::min<size_t>(length, 3);
            Put(&out, name, length);
        }
    } else if ((flags & FORMAT_NUMBER_TIME) != 0) {
        const uint32_t hours = magnitude / 3600;
        if (hours > 0) {
            char digits[10];
            Put(&out, digits, static_cast<size_t>(Digits(hours, digits)));
            PutChar(&out, ':');
        }
        PutTwoDigits(&out, magnitude % 3600 / 60);
        PutChar(&out, ':');
        PutTwoDigits(&out, magnitude % 60);
    } else {
        PutNumber(&out, magnitude, flags);
    }

    if ((flags & FORMAT_NUMBER_PERCENT) != 0)
        PutChar(&out, '%');
    if (color != 0) {
        PutChar(&out, '^');
        PutChar(&out, '-');
    }
    *out = '\0';
    return static_cast<int>(out - buffer) + 1;
}

const char* FormatNumberRotating(int32_t value, uint32_t flags)
{
    static char buffers[4][FORMAT_NUMBER_BUFFER_SIZE];
    static unsigned next = 0;
    char* buffer = buffers[next];
    next = (next + 1) % 4;
    FormatNumber(buffer, value, flags);
    return buffer;
}
