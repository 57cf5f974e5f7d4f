// UTF-8 / UTF-16 conversion, the locale name, folder create and remove, and the value helpers.
#include "framework/core/TextConversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace vortan {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// The test's own encoders, written from the encoding rules, so a shared
// mistake cannot hide.
std::string EncodeUtf8(uint32_t cp) {
  // Each branch puts the high bits in a lead byte and six bits in each byte after it. U+00E9 takes
  // the second branch: 0xE9 >> 6 is 3, giving C3, and 0xE9 & 0x3F is 0x29, giving A9. Surrogates
  // are not refused here, so the caller has to leave them out.
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

// Appends to out instead of returning a text, so a caller can build up a whole block in one
// string.
void EncodeUtf16(uint32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    // The offset above 0x10000 has 20 bits, split ten and ten. For U+1F600 it is 0xF600: the upper
    // part 0x3D gives D83D and the lower part 0x200 gives DE00.
    out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
    out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

TEST(Utf, EveryScalarValueRoundTrips) {
  // One block of 4096 code points at a time keeps failures readable.
  for (uint32_t base = 1; base <= 0x10FFFF; base += 4096) {
    std::string utf8;
    std::u16string expected;
    // Blocks begin at 1, so the first covers 1 to 0x1000 and code point 0 is not part of the run.
    // The second condition cuts the last block, which begins at 0x10F001, at the end of the
    // Unicode range.
    for (uint32_t cp = base; cp < base + 4096 && cp <= 0x10FFFF; ++cp) {
      // Surrogates are not scalar values. Encoding them would produce sequences such as ED A0 80,
      // which the converter must refuse, and the whole block would fail with them.
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      utf8 += EncodeUtf8(cp);
      EncodeUtf16(cp, expected);
    }
    if (utf8.empty()) continue;
    std::u16string wide;
    ASSERT_TRUE(Utf8ToUtf16(utf8, wide)) << "block at " << std::hex << base;
    ASSERT_EQ(wide, expected) << "block at " << std::hex << base;
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8(wide, back));
    ASSERT_EQ(back, utf8) << "block at " << std::hex << base;
    // The length is counted in UTF-16 units, so a code point above 0xFFFF counts as two.
    ASSERT_EQ(Utf16LengthOfUtf8(utf8), ptrdiff_t(expected.size()));
  }
}

TEST(Utf, InvalidUtf8IsRejectedWhole) {
  const char* cases[] = {
      "\x80",                  // stray continuation
      "ab\xBF",                // stray continuation after ASCII
      "\xC0\xAF",              // overlong '/'
      "\xC1\xBF",              // overlong
      "\xE0\x80\xAF",          // overlong three-byte
      "\xF0\x8F\xBF\xBF",      // overlong four-byte
      "\xED\xA0\x80",          // encoded surrogate D800
      "\xED\xBF\xBF",          // encoded surrogate DFFF
      "\xF4\x90\x80\x80",      // above 10FFFF
      "\xF5\x80\x80\x80",      // lead byte beyond F4
      "\xFF",                  // never valid
      "x\xE2\x82",             // cut three-byte sequence at the end
      "\xE2\x82x",             // cut sequence before ASCII
      "\xC3\xA9\xC3",          // valid é then a cut sequence
      "12345678\xE2\x28\xA1",  // bad continuation after the ASCII fast path
  };
  for (const char* c : cases) {
    // Filled beforehand so that a converter which returns false but leaves old text, or a valid
    // prefix such as "ab", in the output is caught.
    std::u16string wide = u"left over";
    EXPECT_FALSE(Utf8ToUtf16(c, wide)) << testing::Hex(testing::BytesOf(c));
    EXPECT_TRUE(wide.empty());
    WideBuffer buffer(c);
    EXPECT_TRUE(buffer.empty()) << testing::Hex(testing::BytesOf(c));
    // Even after a failed conversion c_str() must point at a terminated text, so callers can pass
    // it on without checking first.
    EXPECT_EQ(buffer.c_str()[0], 0);
  }
}

TEST(Utf, UnpairedSurrogatesGiveAnEmptyText) {
  // In order: a high half alone, a low half alone, a high half followed by a letter, and a pair in
  // the wrong order. None contains a zero unit, so the c_str() call below passes each text in
  // full.
  const std::u16string cases[] = {
      {char16_t(0xD800)}, {char16_t(0xDC00)}, {u'a', char16_t(0xD83D), u'b'}, {char16_t(0xDE00), char16_t(0xD83D)}};
  for (const auto& c : cases) {
    std::string out = "left over";
    EXPECT_FALSE(Utf16ToUtf8(c, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(WideToUtf8(c.c_str()).IsEmpty());
  }
  EXPECT_TRUE(WideToUtf8(nullptr).IsEmpty());
  EXPECT_EQ(WideToUtf8(u"\U0001F600 ok"), CString("\xF0\x9F\x98\x80 ok"));
}

// The cases 259 and 260 sit on either side of the limit; a change to the inline capacity has to
// move both.
TEST(WideBuffer, InlineUpTo259UnitsThenHeap) {
  struct Case {
    int units;
    bool heap;
  } cases[] = {{0, false}, {1, false}, {259, false}, {260, true}, {300, true}};
  for (const Case& c : cases) {
    // A path with a two-unit character in it, so units and bytes differ.
    std::string path;
    int units = 0;
    if (c.units >= 2) {
      path = "\xF0\x9F\x93\x81/";  // U+1F4C1 (two units) and '/'
      units = 3;
    }
    // The prefix is five bytes but three units, so counting goes on from 3. For 259 units the loop
    // adds 256 letters, which makes a path of 261 bytes that must still fit inline.
    while (units < c.units) {
      path += char('a' + units % 26);
      ++units;
    }
    WideBuffer w(path.c_str());
    EXPECT_EQ(w.length(), c.units);
    EXPECT_EQ(w.UsesHeap(), c.heap) << c.units;
    EXPECT_EQ(w.c_str()[c.units], 0);
    EXPECT_EQ(WideToUtf8(w.c_str()), CString(path.c_str())) << c.units;
  }
  // Units decide, not bytes: 200 three-byte characters (600 bytes) fit inline.
  std::string cjk;
  for (int i = 0; i < 200; ++i) cjk += "\xE6\x97\xA5";
  WideBuffer w(cjk.c_str());
  EXPECT_EQ(w.length(), 200);
  EXPECT_FALSE(w.UsesHeap());
  EXPECT_EQ(w.c_str()[0], u'\u65E5');
  EXPECT_EQ(WideToUtf8(w.c_str()), CString(cjk.c_str()));
  WideBuffer none(nullptr);
  EXPECT_TRUE(none.empty());
}

// LC_ALL is asked before LC_MESSAGES, and that before LANG. The name ends at '.' or '@', a '-'
// becomes '_', and a value that names no usable locale gives en_US.
TEST(LocaleName, FromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // The capacity passed to the call, counting the terminating zero: 3 leaves room for "de" and 1
    // for an empty text.
    int size;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 16, "de_DE"},
      {nullptr, nullptr, "C", 16, "en_US"},
      {nullptr, nullptr, "POSIX", 16, "en_US"},
      {nullptr, nullptr, nullptr, 16, "en_US"},
      {"fr_FR.UTF-8", nullptr, "de_DE.UTF-8", 16, "fr_FR"},  // LC_ALL wins
      {"C.UTF-8", nullptr, "de_DE.UTF-8", 16, "en_US"},      // ... even when it names no language
      {nullptr, "it_IT", "de_DE.UTF-8", 16, "it_IT"},
      {nullptr, nullptr, "sr_RS@latin", 16, "sr_RS"},
      {nullptr, nullptr, "pt-BR", 16, "pt_BR"},
      {nullptr, nullptr, "../../etc", 16, "en_US"},
      {nullptr, nullptr, "de_DE.UTF-8", 3, "de"},
      {nullptr, nullptr, "de_DE.UTF-8", 1, ""},
  };
  for (const Case& c : cases) {
    // All three variables are given for each case, so the locale of the machine running the test
    // cannot decide the result.
    ScopedEnv all("LC_ALL", c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
    ScopedEnv messages("LC_MESSAGES", c.lcMessages ? std::optional<std::string>(c.lcMessages) : std::nullopt);
    ScopedEnv lang("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    char buffer[16];
    // With 'x' in each byte, a missing terminator shows up as extra letters in the string
    // comparison.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetLocaleName(buffer, c.size), buffer);
    EXPECT_STREQ(buffer, c.expected) << (c.lang ? c.lang : "(no LANG)") << " size " << c.size;
  }
}

bool IsFolder(const std::string& p) { return std::filesystem::is_directory(p); }

TEST(Folders, MakeDirectoryAnswersWhetherTheFolderIsThere) {
  TempDir dir;
  EXPECT_TRUE(MakeDirectory((dir / "new").c_str()));
  EXPECT_TRUE(IsFolder(dir / "new"));
  EXPECT_TRUE(MakeDirectory((dir / "new").c_str())) << "an existing folder is fine";
  EXPECT_FALSE(MakeDirectory((dir / "missing/child").c_str())) << "parent missing";
  // A refused call must not leave the missing parent behind as a side effect.
  EXPECT_FALSE(IsFolder(dir / "missing"));
  ASSERT_TRUE(testing::WriteFile(dir / "file", "x"));
  EXPECT_FALSE(MakeDirectory((dir / "file").c_str())) << "a file stands where the folder should be";
  // Case is resolved like any other path: "NEW" is the folder "new".
  EXPECT_TRUE(MakeDirectory((dir / "NEW").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW"));
  EXPECT_FALSE(MakeDirectory("")) << "nothing to create";
}

TEST(Folders, MakeDirectoryFailsWhenPermissionIsRefused) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory((dir / "locked").c_str()));
  // Takes the write bit from the parent, which is what creating an entry in it needs; reading and
  // entering stay allowed.
  chmod((dir / "locked").c_str(), 0555);
  std::string target = dir / "locked/child";
  bool answer;
  if (geteuid() != 0) {
    answer = MakeDirectory(target.c_str());
  } else {
    // Root ignores permission bits; an unprivileged child process does not.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, because after setuid the process no longer has the right to change
      // it. Status 3 keeps a failure here apart from the answers 0 (refused) and 1 (folder made).
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      // _exit skips the exit handlers and stream buffers the child inherited from the test
      // process, which would otherwise run or be written twice.
      _exit(MakeDirectory(target.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop privileges";
    answer = WEXITSTATUS(status) == 1;
  }
  EXPECT_FALSE(answer);
  EXPECT_FALSE(IsFolder(target));
  chmod((dir / "locked").c_str(), 0755);
}

TEST(Folders, RemoveDirectoryPath) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory((dir / "empty").c_str()));
  EXPECT_TRUE(RemoveDirectoryPath((dir / "empty").c_str()));
  EXPECT_FALSE(IsFolder(dir / "empty"));
  // The two kinds of absence differ: a missing parent counts as success, a missing last folder
  // under an existing parent as failure.
  EXPECT_TRUE(RemoveDirectoryPath((dir / "gone/child").c_str())) << "parent missing: nothing to remove";
  EXPECT_FALSE(RemoveDirectoryPath((dir / "absent").c_str())) << "the folder itself is missing";
  // WriteFile has to create the folder "full" itself, as nothing above makes it.
  ASSERT_TRUE(testing::WriteFile(dir / "full/a.txt", "x"));
  EXPECT_FALSE(RemoveDirectoryPath((dir / "full").c_str())) << "still holds a file";
  EXPECT_TRUE(IsFolder(dir / "full"));
  EXPECT_FALSE(RemoveDirectoryPath((dir / "full/a.txt").c_str())) << "a file is no folder";
}

TEST(ValueHelpers, RectFromPosSizeAndStringsDiffer) {
  // Starts with the same value in all four fields, so one left unwritten would show in the
  // comparison.
  CRect r(9, 9, 9, 9);
  // Comparing addresses checks that the result refers to the caller's rectangle and not to a copy.
  EXPECT_EQ(&RectFromPosSize(r, SDL_Rect{10, -20, 30, 40}), &r);
  // Position and size become edges: right is 10 + 30 = 40 and bottom is -20 + 40 = 20.
  EXPECT_EQ(r, CRect(10, -20, 40, 20));

  EXPECT_FALSE(StringsDiffer(CString("Area"), CString("Area")));
  EXPECT_TRUE(StringsDiffer(CString("Area"), CString("AREA")));
  EXPECT_TRUE(StringsDiffer(CString("Area"), CString("Area2")));
  EXPECT_TRUE(StringsDiffer(CString(""), CString("a")));
  // A default-constructed string and one made from "" count as equal.
  EXPECT_FALSE(StringsDiffer(CString(), CString("")));
}

}  // namespace
}  // namespace vortan
