// CMeridianAreaDraw: the viewport's side of the area's drawing, lighting and day and night steps (IAreaDrawViewport over CMeridian).
#pragma once

#include "area/AreaDrawSeam.h"
#include "area/viewport/MeridianEffectViewport.h"

class CMeridian;
class CGameArea;

// Connects an area's draw pass to its viewport: the tile layers, the
// explored mask, the markers, the travel arrows, the selection shapes and
// the lighting state, the fog of war over the area's vision map and the
// game's weather.
class CMeridianAreaDraw : public IAreaDrawViewport {
 public:
  CMeridianAreaDraw(CMeridian& view, CGameArea& area) : m_view(view), m_area(area), m_effects(view) {}

  CRect GetViewportRect() const override;
  CPoint GetViewPosition() const override;
  float GetZoom() const override;
  bool HasCachedTiles() const override;
  void InvalidateTileCache() override;
  void PaintFade(CVideo* target, uint32_t colour, uint8_t transparency) override;
  CPoint GetAutoScrollTarget() const override;
  void ScrollByDirection(uint8_t direction) override;
  void ScrollToTarget() override;
  int32_t DrawTiles(CVideo* target, int32_t direction) override;
  void DrawFog(CVideo* target) override;
  void DrawTravelRegions(CVideo* target) override;
  void DrawTargetMarkers(CVideo* target) override;
  void DrawExploredMask(CVideo* target) override;
  void DrawWeather(CVideo* target) override;
  void DrawPointEffect(CVideo* target) override;
  void DrawRect(const CRect& world, uint32_t colour) override;
  void DrawEllipse(const CPoint& world, const CPoint& radii, uint32_t colour) override;
  void DrawScreenOutline(const CRect& screen, uint32_t colour) override;
  bool HasOwnLightingFlags() const override;
  uint8_t GetLightingFlags() const override;
  uint8_t GetDayNightBlend() const override;
  bool HasDayNightFlag() const override;
  void SwitchToDayLighting() override;
  void SwitchToNightLighting() override;
  void StartDawnTransition(uint8_t level, bool flag) override;
  void StartDuskTransition(uint8_t level, bool flag) override;
  void ApplyTintToVideo() override;
  void NotifyDayNightChange() override {}
  void DrawObjectPolygon(const CPoint* world, int16_t count, const CRect& box, uint32_t colour) override;
  void DrawObjectMarker(const CPoint& world, uint16_t sequence) override;
  void DrawObjectCell(CVidCell& cell, const CPoint& world, uint32_t tint, bool outlined) override;
  // The effect surface of the area's draw pass, once the view has its
  // layout (AreaEffectSurface, area/effects/EffectWorld.h).
  IEffectViewport* EffectSurface() { return Ready() ? &m_effects : nullptr; }

 private:
  bool Ready() const;
  CMeridian& m_view;
  CGameArea& m_area;
  CMeridianEffectViewport m_effects;
};
