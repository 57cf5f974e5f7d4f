// The start screen's first tick, its campaign choices and the start menu's buttons.
#include "screens/frontend/start/ScreenStart.h"

#include <cstdio>
#include <ctime>

#include <lua.hpp>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/session/ApplicationId.h"
#include "net/session/MultiplayerSession.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenStandIns.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Runs the front end's entry: a first tick that plays the logo and restores the remembered
// campaign, a second that opens the menu, and button handlers that set up the game and hand over
// to another screen. Handlers and ticks meet in flags: a request is set in one place and consumed
// in a later UpdateLogic or Draw. The campaign choice lives in the game's flags, which the new
// game path and GetCampaign read later, so a choice has to come before the start of a game. Linked
// screens, the game and the cursor are tested for null before use.
constexpr uint32_t kStrOneTimePopup = 0xF002DC;
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr const char* kProgram = "Program Options";
constexpr const char* kGameOptions = "Game Options";

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }
// Null when no game is linked, so callers test the result before using it.
CMerGame* Game() { return Links().game; }

void PlayMovie(const char* name) {
  if (CVortanProjector* projector = Links().projector) projector->PlayMovie(name);
}
void QueueMovie(const char* name) {
  if (CVortanProjector* projector = Links().projector) projector->QueueMovie(name);
}

// The "INTRO_MOVIE" cell of a campaign's row; empty for the table's default.
CString CampaignIntroMovie(const CString& campaign) {
  // Without a game the result is empty as well, so callers need one IsEmpty test to decide whether
  // there is a movie to play.
  CMerGame* game = Game();
  if (game == nullptr) return CString();
  const C2DATable& table = game->m_rules.Table(RuleTable::CAMPAIGN);
  const CString& cell = table.GetAt(CString("INTRO_MOVIE"), campaign);
  return cell == table.m_default ? CString() : cell;
}

bool LuaGlobalSet(const char* name) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  lua_getglobal(L, name);
  // Anything but nil counts as set, even a global holding false. The pop takes the value off
  // again, so the Lua stack is left as it was found.
  const bool set = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return set;
}

}  // namespace

CScreenStart::CScreenStart() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

void CScreenStart::OnActivate() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(false);
  // The interface song of the front end starts with its first screen.
  vortan::GetAppHost().CheckInterfaceSong();
  // Any session started from here joins or hosts as this program.
  if (CMultiplayerSession* session = vortan::CurrentGameServices().session)
    session->SetApplicationId(vortan::kApplicationId.data());
  // A command-line session start (hosting or joining) goes to the
  // connection screen in the next logic step, without the logo or a menu;
  // any other command line is forgotten here.
  if (vortan::CommandLineSessionStart* start = vortan::GetAppHost().CommandLineStart();
      start != nullptr && start->pending) {
    // Clearing both startup flags keeps UpdateLogic out of the logo and menu branches; the
    // handover flag makes its next call switch to the connection screen. Without a connection
    // screen the request is dropped below and the normal start follows.
    if ((start->host || start->connect) && Links().connection != nullptr) {
      m_bFirstTick = 0;
      m_bMenusPending = 0;
      m_bConnectionHandover = 1;
      if (CGameCursor* cursor = Links().cursor) cursor->SetVisible(false);
      if (CMerGame* game = Game()) game->ReadOptions();
      return;
    }
    start->pending = false;
  }
  // On the first activation the menu stays closed and the cursor hidden, because UpdateLogic still
  // has the logo to play. Later activations, such as a return from another screen, open the menu
  // right here.
  if (m_bFirstTick == 0) {
    ShowArrowCursor();
    PushMenuByName("START");
  } else if (CGameCursor* cursor = Links().cursor) {
    cursor->SetVisible(false);
  }
  if (CMerGame* game = Game()) game->ReadOptions();
}

void CScreenStart::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("START");
}

void CScreenStart::ShowArrowCursor() {
  if (CGameCursor* cursor = Links().cursor) {
    cursor->SetCursor(0, false, -1);
    cursor->SetVisible(true);
  }
}

void CScreenStart::StopMusicForMovie() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->StartSong(-1, 5, 0);
}

// Keeps the stored setting and the game's loaded copy in step. The values are those the first tick
// switches on: 0 for the MRV choice, 1 for TPX and 2 for a named campaign.
void CScreenStart::SetActiveCampaign(int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetOptionString(kProgram, "Active Campaign", text);
  if (CMerGame* game = Game()) game->m_options.m_nActiveCampaign = value;
}

