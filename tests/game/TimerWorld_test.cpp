// The world timer: ticks, advances, pause and resume, day phases, the session's clock and the date texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TalkTableResources.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "game/GameTestSupport.h"
#include "ui/WorldGuiSeam.h"

namespace vortan::testing {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.SetRole(0);
    WorldGuiHiddenFlag() = false;
  }
  void TearDown() override { WorldGuiHiddenFlag() = false; }
  TestServices services;
  CTimerWorld timer;
};

TEST_F(TimerTest, TicksOnEvenFramesOnlyWhileRunningOrForced) {
  for (uint32_t frame = 0; frame < 10; ++frame) timer.UpdateTime(false, frame);
  EXPECT_EQ(timer.m_gameTime, 0u);
  timer.StartTime();
  for (uint32_t frame = 0; frame < 10; ++frame) timer.UpdateTime(false, frame);
  EXPECT_EQ(timer.m_gameTime, 5u);
  timer.m_active = 0;
  timer.UpdateTime(true, 2);
  timer.UpdateTime(true, 3);
  EXPECT_EQ(timer.m_gameTime, 6u);
}

TEST_F(TimerTest, AdvancesOfAMinuteOrLessAreDropped) {
  timer.AdvanceTime(900);
  EXPECT_EQ(timer.m_gameTime, 0u);
  EXPECT_EQ(services.world.m_nPendingTimeJump, 0u);
  timer.AdvanceTime(901);
  EXPECT_EQ(timer.m_gameTime, 901u);
  EXPECT_EQ(services.world.m_nPendingTimeJump, 901u);
  EXPECT_TRUE(services.handler.m_sent.empty());  // no session: nobody to tell
}

TEST_F(TimerTest, AdvanceCurrentTimeGoesToTheNextMomentOfThatTimeOfDay) {
  struct Case {
    uint32_t now, target, expected;
  } cases[] = {
      {26500, 27000, 26500},                  // 500 ahead: too little
      {26000, 27000, 27000},                  // 1000 ahead
      {108000 + 27000, 27000, 108000 + 27000},  // already there
      {27001, 27000, 27001 + 107999},         // one tick before: a day less a tick
  };
  for (const Case& c : cases) {
    timer.m_gameTime = c.now;
    timer.AdvanceCurrentTime(c.target);
    EXPECT_EQ(timer.m_gameTime, c.expected) << c.now;
  }
}

TEST_F(TimerTest, SessionRolesShareTheClock) {
  services.SetRole(2);
  timer.AdvanceTime(5000);
  EXPECT_EQ(timer.m_gameTime, 0u);  // a client only asks
  EXPECT_EQ(services.handler.m_sent, std::vector<std::string>({"time request 5000"}));

  services.handler.m_sent.clear();
  services.SetRole(1);
  timer.AdvanceTime(5000);
  EXPECT_EQ(timer.m_gameTime, 5000u);
  timer.m_gameTime = 900;
  timer.SendRoutineSync();
  timer.m_gameTime = 901;
  timer.SendRoutineSync();
  EXPECT_EQ(services.handler.m_sent, std::vector<std::string>({"time 5000 1", "time 900 0"}));
}

TEST_F(TimerTest, AClientAdoptsTheHostsRoutineTimeOnlyWhenMoreThanFiveTicksOff) {
  services.SetRole(2);
  services.session.m_nHostPlayerId = 7;
  timer.m_gameTime = 1000;
  EXPECT_FALSE(timer.OnTimeBroadcast(7, 1005, 0));
  EXPECT_FALSE(timer.OnTimeBroadcast(7, 995, 0));
  EXPECT_EQ(timer.m_gameTime, 1000u);
  EXPECT_TRUE(timer.OnTimeBroadcast(7, 1006, 0));
  EXPECT_EQ(timer.m_gameTime, 1006u);
  EXPECT_TRUE(timer.OnTimeBroadcast(7, 994, 0));
  EXPECT_EQ(timer.m_gameTime, 994u);

  // A jump is always taken, and its size is the pending jump.
  EXPECT_TRUE(timer.OnTimeBroadcast(7, 994 + 4500, 1));
  EXPECT_EQ(services.world.m_nPendingTimeJump, 4500u);

  // Only the host sets a client's clock, and a host ignores broadcasts.
  EXPECT_FALSE(timer.OnTimeBroadcast(8, 50000, 1));
  services.SetRole(1);
  EXPECT_FALSE(timer.OnTimeBroadcast(7, 50000, 1));
  EXPECT_EQ(timer.m_gameTime, 994u + 4500);
}

