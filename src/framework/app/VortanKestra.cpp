// The application object: options, screens, the per-tick session housekeeping, interface music, add-ons and the store fronts.
#include "framework/app/VortanKestra.h"
#include "screens/ingame/actionbar/MerActionBar.h"

#include "framework/core/AchievementReport.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <lua.hpp>

#include "ai/ScriptCache.h"
#include "ai/ViewActions.h"
#include "audio/SoundMixer.h"
#include "framework/app/AppAreaMapScreen.h"
#include "framework/app/SessionUpkeepScreens_local.h"
#include "framework/app/AppGameServices.h"
#include "framework/app/AppServices.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/core/AppHost.h"
#include "framework/core/LuaSandbox.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/detail/KestraVideo.h"
#include "framework/core/AddOnCatalogue.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Clock.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/resources/CloudSave.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/TableResources.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameAreaObjectOrders.h"
#include "game/GameTestHooks.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "game/TransitionsSession.h"
#include "net/lobby/LobbyBackend.h"
#include "net/transport/DPWrapper.h"
#include "net/transport/LobbyFactory.h"
#include "net/MultiplayerSession.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Video.h"
#include "render/font/TextLayout.h"
#include "render/image/ImageEnv.h"
#include "screens/BlankEngine.h"
#include "screens/GameCursor.h"
#include "rules/tables/RulesText.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuEngine.h"

namespace {

const char* const kProgram = "Program Options";

// The resource manager reaches the options, the Lua state, the script API,
// the menus and the store platform's workshop through these services.
vortan::AppResourceServices g_resourceServices;
const char* const kQuitMenu = "QuitMenu";

// A volume above 100 or below 0 is taken as full volume.
int32_t Volume(const char* key, int32_t def) {
  int32_t v = GetOptionInt(kProgram, key, def);
  return (v > 100 || v < 0) ? 100 : v;
}

// The version text a host's version check compares with. A program built
// with the tests (VORTAN_TEST_HOOKS) and run in the automation mode takes
// "Program Options"/"TestHook Version" in its place when that is set, so
// that a whole-program test can join two programs of different versions
// ("--set" on the command line gives it); any other build never reads it.
std::string AdmissionVersion(const std::string& own) {
#ifdef VORTAN_TEST_HOOKS
  if (GetOptionInt(kProgram, "Cucumber", 0) != 0) {
    char text[64];
    GetOptionString(kProgram, "TestHook Version", "", text, sizeof text);
    if (text[0] != '\0') return text;
  }
#endif
  return own;
}

// Runs one statement of the interface's Lua; a failure is logged with `what`.
void RunLua(const char* statement, const char* what) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  int top = lua_gettop(L);
  if (luaL_loadbufferx(L, statement, strlen(statement), what, "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    vortan::LogError("%s: %s", what + 1, message != nullptr ? message : "(error)");
  }
  lua_settop(L, top);
}

void SetIntOption(const char* section, const char* key, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetOptionString(section, key, text);
}

}  // namespace

CVortanKestra::CVortanKestra(int argc, const char* const* argv) : CKestra(argc, argv) {
  m_talkTable.SetLuaState(vortan::LuaState());
  vortan::SetApplicationTalkTable(&m_talkTable);
  // The rule tables name their texts (class names, script titles) through
  // the same talk table.
  vortan::SetRulesTalkTable(&m_talkTable);
  vortan::SetScriptCache(&m_scriptCache);
  // A global variable the achievement table names unlocks its achievement.
  vortan::SetAchievementReporter(+[](const char* name) {
    if (g_pVortanKestra != nullptr) g_pVortanKestra->UnlockAchievement(name);
  });
  // Framed texts stand on the menu engine's border boxes.
  vortan::SetFontFrameDrawer(&DrawBorderBox);
  g_pVortanKestra = this;
  m_commandLineStart.pending = true;
  // The one chat log is the application's: the handler's chat lines go there.
  // What a host's version check is compared with, and the texts of a
  // refusal.
  m_messageHandler.m_localAdmission = [this] {
    return CNetMessageHandler::LocalAdmission{AdmissionVersion(GetShortVersionString()), g_nMaxFrameRate, m_bStarted};
  };
  m_messageHandler.m_strrefText = [this](uint32_t strref) { return std::string(GetStrrefText(strref).GetString()); };
  m_messageHandler.m_chatSink = [this](const std::string& name, const std::string& text) {
    m_chatLog.AddLine(CString(name.c_str()), CString(text.c_str()));
    vortan::LogInfo("Chat line: %s: %s", name.c_str(), text.c_str());
  };
  // A character update asked with the switch-screen flag takes the player
  // out of the inventory and the store; a character fetch's progress ends
  // with the progress screen reset.
  m_messageHandler.m_switchToWorldScreen = [] {
    vortan::AppHost& app = vortan::GetAppHost();
    const vortan::ScreenKind kind = app.ActiveScreenKind();
    if (kind == vortan::ScreenKind::Inventory || kind == vortan::ScreenKind::Store) app.SwitchToWorldScreen();
  };
  m_messageHandler.m_resetProgressScreen = [this] { m_progressArt.m_nState = 0; };
  // The host's party forming brings a client's pre-game lobby.
  m_messageHandler.m_fromInGameAnnounced = [this](uint8_t value) {
    if (m_pMultiPlayer != nullptr) m_pMultiPlayer->OnFromInGame(value);
  };
  vortan::InstallAppAreaMapScreen();
  // The game's travel packets are received through the handler and its
  // waits run over the session.
  vortan::InstallSessionTravel(m_messageHandler);
  // A client's chapter and text-screen requests and every player's world-map
  // reveals reach the script actions' side.
  vortan::view::InstallPresentationReceivers(m_messageHandler);
  // The session upkeep's screens, and the music a sync wait keeps going.
  vortan::InstallSessionUpkeep(*this);

  auto& process = vortan::GetAppProcessValues();
  char fontName[129];
  m_fontName = GetOptionString(kProgram, "Font Name", "", fontName, sizeof fontName);
  m_nFirstRun = GetOptionInt(kProgram, "First Run", 1);
  m_nInstallType = GetOptionInt(kProgram, "Install Type", 1);
  m_bBGRA = GetOptionInt("Graphics", "BGRA", 1);
  m_bDropCapitals = GetOptionInt(kProgram, "Drop Capitals", 1);
  // Drop capitals belong to the game's own fonts.
  if (!m_fontName.empty()) m_bDropCapitals = 0;
  m_nScreenPositionX = GetOptionInt(kProgram, "Screen Position X", 200);
  m_nScreenPositionY = GetOptionInt(kProgram, "Screen Position Y", 200);
  m_bUseMirrorFX = GetOptionInt(kProgram, "Use Mirror FX", 1);
  process.strrefOn = GetOptionInt(kProgram, "Strref On", 0);
  m_talkTable.SetStrrefOn(process.strrefOn != 0);
  m_bNewGui = GetOptionInt(kProgram, "New Gui", 0);
  process.loggingOn = GetOptionInt(kProgram, "Logging On", 0);
  process.forceLocalIP = GetOptionInt(kProgram, "Force Local IP", 0);
  m_nReverseMouseWheelZoom = GetOptionInt("Game Options", "Reverse Mouse Wheel Zoom", 0);
}

