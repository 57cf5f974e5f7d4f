// The screens the application creates that the framework reaches only as screens.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"
#include "framework/core/Geometry.h"
#include "game/StoreScreenSeam.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/party/ScreenCreateParty.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/saves/ScreenSave.h"
#include "screens/frontend/start/ScreenSplash.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/frontend/movies/Projector.h"
#include "screens/frontend/movies/ScreenMovies.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/ingame/journal/ScreenJournal.h"
#include "screens/ingame/InGameSteps.h"

// Each of these is a screen of its own in the finished game; until the
// in-game and front-end screens land they are plain screens, so the
// application can create and register every one in its fixed order.
// The character record. The temporary smart-script flags are the script
// panel's row, edited before the panel is applied: an index outside it is
// ignored on write and reads as 0.
class CScreenCharacter : public CVortanEngine, public vortan::StandInCalls {
 public:
  // The world runs on behind the screen and is drawn shaded behind its
  // menus (the in-game screens' shared steps).
  void UpdateLogic() override { vortan::ingame::RunWorldLogicStep(*this); }
  void Draw() override { vortan::ingame::RunSharedDrawStep(); }
  virtual void OnCustomizeButtonClick() { Record("OnCustomizeButtonClick"); }
  virtual void OnExportButtonClick() { Record("OnExportButtonClick"); }
  virtual void OnReformPartyButtonClick() { Record("OnReformPartyButtonClick"); }
  virtual void OnDualClassButtonClick() { Record("OnDualClassButtonClick"); }
  virtual void OnLevelUpButtonClick() { Record("OnLevelUpButtonClick"); }
  virtual bool IsReformPartyButtonClickable() { Record("IsReformPartyButtonClickable"); return false; }
  virtual bool IsDoneButtonClickable(int32_t value1) { Record("IsDoneButtonClickable", value1); return false; }
  virtual bool IsLevelUpButtonClickable() { Record("IsLevelUpButtonClickable"); return false; }
  virtual bool IsDualClassButtonClickable() { Record("IsDualClassButtonClickable"); return false; }
  virtual bool IsExportButtonClickable() { Record("IsExportButtonClickable"); return false; }
  virtual bool IsAppearanceButtonClickable() { Record("IsAppearanceButtonClickable"); return false; }
  virtual void OnAppearanceButtonClick() { Record("OnAppearanceButtonClick"); }
  virtual void OnSoundsButtonClick() { Record("OnSoundsButtonClick"); }
  virtual void OnHairSkinButtonClick() { Record("OnHairSkinButtonClick"); }
  virtual void OnScriptButtonClick() { Record("OnScriptButtonClick"); }
  virtual void OnCusomizeBiographyButtonClick() { Record("OnCusomizeBiographyButtonClick"); }
  virtual void OnCancelButtonClick() { Record("OnCancelButtonClick"); }
  virtual void OnDoneButtonClick() { Record("OnDoneButtonClick"); }
  virtual void OnPlayButtonClick() { Record("OnPlayButtonClick"); }
  virtual void OnErrorButtonClick(int32_t value1) { Record("OnErrorButtonClick", value1); }
  virtual bool IsInGame();
  virtual bool IsCharacterViewable() { Record("IsCharacterViewable"); return false; }
  virtual bool CanLevelUp(int32_t portrait) { Record("CanLevelUp", portrait); return false; }
  virtual void SelectExportCharacter(int32_t index) { Record("SelectExportCharacter", index); }
  virtual void OnScriptItemSelect(int32_t index) { Record("OnScriptItemSelect", index); }
  virtual void OnSoundItemSelect(int32_t index) { Record("OnSoundItemSelect", index); }
  // Takes off what the shown character can no longer use (after a class
  // change); the record screen's own work, recorded until it lands.
  virtual void RemoveUnusableEquipment() { Record("RemoveUnusableEquipment"); }
  // Rebuilds the shown character's table for the menus (recorded until the
  // screen lands).
  virtual void UpdateAttrTable() { Record("UpdateAttrTable"); }
  static constexpr int32_t kTempSmartScriptFlags = 8;
  int32_t m_tempSmartScriptFlags[kTempSmartScriptFlags] = {};
  int32_t m_bMultiPlayerModifiable = 0;
  // The portraits chosen in an appearance change, kept until the
  // customisation is done or cancelled.
  CResRef m_pendingPortraitLarge;
  CResRef m_pendingPortraitSmall;
};
// The area map. Its menu item draws the map into a rectangle; with no map
// yet the calls are kept.
class CScreenMap : public CVortanEngine, public vortan::StandInCalls {
 public:
  virtual void OnMapAddNote(int32_t value1, int32_t value2) { Record("OnMapAddNote", value1, value2); }
  virtual void OnUserNoteDoneButtonClick() { Record("OnUserNoteDoneButtonClick"); }
  virtual void OnUserNoteDeleteButtonClick() { Record("OnUserNoteDeleteButtonClick"); }
  virtual void OnUserNoteClick(int32_t value1, int32_t value2, int32_t value3) { Record("OnUserNoteClick", value1, value2, value3); }
  virtual void OnColorChoice(int32_t colour) { Record("OnColorChoice", colour); m_nColorChoice = std::min<int32_t>(colour & 0xFF, 7); }
  virtual int32_t GetColorChoice() { Record("GetColorChoice"); return m_nColorChoice; }
  virtual bool IsNoteVisible(int32_t value1, int32_t value2) { Record("IsNoteVisible", value1, value2); return false; }
  virtual void ToggleDisplayExploredMap() { Record("ToggleDisplayExploredMap"); }
  virtual bool DisplayExploredMap() { Record("DisplayExploredMap"); return false; }
  int32_t m_nColorChoice = 0;
  virtual void DrawAreaMap(const CRect& rect) {
    ++m_nMapDraws;
    m_lastMapRect = rect;
  }
  uint32_t m_nMapDraws = 0;
  CRect m_lastMapRect;
  // The map of an area becomes the one shown (the area's name is kept
  // until the map itself is drawn).
  virtual void LoadAreaMap(const char* areaName) {
    ++m_nMapLoads;
    m_loadedMapArea = areaName != nullptr ? areaName : "";
  }
  uint32_t m_nMapLoads = 0;
  std::string m_loadedMapArea;
  // Set while an effect waits for the player to pick a point of the map;
  // the object, value and flag it picks for.
  uint8_t m_bWaitingForMapTarget = 0;
  // Whether the map can show a view to pick from (an area map is there).
  uint8_t m_bViewReady = 1;
  int32_t m_nMapTargetObject = -1;
  uint32_t m_nMapTargetValue = 0;
  uint8_t m_nMapTargetFlag = 0;
  // The party slots (bit n: slot n) whose map markers are to be redrawn.
  uint32_t m_nPartyMarkerRefresh = 0;
};
class CScreenPriestSpell : public CVortanEngine, public vortan::StandInCalls {
 public:
  // The world is drawn shaded behind the book's menus (the in-game
  // screens' shared draw step).
  void Draw() override { vortan::ingame::RunSharedDrawStep(); }
  virtual bool MemorizeSpell(int32_t value1, int32_t value2) { Record("MemorizeSpell", value1, value2); return false; }
  virtual bool UnmemorizeSpell(int32_t value1, int32_t value2) { Record("UnmemorizeSpell", value1, value2); return false; }
  virtual void SetSpellLevel(int32_t level) { Record("SetSpellLevel", level); if (uint32_t(level) <= 6) m_nSpellLevel = level; }
  int32_t m_nSpellLevel = 0;
};
class CScreenWizSpell : public CVortanEngine, public vortan::StandInCalls {
 public:
  // The world is drawn shaded behind the book's menus (the in-game
  // screens' shared draw step).
  void Draw() override { vortan::ingame::RunSharedDrawStep(); }
  virtual bool MemorizeSpell(int32_t value1, int32_t value2) { Record("MemorizeSpell", value1, value2); return false; }
  virtual bool UnmemorizeSpell(int32_t value1, int32_t value2) { Record("UnmemorizeSpell", value1, value2); return false; }
  virtual void DoneSequencingSpells() { Record("DoneSequencingSpells"); }
  virtual void CancelSequencingSpells() { Record("CancelSequencingSpells"); }
  virtual void OnDispellButtonClick(int32_t value1) { Record("OnDispellButtonClick", value1); }
  virtual bool SpellAllowedForContingency(int32_t value1, const CString& text2) { Record("SpellAllowedForContingency", value1, text2); return false; }
  virtual bool SpellSwappedInContingency(const CString& text1) { Record("SpellSwappedInContingency", text1); return false; }
  virtual void SetSpellLevel(int32_t level) { Record("SetSpellLevel", level); if (uint32_t(level) <= 8) m_nSpellLevel = level; }
  virtual bool SequenceSpell(const CResRef& first, const CResRef& second) { Record("SequenceSpell", first, second); return false; }
  virtual bool UnSequenceSpell(const CResRef& first, const CResRef& second) { Record("UnSequenceSpell", first, second); return false; }
  virtual void EraseKnownSpell(const CResRef& spell) { Record("EraseKnownSpell", spell); }
  // Opens the book in contingency or sequencer mode: the highest spell
  // level, the number of spells, the kind and the creating spell's name,
  // kept until the book's own mode lands.
  virtual void StartSpellSequencing(int32_t maxLevel, int32_t count, int32_t kind, const CString& name) {
    Record("StartSpellSequencing", maxLevel, count, kind, name);
    m_nSequenceMaxLevel = maxLevel, m_nSequenceCount = count, m_nSequenceKind = kind, m_sequenceName = name;
  }
  int32_t m_nSequenceMaxLevel = 0, m_nSequenceCount = 0, m_nSequenceKind = 0;
  CString m_sequenceName;
  int32_t m_nSpellLevel = 0;
};
#include "screens/ingame/store/ScreenStore.h"
// The world map. It keeps which areas the session's players travel to; a
// new session notice forgets that.
class CScreenWorldMap : public CVortanEngine, public vortan::StandInCalls {
 public:
  virtual void OnMapMouseDown(int32_t value1, int32_t value2) { Record("OnMapMouseDown", value1, value2); }
  virtual void OnMapMouseMove(int32_t value1, int32_t value2) { Record("OnMapMouseMove", value1, value2); }
  virtual void TravelToSelected() { Record("TravelToSelected"); }
  virtual void OnCancelButtonClick() { Record("OnCancelButtonClick"); }
  virtual void CenterMarker() { Record("CenterMarker"); }
  virtual void StartWorldMap(int32_t mode, int32_t a, int32_t b) { Record("StartWorldMap", mode, a, b); }
  int32_t m_nMode = 0;
  int32_t m_nSelectedArea = -1;
  int32_t m_bSelectedCanTravel = 0;
  virtual void ClearSessionState() { ++m_nSessionClears; }
  uint32_t m_nSessionClears = 0;
  // The world map drawn into a menu item's rectangle (kept until it exists).
  virtual void DrawWorldMap(const CRect& rect) {
    ++m_nMapDraws;
    m_lastMapRect = rect;
  }
  uint32_t m_nMapDraws = 0;
  CRect m_lastMapRect;
  // The travel override the travel-override message sets (empty: none);
  // the map's travel reads it once it exists.
  std::string m_rOverrideArea;
  std::string m_sOverrideEntry;
};
