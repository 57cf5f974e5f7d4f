// A creature's selection voice through OpenAL Soft's wave writer: the tone of its sound-set entry reaches the output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/SoundMixer.h"
#include "support/TestSoundMixer.h"
#include "creature/CreatureAreaFixture.h"
#include "framework/app/Kestra.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/CGameRules.h"
#include "support/Fixtures.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"
#include "support/WaveFile.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A 16-bit mono 22050 Hz square tone of `ms` milliseconds at amplitude 12000.
Bytes Tone(uint32_t ms) { return SquareToneWav(ms, 40, 12000); }

TEST(CreatureVoiceWave, TheSelectionVoiceReachesTheOutput) {
  TempDir dir;
  const std::string wave = (dir.path() / "out.wav").string(), conf = (dir.path() / "alsoft.conf").string();
  // The output format matches the tone's own (16-bit, mono, 22050 Hz), so the level measured at
  // the end is not altered by a conversion.
  ASSERT_TRUE(WriteFile(conf, "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                  wave + "\n"));
  // Both variables must be set before OpenDevice, since OpenAL Soft takes its driver and
  // configuration file from the environment when it starts up.
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  CSoundMixer mixer;
  InstallProcessSoundMixer(&mixer);
  ASSERT_TRUE(mixer.OpenDevice());
  RegisterResource("VSEL", 4, Tone(500));
  {
    CreatureWorld w;
    CGameRules rules;
    rules.m_speechFirst[21] = 0;
    rules.m_speechCount[21] = 1;
    ASSERT_EQ(RunFixtureGen({"tlk", (dir.path() / "dialog.tlk").string(), "--entry", "1::", "--entry",
                             "3:VSEL:At your side."}),
              0);
    CTalkTable talk;
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
    SetApplicationTalkTable(&talk);
    TestCreature* c = w.Make(200, 200, 2);
    // Sound set 1 plus the first offset 0 set above gives talk entry 1, the second one written,
    // which names VSEL; entry 0 names no sound.
    c->m_baseStats.SetU32(F::kSoundSet, 1);
    c->PlaySoundSetEvent(20, false, true, true);
    EXPECT_EQ(c->m_voiceSound.GetResRef(), CResRef("VSEL"));
    // The 500 ms tone needs real time to be written; 700 ms leaves 200 ms to spare.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    c->m_voiceSound.Stop();
    // The talk table is a local of this block, so the application's pointer is cleared before it
    // is destroyed.
    SetApplicationTalkTable(nullptr);
  }
  // The device is closed before the file is read, because the wave writer completes the header's
  // sizes when it stops.
  mixer.Shutdown();
  InstallProcessSoundMixer(nullptr);
  const std::optional<Bytes> out = ReadFile(wave);
  ASSERT_TRUE(out.has_value());
  EXPECT_GT(WaveRms(*out), 500.0);  // silence would be 0
}

}  // namespace
}  // namespace vortan::testing
