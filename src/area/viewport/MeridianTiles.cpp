// The viewport's tile layers: loading with the rain and night variants, residency in the tile cache, tile swaps and the tile passes of Render.
#include <algorithm>

#include "area/AreaMaps.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/VisionShade.h"
#include "framework/core/Options.h"
#include "framework/core/Random.h"
#include "framework/resources/ResourceFormats.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/MerGame.h"
#include "render/image/CVidCell.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "ui/MenuEngine.h"
#include "ui/WorldGuiSeam.h"

namespace {
constexpr int32_t kWedType = 1001, kTisType = 1003;
// Flags for the ground pass's DrawTile: the first follows the base overlay's movement type, the
// second marks tiles that have an overlay beneath.
constexpr uint32_t kGroundFlag = 0x4000000, kOverlayBlend = 0x2;

// The overlay that a ground tile's overlay bits name: 0x04 -> 2, 0x08 -> 3,
// 0x10 -> 4, any other -> 1.
int32_t OverlayOfBits(uint8_t bits) {
  bits &= vortan::WedTileMapEntry::kOverlayBits;
  if (bits == 0x04) return 2;
  if (bits == 0x08) return 3;
  if (bits == 0x10) return 4;
  return 1;
}

// An entry without data counts as missing, so the caller falls back to the plain tile set.
bool TisExists(const CResRef& name) {
  CResource* r = dimmFindResource(name, kTisType, false);
  return r != nullptr && r->GetData() != nullptr;
}

// Rounds toward minus infinity where plain division would round toward zero: FloorDiv(-1, 64) is
// -1 and FloorDiv(-65, 64) is -2. `b` must be positive.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

using vortan::WedOverlay;
using vortan::WedTileMapEntry;
using vortan::WedView;

// Returns 0 for a null WED, which changes nothing, and for one without data, which still becomes
// the current WED. Drawing stays off until m_bDrawReady is set elsewhere.
int32_t CMeridian::LoadTileSet(CWedResource* wed, uint16_t areaFlags, uint8_t lighting) {
  if (wed == nullptr) return 0;
  // The old tiles are released while their WED and tile sets still exist, before m_pWed is
  // replaced.
  if (m_pWed != nullptr) UnloadTileSet();
  m_pWed = wed;
  m_areaFlags = areaFlags;
  m_bLoaded = 1;
  if (wed->GetData() == nullptr) return 0;
  m_nShownLighting = lighting;
  const WedView v = View();
  WedOverlay o0;
  if (!v.Overlay(0, o0)) o0 = WedOverlay{};
  m_nWidthTiles = o0.width;
  m_nHeightTiles = o0.height;
  m_nAreaWidth = m_nWidthTiles * kTile;
  m_nAreaHeight = m_nHeightTiles * kTile;
  // All five sets are created even if their overlay is missing; an unloaded one is recognised
  // later by its entry count.
  for (int i = 0; i < 5; ++i) {
    m_tileSets[i] = std::make_unique<CTileSet>();
    m_tileSets[i]->m_pCache = m_pTileCache;
  }
  if (o0.tis.IsValid()) m_tileSets[0]->Load(o0.tis, CResRef());
  for (uint32_t i = 1; i < 5; ++i) {
    WedOverlay o;
    if (!v.Overlay(i, o) || !o.tis.IsValid()) continue;
    if (areaFlags & kFlagWeather) {
      CResRef name = o.tis;
      const CResRef rain = CResRef(o.tis).Append("R");
      // The second name is the rain variant, the overlay's name with an R added. Without such a
      // tile set the dry one serves for both.
      m_tileSets[i]->Load(name, TisExists(rain) ? rain : name);
    } else {
      m_tileSets[i]->Load(o.tis, CResRef());
    }
  }
  return 1;
}

// Returns 0 when there was nothing to unload, though drawing is switched off in either case.
int32_t CMeridian::UnloadTileSet() {
  m_bDrawReady = 0;
  if (!m_bLoaded && m_pWed == nullptr) return 0;
  // Must come before the sets and the WED are dropped, because the release walks both to find its
  // tiles.
  ReleaseResidentTiles();
  for (auto& set : m_tileSets) set.reset();
  m_bLoaded = 0;
  m_pWed = nullptr;
  m_nWidthTiles = m_nHeightTiles = 0;
  return 1;
}

int32_t CMeridian::SetTileCache(CTileCache* cache) {
  if (cache == nullptr) return 0;
  // Resident tiles go back to the cache they came from, so this precedes the pointer change. The
  // next UpdateResidentTiles takes them from the new one.
  if (cache != m_pTileCache) ReleaseResidentTiles();
  m_pTileCache = cache;
  for (auto& set : m_tileSets)
    if (set) set->m_pCache = cache;
  return 1;
}

// Takes or releases the tiles one ground cell needs. Both directions walk the same entries, so
// they balance only while the WED and tile sets stay the same; whoever replaces those must release
// first.
void CMeridian::ForEachCellTile(int32_t column, int32_t row, bool acquire) {
  const WedView v = View();
  WedOverlay o0;
  WedTileMapEntry e;
  if (!m_tileSets[0] || !v.Overlay(0, o0) || !v.TileMapEntryAt(o0, column, row, e)) return;
  auto touch = [acquire](CTileSet& set, int32_t tile) {
    if (acquire)
      set.AcquireTile(tile);
    else
      set.ReleaseTile(tile);
  };
  // Every frame of an entry; a lookup past the data ends the frames there.
  auto frames = [&](CTileSet& set, const WedOverlay& o, const WedTileMapEntry& entry) {
    for (uint32_t f = 0; f < entry.frames; ++f) {
      const int32_t tile = v.LookupTile(o, uint32_t(entry.first) + f);
      if (tile < 0) break;
      touch(set, tile);
    }
  };
  // The same choice as in the ground pass: the alternate tile if the entry uses it, otherwise all
  // its animation frames, so no frame has to be taken while it is showing.
  if (!(e.flags & WedTileMapEntry::kNoGraphic)) {
    if (e.UsesAlternate())
      touch(*m_tileSets[0], e.alternate);
    else
      frames(*m_tileSets[0], o0, e);
  }
  if (e.flags & WedTileMapEntry::kOverlayBits) {
    const int32_t n = OverlayOfBits(e.flags);
    WedOverlay o;
    if (!m_tileSets[n] || !v.Overlay(uint32_t(n), o)) return;
    WedTileMapEntry oe;
    // Every entry of the overlay is taken once for each ground cell that names it, and released as
    // often. The loop ends where TileMapEntry runs out.
    for (int32_t k = 0; v.TileMapEntry(o, k, oe); ++k) frames(*m_tileSets[n], o, oe);
  }
}

// Bounds are inclusive and cut to the map. Cells in both the old and the new rectangle are not
// touched: going from columns 0..9 to 1..10 releases column 0 and takes column 10.
void CMeridian::UpdateResidentTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  CRect next(std::max(c0, 0), std::max(r0, 0), std::min(c1, m_nWidthTiles - 1), std::min(r1, m_nHeightTiles - 1));
  // A view wholly outside the map leaves an inverted rectangle, replaced by the -1 marker that
  // means no resident cells.
  if (next.left > next.right || next.top > next.bottom) next = CRect(-1, -1, -1, -1);
  const CRect old = m_residentTiles;
  auto inside = [](const CRect& r, int32_t c, int32_t row) {
    return r.left != -1 && c >= r.left && c <= r.right && row >= r.top && row <= r.bottom;
  };
  if (old.left != -1)
    for (int32_t r = old.top; r <= old.bottom; ++r)
      for (int32_t c = old.left; c <= old.right; ++c)
        if (!inside(next, c, r)) ForEachCellTile(c, r, false);
  if (next.left != -1)
    for (int32_t r = next.top; r <= next.bottom; ++r)
      for (int32_t c = next.left; c <= next.right; ++c)
        if (!inside(old, c, r)) ForEachCellTile(c, r, true);
  m_residentTiles = next;
}

