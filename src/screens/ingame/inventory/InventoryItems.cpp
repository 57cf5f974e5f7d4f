// The inventory's item questions and uses: slot information, the ground pile and its pages, the use button, identifying, scroll writing, ability choice and the encumbrance numbers.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "render/image/CVidCell.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/actionbar/MerActionBar.h"
#include "screens/ingame/inventory/Inventory_local.h"
#include "screens/ingame/inventory/ScreenInventory.h"
#include "screens/ingame/world/WorldLua_local.h"

using vortan::inventory::MemberAt;

namespace {

// Answers what the inventory screen asks about a slot and carries out what the player does with
// the item in it. Screen slots are turned into either an index of the member's equipment or an
// entry of the ground pile, and SlotItem does this for most methods. Uses that act on the world
// are posted as messages instead of being run on the spot, so the result of writing a scroll is
// told later through the m_nLearn fields. Changes to an item are followed by a rebuild of its
// quick button where needed and by UpdateCharacter.
constexpr uint32_t kIdentified = CItemInstance::kIdentified;

// Eight screen slots form a window on the pile that starts at m_nGroundOffset: with an offset of
// 8, slot 70 shows entry 10.
bool IsGroundSlot(int32_t slot) { return slot >= 68 && slot <= 75; }
bool IsWeaponSlot(int32_t slot) { return slot >= 1 && slot <= 4; }
bool IsQuickItemSlot(int32_t slot) { return slot >= 5 && slot <= 7; }

// Takes ownership of the message; without a queue it is destroyed unsent.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue) queue->Add(std::move(message));
}

CGameContainer* ContainerOf(int32_t id) {
  CAreaObject* object = nullptr;
  if (id == -1 || CObjectRegistry::Lookup(id, object) != CObjectRegistry::kFound || object == nullptr) return nullptr;
  // The type must be checked before the cast, because the registry hands out area objects of every
  // kind.
  if (object->GetObjectType() != CAreaObject::kTypeContainer) return nullptr;
  return static_cast<CGameContainer*>(object);
}

// The refill of the action bar's buttons after a quick button changed.
void RefreshBar(bool buttons) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->m_buttonArray == nullptr) return;
  if (buttons)
    game->m_buttonArray->UpdateButtons();
  else
    game->m_buttonArray->RefreshState();
}

// The quick button a screen slot feeds, rebuilt from its item's ability 0.
void RebuildQuickButton(CGameSprite& member, int32_t slot) {
  if (IsWeaponSlot(slot)) {
    // Screen slots 1 to 4 are equipment slots 35 to 38 and quick weapon buttons 0 to 3. An empty
    // list puts a blank button in place, so no button of a former item stays behind.
    auto list = member.GetItemButtonList(34 + slot, 1, 0);
    member.SetQuickWeaponButton(slot - 1, list != nullptr && !list->empty() ? list->front() : CButtonData());
  } else if (IsQuickItemSlot(slot)) {
    // Screen slots 5 to 7 are equipment slots 15 to 17 and quick item buttons 0 to 2.
    auto list = member.GetItemButtonList(10 + slot, 3, 0);
    member.SetQuickItemButton(slot - 5, list != nullptr && !list->empty() ? list->front() : CButtonData());
  }
}

// The spell a scroll's ability 1 teaches (its first effect, opcode 147).
bool ScrollSpell(CItemInstance& item, CGameSprite& member, CResRef& spell) {
  // The effect is created only to be looked at, and the unique_ptr frees it on every return. The
  // output spell is written only on success.
  std::unique_ptr<CActiveEffect> effect(item.CreateAbilityEffect(1, 0, &member));
  if (effect == nullptr || effect->m_opcode != 147) return false;
  spell = effect->m_resource;
  return true;
}

// A spell that does not load has level 0 and no exclusion flags, so callers must treat levels
// outside 1 to 9 as unusable.
int32_t SpellLevel(const CResRef& name, uint32_t* exclusion) {
  CSpellRef spell(name);
  const int32_t level = spell.IsValid() ? int32_t(spell.GetLevel()) : 0;
  if (exclusion != nullptr) *exclusion = spell.IsValid() ? spell.GetExclusionFlags() : 0;
  spell.Release();
  return level;
}

