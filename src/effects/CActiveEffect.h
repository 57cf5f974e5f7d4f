// CActiveEffect (an effect image plus its run-time fields), its factory and class table, and CEffectList.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/Sound.h"
#include "effects/EffectRecords.h"
#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CAreaObject;
class CGameSprite;
class CScriptObjectSpec;

// The two points an effect is made with. Callers name them in different
// orders, so each has its own type and neither converts into the other.
struct EffectSourcePoint {
  explicit EffectSourcePoint(const CPoint& p = CPoint(-1, -1)) : point(p) {}
  CPoint point;
};
struct EffectTargetPoint {
  explicit EffectTargetPoint(const CPoint& p = CPoint(-1, -1)) : point(p) {}
  CPoint point;
};

// The effect's own sound channel. A copied or assigned effect keeps a silent
// sound of its own: a playing voice is never shared between two effects.
struct EffectSound {
  EffectSound() = default;
  EffectSound(const EffectSound&) {}
  EffectSound& operator=(const EffectSound&) { return *this; }
  CSound sound;
};

// One effect in flight or in force. The image comes first (the object is
// its image followed by the run-time fields); each opcode is served by a
// class derived from this one that overrides some of the virtual slots,
// which stand in their fixed order: destructor, Copy, ApplyEffect,
// Process, OnAdd, OnAddSpecific, OnLoad, CheckSave, UsesDice,
// DisplayFeedback, OnRemove.
class CActiveEffect : public EffectFileRecord {
 public:
  static constexpr uint32_t kSourceSpell = 1;
  static constexpr uint32_t kSourceItem = 2;
  // Timing modes: 0 lasts its duration in seconds, 1 permanent, 2 while
  // equipped, 3..5 delayed then as 0, 1, 2 (waiting as 6..8), 9 permanent
  // after death, 10 lasts its duration in ticks, 4096 ends at the absolute
  // game time in its duration field.
  static constexpr uint32_t kTimingSeconds = 0;
  static constexpr uint32_t kTimingPermanent = 1;
  static constexpr uint32_t kTimingWhileEquipped = 2;
  static constexpr uint32_t kTimingDelayedSeconds = 3;
  static constexpr uint32_t kTimingDelayedPermanent = 4;
  static constexpr uint32_t kTimingDelayedEquipped = 5;
  static constexpr uint32_t kTimingWaitingSeconds = 6;
  static constexpr uint32_t kTimingWaitingPermanent = 7;
  static constexpr uint32_t kTimingWaitingEquipped = 8;
  static constexpr uint32_t kTimingPermanentAfterDeath = 9;
  static constexpr uint32_t kTimingTicks = 10;
  static constexpr uint32_t kTimingAbsolute = 4096;
  static constexpr uint32_t kOpcodeHitPoints = 17;

  // Image defaults, no source, no creator.
  CActiveEffect() = default;
  // The base constructor: the record's fields as the image holds them (the
  // dice flag picks the dice pair or the level range), the points and the
  // source, original duration = the record's duration.
  CActiveEffect(const ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,
                const EffectTargetPoint& target, bool dice, int32_t creatorId);
  virtual ~CActiveEffect() = default;

  // The factory: a new effect of the record's opcode class, owned by the
  // caller, stamped with the creator and the world time; null for an opcode
  // without a class (347..359, 364, 368 and up). Dice sides 0xFFFFFFFF
  // become 0 in the caller's record.
  static CActiveEffect* CreateFromRecord(ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,
                                         const EffectTargetPoint& target, int32_t creatorId);
  static CActiveEffect* CreateFromRecord(const ItemEffectRecord& record, const EffectSourcePoint& source,
                                         int32_t sourceId, const EffectTargetPoint& target, int32_t creatorId);

