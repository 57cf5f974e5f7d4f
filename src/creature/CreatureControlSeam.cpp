// The default creature side of a change of owner.
#include "creature/CreatureControlSeam.h"

#include "creature/GameSprite.h"

namespace vortan {

namespace {
ICreatureControl g_defaultControl;
ICreatureControl* g_control = nullptr;
}  // namespace

bool ICreatureControl::HasItemInSlot(const CGameSprite& creature, int32_t slot) const {
  if (slot < 0 || slot >= CGameSprite::kSlotCount) return false;
  return creature.m_equipment[slot] != nullptr;
}

void ICreatureControl::RemoveItemFromSlot(CGameSprite& creature, int32_t slot) {
  if (slot < 0 || slot >= CGameSprite::kSlotCount) return;
  creature.m_equipment[slot].reset();
}

// The creature keeps no such state yet; the call is the place it will go.
void ICreatureControl::SetControlledHere(CGameSprite& creature, uint8_t state) { (void)creature, (void)state; }

ICreatureControl& CreatureControl() { return g_control != nullptr ? *g_control : g_defaultControl; }
void SetCreatureControlForTest(ICreatureControl* control) { g_control = control; }

}  // namespace vortan