bool KnowsWizardSpell(CGameSprite& member, int32_t level, const CResRef& spell) {
  // The level is used as an array index below, so it has to be within 1 to 9.
  if (level < 1 || level > 9) return false;
  for (const CCreatureFileKnownSpell& k : member.m_knownSpellsWizard[level - 1])
    if (CResRef(k.m_spell) == spell) return true;
  return false;
}

// Why the member cannot write the spell into its book: an engine strref,
// or -1 when nothing stands against it.
int32_t WritingRefusal(CGameSprite& member, const CResRef& spell) {
  uint32_t exclusion = 0;
  const int32_t level = SpellLevel(spell, &exclusion);
  // The first objection found is the one reported: the kit first, then a spell already known, then
  // level or room.
  if ((exclusion & member.GetKitFlags()) != 0) return 0xF00441;
  if (level < 1 || level > 9) return -1;
  const CGameRules* rules = vortan::GetActiveRules();
  // Without rules both limits are 0, so every level from 1 to 9 is refused.
  const int32_t highest = rules != nullptr ? rules->GetMaxSpellLevelByInt(member.GetLiveStats()) : 0;
  const int32_t room = rules != nullptr ? rules->GetMaxSpellsPerLevelByInt(member.GetLiveStats()) : 0;
  if (level <= highest && KnowsWizardSpell(member, level, spell)) return 0xF00440;
  // With a highest level of 5 and room for 9, a level 6 spell is refused, and so is a level 3
  // spell once 9 of that level are known; with 8 known it passes.
  if (level > highest || int32_t(member.m_knownSpellsWizard[level - 1].size()) >= room) return 0xF00442;
  return -1;
}

bool IsWizardOrBard(CGameSprite& member) { return member.m_liveSpec.IsClass(1, 1) || member.m_liveSpec.IsClass(5, 1); }

void UseItemAction(CGameSprite& member, CItemInstance& item, int32_t inventorySlot, const char* sound) {
  CScriptObjectSpec target = CScriptObjectSpec::ANYONE;
  // The member is the target of its own action, and the message below is addressed to it as well.
  target.m_Instance = member.m_id;
  CScriptAction action(34, target, inventorySlot, 0, 0);
  action.m_string2 = item.GetItemName().ToString();
  Post(std::make_unique<CNetMessageAddAction>(member.m_id, action));
  if (CMerGame* game = vortan::GetGame()) game->SetLastClickedObject(-1, uint32_t(-1), uint32_t(-1));
  if (sound != nullptr) vortan::inventory::PlayOnce(sound, 5);
}


// Kind 1: one use of the scroll's ability 0 is taken; with nothing against
// the spell, ability 1's effects go to the member, the scroll loses the use
// (and goes when none is left); otherwise the use comes back. The logic
// step tells the outcome one step later.
void WriteScroll(CScreenInventory& screen, CGameSprite& member, CItemInstance& item, int32_t inventorySlot) {
  CResRef spell;
  if (!ScrollSpell(item, member, spell)) return;
  // The count is remembered so that a refusal can put it back exactly. A count of 0 stays 0
  // instead of wrapping round to 65535.
  const uint16_t uses = item.GetUsageCount(0);
  item.SetUsageCount(0, uses > 0 ? uses - 1 : 0);
  const int32_t refusal = WritingRefusal(member, spell);
  if (refusal == -1) {
    // The number of effects is not asked for; the loop ends at the first index that yields none.
    for (int32_t e = 0;; ++e) {
      std::unique_ptr<CActiveEffect> effect(item.CreateAbilityEffect(1, e, &member));
      if (effect == nullptr) break;
      Post(std::make_unique<CNetMessageAddEffect>(member.m_id, std::move(effect), 0));
    }
    // The quick buttons keep their own use counts, so the one for this slot and ability is lowered
    // along with the item.
    CButtonData key;
    key.m_slot = uint16_t(inventorySlot);
    key.m_index = 0;
    member.UpdateQuickButtonUses(key, -1, false, false);
    // An ability whose maximum is 0 has no charges to run out of, so its item stays even at a
    // count of 0.
    if (item.GetUsageCount(0) == 0 && item.GetAbilityMaxCharges(0) != 0) {
      // No use left: the scroll is spent.
      std::unique_ptr<CItemInstance> spent = std::move(member.m_equipment[inventorySlot]);
      // The game takes ownership of the spent scroll. Without a game it is destroyed at the end of
      // this block, so item must not be used after it.
      if (CMerGame* game = vortan::GetGame()) game->AddDeferredItem(spent.release());
      // The slot has just been emptied, so the member's item fields have to be brought in line
      // with it.
      member.SyncItemFields();
    }
    member.UpdateActionBarIfSelected(255);
  } else {
    item.SetUsageCount(0, uses);
  }
  // Everything ShowLearnFeedback reads is set whether or not the writing was refused; the
  // countdown makes the logic step call for it.
  screen.m_resLearnedSpell = spell;
  screen.m_bLearnFailed = refusal != -1 ? 1 : 0;
  screen.m_nLearnError = refusal;
  screen.m_nLearnCountdown = 1;
}

}  // namespace

