// Texture pages: decoding of the PVR stream and the cache of the most recently used pages.
#include "framework/resources/PvrzResource.h"

#include <algorithm>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"
#include "framework/resources/MosResource.h"

static_assert(kPvrHeaderSize == 0x30 + 4);

namespace {

CPvrzResource* g_cache[kPvrzCacheSlots] = {};

void RemoveFromCache(const CPvrzResource* page) {
  for (CPvrzResource*& slot : g_cache)
    if (slot == page) slot = nullptr;
}

int32_t FindInCache(const CPvrzResource* page) {
  for (int32_t i = 0; i < kPvrzCacheSlots; ++i)
    if (g_cache[i] == page) return i;
  return -1;
}

// Slots after `from` move down by one; `page` takes the newest slot.
void PushNewest(int32_t from, CPvrzResource* page) {
  for (int32_t i = from; i < kPvrzCacheSlots - 1; ++i) g_cache[i] = g_cache[i + 1];
  g_cache[kPvrzCacheSlots - 1] = page;
}

// Bytes of texture data a block-compressed format needs for one surface;
// 0 for formats whose size is not checked here.
uint64_t BlockBytes(uint32_t format, uint32_t width, uint32_t height) {
  if (format < 7 || format > 11) return 0;
  uint64_t blocks = uint64_t((width + 3) / 4) * ((height + 3) / 4);
  return blocks * (format == 7 ? 8 : 16);
}

}  // namespace

CPvrzResource::~CPvrzResource() {
  // A page destroyed with the resource table must not stay behind in the
  // caches that point at it.
  RemoveFromCache(this);
  vortan::ForgetMosPvrzPage(this);
}

void CPvrzResource::OnUnload() {
  RemoveFromCache(this);
  DeleteTexture();
}

void CPvrzResource::DeleteTexture() {
  m_hasTexture = false;
  m_texture = 0;
  m_textureData.clear();
  m_textureData.shrink_to_fit();
}

bool CPvrzResource::DecodeTexture() {
  std::string label = vortan::PictureLabel(*this);
  vortan::ByteReader r(m_data, m_size);
  uint32_t length = 0;
  if (!r.u32le(length)) {
    vortan::LogError("%s: too short for a texture page\n", label.c_str());
    return false;
  }
  std::vector<uint8_t> pvr;
  if (!vortan::InflateExact(label, m_data + 4, m_size - 4, length, pvr)) return false;
  vortan::ByteReader h(pvr.data(), length);
  uint32_t format = 0, height = 0, width = 0, metadata = 0;
  h.seek(0x08);
  h.u32le(format);
  h.seek(0x18);
  h.u32le(height);
  h.u32le(width);
  h.seek(0x30);
  h.u32le(metadata);
  if (!h.ok() || !vortan::RangeInside(kPvrHeaderSize, metadata, length)) {
    vortan::LogError("%s: the texture header is cut short\n", label.c_str());
    return false;
  }
  size_t start = kPvrHeaderSize + size_t(metadata);
  size_t bytes = length - start;
  if (bytes < BlockBytes(format, width, height)) {
    vortan::LogError("%s: %ux%u texture of format %u needs more than its %zu bytes of data\n", label.c_str(), width,
                     height, format, bytes);
    return false;
  }
  m_pixelFormat = format;
  m_width = width;
  m_height = height;
  m_textureData.assign(pvr.begin() + ptrdiff_t(start), pvr.begin() + ptrdiff_t(length));
  m_hasTexture = true;
  return true;
}

uint8_t* CPvrzResource::GetDataCached() {
  int32_t at = FindInCache(this);
  if (m_hasTexture && at >= 0) {
    PushNewest(at, this);
    return m_data;
  }
  // Decoded before the cache changes, so a page that fails leaves the
  // others where they were.
  RemoveFromCache(this);
  DeleteTexture();
  if (!GetData() || !DecodeTexture()) {
    DeleteTexture();
    return nullptr;
  }
  // It takes the newest slot and the least recently used page gives up its
  // texture.
  if (CPvrzResource* oldest = g_cache[0]) {
    RemoveFromCache(oldest);
    oldest->DeleteTexture();
  }
  PushNewest(0, this);
  return m_data;
}

void ReleasePvrzTextures() {
  for (CPvrzResource*& slot : g_cache) {
    if (!slot) continue;
    CPvrzResource* page = slot;
    RemoveFromCache(page);
    page->DeleteTexture();
  }
}

CPvrzResource* vortan::PvrzCacheSlot(int32_t i) { return (i >= 0 && i < kPvrzCacheSlots) ? g_cache[i] : nullptr; }
