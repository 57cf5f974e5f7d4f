// Ambient sounds and static animations on a test area: records, schedules, sounds, starts, frame steps and drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "animation/AnimationViewport.h"
#include "area/AreaTestSupport.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/AreaAmbientSound.h"
#include "area/objects/AreaAnimation.h"
#include "framework/core/Random.h"
#include "framework/resources/Movie_Fixtures.h"
#include "render/draw/DrawInterface.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

using namespace vortan::testing;

namespace {

constexpr uint32_t kHour = 4500;
// A game time inside hour h (by (t + 2250) mod day div 4500): hour h runs
// from h * 4500 - 2250 to h * 4500 + 2249.
uint32_t AtHour(uint32_t h) { return h * kHour; }

std::vector<uint8_t> Load(const TempDir& dir, const char* name) {
  auto bytes = ReadFile(dir / name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

void Put16(std::vector<uint8_t>& b, size_t off, uint16_t v) {
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + size_t(i)] = uint8_t(v >> (8 * i));
}

struct AmbientTest : ::testing::Test {
  void SetUp() override {
    vortan::SeedRand15(11);
    world.gameTime = AtHour(12);
    SetAmbientWorld(&world);
  }
  void TearDown() override { SetAmbientWorld(nullptr); }
  // Runs n frame checks on every frame (update mask 0).
  void Run(CAreaObject& o, int n) {
    o.m_updateMask = 0;
    for (int i = 0; i < n; ++i) EXPECT_FALSE(o.CanUpdateThisFrame(true, uint32_t(i)));
  }
  const TempDir& dir = GeneratedFixtureDir("vfx-records");
  CRecordingAmbientWorld world;
  AreaBuilder b;
};

}  // namespace

TEST(AmbientScheduleTest, HoursAndRotation) {
  EXPECT_EQ(AmbientHourOfTime(0), 0u);
  EXPECT_EQ(AmbientHourOfTime(2249), 0u);
  EXPECT_EQ(AmbientHourOfTime(2250), 1u);
  EXPECT_EQ(AmbientHourOfTime(108000 - 2251), 23u);
  EXPECT_EQ(AmbientHourOfTime(108000 - 2250), 0u);
  EXPECT_EQ(RotateSchedule(0x800000), 0x1000001u);  // bit 23 answers hour 0, and stays shifted
  EXPECT_EQ(RotateSchedule(0x1), 0x2u);            // file bit 0 answers hour 1
  EXPECT_EQ(RotateSchedule(0xFF800000), 0xFF000001u);  // bits above 23 are not cleared
}

TEST_F(AmbientTest, RecordsRoundTripByteExactly) {
  for (const char* name : {"ambient_loop.bin", "ambient_periodic.bin"}) {
    auto bytes = Load(dir, name);
    ASSERT_EQ(bytes.size(), 212u);
    auto s = CAreaAmbientSound::FromBytes(bytes);
    ASSERT_TRUE(s);
    auto out = s->WriteAreaRecord();
    if (std::string(name) == "ambient_loop.bin") {
      EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
      EXPECT_TRUE(s->IsLooping());
    } else {
      // Changed fields only: volume 150 -> 100, looping flag dropped with
      // three names, variation 9 cut to half of the interval 5 (2).
      auto expect = bytes;
      Put16(expect, 0x2E, 100);
      Put32(expect, 0x88, 2);
      Put32(expect, 0x90, 0x1 | 0x4);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), expect.begin()));
      EXPECT_FALSE(s->IsLooping());
      EXPECT_EQ(s->GetRecord().volume, 100);
    }
  }
  auto stat = Load(dir, "static_bam.bin");
  ASSERT_EQ(stat.size(), 76u);
  auto a = CAreaAnimation::FromBytes(stat);
  ASSERT_TRUE(a);
  auto out = a->WriteAreaRecord();
  EXPECT_TRUE(std::equal(out.begin(), out.end(), stat.begin()));
  // Short records give no object.
  EXPECT_FALSE(CAreaAmbientSound::FromBytes(std::span(stat.data(), 76)));
  EXPECT_FALSE(CAreaAnimation::FromBytes(std::span(stat.data(), 75)));
}

