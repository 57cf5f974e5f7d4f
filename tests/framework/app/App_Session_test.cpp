// Tests of the application's session housekeeping: the chat log, keep-alives, silence time-outs and the player calls, over a scripted session and a manual clock.
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Clock.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

// A session whose players the test names; player id n sits in slot n - 1.
class ScriptedSession : public CMultiplayerSession {
 public:
  int32_t FindPlayerSlot(int32_t player, bool) const override {
    return (player >= 1 && player <= 6) ? player - 1 : -1;
  }
  std::string GetPlayerName(int32_t slot) const override {
    auto it = names.find(slot);
    return it == names.end() ? std::string() : it->second;
  }
  int32_t FindPlayerByName(const std::string& name) const override {
    for (const auto& [slot, held] : names)
      if (held == name) return slot;
    return -1;
  }
  void Leave(bool force) override {
    ++leaves;
    CMultiplayerSession::Leave(force);
  }
  // Every game packet handed over: (flags, kind, subtype, payload size).
  bool SendMessage(const std::string&, uint32_t flags, uint8_t kind, uint8_t subtype, const uint8_t*,
                   uint32_t size) override {
    sent.push_back({flags, kind, subtype, size});
    return true;
  }
  struct Sent {
    uint32_t flags;
    uint8_t kind, subtype;
    uint32_t size;
  };
  std::map<int32_t, std::string> names;
  std::vector<Sent> sent;
  int leaves = 0;
};

class AppSessionTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    SetClock(&clock);
    app = std::make_unique<CVortanKestra>(0, nullptr);
    delete app->m_pSession;
    session = new ScriptedSession();
    app->m_pSession = session;
    app->m_pWorld = new CScreenWorld();
    app->m_pMultiPlayer = new CScreenMultiPlayer();
    app->m_pConnection = new CScreenConnection();
    app->m_pWorldMap = new CScreenWorldMap();
  }
  void TearDown() override {
    app.reset();
    SetClock(nullptr);
    ProcessTest::TearDown();
  }
  void Join(bool hosting) {
    session->m_bSessionActive = 1;
    session->m_bHosting = hosting ? 1 : 0;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& sent : app->m_messageHandler.m_sent) n += sent == line;
    return n;
  }

  ManualClock clock;
  std::unique_ptr<CVortanKestra> app;
  ScriptedSession* session = nullptr;
};

TEST_F(AppSessionTest, ChatLogKeepsThirtyLinesAndColoursEachBySlot) {
  CMultiplayerChatLog log;
  for (int i = 0; i < 35; ++i) log.AddLine(CString("Ann"), CString(std::to_string(i).c_str()));
  ASSERT_EQ(log.m_texts.size(), 30u);
  ASSERT_EQ(log.m_names.size(), 30u);
  EXPECT_STREQ(log.m_texts.front()->GetString(), "5");  // the five oldest went
  EXPECT_EQ(log.m_nAdded, 35u);

  log.Clear();
  EXPECT_TRUE(log.m_texts.empty());
  EXPECT_EQ(log.m_nAdded, 0u);
  EXPECT_EQ(log.m_nShown, 0u);

  session->names = {{0, "Ann"}, {1, "Bo"}, {2, "Cy"}, {3, "Di"}, {4, "Ed"}, {5, "Flo"}};
  for (const char* name : {"Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus"}) log.AddLine(CString(name), CString("hi"));
  log.AddLine(CString(), CString("  server says"));
  CScreenWorld world;
  log.FlushToWorldScreen(*session, world);
  const std::vector<std::string> expected = {
      "^0xFF7a7aFFAnn:^- hi", "^0xFFFFAF7ABo:^- hi", "^0xFF7aFFa3Cy:^- hi",  "^0xFF57F9FFDi:^- hi",
      "^0xFFF2F188Ed:^- hi",  "^0xFFFE97FFFlo:^- hi", "^0xFFFFFFFFGus:^- hi", "server says"};
  EXPECT_EQ(world.m_messages, expected);
  log.FlushToWorldScreen(*session, world);
  EXPECT_EQ(world.m_messages.size(), expected.size());  // nothing twice
}

