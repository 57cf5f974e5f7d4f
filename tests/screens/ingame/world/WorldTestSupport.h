// A world screen over a game in progress, a session of the test's own, a talk table of the pause texts and recorded menus.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "framework/core/Clock.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "support/PostedMessageQueue.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/LuaScope.h"
#include "support/TempDir.h"
#include "ui/MenuEngine.h"

namespace vortan::testing {

// A session whose players are the slots the test names.
class PlayersSession : public CMultiplayerSession {
 public:
  struct Player {
    int32_t id;
    std::string name;
  };
  std::vector<Player> players;
  int32_t FindPlayerSlot(int32_t id, bool) const override {
    for (size_t i = 0; i < players.size(); ++i)
      if (players[i].id == id) return int32_t(i);
    return -1;
  }
  std::string GetPlayerName(int32_t slot) const override {
    return slot >= 0 && size_t(slot) < players.size() ? players[size_t(slot)].name : std::string();
  }
};

// Menus that keep what was pushed and popped and what is on the stack.
class RecordingMenus : public NullMenuEngine {
 public:
  bool PushMenuByName(const char* name) override {
    calls.push_back(std::string("push ") + name);
    stack.emplace_back(name);
    return true;
  }
  bool PopMenuByName(const char* name) override {
    calls.push_back(std::string("pop ") + (name ? name : ""));
    for (auto it = stack.begin(); it != stack.end(); ++it)
      if (name != nullptr && *it == name) {
        stack.erase(it);
        return true;
      }
    return false;
  }
  bool IsMenuOnStack(const char* name) override {
    for (const std::string& s : stack)
      if (s == name) return true;
    return false;
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;
  std::vector<std::string> stack;
};

// The engine strings the pause and the save show, each its own text.
inline const std::pair<uint32_t, const char*> kPauseTexts[] = {
    {0xF00467, "Not allowed"}, {0xF000E5, "Too soon"}, {0xF001BB, "Paused"},
    {0xF001E3, "Unpaused"},    {0xF0050F, "Saving"},   {0xF0044C, "Day 1"}};

class WorldFixture {
 public:
  WorldFixture() {
    const std::string file = dir / "dialog.tlk";
    std::vector<std::string> args = {"tlk", file, "--entry", "1::"};
    for (const auto& t : kPauseTexts) {
      args.push_back("--entry");
      args.push_back(std::string("1::") + t.second);
    }
    EXPECT_EQ(RunFixtureGen(args), 0);
    EXPECT_TRUE(OpenTalkFile(talk, 0, file.c_str()));
    EXPECT_TRUE(OpenTalkFile(talk, 1, file.c_str()));
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    for (size_t i = 0; i < std::size(kPauseTexts); ++i)
      engine[kPauseTexts[i].first - CTalkTable::kFirstEngineStrref] = uint32_t(i + 1);
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
    SetClock(&clock);
    clock.now = 100000;
    SetMenuEngine(&menus);
    game = std::make_unique<CMerGame>();
    game->m_bGameLoaded = 1;
    game->m_worldTimer.m_active = 1;
    Install();
  }
  ~WorldFixture() {
    SetGameServicesForTest(nullptr);
    game.reset();
    SetMenuEngine(nullptr);
    SetClock(nullptr);
    SetApplicationTalkTable(nullptr);
  }
  // role: 0 single play, 1 host, 2 client. The host is player 1, this
  // client player 2; player 300 plays too.
  void SetRole(int role) {
    session.m_bSessionActive = role != 0;
    session.m_bHosting = role == 1;
    session.m_nHostPlayerId = 1;
    session.m_nLocalPlayerId = role == 2 ? 2 : 1;
    session.players = {{1, "Hostia"}, {2, "Cleo"}, {300, "Zed"}};
  }
  void Install() {
    GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.world = &world;
    s.queue = &queue;
    s.game = game.get();
    SetGameServicesForTest(&s);
  }
  // The text of the last message-box line, or "" without one.
  std::string LastText() const { return world.m_coloredLines.empty() ? "" : world.m_coloredLines.back().text; }

  ScopedLuaState lua;
  TempDir dir;
  CTalkTable talk;
  ManualClock clock;
  RecordingMenus menus;
  PlayersSession session;
  CNetMessageHandler handler;
  CPostedMessageQueue queue;
  CScreenWorld world;
  std::unique_ptr<CMerGame> game;
};

}  // namespace vortan::testing