// A second call does nothing, since the rectangle is then -1; that lets the unload, cache and
// layout paths all call it freely.
void CMeridian::ReleaseResidentTiles() {
  const CRect old = m_residentTiles;
  if (old.left != -1)
    for (int32_t r = old.top; r <= old.bottom; ++r)
      for (int32_t c = old.left; c <= old.right; ++c) ForEachCellTile(c, r, false);
  m_residentTiles = CRect(-1, -1, -1, -1);
}

void CMeridian::InvalidateTileCache() {
  ReleaseResidentTiles();
  ClearTileMarks();
  m_bRectChanged = 1;  // the next frame lays the tiles out and takes them again
}

// Used for ground tiles only. If the old tile could not be released, the new one is not taken
// either.
void CMeridian::SwapTile(int32_t oldTile, int32_t newTile) {
  CTileSet* set = m_tileSets[0].get();
  if (set == nullptr || set->ReleaseTile(oldTile) == -1) return;
  if (set->AcquireTile(newTile) == -1) return;
  // The new tile keeps the tint of the one it replaces.
  set->m_entries[size_t(newTile)].tint = set->m_entries[size_t(oldTile)].tint;
}

void CMeridian::ClearTileMarks() {
  for (auto& set : m_tileSets)
    if (set) set->ClearMarks();
}

