// CTimedSubEffect and its nine classes: the small objects effects leave on a creature to work on it tick after tick.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "area/effects/Sparkles.h"
#include "framework/core/Geometry.h"
#include "framework/core/CResRef.h"

class CActiveEffect;
class CGameSprite;

// A sub-effect of a creature's lists: `m_done` ends it, `m_finished` is the
// cancelled flag set from outside, `m_counter` its tick counter. The
// timed list (periodic kinds, push, periodic resource) lives in the
// statistics under rebuild and is made afresh every rebuild; the visual
// list (pulses, fades, death flashes) is the creature's own.
class CTimedSubEffect : public CSubObject {
 public:
  enum Kind : uint16_t {
    kDeathFlash = 1,
    kColour = 2,
    kPeriodicDamage = 3,
    kPeriodicHarm = 4,
    kPeriodicHealing = 5,
    kPush = 6,
    kPeriodicResource = 7
  };
  void Update(CGameSprite* owner, int32_t ticks) override {
    (void)owner;
    (void)ticks;
  }
  CSubObject* Clone() const override { return nullptr; }

  int16_t m_count = 0;
  int32_t m_sourceId = -1;
  int16_t m_period = 0;
  int16_t m_periodCounter = 0;

 protected:
  // Held by another object's time stop (and not immune to it).
  static bool HeldByTimeStop(const CGameSprite& owner);
  static bool InCutscene();
};

// What the periodic kinds share: their type, total and amount, the ticks
// they have left, and the seconds an update stands for.
class CSubEffectPeriodic : public CTimedSubEffect {
 public:
  static constexpr int32_t kMaxSecondsPerUpdate = 1000;
  // Sets the period counter from the seconds since the start (game time);
  // answers the whole periods passed (0 for period 0).
  uint32_t PhaseFromStart(uint32_t startTime);
  // Acts n times less often: a type-2 entry becomes type 3 with a share of
  // its amount, the others keep a share of their total (at least 1). A
  // factor of 0 changes nothing.
  void SlowDown(int16_t n);

  uint16_t m_type = 0;
  int16_t m_total = 0;
  int16_t m_amount = 0;
  int32_t m_remaining = 0;

 protected:
  // The seconds this update stands for (at most `cap`), the tick counter
  // raised by `step`; the entry is done once its ticks run out.
  int32_t Seconds(int32_t ticks, uint32_t step, int32_t cap);
  // One second of the damage, harm or healing by type: how much it acts
  // with (0: not this second); sets done for an empty type 0.
  int32_t SecondAmount();
  bool Guarded(const CGameSprite& owner) const { return HeldByTimeStop(owner) || InCutscene(); }
};

// Slows every entry of the kind that is not cancelled, for the periodic
// kinds (3, 4, 5, 7) only.
void SlowDownEvery(const std::list<std::unique_ptr<CSubObject>>& list, uint16_t kind, int16_t n);

class CSubEffectPeriodicDamage : public CSubEffectPeriodic {
 public:
  CSubEffectPeriodicDamage() { m_kind = kPeriodicDamage; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  CSubObject* Clone() const override { return new CSubEffectPeriodicDamage(*this); }
};

class CSubEffectPeriodicHarm : public CSubEffectPeriodic {
 public:
  CSubEffectPeriodicHarm() { m_kind = kPeriodicHarm; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  CSubObject* Clone() const override { return new CSubEffectPeriodicHarm(*this); }
  // The spell the casting types (11, 12) cast, normalised to 8 characters.
  void SetSpell(const char* name);
  CResRef m_spell;
};

class CSubEffectPeriodicHealing : public CSubEffectPeriodic {
 public:
  CSubEffectPeriodicHealing() { m_kind = kPeriodicHealing; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  CSubObject* Clone() const override { return new CSubEffectPeriodicHealing(*this); }
};

// Applies an EFF resource, as often as its type says, once per update. The
// making effect's points and IDs are kept by value: the sub-effect may
// outlive that effect's place in its list.
class CSubEffectPeriodicResource : public CSubEffectPeriodic {
 public:
  static constexpr int32_t kMaxSecondsPerUpdate = 100;
  CSubEffectPeriodicResource() { m_kind = kPeriodicResource; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  CSubObject* Clone() const override { return new CSubEffectPeriodicResource(*this); }
  void SetMaker(const CActiveEffect& maker);
  CResRef m_resource;
  CPoint m_makerTargetPoint{-1, -1}, m_makerSourcePoint{-1, -1};
  int32_t m_makerSourceId = -1, m_makerCreatorId = -1;
};

// Pushes the creature away from a point or pulls it in.
class CSubEffectPush : public CTimedSubEffect {
 public:
  CSubEffectPush() { m_kind = kPush; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  CSubObject* Clone() const override { return new CSubEffectPush(*this); }
  uint16_t m_mode = 1;  // 1 away from the point, 2 toward it
  int32_t m_rate = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_pointId = -1;
};

// A colour that pulses up to a target and back (mode 0 from 255 down).
class CSubEffectColorPulse : public CTimedSubEffect {
 public:
  CSubEffectColorPulse() { m_kind = kColour; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  uint16_t m_halfPeriod = 1;
  uint32_t m_restore = 1;
  uint8_t m_target[3] = {}, m_current[3] = {}, m_step[3] = {};
  uint8_t m_mode = 0;
};

class CSubEffectFade : public CTimedSubEffect {
 public:
  static constexpr uint16_t kRising = 2;
  CSubEffectFade() { m_kind = kColour; }
  void Update(CGameSprite* owner, int32_t ticks) override;
  int16_t m_level = 0;
  uint16_t m_direction = 0;
  int16_t m_step = 0;
};

// The grey flashes of a death by fire or lightning.
class CSubEffectDeathFlash : public CTimedSubEffect {
 public:
  void Update(CGameSprite* owner, int32_t ticks) override;
  uint8_t m_grey = 255;
  uint8_t m_greyStep = 0;

 protected:
  CSubEffectDeathFlash(const char* sound, uint8_t bloodKind) : m_sound(sound), m_bloodKind(bloodKind) {
    m_kind = kDeathFlash;
  }

 private:
  void PostSequence(CGameSprite& owner, uint8_t sequence) const;
  const char* m_sound;
  uint8_t m_bloodKind;
};

class CSubEffectDeathBurn : public CSubEffectDeathFlash {
 public:
  CSubEffectDeathBurn() : CSubEffectDeathFlash("FIRE", 1) {}
};

class CSubEffectDeathShock : public CSubEffectDeathFlash {
 public:
  CSubEffectDeathShock() : CSubEffectDeathFlash("ELEC2", 2) {}
};