// The host applies a client's request only from a player of its session.
TEST_F(TimerTest, TheHostAppliesRequestsOnlyFromItsPlayers) {
  struct PlayerSession : CMultiplayerSession {
    int32_t FindPlayerSlot(int32_t id, bool) const override { return id == 3 ? 1 : -1; }
  } session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  GameServices s{&session, &services.handler, &services.world};
  SetGameServicesForTest(&s);
  EXPECT_FALSE(timer.OnAdvanceRequest(9, 5000));
  EXPECT_FALSE(timer.OnAdvanceRequest(3, 900));
  EXPECT_EQ(timer.m_gameTime, 0u);
  EXPECT_TRUE(timer.OnAdvanceRequest(3, 5000));
  EXPECT_EQ(timer.m_gameTime, 5000u);
  EXPECT_EQ(services.handler.m_sent, std::vector<std::string>({"time 5000 1"}));
  session.m_bHosting = 0;
  EXPECT_FALSE(timer.OnAdvanceRequest(3, 5000));
  services.Install();
}

TEST_F(TimerTest, StopTimeTakesOneTickNeverBelowZeroAndHoldsTheHiddenInterface) {
  timer.m_gameTime = 2;
  timer.StopTime();
  timer.StopTime();
  timer.StopTime();
  EXPECT_EQ(timer.m_gameTime, 0u);
  EXPECT_EQ(timer.m_active, 0);
  EXPECT_EQ(timer.m_fadeLevel, 255);

  // A pause shows a hidden interface; resuming hides it again.
  services.world.m_nHiddenInterfaceHold = 0;
  WorldGuiHiddenFlag() = true;
  timer.StopTime();
  EXPECT_EQ(services.world.m_nHiddenInterfaceHold, 1);
  EXPECT_FALSE(IsWorldGuiHidden());
  timer.StopTime();  // shown already, but held: the count rises
  EXPECT_EQ(services.world.m_nHiddenInterfaceHold, 2);
  timer.StartTime();
  timer.StartTime();
  EXPECT_EQ(services.world.m_nHiddenInterfaceHold, 0);
  EXPECT_TRUE(IsWorldGuiHidden());
  EXPECT_EQ(timer.m_active, 1);

  // In the two cutscene modes the interface is left as it is.
  CMerGame game;
  for (int32_t mode : {0x1016E, 0x3016E}) {
    game.SetInteractionMode(mode);
    game.m_worldTimer.StopTime();
    EXPECT_EQ(services.world.m_nHiddenInterfaceHold, 0);
    EXPECT_TRUE(IsWorldGuiHidden());
  }
}

// The hour the scripts read is rounded: it turns half an hour early; the
// started hour turns on the full hour.
TEST(TimerHours, TheRoundedHourTurnsHalfAnHourBeforeTheStartedOne) {
  CTimerWorld timer;
  struct Case {
    uint32_t t;
    uint8_t rounded, started;
  } cases[] = {{0, 0, 0},          {2249, 0, 0},      {2250, 1, 0},          {4499, 1, 0},
               {4500, 1, 1},       {105749, 23, 23},  {105750, 0, 23},       {108000 + 6750, 2, 1},
               {4294967295u, 5, 5}};
  for (const Case& c : cases) {
    timer.m_gameTime = c.t;
    EXPECT_EQ(timer.GetCurrentHour(), c.rounded) << c.t;
    EXPECT_EQ(timer.GetStartedHour(), c.started) << c.t;
  }
}

TEST(TimerDayPhase, AmbienceFollowsTheTimeOfDay) {
  TestServices services;
  CMerGame game;
  RecordingArea area;
  game.m_gameAreas[3] = &area;
  game.SetVisibleAreaIndex(3);
  CTimerWorld& timer = game.m_worldTimer;
  // The part of the day each time falls in: 'n'ight, da'w'n, 'd'ay, du's'k.
  struct Case {
    uint32_t t;
    const char* call;
    char part;
  } cases[] = {
      {27000, "dawn 0", 'w'},     {31499, "dawn 255", 'w'}, {31500, "day", 'd'},
      {94499, "day", 'd'},   {94500, "dusk 255", 's'}, {98999, "dusk 0", 's'},
      {99000, "night", 'n'},      {26999, "night", 'n'},    {108000 + 50000, "day", 'd'},
  };
  for (const Case& c : cases) {
    area.calls.clear();
    timer.m_gameTime = c.t;
    timer.m_fadeLevel = 77;
    timer.UpdateDayPhase();
    ASSERT_EQ(area.calls.size(), 1u) << c.t;
    EXPECT_EQ(area.calls[0], c.call) << c.t;
    EXPECT_EQ(timer.IsNight(), c.part == 'n') << c.t;
    EXPECT_EQ(timer.IsDawn(), c.part == 'w') << c.t;
    EXPECT_EQ(timer.IsDay(), c.part == 'd') << c.t;
    EXPECT_EQ(timer.IsDusk(), c.part == 's') << c.t;
  }
  // The tick step changes the ambience only at the phase starts and inside
  // dawn and dusk, and only when the level moves.
  area.calls.clear();
  timer.m_gameTime = 31499;
  timer.StepDayPhase();  // level 255 already
  timer.m_gameTime = 31500;
  timer.StepDayPhase();
  timer.m_gameTime = 40000;
  timer.StepDayPhase();
  timer.m_gameTime = 99000;
  timer.StepDayPhase();
  EXPECT_EQ(area.calls, std::vector<std::string>({"day", "night"}));

  // An area that is not set up yet gets nothing.
  area.m_bAreaLoaded = 0;
  area.calls.clear();
  timer.UpdateDayPhase();
  EXPECT_TRUE(area.calls.empty());
  game.m_gameAreas[3] = nullptr;
}

