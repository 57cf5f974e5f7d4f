// CMeridian: the viewport of one area (view, scrolling, zoom, shake, tiles, blits, wall occlusion, lighting, markers, message screen).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "area/ViewportSeam.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/WedView.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "render/image/CVidBitmap.h"

class CAreaSearchMap;
class CAreaVisionMap;
class CGameArea;
class IAnimationViewport;
namespace vortan {
class CMeridianAnimationViewport;
}
class CWedResource;
class CVidCell;
class CVideo;

inline int32_t RectW(const CRect& r) { return r.right - r.left; }
inline int32_t RectH(const CRect& r) { return r.bottom - r.top; }

// 0x00BBGGRR per channel: b + ((a − b) × (t AND 0xFF)) >> 8.
uint32_t LerpColour(uint32_t a, uint32_t b, uint32_t t);

// A targeting marker that an aiming projectile registers (world units).
struct CTargetMarker {
  int32_t kind = 0;  // 0 circle, 1 cone, 2 rectangle, 3 line
  int32_t x = 0, y = 0, a = 0, b = 0;
  uint32_t colour = 0;
};

// The viewport of one area. It decides which part of the area's pixel world
// is shown, where and at which zoom; moves the view (keys, edges, timed
// scroll, shake); converts points both ways; owns the area's tile layers
// and draws them; offers every renderer its blits; keeps the day/night tint,
// the targeting markers and the message screen. Screen coordinates are the
// virtual screen (width × 768); world coordinates are the area's pixels.
class CMeridian : public CDebugOutlineAdders<CMeridian> {
 public:
  static constexpr int32_t kTile = 64;
  static constexpr int32_t kNoDirection = 0, kBlocked = 9;
  static constexpr uint8_t kDay = 0x01, kNight = 0x02;
  static constexpr uint16_t kFlagDayNight = 0x02, kFlagWeather = 0x04, kFlagNightTiles = 0x40;
  static constexpr uint32_t kGreyscale = 0x80000, kSepia = 0x2000000;

  CMeridian();
  ~CMeridian();
  CMeridian(const CMeridian&) = delete;
  CMeridian& operator=(const CMeridian&) = delete;

  // --- Process-wide state.
  // The zoom limits 0.5/s and 3.0/s with s = max(w / 1024, h / 768) of the
  // virtual screen; the constructor and the window's resize set them.
  static void ComputeZoomLimits(int32_t screenWidth, int32_t screenHeight);
  static float MinZoom();
  static float MaxZoom();
  // Puts limits back as they were (tests that resize leave them so).
  static void SetZoomLimits(float minZoom, float maxZoom);
  // The virtual screen and the real window height (scroll speed scaling).
  static void SetScreenSize(int32_t width, int32_t height, int32_t windowHeight);
  static CPoint ScreenSize();
  // The message screen's shown flag and end tick (-1 until closed).
  static uint8_t& MessageScreenShown();
  static uint32_t& MessageScreenEnd();

  // --- Set-up and geometry.
  int32_t InitViewport(const CRect& rect);
  int32_t SetViewportRect(const CRect& rect);
  void GetViewPosition(int32_t& x, int32_t& y) const {
    x = m_viewPosition.x;
    y = m_viewPosition.y;
  }
  int32_t SetViewPosition(int32_t x, int32_t y, bool keepSmooth);
  void ClampViewPosition(int32_t& x, int32_t& y, const CRect& viewport);
  void KeepViewCentre();
  CPoint WorldToScreen(int32_t x, int32_t y) const;
  // Whether creatures take the ambient light: not in an area of night tiles
  // (type bit 0x40) while its night tiles are shown.
  bool IsAmbientTintApplied() const {
    return !((m_areaFlags & kFlagNightTiles) && (m_nShownLighting & kNight));
  }
  CPoint ScreenToWorld(const CPoint& p) const;
  CPoint ApplyZoomToPoint(const CPoint& p) const;
  CPoint ScreenToWorldScaled(const CPoint& p) const;
  // Area sizes are held in 32 bits; the screens and the menus read 16-bit values.
  int16_t GetAreaWidth16() const { return int16_t(m_nAreaWidth); }
  int16_t GetAreaHeight16() const { return int16_t(m_nAreaHeight); }

