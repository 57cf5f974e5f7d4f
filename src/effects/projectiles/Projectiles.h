// The projectile family: area objects that carry effects from a source to a target, their factory and area records.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "area/AreaObjectKinds.h"
#include "area/objects/AreaObject.h"
#include "audio/Sound.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProRecord.h"
#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

class CGameArea;

// A projectile carries a list of effects from a source object to a target
// object or point and hands them over when it arrives. This base is the
// plain kind (PRO kind 1): it keeps the launch data and the carried
// effects, delivers and leaves; it is never drawn and never moves. The
// travelling kinds derive from CProjectileAnimated. The factory makes every
// kind outside any area; Fire takes ownership, registers it and places it.
class CProjectileBase : public CAreaObject, public IAreaProjectile {
 public:
  static constexpr uint32_t kCannotSave = 0xF00378;
  static constexpr uint16_t kNoId = 0xFFFF;

  CProjectileBase();
  explicit CProjectileBase(const ProFileRecord& pro);
  ~CProjectileBase() override;
  CProjectileBase(const CProjectileBase&) = delete;
  CProjectileBase& operator=(const CProjectileBase&) = delete;

  // --- Area-object hooks.
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  // Projectiles do not wait out a jump of time (area projectiles do).
  bool AdvanceTime(uint32_t ticks) override;
  int32_t GetProjectileNumber() const override { return m_nProjectileId; }

  // --- The projectile operations.
  // Launch: area, source ID, target ID, target point, launch height and
  // the kind's extra value. Takes ownership in every case: a launch that
  // stops early (source or target not found, no area) deletes the
  // projectile and its effects. The caller must not touch it afterwards.
  virtual void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                    int32_t extra);
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, const CPoint& target, int32_t height,
            int32_t extra) {
    Fire(area, sourceId, targetId, target.x, target.y, height, extra);
  }
  virtual void OnImpact();
  // Out of the area and the registry, then deleted; nothing without an area.
  virtual void RemoveAndDelete();
  virtual void DeliverEffects();
  // A creature whose live statistics protect it from this projectile id.
  bool IsProtectedTarget(const CAreaObject& object) const;
  virtual void OnChildImpact() {}
  virtual uint32_t GetRenderFlags() const { return m_renderFlags; }
  virtual void SetRenderFlags(uint32_t flags) { m_renderFlags = flags; }
  virtual bool IsWaitingTrap() const { return false; }
  virtual CScriptObjectSpec GetTargetSpec() const;
  virtual void SetTargetSpec(const CScriptObjectSpec& spec) { (void)spec; }
  // Registers the projectile's debug outlines with the area's viewport;
  // the plain kind marks itself and keeps no area.
  virtual void SetArea(CGameArea* area);

  // --- Carried effects.
  // Stamps the effect with the projectile id and keeps it; returns its
  // position in the list.
  POSITION AddEffect(CActiveEffect* effect);
  void ClearEffects();

  // --- Shared helpers.
  // Registered under a new ID; deleted (false) when the registry refuses.
  bool RegisterOrDelete();
  // The height a launch from the object starts at: 0 without the
  // launch-height flag, else the creature animation's launch height, 32 for
  // other objects.
  int32_t GetLaunchHeight(const CAreaObject* object) const;
  int32_t GetImpactDistance(int32_t objectId) const;  // the same, by ID
  // The point something is launched from at the object; unchanged when the
  // ID does not resolve.
  static void GetLaunchPoint(int32_t objectId, CPoint& point, bool useAnimation);
  uint16_t GetDirectionTo(const CPoint& to) const;
  void PlaySoundAtSelf(const CResRef& resource, bool loop, bool releaseWhenDone);
  // Posts on the area's queue, else the game's.
  void Post(std::unique_ptr<CNetMessage> message) const;
  // The stamp every launch leaves in the launch record (tests and the
  // automation log read it).
  void NoteLaunch() const;
  // A projectile of `type` that this one makes (an area projectile's child
  // or secondary projectile), knowing the types of the projectiles above
  // it. Null when it would lie more than kMaxNesting makers deep or repeat
  // the type of this projectile or one above it: a type that makes itself
  // would multiply with every detonation without end. The first refusal of
  // this projectile is logged.
  CProjectileBase* MakeNested(uint16_t type);
  static constexpr int32_t kMaxNesting = 8;

  // The factory's type number (the id plus 1), as the launch messages carry it.
  uint16_t m_type = 0;
  uint16_t m_nProjectileId = 0;
  uint8_t m_drawCode = 0;
  int16_t m_nSpeed = 10;
  int32_t m_nSourceId = -1;
  int32_t m_nTargetId = -1;
  int32_t m_nParentId = -1;
  // The factory types of the projectiles that made this one, nearest first.
  uint16_t m_makerTypes[kMaxNesting] = {};
  int32_t m_makerCount = 0;
  bool m_bNestingRefused = false;
  CEffectList m_effects;
  uint16_t m_sparkColour = 0;
  int32_t m_fixedX = 0, m_fixedY = 0;
  int32_t m_stepX = 0, m_stepY = 0;
  int32_t m_driftX = 0, m_driftY = 0;
  int32_t m_wobbleLowX = 0, m_wobbleLowY = 0, m_wobbleHighX = 0, m_wobbleHighY = 0;
  int32_t m_heightFollowsTarget = 0;
  CPoint m_targetPoint{0, 0};
  uint8_t m_passability[16];
  uint16_t m_driftDecay = 0;
  int32_t m_bSparks = 0;
  uint32_t m_renderFlags = 0;
  int32_t m_bSourceUnaffected = 0;
  CSound m_travelSound;
  CResRef m_fireSound;
  int32_t m_bFireLoops = 0;
  CResRef m_impactSound;
  int32_t m_bImpactLoops = 0;
  uint8_t m_bLaunchHeight = 0;
  int16_t m_arcHeight = 0, m_arcOffset = 0;
  int32_t m_flightLength = 0;
  int32_t m_coneFactors[2] = {0, 0};
  uint32_t m_flags = 0;
  int32_t m_bounceCount = 0;
  CResRef m_visualName;
  int32_t m_visualId = -1;
  int16_t m_lifetime = 0;
  int16_t m_secondarySpeed = 10;
  uint32_t m_extendedFlags = 0;
  uint32_t m_strref = 0xFFFFFFFFu;
  uint32_t m_glowColour = 0;
  uint16_t m_glowSpeed = 0;
  uint16_t m_screenShake = 0;
  uint16_t m_check1Value = 0, m_check1Row = 0, m_check2Value = 0, m_check2Row = 0;
  CResRef m_resource4, m_resource5;
  // What a cast may change before the launch: the speed in percent of the
  // kind's own, the objects it may strike, and the header flag that keeps
  // it from striking its own source.
  int32_t m_nSpeedPercentage = 100;
  CScriptObjectSpec m_targetFilter = CScriptObjectSpec::ANYONE;
  bool m_bHeaderFlag10 = false;

 protected:
  // The arrival steps every kind shares: the parent told, the impact sound,
  // the visual ended. False when the parent no longer resolves (it is then
  // forgotten, and the arrival goes on).
  void ArrivalCommon();
  // Out of the area and the registry and deleted, or deleted when it was
  // never registered.
  void Dispose();
};

