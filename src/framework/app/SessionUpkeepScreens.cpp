// The application's side of the session upkeep: which screen is up, the multiplayer and connection screens' calls.
#include "framework/app/SessionUpkeepScreens_local.h"

#include <memory>

#include "audio/SoundMixer.h"
#include "framework/app/ProgressScreen.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "game/SessionDigest.h"
#include "net/SessionUpkeep.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/start/ScreenStart.h"

namespace vortan {
namespace {

class AppUpkeepScreens : public ISessionUpkeepScreens {
 public:
  explicit AppUpkeepScreens(CVortanKestra& app) : m_app(app) {}
  Active ActiveScreen() override {
    const CVortanEngine* active = m_app.m_pActiveEngine;
    if (active == nullptr) return Active::Other;
    if (active == m_app.m_pCreateChar) return Active::CharacterCreation;
    if (active == m_app.m_pLoad) return Active::Load;
    if (active == m_app.m_pMultiPlayer) return Active::MultiPlayer;
    if (active == m_app.m_pConnection) return Active::Connection;
    return Active::Other;
  }
  int32_t MultiPlayerMode() override { return m_app.m_pMultiPlayer != nullptr ? m_app.m_pMultiPlayer->m_nMode : 0; }
  void SetMultiPlayerMode(int32_t mode) override {
    if (m_app.m_pMultiPlayer != nullptr) m_app.m_pMultiPlayer->m_nMode = mode;
  }
  void PostSessionNotices(int32_t kind) override {
    if (m_app.m_pMultiPlayer != nullptr) m_app.m_pMultiPlayer->PostSessionNotices(kind);
  }
  void SwitchToMultiPlayer() override {
    CVortanEngine* active = m_app.m_pActiveEngine;
    if (active != nullptr && m_app.m_pMultiPlayer != nullptr) active->SwitchToEngine(m_app.m_pMultiPlayer);
  }
  void ModifyCharacters() override {
    if (m_app.m_pMultiPlayer != nullptr) m_app.m_pMultiPlayer->ModifyCharacters();
  }
  void LogoutMultiPlayer() override {
    if (m_app.m_pMultiPlayer != nullptr) m_app.m_pMultiPlayer->Logout();
  }
  void ShowConnectionError() override {
    if (m_app.m_pConnection == nullptr) return;
    m_app.SelectEngine(m_app.m_pConnection);
    m_app.m_pConnection->ShowNetworkErrorPopup(1);
  }

 private:
  CVortanKestra& m_app;
};

}  // namespace

void InstallSessionUpkeep(CVortanKestra& app) {
  static std::unique_ptr<AppUpkeepScreens> screens;
  screens = std::make_unique<AppUpkeepScreens>(app);
  app.m_messageQueue.m_pUpkeepScreens = screens.get();
  // The host's request for step '6' shows the end credits.
  app.m_messageHandler.m_requestEndCredits = [&app] {
    if (app.m_pStart == nullptr) return;
    // The start screen shows them at its next tick, so it comes up first.
    app.m_pStart->RequestEndCredits();
    app.SelectEngine(app.m_pStart);
  };
  app.m_messageHandler.m_stateDigest = [] { return ReplicatedStateDigest(); };
  // A wait that holds the main loop keeps the music going and draws the
  // progress screen (with the host's countdown) in place of the frames the
  // loop would draw.
  app.m_messageHandler.m_waitTick = [&app] {
    if (app.m_pGame != nullptr) app.m_pGame->m_bProgressRedrawRequest = 1;
    if (app.m_pSoundMixer != nullptr) app.m_pSoundMixer->UpdateMusic();
    if (DrawProgressScreen(app) && app.m_pGame != nullptr) app.m_pGame->m_bProgressRedrawRequest = 0;
  };
}

}  // namespace vortan
