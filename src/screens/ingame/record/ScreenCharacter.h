// The character record screen: one party member's statistics, the level-up, dual-class, reform and rest buttons, and the customisation and export panels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

class CGameSprite;
class CStringList;

namespace vortan::record {

// The file name an export takes from what the player typed: blanks trimmed
// at both ends, at most 8 characters, the characters a file name may not
// hold turned into '_', and the device names "aux", "con" and "prn" given a
// trailing '_'. Empty when nothing but blanks was typed.
std::string SanitizeExportName(const std::string& typed);

}  // namespace vortan::record

// Shows "CHARACTER" over the running world for the party member at the
// selected slot. The menus read the member's `characters` entry (rebuilt by
// `UpdateAttrTable`) and this screen's predicates; its buttons lead to
// character generation (level up, dual class, appearance), the world
// screen's party reform, the rest and the customisation panels, whose done
// and cancel act by the menus' `currentPanelID`. A single-player game stays
// paused while it is open.
class CScreenCharacter : public CVortanEngine {
 public:
  CScreenCharacter();
  ~CScreenCharacter() override;

  void OnActivate() override;
  void OnDeactivate() override;
  void ResetGameState() override;
  void ReleaseGameState() override;
  void SetCtrlKeyState(bool on) override { m_bCtrl = on ? 1 : 0; }
  bool GetCtrlKeyState() override { return m_bCtrl != 0; }
  void SetShiftKeyState(bool on) override { m_nShift = on ? 1 : 0; }
  int16_t GetKeyCount() override { return kScreenKeymapSize; }
  CKeyBinding* GetKeyTable() override { return m_keyTable; }
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }
  void OnKeyDown(int32_t count) override;
  void UpdateLogic() override;
  void Draw() override;
  void OnPortraitLClick(int16_t slot) override;
  void OnRestButtonClick() override;
  void OnCharacterChanged(int32_t id) override;

  // The shown party member, or null when it is gone.
  CGameSprite* ShownCharacter() const;
  void RefreshControlFlags();
  // The shown member's `currentID`, `characters` entry and "updateAttrTable()".
  virtual void UpdateAttrTable();

  // Predicates the menus ask (false without a shown member).
  virtual bool IsInGame();
  virtual bool IsCharacterViewable();
  virtual bool IsLevelUpButtonClickable();
  virtual bool IsDualClassButtonClickable();
  virtual bool IsReformPartyButtonClickable();
  virtual bool IsAppearanceButtonClickable();
  virtual bool IsExportButtonClickable();
  virtual bool IsDoneButtonClickable(int32_t objectId);

  // The buttons.
  virtual void OnLevelUpButtonClick();
  virtual void OnDualClassButtonClick();
  virtual void OnReformPartyButtonClick();
  virtual void OnDoneButtonClick();
  virtual void OnCancelButtonClick();
  virtual void OnErrorButtonClick(int32_t answer);

  // Availability and the equipment check after a class change
  // (RecordRules.cpp). `portrait` is a party position.
  virtual bool CanLevelUp(int32_t portrait);
  bool CanLevelUpCreature(CGameSprite& c) const;
  virtual void RemoveUnusableEquipment();

  // Customisation (RecordCustomize.cpp).
  virtual void OnCustomizeButtonClick();
  virtual void OnAppearanceButtonClick();
  virtual void OnHairSkinButtonClick();
  virtual void OnCusomizeBiographyButtonClick();
  virtual void OnScriptButtonClick();
  virtual void OnScriptItemSelect(int32_t index);
  virtual void OnSoundsButtonClick();
  virtual void OnSoundItemSelect(int32_t index);
  virtual void OnPlayButtonClick();
  virtual void OnExportButtonClick();
  virtual void SelectExportCharacter(int32_t index);
  void LoadSmartScriptOptions();
  void ApplySmartScriptOption(int32_t option);
  void BuildScriptList();
  bool IsExportNameTaken(const std::string& name) const;
  // The sound letter a press of play plays, or 0 when none sounded.
  char PlayNextSound();

  // The smart-script options 1..11 (index 0 unused); an index outside
  // them is ignored on write and reads as 0.
  static constexpr int32_t kTempSmartScriptFlags = 12;
  int32_t m_tempSmartScriptFlags[kTempSmartScriptFlags] = {};
  // May-change: the character may be changed from this machine.
  int32_t m_bMultiPlayerModifiable = 0;
  int32_t m_bControllable = 0;
  int32_t m_nPendingQuestion = 0;
  int32_t m_bWorldWasPaused = 0;
  int32_t m_bLeavingForChargen = 0;

  // The customisation's saved and pending values.
  CResRef m_savedPortraitLarge, m_savedPortraitSmall;
  CResRef m_pendingPortraitLarge;
  CResRef m_pendingPortraitSmall;
  uint8_t m_savedColors[7] = {};
  std::string m_savedScript;
  // The last script chosen on the script panel; it stays for the run and
  // goes to whichever character's customisation is confirmed next.
  std::string m_pendingScript;
  CResRef m_savedSoundSet;

  // The panels' lists: each entry the name the list shows.
  struct ScriptEntry {
    int32_t kind;  // 0 none label, 1 smart-script label, 2 blank label, 3 a script
    std::string name, title, description;
  };
  std::vector<ScriptEntry> m_scripts;
  int32_t m_nSelectedScript = -1;
  std::vector<std::string> m_soundSets;
  int32_t m_nSelectedSoundSet = -1;
  char m_cSoundLetter = 'a';
  std::vector<std::string> m_exportList;
  int32_t m_nSelectedExport = -1;
  std::string m_exportName;
  // What the sound preview played last (the tests and the automation read it).
  std::string m_lastPreview;
  std::vector<std::string> m_levelUpTexts;

 private:
  void RestParty();
  void ExportUnderName(const std::string& name);
  void AnswerDeferredSpellChoice(CGameSprite& c);
  void CustomizeDone();
  void CustomizeCancel();
  void RestorePortraits(CGameSprite& c);
  void ScriptDone();
  void SoundDone();
  void SoundCancel();
  void ExportDone();
  void ReleaseSoundList();

  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
  int32_t m_nShift = 0;
  uint8_t m_bCtrl = 0;
};
