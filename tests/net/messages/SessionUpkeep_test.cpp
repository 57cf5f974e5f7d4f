// The per-step session upkeep: the host's answer to a join or the from-in-game flag, the leave request and the closed session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionPlayers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionUpkeep.h"
#include "net/messages/NetMessageQueue.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// Drives CNetMessageQueue::UpdateSessionState one step at a time and compares the calls it makes,
// in order, with an expected string. The session, handler and screens are doubles that append a
// line to one shared Calls log, and UpkeepWorld wires them to a real queue and game through the
// global services. A test sets flags on the game, settings or handler, calls Step, then checks the
// returned string and the flags left behind.
struct Calls {
  std::vector<std::string> lines;
  // Ends each entry with a semicolon, so "mode 1" and "switch" give "mode 1;switch;" and a step
  // without calls gives an empty string. Comparing the whole string also catches extra, repeated
  // or reordered calls.
  std::string Joined() const {
    std::string s;
    for (const auto& l : lines) s += l + ";";
    return s;
  }
};

class UpkeepSession : public CMultiplayerSession {
 public:
  explicit UpkeepSession(Calls& calls) : m_calls(calls) {}
  // Replaces the base class's leave, so the session must be marked inactive here for later steps
  // to find it ended.
  void Leave(bool force) override {
    m_calls.lines.push_back(force ? "leave 1" : "leave 0");
    m_bSessionActive = 0;
  }
  Calls& m_calls;
};

class UpkeepHandler : public CNetMessageHandler {
 public:
  explicit UpkeepHandler(Calls& calls) : m_calls(calls) {}
  bool SendSessionSettings(const std::string& player) override {
    m_calls.lines.push_back("settings[" + player + "]");
    return true;
  }
  bool FetchCharacters(bool all, int32_t slot, bool progress, bool switchScreen) override {
    // The four arguments are written as digits without separators: "fetch 1001" means all 1, slot
    // 0, progress 0 and switchScreen 1.
    m_calls.lines.push_back("fetch " + std::to_string(all) + std::to_string(slot) + std::to_string(progress) +
                            std::to_string(switchScreen));
    return true;
  }
  Calls& m_calls;
};

class UpkeepScreens : public ISessionUpkeepScreens {
 public:
  explicit UpkeepScreens(Calls& calls) : m_calls(calls) {}
  Active ActiveScreen() override { return active; }
  int32_t MultiPlayerMode() override { return mode; }
  // Stores the mode as well as logging it, so a later MultiPlayerMode call in the same step reads
  // the new value.
  void SetMultiPlayerMode(int32_t m) override {
    mode = m;
    m_calls.lines.push_back("mode " + std::to_string(m));
  }
  void PostSessionNotices(int32_t kind) override { m_calls.lines.push_back("notices " + std::to_string(kind)); }
  void SwitchToMultiPlayer() override { m_calls.lines.push_back("switch"); }
  void ModifyCharacters() override { m_calls.lines.push_back("modify"); }
  void LogoutMultiPlayer() override { m_calls.lines.push_back("logout"); }
  void ShowConnectionError() override { m_calls.lines.push_back("popup"); }
  Active active = Active::Other;
  int32_t mode = 0;
  Calls& m_calls;
};

struct UpkeepWorld {
  // Declared before the three doubles because they keep references to it; members are built in
  // this order and destroyed in reverse.
  Calls calls;
  UpkeepSession session{calls};
  UpkeepHandler handler{calls};
  UpkeepScreens screens{calls};
  CNetMessageQueue queue;
  CMerGame game;
  GameServices services;
  explicit UpkeepWorld(bool host = true) {
    JoinTestPlayers(session, host, 2);
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = &game;
    SetGameServicesForTest(&services);
    game.m_sessionSettings.Reset();
    queue.m_pUpkeepScreens = &screens;
  }
  ~UpkeepWorld() { SetGameServicesForTest(nullptr); }
  // A copy would hold service pointers into the original world, and its destructor would clear the
  // global services while the original still needs them.
  UpkeepWorld(const UpkeepWorld&) = delete;
  UpkeepWorld& operator=(const UpkeepWorld&) = delete;
  std::string Step() {
    // Drops the calls of earlier steps, so the result describes this step alone.
    calls.lines.clear();
    queue.UpdateSessionState();
    return calls.Joined();
  }
};

using Active = ISessionUpkeepScreens::Active;

