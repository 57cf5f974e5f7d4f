// CGameOptions, the game object's record of the player's settings, and the key-binding table.
#pragma once

#include <cstdint>
#include <string>

// The player's settings as the game keeps them: volumes, feedback levels,
// scrolling speeds, the difficulty and its two modes, interface switches and
// the "Automated" performance thresholds. CMerGame::ReadOptions fills it from
// the options store and CMerGame::WriteOptions writes it back; the
// application's option loader fills the program options of the same record.
// The record keeps its fixed order and size (604 bytes); every member is a
// plain number, so the record can be copied as it stands.
struct CGameOptions {
  int32_t m_gore = 1;                       // "Memory Level"
  int32_t m_bMemoryAccess = 1;              // enables "Memory Level"
  uint32_t m_scrollSpeed = 40;              // "Mouse Scroll Speed"
  int32_t m_displayVerbalText = 1;          // "Subtitles"
  int32_t m_guiFeedBackLevel = 5;           // 1..6
  int32_t m_nLocatorFeedbackLevel = 3;      // 1..6
  int32_t m_nVolumeMusic = 40;              // 0..100 each
  int32_t m_nVolumeSFX = 80;
  int32_t m_nVolumeVoices = 100;
  int32_t m_nVolumeAmbients = 40;
  int32_t m_nVolumeMovie = 90;
  int32_t m_soundFootStepsOn = 1;
  int32_t m_soundVoicesNo = 0;
  int32_t m_nStringBuffer = 256;            // "String Buffer" (the application's)
  int32_t m_nFontZoom = 112;                // text zoom, per cent
  float m_fSpriteBlur = 5.0f;
  int32_t m_bTranslucentShadows = 1;
  int32_t m_graphicsForceMirroringOff = 0;
  int32_t m_graphicsTranslucentEffects = 0;
  int32_t m_nTooltipDelay = 15;             // "Tooltips"
  int32_t m_nBoredTime = 3000;
  int32_t m_nCommandSoundsFrequency = 2;    // 1..3
  int32_t m_nSelectionSoundsFrequency = 3;  // 1..3
  int32_t m_bAlwaysDither = 1;
  int32_t m_nKeyBoardScrollAmount = 40;     // "Keyboard Scroll Speed"
  int32_t m_nEffectTextLevel = 62;          // bit set of effect feedback
  uint32_t m_nTutorialState = 1;
  uint32_t m_nAttackSounds = 1;
  int32_t m_nAutoPauseState = 0;            // bit set of auto-pause reasons
  int32_t m_bAutoPauseCenter = 1;
  int32_t m_nDifficultyMultiplier = 0;      // damage modifier, per cent
  int32_t m_nMPDifficultyMultiplier = 0;    // the one last announced
  int32_t m_bSuppressExtraDifficultyDamage = 0;
  int32_t m_bRangedWeaponSwitching = 0;
  int32_t m_bNoDifficultyBasedXPBonus = 1;
  int32_t m_bInfravision = 0;
  int32_t m_bStupidQuickItemStuff = 1;      // "Quick Item Mapping"
  int32_t m_bWeatherEnabled = 1;
  int32_t m_bCheatsEnabled = 0;
  int32_t m_bEnvironmentalAudio = 1;
  int32_t m_bRestHealParty = 0;
  int32_t m_bTerrainHugging = 0;
  int32_t m_bHPOverHead = 0;
  int32_t m_bDebugMode = 0;
  int32_t m_bUIEditMode = 0;
  int32_t m_bCloudSaves = 0;
  int32_t m_bNeverShowNuisance = 0;
  int32_t m_nActiveCampaign = 0;
  int32_t m_bDeveloperMode = 0;
  int32_t m_bForceDialogPause = 0;
  int32_t m_bUse3dAnimations = 1;
  int32_t m_bCriticalHitScreenShake = 1;
  int32_t m_bHotkeysOnToolTips = 1;
  int32_t m_bVeryLowPerformance = 0;
  int32_t m_bDisplayExtraCombatInfo = 0;
  uint16_t m_nAreaEffectsDensity = 100;     // 25..250
  int32_t m_bDuplicateFloatingText = 1;
  uint8_t m_nTilesPrecachePercent = 100;    // 0..100
  int32_t m_bColorCircles = 0;
  int32_t m_bClassicSelectionCircles = 0;
  int32_t m_nCombatUI = 1;
  int32_t m_bOverConfirmEverything = 0;
  int32_t m_bShowLearnableSpells = 1;
  int32_t m_bShowTriggersOnTab = 0;
  int32_t m_bShowBlackSpace = 1;
  int32_t m_bNearestNeighbourScaling = 0;
  int32_t m_bShowAOE = 0;
  int32_t m_bDisableCastingGlows = 0;
  int32_t m_bLowMemSounds1 = 0;
  int32_t m_bLowMemSounds2 = 0;
  int32_t m_bDisableVEFVidCells = 0;
  int32_t m_bDisableDisplayText = 0;
  int32_t m_bMidLevelBrighten = 1;
  int32_t m_bHighLevelBrighten = 1;
  uint16_t m_nAreaEffectsRefreshProb = 100; // 25..250
  int32_t m_bEnhancedPathSearch = 0;
  int32_t m_bPausingMap = 0;
  int32_t m_bExtraFeedback = 0;
  int32_t m_bFilterGames = 1;
  int32_t m_bAllLearnSpellInfo = 0;
  // Statics, footsteps and placed sounds off during combat.
  int32_t m_combatSwitches[3] = {1, 1, 1};
  int32_t m_bSuperAtomicSpeedFightingAction = 0;
  int32_t m_bAutomatedSpeedAdjustment = 1;
  int32_t m_automaticPerformance[14] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
  int32_t m_automatedThresholds[14] = {50, 30, 60, 40, 40, 40, 30, 60, 80, 70, 50, 80, 60, 70};
  int32_t m_bAutomaticPerformance = 1;
  int32_t m_bFullyDisableNonVisibleDuringCombat = 1;
  int32_t m_bDisableVVCSounds = 0;
  int32_t m_bFasterBlur = 0;
  int32_t m_nSmartRadius = 0;
  int32_t m_bScaleUI = 0;
  int32_t m_nRenderActions = 0;
  int32_t m_bConfirmDialog = 0;
  int32_t m_bHardwareMouseCursor = 1;
  int32_t m_bShowCharacterHP = 1;
  int32_t m_bMaximumHP = 0;
  int32_t m_bStoryMode = 0;
  int32_t m_bNightmareMode = 0;
  int32_t m_bNightmareBonusGold = 0;
  int32_t m_bNightmareBonusXP = 0;
  int32_t m_b3EThiefSneakAttack = 0;
  int32_t m_bClericRangerSpells = 1;
  int32_t m_bShowDateOnPause = 0;
  int32_t m_bDisableCosmeticAttacks = 0;
  int32_t m_bJournalPopups = 1;
  int32_t m_bRenderTravelRegions = 0;
  int32_t m_bRenderSearchMap = 0;
  int32_t m_bRenderDynamicSearchMap = 0;
  int32_t m_bRenderFrameTimes = 0;
  int32_t m_bZoomLock = 0;
  int32_t m_bDisableBanters = 1;
  int32_t m_bRenderPath = 0;
  int32_t m_bEnableFog = 1;
  int32_t m_bUseSpriteOutlines = 0;
  int32_t m_bUseCharacterHighlights = 0;
  int32_t m_bGreyscaleOnPause = 0;
  int32_t m_bShortPregenDescription = 1;
  int32_t m_nBrightness = 0;                // "Brightness Correction" (the application's)
  int32_t m_bRenderExploredMap = 0;
  int32_t m_bAlternateBackend = 0;
  int32_t m_bChatMenu = 1;
  int32_t m_bExpireTrapHighlights = 0;
  int32_t m_nDifficultyLevel = 3;           // stored level 1..5

