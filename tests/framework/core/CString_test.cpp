// CString: sharing, copy-on-write, capacity classes, editing edge cases and formatting.
#include "framework/core/CString.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/FixedAlloc.h"

namespace {

std::string Bytes(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

const char* EmptyBuffer() {
  static const CString empty;
  return empty;
}

TEST(CString, EveryEmptyStringIsTheOneStaticBuffer) {
  CString a;
  CString b(a);
  CString c(b);
  CString d = c;
  const CString made[] = {CString(""),
                          CString(static_cast<const char*>(nullptr)),
                          CString(reinterpret_cast<const char*>(uintptr_t(0x1234))),
                          CString('x', 0),
                          CString('x', -3),
                          CString("abc", 0),
                          CString("abc", -1),
                          CString() + "",
                          CString() + CString(),
                          CString("abc").Left(0),
                          CString("abc").Mid(3)};
  for (const CString* s : {&a, &b, &c, &d}) EXPECT_EQ(static_cast<const char*>(*s), EmptyBuffer());
  for (const CString& s : made) {
    EXPECT_EQ(static_cast<const char*>(s), EmptyBuffer());
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetAllocLength(), 0);
  }
  // Operations that would write into an empty string must leave the shared
  // buffer alone.
  CString e;
  e.MakeUpper();
  e.TrimLeft();
  e.TrimRight();
  e.ReleaseBuffer();
  e.GetBufferSetLength(0);
  e.Replace('a', 'b');
  e.LockBuffer();
  e.UnlockBuffer();
  e.Empty();
  e = "";
  EXPECT_EQ(static_cast<const char*>(e), EmptyBuffer());
  EXPECT_EQ(EmptyBuffer()[0], '\0');
}

TEST(CString, CopiesShareUntilOneIsWritten) {
  struct Case {
    const char* name;
    std::function<void(CString&)> write;
    std::string expected;
  };
  const Case cases[] = {
      {"SetAt", [](CString& s) { s.SetAt(0, 'J'); }, "Jello world  "},
      {"append", [](CString& s) { s += "!"; }, "hello world  !"},
      {"append char", [](CString& s) { s += '?'; }, "hello world  ?"},
      {"MakeUpper", [](CString& s) { s.MakeUpper(); }, "HELLO WORLD  "},
      {"MakeUpperUtf8", [](CString& s) { s.MakeUpperUtf8(); }, "HELLO WORLD  "},
      {"Replace char", [](CString& s) { s.Replace('o', '0'); }, "hell0 w0rld  "},
      {"Replace text", [](CString& s) { s.Replace("world", "x"); }, "hello x  "},
      {"Delete", [](CString& s) { s.Delete(0, 6); }, "world  "},
      {"TrimRight", [](CString& s) { s.TrimRight(); }, "hello world"},
      {"TrimLeft", [](CString& s) { s.TrimLeft(); }, "hello world  "},
      {"GetBuffer", [](CString& s) { s.GetBuffer(0)[0] = 'c'; }, "cello world  "},
      {"ReleaseBuffer", [](CString& s) { s.ReleaseBuffer(5); }, "hello"},
      {"Format", [](CString& s) { s.Format("%d", 42); }, "42"},
      {"Empty", [](CString& s) { s.Empty(); }, ""},
      {"assign text", [](CString& s) { s = "other"; }, "other"},
      {"assign char", [](CString& s) { s = 'z'; }, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString original("hello world  ");
    const char* buffer = original;
    CString copy(original);
    ASSERT_EQ(static_cast<const char*>(copy), buffer);
    c.write(copy);
    EXPECT_EQ(Bytes(copy), c.expected);
    EXPECT_EQ(Bytes(original), "hello world  ");
    EXPECT_EQ(static_cast<const char*>(original), buffer);
  }
}

TEST(CString, AssignmentSharesAndSelfAssignmentKeepsTheText) {
  CString a("first");
  CString b("second");
  b = a;
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
  CString& self = b;
  b = self;
  EXPECT_EQ(Bytes(b), "first");
  // Assigning a text that lies in the string's own buffer.
  CString c("abcdef");
  c = static_cast<const char*>(c) + 2;
  EXPECT_EQ(Bytes(c), "cdef");
}

TEST(CString, CapacityIsTheSizeClassOfTheLength) {
  const std::pair<int, int> classes[] = {{1, 4},     {4, 4},     {5, 8},     {8, 8},
                                         {9, 16},    {16, 16},   {17, 32},   {33, 64},
                                         {65, 128},  {129, 256}, {256, 256}, {257, 512},
                                         {513, 768}, {768, 768}, {769, 769}, {5000, 5000}};
  for (auto [length, capacity] : classes) {
    CString s('a', length);
    EXPECT_EQ(s.GetLength(), length);
    EXPECT_EQ(s.GetAllocLength(), capacity) << "length " << length;
    EXPECT_EQ(s.GetString()[length], '\0');
  }
}

TEST(CString, AppendStaysInPlaceOnlyWhileItFitsAndIsPrivate) {
  CString s("abc");
  const char* buffer = s;
  s += 'd';  // 4 bytes: still capacity 4
  EXPECT_EQ(static_cast<const char*>(s), buffer);
  EXPECT_EQ(Bytes(s), "abcd");

  CString t("abc");
  const char* old = t;
  t += "defgh";  // 8 bytes do not fit capacity 4: a buffer of class 8
  EXPECT_NE(static_cast<const char*>(t), old);
  EXPECT_EQ(Bytes(t), "abcdefgh");
  EXPECT_EQ(t.GetAllocLength(), 8);

  // A shared buffer never grows in place, even when the bytes would fit.
  CString u("ab");
  CString v(u);
  u += "c";
  EXPECT_EQ(Bytes(u), "abc");
  EXPECT_EQ(Bytes(v), "ab");
  EXPECT_NE(static_cast<const char*>(u), static_cast<const char*>(v));

  // Appending a string to itself, in place and through a new buffer.
  CString w("xy");
  w += w;
  EXPECT_EQ(Bytes(w), "xyxy");
  w += w;
  EXPECT_EQ(Bytes(w), "xyxyxyxy");
  w += static_cast<const char*>(w) + 6;
  EXPECT_EQ(Bytes(w), "xyxyxyxyxy");
}

TEST(CString, ConcatenationKeepsEmbeddedZeroBytes) {
  CString a("a\0b", 3);
  CString b("\0c", 2);
  EXPECT_EQ(Bytes(a + b), std::string("a\0b\0c", 5));
  EXPECT_EQ(Bytes(a + 'x'), std::string("a\0bx", 4));
  EXPECT_EQ(Bytes('x' + a), std::string("xa\0b", 4));
  EXPECT_EQ(Bytes("pre" + a), std::string("prea\0b", 6));
  EXPECT_EQ(Bytes(a + static_cast<const char*>(nullptr)), std::string("a\0b", 3));
  // A copy of a buffer with a zero inside shares it, zero and all.
  CString c(a);
  EXPECT_EQ(Bytes(c), std::string("a\0b", 3));
}

TEST(CString, LockedBuffersAreCopiedNotShared) {
  CString locked("locked");
  char* p = locked.LockBuffer();
  CString copy(locked);
  EXPECT_NE(static_cast<const char*>(copy), p);
  EXPECT_EQ(Bytes(copy), "locked");

  CString other("xyz");
  CString holder(other);
  locked = other;  // copied into the locked buffer, which stays this handle's
  EXPECT_EQ(static_cast<const char*>(locked), p);
  EXPECT_EQ(Bytes(locked), "xyz");

  CString target("t");
  target = locked;  // a locked source is copied
  EXPECT_NE(static_cast<const char*>(target), p);

  locked.Empty();  // cleared in place
  EXPECT_EQ(static_cast<const char*>(locked), p);
  EXPECT_EQ(locked.GetLength(), 0);

  locked = "again";
  locked.UnlockBuffer();
  CString shared(locked);
  EXPECT_EQ(static_cast<const char*>(shared), static_cast<const char*>(locked));
}

// A borrowed record lies in memory the string does not own (here the stack,
// so ASan reports any free of it): handles never free it and copies never
// share it.
TEST(CString, BorrowedRecordsAreCopiedNeverSharedOrFreed) {
  alignas(4) unsigned char block[64];
  ASSERT_LE(CString::BorrowedSize(5), sizeof block);
  EXPECT_EQ(CString::BorrowedSize(5), 20u);
  CString copy;
  {
    CString cell;
    cell.SetBorrowed(block, "hello", 5);
    EXPECT_EQ(static_cast<const void*>(cell.GetString()), static_cast<const void*>(block + 12));
    EXPECT_EQ(cell.GetAllocLength(), 5);
    copy = cell;
    CString constructed(cell);
    EXPECT_NE(copy.GetString(), cell.GetString());
    EXPECT_NE(constructed.GetString(), cell.GetString());
    cell = "HELLO";  // fits: written in place
    EXPECT_EQ(static_cast<const void*>(cell.GetString()), static_cast<const void*>(block + 12));
    cell += "!";  // does not fit: a buffer of its own
    EXPECT_NE(static_cast<const void*>(cell.GetString()), static_cast<const void*>(block + 12));
    EXPECT_EQ(Bytes(cell), "HELLO!");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 12)), "HELLO");
    CString empty;
    empty.SetBorrowed(block + 32, "", 0);
    EXPECT_EQ(empty.GetString(), CString().GetString()) << "no bytes: the static empty buffer";
  }
  EXPECT_EQ(Bytes(copy), "hello");
}

