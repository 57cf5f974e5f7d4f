// The character generation screen's step machine: activation, the menu, done and cancel buttons and the main panel's buttons.
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "rules/tables/CGameRules.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PreviousGame.h"
#include "net/session/MultiplayerSession.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

using namespace vortan::chargen;

namespace {

// Drives generation as a step machine: m_nCurrentStep names the choice that is open and
// m_nEngineState the way the screen was entered, with 6 for the record screen's flows. The menu
// button opens the step's sub-menu, Done stores the choice and moves on, and Cancel or Back lead
// to an earlier point. Done first asks IsDoneButtonClickable, so a step's condition and its action
// have to change together. Steps 0 to 18 lead through a new character, 19 to 21 are import, export
// and biography, and 23 to 29 serve dual class and level up.
constexpr int32_t kPrintScreenKey = 0x40000046;

// Text of nothing but blanks gives an empty string, which the name and export steps take as not
// filled in. "  Ann " has first 2 and last 4, so 3 characters are kept.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

void LogStep(const char* format, int32_t step) {
  char line[96];
  snprintf(line, sizeof line, format, step);
  // The finished line goes in as an argument, so a percent sign in it is not read as a format.
  vortan::LogInfo("%s", line);
}

}  // namespace

CScreenCreateChar::CScreenCreateChar() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

CScreenCreateChar::~CScreenCreateChar() = default;

// Looks the id up afresh, so callers keep no pointer across steps and have to expect null.
CGameSprite* CScreenCreateChar::Creature() const { return vortan::ResolveCreature(m_nSpriteId); }

// The information text is the character sheet's summary; the step that
// writes it fills this in. Until then nothing is refreshed.
void CScreenCreateChar::RefreshInformation() {
  if (CGameSprite* c = Creature()) UpdateInformationText(*c);
}

// The count is capped at kBasicKeymapSize, the size the constructor gave for m_pressedKeys.
void CScreenCreateChar::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i)
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
}

// ---- activation ----

void CScreenCreateChar::OnActivate() {
  m_fontTitle.SetResRef(CResRef("TALMIR"));
  m_fontText.SetResRef(CResRef("STONESML"));
  m_fontToolTip.SetResRef(CResRef("TOOLFONT"));
  if (Creature() != nullptr) RefreshInformation();
  SetCursorKind(0);
  // Cleared ahead of the early return, so the record screen's flows also start without a target.
  m_nDualClassTarget = 0;
  if (m_nEngineState == 6) return;  // the record screen pushes its own sub-menu
  vortan::GetAppHost().CheckInterfaceSong();
  // Mode 2 begins with CHARGEN_SELECTPREGEN, except in state 4, which goes straight to the main
  // panel.
  if (vortan::EngineMode() == 2 && m_nEngineState != 4)
    PushMenuByName("CHARGEN_SELECTPREGEN");
  else
    PushMenuByName("CHARGEN");
}

void CScreenCreateChar::OnDeactivate() {
  PopMenuByName("CHARGEN");
  vortan::ui::ClearMenuFocus();
}

// Clears counters and choices but not m_nSpriteId or m_nCurrentStep, so it neither frees the
// creature nor moves the step. The slot becomes 0 here, while ReleaseCharacter leaves -1.
void CScreenCreateChar::ResetGameState() {
  m_nImportedKit = kNoKit;
  m_nImportedHitPoints = 0;
  m_nNewClass = 0;
  m_bFormerClassRegained = 0;
  m_nExtraAbilityPoints = 0;
  for (uint8_t& v : m_abAbilityMin) v = 0;
  for (uint8_t& v : m_abAbilityMax) v = 0;
  m_bHelpMin = m_bHelpMax = 0;
  for (uint8_t& v : m_abStoredAbility) v = 0;
  m_nStoredExtraPoints = 0;
  m_nProficiencySlots = m_nThiefSkillPoints = 0;
  m_nExtraSpells = m_nCurrentSpellLevel = m_nLastSpellLevel = 0;
  m_nSchoolSpellsLearned = m_nSchoolSpellsMemorized = 0;
  m_nChosenHLACount = 0;
  m_nHLACount = 0;
  m_nHLALevel = 0;
  m_pHLATable.reset();
  m_nPendingSpellPicks = 0;
  m_nDualClassTarget = 0;
  m_nErrorState = 0;
  m_nEngineState = 0;
  m_nCharacterSlot = 0;
  m_nReturnStep = m_nResumeStep = 0;
  m_nKitCount = 0;
  m_nHatedRaceChoice = 0;
}

bool CScreenCreateChar::IsChargenComplete() {
  Record("IsChargenComplete");
  // Done on the name step moves from 17 to 18, which makes the character complete.
  return m_nCurrentStep > 17;
}

// ---- the menu button ----

