// The world screen's side of a rest: the pause, the busy and wait marks, the store, chapter and movie screens, the pending rest and the host's start of it.
#include <memory>
#include <string>

#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/frontend/movies/Projector.h"

namespace {

// Points the active engine at the world, store or chapter screen while a rest runs, and starts the
// rest itself. StartRest saves the join and pause settings, sets the hard pause, pauses the world
// if it still runs, and then hands over to DoRest. The host's request step calls it once a pending
// rest gets past HostGuard.
constexpr uint32_t kStrRestPaused = 0xF0050E;

CVortanEngine* Active() {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return host != nullptr ? host->ActiveEngine() : nullptr;
}

}  // namespace

bool CScreenWorld::RestScreensSide::IsMovieOrChapterActive() const {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  CVortanEngine* active = Active();
  // With no active engine the answer must be no: a null pointer would otherwise equal a projector
  // or chapter link that is null too.
  return active != nullptr && (active == static_cast<CVortanEngine*>(links.projector) ||
                               active == static_cast<CVortanEngine*>(links.chapter));
}

bool CScreenWorld::RestScreensSide::IsStoreActive() const {
  CVortanEngine* active = Active();
  return active != nullptr && m_world.m_pStoreScreen != nullptr && active == m_world.m_pStoreScreen;
}

void CScreenWorld::RestScreensSide::SwitchTo(Screen screen) {
  IRestScreens::SwitchTo(screen);
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (host == nullptr) return;
  CVortanEngine* target = nullptr;
  if (screen == kWorld) target = &m_world;
  if (screen == kStore) target = m_world.m_pStoreScreen;
  if (screen == kChapter) target = vortan::GetScreenBaseLinks().chapter;
  // An unlisted screen or a missing store or chapter screen leaves the target null, and the active
  // engine stays.
  if (target != nullptr && host->ActiveEngine() != target) host->SelectEngine(target);
}

bool CScreenWorld::RestScreensSide::ShowDream(int32_t dream, bool fromStore) {
  IRestScreens::ShowDream(dream, fromStore);
  CScreenChapter* chapter = vortan::GetScreenBaseLinks().chapter;
  // The dream number goes to the base class alone; the chapter screen gets a null name here, while
  // ShowDreamText passes one.
  return chapter != nullptr && chapter->ShowDream(fromStore, nullptr) != 0;
}

void CScreenWorld::RestScreensSide::ShowDreamText(const std::string& name) {
  IRestScreens::ShowDreamText(name);
  if (CScreenChapter* chapter = vortan::GetScreenBaseLinks().chapter) chapter->ShowDream(false, name.c_str());
}

void CScreenWorld::StartRest(uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Read before the setting is cleared below: the local copy serves the inn branch, the member
  // outlives this call.
  const bool listen = game->m_sessionSettings.GetListenToJoin();
  m_nSavedListenToJoin = listen ? 1 : 0;
  m_bSavedPaused = m_bPaused ? 1 : 0;
  game->m_sessionSettings.SetListenToJoin(false, false);
  // HostGuard tests this flag, so other pending host requests wait until the hold ends.
  m_bHardPaused = 1;
  if (!m_bPaused) {
    if (movie != 0 && s.queue != nullptr)
      s.queue->Add(std::make_unique<CNetMessageDisplayTextRef>(kNone, kStrRestPaused, 0xFF, 0xFF, -1, -1));
    TogglePauseGame(0, 1, vortan::LocalPlayerId(s), 1, 0);
  }
  game->DoRest(255, hours, inn != 0, movie != 0, cost);
  // A rest without its movie has nothing to wait for: the hold ends now;
  // otherwise the text screen's end lets the world go.
  if (inn == 1) {
    m_bHardPaused = 0;
    game->m_sessionSettings.SetListenToJoin(listen, false);
  }
}
