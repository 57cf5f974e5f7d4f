// Tests of UTF-8 decoding and encoding, in-place casing, key codes and number formatting.
#include "render/font/text/TextUtf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct DecodeCase {
    const char* bytes;
    int32_t codePoint;
    int advance;
};

TEST(DecodeUtf8Char, LeadAndContinuationBytes)
{
    const DecodeCase cases[] = {
        {"A", 0x41, 1},
        {"", 0, 0},
        {"\xC3\xA9", 0xE9, 2},
        {"\xA9", -65, 1},               // lone continuation byte
        {"\x7F", 0x7F, 1},              // the last one-byte form
        {"\x80", -65, 1},               // the first continuation byte
        {"\xF8\x88\x80\x80\x80", -65, 1},  // old five-byte lead
        {"\xFF", -65, 1},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
        {"\xC3" "A", 0, 0},             // broken continuation ends the text
        {"\xE2\x82", 0, 0},             // terminator inside a sequence
        {"\xF0\x9F\x98", 0, 0},
        {"\xC0\x80", 0, 0},             // overlong zero ends the text too
        {"\xC1\xA1", 0x61, 2},          // other overlong forms decode as they stand
    };
    for (const DecodeCase& c : cases) {
        const char* p = c.bytes;
        EXPECT_EQ(DecodeUtf8Char(&p), c.codePoint) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.advance) << c.bytes;
    }
}

struct EncodeCase {
    uint32_t codePoint;
    const char* bytes;
    int result;
};

TEST(EncodeUtf8Char, LengthsAndNonCharacters)
{
    const EncodeCase cases[] = {
        {0x41, "A", 1},
        {0xE9, "\xC3\xA9", 2},
        {0x7FF, "\xDF\xBF", 2},
        {0x20AC, "\xE2\x82\xAC", 3},
        {0x1F600, "\xF0\x9F\x98\x80", 4},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", 4},
        // Written, but reported as nothing so the caller does not keep them.
        {0xFFFE, "\xEF\xBF\xBE", 0},
        {0xFFFF, "\xEF\xBF\xBF", 0},
        {0x110000, "\xF4\x90\x80\x80", 0},
        {0x200000, "\xF8\x88\x80\x80\x80", 0},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF", 0},
    };
    for (const EncodeCase& c : cases) {
        char buffer[8];
        std::memset(buffer, 0x55, sizeof buffer);
        char* p = buffer;
        EXPECT_EQ(EncodeUtf8Char(&p, c.codePoint), c.result) << std::hex << c.codePoint;
        EXPECT_EQ(p - buffer, c.result) << std::hex << c.codePoint;
        const size_t written = std::strlen(c.bytes);
        EXPECT_EQ(std::string(buffer, written), c.bytes) << std::hex << c.codePoint;
        EXPECT_EQ(buffer[written], 0x55) << "wrote past the sequence for " << std::hex << c.codePoint;
    }
}

TEST(Utf8, EncodeDecodeRoundTripOverAllCodePoints)
{
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        char buffer[8] = {};
        char* end = buffer;
        const int n = EncodeUtf8Char(&end, cp);
        if (cp == 0xFFFE || cp == 0xFFFF) {
            ASSERT_EQ(n, 0);
            continue;
        }
        const int expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        ASSERT_EQ(n, expected) << std::hex << cp;
        const char* p = buffer;
        ASSERT_EQ(DecodeUtf8Char(&p), static_cast<int32_t>(cp)) << std::hex << cp;
        ASSERT_EQ(p, end) << std::hex << cp;
    }
}

std::string Upper(std::string text)
{
    Utf8ToUpperInPlace(text.data());
    return text.c_str();
}

std::string Lower(std::string text)
{
    Utf8ToLowerInPlace(text.data());
    return text.c_str();
}