void CScreenCreateChar::OnMenuButtonClick() {
  Record("OnMenuButtonClick");
  CGameSprite* c = Creature();
  switch (m_nCurrentStep) {
    case 0:
      // The earlier choice is cleared before the menu opens, so Done stays disabled until a new
      // one is made.
      if (c != nullptr) ResetGender(*c);
      PushMenuByName("CHARGEN_GENDER");
      break;
    case 3:
      if (c != nullptr) ResetRace(*c);
      BuildRaceList();
      PushMenuByName("CHARGEN_RACE");
      break;
    case 4:
      if (c != nullptr) BuildClassList(*c);
      PushMenuByName("CHARGEN_CLASS");
      break;
    case 7:
      if (c != nullptr) BuildAlignmentList(*c);
      PushMenuByName("CHARGEN_ALIGNMENT");
      break;
    case 8:
      if (c != nullptr) UpdateAbilityTable(*c);
      PushMenuByName("CHARGEN_ABILITIES");
      break;
    case 9:
      if (c != nullptr) OnSkillsMenuButtonClick(*c);
      break;
    case 15:
      PushMenuByName("CHARACTER_COLOR");
      break;
    case 17:
      if (c != nullptr) UpdateNameTable(*c);
      PushMenuByName("CHARGEN_NAME");
      break;
    case 24:
      // Dual class reuses CHARGEN_CLASS with its own list; a target of 0 keeps Done disabled until
      // one is picked.
      m_nDualClassTarget = 0;
      m_nDualClassTargetKit = 0;
      if (c != nullptr) BuildDualClassList(*c);
      PushMenuByName("CHARGEN_CLASS");
      break;
    case 25:
      if (c != nullptr) {
        // The tables are refreshed after the reset so that they show the values it leaves.
        ResetProficiencies(*c);
        UpdateSkillTables(*c);
      }
      PushMenuByName("CHARGEN_PROFICIENCIES");
      break;
    default:
      LogStep("You should probably handle this: %d", m_nCurrentStep);
      break;
  }
}

// ---- the done predicate ----

bool CScreenCreateChar::IsDoneButtonClickable(int32_t unused) {
  Record("IsDoneButtonClickable", unused);
  CGameSprite* c = Creature();
  if (c == nullptr) return false;
  const CScriptObjectSpec& spec = c->m_liveTypeAI;
  const bool mode2 = vortan::EngineMode() == 2;
  switch (m_nCurrentStep) {
    case 0: return spec.m_Gender != 0;
    case 1: case 6: case 8: case 15: case 21: case 23: case 27: return true;
    case 3: return spec.m_Race != 0;
    case 4: return spec.m_Class != 0;
    // The creature's value alone is not enough: the menu's selection in Lua must be set too.
    case 7: return spec.m_Alignment != 0 && !LuaGlobalIsNil("currentChargenAlignment");
    case 9: return m_nThiefSkillPoints == 0;
    case 10: return c->m_baseStats.U8(kRacialEnemyField) != 255;
    case 11:
      // A kit's school asks for at least one of its spells where the level
      // offers any.
      if (m_nExtraSpells != 0) return false;
      if ((c->GetKitWord() & kNoKit) != 0) return true;
      // min(1, count) asks for one spell when the school offers any: 0 offered needs 0, 7 offered
      // need 1.
      return m_nSchoolSpellsLearned >= std::min(1, CountSchoolSpells(m_nCurrentSpellLevel));
    case 12: case 26: {
      if (m_nExtraSpells != 0) return false;
      const uint32_t kit = c->GetKitWord();
      // A specialist has a school bit within 0x3FC0 and the top bit clear; taking a second class
      // lifts the school's demand.
      const bool specialist = (kit & 0x3FC0) != 0 && int32_t(kit) >= 0 && m_nDualClassTarget == 0;
      if (!specialist) return true;
      return m_nSchoolSpellsMemorized >= std::min(1, CountSchoolSpells(m_nCurrentSpellLevel));
    }
    case 13: return m_nExtraSpells == 0;
    case 14: case 25:
      // Mode 2 splits this step over two menus, so the one that is open decides which points must
      // be spent.
      if (mode2 && IsMenuOnStack("CHARGEN_SKILLS")) return m_nThiefSkillPoints == 0;
      if (mode2) return m_nProficiencySlots == 0;
      // Slots left over do not block Done when no proficiency can take them.
      return !CanRaiseAnyProficiency() && m_nThiefSkillPoints == 0;
    case 16: return true;
    case 17: return !Trimmed(vortan::world::GetGlobalString("charNameEdit")).empty();
    case 19: return m_nImportIndex != -1;
    case 20: return !Trimmed(vortan::world::GetGlobalString("chargenExportCharacterEdit")).empty();
    case 24: return m_nDualClassTarget != 0;
    // With slots left that nothing can take, the last condition is met at once; with none left,
    // m_bNoHLAAvailable has to be set.
    case 28:
      return !CanRaiseAnyProficiency() && m_nThiefSkillPoints == 0 &&
             (m_nProficiencySlots != 0 || m_bNoHLAAvailable != 0);
    case 29: return m_bNoHLAAvailable != 0;
    default:
      vortan::LogInfo("You should probably handle this case");
      return false;
  }
}