// The calendar and duration texts, over a talk table of tokens and small
// MONTHS and YEARS tables.
class DateTextTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kBase = 1100;
  void SetUp() override {
    dimmShutdownResources();
    const std::vector<std::string> texts = {
        "<GAMEDAYS> days",        // 1100: 0xF003A9
        "one day",                // 1101: 0xF003AA
        "and",                    // 1102: 0xF00334
        "<HOUR> hours",           // 1103: 0xF003FE
        "one hour",               // 1104: 0xF003FF
        "D=<DURATION>;N=<DURATIONNOAND>;G=<GAMEDAY>;S=<GAMEDAYS>",  // 1105
        "<DAYANDMONTH> <YEAR> <HOUR>:<MINUTE>",                     // 1106
        "<DAY> of <MONTHNAME> (<MONTH>)",                           // 1107 normal
        "the day of <MONTHNAME>",                                   // 1108 special
        "Frostfall", "Feast", "Thaw",                               // 1109..1111
    };
    std::vector<std::string> args = {"tlk", (dir.path() / "dialog.tlk").string(), "--generated",
                                     std::to_string(kBase)};
    for (const std::string& t : texts) {
      args.push_back("--entry");
      args.push_back("5::" + t);
    }
    ASSERT_EQ(RunFixtureGen(args), 0);
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0);
    engine[0x3A9] = kBase;
    engine[0x3AA] = kBase + 1;
    engine[0x334] = kBase + 2;
    engine[0x3FE] = kBase + 3;
    engine[0x3FF] = kBase + 4;
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
  }
  void TearDown() override {
    SetApplicationTalkTable(nullptr);
    dimmShutdownResources();
  }
  void Tables(const std::string& months) {
    monthsText = "2DA V1.0\n0\n DAYS NAME\n" + months;
    yearsText =
        "2DA V1.0\n0\n VALUE\nSTARTYEAR 1300\nSTARTTIME 648000\nNORMALDAYMONTHFORMAT 1107\n"
        "SPECIALDAYMONTHFORMAT 1108\n";
    for (auto [name, text] : {std::pair<const char*, std::string*>{"MONTHS", &monthsText}, {"YEARS", &yearsText}}) {
      CResource* r = dimmFindResource(CResRef(name), 1012, true);
      dimmAttachData(r, reinterpret_cast<uint8_t*>(text->data()), uint32_t(text->size()), false, true);
    }
  }
  std::string Format(uint32_t time, uint32_t format) {
    CString out;
    CTimerWorld::FormatDateTime(time, format, out);
    return out.GetString();
  }
  std::string Token(const char* name) {
    CString v;
    talk.m_tokens.Lookup(name, v);
    return v.GetString();
  }

  TempDir dir;
  CTalkTable talk;
  std::string monthsText, yearsText;
};

TEST_F(DateTextTest, DurationsAndGameDays) {
  Tables("0 30 1109\n1 1 1110\n2 29 1111\n");
  EXPECT_EQ(Format(0, kBase + 5), "D=0 hours;N=0 hours;G=1;S=0");
  EXPECT_EQ(Format(108000 + 4500, kBase + 5), "D=one day and one hour;N=one day one hour;G=2;S=1");
  EXPECT_EQ(Format(3 * 108000 + 2 * 4500, kBase + 5), "D=3 days and 2 hours;N=3 days 2 hours;G=4;S=3");
}

TEST_F(DateTextTest, CalendarFromTheStartTime) {
  // STARTTIME 648000 s is day 90 of a 60-day year; the day of the month
  // counts from day + 1, the year from the day itself.
  Tables("0 30 1109\n1 1 1110\n2 29 1111\n");
  EXPECT_EQ(Format(0, kBase + 6), "1 of Thaw (3) 1301 0:0");
  EXPECT_EQ(Token("MONTH"), "3");
  EXPECT_EQ(Format(108000 + 5 * 4500 + 1800, kBase + 6), "2 of Thaw (3) 1301 5:2");
  EXPECT_EQ(Format(59 * 108000, kBase + 6), "the day of Feast 1302 0:0");
  EXPECT_EQ(Format(29 * 108000, kBase + 6), "1 of Frostfall (1) 1301 0:0");
}

TEST_F(DateTextTest, AYearWithoutDaysDoesNotDivide) {
  Tables("0 0 1109\n");
  LogCapture log;
  EXPECT_EQ(Format(5 * 108000, kBase + 6), "1 of  (1) 1300 0:0");
  EXPECT_TRUE(log.Has("FormatDateTime"));
}

}  // namespace
}  // namespace vortan::testing
