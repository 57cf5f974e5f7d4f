// The creature's sound set on OpenAL Soft's null driver: ranges, turn and rare counters, options, the dead, restarts and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundMixer.h"
#include "support/TestSoundMixer.h"
#include "creature/CreatureAreaFixture.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSpriteEquipment.h"
#include "rules/tables/CGameRules.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A 16-bit mono tone of `ms` milliseconds.
Bytes Tone(uint32_t ms) { return SquareToneWav(ms, 50, 8000); }

// Sound-set entry e speaks strref e + 1: the line "Line e" with the sound
// "V<e>" (entries listed in `silent` have a line but no sound).
struct VoiceWorld : CreatureWorld {
  VoiceWorld() {
    InstallProcessSoundMixer(&mixer);
    EXPECT_TRUE(mixer.OpenDevice());
    mixer.SetPlayObserver([this](const CSoundPlayRecord& r) { plays.push_back(r); });
    services.world = &world;
    SetGameServicesForTest(&services);
    const std::pair<int, std::pair<int, int>> ranges[] = {
        {1, {0, 2}}, {2, {4, 1}}, {5, {60, 3}}, {12, {50, 1}}, {13, {10, 2}},
        {10, {80, 1}}, {21, {20, 3}}, {22, {40, 2}}, {23, {30, 2}}, {24, {70, 1}},
    };
    for (const auto& [kind, r] : ranges) {
      rules.m_speechFirst[kind] = r.first;
      rules.m_speechCount[kind] = r.second;
    }
    std::vector<std::string> args = {"tlk", (dir.path() / "dialog.tlk").string()};
    for (int e = -1; e < 100; ++e) {
      const bool silent = e == 70 || e == 71;
      const std::string sound = e >= 0 && !silent ? "V" + std::to_string(e) : "";
      args.push_back("--entry");
      args.push_back(std::string(silent ? "1" : "3") + ":" + sound + ":Line " + std::to_string(e));
      if (!sound.empty()) RegisterResource(sound.c_str(), 4, Tone(400));
    }
    EXPECT_EQ(RunFixtureGen(args), 0);
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 1, (dir.path() / "dialog.tlk").c_str()));
    SetApplicationTalkTable(&talk);
    c = Make(200, 200, 128);
    c->m_revealCountdown = 10;
    c->m_sName = "Mira";
    for (int e = 0; e < 100; ++e) c->m_baseStats.SetU32(F::kSoundSet + size_t(e) * 4, uint32_t(e + 1));
    c->m_baseStats.SetU32(F::kSoundSet + 60 * 4, 0xFFFFFFFF);  // kind 5's first entry is empty
  }
  ~VoiceWorld() {
    for (auto& t : creatures) t->m_voiceSound.Stop();
    SetApplicationTalkTable(nullptr);
    SetGameServicesForTest(nullptr);
    mixer.SetPlayObserver(nullptr);
    mixer.Shutdown();
    InstallProcessSoundMixer(nullptr);
    SetEngineMode(0);
  }
  // The entries the event played (the voice stopped after each, so every
  // event starts a new sound).
  std::vector<int> Events(int kind, int n, bool force = false) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      c->m_nLastVoiceEntry = -1;
      const size_t before = plays.size();
      c->PlaySoundSetEvent(kind, true, true, force);
      out.push_back(plays.size() > before ? c->m_nLastVoiceEntry : -1);
      c->m_voiceSound.Stop();
    }
    return out;
  }
  CSoundMixer mixer;
  std::vector<CSoundPlayRecord> plays;
  CScreenWorld world;
  GameServices services;
  CGameRules rules;
  TempDir dir;
  CTalkTable talk;
  TestCreature* c = nullptr;
};