// ---- the done button ----

void CScreenCreateChar::PruneMemorizedForClass(CGameSprite& c) {
  // The two lists are tested separately, so a class that includes one of each has both kinds
  // pruned.
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  auto any = [&](std::initializer_list<uint8_t> bases) {
    for (uint8_t b : bases)
      if (IsOrIncludes(cls, b)) return true;
    return false;
  };
  if (any({1, 19, 5})) c.PruneWizardMemorization();
  if (any({3, 11, 12, 6, 21})) c.PrunePriestMemorization();
}

// Memorising priest spells counts its levels from the creature's slots and
// offers every priest spell of the levels it may cast.
void CScreenCreateChar::StartPriestMemorizing(CGameSprite& c) {
  // Searching from 10 down, the first level with slots is the highest; with slots at levels 1 to 3
  // the result is 3. If none has any, 0 remains and the first accepted Done press leaves the step.
  uint8_t last = 0;
  if (const CGameRules* rules = Rules())
    for (int32_t level = 10; level >= 1 && last == 0; --level) {
      int32_t bonus = 0;
      if (rules->GetMaxDivineSpells(c.m_liveTypeAI, c.GetLiveStats(), level, bonus) > 0) last = uint8_t(level);
    }
  m_nLastSpellLevel = last;
  c.PrunePriestMemorization();
  c.AddAllPriestSpells();
  // The title and list below are built for the current level, so it is set before them.
  m_nCurrentSpellLevel = 1;
  m_nCurrentStep = 13;
  PreparePriestMemorizeTitle(c);
  BuildPriestMemorizeList(c);
  PushMenuByName("CHARGEN_MEMORIZE_PRIEST");
}

void CScreenCreateChar::StartRacialEnemy(CGameSprite& c) {
  m_nCurrentStep = 10;
  // Sets the field to 255 unless the character was imported, so Done waits for a choice.
  PrepareHatedRace(c);
  BuildHatedRaceList(c);
  PushMenuByName("CHARGEN_HATEDRACE");
}

// Leaving the proficiencies: the class decides what comes next. The spell
// steps count their levels from the creature's slots.
void CScreenCreateChar::LeaveProficiencies(CGameSprite& c) {
  if (m_nNewClass != 0) return;  // an imported dual class: its start experience follows
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  if (ClassIn(cls, {1, 5, 7, 10, 13, 14, 17, 19, 21})) {
    uint8_t last = 0;
    if (const CGameRules* rules = Rules()) {
      // Class 21 is counted by divine slots from level 7 down, the others by arcane slots from 9
      // down; the first hit is the highest level.
      for (int32_t level = cls == 21 ? 7 : 9; level >= 1 && last == 0; --level) {
        int32_t bonus = 0;
        const uint32_t slots =
            cls == 21 ? rules->GetMaxDivineSpells(c.m_liveTypeAI, c.GetLiveStats(), level, bonus)
                      : rules->GetMaxArcaneSpells(c.m_liveTypeAI, c.GetLiveStats(), c.GetKitWord(), level);
        if (slots > 0) last = uint8_t(level);
      }
    }
    m_nLastSpellLevel = last;
    // A class of this group without any slots yet has nothing to choose and goes straight to the
    // appearance.
    if (last == 0) {
      m_nCurrentStep = 15;
      PrepareAppearance(c);
      return;
    }
    m_nCurrentSpellLevel = 1;
    PrepareSpellCounts(c);
    BuildSpellChoiceList(c);
    m_nCurrentStep = 11;
    PushMenuByName("CHARGEN_CHOOSE_SPELLS");
  } else if (ClassIn(cls, {3, 8, 11, 15, 16, 18})) {
    StartPriestMemorizing(c);
  } else if (cls == 12) {
    StartRacialEnemy(c);
  } else {
    m_nCurrentStep = 15;
    PrepareAppearance(c);
  }
}