// Type 1 and the fallback of the factory: hits at once when fired.
class CProjectileInstant : public CProjectileBase {
 public:
  using CProjectileBase::CProjectileBase;
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
};

// A travelling projectile with an animation, shadow, light spot, smoke and
// trails: PRO kind 2, the visual-effect list's entries, and the base of
// every drawn kind. Update is its flight; Render its drawing.
class CProjectileAnimated : public CProjectileBase {
 public:
  explicit CProjectileAnimated(const CResRef& animation);
  explicit CProjectileAnimated(const ProFileRecord& pro);
  ~CProjectileAnimated() override;

  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void OnImpact() override;
  void Update() override;
  void Render(CGameArea* area, void* target) override;

  // The launch the travelling kinds share; false when it ended the
  // projectile (deleted, or arrived at once and gone).
  bool LaunchShared(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                    int32_t extra);
  // One movement step toward the point (slot of its own).
  virtual void StepTowards(const CPoint& to);
  // One tick of straight flight; true when the projectile must go.
  bool FlyStraight();
  // Off a blocking cell: one or both step components reversed by the side
  // cell's test, and the direction toward the next position.
  void Rebound();
  // The passing strike of the straight kinds over the objects found: each
  // that runs scripts gets copies of the effects (a protected creature
  // none), the target-type-9 ones go to the source with the first only.
  void StrikePassed(const vortan::detail::ListCore<int32_t>& found);  // an area ID list
  // The rectangle (left and top 0) and reference point that hold the
  // animation raised by the height, its shadow and its light spot.
  void GetDrawBounds(CRect& rect, CPoint& reference, int32_t height, CVidCell* cell = nullptr);
  void SelectDirectionSequence(CVidCell* cell = nullptr);
  void SetColorRange(uint16_t range, uint16_t colour);
  // Keeps the area; a ray outlines its line.
  void SetArea(CGameArea* area) override;

