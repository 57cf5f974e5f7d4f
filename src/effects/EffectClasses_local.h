// The effect classes whose bodies are written, and the stand-in for those still to come.
#pragma once

#include "effects/CActiveEffect.h"

// Every class is made by the factory through the same constructor: the
// record, the points, the source and the dice flag the table gives it.
#define VORTAN_EFFECT_CONSTRUCTOR(Class)                                                                     \
  Class(const ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,                   \
        const EffectTargetPoint& target, bool dice)                                                          \
      : CActiveEffect(record, source, sourceId, target, dice, -1) {}                                         \
  CActiveEffect* Copy() const override { return CopyAs<Class>(); }

// The class of an opcode whose body is not written yet: it applies nothing
// and answers the dice question as its table entry says, so that its records
// and images convert as the real class's will.
class CEffectStandIn : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectStandIn)
  uint32_t UsesDice() const override;
};

// Opcode 12, damage: rolls its dice, applies the source's bonuses, the
// target's resistance and the party's adjustment, takes the hit points,
// shows and sounds the hit, drains for the source and turns a fatal blow
// into a death effect. Its twelfth operation is the damage text and its
// sound for the amount the target resisted.
class CEffect12 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect12)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
  bool CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4, uint8_t* save5,
                 uint8_t* resistance) override;
  uint32_t UsesDice() const override { return 1; }
  void DisplayFeedback(CGameSprite& target) override;
  virtual void DisplayDamage(CGameSprite& target, int32_t resisted);

 private:
  // The type's hit sound, with the armour's letter for physical blows.
  void PlayDamageSound(CGameSprite& target);
};

// Opcode 13, death: kills, petrifies or freezes by its kind (second
// parameter), strips the running effects, tells the scripts and the other
// machines, and sends party members out or back as the game's rules ask.
class CEffect13 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect13)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
  void DisplayFeedback(CGameSprite& target) override;
};

// Opcode 18, maximum hit points: its dice are dice, and it is the one class
// with a field of its own, the heal-once flag, which every new object and
// every copy starts with set and which the body clears once it has healed.
// Leaving, a lasting rise takes back the hit points it gave above the
// maximum that remains.
class CEffect18 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect18)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }
  uint32_t m_bHealOnce = 1;
};

// Opcode 20, invisibility: its second parameter 0 sets the invisible bit
// 0x10 of the state word, 1 the second invisibility 0x400000 (which brings
// an effect of the first along when it is added); each shows the shimmer
// on every machine.
class CEffect20 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect20)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
};

// Opcode 17, hit points: once, by its mode, adds to, sets or raises by a
// share of the maximum the current hit points; its flags raise the dead
// first and cure the creature of its running effects.
class CEffect17 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect17)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }

 private:
  void Cure(CGameSprite& creature);
};

// Opcodes 5 and 241, charm: the creature's allegiance turns to its
// charmer's side (the charmer's EA and the party pair flag kept in the
// dice words once known), for good when permanent.
class CEffect5 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect5)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
  void DisplayFeedback(CGameSprite& target) override;
};

// Opcodes 7, 8 and 9: a colour range set to a palette colour (7) or a tint
// laid over a colour location (8 steady, 9 pulsing), told to the animation
// and recorded in the statistics under rebuild. Leaving, a tint asks the
// creature to recompute its tints.
class CEffectColour : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectColour)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// The conditions: the state bits set while the effect lasts (for good when
// permanent) and the cures that clear them and remove their causes, sleep,
// the hold by creature type, and the identity changes of alignment and the
// other identity bytes.
class CEffectCondition : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectCondition)
  uint32_t ApplyEffect(CGameSprite& creature) override;

 private:
  void ApplySleep(CGameSprite& creature);
  void ApplyHold(CGameSprite& creature);
  void ApplyIdentity(CGameSprite& creature);
};

// Opcode 74: the condition 0x40000 with its penalties; its length may be
// rolled on arrival, and its overlay goes when it leaves.
class CEffect74 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect74)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcode 26 releases every item whose flags mark it into the backpack (or
// onto the ground); opcode 32 raises the dead.
class CEffect26 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect26)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect32 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect32)
  uint32_t ApplyEffect(CGameSprite& creature) override;

 private:
  // False when a party member in no area finds no leader to join.
  bool Revive(CGameSprite& creature);
  void RefreshQuickItems(CGameSprite& creature);
};

