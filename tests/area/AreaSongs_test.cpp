// The area's songs by type, switching the song, the day and night ambient cross-fade and the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "area/AreaMessages.h"
#include "area/AreaTestSupport.h"
#include "audio/SoundMixer.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "net/NetMessages.h"
#include "support/TestAppHost.h"
#include "framework/core/Clock.h"
#include "game/MerGame.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

class SongCalls : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t mode, int32_t flag) override {
    m_nCurrentSong = song;
    calls.push_back({song, mode, flag});
  }
  void SetPlaying(int32_t song) { m_nCurrentSong = song; }
  std::vector<std::vector<int32_t>> calls;
};

struct SongArea {
  SongArea() {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    b.area->m_pSongMixer = &songs;
  }
  ~SongArea() {
    game.m_gameAreas[0] = nullptr;
    game.m_pMasterArea = nullptr;
  }
  void At(uint32_t t) { game.GetWorldTimer().m_gameTime = t; }
  CMerGame game;
  AreaBuilder b;
  SongCalls songs;
};

void PutVolume(CGameArea& a, size_t offset, uint32_t v) { std::memcpy(a.m_songBlock + offset, &v, sizeof v); }
void PutName(CGameArea& a, size_t offset, const char* name) { std::memcpy(a.m_songBlock + offset, name, std::strlen(name)); }

TEST(AreaSongs, SongOfATypeFromTheBlockTheTimeOfDayAndTheMasterArea) {
  SongArea s;
  CGameArea& a = *s.b.area;
  CGameArea master(1);
  s.game.m_pMasterArea = &master;
  a.SetSongForType(0, 5);
  a.SetSongForType(1, 7);
  a.SetSongForType(2, 0);
  a.SetSongForType(3, -2);
  a.SetSongForType(4, -1);
  a.SetSongForType(12, 44);  // no such type: ignored
  master.SetSongForType(0, 21);
  master.SetSongForType(1, 22);
  master.SetSongForType(4, 9);
  struct Case {
    uint32_t time;
    int16_t type;
    int32_t song;
  } cases[] = {
      {40000, 0, 5},   {40000, 2, -1},  // entry 0 is no song, not song 0
      {40000, 3, 5},   {28000, 3, -2},  // -2 by day is the day song; at dawn it stays -2
      {96000, 3, -2},  {10000, 3, 7},   // dusk; night
      {40000, 4, 9},                    // -1 asks the master area
      {40000, 256, 5}, {96000, 256, 5}, {10000, 256, 7},
      {40000, 257, -1}, {40000, 100, -1},
  };
  for (const Case& c : cases) {
    s.At(c.time);
    EXPECT_EQ(a.GetSongForType(c.type), c.song) << "time " << c.time << " type " << c.type;
  }
  // The master area answers type 256 by its own day or night song.
  a.SetSongForType(0, -1);
  a.SetSongForType(1, -1);
  s.At(40000);
  EXPECT_EQ(a.GetSongForType(256), 21);
  s.At(10000);
  EXPECT_EQ(a.GetSongForType(256), 22);
  s.At(96000);  // dusk keeps the day song
  EXPECT_EQ(a.GetSongForType(256), 21);
}

TEST(AreaSongs, BattleSongNoticeOncePerTenSecondsAndTheTransitionModes) {
  SongArea s;
  CGameArea& a = *s.b.area;
  s.At(40000);
  a.SetSongForType(0, 5);
  a.SetSongForType(3, 8);
  a.m_nSongType = 0;
  a.m_nBattleCountdown = -45;
  a.SetSong(3, 3, 1);
  EXPECT_EQ(a.m_nBattleCountdown, 150);
  EXPECT_EQ(a.m_nBattleNotices, 1u);
  EXPECT_EQ(s.songs.calls.back(), (std::vector<int32_t>{8, 3, 1}));
  a.SetSong(3, 3, 1);  // within ten seconds: no second notice; battle to battle queues
  EXPECT_EQ(a.m_nBattleNotices, 1u);
  EXPECT_EQ(s.songs.calls.back(), (std::vector<int32_t>{8, 2, 1}));
  a.m_nBattleCountdown = 30;
  a.SetSong(3, 3, 1);
  EXPECT_EQ(a.m_nBattleNotices, 2u);
  a.SetSong(0, 6, 0);  // battle to day fades with mode 4
  EXPECT_EQ(s.songs.calls.back(), (std::vector<int32_t>{5, 4, 0}));
  EXPECT_EQ(a.m_nSongType, 0);
  a.SetSong(1, 6, 0);
  EXPECT_EQ(s.songs.calls.back(), (std::vector<int32_t>{-1, 6, 0}));
  // An area not shown switches its type but starts nothing.
  s.game.m_gameAreas[0] = nullptr;
  const size_t before = s.songs.calls.size();
  a.SetSong(0, 6, 0);
  EXPECT_EQ(a.m_nSongType, 0);
  EXPECT_EQ(s.songs.calls.size(), before);
}