TEST_F(AmbientTest, LoopingSoundFollowsScheduleOptionsAndCombat) {
  auto bytes = Load(dir, "ambient_loop.bin");
  CAreaAmbientSound* s = CAreaAmbientSound::Create(b.area.get(), bytes);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetDrawListKind(), 1);
  EXPECT_EQ(s->GetPosition(), (CPoint{400, 300}));
  ASSERT_FALSE(world.variables.empty());
  EXPECT_EQ(world.variables.back(), (std::pair<std::string, int32_t>{"Brook", s->m_id}));
  ASSERT_NE(b.area->m_scriptNames.FindVariable("BROOK"), nullptr);
  EXPECT_EQ(b.area->m_scriptNames.FindVariable("BROOK")->m_intValue, s->m_id);

  // Combat with the option holds the start back.
  world.disablePlacedSoundsDuringCombat = true;
  world.combatCount = 1;
  Run(*s, 3);
  EXPECT_TRUE(world.sounds.empty());
  world.combatCount = 0;
  Run(*s, 3);
  ASSERT_EQ(world.sounds.size(), 1u);  // started once, then kept playing
  EXPECT_EQ(world.sounds[0].resource, "BROOK01");
  EXPECT_EQ(world.sounds[0].channel, 16);
  EXPECT_TRUE(world.sounds[0].positional);
  EXPECT_EQ(world.sounds[0].range, 250);
  EXPECT_TRUE(world.sounds[0].looping);
  EXPECT_TRUE(s->IsPlaying());
  // Off: stops and stays off; a clock standing still does nothing.
  s->SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  Run(*s, 2);
  EXPECT_EQ(world.sounds.size(), 1u);
  EXPECT_EQ(s->WriteAreaRecord()[0x90] & 1, 0);
  s->SetActive(true);
  EXPECT_FALSE(s->CanUpdateThisFrame(false, 0));
  EXPECT_EQ(world.sounds.size(), 1u);
  // "Low Mem Sounds 2" drops every placed sound.
  world.lowMemSounds2 = true;
  Run(*s, 2);
  EXPECT_EQ(world.sounds.size(), 1u);
}

TEST_F(AmbientTest, PeriodicSoundsPlayInOrderOnTheirInterval) {
  auto bytes = Load(dir, "ambient_periodic.bin");
  CAreaAmbientSound* s = CAreaAmbientSound::Create(b.area.get(), bytes);
  ASSERT_NE(s, nullptr);
  // Rotated schedule 0x3FFC0 becomes hours 7..21.
  EXPECT_EQ(s->GetSchedule(), CAreaAmbientSound::kScheduleDaytimeFixed);
  EXPECT_FALSE(s->IsScheduledAt(AtHour(6) + 2249));
  EXPECT_TRUE(s->IsScheduledAt(AtHour(7) - 2250));
  EXPECT_TRUE(s->IsScheduledAt(AtHour(21) + 2249));
  EXPECT_FALSE(s->IsScheduledAt(AtHour(22) - 2250));
  // Interval (5 - 2 + 0..4) seconds of 15 updates; three names, first index 1.
  EXPECT_GE(s->GetInterval(), 3 * 15);
  EXPECT_LE(s->GetInterval(), 7 * 15);
  EXPECT_EQ(s->GetLastIndex(), 3);
  std::vector<std::string> played;
  for (int round = 0; round < 4; ++round) {
    const int64_t interval = s->GetInterval();
    Run(*s, int(interval));
    EXPECT_EQ(world.sounds.size(), size_t(round));
    Run(*s, 1);
    ASSERT_EQ(world.sounds.size(), size_t(round + 1));
    EXPECT_EQ(s->GetCount(), 0);
    played.push_back(world.sounds.back().resource);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"BIRD02", "BIRD03", "BIRD01", "BIRD02"}));
  EXPECT_EQ(world.sounds[0].channel, 17);
  EXPECT_FALSE(world.sounds[0].positional);  // whole area
  // Outside the schedule nothing counts.
  world.gameTime = AtHour(3);
  const int64_t count = s->GetCount();
  Run(*s, 5);
  EXPECT_EQ(s->GetCount(), count);
}