CVortanKestra::~CVortanKestra() {
  // Everything the constructor and ApplicationStartup installed in the
  // process goes back to its start value, so that a later application object
  // (tests build several in one process) finds no trace of this one.
  vortan::SetScreenBaseLinks({});
  vortan::SetAchievementReporter(nullptr);
  if (&vortan::AreaObjectOrders() == &vortan::GameAreaObjectOrdersInstance()) vortan::SetAreaObjectOrders(nullptr);
  vortan::UninstallAppAreaMapScreen();
  vortan::UninstallSessionTravel(m_messageHandler);
  vortan::view::UninstallPresentationReceivers(m_messageHandler);
  vortan::SetFrameBackground(nullptr);
  vortan::RemoveCloudEventWatch();
  if (&vortan::GetResourceServices() == &g_resourceServices) vortan::SetResourceServices(nullptr);
  if (vortan::ApplicationTalkTable() == &m_talkTable) vortan::SetApplicationTalkTable(nullptr);
  if (vortan::GetRulesTalkTable() == &m_talkTable) vortan::SetRulesTalkTable(nullptr);
  if (vortan::GetScriptCache() == &m_scriptCache) vortan::SetScriptCache(nullptr);
  if (vortan::GetFontFrameDrawer() == &DrawBorderBox) vortan::SetFontFrameDrawer(nullptr);
  if (g_pVortanKestra == this) {
    vortan::GetAppProcessValues() = vortan::AppProcessValues();
    g_resolutionText = CString();
  }
  delete m_pGame;
  delete m_pMovies;
  delete m_pChapter;
  delete m_pWorldMap;
  delete m_pConnection;
  delete m_pMultiPlayer;
  delete m_pStore;
  delete m_pWorld;
  delete m_pWizSpell;
  delete m_pStart;
  delete m_pSave;
  delete m_pPriestSpell;
  delete m_pOptions;
  delete m_pMap;
  delete m_pLoad;
  delete m_pJournal;
  if (&vortan::InventorySlots() == m_pInventory) vortan::SetInventorySlots(nullptr);
  delete m_pInventory;
  delete m_pCreateParty;
  delete m_pCreateChar;
  delete m_pCharacter;
  delete m_pSplash;
  delete m_pProjector;
  delete m_pBlankEngine;
  delete m_pCursor;
  // The resource manager that ApplicationStartup brought up goes with the
  // objects that read it; one a test mounted by itself stays the test's.
  if (m_bResourcesStarted) dimmShutdownResources();
  if (g_pVortanKestra == this) {
    vortan::UninstallAppGameServices();
    g_pVortanKestra = nullptr;
  }
}

// ---- virtual operations ----

void CVortanKestra::DrawFrame() {
  CKestra::DrawFrame();
  SaveOptionsIfChanged();
}

void CVortanKestra::LoadResolutionOptions() {
  // The panel layout keys are read so that their defaults land in the
  // options store; the panels take their sizes from the menus.
  const int32_t left = GetOptionInt("Resolution", "Left", 80);
  GetOptionInt("Resolution", "Top", 0);
  GetOptionInt("Resolution", "Width", g_nVirtualWidth - left);
  static const struct {
    const char* key;
    int32_t def;
  } kHeights[] = {{"HeightDefault", 106},    {"HeightSmall", 355},     {"HeightMedium", 195},
                  {"HeightDeath", 139},      {"HeightPickSingle", 130}, {"HeightPickMulti", 270},
                  {"HeightPickContainer", 130}};
  for (const auto& h : kHeights) GetOptionInt("Resolution", h.key, h.def);
  const char* text = "10";
  if (IsTouchUI()) {
    if (g_nVirtualWidth >= 1365) text = "13";
    else if (g_nVirtualWidth >= 1227) text = "12";
  }
  g_resolutionText = text;
}

