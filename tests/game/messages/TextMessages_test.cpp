// Tests of the text messages: generator bytes both ways, the message-box line rules, speakers' names and floating texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/objects/AreaAnimation.h"
#include "area/objects/AreaFloatingText.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/messages/MessageFactory.h"
#include "support/QuietWorldScreen.h"
#include "support/TempDir.h"
#include "net/messages/PendingMessages.h"
#include "net/session/MultiplayerSession.h"
#include "MessageLayouts.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "text-flow-messages";

const Case kTextCases[] = {
    {"displaytext", 16, kRoundTrip},    {"displaytext_plain", 16, kRoundTrip}, {"displaytext_unknown", 16, kTaken},
    {"displaytext_past", 16, kRefused}, {"textref", 17, kRoundTrip},           {"textref_float", 17, kRoundTrip},
    {"textref_none", 17, kRoundTrip},   {"stringsound", 70, kRoundTrip},       {"stringsound_float", 70, kRoundTrip},
    {"floatingref", 135, kRoundTrip},   {"floatingref_none", 135, kRoundTrip},
};

// The first cut-scene mode's reader keeps only the flag (its run serves the
// whole game), so neither of its cases comes back with a target.
const Case kFlowCases[] = {
    {"cutscene_on", 15, kTaken},   {"cutscene_unknown", 15, kTaken}, {"cutsceneex_on", 123, kRoundTrip},
    {"fade_out", 73, kRoundTrip},      {"fade_in_short", 73, kRoundTrip}, {"scroll", 89, kRoundTrip},
    {"scroll_still", 89, kRoundTrip},  {"save", 90, kRoundTrip},         {"commenttimer", 104, kRoundTrip},
    {"commentblock", 105, kRoundTrip}, {"travel", 132, kRoundTrip},      {"travel_empty", 132, kRoundTrip},
};

const Case kScriptCases[] = {
    {"usemark", 43, kRoundTrip},        {"actionmark", 45, kRoundTrip},          {"firsttrigger", 46, kRoundTrip},
    {"triggerobject", 47, kRoundTrip},  {"triggerobject_noinst", 47, kRoundTrip}, {"triggerobject_badinst", 47, kRefused},
    {"addtrigger", 52, kRoundTrip},     {"addtrigger_anyone", 52, kRoundTrip},   {"clearactions", 60, kRoundTrip},
    {"setscript", 122, kRoundTrip},     {"variablerecord", 101, kRoundTrip},
    {"variablerecord_unknown", 101, kTaken}, {"variablerecord_short", 101, kRefused},
};
const Case kAreaObjectCases[] = {
    {"spawnenabled", 75, kRoundTrip},   {"spawnnow", 76, kRoundTrip},          {"animactive", 77, kRoundTrip},
    {"animactive_two", 77, kRoundTrip}, {"animsequence", 124, kRoundTrip},     {"animpalette", 125, kRoundTrip},
    {"animflags", 146, kRoundTrip},
    {"visualeffect", 86, kRoundTrip},   {"visualeffect_none", 86, kRoundTrip}, {"visualeffect_long", 86, kRefused},
};
const Case kWorldCases[] = {
    {"campaign", 139, kRoundTrip},        {"worldmap", 136, kRoundTrip},
    {"worldmapflags", 140, kRoundTrip},   {"worldmapflags_clear", 140, kRoundTrip},
    {"battlemusic", 97, kRoundTrip},      {"areasong", 133, kRoundTrip},
    {"areascriptword", 109, kRoundTrip},  {"worldscreenbyte", 107, kRoundTrip},
    {"worlddialogbyte", 103, kRoundTrip}, {"visibleareasong", 144, kRoundTrip},
    {"worldscreencountdown", 106, kRoundTrip},
    {"showarea", 59, kRoundTrip},         {"showarea_noname", 59, kRoundTrip},
    {"timedcreature", 85, kRoundTrip},    {"timedcreature_unknown", 85, kRefused},
    {"gamewords", 138, kRoundTrip},       {"playerdialog", 95, kRoundTrip},
    {"dream", 74, kRoundTrip},            {"dream_none", 74, kRoundTrip},
    {"partylocations", 120, kRoundTrip},  {"partylocations_empty", 120, kRoundTrip},
    {"partylocations_short", 120, kRefused},
};

// A taken case's unknown target comes back as (0, -1).
TEST(TextMessageLayouts, EveryLayoutRoundTripsAndTruncationsAreRefused) {
  MessageWorld world;
  world.Add<CAreaObject>(kTargetOwner, kTargetRemote);
  world.Add<CAreaObject>(kSecondOwner, kSecondRemote);
  CheckLayoutCases(kTextCases, kCommand, true);
  CheckLayoutCases(kFlowCases, kCommand, true);
  CheckLayoutCases(kScriptCases, kCommand, true);
  CheckLayoutCases(kAreaObjectCases, kCommand, true);
  CheckLayoutCases(kWorldCases, kCommand, true);
}

