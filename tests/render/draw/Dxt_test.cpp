// DXT decoder: block rules, size checks, and agreement with the driver's own S3TC decoding of stb_dxt blocks.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <cstdlib>
#include <vector>

#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "render/draw/Dxt.h"
#include "render/draw/GLExtensions.h"

namespace vortan::testing {
namespace {

// Hand-built eight- and sixteen-byte blocks, then blocks made by stb_dxt, go through the decoder,
// and the RGBA bytes it writes are checked. Put565 stores a colour low byte first, the order in
// which a block holds its two end points. The small tests pin one rule each with values worked out
// by hand. The last one uploads the same compressed blocks to an OpenGL texture, reads them back
// and compares them byte by byte with the decoder's image, so it needs a video driver with S3TC.
void Put565(uint8_t* p, uint16_t c) {
  p[0] = uint8_t(c);
  p[1] = uint8_t(c >> 8);
}

TEST(Dxt, ColourExpansion) {
  // In the middle row the top bits refill the low ones: red 16 gives 16 << 3 | 16 >> 2 = 132, and
  // green, with six bits, 32 << 2 | 32 >> 4 = 130.
  struct Row {
    uint16_t c;
    uint8_t r, g, b;
  } rows[] = {{0xFFFF, 255, 255, 255}, {uint16_t(16 << 11 | 32 << 5 | 16), 132, 130, 132}, {0, 0, 0, 0}};
  for (const Row& row : rows) {
    uint8_t r, g, b;
    ExpandColor565(row.c, r, g, b);
    EXPECT_EQ(r, row.r);
    EXPECT_EQ(g, row.g);
    EXPECT_EQ(b, row.b);
  }
}

TEST(Dxt, Dxt1EqualColoursUseThreeColourModeWithTransparentBlack) {
  uint8_t block[8] = {};
  // DXT1 picks its mode by comparing the end points: c0 > c1 means four colours, anything else
  // three. Equal values fall on the three-colour side, where index 2 is the average, here the same
  // red, and index 3 is transparent black.
  Put565(block, 0xF800);
  Put565(block + 2, 0xF800);
  block[4] = 0b11100100;  // texels 0..3 use indices 0, 1, 2, 3
  uint8_t out[64];
  DecodeDXT1Block(block, out);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i * 4], 255) << i;
    EXPECT_EQ(out[i * 4 + 3], 255) << i;
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(out[12 + k], 0);
}

TEST(Dxt, Dxt3AndDxt5ColourHalfAlwaysUsesFourColours) {
  uint8_t block[16] = {};
  // In a DXT1 block this order would select three colours and make index 3 black. The expected 170
  // at texel 3 shows that the order is ignored here.
  Put565(block + 8, 0x0000);
  Put565(block + 10, uint16_t(31 << 11));  // c0 < c1
  block[12] = 0b11100100;
  // Byte 0 becomes 0x10 and byte 1 0x21, so texels 0 to 3 have the nibbles 0, 1, 1, 2. A nibble n
  // widens to n * 17, which makes texel 3 34.
  for (uint8_t i = 0; i < 8; ++i) block[i] = uint8_t(i * 0x11 + 0x10);
  uint8_t out[64];
  DecodeDXT3Block(block, out);
  EXPECT_EQ(out[2 * 4], 85);   // (2 * 0 + 255) / 3
  EXPECT_EQ(out[3 * 4], 170);  // (0 + 2 * 255) / 3
  EXPECT_EQ(out[0 * 4 + 3], 0);   // texel 0: low nibble of byte 0
  EXPECT_EQ(out[1 * 4 + 3], 17);  // texel 1: its high nibble
  EXPECT_EQ(out[3 * 4 + 3], 34);
}

TEST(Dxt, Dxt5AlphaTables) {
  uint8_t block[16] = {};
  // With a0 <= a1 the table has four blends between the ends, and indices 6 and 7 are the
  // constants 0 and 255.
  block[0] = 10;
  block[1] = 200;
  // Texel 0 index 6, texel 1 index 7, texel 2 index 2.
  const uint64_t bits = 6 | 7 << 3 | 2 << 6;
  // The three-bit indices form one 48-bit little-endian number after the two end points. Here it
  // is 190, so block[2] is 0xBE and the other five bytes are 0.
  for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
  uint8_t out[64];
  DecodeDXT5Block(block, out);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[7], 255);
  EXPECT_EQ(out[11], (4 * 10 + 200) / 5);
  // Swapping the ends gives a0 > a1 and a table of six blends. The same index 6 is now 450 / 7,
  // truncated to 64, instead of the constant 0.
  block[0] = 200;
  block[1] = 10;
  DecodeDXT5Block(block, out);
  EXPECT_EQ(out[3], (2 * 200 + 5 * 10) / 7);
}

