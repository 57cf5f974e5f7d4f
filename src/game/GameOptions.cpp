// Reading and writing the game options, the mixer volumes, the campaign icon and the key-binding table.
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "render/draw/DrawInterface.h"

namespace {

// Moves the game options between the option store and m_options, and applies or fills a few
// related settings. ReadOptions loads each key with a default and replaces values out of range;
// WriteOptions stores the record back under the same sections and keys. Two message box values
// live in Lua globals instead of the record, so both directions go through Lua for them.
// ApplyMixerVolumes passes the record's volumes to the mixer, and LoadKeyBindings resets the
// binding table before a script runs, while SetKeyBinding changes single entries of it.
constexpr const char* kGame = "Game Options";

// Reads from the game section only; options in other sections call GetOptionInt with their section
// name.
int32_t Get(const char* key, int32_t def) { return GetOptionInt(kGame, key, def); }

// The longest int32_t, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
// value.
void Put(const char* section, const char* key, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetOptionString(section, key, text);
}
void Put(const char* key, int32_t value) { Put(kGame, key, value); }

bool TouchUI() { return vortan::GetAppHost().IsTouchUI(); }

// lua_setglobal pops the pushed value, so the stack keeps its height; without Lua nothing is set.
void SetLuaInteger(const char* name, int32_t value) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_pushinteger(L, value);
  lua_setglobal(L, name);
}

// Gives 0 without Lua or for a global that was never set.
int32_t GetLuaInteger(const char* name) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return 0;
  lua_getglobal(L, name);
  // A boolean counts as 0 or 1, anything else that is no number as 0.
  int32_t value = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : int32_t(lua_tointeger(L, -1));
  // The value is already copied out, so the global can leave the stack.
  lua_pop(L, 1);
  return value;
}

// A scroll speed outside 18..150 falls back to 36, not to the nearer bound.
uint32_t ScrollSpeed(int32_t value) { return (value < 18 || value > 150) ? 36u : uint32_t(value); }

// The "Automated" thresholds in the order the record keeps them.
constexpr struct {
  // The key is looked up by its text, so respelling one makes an existing setting read as its
  // default.
  const char* key;
  int32_t def;
} kAutomated[14] = {
    {"Automated Translucent Shadows", 50}, {"Automated Very Low Performance", 30},
    {"Automated Low Performance", 60},     {"Automated Disable Brightest", 40},
    {"Automated Limit Transparency", 40},  {"Automated Diable Casting Glows", 40},
    {"Automated Disable VEFVidCells", 30}, {"Automated Mid Level Brighten", 60},
    {"Automated High Level Brighten", 80}, {"Automated Foot Steps", 70},
    {"Automated Attack Sounds", 50},       {"Automated 3D Animations", 80},
    {"Automated Disable VVC Sounds", 60},  {"Automated Faster Blur", 70},
};

}  // namespace

namespace vortan {

// Maps a volume of 0..100 to a slider position of 0..39. The product is taken in 64 bits so a
// large value cannot overflow.
int32_t OptionSliderPosition(int32_t value) {
  // Any sound at all shows on the slider: a non-zero volume moves one up.
  int32_t position = int32_t(int64_t(value) * 39 / 100);
  // 0 stays at 0 and 1 gives 0 + 1 = 1; 50 gives 19 + 1 = 20.
  if (value != 0) ++position;
  // The extra step would take 100 to 40, one past the slider's end, so it is capped.
  return position > 39 ? 39 : position;
}

// Goes back from position to volume, rounding down: 39 gives 100 and 20 gives 51. It is not an
// exact inverse, since 50 goes to position 20 and returns as 51, but 51 then maps to 20 again. The
// position is not bounded here, so the caller keeps it in 0..39.
int32_t OptionSliderValue(int32_t position) { return int32_t(int64_t(position) * 100 / 39); }

}  // namespace vortan