TEST(CString, LeftMidRightCutAtTheEdges) {
  const CString abc("abc");
  struct Case {
    CString got;
    const char* want;
  };
  const Case cases[] = {
      {abc.Left(-1), ""},          {abc.Left(0), ""},         {abc.Left(2), "ab"},
      {abc.Left(100), "abc"},      {abc.Mid(5, 2), ""},       {abc.Mid(1, 100), "bc"},
      {abc.Mid(-1, 2), "ab"},      {abc.Mid(1, -1), ""},      {abc.Mid(3, 1), ""},
      {abc.Mid(1), "bc"},          {abc.Mid(-5), "abc"},      {abc.Mid(INT_MIN), "abc"},
      {abc.Mid(1, INT_MAX), "bc"}, {abc.Mid(INT_MAX, 1), ""}, {abc.Right(-1), ""},
      {abc.Right(2), "bc"},        {abc.Right(5), "abc"},     {abc.SpanIncluding("ba"), "ab"},
      {abc.SpanIncluding("x"), ""}, {abc.SpanExcluding("c"), "ab"},
      {abc.SpanExcluding("x"), "abc"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Bytes(cases[i].got), cases[i].want) << "case " << i;
  // The whole string comes back as a shared copy.
  for (const CString& whole : {abc.Left(3), abc.Left(100), abc.Mid(0, 3), abc.Right(3)})
    EXPECT_EQ(static_cast<const char*>(whole), static_cast<const char*>(abc));
}

TEST(CString, FindAndItsStartIndex) {
  const CString s("abcabc");
  EXPECT_EQ(s.Find('b'), 1);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(CString().Find('a'), -1);
  EXPECT_EQ(s.Find('b', 2), 4);
  EXPECT_EQ(s.Find('a', 6), -1);
  EXPECT_EQ(s.Find('a', -5), 0);  // a negative start searches from the front
  EXPECT_EQ(s.Find("bc"), 1);
  EXPECT_EQ(s.Find("bc", 2), 4);
  EXPECT_EQ(s.Find("bc", 7), -1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(s.FindOneOf("xc"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_EQ(s.ReverseFind('q'), -1);
  // Searches stop at an embedded zero, as the C run time's do.
  EXPECT_EQ(CString("ab\0cd", 5).Find('c'), -1);
}

TEST(CString, ReplaceText) {
  struct Case {
    std::string text;
    const char* from;
    const char* to;
    int count;
    std::string want;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", 1, "ba"},
      {"abcabc", "b", "XYZ", 2, "aXYZcaXYZc"},
      {"abcabc", "abc", "", 2, ""},
      {"abcabc", "bc", nullptr, 2, "aa"},
      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
      {"abc", nullptr, "y", 0, "abc"},
      {std::string("ab\0ab", 5), "ab", "x", 2, std::string("x\0x", 3)},
      {std::string("ab\0ab", 5), "ab", "xyz", 2, std::string("xyz\0xyz", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString s(c.text.data(), int(c.text.size()));
    EXPECT_EQ(s.Replace(c.from, c.to), c.count);
    EXPECT_EQ(Bytes(s), c.want);
  }
}

TEST(CString, ReplaceOnASharedBufferThatShrinks) {
  // The new text is shorter than the shared old one: the private copy must
  // still hold the old bytes while the edit runs.
  CString original(std::string(40, 'a').c_str());
  CString copy(original);
  EXPECT_EQ(copy.Replace(std::string(20, 'a').c_str(), "b"), 2);
  EXPECT_EQ(Bytes(copy), "bb");
  EXPECT_EQ(Bytes(original), std::string(40, 'a'));
}

TEST(CString, ReplaceWithTextsFromItsOwnBuffer) {
  CString s("abab");
  // Old text "ab" (from the buffer's middle), new text "abab" (the whole).
  EXPECT_EQ(s.Replace(static_cast<const char*>(s) + 2, static_cast<const char*>(s)), 2);
  EXPECT_EQ(Bytes(s), "abababab");
}

TEST(CString, ReplaceCharacterCountsEveryByte) {
  CString s("a\0a", 3);
  EXPECT_EQ(s.Replace('a', 'b'), 2);
  EXPECT_EQ(Bytes(s), std::string("b\0b", 3));
  CString shared("xx");
  CString copy(shared);
  EXPECT_EQ(copy.Replace('x', 'x'), 0);
  EXPECT_EQ(static_cast<const char*>(copy), static_cast<const char*>(shared));
}

TEST(CString, DeleteCutsItsCountToTheText) {
  struct Case {
    int index, count;
    const char* want;
  };
  const Case cases[] = {{2, 2, "abef"},   {-1, 2, "cdef"},  {4, 100, "abcd"}, {6, 1, "abcdef"},
                        {2, 0, "abcdef"}, {2, -1, "abcdef"}, {0, 6, ""},       {5, 1, "abcde"}};
  for (const Case& c : cases) {
    CString s("abcdef");
    EXPECT_EQ(s.Delete(c.index, c.count), int(strlen(c.want))) << c.index << "," << c.count;
    EXPECT_EQ(Bytes(s), c.want) << c.index << "," << c.count;
  }
}

TEST(CString, TrimBlanksAndTargets) {
  struct Case {
    const char* text;
    std::function<void(CString&)> trim;
    const char* want;
  };
  const Case cases[] = {
      {"ab \r\n", [](CString& s) { s.TrimRight(); }, "ab"},
      {"\t\v\f x y ", [](CString& s) { s.TrimLeft(); }, "x y "},
      {" \t\n ", [](CString& s) { s.TrimLeft(); }, ""},
      {" \t\n ", [](CString& s) { s.TrimRight(); }, ""},
      {"ab\xA0", [](CString& s) { s.TrimRight(); }, "ab\xA0"},  // only ASCII blanks
      {"abxx", [](CString& s) { s.TrimRight('x'); }, "ab"},
      {"abxyyx", [](CString& s) { s.TrimRight("xy"); }, "ab"},
      {"xyxy", [](CString& s) { s.TrimRight("yx"); }, ""},
      {"abc", [](CString& s) { s.TrimRight(static_cast<const char*>(nullptr)); }, "abc"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    c.trim(s);
    EXPECT_EQ(Bytes(s), c.want) << "'" << c.text << "'";
  }
}

TEST(CString, EmptyKeepsAnEmptyPrivateBufferAndReleasesOthers) {
  CString s("abc");
  s.Empty();
  EXPECT_EQ(static_cast<const char*>(s), EmptyBuffer());
  CString t("abc");
  t.Delete(0, 3);  // length 0 in its own buffer: Empty leaves it be
  const char* buffer = t;
  t.Empty();
  EXPECT_EQ(static_cast<const char*>(t), buffer);
}

TEST(CString, GetBufferAndReleaseBuffer) {
  CString s("abc");
  CString copy(s);
  char* p = s.GetBuffer(20);
  EXPECT_NE(p, static_cast<const char*>(copy));
  EXPECT_GE(s.GetAllocLength(), 20);
  EXPECT_EQ(s.GetLength(), 3);
  strcpy(p, "longer text");
  s.ReleaseBuffer();
  EXPECT_EQ(Bytes(s), "longer text");
  EXPECT_EQ(Bytes(copy), "abc");

  // GetBuffer never shrinks below the current length.
  CString t("abcdefghij");
  t.GetBuffer(2);
  EXPECT_EQ(t.GetLength(), 10);

  CString u;
  memcpy(u.GetBufferSetLength(3), "xyz", 3);
  EXPECT_EQ(Bytes(u), "xyz");
  u.ReleaseBuffer(1);
  EXPECT_EQ(Bytes(u), "x");
  // A length past the capacity is taken up to the zero byte instead.
  u.ReleaseBuffer(1000);
  EXPECT_EQ(Bytes(u), "x");
}

TEST(CString, SetAtAndGetAtIgnoreIndicesOutsideTheText) {
  CString s("ab");
  s.SetAt(5, 'x');
  s.SetAt(-1, 'x');
  s.SetAt(1, 'z');
  EXPECT_EQ(Bytes(s), "az");
  EXPECT_EQ(s.GetAt(1), 'z');
  EXPECT_EQ(s.GetAt(2), '\0');
  EXPECT_EQ(s[-1], '\0');
}

TEST(CString, CaseChangesAreAsciiExceptTheUtf8Ones) {
  CString s("Ab\xC3\xA4z");  // "Abäz"
  s.MakeUpper();
  EXPECT_EQ(Bytes(s), "AB\xC3\xA4Z");
  s.MakeLower();
  EXPECT_EQ(Bytes(s), "ab\xC3\xA4z");
  s.MakeUpperUtf8();
  EXPECT_EQ(Bytes(s), "AB\xC3\x84Z");
  s.MakeLowerUtf8();
  EXPECT_EQ(Bytes(s), "ab\xC3\xA4z");
  // The dotless i upper-cases to a one-byte I: the length follows.
  CString dotless("x\xC4\xB1y");
  dotless.MakeUpperUtf8();
  EXPECT_EQ(Bytes(dotless), "XIY");
  EXPECT_EQ(dotless.GetLength(), 3);
}

TEST(CString, ComparisonIsByBytesAndNoCaseFoldsAsciiOnly) {
  CString s("Abc");
  EXPECT_TRUE(s == "Abc");
  EXPECT_TRUE(s != "abc");
  EXPECT_TRUE("Abc" == s);
  EXPECT_TRUE(s == CString("Abc"));
  EXPECT_EQ(s.CompareNoCase("aBC"), 0);
  EXPECT_NE(CString("\xC3\xA4").CompareNoCase("\xC3\x84"), 0);
  EXPECT_LT(s.Compare("Abd"), 0);
  EXPECT_GT(s.Compare(nullptr), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, FormatMeasuresBeforeWriting) {
  CString s;
  s.Format("%d-%s-%5.2f|%c", -12, "mid", 3.14159, 'z');
  EXPECT_EQ(Bytes(s), "-12-mid- 3.14|z");

  // Long texts are never cut, whatever their size class.
  for (int n : {767, 768, 769, 5000, 100000}) {
    std::string long_text(size_t(n), 'q');
    s.Format("<%s>", long_text.c_str());
    EXPECT_EQ(s.GetLength(), n + 2);
    EXPECT_EQ(Bytes(s), "<" + long_text + ">");
  }
  s.Format("%300.200f", 1.0);
  EXPECT_EQ(s.GetLength(), 300);

  // Arguments taken from the string being formatted.
  CString self("abc");
  self.Format("%s+%s", static_cast<const char*>(self), static_cast<const char*>(self));
  EXPECT_EQ(Bytes(self), "abc+abc");

  // Format on a shared copy leaves the original alone.
  CString original("keep");
  CString copy(original);
  copy.Format("%s!", static_cast<const char*>(copy));
  EXPECT_EQ(Bytes(copy), "keep!");
  EXPECT_EQ(Bytes(original), "keep");

  s.Format("%s", "");
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetString()[0], '\0');
}

TEST(CString, CopiesMayBeReleasedFromManyThreads) {
  // Longer than the pools' largest class, so the buffer lives on the heap and
  // a lost count shows up as a double free or a leak under the sanitizers.
  const CString shared(std::string(2000, 's').c_str());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        CString copy(shared);
        CString second = copy;
        (void)second;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(shared.GetLength(), 2000);
  EXPECT_EQ(shared[1999], 's');
}

TEST(FixedAlloc, HandsOutTheLowestBlockFirstAndReusesFreedOnes) {
  // Static, as the real pools are: their chunks are never given back.
  static CFixedAlloc pool(20, 4);
  char* a = static_cast<char*>(pool.Alloc());
  char* b = static_cast<char*>(pool.Alloc());
  EXPECT_EQ(b, a + 20);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  pool.Alloc();
  pool.Alloc();
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  pool.Alloc();  // the fifth block needs a second chunk
  EXPECT_EQ(pool.GetChunkCount(), 2u);
}

}  // namespace