TEST(CreatureVoices, RangesStopAtTheFirstEmptyEntry) {
  VoiceWorld w;
  int32_t start = -1;
  EXPECT_EQ(w.c->CountAvailableSoundEntries(5, &start), 0);  // 61 and 62 are filled, 60 is not
  EXPECT_EQ(start, 60);
  EXPECT_EQ(w.Events(5, 3), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(w.c->CountRangeEntries(0, 2), 2);
  w.c->m_baseStats.SetU32(F::kSoundSet + 1 * 4, 0);  // 0 ends a range as -1 does
  EXPECT_EQ(w.c->CountRangeEntries(0, 2), 1);
  // Kinds 50 and above are no event kinds.
  EXPECT_EQ(w.Events(50, 1), std::vector<int>{-1});
  EXPECT_EQ(w.Events(255, 1), std::vector<int>{-1});
}

TEST(CreatureVoices, SelectionVoicesTakeTurnsThenTheRareOnes) {
  VoiceWorld w;
  w.game.m_options.m_nSelectionSoundsFrequency = 3;
  // Nine turns of kind 21, then kind 23 entry by entry, then nine again.
  EXPECT_EQ(w.Events(20, 13), (std::vector<int>{20, 21, 22, 20, 21, 22, 20, 21, 22, 30, 31, 20, 21}));
  ASSERT_FALSE(w.plays.empty());
  EXPECT_EQ(w.plays.back().channel, 6);  // a non-member's selection voice
  EXPECT_FALSE(w.plays.back().positional);
  // A party member speaks on its own channel.
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  w.Events(20, 1);
  EXPECT_EQ(w.plays.back().channel, 7 + w.game.GetPortraitSlot(w.c->m_id));
}

TEST(CreatureVoices, SelectionFrequencyOneIsSilentUnlessForced) {
  VoiceWorld w;
  w.game.m_options.m_nSelectionSoundsFrequency = 1;
  EXPECT_EQ(w.Events(20, 2), (std::vector<int>{-1, -1}));
  EXPECT_EQ(w.Events(20, 1, true), std::vector<int>{20});
  // Frequency 2 speaks about one time in five.
  w.game.m_options.m_nSelectionSoundsFrequency = 2;
  int spoken = 0;
  for (int v : w.Events(20, 200)) spoken += v != -1;
  EXPECT_GT(spoken, 15);
  EXPECT_LT(spoken, 70);
}

TEST(CreatureVoices, CommandVoicesFollowTheirFrequency) {
  VoiceWorld w;
  w.game.m_options.m_nCommandSoundsFrequency = 2;  // only right after a selection
  EXPECT_EQ(w.Events(22, 1), std::vector<int>{-1});
  w.c->m_bJustSelected = 1;
  const std::vector<int> once = w.Events(22, 2);
  EXPECT_GE(once[0], 40);
  EXPECT_LE(once[0], 41);
  EXPECT_EQ(once[1], -1);
  EXPECT_FALSE(w.c->m_bJustSelected);
  // Engine mode 1: commands in turn.
  SetEngineMode(1);
  w.game.m_options.m_nCommandSoundsFrequency = 3;
  EXPECT_EQ(w.Events(22, 4), (std::vector<int>{40, 41, 40, 41}));
}

TEST(CreatureVoices, TheDeadSpeakOnlyTheirDeathCry) {
  VoiceWorld w;
  w.c->m_derivedStats.m_nState |= 0x800;
  for (int kind : {1, 2, 20, 21, 23, 24}) EXPECT_EQ(w.Events(kind, 1, true), std::vector<int>{-1}) << kind;
  const int cry = w.Events(13, 1)[0];
  EXPECT_TRUE(cry == 10 || cry == 11) << cry;
}

TEST(CreatureVoices, APlayingVoiceIsNotRestartedAndASilentLineStillShows) {
  VoiceWorld w;
  w.c->PlaySoundSetEvent(2, true, true, false);  // entry 4, a 400 ms sound
  ASSERT_EQ(w.plays.size(), 1u);
  EXPECT_EQ(w.plays[0].resource, "V4");
  EXPECT_GT(w.c->m_nHighlightCountdown, 0);  // the circle pulses with the sound
  w.c->PlaySoundSetEvent(2, true, true, false);
  EXPECT_EQ(w.plays.size(), 1u);  // the same resource plays on
  // The line went to the message window with the name in its colour.
  ASSERT_FALSE(w.world.m_coloredLines.empty());
  EXPECT_EQ(w.world.m_coloredLines[0].name, "Mira");
  EXPECT_EQ(w.world.m_coloredLines[0].text, "Line 4");
  EXPECT_EQ(w.world.m_coloredLines[0].textColor, 0xBED7D7u);
  // With subtitles off, a voiced line is not shown but a silent one is.
  w.game.m_options.m_displayVerbalText = 0;
  w.world.m_coloredLines.clear();
  w.c->m_voiceSound.Stop();
  w.Events(2, 1);
  EXPECT_TRUE(w.world.m_coloredLines.empty());
  w.Events(24, 1);  // entry 70: text only
  ASSERT_EQ(w.world.m_coloredLines.size(), 1u);
  EXPECT_EQ(w.world.m_coloredLines[0].text, "Line 70");
  // Effect text level without bit 0x20 shows nothing.
  w.game.m_options.m_nEffectTextLevel = 0x1F;
  w.Events(24, 1);
  EXPECT_EQ(w.world.m_coloredLines.size(), 1u);
}

TEST(CreatureVoices, GreetingAndEntriesPlayDirectly) {
  VoiceWorld w;
  w.c->PlayDialogGreeting(w.c);  // never talked to: kind 1
  ASSERT_EQ(w.plays.size(), 1u);
  EXPECT_TRUE(w.plays[0].resource == "V0" || w.plays[0].resource == "V1");
  w.c->m_voiceSound.Stop();
  w.c->m_nTimesTalkedTo = 1;
  w.c->PlayDialogGreeting(w.c);  // kind 20
  EXPECT_EQ(w.plays.back().resource, "V20");
  w.c->m_voiceSound.Stop();
  w.c->m_nTriggerValue = -300;  // silenced
  const size_t before = w.plays.size();
  w.c->PlayDialogGreeting(w.c);
  EXPECT_EQ(w.plays.size(), before);
  // An opcode-360 effect in either list lets it greet after all.
  for (bool equipped : {false, true}) {
    auto* e = new CActiveEffect;
    e->m_opcode = 360;
    (equipped ? w.c->EquippedEffects() : w.c->TimedEffectList()).AddTail(e);
    w.c->PlayDialogGreeting(w.c);
    EXPECT_EQ(w.plays.size(), before + 1) << equipped;
    const std::string said = w.plays.back().resource;
    EXPECT_TRUE(said == "V21" || said == "V22") << said;  // the next selection voices in turn
    w.c->m_voiceSound.Stop();
    w.plays.pop_back();
    (equipped ? w.c->EquippedEffects() : w.c->TimedEffectList()).DeleteAll();
  }

  w.c->PlaySoundSetEntry(100, false);
  EXPECT_EQ(w.plays.size(), before);
  w.c->PlaySoundSetEntry(33, true);
  EXPECT_EQ(w.plays.back().resource, "V33");
  EXPECT_NE(w.c->m_nFloatingTextId, -1);  // a floating text over the creature
  // 400 ms: min(400 / 30 + 15, 300) frames at 30 per second, scaled to the frame rate.
  EXPECT_EQ(w.c->GetSoundSetEntryLength(33), int32_t((400 / 30 + 15) * (g_nMaxFrameRate / 30.0)));
  EXPECT_EQ(w.c->GetSoundSetEntryLength(100), 0);
}

TEST(CreatureVoices, InASessionTheGreetingGoesOutAsTheSoundSetMessage) {
  VoiceWorld w;
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  GameServices services = w.services;
  services.session = &session;
  SetGameServicesForTest(&services);
  w.c->m_nTriggerValue = -300;  // not asked in a session
  w.c->m_nTimesTalkedTo = 1;
  w.c->PlayDialogGreeting(w.c);
  EXPECT_TRUE(w.plays.empty());  // nothing here until the message runs
  ASSERT_EQ(w.queue.pending.size(), 1u);
  auto* m = dynamic_cast<CNetMessageSpriteSoundEvent*>(w.queue.pending[0].get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_target, w.c->m_id);
  EXPECT_EQ(m->m_event, 20);
  EXPECT_EQ(m->m_first, 0);   // no text
  EXPECT_EQ(m->m_second, 1);  // pulse
  w.queue.Flush();  // its run speaks the first selection voice, pulsing the circle
  ASSERT_EQ(w.plays.size(), 1u);
  EXPECT_EQ(w.plays[0].resource, "V20");
  EXPECT_GT(w.c->m_nHighlightCountdown, 0);
  SetGameServicesForTest(&w.services);
}

TEST(CreatureVoices, BattleCriesOfStrangersWaitThirtyTicks) {
  VoiceWorld w;
  w.game.m_worldTimer.m_gameTime = 1000;
  EXPECT_EQ(w.Events(10, 2), (std::vector<int>{80, -1}));
  w.game.m_worldTimer.m_gameTime = 1029;
  EXPECT_EQ(w.Events(10, 1), std::vector<int>{-1});
  w.game.m_worldTimer.m_gameTime = 1030;
  EXPECT_EQ(w.Events(10, 1), std::vector<int>{80});
  // A party member does not wait; with "Attack Sounds" off nobody cries.
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  EXPECT_EQ(w.Events(10, 2), (std::vector<int>{80, 80}));
  w.game.m_options.m_nAttackSounds = 0;
  EXPECT_EQ(w.Events(10, 1), std::vector<int>{-1});
}

TEST(CreatureVoices, ACustomPrefixNamesTheSoundsBySuffix) {
  VoiceWorld w;
  // CSOUND: entry 4 plain "GRT", entry 5 "!ALT" only when it exists, entry
  // 0 "*" (not in a prefixed set).
  const std::string table = "2DA V1.0\n*\n   SUFFIX\n0 *\n1 A\n2 B\n3 C\n4 GRT\n5 !ALT\n";
  static const Bytes text(table.begin(), table.end());
  RegisterResource("CSOUND", 1012, text);
  CGameRules rules;  // reads CSOUND; becomes the active rules
  for (int k = 0; k < CGameRules::kSpeechEvents; ++k) {
    rules.m_speechFirst[k] = w.rules.m_speechFirst[k];
    rules.m_speechCount[k] = w.rules.m_speechCount[k];
  }
  RegisterResource("MIRAGRT", 4, Tone(300));
  w.c->m_soundSetPrefix = CResRef("MIRA");
  EXPECT_EQ(w.c->CountAvailableSoundEntries(1), 0);  // entry 0's suffix is "*"
  w.c->PlaySoundSetEvent(2, false, false, false);  // kind 2 is entry 4
  ASSERT_FALSE(w.plays.empty());
  EXPECT_EQ(w.plays.back().resource, "MIRAGRT");
  // A '!' suffix whose sound does not exist keeps the talk table's sound.
  CString line;
  CResRef sound;
  w.c->GetSoundSetEntry(5, line, sound);
  EXPECT_EQ(sound, CResRef("V5"));
  RegisterResource("MIRAALT", 4, Tone(300));
  w.c->GetSoundSetEntry(5, line, sound);
  EXPECT_EQ(sound, CResRef("MIRAALT"));
}

}  // namespace
}  // namespace vortan::testing
