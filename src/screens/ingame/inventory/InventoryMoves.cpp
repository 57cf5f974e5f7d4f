// The inventory's item moves: the held item exchanged with a slot, a portrait or the worn slot, and put back when the screen is left.
#include <memory>

#include "area/objects/AreaObject.h"
#include "area/objects/ObjectServices.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "screens/ingame/inventory/ScreenInventory.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuMouse.h"

namespace {

// Cast to int32_t this becomes -1, the value ShowInventoryError gets when there is no message to
// show, so a strref left untouched needs no special case.
constexpr uint32_t kNoStrref = 0xFFFFFFFFu;
constexpr uint32_t kStrOutOfReach = 0xF00383;
constexpr uint32_t kStrMemberDead = 0xF00382;
constexpr uint32_t kStrBackpackFull = 0xF0003A;
// The largest uint16_t. StartSlotDrag replaces unusable counts with it, and ReturnHeldItem uses it
// for its moves.
constexpr uint16_t kAllOfStack = 0xFFFF;
constexpr int16_t kAnyBackpackSlot = 0x7FFF;
constexpr uint32_t kStateDead = 0x800;
// Compared with a squared distance, so no square root is needed; the reach itself is 512 units
// along x.
constexpr int32_t kReachSquared = 512 * 512;
const CResRef kGoldItem("MISC07");

// Only negative numbers are stopped here; the upper bound is left to GetPartyCreature, so callers
// check the result for null, and SwapWithPortrait also compares with the party size.
CGameSprite* PartyMember(int32_t portrait) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && portrait >= 0 ? game->GetPartyCreature(portrait) : nullptr;
}

bool IsDead(const CGameSprite& c) { return (c.GetLiveStats().m_nState & kStateDead) != 0; }

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The member's item in a screen slot of the doll, quick slots or backpack.
CItemInstance* SlotItem(CGameSprite& member, int32_t screenSlot) {
  // Screen slots and m_equipment use different numbering, so the slot is translated first. A
  // result outside the array reads as an empty slot, which callers cannot tell from a real empty
  // one.
  const int32_t inv = CScreenInventory::GetInventorySlotOfDollSlot(screenSlot);
  return inv >= 0 && inv < CGameSprite::kSlotCount ? member.m_equipment[inv].get() : nullptr;
}

// The first button of an item slot's list for that ability location, or
// empty button data.
CButtonData FirstButton(CGameSprite& member, int32_t inventorySlot, uint8_t location) {
  std::unique_ptr<std::vector<CButtonData>> list = member.GetItemButtonList(inventorySlot, location, 0xFFFF);
  return list != nullptr && !list->empty() ? list->front() : CButtonData{};
}

void SelectFist(CGameSprite& member) { member.SelectWeaponAbility(CGameSprite::kSlotFist, 0, 0, 0); }

// The interface's statistics panel is told to read the member again; an
// interface without the function, or one whose call fails, changes nothing
// here.
void ResetStatsDisplay() { vortan::world::CallGlobal("resetStatsDisplay"); }

// Pile -1 means there is no pile. Both tests sit here so that callers can pass whatever pile
// number they hold.
void SendPileMessage(int32_t pile) {
  if (pile != -1 && SessionRunning()) vortan::AreaObjectServices().SendContainerUpdate(pile);
}

}  // namespace

// The ranges are 1-4 weapons, 5-7 quick items, 15-17 quiver, 30-45 backpack and 68-75 ground rows;
// 11-14 and 21-26 are the remaining worn slots. Zero is excluded, which lets GetSlotForItem use it
// for "no slot".
bool CScreenInventory::IsMoveSlot(int32_t slot) {
  return (slot >= 1 && slot <= 7) || (slot >= 11 && slot <= 17) || (slot >= 21 && slot <= 26) ||
         (slot >= 30 && slot <= 45) || (slot >= 68 && slot <= 75);
}

