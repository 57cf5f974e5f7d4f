// ICreatureDrawWorld: what a creature's drawing, circles and bars ask of the game, the area's viewport and the screens, with the game's answers and a fixed form for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

class CGameArea;
class CParticleField;
class IAnimationViewport;

// One circle a marker draws, in screen pixels of the area's view.
struct CreatureCircleDraw {
  enum Kind : uint8_t { kPulsingArcs, kEllipse, kClassicRaster, kClassicPlain };
  Kind kind = kEllipse;
  CPoint centre;
  int32_t width = 0, height = 0;
  uint32_t colour = 0;  // red in the low byte
  int32_t phase = 0;    // classic circles only
};

// One triangle strip of a health bar in window pixels; each vertex carries
// its own 0xAARRGGBB colour.
struct CreatureBarStrip {
  std::vector<CPoint> points;
  std::vector<uint32_t> colours;
};

// The game's side of creature drawing: options, screens, timers, the area's
// light, height and type, the viewport and the primitive shapes. The base
// answers from the running game (and its areas' viewports) and draws through
// the draw layer; tests install CFixedCreatureDrawWorld.
class ICreatureDrawWorld {
 public:
  virtual ~ICreatureDrawWorld() = default;
  // Game options.
  virtual int32_t RenderActions() const;
  virtual bool RenderPath() const;
  virtual bool AlwaysDither() const;
  virtual bool FasterBlur() const;
  virtual bool CharacterHighlights() const;
  virtual bool NearestNeighbourScaling() const;
  virtual bool ColorCircles() const;
  virtual bool ClassicCircles() const;
  virtual int32_t CombatUI() const;
  virtual int32_t FeedbackLevel() const;  // "GUI Feedback Level", 1..6
  // The game and its screens.
  virtual bool IsPaused() const;
  virtual bool IsDebugMode() const;
  virtual bool IsCutscene() const;
  virtual bool IsAreaMapActive() const;
  virtual bool WorldMarkerFlag() const;
  virtual int32_t InteractionMode() const;
  virtual uint32_t FrameCounter() const;
  virtual uint32_t Milliseconds() const;
  virtual int32_t TintExemptId() const;
  virtual bool GlobalTintActive(int which) const;  // 1 or 2
  virtual bool IsNight() const;
  virtual uint8_t Contrast() const;
  // The area.
  virtual IAnimationViewport* GetViewport(CGameArea* area);
  // The world rectangle the view shows (scroll position plus view size).
  virtual CRect GetVisibleRect(CGameArea* area) const;
  // The view's screen corner (where its world top-left is drawn).
  virtual CPoint GetScreenCorner(CGameArea* area) const;
  virtual float GetZoom(CGameArea* area) const;
  virtual int32_t HeightOffset(CGameArea* area, const CPoint& p, uint8_t kind) const;
  virtual uint32_t LightAt(CGameArea* area, const CPoint& p, uint8_t kind) const;
  virtual uint16_t AreaType(CGameArea* area) const;
  virtual uint32_t AmbientColour(CGameArea* area) const;
  // False only for an area whose type has bit 0x40 while the viewport shows
  // its night tiles.
  virtual bool AmbientTintApplied(CGameArea* area) const;
  // The area's combat counters say combat.
  virtual bool InCombat(CGameArea* area) const;
  virtual uint32_t CircleColour(uint8_t index) const;
  // The object the area's pick mode holds (-1 none).
  virtual int32_t PickedObject(CGameArea* area) const;
  // Drawing.
  virtual void DrawCircle(const CreatureCircleDraw& circle);
  virtual void DrawBarStrip(const CreatureBarStrip& strip);
  virtual void DrawBarLine(const CPoint& a, const CPoint& b, uint32_t from, uint32_t to);
  virtual void RenderParticles(CParticleField& field);
};