TEST_F(AmbientTest, PeriodicEdgeRecords) {
  // Count 40 over ten names plays from the ten; count 0 never plays.
  auto bytes = Load(dir, "ambient_loop.bin");
  Put16(bytes, 0x80, 0);
  Put32(bytes, 0x84, 0);  // interval 0: the first update is due
  Put32(bytes, 0x88, 0);
  auto none = CAreaAmbientSound::FromBytes(bytes);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->IsLooping());
  EXPECT_EQ(none->WriteAreaRecord()[0x90] & 2, 0);  // written without the looping flag
  Run(*none, 3);
  EXPECT_TRUE(world.sounds.empty());
  Put16(bytes, 0x80, 40);
  auto many = CAreaAmbientSound::FromBytes(bytes);
  Run(*many, 3);
  ASSERT_EQ(world.sounds.size(), 3u);
  EXPECT_EQ(many->GetLastIndex(), 3);  // 10 names: 1, 2, 3, never past the names
  EXPECT_EQ(world.sounds[0].resource, "");  // the record's second name is empty
  // The low-memory flag with "Low Mem Sounds 1": the index moves on, nothing plays.
  Put32(bytes, 0x90, 0x1 | 0x10);
  world.lowMemSounds1 = true;
  auto low = CAreaAmbientSound::FromBytes(bytes);
  Run(*low, 2);
  EXPECT_EQ(world.sounds.size(), 3u);
  EXPECT_EQ(low->GetLastIndex(), 2);
}

TEST_F(AmbientTest, StaticAnimationPlacementStartsAndRecord) {
  auto bytes = Load(dir, "static_bam.bin");
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetPosition(), (CPoint{500, 320}));  // y 300 raised by height 20
  EXPECT_EQ(a->m_posZ, 20);
  auto out = a->WriteAreaRecord();
  EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));  // written with y 300
  EXPECT_EQ(a->GetDrawListKind(), 0);
  // Draw lists by flags.
  EXPECT_EQ(CAreaAnimation::DrawListOf(0x100), 1);
  EXPECT_EQ(CAreaAnimation::DrawListOf(0x4000), 2);
  EXPECT_EQ(CAreaAnimation::DrawListOf(0x4100), 3);

  // Chance 0 acts as 100: it starts at once and is written back as 100.
  bytes[0x3E] = 0;
  auto sure = CAreaAnimation::FromBytes(bytes);
  ASSERT_TRUE(sure);
  EXPECT_EQ(sure->GetRecord().chance, 100);
  for (int i = 0; i < 20; ++i) {
    auto again = CAreaAnimation::Create(b.area.get(), bytes);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsActive());
  }
}

TEST_F(AmbientTest, StartIntervalTriesOnceEvery75TicksPhasedById) {
  auto bytes = Load(dir, "static_bam.bin");
  bytes[0x3E] = 0;   // always wins the roll
  bytes[0x3F] = 5;   // 75 ticks
  world.gameTime = 1;  // off phase for the first IDs
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  const uint32_t phase = uint32_t(a->m_id) % 75;
  ASSERT_NE(phase, 1u);
  EXPECT_FALSE(a->IsActive());
  std::vector<uint32_t> starts;
  for (uint32_t t = 0; t < 300; ++t) {
    world.gameTime = t;
    bool before = a->IsActive();
    a->Update();
    if (!before && a->IsActive()) starts.push_back(t);
  }
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0] % 75, phase);
}