  // The difficulty (Difficulty.cpp). Without raw: 1 while story mode is on,
  // else 5 while nightmare mode is on, else the stored level.
  int32_t GetDifficulty(bool raw = false) const;
  void SetStoryMode(int32_t on);
  void SetNightmareMode(int32_t on);
  // Sets the difficulty of level 1..7 (multiplier, stored level, the modes
  // when applyModes counts, the "GameDifficulty" variable) and answers its
  // label, the interface text of the level's key (empty when the Lua
  // function `t` is missing or fails).
  std::string GetDifficultyLabel(int32_t level, bool applyModes);

  // The options pages' access (OptionAccess.cpp): group 6 graphics, 7
  // sound, 8 gameplay, 9 feedback, 10 auto-pause. Reading an unknown group
  // or id answers the id; changing one changes nothing.
  int32_t GetOptionValue(int32_t id, int32_t group);
  void ChangeOptionValue(int32_t id, int32_t value, int32_t group);
};
static_assert(sizeof(CGameOptions) == 604, "the options record keeps its size");

// The key codes by binding slot, and a second block of the same size that
// loading the bindings clears with it.
struct CKeyBindingTable {
  static constexpr int32_t kSlots = 500;
  int32_t keys[kSlots] = {};
  int32_t second[kSlots] = {};
};

namespace vortan {

// Option sliders of 40 positions (0..39) for values 0..100.
int32_t OptionSliderPosition(int32_t value);
int32_t OptionSliderValue(int32_t position);

}  // namespace vortan