// The world screen's message window as the runs reach it.
class RecordingWorld : public QuietWorldScreen {
 public:
  int32_t DisplayTextColored(const CString& name, const CString& text, uint32_t, uint32_t, int32_t marker,
                             int32_t, int32_t, int32_t) override {
    lines.push_back(std::string(name.GetString()) + "|" + text.GetString());
    markers.push_back(marker);
    return 0;
  }
  std::vector<std::string> lines;
  std::vector<int32_t> markers;
};

// A game object (which installs the runs), an area holding Orla in party
// slot 1, and a talk table: 1 "Orla's line.", 2 "Second line."
class TextRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunFixtureGen({"tlk", dir / "dialog.tlk", "--entry", "1::Nobody", "--entry", "1::Orla's line.",
                             "--entry", "1::Second line.", "--entry", "1::Guard"}),
              0);
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir / "dialog.tlk").c_str()));
    SetApplicationTalkTable(&talk);
    services.world = &screen;
    services.game = &game;
    SetGameServicesForTest(&services);
    orla = area.Creature(100, 120);
    orla->m_sName = "Orla";
    orla->m_bNameLooked = true;
    game.m_characterSlots[1] = orla->m_id;
  }
  void TearDown() override {
    SetGameServicesForTest(nullptr);
    SetApplicationTalkTable(nullptr);
    game.m_characterSlots[1] = -1;
  }
  CAreaFloatingText* Floating(CScriptedObject& o) {
    return dynamic_cast<CAreaFloatingText*>(ResolveObject(o.m_nFloatingTextId));
  }
  std::unique_ptr<CNetMessageDisplayTextRef> TextRef(uint32_t name, uint8_t mode, uint8_t dialog) {
    auto m = std::make_unique<CNetMessageDisplayTextRef>(name, 1, 0, 0, -1, orla->m_id);
    m->m_mode = mode;
    m->m_bDialog = dialog;
    return m;
  }
  TempDir dir;
  CTalkTable talk;
  RecordingWorld screen;
  GameServices services;
  CMerGame game;
  AreaBuilder area;
  CGameSprite* orla = nullptr;
};

// The window line of each class under the duplicate option and the own
// dialog mode: a floating message writes a line only while duplicates are
// on; a line without its dialog flag stays out during this machine's
// dialog; floating mode 2 never writes one; 70 is kept out of any own
// dialog.
TEST_F(TextRunsTest, WindowLinesFollowTheDuplicateOptionAndTheDialogMode) {
  const struct {
    const char* what;
    std::function<void()> run;
    int32_t duplicate, mode;
    bool line;
  } cases[] = {
      {"16 floating, duplicates off", [&] {
         CNetMessageDisplayText m("Orla", "Hi.", 0, 0, -1, orla->m_id);
         m.m_flags[CNetMessageDisplayText::kFloating] = 1;
         m.Run();
       }, 0, -1, false},
      {"16 floating, duplicates on", [&] {
         CNetMessageDisplayText m("Orla", "Hi.", 0, 0, -1, orla->m_id);
         m.m_flags[CNetMessageDisplayText::kFloating] = 1;
         m.Run();
       }, 1, -1, true},
      {"16 in own dialog", [&] { CNetMessageDisplayText("Orla", "Hi.", 0, 0).Run(); }, 1, 1282, false},
      {"16 in own dialog, dialog flag", [&] {
         CNetMessageDisplayText m("Orla", "Hi.", 0, 0);
         m.m_flags[CNetMessageDisplayText::kDialog] = 1;
         m.Run();
       }, 1, 1282, true},
      {"16 watching a dialog", [&] { CNetMessageDisplayText("Orla", "Hi.", 0, 0).Run(); }, 1, 386, true},
      {"17 mode 0", [&] { TextRef(3, 0, 0)->Run(); }, 0, -1, true},
      {"17 mode 1, duplicates off", [&] { TextRef(3, 1, 0)->Run(); }, 0, -1, false},
      {"17 mode 1, duplicates on", [&] { TextRef(3, 1, 0)->Run(); }, 1, -1, true},
      {"17 mode 2", [&] { TextRef(3, 2, 1)->Run(); }, 1, -1, false},
      {"17 own dialog", [&] { TextRef(3, 0, 0)->Run(); }, 1, 1282, false},
      {"17 own dialog, dialog flag", [&] { TextRef(3, 0, 1)->Run(); }, 1, 1282, true},
      {"70 floating, duplicates off", [&] {
         CNetMessageDisplayStringSound m(3, 1, 0, 0, orla->m_id);
         m.m_bFloating = 1;
         m.Run();
       }, 0, -1, false},
      {"70 plain", [&] { CNetMessageDisplayStringSound(3, 1, 0, 0, orla->m_id).Run(); }, 0, -1, true},
      {"70 own dialog", [&] { CNetMessageDisplayStringSound(3, 1, 0, 0, orla->m_id).Run(); }, 1, 1282, false},
  };
  for (const auto& c : cases) {
    screen.lines.clear();
    game.m_options.m_bDuplicateFloatingText = c.duplicate;
    game.m_nInteractionMode = c.mode;
    c.run();
    EXPECT_EQ(screen.lines.size(), c.line ? 1u : 0u) << c.what;
  }
  game.m_nInteractionMode = -1;
}

