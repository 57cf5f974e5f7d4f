// The creature's feedback lines: the option's bits, the to-hit line, the walk limiters, held-back reports, the party's kinds and the composed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/CombatFixture.h"
#include "creature/FeedbackFixture.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Sends feedback kinds through BuildFeedbackText and checks what comes out and where. Output
// appears in two places: the world's message queue, read by the Posted helpers as string
// references, composed lines and sound events, and the message window, read through Local or
// Lines. Option bits, party membership, interaction mode and active screen all affect the result,
// so tests set them before calling Show. The member c is built from w, which is why w has to be
// declared first.
struct Feedback {
  CombatWorld w;
  FeedbackTalk talk;
  MessageWindow window;
  FightingCreature* c = w.Fighter(100, 100, 2);
  // The string reference comes before the fourth value here, and -1 stands for none. Most kinds
  // use only a few of the values, hence the defaults.
  void Show(int32_t kind, int32_t v1 = 0, int32_t v2 = 0, int32_t v3 = 0, int32_t strref = -1, int32_t v4 = 0,
            const char* text = "") {
    c->BuildFeedbackText(kind, v1, v2, v3, strref, v4, CString(text));
  }
  void JoinParty() {
    w.game.m_portraitOrder[0] = c->m_id;
    w.game.m_nPartySize = 1;
  }
  // The local lines without the speaker's name.
  std::vector<std::string> Local() const {
    std::vector<std::string> out;
    // Keeps what follows the last space. With no space, rfind gives npos, and adding 1 wraps to 0,
    // so the whole line is kept. A text of several words would lose all but the last, so tests for
    // those search Lines directly.
    for (const std::string& line : window.Lines()) out.push_back(line.substr(line.rfind(' ') + 1));
    return out;
  }
  void Clear() {
    // Empties both outputs, so that later checks see only what was shown after this point.
    w.queue.pending.clear();
    window.screen.m_lines.clear();
  }
};

TEST(Feedback, TheOptionBitsGateLinesButNotTheirSoundEvents) {
  Feedback f;
  // With no bits set, only the ungated kind 21 still shows text. Sound event 37 is posted here and
  // again in the second half, so the bits hold back lines, not sounds.
  f.w.game.m_options.m_nEffectTextLevel = 0;
  f.Show(2);                 // a critical hit
  f.Show(4, 15, 1, 12);      // a to-hit roll
  f.Show(8);                 // a local line of bit 0x10
  f.Show(21);                // ungated
  EXPECT_EQ(PostedStrrefs(f.w.queue), std::vector<uint32_t>{0xF0008B});
  EXPECT_TRUE(PostedLines(f.w.queue).empty());
  EXPECT_TRUE(f.Local().empty());
  EXPECT_EQ(PostedSoundEvents(f.w.queue), std::vector<int>{37});
  f.Clear();
  f.w.game.m_options.m_nEffectTextLevel = 0x2 | 0x10;
  f.Show(2);
  f.Show(8);
  EXPECT_EQ(PostedStrrefs(f.w.queue), std::vector<uint32_t>{0xF0006D});
  EXPECT_EQ(PostedSoundEvents(f.w.queue), std::vector<int>{37});
  EXPECT_EQ(f.Local(), std::vector<std::string>{"#8D"});
}

// The middle number is the total minus the die: 16 - 12 gives "+ 4", 5 - 12 gives "- 7", and a
// difference of 0 is written with a plus. The off-hand value changes the opening string from #53
// to #54, and a hit ends in #7F where a miss ends in #96.
TEST(Feedback, ToHitLineShowsTheDieTheDifferenceAndTheTotal) {
  struct Case {
    int32_t total, hit, roll, offHand;
    const char* line;
  } cases[] = {{16, 1, 12, 0, "#5312 + 4 = 16 : #7F"},
               {5, 0, 12, 1, "#5412 - 7 = 5 : #96"},
               {12, 0, 12, 0, "#5312 + 0 = 12 : #96"},
               {-3, 0, 1, 0, "#531 - 4 = -3 : #96"}};
  for (const Case& c : cases) {
    Feedback f;
    f.w.game.m_options.m_nEffectTextLevel = 0x1;
    f.Show(4, c.total, c.hit, c.roll, -1, c.offHand);
    EXPECT_EQ(PostedLines(f.w.queue), std::vector<std::string>{c.line});
  }
}

