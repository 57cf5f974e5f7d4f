// The tile-set resource (TIS, type 1003): palette tiles and texture-page tiles, loose or from a BIF, and the lookup of a tile's texture page.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

class CPvrzResource;

constexpr uint32_t kTisHeaderSize = 24;
constexpr uint32_t kTisPaletteTileSize = 1024 + 64 * 64;
constexpr uint32_t kTisPageTileSize = 12;

// A tile set. After Parse the base's data, size and count describe the tiles
// alone (data = the first tile, size = one tile's bytes, count = the number
// of tiles), whether they came from a BIF (headerless) or a loose file (whose
// header is skipped); the block as loaded is restored before it is freed.
class CTisResource : public CResource {
 public:
  ~CTisResource() override;
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  // True for tiles of 5120 bytes or more (palette, then 64 x 64 pixels).
  bool HasPaletteTiles() const { return m_parsed && m_size >= kTisPaletteTileSize; }
  // Tile `i`'s bytes, or null outside the set.
  const uint8_t* GetTile(int32_t i) const;
  // Tile `i` of a palette set: its 256 colours (blue, green, red, reserved)
  // and its 64 x 64 pixel indices. False outside or for texture-page tiles.
  bool GetPaletteTile(int32_t i, const uint8_t*& palette, const uint8_t*& pixels) const;
  // Tile `i` of a texture-page set: the page number (negative = no page) and
  // the tile's position in the page. False outside or for palette tiles.
  bool GetPageTile(int32_t i, int32_t& page, int32_t& x, int32_t& y) const;

  // The block as loaded, while data points past a loose file's header.
  uint8_t* m_loaded = nullptr;

 private:
  void Restore();
};

namespace vortan {
// A tile's texture page, as GetTilesetPvrzPage answers it.
struct TilePageRef {
  CTisResource* tileSet = nullptr;
  int32_t tile = 0;
  CPvrzResource* page = nullptr;
};
}  // namespace vortan

// Fills `out` with {tile set, tile index, page}. The page is the registered
// texture page named by the set's first letter, up to six characters from
// its third on and the two-digit page number, with its filter set to
// nearest; null for palette tiles, tiles without a page or pages that are not
// registered (looked up again on the next call).
void GetTilesetPvrzPage(CTisResource* tileSet, vortan::TilePageRef& out, int32_t tile);
