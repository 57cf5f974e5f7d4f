// What the remote object map asks of a creature when control of it moves between machines.
#pragma once

#include <cstdint>

class CGameSprite;

namespace vortan {

// The creature's side of a change of owner: its sprite-update record, the
// effect lists, the special weapon slot, the control-change reset and the
// remembered "controlled here" state. The creature's own per-frame and
// effects work is not here yet, so the default form only empties slot 34
// and keeps the remembered state in the creature's stand-in field; tests
// install their own to watch the calls.
class ICreatureControl {
 public:
  virtual ~ICreatureControl() = default;
  virtual void ClearSpriteUpdate(CGameSprite& creature) { (void)creature; }
  // Either of the creature's two effect lists holds an effect of the opcode.
  virtual bool HasEffectOfOpcode(const CGameSprite& creature, uint16_t opcode) const {
    (void)creature, (void)opcode;
    return false;
  }
  virtual bool HasItemInSlot(const CGameSprite& creature, int32_t slot) const;
  virtual void RemoveItemFromSlot(CGameSprite& creature, int32_t slot);
  virtual void ResetAfterControlChange(CGameSprite& creature) { (void)creature; }
  virtual void SetControlledHere(CGameSprite& creature, uint8_t state);
};

ICreatureControl& CreatureControl();
// Null puts the default back.
void SetCreatureControlForTest(ICreatureControl* control);

}  // namespace vortan