TEST(Dxt, ImageSizeAndFormatChecks) {
  std::vector<uint8_t> data(64), out;
  // 6 x 5 texels round up to 2 x 2 blocks of 8 bytes, so 32 bytes are just enough, while the
  // output keeps the unpadded size. One byte less must fail and also empty the vector that this
  // call filled.
  EXPECT_TRUE(DecodeDXTImage(6, 5, 7, data.data(), 32, out));
  EXPECT_EQ(out.size(), 6u * 5 * 4);
  EXPECT_FALSE(DecodeDXTImage(6, 5, 7, data.data(), 31, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(DecodeDXTImage(8, 8, 11, data.data(), 63, out));
  EXPECT_FALSE(DecodeDXTImage(8, 8, 10, data.data(), 64, out));
  EXPECT_FALSE(DecodeDXTImage(-4, 8, 7, data.data(), 64, out));
}

// The decoder against the driver's S3TC: the same stb_dxt blocks uploaded
// compressed and read back, within 1 per channel.
TEST(Dxt, MatchesTheDriversDecoding) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  SDL_Window* window = SDL_CreateWindow("dxt", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr);
  ASSERT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))).find(
                "GL_EXT_texture_compression_s3tc"),
            std::string::npos);
  GLExtensions gl;
  LoadGLExtensions(gl, [](const char* n) { return SDL_GL_GetProcAddress(n); });
  ASSERT_NE(gl.CompressedTexImage2D, nullptr);

  constexpr int kSize = 16;
  // A fixed seed gives the same image on each run, so a mismatch can be reproduced.
  SeedRand15(7);
  for (int format : {7, 9, 11}) {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(Rand15() >> 4);
    // Some flat blocks give the encoder equal end points.
    for (int i = 0; i < 64; ++i) rgba[size_t(i)] = 0x80;
    std::vector<uint8_t> blocks;
    for (int by = 0; by < kSize; by += 4) {
      for (int bx = 0; bx < kSize; bx += 4) {
        uint8_t src[64], dst[16];
        for (int r = 0; r < 4; ++r) std::copy_n(&rgba[size_t(((by + r) * kSize + bx) * 4)], 16, &src[r * 16]);
        // With the alpha argument set, stb_dxt writes 16 bytes, alpha half first. Format 9 can
        // therefore overwrite dst[0] to dst[7] and keep the colour half.
        stb_compress_dxt_block(dst, src, format != 7, STB_DXT_NORMAL);
        if (format == 9) {
          // stb_dxt writes DXT5 alpha; DXT3 alpha is explicit nibbles.
          for (int i = 0; i < 8; ++i) dst[i] = uint8_t((src[(2 * i) * 4 + 3] >> 4) | (src[(2 * i + 1) * 4 + 3] & 0xF0));
        }
        blocks.insert(blocks.end(), dst, dst + (format == 7 ? 8 : 16));
      }
    }
    std::vector<uint8_t> mine;
    ASSERT_TRUE(DecodeDXTImage(kSize, kSize, format, blocks.data(), blocks.size(), mine));

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLenum internal = format == 7 ? 0x83F1 : format == 9 ? 0x83F2 : 0x83F3;
    gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, internal, kSize, kSize, 0, GLsizei(blocks.size()), blocks.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> driver(mine.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
    glDeleteTextures(1, &tex);
    // Colours agree within 1. The driver interpolates DXT5 alpha with its
    // own rounding, which lands up to 2 from the truncating rule here.
    int worstColour = 0, worstAlpha = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
      const int d = std::abs(int(mine[i]) - int(driver[i]));
      // Alpha is tracked apart from colour so that the wider limit for format 11 does not loosen
      // the colour check.
      int& worst = (i % 4 == 3) ? worstAlpha : worstColour;
      worst = std::max(worst, d);
    }
    EXPECT_LE(worstColour, 1) << "format " << format;
    EXPECT_LE(worstAlpha, format == 11 ? 2 : 1) << "format " << format;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace vortan::testing
