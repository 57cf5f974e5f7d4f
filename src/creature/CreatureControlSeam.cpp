// The default creature side of a change of owner.
#include "creature/CreatureControlSeam.h"

#include "creature/CreatureRecords.h"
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
  creature.SyncItemFields();
}

// The creature keeps no such state yet; the call is the place it will go.
void ICreatureControl::SetControlledHere(CGameSprite& creature, uint8_t state) { (void)creature, (void)state; }

ICreatureControl& CreatureControl() { return g_control != nullptr ? *g_control : g_defaultControl; }
void SetCreatureControlForTest(ICreatureControl* control) { g_control = control; }

void ICreatureControl::FillGameCharacterRecord(CGameSprite& creature, std::vector<uint8_t>& record) const {
  CSavedCharacterRecord r;
  uint8_t* image = nullptr;
  creature.FillGameCharacterRecord(r, image, false);
  delete[] image;  // the record alone carries what the new file does not
  record = r.Write();
}

void ICreatureControl::ReadGameCharacterRecord(CGameSprite& creature, const std::vector<uint8_t>& record) {
  CSavedCharacterRecord r;
  if (r.Read(record)) creature.ReadGameCharacterRecord(r, false, false);
}

}  // namespace vortan
