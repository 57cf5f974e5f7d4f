// The world screen's key table and the world update's smaller steps: the view centre, the screen fade, the automated performance switches, area remarks, voice lines and the host's idle-area release.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <memory>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/GameOptions.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "render/draw/Video.h"
#include "support/ProcessSources.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

TEST(WorldKeys, TheArrowKeysSwitchBetweenTheDefaultPaceAndEveryEvent) {
  WorldFixture f;
  CWarp& screen = f.world;
  ASSERT_EQ(screen.GetKeyCount(), 98);
  CKeyBinding* table = screen.GetKeyTable();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(screen.GetPressedKeyBuffer(), nullptr);
  const CKeyBinding before40 = table[40], before45 = table[45];
  screen.Hook50();
  for (int i = 41; i <= 44; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].m_nDelay, 1);
    EXPECT_EQ(table[i].m_nInterval, 1);
  }
  // Only the four arrow keys change.
  EXPECT_EQ(table[40].m_nDelay, before40.m_nDelay);
  EXPECT_EQ(table[45].m_nDelay, before45.m_nDelay);
  screen.Hook49(0);
  for (int i = 41; i <= 44; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].m_nDelay, 4);  // the framework's default pace
    EXPECT_EQ(table[i].m_nInterval, 1);
  }
}

struct TwoAreas : WorldFixture {
  TwoAreas() {
    for (uint8_t i = 0; i < 2; ++i) {
      auto* a = new CGameArea(i);
      a->m_resRef = CResRef(i == 0 ? "AR0100" : "AR0200");
      a->m_areaFlags = 0x01;
      a->m_header[CGameArea::kHeaderAreaFlags] = 0x01;  // nothing to write back
      a->m_ownViewport.m_rect = CRect(0, 0, 800, 600);
      game->m_gameAreas[i] = a;
    }
    game->m_pMasterArea = game->m_gameAreas[0];
    game->SetVisibleAreaIndex(0);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.UpdateWorld(1);
  }
  CRecordingViewport& View() { return game->m_gameAreas[0]->m_ownViewport; }
};

TEST(WorldSteps, TheViewCentreRequestCentresTheVisibleAreaOnce) {
  TwoAreas f;
  f.world.m_bViewCentreRequest = 1;
  f.world.m_viewCentreRequest = CPoint(1000, 700);
  f.Ticks(1);
  EXPECT_EQ(f.View().m_view, CPoint(600, 400));
  EXPECT_EQ(f.world.m_bViewCentreRequest, 0);
  f.View().m_view = CPoint(5, 5);
  f.Ticks(1);
  EXPECT_EQ(f.View().m_view, CPoint(5, 5));
  // Without a visible area the request waits for one.
  f.game->SetVisibleAreaIndex(0xFF);
  f.world.m_bViewCentreRequest = 1;
  f.Ticks(1);
  EXPECT_EQ(f.world.m_bViewCentreRequest, 1);
}

