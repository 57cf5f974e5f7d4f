// Item release (opcode 26) and raising the dead (opcode 32).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "actions/DropItems.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSetVariable.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

using F = CCreatureFileHeader;

constexpr uint32_t kReleasedItem = 0x10;
constexpr int32_t kFirstBackpack = 18, kLastBackpack = 33, kLastOther = 34, kFirstQuickItem = 15, kLastQuickItem = 17;
constexpr int32_t kFirstWeapon = 35;
constexpr int16_t kSequenceReady = 7;

CItemInstance* Slot(CGameSprite& c, int32_t slot) { return c.m_equipment[slot].get(); }

// The first empty slot a released item may go to: the backpack up from its
// start for a party member, else down from slot 34 to the quick items.
int32_t FreeSlot(CGameSprite& c, bool party) {
  if (party) {
    for (int32_t s = kFirstBackpack; s <= kLastBackpack; ++s)
      if (Slot(c, s) == nullptr) return s;
  } else {
    for (int32_t s = kLastOther; s >= kFirstQuickItem; --s)
      if (Slot(c, s) == nullptr) return s;
  }
  return -1;
}

std::string ScriptName(const CGameSprite& c) {
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  return name;
}

// A death counter the raising takes back: only one that exists and is above 0.
void LowerCounter(CGameSprite& c, CMerGame& game, const std::string& name) {
  const CGameVariable* v = game.m_variables.FindVariable(name);
  if (v == nullptr || v->m_intValue <= 0) return;
  c.PostMessage(std::make_unique<CNetMessageSetVariable>("GLOBAL", name, -1, 1, c.m_id, c.m_id));
}

}  // namespace

uint32_t CEffect26::ApplyEffect(CGameSprite& c) {
  const bool party = c.IsPartyMember();
  const int32_t selected = c.m_selectedWeapon;
  // The launcher the selected weapon shoots from, if it needs one.
  int32_t launcher = -1;
  if (selected >= kFirstWeapon || (selected >= 11 && selected <= 13))
    launcher = c.FindLauncherSlot(uint16_t(selected), c.m_selectedWeaponAbility);
  bool weaponGone = false;
  // The marked items are taken as they lie before any moves: an item moved
  // to a later slot is not met again and moved on.
  bool marked[CGameSprite::kSlotCount] = {};
  for (int32_t s = 0; s < CGameSprite::kSlotCount; ++s)
    marked[s] = Slot(c, s) != nullptr && (Slot(c, s)->GetItemFlags() & kReleasedItem) != 0;
  for (int32_t s = 0; s < CGameSprite::kSlotCount; ++s) {
    if (!marked[s] || Slot(c, s) == nullptr) continue;
    if (s <= 9) {
      c.UnequipItem(s, true);
    } else if (s == selected) {
      c.UnequipItem(s, true);
      CButtonData key;
      key.m_slot = uint16_t(s);
      key.m_index = c.m_selectedWeaponAbility;
      c.UpdateQuickButtonUses(key, 0, false, false);
      c.UpdateActionBarIfSelected(0);
      weaponGone = true;
    } else if (s == launcher) {
      c.UnequipItem(s, true);
      weaponGone = true;
    }
    const int32_t to = FreeSlot(c, party);
    if (to != -1) {
      c.m_equipment[to] = std::move(c.m_equipment[s]);
    } else if (vortan::DropItemToGround(c, uint16_t(s), -1, -1) == 0xFFFE) {
      // Without a pile to take it, the item stays where it was.
      continue;
    }
  }
  if (weaponGone) c.SelectBestMeleeWeapon();
  c.TimedEffectList().RemoveByOpcode(c, 283, c.TimedEffectList().m_posCurrent);
  c.EquippedEffects().RemoveByOpcode(c, 283, c.EquippedEffects().m_posCurrent);
  vortan::PostCreatureEquipment(c);
  m_bSpent = true;
  return 1;
}

