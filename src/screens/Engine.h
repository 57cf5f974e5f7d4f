// The screen of the party game (CVortanEngine), on which every screen of the program is built.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "framework/screen/Warp.h"

union SDL_Event;

// The screen of the party game: the selected and chosen party member,
// portraits, the cursor and the rest button on top of CWarp, and the bodies
// that hand events to the Lua menus, count the game's frames and switch
// screens. Every screen of the program derives from it.
class CVortanEngine : public CWarp {
 public:
  CVortanEngine() = default;
  ~CVortanEngine() override = default;

  void PauseWorld() override;                                          // 3
  void SwitchToEngine(CVortanEngine* target) override;                 // 10
  bool SendEventToMenus(const SDL_Event& event, bool flag) override;   // 11
  void PreUpdateLogic() override;                                      // 54
  void DrawMenus() override;                                           // 55

  // Out-of-range slots are corrected on read, never on write.
  virtual int16_t GetSelectedPartySlot();                              // 56
  virtual int16_t GetChosenPartySlot();                                // 57
  virtual void SetSelectedPartySlot(int16_t slot) { m_nSelectedSlot = slot; }  // 58
  virtual void SetChosenPartySlot(int16_t slot) { m_nChosenSlot = slot; }      // 59
  virtual void OnPortraitLClick(int16_t slot) { m_nSelectedSlot = slot; }      // 60
  virtual void Hook61(int32_t) {}                                      // 61
  virtual void OnContainerChanged(int32_t, int32_t) {}                 // 62
  virtual void OnInventoryChanged(int32_t) {}                          // 63
  virtual void OnRestButtonClick() {}                                  // 64
  virtual void Hook65() {}                                             // 65
  virtual void SetCursorKind(int32_t kind);                            // 66
  virtual void UpdatePortraits(int32_t value);                         // 67
  virtual void Hook68() {}                                             // 68
  virtual void OnPortraitNotice(int32_t, int32_t, int32_t) {}          // 69
  virtual void OnSwitchAway() {}                                       // 70
  virtual void OnCharacterChanged(int32_t objectId);                   // 71
  virtual void Hook72() {}                                             // 72
  // What the screen being left hands to the next one.
  virtual void GetHandOver(CString& text, int32_t& value);             // 73
  virtual void SetHandOver(const CString& /*text*/, int32_t /*value*/) {}  // 74
  virtual bool HoldsArea() { return false; }                           // 75

  // A left-panel button (0 world, 1 area map, 2 journal, 3 inventory,
  // 4 character record, 5 and 6 mage and priest spellbooks, 7 options,
  // 8 multiplayer lobby): opens that screen, handing it the selected party
  // member, or goes back to the world when it is already open.
  void OnLeftPanelButtonClick(int32_t button);

  int16_t m_nSelectedSlot = 0;
  int16_t m_nChosenSlot = -1;
};