TEST_F(AmbientTest, AllSequencesPlayTogetherAndDrawInOrder) {
  auto bam = Load(dir, "STAT3.bam");
  RegisterResource("STAT3", 1000, bam);
  auto bytes = Load(dir, "static_bam.bin");
  std::memcpy(bytes.data() + 0x28, "STAT3\0\0\0", 8);
  Put32(bytes, 0x34, 0x1 | 0x200 | 0x800);
  bytes[0x3E] = 0;
  Put16(bytes, 0x3C, 3);  // start frame 0..2
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetExtraCells().size(), 2u);
  const int16_t start = a->GetMainCell().m_nCurrentFrame;
  EXPECT_LT(start, 3);
  for (auto& c : a->GetExtraCells()) EXPECT_EQ(c->m_nCurrentFrame, start);
  EXPECT_EQ(a->GetExtraCells()[1]->m_nCurrentSequence, 2);
  a->Update();
  for (auto& c : a->GetExtraCells()) EXPECT_EQ(c->m_nCurrentFrame, a->GetMainCell().m_nCurrentFrame);
  // Run to the last frame: held there until a restart wins, then frame 0.
  for (int i = 0; i < 8 && !a->GetMainCell().IsLastFrame(); ++i) a->Update();
  EXPECT_TRUE(a->GetMainCell().IsLastFrame());
  a->Update();  // chance 100: restarts at once
  EXPECT_EQ(a->GetMainCell().m_nCurrentFrame, 0);
  for (auto& c : a->GetExtraCells()) EXPECT_EQ(c->m_nCurrentFrame, 0);

  // Drawing: three cells through the effect surface, mirrored flags.
  CRecordingAnimationViewport vp;
  world.viewport = &vp;
  a->Render(b.area.get(), nullptr);
  EXPECT_EQ(vp.Names(), "lock begin cell walls blt frame lock begin cell walls blt frame lock begin cell walls blt frame");
  EXPECT_EQ(vp.calls[0].flags, 0x8000000u | 0x10 | 0x1);
  EXPECT_EQ(vp.calls[0].point, (CPoint{500, 300}));  // the anchor (x, y - height)
  // Unexplored cell, combat with the option, low performance, off schedule: nothing.
  for (int c = 0; c < 4; ++c) {
    vp.calls.clear();
    world.explored = c != 0;
    world.disableStaticsDuringCombat = c == 1;
    world.combatCount = c == 1 ? 1 : 0;
    world.lowEndMachine2 = c == 2;
    world.gameTime = c == 3 ? AtHour(12) : 0;
    if (c == 3) {
      world.lowEndMachine2 = false;
      Put32(bytes, 0x24, 0);  // an empty schedule
      CAreaAnimation* off = CAreaAnimation::Create(b.area.get(), bytes);
      off->Render(b.area.get(), nullptr);
    } else {
      a->Render(b.area.get(), nullptr);
    }
    EXPECT_TRUE(vp.calls.empty()) << c;
  }
  world.viewport = nullptr;
}

TEST(StaticAnimationFlagsTest, BamDrawFlags) {
  struct Case {
    uint32_t flags;
    uint16_t transparency;
    uint32_t expect;
  } cases[] = {
      {0x1, 0, 0x8000001},
      {0x1 | 0x2, 0, 0x8000000 | 0x8 | 0x80},
      {0x1, 128, 0x8000000 | 0x80 | 0x2},
      {0x1 | 0x4 | 0x800, 0, 0x8000000 | 0x30000 | 0x10 | 0x1},
  };
  for (const Case& c : cases) EXPECT_EQ(CAreaAnimation::BamDrawFlags(c.flags, c.transparency), c.expect) << c.flags;
}