// Leaves the ground set out: its tiles are drawn with variant 0 whatever the rain, so a change of
// rain does not concern them.
void CMeridian::ClearOverlayTileMarks() {
  for (int i = 1; i < 5; ++i)
    if (m_tileSets[i]) m_tileSets[i]->ClearMarks();
}

// Switches between the day and night layouts by name: AB1 becomes AB1N for night, and AB1N becomes
// AB1 for day. Returns false, with the current layout still in place, if the other WED is missing
// or has no data.
bool CMeridian::SwapNightWed() {
  const CResRef current = m_pWed != nullptr ? m_pWed->GetResRef() : CResRef();
  CString name = current.ToString();
  if (name.GetLength() == 0) return false;
  CResRef next;
  // The last letter is cut without a test of what it is, so this must run only when the shown
  // layout is the night one.
  if (!(m_nWantedLighting & kNight))
    next = CResRef(name.Left(name.GetLength() - 1));
  else
    next = CResRef(current).Append("N");
  // Looked up before anything is unloaded, so that a failure costs nothing.
  auto* wed = dynamic_cast<CWedResource*>(dimmFindResource(next, kWedType, false));
  if (wed == nullptr || wed->GetData() == nullptr) return false;
  CTileCache* cache = m_pTileCache;
  UnloadTileSet();
  LoadTileSet(wed, m_areaFlags, m_nWantedLighting);
  SetTileCache(cache != nullptr ? cache : &GameTileCache());
  if (m_pArea != nullptr) m_pArea->SetWed(wed);  // the doors follow
  ClearTileMarks();
  // The unload switched drawing off, and without this the next Render would return 0. The dirty
  // flag makes LayOutTiles take the new tiles.
  m_bTilesDirty = m_bDrawReady = 1;
  return true;
}

