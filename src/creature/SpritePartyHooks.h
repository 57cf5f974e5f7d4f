// CGameSpritePartyHooks: the creature's own answers to what the party roster, selection, paper doll and debug keys ask of it.
#pragma once

#include "creature/PartyMemberHooks.h"

// The creature side of ICreaturePartyHooks: names looked up again for the
// party position, the sounds moved between the party's and the others'
// channels, the dialogs kept in the creature, spell lists sorted, a
// leaver's droppable items put into the ground pile at its feet, the hit
// points shown as floating text over it, and the animation's layers,
// palettes, armour level and replacement. The game object installs one
// while it exists.
class CGameSpritePartyHooks : public ICreaturePartyHooks {
 public:
  void RefreshNameStrRef(CGameSprite& c) override;
  void SetPartySoundChannels(CGameSprite& c, bool party) override;
  void FetchSoundSetStrings(CGameSprite& c) override { c.FetchSoundSetStrings(); }
  void SetInteractionDialog(CGameSprite& c, const CString& dialog) override { c.m_interactionDialogResRef = dialog; }
  void SetDialog(CGameSprite& c, const CString& dialog) override { c.SetDialogResRef(dialog); }
  void SortSpellLists(CGameSprite& c) override { c.SortMemorizedSpells(); }
  void DropInventory(CGameSprite& c, uint32_t gameTime) override;
  CString GetHitPointText(const CGameSprite& c) override;
  void ShowFloatingText(CGameSprite& c, const CString& text, int32_t duration) override;
  int32_t GetVisibilityLevel(const CGameSprite& c) override;
  CString GetAnimationLayerName(const CGameSprite& c, uint8_t layer) override;
  bool GetAnimationLayerPalette(const CGameSprite& c, uint8_t layer, CVidPalette& out) override;
  CString GetAnimationBodyName(const CGameSprite& c, char level) override;
  void SetArmorLevel(CGameSprite& c, uint16_t level) override;
  void ReplaceAnimation(CGameSprite& c, uint16_t animationId) override;
};

namespace vortan {
// Drops the creature's droppable items (item flag 0x4, not marked never to
// drop; with the flags only those of item flag 0x1, only those of slots
// 15..34) and its gold, as gold items of at most 65535 each, into the
// ground pile at its position; the quick buttons are emptied and the other
// machines told. True in no area (nothing to drop); false when no pile can
// be had (nothing moves then).
bool DropInventory(CGameSprite& c, bool flag1ItemsOnly, bool slots15to34Only);
}  // namespace vortan