CResource* CVortanKestra::CreateResObject(int32_t resourceType) {
  // The framework's factory already maps the game's types.
  return CKestra::CreateResObject(resourceType);
}

CString CVortanKestra::GetShortGameName() { return vortan::EngineMode() == 2 ? g_shortGameNameSecond : g_shortGameName; }

void CVortanKestra::SendProgressHook() {
  if (IsMultiplayer()) m_messageHandler.SendProgress(m_progress);
}

CString CVortanKestra::GetStrrefText(uint32_t strref) {
  vortan::TalkEntry entry;
  m_talkTable.Lookup(strref, entry);
  return entry.text;
}

void CVortanKestra::OnSessionNotice(CString& a, CString& b, CString& c) {
  a = GetStrrefText(0xF00414);
  b = GetStrrefText(0xF003C5);
  c = GetStrrefText(0xF00444);
  m_chatLog.Clear();
  if (m_pWorld != nullptr) m_pWorld->ClearChat();
  if (m_pMultiPlayer != nullptr) m_pMultiPlayer->ClearChatEdit();
  if (m_pWorldMap != nullptr) m_pWorldMap->ClearSessionState();
}

void CVortanKestra::ClearOverlay() {
  RunLua("Meridian_SetOverlay(nil)", "=ClearOverlay");
  m_messageHandler.m_bSessionClosed = 1;
}

void CVortanKestra::OnPlayerJoined(int32_t player, const CString& name) {
  if (!IsMultiplayer() || !IsHosting()) return;
  const int32_t slot = m_pSession->FindPlayerSlot(player, true);
  if (m_pGame != nullptr) m_pGame->m_bPlayerJoined = 1;
  m_messageHandler.SendVersionCheck(name.GetString());
  m_messageHandler.SendDifficultyModes(name.GetString());
  if (slot >= 0 && slot < CNetMessageHandler::kSlots) m_messageHandler.m_lastHeard[slot] = vortan::ClockMilliseconds();
}

void CVortanKestra::OnPlayerConnected(int32_t player) {
  if (!IsMultiplayer() || !IsHosting() || m_pGame == nullptr) return;
  const int32_t slot = m_pSession->FindPlayerSlot(player, false);
  if (slot >= 0 && slot < CSessionSettings::kSlots) m_pGame->m_sessionSettings.CopyDefaultPermissions(slot, false);
}

void CVortanKestra::OnPlayerLeft(int32_t player, const CString&) {
  if (!IsMultiplayer()) return;
  const int32_t slot = m_pSession->FindPlayerSlot(player, false);
  if (slot < 0) return;
  if (!IsHosting()) {
    if (m_pGame != nullptr) m_pGame->m_sessionSettings.RemovePlayer(player);
    return;
  }
  if (m_pGame != nullptr) {
    m_pGame->m_sessionSettings.CopyDefaultPermissions(slot, false);
    m_pGame->m_sessionSettings.RemovePlayer(player);
  }
  m_messageHandler.SendSessionSettings();
  m_messageHandler.ForgetPlayer(player);
  m_messageHandler.RemovePlayer(player);
}

int32_t CVortanKestra::IsFilteredPacket(const void* packet, int32_t size) {
  return IsFilteredMessageSubtype(packet, size) ? 1 : 0;
}

vortan::CommandLineSessionStart& CVortanKestra::CommandLineStartState() {
  vortan::CommandLineSessionStart& start = m_commandLineStart;
  const vortan::GameCommandLine& line = m_commandLine;
  start.host = line.hostRequested;
  start.connect = line.connectRequested;
  start.sessionName = line.hostRequested ? line.hostOrPort : std::string();
  start.address = line.connectRequested ? line.connectAddress : std::string();
  start.port = line.connectRequested ? line.hostOrPort : std::string();
  start.playerName = line.playerName;
  start.password = line.password;
  start.locationGiven = line.locationGiven;
  start.location = line.location;
  return start;
}

void CVortanKestra::LogSessionPlayers() {
  std::string list;
  if (m_pSession != nullptr && m_pSession->m_bSessionActive != 0) {
    for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
      const std::string name = m_pSession->GetPlayerName(slot);
      if (name.empty()) continue;
      if (!list.empty()) list += ", ";
      list += name;
    }
  }
  if (list == m_sLoggedPlayers) return;
  m_sLoggedPlayers = list;
  vortan::LogInfo("Session players: %s", list.empty() ? "(none)" : list.c_str());
}