void CScreenStart::UpdateLogic() {
  // The flag is cleared first, so the handover is tried once. The seeding is repeated here because
  // this path skips the first tick, which otherwise does it. If the connection screen is gone by
  // now, the tick carries on below.
  if (m_bConnectionHandover != 0) {
    m_bConnectionHandover = 0;
    vortan::SeedRand15(m_bFixedSeed ? m_nFixedSeed : uint32_t(std::time(nullptr)));
    if (CScreenConnection* connection = Links().connection) {
      connection->ResetForEntry();
      SwitchToEngine(connection);
      return;
    }
  }
  if (m_bEndCreditsRequest != 0) {
    if (CScreenChapter* chapter = Links().chapter) {
      // The text is chosen before the switch, so the chapter screen already has it when it takes
      // over. The request is cleared even when there is no chapter screen, and so is not retried.
      chapter->StartTextScreen("25ecred");
      SwitchToEngine(chapter);
    }
    m_bEndCreditsRequest = 0;
  }
  if (m_bSplashRequest != 0) {
    m_bSplashRequest = 0;
    if (CVortanEngine* splash = Links().splash) SwitchToEngine(splash);
  }
  const bool trnStartMenu = LuaGlobalSet("usingTRNStartMenu");
  if (m_bFirstTick != 0) {
    // The 15-bit generator starts from the time of day, or from the seed
    // an automation run gave.
    vortan::SeedRand15(m_bFixedSeed ? m_nFixedSeed : uint32_t(std::time(nullptr)));
    // Startup is spread over two ticks: this one plays the movies and leaves m_bMenusPending for
    // the next, which shows the cursor and the menu.
    m_bFirstTick = 0;
    m_bMenusPending = 1;
    if (CGameCursor* cursor = Links().cursor) {
      cursor->SetCursor(0, false, -1);
      cursor->SetVisible(false);
    }
    PlayMovie("LOGO");
    if (trnStartMenu) {
      // With a game its loaded option decides; without one the stored setting is read, and a
      // missing setting counts as 0.
      const int32_t campaign = Game() != nullptr ? Game()->m_options.m_nActiveCampaign
                                                 : GetOptionInt(kProgram, "Active Campaign", 0);
      switch (campaign) {
        case 0:
          QueueMovie("INTRO");
          // The handlers are called with false because the intro is already queued behind the
          // logo; true would play it a second time. They still set the campaign flags and tables
          // as a click would.
          OnMRVButtonClick(false);
          break;
        case 1:
          StopMusicForMovie();
          QueueMovie("ashvault");
          OnTPXButtonClick(false);
          break;
        case 2: {
          StopMusicForMovie();
          // The stored value 2 does not carry a campaign name, so the restart takes it as "TRN".
          const CString movie = CampaignIntroMovie(CString("TRN"));
          if (!movie.IsEmpty()) QueueMovie(movie.GetString());
          OnCampaignButtonClick("TRN", false);
          break;
        }
        default:
          break;
      }
    }
    // A missing setting reads as 1, so the popup appears when the setting is explicitly 0. Writing
    // 1 before it opens keeps it from coming back on the next start.
    if (GetOptionInt(kGameOptions, "One Time Popup", 1) == 0) {
      SetOptionString(kGameOptions, "One Time Popup", "1");
      vortan::world::SetGlobalString("TEXT_popup_info", GetStrrefText(kStrOneTimePopup).GetString());
      PushMenuByName("POPUP_INFO");
    }
  } else if (m_bMenusPending != 0) {
    m_bMenusPending = 0;
    ShowArrowCursor();
    PushMenuByName("START");
    // The campaign chooser goes on top of the start menu until DismissChooseCampaignPopup stores 1
    // under this same setting.
    if (trnStartMenu && GetOptionInt(kProgram, "Never Show Nuisance TRN", 0) == 0)
      PushMenuByName("START_CAMPAIGN_SELECT");
  }
  SetCursorKind(0);
}

void CScreenStart::Draw() {
  // The quit button only asks; the program ends here, between frames.
  if (m_bQuitRequest != 0) vortan::GetAppHost().ExitProgram();
}

void CScreenStart::OnKeyDown(int32_t count) {
  // The second bound keeps the index inside m_pressedKeys, whatever count is passed.
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i)
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
}

// ---- campaign choice ----

void CScreenStart::OnMRVButtonClick(bool playMovie) {
  Record("OnMRVButtonClick", playMovie);
  if (playMovie) {
    StopMusicForMovie();
    PlayMovie(vortan::EngineMode() == 1 ? "INTRO15F" : "INTRO");
  }
  // All three flags are reset, since an earlier choice may have set any of them and they outlive
  // the click.
  if (CMerGame* game = Game()) {
    game->SetCampaign(CString());
    game->m_bTutorial = 0;
    game->m_bExpansion = 0;
    game->m_bArenaCampaign = 0;
    game->LoadStartAreaTable(CString("STARTARE"));
    if (vortan::EngineMode() == 2) game->LoadCampaignPartyTable(CString("KMRPARTY"));
  }
  SetActiveCampaign(0);
  m_nEngineState = 0;
  ShowArrowCursor();
}