bool CScreenInventory::IsWithinReach(int32_t member) {
  // An item with no recorded owner has no point to measure from, so everyone counts as within
  // reach.
  if (m_nHeldOwner == -1) return true;
  CGameSprite* owner = PartyMember(m_nHeldOwner);
  CGameSprite* other = PartyMember(member);
  if (owner == nullptr || other == nullptr || owner->m_pArea == nullptr || other->m_pArea == nullptr) return false;
  if (IsDead(*other) || owner->m_pArea != other->m_pArea) return false;
  // Widened to 64 bits before subtracting, so neither the difference nor its square can overflow.
  const int64_t dx = int64_t(owner->m_pos.x) - other->m_pos.x;
  const int64_t dy = int64_t(owner->m_pos.y) - other->m_pos.y;
  // Vertical distance weighs 4/3 as much as horizontal: 512 units along x or 384 along y is just
  // in reach, since 384 * 384 * 16 / 9 = 262144 = 512 * 512. The multiplication comes before the
  // division to keep integer precision.
  return dx * dx + dy * dy * 16 / 9 <= kReachSquared;
}

bool CScreenInventory::SwapSlot(int32_t slot, int32_t showErrors, int32_t count, int32_t drag) {
  Record("SwapSlot", slot, showErrors, count, drag);
  // A number outside the screen's slots names nothing to exchange with.
  if (!IsMoveSlot(slot)) {
    vortan::LogWarn("inventory: no slot %d to exchange the held item with", int(slot));
    return false;
  }
  CMerGame* game = vortan::GetGame();
  const int16_t memberIndex = GetSelectedPartySlot();
  CGameSprite* member = PartyMember(memberIndex);
  if (game == nullptr || member == nullptr) return false;
  // 1, 2: a weapon slot the member lacks, or a member out of the owner's reach.
  if (slot >= 1 && slot <= 4 && !IsWeaponSlotAvailable(slot)) return false;
  if (!IsWithinReach(memberIndex)) {
    if (showErrors != 0) ShowInventoryError(int32_t(kStrOutOfReach));
    return false;
  }
  // Nothing held and nothing in the slot: nothing to exchange.
  if (m_pHeldItem == nullptr && slot < 68 && SlotItem(*member, slot) == nullptr) return false;
  // The swaps below take m_pHeldItem by reference and replace it, so the item held before the move
  // is remembered here for the button, sound and emptiness checks.
  CItemInstance* const oldHeld = m_pHeldItem;
  const uint16_t moveCount = uint16_t(count);
  uint32_t strref = kNoStrref;
  bool done = false;
  bool equipmentMove = false;
  const bool ground = slot >= 68;

  if (ground) {
    const int32_t pile = GetGroundPile(memberIndex, 0);
    if (pile != -1) {
      // Slots 68-75 are a window of eight onto the pile, shifted by m_nGroundOffset. With offset
      // 8, slot 70 is entry 10; if the pile holds 7 items, entries 7, 8 and 9 are first swapped
      // with a null item, then entry 10 gets the real exchange.
      const int32_t entry = m_nGroundOffset + slot - 68;
      for (int32_t e = game->GetContainerItemCount(pile); e < entry; ++e) {
        CItemInstance* none = nullptr;
        uint32_t word = 0;
        game->SwapContainerItem(pile, uint16_t(e), none, word, kAllOfStack, 0);
      }
      uint32_t word = 0;
      done = game->SwapContainerItem(pile, uint16_t(entry), m_pHeldItem, word, moveCount, 0) != 0;
      SendPileMessage(pile);
    }
  } else if (slot >= 30) {
    const int16_t inv = int16_t(GetInventorySlotOfDollSlot(slot));
    done = game->SwapInventorySlotItem(memberIndex, m_pHeldItem, inv, strref, moveCount, 0, drag, 0) != 0;
    if (done) SetCursorKind(0);
  } else {
    equipmentMove = true;
    const int16_t inv = int16_t(GetInventorySlotOfDollSlot(slot));
    const bool quiver = slot >= 15 && slot <= 17;
    int32_t rememberedLauncher = -1;
    // Taken before the exchange, because the test further down asks whether this slot was the
    // selected weapon when the move began.
    int16_t selectedBefore = member->m_selectedWeapon;
    CResRef oldHeldIcon;
    uint16_t oldHeldUses = 0;
    if (oldHeld != nullptr) {
      oldHeld->GetIcon(oldHeldIcon);
      oldHeldUses = oldHeld->GetUsageCount(0);
    }
    if (quiver) {
      // More of the same ammunition onto a full stack is refused quietly.
      CItemInstance* there = member->m_equipment[inv].get();
      // Returning here is harmless to state: neither the item, the buttons nor the held origin has
      // been touched yet.
      if (oldHeld != nullptr && there != nullptr && there->GetResRef() == oldHeld->GetResRef() &&
          there->GetUsageCount(0) == there->GetMaxStackable())
        return false;
      // Looked up before the swap, since the launcher may no longer be found for this slot once
      // the ammunition has left it. The second lookup after the swap gives the new situation.
      rememberedLauncher = member->FindLauncherSlot(uint16_t(inv), 0);
    }
    done = game->SwapEquipmentSlotItem(memberIndex, inv, m_pHeldItem, strref, moveCount, 0, nullptr) != 0;
    if (done) {
      const bool filled = member->m_equipment[inv] != nullptr;
      // False only when an empty hand took everything out of the slot. Taking part of a stack
      // leaves the slot filled, so the button is rebuilt rather than cleared.
      const bool something = oldHeld != nullptr || filled;
      if (slot >= 1 && slot <= 4) {
        const int32_t k = slot - 1;
        // SelectWeaponAbility changes the selection as well as answering, so the short circuit
        // matters: an emptied slot is never selected.
        const bool selected = something && member->SelectWeaponAbility(inv, 0, 0, 0) == 1;
        if (selected) {
          member->SetQuickWeaponButton(k, FirstButton(*member, inv, 1));
        } else {
          member->SetQuickWeaponButton(k, CButtonData{});
          // The fist is chosen only if the selection was this slot or already the fist; another
          // weapon the member has in hand stays selected.
          if (member->m_selectedWeapon == inv || member->m_selectedWeapon == CGameSprite::kSlotFist)
            SelectFist(*member);
          member->RefreshState();
        }
      } else if (slot >= 5 && slot <= 7) {
        CButtonData button;
        if (something) {
          button = FirstButton(*member, inv, 3);
          // A button with no count that is also not shown is replaced by an empty one, so nothing
          // stale from it reaches the quick item.
          if (button.m_count == 0 && button.m_bShown == 0) button = CButtonData{};
        }
        member->SetQuickItemButton(slot - 5, button);
      } else if (quiver) {
        const int32_t launcher = member->FindLauncherSlot(uint16_t(inv), 0);
        if (launcher != -1 && something) {
          member->SelectWeaponAbility(inv, 0, 0, 0);
          // FindLauncherSlot answers with an inventory slot, and weapon slots start at 35 there,
          // so a launcher in slot 36 owns quick weapon button 1.
          member->SetQuickWeaponButton(launcher - 35, FirstButton(*member, inv, 1));
        } else {
          if (launcher != -1) member->SetQuickWeaponButton(launcher - 35, CButtonData{});
          if (rememberedLauncher != -1) {
            CButtonData shown;
            member->GetQuickWeaponButton(rememberedLauncher - 35, shown);
            // The button carries no link to its item, so the ammunition that was held is
            // recognised by its icon and count as they were before the swap.
            const bool showsHeld = oldHeld != nullptr && shown.m_count == oldHeldUses && shown.m_icon == oldHeldIcon;
            if (selectedBefore == inv || showsHeld) member->SetQuickWeaponButton(rememberedLauncher - 35, CButtonData{});
          }
          if (member->m_selectedWeapon == inv || member->m_selectedWeapon == CGameSprite::kSlotFist)
            SelectFist(*member);
        }
      }
      game->GetButtonArray().RefreshState();
    }
  }

  // 5. Gold in the hand goes to the party, whether or not the move was made.
  if (m_pHeldItem != nullptr && m_pHeldItem->GetResRef() == kGoldItem) {
    CItemInstance* gold = m_pHeldItem;
    m_pHeldItem = nullptr;
    game->AddPartyGold(int32_t(gold->GetUsageCount(0)));
    PlayItemSound(gold, gold);
    // Handed over last, because the count and the sound above still read the item.
    game->AddDeferredItem(gold);
    // Nothing is held now: no origin is left to measure the reach from.
    m_nHeldOwner = -1;
    m_nHeldFromSlot = -1;
  }
  // 6. The portraits' marks start again; the move sounds.
  if (done) {
    for (PortraitTint& tint : m_portraitTints) tint.shown = false;
    if (showErrors != 0) {
      if (oldHeld != nullptr)
        PlayItemSound(oldHeld, nullptr);
      else
        PlayItemSound(nullptr, m_pHeldItem);
    }
  }
  // 7, 8.
  ResetStatsDisplay();
  // Runs after the marks are cleared and after any gold has left the hand, so the tints match what
  // is held now.
  TintPortraitsForHeldItem();
  // 9. Messages: a waiting one first; only an equipment move shows one.
  if (done) {
    uint32_t shown = strref;
    // With showErrors zero a waiting message is left in place for a later call that may show it.
    if (showErrors != 0 && m_nPendingError != 0) {
      shown = uint32_t(m_nPendingError);
      m_nPendingError = 0;
    }
    ShowInventoryError(showErrors != 0 && equipmentMove && shown != kNoStrref ? int32_t(shown) : -1);
  } else {
    ShowInventoryError(showErrors != 0 ? int32_t(strref) : -1);
  }
  // 10, 11.
  if (done) {
    // The origin describes the item now in hand. After an exchange with slot 30 the item lifted
    // out records this member and 30, which ReturnHeldItem later tries first. A failed move keeps
    // the old origin.
    m_nHeldOwner = m_pHeldItem != nullptr ? memberIndex : -1;
    m_nHeldFromSlot = m_pHeldItem != nullptr ? slot : -1;
  }
  if (!ground) UpdateCharacter();
  return done;
}