// Fixes the position the frame is drawn at and the tiles it covers. The later passes use
// m_drawPosition and these columns and rows, so they line up with the tiles even if m_viewPosition
// moves.
void CMeridian::LayOutTiles() {
  if (m_bTilesDirty) {
    m_bTilesDirty = 0;
    ReleaseResidentTiles();
  }
  m_drawPosition = m_viewPosition;
  const int32_t w = RectW(m_viewportRect), h = RectH(m_viewportRect);
  auto axis = [](int32_t v, int32_t size, int32_t& first, int32_t& offset, int32_t& count) {
    first = FloorDiv(v, kTile);
    // The visible part of the first tile. With 64-pixel tiles, v = 100 gives first = 1 and offset
    // = 28; v = -10 gives first = -1 and offset = 10; v = 0 gives a full 64.
    offset = v >= 0 ? kTile - v % kTile : (-v) % kTile;
    // The count includes a spare tile at the far side: v = 0, size 640 and 64-pixel tiles give 576
    // / 64 + 2 = 11, where 10 fill the view.
    count = offset != 0 ? (size - offset) / kTile + 2 : size / kTile + 1;
    if ((size - offset) % kTile != 0) ++count;
  };
  axis(m_drawPosition.x, w, m_nFirstColumn, m_firstTileOffset.x, m_nTilesAcross);
  axis(m_drawPosition.y, h, m_nFirstRow, m_firstTileOffset.y, m_nTilesDown);
  // UpdateResidentTiles wants the last column and row themselves, hence the -1.
  UpdateResidentTiles(m_nFirstColumn, m_nFirstRow, m_nFirstColumn + m_nTilesAcross - 1,
                      m_nFirstRow + m_nTilesDown - 1);
  m_bRectChanged = 0;
}

void CMeridian::DrawDarkSquare(int32_t x, int32_t y) {
  // The vision map's shade quad at darkness 15 in every quarter: fully dark.
  static const uint8_t kDark[4] = {0x0F, 0x0F, 0x0F, 0x0F};
  DrawDisable(kDrawTexture2D);
  vortan::DrawShadeQuad(m_pRenderTarget, x, y, kDark, kTile, kTile, false);
  // The ground loop goes on with textured tiles after this, so the state and colour it set up are
  // put back.
  DrawEnable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawSetColor(m_lastTint | 0xFF000000u);
  ++m_nDarkSquares;
}