void CVortanKestra::StepLogic(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  // The command line is parsed when the loop starts; its session start
  // runs on the start and connection screens.
  if (!m_bCommandLineStartBegun) {
    m_bCommandLineStartBegun = true;
    // Without "+connect" a "+password" is for the first protected session
    // the player joins from the connection screen.
    if (m_pConnection != nullptr && !m_commandLine.connectRequested)
      m_pConnection->SetCommandLinePassword(m_commandLine.password);
  }
  LogSessionPlayers();
  m_messageQueue.DispatchIncoming();
  // A host's refusal ends the join on the connection screen, which tells
  // why in its popup.
  if (m_messageHandler.m_bRefused != 0) {
    m_messageHandler.m_bRefused = 0;
    const int32_t reason = m_messageHandler.m_nRefusalReason;
    if (m_pConnection != nullptr && reason >= 1 && reason <= 4) {
      SelectEngine(m_pConnection);
      m_pConnection->ShowRefusal(reason, m_messageHandler.m_sRefusalHostValue, m_messageHandler.m_sRefusalOwnValue);
    }
  }
  if (IsMultiplayer()) {
    const uint64_t now = vortan::ClockMilliseconds();
    // The transport keeps a silent peer beyond the session's own limits:
    // the silence below and a wait's client time-out say when it is gone.
    if (CTransportBackend* backend = m_pSession->Transport().Backend())
      backend->SetPeerTimeout(uint32_t(std::max<uint64_t>(kSilenceTimeoutMs,
                                                          uint64_t(m_messageHandler.m_nClientTimeout) * 1000) +
                                       kPeerTimeoutMarginMs));
    if (m_pWorld != nullptr) m_chatLog.FlushToWorldScreen(*m_pSession, *m_pWorld);
    if (now - m_nLastKeepAlive > kKeepAliveIntervalMs) {
      m_messageQueue.Add(std::make_unique<CNetMessageKeepAlive>(-1, -1));
      m_nLastKeepAlive = now;
    }
    uint64_t* heard = m_messageHandler.m_lastHeard;
    const bool worldRunning = m_pWorld != nullptr && m_pActiveEngine == m_pWorld && !m_pWorld->IsGameStopped();
    // A client in the lobby still hears the host's keep-alives: a host gone
    // silent there ends the session as it does in the world.
    const bool lobbyCounts = !IsHosting() && m_pMultiPlayer != nullptr && m_pActiveEngine == m_pMultiPlayer;
    // The game start that leads from the lobby into the world holds the
    // loop: the silence counted in the lobby does not carry over.
    if (worldRunning && m_bHostSilenceInLobby) heard[kHostSlot] = now;
    m_bHostSilenceInLobby = lobbyCounts;
    if (!worldRunning) {
      // Nobody is expected to speak while the game stands still here.
      for (int32_t slot = 0; slot < CNetMessageHandler::kSlots; ++slot)
        if (!lobbyCounts || slot != kHostSlot) heard[slot] = now;
    }
    if (worldRunning && IsHosting()) {
      for (int32_t slot = 1; slot < CNetMessageHandler::kSlots; ++slot) {
        if (m_pSession->GetPlayerName(slot).empty()) continue;
        if (now > heard[slot] && now - heard[slot] > kSilenceTimeoutMs) m_messageHandler.DropPlayer(m_pSession->GetPlayerName(slot));
      }
    } else if ((worldRunning || lobbyCounts) && !IsHosting() && now > heard[kHostSlot] &&
               now - heard[kHostSlot] > kSilenceTimeoutMs) {
      vortan::LogWarn("multiplayer: no word from the host for %llu ms; leaving the session",
                      static_cast<unsigned long long>(now - heard[kHostSlot]));
      if (m_pMultiPlayer != nullptr) {
        m_pMultiPlayer->Logout();
        if (lobbyCounts) m_pMultiPlayer->m_nMode = 0;
        m_pMultiPlayer->PostSessionNotices(0);
      }
      if (m_pConnection != nullptr) {
        SelectEngine(m_pConnection);
        m_pConnection->ShowNetworkErrorPopup(1);
      }
      m_pSession->Leave(false);
      m_messageHandler.m_bSessionClosed = 0;
    }
  }
  CKestra::StepLogic(a, b, c, d, e);
  // A still pointer over a menu must still see the hover state change when
  // the menu under it moves.
  SDL_Event hover{};
  hover.type = 0x8002;
  ::DispatchMouseToMenus(hover, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
  m_messageQueue.TickStep();
}

int32_t CVortanKestra::Query34() {
  int32_t v = m_pGame != nullptr ? m_pGame->m_options.m_nVolumeMovie : 90;
  return -(v - 100) * (v - 100);
}

void CVortanKestra::LoadOptions() {
  auto& process = vortan::GetAppProcessValues();
  CGameOptions scratch;
  CGameOptions& o = m_pGame != nullptr ? m_pGame->m_options : scratch;
  int32_t tooltips = GetOptionInt(kProgram, "Tooltips", 15);
  // 2147483647 is the "never" setting of the slider, not an overflow.
  if ((tooltips > 99 || tooltips < 0) && tooltips != 2147483647) tooltips = 60;
  o.m_nTooltipDelay = tooltips;
  o.m_bTranslucentShadows = GetOptionInt(kProgram, "Translucent Shadows", 1);
  process.translucentShadows = o.m_bTranslucentShadows;
  o.m_nFontZoom = GetOptionInt("Fonts", "Zoom", 112);
  char blur[64];
  // Held to what a float holds (a wider number would not convert), and a
  // text that is no number ("nan") keeps the default.
  double blurAmount = vortan::ParseDecimal(GetOptionString("Graphics", "Sprite Blur Amount", "5.0", blur, sizeof blur));
  if (std::isnan(blurAmount)) blurAmount = 5.0;
  o.m_fSpriteBlur = static_cast<float>(std::clamp<double>(blurAmount, -FLT_MAX, FLT_MAX));
  process.spriteBlur = o.m_fSpriteBlur;
  DrawSetSpriteBlurAmount(o.m_fSpriteBlur);
  int32_t brightness = GetOptionInt(kProgram, "Brightness Correction", 0);
  o.m_nBrightness = (brightness < 0 || brightness > 40) ? 0 : brightness;
  if (m_pVideo != nullptr) m_pVideo->m_nContrast = static_cast<uint8_t>(o.m_nBrightness);
  int32_t buffer = GetOptionInt(kProgram, "String Buffer", IsTouchUI() ? 64 : 256);
  o.m_nStringBuffer = (buffer < 1 || buffer > 32767) ? 256 : buffer;
  process.spriteMirror = GetOptionInt(kProgram, "Sprite Mirror", process.spriteMirror);
  o.m_nVolumeMovie = Volume("Volume Movie", 90);
  o.m_nVolumeMusic = Volume("Volume Music", 40);
  o.m_nVolumeVoices = Volume("Volume Voices", 100);
  o.m_nVolumeAmbients = Volume("Volume Ambients", 40);
  o.m_nVolumeSFX = Volume("Volume SFX", 80);
  if (m_pGame != nullptr) m_pGame->ApplySoundSettings();
  m_bFirstFrameOutline = GetOptionInt(kProgram, "First Frame Outline", 0);
  o.m_bDebugMode = GetOptionInt(kProgram, "Debug Mode", 0);
  if (o.m_bDebugMode != 0 && m_pWorld != nullptr) m_pWorld->m_bDebugMode = true;
  o.m_bDeveloperMode = GetOptionInt(kProgram, "Developer Mode", 0);
  o.m_bUIEditMode = GetOptionInt(kProgram, "UI Edit Mode", 0);
  m_bDisableMovies = GetOptionInt(kProgram, "Disable Movies", 0);
  m_bAlternateSRCurve = GetOptionInt(kProgram, "Alternate SR Curve", 0);
  int32_t radius = GetOptionInt(kProgram, "SR Curve Radius", 768);
  m_nSRCurveRadius = radius < 0 ? 0 : (radius > 2048 ? 2048 : radius);
  o.m_bCloudSaves = GetOptionInt(kProgram, "Cloud Saves Enabled", 0);
  char statement[32];
  snprintf(statement, sizeof statement, "cloudEnabled = %d", o.m_bCloudSaves);
  RunLua(statement, "=LoadOptions");
  o.m_bNeverShowNuisance = GetOptionInt(kProgram, "Never Show Nuisance TRN", 0);
  bool touchCampaign = IsTouchUI() && vortan::EngineMode() == 0 && vortan::StandaloneFlag() != 0;
  o.m_nActiveCampaign = GetOptionInt(kProgram, "Active Campaign", touchCampaign ? 2 : 0);
  // The path search keeps its budget within what a search can afford.
  int32_t nodes = GetOptionInt(kProgram, "Path Search Nodes", 32000);
  process.pathSearchNodes = (nodes < 2000 || nodes > 400000) ? 32000 : nodes;
  // The game's own settings of the same record.
  if (m_pGame != nullptr) m_pGame->ReadOptions();
  // What the load screen will offer, by name (the "Filter Games" option
  // is read with the list).
  if (m_pGame != nullptr) m_pGame->LogSaveList();
  // The pictures keep the options they read on every frame.
  vortan::ReloadImageOptions();
}

void CVortanKestra::OnVideoInitialized() {
  m_interfaceFont.SetResRef(CResRef("STONESML"));
  if (vortan::EngineMode() == 2) {
    m_interfaceFont.SetColor(vortan::DefaultFontColor("STONESML"));
    m_interfaceFont.SetTintColor(0xFFFFFFFF);
  }
}

void CVortanKestra::OnSoundResumed() {
  if (m_pGame != nullptr) m_pGame->RestartSounds();
}

int32_t CVortanKestra::GetGameSpySettings() {
  if (static_cast<int16_t>(GetOptionInt("GameSpy", "Enabled", 1)) != 1) return 0;
  return GetOptionInt("GameSpy", "Port", 0);
}

int32_t CVortanKestra::GetMultiplayerPort() { return GetOptionInt("Multiplayer", "Port", 0); }

bool CVortanKestra::ConfirmQuit() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  int top = lua_gettop(L);
  const char* overlay = ::GetOverlayMenuName();
  if (overlay != nullptr) {
    lua_pushstring(L, overlay);
  } else {
    // The menu engine that is installed may not know the interface's own
    // overlay; the interface keeps its name in Lua as well.
    lua_getglobal(L, "currentOverlayMenuName");
  }
  lua_setglobal(L, "oldOverlayMenuName");
  lua_settop(L, top);
  RunLua("Meridian_SetOverlay('QuitMenu')", "=ConfirmQuit");
  // The menu engine may show the overlay itself; when it does not, the
  // menu is pushed. An engine that knows no quit menu refuses the push (it
  // logs and the menu is not on the stack afterwards), and a confirmation
  // nobody can see would leave the player with a window that cannot be
  // closed.
  const char* shown = ::GetOverlayMenuName();
  if ((shown == nullptr || strcmp(shown, kQuitMenu) != 0) && !::IsMenuOnStack(kQuitMenu)) {
    ::PushMenuByName(kQuitMenu);
    if (!::IsMenuOnStack(kQuitMenu)) {
      vortan::LogInfo("%s cannot be shown; quitting without confirmation", kQuitMenu);
      Exit(-1, nullptr, nullptr);
    }
  }
  return false;
}