// Fills the record from the store. Some steps depend on earlier ones: the gore level on the memory
// access switch, the multiplayer multiplier on the difficulty, and the Combat UI value on its last
// read.
void CMerGame::ReadOptions() {
  CGameOptions& o = m_options;
  const bool touch = TouchUI();
  const int32_t mode = vortan::EngineMode();
  int32_t v = Get("Tiles Precache Percent", 100);
  // The unsigned comparison also catches negatives: -1 becomes a huge number and ends as 100,
  // while 0 is kept.
  o.m_nTilesPrecachePercent = uint8_t(uint32_t(v) > 100 ? 100 : v);
  o.m_bDuplicateFloatingText = Get("Duplicate Floating Text", 1);
  // Out of range means 100, not the nearer bound: 25 and 250 are kept, 24 and 251 both become 100.
  auto density = [](int32_t value) { return uint16_t((value < 25 || value > 250) ? 100 : value); };
  o.m_nAreaEffectsDensity = density(Get("Area Effects Density", 100));
  o.m_nAreaEffectsRefreshProb = density(Get("Area Effects Refresh Probability", 100));
  o.m_bVeryLowPerformance = Get("Low End Machine 2", 0);
  o.m_bDisplayExtraCombatInfo = Get("Extra Combat Info", 0);
  o.m_bCriticalHitScreenShake = Get("Critical Hit Screen Shake", 1);
  o.m_bDisableCastingGlows = Get("Disable Casting Glows", 0);
  o.m_bLowMemSounds1 = Get("Low Mem Sounds 1", 0);
  o.m_bLowMemSounds2 = Get("Low Mem Sounds 2", 0);
  o.m_bDisableVEFVidCells = Get("Disable VEFVidCells", 0);
  o.m_bDisableDisplayText = Get("Disable Display Text", 0);
  o.m_bMidLevelBrighten = Get("Mid Level Brighten", 1);
  o.m_bHighLevelBrighten = Get("High Level Brighten", 1);
  o.m_bEnhancedPathSearch = Get("Enhanced Path Search", 0);
  // Two keys feed one switch: either of them being non-zero turns it on.
  o.m_bEnhancedPathSearch |= Get("Enhanced Path Finding", 0);
  o.m_bPausingMap = Get("Pausing Map", 0);
  o.m_bExtraFeedback = Get("Extra Feedback", 0);
  o.m_bFilterGames = Get("Filter Games", 1);
  o.m_bAllLearnSpellInfo = Get("All Learn Spell Info", 0);
  // Fixed on; no key is read for it.
  o.m_bUse3dAnimations = 1;
  o.m_bRestHealParty = Get("Heal Party on Rest", 0);
  o.m_bEnvironmentalAudio = Get("Environmental Audio", 1);
  o.m_bCheatsEnabled = Get("Cheats", 0);
  o.m_bMemoryAccess = Get("Memory Access", 1);
  // Needs the switch read just above: with it at 0 the stored level is ignored and the record
  // holds 0.
  o.m_gore = o.m_bMemoryAccess != 0 ? Get("Memory Level", 1) : 0;
  o.m_soundFootStepsOn = Get("Footsteps", 1);
  // A missing key gives 40, which is in range and kept; a stored 200 is out of range and gives 36.
  o.m_scrollSpeed = ScrollSpeed(Get("Mouse Scroll Speed", 40));
  v = Get("GUI Feedback Level", 5);
  // Accepts 1..6. 0, a negative (huge once unsigned) or 7 gives the default 5, and the locator
  // level below works the same way with 3.
  o.m_guiFeedBackLevel = (v == 0 || uint32_t(v) > 6) ? 5 : v;
  v = Get("Locator Feedback Level", 3);
  o.m_nLocatorFeedbackLevel = (v == 0 || uint32_t(v) > 6) ? 3 : v;
  o.m_bShowAOE = Get("Show AOE", 0);
  v = Get("Bored Timeout", 3000);
  // Only 0 is replaced; other values pass as stored.
  o.m_nBoredTime = v == 0 ? 3000 : v;
  o.m_bAlwaysDither = Get("Always Dither", 1);
  o.m_displayVerbalText = Get("Subtitles", 1);
  o.m_nKeyBoardScrollAmount = int32_t(ScrollSpeed(Get("Keyboard Scroll Speed", 40)));
  v = Get("Command Sounds Frequency", 2);
  // Accepts 1..3 and otherwise uses this key's own default, 2 here and 3 for the selection sounds.
  o.m_nCommandSoundsFrequency = (v == 0 || uint32_t(v) > 3) ? 2 : v;
  v = Get("Selection Sounds Frequency", 3);
  o.m_nSelectionSoundsFrequency = (v == 0 || uint32_t(v) > 3) ? 3 : v;
  o.m_nEffectTextLevel = Get("Effect Text Level", 62);
  o.m_bInfravision = Get("Infravision", 0);
  o.m_bWeatherEnabled = Get("Weather", 1);
  o.m_nTutorialState = uint32_t(Get("Tutorial State", 1));
  // The field is unsigned, so a stored -1 is above 1 too and ends as 1.
  if (o.m_nTutorialState > 1) o.m_nTutorialState = 1;
  o.m_nAttackSounds = uint32_t(Get("Attack Sounds", 1));
  if (o.m_nAttackSounds > 1) o.m_nAttackSounds = 1;
  o.m_nAutoPauseState = Get("Auto Pause State", 0);
  o.m_bAutoPauseCenter = Get("Auto Pause Center", 1);
  o.m_bRenderPath = Get("Render Path", 0);
  // The file holds the effective level 1..5; the labels run 1..7. A value
  // outside 1..5 reads as normal: 0 would otherwise become the story
  // level's multiplier without its mode.
  const int32_t stored = Get("Difficulty Level", mode == 2 ? 3 : 2);
  // Called for its effect on the record; the result is dropped. A stored 2 selects label 3, a
  // stored 5 label 6, and a stored 0 or 9 falls back to label 3.
  o.GetDifficultyLabel(stored >= 1 && stored <= 5 ? stored + 1 : 3, false);
  const int32_t effective = o.GetDifficulty(false);
  // Checks what the record now reports, and selects label 3 again if that level is still outside
  // 1..5.
  if (effective < 1 || effective > 5) o.GetDifficultyLabel(3, false);
  o.m_bSuppressExtraDifficultyDamage = Get("Suppress Extra Difficulty Damage", 0);
  o.m_bNoDifficultyBasedXPBonus = Get("No Difficulty Based XP Bonus", mode == 2 ? 0 : 1);
  // Must follow the difficulty calls above, or it would copy the multiplier from before this read.
  o.m_nMPDifficultyMultiplier = o.m_nDifficultyMultiplier;
  // Any non-zero setting is stored as exactly 1.
  o.m_bStupidQuickItemStuff = Get("Quick Item Mapping", 1) != 0 ? 1 : 0;
  o.m_bTerrainHugging = Get("Terrain Hugging", 0);
  o.m_bHPOverHead = Get("HP Over Head", 0);
  o.m_bForceDialogPause = Get("Force Dialog Pause", 0);
  // On a touch interface the stored value is not consulted at all, unlike the options below where
  // touch only changes the default.
  o.m_bHotkeysOnToolTips = touch ? 0 : Get("Hotkeys On Tooltips", 1);
  o.m_combatSwitches[0] = Get("Disable Statics During Combat", 1);
  o.m_combatSwitches[1] = Get("Disable Foot Steps During Combat", 1);
  o.m_combatSwitches[2] = Get("Disable Placed Sounds During Combat", 1);
  o.m_bSuperAtomicSpeedFightingAction = Get("Super Atomic Speed Fighting Action", 0);
  static constexpr int32_t kPerformanceStart[14] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
  // These starting states are fixed; only the thresholds two lines down come from the store, with
  // entry i of kAutomated filling threshold i.
  for (int i = 0; i < 14; ++i) o.m_automaticPerformance[i] = kPerformanceStart[i];
  o.m_bAutomatedSpeedAdjustment = Get("Automated Speed Adjustment", 1);
  for (int i = 0; i < 14; ++i) o.m_automatedThresholds[i] = Get(kAutomated[i].key, kAutomated[i].def);
  o.m_bAutomaticPerformance = 1;
  o.m_bFullyDisableNonVisibleDuringCombat = Get("Fully Disable Non Visible During Combat", 1);
  o.m_bDisableVVCSounds = Get("Disable VVC Sounds", 0);
  o.m_bFasterBlur = Get("Faster Blur", 0);
  // Touch picks the default only, so a stored value still wins.
  o.m_nSmartRadius = Get("Smart Radius", touch ? 24 : 0);
  o.m_bColorCircles = Get("Color Circles", 0);
  o.m_bClassicSelectionCircles = Get("Classic Selection Circles", 0);
  o.m_bScaleUI = GetOptionInt("Graphics", "Scale UI", touch ? 1 : 0);
  o.m_bHardwareMouseCursor = GetOptionInt("Graphics", "Hardware Mouse Cursor", 1);
  o.m_bOverConfirmEverything = Get("Over Confirm Everything", 0);
  o.m_bShowLearnableSpells = Get("Show Learnable Spells", 1);
  o.m_nRenderActions = Get("Render Actions", touch ? 2 : 0);
  o.m_bShowTriggersOnTab = Get("Show Triggers On Tab", touch ? 1 : 0);
  o.m_bConfirmDialog = Get("Confirm Dialog", touch ? 1 : 0);
  o.m_nCombatUI = Get("Combat UI", 2);  // read once more below, with another default
  o.m_bMaximumHP = Get("Maximum HP", 0);
  o.m_bShowCharacterHP = Get("Show Character HP", 1);
  // A client reads neither the modes nor the two bonus options here; it sends a request if there
  // is a message handler and leaves those fields as they were.
  if (IsClient()) {
    // A client takes the session's modes from the host (no wait for them).
    if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) handler->RequestDifficultyModes();
  } else {
    // Outside engine mode 2 both modes are forced off; in mode 2 they keep their present values.
    if (mode != 2) {
      o.m_bStoryMode = 0;
      o.m_bNightmareMode = 0;
    }
    o.m_bNightmareBonusGold = Get("Nightmare Bonus Gold", mode == 2 ? 1 : 0);
    o.m_bNightmareBonusXP = Get("Nightmare Bonus XP", mode == 2 ? 1 : 0);
  }
  o.m_b3EThiefSneakAttack = Get("3E Thief Sneak Attack", 0);
  o.m_bClericRangerSpells = Get("Cleric Ranger Spells", 1);
  o.m_bShowDateOnPause = Get("Show Date On Pause", touch ? 1 : 0);
  o.m_bDisableCosmeticAttacks = GetOptionInt("Program Options", "Disable Cosmetic Attacks", 0);
  o.m_bJournalPopups = Get("Journal Popups", 1);
  o.m_bRenderTravelRegions = Get("Render Travel Regions", touch ? 1 : 0);
  for (int pass = 0; pass < 2; ++pass) {
    o.m_bRenderSearchMap = Get("Render Search Map", 0);
    o.m_bRenderDynamicSearchMap = Get("Render Dynamic Search Map", 0);
  }
  o.m_bRenderFrameTimes = GetOptionInt("Graphics", "Render Frame Times", 0);
  o.m_bZoomLock = GetOptionInt("Graphics", "Zoom Lock", 0);
  o.m_bDisableBanters = GetOptionInt("Multiplayer", "Disable Banters", 1);
  o.m_bEnableFog = Get("Enable Fog", 1);
  o.m_bUseSpriteOutlines = GetOptionInt("Graphics", "Use Sprite Outlines", 0);
  // Support for textures with sizes that are no power of two decides the default of the next two
  // options; a stored value overrides it.
  const int32_t npot = DrawSupportsNPOTTextures() ? 1 : 0;
  o.m_bUseCharacterHighlights = GetOptionInt("Graphics", "Use Character Highlights", npot);
  o.m_bGreyscaleOnPause = GetOptionInt("Graphics", "Greyscale On Pause", npot);
  o.m_bShowBlackSpace = GetOptionInt("Graphics", "Show Black Space", 1);
  o.m_bNearestNeighbourScaling = GetOptionInt("Graphics", "Use Nearest Neighbour Scaling", 0);
  o.m_bShortPregenDescription = GetOptionInt("Program Options", "Short Pregen Description", 1);
  // This read decides: a stored value comes out the same both times, but a missing key ends as 1,
  // not the 2 set earlier.
  o.m_nCombatUI = Get("Combat UI", 1);
  o.m_bRenderExploredMap = Get("Render Explored Map", 0);
  // Only a stored 1 selects it; 2 or -1 reads as 0.
  o.m_bAlternateBackend = GetOptionInt("Graphics", "Backend", 0) == 1 ? 1 : 0;
  o.m_bChatMenu = GetOptionInt("Multiplayer", "Enable Chat Menu", 1);
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) {
    handler->ReadClientTimeout();
    handler->ReadSessionLogOptions();
  }
  o.m_bExpireTrapHighlights = Get("Expire Trap Highlights", 0);
  // These two values have no field in the record, so Lua must exist by now for them to be taken
  // over.
  SetLuaInteger("worldMessageBoxTop", Get("Message Box Top", 175));
  SetLuaInteger("worldMessageBoxClickedOnce", Get("Show Message Box Hint", 0));
  o.m_bRangedWeaponSwitching = Get("Ranged Weapon Switching", 0);
}