TEST_F(AmbientTest, MovieScaleAndPictures) {
  auto bytes = Load(dir, "static_bam.bin");
  Put32(bytes, 0x34, 0x1 | 0x2000 | 0x200 | 0x80 | 0x4);
  Put16(bytes, 0x30, 300);
  Put16(bytes, 0x32, 200);
  Put16(bytes, 0x48, 64);
  Put16(bytes, 0x4A, 32);
  bytes[0x3E] = 0;
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_updateMask, 0u);
  EXPECT_EQ(a->GetMovieBlendMode(), 1);
  a->SetMovieSize(0, 10);  // a movie without a size keeps scale 1
  EXPECT_EQ(a->GetMovieScaleX(), 1.0f);
  a->SetMovieSize(3, 2);
  EXPECT_FLOAT_EQ(a->GetMovieScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(a->GetMovieScaleY(), 1.0f);
  a->Update();
  EXPECT_EQ(a->GetMovieFrames(), 1u);
  world.visible = CRect(0, 0, 100, 100);  // does not meet (500, 320)-(564, 352)
  a->Update();
  EXPECT_EQ(a->GetMovieFrames(), 1u);
  a->Render(b.area.get(), nullptr);
  EXPECT_TRUE(world.pictures.empty());
  world.visible = CRect(0, 0, 1000, 1000);
  world.paused = world.greyscaleOnPause = true;
  a->Render(b.area.get(), nullptr);
  ASSERT_EQ(world.pictures.size(), 1u);
  EXPECT_EQ(world.pictures[0].kind, "wbm");
  EXPECT_EQ(world.pictures[0].rect, CRect(500, 320, 564, 352));
  EXPECT_TRUE(world.pictures[0].grey);
}

TEST_F(AmbientTest, PaletteBitmapNameSetsAndClearsTheFlag) {
  auto bytes = Load(dir, "static_bam.bin");
  auto a = CAreaAnimation::FromBytes(bytes);
  a->SetPaletteBitmap("NEWPAL");
  auto out = a->WriteAreaRecord();
  EXPECT_EQ(out[0x35] & 0x04, 0x04);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 0x40), 6), "NEWPAL");
  EXPECT_EQ(out[0x46], 0);
  a->SetPaletteBitmap("");
  EXPECT_EQ(a->WriteAreaRecord()[0x35] & 0x04, 0);
}

// The palette bitmap's colours stand in for the BAM's while a cell is drawn:
// 256 entries of an 8-bit bitmap, 16 of a 4-bit one with the rest black;
// a missing bitmap or a cleared name leaves the BAM's own. A paused game
// with "Greyscale On Pause" draws them with the grey program.
TEST_F(AmbientTest, PaletteBitmapColoursAndThePauseGreyWhileDrawn) {
  RegisterResource("STAT3", 1000, Load(dir, "STAT3.bam"));
  RegisterResource("PAL8", 1, Load(dir, "PAL8.bmp"));
  RegisterResource("PAL4", 1, Load(dir, "PAL4.bmp"));
  struct PaletteViewport : CRecordingAnimationViewport {
    void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) override {
      own.push_back(cell.m_bOwnPalette != 0);
      tones.push_back(vortan::drawstate::Tone(vortan::TheDrawRecorder().State()));
      entries.push_back({cell.m_palette.GetEntry(1), cell.m_palette.GetEntry(15), cell.m_palette.GetEntry(16),
                         cell.m_palette.GetEntry(255)});
      CRecordingAnimationViewport::RenderToFxSurface(cell, at, flags, alpha);
    }
    std::vector<bool> own;
    std::vector<uint32_t> tones;  // the draw program's tone: 1 grey
    std::vector<std::array<uint32_t, 4>> entries;
  } vp;
  world.viewport = &vp;
  auto entry = [](uint32_t i) { return (i * 3 % 256) | (i * 5 % 256) << 8 | (255 - i) << 16; };

  auto bytes = Load(dir, "static_bam.bin");
  std::memcpy(bytes.data() + 0x28, "STAT3\0\0\0", 8);
  std::memcpy(bytes.data() + 0x40, "PAL8\0\0\0\0", 8);
  Put32(bytes, 0x34, 0x1 | 0x400);
  bytes[0x3E] = 0;
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->HasPaletteColours());
  a->Render(b.area.get(), nullptr);
  ASSERT_EQ(vp.own.size(), 1u);
  EXPECT_TRUE(vp.own[0]);
  EXPECT_EQ(vp.entries[0], (std::array<uint32_t, 4>{entry(1), entry(15), entry(16), entry(255)}));
  EXPECT_FALSE(a->GetMainCell().m_bOwnPalette);  // given back after the draw

  a->SetPaletteBitmap("PAL4");
  a->Render(b.area.get(), nullptr);
  ASSERT_EQ(vp.own.size(), 2u);
  EXPECT_EQ(vp.entries[1], (std::array<uint32_t, 4>{entry(1), entry(15), 0u, 0u}));

  for (const char* name : {"NOSUCH", ""}) {
    a->SetPaletteBitmap(name);
    EXPECT_FALSE(a->HasPaletteColours()) << name;
    a->Render(b.area.get(), nullptr);
    EXPECT_FALSE(vp.own.back()) << name;
  }
  EXPECT_EQ(a->GetRecord().flags & 0x400, 0u);
  EXPECT_EQ(a->WriteAreaRecord()[0x40], 'N');  // clearing the flag keeps the last name

  // Grey only while paused with "Greyscale On Pause", and back to normal
  // after the draw.
  for (int c = 0; c < 3; ++c) {
    world.paused = c != 0;
    world.greyscaleOnPause = c != 1;
    a->Render(b.area.get(), nullptr);
    EXPECT_EQ(vp.tones.back(), c == 2 ? 1u : 0u) << c;
    EXPECT_EQ(vortan::drawstate::Tone(vortan::TheDrawRecorder().State()), 0u);
  }
  world.viewport = nullptr;
}