void CVortanKestra::TextQuery44(CString& a, CString& b, CString& c) {
  a = GetStrrefText(0xF00341);
  b = GetStrrefText(0xF00471);
  c = GetStrrefText(0xF00405);
}

void CVortanKestra::LoadSoundSettings() {
  if (m_pSoundMixer == nullptr) return;
  C2DATable songs;
  vortan::Load2DA(songs, CResRef("SongList"));
  std::vector<const char*> names;
  names.reserve(size_t(songs.m_nSizeY));
  for (int32_t row = 0; row < songs.m_nSizeY; ++row) names.push_back(songs.GetAt(CPoint(1, row)).GetString());
  m_pSoundMixer->LoadSongList(int32_t(names.size()), names.data());
  C2DATable channels;
  vortan::Load2DA(channels, CResRef("SNDCHANN"));
  for (int32_t n = 0; n < CSoundMixer::kChannels; ++n) {
    // The voice and cut-scene channels are mixed in their own mode.
    m_pSoundMixer->SetChannelMode(n, (n == 0 || (n >= 6 && n <= 12)) ? 3 : 0);
    m_pSoundMixer->SetChannelVolumeRaw(n, channels.GetIntAt(CPoint(0, n)));
  }
}

bool CVortanKestra::IsPositionalChannel(int32_t channel) {
  return m_pGame != nullptr && m_pGame->AnswerQuery46(channel) != 0;
}

