// Parsing of tile sets and the lookup of the texture page a tile lies on.
#include "framework/resources/TisResource.h"

#include <cstdio>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/PvrzResource.h"

// Reads tile sets so that the base's data pointer, size and count describe tiles, then answers
// single tiles and finds their texture pages. Parse moves m_data past a loose file's header and
// keeps the block's start in m_loaded; Restore puts it back before the block is freed. The size of
// one tile tells the two kinds apart: 5120 bytes or more is a palette tile, less is a page tile.
static_assert(kTisHeaderSize == 0x18 && kTisPaletteTileSize == 5120 && kTisPageTileSize == 4 + 4 + 4);

CTisResource::~CTisResource() {
  // The base frees data as a block, so it must be the block's start again.
  Restore();
}

// Clearing m_loaded makes a second call do nothing, so an unload may be followed by the
// destructor.
void CTisResource::Restore() {
  if (m_loaded) m_data = m_loaded;
  m_loaded = nullptr;
}

void CTisResource::OnUnload() { Restore(); }

bool CTisResource::Parse(uint8_t* data) {
  if (!data) return false;
  std::string label = vortan::PictureLabel(*this);
  uint32_t size = m_size, count = m_count;
  uint8_t* tiles = data;
  if (m_owned) {
    vortan::ByteReader r(data, m_size);
    char signature[8] = {};
    r.bytes(signature, 8);
    r.u32le(count);
    r.u32le(size);
    r.skip(8);
    if (!r.ok() || std::memcmp(signature, "TIS V1  ", 8) != 0) {
      vortan::LogError("%s: not a tile set (no \"TIS V1  \" header)\n", label.c_str());
      return false;
    }
    size_t bytes = 0;
    // The subtraction cannot wrap, as r.ok() has shown that all 24 header bytes are there. Two
    // tiles of 5120 bytes need 10240 bytes after the header.
    if (!vortan::CheckedMul(count, size, bytes) || bytes > m_size - kTisHeaderSize) {
      vortan::LogError("%s: %u tiles of %u bytes run past the end of the file\n", label.c_str(), count, size);
      return false;
    }
    tiles = data + kTisHeaderSize;
  }
  // Headerless tiles from a BIF come with size and count from the archive's
  // tile-set entry, which the archive reader checked against the bytes read.
  if (count && size < kTisPageTileSize) {
    vortan::LogError("%s: tiles of %u bytes are too small for any tile\n", label.c_str(), size);
    return false;
  }
  // Members change only after the last check, so a refused file keeps its pointer and size as
  // loaded.
  if (m_owned) {
    m_loaded = data;
    m_data = tiles;
    m_size = size;
    m_count = count;
  }
  return true;
}

const uint8_t* CTisResource::GetTile(int32_t i) const {
  if (!m_parsed || i < 0 || uint32_t(i) >= m_count) return nullptr;
  return m_data + size_t(i) * m_size;
}

bool CTisResource::GetPaletteTile(int32_t i, const uint8_t*& palette, const uint8_t*& pixels) const {
  const uint8_t* t = GetTile(i);
  if (!t || m_size < kTisPaletteTileSize) return false;
  palette = t;
  // The palette takes 256 * 4 = 1024 bytes.
  pixels = t + 1024;
  return true;
}

bool CTisResource::GetPageTile(int32_t i, int32_t& page, int32_t& x, int32_t& y) const {
  const uint8_t* t = GetTile(i);
  if (!t || m_size >= kTisPaletteTileSize) return false;
  vortan::ByteReader r(t, kTisPageTileSize);
  r.i32le(page);
  r.i32le(x);
  r.i32le(y);
  return r.ok();
}

void GetTilesetPvrzPage(CTisResource* tileSet, vortan::TilePageRef& out, int32_t tile) {
  out = {tileSet, tile, nullptr};
  if (!tileSet || !tileSet->GetData()) return;
  int32_t page = -1, x = 0, y = 0;
  if (!tileSet->GetPageTile(tile, page, x, y) || page < 0) return;
  const char* name = tileSet->m_name ? tileSet->m_name : "";
  size_t length = std::strlen(name);
  if (length == 0) return;
  char pageName[32];
  // Set "AR0100" and page 3 give "A010003": the first letter, "0100" from the third character on,
  // then 03.
  std::snprintf(pageName, sizeof pageName, "%c%.6s%02d", name[0], length > 2 ? name + 2 : "", page);
  CPvrzResource* pvrz = dynamic_cast<CPvrzResource*>(dimmFindResource(CResRef(pageName), 1028, false));
  if (!pvrz) return;
  pvrz->m_nearestFilter = true;
  out.page = pvrz;
}