// Every opcode whose change is one statistic by the shared rules (add, set,
// percentage; permanent to the base, else to the rebuild), driven by its
// row of the statistic-modifier table.
class CEffectStatModifier : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectStatModifier)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// The protections: each rebuild, the effect writes its entry into the
// statistics under rebuild, where the arrival test and the item checks read
// it; the entry lasts exactly as long as the effect. Opcode 169 keeps out
// one portrait icon, 198 an opcode (both as effect-object entries).
class CEffect169 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect169)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect198 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect198)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcodes 180 (an item by name) and 181 (an item type) forbid items with
// their message.
class CEffect180 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect180)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect181 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect181)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcode 83 and 197 (a projectile type), 199 (a spell level), 202..205 (schools
// and secondary types), 206 and 207 (one spell by name).
class CEffectProtectionEntry : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectProtectionEntry)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
// Opcodes 200 and 201: a pool of spell levels that the caught spells use
// up; once it is spent the closing spell is cast on the creature (the
// resource, else the parent spell's name with "B") and the effect ends.
class CEffectLevelPool : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectLevelPool)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  // The pool's end is heard.
  void OnRemove(CGameSprite& creature) override;
};

// Opcodes 50 and 61: a colour pulse for the creature's visual sub-effect
// list, rising from black to the colour (50) or dipping from the colour
// to black (61) and back; the effect itself is done at once.
class CEffectColorPulse : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectColorPulse)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Poison (opcode 25): a fresh periodic-damage sub-effect in the timed list
// at every rebuild, its rhythm kept from the effect's creation time; on
// arrival a poison with a total lasts no longer than the total needs.
class CEffect25 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect25)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
};

// Periodic harm (opcode 78: damage every second or a recurring spell, or a
// lasting weakness) and periodic healing (opcode 98); on arrival each cuts
// its duration to what its total needs.
class CEffect78 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect78)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
};
class CEffect98 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect98)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& target) override;
};

// Push or pull (opcode 235) and a periodic EFF resource (opcode 272): a
// sub-effect of the timed list at every rebuild; the effect stays.
class CEffect235 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect235)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  // Some creature shapes outside the party are never moved; the rest
  // take the shared saving throw.
  bool CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4, uint8_t* save5,
                 uint8_t* resistance) override;
};
class CEffect272 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect272)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

namespace vortan::detail {
// Marks every sub-effect of the kind cancelled in both of the creature's
// lists (the visual list and the timed list of the statistics under
// rebuild).
void CancelSubEffects(CGameSprite& creature, uint16_t kind);
}  // namespace vortan::detail

// The skins that take blows (opcodes 218 and 314): a statistic-modifier row
// whose end is heard and redraws the creature's colours.
class CEffectSkins : public CEffectStatModifier {
 public:
  CEffectSkins(const ItemEffectRecord& record, const EffectSourcePoint& source, int32_t sourceId,
               const EffectTargetPoint& target, bool dice)
      : CEffectStatModifier(record, source, sourceId, target, dice) {}
  CActiveEffect* Copy() const override { return CopyAs<CEffectSkins>(); }
  // Opcode 218 reads dice while its second parameter is non-zero.
  uint32_t UsesDice() const override { return m_opcode == 218 && m_param2 != 0; }
  void OnRemove(CGameSprite& creature) override;
};

// The cures (opcodes 136, 160..164): each clears what its condition set and
// removes the effects that cause it from both lists, then ends.
class CEffectCure : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectCure)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// The removals of the upper range: by school or secondary type up to a
// power, the strongest of either, by opcode, by source, and the effects of
// the running modal action.
class CEffectRemoval : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectRemoval)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

class CGameRules;
class CCreatureStats;

// Opcode 96, level change: the level by the shared modes, the experience
// of the lowered class levels and the hit points of the lost ones.
class CEffect96 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect96)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 216, level drain: its cost fixed on arrival (hit points in extra
// word 1, the experience kept in extra word 2), the lowered levels and all
// that follows from them written again at every rebuild.
class CEffect216 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect216)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t OnAddSpecific(CGameSprite& creature) override;

 private:
  void ApplyClassSkills(CGameSprite& creature, const CGameRules& rules, const CCreatureStats& drained);
};
