// Text and font resources: unscrambling on parse, unloading, and the font table-directory check.
#include <gtest/gtest.h>

#include <string>

#include "framework/resources/FontResource.h"
#include "framework/resources/TextResource.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;

TEST(TextTextResource, ParsesScrambledAndPlainText) {
  vortan::testing::TempDir dir;
  // The doubled backslashes hand the generator a literal \n, which it turns into the line breaks
  // expected below.
  ASSERT_EQ(vortan::testing::RunFixtureGen({"text", dir / "s", "--scramble", "--content", "IDS V1.0\\n1 ONE\\n"}), 0);
  Bytes bytes = *vortan::testing::ReadFile(dir / "s");
  CTextResource t;
  // Parse takes only a pointer, so m_size must be set to the buffer's length before each call.
  t.m_size = uint32_t(bytes.size());
  ASSERT_TRUE(t.Parse(bytes.data()));
  EXPECT_EQ(std::string(t.GetText()), "IDS V1.0\n1 ONE\n");
  Bytes plain = vortan::testing::BytesOf("plain\0text");
  t.m_size = uint32_t(plain.size());
  ASSERT_TRUE(t.Parse(plain.data()));
  EXPECT_EQ(t.GetText().GetLength(), int(plain.size()));
  t.OnUnload();
  EXPECT_TRUE(t.GetText().IsEmpty());
  EXPECT_TRUE(vortan::IsTextResourceType(1012));
  EXPECT_FALSE(vortan::IsTextResourceType(2050));
}

// A minimal TrueType directory: one table record pointing at `length` bytes
// at `offset`.
Bytes FontBytes(uint32_t offset, uint32_t length, uint32_t fileSize) {
  // The header fills bytes 0 to 11 and the single record 12 to 27: tag, checksum (left zero),
  // offset, length. Table data can therefore start at 28, and fileSize must be at least that for
  // the writes below to fit.
  Bytes b(fileSize, 0);
  const uint8_t head[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01};
  std::copy(std::begin(head), std::end(head), b.begin());
  const char tag[] = "head";
  std::copy(tag, tag + 4, b.begin() + 12);
  for (int i = 0; i < 4; ++i) {
    // Font fields are big-endian, so an offset of 28 is stored as 00 00 00 1C.
    b[20 + size_t(i)] = uint8_t(offset >> (24 - 8 * i));
    b[24 + size_t(i)] = uint8_t(length >> (24 - 8 * i));
  }
  return b;
}

// At namespace scope, so the destroy hook can count without a capture.
int g_destroyed = 0;

TEST(TextTextResource, FontDirectoryCheckAndHooks) {
  // 28 + 36 ends exactly at 64 and passes; a length of 37 ends one byte past the data.
  EXPECT_TRUE(vortan::CheckFontDirectory(FontBytes(28, 36, 64).data(), 64));
  EXPECT_FALSE(vortan::CheckFontDirectory(FontBytes(28, 37, 64).data(), 64));
  // In 32 bits this sum wraps to 0x10, which would look as if it lay inside the file.
  EXPECT_FALSE(vortan::CheckFontDirectory(FontBytes(0xFFFFFFF0, 0x20, 64).data(), 64));
  EXPECT_FALSE(vortan::CheckFontDirectory(FontBytes(28, 36, 64).data(), 20));  // directory cut short
  Bytes notFont = vortan::testing::BytesOf("wOFF and other things");
  EXPECT_FALSE(vortan::CheckFontDirectory(notFont.data(), uint32_t(notFont.size())));

  static int marker = 0;
  vortan::FontHooks hooks;
  hooks.load = [](const char*, const uint8_t*, uint32_t) -> void* { return &marker; };
  hooks.destroy = [](void*) { ++g_destroyed; };
  vortan::SetFontHooks(hooks);
  Bytes font = FontBytes(28, 36, 64);
  {
    CTtfResource ttf;
    ttf.m_name = "FONT";
    ttf.m_size = 64;
    ASSERT_TRUE(ttf.Parse(font.data()));
    EXPECT_EQ(ttf.Body(), &marker);
    ttf.OnUnload();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(ttf.Body(), nullptr);
    // The table still ends at 64, beyond the 40 bytes now declared, so the parse is refused.
    ttf.m_size = 40;
    EXPECT_FALSE(ttf.Parse(font.data()));
    ttf.m_size = 64;
    // Loads a font again so that the destructor at the end of this block has one to free.
    ASSERT_TRUE(ttf.Parse(font.data()));
  }
  EXPECT_EQ(g_destroyed, 2);  // destroying the resource frees its font
  // Puts default hooks back so that later tests don't reach this test's marker and counter.
  vortan::SetFontHooks(vortan::FontHooks());
}

}  // namespace