TEST(AreaSongs, DawnCrossFadeVolumesAndTheDaySongAtLevel128) {
  SongArea s;
  CGameArea& a = *s.b.area;
  s.At(28000);
  a.SetSongForType(0, 5);
  PutVolume(a, CGameArea::kDayAmbientVolume, 80);
  PutVolume(a, CGameArea::kNightAmbientVolume, 60);
  a.m_nSongType = 3;
  a.FadeAmbientAtDawn(64, 1);
  EXPECT_EQ(a.m_soundVolume[0], 20);  // 80 * 64 / 256
  EXPECT_EQ(a.m_soundVolume[1], 45);  // 60 - (60 * 64 >> 8)
  // Empty ambient names start nothing, but their volumes are kept.
  EXPECT_TRUE(a.m_ambientSounds[0].m_resource.empty());
  a.FadeAmbientAtDawn(127, 1);
  EXPECT_TRUE(s.songs.calls.empty());
  EXPECT_EQ(a.m_nSongType, 3);
  a.FadeAmbientAtDawn(128, 1);
  EXPECT_EQ(a.m_nSongType, 0);
  EXPECT_EQ(s.songs.calls, (std::vector<std::vector<int32_t>>{{5, 4, 0}}));  // from battle: mode 4
  a.FadeAmbientAtDusk(128, 1);
  EXPECT_EQ(a.m_nSongType, 1);
  EXPECT_EQ(s.songs.calls.back()[1], 6);
  EXPECT_EQ(a.m_soundVolume[0], 40);
  EXPECT_EQ(a.m_soundVolume[1], 30);
}

TEST(AreaSongs, AmbientNamesAndTheWeatherSoundLevel) {
  SongArea s;
  CGameArea& a = *s.b.area;
  PutName(a, CGameArea::kDayAmbientName, "AMBDAY");
  PutName(a, CGameArea::kNightAmbientName, "AMBNIGHT");
  PutVolume(a, CGameArea::kDayAmbientVolume, 90);
  PutVolume(a, CGameArea::kNightAmbientVolume, 50);
  a.PlayDayAmbient();
  EXPECT_EQ(a.m_soundVolume[0], 90);
  a.PlayNightAmbient();
  EXPECT_EQ(a.m_soundVolume[1], 50);
  a.SetWeatherSoundLevel(40);
  EXPECT_EQ(a.m_nSoundLevel, 40);
  EXPECT_EQ(a.m_soundVolume[0], 90);  // the full share stays; the heard volume scales
}

TEST(AreaSongs, ListenerOnlyOverExploredRowOrColumnOfTheViewCentre) {
  SongArea s;
  CGameArea& a = *s.b.area;
  CSoundMixer mixer;
  a.m_pSongMixer = &mixer;
  s.b.SeeAll(0);
  a.UpdateListenerPosition();
  int32_t x = 0, y = 0, z = 0;
  mixer.GetListenerPosition(x, y, z);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  // One explored cell at the left edge of the centre's row is enough.
  a.m_visionMap.SetCell(a.m_visionMap.GetCellIndex(CPoint(16, 240)), CAreaVisionMap::kExplored);
  a.UpdateListenerPosition();
  mixer.GetListenerPosition(x, y, z);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  s.b.SeeAll(0);
  a.m_visionMap.SetCell(a.m_visionMap.GetCellIndex(CPoint(320, 16)), CAreaVisionMap::kExplored);
  a.UpdateListenerPosition();
  mixer.GetListenerPosition(x, y, z);
  EXPECT_EQ(x, 320);
}