void CScreenCreateChar::OnDoneButtonClick() {
  Record("OnDoneButtonClick");
  CGameSprite* pc = Creature();
  if (pc == nullptr) return;
  CGameSprite& c = *pc;
  // Checked here and not just in the menu, as this method is also called from popups and from its
  // own cases.
  if (!IsDoneButtonClickable(0)) {
    RefreshInformation();
    return;
  }
  // Read on entry; a case that changes the class, such as 4, does not update it.
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  bool refresh = true;
  switch (m_nCurrentStep) {
    case 0:
      m_nCurrentStep = 1;
      ShowPortraitPanel();
      break;
    case 1:
      WritePortraitChoice(c);
      // State 6 came for the portrait alone, so the panel hands back to the record screen instead
      // of moving on to step 3.
      if (m_nEngineState == 6) {
        ReturnToRecordScreen();
        if (vortan::EngineMode() != 2) PushMenuByName("CHARACTER_CUSTOMIZE");
      } else if (m_nImportedHitPoints != 0 && c.GetKitWord() == kNoKit && cls >= 1 && cls <= 21 &&
                 m_nNewClass != 0) {
        // An imported character with a new class and no kit yet passes over race and class and
        // picks a kit first.
        m_nCurrentStep = 6;
        BuildKitList(c);
        PushMenuByName("CHARGEN_KIT");
      } else {
        m_nCurrentStep = 3;
      }
      break;
    case 3:
      PopMenuByName("CHARGEN_RACE");
      m_nCurrentStep = 4;
      break;
    case 4:
      PopMenuByName("CHARGEN_CLASS");
      ApplyClass(c);
      BuildKitList(c);
      // A list of one entry offers no choice, so the kit step is skipped.
      if (m_nKitCount > 1) {
        m_nCurrentStep = 6;
        PushMenuByName("CHARGEN_KIT");
      } else {
        m_nCurrentStep = 7;
      }
      break;
    case 6:
      PopMenuByName("CHARGEN_KIT");
      m_nCurrentStep = 7;
      // Applied a second time because the kit is known by now.
      ApplyClass(c);
      break;
    case 7:
      PopMenuByName("CHARGEN_ALIGNMENT");
      m_nCurrentStep = 8;
      break;
    case 8:
      ApplyAbilities(c);
      PopMenuByName("CHARGEN_ABILITIES");
      m_nCurrentStep = 9;
      break;
    case 9:
      m_nCurrentStep = 14;
      RecomputeSkillPoints(c);
      UpdateSkillTables(c);
      PushMenuByName("CHARGEN_PROFICIENCIES");
      break;
    case 10:
      PopMenuByName("CHARGEN_HATEDRACE");
      // In state 6 the racial enemy belongs to a dual class, whose equipment check is step 27.
      if (m_nEngineState == 6) {
        m_nCurrentStep = 27;
      } else {
        m_nCurrentStep = 15;
        PrepareAppearance(c);
      }
      break;
    case 11:
      PopMenuByName("CHARGEN_CHOOSE_SPELLS");
      LearnChosenSpells(c);
      ++m_nCurrentSpellLevel;
      // In state 6 the step ends here; the loop over levels below is for new characters.
      if (m_nEngineState == 6) break;
      // With a last level of 3 the menu comes back for 2 and 3; at 4 the choosing is over.
      if (m_nCurrentSpellLevel <= m_nLastSpellLevel) {
        PrepareSpellCounts(c);
        BuildSpellChoiceList(c);
        PushMenuByName("CHARGEN_CHOOSE_SPELLS");
        break;
      }
      m_nCurrentSpellLevel = 1;
      // Classes 19 and 21 skip memorising, so their memorised lists are emptied and the appearance
      // comes next.
      if (cls == 19) {
        c.ClearMemorizedWizardSpells();
        m_nCurrentStep = 15;
        PrepareAppearance(c);
      } else if (cls == 21) {
        c.ClearMemorizedPriestSpells();
        m_nCurrentStep = 15;
        PrepareAppearance(c);
      } else {
        c.ClearMemorizedWizardSpells();
        m_nCurrentStep = 12;
        PrepareMageMemorizeTitle(c);
        BuildMageMemorizeList(c);
        PushMenuByName("CHARGEN_MEMORIZE_MAGE");
      }
      break;
    case 12:
      PopMenuByName("CHARGEN_MEMORIZE_MAGE");
      ++m_nCurrentSpellLevel;
      if (m_nCurrentSpellLevel <= m_nLastSpellLevel) {
        PrepareMageMemorizeTitle(c);
        BuildMageMemorizeList(c);
        PushMenuByName("CHARGEN_MEMORIZE_MAGE");
      } else if (cls == 14 || cls == 17) {
        // Classes 14 and 17 choose from both kinds and go on to the priest spells.
        StartPriestMemorizing(c);
      } else {
        m_nCurrentStep = 15;
        PrepareAppearance(c);
      }
      break;
    case 13:
      PopMenuByName("CHARGEN_MEMORIZE_PRIEST");
      ++m_nCurrentSpellLevel;
      if (m_nCurrentSpellLevel <= m_nLastSpellLevel) {
        PreparePriestMemorizeTitle(c);
        BuildPriestMemorizeList(c);
        PushMenuByName("CHARGEN_MEMORIZE_PRIEST");
      } else if (cls == 18) {
        StartRacialEnemy(c);
      } else {
        m_nCurrentStep = 15;
        PrepareAppearance(c);
      }
      break;
    case 14:
      // In mode 2 the skills close first, and the return keeps step 14 open for the proficiencies.
      if (vortan::EngineMode() == 2 && IsMenuOnStack("CHARGEN_SKILLS")) {
        PopMenuByName("CHARGEN_SKILLS");
        PushMenuByName("CHARGEN_PROFICIENCIES");
        return;
      }
      PopMenuByName("CHARGEN_PROFICIENCIES");
      LeaveProficiencies(c);
      // LeaveProficiencies did nothing in this case, so the step stays at 14 and no refresh
      // follows.
      if (m_nNewClass != 0) return;
      break;
    case 15:
      PopMenuByName("CHARACTER_COLOR");
      BuildSoundList();
      m_nCurrentStep = 16;
      // Lowered so the samples can be heard; Done and Cancel of step 16 both undo it.
      if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(true);
      PushMenuByName("CHARGEN_CUSTOMSOUNDS");
      break;
    case 16:
      // WriteVoice and ApplyVoice both read m_pSoundList, so the list is reset after them.
      WriteVoice(c);
      if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) {
        mixer->StopAllSounds();
        mixer->SetMusicDimmed(false);
      }
      PopMenuByName("CHARGEN_CUSTOMSOUNDS");
      m_nCurrentStep = 17;
      ApplyVoice(c);
      m_pSoundList.reset();
      break;
    case 17: {
      PopMenuByName("CHARGEN_NAME");
      {
        const CString name(Trimmed(vortan::world::GetGlobalString("charNameEdit")).c_str());
        // The game writes the slot's name (and tells the session); the
        // creature takes it here too when it is in no slot the game knows.
        if (CMerGame* game = Game()) game->SetCharacterName(uint8_t(std::max(0, m_nCharacterSlot)), name);
        c.m_sName = name;
      }
      // 0xFFFFFFFF is no string reference, so no talk-table name stands beside the typed one.
      c.m_baseStats.SetU32(CCreatureFileHeader::kLongName, 0xFFFFFFFFu);
      m_nCurrentStep = 18;
      break;
    }
    case 19:
      FinishImportStep();
      break;
    case 20:
      FinishExportStep();
      refresh = false;
      break;
    case 21:
      PopMenuByName("CHARGEN_BIO");
      m_nCurrentStep = m_nReturnStep;
      StoreTypedBiography(c);
      refresh = false;
      break;
    case 23:
      // Step 23 handles the answer about equipment; m_nErrorState says which flow asked: 4 and 9
      // for dual class, 2 and 8 for level up.
      if (m_nErrorState == 4 || m_nErrorState == 9) {
        PopMenuByName("CHARGEN_PROFICIENCIES");
        FinishDualClass(c, false);
      } else if (m_nErrorState == 2 || m_nErrorState == 8) {
        FinishLevelUp(c);
      } else {
        LogStep("Unhandled error state: %d", m_nErrorState);
      }
      break;
    case 24:
      m_nCurrentStep = 25;
      break;
    case 25:
      switch (m_nDualClassTarget) {
        case 1:
          m_nCurrentStep = 26;
          m_nCurrentSpellLevel = 1;
          m_dwSpellExclusionMask = 0;
          BuildSpellCatalogues(c);
          PrepareDualClassSpellCount(c);
          BuildSpellChoiceList(c);
          PopMenuByName("CHARGEN_PROFICIENCIES");
          PushMenuByName("CHARGEN_CHOOSE_SPELLS");
          break;
        case 2: case 3: case 11: case 20:
          PopMenuByName("CHARGEN_PROFICIENCIES");
          m_nCurrentStep = 27;
          break;
        case 4:
          if (vortan::EngineMode() == 2) {
            // Two presses are needed: the first opens the skills and keeps step 25, the second
            // finds that menu open and moves to 27.
            if (IsMenuOnStack("CHARGEN_SKILLS")) {
              m_nCurrentStep = 27;
              PopMenuByName("CHARGEN_PROFICIENCIES");
              PopMenuByName("CHARGEN_SKILLS");
            } else {
              PushMenuByName("CHARGEN_SKILLS");
            }
          } else {
            PopMenuByName("CHARGEN_PROFICIENCIES");
            m_nCurrentStep = 27;
          }
          break;
        case 12:
          StartRacialEnemy(c);
          PopMenuByName("CHARGEN_PROFICIENCIES");
          break;
        default:
          break;
      }
      break;
    case 26:
      PopMenuByName("CHARGEN_CHOOSE_SPELLS");
      LearnChosenSpells(c);
      m_nCurrentStep = 27;
      break;
    case 27: {
      uint8_t combined = 0;
      // The equipment is tested with the class that both form together as well as with the new
      // class itself.
      CGameRules::GetMultiClassId(cls, uint8_t(m_nDualClassTarget), combined);
      const int32_t check = CheckEquipmentForClass(combined, uint8_t(m_nNewClass | m_nDualClassTarget), cls, false,
                                                   0, c.GetKitWord());
      if (check == 0) {
        FinishDualClass(c, false);
      } else if (check == 1 || check == 3) {
        m_nErrorState = check == 1 ? 4 : 9;
        // Step and error state are set before the nested call, which then runs case 23 and
        // finishes the dual class at once; the popup afterwards just informs.
        m_nCurrentStep = 23;
        OnDoneButtonClick();
        vortan::world::RunStatement(check == 1 ? "popupInfo(15729540)" : "popupInfo(15729674)");
      } else {
        vortan::world::RunStatement("popupInfo(15729512)");
      }
      break;
    }
    case 28: {
      uint8_t current = 0, former = 0;
      c.m_liveTypeAI.GetClassPair(current, former);
      // A former class counts as active when it differs from the current one and IsClass confirms
      // it.
      const bool formerActive = current != former && c.m_liveTypeAI.IsClass(former, 0);
      const int32_t check = CheckEquipmentForClass(cls, current, former, formerActive, 0, c.GetKitWord());
      if (check == 1 || check == 3) {
        // The player confirms or cancels the level up in the two-button
        // popup; its buttons come back here (step 23) with the error state.
        m_nErrorState = check == 1 ? 2 : 8;
        m_nCurrentStep = 23;
        char statement[256];
        std::snprintf(statement, sizeof statement, "popup2Button(%d,%s,%s,%s,%s)", check == 1 ? 0xF00384 : 0xF0040A,
                      "'LEVEL_UP_BUTTON'", "function() createCharScreen:OnDoneButtonClick() end", "'CANCEL_BUTTON'",
                      "function() createCharScreen:OnCancelButtonClick() end");
        vortan::world::RunStatement(statement);
      } else if (check == 2) {
        vortan::world::RunStatement("popupInfo(15729512)");
      } else if (check == 0 && vortan::EngineMode() == 2 && IsMenuOnStack("CHARGEN")) {
        // The start-experience level up of a new character goes on with
        // its proficiencies' step as if it had never left it.
        BuildSpellCatalogues(c);
        m_nCurrentStep = 14;
        OnDoneButtonClick();
      } else if (check == 0) {
        FinishLevelUp(c);
      }
      ApplyChosenHLAs(c);
      break;
    }
    case 29:
      PopMenuByName("CHARGEN_HIGH_LEVEL_ABILITIES");
      // High-level abilities are a detour from the level up, so this goes back to its step.
      m_nCurrentStep = 28;
      break;
    default:
      LogStep("Unhandled state on done button: %d", m_nCurrentStep);
      refresh = false;
      break;
  }
  if (refresh) RefreshInformation();
}

