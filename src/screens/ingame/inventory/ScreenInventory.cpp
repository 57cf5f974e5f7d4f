// The inventory screen: its slot map, steps, menus' operations and the portraits' marks.
#include "screens/ingame/inventory/ScreenInventory.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/CharacterTableSeam.h"
#include "game/MerGame.h"
#include "ui/exports/ItemComparison.h"

namespace {

// Only negative numbers are refused here. The upper bound comes from the callers, which loop over
// 0..5.
CGameSprite* MemberAtSlot(int32_t portrait) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && portrait >= 0 ? game->GetPartyCreature(portrait) : nullptr;
}

}  // namespace

CScreenInventory::CScreenInventory() {
  BuildScreenKeymap(m_keyTable, m_pressedKeys, kKeyCount);
  // The first screen built takes the cursor link; a later one leaves an existing registration
  // alone.
  if (vortan::detail::InventoryCursorSlot() == nullptr) vortan::SetInventoryCursor(this);
}

// Each global link is cleared only while it still points at this object, so destroying one screen
// does not unhook another that registered itself. A held item dies with the screen.
CScreenInventory::~CScreenInventory() {
  if (vortan::detail::InventoryCursorSlot() == this) vortan::SetInventoryCursor(nullptr);
  if (&vortan::InventorySlots() == this) vortan::SetInventorySlots(nullptr);
  delete m_pHeldItem;
}

// Takes ownership; a null item empties the cursor. The item passed must not be the one already
// held, because that one is deleted first. The held owner and source slot are left as they were.
void CScreenInventory::SetCursorItem(std::unique_ptr<CItemInstance> item) {
  delete m_pHeldItem;
  m_pHeldItem = item.release();
}

// Callers must test for a negative result, not for zero: 0 is a real index (screen slot 14). The
// backpack is shifted by 12, so 30 gives 18 and 45 gives 33.
int32_t CScreenInventory::GetInventorySlotOfDollSlot(int32_t dollSlot) {
  switch (dollSlot) {
    case 1: return 35;
    case 2: return 36;
    case 3: return 37;
    case 4: return 38;
    case 5: return 15;
    case 6: return 16;
    case 7: return 17;
    case 11: return 1;
    case 12: return 5;
    case 13: return 6;
    case 14: return 0;
    case 15: return 11;
    case 16: return 12;
    case 17: return 13;
    case 21: return 2;
    case 22: return 7;
    case 23: return 8;
    case 24: return 4;
    case 25: return 3;
    case 26: return 9;
    default: break;
  }
  if (dollSlot >= 30 && dollSlot <= 45) return dollSlot - 12;
  return -1;
}

// The results are static strings that nobody frees. Ground slots have names here although they
// have no inventory index; 70, for example, gives "ground2".
const char* CScreenInventory::GetDollSlotName(int32_t dollSlot) {
  static const char* const kWeapons[] = {"weapon0", "weapon1", "weapon2", "weapon3"};
  static const char* const kPersonal[] = {"personal0", "personal1", "personal2"};
  static const char* const kQuivers[] = {"quiver0", "quiver1", "quiver2"};
  static const char* const kGroup[] = {"group0", "group1", "group2",  "group3",  "group4",  "group5",
                                       "group6", "group7", "group8",  "group9",  "group10", "group11",
                                       "group12", "group13", "group14", "group15"};
  static const char* const kGround[] = {"ground0", "ground1", "ground2", "ground3",
                                        "ground4", "ground5", "ground6", "ground7"};
  if (dollSlot >= 1 && dollSlot <= 4) return kWeapons[dollSlot - 1];
  if (dollSlot >= 5 && dollSlot <= 7) return kPersonal[dollSlot - 5];
  if (dollSlot >= 15 && dollSlot <= 17) return kQuivers[dollSlot - 15];
  if (dollSlot >= 30 && dollSlot <= 45) return kGroup[dollSlot - 30];
  if (dollSlot >= 68 && dollSlot <= 75) return kGround[dollSlot - 68];
  switch (dollSlot) {
    case 11: return "armor";
    case 12: return "gauntlets";
    case 13: return "helmet";
    case 14: return "amulet";
    case 21: return "belt";
    case 22: return "ringleft";
    case 23: return "ringright";
    case 24: return "cloak";
    case 25: return "boots";
    case 26: return "shield";
    default: return "";
  }
}

void CScreenInventory::UpdateCharacter() {
  Record("UpdateCharacter");
  CMerGame* game = vortan::GetGame();
  // Without a game the id becomes -1, the same value as an empty slot, and nothing is exported.
  const int32_t id = game != nullptr ? game->GetCharacterSlotId(GetSelectedPartySlot()) : -1;
  if (id != -1) vortan::CharacterTableExport().ExportCharacterTable(id);
}

void CScreenInventory::TintPortraitsForHeldItem() {
  MarkPortraitsForHeldItem();
  // The members' portraits draw the marks.
  for (int32_t p = 0; p < kPortraits; ++p)
    if (CGameSprite* member = MemberAtSlot(p)) {
      // The colour is written only together with a shown mark; otherwise the member keeps its
      // former colour with the highlight switched off.
      member->m_bPortraitHighlight = m_portraitTints[p].shown ? 1 : 0;
      if (m_portraitTints[p].shown) member->m_rgbPortraitHighlight = m_portraitTints[p].color;
    }
}

// Works in two passes, since the best gain of the whole party must be known before a portrait can
// be marked as having it.
void CScreenInventory::MarkPortraitsForHeldItem() {
  CItemInstance* held = m_pHeldItem;
  if (held == nullptr || (held->GetFlags() & CItemInstance::kIdentified) == 0) return;
  const uint16_t type = held->GetItemType();
  // Gold, containers and the like are never compared.
  if (type == 8 || type == 33 || type == 34 || type == 36 || type == 37) return;
  const int32_t slot = GetSlotForItem(held);
  // This is an inventory index, not a screen slot: 15 is the first quick-item slot (screen slot
  // 5). An item without abilities is not compared there.
  if (slot < 0 || (slot == 15 && held->GetAbilityCount() < 1)) return;
  bool usable[kPortraits] = {};
  float gain[kPortraits] = {};
  float best = 0;
  for (int32_t p = 0; p < kPortraits; ++p) {
    CGameSprite* member = MemberAtSlot(p);
    if (member == nullptr) continue;
    usable[p] = vortan::ExportItemComparison(*member, gain[p], slot);
    // Starting from 0 means that a loss or an equal item never becomes the best.
    if (usable[p] && gain[p] > best) best = gain[p];
  }
  for (int32_t p = 0; p < kPortraits; ++p) {
    if (MemberAtSlot(p) == nullptr) continue;
    // Exact float equality works because the best value is a copy of one of these gains. With
    // gains 2, 5 and 5, both members with 5 get the gain colour and the one with 2 gets no new
    // mark.
    if (!usable[p])
      m_portraitTints[p] = {0xAA000000u, true};
    else if (best > 0 && gain[p] == best)
      m_portraitTints[p] = {0x5500FFFFu, true};
  }
}

bool CScreenInventory::IsSpriteOrderable(CVortanEngine& screen) {
  // Only screens that also derive from StandInCalls record the call; for others the cast gives
  // null.
  if (auto* calls = dynamic_cast<vortan::StandInCalls*>(&screen)) calls->Record("IsSpriteOrderable");
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->GetCharacterSlotId(screen.GetSelectedPartySlot()) != -1;
}