TEST(AreaSongs, BattleNoticeGoesOutAndItsRunStartsBattleOnTheRunnersArea) {
  SongArea s;
  CGameArea& a = *s.b.area;
  CPostedMessageQueue queue;
  a.m_pMessageQueue = &queue;
  s.At(40000);
  a.SetSongForType(3, 8);
  auto* runner = s.b.Stub(CAreaObject::kTypeAreaScriptRunner, 10, 10, 2);
  a.m_nScriptRunner = runner->m_id;
  a.SetSong(3, 3, 1);
  ASSERT_EQ(queue.m_queued.size(), 1u);
  EXPECT_EQ(queue.m_queued[0]->GetKind(), 'C');
  EXPECT_EQ(queue.m_queued[0]->GetSubtype(), 97);
  EXPECT_EQ(queue.m_queued[0]->GetCategory(), 5);
  a.SetSong(3, 3, 0);  // no notice asked: nothing more
  a.m_nBattleCountdown = 0;
  a.SetSong(3, 3, 0);
  EXPECT_EQ(queue.m_queued.size(), 1u);
  // The receiving machine: battle music without a notice of its own.
  a.m_nSongType = 0;
  a.m_nBattleCountdown = 0;
  auto* notice = dynamic_cast<CNetMessageBattleSong*>(queue.m_queued[0].get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->m_nRunner, runner->m_id);
  notice->Run();
  EXPECT_EQ(a.m_nSongType, 3);
  EXPECT_EQ(a.m_nBattleCountdown, 150);
  EXPECT_EQ(s.songs.calls.back(), (std::vector<int32_t>{8, 3, 1}));
  EXPECT_EQ(queue.m_queued.size(), 1u);
  a.m_pMessageQueue = nullptr;
}

TEST(AreaSongs, DayAndNightStepsDriveTheViewsLightingOnlyWithItsDayNightFlag) {
  SongArea s;
  CGameArea& a = *s.b.area;
  CRecordingDrawViewport& view = a.m_ownDrawViewport;
  a.PlayDayAmbient();
  a.FadeAmbientAtDawn(40, 1);
  EXPECT_TRUE(view.m_calls.empty());
  view.m_bDayNight = true;
  a.PlayDayAmbient();
  a.PlayNightAmbient();
  a.FadeAmbientAtDawn(40, 1);
  a.FadeAmbientAtDusk(200, 0);
  a.NotifyDayNightChange();
  EXPECT_EQ(view.m_calls, (std::vector<std::string>{"day lighting", "night lighting", "dawn 40 1", "dusk 200 0",
                                                    "day night change"}));
}

TEST(AreaSongs, ActivationSetsUpTheAmbienceOfTheTimeOfDay) {
  SongArea s;
  CGameArea& a = *s.b.area;
  CRecordingDrawViewport& view = a.m_ownDrawViewport;
  view.m_bDayNight = true;
  struct Case {
    uint32_t time;
    const char* step;
  } cases[] = {
      {40000, "day lighting"},   {10000, "night lighting"}, {105000, "night lighting"},
      {96750, "dusk 127 0"},     // 255 - 2250 * 256 / 4500
      {29250, "dawn 128 0"},     // 2250 * 256 / 4500
      {27000, "dawn 0 0"},       {94500, "dusk 255 0"},
  };
  for (const Case& c : cases) {
    s.At(c.time);
    view.m_calls.clear();
    a.OnActivate();
    ASSERT_FALSE(view.m_calls.empty());
    EXPECT_EQ(view.m_calls.front(), c.step) << c.time;
    EXPECT_EQ(view.m_calls[1], "tint") << c.time;
  }
}

TEST(AreaSongs, ActivationKeepsABattleSongAndOtherwiseStopsForTheTimeOfDaysSong) {
  SongArea s;
  CGameArea& a = *s.b.area;
  a.SetSongForType(0, 5);
  a.SetSongForType(1, 7);
  a.SetSongForType(3, 9);
  a.SetSongForType(4, -1);
  struct Case {
    uint32_t time;
    int32_t playing;
    int16_t typeBefore, typeAfter;
    std::vector<std::vector<int32_t>> calls;
    int32_t countdown;
  } cases[] = {
      {40000, 9, 1, 9, {}, 0},                        // the battle song plays on; the type takes its number
      {40000, -1, 1, 0, {{0, 1, 0}, {-1, 5, 0}}, 80},  // nothing plays: start, then stop for the day song
      {10000, 5, 0, 1, {{-1, 5, 0}}, 80},              // night after the day song
      {28000, 5, 1, 1, {{-1, 5, 0}}, 80},              // dawn keeps the type: the night song differs
      {40000, 5, 0, 0, {}, 0},                         // the day song already plays
      {40000, -2, 1, -2, {}, 0},                       // type 4's -1 (no master) stands for -2
  };
  for (const Case& c : cases) {
    s.At(c.time);
    s.songs.SetPlaying(c.playing);
    s.songs.calls.clear();
    a.m_nSongType = c.typeBefore;
    a.m_nMusicCountdown = 0;
    a.m_bMusicStarted = 1;
    a.OnActivate();
    EXPECT_EQ(a.m_nSongType, c.typeAfter) << c.time << " " << c.playing;
    EXPECT_EQ(s.songs.calls, c.calls) << c.time << " " << c.playing;
    EXPECT_EQ(a.m_nMusicCountdown, c.countdown) << c.time << " " << c.playing;
  }
  // The rest of the activation: the scroll hold, the tint, the weather, the
  // area map and the ambience of the time (day here).
  EXPECT_EQ(a.m_nScrollHold, 8);
  EXPECT_EQ(a.m_ownViewScreens.m_weatherChanges.back(), false);
  EXPECT_EQ(a.m_ownViewScreens.m_nAreaMapLoads, std::size(cases));
  EXPECT_EQ(std::count(a.m_ownDrawViewport.m_calls.begin(), a.m_ownDrawViewport.m_calls.end(), "tint"),
            std::ptrdiff_t(std::size(cases)));
}

