// What the area's drawing, lighting and activation ask of the viewport and the screens, with recording stand-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CVideo;
class CVidCell;
class CGameArea;

// The viewport as the area's draw pass, its light look-up and its day and
// night steps use it. The viewport (`CMeridian`) implements it through
// `CMeridianAreaDraw` (area/viewport/MeridianAreaDraw.h); until one is
// attached an area uses the recording stand-in below, which draws nothing
// and writes each call down in order.
class IAreaDrawViewport {
 public:
  virtual ~IAreaDrawViewport() = default;
  // Screen rectangle of the view, its top-left world point and its zoom.
  virtual CRect GetViewportRect() const = 0;
  virtual CPoint GetViewPosition() const = 0;
  virtual float GetZoom() const = 0;
  virtual bool HasCachedTiles() const = 0;
  virtual void InvalidateTileCache() = 0;
  // Converts the colour and paints nothing (transparency 255 = none).
  virtual void PaintFade(CVideo* target, uint32_t colour, uint8_t transparency) = 0;
  // (-1, -1) when the view has no auto-scroll target.
  virtual CPoint GetAutoScrollTarget() const = 0;
  virtual void ScrollByDirection(uint8_t direction) = 0;
  virtual void ScrollToTarget() = 0;
  // 2: the frame ends without objects.
  virtual int32_t DrawTiles(CVideo* target, int32_t direction) = 0;
  virtual void DrawFog(CVideo* target) = 0;
  virtual void DrawTravelRegions(CVideo* target) = 0;
  virtual void DrawTargetMarkers(CVideo* target) = 0;
  virtual void DrawExploredMask(CVideo* target) = 0;
  virtual void DrawWeather(CVideo* target) = 0;
  // The viewport's point effect while it lasts (none without a viewport).
  virtual void DrawPointEffect(CVideo* target) { (void)target; }
  // World rectangle and centre; the viewport maps and clamps them.
  virtual void DrawRect(const CRect& world, uint32_t colour) = 0;
  virtual void DrawEllipse(const CPoint& world, const CPoint& radii, uint32_t colour) = 0;
  // The screen's outline of another view (the area map's main-view frame),
  // in screen coordinates.
  virtual void DrawScreenOutline(const CRect& screen, uint32_t colour) = 0;
  // Lighting: the viewport's own lighting flags (bit 1 day map, bit 2
  // night map) when it carries them (its flag 0x40), and the blend byte
  // (255 day .. 0 night).
  virtual bool HasOwnLightingFlags() const = 0;
  virtual uint8_t GetLightingFlags() const = 0;
  virtual uint8_t GetDayNightBlend() const = 0;
  // Day and night of the view (the area type's day/night bit).
  virtual bool HasDayNightFlag() const = 0;
  virtual void SwitchToDayLighting() = 0;
  virtual void SwitchToNightLighting() = 0;
  virtual void StartDawnTransition(uint8_t level, bool flag) = 0;
  virtual void StartDuskTransition(uint8_t level, bool flag) = 0;
  virtual void ApplyTintToVideo() = 0;
  virtual void NotifyDayNightChange() = 0;
  // What area objects draw of themselves: an outline over its world box
  // (the viewport's object polygon), a marker of the "CURSORS" cells
  // centred on a world point, and a picture cell at a world point (its
  // centre there), tinted and optionally outlined. The base draws nothing.
  virtual void DrawObjectPolygon(const CPoint* world, int16_t count, const CRect& box, uint32_t colour) {
    (void)world, (void)count, (void)box, (void)colour;
  }
  virtual void DrawObjectMarker(const CPoint& world, uint16_t sequence) { (void)world, (void)sequence; }
  virtual void DrawObjectCell(CVidCell& cell, const CPoint& world, uint32_t tint, bool outlined) {
    (void)cell, (void)world, (void)tint, (void)outlined;
  }
};