void CScreenCreateChar::FinishLevelUp(CGameSprite& c) {
  // The multiplayer level up opens its own proficiency menu.
  PopMenuByName(IsMenuOnStack("LEVELUP_PROFICIENCIES") ? "LEVELUP_PROFICIENCIES" : "CHARGEN_PROFICIENCIES");
  // The spell choice comes after the commit and starts again at spell level 1.
  CommitLevelUp(c);
  m_nCurrentSpellLevel = 1;
  ShowLevelUpSpellChoice(c);
}

void CScreenCreateChar::FinishDualClass(CGameSprite& c, bool viaPopup) {
  (void)viaPopup;
  PopMenuByName("CHARGEN_DUALCLASS");
  // Must come before CommitDualClass, while the creature still carries its old class.
  StripOldClassFeatures(c, uint8_t(m_nDualClassTarget), true);
  CommitDualClass(c, uint8_t(m_nDualClassTarget));
  ReturnToRecordScreen();
}

void CScreenCreateChar::ReturnToRecordScreen() {
  if (CVortanEngine* record = vortan::GetScreenBaseLinks().character) SwitchToEngine(record);
}

// ---- the cancel button ----

void CScreenCreateChar::OnCancelButtonClick() {
  Record("OnCancelButtonClick");
  CGameSprite* c = Creature();
  // A missing creature still lets the menus and steps move; the calls that need it are skipped.
  switch (m_nCurrentStep) {
    case 0:
      PopMenuByName("CHARGEN_GENDER");
      break;
    case 1:
      if (m_nEngineState == 6) {
        ReturnToRecordScreen();
        PushMenuByName("CHARACTER_CUSTOMIZE");
      } else {
        m_nCurrentStep = 0;
        if (c != nullptr) ResetGender(*c);
        PushMenuByName("CHARGEN_GENDER");
      }
      break;
    case 3:
      PopMenuByName("CHARGEN_RACE");
      break;
    case 6:
      PopMenuByName("CHARGEN_KIT");
      m_nCurrentStep = 4;
      if (c != nullptr) ResetClass(*c);
      PushMenuByName("CHARGEN_CLASS");
      break;
    case 10:
      PopMenuByName("CHARGEN_HATEDRACE");
      if (c != nullptr) RestoreStartExperience(*c);
      m_nCurrentStep = m_nEngineState == 6 ? 25 : 9;
      break;
    case 11: case 12: case 13: {
      // Taken before the step is overwritten below, because the pruning still needs to know where
      // Cancel was pressed.
      const bool spellChoice = m_nCurrentStep != 13;
      if (m_nEngineState == 6 && spellChoice) {
        DeferLevelUpSpells();
        break;
      }
      // Steps 11 to 13 lead back to step 9; 13 does so in state 6 as well.
      if (m_nEngineState != 6 || m_nCurrentStep == 13) m_nCurrentStep = 9;
      if (m_nEngineState != 6 && spellChoice && c != nullptr) PruneMemorizedForClass(*c);
      break;
    }
    case 14:
      PopMenuByName("CHARGEN_SKILLS");
      PopMenuByName("CHARGEN_PROFICIENCIES");
      m_nCurrentStep = 9;
      if (c != nullptr) RecomputeSkillPoints(*c);
      break;
    case 15:
      // Goes back to the kit for an imported character of these classes that still has none;
      // otherwise the step stays at 15.
      if (c != nullptr && m_nImportedHitPoints != 0 && c->GetKitWord() == kNoKit &&
          ClassIn(c->m_liveTypeAI.m_Class, {1, 2, 3, 4, 5, 6, 11, 12})) {
        m_nCurrentStep = 6;
        BuildKitList(*c);
        PushMenuByName("CHARGEN_KIT");
      }
      break;
    case 16:
      m_pSoundList.reset();
      if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) {
        mixer->StopAllSounds();
        mixer->SetMusicDimmed(false);
      }
      PopMenuByName("CHARGEN_CUSTOMSOUNDS");
      PushMenuByName("CHARACTER_COLOR");
      m_nCurrentStep = 15;
      break;
    case 17:
      PopMenuByName("CHARGEN_NAME");
      break;
    case 19:
      PopMenuByName("CHARGEN_IMPORT");
      // Mode 2 returns to the step kept in m_nReturnStep, the other modes to the first one.
      m_nCurrentStep = vortan::EngineMode() == 2 ? m_nReturnStep : 0;
      if (m_nEngineState == 7)
        if (CVortanEngine* start = vortan::GetScreenBaseLinks().start) SwitchToEngine(start);
      break;
    case 20:
      PopMenuByName("CHARGEN_EXPORT");
      break;
    case 21:
      m_nCurrentStep = m_nReturnStep;
      PopMenuByName("CHARGEN_BIO");
      break;
    case 23:
      if (m_nErrorState == 4 || m_nErrorState == 9) {
        PopMenuByName("CHARGEN_DUALCLASS");
        ReturnToRecordScreen();
      } else if (m_nErrorState == 2 || m_nErrorState == 8) {
        if (c != nullptr) CancelLevelUp(*c);
      } else {
        LogStep("Unhandled error state: %d", m_nErrorState);
      }
      break;
    case 24:
      // While the class list is open, Cancel leaves the step and the menus untouched.
      if (!IsMenuOnStack("CHARGEN_CLASS")) {
        PopMenuByName("CHARGEN_DUALCLASS");
        ReturnToRecordScreen();
      }
      break;
    case 25:
      if (c != nullptr) RecomputeSkillPoints(*c);
      // The first Cancel closes the menu and keeps step 25; a second one, with it closed, goes
      // back to 24.
      if (IsMenuOnStack("CHARGEN_PROFICIENCIES"))
        PopMenuByName("CHARGEN_PROFICIENCIES");
      else
        m_nCurrentStep = 24;
      break;
    case 26:
      m_nCurrentStep = 25;
      PopMenuByName("CHARGEN_CHOOSE_SPELLS");
      break;
    case 27:
      m_nCurrentStep = 25;
      break;
    case 28:
      // The level up of an existing character is cancelled as a whole; a new character returns to
      // step 9.
      if (m_nEngineState == 6) {
        if (c != nullptr) CancelLevelUp(*c);
      } else {
        PopMenuByName("CHARGEN_PROFICIENCIES");
        m_nCurrentStep = 9;
        if (c != nullptr) RecomputeSkillPoints(*c);
      }
      break;
    default:
      LogStep("You probably want to handle this case: %d", m_nCurrentStep);
      break;
  }
  RefreshInformation();
}

