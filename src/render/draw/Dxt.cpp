// DXT1/3/5 decoding in software, with the driver upload of the decoded image.
#include "render/draw/Dxt.h"

#include <GL/gl.h>

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace vortan {

void ExpandColor565(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
  uint32_t t = (c >> 11) * 255u + 16u;
  r = static_cast<uint8_t>((t + (t >> 5)) >> 5);
  t = ((c >> 5) & 63u) * 255u + 32u;
  g = static_cast<uint8_t>((t + (t >> 6)) >> 6);
  t = (c & 31u) * 255u + 16u;
  b = static_cast<uint8_t>((t + (t >> 5)) >> 5);
}

bool DecodeDXTImage(int32_t width, int32_t height, int32_t format, const uint8_t* data, size_t size,
                    std::vector<uint8_t>& out) {
  out.clear();
  const size_t blockBytes = format == 7 ? 8 : (format == 9 || format == 11) ? 16 : 0;
  if (!blockBytes) {
    LogError("DXT: format %d is not DXT1, DXT3 or DXT5", format);
    return false;
  }
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    LogError("DXT: image size %d x %d refused", width, height);
    return false;
  }
  const size_t cols = (static_cast<size_t>(width) + 3) / 4, rows = (static_cast<size_t>(height) + 3) / 4;
  size_t need = 0;
  if (!CheckedMul(cols * rows, blockBytes, need) || !data || size < need) {
    LogError("DXT: a %d x %d image needs %zu bytes, %zu given", width, height, need, size);
    return false;
  }
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  uint8_t texels[64];
  for (size_t by = 0; by < rows; ++by) {
    for (size_t bx = 0; bx < cols; ++bx) {
      const uint8_t* block = data + (by * cols + bx) * blockBytes;
      if (format == 7) DecodeDXT1Block(block, texels);
      else if (format == 9) DecodeDXT3Block(block, texels);
      else DecodeDXT5Block(block, texels);
      for (size_t r = 0; r < 4; ++r) {
        const size_t y = by * 4 + r;
        if (y >= static_cast<size_t>(height)) break;
        for (size_t k = 0; k < 4; ++k) {
          const size_t x = bx * 4 + k;
          if (x >= static_cast<size_t>(width)) break;
          std::memcpy(&out[(y * static_cast<size_t>(width) + x) * 4], &texels[(r * 4 + k) * 4], 4);
        }
      }
    }
  }
  return true;
}

}  // namespace vortan

void DecodeDXTColorBlock(const uint8_t* block, uint8_t out[64], bool threeColorMode) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
  const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
  uint8_t pal[4][4];
  vortan::ExpandColor565(c0, pal[0][0], pal[0][1], pal[0][2]);
  vortan::ExpandColor565(c1, pal[1][0], pal[1][1], pal[1][2]);
  pal[0][3] = pal[1][3] = 255;
  const bool three = threeColorMode && c0 <= c1;
  for (int ch = 0; ch < 3; ++ch) {
    const int a = pal[0][ch], b = pal[1][ch];
    if (three) {
      pal[2][ch] = static_cast<uint8_t>((a + b) / 2);
      pal[3][ch] = 0;
    } else {
      pal[2][ch] = static_cast<uint8_t>((2 * a + b) / 3);
      pal[3][ch] = static_cast<uint8_t>((a + 2 * b) / 3);
    }
  }
  pal[2][3] = 255;
  pal[3][3] = three ? 0 : 255;
  const uint32_t bits = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
                        (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
  for (int i = 0; i < 16; ++i) std::memcpy(out + i * 4, pal[(bits >> (2 * i)) & 3u], 4);
}

void DecodeDXT1Block(const uint8_t* block, uint8_t out[64]) { DecodeDXTColorBlock(block, out, true); }

void DecodeDXT3Block(const uint8_t* block, uint8_t out[64]) {
  DecodeDXTColorBlock(block + 8, out, false);
  for (int i = 0; i < 16; ++i) {
    const uint8_t byte = block[i / 2];
    const uint8_t nibble = (i & 1) ? (byte >> 4) : (byte & 15);
    out[i * 4 + 3] = static_cast<uint8_t>(nibble * 17);
  }
}

void DecodeDXT5Block(const uint8_t* block, uint8_t out[64]) {
  DecodeDXTColorBlock(block + 8, out, false);
  const int a0 = block[0], a1 = block[1];
  uint8_t alpha[8];
  alpha[0] = static_cast<uint8_t>(a0);
  alpha[1] = static_cast<uint8_t>(a1);
  if (a0 > a1) {
    for (int j = 2; j < 8; ++j) alpha[j] = static_cast<uint8_t>(((8 - j) * a0 + (j - 1) * a1) / 7);
  } else {
    for (int j = 2; j < 6; ++j) alpha[j] = static_cast<uint8_t>(((6 - j) * a0 + (j - 1) * a1) / 5);
    alpha[6] = 0;
    alpha[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i * 4 + 3] = alpha[(bits >> (3 * i)) & 7u];
}

bool DecompressDXT(int32_t width, int32_t height, int32_t format, const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels;
  if (!vortan::DecodeDXTImage(width, height, format, data, size, pixels)) return false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return true;
}