// Gives the held item to the member at a portrait. A refusal found beforehand skips the swap;
// otherwise the swap's own strref becomes the refusal if it fails.
bool CScreenInventory::SwapWithPortrait(int32_t portrait, int32_t showErrors) {
  Record("SwapWithPortrait", portrait, showErrors);
  CMerGame* game = vortan::GetGame();
  CGameSprite* target = PartyMember(portrait);
  if (game == nullptr || m_pHeldItem == nullptr) return false;
  // A portrait number outside the party names no one to give it to.
  if (target == nullptr || portrait >= game->m_nPartySize) {
    vortan::LogWarn("inventory: no party member at portrait %d to take the held item", int(portrait));
    return false;
  }
  uint32_t refusal = kNoStrref;
  int16_t targetSlot = kAnyBackpackSlot;
  // The owner needs no distance check, but must be alive and have a free slot, which is then named
  // exactly. For anyone else the swap gets kAnyBackpackSlot and reports its own refusal.
  if (portrait == m_nHeldOwner) {
    const int32_t free = game->FindFreeInventorySlot(int16_t(portrait));
    if (IsDead(*target))
      refusal = kStrMemberDead;
    else if (free == -1)
      refusal = kStrBackpackFull;
    else
      targetSlot = int16_t(free);
  } else if (!IsWithinReach(portrait)) {
    // IsWithinReach also fails for a dead member, so the two causes are separated again to pick
    // the right message.
    refusal = IsDead(*target) ? kStrMemberDead : kStrOutOfReach;
  }
  CItemInstance* const oldHeld = m_pHeldItem;
  bool done = false;
  if (refusal == kNoStrref) {
    uint32_t strref = kNoStrref;
    done = game->SwapInventorySlotItem(int16_t(portrait), m_pHeldItem, targetSlot, strref, kAllOfStack, 0, 1, 1) != 0;
    if (!done) refusal = strref;
  }
  if (done) {
    SetCursorKind(0);
    ResetStatsDisplay();
    UpdateCharacter();
    for (PortraitTint& tint : m_portraitTints) tint.shown = false;
    m_nHeldOwner = -1;
    m_nHeldFromSlot = -1;
  }
  if (showErrors != 0) {
    if (!done) {
      ShowInventoryError(int32_t(refusal));
    } else {
      ShowInventoryError(-1);
      if (oldHeld != nullptr)
        PlayItemSound(oldHeld, nullptr);
      else
        PlayItemSound(nullptr, m_pHeldItem);
    }
  }
  return done;
}