// ---- the main panel ----

void CScreenCreateChar::OnMainBackButtonClick() {
  Record("OnMainBackButtonClick");
  CGameSprite* c = Creature();
  if (m_nCurrentStep == 0) {
    // On the first step there is no earlier choice to undo, so Back leaves; mode 2 closes the
    // panel instead of cancelling generation.
    if (vortan::EngineMode() == 2 && m_nEngineState != 4)
      PopMenuByName("CHARGEN");
    else
      OnMainCancelButtonClick();
    return;
  }
  switch (m_nCurrentStep) {
    case 3:
      // Step 3 means the gender is already chosen, so going back clears that earlier choice; the
      // cases for race, class and alignment follow the same pattern.
      if (c != nullptr) ResetGender(*c);
      m_nCurrentStep = 0;
      break;
    case 4:
      if (c != nullptr) ResetRace(*c);
      m_nCurrentStep = 3;
      break;
    case 7:
      if (c != nullptr) ResetClass(*c);
      m_nCurrentStep = 4;
      break;
    case 8:
      if (c != nullptr) ResetAlignment(*c);
      m_nCurrentStep = 7;
      break;
    case 15:
      if (vortan::EngineMode() == 2) {
        // In mode 2 the appearance goes back to step 9; elsewhere it falls through to the
        // abilities, which are rolled again.
        if (c != nullptr) RestoreStartExperience(*c);
        m_nCurrentStep = 9;
        break;
      }
      [[fallthrough]];
    case 9:
      if (c != nullptr) RollAbilitiesAndForget(*c);
      m_nCurrentStep = 8;
      break;
    case 17:
      m_nCurrentStep = 15;
      break;
    case 18: case 20:
      if (c != nullptr) ResetName(*c);
      m_nCurrentStep = 17;
      break;
    default:
      LogStep("You probably want to handle this case: %d", m_nCurrentStep);
      break;
  }
  RefreshInformation();
}