bool CVortanKestra::IsEnvironmentalAudio() { return m_pGame != nullptr && m_pGame->IsEnvironmentalAudio(); }

// The area's reverb values come from the rules once areas exist; without
// them no area has a sound environment.
bool CVortanKestra::Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }

bool CVortanKestra::IsInCutscene() { return m_pGame != nullptr && m_pGame->m_nInteractionMode == 0x1016E; }

void CVortanKestra::Exit(int32_t line, const char* file, const char* text) {
  if (line == -1) SaveOptions();
  SaveOptionsIfChanged();
  ShutDown(line, file, text);
  // ShutDown never returns; an override that did must still not come back.
  vortan::ExitProgram(line == -1 ? 0 : 1);
}

void CVortanKestra::StopInOrder() {
  Exit(-1, nullptr, nullptr);
  // An override of Exit that came back must still not return here.
  vortan::ExitProgram(0);
}

// ---- options ----

void CVortanKestra::SaveOptions() {
  SetOptionString(kProgram, "Font Name", m_fontName.c_str());
  SetOptionString(kProgram, "Drop Capitals", m_bDropCapitals != 0 ? "1" : "0");
  SetOptionString(kProgram, "3D Acceleration", "1");
  SetIntOption(kProgram, "Maximum Frame Rate", g_nMaxFrameRate);
  SetIntOption(kProgram, "Path Search Nodes", vortan::GetAppProcessValues().pathSearchNodes);
  SetIntOption(kProgram, "Sprite Mirror", vortan::GetAppProcessValues().spriteMirror);
  // Without a game object the record was never filled: writing its defaults
  // would replace the player's own values.
  if (m_pGame == nullptr) return;
  const CGameOptions& o = m_pGame->m_options;
  SetIntOption(kProgram, "Tooltips", o.m_nTooltipDelay);
  SetIntOption(kProgram, "Translucent Shadows", o.m_bTranslucentShadows);
  SetIntOption("Fonts", "Zoom", o.m_nFontZoom);
  SetIntOption(kProgram, "Volume Movie", o.m_nVolumeMovie);
  SetIntOption(kProgram, "Volume Music", o.m_nVolumeMusic);
  SetIntOption(kProgram, "Volume Voices", o.m_nVolumeVoices);
  SetIntOption(kProgram, "Volume Ambients", o.m_nVolumeAmbients);
  SetIntOption(kProgram, "Volume SFX", o.m_nVolumeSFX);
  m_pGame->WriteOptions();
}

void CVortanKestra::LoadFontOptions() {
  static const char* const kFonts[6][2] = {{"F NORMAL", "NORMAL"},     {"F TALMIR", "TALMIR"},
                                           {"F STONEBIG", "STONEBIG"}, {"F STONESML", "STONESML"},
                                           {"F TOOLFONT", "TOOLFONT"}, {"F FLOATTXT", "FLOATTXT"}};
  for (int i = 0; i < 6; ++i) {
    char name[64];
    m_fontNames[i] = GetOptionString(kProgram, kFonts[i][0], kFonts[i][1], name, sizeof name);
  }
  m_nDisplaySubtitles = GetOptionInt(kProgram, "Display Subtitles", 1);
}

// ---- interface music, sounds and movies ----

void CVortanKestra::CheckGUISong() {
  if (m_pSoundMixer == nullptr || m_pSoundMixer->GetCurrentSong() != -1) return;
  const uint32_t expansion = m_pGame != nullptr ? m_pGame->m_bExpansion : 0;
  const uint32_t arena = m_pGame != nullptr ? m_pGame->m_bArenaCampaign : 0;
  if (const C2DATable* campaigns = m_pGame != nullptr ? m_pGame->GetCampaignTable() : nullptr) {
    const CString& music = campaigns->GetAt(CString("MUSIC"), CString(m_pGame->m_activeCampaignName.c_str()));
    if (!music.IsEmpty() && !(music == CString("*"))) {
      m_pSoundMixer->StartSong(vortan::ParseCellInt(music.GetString()), 1, 0);
      return;
    }
  }
  int32_t song;
  switch (vortan::EngineMode()) {
    case 1: song = expansion != 0 ? 81 : (arena != 0 ? 106 : 33); break;
    case 2: song = 33; break;
    default: song = expansion != 0 ? 81 : (arena != 0 ? 88 : 82); break;
  }
  m_pSoundMixer->StartSong(song, 1, 0);
}