TEST(WorldSteps, AScreenLeftFadedOutComesBack) {
  struct Case {
    const char* what;
    int32_t mode;
    int ticks;
    bool back;
  } cases[] = {
      {"299 ticks", -1, 299, false},
      {"300 ticks", -1, 300, true},
      {"a dialog", 0x502, 1, true},
      {"a watched dialog", 0x182, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoAreas f;
    CVideo video;
    ScopedProcessVideo held(&video);
    video.m_nFadeCounter = 0;
    video.m_bRedrawEntireScreen = 0;
    f.game->m_nInteractionMode = c.mode;
    f.Ticks(c.ticks);
    EXPECT_EQ(video.m_nFadeCounter, c.back ? 1 : 0);
    EXPECT_EQ(g_nFadeLength, c.back ? 1 : 30);
    EXPECT_EQ(video.m_bRedrawEntireScreen, c.back ? 1 : 0);
    g_nFadeLength = 30;
  }
  // A screen that is not faded keeps no countdown; a stopped clock holds it.
  TwoAreas f;
  CVideo video;
  ScopedProcessVideo held(&video);
  f.world.m_nFadeCountdown = 5;
  f.Ticks(1);
  EXPECT_EQ(f.world.m_nFadeCountdown, 0);
  video.m_nFadeCounter = 0;
  f.game->m_worldTimer.m_active = 0;
  f.Ticks(400);
  EXPECT_EQ(video.m_nFadeCounter, 0);
  EXPECT_EQ(f.world.m_nFadeCountdown, 300);
}

TEST(WorldSteps, TheFrameRateSetsTheAutomatedSwitches) {
  // Index order: shadows, very low, low, brightest, transparency, glows,
  // effect cells, mid brighten, high brighten, foot steps, attack sounds,
  // 3D animations, effect sounds, blur.
  using Row = std::array<int32_t, 14>;
  const Row defaults = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
  struct Case {
    const char* what;
    uint32_t time;
    int32_t frames;
    int32_t max;
    int32_t adjust;
    Row want;
  } cases[] = {
      {"full speed", 30, 30, 30, 1, defaults},
      {"26 percent", 30, 8, 30, 1, {1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0}},
      {"30 percent: the 30s stay", 30, 9, 30, 1, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"60 percent", 60, 18, 30, 1, {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0}},
      {"79 percent", 90, 79, 100, 1, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0}},
      {"80 percent", 90, 24, 30, 1, defaults},
      {"not a 30th tick", 31, 0, 30, 1, defaults},
      {"switched off", 30, 0, 30, 0, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGameOptions o;
    o.m_bAutomatedSpeedAdjustment = c.adjust;
    for (int32_t& v : o.m_automaticPerformance) v = 7;  // whatever an earlier step left
    CScreenWorld::ApplyAutomatedPerformance(o, c.time, c.frames, c.max);
    EXPECT_EQ(Row(std::to_array(o.m_automaticPerformance)), c.want);
  }
}

TEST(WorldSteps, AnAreaRemarkFollowsTheAreaAndTheTimeOfDay) {
  constexpr uint32_t kNoon = 60000, kMidnight = 10, kDawn = 28000, kDusk = 95000;
  struct Case {
    uint32_t flags, time;
    int32_t event;
  } cases[] = {
      {0x10, kNoon, 15}, {0x30, kNoon, 15}, {0x20, kNoon, 17}, {0x28, kNoon, 17}, {0x08, kNoon, 16},
      {0x0A, kNoon, 16}, {0x02, kNoon, 18}, {0x02, kMidnight, 19}, {0x02, kDawn, -1}, {0x02, kDusk, -1},
      {0x01, kNoon, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags << " at " << c.time);
    EXPECT_EQ(CScreenWorld::AreaCommentEvent(c.flags, c.time), c.event);
  }
}

// A creature that counts its updates and takes every frame.
struct CountingSprite : CGameSprite {
  void Update() override { ++updates; }
  bool CanUpdateThisFrame(bool, uint32_t) const override { return true; }
  int updates = 0;
};

TEST(WorldSteps, AForcedRemarkStopsTheBoredCountAndWaitsForBanter) {
  TwoAreas f;
  CountingSprite member;  // awake, in no area: it makes no remark
  int32_t id = -1;
  CObjectRegistry::Add(id, &member);
  member.m_id = id;
  f.game->m_characterSlots[0] = id;
  f.game->m_nPartySize = 1;
  f.Ticks(1);  // the bored rule starts counting
  ASSERT_EQ(f.world.m_bBoredCounting, 1);
  f.world.m_bForceAreaComment = 1;
  f.world.m_nBanterBusy = 3;
  f.Ticks(1);
  EXPECT_EQ(f.world.m_bForceAreaComment, 1);  // busy: not yet
  f.Ticks(3);
  EXPECT_EQ(f.world.m_bForceAreaComment, 0);
  EXPECT_EQ(f.world.m_bBoredCounting, 0);
  EXPECT_TRUE(f.world.m_voiceLines.empty());
  f.game->m_nPartySize = 0;
  f.game->m_characterSlots[0] = -1;
  CObjectRegistry::Remove(id);
}

TEST(WorldSteps, AVoiceLinePlaysForItsTicksAndOnlyAMemberSpeaks) {
  TwoAreas f;
  f.world.m_voiceLines.push_back({2, 77, 9, 0});
  f.Ticks(1);
  EXPECT_EQ(f.world.m_voiceLines.front().started, 1);
  EXPECT_EQ(f.queue.m_nAdded, 0u);  // 77 is no party member
  f.Ticks(2);
  EXPECT_EQ(f.world.m_voiceLines.size(), 1u);
  f.Ticks(1);
  EXPECT_TRUE(f.world.m_voiceLines.empty());
}

TEST(WorldSteps, ADeadMemberInNoAreaKeepsItsUpkeep) {
  TwoAreas f;
  CountingSprite* members[2] = {new CountingSprite, new CountingSprite};
  for (int i = 0; i < 2; ++i) {
    int32_t id = -1;
    CObjectRegistry::Add(id, members[i]);
    members[i]->m_id = id;
    f.game->m_characterSlots[i] = id;
  }
  f.game->m_nPartySize = 2;
  members[0]->GetLiveStats().m_nState = 0x800;  // dead; the other lives, in no area either
  f.Ticks(3);
  EXPECT_EQ(members[0]->updates, 3);
  EXPECT_EQ(members[1]->updates, 0);
  f.game->m_nPartySize = 0;
  for (int i = 0; i < 2; ++i) {
    f.game->m_characterSlots[i] = -1;
    CObjectRegistry::Remove(members[i]->m_id);
    delete members[i];
  }
}

TEST(WorldSteps, AWhollyDeadPartyStartsTheCutsceneAndTheMovieNinetyTicksLater) {
  TwoAreas f;
  auto* member = new CountingSprite;
  int32_t id = -1;
  CObjectRegistry::Add(id, member);
  member->m_id = id;
  f.game->m_characterSlots[0] = id;
  f.game->m_nPartySize = 1;
  member->GetLiveStats().m_nState = 0x800;
  f.Ticks(1);
  EXPECT_EQ(f.game->m_nInteractionMode, CMerGame::kModeCutscene);
  EXPECT_EQ(f.game->m_nCutsceneStartCountdown, 90);
  f.Ticks(89);
  EXPECT_TRUE(f.world.m_movies.empty());
  // The movie goes to the movie player, which holds the screen until it
  // ends; the panel behind it opens in the same tick.
  f.Ticks(1);
  EXPECT_EQ(f.world.m_movies, (std::vector<std::string>{"DEATHAND"}));
  EXPECT_TRUE(f.world.m_currentMovie.empty());
  EXPECT_EQ(f.game->m_nCutsceneStartCountdown, 0);  // and no second sequence starts
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 1);
  EXPECT_EQ(f.menus.Count("push WORLD_DEATH"), 1);
  EXPECT_EQ(f.game->m_nInteractionMode, 0x1000);
  EXPECT_EQ(f.game->m_worldTimer.m_active, 0);
  EXPECT_TRUE(f.world.m_bPaused);
  f.Ticks(100);
  EXPECT_EQ(f.game->m_nCutsceneStartCountdown, 0);  // the panel stays; nothing starts over
  f.game->m_nPartySize = 0;
  f.game->m_characterSlots[0] = -1;
  CObjectRegistry::Remove(id);
  delete member;
}