// Writes the record as it stands, without range checks. Some keys that ReadOptions loads are not
// written, such as "Low End Machine 2" and the "Automated" thresholds, so a new option that should
// persist needs a line in both methods.
void CMerGame::WriteOptions() {
  const CGameOptions& o = m_options;
  Put("Footsteps", o.m_soundFootStepsOn);
  // With memory access off the record holds a forced 0, and writing that would overwrite the level
  // the player had stored.
  if (!IsClient() && o.m_bMemoryAccess != 0) Put("Memory Level", o.m_gore);
  Put("Mouse Scroll Speed", int32_t(o.m_scrollSpeed));
  Put("GUI Feedback Level", o.m_guiFeedBackLevel);
  Put("Locator Feedback Level", o.m_nLocatorFeedbackLevel);
  Put("Show AOE", o.m_bShowAOE);
  Put("Bored Timeout", o.m_nBoredTime);
  Put("Always Dither", o.m_bAlwaysDither);
  Put("Subtitles", o.m_displayVerbalText);
  Put("Keyboard Scroll Speed", o.m_nKeyBoardScrollAmount);
  Put("Command Sounds Frequency", o.m_nCommandSoundsFrequency);
  Put("Selection Sounds Frequency", o.m_nSelectionSoundsFrequency);
  Put("Effect Text Level", o.m_nEffectTextLevel);
  Put("Infravision", o.m_bInfravision);
  Put("Weather", o.m_bWeatherEnabled);
  Put("Combat UI", o.m_nCombatUI);
  Put("Tutorial State", int32_t(o.m_nTutorialState));
  Put("Attack Sounds", int32_t(o.m_nAttackSounds));
  Put("Auto Pause State", o.m_nAutoPauseState);
  Put("Auto Pause Center", o.m_bAutoPauseCenter);
  // Stores the effective level, not the label; ReadOptions adds the 1 back, so level 2 is read
  // again as label 3.
  Put("Difficulty Level", o.GetDifficulty(false));
  Put("Suppress Extra Difficulty Damage", o.m_bSuppressExtraDifficultyDamage);
  Put("No Difficulty Based XP Bonus", o.m_bNoDifficultyBasedXPBonus);
  Put("Quick Item Mapping", o.m_bStupidQuickItemStuff);
  Put("Environmental Audio", o.m_bEnvironmentalAudio);
  Put("Heal Party on Rest", o.m_bRestHealParty);
  Put("Terrain Hugging", o.m_bTerrainHugging);
  Put("HP Over Head", o.m_bHPOverHead);
  Put("Critical Hit Screen Shake", o.m_bCriticalHitScreenShake);
  Put("Hotkeys On Tooltips", o.m_bHotkeysOnToolTips);
  Put("Area Effects Density", o.m_nAreaEffectsDensity);
  Put("Duplicate Floating Text", o.m_bDuplicateFloatingText);
  Put("Tiles Precache Percent", o.m_nTilesPrecachePercent);
  Put("Color Circles", o.m_bColorCircles);
  Put("Classic Selection Circles", o.m_bClassicSelectionCircles);
  // The section must be the one ReadOptions names for the key, or the value would not be found
  // again.
  Put("Graphics", "Scale UI", o.m_bScaleUI);
  Put("Graphics", "Zoom Lock", o.m_bZoomLock);
  Put("Over Confirm Everything", o.m_bOverConfirmEverything);
  Put("Show Learnable Spells", o.m_bShowLearnableSpells);
  Put("Render Actions", o.m_nRenderActions);
  Put("Confirm Dialog", o.m_bConfirmDialog);
  Put("Multiplayer", "Disable Banters", o.m_bDisableBanters);
  Put("Program Options", "Disable Cosmetic Attacks", o.m_bDisableCosmeticAttacks);
  Put("Journal Popups", o.m_bJournalPopups);
  Put("Render Travel Regions", o.m_bRenderTravelRegions);
  Put("Graphics", "Use Sprite Outlines", o.m_bUseSpriteOutlines);
  Put("Graphics", "Use Character Highlights", o.m_bUseCharacterHighlights);
  Put("Graphics", "Greyscale On Pause", o.m_bGreyscaleOnPause);
  Put("Render Explored Map", o.m_bRenderExploredMap);
  Put("Graphics", "Show Black Space", o.m_bShowBlackSpace);
  Put("Graphics", "Use Nearest Neighbour Scaling", o.m_bNearestNeighbourScaling);
  Put("Graphics", "Backend", o.m_bAlternateBackend != 0 ? 1 : 0);
  Put("Multiplayer", "Enable Chat Menu", o.m_bChatMenu);
  Put("Pausing Map", o.m_bPausingMap);
  Put("Extra Feedback", o.m_bExtraFeedback);
  Put("Filter Games", o.m_bFilterGames);
  Put("All Learn Spell Info", o.m_bAllLearnSpellInfo);
  Put("Graphics", "Hardware Mouse Cursor", o.m_bHardwareMouseCursor);
  Put("Maximum HP", o.m_bMaximumHP);
  Put("Show Character HP", o.m_bShowCharacterHP);
  Put("Nightmare Bonus XP", o.m_bNightmareBonusXP);
  Put("Nightmare Bonus Gold", o.m_bNightmareBonusGold);
  Put("3E Thief Sneak Attack", o.m_b3EThiefSneakAttack);
  Put("Cleric Ranger Spells", o.m_bClericRangerSpells);
  // Taken from the Lua globals that ReadOptions set, so changes the scripts made since then are
  // kept.
  Put("Message Box Top", GetLuaInteger("worldMessageBoxTop"));
  Put("Show Message Box Hint", GetLuaInteger("worldMessageBoxClickedOnce"));
  Put("Ranged Weapon Switching", o.m_bRangedWeaponSwitching);
  Put("Expire Trap Highlights", o.m_bExpireTrapHighlights);
}

