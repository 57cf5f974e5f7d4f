// The status triggers that ask what creatures, containers and the party carry: items in slots, in bags and in containers, counts, and a full backpack.
#include <algorithm>
#include <cstdint>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace {

using vortan::TriggerLookup;

constexpr uint32_t kIdentified = 0x1;
constexpr int32_t kModeBagsCounted[] = {0x182, 0x502};
constexpr int32_t kFirstBackpackSlot = 18, kLastBackpackSlot = 33;
constexpr int32_t kFirstQuiverSlot = 11, kLastQuiverSlot = 14;

bool SameName(CItemInstance* item, const CString& name) { return item != nullptr && item->GetResRef() == name; }

CItemInstance* SlotItem(CGameSprite& c, int32_t slot) {
  return slot >= 0 && slot < CGameSprite::kSlotCount ? c.m_equipment[slot].get() : nullptr;
}

// The slot of the first bag (an item whose contents the game keeps as a
// store) holding at least max(n, 1) of the item, only identified ones when
// asked; -1 for none. It counts and takes nothing out.
int32_t FindBagHolding(CGameSprite& c, const CResRef& name, int32_t n, bool identifiedOnly) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return -1;
  const uint32_t wanted = uint32_t(std::max(n, 1));
  for (int32_t slot = 0; slot < CGameSprite::kSlotCount; ++slot) {
    CItemInstance* bag = c.m_equipment[slot].get();
    if (bag == nullptr || !CGameSprite::IsContainerItem(*bag)) continue;
    game->OpenStore(bag->GetResRef(), 0);
    const CStoreData* store = game->FindOpenStore(bag->GetResRef());
    if (store == nullptr) continue;
    uint32_t held = 0;
    for (int32_t i = 0; i < store->GetSaleCount(); ++i) {
      const StoreSaleEntry* e = store->GetSaleEntry(i);
      if (e == nullptr || !(store->GetSaleItemResRef(i) == name)) continue;
      if (identifiedOnly && (e->flags & kIdentified) == 0) continue;
      held += e->count;
    }
    game->ReleaseStore(bag->GetResRef());
    if (held >= wanted) return slot;
  }
  return -1;
}

bool HoldsAnywhere(CGameSprite& c, const CString& name) {
  return c.FindItemSlot(name, 0, false, false) != -1 || FindBagHolding(c, name, 0, false) != -1;
}

bool BackpackFull(CGameSprite& c) {
  for (int32_t slot = kFirstBackpackSlot; slot <= kLastBackpackSlot; ++slot)
    if (c.m_equipment[slot] == nullptr) return false;
  return true;
}

// 0x4075: reading each item by index lets the container drop the ones
// whose time has run out.
bool ContainerReadsItem(CGameContainer& box, const CString& name) {
  for (int32_t i = 0; i < box.GetItemCount(); ++i)
    if (SameName(box.GetItem(int16_t(i)), name)) return true;
  return false;
}

// The party in join order; a member whose lookup fails is null.
template <typename Visit>
void ForEachMember(const CMerGame& game, Visit visit) {
  for (int32_t i = 0; i < game.m_nPartySize; ++i)
    if (!visit(vortan::ResolveCreature(game.GetPartyMemberId(i)))) return;
}

int32_t PartyHolds(const CMerGame& game, const CString& name) {
  bool found = false;
  ForEachMember(game, [&](CGameSprite* c) {
    if (c == nullptr) return false;  // a lost member ends the search
    found = HoldsAnywhere(*c, name);
    return !found;
  });
  return found ? 1 : 0;
}

// The first member holding the item in a slot decides by that item's
// identified bit; bags count only with an identified copy.
int32_t PartyHoldsIdentified(const CMerGame& game, const CString& name) {
  int32_t answer = 0;
  ForEachMember(game, [&](CGameSprite* c) {
    if (c == nullptr) return true;
    const int32_t slot = c->FindItemSlot(name, 0, false, false);
    if (slot != -1) {
      answer = (c->m_equipment[slot]->GetFlags() & kIdentified) != 0 ? 1 : 0;
      return false;
    }
    if (FindBagHolding(*c, name, 0, true) != -1) {
      answer = 1;
      return false;
    }
    return true;
  });
  return answer;
}

