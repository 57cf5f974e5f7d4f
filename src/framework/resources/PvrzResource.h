// The compressed texture page resource (PVRZ, type 1028) and the cache of the 128 most recently used pages.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/CResource.h"

constexpr uint32_t kPvrHeaderSize = 0x34;
constexpr int32_t kPvrzCacheSlots = 128;

// A texture page: a zlib stream of a PVR (version 3) texture. Its decoded
// texture is made when the page is used through GetDataCached and kept while
// the page stays among the 128 most recently used; the drawing code uploads
// the texture data as a compressed texture of the recorded pixel format.
class CPvrzResource : public CResource {
 public:
  ~CPvrzResource() override;
  // Any resident data parses; the stream is read when the page is used.
  bool Parse(uint8_t* data) override { return data != nullptr; }
  void OnUnload() override;

  // Makes the page resident, decodes its texture unless it still holds one,
  // and makes it the most recently used page, evicting the least recently
  // used. Null when the page cannot be read or its stream or PVR header is
  // damaged.
  uint8_t* GetDataCached();
  // Drops the decoded texture (and the draw interface's slot number).
  void DeleteTexture();

  bool HasTexture() const { return m_hasTexture; }
  // The PVR texture data (after the header and its metadata).
  const std::vector<uint8_t>& GetTextureData() const { return m_textureData; }

  int32_t m_texture = 0;  // the draw interface's slot, filled by the drawing code
  uint32_t m_pixelFormat = 0;  // PVR format code (7 DXT1 ... 11 DXT5)
  bool m_nearestFilter = false;  // pages start linear; tile sets ask for nearest
  uint32_t m_width = 0;
  uint32_t m_height = 0;

 private:
  bool DecodeTexture();

  bool m_hasTexture = false;
  std::vector<uint8_t> m_textureData;
};

// For every page in the cache: deletes its texture and empties its slots
// (the renderer was reset).
void ReleasePvrzTextures();

namespace vortan {
// The cache's slot `i` (0 = least recently used), for tests and diagnostics.
CPvrzResource* PvrzCacheSlot(int32_t i);
}  // namespace vortan