// Uses the volumes already in m_options; ReadOptions does not load them, so they have to be set
// before this call.
void CMerGame::ApplyMixerVolumes() {
  CSoundMixer* mixer = vortan::ProcessSoundMixer();
  if (mixer == nullptr) return;
  const CGameOptions& o = m_options;
  mixer->SetMusicVolume(o.m_nVolumeMusic);
  // The three lists together name channels 0..20 once each. A channel left out of them would keep
  // its old volume, and one named twice would take the later group's.
  for (int32_t channel : {0, 6, 7, 8, 9, 10, 11, 12}) mixer->SetChannelVolume(channel, o.m_nVolumeVoices);
  for (int32_t channel : {2, 3, 4, 5, 13, 14, 20, 18, 19, 15}) mixer->SetChannelVolume(channel, o.m_nVolumeSFX);
  for (int32_t channel : {1, 17, 16}) mixer->SetChannelVolume(channel, o.m_nVolumeAmbients);
  // Comes last, when the music volume and the channel volumes are already the new ones.
  mixer->PruneLoopingSounds();
}

// Picks an icon number: fixed ones without a named campaign, else the number in the campaign
// table's ICON cell.
int32_t CMerGame::GetCampaignIcon() const {
  // A set flag with an empty name counts as no campaign. The expansion is tested first, so it
  // gives 1 even when the arena flag is set too.
  if (m_bCampaignSet == 0 || m_activeCampaignName.empty()) {
    if (m_bExpansion != 0) return 1;
    return m_bArenaCampaign != 0 ? 2 : 0;
  }
  const C2DATable* table = GetCampaignTable();
  if (table == nullptr) return 0;
  const CString& cell = table->GetAt(CString("ICON"), CString(m_activeCampaignName.c_str()));
  // A cell equal to the table's default counts as no entry and gives 0.
  if (cell == table->m_default) return 0;
  // Reads leading decimal digits: "12" gives 12, and text that does not start with a number gives
  // 0.
  return int32_t(strtol(cell.GetString(), nullptr, 10));
}

