// The effects that act by identity or by carried items, and those that cast, teach, offer or create.
#pragma once

#include "effects/EffectClasses_local.h"

class CScriptObjectSpec;

// Opcodes 175 and 185, hold by identity: while the creature's identity field
// (second parameter) matches the first parameter it is held, at every
// rebuild; the effect stays either way.
class CEffect175 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect175)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void DisplayFeedback(CGameSprite& target) override;
};

// Opcode 177: the effect of an EFF resource applied to creatures of one
// identity. The inner effect lives for one application; what it carries
// between rebuilds (special, extra words 1 and 2, the first-application
// flag) is kept here. Extra word 3 records that its arrival test was made.
class CEffect177 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect177)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;
};

// Opcodes 178 and 179: a to-hit (178) or damage (179) bonus against
// creatures of one identity, the bonus in the special field (kept in extra
// word 1 from the first application).
class CEffect178 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect178)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect179 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect179)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcodes 182 and 183: the effect of an EFF resource applied while an item
// of that name is worn or in a quick slot (182, the EFF in the second
// resource) or while an item of a type is equipped (183).
class CEffect182 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect182)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};
class CEffect183 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect183)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 143: an item created in an inventory slot, taken away again by an
// opcode-123 effect when this effect's time is up (unless permanent).
class CEffect143 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect143)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 146: the effect's source casts the resource at the creature,
// through its action queue, directly at a caster level, or at once.
class CEffect146 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect146)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 147: the creature learns the spell, by its intelligence's chance.
class CEffect147 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect147)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 148: the resource cast at the effect's target point, by the
// source's action queue or by the creature at once.
class CEffect148 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect148)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 171: the creature knows the spell (by its own type).
class CEffect171 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect171)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 172: every memorised copy of the spell is forgotten.
class CEffect172 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect172)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

// Opcode 214: a list of spells to choose from, from a table (second
// parameter 0) or the known wizard spells, shown on the action bar.
class CEffect214 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect214)
  uint32_t ApplyEffect(CGameSprite& creature) override;
};

namespace vortan::detail {
// One EFF proxy (177, 182, 183, or the removal's look into a 177) running
// its inner effect. They nest at most as deep as the area objects let
// opcode 177 nest: an EFF that names itself would otherwise recurse until
// the stack runs out. `Refused` is true (with one log line naming the
// resource) when this one would go deeper; it then must not run.
class ProxyScope {
 public:
  explicit ProxyScope(const CResRef& resource);
  ~ProxyScope();
  ProxyScope(const ProxyScope&) = delete;
  ProxyScope& operator=(const ProxyScope&) = delete;
  bool Refused() const { return m_refused; }

 private:
  bool m_refused;
};
}  // namespace vortan::detail
