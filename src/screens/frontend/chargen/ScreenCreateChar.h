// The character generation screen: its fields, its step machine and the identity, ability and list operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/C2DATable.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "render/font/CVidFont.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStats.h"
#include "rules/tables/CGameRules.h"
#include "screens/Engine.h"

class CGameImport;
class CGameSprite;
class CMerGame;
class CSound;

// The player builds one character here step by step (gender and portrait,
// race, class and kit, alignment, abilities, skills, spells, racial enemy,
// appearance, voice, name), and the character record screen runs its level
// up, dual class and portrait changes here too. The screen holds no
// character, only the object ID of the creature being generated; every
// handler looks it up first and does nothing when it is gone. The menus
// ("CHARGEN" and one sub-menu per step) call the bound methods and read the
// `chargen` table; the step numbers (0..29) and the engine states (0..7,
// why the screen was entered) are theirs to read. The bound methods keep
// their calls in the screen's call log like every screen of the module.
class CScreenCreateChar : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenCreateChar();
  ~CScreenCreateChar() override;

  // ---- virtual operations ----
  void OnActivate() override;                                      // 4
  void OnDeactivate() override;                                    // 5
  void ResetGameState() override;                                  // 8
  int32_t GetScreenMode() override { return m_nEngineState; }      // 12
  void SetCtrlKeyState(bool on) override { m_bCtrlKeyDown = on; }  // 14
  bool GetCtrlKeyState() override { return m_bCtrlKeyDown; }       // 15
  void SetShiftKeyState(bool on) override { m_bShiftKeyDown = on; }
  bool GetShiftKeyState() override { return m_bShiftKeyDown; }
  void SetCapsLockState(int32_t bit) override { m_bCapsLockOn = bit != 0; }
  bool GetCapsLockState() override { return m_bCapsLockOn; }
  int16_t GetKeyCount() override { return kBasicKeymapSize; }
  CKeyBinding* GetKeyTable() override { return m_keyTable; }
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }
  void OnKeyDown(int32_t count) override;
  void UpdateLogic() override;                                     // 52

  // ---- the step machine (bound) ----
  virtual void OnMenuButtonClick();
  virtual void OnDoneButtonClick();
  virtual bool IsDoneButtonClickable(int32_t unused = 0);
  virtual void OnCancelButtonClick();
  virtual void OnMainBackButtonClick();
  virtual bool IsMainBackButtonClickable();
  virtual void OnMainCancelButtonClick();
  virtual void OnAdvancedButtonClick();
  virtual bool IsAdvancedButtonClickable();
  virtual bool IsChargenComplete();

  // ---- identity (bound) ----
  virtual void OnGenderSelectButtonClick(int32_t gender);
  virtual void OnRaceSelectButtonClick(int32_t race);
  virtual void OnClassSelectButtonClick(int32_t cls);
  virtual void OnKitSelectButtonClick(int32_t index);
  virtual void OnAlignmentSelectButtonClick(int32_t alignment);
  virtual void OnRacialEnemySelectButtonClick(int32_t race);

  // ---- abilities (bound) ----
  virtual void OnAbilityReRollButtonClick();
  virtual void OnAbilityStoreButtonClick();
  virtual void OnAbilityRecallButtonClick();
  virtual bool IsAbilityRecallButtonClickable();
  virtual void OnAbilityPlusMinusButtonClick(int32_t index, bool plus);
  virtual void SetAbilityHelpInfo(int32_t index);
  virtual void OnCheatyMcCheaterson();

  // ---- entry, release and the portrait panel ----
  // Starts a new character from "CHARBASE" for party or session slot
  // `slot` (-1 none) and engine state `state`. False (logged) when the base
  // creature cannot be read: the caller then stays where it is.
  virtual bool ResetToCharBase(int32_t slot, int32_t state);
  // One step on an existing character (the record screen: 1, 11, 24, 28).
  virtual void StartChargenStep(int32_t id, int32_t step);
  virtual void ReleaseCharacter();
  virtual void ShowPortraitPanel();

  // ---- the steps built elsewhere in the front end (kept calls) ----
  // Finishes the character and, by the engine state, places it and starts
  // the game, returns to the lobby or to party creation, or opens the
  // export step. -1: no difficulty given (a new game asks for one first).
  virtual void AcceptCharacter(int32_t difficulty);
  // The values every new character starts from, and what accepting one
  // settles (hit points, script, reputation, spells, gold, powers).
  void SetNewCharacterDefaults(CGameSprite& c);
  void FinishCharacter(CGameSprite& c);
  // The export step's list: the character files' names into
  // `list_GUICG_21_2`, the export name field emptied.
  void BuildExportList();
  // The Lua global `name` = the names of the import or export list.
  void PublishNameList(const char* name);
  // ---- spell steps (bound) ----
  virtual void OnMemorizeMageSpellButtonClick(int32_t index, int32_t delta);
  virtual void OnLearnMageSpellButtonClick(int32_t index);
  virtual void OnMemorizePriestSpellButtonClick(int32_t index, int32_t delta);
  virtual bool HasMoreMageLevels();
  virtual void OnPrerollCharacterPick(int32_t index);
  virtual void OnPrerollCancelButtonClick();
  virtual void OnPlayButtonClick();
  virtual void OnImportCharacterButtonClick();
  virtual void OnImportSaveButtonClick();
  virtual void OnImportCharacterFileButtonClick();
  virtual void OnCharacterExportItemSelect(int32_t index);
  virtual void OnHLAButtonClick(int32_t index, int32_t delta);
  virtual void OnCharacterImportItemSelect(int32_t index);
  virtual int32_t GetImportState() { return m_nImportState; }

  // ---- import and export (ChargenImport.cpp) ----
  // Loads the named character (a character file, or a member of the
  // previous game's party in import state 2) in place of the current
  // creature, caps its experience and sets the step it resumes at. False
  // (logged) when nothing could be loaded.
  bool ImportCharacter(const CString& name);
  // 0x10 (a starting character) or 0x11 for a character of the oldest
  // formats, by how far its experience reaches.
  static uint8_t ClassifyImport(const CGameSprite& c);
  // The import code of a character of format `version` and the step it
  // resumes at (9 or 15, updated).
  static uint8_t ImportCodeFor(const CGameSprite& c, uint8_t version, int32_t& resumeStep);
  // The experience an imported character keeps under its code.
  static uint32_t CappedImportExperience(const CGameSprite& c, uint8_t code);
  // A dual-classed character back to the class it left, its former-class
  // marks cleared.
  static void FixImportedDualClassFlags(CGameSprite& c);
  // The export field's text as a plain file name: trimmed, eight
  // characters, path and device characters replaced.
  static std::string SanitizeExportName(const std::string& text);
  // The import steps' lists: character files or the previous game's party
  // (`list_GUICG_20_2`), the load screen for a save; the character-file
  // choice (`character_select`).
  void BuildImportSaveList();
  void BuildCharacterSelectList();
  // Done at step 19 and step 20.
  void FinishImportStep();
  void FinishExportStep();
  // The previous game's party import ends: by engine state to party
  // creation or the lobby.
  void FinishPartyImport();
  // The pending character and its session slot go.
  void ReleaseCharacterSlot();
  uint8_t m_nImportVersion = 0;
  CString m_sImportFile;
  std::unique_ptr<CGameImport> m_pGameImport;
  // ---- voice and biography (bound) ----
  virtual void OnBiographyButtonClick();
  virtual void OnSoundItemSelect(int32_t index);
  // The next letter of the voice preview: a..z, 1..9, 0, _, then a again.
  static char AdvanceSoundVariant(char letter);
  // Done at the biography step: the text of `createBioEdit` as the slot's
  // biography (override strref 0xF0000D + slot).
  void StoreTypedBiography(CGameSprite& c);
  // The voice sets on offer with "DEFAULT" at the head, as
  // `chargen.customSound`.
  void BuildSoundList();
  // The chosen voice's strrefs, the default biography when the character
  // has none, and the sound-set strings.
  void ApplyVoice(CGameSprite& c);
  // The chosen voice's sound-set prefix and strrefs (done at the voice step).
  void WriteVoice(CGameSprite& c);
  // The sound resource the preview plays next for the chosen voice set,
  // advancing the letter past what it tried; "" when no letter of the
  // cycle names a sound. The default voice (entry 0) speaks the talk
  // table's sounds of its entries (DefaultVoiceEntry: -1 for a letter with
  // none).
  std::string NextPreviewSound();
  static int32_t DefaultVoiceEntry(char letter);
  std::string NextDefaultVoiceSound();

  // ---- high-level abilities ----
  // `chargen.HLAs` and `chargen.numHLAs` from the character's ability table.
  void BuildHLATable(CGameSprite& c);
  bool CanTakeHLA(const CGameSprite& c, const CLevelUpAbility& entry) const;
  // The chosen abilities into the creature, then the table is released.
  void ApplyChosenHLAs(CGameSprite& c);
  // Takes the first choice of that table row back.
  void RemoveChosenHLA(uint8_t row);
  // How often a row is among the choices; whether an ability (by its
  // resource name) is chosen; the creature's markers of a resource name.
  int32_t ChosenCount(uint8_t row) const;
  bool IsHLAChosen(const CResRef& resref) const;
  static int32_t CountHLAMarkers(const CGameSprite& c, const CResRef& resref);
  // A level-up spell choice left for later (cancel in the record screen's
  // spell steps): the picks still owed go to the creature.
  void DeferLevelUpSpells();

  // ---- skills (bound) ----
  virtual void OnProficiencyPlusMinusButtonClick(int32_t id, bool plus);
  virtual bool IsThiefSkillPlusMinusButtonClickable();
  virtual void OnThiefSkillPlusMinusButtonClick(int32_t skill, bool plus);
  virtual void OnHighLevelAbilitiesButtonClick();
  virtual bool IsHighLevelAbilitiesButtonClickable();
  virtual void GetImportableCharacters();
  // The load screen's import mode hands back the chosen save.
  virtual void ImportFromSave(const char* save);
  // The portrait panel's choice moves through its list (ShowPortraitPanel
  // builds it) and comes round at either end.
  virtual void IncCurrentPortrait(int32_t which);
  virtual void DecCurrentPortrait(int32_t which);
  // The chosen portrait's resource name in the size of the letter (its
  // base name and the letter); "" with no character or no list.
  virtual const char* GetCurrentPortrait(int32_t which, char size);
  // One move through the portrait list (+1 or -1).
  void StepPortrait(int32_t step);
  // Done at the portrait step: the chosen small and large portraits (each
  // only when its bitmap exists) into the creature; the list is released.
  void WritePortraitChoice(CGameSprite& c);

  // ---- rolls, lists and resets (public for the steps that share them) ----
  void RollAbilities(CGameSprite& c, bool reset);
  bool RollAbility(CGameSprite& c, const char* minColumn, const char* maxColumn, const char* modColumn, uint8_t& value,
                   uint8_t& minimum, uint8_t& maximum);
  void RollAbilitiesAndForget(CGameSprite& c);
  void RecallStoredAbilities(uint8_t* const (&dest)[7], int32_t& extra) const;
  void UpdateAbilityTable(CGameSprite& c);
  void ApplyAbilities(CGameSprite& c);
  void ForgetStoredAbilities();

  void BuildRaceList();
  void BuildClassList(CGameSprite& c);
  void BuildDualClassList(CGameSprite& c);
  void BuildKitList(CGameSprite& c);
  void BuildAlignmentList(CGameSprite& c);
  void BuildHatedRaceList(CGameSprite& c);
  void PrepareHatedRace(CGameSprite& c);

  void ResetGender(CGameSprite& c);
  void ResetRace(CGameSprite& c);
  void ResetClass(CGameSprite& c);
  void ResetAlignment(CGameSprite& c);
  void ResetName(CGameSprite& c);
  void UpdateNameTable(CGameSprite& c);
  void UnequipAndClearItems(CGameSprite& c);
  void StripOldClassFeatures(CGameSprite& c, uint8_t newClass, bool classAbilities);

  // Proficiency slots, the star limit and thief-skill points of a new
  // character (or one levelling up at step 28), of the new class of a dual
  // class, and the `chargen` tables the skill menus read.
  void RecomputeSkillPoints(CGameSprite& c);
  void ResetProficiencies(CGameSprite& c);
  void UpdateSkillTables(CGameSprite& c);
  // `chargen.information` (what is chosen so far, gated by the step
  // passed) and `chargen.portrait`; the class line and one class part.
  void UpdateInformationText(CGameSprite& c);
  std::string GetClassText(const CGameSprite& c) const;
  std::string GetClassTextPart(const CGameSprite& c, uint8_t shown, uint8_t first, uint8_t second) const;
  // The six fields of a proficiency entry, into the table on top of the
  // Lua stack (nothing when it is not a table).
  void SetProficiencyEntry(int32_t id, int32_t name, int32_t desc, int32_t value, int32_t max, int32_t min);

  // The skills step: base skills, then either the proficiencies or the
  // campaign's start experience (the step then runs as a level up).
  void OnSkillsMenuButtonClick(CGameSprite& c);
  void GrantStartExperience(CGameSprite& c, int32_t experience);
  void RestoreStartExperience(CGameSprite& c);
  bool CanRaiseAnyProficiency();
  // The level-up preparation of step 28: the character as it was kept for
  // a cancel, its levels raised from its experience, what follows from them
  // applied, and one text line per change (ChargenLevelUp.cpp).
  virtual void PrepareLevelUp(CGameSprite& c);
  // Keeps what the level up gave (class abilities, priest spells, the
  // former class's abilities when it came back) and releases the backups.
  virtual void CommitLevelUp(CGameSprite& c);
  // Puts the character back as it was before the level up and returns to
  // the record screen.
  virtual void CancelLevelUp(CGameSprite& c);
  // `chargen.levelInfo`, `chargen.charInfo` (and `chargen.classlevel`) of the
  // level-up proficiency step.
  void PublishLevelUpTexts(CGameSprite& c);
  // What a level up keeps to undo itself.
  struct LevelUpBackup {
    CCreatureFileHeader base;
    CCreatureStats live;
    int32_t priestSlots[7] = {};
    int32_t wizardSlots[9] = {};
    // Per WeapProf row: the lower and the upper star field.
    std::vector<std::pair<int32_t, int32_t>> proficiencies;
    uint8_t skills[7] = {};
    uint8_t pendingSpells[10] = {};
  };
  std::unique_ptr<LevelUpBackup> m_pLevelUpBackup;
  std::unique_ptr<CStringList> m_pLevelUpText;
  uint8_t m_bClassRegained = 0;
  // A confirmed level up: committed, then the spells it brings.
  void FinishLevelUp(CGameSprite& c);

  void ApplyClass(CGameSprite& c);
  void PrepareAppearance(CGameSprite& c);
  void CommitDualClass(CGameSprite& c, uint8_t target);

  // The equipment check of a level up or dual class (0 every item usable,
  // 1 an unusable item, 2 one that cannot be taken off, 3 a quick weapon
  // past the class's weapon slots), over the selected party member's
  // inventory.
  virtual int32_t CheckEquipmentForClass(uint8_t cls, uint8_t first, uint8_t second, bool secondActive,
                                         uint32_t flags, uint32_t kit);

  // 1 when the spell level holds a wizard spell of the creature's
  // specialist school (for a wild mage: one marked wild), else 0.
  virtual int32_t CountSchoolSpells(int32_t level);

  // ---- spell catalogues and choice lists ----
  // `mageSpells` and `priestSpells` (and `spellBook`, the one the class
  // learns from), the `chargen` choice list of the current spell level, the
  // memorising titles and lists, and how many spells a level offers.
  void BuildSpellCatalogues(CGameSprite& c);
  void BuildSpellChoiceList(CGameSprite& c);
  void PrepareMageMemorizeTitle(CGameSprite& c) { PrepareMemorizeTitle(c, false); }
  void PreparePriestMemorizeTitle(CGameSprite& c) { PrepareMemorizeTitle(c, true); }
  void BuildMageMemorizeList(CGameSprite& c) { BuildMemorizeList(c, false); }
  void BuildPriestMemorizeList(CGameSprite& c) { BuildMemorizeList(c, true); }
  void PrepareSpellCounts(CGameSprite& c);
  // The picks of the learning step into the creature's known spells.
  void LearnChosenSpells(CGameSprite& c);
  void PrepareDualClassSpellCount(CGameSprite& c);
  void ShowLevelUpSpellChoice(CGameSprite& c);
  // One catalogue entry, a new table left on the Lua stack.
  void SetSpellCatalogueEntry(const char* resref, int32_t name, int32_t desc, bool hidden, const char* icon,
                              const char* groundicon, bool autopick, bool specialist, bool known);

  // The creature being generated, null when the ID names none.
  CGameSprite* Creature() const;
  // The six abilities in ability order (strength, dexterity, constitution,
  // intelligence, wisdom, charisma): their creature file fields.
  static constexpr uint16_t kAbilityField[6] = {0x238, 0x23C, 0x23D, 0x23A, 0x23B, 0x23E};
  static constexpr uint16_t kStrengthExtraField = 0x239;
  static constexpr uint16_t kGenderField = 0x237;
  static constexpr uint16_t kRacialEnemyField = 0x241;
  static constexpr uint32_t kNoKit = 0x4000;
  // Bounds of the roll loops when the tables allow no acceptable roll.
  static constexpr int32_t kMaxAbilityTries = 10000;
  static constexpr int32_t kMaxRollRounds = 10000;

  // ---- fields ----
  int32_t m_nSpriteId = -1;
  int32_t m_nCurrentStep = 0;
  int32_t m_nEngineState = 0;
  int32_t m_nCharacterSlot = -1;
  int32_t m_nReturnStep = 0;
  int32_t m_nResumeStep = 0;
  int16_t m_nImportedHitPoints = 0;
  uint8_t m_nNewClass = 0;
  uint8_t m_bFormerClassRegained = 0;
  uint32_t m_nImportedKit = kNoKit;
  int32_t m_nDualClassTarget = 0;
  uint32_t m_nDualClassTargetKit = kNoKit;
  uint32_t m_nClassKit = kNoKit;
  int32_t m_nErrorState = 0;
  int32_t m_nImportState = 0;
  // The import or export step's names and the chosen one (-1 none).
  std::unique_ptr<CStringList> m_pImportList;
  int32_t m_nImportIndex = -1;
  // Handed to the expansion's transition when a new game starts there: its
  // flag and the experience it adds (the import sets them).
  uint32_t m_bExpansionTransition = 0;
  int32_t m_nExpansionTransitionXP = -1;

  int32_t m_nExtraAbilityPoints = 0;
  uint8_t m_abAbilityMin[6] = {};
  uint8_t m_abAbilityMax[6] = {};
  uint8_t m_bHelpMin = 0;
  uint8_t m_bHelpMax = 0;
  uint8_t m_abStoredAbility[7] = {255, 255, 255, 255, 255, 255, 255};
  int32_t m_nStoredExtraPoints = -1;

  int32_t m_nProficiencySlots = 0;
  int32_t m_nMaxProficiencyStars = 0;
  int32_t m_nThiefSkillPoints = 0;
  // The skill totals when the points were given; minus stops there (-1:
  // no floor).
  int32_t m_anSkillMinimum[7] = {-1, -1, -1, -1, -1, -1, -1};
  // The import's code (0x20 keeps its skills and proficiencies); the
  // import fills it.
  uint8_t m_nImportCode = 0;
  // Stars per WeapProf row when a level up began: its floor (the level-up
  // preparation fills it).
  std::vector<int8_t> m_abProficiencySnapshot;
  // The character before its start experience, so that going back restores
  // its first level exactly; absent until the first grant.
  struct StartBackup {
    CCreatureFileHeader base;
    CCreatureStats live;
  };
  std::unique_ptr<StartBackup> m_pStartBackup;
  int32_t m_nExtraSpells = 0;
  int32_t m_nPreviousLevel = 0;
  // Wizard spells sharing a bit with it are hidden in the catalogue.
  uint32_t m_dwSpellExclusionMask = 0;
  uint8_t m_nCurrentSpellLevel = 0;
  uint8_t m_nLastSpellLevel = 0;
  int32_t m_nSchoolSpellsLearned = 0;
  int32_t m_nSchoolSpellsMemorized = 0;
  uint8_t m_bNoHLAAvailable = 0;
  uint8_t m_nChosenHLACount = 0;
  static constexpr int32_t kMaxChosenHLAs = 24;
  uint8_t m_abChosenHLA[kMaxChosenHLAs] = {};
  int32_t m_nHLACount = 0;
  uint8_t m_nHLALevel = 0;
  int32_t m_nHLATableRow = 0;
  std::unique_ptr<CLevelUpAbilityList> m_pHLATable;
  int32_t m_nPendingSpellPicks = 0;
  int32_t m_anSkillBefore[7] = {-1, -1, -1, -1, -1, -1, -1};

  C2DATable m_tKitTable;
  int32_t m_nKitCount = 0;
  uint16_t m_nHatedRaceCount = 0;
  uint8_t m_nHatedRaceChoice = 0;
  std::unique_ptr<CStringList> m_pPortraitList;
  std::unique_ptr<CStringList> m_pSoundList;
  int32_t m_nSoundIndex = -1;
  // The sample the voice preview plays (one at a time).
  std::unique_ptr<CSound> m_pPreviewSound;
  char m_nSoundLetter = 'a';
  int32_t m_posCurrentPortrait = 0;

  // Read by the menus through hand-written bindings.
  std::string m_portrait;
  // The screen's three fonts, named again on each activation.
  CVidFont m_fontTitle;    // "TALMIR"
  CVidFont m_fontText;     // "STONESML"
  CVidFont m_fontToolTip;  // "TOOLFONT"

 private:
  struct ProficiencyView {
    int32_t value = 0;
    int32_t max = 0;
    bool upper = false;
  };
  ProficiencyView ViewProficiency(const CGameSprite& c, int32_t row, int32_t id) const;
  bool IsRangerFloor(const CGameSprite& c, int32_t id) const;
  void RefreshInformation();
  bool CampaignKeepsPowers() const;
  void PrepareMemorizeTitle(CGameSprite& c, bool priest);
  void MemorizeSpellClick(int32_t index, int32_t delta, bool priest);
  void BuildMemorizeList(CGameSprite& c, bool priest);
  void SetGenderTokens(int32_t gender);
  void LeaveProficiencies(CGameSprite& c);
  void StartPriestMemorizing(CGameSprite& c);
  // The memorised spells a class that casts them may still hold: wizard
  // spells for a mage, sorcerer or bard, priest spells for a cleric, druid,
  // ranger, paladin or shaman (each alone or in a multi-class).
  void PruneMemorizedForClass(CGameSprite& c);
  void StartRacialEnemy(CGameSprite& c);
  void FinishDualClass(CGameSprite& c, bool viaPopup);
  void ReturnToRecordScreen();
  void ReleaseSprite();
  void ClearImportedFields();
  void GiveGearOrTurnOffScript(CGameSprite& c);
  void StampAccepted(CGameSprite& c);

  bool m_bCtrlKeyDown = false;
  bool m_bShiftKeyDown = false;
  bool m_bCapsLockOn = false;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