// More lines than the log keeps arrive between two flushes: the kept ones are
// shown once, and the next flush shows only what is new.
TEST_F(AppSessionTest, ChatLinesLostBeforeAFlushAreNotShownTwice) {
  CMultiplayerChatLog log;
  for (int i = 0; i < 40; ++i) log.AddLine(CString(), CString(std::to_string(i).c_str()));
  CScreenWorld world;
  log.FlushToWorldScreen(*session, world);
  ASSERT_EQ(world.m_messages.size(), 30u);
  EXPECT_EQ(world.m_messages.front(), "10");
  EXPECT_EQ(world.m_messages.back(), "39");
  log.FlushToWorldScreen(*session, world);
  EXPECT_EQ(world.m_messages.size(), 30u);
  log.AddLine(CString(), CString("40"));
  log.FlushToWorldScreen(*session, world);
  ASSERT_EQ(world.m_messages.size(), 31u);
  EXPECT_EQ(world.m_messages.back(), "40");
}

TEST_F(AppSessionTest, TheCommandLinePasswordGoesToTheConnectionScreenOnlyWithoutConnect) {
  app->m_commandLine.password = "pw-1";
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_TRUE(app->m_pConnection->HasCommandLinePassword());
  // With "+connect" the command-line start spends it on its own join.
  CScreenConnection* kept = app->m_pConnection;
  app->m_pConnection = new CScreenConnection();
  delete kept;
  app->m_bCommandLineStartBegun = false;
  app->m_commandLine.connectRequested = true;
  app->m_commandLine.connectAddress = "";
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_FALSE(app->m_pConnection->HasCommandLinePassword());
}

TEST_F(AppSessionTest, StepLogicFlushesTheChatAndPostsAKeepAliveEveryFiveSeconds) {
  // The queue reaches the session through the game's services, which the
  // program installs with its screens.
  GameServices services;
  services.session = session;
  services.queue = &app->m_messageQueue;
  SetGameServicesForTest(&services);
  app->m_chatLog.AddLine(CString("Ann"), CString("away"));
  app->StepLogic(0, 0, 0, 0, 0);  // no session: nothing happens
  EXPECT_TRUE(app->m_pWorld->m_messages.empty());
  EXPECT_EQ(app->m_messageQueue.m_nAdded, 0u);

  Join(true);
  session->names = {{0, "Ann"}};
  clock.now = 5000;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(app->m_pWorld->m_messages, std::vector<std::string>{"^0xFF7a7aFFAnn:^- away"});
  EXPECT_EQ(app->m_messageQueue.m_nAdded, 0u);  // exactly 5000 ms is not more than 5000
  clock.now = 5001;
  app->StepLogic(0, 0, 0, 0, 0);
  // Sent to every player (its 12 bytes) and not run here.
  ASSERT_EQ(session->sent.size(), 1u);
  EXPECT_EQ(session->sent[0].flags, 0x300u);
  EXPECT_EQ(session->sent[0].kind, 'C');
  EXPECT_EQ(session->sent[0].subtype, 0x91);
  EXPECT_EQ(session->sent[0].size, 12u);
  EXPECT_TRUE(app->m_messageQueue.m_queued.empty());
  clock.now = 10001;
  app->StepLogic(0, 0, 0, 0, 0);  // 5000 ms since it
  EXPECT_EQ(session->sent.size(), 1u);
  clock.now = 10002;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(session->sent.size(), 2u);
  EXPECT_EQ(app->m_messageQueue.m_nAdded, 2u);
  SetGameServicesForTest(nullptr);
}