namespace vortan::inventory {

// The returned item stays owned by the member or the pile. A ground entry past the end, an empty
// slot and a slot with no equipment index all give null.
CItemInstance* SlotItem(CScreenInventory& screen, CGameSprite& member, int32_t slot) {
  if (IsGroundSlot(slot)) return screen.GetGroundItem(screen.m_nGroundOffset + slot - 68);
  const int32_t inventory = CScreenInventory::GetInventorySlotOfDollSlot(slot);
  return inventory >= 0 ? member.m_equipment[inventory].get() : nullptr;
}

void ShowLearnFeedback(CScreenInventory& screen, CGameSprite& member) {
  const int32_t level = SpellLevel(screen.m_resLearnedSpell, nullptr);
  if (level < 1 || level > 9) return;
  uint32_t shown = 0;
  if (screen.m_bLearnFailed != 0) {
    // The refusal found while writing is shown as it was stored.
    shown = uint32_t(screen.m_nLearnError);
  } else if (KnowsWizardSpell(member, level, screen.m_resLearnedSpell)) {
    // The spell is looked up in the book again, because the teaching effects were only posted and
    // may have failed since. Finding it there is what counts as success.
    shown = 0xF00443;
    PlayOnce("GAM_44", 5);
  } else {
    shown = 0xF0043F;
  }
  // Both a refusal and a failed attempt get this sound; success has played its own above.
  if (shown != 0xF00443) PlayOnce("EFF_M10", 5);
  ShowPopupInfo(shown);
  screen.UpdateCharacter();
}

}  // namespace vortan::inventory

// ---- slot information and the ground pile ----

void CScreenInventory::GetSlotInfo(int32_t slot, CItemInstance*& item, uint32_t& useValue, CResRef& icon,
                                   CResRef& itemName, uint16_t& count) {
  // These three are cleared before any return, so a caller can take a null item as no information.
  // The icon and the name are written only by the game's calls below.
  item = nullptr;
  useValue = 0;
  count = 0;
  CMerGame* game = vortan::GetGame();
  CGameSprite* member = GetSelectedMember();
  if (game == nullptr || member == nullptr) return;
  if (IsGroundSlot(slot)) {
    const int32_t pile = GetGroundPile(m_nSelectedSlot, 0);
    if (pile == -1) return;
    game->GetContainerSlotInfo(pile, uint16_t(m_nGroundOffset + slot - 68), item, useValue, icon, itemName, count);
    return;
  }
  const int32_t inventory = GetInventorySlotOfDollSlot(slot);
  if (inventory < 0) return;
  game->GetInventorySlotInfo(int16_t(m_nSelectedSlot), int16_t(inventory), item, useValue, icon, itemName, count);
}