bool CEffect32::Revive(CGameSprite& c) {
  CMerGame* game = vortan::GetGame();
  const bool party = c.IsPartyMember();
  if (party && c.m_pArea == nullptr) {
    CGameSprite* leader = nullptr;
    const int32_t leaderId = game != nullptr ? game->GetGroupLeaderId() : -1;
    if (CObjectRegistry::Lookup(leaderId, leader) != CObjectRegistry::kFound || leader == nullptr ||
        leader->m_pArea == nullptr)
      return false;
    CGameArea* area = leader->m_pArea;
    const CPoint at = leader->CurrentCell();
    const CPoint cell =
        area->m_searchMap.FindNearestOpenPoint(at.x, at.y, c.GetTerrainTable(), c.GetPersonalSpace(), 0xFFFF);
    c.m_pos = {cell.x * 16 + 8, cell.y * 12 + 6};
    // Placed as the area's own placings are, under the game's flag.
    const uint8_t was = game->m_bAreaLoadPlacement;
    game->m_bAreaLoadPlacement = 1;
    c.AddToArea(area, c.m_pos, 0, 0);
    game->m_bAreaLoadPlacement = was;
    c.SetSequence(kSequenceReady);
    c.SetFacing(c.GetDirectionTo(leader->m_pos));
    c.m_bLieDownRequested = 0;
    return true;
  }
  // The body gets up at its next tick.
  c.m_bLieDownRequested = 0;
  c.m_bStandUpRequested = 1;
  c.SetSequence(kSequenceReady);
  if (c.m_pArea != nullptr && c.m_bVisionObserverHere == 0 && c.IsControlledHere())
    c.PostMessage(std::make_unique<CNetMessageSpriteObserver>(c.m_id, uint8_t(1)));
  return true;
}

void CEffect32::RefreshQuickItems(CGameSprite& c) {
  for (int32_t s = kFirstQuickItem; s <= kLastQuickItem; ++s) {
    auto list = c.GetItemButtonList(s, 3, 0);
    if (list == nullptr || list->empty()) continue;
    const CButtonData& first = list->front();
    c.m_quickItems[s - kFirstQuickItem] = (first.m_bDisabled == 0 || first.m_count != 0) ? first : CButtonData();
  }
}

uint32_t CEffect32::ApplyEffect(CGameSprite& c) {
  const int32_t hp = int16_t(c.m_baseStats.U16(F::kHitPoints));
  const uint32_t snapshot = c.m_tempStats.m_nState;
  if (m_param2 == 0) {
    if (!c.IsPartyMember() && (hp <= -10 || (snapshot & (0x700 | 0xC0)) != 0)) {
      m_bSpent = true;
      return 1;
    }
  } else {
    const int32_t id = CGameRules::GetCharacterAnimationId(c.m_fileSpec);
    c.m_baseStats.SetU16(F::kAnimationID, uint16_t(id));
    c.ReplaceAnimation();
  }
  if (snapshot & 0x800) {
    // A party member with nowhere to go waits for the next pass.
    if (c.IsPartyMember() && c.m_pArea == nullptr) {
      CMerGame* game = vortan::GetGame();
      CGameSprite* leader = nullptr;
      if (game == nullptr || CObjectRegistry::Lookup(game->GetGroupLeaderId(), leader) != CObjectRegistry::kFound ||
          leader == nullptr || leader->m_pArea == nullptr)
        return 0;
    }
    vortan::detail::ClearStateBits(c, 0xFC0);
    if (CMerGame* game = vortan::GetGame()) {
      LowerCounter(c, *game, "SPRITE_IS_DEAD" + ScriptName(c));
      const int16_t position = game->GetPortraitIndex(c.m_id);
      if (c.IsPartyMember() && position >= 0 && position < CMerGame::kPartySlots) {
        char name[64];
        std::snprintf(name, sizeof name, "%sPLAYER%d", "SPRITE_IS_DEAD", int(position));
        LowerCounter(c, *game, name);
      }
    }
    c.CopyLiveGeneral();
    Revive(c);
    c.m_baseStats.SetU16(F::kHitPoints, 1);
  }
  if (c.IsControlledHere()) c.m_bRefreshRequested = 1;
  RefreshQuickItems(c);
  m_bSpent = true;
  return 1;
}