  // --- Zoom.
  void SetZoom(float zoom);
  void ChangeZoomBy(float step);
  void EaseZoom();
  void EnableZoom(bool on);
  void ZoomToFitSize(int32_t width, int32_t height);
  void StoreDefaultZoom() { m_fDefaultZoom = m_fZoom; }
  void ResetZoom() { SetZoom(m_fDefaultZoom); }

  // --- Scrolling, shake, the frame step.
  void ScrollByDirection(uint8_t direction);
  void StartAutoScroll(const CPoint& target);
  void AutoScrollStep(int32_t tx, int32_t ty, int16_t speed);
  void ScrollToTarget(int32_t tx, int32_t ty, int16_t speed) { AutoScrollStep(tx, ty, speed); }
  void StartScreenShake(int32_t active, uint16_t duration, const CPoint& amplitude);
  void StartShake(int32_t active, uint16_t duration, const CPoint& amplitude) {
    StartScreenShake(active, duration, amplitude);
  }
  // The area's move of the view before it draws: the timed scroll, or the
  // keyboard (else edge) direction.
  void MoveView(int32_t keyboardDirection, int32_t edgeDirection);
  void Update();

  // --- Tiles.
  int32_t LoadTileSet(CWedResource* wed, uint16_t areaFlags, uint8_t lighting);
  int32_t UnloadTileSet();
  int32_t SetTileCache(CTileCache* cache);
  void UpdateResidentTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
  void ReleaseResidentTiles();
  // Releases the resident tiles and clears the marks: the next frame
  // fetches every texture again.
  void InvalidateTileCache();
  void SwapTile(int32_t oldTile, int32_t newTile);
  void ClearTileMarks();
  void ClearOverlayTileMarks();
  // Draws the tile layers; 1, or 2 while the message screen shows, 0 when
  // nothing can be drawn.
  int32_t Render(CVideo* target);
  int32_t DrawTiles(CVideo* target) { return Render(target); }
  void RenderEdgeFade();
  void DrawExploredMask() { RenderEdgeFade(); }
  void PaintFade() { (void)MapWorldRect(CRect()); }
  // The travel arrows along the area's borders where the search map's
  // cells carry terrain 14: the world points drawn at (on the view).
  std::vector<CPoint> RenderEdgeMarkers(const CAreaSearchMap& map);
  std::vector<CPoint> DrawTravelRegions(const CAreaSearchMap& map) { return RenderEdgeMarkers(map); }
  // The fog of war over every visible cell with a tile-map entry: the
  // vision map's shade quad of the cell's 2 x 2 vision cells. The triangles
  // drawn (tests).
  int32_t RenderVisibilityShading(const CAreaVisionMap& map);
  int32_t DrawFog(const CAreaVisionMap& map) { return RenderVisibilityShading(map); }