// Overlays are drawn first and the ground blended over them, so they show through the ground's
// transparent parts. The caller must have laid out the tiles and set m_lastTint.
void CMeridian::DrawTilePasses(uint32_t time, uint32_t modeFlag, int32_t variant) {
  const WedView v = View();
  WedOverlay o0;
  if (!v.Overlay(0, o0) || !m_tileSets[0]) return;
  const CRect& r = m_viewportRect;
  auto cellX = [&](int32_t c) {
    // The first tile is moved left by its hidden part: with 64-pixel tiles and an offset of 28, it
    // starts 36 pixels before the viewport.
    const int32_t shift = m_firstTileOffset.x == 0 ? 0 : kTile - m_firstTileOffset.x;
    return r.left + (c - m_nFirstColumn) * kTile - shift;
  };
  auto cellY = [&](int32_t row) {
    const int32_t shift = m_firstTileOffset.y == 0 ? 0 : kTile - m_firstTileOffset.y;
    return r.top + (row - m_nFirstRow) * kTile - shift;
  };
  // The end bounds are exclusive; tiles beyond the map are left out.
  const int32_t c0 = std::max(m_nFirstColumn, 0), c1 = std::min(m_nFirstColumn + m_nTilesAcross, m_nWidthTiles);
  const int32_t r0 = std::max(m_nFirstRow, 0), r1 = std::min(m_nFirstRow + m_nTilesDown, m_nHeightTiles);
  DrawSetColor(m_lastTint | 0xFF000000u);
  DrawEnable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // From 4 down to 1, so where overlays meet the lower number ends on top.
  for (int32_t n = 4; n >= 1; --n) {
    WedOverlay o;
    WedTileMapEntry first;
    CTileSet* set = m_tileSets[n].get();
    if (set == nullptr || set->EntryCount() == 0 || !v.Overlay(uint32_t(n), o) || o.width == 0 || o.height == 0 ||
        (o.movementType & 1) || !v.TileMapEntry(o, 0, first))
      continue;
    // All cells of an overlay show the same frame, taken from its first entry and advanced every
    // second tick: time 10 with 4 frames gives 5 % 4 = 1.
    const int32_t tile = v.LookupTile(o, uint32_t(first.first) + (time >> 1) % first.frames);
    // The reverse of OverlayOfBits: overlays 1 to 4 give 0x02, 0x04, 0x08 and 0x10.
    const uint8_t bit = uint8_t(0x02 << (n - 1));
    for (int32_t row = r0; row < r1; ++row)
      for (int32_t c = c0; c < c1; ++c) {
        WedTileMapEntry e;
        if (!v.TileMapEntryAt(o0, c, row, e) || !(e.flags & bit)) continue;
        if (set->DrawTile(tile, -1, r, cellX(c), cellY(row), 0, 0, variant)) ++m_nTilesDrawn;
      }
  }
  DrawMarkSortStart();
  CTileSet& ground = *m_tileSets[0];
  const uint32_t groundFlag = (o0.movementType & 2) ? kGroundFlag : 0;
  for (int32_t row = r0; row < r1; ++row)
    for (int32_t c = c0; c < c1; ++c) {
      WedTileMapEntry e;
      if (!v.TileMapEntryAt(o0, c, row, e)) continue;
      const bool overlays = (e.flags & WedTileMapEntry::kOverlayBits) != 0;
      if (e.flags & WedTileMapEntry::kNoGraphic) {
        // A cell with neither ground graphic nor overlay is covered in black; with an overlay it
        // is skipped, leaving the overlay visible.
        if (!overlays) DrawDarkSquare(cellX(c), cellY(row));
        continue;
      }
      // Each ground entry has its own speed: time 37, speed 5 and 4 frames give 7 % 4 = 3. Speed 0
      // is treated as 1 to avoid dividing by zero.
      const int32_t tile = e.UsesAlternate()
                               ? int32_t(e.alternate)
                               : v.LookupTile(o0, uint32_t(e.first) + (time / std::max<uint32_t>(1, e.speed)) % e.frames);
      // On overlay cells the alternate goes along as a second tile; 0xFFFF means there is none.
      const int32_t second = overlays && e.alternate != 0xFFFF ? int32_t(e.alternate) : -1;
      const uint32_t flags = (overlays ? kOverlayBlend : 0) | groundFlag | modeFlag;
      // A tile outside the set draws as no graphic.
      if (ground.DrawTile(tile, second, r, cellX(c), cellY(row), 0, flags, 0)) ++m_nTilesDrawn;
    }
  DrawSortSinceMark();
}