// The host's area poll with the clients' answers written into the
// handler's letters.
struct HostAreas : TwoAreas {
  HostAreas() {
    SetRole(1);
    for (const PlayersSession::Player& p : session.players) session.AddPlayer(p.id, p.name, p.id == 1, 1);
  }
  void Answer(uint8_t letter) {
    for (int32_t slot = 1; slot < 3; ++slot) handler.m_unloadPollReplies[slot] = letter;
  }
  int Asked() const { return int(std::count_if(handler.m_sent.begin(), handler.m_sent.end(), [](const std::string& l) { return l.rfind("unload poll AR", 0) == 0; })); }
};

// The end of the game in a session: the host asks the players first and
// takes the end credits' step with them, then asks for its own credits and
// leaves; the game world goes after that.
TEST(WorldSteps, TheHostsEndOfTheGameAsksThePlayersAndRunsIntoTheEndCredits) {
  TwoAreas f;
  f.SetRole(1);
  f.session.AddPlayer(1, "Hostia", true, 1);
  int credits = 0;
  f.handler.m_requestEndCredits = [&credits] { ++credits; };
  f.world.m_bEndGameRequested = 1;
  f.Ticks(1);
  const std::vector<std::string>& sent = f.handler.m_sent;
  const auto asked = std::find(sent.begin(), sent.end(), "close poll");
  ASSERT_NE(asked, sent.end());
  EXPECT_NE(std::find(asked, sent.end(), "close poll result 1"), sent.end());
  EXPECT_EQ(credits, 1);
  EXPECT_FALSE(f.session.m_bSessionActive);
  EXPECT_EQ(f.world.m_bEndGameRequested, 0);
  f.handler.m_requestEndCredits = nullptr;
}

