// The game object: the running game's state as far as the framework and screens reach it.
#pragma once

#include <cstdint>
#include <string>

class C2DATable;

// The user options the game object keeps (filled by the application's
// LoadOptions, written back by its SaveOptions).
struct CGameOptions {
  int32_t m_nTooltipDelay = 15;
  int32_t m_bTranslucentShadows = 1;
  int32_t m_nFontZoom = 112;
  float m_fSpriteBlur = 5.0f;
  int32_t m_nBrightness = 0;
  int32_t m_nStringBuffer = 256;
  int32_t m_nVolumeMovie = 90;
  int32_t m_nVolumeMusic = 40;
  int32_t m_nVolumeVoices = 100;
  int32_t m_nVolumeAmbients = 40;
  int32_t m_nVolumeSFX = 80;
  int32_t m_bDebugMode = 0;
  int32_t m_bDeveloperMode = 0;
  int32_t m_bUIEditMode = 0;
  int32_t m_bCloudSaves = 0;
  int32_t m_bNeverShowNuisance = 0;
  int32_t m_nActiveCampaign = 0;
  int32_t m_nDifficultyMultiplier = 0;
  int32_t m_nMPDifficultyMultiplier = 0;
};

// The game object, created last by the application's start-up. This build
// holds the fields the framework and the screen base use and the null
// behaviour of its operations: there is no party, no world and no saved
// game, so queries answer "nothing there" and the calls back into the
// framework that a real game makes are kept (world teardown and reset reach
// every screen). The game-state subsystem replaces the bodies.
class CMerGame {
 public:
  CMerGame() = default;
  virtual ~CMerGame() = default;
  CMerGame(const CMerGame&) = delete;
  CMerGame& operator=(const CMerGame&) = delete;

  // True in engine mode 2, or when the active screen is the world screen or
  // the area map (neither exists without a running game).
  virtual bool GetJournalOpenable() const;
  // Index 0..5 in the join-order party, -1 when not in the party.
  virtual int32_t GetCharacterSlot(int32_t objectId) const;
  // Applies the options' volumes to the mixer and the running sounds.
  virtual void ApplySoundSettings();
  // Calls the framework's EndGameAllEngines.
  virtual void DestroyGameWorld();
  // Calls the framework's StartGameAllEngines.
  virtual void ResetScreensForGame();
  // The value of the game variable "CHAPTER"; 0 when it does not exist.
  virtual int32_t GetChapter() const { return 0; }
  virtual uint32_t CountSummons() const { return 0; }
  // Restarts the area's and the party's sounds after the mixer resumed.
  virtual void RestartSounds() {}
  // The game's answers to the application's queries 46 and 47.
  virtual int32_t AnswerQuery46(int32_t) const { return 0; }
  virtual int32_t AnswerQuery47() const { return 0; }
  // The rules' campaign table ("CAMPAIGN"), rows named by campaign; null
  // until the game object owns its rules.
  virtual const C2DATable* GetCampaignTable() const { return nullptr; }

  CGameOptions m_options;
  uint32_t m_nFrameCounter = 0;     // advanced every second logic tick
  uint8_t m_nCursorOverride = 4;    // 4: no override
  int16_t m_nPartySize = 0;
  uint32_t m_bExpansion = 0;        // selects the "25" tables and columns
  uint32_t m_bArenaCampaign = 0;
  uint8_t m_bPlayerJoined = 0;
  uint32_t m_nStateWord = 0;        // compared with 0x1016E by the screens
  std::string m_activeCampaignName;
};