TEST(Feedback, WalkLinesAreLimitedUntilTheNextActionAndTheDelay) {
  for (int32_t kind : {14, 15}) {
    const uint32_t strref = kind == 14 ? 0xF00071 : 0xF00072;
    Feedback f;
    f.Show(kind);
    f.Show(kind);
    EXPECT_EQ(PostedStrrefs(f.w.queue).size(), 1u) << kind;
    // These two get through although the flag and the delay are both active, bringing the count
    // from 1 to 3.
    f.Show(kind, 1);  // value 1 always shows
    f.Show(kind, 1);
    EXPECT_EQ(PostedStrrefs(f.w.queue).size(), 3u) << kind;
    // A new action clears the flag, but the delay still holds it back.
    f.c->ResetFeedbackLimiters();
    f.Show(kind);
    EXPECT_EQ(PostedStrrefs(f.w.queue).size(), 3u) << kind;
    // The delay lasts 100 calls. After 99 the line is still held back, and the single call further
    // down releases it.
    for (int i = 0; i < 99; ++i) f.c->LowerFeedbackDelays();
    f.Show(kind);
    EXPECT_EQ(PostedStrrefs(f.w.queue).size(), 3u) << kind;
    f.c->LowerFeedbackDelays();
    f.Show(kind);
    f.Show(kind);  // shown again: flag and delay hold once more
    EXPECT_EQ(PostedStrrefs(f.w.queue), (std::vector<uint32_t>{strref, strref, strref, strref})) << kind;
    // The other kind has its own limiter.
    f.Show(kind == 14 ? 15 : 14);
    // Four lines of the first kind plus one of the other: holding back one kind must not silence
    // its neighbour.
    EXPECT_EQ(PostedStrrefs(f.w.queue).size(), 5u) << kind;
  }
}

// While one of these modes is on, kinds 12, 13 and 4 are stored on the creature, whereas 36, 48
// and 50 are handled at once and never join the stored list.
TEST(Feedback, HoldingModesKeepReportsButThreeKinds) {
  for (int32_t mode : {0x182, 0x502}) {
    Feedback f;
    TestAppHost host;
    f.JoinParty();
    f.w.game.m_nInteractionMode = mode;
    f.Show(12);
    f.Show(13);
    f.Show(4, 15, 1, 12, -1, 0);
    ASSERT_EQ(f.c->m_deferredFeedback.size(), 3u) << mode;
    f.Show(36, FeedbackTalk::kGained, 0, 0, FeedbackTalk::kFire);
    f.Show(48);
    f.Show(50, 250);
    EXPECT_EQ(f.c->m_deferredFeedback.size(), 3u) << mode;
    EXPECT_EQ(f.window.Lines().size(), 1u) << mode;  // the special ability; 48 waits for no one but shows nothing
    EXPECT_NE(f.window.Lines()[0].find("Gained Fire"), std::string::npos) << f.window.Lines()[0];
    EXPECT_EQ(PostedLines(f.w.queue), std::vector<std::string>{"#9E 250"}) << mode;
    EXPECT_EQ(PostedSoundEvents(f.w.queue), std::vector<int>{40}) << mode;
    EXPECT_TRUE(PostedStrrefs(f.w.queue).empty()) << mode;
    // Replaying waits for the mode to end, then shows the reports in order.
    f.c->ReplayDeferredFeedback();
    // Replaying too early must not lose anything: with the mode still on, all three reports stay
    // stored.
    EXPECT_EQ(f.c->m_deferredFeedback.size(), 3u) << mode;
    f.w.game.m_nInteractionMode = -1;
    f.w.game.m_options.m_nEffectTextLevel = 0x1 | 0x10;
    // Removes the output of the three immediate kinds, so whatever follows can come only from the
    // replay.
    f.Clear();
    f.c->ReplayDeferredFeedback();
    EXPECT_TRUE(f.c->m_deferredFeedback.empty());
    EXPECT_EQ(PostedStrrefs(f.w.queue), std::vector<uint32_t>{0xF0003D});
    EXPECT_EQ(f.Local(), std::vector<std::string>{"#7D"});
    // The stored report kept its values: total 15 with a die of 12 gives the difference 3.
    EXPECT_EQ(PostedLines(f.w.queue), std::vector<std::string>{"#5312 + 3 = 15 : #7F"});
  }
}

TEST(Feedback, SpecialAbilityIsQuietWhileACharacterIsMade) {
  Feedback f;
  TestAppHost host;
  host.activeScreen = ScreenKind::CreateChar;
  f.Show(36, FeedbackTalk::kGained, 0, 0, FeedbackTalk::kFire);
  EXPECT_TRUE(f.window.Lines().empty());
  host.activeScreen = ScreenKind::Character;
  f.Show(36, FeedbackTalk::kGained, 0, 0, FeedbackTalk::kGoblin);
  // Exactly one line also shows that the report made on the creation screen was dropped, not kept
  // for later.
  ASSERT_EQ(f.window.Lines().size(), 1u);
  EXPECT_NE(f.window.Lines()[0].find("Gained Goblin"), std::string::npos);
}