// Returns 0 if nothing was drawn, 1 for a normal frame and 2 while the message screen is up. A
// frozen world draws with time 0, which holds animated tiles on their first frame.
int32_t CMeridian::Render(CVideo* target) {
  CMerGame* game = vortan::GetGame();
  const bool frozen = game != nullptr && game->m_bWorldFrozen;
  const uint32_t time = frozen ? 0 : m_nGameTime;
  m_pRenderTarget = target;
  m_nTilesDrawn = m_nDarkSquares = 0;
  if (target == nullptr || !m_bDrawReady) return 0;
  DrawPushState();
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  uint32_t modeFlag = 0;
  const bool pausedGrey = world != nullptr && world->m_bPaused && !world->m_bPauseException &&
                          GetOptionInt("Graphics", "Greyscale On Pause", 0) != 0;
  // Greyscale wins over sepia when both are requested.
  if ((game != nullptr && game->m_bGreyscaleRequest) || pausedGrey) {
    DrawSetProgram(1);
    modeFlag = kGreyscale;
  } else if (game != nullptr && game->m_bSepiaRequest) {
    DrawSetProgram(2);
    modeFlag = kSepia;
  }
  // The shake moves the view for this frame only.
  const bool timeRuns = game == nullptr || game->m_worldTimer.m_active != 0;
  // While time stands still the shake is neither applied nor worn down, and goes on afterwards.
  const bool shaking = m_bShakeActive && timeRuns && !frozen;
  const CPoint saved = m_viewPosition;
  if (shaking) {
    // Amplitudes are in 1/1024 pixel: 5120 moves the view by 5.
    SetViewPosition(m_viewPosition.x + (m_shakeAmplitude.x >> 10), m_viewPosition.y + (m_shakeAmplitude.y >> 10),
                    true);
    auto step = [&](int32_t& a, int32_t decay) {
      if (a > 0 && (m_nGameTime & 7) < 4) {
        // The size shrinks only from a positive value and in the first four of every eight ticks;
        // otherwise just the sign flips. With decay 100, 5120 becomes -5020, turned to 5020 half
        // of the time. A value below the decay ends at 0.
        a = a >= decay ? decay - a : 0;
        if ((vortan::Rand15() & 0x7FFF) < 0x4000) a = -a;
      } else {
        a = -a;
      }
    };
    step(m_shakeAmplitude.x, m_shakeDecay.x);
    step(m_shakeAmplitude.y, m_shakeDecay.y);
  }
  if ((m_areaFlags & kFlagNightTiles) && m_nWantedLighting != m_nShownLighting) {
    SwapNightWed();
    // Set even if the swap failed, so a missing layout is not searched for again every frame. It
    // comes before ComputeTint, which depends on it.
    m_nShownLighting = m_nWantedLighting;
  }
  // Night tiles are drawn with white instead of the night tint, so the area is not darkened twice.
  m_lastTint = ComputeTint((m_nShownLighting & kNight) && (m_areaFlags & kFlagNightTiles));
  if ((m_areaFlags & kFlagWeather) && m_nRainShown != m_nRainLevel) {
    // Only starting or stopping matters, because every level above 0 uses the same variant; a
    // change from 1 to 3 keeps the marks.
    const bool toggled = m_nRainShown == 0 || m_nRainLevel == 0;
    m_nRainShown = m_nRainLevel;
    if (toggled) ClearOverlayTileMarks();
  }
  const int32_t variant = m_nRainShown != 0 ? 4 : 0;
  // Skipped for an unmoved view, which keeps the tiles already resident.
  if (!(m_viewPosition == m_drawPosition) || m_bTilesDirty || m_bRectChanged) LayOutTiles();
  DrawTilePasses(time, modeFlag, variant);
  if (shaking) {
    int32_t x = saved.x, y = saved.y;
    ClampViewPosition(x, y, m_viewportRect);
    // Only the view position goes back; m_drawPosition keeps the shaken one, so later passes match
    // the tiles and the next frame lays out anew.
    m_viewPosition = CPoint(x, y);
    m_bPositionChanged = 1;
    // The smooth position counts 1/10000 pixel and must follow, or scrolling would resume from the
    // shaken place. The product is formed in 64 bits to avoid overflow.
    m_smoothX = int64_t(x) * 10000;
    m_smoothY = int64_t(y) * 10000;
    if (m_shakeAmplitude.x == 0 && m_shakeAmplitude.y == 0) m_bShakeActive = 0;
  }
  DrawPopState();
  if (MessageScreenShown()) return RenderMessageScreen(target) == 2 ? 2 : 1;
  return 1;
}