// Without a session the end of the game goes to the end credits at once.
TEST(WorldSteps, TheEndOfAGameAloneRunsIntoTheEndCredits) {
  TwoAreas f;
  int credits = 0;
  f.handler.m_requestEndCredits = [&credits] { ++credits; };
  f.world.m_bEndGameRequested = 1;
  f.Ticks(1);
  EXPECT_EQ(credits, 1);
  EXPECT_TRUE(f.handler.m_sent.empty());
  EXPECT_EQ(f.world.m_bEndGameRequested, 0);
  f.handler.m_requestEndCredits = nullptr;
}

TEST(WorldSteps, TheHostReleasesAnIdleAreaOnlyWhenEveryClientAgrees) {
  {
    SCOPED_TRACE("agreed");
    HostAreas f;
    f.Ticks(1);
    // The master area is never proposed; the question stands until answered.
    ASSERT_EQ(f.handler.m_sUnloadPollArea, "AR0200");
    f.Ticks(3);
    EXPECT_EQ(f.Asked(), 1);
    f.Answer('y');
    f.Ticks(1);
    EXPECT_EQ(f.game->m_gameAreas[1], nullptr);
    EXPECT_NE(f.game->m_gameAreas[0], nullptr);
    EXPECT_EQ(f.handler.m_sent.back(), "unload poll result AR0200 1");
  }
  {
    SCOPED_TRACE("refused, then party came");
    HostAreas f;
    f.Ticks(1);
    f.Answer('y');
    f.handler.m_unloadPollReplies[2] = 'n';
    f.Ticks(1);
    EXPECT_NE(f.game->m_gameAreas[1], nullptr);
    EXPECT_EQ(f.game->m_gameAreas[1]->m_bUnloadRefused, 1);
    EXPECT_EQ(f.handler.m_sent.back(), "unload poll result AR0200 0");
    // It may be proposed again, which clears the mark; an agreement for an
    // area the party entered meanwhile keeps it.
    f.Ticks(1);
    EXPECT_EQ(f.Asked(), 2);
    EXPECT_EQ(f.game->m_gameAreas[1]->m_bUnloadRefused, 0);
    f.game->m_nPartySize = 1;
    f.game->m_gameAreas[1]->m_nPartyPresence = 1;
    f.Answer('y');
    f.Ticks(1);
    EXPECT_NE(f.game->m_gameAreas[1], nullptr);
    EXPECT_EQ(f.game->m_gameAreas[1]->m_bUnloadRefused, 1);
  }
  {
    SCOPED_TRACE("overdue, then gone");
    HostAreas f;
    f.Ticks(1);
    f.clock.now += CNetMessageHandler::kPollDeadlineMs;
    f.Ticks(1);
    EXPECT_EQ(f.Asked(), 1);  // not yet past the deadline
    f.clock.now += 1;
    f.Ticks(1);
    EXPECT_EQ(f.handler.m_sent.back(), "unload poll AR0200 again");
    f.game->GiveUpAreaSlot(1);
    const size_t lines = f.handler.m_sent.size();
    f.Ticks(1);
    // No result goes out for an area that went meanwhile.
    EXPECT_EQ(f.handler.m_bUnloadPollActive, 0);
    EXPECT_EQ(f.handler.m_sent.size(), lines);
  }
  {
    SCOPED_TRACE("in a cutscene nothing is proposed");
    HostAreas f;
    f.game->m_nInteractionMode = CMerGame::kModeCutscene;  // outside the cutscene modes only
    f.Ticks(2);
    EXPECT_EQ(f.Asked(), 0);
  }
}

}  // namespace
}  // namespace vortan::testing
