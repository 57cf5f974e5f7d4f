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
class CEffect18 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect18)
  uint32_t UsesDice() const override { return 1; }
  uint32_t m_bHealOnce = 1;
};

// Opcode 17, hit points: once, its first parameter (with second parameter 2
// that percentage of the maximum) is added to the current hit points, at
// most to the maximum, and not for the dead.
class CEffect17 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect17)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  uint32_t UsesDice() const override { return 1; }
};

// Every opcode whose change is one statistic by the shared rules (add, set,
// percentage; permanent to the base, else to the rebuild), driven by its
// row of the statistic-modifier table.
class CEffectStatModifier : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffectStatModifier)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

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