  // A new effect of the same class and image, with no creator.
  // Code that still builds plain objects field by field copies them as
  // plain objects.
  virtual CActiveEffect* Copy() const { return new CActiveEffect(*this); }
  // Applies the effect to the creature under rebuild: 1 lets the list pass
  // go on, 0 ends it. An effect that acts once sets its done flag; one that
  // wrote base statistics sets the permanent flag too, and the creature
  // rebuilds again.
  virtual uint32_t ApplyEffect(CGameSprite& creature) {
    (void)creature;
    return 1;
  }
  // The effect's turn in a list pass: the timing machine of its mode
  // (relative durations become absolute expiries, delays wait and then
  // start, an expiry sets the done flag), then ApplyEffect. 0 stops the
  // pass: a creature with the placeholder identity takes no effect.
  virtual uint32_t Process(CGameSprite& creature);
  // The effect joins a creature: a hostile effect tells the creature who
  // attacked it (battle music, the two triggers, the attacked notice);
  // then OnAddSpecific, whose answer it gives. 0 without running it when
  // the hostile source is gone.
  virtual uint32_t OnAdd(CGameSprite& creature);
  virtual uint32_t OnAddSpecific(CGameSprite& creature) {
    (void)creature;
    return 1;
  }
  // Run for each effect read from 48-byte records into a list with an owner.
  virtual void OnLoad(CGameSprite& owner) { (void)owner; }
  // False when the target resisted or saved against the effect. The dice
  // are the creature's own pre-rolled bytes (save dice 1..5, then the
  // resistance die): the top bit of each is its shown mark, which the save
  // sets and clears so that one spell's blocks report one roll.
  virtual bool CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4,
                         uint8_t* save5, uint8_t* resistance);
  // Nonzero when the record's dice words are dice, zero when they are the
  // target level range.
  virtual uint32_t UsesDice() const { return 0; }
  // The opcode's text from the "EFFTEXT" table for the target, when the
  // effect texts are shown.
  virtual void DisplayFeedback(CGameSprite& target);
  // Undoes what the effect did when it leaves a list.
  virtual void OnRemove(CGameSprite& creature) { (void)creature; }

  // Whether the effect takes hold on the target: the probability die, the
  // target's bounces and protections (a caught effect leaves a copy in the
  // target's deflection list), whether the creature accepts it, its effect
  // immunities, the level range and CheckSave. An effect of an immediate
  // timing mode that takes hold has run OnAdd and DisplayFeedback. The
  // dice are the target's bytes, in its order; a minimum level above 65535
  // becomes 0 for good.
  bool TakesHold(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4, uint8_t* save5,
                 uint8_t* resistance, uint8_t* probability);
  // The same with the target's own arrival dice.
  bool TakesHold(CGameSprite& target);

  // Field-by-field equality of opcode, parameters, timing mode, duration,
  // source point, source ID, target type, probabilities and power.
  bool IsEqual(const CActiveEffect& other) const;
  // The other's image (as CopyBaseFields) and its source, creator, done,
  // permanent and three of its match flags; the original duration, the
  // match-by-resource flag and the own state stay.
  CActiveEffect& operator=(const CActiveEffect& other);
  // The image from another image: all but the delivery role and the 60
  // reserved bytes, the three resource names normalised.
  void CopyBaseFields(const EffectFileRecord& image);
  // The 48-byte record of the effect.
  ItemEffectRecord ToItemEffectRecord() const;

  // Plays the WAV resource at the object on the effect's own sound (channel
  // 14, the object's area), after telling the other machines to play it too.
  // A sound that does not loop is released when done and its resource
  // unloaded once it has been started.
  void PlaySound(const CResRef& name, CAreaObject& object);
  // The same for code without an effect at hand: a sound of its own that
  // lives only for the call.
  static void PlaySoundAt(const CResRef& name, CAreaObject& object);

  // The amount the effect is expected to give: 0 when the extra word (high
  // half of the second parameter) is 1; else the first parameter plus
  // (sides / 2 + 1) per die, taken whole by modes 0 and 1 and as that
  // percentage of `base` by mode 2; other modes give 0.
  int32_t GetAverageAmount(int32_t base) const;
  // Whether the creature passes the effect's property test: the property the
  // second parameter selects (2 EA .. 8 alignment, 9 kit, 10 name strref,
  // 11 script name against the resource) equal to the first parameter passes
  // with power 1 only; an unequal one, or an unknown selector, passes with
  // any other power.
  bool MatchesTargetType(const CGameSprite& creature) const;
  // Whether the identity's class (its current class when it does not count
  // as its former one) fits the class pattern in the first parameter's low
  // byte; 0 fits everyone.
  bool MatchesTargetClass(const CScriptObjectSpec& identity) const;
  // How many casts made by effects may run inside one another; a deeper
  // one is dropped with a log line.
  static constexpr int kMaxCastNesting = 8;
  // Makes a whole spell happen at the target creature (none: nothing): the
  // ability the caster level reaches (the first below every minimum), its
  // projectile, each feature block stamped with the target's position and
  // this effect's source and creator (a creator of -1 becomes the target)
  // and handed out by its target type, the damage override in opcode 12's
  // parameter 1, the casting feedback of the caster (the source when it is
  // a creature, else the target) and the projectile launched at the
  // creator. On the character screens the effects go in directly.
  void CastSpellResource(const CResRef& spell, CGameSprite* target, int32_t damageOverride, int32_t casterLevel,
                         int32_t sourceId);
  // Bit 31 of the flags word: the combat code marks the effects of a hit.
  void SetTopFlag(bool on) { m_flags = on ? (m_flags | 0x80000000u) : (m_flags & ~0x80000000u); }

  int32_t m_sourceId = -1;
  // Done: the list pass removes the effect after its turn.
  bool m_bSpent = false;
  bool m_bPermanent = false;
  uint32_t m_originalDuration = 0;
  // Set on effects that stand in immunity lists: which fields an arriving
  // effect must share with this one to match it.
  bool m_bMatchOpcode = false;
  bool m_bMatchParam2 = false;
  bool m_bMatchParam1 = false;
  bool m_bMatchResource = false;
  EffectSound m_sound;
  int32_t m_creatorId = -1;

  // Run-time values outside the image that other subsystems keep on an
  // effect: the number a ranged hit stamps, the slot an item effect comes
  // from.
  int32_t m_value = 0;
  uint32_t m_sourceSlot = 0;

  CActiveEffect(const CActiveEffect&) = default;

 protected:
  // The copy as every class makes it: the record of this effect through
  // the base constructor of `T`, then this image over it.
  template <class T>
  CActiveEffect* CopyAs() const {
    ItemEffectRecord record = ToItemEffectRecord();
    auto* copy = new T(record, EffectSourcePoint(m_sourcePoint), m_sourceId, EffectTargetPoint(m_targetPoint),
                       UsesDice() != 0);
    copy->CopyBaseFields(*this);
    return copy;
  }
};