  // The time stop holds and this projectile is not the one that acts.
  bool FrozenByTimeStop() const;
  // The beam kinds' drawing: the animation's current frame repeated once
  // per segment from the fixed-point position by the step, raised or
  // lowered by up to the vertical offset, in the flags given.
  void RenderSegments(CGameArea* area, int32_t segments, int32_t verticalOffset, uint32_t flags);

  CVidCell m_animation;
  CVidCell m_shadow;
  CVidPalette m_palette;
  int32_t m_bTintByLight = 0;      // animation flag 0x8
  int32_t m_bHeightMapOffset = 0;  // animation flag 0x10
  int32_t m_bLightSpot = 0, m_lightWidth = 0, m_lightHeight = 0;
  uint16_t m_lightIntensity = 0;
  int32_t m_bShadow = 0;
  uint16_t m_facings = 1;
  uint16_t m_shownFacing = 0;
  uint16_t m_direction = 0;
  int32_t m_bVisible = 1;
  CVidBitmap m_paletteBitmap;
  uint8_t m_bPaletteBitmapUsed = 0;
  // Before the launch: the lifetime comes from the distance; from the
  // launch on, the impacted flag.
  uint8_t m_bLifetimeFromDistance = 0;
  uint8_t& Impacted() { return m_bLifetimeFromDistance; }
  int32_t m_bSmoke = 0;
  uint8_t m_smokePeriod = 0;
  uint8_t m_smokeColours[7] = {};
  uint8_t m_smokeTick = 0;
  uint16_t m_smokeAnimation = 0;
  CResRef m_trails[3];
  uint16_t m_trailPeriods[3] = {};
  uint32_t m_trailWord = 0;
  int32_t m_flightTicks = 0;

 protected:
  void LaySparkle();

 private:
  void LaySmoke();
};

// PRO kind 2 with extended flag 0x80: its lifetime follows the animation.
// Drawn as a column of its sequences from the current one up.
class CProjectileAnimatedOnce : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  void Render(CGameArea* area, void* target) override;
};

// PRO kind 2 with extended flag 0x400, and types 68-78: launches children
// together. A multi projectile made without a source is itself a child.
class CProjectileMulti : public CProjectileAnimated {
 public:
  CProjectileMulti(uint16_t type, const ProFileRecord& pro, CAreaObject* source);
  CProjectileMulti(uint16_t childType, const CResRef& cell, int32_t children, int32_t paletteType);
  ~CProjectileMulti() override;
  // The fan: the children leave in pairs drifting apart across the line to
  // the target, k step widths for pair k; an odd last child flies straight.
  // The multi projectile itself is deleted. A marked child launches as
  // every travelling projectile does.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  std::vector<CProjectileBase*> m_children;
  uint16_t m_childMark = 0;
};

// PRO kind 2 with extended flag 0x4000: a beam that hands its effects to
// what it crosses by itself.
class CProjectileRay : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  explicit CProjectileRay(const ProFileRecord& pro);
  void DeliverEffects() override {}
  void Render(CGameArea* area, void* target) override;
  // Re-aims from the source's hand each tick, strikes its first target and
  // sweeps its beam every hit period; the hit list forgets every hit-list
  // period, so an object that stays in the beam is struck once a period.
  void Update() override;
  // Strikes every object newly inside the beam's quadrilateral but the source.
  virtual void SweepLine();
  // Copies of the carried effects to one object: delivery role 1 for the
  // first target, 2 for what the sweep meets.
  virtual void HitObject(int32_t objectId, bool first);
  // The half-width of the beam by direction (only the magnitudes matter).
  static constexpr int32_t kHalfWidth[16][2] = {{-20, 0},  {25, 8},    {19, 14},   {10, 18},  {0, 20},   {-10, 18},
                                                {-19, 14}, {-25, 8},   {-27, 0},   {-25, -8}, {-19, -14}, {-10, -18},
                                                {0, -20},  {-10, 18},  {-19, 14},  {-24, 8}};
  static constexpr int32_t kMaxHits = 64;
  int32_t m_firstTarget = -1;
  // The segments the line to the target is cut into and the height
  // difference to the target (the re-aim sets both each tick).
  uint8_t m_segmentCount = 0;
  int32_t m_heightDifference = 0;
  int32_t m_hits[kMaxHits] = {};
  int32_t m_hitCount = 0;
  int32_t m_tickCounter = 0;
  int32_t m_hitPeriod = 3, m_hitListPeriod = 60;

 private:
  bool InHitList(int32_t id) const;
};