int32_t CScreenInventory::GetGroundPile(int32_t member, int32_t deadAllowed) {
  CGameSprite* sprite = MemberAt(member);
  CMerGame* game = vortan::GetGame();
  if (sprite == nullptr || game == nullptr || sprite->m_pArea == nullptr) return -1;
  // The stored 16 bits are read as signed, so 0xFFFF counts as -1 hit points and the member as
  // dead.
  if (deadAllowed == 0 && int16_t(sprite->m_baseStats.U16(CCreatureFileHeader::kHitPoints)) < 1) return -1;
  // The search is made once per member and its result kept, -1 included. That keeps the locked and
  // trapped messages from appearing again on each query while the flag stands.
  if (m_bGroundPileKnown[member] == 0) {
    m_bGroundPileKnown[member] = 1;
    // This may create a pile, so even a plain question such as HasGroundPile can add one to the
    // area on the first call.
    int32_t id = game->FindOrCreateGroundPile(sprite->m_id);
    CGameContainer* pile = ContainerOf(id);
    if (pile == nullptr) {
      id = -1;
    } else if (pile->IsLocked()) {
      ShowInventoryError(0xF0040D);
      id = -1;
    } else if (pile->m_trap[2] != 0) {
      // A locked or trapped container is not opened from here; the message depends on whether the
      // trap has been detected.
      ShowInventoryError(pile->IsTrapDetected() ? 0xF0040E : 0xF0040F);
      id = -1;
    }
    m_nGroundPile[member] = id;
  }
  return m_nGroundPile[member];
}

bool CScreenInventory::HasGroundPile() { return GetGroundPile(m_nSelectedSlot, 0) != -1; }

CItemInstance* CScreenInventory::GetGroundItem(int32_t index) {
  CGameContainer* pile = ContainerOf(GetGroundPile(m_nSelectedSlot, 0));
  // The index comes from a page offset plus a slot and often lies past the last item, which simply
  // means an empty slot.
  if (pile == nullptr || index < 0 || index >= pile->GetItemCount()) return nullptr;
  return pile->GetItem(int16_t(index));
}

int32_t CScreenInventory::GetMaxGroundPage() {
  CGameContainer* pile = ContainerOf(GetGroundPile(m_nSelectedSlot, 0));
  // Pages count from 0: 7 items give page 0 and 20 give page 2. Exactly 8 items give page 1, which
  // is still empty.
  return pile != nullptr ? pile->GetItemCount() / 8 : 0;
}

void CScreenInventory::OnGroundPage(int32_t step) {
  Record("OnGroundPage", step);
  CGameContainer* pile = ContainerOf(GetGroundPile(m_nSelectedSlot, 0));
  const int32_t items = pile != nullptr ? pile->GetItemCount() : 0;
  // The step counts pages of 8. With 20 items and an offset of 16, one step on would be 24 and is
  // ignored, while one step back gives 8.
  const int32_t offset = m_nGroundOffset + 8 * step;
  // Never before the first entry nor beyond the pile's count.
  if (offset >= 0 && offset <= items) m_nGroundOffset = offset;
  UpdateCharacter();
}

// ---- the use button ----

int32_t CScreenInventory::GetUseKind(int32_t slot) {
  CGameSprite* member = GetSelectedMember();
  CMerGame* game = vortan::GetGame();
  // Items on the ground have no use button; the click handler relies on this when it indexes the
  // equipment.
  if (member == nullptr || game == nullptr || IsGroundSlot(slot)) return -1;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  if (item == nullptr) return -1;
  int32_t kind = -1;
  const uint16_t type = item->GetItemType();
  // The flag is tested before the type, so a flagged item gets kind 5 whatever its type is.
  if ((item->GetItemFlags() & 0x800) != 0)
    kind = 5;
  else if (type == 9)
    kind = item->GetItemName() == "gberry" ? 2 : 0;
  else if (type == 36)
    kind = 3;
  else if (type == 38)
    kind = 4;
  else if (type == 11) {
    // Type 11 covers both kinds of scroll: one whose ability 0 has an effect can be written into a
    // book, and one without is only read into the journal.
    std::unique_ptr<CActiveEffect> effect(item->CreateAbilityEffect(0, 0, member));
    kind = effect != nullptr ? 1 : 6;
  }
  if (kind == -1) return -1;
  // Reading needs no class or usability check.
  if (kind == 6) return kind;
  if (kind == 1) {
    CResRef spell;
    // Only a scroll that teaches a spell, in the hands of a class that keeps a book, gets the
    // write button.
    if (!ScrollSpell(*item, *member, spell) || !IsWizardOrBard(*member)) return -1;
    // With this option on the button appears even when writing would be refused, and the click
    // then tells the reason.
    if (game->m_options.m_bAllLearnSpellInfo != 0) return kind;
    return WritingRefusal(*member, spell) == -1 ? kind : -1;
  }
  uint32_t strref = uint32_t(-1);
  return game->CanUseItem(*member, item, strref) != 0 ? kind : -1;
}