TEST(AreaSongs, ActivationMakesAListedAreaTheMasterAreaAndStartsFogWeather) {
  SongArea s;
  CGameArea& a = *s.b.area;
  s.game.m_rules.Table(RuleTable::MastArea).LoadText("2DA V1.0\n*\nAREA\nONE TESTAREA\n");
  uint16_t fog = 100;
  std::memcpy(a.m_header + (0x4E - 0x08), &fog, sizeof fog);
  CGameArea other(1);
  other.m_resRef = "ELSEWHRE";
  other.OnActivate();
  EXPECT_EQ(s.game.m_pMasterArea, nullptr);
  a.OnActivate();
  EXPECT_EQ(s.game.m_pMasterArea, &a);
  EXPECT_EQ(a.m_ownViewScreens.m_nWeatherStarts, 1u);
  EXPECT_EQ(a.m_ownViewScreens.m_pWeatherMaster, &a);
  a.OnActivate();  // already the master area
  EXPECT_EQ(a.m_ownViewScreens.m_nWeatherStarts, 1u);
  // Not a fog area: the weather is told, not started.
  s.game.m_pMasterArea = nullptr;
  fog = 40;
  std::memcpy(a.m_header + (0x4E - 0x08), &fog, sizeof fog);
  a.m_ownViewScreens.m_pWeatherMaster = nullptr;
  a.OnActivate();
  EXPECT_EQ(a.m_ownViewScreens.m_nWeatherStarts, 1u);
  EXPECT_EQ(a.m_ownViewScreens.m_pWeatherMaster, &a);
}

TEST(AreaSongs, ReverbPresetByAreaType) {
  CGameArea a;
  struct Case {
    uint8_t type;
    int32_t preset;
  } cases[] = {{0x21, 6}, {0x11, 0}, {0x09, 17}, {0x00, 5}, {0x01, 0}, {0x39, 6}, {0x08, 17}};
  for (const Case& c : cases) {
    a.m_areaFlags = c.type;
    EXPECT_EQ(a.SetAreaReverb(), c.preset) << int(c.type);
  }
}

class MusicPump : public CSoundMixer {
 public:
  void UpdateMusic() override { ++pumps; }
  int pumps = 0;
};

TEST(AreaSongs, LoadProgressAddsUpAndRedrawsAtMostEvery250Milliseconds) {
  ManualClock clock;
  SetClock(&clock);
  {
    CGameArea a;
    MusicPump music;
    a.m_pSongMixer = &music;
    clock.now = 10000;
    a.AddLoadProgress(5, true);  // no progress record: nothing counted or redrawn
    EXPECT_EQ(music.pumps, 0);
    CPlayerProgressTable progress;
    CNetMessageHandler handler;
    const GameServices services{.handler = &handler, .progress = &progress};
    SetGameServicesForTest(&services);
    TestAppHost host;
    progress.m_a = 100;
    a.AddLoadProgress(5, true);  // the start: a redraw at once
    EXPECT_EQ(progress.m_a, 105);
    EXPECT_EQ(music.pumps, 1);
    clock.now = 10249;
    a.AddLoadProgress(7, false);
    EXPECT_EQ(progress.m_a, 112);
    EXPECT_EQ(music.pumps, 1);
    clock.now = 10250;
    a.AddLoadProgress(1, false);
    EXPECT_EQ(music.pumps, 2);
    EXPECT_EQ(a.m_nProgressRedraws, 2u);
    EXPECT_TRUE(handler.m_sent.empty()) << "progress goes to other players only in a session";
    // In a session the count goes out at most once a second.
    host.multiplayer = true;
    a.AddLoadProgress(1, true);
    clock.now = 10999;
    a.AddLoadProgress(1, false);
    clock.now = 11250;
    a.AddLoadProgress(1, false);
    EXPECT_EQ(handler.m_sent, (std::vector<std::string>{"progress 114 255", "progress 116 255"}));
    SetGameServicesForTest(nullptr);
  }
  SetClock(nullptr);
}

}  // namespace
}  // namespace vortan::testing