// Marks the expansion with m_bExpansion. Unlike the other campaign choices it does not call
// SetActiveCampaign, so the remembered value stays as it was.
void CScreenStart::OnCRXButtonClick(bool playMovie) {
  Record("OnCRXButtonClick", playMovie);
  CMerGame* game = Game();
  if (playMovie) {
    if (game != nullptr) game->m_bArenaCampaign = 0;
    StopMusicForMovie();
    PlayMovie(vortan::EngineMode() == 2 ? "FENSEER" : "INTRO");
  }
  if (game != nullptr) {
    game->SetCampaign(CString());
    game->m_bTutorial = 0;
    game->m_bExpansion = 1;
    game->LoadStartAreaTable(CString("STARTARE"));
    if (vortan::EngineMode() == 2) game->LoadCampaignPartyTable(CString("FENPARTY"));
  }
  m_nEngineState = 0;
}

void CScreenStart::OnTPXButtonClick(bool playMovie) {
  Record("OnTPXButtonClick", playMovie);
  if (playMovie) {
    StopMusicForMovie();
    PlayMovie("ashvault");
  }
  if (CMerGame* game = Game()) {
    game->SetCampaign(CString());
    game->m_bTutorial = 0;
    game->m_bExpansion = 0;
    // This flag makes OnNewGameButtonClick go to party creation instead of a single character, and
    // makes GetCampaign answer 2.
    game->m_bArenaCampaign = 1;
    game->LoadStartAreaTable(CString("STARTPX"));
    if (vortan::EngineMode() == 2) game->LoadCampaignPartyTable(CString("TPXPARTY"));
  }
  SetActiveCampaign(1);
  m_nEngineState = 0;
}

void CScreenStart::OnCampaignButtonClick(const char* campaign, bool playMovie) {
  // A null name becomes an empty one, so the calls below get a valid string.
  const CString name(campaign != nullptr ? campaign : "");
  Record("OnCampaignButtonClick", name.GetString(), playMovie);
  if (playMovie) {
    StopMusicForMovie();
    const CString movie = CampaignIntroMovie(name);
    if (!movie.IsEmpty()) PlayMovie(movie.GetString());
  }
  if (CMerGame* game = Game()) {
    // An unknown name brings the default tables back; the choice goes on.
    game->SetCampaign(name);
    game->m_bTutorial = 0;
    game->m_bExpansion = 0;
    game->m_bArenaCampaign = 0;
  }
  SetActiveCampaign(2);
  m_nEngineState = 0;
  ShowArrowCursor();
}

void CScreenStart::DismissChooseCampaignPopup() {
  Record("DismissChooseCampaignPopup");
  PopMenuByName("START_CAMPAIGN_SELECT");
  // The setting is what UpdateLogic checks at the next start; the game's copy is updated beside it
  // so that both agree in this run.
  SetOptionString(kProgram, "Never Show Nuisance TRN", "1");
  if (CMerGame* game = Game()) game->m_options.m_bNeverShowNuisance = 1;
}

int32_t CScreenStart::GetCampaign() {
  Record("GetCampaign");
  const CMerGame* game = Game();
  if (game == nullptr) return 1;
  // A set campaign wins over the arena flag: with both on the answer is 3, not 2. Without a game
  // the answer is 1, the same as for a game with neither.
  if (game->m_bCampaignSet != 0) return 3;
  return game->m_bArenaCampaign != 0 ? 2 : 1;
}

// ---- the last save ----

CString CScreenStart::GetLastSaveName() const {
  const CMerGame* game = Game();
  if (game == nullptr) return CString();
  char name[256];
  // The key comes from the game, and ClearLastSave must use the same one, or the entry it clears
  // would not be the one read here.
  GetOptionString(kGameOptions, game->GetLastSaveKey().GetString(), "", name, sizeof name);
  return CString(name);
}

void CScreenStart::ClearLastSave() {
  if (const CMerGame* game = Game()) SetOptionString(kGameOptions, game->GetLastSaveKey().GetString(), "");
}

bool CScreenStart::HasGameToContinue() {
  Record("HasGameToContinue");
  const CString name = GetLastSaveName();
  const CMerGame* game = Game();
  // A remembered name is not enough, as the folder may have been removed since; it must still hold
  // a game.
  return !name.IsEmpty() && game != nullptr && game->SaveFolderHasGame(name, 0);
}

bool CScreenStart::OnContinueGame() {
  Record("OnContinueGame");
  const CString name = GetLastSaveName();
  CMerGame* game = Game();
  CScreenLoad* load = Links().load;
  if (name.IsEmpty() || game == nullptr || load == nullptr) return false;
  // StartLoad prepares the load screen before the name is handed to it. True means that the load
  // was requested, not that it succeeded.
  load->StartLoad(0);
  // The load itself checks the name and the folder's game file.
  load->LoadSelectedGame(name);
  return true;
}