TEST(Utf8Case, Mappings)
{
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"Hello, World! 42", "HELLO, WORLD! 42", "hello, world! 42"},
        {"Straße", "STRAßE", "straße"},           // sharp s has no capital
        {"ÿŸ", "ŸŸ", "ÿÿ"},
        {"Éé÷", "ÉÉ÷", "éé÷"},                    // the division sign is no letter
        {"µ", "µ", "µ"},                          // the micro sign stays a symbol
        {"ıI", "II", "ıi"},                       // I lower-cases to i, not dotless
        {"ſS", "SS", "ſs"},
        {"ΣσςΆ", "ΣΣΣΆ", "σσςά"},                 // Σ lower-cases to the ordinary sigma
        {"Ǆǅǆ", "ǄǄǄ", "ǆǅǆ"},                    // the capital digraph lower-cases to the small one
        {"ǝɘƎ", "ƎƎƎ", "ǝɘǝ"},
        {"ɐ", "ɐ", "ɐ"},                          // capital outside the table's blocks
        {"Привет, Ёж", "ПРИВЕТ, ЁЖ", "привет, ёж"},
        {"Բարեւ", "ԲԱՐԵՒ", "բարեւ"},
        {"\xE1\x83\x90\xE1\x83\xB5", "\xE1\x82\xA0\xE1\x83\x85", "\xE1\x83\x90\xE1\x83\xB5"},  // Mkhedruli and old capitals
        {"\xE1\x82\xA0", "\xE1\x82\xA0", "\xE1\x83\x90"},
        {"ẞẁ", "ẞẀ", "ẞẁ"},
        {"ᾀἀ", "ᾈἈ", "ᾀἀ"},                      // iota subscript pairs with its title form
        {"ⓐⓩⒶ", "ⒶⓏⒶ", "ⓐⓩⓐ"},
        {"ａｚＡ", "ＡＺＡ", "ａｚａ"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Upper(c.in), c.upper) << c.in;
        EXPECT_EQ(Lower(c.in), c.lower) << c.in;
    }
}

TEST(Utf8Case, InvalidBytesAreKeptAndBrokenSequencesEndTheText)
{
    EXPECT_EQ(Upper("a\xFF" "b\xA9" "c"), "A\xFF" "B\xA9" "C");
    EXPECT_EQ(Upper("a\xEF\xBF\xBE" "b"), "A\xEF\xBF\xBE" "B");         // non-character kept as it was
    EXPECT_EQ(Upper("a\xF7\xBF\xBF\xBF" "b"), "A\xF7\xBF\xBF\xBF" "B");  // beyond the code space
    EXPECT_EQ(Upper("ab\xC3" "Zz"), "AB");
    EXPECT_EQ(Lower("\xC1\xA1" "B"), "\xC1\xA1" "b");                     // overlong form, unpaired, left alone
    Utf8ToUpperInPlace(nullptr);
}

// Cases a single code point at the start of a buffer filled with a marker
// byte and checks that nothing at or past the original terminator changes
// except a terminator moved forward.
void ExpectNoGrowth(void (*caseFn)(char*), uint32_t cp)
{
    char buffer[16];
    std::memset(buffer, 0x7E, sizeof buffer);
    char* end = buffer;
    const int n = EncodeUtf8Char(&end, cp);
    if (n == 0)
        return;
    *end = '\0';
    caseFn(buffer);
    const size_t length = std::strlen(buffer);
    ASSERT_LE(length, static_cast<size_t>(n)) << std::hex << cp;
    for (size_t i = static_cast<size_t>(n) + 1; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0x7E) << "wrote past the terminator for " << std::hex << cp;
}

TEST(Utf8Case, NeverGrowsOverAllCodePoints)
{
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        ExpectNoGrowth(Utf8ToUpperInPlace, cp);
        ExpectNoGrowth(Utf8ToLowerInPlace, cp);
    }
    // A letter that shrinks (dotless i to I) closes the text up behind it.
    char text[] = "\xC4\xB1" "1\0Q";
    Utf8ToUpperInPlace(text);
    EXPECT_EQ(std::string(text, sizeof text), std::string("I1\0\0Q\0", 6));
}

TEST(PackKeyCode, PacksUpToFourBytesWithoutCase)
{
    EXPECT_EQ(PackKeyCode(nullptr), 0);
    EXPECT_EQ(PackKeyCode(""), 0);
    EXPECT_EQ(PackKeyCode("a"), 0x41);
    EXPECT_EQ(PackKeyCode("ab"), 0x4241);
    EXPECT_EQ(PackKeyCode("move"), 0x45564F4D);
    EXPECT_EQ(PackKeyCode("MoVe_extra"), PackKeyCode("move"));
    EXPECT_EQ(PackKeyCode("\xFF\xFF\xFF\xFF"), static_cast<int32_t>(0xDFDFDFDFu));
}