void CVortanKestra::PlayInterfaceSound(const char* resource) {
  if (m_pSoundMixer != nullptr && resource != nullptr) m_pSoundMixer->PlaySoundOnce(resource, 5);
}

void CVortanKestra::MarkMovieWatched(const char* movie) {
  if (movie != nullptr) SetOptionString("MOVIES", movie, "1");
}

bool CVortanKestra::IsMovieAvailable(const CString& movie) {
  std::string name = movie.GetString();
  // The name comes from the options file and becomes part of a path.
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
    return false;
  }
  if (dimmFindResource(CResRef(name.c_str()), 1023, false) != nullptr) return true;
  C2DATable sounds;
  vortan::Load2DA(sounds, CResRef("MVESND"));
  CString upper(name.c_str());
  upper.MakeUpper();
  if (!(sounds.GetAt(CString("OVERRIDE"), upper) == sounds.m_default)) return true;
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  char path[512];
  const char* language = dimmGetLanguage();
  snprintf(path, sizeof path, "install:/lang/%s/movies/%.8s.mp4", language != nullptr ? language : "", lower.c_str());
  std::error_code ec;
  if (std::filesystem::exists(vortan::ResolvePath(dimmResolvePath(path)), ec)) return true;
  snprintf(path, sizeof path, "install:/movies/%.8s.mp4", lower.c_str());
  return std::filesystem::exists(vortan::ResolvePath(dimmResolvePath(path)), ec);
}

CStringList* CVortanKestra::GetWatchedMovieList() {
  auto* list = new CStringList(10);
  struct Walk {
    CVortanKestra* app;
    CStringList* list;
  } walk{this, list};
  EnumOptionsSection(
      "MOVIES",
      [](const char* key, const char* value, void* context) {
        auto* w = static_cast<Walk*>(context);
        if (vortan::ParseCellInt(value) <= 0) return;
        CString name(key);
        if (w->app->IsMovieAvailable(name)) w->list->AddTail(name);
      },
      &walk);
  return list;
}

// ---- add-ons ----

bool CVortanKestra::IsDLCSwitchedOn(const char* name) { return GetOptionInt("DLC", name, 1) == 1; }

bool CVortanKestra::IsDLCEnabled(const char* contentName) {
  const CDLCContent* content = FindDLCContent(CString(contentName));
  if (content == nullptr) return false;
  const CDLCEntry* entry = GetDLCEntry(content->m_number);
  if (entry == nullptr || entry->m_keyName.IsEmpty()) return false;
  return GetOptionInt("DLC", entry->m_keyName.GetString(), 1) == 1;
}

bool CVortanKestra::HasDLC(const char* name) { return FindDLCEntry(CString(name)) != nullptr; }

void CVortanKestra::SwitchDLCOn(const char* name) { SetOptionString("DLC", name, "1"); }

// ---- store platform ----

void CVortanKestra::DeleteCloudSave(const char* name) {
  if (m_pStorePlatform != nullptr) m_pStorePlatform->DeleteCloudSave(name);
}

void CVortanKestra::FetchCloudSaves() {
  if (m_pStorePlatform != nullptr) m_pStorePlatform->FetchCloudSaves();
}

void CVortanKestra::SyncCloudSave(const char* name) {
  if (m_pStorePlatform != nullptr) m_pStorePlatform->SyncCloudSave(name);
}

void CVortanKestra::CopyCloudSaves() { dimmCopyFromCloud(); }

int32_t CVortanKestra::GetCloudLoadState() const {
  return m_pStorePlatform != nullptr ? m_pStorePlatform->m_nCloudLoadState : -1;
}

bool CVortanKestra::IsSteamEnabled() const {
  return m_pStorePlatform != nullptr && m_pStorePlatform->IsPlatformInitialised();
}

void CVortanKestra::UnlockAchievement(const char* id) {
  if (m_pStorePlatform != nullptr) m_pStorePlatform->UnlockAchievement(id);
}

void CVortanKestra::ResetPlatformAchievements() {
  if (m_pStorePlatform != nullptr) m_pStorePlatform->ResetAchievements();
}

// ---- start-up ----

namespace {

// The store platform's messages to the player, shown in the world screen's
// message display with no speaker.
void StartupMessageCallback(const char* format, ...) {
  char text[8130];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  auto* app = g_pVortanKestra;
  if (app != nullptr && app->m_pWorld != nullptr) app->m_pWorld->DisplayText(CString(), CString(text));
}

// A failed allocation leaves the member null; registering skips it.
template <typename T>
T* Create() {
  return new (std::nothrow) T();
}

}  // namespace

namespace {

// The background mosaic lies behind every screen but the in-game ones, which
// draw the area or their own panels over the whole virtual screen.
void DrawFrontEndBackground(CKestra& kestra) {
  auto& app = static_cast<CVortanKestra&>(kestra);
  const CVortanEngine* active = app.m_pActiveEngine;
  const CVortanEngine* inGame[] = {app.m_pWorld,     app.m_pMap,      app.m_pJournal,  app.m_pInventory, app.m_pCharacter,
                                   app.m_pPriestSpell, app.m_pWizSpell, app.m_pStore, app.m_pWorldMap};
  for (const CVortanEngine* screen : inGame)
    if (screen != nullptr && screen == active) return;
  app.m_backgroundMosaic.Render(0, 0, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), 0);
}

}  // namespace

