// The shared tile cache (textures of the visible palette tiles) and the tile set of one WED overlay.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "framework/resources/TisResource.h"
#include "game/GameTileCacheSeam.h"
#include "render/image/CVidTile.h"

class CTileSet;

// Textures of palette tiles, shared by every area. Each entry belongs to
// one tile of one tile set at a time and counts its references; its
// texture is made on first use and deleted when the entry is freed.
class CTileCache : public IGameTileCache {
 public:
  static constexpr int32_t kDefaultCapacity = 128;
  CTileCache() = default;
  ~CTileCache() override { Destroy(); }
  CTileCache(const CTileCache&) = delete;
  CTileCache& operator=(const CTileCache&) = delete;
  struct Entry {
    int32_t tile = -1;  // -1: free
    int32_t refs = 0;
    int32_t texture = 0;  // 0: none yet
    CTileSet* owner = nullptr;
  };
  // All entries free; 0 when the capacity is below 1.
  bool Init(int32_t capacity = kDefaultCapacity);
  int32_t AllocSlot(CTileSet* set, int32_t tile);
  void FreeSlot(int32_t slot);
  int32_t GetTexture(int32_t slot);
  void FreeAll();
  void Destroy();
  int32_t Capacity() const { return int32_t(m_entries.size()); }
  int32_t UsedSlots() const;

  std::vector<Entry> m_entries;
  uint32_t m_nTexturesMade = 0;  // textures created since Init (uploads are counted by the tile sets)
};

// The game object's cache, made with the default capacity on first use;
// without a game object, the standalone one.
CTileCache& GameTileCache();
// A process-wide cache for viewports that belong to no game area (the
// automation mode's shown area, tools).
CTileCache& StandaloneTileCache();

// The tiles of one WED overlay: the overlay's TIS (and its rain variant),
// one entry per tile with its cache slot, and the drawing of a tile.
class CTileSet {
 public:
  struct RainEntry {
    vortan::TilePageRef ref;
  };
  struct TileEntry {
    vortan::TilePageRef ref;
    int32_t slot = -1;
    uint32_t tint = 0;
    RainEntry* rain = nullptr;
    uint8_t flags = 0;  // bit 0: the cached texture is up to date
  };

  CTileSet() = default;
  ~CTileSet() { Clear(); }
  CTileSet(const CTileSet&) = delete;
  CTileSet& operator=(const CTileSet&) = delete;

  // Primary and rain TIS by name (an empty rain name: none). False when the
  // primary TIS is not there (the set stays empty).
  bool Load(const CResRef& primary, const CResRef& rain);
  void Clear();
  // Cache references: the count, 0 when the cache is full (the tile draws
  // uncached), -1 for a tile that does not exist.
  int32_t AcquireTile(int32_t tile);
  int32_t ReleaseTile(int32_t tile);
  // Draws tile (with `second` laid over it, -1 none) at (x, y) when its
  // square touches `clip`. Variant 2 and 4 take the rain tiles. False for an
  // invalid tile number.
  bool DrawTile(int32_t tile, int32_t second, const CRect& clip, int32_t x, int32_t y, uint32_t tint,
                uint32_t flags, int32_t variant);
  void ClearMarks();
  bool IsValidTile(int32_t tile) const { return tile >= 0 && tile < int32_t(m_entries.size()); }
  int32_t EntryCount() const { return int32_t(m_entries.size()); }
  bool HasPaletteTiles() const { return m_nTileSize >= kTisPaletteTileSize; }

  CTisResource* m_pPrimary = nullptr;
  CTisResource* m_pRain = nullptr;
  CVidTile m_tile;
  CTileCache* m_pCache = nullptr;
  std::vector<TileEntry> m_entries;
  uint32_t m_nTileSize = 0;
  // Counters for tests and the benchmark: textures rebuilt, tiles drawn
  // without a cache slot.
  uint32_t m_nUploads = 0;
  uint32_t m_nUncachedDraws = 0;
};