bool CScreenInventory::StartSlotDrag(int32_t slot, int32_t count) {
  // Counts outside 1 to 65534 mean the whole stack. Without this, SwapSlot's cut to 16 bits would
  // turn 70000 into 4464. The result is true even if the move is refused; SwapSlot shows the
  // reason itself.
  SwapSlot(slot, 1, count > 0 && count < kAllOfStack ? count : kAllOfStack, 1);
  return true;
}

int32_t CScreenInventory::SwapWithAppearance() {
  const int32_t slot = GetSlotForItem();
  return slot == 0 ? 0 : vortan::ui::BeginInventorySlotDrag(slot, -1);
}

// Gives the first empty slot in the range, or the last usable one when all are taken, so the item
// there gets exchanged. With two weapon slots, both full, the range 1-4 gives 2.
int32_t CScreenInventory::FindFreeDollSlot(int32_t first, int32_t last) {
  CMerGame* game = vortan::GetGame();
  const int16_t memberIndex = GetSelectedPartySlot();
  CGameSprite* member = PartyMember(memberIndex);
  if (game == nullptr || member == nullptr) return last;
  const int32_t weaponSlots = game->GetNumWeaponSlots(memberIndex);
  int32_t lastAvailable = -1;
  for (int32_t s = first; s <= last; ++s) {
    if (s >= 1 && s <= 4 && s > weaponSlots) continue;
    if (SlotItem(*member, s) == nullptr) return s;
    lastAvailable = s;
  }
  return lastAvailable != -1 ? lastAvailable : last;
}