void CVortanKestra::ApplicationStartup() {
  vortan::CreateVideoObject(*this);
  LoadFontOptions();
  vortan::SetResourceServices(&g_resourceServices);
  dimmInitialize();
  m_bResourcesStarted = true;
  vortan::InstallCloudEventWatch();

  m_pCursor = Create<CGameCursor>();
  m_pBlankEngine = Create<CBlankEngine>();
  m_pProjector = Create<CVortanProjector>();
  m_pSplash = Create<CScreenSplash>();
  m_pCharacter = Create<CScreenCharacter>();
  m_pCreateChar = Create<CScreenCreateChar>();
  m_pCreateParty = Create<CScreenCreateParty>();
  m_pInventory = Create<CScreenInventory>();
  m_pJournal = Create<CScreenJournal>();
  m_pLoad = Create<CScreenLoad>();
  m_pMap = Create<CScreenMap>();
  m_pOptions = Create<CScreenOptions>();
  m_pPriestSpell = Create<CScreenPriestSpell>();
  m_pSave = Create<CScreenSave>();
  m_pStart = Create<CScreenStart>();
  m_pWizSpell = Create<CScreenWizSpell>();
  m_pWorld = Create<CScreenWorld>();
  // The world screen answers the creatures' messages and every area's pause,
  // interface and weather questions.
  if (m_pWorld != nullptr) m_pWorld->InstallSeams();
  // The pause packets reach the world screen with their sender's player ID.
  if (m_pWorld != nullptr) m_pWorld->InstallPauseReceivers(m_messageHandler);
  m_pStore = Create<CScreenStore>();
  if (m_pWorld != nullptr) m_pWorld->m_pStoreScreen = m_pStore;
  m_pMultiPlayer = Create<CScreenMultiPlayer>();
  m_pConnection = Create<CScreenConnection>();
  m_pWorldMap = Create<CScreenWorldMap>();
  m_pChapter = Create<CScreenChapter>();
  m_pMovies = Create<CScreenMovies>();
  m_pGame = Create<CMerGame>();
  // A save killed while it replaced an older one is put right before any
  // screen lists the saves.
  vortan::RecoverInterruptedSaves(*m_pGame);
  // The world screen's action bar replaces the game object's bare one.
  m_pGame->SetButtonArray(std::make_unique<CMerActionBar>());
  // Clicks on doors, containers and creatures order the game itself.
  vortan::SetAreaObjectOrders(&vortan::GameAreaObjectOrdersInstance());

  vortan::ScreenBaseLinks links;
  links.cursor = m_pCursor;
  links.game = m_pGame;
  links.world = m_pWorld;
  links.map = m_pMap;
  links.journal = m_pJournal;
  links.inventory = m_pInventory;
  // The character exports ask the inventory screen about its slots.
  vortan::SetInventorySlots(m_pInventory);
  links.character = m_pCharacter;
  links.wizSpell = m_pWizSpell;
  links.priestSpell = m_pPriestSpell;
  links.options = m_pOptions;
  links.multiPlayer = m_pMultiPlayer;
  links.start = m_pStart;
  links.projector = m_pProjector;
  links.splash = m_pSplash;
  links.createChar = m_pCreateChar;
  links.createParty = m_pCreateParty;
  links.load = m_pLoad;
  links.save = m_pSave;
  links.connection = m_pConnection;
  links.chapter = m_pChapter;
  links.movies = m_pMovies;
  vortan::SetScreenBaseLinks(links);
  vortan::InstallAppGameServices();
  SetLobbyBackendFactory([]() -> std::unique_ptr<CTransportBackend> { return std::make_unique<CLobbyBackend>(); });

  m_pFirstEngine = m_pBlankEngine;
  RegisterEngine(m_pBlankEngine);
  CVortanEngine* const screens[] = {m_pProjector, m_pSplash,      m_pCharacter,  m_pCreateChar, m_pCreateParty,
                                    m_pInventory, m_pJournal,     m_pLoad,       m_pMap,        m_pOptions,
                                    m_pPriestSpell, m_pSave,      m_pStart,      m_pWizSpell,   m_pWorld,
                                    m_pStore,     m_pMultiPlayer, m_pConnection, m_pWorldMap,   m_pChapter,
                                    m_pMovies};
  for (CVortanEngine* screen : screens) RegisterEngine(screen);

  vortan::OpenTalkTables(m_talkTable);
  vortan::LogCalendarStart();

  lua_State* L = vortan::LuaState();
  if (L != nullptr) {
    // Defined by the interface scripts; without them start-up goes on. It
    // is data's code at start-up, so it runs under the time budget too.
    int top = lua_gettop(L);
    vortan::GetGlobalRaw(L, "buildQuestsTable");
    vortan::CallProtected(L, 0, 0, "buildQuestsTable", true);
    lua_settop(L, top);
  }
  m_backgroundMosaic.SetResRef(CResRef("VNBACK"));
  vortan::SetFrameBackground(DrawFrontEndBackground);
  if (m_pStorePlatform != nullptr) m_pStorePlatform->SetMessageCallback(StartupMessageCallback);
}
