// IEffectWorld and IEffectViewport: what visual effects ask of the game and of the viewport, with recording null forms.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CGameArea;
class CParticle;
class CSound;
class CVidCell;

// The messages a composite posts for the other machines.
struct VisualEffectCreateMessage {
  std::string resource, areaName;
  CPoint position, target;
  int16_t z = 0;
  int32_t sourceId = -1, targetId = -1;
};
struct VisualEffectRemoveMessage {
  int32_t targetId = -1, childId = -1;
  std::string resource;
  int32_t originKind = 0;
};
// An animation a burst places (the creature's burst visual makes it).
struct BurstAnimationRequest {
  uint16_t animationId = 0;
  bool inner = false;
  uint16_t sourceValue = 0;
  uint8_t colors[7] = {};
  std::string areaSound;  // inner animations only
  int64_t x = 0, y = 0;   // 1/1024 pixel
  int32_t vx = 0, vy = 0;
  int32_t parameter = 0;
  uint8_t stopRule = 0;
  bool centre = false, brightest = false, multiply = false, drawFlagBit = false;
  uint8_t appearance = 0;  // the second of two with ID bit 0x10
};

// A sound an effect started (the sound also goes to the mixer).
struct EffectSoundNote {
  int32_t objectId = -1;
  std::string resource;
  bool looping = false, releaseWhenDone = false;
  CPoint at;
};

// The game's services for visual effects: the effect-cell and sound
// switches (options and their automatic counterparts), time stop, the
// attached effect of each creature, messages, the spell-visual draw
// levels, area height and light, and the viewport. The game implements it;
// until it does, the recording world below stands in.
class IEffectWorld {
 public:
  virtual ~IEffectWorld() = default;
  // "Disable VEFVidCells" or the automatic switch.
  virtual bool EffectCellsOff() const = 0;
  // "Disable VVC Sounds" or the automatic switch.
  virtual bool EffectSoundsOff() const = 0;
  virtual bool IsTimeStopActive() const = 0;
  virtual int32_t GetTimeStopActor() const = 0;
  // A creature's attached composite (-1 none).
  virtual int32_t GetAttachedEffect(int32_t creatureId) const = 0;
  virtual void SetAttachedEffect(int32_t creatureId, int32_t compositeId) = 0;
  virtual void PostCreate(const VisualEffectCreateMessage& m) = 0;
  virtual void PostRemove(const VisualEffectRemoveMessage& m) = 0;
  // The spell-visual table's draw level and masks of a resource; false
  // when it has no entry.
  virtual bool GetSpellVisual(const std::string& resource, int32_t& drawLevel, uint32_t& ownMask,
                              uint32_t& sharedMask) const = 0;
  // Cells below this draw level are not drawn.
  virtual int32_t GetDrawLevelThreshold() const = 0;
  virtual int32_t GetHeightOffset(CGameArea* area, const CPoint& p) const = 0;
  virtual uint32_t GetLightingAt(CGameArea* area, const CPoint& p) const = 0;
  virtual CRect GetVisibleRect(CGameArea* area) const = 0;
  // Whether a sound still plays (the mixer's answer by default).
  virtual bool IsSoundPlaying(int32_t objectId, CSound& sound) const = 0;
  virtual void NoteSound(const EffectSoundNote& note) = 0;
  // The size of the largest video surface (a particle field's bounds).
  virtual CPoint GetLargestSurfaceSize() const = 0;
  // The viewport's current day/night tint (0xBBGGRR; 0xFFFFFF none).
  virtual uint32_t GetViewportTint(CGameArea* area) const = 0;
  // "Area Effects Density" (25..250, default 100).
  virtual int32_t GetAreaEffectsDensity() const = 0;
  // The 3D animations option with its automatic counterpart.
  virtual bool Use3dAnimations() const = 0;
  virtual void PlaceBurstAnimation(CGameArea* area, const BurstAnimationRequest& request) = 0;
};

// The viewport's drawing operations a cell uses, in the order it uses them.
class IEffectViewport {
 public:
  virtual ~IEffectViewport() = default;
  virtual void LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre) = 0;
  virtual bool BeginFxSurface(const CRect& rect, uint32_t flags) = 0;
  // The ground glow of a light spot; false stops the drawing.
  virtual bool RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre,
                                 const CPoint& radius, uint32_t glow, uint32_t light) = 0;
  virtual void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) = 0;
  virtual void BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) = 0;
  virtual void RenderWallOcclusion(const CRect& rect, const CPoint& anchor, uint32_t flags) = 0;
  virtual void BltFxSurface(uint32_t flags) = 0;
  virtual void BltFrameToViewport(const CRect& rect, const CPoint& anchor, const CPoint& centre, uint32_t flags) = 0;
  // One particle relative to the view origin (world pixels of the view's
  // top-left), in a particle style and size.
  virtual void DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) = 0;
};