// A WBM static animation plays its movie: scaled by the sequence and frame
// fields with flag 0x200, advanced while its rectangle is in view, drawn in
// view coordinates with its blend mode, in grey while time stands still.
TEST_F(AmbientTest, MovieAdvancesInViewAndDrawsIntoItsRectangle) {
  TempDir movies;
  const Bytes wbm = WriteMovie(movies, "m.webm", "--size 32x16 --color FF0000FF:2 --color 0000FFFF:2");
  ASSERT_FALSE(wbm.empty());
  vortan::MovieBufferTarget target;
  vortan::SetMovieDrawTarget(&target);
  RegisterResource("MOV1", 1023, wbm);
  auto bytes = Load(dir, "static_bam.bin");
  std::memcpy(bytes.data() + 0x28, "MOV1\0\0\0\0", 8);
  Put32(bytes, 0x34, 0x1 | 0x2 | 0x200 | 0x2000);
  Put16(bytes, 0x30, 200);  // sequence: horizontal scale 2 / 32
  Put16(bytes, 0x32, 100);  // frame: vertical scale 1 / 16
  Put16(bytes, 0x48, 64);
  Put16(bytes, 0x4A, 32);
  bytes[0x3E] = 100;
  world.visible = CRect(400, 200, 1424, 968);
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), bytes);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->IsActive());
  EXPECT_FLOAT_EQ(a->GetMovieScaleX(), 2.0f / 32);
  EXPECT_FLOAT_EQ(a->GetMovieScaleY(), 1.0f / 16);
  a->Update();
  a->Update();
  EXPECT_EQ(a->GetMovieFrames(), 2u);
  a->Render(b.area.get(), nullptr);
  ASSERT_EQ(target.quadCount, 1);
  // The record's (500, 300) + height 20 lies at (100, 120) in the view.
  const vortan::MovieQuad& q = target.lastQuad;
  EXPECT_EQ((CRect{q.left, q.top, q.right, q.bottom}), (CRect{100, 120, 164, 152}));
  EXPECT_TRUE(q.blend);
  EXPECT_EQ(q.blendSrc, 3);  // blend mode 2 (flag 0x2)
  const int32_t plain = q.program;
  world.timeStop = true;
  a->Render(b.area.get(), nullptr);
  EXPECT_EQ(target.lastQuad.program, plain == 3 ? 4 : plain);  // the grey program of a YUV movie
  world.timeStop = false;
  // Out of view: no frame advances.
  world.visible = CRect(0, 0, 100, 100);
  a->Update();
  EXPECT_EQ(a->GetMovieFrames(), 2u);
  vortan::SetMovieDrawTarget(nullptr);
}