// Binds a key to one slot and takes it away from any other, so a non-zero key set here sits in one
// slot only.
void CMerGame::SetKeyBinding(int32_t key, int32_t slot) {
  // The slot arrives from the interface's scripts: one outside the table
  // changes nothing (its write would land past the table).
  if (slot < 0 || slot >= CKeyBindingTable::kSlots) {
    vortan::LogWarn("SetKeyBinding: slot %d outside 0..%d ignored", slot, CKeyBindingTable::kSlots - 1);
    return;
  }
  // Clearing comes before the store, or the new entry would be wiped as well. Moving key 65 from
  // slot 3 to slot 7 leaves 0 in slot 3.
  for (int32_t& entry : m_keyBindings.keys)
    if (entry == key) entry = 0;
  // Replaces whatever key the slot had; passing key 0 simply empties the slot.
  m_keyBindings.keys[slot] = key;
}

void CMerGame::LoadKeyBindings() {
  // Starts from an empty table, so old bindings do not survive when the script skips a slot or
  // there is no Lua.
  m_keyBindings = CKeyBindingTable{};
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // The stack height is remembered because a failed load or call leaves an error message on the
  // stack.
  int top = lua_gettop(L);
  static constexpr char kStatement[] = "loadBindings()";
  // The length leaves out the terminating zero, and "t" accepts source text only, no precompiled
  // chunk. The call runs only after a successful load, since || stops at the first failure.
  if (luaL_loadbufferx(L, kStatement, sizeof kStatement - 1, "=LoadKeyBindings", "t") != LUA_OK ||
      lua_pcall(L, 0, 0, 0) != LUA_OK)
    m_keyBindings = CKeyBindingTable{};  // a failing script leaves the tables empty
  // Drops an error message if there is one; after success the height is already the same.
  lua_settop(L, top);
}
