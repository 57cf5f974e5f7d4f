// The tile cache and the overlay tile sets: loading, references and drawing of palette and texture-page tiles.
#include "area/viewport/TileSet.h"

#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/image/ImageEnv.h"

namespace {
constexpr int32_t kTisType = 1003;
constexpr uint32_t kNearestFlag = 0x8000000, kEngineModeFlag = 0x4000000, kBlendFlag = 0x2;

// Null stands for three cases alike: an invalid name, a resource that is missing or of another
// class, and one without data. Load fails on null for the primary name and goes on without rain
// tiles for the rain name.
CTisResource* FindTis(const CResRef& name) {
  if (!name.IsValid()) return nullptr;
  auto* tis = dynamic_cast<CTisResource*>(dimmFindResource(name, kTisType, false));
  if (tis == nullptr || tis->GetData() == nullptr) return nullptr;
  return tis;
}
}  // namespace

// --- Cache.

bool CTileCache::Init(int32_t capacity) {
  // The old entries go first, so a second Init deletes their textures and detaches their tiles. A
  // capacity below 1 therefore leaves an empty cache, in which AllocSlot finds nothing.
  Destroy();
  if (capacity < 1) return false;
  m_entries.assign(size_t(capacity), Entry{});
  m_nTexturesMade = 0;
  return true;
}

// Takes the first free entry and hands it over with one reference already counted. Nothing is
// evicted to make room: a full cache gives -1 until some slot is freed.
int32_t CTileCache::AllocSlot(CTileSet* set, int32_t tile) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (e.tile != -1) continue;
    e.tile = tile;
    e.refs = 1;
    e.owner = set;
    return int32_t(i);
  }
  return -1;
}

void CTileCache::FreeSlot(int32_t slot) {
  if (slot < 0 || slot >= Capacity()) return;
  Entry& e = m_entries[size_t(slot)];
  // The owner's tile must forget the slot before the entry is reset, or it would go on using a
  // slot that another tile may take next. The reference count is not looked at here, so the slot
  // goes however many references remain.
  if (e.owner != nullptr && e.owner->IsValidTile(e.tile)) e.owner->m_entries[size_t(e.tile)].slot = -1;
  if (e.texture != 0) vortan::drawapi::DeleteTexture(e.texture);
  e = Entry{};
}

int32_t CTileCache::GetTexture(int32_t slot) {
  if (slot < 0 || slot >= Capacity()) return 0;
  Entry& e = m_entries[size_t(slot)];
  if (e.texture == 0) {
    e.texture = DrawCreateTexture(kDrawLinear, false, 0, false);
    ++m_nTexturesMade;
  }
  return e.texture;
}

void CTileCache::FreeAll() {
  // GetTexture does not ask whether a slot is taken, so an entry with tile -1 can still hold a
  // texture; the second test catches that one.
  for (int32_t i = 0; i < Capacity(); ++i)
    if (m_entries[size_t(i)].tile != -1 || m_entries[size_t(i)].texture != 0) FreeSlot(i);
}

void CTileCache::Destroy() {
  FreeAll();
  m_entries.clear();
}

int32_t CTileCache::UsedSlots() const {
  int32_t n = 0;
  for (const Entry& e : m_entries) n += e.tile != -1;
  return n;
}

CTileCache& StandaloneTileCache() {
  // The object is held by pointer and not deleted, so it is still there for tile sets destroyed
  // while the process exits.
  static CTileCache* cache = [] {
    auto* c = new CTileCache;
    c->Init();
    return c;
  }();
  return *cache;
}

CTileCache& GameTileCache() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return StandaloneTileCache();
  if (!game->m_pTileCache) {
    auto cache = std::make_unique<CTileCache>();
    cache->Init();
    game->m_pTileCache = std::move(cache);
  }
  // The game holds the cache through its interface; if another implementation sits there, the
  // standalone cache serves instead.
  auto* own = dynamic_cast<CTileCache*>(game->m_pTileCache.get());
  return own != nullptr ? *own : StandaloneTileCache();
}

// --- Tile set.

bool CTileSet::Load(const CResRef& primary, const CResRef& rain) {
  Clear();
  m_pPrimary = FindTis(primary);
  if (m_pPrimary == nullptr) return false;
  m_pRain = FindTis(rain);
  m_nTileSize = m_pPrimary->m_size;
  m_entries.resize(m_pPrimary->m_count);
  for (uint32_t i = 0; i < m_pPrimary->m_count; ++i) {
    TileEntry& e = m_entries[i];
    GetTilesetPvrzPage(m_pPrimary, e.ref, int32_t(i));
    // Set after the page lookup, so these two fields hold the set and number given here whatever
    // the lookup left in them.
    e.ref.tileSet = m_pPrimary;
    e.ref.tile = int32_t(i);
    if (m_pRain != nullptr) {
      // The entry owns this object through a plain pointer, and Clear deletes it. The rain tile
      // has the same number as its primary tile.
      e.rain = new RainEntry;
      GetTilesetPvrzPage(m_pRain, e.rain->ref, int32_t(i));
      e.rain->ref.tileSet = m_pRain;
      e.rain->ref.tile = int32_t(i);
    }
  }
  return true;
}