// Kind 49 falls back to #8F for a reference of 0 as well as -1. Class 21 has its own text for kind
// 57, and value1 chooses between the two texts of kind 51.
TEST(Feedback, LocalLinesByStrrefAndClass) {
  struct Case {
    int32_t kind, strref, value1;
    uint8_t cls;
    bool party;
    std::vector<std::string> lines;
  } cases[] = {
      {49, 0, 0, 2, false, {"#8F"}},
      {49, -1, 0, 2, false, {"#8F"}},
      {49, FeedbackTalk::kFire, 0, 2, false, {"Fire"}},
      {57, -1, 0, 21, true, {"#A7"}},
      {57, -1, 0, 2, true, {"#65"}},
      {58, -1, 0, 21, true, {"#A8"}},
      {57, -1, 0, 21, false, {}},  // the party's own kind: no line for others
      {51, -1, 1, 2, false, {"#BA"}},
      {51, -1, 2, 2, false, {"#BB"}},
  };
  for (const Case& c : cases) {
    Feedback f;
    if (c.party) f.JoinParty();
    f.c->m_liveTypeAI.m_Class = c.cls;
    f.Show(c.kind, c.value1, 0, 0, c.strref);
    EXPECT_EQ(f.Local(), c.lines) << c.kind << " strref " << c.strref << " class " << int(c.cls);
    // These lines belong to the local window alone; a copy in the queue would be wrong.
    EXPECT_TRUE(PostedStrrefs(f.w.queue).empty()) << c.kind;
  }
}

TEST(Feedback, ComposedLinesJoinTheirStringsAndTokens) {
  struct Case {
    int32_t kind, value1, strref;
    const char* text;
    const char* line;
  } cases[] = {
      {5, 1, FeedbackTalk::kFire, "Goblin", "#6A Fire : Goblin"},
      {5, 0, FeedbackTalk::kFire, "", "Fire"},  // the spell string's text only with value1
      {70, 1, FeedbackTalk::kFire, "", "#69 Fire"},
      {6, 0, FeedbackTalk::kGoblin, "", "#55 Goblin"},
      {7, 1, FeedbackTalk::kGoblin, "", "Goblin#9D"},
      {7, 0, FeedbackTalk::kGoblin, "", "Goblin#9C"},
      {50, 1234, -1, "", "#9E 1234"},
      {79, -2, -1, "", "#C9 -2"},
      {82, 0, -1, "", "#AE"},
      {82, 3, -1, "", "#AE: #6C (3)"},
      {0xF000CA, 0, FeedbackTalk::kFire, "", "#CA Fire"},
  };
  // The "#" tokens show the low byte of a string reference in hex, as the last row makes plain:
  // kind 0xF000CA is itself used as the reference and prints as #CA.
  for (const Case& c : cases) {
    Feedback f;
    f.w.game.m_options.m_nEffectTextLevel = 0xFF;
    f.Show(c.kind, c.value1, 0, 0, c.strref, 0, c.text);
    EXPECT_EQ(PostedLines(f.w.queue), std::vector<std::string>{c.line}) << c.kind;
  }
  // The target token of the party's kind 67, and a party member named by
  // its portrait index (-2 - index).
  Feedback f;
  // Joining puts the creature at portrait index 0, so the -2 passed with kind 71 below means this
  // member: -2 - 0.
  f.JoinParty();
  f.c->m_sName = "Imoen";
  f.c->m_bNameLooked = true;
  f.Show(67, 0, 0, 0, FeedbackTalk::kGoblin);
  f.Show(71, 0, 0, 0, -2);
  EXPECT_EQ(PostedLines(f.w.queue), (std::vector<std::string>{"#67 Goblin", "#52 Imoen"}));
}

// The reference is 0xF00055 plus the multiplier: 2 gives 0xF00057 and 9 gives 0xF0005E. The values
// 1 and 10 lie just outside that range and show nothing.
TEST(Feedback, BackstabLineFollowsTheMultiplier) {
  struct Case {
    int32_t multiplier;
    std::vector<uint32_t> shown;
  } cases[] = {{2, {0xF00057}}, {5, {0xF0005A}}, {9, {0xF0005E}}, {1, {}}, {10, {}}};
  for (const Case& c : cases) {
    Feedback f;
    // The statistic and the value passed to Show are given the same number, so the two agree in
    // every row.
    f.c->m_derivedStats.SetStat(56, c.multiplier);
    f.Show(1, c.multiplier);
    EXPECT_EQ(PostedStrrefs(f.w.queue), c.shown) << c.multiplier;
  }
}

TEST(Feedback, QuietKindsAndSoundOnlyKinds) {
  Feedback f;
  // Kinds with no output, including numbers such as 0 and 1000, must pass through without posting
  // or showing anything.
  for (int32_t kind : {29, 42, 43, 44, 45, 46, 47, 59, 0, 84, 1000}) f.Show(kind);
  EXPECT_TRUE(f.w.queue.pending.empty());
  EXPECT_TRUE(f.window.Lines().empty());
  f.Show(63);
  f.Show(75);
  EXPECT_EQ(PostedStrrefs(f.w.queue), (std::vector<uint32_t>{0xF000B2, 0xF000B3}));
  EXPECT_EQ(PostedSoundEvents(f.w.queue), (std::vector<int>{43, 43}));
}

}  // namespace
}  // namespace vortan::testing