class CRecordingDrawViewport : public IAreaDrawViewport {
 public:
  CRect GetViewportRect() const override { return m_rect; }
  CPoint GetViewPosition() const override { return m_view; }
  float GetZoom() const override { return m_fZoom; }
  bool HasCachedTiles() const override { return m_bCachedTiles; }
  void InvalidateTileCache() override { Note("invalidate"); }
  void PaintFade(CVideo*, uint32_t colour, uint8_t transparency) override {
    m_fades.push_back({colour, transparency});
    Note("fade");
  }
  CPoint GetAutoScrollTarget() const override { return m_autoScroll; }
  void ScrollByDirection(uint8_t direction) override { Note("scroll " + std::to_string(direction)); }
  void ScrollToTarget() override { Note("scroll target"); }
  int32_t DrawTiles(CVideo*, int32_t direction) override {
    Note("tiles " + std::to_string(direction));
    return m_nTilesAnswer;
  }
  void DrawFog(CVideo*) override { Note("fog"); }
  void DrawTravelRegions(CVideo*) override { Note("travel regions"); }
  void DrawTargetMarkers(CVideo*) override { Note("markers"); }
  void DrawExploredMask(CVideo*) override { Note("explored mask"); }
  void DrawWeather(CVideo*) override { Note("weather"); }
  void DrawRect(const CRect& r, uint32_t colour) override {
    m_rects.push_back(r);
    Note("rect " + std::to_string(colour));
  }
  void DrawEllipse(const CPoint& c, const CPoint& radii, uint32_t colour) override {
    m_ellipses.push_back({c, radii});
    Note("ellipse " + std::to_string(colour));
  }
  void DrawScreenOutline(const CRect& r, uint32_t colour) override {
    m_rects.push_back(r);
    Note("outline " + std::to_string(colour));
  }
  bool HasOwnLightingFlags() const override { return m_bOwnLighting; }
  uint8_t GetLightingFlags() const override { return m_nLightingFlags; }
  uint8_t GetDayNightBlend() const override { return m_nBlend; }
  bool HasDayNightFlag() const override { return m_bDayNight; }
  void SwitchToDayLighting() override { Note("day lighting"); }
  void SwitchToNightLighting() override { Note("night lighting"); }
  void StartDawnTransition(uint8_t level, bool flag) override {
    Note("dawn " + std::to_string(level) + (flag ? " 1" : " 0"));
  }
  void StartDuskTransition(uint8_t level, bool flag) override {
    Note("dusk " + std::to_string(level) + (flag ? " 1" : " 0"));
  }
  void ApplyTintToVideo() override { Note("tint"); }
  void NotifyDayNightChange() override { Note("day night change"); }
  void DrawObjectPolygon(const CPoint* world, int16_t count, const CRect& box, uint32_t colour) override {
    m_polygons.push_back({std::vector<CPoint>(world, world + (count > 0 ? count : 0)), box, colour});
    Note("polygon " + std::to_string(colour));
  }
  void DrawObjectMarker(const CPoint& world, uint16_t sequence) override {
    m_markers.push_back({world, sequence});
    Note("marker " + std::to_string(sequence));
  }
  void DrawObjectCell(CVidCell&, const CPoint& world, uint32_t tint, bool outlined) override {
    m_cells.push_back({world, tint, outlined});
    Note("cell " + std::to_string(tint) + (outlined ? " outlined" : ""));
  }

  void Note(const std::string& call) { m_calls.push_back(call); }