// Chooses a screen slot from the held item's type, with 0 for none. Paired and grouped slots go
// through FindFreeDollSlot, so the answer can depend on what the selected member wears.
int32_t CScreenInventory::GetSlotForItem() {
  CItemInstance* held = m_pHeldItem;
  if (held == nullptr) return 0;
  const uint16_t type = held->GetItemType();
  switch (type) {
    case 1: return 14;
    case 2: return 11;
    case 3: return 21;
    case 4: return 25;
    case 5:
    case 14:
    case 31: {
      const int32_t s = FindFreeDollSlot(15, 17);
      CGameSprite* member = PartyMember(GetSelectedPartySlot());
      // An occupied answer means the whole quiver is full. Then a stack with room is looked for
      // from 17 down to 15, and failing that slot 17 is exchanged.
      if (member == nullptr || SlotItem(*member, s) == nullptr) return s;
      for (int32_t q : {17, 16, 15})
        if (CanStackIntoSlot(q)) return q;
      return 17;
    }
    case 6: return 12;
    case 7: return 13;
    case 10: return FindFreeDollSlot(22, 23);
    case 12: return 26;
    case 32: return 24;
    case 0:
    case 8:
    case 9:
    case 11:
    case 13: return FindFreeDollSlot(5, 7);
    default: break;
  }
  if (type >= 15 && type <= 30) return FindFreeDollSlot(1, 4);
  if (type >= 33 && type <= 38) return FindFreeDollSlot(5, 7);
  CMerGame* game = vortan::GetGame();
  // Types 0 to 38 have all returned above, so only higher numbers are looked up in the rules.
  // Their slot numbers are a separate numbering, translated here to screen slots; without a game
  // the answer is 0.
  switch (game != nullptr ? game->m_rules.GetItemTypeSlot(type) : -1) {
    case 0: return 14;
    case 1: return 11;
    case 2: return 21;
    case 3: return 25;
    case 4: return 24;
    case 5: return 12;
    case 6: return 13;
    case 7:
    case 8: return FindFreeDollSlot(22, 23);
    case 9: return 26;
    case 11: return FindFreeDollSlot(15, 17);
    case 15: return FindFreeDollSlot(5, 7);
    case 35: return FindFreeDollSlot(1, 4);
    default: return 0;
  }
}

// The lower layers' question (the item comparison's worn item and the
// tints): the item's own default slot, an inventory slot, -1 for none.
int32_t CScreenInventory::GetSlotForItem(CItemInstance* item) {
  // This overload answers in inventory numbering with -1 for none, so its result must not be
  // passed to SwapSlot, which expects screen slots.
  Record("GetSlotForItem", item != nullptr ? item->GetItemName() : CResRef());
  const int32_t slot = item != nullptr ? item->GetDefaultSlot() : -1;
  return slot >= 0 && slot < CGameSprite::kSlotCount ? slot : -1;
}

bool CScreenInventory::CanStackIntoSlot(int32_t slot) {
  CGameSprite* member = PartyMember(GetSelectedPartySlot());
  if (member == nullptr || m_pHeldItem == nullptr) return false;
  CItemInstance* there = SlotItem(*member, slot);
  if (there == nullptr) return true;
  // The held item must have the identified flag and no other, while the one in the slot only needs
  // that bit among its flags. A stack of 15 out of 20 qualifies, 20 out of 20 does not; the held
  // count is not considered.
  return there->GetResRef() == m_pHeldItem->GetResRef() && there->GetUsageCount(0) < there->GetMaxStackable() &&
         there->GetMaxStackable() > 1 && m_pHeldItem->GetFlags() == CItemInstance::kIdentified &&
         (there->GetFlags() & CItemInstance::kIdentified) != 0;
}