TEST_F(AppSessionTest, HostDropsOnlyPlayersSilentLongerThanFifteenSecondsWhileTheWorldRuns) {
  Join(true);
  session->names = {{0, "Host"}, {2, "Bo"}, {3, "Cy"}};
  CVortanEngine elsewhere;
  struct Case {
    const char* what;
    uint64_t silence;
    bool onWorld;
    bool stopped;
    bool dropped;
  } cases[] = {
      {"15.1 s on the world screen", 15100, true, false, true},
      {"exactly 15 s", 15000, true, false, false},
      {"15.1 s on another screen", 15100, false, false, false},
      {"15.1 s with the game stopped", 15100, true, true, false},
  };
  for (const Case& c : cases) {
    app->m_messageHandler.m_sent.clear();
    clock.now = 100000;
    app->OnPlayerJoined(3, CString("Cy"));  // slot 2 heard now
    app->SelectEngine(c.onWorld ? static_cast<CVortanEngine*>(app->m_pWorld) : &elsewhere);
    app->m_pWorld->m_bGameStopped = c.stopped;
    clock.now += c.silence;
    app->m_messageHandler.m_lastHeard[3] = clock.now - 1;  // Cy keeps talking
    app->StepLogic(0, 0, 0, 0, 0);
    EXPECT_EQ(Count("drop Bo"), c.dropped ? 1 : 0) << c.what;
    EXPECT_EQ(Count("drop Cy"), 0) << c.what;
    int drops = 0;
    for (const std::string& line : app->m_messageHandler.m_sent) drops += line.rfind("drop ", 0) == 0;
    EXPECT_EQ(drops, c.dropped ? 1 : 0) << c.what << ": empty slots stay";
    if (!c.onWorld || c.stopped) {
      // While nobody is expected to speak, the silence starts again.
      EXPECT_EQ(app->m_messageHandler.m_lastHeard[2], clock.now) << c.what;
    }
  }
}

// A last-heard time ahead of the clock (a clock replaced or set back) is no
// silence at all.
TEST_F(AppSessionTest, LastHeardTimesAheadOfTheClockDropNobody) {
  Join(true);
  session->names = {{0, "Host"}, {2, "Bo"}};
  app->SelectEngine(app->m_pWorld);
  clock.now = 1000;
  app->m_messageHandler.m_lastHeard[2] = 90000;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(Count("drop Bo"), 0);
  Join(false);
  app->m_messageHandler.m_lastHeard[0] = 90000;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(session->leaves, 0);
}

TEST_F(AppSessionTest, ClientLeavesWhenTheHostIsSilentTooLong) {
  Join(false);
  session->names = {{0, "Host"}};
  app->SelectEngine(app->m_pWorld);
  app->m_messageHandler.m_bSessionClosed = 1;
  clock.now = 15000;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(session->leaves, 0);
  clock.now = 15001;
  LogCapture log;
  app->StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(session->leaves, 1);
  EXPECT_EQ(app->m_messageHandler.m_bLeaveRequested, 1);  // left without force: the framework was told
  EXPECT_EQ(app->m_pActiveEngine, app->m_pConnection);
  EXPECT_EQ(app->m_pConnection->m_nShownNetworkText, CScreenConnection::kGenericNetworkText);
  EXPECT_EQ(app->m_pMultiPlayer->m_nLastNoticeKind, 0);
  EXPECT_EQ(app->m_messageHandler.m_bSessionClosed, 0);
  EXPECT_TRUE(log.Has("multiplayer lobby: logout"));
  EXPECT_FALSE(app->IsMultiplayer());
}