// Answers from public fields and keeps every message and sound.
class CRecordingEffectWorld : public IEffectWorld {
 public:
  bool EffectCellsOff() const override { return cellsOff; }
  bool EffectSoundsOff() const override { return soundsOff; }
  bool IsTimeStopActive() const override { return timeStop; }
  int32_t GetTimeStopActor() const override { return timeStopActor; }
  int32_t GetAttachedEffect(int32_t creatureId) const override;
  void SetAttachedEffect(int32_t creatureId, int32_t compositeId) override { attached[creatureId] = compositeId; }
  void PostCreate(const VisualEffectCreateMessage& m) override { creates.push_back(m); }
  void PostRemove(const VisualEffectRemoveMessage& m) override { removes.push_back(m); }
  bool GetSpellVisual(const std::string& resource, int32_t& drawLevel, uint32_t& ownMask,
                      uint32_t& sharedMask) const override;
  int32_t GetDrawLevelThreshold() const override { return drawThreshold; }
  int32_t GetHeightOffset(CGameArea*, const CPoint&) const override { return heightOffset; }
  uint32_t GetLightingAt(CGameArea*, const CPoint&) const override { return light; }
  CRect GetVisibleRect(CGameArea*) const override { return visible; }
  bool IsSoundPlaying(int32_t objectId, CSound& sound) const override;
  void NoteSound(const EffectSoundNote& note) override { sounds.push_back(note); }
  CPoint GetLargestSurfaceSize() const override { return surfaceSize; }
  uint32_t GetViewportTint(CGameArea*) const override { return tint; }
  int32_t GetAreaEffectsDensity() const override { return density; }
  bool Use3dAnimations() const override { return use3d; }
  void PlaceBurstAnimation(CGameArea*, const BurstAnimationRequest& r) override { bursts.push_back(r); }

  struct SpellVisual {
    int32_t drawLevel = 0;
    uint32_t ownMask = 0, sharedMask = 0;
  };
  bool cellsOff = false, soundsOff = false, timeStop = false;
  int32_t timeStopActor = -1;
  std::map<int32_t, int32_t> attached;
  std::map<std::string, SpellVisual> spellVisuals;  // empty: the game's table
  int32_t drawThreshold = 0;
  int32_t heightOffset = 0;
  uint32_t light = 0xFFFFFF;
  CRect visible{0, 0, 1 << 20, 1 << 20};
  // Object IDs whose sound a test holds as playing; otherwise the mixer answers.
  std::map<int32_t, bool> soundPlaying;
  std::vector<VisualEffectCreateMessage> creates;
  std::vector<VisualEffectRemoveMessage> removes;
  std::vector<EffectSoundNote> sounds;
  CPoint surfaceSize{512, 512};
  uint32_t tint = 0xFFFFFF;
  int32_t density = 100;
  bool use3d = false;
  std::vector<BurstAnimationRequest> bursts;
};

// The game's world: answers as the recording one, and each animation a
// burst places becomes a burst visual on the area (the creature core's
// CCreatureAnimationBurstVisual), spaced by the game's density option.
// With `keepBursts` the requests are kept
// as well (the automation scene counts them); otherwise nothing grows.
// The light and height under a point are the area's own maps; the visible
// rectangle is the area's view wherever its viewport serves an effect
// surface (else `visible`).
class CGameEffectWorld : public CRecordingEffectWorld {
 public:
  void PlaceBurstAnimation(CGameArea* area, const BurstAnimationRequest& r) override;
  // The game's "Area Effects Density"; `density` without a game.
  int32_t GetAreaEffectsDensity() const override;
  int32_t GetHeightOffset(CGameArea* area, const CPoint& p) const override;
  uint32_t GetLightingAt(CGameArea* area, const CPoint& p) const override;
  CRect GetVisibleRect(CGameArea* area) const override;
  bool keepBursts = false;
};

// Draws nothing; one line per call.
class CRecordingEffectViewport : public IEffectViewport {
 public:
  struct Call {
    std::string op;
    CRect rect;
    CPoint point, centre;
    uint32_t flags = 0;
    int32_t option = 0;
    CVidCell* cell = nullptr;
    uint32_t glow = 0, light = 0, tint = 0;
    CPoint radius;
    uint32_t color = 0;
    int32_t size = 0;
  };
  void LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre) override;
  bool BeginFxSurface(const CRect& rect, uint32_t flags) override;
  bool RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre,
                         const CPoint& radius, uint32_t glow, uint32_t light) override;
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override;
  void BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override;
  void RenderWallOcclusion(const CRect& rect, const CPoint& anchor, uint32_t flags) override;
  void BltFxSurface(uint32_t flags) override;
  void BltFrameToViewport(const CRect& rect, const CPoint& anchor, const CPoint& centre, uint32_t flags) override;
  void DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) override;
  std::string Names() const;
  std::vector<Call> calls;
  bool beginResult = true;
};

// The world set, else the game's own (a CGameEffectWorld).
IEffectWorld& GetEffectWorld();
void SetEffectWorld(IEffectWorld* world);
// The viewport cells draw through (null: nothing is drawn).
IEffectViewport* GetEffectViewport();
void SetEffectViewport(IEffectViewport* viewport);
// The effect surface an area's own viewport serves to its draw pass (null
// while the area has none): the area viewport installs the answer at
// start-up (area/viewport/ViewportSeams.h); unset, every area answers null.
using AreaEffectSurfaceSource = IEffectViewport* (*)(CGameArea* area);
void SetAreaEffectSurfaceSource(AreaEffectSurfaceSource source);
IEffectViewport* AreaEffectSurface(CGameArea* area);