// PRO kind 3: flies, lands, waits and bursts. Landed, it pulses: at each
// pulse it detonates (a circle, a rectangle or a spread of children) and
// counts its triggers down to its removal.
class CProjectileArea : public CProjectileAnimated {
 public:
  // The projectile ids that raise the area's per-tick special counter.
  static constexpr uint16_t kCountedIds[5] = {213, 244, 266, 267, 268};
  // A record's effect byte count is 16 bits: 248 images of 264 bytes fit.
  static constexpr uint32_t kMaxRecordImages = 248;

  CProjectileArea(const ProFileRecord& pro, CAreaObject* source, const CResRef& name);
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void OnImpact() override;
  void Update() override;
  // More than 900 ticks away: a flying trap lands at its target, any other
  // flying or landed non-trap leaves its area (false).
  bool AdvanceTime(uint32_t ticks) override;
  // The 28-byte area record and the effects as 264-byte images.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  bool IsWaitingTrap() const override { return m_bTrap != 0 && m_objectType == CAreaObject::kTypeProjectile; }

  // Pulse mode 0 at a pulse, 1 between pulses; true when triggered.
  virtual bool Detonate(int32_t pulseMode);
  // A child of the child type carrying copies of the effects; the
  // target-type-9 effects go to the source instead, when `first`.
  CProjectileBase* MakeChild(bool first);
  bool DetonateRectangle();
  bool DetonateSpread();
  void ShowDetonation();
  // The spread method's ring point (trigger radius both ways) turned by the
  // angle in degrees, from the target point.
  CPoint RingOffset(int32_t angle) const;
  // Keeps the area and outlines the detonation's reach, coloured by the
  // allegiance it strikes.
  void SetArea(CGameArea* area) override;
  CScriptObjectSpec GetTargetSpec() const override { return m_targetSpec; }
  void SetTargetSpec(const CScriptObjectSpec& spec) override { m_targetSpec = spec; }

  // Rebuilds a landed projectile from its 28-byte area record and its
  // effect images; none for a missing, short or non-area file, an expired
  // record that is no trap, or a refused registration.
  static CProjectileArea* CreateFromResRef(CGameArea* area, std::span<const uint8_t> record,
                                           std::span<const uint8_t> images, uint32_t ticksAway);

  CResRef m_name;
  uint16_t m_effectRadius = 0, m_triggerRadius = 0;
  uint16_t m_childId = 0;
  uint16_t m_triggerCount = 0;
  int32_t m_bLanded = 0;
  uint16_t m_pulseInterval = 0, m_pulseCountdown = 0;
  int32_t m_bTrap = 0;
  CScriptObjectSpec m_targetSpec{};
  uint8_t m_burstKind = 0;
  int32_t m_bSecondaryProjectile = 0;
  uint16_t m_secondaryProjectile = 0;
  int32_t m_bNoPulseTest = 0, m_bPuffs = 0, m_bMatchOption = 0, m_bVisibleLanded = 0;
  uint16_t m_puffAnimation = 0;
  CResRef m_detonationSound;
  uint8_t m_burstColour = 0;
  int32_t m_bShowSecondary = 0;
  CResRef m_secondaryAnimation;
  int32_t m_bCone = 0;
  uint16_t m_coneAngle = 1;
  int32_t m_bNoSight = 0;
  uint8_t m_casterSlot = 0xFF;
  int32_t m_bRebindPending = 0;
  int32_t m_bFrameGate = 0, m_bFirstPulseWaits = 0, m_bBudgetPerBurst = 0;
  int32_t m_hitBudget = 1, m_hitBudgetSides = 0;
  CResRef m_detonations[3];  // 0x238, 0x228, 0x230
  uint32_t m_areaFlags2 = 0;
  uint16_t m_burstNumerator = 0, m_burstDivisor = 0;
  uint16_t m_rayCount = 0;
  // The rectangle method's corners: [0] set once computed, then x, y of
  // the four corners.
  int32_t m_secondMethod[9] = {};
  CSound m_detonationSoundPlayer;