const char* CScreenInventory::GetUseButtonText(int32_t slot, int32_t unused) {
  Record("GetUseButtonText", slot, unused);
  // Static, because the returned pointer must outlive the call. The next call overwrites the text,
  // so a caller has to copy it to keep it.
  static std::string text;
  uint32_t strref = uint32_t(-1);
  switch (GetUseKind(slot)) {
    case 0: strref = 0xF0023B; break;
    case 1: strref = 0xF00228; break;
    case 2: strref = 0xF00241; break;
    case 3: strref = 0xF002CF; break;
    case 4: strref = 0xF002E8; break;
    case 6: strref = 0xF00227; break;
    // This kind has no fixed label; the text comes from the table row named after the item.
    case 5: {
      CGameSprite* member = GetSelectedMember();
      CItemInstance* item = member != nullptr ? vortan::inventory::SlotItem(*this, *member, slot) : nullptr;
      const CGameRules* rules = vortan::GetActiveRules();
      if (item != nullptr && rules != nullptr)
        strref = uint32_t(vortan::RuleInt(rules->Table(RuleTable::itemDial).GetAt(CString("LABEL"), item->GetItemName().ToString())));
      break;
    }
    default: break;
  }
  // A kind of -1, or a label that could not be looked up, gives an empty string.
  text = strref == uint32_t(-1) ? std::string() : std::string(GetStrrefText(strref).GetString());
  return text.c_str();
}

void CScreenInventory::OnUseButtonClick(int32_t slot, int32_t unused) {
  Record("OnUseButtonClick", slot, unused);
  CGameSprite* member = GetSelectedMember();
  CMerGame* game = vortan::GetGame();
  // Asked anew on each click. Any kind other than -1 means the slot holds an item and is not a
  // ground slot, so item and inventory need no checks in the cases below.
  const int32_t kind = GetUseKind(slot);
  if (member == nullptr || game == nullptr || kind == -1) return;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  const int32_t inventory = GetInventorySlotOfDollSlot(slot);
  switch (kind) {
    case 0: case 2: UseItemAction(*member, *item, inventory, "GAM_07"); break;
    case 4: UseItemAction(*member, *item, inventory, "EFF_P86"); break;
    case 3:
      // The item's own name is the name of the store it opens, and the member is passed for both
      // ids.
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world)
        world->StartStore(item->GetItemName(), member->m_id, member->m_id, 0, 1, 0, 0);
      break;
    case 5: {
      const CGameRules* rules = vortan::GetActiveRules();
      CScriptObjectSpec target = CScriptObjectSpec::ANYONE;
      target.m_Instance = member->m_id;
      CScriptAction action(293, target, 0, 0, 1);
      if (rules != nullptr)
        action.m_string1 = rules->Table(RuleTable::itemDial).GetAt(CString("FILE"), item->GetItemName().ToString());
      // The dialogue's name goes along in m_string1, so the action must be complete before it is
      // posted.
      Post(std::make_unique<CNetMessageAddAction>(member->m_id, action));
      OnLeftPanelButtonClick(0);
      break;
    }
    case 6:
      vortan::inventory::PlayOnce("GAM_25B", 5);
      // Reading copies the description into the journal; the item itself is not used up.
      game->m_journal.AddEntry(item->GetDescription(), 0);
      vortan::inventory::ShowPopupInfo(0xF00463);
      break;
    case 1: WriteScroll(*this, *member, *item, inventory); break;
    default: break;
  }
  UpdateCharacter();
}

// ---- identifying ----

namespace {

// An empty slot counts as having nothing to identify, so callers need no null check of their own.
bool IsUnidentified(CItemInstance* item) { return item != nullptr && (item->GetFlags() & kIdentified) == 0; }

void MarkIdentified(CGameSprite& member, CItemInstance& item, int32_t slot) {
  item.SetFlags(item.GetFlags() | kIdentified);
  // A quick button is built from the item's data and would go on showing the unidentified item.
  // For slots that feed no button the rebuild does nothing.
  RebuildQuickButton(member, slot);
  RefreshBar(true);
}

}  // namespace