// Name strrefs -7..-2 are portrait positions (slot 1 is -3; an empty slot
// gives no name); -1 and any other strref come from the talk table.
TEST_F(TextRunsTest, SpeakerStrrefsNamePortraitPositionsOrTalkTableEntries) {
  const struct {
    uint32_t name;
    const char* line;
  } cases[] = {{uint32_t(-3), "Orla|Orla's line."},
               {uint32_t(-2), "|Orla's line."},
               {uint32_t(-7), "|Orla's line."},
               {uint32_t(-1), "|Orla's line."},
               {3, "Guard|Orla's line."}};
  for (const auto& c : cases) {
    screen.lines.clear();
    TextRef(c.name, 0, 0)->Run();
    ASSERT_EQ(screen.lines.size(), 1u) << int32_t(c.name);
    EXPECT_EQ(screen.lines[0], c.line) << int32_t(c.name);
  }
}

// Two floating messages in a row: 16 and 17 replace the shown text with a
// new one, 70 and 135 change the shown one in place.
TEST_F(TextRunsTest, ReplacingClassesMakeANewTextAndUpdatingClassesReuseIt) {
  const struct {
    const char* what;
    std::function<void(uint32_t strref)> run;
    bool reuse;
  } cases[] = {
      {"16", [&](uint32_t s) {
         CNetMessageDisplayText m("", s == 1 ? "Orla's line." : "Second line.", 0, 0, -1, orla->m_id);
         m.m_flags[CNetMessageDisplayText::kFloating] = 1;
         m.Run();
       }, false},
      {"17", [&](uint32_t s) {
         auto m = TextRef(0, 2, 0);
         m->m_text = s;
         m->Run();
       }, false},
      {"70", [&](uint32_t s) {
         CNetMessageDisplayStringSound m(uint32_t(-1), s, 0, 0, orla->m_id);
         m.m_bFloating = 1;
         m.Run();
       }, true},
      {"135", [&](uint32_t s) {
         CNetMessageFloatingTextRef m(s, 0xFFB4B4, orla->m_id, false);
         m.m_point = CPoint(300, 200);
         m.Run();
       }, true},
  };
  for (const auto& c : cases) {
    orla->m_nFloatingTextId = -1;
    c.run(1);
    CAreaFloatingText* first = Floating(*orla);
    ASSERT_NE(first, nullptr) << c.what;
    EXPECT_EQ(first->m_text, "Orla's line.") << c.what;
    const int32_t firstId = first->m_id;
    c.run(2);
    CAreaFloatingText* second = Floating(*orla);
    ASSERT_NE(second, nullptr) << c.what;
    EXPECT_EQ(second->m_text, "Second line.") << c.what;
    EXPECT_EQ(second->m_id == firstId, c.reuse) << c.what;
    if (!c.reuse) {
      EXPECT_EQ(ResolveObject(firstId), nullptr) << c.what << ": the replaced text is gone";
    }
    second->RemoveFromArea();
  }
}

// A missing target skips the floating text but still writes the line.
TEST_F(TextRunsTest, AnUnknownTargetStillWritesTheLine) {
  game.m_options.m_bDuplicateFloatingText = 1;
  auto m = TextRef(3, 1, 0);
  m->m_targetId = -1;
  m->Run();
  EXPECT_EQ(screen.lines.size(), 1u);
  EXPECT_EQ(orla->m_nFloatingTextId, -1);
}