  struct Fade {
    uint32_t colour;
    uint8_t transparency;
  };
  struct Ellipse {
    CPoint centre, radii;
  };
  struct Polygon {
    std::vector<CPoint> points;
    CRect box;
    uint32_t colour;
  };
  struct Marker {
    CPoint at;
    uint16_t sequence;
  };
  struct Cell {
    CPoint at;
    uint32_t tint;
    bool outlined;
  };
  CRect m_rect{0, 0, 640, 480};
  CPoint m_view{0, 0};
  float m_fZoom = 1.0f;
  bool m_bCachedTiles = false;
  CPoint m_autoScroll{-1, -1};
  int32_t m_nTilesAnswer = 1;
  bool m_bOwnLighting = false;
  uint8_t m_nLightingFlags = 1;
  uint8_t m_nBlend = 255;
  bool m_bDayNight = false;
  std::vector<std::string> m_calls;
  std::vector<Fade> m_fades;
  std::vector<CRect> m_rects;
  std::vector<Ellipse> m_ellipses;
  std::vector<Polygon> m_polygons;
  std::vector<Marker> m_markers;
  std::vector<Cell> m_cells;
};

// The screens' and the world's side of drawing and activation: which screen
// shows, the keys held, the pause, the area map and the weather. The
// default answers from its fields (the world screen active, nothing held)
// and counts what it was asked; the in-game screens replace it.
class CAreaViewScreens {
 public:
  virtual ~CAreaViewScreens() = default;
  virtual bool IsAreaMapActive() const { return m_bAreaMapActive; }
  // The area map screen shows the explored map.
  virtual bool DisplayExploredMap() const { return m_bExploredMap; }
  // The world screen's overlay flag (travel regions shown).
  virtual bool WorldOverlayFlag() const { return m_bWorldOverlay; }
  virtual bool IsShiftHeld() const { return m_bShift; }
  virtual bool IsCtrlHeld() const { return m_bCtrl; }
  // The world screen's pause flag (the application's world screen when
  // there is one, else the field).
  virtual bool IsWorldPaused() const;
  // The world interface hidden, and hiding the world screen's menus.
  virtual bool IsWorldGuiHidden() const;
  virtual void HideWorldInterface();
  // The mouse position the framework knows (screen).
  virtual CPoint GetMousePosition() const;
  virtual void LoadAreaMap(CGameArea* area) {
    (void)area;
    ++m_nAreaMapLoads;
  }
  // The world screen's weather: started for a new master area (the game
  // time and, for a fog area, the packed state 7), told the master area,
  // told that the visible area changed.
  virtual void StartWeatherForMaster(CGameArea* area, uint32_t gameTime, bool fog) {
    (void)area, (void)gameTime;
    ++m_nWeatherStarts;
    m_bWeatherFog = fog;
  }
  virtual void SetWeatherMasterArea(CGameArea* area) { m_pWeatherMaster = area; }
  virtual void WeatherAreaChanged(bool leaving) { m_weatherChanges.push_back(leaving); }
  // The weather's wind strength (the area's wind byte while it settles).
  virtual void SetWindStrength(uint8_t strength) { m_nWindStrength = strength; }
  // The search map's debug pictures.
  virtual void DrawSearchMap(CGameArea* area, CVideo* target, bool occupancy) {
    (void)area, (void)target;
    m_searchMapDraws.push_back(occupancy);
  }

  bool m_bAreaMapActive = false;
  bool m_bExploredMap = false;
  bool m_bWorldOverlay = false;
  bool m_bShift = false;
  bool m_bCtrl = false;
  bool m_bPaused = false;
  bool m_bGuiHidden = false;
  CPoint m_mouse{-1, -1};

  uint8_t m_nWindStrength = 0;
  uint32_t m_nAreaMapLoads = 0;
  uint32_t m_nInterfaceHides = 0;
  uint32_t m_nWeatherStarts = 0;
  bool m_bWeatherFog = false;
  CGameArea* m_pWeatherMaster = nullptr;
  std::vector<bool> m_weatherChanges;
  std::vector<bool> m_searchMapDraws;
};

// The screens' side every area is given as it is built: the world screen
// installs its own at start-up (not owned by the areas; null leaves each
// area its recording default above).
inline CAreaViewScreens*& AreaViewScreensSlot() {
  static CAreaViewScreens* screens = nullptr;
  return screens;
}
inline void SetAreaViewScreens(CAreaViewScreens* screens) { AreaViewScreensSlot() = screens; }