// Tries one place after another and tests m_pHeldItem before each, since any swap may have emptied
// the hand or left another item in it.
void CScreenInventory::ReturnHeldItem() {
  CMerGame* game = vortan::GetGame();
  if (m_pHeldItem != nullptr && game != nullptr) {
    const int16_t shown = m_nSelectedSlot;
    // An item from no member (the ground, a container) goes back for the
    // member shown.
    m_nSelectedSlot = m_nHeldOwner >= 0 ? int16_t(m_nHeldOwner) : CVortanEngine::GetSelectedPartySlot();
    // Kept in a local because a successful SwapSlot rewrites m_nHeldOwner, while the later steps
    // still need the same member.
    const int16_t ownerIndex = m_nSelectedSlot;
    m_bItemReturned = 1;
    CGameSprite* owner = PartyMember(ownerIndex);
    // Back to where it came from when that is free, else the first free
    // backpack slot, else the ground at the owner's feet.
    if (owner != nullptr && m_nHeldFromSlot != -1 && m_nHeldFromSlot < 68 && SlotItem(*owner, m_nHeldFromSlot) == nullptr)
      SwapSlot(m_nHeldFromSlot, 0, kAllOfStack, 1);
    if (m_pHeldItem != nullptr && owner != nullptr)
      for (int32_t s = 30; s <= 45; ++s)
        if (SlotItem(*owner, s) == nullptr) {
          // The search ends at the first empty slot even if the swap is refused; the ground is
          // tried next.
          SwapSlot(s, 0, kAllOfStack, 1);
          break;
        }
    if (m_pHeldItem != nullptr && owner != nullptr) {
      const int32_t pile = game->FindOrCreateGroundPile(owner->m_id);
      if (pile != -1) {
        uint32_t word = 0;
        game->SwapContainerItem(pile, uint16_t(kAnyBackpackSlot), m_pHeldItem, word, kAllOfStack, 0);
        SendPileMessage(pile);
      }
    }
    // A critical item takes the place of the first backpack item that is
    // not; that one goes on looking for a place below.
    if (m_pHeldItem != nullptr && owner != nullptr && (m_pHeldItem->GetItemFlags() & 0x1) != 0)
      for (int32_t s = 30; s <= 45; ++s) {
        CItemInstance* there = SlotItem(*owner, s);
        if (there != nullptr && (there->GetItemFlags() & 0x1) == 0) {
          uint32_t strref = kNoStrref;
          // The swap leaves the displaced item in m_pHeldItem, so the loop over the other members
          // continues with that one. If every backpack item is critical, the original item goes on
          // instead.
          game->SwapInventorySlotItem(ownerIndex, m_pHeldItem, int16_t(GetInventorySlotOfDollSlot(s)), strref,
                                      kAllOfStack, 0, 0, 0);
          break;
        }
      }
    // Rather than lose it: any other member's free backpack slot.
    for (int32_t p = 0; m_pHeldItem != nullptr && p < game->m_nPartySize; ++p) {
      if (p == ownerIndex || PartyMember(p) == nullptr || game->FindFreeInventorySlot(int16_t(p)) == -1) continue;
      uint32_t strref = kNoStrref;
      game->SwapInventorySlotItem(int16_t(p), m_pHeldItem, kAnyBackpackSlot, strref, kAllOfStack, 0, 1, 0);
    }
    if (m_pHeldItem != nullptr) {
      vortan::LogWarn("inventory: the held item %s found no place in the party or on the ground and leaves play",
                      m_pHeldItem->GetResRef().ToString().GetString());
      game->AddDeferredItem(m_pHeldItem);
      m_pHeldItem = nullptr;
    }
    m_nSelectedSlot = shown;
  }
  // Done even when nothing was held, so no old origin can affect a later reach check.
  m_nHeldOwner = -1;
  m_nHeldFromSlot = -1;
  for (int32_t p = 0; p < kPortraits; ++p)
    if (m_bGroundPileKnown[p] != 0) SendPileMessage(m_nGroundPile[p]);
}