// A received clear-actions message leaves a creature standing (sequence 7)
// with no path and no actions; another scripted object only loses its
// actions.
TEST_F(TextRunsTest, ClearActionsLeavesACreatureStandingWithoutAPath) {
  CScriptAction walk;
  walk.m_id = 23;
  orla->m_actionQueue.push_back(new CScriptAction(walk));
  orla->m_curAction = walk;
  orla->m_pPath = new int32_t[2]{5, 6};
  orla->m_nPathLength = 2;
  orla->m_nSequence = 10;
  CNetMessageClearActions message;
  message.m_targetId = orla->m_id;
  message.Run();
  EXPECT_TRUE(orla->m_actionQueue.empty());
  EXPECT_EQ(orla->m_curAction.m_id, 0);
  EXPECT_EQ(orla->m_pPath, nullptr);
  EXPECT_EQ(orla->m_nPathLength, 0);
  EXPECT_EQ(orla->m_nSequence, 7);
}

// Received through the wire: active 0 freezes a static animation (bit 0x8),
// 1 and 2 alike clear the bit; the message for another kind changes
// nothing.
TEST(AnimationActiveMessage, ZeroFreezesAndAnyOtherValueClears) {
  MessageWorld world;
  StaticAnimationRecord record;
  auto* animation = world.Add<CAreaAnimation>(kTargetOwner, kTargetRemote, record);
  const struct {
    const char* name;
    uint32_t before, after;
  } cases[] = {{"animactive", 0x1, 0x9}, {"animactive_two", 0x9, 0x1}, {"animactive_two", 0x1, 0x1}};
  for (const auto& c : cases) {
    animation->SetFlagBit(0xFFFFFFFFu, false);
    animation->SetFlagBit(c.before, true);
    auto m = CreateGameMessage(77);
    ASSERT_TRUE(m->Unmarshal(Packet(77, Payload(c.name, kCommand)))) << c.name;
    m->Run();
    EXPECT_EQ(animation->GetRecord().flags, c.after) << c.name << " from " << c.before;
  }
  Bytes one = Payload("animactive", kCommand);
  one.back() = 1;
  animation->SetFlagBit(0xFFFFFFFFu, false);
  animation->SetFlagBit(0x9, true);
  auto m = CreateGameMessage(77);
  ASSERT_TRUE(m->Unmarshal(Packet(77, one)));
  m->Run();
  EXPECT_EQ(animation->GetRecord().flags, 0x1u);
}

// A world screen that counts its pause toggles.
class PausingWorld : public QuietWorldScreen {
 public:
  int32_t TogglePauseGame(uint8_t, uint8_t, int32_t, uint8_t, uint8_t) override {
    ++toggles;
    m_bPaused = !m_bPaused;
    return 1;
  }
  int toggles = 0;
};

// Entering cut-scene mode 1 un-pauses a paused game on the host or alone,
// never on a client; leaving it keeps a mode that changed meanwhile but
// always clears the cut-scene flag and starts the exit counter.
TEST(CutsceneModeMessage, UnpausesOnlyWhereTheGameIsDecidedAndLeavesOnlyItsOwnMode) {
  const struct {
    const char* what;
    uint8_t active, hosting;
    int toggles;
  } entering[] = {{"alone", 0, 0, 1}, {"host", 1, 1, 1}, {"client", 1, 0, 0}};
  for (const auto& c : entering) {
    CMerGame game;
    PausingWorld world;
    CMultiplayerSession session;
    session.m_bSessionActive = c.active;
    session.m_bHosting = c.hosting;
    GameServices services;
    services.game = &game;
    services.world = &world;
    services.session = &session;
    SetGameServicesForTest(&services);
    world.m_bPaused = true;
    CNetMessageCutsceneMode(1, -1, -1).Run();
    EXPECT_EQ(world.toggles, c.toggles) << c.what;
    EXPECT_EQ(game.m_nInteractionMode, CMerGame::kModeCutscene) << c.what;
    EXPECT_EQ(game.m_bCutscene, 1) << c.what;
    // Not paused: nothing to toggle.
    world.m_bPaused = false;
    world.toggles = 0;
    CNetMessageCutsceneMode(1, -1, -1).Run();
    EXPECT_EQ(world.toggles, 0) << c.what;

    game.SetInteractionMode(1282);
    CNetMessageCutsceneMode(0, -1, -1).Run();
    EXPECT_EQ(game.m_nInteractionMode, 1282) << c.what;
    EXPECT_EQ(game.m_bCutscene, 0) << c.what;
    EXPECT_EQ(world.m_nCutsceneEndCountdown, 15) << c.what;
    CNetMessageCutsceneMode(1, -1, -1).Run();
    CNetMessageCutsceneMode(0, -1, -1).Run();
    EXPECT_EQ(game.m_nInteractionMode, -1) << c.what;
    SetGameServicesForTest(nullptr);
  }
}

}  // namespace
}  // namespace vortan::testing