bool CScreenCreateChar::IsMainBackButtonClickable() {
  Record("IsMainBackButtonClickable");
  // Blocks an imported character up to step 15, so Back cannot undo what came with it; at 17 it is
  // allowed.
  return !(m_nImportedHitPoints != 0 && m_nCurrentStep < 16);
}

void CScreenCreateChar::ClearImportedFields() {
  m_nImportedKit = kNoKit;
  m_nImportedHitPoints = 0;
  m_nNewClass = 0;
}

void CScreenCreateChar::OnMainCancelButtonClick() {
  Record("OnMainCancelButtonClick");
  if (m_nCurrentStep <= 0) {
    OnPrerollCancelButtonClick();
    return;
  }
  // The old creature goes first, as ResetToCharBase overwrites its id; the slot and state are
  // passed in again so the restart stays in the same flow.
  ReleaseSprite();
  ClearImportedFields();
  m_pStartBackup.reset();
  ResetToCharBase(m_nCharacterSlot, m_nEngineState);
  RefreshInformation();
}

bool CScreenCreateChar::IsAdvancedButtonClickable() {
  Record("IsAdvancedButtonClickable");
  if (m_nEngineState >= 2 && m_nEngineState <= 5) return false;
  // Offered before anything is chosen or once the name is in, so it does not interrupt a half-made
  // character.
  return m_nCurrentStep == 0 || m_nCurrentStep == 18;
}