void CMeridian::RenderEdgeFade() {
  if (!m_bDrawReady || m_nWidthTiles <= 0 || m_nHeightTiles <= 0) return;
  const bool black = GetOptionInt("Graphics", "Show Black Space", 1) != 0;
  // With black space off, the bottom edge is still faded while the action bar is visible.
  const bool bottom = black || (IsMenuOnStack("WORLD_ACTIONBAR") && !vortan::IsWorldGuiHidden());
  const CRect& r = m_viewportRect;
  const int32_t ox = r.left - m_drawPosition.x, oy = r.top - m_drawPosition.y;
  const int32_t w = m_nAreaWidth, h = m_nAreaHeight;
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // A strip from (x0, y0)-(x1, y1) along the edge, faded toward `inward`.
  auto strip = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ix, int32_t iy) {
    const uint32_t opaque = 0xFF000000u, clear = 0x00000000u;
    // Two triangles make the strip; the alpha runs from opaque at the map's edge to clear 16
    // pixels inside.
    DrawBegin(kDrawTriangles);
    DrawSetColor(opaque), DrawVertex(ox + x0, oy + y0);
    DrawSetColor(opaque), DrawVertex(ox + x1, oy + y1);
    DrawSetColor(clear), DrawVertex(ox + x1 + ix, oy + y1 + iy);
    DrawSetColor(opaque), DrawVertex(ox + x0, oy + y0);
    DrawSetColor(clear), DrawVertex(ox + x1 + ix, oy + y1 + iy);
    DrawSetColor(clear), DrawVertex(ox + x0 + ix, oy + y0 + iy);
    DrawEnd();
  };
  const int32_t c0 = std::max(m_nFirstColumn, 0), c1 = std::min(m_nFirstColumn + m_nTilesAcross, m_nWidthTiles);
  const int32_t r0 = std::max(m_nFirstRow, 0), r1 = std::min(m_nFirstRow + m_nTilesDown, m_nHeightTiles);
  for (int32_t c = c0; c < c1; ++c) {
    // An edge is faded only if its own row or column of tiles is among those laid out.
    if (black && r0 == 0) strip(c * kTile, 0, (c + 1) * kTile, 0, 0, 16);
    if (bottom && r1 == m_nHeightTiles) strip(c * kTile, h, (c + 1) * kTile, h, 0, -16);
  }
  for (int32_t row = r0; row < r1 && black; ++row) {
    if (c0 == 0) strip(0, row * kTile, 0, (row + 1) * kTile, 16, 0);
    if (c1 == m_nWidthTiles) strip(w, row * kTile, w, (row + 1) * kTile, -16, 0);
  }
  // No draw state was pushed here, so colour and texturing are put back by hand.
  DrawSetColor(0xFFFFFFFFu);
  DrawEnable(kDrawTexture2D);
}

// Gives one point for each unbroken run of travel cells along the four borders, if it lies in the
// view. Points are returned in world coordinates, even when there is no cursor image to draw.
std::vector<CPoint> CMeridian::RenderEdgeMarkers(const CAreaSearchMap& map) {
  // Maps each terrain value to itself, so GetCellCost hands back the raw value that isTravel
  // compares.
  static const uint8_t kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  constexpr int32_t kCellW = CAreaSearchMap::kCellWidth, kCellH = CAreaSearchMap::kCellHeight;
  std::vector<CPoint> drawn;
  if (!m_bDrawReady) return drawn;
  const CRect view(m_drawPosition.x, m_drawPosition.y, m_drawPosition.x + RectW(m_viewportRect),
                   m_drawPosition.y + RectH(m_viewportRect));
  auto isTravel = [&](int32_t cx, int32_t cy) {
    uint16_t value = 0;
    return map.GetCellCost(cx, cy, kIdentity, value, false) == 14;
  };
  auto place = [&](const CPoint& world) {
    if (world.x < view.left || world.x > view.right || world.y < view.top || world.y > view.bottom) return;
    drawn.push_back(world);
    if (m_pEdgeCursor != nullptr && m_pEdgeCursor->SequenceSet(34) && m_pEdgeCursor->FrameSet(0)) {
      const CRect m = MapWorldRect(CRect(world.x, world.y, world.x, world.y));
      m_pEdgeCursor->RenderFrameFlagged(m.left, m.top, m_viewportRect, 0, 0);
    }
  };
  // Runs along one border: `count` cells, the cell of step i, and where the
  // middle of a run from a to b (cells) is drawn.
  auto runs = [&](int32_t count, auto cellAt, auto pointOf) {
    int32_t start = -1;
    // One step past the last cell closes a run that reaches the corner: with 10 cells and travel
    // on 7 to 9, step 10 places the point for 7..9. The bound is tested first, so cellAt is not
    // asked for cell 10.
    for (int32_t i = 0; i <= count; ++i) {
      const bool travel = i < count && cellAt(i);
      if (travel && start < 0) start = i;
      if (!travel && start >= 0) {
        place(pointOf(start, i - 1));
        start = -1;
      }
    }
  };
  const int32_t w = map.m_nWidth, h = map.m_nHeight;
  if (w <= 0 || h <= 0) return drawn;
  runs(w, [&](int32_t i) { return isTravel(i, 0); },
       [&](int32_t a, int32_t b) { return CPoint((a * kCellW + (b + 1) * kCellW) / 2, 0); });
  runs(w, [&](int32_t i) { return isTravel(i, h - 1); },
       [&](int32_t a, int32_t b) { return CPoint((a * kCellW + (b + 1) * kCellW) / 2, m_nAreaHeight - 40); });
  runs(h, [&](int32_t i) { return isTravel(0, i); },
       [&](int32_t a, int32_t b) { return CPoint(20, (a * kCellH + (b + 1) * kCellH) / 2); });
  runs(h, [&](int32_t i) { return isTravel(w - 1, i); },
       [&](int32_t a, int32_t b) { return CPoint(m_nAreaWidth - 40, (a * kCellH + (b + 1) * kCellH) / 2); });
  return drawn;
}