namespace vortan {

// The longest duration in seconds whose ticks (x 15) fit a signed word.
constexpr int32_t kMaxEffectSeconds = 0x8888888;
// now + min(seconds, kMaxEffectSeconds) x 15, the minimum taken signed.
uint32_t EffectExpiry(uint32_t now, uint32_t seconds);
// The identity that stands for no creature (EA 0x7F, the rest 0xFF,
// instance 0x80000000).
bool IsPlaceholderIdentity(const CGameSprite& creature);
// The first entry of a list of effect objects that matches the effect:
// equal field by field, or one of its match flags satisfied.
bool MatchesEffectEntry(const CActiveEffect& entry, const CActiveEffect& effect);

// The opcode under which a creature carries its local variables into its
// file; it does nothing when applied.
constexpr uint16_t kOpcodeStoredVariable = 187;

// The opposite alignment code (lawful good <-> chaotic evil and so on);
// true neutral, 0 and unknown codes stay.
uint8_t InvertAlignment(uint8_t code);

// Tells the scripts that the creature left play (revive 0) or came back
// (revive 1): the killer's, the creature's own, the hearers' and the
// party's triggers, and the counters "SPRITE_IS_DEAD" + script name, its
// party-position form and the area's "EXTRACOUNT" of the creature's
// gender. This machine's counters change at once; the messages carry the
// change to the others. A killer of -1 is none.
void AnnounceDeath(CGameSprite& creature, int32_t killerId, int32_t revive);

// How a class reads the record's dice words.
enum class EffectDice : uint8_t { kLevels, kDice, kParam2, kSpecial };

// The factory's table entry of an opcode: the class serving it (named by
// the lowest opcode of its group) and how it reads the dice words.
struct EffectClassInfo {
  uint16_t classOpcode;
  EffectDice dice;
};
// Null for an opcode without a class.
const EffectClassInfo* FindEffectClass(uint32_t opcode);

// An effect of the opcode's class with the image's defaults and the world
// time, for code that builds an effect field by field; null only for an
// opcode without a class.
CActiveEffect* NewEffect(uint16_t opcode);

// An image becomes an effect object through the factory; null when its
// opcode has no class.
CActiveEffect* CreateEffectFromEffectRecord(const EffectFileRecord& image);

}  // namespace vortan

// The ordered, owning list of a holder's effects: a creature's equipped or
// timed list, a projectile's carried effects. Operations that an effect body
// may call during a pass take the pass's current position, never remove
// the effect there, and keep the pass's next position valid.
class CEffectList : public CPtrList {
 public:
  static constexpr uint32_t kMaxStoredEntries = 32767;

  CEffectList() : CPtrList(10) {}
  ~CEffectList() override;
  // Deletes every effect (without OnRemove) and empties the list.
  void DeleteAll();

  // The list pass of a rebuild: each effect's Process in order (only
  // freedom, maze and proficiencies while the holder is inactive); after a
  // 0 result the rest are not processed, but done effects still leave. 1
  // unless a Process answered 0; the again flag tells whether a permanent
  // effect ran.
  uint32_t Process(CGameSprite& holder);

