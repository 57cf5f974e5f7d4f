// Area tiles: palette tiles converted into a texture or a streaming block, texture-page tiles drawn from their page.
#include "render/image/CVidTile.h"

#include <cstring>

#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"
#include "render/image/detail/Quads.h"

using namespace vidflags;

namespace {
// A table entry as tile pixel: the key colour is transparent, and unless
// the caller keeps it, any visible alpha becomes opaque.
uint32_t TilePixel(uint32_t v, uint32_t flags) {
  // The test ignores the top byte, so 0x8000FF00 becomes 0 just as 0xFF00FF00 does.
  if ((v & 0x00FFFFFF) == 0x00FF00) return 0;
  // Without kKeepTileAlpha 0x40123456 becomes 0xFF123456, while an entry whose alpha is 0 passes
  // unchanged.
  if (!(flags & kKeepTileAlpha) && (v >> 24)) v |= 0xFF000000u;
  return v;
}
}  // namespace

bool CVidTile::Deliver(int32_t texture, uint32_t flags, const uint32_t* pixels) {
  if (texture != -1) {
    DrawBindTexture(texture);
    DrawTexImage2D(kSize, kSize, pixels, false);
    return true;
  }
  uint8_t* block = DrawAllocStreamingBlock(kSize, kSize, (flags & kNearest) ? kDrawNearest : kDrawLinear);
  if (!block) return false;
  // The pitch is in bytes but rows are stepped in 32-bit pixels. It need not match the tile width,
  // so each row is copied on its own.
  const int32_t stride = DrawGetStreamingPitch() / 4;
  for (int32_t y = 0; y < kSize; ++y)
    std::memcpy(reinterpret_cast<uint32_t*>(block) + int64_t(y) * stride, pixels + y * kSize, kSize * 4);
  return true;
}

bool CVidTile::Render(int32_t texture, uint32_t flags, uint8_t alpha) {
  const uint8_t* palette = nullptr;
  const uint8_t* pixels = nullptr;
  // Failing here leaves m_lastFlags, the palette and the texture binding as they were.
  if (!m_entry || !m_entry->tileSet || !m_entry->tileSet->GetPaletteTile(m_entry->tile, palette, pixels)) return false;
  m_lastFlags = flags;
  m_palette.SetEntries(const_cast<uint8_t*>(palette), 256, 0);
  m_palette.Convert(g_colorConversion, flags | kGreenKeyOnly, this, alpha);
  uint32_t out[kSize * kSize];
  ConvertTileToScreen(out, kSize * 4, pixels, CPoint(kSize, kSize), 0, flags);
  return Deliver(texture, flags, out);
}

bool CVidTile::RenderOverlaid(int32_t texture, const vortan::TilePageRef* second, uint32_t flags, uint8_t alpha) {
  const uint8_t *palette = nullptr, *pixels = nullptr, *palette2 = nullptr, *pixels2 = nullptr;
  if (!m_entry || !m_entry->tileSet || !m_entry->tileSet->GetPaletteTile(m_entry->tile, palette, pixels)) return false;
  // Only the zero pixels of the second tile matter; palette2 comes with the call and is not used.
  if (!second || !second->tileSet || !second->tileSet->GetPaletteTile(second->tile, palette2, pixels2)) return false;
  m_lastFlags = flags;
  m_palette.SetEntries(const_cast<uint8_t*>(palette), 256, 0);
  // This must come after SetEntries and before the loop, which looks each pixel up in
  // g_colorConversion, a table that BltCell fills too.
  m_palette.Convert(g_colorConversion, flags | kGreenKeyOnly, this, alpha);
  uint32_t out[kSize * kSize];
  for (int32_t i = 0; i < kSize * kSize; ++i) {
    uint32_t v = g_colorConversion[pixels[i]];
    // With alpha 0x80, 0xFF123456 becomes 0x80123456, which TilePixel keeps only under
    // kKeepTileAlpha. Alpha 0 lasts without that flag, since TilePixel raises nonzero alpha only.
    if (pixels2[i] == 0) v &= 0x00FFFFFFu | (uint32_t(alpha) << 24);
    out[i] = TilePixel(v, flags);
  }
  return Deliver(texture, flags, out);
}

bool CVidTile::RenderFlagged(int32_t texture, int32_t x, int32_t y) {
  int32_t page = 0, px = 0, py = 0;
  // A missing page entry is not a failure: the quad then reads from the page corner (0, 0). The
  // page number goes unused, so the caller picks the texture.
  if (!m_entry || !m_entry->tileSet || !m_entry->tileSet->GetPageTile(m_entry->tile, page, px, py)) px = py = 0;
  uint32_t oldColor = 0;
  if (texture == 0) {
    DrawDisable(kDrawTexture2D);
    oldColor = DrawSetColor(0xFF000000u);
  } else if (texture != -1) {
    DrawBindTexture(texture);
  }
  DrawPushState();
  DrawSetProgram(vortan::GetImageOptions().nearestNeighbour == 0 ? 8 : 0);
  vortan::image::TexturedQuad(CRect(x, y, x + kSize, y + kSize), px, py, px + kSize, py + kSize);
  DrawPopState();
  // Puts the colour back so that black does not carry over into later draws.
  if (texture == 0) DrawSetColor(oldColor);
  return true;
}