std::string Format(int32_t value, uint32_t flags)
{
    char buffer[vortan::FORMAT_NUMBER_BUFFER_SIZE];
    const int result = FormatNumber(buffer, value, flags);
    EXPECT_EQ(static_cast<size_t>(result), std::strlen(buffer) + 1) << value << " " << flags;
    return buffer;
}

TEST(FormatNumber, Results)
{
    struct Case {
        int32_t value;
        uint32_t flags;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {7, 0, "7"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {1234567, 0, "1,234,567"},
        {1234567, 0x80, "1234567"},
        {-1234, 0, "-1,234"},
        {INT_MIN, 0, "-2,147,483,648"},
        {INT_MAX, 0, "2,147,483,647"},
        // Short form.
        {12345, 0x20, "12,345"},
        {123456, 0x20, "123k"},
        {1234567, 0x20, "1.23M"},
        {12345678, 0x20, "12.3M"},
        {123456789, 0x20, "123M"},
        {1234567890, 0x20, "1.23B"},
        {INT_MIN, 0x20, "-2.14B"},
        // Ordinals.
        {1, 0x40, "1st"},
        {22, 0x40, "22nd"},
        {3, 0x40, "3rd"},
        {4, 0x40, "4th"},
        {12, 0x40, "12th"},
        {111, 0x40, "111th"},
        {101, 0x40, "101st"},
        {1213, 0x40, "1,213th"},
        // Time.
        {3725, 0x10, "1:02:05"},
        {45, 0x10, "00:45"},
        {0, 0x10, "00:00"},
        {INT_MIN, 0x10, "-596523:14:08"},
        // Months; an out-of-range number prints no name.
        {0, 0x400, "January"},
        {2, 0x420, "Mar"},
        {4, 0x420, "May"},
        {11, 0x400, "December"},
        {12, 0x400, ""},
        {-1, 0x400, "-"},
        {INT_MIN, 0x420, "-"},
        // Percent, money and colours.
        {50, 0x200, "50%"},
        {-5, 0x1, "^1-$5^-"},
        {5, 0x1, "$5"},
        {1500, 0x1 | 0x4, "^2$1,500^-"},
        {-5, 0x1 | 0x4, "^1-$5^-"},
        {5, 0x2 | 0x8, "^85^-"},
        {-5, 0x1 | 0x2, "^8-$5^-"},
        {5, 0x8 | 0x4, "^15^-"},
        {75, 0x4 | 0x200, "^275%^-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.flags), c.text) << c.value << " flags 0x" << std::hex << c.flags;
}

TEST(FormatNumber, EveryFlagWordFitsTheBuffer)
{
    const int32_t values[] = {INT_MIN, INT_MIN + 1, -999999, -1, 0, 11, 999999, INT_MAX};
    for (uint32_t flags = 0; flags < 0x800; ++flags) {
        for (int32_t value : values) {
            char buffer[vortan::FORMAT_NUMBER_BUFFER_SIZE + 1];
            buffer[vortan::FORMAT_NUMBER_BUFFER_SIZE] = 0x5A;
            const int result = FormatNumber(buffer, value, flags);
            ASSERT_GE(result, 1);
            ASSERT_LE(result, vortan::FORMAT_NUMBER_BUFFER_SIZE);
            ASSERT_EQ(static_cast<size_t>(result), std::strlen(buffer) + 1);
            ASSERT_EQ(buffer[vortan::FORMAT_NUMBER_BUFFER_SIZE], 0x5A);
        }
    }
}

TEST(FormatNumberRotating, FourResultsStayValid)
{
    const char* a = FormatNumberRotating(1, 0);
    const char* b = FormatNumberRotating(22, 0x40);
    const char* c = FormatNumberRotating(1234567, 0x20);
    const char* d = FormatNumberRotating(3, 0x400);
    EXPECT_STREQ(a, "1");
    EXPECT_STREQ(b, "22nd");
    EXPECT_STREQ(c, "1.23M");
    EXPECT_STREQ(d, "April");
    const char* e = FormatNumberRotating(5, 0);
    EXPECT_EQ(e, a);
    EXPECT_STREQ(e, "5");
    EXPECT_STREQ(b, "22nd");
}

}  // namespace