  // --- Blits and wall occlusion.
  int32_t BltFrameToViewport(const CRect& block, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
  int32_t BltFrameToViewportEx(const CRect& block, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags,
                               const CRect& clip);
  int32_t LockFxSurface(const CRect& block, uint32_t flags, const CPoint& p, const CPoint& centre);
  // The effect surface's steps on the render target: begin the block, draw
  // cells into it (in the game-wide draw mode, the cell's tint converted and
  // put back afterwards), fill a rectangle of it.
  int32_t BeginFxSurface(const CRect& block, uint32_t flags);
  int32_t RenderToFxSurface(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t option);
  int32_t BltCellPrepared(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t option);
  int32_t BltFxSurface(uint32_t flags, const CRect* rect, const CPoint& p);
  // The wall polygons that cut the object at (px, py) within rect, in the
  // order they are cut; filled into the effect surface when it is open.
  std::vector<int32_t> RenderWallOcclusion(int32_t px, int32_t py, int32_t dy, const CPoint& centre,
                                           const CRect& rect, bool flag, uint32_t flags);
  bool DrawEllipseAt(const CPoint& p, const CPoint& radii, uint32_t colour);
  void DrawRectAt(const CRect& rect, uint32_t colour);
  void DrawEllipse(const CPoint& p, const CPoint& radii, uint32_t colour) { DrawEllipseAt(p, radii, colour); }
  void DrawRect(const CRect& rect, uint32_t colour) { DrawRectAt(rect, colour); }
  // The blit flags of the game-wide draw mode for a frame drawn with flags.
  static uint32_t DrawModeFlags(uint32_t flags);
  // A highlight outline (doors, containers, regions) in world points,
  // filled translucent: 0 for fewer than 2 points, else 1.
  int32_t RenderObjectPolygon(const CPoint* points, int16_t count, const CRect& bounds, uint32_t colour);
  // The ground glow under a lit frame (when the mixed glow keeps a channel
  // above 0x40), then the caller's frame block locked and begun at p.
  int32_t RenderEffectFrame(const CRect& block, const CPoint& p, const CPoint& centre, int32_t radius, uint32_t glow,
                            uint32_t light, uint32_t flags);
  // The glow colour the ground glow is tinted with (0: none drawn): the
  // light dimmed by the frame tint, each channel min(255, (255 - light) / 2
  // + glow), a channel of 0x40 or less dropped.
  static uint32_t MixGroundGlow(uint32_t glow, uint32_t light, uint32_t tint);

  // --- Lighting.
  uint32_t ComputeTint(bool forceWhite) const;
  void SwitchToDayLighting();
  void SwitchToNightLighting();
  void SetDawnProgress(uint8_t progress, bool playMovie);
  void SetDuskProgress(uint8_t progress, bool playMovie);
  void StartDayNightTransition(uint8_t progress, bool playMovie) { SetDawnProgress(progress, playMovie); }
  void StartDuskTransition(uint8_t progress, bool playMovie) { SetDuskProgress(progress, playMovie); }
  void PlayDawnMovie(uint8_t progress);
  void PlayDuskMovie(uint8_t progress);
  uint32_t GetAmbient() const { return m_currentAmbient; }
  uint8_t GetLightingState() const { return m_nLightingState; }

  // --- Markers and the message screen.
  void AddCircleMarker(int32_t x, int32_t y, int32_t radius, uint32_t colour);
  void AddConeMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour);
  void AddRectMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour);
  void AddLineMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour);
  void ClearMarkers() { m_markers.clear(); }
  // Draws the markers; the number drawn (0 unless targeting over the view).
  int32_t RenderMarkers(CVideo* target);
  int32_t DrawTargetMarkers(CVideo* target) { return RenderMarkers(target); }
  // --- The debug display: outlines that objects register (ellipse, cone,
  // two-radius ellipse, line), drawn only while the debug display is on;
  // they go with the viewport.
  void AddDebugOutline(const CDebugOutline& outline) { m_debugOutlines.push_back(outline); }
  const std::vector<CDebugOutline>& DebugOutlines() const { return m_debugOutlines; }
  // The outlines drawn; 0 while the debug display is off.
  int32_t RenderDebugOutlines(CVideo* target);
  void ShowMessageScreen(const CResRef& picture, int32_t strref, int32_t durationMs);
  int32_t RenderMessageScreen(CVideo* target);
  // --- The point effect (a script's kill flash): a white ring at a world
  // point that widens over 30 frame steps; a new one takes the old one's
  // place.
  static constexpr int32_t kPointEffectSteps = 30;
  void StartPointEffect(const CPoint& world);
  // 1 while the ring shows (drawn this frame), else 0.
  int32_t RenderPointEffect();
  CPoint m_pointEffect{0, 0};
  int32_t m_nPointEffectSteps = 0;

  // --- Members (descriptive names, in the viewport record's order).
  std::unique_ptr<CTileSet> m_tileSets[5];
  CWedResource* m_pWed = nullptr;
  CTileCache* m_pTileCache = nullptr;
  CVideo* m_pRenderTarget = nullptr;
  int32_t m_bTilesDirty = 0;
  int32_t m_bDrawReady = 0;
  int32_t m_bLoaded = 0;
  CPoint m_firstTileOffset{0, 0};
  int32_t m_nWidthTiles = 0, m_nHeightTiles = 0;
  CPoint m_viewPosition{0, 0};
  CRect m_baseRect;
  CRect m_viewportRect;
  CRect m_residentTiles{-1, -1, -1, -1};
  CRect m_secondTiles{-1, -1, -1, -1};
  int32_t m_nTilesAcross = 0, m_nTilesDown = 0;
  int32_t m_nAreaWidth = 0, m_nAreaHeight = 0;
  int32_t m_nFirstColumn = 0, m_nFirstRow = 0;
  CPoint m_drawPosition{0, 0};
  int32_t m_nRainShown = 0, m_nRainLevel = 0;
  std::vector<CTargetMarker> m_markers;
  std::vector<CDebugOutline> m_debugOutlines;
  int32_t m_bDebugDisplay = 0;
  uint16_t m_areaFlags = 0;
  uint8_t m_nWantedLighting = kDay, m_nShownLighting = kDay;
  uint8_t m_nTransitionProgress = 0xFF;
  uint8_t m_nLightingState = kDay;
  uint8_t m_bRectChanged = 0;
  uint32_t m_nLastScrollTick = 0;
  int64_t m_smoothX = 0, m_smoothY = 0;
  int16_t m_nAutoScrollSpeed = 0;
  CPoint m_autoScrollTarget{-1, -1};
  int32_t m_nStallCounter = 0;
  uint8_t m_nAreaCountdown = 0;
  uint8_t m_bMoviePlayed = 0;
  uint32_t m_currentAmbient = 0x6E6E6E, m_flashAddition = 0, m_lightCap = 0xFFFFFF, m_lastTint = 0xFFFFFF,
           m_dayNightTint = 0xFFFFFF, m_baseAmbient = 0x6E6E6E;
  int32_t m_bPositionChanged = 0;
  CGameArea* m_pArea = nullptr;
  CResRef m_messagePicture;
  CVidBitmap m_messageBitmap;  // the message screen's picture, bound to m_messagePicture
  int32_t m_nMessageText = -1;
  int32_t m_bShakeActive = 0;
  CPoint m_shakeAmplitude{0, 0};
  CPoint m_shakeDecay{0, 0};
  float m_fSavedZoom = 1.0f;
  float m_fZoom = 1.0f;
  float m_fDefaultZoom = 1.0f;
  int32_t m_bZoomEnabled = 1;
  int32_t m_bZoomLocked = 0;  // the easing lock

  // The mouse on the virtual screen (the world screen's input keeps it).
  CPoint m_mouse{-1, -1};
  // The video fade level (0 faded out, 30 full); the video object's until
  // the world screen hands its own over.
  int32_t m_nFadeLevel = 30;
  bool m_bFadeOut = false;
  // The game time of the frame being drawn, set by the caller (0 while the
  // world is frozen); the shake reads its low bits.
  uint32_t m_nGameTime = 0;
  // Tiles drawn and dark squares of the last Render (tests, benchmark).
  int32_t m_nTilesDrawn = 0;
  int32_t m_nDarkSquares = 0;
  int32_t m_nGroundGlows = 0;  // ground glows drawn since construction (tests)
  CVidCell* m_pGroundGlow = nullptr;  // "GRNDGLOW"
  CVidCell* m_pEdgeCursor = nullptr;  // "CURSORS", sequence 34: the travel arrows
  // The scroll state the area sets (15 idle).
  uint8_t m_nScrollState = 15;

  // The blits as creature animations call them (ViewportSeams.h).
  IAnimationViewport& AnimationViewport();

 private:
  std::unique_ptr<vortan::CMeridianAnimationViewport> m_pAnimationViewport;
  CRect MapWorldRect(const CRect& r) const;
  // A colour after brightness and contrast (and, with convert, the screen
  // conversion first); its alpha kept.
  uint32_t Adjusted(uint32_t colour, bool convert = false) const;
  void ForEachCellTile(int32_t column, int32_t row, bool acquire);
  void LayOutTiles();
  void DrawTilePasses(uint32_t time, uint32_t modeFlag, int32_t variant);
  void DrawDarkSquare(int32_t x, int32_t y);
  bool SwapNightWed();
  int32_t SidebarWidth(const char* menu, const char* item);
  int32_t ItemHeight(const char* item);
  vortan::WedView View() const;
};