 private:
  // The objects one detonation considers: first the trigger or effect
  // circle around the position, of the draw list and the creature list.
  void FindInRange(int16_t radius, bool sight, std::vector<int32_t>& out) const;
  // The per-object loop shared by the circle and the rectangle; false
  // when an object vanished (the loop stopped, nothing shown).
  bool AffectObjects(const std::vector<int32_t>& found, int32_t pulseMode, bool circle, bool& affected);
};

// The built-in kinds: each is its own class with its own tick, launch or
// drawing where it has one; the rest fly and draw as the animated
// projectile does.
class CProjectileBeam : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  // The shared launch, then the effects handed over at once: the beam
  // itself only shows.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  // Segments in flags 0x1 while the translucency byte is clear, else 0x88.
  void Render(CGameArea* area, void* target) override;
  // Re-aims from the source's hand to the target for its countdown.
  void Update() override;
  uint8_t m_countdown = 30;
  uint8_t m_segmentCount = 0;
  int32_t m_heightDifference = 0;
  uint8_t m_translucent = 1;
};
// Travels straight for its time, rebounds off what blocks it and strikes
// every living object it passes on even ticks of the world timer.
class CProjectileBouncingBolt : public CProjectileAnimated {
 public:
  // 60 ticks of life, a bounce count of -1 (it never runs out), speed 40.
  CProjectileBouncingBolt();
  // From the launching object's hand toward (x, y); the source is the
  // object its effects come from.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t launcherId, int32_t sourceId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void Update() override;
};
// Never placed: makes a bouncing bolt with its effects and fires it.
class CProjectileBoltLauncher : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
};
// Plays its animation once where it was placed, then leaves.
class CProjectileBurstVisual : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  void Update() override;
  // Registers and places itself at the point (height 0), with its fire
  // sound; deleted when the registry refuses it.
  virtual void PlaceAt(CGameArea* area, int32_t x, int32_t y);
};
// Shown at the caster toward its target for a countdown; the caster turns
// with it. A lost target ends it with its effects.
class CProjectileCone : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  // The shared launch, then everything in the cone's triangle is struck.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void Update() override;
  uint16_t m_countdown = 55;

 protected:
  // The shared tick; `visual` follows the target only while the countdown
  // lasts and ignores a lost one.
  void ConeTick(bool visual);
};
class CProjectileConeVisual : public CProjectileCone {
 public:
  explicit CProjectileConeVisual(const CResRef& animation) : CProjectileCone(animation) { m_countdown = 30; }
  void Update() override { ConeTick(true); }
};
// Shown in place for a countdown, then gone.
class CProjectileConeStatic : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  // Placed at the caster's hands: flames fill the cone and everything in
  // its triangle is struck (the source too).
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  // Two flames ahead of the point (one when `single`), then the next row
  // from each while `count` lasts: row k of the cone holds k + 1 flames.
  void SpawnFlames(const CPoint& point, int32_t count, uint16_t direction, bool single);
  void Update() override;
  uint16_t m_countdown = 55;
};
class CProjectileTimedVisual : public CProjectileConeStatic {
 public:
  CProjectileTimedVisual(const CResRef& animation, uint16_t ticks) : CProjectileConeStatic(animation) {
    m_countdown = ticks;
  }
  // Registers and places itself at the point and height, with its fire
  // sound; deleted when the registry refuses it.
  virtual void PlaceAt(CGameArea* area, const CPoint& point, int32_t height);
};
// Drops from the top of the view onto its target, optionally on a slant,
// and on the ground bursts into an instant child for each living object
// around it before it delivers to its target.
class CProjectileFalling : public CProjectileAnimated {
 public:
  using CProjectileAnimated::CProjectileAnimated;
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void Update() override;
  int32_t m_bSideways = 0;
  int32_t m_sidewaysFactor = 10;
  int32_t m_bBurst = 0;
  int16_t m_burstRadius = 0;
  CScriptObjectSpec m_burstSpec = CScriptObjectSpec::ANYONE;
};
// Hops from target to target; draws nothing itself. Each hop is a child
// projectile made in advance; the hop's arrival arms the chain, which
// fires the next one after its delay.
class CProjectileChain : public CProjectileAnimated {
 public:
  // childId is the hops' factory type minus 1.
  CProjectileChain(uint16_t childId, const CResRef& cell, int32_t hops, int32_t delay);
  // The next hop is the chain's until it is fired.
  ~CProjectileChain() override;
  void Render(CGameArea*, void*) override {}
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  void Update() override;
  void OnChildImpact() override { m_bArmed = 1; }
  CScriptObjectSpec GetTargetSpec() const override { return m_targetSpec; }
  void SetTargetSpec(const CScriptObjectSpec& spec) override { m_targetSpec = spec; }
  uint16_t m_childId;
  int32_t m_hops, m_hopDelay;
  int32_t m_bSourceStays = 1;
  CProjectileBase* m_nextChild = nullptr;
  int32_t m_bArmed = 0;
  CScriptObjectSpec m_targetSpec{};
  int32_t m_launchHeight = 0;
  int32_t m_nearestRank = 1;
  int16_t m_delayLeft = 0;
  int32_t m_bLandedLike = 0;