// ---- starting a game ----

void CScreenStart::ClaimSlotZeroAndCreate(int32_t mode) {
  CMerGame* game = Game();
  if (game == nullptr) return;
  game->NewGame(1, 0);
  game->m_sessionSettings.ChangeCharacterSlot(0, 8, true, true);
  if (CScreenCreateChar* create = Links().createChar) {
    // Without the base creature there is nothing to generate: the start
    // screen stays.
    if (create->ResetToCharBase(0, mode)) SwitchToEngine(create);
  }
}

void CScreenStart::OnNewGameButtonClick() {
  Record("OnNewGameButtonClick");
  vortan::ui::ClearMenuFocus();
  // The arena campaign starts with a whole party, so it leaves before slot 0 is claimed.
  if (Game() != nullptr && Game()->m_bArenaCampaign != 0) {
    OnCreatePartyButtonClick();
    return;
  }
  ClaimSlotZeroAndCreate(1);
}

void CScreenStart::OnTutorialButtonClick() {
  Record("OnTutorialButtonClick");
  if (CMerGame* game = Game()) {
    game->SetCampaign(CString());
    game->m_bTutorial = 1;
    game->LoadStartAreaTable(CString("STARTARE"));
    // Must be cleared before the call below, which would otherwise branch to party creation.
    game->m_bArenaCampaign = 0;
  }
  OnNewGameButtonClick();
}

void CScreenStart::OnCreatePartyButtonClick() {
  Record("OnCreatePartyButtonClick");
  if (CMerGame* game = Game()) {
    game->m_bArenaGame = 0;
    game->NewGame(1, 0);
  }
  if (CScreenCreateParty* party = Links().createParty) {
    // The switch comes before the fill, the reverse of the other handlers, which prepare a screen
    // and then switch to it.
    SwitchToEngine(party);
    party->FillArenaParty(0);
  }
  m_nEngineState = 0;
}

void CScreenStart::OnPreGenerateButtonClick() {
  Record("OnPreGenerateButtonClick");
  vortan::ui::ClearMenuFocus();
  if (CMerGame* game = Game()) game->NewGame(1, 0);
  if (CScreenCreateChar* create = Links().createChar) {
    // Slot -1 instead of 0: this path generates a character without claiming a party slot. A
    // failed reset leaves the start screen up.
    if (create->ResetToCharBase(-1, 4)) SwitchToEngine(create);
  }
}

void CScreenStart::OnPregenSelectButtonClick() {
  Record("OnPregenSelectButtonClick");
  vortan::ui::ClearMenuFocus();
  if (CMerGame* game = Game()) game->m_bArenaGame = 0;
  ClaimSlotZeroAndCreate(1);
  m_nEngineState = 0;
}

void CScreenStart::OnImportCharacterButtonClick() {
  Record("OnImportCharacterButtonClick");
  ClaimSlotZeroAndCreate(7);
  // Follows the reset in ClaimSlotZeroAndCreate, so the import begins from a freshly reset
  // creation screen.
  if (CScreenCreateChar* create = Links().createChar) create->OnImportSaveButtonClick();
}

void CScreenStart::OnLoadGameButtonClick() {
  Record("OnLoadGameButtonClick");
  if (CMerGame* game = Game()) game->m_bArenaGame = 0;
  vortan::ui::ClearMenuFocus();
  if (CScreenLoad* load = Links().load) {
    load->StartLoad(0);
    SwitchToEngine(load);
  }
  m_nEngineState = 0;
}

void CScreenStart::OnMultiPlayerButtonClick() {
  Record("OnMultiPlayerButtonClick");
  vortan::ui::ClearMenuFocus();
  if (CScreenConnection* connection = Links().connection) {
    // The same two steps as the command line handover in UpdateLogic: reset first, then switch.
    connection->ResetForEntry();
    SwitchToEngine(connection);
  }
}

void CScreenStart::OnOptionsButtonClick() {
  Record("OnOptionsButtonClick");
  vortan::ui::ClearMenuFocus();
  CScreenOptions* options = Links().options;
  if (options == nullptr) return;
  // Set before the switch, so the options screen can tell on entry that it was opened from here.
  options->m_bFromStartScreen = 1;
  if (CMerGame* game = Game()) game->ReadOptions();
  SwitchToEngine(options);
}

void CScreenStart::OnQuitButtonClick() {
  Record("OnQuitButtonClick");
  // With confirmation on, the request flag stays unset and the quit menu takes over. Otherwise the
  // flag is raised and the next Draw ends the program.
  if (GetOptionInt(kGameOptions, "Over Confirm Everything", 0) != 0) {
    PushMenuByName("QuitMenu");
    return;
  }
  vortan::ui::ClearMenuFocus();
  m_bQuitRequest = 1;
}
