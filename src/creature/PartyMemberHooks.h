// What the party roster and the selection ask of a creature: its name, sounds, dialogs, inventory drop and floating text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "creature/GameSprite.h"
#include "framework/core/CString.h"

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
};

// The stand-in: the dialog goes to the creature's dialog field, the hit
// point text is built from the live statistics (statistic 1 is the
// maximum), every creature is visible (level 1), the rest does nothing.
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
    std::snprintf(text, sizeof text, "%d/%d", int(s.m_nHitPoints), int(s.GetStat(1)));
    return CString(text);
  }
  void ShowFloatingText(CGameSprite&, const CString&, int32_t) override {}
  int32_t GetVisibilityLevel(const CGameSprite&) override { return 1; }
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
