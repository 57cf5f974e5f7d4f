// What the party roster, the selection, the paper doll and the debug keys ask of a creature and its animation.
#pragma once

#include <cstdint>
#include <cstdio>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/CString.h"

class CVidPalette;

// The creature's side of joining and leaving the party and of being shown
// with its hit points. The creature core answers these once it has names,
// sound channels, an inventory to drop and floating text; until then the
// null object below stands in: it keeps the dialog names in the creature's
// own fields where they exist and does nothing else.
class ICreaturePartyHooks {
 public:
  virtual ~ICreaturePartyHooks() = default;
  // The name reference depends on the party position.
  virtual void RefreshNameStrRef(CGameSprite& c) = 0;
  // Moves the creature's sounds to the party's channels (true) or back.
  virtual void SetPartySoundChannels(CGameSprite& c, bool party) = 0;
  virtual void FetchSoundSetStrings(CGameSprite& c) = 0;
  // The dialog a party member uses when another member talks to it.
  virtual void SetInteractionDialog(CGameSprite& c, const CString& dialog) = 0;
  // The creature's own dialog (the join dialog of an overflow character).
  virtual void SetDialog(CGameSprite& c, const CString& dialog) = 0;
  // Re-sorts the creature's spell lists by spell name.
  virtual void SortSpellLists(CGameSprite& c) = 0;
  // A dead creature that leaves the party drops its droppable items and,
  // when bit 0x2 of its flag word is set, records the game time.
  virtual void DropInventory(CGameSprite& c, uint32_t gameTime) = 0;
  // "current/maximum" or empty.
  virtual CString GetHitPointText(const CGameSprite& c) = 0;
  virtual void ShowFloatingText(CGameSprite& c, const CString& text, int32_t duration) = 0;
  // Above 0 while the creature can be seen and picked at all.
  virtual int32_t GetVisibilityLevel(const CGameSprite& c) = 0;
  // The animation's resource name of a paper-doll layer (0x00 body, 0x10
  // weapon, 0x20 shield, 0x30 helmet), empty when it shows none, and the
  // layer's palette (false when the layer has none).
  virtual CString GetAnimationLayerName(const CGameSprite& c, uint8_t layer) = 0;
  virtual bool GetAnimationLayerPalette(const CGameSprite& c, uint8_t layer, CVidPalette& out) = 0;
  // The body layer's name at an armour level ('1': the plain body),
  // whatever the creature wears; empty when the animation shows no body.
  virtual CString GetAnimationBodyName(const CGameSprite& c, char level) = 0;
  // The debug keys: the armour level (a character '1'..'4') with the
  // creature's colours, and a new animation of that ID in place of the
  // creature's (equipment taken off and put on again around it, facing and
  // current sequence kept).
  virtual void SetArmorLevel(CGameSprite& c, uint16_t level) = 0;
  virtual void ReplaceAnimation(CGameSprite& c, uint16_t animationId) = 0;
};

// The stand-in: the dialog goes to the creature's dialog field, the hit
// point text is built from the live statistics (statistic 1 is the
// maximum), every creature is visible (level 1), no animation layer
// exists, a new animation only changes the creature's animation ID, the
// rest does nothing.
class CNullCreaturePartyHooks : public ICreaturePartyHooks {
 public:
  void RefreshNameStrRef(CGameSprite&) override {}
  void SetPartySoundChannels(CGameSprite&, bool) override {}
  void FetchSoundSetStrings(CGameSprite&) override {}
  void SetInteractionDialog(CGameSprite&, const CString&) override {}
  void SetDialog(CGameSprite& c, const CString& dialog) override { c.m_dialogResRef = dialog; }
  void SortSpellLists(CGameSprite&) override {}
  void DropInventory(CGameSprite&, uint32_t) override {}
  CString GetHitPointText(const CGameSprite& c) override {
    const CCreatureStats& s = c.GetLiveStats();
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", int(int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints))), int(s.GetStat(1)));
    return CString(text);
  }
  void ShowFloatingText(CGameSprite&, const CString&, int32_t) override {}
  int32_t GetVisibilityLevel(const CGameSprite&) override { return 1; }
  CString GetAnimationLayerName(const CGameSprite&, uint8_t) override { return CString(); }
  bool GetAnimationLayerPalette(const CGameSprite&, uint8_t, CVidPalette&) override { return false; }
  CString GetAnimationBodyName(const CGameSprite&, char) override { return CString(); }
  void SetArmorLevel(CGameSprite&, uint16_t) override {}
  // Without an animation object the ID is what the creature keeps of it.
  void ReplaceAnimation(CGameSprite& c, uint16_t animationId) override {
    c.m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, animationId);
  }
};

namespace vortan {

namespace detail {
inline CNullCreaturePartyHooks g_nullPartyHooks;
inline ICreaturePartyHooks* g_partyHooks = &g_nullPartyHooks;
}  // namespace detail

inline ICreaturePartyHooks& CreaturePartyHooks() { return *detail::g_partyHooks; }
// Installs hooks (not owned); null puts the stand-in back.
inline void SetCreaturePartyHooks(ICreaturePartyHooks* hooks) {
  detail::g_partyHooks = hooks != nullptr ? hooks : &detail::g_nullPartyHooks;
}

}  // namespace vortan