void CScreenInventory::CheckItemIdentify(int32_t slot) {
  Record("CheckItemIdentify", slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  // Lore equal to the requirement is enough: an item that needs 30 is identified at 30 but not at
  // 29.
  if (!IsUnidentified(item) || item->GetLoreToIdentify() > member->GetLiveStats().m_nLore) return;
  MarkIdentified(*member, *item, slot);
  UpdateCharacter();
}

int32_t CScreenInventory::GetScrollIdentifyEnabled(int32_t slot) {
  Record("GetScrollIdentifyEnabled", slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return 0;
  return IsUnidentified(vortan::inventory::SlotItem(*this, *member, slot)) && member->FindIdentifyItem() != -1 ? 1
                                                                                                               : 0;
}

namespace {

// Spent copies stay in the list with bit 0 clear, so the name alone is not enough. The list ends
// at the first null entry.
bool HasMemorised(CGameSprite& member, const CResRef& spell) {
  for (int32_t n = 0;; ++n) {
    CCreatureFileMemorizedSpell* entry = member.GetMemorizedWizardSpell(0, n);
    if (entry == nullptr) return false;
    if (CResRef(entry->m_spell) == spell && (entry->m_flags & 1) != 0) return true;
  }
}

}  // namespace

int32_t CScreenInventory::GetSpellIdentifyEnabled(int32_t slot) {
  Record("GetSpellIdentifyEnabled", slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return 0;
  return IsUnidentified(vortan::inventory::SlotItem(*this, *member, slot)) && HasMemorised(*member, "SPWI110") ? 1 : 0;
}

void CScreenInventory::OnScrollIdentify(int32_t slot) {
  Record("OnScrollIdentify", slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  const int16_t scrollSlot = member->FindIdentifyItem();
  // The scroll may be gone since the button was enabled, so everything is checked again; the index
  // must be tested before it is used.
  if (!IsUnidentified(item) || scrollSlot < 0 || member->m_equipment[scrollSlot] == nullptr) return;
  CItemInstance& scroll = *member->m_equipment[scrollSlot];
  const uint16_t uses = scroll.GetUsageCount(0);
  // A count already at 0 stays there instead of wrapping round.
  scroll.SetUsageCount(0, uses > 0 ? uses - 1 : 0);
  if (scroll.GetUsageCount(0) == 0) {
    // The last use empties the slot and passes the scroll to the game, so the scroll reference
    // must not be used from here on.
    std::unique_ptr<CItemInstance> spent = std::move(member->m_equipment[scrollSlot]);
    if (CMerGame* game = vortan::GetGame()) game->AddDeferredItem(spent.release());
    member->SyncItemFields();
  }
  MarkIdentified(*member, *item, slot);
  vortan::inventory::PlayOnce("CAS_P04", 5);
  UpdateCharacter();
}

void CScreenInventory::OnSpellIdentify(int32_t slot) {
  Record("OnSpellIdentify", slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  if (!IsUnidentified(item) || !HasMemorised(*member, "SPWI110")) return;
  for (int32_t n = 0;; ++n) {
    CCreatureFileMemorizedSpell* entry = member->GetMemorizedWizardSpell(0, n);
    if (entry == nullptr) break;
    if (CResRef(entry->m_spell) == "SPWI110" && (entry->m_flags & 1) != 0) {
      // Clearing bit 0 spends this copy. The loop stops here so that other memorised copies stay
      // available.
      entry->m_flags &= ~1u;
      break;
    }
  }
  MarkIdentified(*member, *item, slot);
  vortan::inventory::PlayOnce("CAS_P04", 5);
  UpdateCharacter();
}

// ---- abilities and the equipment table's questions ----

void CScreenInventory::SelectItemAbility(int32_t ability, int32_t ammunitionSlot, int32_t slot) {
  Record("SelectItemAbility", ability, ammunitionSlot, slot);
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return;
  if (ability >= 0 && IsWeaponSlot(slot)) {
    const int32_t inventory = GetInventorySlotOfDollSlot(slot);
    CItemInstance* item = member->m_equipment[inventory].get();
    // Item may be null for an empty slot; the ability's first byte is then never read and the
    // choice goes by slot and ability.
    const uint8_t* first = item != nullptr ? item->GetAbility(0) : nullptr;
    if (first != nullptr && first[0] == 4)
      member->SelectWeaponAbility(ammunitionSlot, 0, 1, 1);
    else
      member->SelectWeaponAbility(inventory, ability, 1, 1);
    // The button is built from the weapon's own slot and the chosen ability, even when the
    // selection above went to the ammunition slot.
    auto list = member->GetItemButtonList(inventory, 1, uint16_t(ability));
    member->SetQuickWeaponButton(slot - 1, list != nullptr && !list->empty() ? list->front() : CButtonData());
  } else if (ability >= 0 && IsQuickItemSlot(slot)) {
    auto list = member->GetItemButtonList(GetInventorySlotOfDollSlot(slot), 3, uint16_t(ability));
    CButtonData button = list != nullptr && !list->empty() ? list->front() : CButtonData();
    // A button with no count that is not marked as shown is replaced by a blank one.
    if (button.m_count == 0 && button.m_bShown == 0) button = CButtonData();
    member->SetQuickItemButton(slot - 5, button);
  }
  RefreshBar(false);
  UpdateCharacter();
}

bool CScreenInventory::IsWeaponSlotAvailable(int32_t slot) {
  if (!IsWeaponSlot(slot)) return true;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || GetSelectedMember() == nullptr) return true;
  // With two weapon slots, screen slots 1 and 2 are available and 3 and 4 are not.
  return slot - 1 < game->GetNumWeaponSlots(m_nSelectedSlot);
}

std::unique_ptr<std::vector<CButtonData>> CScreenInventory::GetSlotAbilityList(int32_t slot) {
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr || !(IsWeaponSlot(slot) || IsQuickItemSlot(slot))) return nullptr;
  // 0xFFFF stands where the other calls pass a single ability's index, and the list can then hold
  // several entries.
  auto list = member->GetItemButtonList(GetInventorySlotOfDollSlot(slot), IsWeaponSlot(slot) ? 1 : 3, 0xFFFF);
  // An empty list becomes null, so callers have one case to test.
  return list != nullptr && !list->empty() ? std::move(list) : nullptr;
}

bool CScreenInventory::HasSeveralAbilities(int32_t slot) {
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return false;
  CItemInstance* item = vortan::inventory::SlotItem(*this, *member, slot);
  // Scrolls are left out because their ability 1 is there to teach the spell, not to be chosen by
  // the player.
  if (item == nullptr || item->GetItemType() == 11) return false;
  auto list = GetSlotAbilityList(slot);
  return list != nullptr && list->size() > 1;
}

int32_t CScreenInventory::GetSlotHighlight(int32_t slot) {
  CGameSprite* member = GetSelectedMember();
  CMerGame* game = vortan::GetGame();
  if (member == nullptr || game == nullptr) return 0;
  // The 30 to 45 range and the ground take whatever is held, so they light up without a fitting
  // test.
  if ((slot >= 30 && slot <= 45) || IsGroundSlot(slot)) return m_pHeldItem != nullptr ? 2 : 0;
  const int32_t inventory = GetInventorySlotOfDollSlot(slot);
  if (inventory < 0) return 0;
  // To be called only while an item is held, since it passes m_pHeldItem on; both uses below check
  // that first.
  auto fits = [&] {
    uint32_t strref = uint32_t(-1);
    return game->CanEquipItemInSlot(*member, int16_t(inventory), m_pHeldItem, strref) != 0;
  };
  // These slots use a second mark, 3: with an empty hand it shows the selected weapon, and with an
  // item held it shows that the item does not fit.
  if (IsWeaponSlot(slot) || (slot >= 15 && slot <= 17)) {
    if (m_pHeldItem == nullptr) return member->m_selectedWeapon == inventory ? 3 : 0;
    return fits() ? 2 : 3;
  }
  // Other slots light up only for a held item that fits; a misfit gets 0 here, not 3.
  return m_pHeldItem != nullptr && fits() ? 2 : 0;
}

// ---- the encumbrance item ----

namespace {

CPoint FrameSize(CVidCell& cell, uint16_t frame) {
  CPoint size;
  // A frame without a size counts as 0 by 0, so sums and centring still work.
  if (!cell.GetFrameSizeAt(0, frame, size)) size = CPoint(0, 0);
  return size;
}

void DrawFrame(CVidCell& cell, uint16_t frame, int32_t left, int32_t top, const CRect& clip) {
  // Sequence and frame must be set first, because the centre point is read from the current frame.
  cell.SequenceSet(0);
  cell.FrameSet(frame);
  int32_t cx = 0, cy = 0;
  cell.GetFrameCenterPoint(cx, cy);
  // Frames are placed by their centre point, so adding it makes left and top the picture's corner:
  // left 10 with a centre of 4 draws at 14.
  cell.RenderFrame(left + cx, top + cy, clip, 0, 255);
}

// The number's digits and then the unit sign (frame 10) of the font from
// `left` (or ending at `right` when `right` is given), tops at `top`.
void DrawNumber(const char* font, uint32_t value, int32_t left, int32_t right, int32_t top, const CRect& clip,
                bool fromRight) {
  CVidCell cell{CResRef(font)};
  // A font that does not load draws nothing.
  if (!cell.GetResource()) return;
  std::vector<uint16_t> frames;
  // Frames 0 to 9 are the digits, so 120 becomes frames 1, 2, 0 and then 10.
  for (const char ch : std::to_string(value)) frames.push_back(uint16_t(ch - '0'));
  frames.push_back(10);
  int32_t width = 0;
  // The full width has to be known before drawing, since a right-aligned number starts at right
  // minus width: 100 and 34 give 66.
  for (uint16_t f : frames) width += FrameSize(cell, f).x;
  int32_t x = fromRight ? right - width : left;
  for (uint16_t f : frames) {
    DrawFrame(cell, f, x, top, clip);
    x += FrameSize(cell, f).x;
  }
}

}  // namespace

void CScreenInventory::DrawItemCounts(const CRect& rect) {
  CGameSprite* member = GetSelectedMember();
  if (member == nullptr) return;
  int32_t filled = 0;
  constexpr int32_t kBackpackSize = 16;
  // Equipment slots 18 to 33 are the 16 places counted here; worn items and quick slots do not
  // count.
  for (int32_t s = 18; s <= 33; ++s)
    if (member->m_equipment[s] != nullptr) ++filled;
  CVidCell back{CResRef("CONTBACK")};
  if (back.GetResource()) {
    // Frame 1 is the full picture and appears only when all 16 places are taken.
    const uint16_t frame = filled >= kBackpackSize && kBackpackSize >= 1 ? 1 : 0;
    const CPoint size = FrameSize(back, frame);
    // Centred in the rectangle: a frame 40 wide in a width of 64 starts 12 from the left.
    DrawFrame(back, frame, rect.left + (rect.right - rect.left - size.x) / 2, rect.top + (rect.bottom - rect.top - size.y) / 2, rect);
  }
  const uint32_t weight = member->GetInventoryWeight();
  const int32_t limit = member->GetWeightAllowance();
  const char* font = "NUMBER2";
  // With an allowance of 200, weights up to 160 use NUMBER, 161 to 200 NUMBER2 and 201 upwards
  // NUMBER3. The products are 64-bit so a large weight cannot overflow, and testing the limit
  // first keeps a negative one from turning into a huge unsigned number.
  if (limit <= 0 || uint64_t(weight) * 100 <= uint64_t(limit) * 80)
    font = "NUMBER";
  else if (int64_t(weight) > int64_t(limit))
    font = "NUMBER3";
  DrawNumber(font, weight, rect.left + 2, 0, rect.top + 2, rect, false);
  CVidCell limitFont{CResRef("NUMBER")};
  // The height of digit 0 stands for the whole line, so that the allowance sits 2 above the bottom
  // edge.
  const int32_t height = limitFont.GetResource() ? FrameSize(limitFont, 0).y : 0;
  // A negative allowance is shown as 0, as the conversion to unsigned would make it a huge number.
  DrawNumber("NUMBER", uint32_t(std::max(limit, 0)), 0, rect.right - 2, rect.bottom - 2 - height, rect, true);
}