// Answers from public fields and keeps what it is asked to draw.
class CFixedCreatureDrawWorld : public ICreatureDrawWorld {
 public:
  int32_t RenderActions() const override { return renderActions; }
  bool RenderPath() const override { return renderPath; }
  bool AlwaysDither() const override { return alwaysDither; }
  bool FasterBlur() const override { return fasterBlur; }
  bool CharacterHighlights() const override { return highlights; }
  bool NearestNeighbourScaling() const override { return nearest; }
  bool ColorCircles() const override { return colorCircles; }
  bool ClassicCircles() const override { return classicCircles; }
  int32_t CombatUI() const override { return combatUI; }
  int32_t FeedbackLevel() const override { return feedbackLevel; }
  bool IsPaused() const override { return paused; }
  bool IsDebugMode() const override { return debug; }
  bool IsCutscene() const override { return cutscene; }
  bool IsAreaMapActive() const override { return areaMap; }
  bool WorldMarkerFlag() const override { return markerFlag; }
  int32_t InteractionMode() const override { return interactionMode; }
  uint32_t FrameCounter() const override { return frame; }
  uint32_t Milliseconds() const override { return ms; }
  int32_t TintExemptId() const override { return tintExempt; }
  bool GlobalTintActive(int which) const override { return which == 1 ? tint1 : tint2; }
  bool IsNight() const override { return night; }
  uint8_t Contrast() const override { return contrast; }
  IAnimationViewport* GetViewport(CGameArea*) override { return viewport; }
  CRect GetVisibleRect(CGameArea*) const override { return visible; }
  CPoint GetScreenCorner(CGameArea*) const override { return corner; }
  float GetZoom(CGameArea*) const override { return zoom; }
  int32_t HeightOffset(CGameArea*, const CPoint&, uint8_t) const override { return height; }
  uint32_t LightAt(CGameArea*, const CPoint&, uint8_t) const override { return light; }
  uint16_t AreaType(CGameArea*) const override { return areaType; }
  uint32_t AmbientColour(CGameArea*) const override { return ambient; }
  bool AmbientTintApplied(CGameArea*) const override { return ambientApplied; }
  bool InCombat(CGameArea*) const override { return combat; }
  uint32_t CircleColour(uint8_t index) const override { return colours[index]; }
  int32_t PickedObject(CGameArea*) const override { return picked; }
  void DrawCircle(const CreatureCircleDraw& c) override { circles.push_back(c); }
  void DrawBarStrip(const CreatureBarStrip& s) override { strips.push_back(s); }
  void DrawBarLine(const CPoint&, const CPoint&, uint32_t, uint32_t) override { ++lines; }
  void RenderParticles(CParticleField& f) override { particles.push_back(&f); }

  int32_t picked = -1, renderActions = 0, combatUI = 1, feedbackLevel = 5, interactionMode = 0, tintExempt = -1;
  bool renderPath = false, alwaysDither = false, fasterBlur = false, highlights = false, nearest = false,
       colorCircles = false, classicCircles = false, paused = false, debug = false, cutscene = false, areaMap = false,
       markerFlag = false, tint1 = false, tint2 = false, night = false, ambientApplied = true, combat = false;
  uint32_t frame = 0, ms = 0, light = 0xFFFFFF, ambient = 0xFFFFFF;
  uint8_t contrast = 0;
  IAnimationViewport* viewport = nullptr;
  CRect visible{0, 0, 1 << 20, 1 << 20};
  CPoint corner{0, 0};
  float zoom = 1.0f;
  int32_t height = 0;
  uint16_t areaType = 0;
  uint32_t colours[256] = {};
  std::vector<CreatureCircleDraw> circles;
  std::vector<CreatureBarStrip> strips;
  int32_t lines = 0;
  std::vector<CParticleField*> particles;
};

namespace vortan {
// The world every creature draws with: the installed one, else the game's.
ICreatureDrawWorld& CreatureDrawWorld();
// Installs a world (null returns to the game's); not owned.
void SetCreatureDrawWorld(ICreatureDrawWorld* world);
}  // namespace vortan