 private:
  // Copies of the carried effects into the next hop, stamped with its id.
  void ArmNextChild();
};
// Shown on the target for a while; not a travelling kind.
// Drawn as a column of all its cell's sequences; the flag given at
// construction is its translucency (base flags 0x20088, else 0x20001).
class CProjectileTargetLoop : public CProjectileBase {
 public:
  CProjectileTargetLoop(const CResRef& cell, const CResRef& fire, uint8_t colour, int32_t flag, int32_t ticks);
  void Render(CGameArea* area, void* target) override;
  // Counts down (a countdown of 0 wraps to 65535 ticks) while it loops on
  // its target 13 pixels below the target's feet.
  void Update() override;
  // Delivers at once, then shows itself where it struck.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  CResRef m_cell;
  uint8_t m_colour;
  int32_t m_flag, m_ticks;
  CVidCell m_animation;
};
// Drawn as one frame in its stored flags and blend value.
class CProjectilePlayOnce : public CProjectileBase {
 public:
  CProjectilePlayOnce(const CResRef& cell, const CResRef& fire, const CResRef& paletteBitmap, uint32_t drawFlags,
                      int32_t blend);
  void Render(CGameArea* area, void* target) override;
  // Hits when the last frame shows.
  void Update() override;
  // Delivers at once, then shows itself where it struck.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  CResRef m_cell, m_paletteBitmapName;
  uint32_t m_drawFlags;
  int32_t m_blend;
  CVidCell m_animation;
  CVidBitmap m_paletteBitmap;
};
class CProjectilePlayOnceAtPoint : public CProjectilePlayOnce {
 public:
  using CProjectilePlayOnce::CProjectilePlayOnce;
};
// Drawn as one frame, as the play-once kind (its stored flags are kept).
class CProjectileSequenced : public CProjectileBase {
 public:
  CProjectileSequenced(const CResRef& baseName, const CResRef& fire);
  void Render(CGameArea* area, void* target) override;
  // The first animation forward once, the second four times, the first
  // backwards to frame 0, then the hit.
  void Update() override;
  // Delivers at once, then shows itself where it struck.
  using CProjectileBase::Fire;
  void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
            int32_t extra) override;
  CResRef m_first, m_second;
  CVidCell m_animation;
  CVidBitmap m_paletteBitmap;
  uint32_t m_drawFlags = 0;
  int32_t m_blend = 0;
  uint8_t m_state = 0;
};

// A new projectile of the type number for the launching object (or none);
// owned by the caller, never null: when nothing else can be made, an
// instant projectile.
CProjectileBase* ProjectileFactory(uint16_t type, CAreaObject* source = nullptr);

namespace vortan {
// Every launch, for tests and the automation log: the type, the ends and
// the carried effects at the moment of the launch.
struct ProjectileLaunch {
  uint16_t type;
  int32_t sourceId, targetId;
  size_t effectCount;
  std::vector<uint32_t> opcodes;  // of the effects it carried
  std::vector<uint32_t> durations;
  std::vector<uint32_t> flags;
};
std::vector<ProjectileLaunch>& ProjectileLaunches();
// Makes the area set-up's waiting projectiles through
// CProjectileArea::CreateFromResRef (area/AreaTrapSeam.h), each caught up by
// the ticks the area was away. The program calls it once at start-up.
void InstallProjectileSeams();
}  // namespace vortan
