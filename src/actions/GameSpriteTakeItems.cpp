// The receiving creature's side of a transfer by slot category: each giveable item of the source reaches it by a give message and leaves the source by a slot removal.
#include "creature/GameSprite.h"

#include <memory>

#include "ai/PartyItemActions.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/NetMessageTransformItem.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr int32_t kSlots = 39, kFist = 10;

bool Giveable(CItemInstance* item) {
  return item != nullptr && (item->GetItemFlags() & 0x4) != 0 && (item->GetFlags() & 0x8) == 0;
}

}  // namespace

void CGameSprite::TakeItemsByCategory(CGameSprite* source, uint32_t category) {
  if (source == nullptr) return;
  // Only the host (or a single-player game) hands out the items; every
  // machine empties the source's slots.
  const bool gives = !vortan::SessionClient(vortan::CurrentGameServices());
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (slot == kFist) continue;
    CItemInstance* item = source->m_equipment[slot].get();
    if (!Giveable(item)) continue;
    if (category > 4) return;
    if (!CNetMessageMoveItemsBySlot::InCategory(category, slot)) continue;
    if (slot >= 15 && slot <= 17) source->SetQuickItemButton(slot - 15, CButtonData());
    if (slot >= 35 && slot <= 38) source->SetQuickWeaponButton(slot - 35, CButtonData());
    if (gives)
      PostMessage(std::make_unique<CNetMessageGiveItem>(vortan::items::ItemRecordOf(*item), CResRef(), m_id, m_id));
    auto removal = std::make_unique<CNetMessageRemoveSlotItem>(source->m_id, source->m_id, int16_t(slot));
    removal->m_callerId = m_id;
    PostMessage(std::move(removal));
  }
  source->UpdateActionBarIfSelected(255);
}