// The party's count of the item; false (no count) when a member is lost.
bool PartyCount(const CMerGame& game, const CString& name, int64_t& total) {
  const bool bags = std::find(std::begin(kModeBagsCounted), std::end(kModeBagsCounted), game.m_nInteractionMode) !=
                    std::end(kModeBagsCounted);
  bool complete = true;
  total = 0;
  ForEachMember(game, [&](CGameSprite* c) {
    if (c == nullptr) return complete = false;
    total += c->CountItems(name);
    if (bags) total += c->CountItemInContainers(name, UINT32_MAX, 0xFFFF);
    return true;
  });
  return complete;
}

}  // namespace

int32_t vortan::EvaluateItemTrigger(CScriptedObject& self, const CScriptTrigger& t) {
  const uint16_t id = t.m_id;
  const CString& name = t.m_string1;
  switch (id) {
    case 0x4061: {
      CAreaObject* o = FindTriggerObject(self, t, TriggerLookup::NamedObject);
      if (auto* c = dynamic_cast<CGameSprite*>(o)) {
        if (t.m_param1 != 0) return c->HasItemWithFlags(uint32_t(t.m_param1), t.m_param2 != 0) ? 1 : 0;
        return HoldsAnywhere(*c, name) ? 1 : 0;
      }
      if (auto* box = dynamic_cast<CGameContainer*>(o)) {
        if (t.m_param1 != 0) return box->HasItemWithFlags(uint32_t(t.m_param1), uint32_t(t.m_param2)) ? 1 : 0;
        return box->FindItemByResRef(name) != -1 ? 1 : 0;
      }
      return 0;
    }
    case 0x40E8: {
      CAreaObject* o = FindTriggerObject(self, t, TriggerLookup::NamedObject);
      if (auto* c = dynamic_cast<CGameSprite*>(o)) return c->HasItemOfType(uint16_t(t.m_param1), t.m_param2 != 0) ? 1 : 0;
      if (auto* box = dynamic_cast<CGameContainer*>(o)) return box->HasItemOfType(uint16_t(t.m_param1)) ? 1 : 0;
      return 0;
    }
    case 0x407F:
    case 0x40C2:
    case 0x4104:
    case 0x4103:
    case 0x40B2:
    case 0x40C1: {
      auto* c = dynamic_cast<CGameSprite*>(FindTriggerObject(self, t, TriggerLookup::NamedObject));
      if (c == nullptr) return 0;
      switch (id) {
        case 0x407F: return c->FindItemSlot(name, 0, true, false) != -1 ? 1 : 0;
        case 0x40C2: return c->FindItemSlot(name, 0, true, true) != -1 ? 1 : 0;
        case 0x4104: {
          // A saved slot outside the inventory is never an index.
          const int32_t slot = c->m_selectedWeapon;
          return slot >= kFirstQuiverSlot && slot <= kLastQuiverSlot && SameName(SlotItem(*c, slot), name) ? 1 : 0;
        }
        case 0x4103: return SameName(SlotItem(*c, t.m_param1), name) ? 1 : 0;
        case 0x40B2: return SlotItem(*c, t.m_param1) != nullptr ? 1 : 0;
        default: return BackpackFull(*c) ? 1 : 0;
      }
    }
    case 0x4075: {
      auto* box = dynamic_cast<CGameContainer*>(FindTriggerObject(self, t, TriggerLookup::NearestMatch));
      return box != nullptr && ContainerReadsItem(*box, name) ? 1 : 0;
    }
    case 0x4077:
    case 0x4078:
    case 0x4079: {
      CAreaObject* o = FindTriggerObject(self, t, TriggerLookup::NamedObject);
      int16_t count = 0;
      if (auto* c = dynamic_cast<CGameSprite*>(o)) count = int16_t(c->CountItems(name));
      else if (auto* box = dynamic_cast<CGameContainer*>(o)) count = box->CountItemsByResRef(name);
      else return 0;
      return CompareTriggerValue(id - 0x4077, count, t.m_param1) ? 1 : 0;
    }
    default: break;
  }
  const CMerGame* game = GetGame();
  if (game == nullptr) return 0;
  switch (id) {
    case 0x4042: return PartyHolds(*game, name);
    case 0x40A9: return PartyHoldsIdentified(*game, name);
    case 0x407A:
    case 0x407B:
    case 0x407C: {
      int64_t total = 0;
      return PartyCount(*game, name, total) && CompareTriggerValue(id - 0x407A, int32_t(total), t.m_param1) ? 1 : 0;
    }
    default: return 0;
  }
}