void CScreenCreateChar::OnAdvancedButtonClick() {
  Record("OnAdvancedButtonClick");
  m_nEngineState = 5;
  // A finished character is accepted; an unstarted one is released before the party screen opens.
  if (m_nCurrentStep == 18) {
    AcceptCharacter(-1);
    return;
  }
  ReleaseSprite();
  m_nCharacterSlot = -1;
  if (CScreenCreateParty* party = vortan::GetScreenBaseLinks().createParty) SwitchToEngine(party);
}

// Leaving the whole generation from its first step: the character goes,
// its multiplayer slot is handed back as released (code 9), and the screen
// that opened generation comes back. The pre-rolled choice itself belongs
// to the import step.
void CScreenCreateChar::OnPrerollCancelButtonClick() {
  Record("OnPrerollCancelButtonClick");
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  // Copied up front, so the switch does not depend on what the release does to the member.
  const int32_t state = m_nEngineState;
  if (state >= 1 && state <= 5) ReleaseCharacterSlot();
  switch (state) {
    case 1:
    case 4: {
      // Read before DestroyGameWorld, because the start screen's state depends on it: 3 after a
      // tutorial, 1 otherwise.
      const bool tutorial = state == 1 && links.game != nullptr && links.game->m_bTutorial != 0;
      if (links.game != nullptr) links.game->DestroyGameWorld();
      if (auto* start = dynamic_cast<CScreenStart*>(links.start)) start->m_nEngineState = tutorial ? 3 : 1;
      if (links.start != nullptr) SwitchToEngine(links.start);
      break;
    }
    case 2: {
      // Opened from the connection screen for a session's first character:
      // giving it up leaves the session and goes back there afresh.
      CMultiplayerSession* session = vortan::CurrentGameServices().session;
      if (session != nullptr && session->m_bSessionActive != 0) session->Leave(false);
      if (links.game != nullptr) links.game->DestroyGameWorld();
      if (CScreenConnection* connection = links.connection) {
        // Reset before the switch so the screen opens in its entry state.
        connection->ResetForEntry();
        SwitchToEngine(connection);
      }
      break;
    }
    case 3:
      if (CScreenMultiPlayer* lobby = links.multiPlayer) {
        lobby->m_nMode = 1;  // back to the pre-game lobby the slot was left in
        lobby->UpdateLuaSlots();
        lobby->PostSessionNotices(0);
        SwitchToEngine(lobby);
      }
      break;
    case 5:
      if (links.createParty != nullptr) SwitchToEngine(links.createParty);
      break;
    case 7:
      // A named campaign's new game leaves as the plain new game does.
      ReleaseSprite();
      // The creature is freed while the world still exists; ReleaseCharacter then gives up the
      // slot and clears the state.
      if (links.game != nullptr) links.game->DestroyGameWorld();
      ReleaseCharacter();
      if (links.start != nullptr) SwitchToEngine(links.start);
      break;
    default:
      // Nothing else opens generation from a pre-roll.
      break;
  }
}
