// The creature's answers to the party roster, the selection, the paper doll and the debug keys.
#include "creature/SpritePartyHooks.h"

#include <algorithm>
#include <cstdio>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/AreaFloatingText.h"
#include "framework/core/CTalkTable.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

using F = CCreatureFileHeader;
constexpr uint32_t kItemDroppable = 0x4;
constexpr uint32_t kInstanceNeverDropped = 0x8;
constexpr uint32_t kItemRestrictedDrop = 0x1;
constexpr uint32_t kGoldItemMost = 0xFFFF;
constexpr uint32_t kStateInvisible = 0x10;
const CResRef kGoldItem("MISC07");

}  // namespace

void CGameSpritePartyHooks::RefreshNameStrRef(CGameSprite& c) {
  // A creature without a long name of its own is named after its party
  // position, which the screens fill in; only a real reference is looked up.
  const int32_t ref = c.GetNameStrRef();
  if (ref < 0) return;
  const CString text = GetStrrefText(uint32_t(ref));
  if (text.IsEmpty()) return;
  c.m_sName = text;
  c.m_bNameLooked = true;
}

void CGameSpritePartyHooks::SetPartySoundChannels(CGameSprite& c, bool party) {
  const int32_t area = c.m_pArea != nullptr ? c.m_pArea->m_nSlot : CSound::kNoArea;
  const int32_t loop = party ? CGameSprite::kChannelPartyLoop : CGameSprite::kChannelLoop;
  for (CSound& s : c.m_footstepSounds) s.SetChannel(loop, area);
  for (CSound& s : c.m_armorSounds) s.SetChannel(CGameSprite::kChannelArmor, area);
  c.m_loopSound.SetChannel(loop, area);
  c.m_deathSound.SetChannel(CGameSprite::kChannelDeath, area);
  // The voice follows the portrait slot (7 + slot), 13 outside the party.
  c.m_voiceSound.SetChannel(party ? c.VoiceChannel() : 13, area);
}

void CGameSpritePartyHooks::DropInventory(CGameSprite& c, uint32_t gameTime) {
  (void)gameTime;  // the creature keeps no time of its leaving yet
  vortan::DropInventory(c, false, false);
}

CString CGameSpritePartyHooks::GetHitPointText(const CGameSprite& c) {
  if (c.HasHiddenHitPoints()) return CString();
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", int(int16_t(c.m_baseStats.U16(F::kHitPoints))),
                int(c.GetLiveStats().m_nMaxHitPoints));
  return CString(text);
}

void CGameSpritePartyHooks::ShowFloatingText(CGameSprite& c, const CString& text, int32_t duration) {
  if (c.m_pArea == nullptr || text.IsEmpty()) return;
  CRect frame;
  CPoint reference;
  if (c.m_pAnimation != nullptr) c.m_pAnimation->GetFrameRect(frame, reference, c.m_posZ);
  const int32_t z = c.m_posZ + frame.top;
  auto* label = dynamic_cast<CAreaFloatingText*>(vortan::ResolveObject(c.m_nFloatingTextId));
  // One label per creature: a new text replaces the one it shows.
  if (label != nullptr && label->m_pArea == c.m_pArea) {
    label->SetText(c.m_pos, z, duration, 7, text, true);
  } else if (CAreaFloatingText* made = CAreaFloatingText::Create(c.m_pArea, c.m_pos, z, duration, 7, text, true, &c)) {
    c.m_nFloatingTextId = made->m_id;
  }
}

int32_t CGameSpritePartyHooks::GetVisibilityLevel(const CGameSprite& c) {
  return (c.GetLiveStats().m_nState & kStateInvisible) != 0 ? 0 : 1;
}

CString CGameSpritePartyHooks::GetAnimationLayerName(const CGameSprite& c, uint8_t layer) {
  CString out;
  if (c.m_pAnimation != nullptr) c.m_pAnimation->GetResRefString(out, layer);
  return out;
}

bool CGameSpritePartyHooks::GetAnimationLayerPalette(const CGameSprite& c, uint8_t layer, CVidPalette& out) {
  if (c.m_pAnimation == nullptr) return false;
  const CVidPalette* palette = c.m_pAnimation->GetPalette(layer);
  if (palette == nullptr) return false;
  out.CopyFrom(*palette);
  return true;
}

CString CGameSpritePartyHooks::GetAnimationBodyName(const CGameSprite& c, char level) {
  return c.m_pAnimation != nullptr ? c.m_pAnimation->GetBodyNameAtLevel(level) : CString();
}

void CGameSpritePartyHooks::SetArmorLevel(CGameSprite& c, uint16_t level) {
  if (c.m_pAnimation != nullptr) c.m_pAnimation->SetArmorCode(char(level), c.m_colors);
}

void CGameSpritePartyHooks::ReplaceAnimation(CGameSprite& c, uint16_t animationId) {
  const int16_t sequence = c.m_nSequence;
  c.m_baseStats.SetU16(F::kAnimationID, animationId);
  // The new animation takes the colours and facing; the equipment goes on
  // it again and the creature keeps doing what it did.
  c.ReplaceAnimation();
  if (sequence >= 0) c.SetSequence(sequence);
}

namespace vortan {

bool DropInventory(CGameSprite& c, bool flag1ItemsOnly, bool slots15to34Only) {
  if (c.m_pArea == nullptr) return true;
  CMerGame* game = GetGame();
  CGameContainer* pile = nullptr;
  auto findPile = [&]() {
    if (pile == nullptr && game != nullptr)
      pile = dynamic_cast<CGameContainer*>(ResolveObject(game->FindOrCreateGroundPile(c.m_id)));
    return pile != nullptr;
  };
  bool dropped = false;
  for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot) {
    if (slot == CGameSprite::kSlotFist) continue;
    std::unique_ptr<CItemInstance>& item = c.m_equipment[slot];
    if (!item || (item->GetItemFlags() & kItemDroppable) == 0 || (item->GetFlags() & kInstanceNeverDropped) != 0)
      continue;
    if (flag1ItemsOnly && (item->GetItemFlags() & kItemRestrictedDrop) == 0) continue;
    if (slots15to34Only && (slot < 15 || slot > 34)) continue;
    if (!findPile()) return false;
    c.UnequipItem(slot, false);
    pile->AddItem(item.release(), 1, 32767, 1);
    dropped = true;
  }
  uint32_t gold = c.m_baseStats.U32(F::kGold);
  if (gold > 0) {
    if (!findPile()) return false;
    // An item's quantity is 16-bit: a larger sum goes as several stacks.
    while (gold > 0) {
      const uint32_t quantity = std::min<uint32_t>(gold, kGoldItemMost);
      pile->AddItem(new CItemInstance(kGoldItem, uint16_t(quantity), 0, 0, 0, 0), 1, 32767, 1);
      gold -= quantity;
    }
    c.m_baseStats.SetU32(F::kGold, 0);
    dropped = true;
  }
  if (dropped) {
    PostCreatureEquipment(c);
    for (CButtonData& b : c.m_quickWeapons) b = CButtonData();
    for (CButtonData& b : c.m_quickItems) b = CButtonData();
  }
  return true;
}

}  // namespace vortan
