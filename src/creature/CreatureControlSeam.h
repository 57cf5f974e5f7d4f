// What the remote object map asks of a creature when control of it moves between machines.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CString.h"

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

  // What loading an area asks of a kept creature: the name of the area it
  // stands in (the creature keeps none yet: empty, so it is not placed),
  // its 352-byte saved character record and its rebuilding from one (the
  // creature's own record writer and reader, without placing it), whether
  // its animation can lie down (none can without animations).
  virtual CString GetCurrentAreaName(const CGameSprite& creature) const {
    (void)creature;
    return CString();
  }
  virtual void FillGameCharacterRecord(CGameSprite& creature, std::vector<uint8_t>& record) const;
  virtual void ReadGameCharacterRecord(CGameSprite& creature, const std::vector<uint8_t>& record);
  virtual bool CanLieDown(const CGameSprite& creature) const {
    (void)creature;
    return false;
  }
};

ICreatureControl& CreatureControl();
// Null puts the default back.
void SetCreatureControlForTest(ICreatureControl* control);

}  // namespace vortan
