// Creating an item for the acting object and destroying one of its items, for the base actions.
#include "ai/ItemActions.h"

#include <memory>

#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace vortan::items {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr uint16_t kRunning = 0;
constexpr uint32_t kMaxPerRun = 65535;
constexpr int kBackpackFirst = 18, kBackpackLast = 33, kOtherFirst = 34, kOtherLast = 15;

// The ground pile under the object (made when there is none): false when
// none can be had, and the item stays the caller's.
bool DropOnGround(const CScriptedObject& self, std::unique_ptr<CItemInstance>& item) {
  CMerGame* game = GetGame();
  if (game == nullptr) return false;
  const int32_t pileId = game->FindOrCreateGroundPile(self.m_id);
  CAreaObject* object = nullptr;
  if (pileId == -1 || CObjectRegistry::Lookup(pileId, object) != CObjectRegistry::kFound) return false;
  auto* pile = dynamic_cast<CGameContainer*>(object);
  if (pile == nullptr) return false;
  pile->AddItem(item.release(), 1, 32767, 1);
  return true;
}

bool PutInFirstEmpty(CGameSprite& creature, std::unique_ptr<CItemInstance>& item, int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int slot = from;; slot += step) {
    if (!creature.m_equipment[slot]) {
      creature.m_equipment[slot] = std::move(item);
      return true;
    }
    if (slot == to) return false;
  }
}

// Places the item as the acting object's kind asks; false when it could
// only be dropped (or not even that).
bool Place(CScriptedObject& self, std::unique_ptr<CItemInstance> item) {
  if (auto* creature = dynamic_cast<CGameSprite*>(&self)) {
    const bool placed = creature->IsPartyMember() ? PutInFirstEmpty(*creature, item, kBackpackFirst, kBackpackLast)
                                                  : PutInFirstEmpty(*creature, item, kOtherFirst, kOtherLast);
    if (placed) return true;
    DropOnGround(self, item);
    return false;
  }
  if (auto* container = dynamic_cast<CGameContainer*>(&self)) {
    container->AddItem(item.release(), 1, 32767, 1);
    return true;
  }
  return DropOnGround(self, item);
}

}  // namespace

uint16_t CreateItemAction(CScriptedObject& self, CAreaObject*) {
  CScriptAction& a = self.m_curAction;
  if (a.m_id == 256) {
    const int32_t count = ReadJoinedVariable(self, a.m_string1).Value();
    a.m_id = 82;
    a.m_string1 = a.m_string2;
    a.m_number1 = count;
  }
  uint32_t count = uint32_t(a.m_number1);
  uint16_t answer = kDone;
  if (count > kMaxPerRun) {
    a.m_number1 = int32_t(count - kMaxPerRun);
    count = kMaxPerRun;
    answer = kRunning;
  }
  auto item = std::make_unique<CItemInstance>(CResRef(a.m_string1.GetString()), uint16_t(count), uint16_t(a.m_number2),
                                              uint16_t(a.m_number3), uint16_t(0), 0u);
  if (!item->HasResource()) return kFailed;
  return Place(self, std::move(item)) ? answer : kFailed;
}

uint16_t DestroyItemAction(CScriptedObject& self, CAreaObject*) {
  const CResRef name(self.m_curAction.m_string1.GetString());
  if (auto* creature = dynamic_cast<CGameSprite*>(&self)) {
    const int32_t slot = creature->FindItemSlot(name, 0, false, false);
    if (slot >= 0) {
      creature->UnequipItem(slot, false);
      creature->m_equipment[slot].reset();
      return kDone;
    }
    // One copy out of the bags the creature carries (removed there).
    return creature->TakeItemFromContainers(name, 1, 0) >= 0 ? kDone : kFailed;
  }
  if (auto* container = dynamic_cast<CGameContainer*>(&self)) {
    const int16_t index = container->FindItemByResRef(name);
    if (index < 0 || size_t(index) >= container->m_items.size()) return kFailed;
    container->m_items[size_t(index)].reset();
    container->CompactItems();
    return kDone;
  }
  return kFailed;
}

}  // namespace vortan::items