// The lobby on a client times out as the world does: after 15 s without
// a word from the host it logs out (mode 0) and the connection screen
// shows the generic message. A host's lobby and a client on another
// screen of the front end count nothing.
TEST_F(AppSessionTest, AClientsLobbyLeavesWhenTheHostIsSilentTooLong) {
  const struct {
    const char* what;
    bool hosting;
    bool inLobby;
    int leaves;
  } cases[] = {{"client in the lobby", false, true, 1}, {"host in the lobby", true, true, 0},
               {"client on the connection screen", false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();  // a fresh application for each case
    SetUp();
    Join(c.hosting);
    session->names = {{0, "Host"}, {1, "Ann"}};
    app->m_pMultiPlayer->m_nMode = 1;
    app->SelectEngine(c.inLobby ? static_cast<CVortanEngine*>(app->m_pMultiPlayer) : app->m_pConnection);
    clock.now = 15000;
    app->StepLogic(0, 0, 0, 0, 0);
    EXPECT_EQ(session->leaves, 0);
    clock.now = 15001;
    app->StepLogic(0, 0, 0, 0, 0);
    EXPECT_EQ(session->leaves, c.leaves);
    EXPECT_EQ(Count("drop Ann"), 0);
    if (c.leaves == 1) {
      EXPECT_EQ(app->m_pActiveEngine, app->m_pConnection);
      EXPECT_EQ(app->m_pConnection->m_nShownNetworkText, CScreenConnection::kGenericNetworkText);
      EXPECT_EQ(app->m_pMultiPlayer->m_nMode, 0);
    } else {
      EXPECT_EQ(app->m_pMultiPlayer->m_nMode, 1);
    }
  }
}

TEST_F(AppSessionTest, PlayerCallsReachTheHandlerAndSettingsOnlyWhereTheyBelong) {
  CMerGame* game = new CMerGame();
  app->m_pGame = game;
  // Outside a session and on a client, a join changes nothing.
  app->OnPlayerJoined(2, CString("two"));
  Join(false);
  app->OnPlayerJoined(2, CString("two"));
  app->OnPlayerConnected(2);
  EXPECT_TRUE(app->m_messageHandler.m_sent.empty());
  EXPECT_EQ(game->m_bPlayerJoined, 0);
  CSessionSettings& settings = game->m_sessionSettings;
  // A client forgets the leaver's loaded entry and character slots.
  settings.m_loadedPlayers[3] = 2;
  settings.m_characterSlotOwner[4] = 2;
  app->OnPlayerLeft(2, CString("two"));
  EXPECT_EQ(settings.m_loadedPlayers[3], 0);
  EXPECT_EQ(settings.m_characterSlotOwner[4], 0);
  EXPECT_TRUE(app->m_messageHandler.m_sent.empty());

  Join(true);
  // The settings reach the session and the game through the services.
  GameServices services;
  services.session = session;
  services.handler = &app->m_messageHandler;
  services.game = game;
  SetGameServicesForTest(&services);
  session->m_nLocalPlayerId = 1;
  session->names[1] = "two";
  game->m_bExpansion = 1;
  g_nMaxFrameRate = 30;
  clock.now = 777;
  app->OnPlayerJoined(2, CString("two"));
  EXPECT_EQ(game->m_bPlayerJoined, 1);
  EXPECT_EQ(app->m_messageHandler.m_lastHeard[1], 777u);
  // Activation copies the default set into the slot; leaving does it again.
  settings.m_slotPermissions[1].Set(3, true);
  app->OnPlayerConnected(2);
  EXPECT_FALSE(settings.m_slotPermissions[1].m_granted[3]);
  settings.m_slotPermissions[1].Set(3, true);
  settings.m_characterSlotOwner[2] = 2;
  app->OnPlayerLeft(2, CString("two"));
  EXPECT_FALSE(settings.m_slotPermissions[1].m_granted[3]);
  EXPECT_NE(settings.m_characterSlotOwner[2], 2);
  const std::vector<std::string> sent = {"version two", "difficulty two", "settings", "forget 2", "remove 2"};
  EXPECT_EQ(app->m_messageHandler.m_sent, sent);
  SetGameServicesForTest(nullptr);
}

TEST_F(AppSessionTest, SessionNoticeClearsEveryChatAndTheClosedOverlayIsRecorded) {
  app->m_chatLog.AddLine(CString("Ann"), CString("hi"));
  app->m_pWorld->m_chat.push_back("old");
  CString a("x"), b("y"), c("z");
  app->OnSessionNotice(a, b, c);
  EXPECT_TRUE(a.IsEmpty() && b.IsEmpty() && c.IsEmpty());  // no talk table opened
  EXPECT_EQ(app->m_chatLog.m_nAdded, 0u);
  EXPECT_TRUE(app->m_pWorld->m_chat.empty());
  EXPECT_EQ(app->m_pWorldMap->m_nSessionClears, 1u);

  Run("function Meridian_SetOverlay(name) overlaySet = tostring(name) end");
  session->m_bSessionActive = 1;
  session->Close();
  EXPECT_EQ(Eval("overlaySet"), "nil");
  EXPECT_EQ(app->m_messageHandler.m_bSessionClosed, 1);
}

}  // namespace
}  // namespace vortan::testing