// Lays the fog over the tiles of the current layout, so it belongs after Render. Returns the sum
// of what the shade quads report.
int32_t CMeridian::RenderVisibilityShading(const CAreaVisionMap& map) {
  if (!m_bDrawReady || m_nWidthTiles <= 0 || m_nHeightTiles <= 0) return 0;
  const WedView v = View();
  WedOverlay o0;
  if (!v.Overlay(0, o0)) return 0;
  // The grid of the map itself: the tile layout shown may be larger than
  // the area whose vision map it is.
  const vortan::VisionGrid grid = vortan::VisionGrid::Of(map, (map.m_nHeight - 1) * CAreaVisionMap::kCellSize);
  const CRect& r = m_viewportRect;
  const int32_t ox = r.left - m_drawPosition.x, oy = r.top - m_drawPosition.y;
  const int32_t c0 = std::max(m_nFirstColumn, 0), c1 = std::min(m_nFirstColumn + m_nTilesAcross, m_nWidthTiles);
  const int32_t r0 = std::max(m_nFirstRow, 0), r1 = std::min(m_nFirstRow + m_nTilesDown, m_nHeightTiles);
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // A quad over the rectangle's edge is cut there, so the shade never
  // reaches the screen beside the view (bars, menus).
  if (m_pRenderTarget != nullptr) {
    m_pRenderTarget->SetScissorRect(r);
    EnableScissor();
  }
  int32_t drawn = 0;
  for (int32_t row = r0; row < r1; ++row)
    for (int32_t c = c0; c < c1; ++c) {
      WedTileMapEntry e;
      if (!v.TileMapEntryAt(o0, c, row, e)) continue;
      const int32_t x = ox + c * kTile, y = oy + row * kTile;
      // Drops quads wholly outside the viewport, such as the layout's spare column.
      if (x > r.right || y > r.bottom || x + kTile < r.left || y + kTile < r.top) continue;
      uint8_t fog[4] = {0, 0, 0, 0};
      // The block is found by the tile's place, not by its number in the
      // tile layout: a layout wider than the area's vision map (a stand-in
      // layout, or one that does not match its area) would otherwise read
      // the fog of cells elsewhere. Where the two match, both are one cell.
      vortan::FogBlock(grid, c, row, fog);
      drawn += vortan::DrawShadeQuad(m_pRenderTarget, x, y, fog, kTile, kTile, true);
    }
  // Switched off under the same condition that switched it on, so that later drawing is not cut to
  // the viewport.
  if (m_pRenderTarget != nullptr) DisableScissor();
  DrawPopState();
  return drawn;
}