  // The first effect of the opcode (its low 16 bits) and parameter 2 (-1:
  // any).
  CActiveEffect* FindByOpcode(uint32_t opcode, int32_t param2 = -1) const;
  bool HasOpcode(uint32_t opcode, int32_t param2 = -1) const { return FindByOpcode(opcode, param2) != nullptr; }
  // Sets (or adds to) parameter 1 of every effect of the opcode; whether
  // one changed.
  bool SetParam1ByOpcode(uint32_t opcode, uint32_t value, bool add, uint32_t param2, bool matchParam2,
                         bool onlyPermanentAfterDeath);
  void SetExtraWord2ByOpcode(uint32_t opcode, POSITION current, uint32_t value);

  // Removes the first effect that matches `effect` in opcode, parameters,
  // timing mode, target type, probabilities and power, in duration unless
  // the mode has no running clock, and with `strict` in source point, ID,
  // kind and parent resource.
  bool RemoveMatching(const CActiveEffect& effect, CGameSprite& holder, int strict = 1);
  // Every effect of the opcode, parameter 2 (-1: any) and resource (empty:
  // any), sparing timing mode 9 when asked; an opcode-177 effect whose EFF
  // holds such an effect goes too.
  void RemoveByOpcode(CGameSprite& holder, uint32_t opcode, POSITION current = nullptr, int32_t param2 = -1,
                      const CResRef& resource = CResRef(), bool sparePermanentAfterDeath = false);
  void RemoveFirstByOpcode(CGameSprite& holder, uint32_t opcode, POSITION current = nullptr, int32_t param2 = -1,
                           const CResRef& resource = CResRef());
  // Every effect whose parent resource is the name; the pass ends after the
  // running effect.
  void RemoveBySource(CGameSprite& holder, POSITION current, const CResRef& parent);
  void RemoveBySource(CGameSprite& holder, const CResRef& parent) { RemoveBySource(holder, nullptr, parent); }
  // Every effect of the school (secondary type) up to the power, timing
  // mode 9 spared; true when one removed had opcode 112.
  bool RemoveBySchool(CGameSprite& holder, uint32_t school, POSITION current, uint32_t maxPower, uint32_t& removedAny);
  bool RemoveBySecondaryType(CGameSprite& holder, uint32_t type, POSITION current, uint32_t maxPower,
                             uint32_t& removedAny);
  // The whole set of the spell or item holding the strongest effect (power 1
  // or more) of the school within the power.
  bool RemoveStrongestBySchool(CGameSprite& holder, uint32_t school, POSITION current, uint32_t maxPower,
                               uint32_t& removedAny);
  bool RemoveStrongestBySecondaryType(CGameSprite& holder, uint32_t type, POSITION current, uint32_t maxPower,
                                      uint32_t& removedAny);
  // Removes the effects a roll against their caster levels dispels; the
  // pass ends after the running effect.
  void Dispel(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels, uint8_t roll,
              uint8_t dispelLevel);
  void DispelNonPermanent(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels, uint8_t roll,
                          uint8_t dispelLevel);

  // The stored form: 264-byte images or 48-byte records (these without the
  // dispellable and bypass bits). The buffer is null and the size 0 when no
  // effect is stored.
  uint32_t Marshal(std::unique_ptr<uint8_t[]>& buffer, bool images, bool onlyPermanentAfterDeath,
                   bool skipWhileEquipped) const;
  // Appends the whole entries stored in `size` bytes (at most
  // kMaxStoredEntries, the rest logged); records' effects get OnLoad with the
  // owner when there is one. Classless opcodes make no effect.
  void Unmarshal(const uint8_t* data, uint32_t size, CGameSprite* owner, bool images);

  // Turns timing modes 0 and 10 into absolute expiries (4096) from the
  // head; true at once, leaving the rest as they are, at the first waiting
  // or timed effect that has run out.
  bool ConvertDurations();
  // Removes (OnRemove, then destroys) every timed (4096) or waiting (6)
  // effect whose expiry is not later than now + look-ahead ticks.
  void RemoveExpired(CGameSprite& creature, uint32_t lookAhead);

  POSITION m_posNext = nullptr;
  POSITION m_posCurrent = nullptr;
  bool m_bAgain = false;

 private:
  // A removal met the pass's current node: the pass goes on with the node
  // after it, whatever the removal took away.
  void ResumeAfter(POSITION current) {
    GetNext(current);
    m_posNext = current;
  }
  // Unlinks the node, runs OnRemove, destroys the effect.
  void RemoveNode(POSITION pos, CGameSprite& holder);
  bool RemoveByGroup(CGameSprite& holder, bool secondary, uint32_t value, POSITION current, uint32_t maxPower,
                     uint32_t& removedAny);
  bool RemoveStrongest(CGameSprite& holder, bool secondary, uint32_t value, POSITION current, uint32_t maxPower,
                       uint32_t& removedAny);
  void DispelWith(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels, uint8_t roll,
                  uint8_t dispelLevel, bool nonPermanent);
};