void CTileSet::Clear() {
  for (TileEntry& e : m_entries) {
    // FreeSlot writes back into m_entries through the owner pointer, so the slots must be returned
    // before the vector is emptied. m_pCache itself is kept for the next Load.
    if (e.slot != -1 && m_pCache != nullptr) m_pCache->FreeSlot(e.slot);
    delete e.rain;
  }
  m_entries.clear();
  m_pPrimary = m_pRain = nullptr;
  m_nTileSize = 0;
}

int32_t CTileSet::AcquireTile(int32_t tile) {
  if (!IsValidTile(tile)) return -1;
  TileEntry& e = m_entries[size_t(tile)];
  // Texture-page tiles take slots too (they draw from their page, so the
  // slot never makes a texture): the cache counts every resident tile.
  if (m_pCache == nullptr) return 0;
  // The first reference takes a slot, later ones only count. Two calls for one tile return 1 and
  // 2; two ReleaseTile calls then return 1 and 0, and the last frees the slot.
  if (e.slot == -1) {
    e.slot = m_pCache->AllocSlot(this, tile);
    if (e.slot == -1) return 0;
    // A new slot has no picture of this tile yet, so a mark left from an earlier slot must not
    // survive.
    e.flags &= ~1u;
    return 1;
  }
  return ++m_pCache->m_entries[size_t(e.slot)].refs;
}

int32_t CTileSet::ReleaseTile(int32_t tile) {
  if (!IsValidTile(tile)) return -1;
  TileEntry& e = m_entries[size_t(tile)];
  if (m_pCache == nullptr || e.slot == -1) return 0;
  int32_t& refs = m_pCache->m_entries[size_t(e.slot)].refs;
  if (--refs > 0) return refs;
  m_pCache->FreeSlot(e.slot);  // detaches the entry
  return 0;
}

// Slots, references and textures stay; the next DrawTile of each cached palette tile renders its
// texture again.
void CTileSet::ClearMarks() {
  for (TileEntry& e : m_entries) e.flags &= ~1u;
}

bool CTileSet::DrawTile(int32_t tile, int32_t second, const CRect& clip, int32_t x, int32_t y, uint32_t tint,
                        uint32_t flags, int32_t variant) {
  if (!IsValidTile(tile)) return false;
  if (vortan::GetImageOptions().nearestNeighbour != 0) flags |= kNearestFlag;
  // The tests are strict, so a tile that only meets the edge is still drawn: with clip.left 0, x =
  // -64 goes on and x = -65 is skipped. A skipped tile still counts as success.
  if (x + 64 < clip.left || x > clip.right || y + 64 < clip.top || y > clip.bottom) return true;
  TileEntry& e = m_entries[size_t(tile)];
  // The cached texture is valid for one tint only. The second tile, variant and flags are not
  // compared, so a change in those shows on a cached tile only once its mark is cleared.
  if (e.tint != tint) e.flags &= ~1u;
  const bool rain = (variant == 2 || variant == 4) && e.rain != nullptr;
  const vortan::TilePageRef* ref = rain ? &e.rain->ref : &e.ref;
  const vortan::TilePageRef* secondRef = IsValidTile(second) ? &m_entries[size_t(second)].ref : nullptr;
  const CRect square(x, y, x + 64, y + 64), source(0, 0, 64, 64);
  if (!HasPaletteTiles()) {
    if (!(flags & kEngineModeFlag)) flags &= ~kBlendFlag;
    m_tile.SetTile(ref);
    m_tile.RenderFlagged(-1, x, y);
    if (secondRef != nullptr) {
      // The alpha is changed for the second tile alone and put back, so later drawing is not
      // affected.
      uint32_t old = DrawSetAlpha(0x80000000u);
      m_tile.SetTile(secondRef);
      m_tile.RenderFlagged(-1, x, y);
      DrawSetAlpha(old);
    }
    return true;
  }
  m_tile.SetTile(ref);
  int32_t texture = -1;
  if (e.slot != -1 && m_pCache != nullptr) texture = m_pCache->GetTexture(e.slot);
  // From here on -1 alone means no texture, whether the tile has no slot or none could be made.
  if (texture == 0) texture = -1;
  if (texture > 0 && (e.flags & 1)) {
    DrawBindTexture(texture);
  } else {
    const bool ok = secondRef ? m_tile.RenderOverlaid(texture, secondRef, flags, 0) : m_tile.Render(texture, flags, 255);
    // A failed render leaves the mark unset, so the next draw tries again; the quad is skipped for
    // now.
    if (!ok) return true;
    if (texture > 0) {
      ++m_nUploads;
      e.flags |= 1;
      e.tint = tint;
    } else {
      ++m_nUncachedDraws;
    }
  }
  DrawTexturedQuad(square, source);
  return true;
}