// Where the host stands decides whether it is brought to the multiplayer
// screen; the settings and the fetch go out in every case.
TEST(SessionUpkeep, AJoinBringsTheHostToTheMultiplayerScreenUnlessItMustStay) {
  const struct {
    Active active;
    int32_t mode;
    const char* calls;
  } cases[] = {
      {Active::Other, 0, "mode 1;notices 1;switch;settings[];fetch 1001;"},
      {Active::MultiPlayer, 0, "mode 1;notices 1;modify;settings[];fetch 1001;"},
      {Active::MultiPlayer, 1, "settings[];fetch 1001;"},
      {Active::Load, 0, "settings[];fetch 1001;"},
      {Active::CharacterCreation, 0, "settings[];fetch 1001;"},
      {Active::Connection, 0, "settings[];fetch 1001;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls);
    UpkeepWorld w;
    w.screens.active = c.active;
    w.screens.mode = c.mode;
    w.game.m_bPlayerJoined = 1;
    EXPECT_EQ(w.Step(), c.calls);
    EXPECT_EQ(w.game.m_bPlayerJoined, 0);
    // Derives the expected move from the call string: the first two rows contain "notices" and
    // expect screen 4 and the from-in-game flag set, while the other four expect 0 for both.
    const bool moved = std::string(c.calls).find("notices") != std::string::npos;
    EXPECT_EQ(w.game.m_nMultiPlayerScreen, moved ? 4 : 0);
    EXPECT_EQ(w.game.m_sessionSettings.m_bFromInGame, moved ? 1 : 0);
  }
}

// A join while saving is not allowed waits (the flag stays) for a step at
// which it is.
TEST(SessionUpkeep, AJoinDuringADialogWaitsUntilSavingIsAllowed) {
  UpkeepWorld w;
  // The load screen keeps the host where it is, so the released join shows just the settings and
  // the fetch.
  w.screens.active = Active::Load;
  w.game.m_bPlayerJoined = 1;
  w.game.m_nInteractionMode = CMerGame::kModeDialog;
  EXPECT_EQ(w.Step(), "");
  EXPECT_EQ(w.game.m_bPlayerJoined, 1);
  w.game.m_nInteractionMode = CMerGame::kModeNormal;
  EXPECT_EQ(w.Step(), "settings[];fetch 1001;");
}

TEST(SessionUpkeep, TheCharactersAreFetchedOncePerRisingEdgeOfFromInGame) {
  UpkeepWorld w;
  w.screens.active = Active::MultiPlayer;
  w.screens.mode = 1;
  w.game.m_sessionSettings.m_bFromInGame = 1;
  EXPECT_EQ(w.Step(), "fetch 1001;");
  EXPECT_EQ(w.Step(), "");
  EXPECT_EQ(w.Step(), "");
  // The falling edge makes no call but must still update the queue's copy, or the next rise would
  // look like no change.
  w.game.m_sessionSettings.m_bFromInGame = 0;
  EXPECT_EQ(w.Step(), "");
  EXPECT_EQ(w.queue.m_bLastFromInGame, 0);
  w.game.m_sessionSettings.m_bFromInGame = 1;
  EXPECT_EQ(w.Step(), "fetch 1001;");
  EXPECT_EQ(w.queue.m_bLastFromInGame, 1);
  // A client keeps the copy but never acts.
  UpkeepWorld client(false);
  // Building this second world has pointed the global services at it, so the first world must not
  // be stepped from here on.
  client.game.m_sessionSettings.m_bFromInGame = 1;
  client.game.m_bPlayerJoined = 1;
  EXPECT_EQ(client.Step(), "");
  EXPECT_EQ(client.queue.m_bLastFromInGame, 1);
}

TEST(SessionUpkeep, ALeaveRequestLeavesAtTheNextStep) {
  UpkeepWorld w(false);
  // Raised on a client's world; the leave is forced, and the flag is consumed so that the second
  // step does not leave again.
  w.handler.m_bLeaveRequested = 1;
  EXPECT_EQ(w.Step(), "leave 1;");
  EXPECT_EQ(w.handler.m_bLeaveRequested, 0);
  EXPECT_EQ(w.Step(), "");
}

// A session closed under a running game takes every machine to the
// connection screen and tears the world down; only the host saves first.
// Without a world only the session is left.
TEST(SessionUpkeep, AClosedSessionEndsTheGameAndOnlyTheHostSaves) {
  const struct {
    bool host, world;
    const char* calls;
  } cases[] = {
      {true, true, "logout;mode 0;notices 0;popup;leave 1;"},
      {false, true, "logout;mode 0;notices 0;popup;leave 1;"},
      {true, false, "leave 1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls);
    UpkeepWorld w(c.host);
    w.game.m_bGameLoaded = c.world ? 1 : 0;
    // A name the save refuses shows whether a save was tried, writing
    // nothing.
    w.game.m_saveName = "no/name";
    w.handler.m_bSessionClosed = 1;
    LogCapture log;
    EXPECT_EQ(w.Step(), c.calls);
    // True for the first row alone, which is what tells the host's row from the client's, as both
    // expect the same calls.
    EXPECT_EQ(log.Has("is no save name"), c.host && c.world);
    EXPECT_EQ(w.handler.m_bSessionClosed, 0);
    EXPECT_EQ(w.game.m_bGameLoaded, 0u);
  }
}

}  // namespace
}  // namespace vortan::testing
