// Party gold, experience shares, reputation and the party feedback lines they show.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TalkTableResources.h"
#include "game/FeedbackMessages.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// The engine strings the feedback uses, as talk-table entries (index order).
struct TalkLine {
  uint32_t engine;  // 0 for an ordinary strref at this index
  const char* spec;  // FLAGS:SOUND:TEXT
};
// The position in this list is the string's number: DisplayFeedback(3, 8) finds "Sword" because it
// is entry 8. Inserting a row in the middle would shift the numbers the tests pass, so new rows
// belong at the end.
const std::vector<TalkLine> kTalk = {
    {0xF00077, "3:GOLDUP:Gold gained"},   // 0
    {0xF00093, "1::Gold lost"},           // 1
    {0xF00076, "1::Experience"},          // 2
    {0xF00079, "1::Reputation up"},       // 3
    {0xF00095, "1::Reputation down"},     // 4
    {0xF00088, "1::Journal"},             // 5
    {0xF00087, "1::New entry"},           // 6
    {0xF00078, "5::Received <ITEM>"},     // 7
    {0, "1::Sword"},                      // 8
    {0, "1::\\nHidden first line"},       // 9
    {0, "1::  Find the ring\\nin the well"},  // 10
    {0xF00089, "5::Travelled <DURATION>"},    // 11
    {0xF003FF, "1::one hour"},                // 12
    {0xF003FE, "1::<HOUR> hours"},            // 13
};

class Economy : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    Fresh();
  }
  // The talk table pointer is cleared first because it points into this fixture. The builder goes
  // before the game, as in Fresh(), and the process context is reset last, when neither of them
  // needs it.
  void TearDown() override {
    SetApplicationTalkTable(nullptr);
    b.reset();
    game.reset();
    ResetProcessContext();
  }
  // A new game object and area; the game's registry deletes the creatures,
  // so the builder goes first.
  void Fresh() {
    b.reset();
    game.reset();
    queue.m_queued.clear();
    game = std::make_unique<CMerGame>();
    b = std::make_unique<AreaBuilder>();
    game->m_pPartyMessageQueue = &queue;
    game->m_options.m_bNoDifficultyBasedXPBonus = 0;
    // 0x10 is the bit that lets feedback through; without it the checks on displayed lines would
    // find nothing.
    game->m_options.m_nEffectTextLevel = 0x10;
  }
  void UseTalkTable() {
    std::vector<std::string> args = {"tlk", (dir.path() / "dialog.tlk").string()};
    // Every engine string starts unmapped as 0xFFFFFFFF, and the loop fills in those that have an
    // entry in kTalk. The slot is the engine number less the first one, and its value is the
    // entry's position: the slot for 0xF00076 holds 2.
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    for (size_t i = 0; i < kTalk.size(); ++i) {
      args.push_back("--entry");
      args.push_back(kTalk[i].spec);
      if (kTalk[i].engine != 0) engine[kTalk[i].engine - CTalkTable::kFirstEngineStrref] = uint32_t(i);
    }
    ASSERT_EQ(RunFixtureGen(args), 0);
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
  }
  // Bit i of deadMask gives the i-th creature the dead state 0x800 before it joins, so 0b010 makes
  // the second of three dead. The ids come back in joining order, and the queue is cleared so that
  // the joins leave no messages behind.
  std::vector<int32_t> Join(int n, uint32_t deadMask = 0) {
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) {
      StubCreature* c = b->Creature(100 + 20 * i, 100, 0, (deadMask >> i) & 1 ? 0x800 : 0);
      EXPECT_TRUE(game->AddCharacterToParty(c->m_id, -1));
      ids.push_back(c->m_id);
    }
    queue.m_queued.clear();
    return ids;
  }
  // Returns the queued messages of type T in posting order. The queue still owns them, so the
  // pointers must not be used after it has been cleared.
  template <typename T>
  std::vector<T*> Queued() {
    std::vector<T*> out;
    for (auto& m : queue.m_queued)
      if (T* t = dynamic_cast<T*>(m.get())) out.push_back(t);
    return out;
  }
  // Parameter 1 of each queued add-effect message of the opcode.
  std::vector<uint32_t> EffectParams(uint32_t opcode) {
    std::vector<uint32_t> out;
    // Messages without an effect are skipped, and so are those with another opcode.
    for (CNetMessageAddEffect* m : Queued<CNetMessageAddEffect>())
      if (m->m_pEffect && m->m_pEffect->m_opcode == opcode) out.push_back(m->m_pEffect->m_param1);
    return out;
  }
  // Each line is written as name, bar, text, so a line without a speaker's name starts with the
  // bar: "|Gold lost: 250".
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (CNetMessageDisplayText* m : Queued<CNetMessageDisplayText>())
      out.push_back(m->m_name + "|" + m->m_text);
    return out;
  }
  void Lua(const char* code) { ASSERT_EQ(luaL_dostring(LuaState(), code), LUA_OK) << lua_tostring(LuaState(), -1); }
  std::string LuaGlobal(const char* name) {
    lua_getglobal(LuaState(), name);
    const char* v = lua_tostring(LuaState(), -1);
    // The text is copied before the pop, because Lua guarantees the pointer only while the value
    // is on the stack. A global that is not set comes back as "nil".
    std::string out = v != nullptr ? v : "nil";
    lua_pop(LuaState(), 1);
    return out;
  }

  TestServices services;
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> b;
  TempDir dir;
  CTalkTable talk;
};

TEST_F(Economy, GoldFloorsAtZeroAndSaturatesAtTheTop) {
  // The third case would wrap if it were added in 32 bits: 0xFFFFFFF0 + 100 leaves 84. The sum has
  // to stop at 0xFFFFFFFF instead, just as 200 - 500 stops at 0.
  struct Case {
    uint32_t gold;
    int32_t amount;
    uint32_t after;
  } cases[] = {{200, -500, 0}, {600, -500, 100}, {0xFFFFFFF0u, 100, 0xFFFFFFFFu}, {5, 0, 5}, {0, 7, 7}};
  for (const Case& c : cases) {
    game->m_nPartyGold = c.gold;
    game->AddPartyGold(c.amount);
    EXPECT_EQ(game->GetPartyGold(), c.after) << c.gold << " + " << c.amount;
  }
  EXPECT_TRUE(queue.m_queued.empty());  // no session, no message and no feedback
}

TEST_F(Economy, InASessionGoldChangesWhenItsMessageRuns) {
  services.SetRole(2);
  game->m_nPartyGold = 50;
  game->AddPartyGold(-80);
  // In a session the call just posts a message, so the gold is still 50. The message keeps the
  // full -80, and the floor at 0 is applied when it runs.
  EXPECT_EQ(game->GetPartyGold(), 50u);
  ASSERT_EQ(Queued<CNetMessagePartyGold>().size(), 1u);
  EXPECT_EQ(Queued<CNetMessagePartyGold>()[0]->m_amount, -80);
  queue.DispatchIncoming();
  EXPECT_EQ(game->GetPartyGold(), 0u);

  // The feedback of a gold message shows on the host only.
  UseTalkTable();
  // The arguments are the amount, the mode (1 adds) and the feedback flag. The same message is run
  // twice, first as a client and then as the host, and adds 30 each time.
  CNetMessagePartyGold withFeedback(30, 1, 1);
  withFeedback.Run();
  EXPECT_TRUE(Lines().empty());
  services.SetRole(1);
  withFeedback.Run();
  EXPECT_EQ(Lines(), std::vector<std::string>{"|Gold gained: 30"});
  CNetMessagePartyGold set(9, 0, 0);
  set.Run();
  // The gold was 60 after the two runs above. Mode 0 replaces it, so 9 remains and not 69.
  EXPECT_EQ(game->GetPartyGold(), 9u);
}

TEST_F(Economy, ExperienceSharesAmongTheLivingWithTheDifficultyBonus) {
  // The bonus is added before the split: 1000 with 50 percent gives 1500, or 500 for each of
  // three. What does not divide evenly goes to the first members, one point each: 1001 is 3 x 333
  // with 2 left over, hence 334, 334, 333.
  struct Case {
    uint32_t amount;
    int32_t multiplier;
    bool noBonus;
    uint32_t deadMask;
    uint32_t total;
    std::vector<uint32_t> parts;
  } cases[] = {
      {1000, 50, false, 0, 1500, {500, 500, 500}},
      {1000, -25, false, 0, 1500, {500, 500, 500}},  // -25 counts as +50
      {1001, 0, false, 0, 1001, {334, 334, 333}},
      {1000, 50, true, 0, 1000, {334, 333, 333}},    // the option ignores the multiplier
      {1000, 0, false, 0b010, 1000, {500, 500}},     // the dead member gets nothing
      {900, 0, false, 0b111, 900, {}},               // feedback without a receiver
      {0xFFFFFFFFu, 100, false, 0b110, 0xFFFFFFFFu, {0xFFFFFFFFu}},  // held to 32 bits
  };
  UseTalkTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // Each case needs an empty party, since Join adds three members and would otherwise pile them
    // up from case to case.
    Fresh();
    game->m_options.m_nDifficultyMultiplier = c.multiplier;
    // A value that would show at once in the totals if the session's multiplier were read outside
    // a session.
    game->m_options.m_nMPDifficultyMultiplier = 999;  // only a session reads it
    game->m_options.m_bNoDifficultyBasedXPBonus = c.noBonus ? 1 : 0;
    std::vector<int32_t> ids = Join(3, c.deadMask);
    game->AddPartyExperience(c.amount);
    EXPECT_EQ(EffectParams(104), c.parts);
    // The displayed number stops at 0x7FFFFFFF, while the experience itself can reach 0xFFFFFFFF,
    // so the last case shows less than it hands out.
    const std::string shown = std::to_string(std::min<uint64_t>(c.total, 0x7FFFFFFF));
    EXPECT_EQ(Lines(), std::vector<std::string>{"|Experience: " + shown});
    std::vector<int32_t> targets;
    for (CNetMessageAddEffect* m : Queued<CNetMessageAddEffect>()) targets.push_back(m->m_target);
    // The expected receivers are the living members in joining order, so this checks who gets a
    // share and in what order, where the parts above check how much.
    std::vector<int32_t> living;
    for (int i = 0; i < 3; ++i)
      if (!((c.deadMask >> i) & 1)) living.push_back(ids[size_t(i)]);
    EXPECT_EQ(targets, living);
  }
}

TEST_F(Economy, ExperienceInASessionUsesTheSessionMultiplier) {
  services.SetRole(1);
  game->m_options.m_nDifficultyMultiplier = 0;
  game->m_options.m_nMPDifficultyMultiplier = 100;
  Join(2);
  game->AddPartyExperience(100);
  // 100 with the session's 100 percent makes 200, which is 100 for each of two. The other
  // multiplier of 0 would have given 50 each.
  EXPECT_EQ(EffectParams(104), (std::vector<uint32_t>{100, 100}));
}

TEST_F(Economy, ReputationChangesClampAndReport) {
  UseTalkTable();
  // Each cell names its own place: row r holds r for good, 100 + r for neutral and 200 + r for
  // evil. A wrong row or column therefore shows in the value.
  game->m_rules.Table(RuleTable::HAPPY).LoadText("2DA V1.0\n0\n GOOD NEUTRAL EVIL\n" + [] {
    std::string rows;
    for (int r = 1; r <= 20; ++r)
      rows += std::to_string(r) + " " + std::to_string(r) + " " + std::to_string(100 + r) + " " +
              std::to_string(200 + r) + "\n";
    return rows;
  }());
  std::vector<int32_t> ids = Join(3);
  // The three members need different alignments so that one change of reputation reads all three
  // columns of the table.
  const uint8_t alignments[3] = {0x11, 0x22, 0x33};  // good, neutral, evil on the low nibble
  for (int i = 0; i < 3; ++i) {
    CGameSprite* c = ResolveCreature(ids[size_t(i)]);
    CScriptObjectSpec spec = c->GetAIType();
    spec.m_Alignment = alignments[i];
    c->SetObjectSpec(spec, 0);
  }

  game->m_nReputation = 100;
  game->ChangeReputation(30, 1);  // absolute: d = -70
  EXPECT_EQ(game->m_nReputation, 30);
  // Reputation is stored in tenths: 30 is a reputation of 3. The feedback line divides in the same
  // way, so a change of -70 is shown as 7.
  EXPECT_EQ(game->GetReputation(), 3);
  EXPECT_EQ(Lines(), std::vector<std::string>{"|Reputation down:7"});
  std::vector<int16_t> happy;
  for (CNetMessageHappiness* m : Queued<CNetMessageHappiness>()) happy.push_back(m->m_value);
  // Reputation 3 picks the row at index 2, counted from 0, which is the row labelled 3. The new
  // reputation is used here and not the old 10.
  EXPECT_EQ(happy, (std::vector<int16_t>{3, 103, 203}));  // row 2 (reputation 3)
  EXPECT_EQ(EffectParams(108), (std::vector<uint32_t>{30, 30, 30}));
  EXPECT_TRUE(Queued<CNetMessageChangeReputation>().empty());  // nobody to tell
  queue.m_queued.clear();

  game->m_nReputation = 180;
  game->ChangeReputation(50, 0);
  EXPECT_EQ(game->m_nReputation, 200);
  // 180 + 50 is held to 200, but the line reports the 5 that was asked for and not the 2 that was
  // gained.
  EXPECT_EQ(Lines(), std::vector<std::string>{"|Reputation up:5"});
  queue.m_queued.clear();

  game->m_nReputation = 15;
  game->ChangeReputation(-100, 0);
  // The lower limit is 10, a reputation of 1: 15 - 100 does not go to 0 or below.
  EXPECT_EQ(game->m_nReputation, 10);

  // SetReputation takes whole points and stores ten times as much: 25 becomes 250. With 0 as the
  // second argument the limits are not applied; with 1 the same 25 is held to 200, and 0 is raised
  // to 10.
  game->SetReputation(25, 0);
  EXPECT_EQ(game->m_nReputation, 250);
  game->SetReputation(25, 1);
  EXPECT_EQ(game->m_nReputation, 200);
  game->SetReputation(0, 1);
  EXPECT_EQ(game->m_nReputation, 10);
}

TEST_F(Economy, ReputationEventsReadTheirRowAndColumn) {
  Join(1);
  // The second line of the table text is the default for cells that do not exist, here 0. The
  // columns are numbered from 0, so event 0 is KILL and event 1 is HELP.
  game->m_rules.Table(RuleTable::Reputati).LoadText("2DA V1.0\n0\n KILL HELP\n1 -5 0\n2 -10 3\n3 -20 0\n");
  game->m_nReputation = 30;  // row 2
  game->ApplyReputationEvent(1);  // a cell of 0
  EXPECT_EQ(game->m_nReputation, 30);
  // A change of 0 ends the matter: no effect, happiness or text message is posted.
  EXPECT_TRUE(queue.m_queued.empty());
  game->ApplyReputationEvent(0);
  // Reputation 3 reads the row labelled 3, so KILL takes 20 off and 30 becomes 10. The row above
  // would have taken 10 and left 20.
  EXPECT_EQ(game->m_nReputation, 10);
  game->ApplyReputationEvent(-1);  // the default 0
  EXPECT_EQ(game->m_nReputation, 10);
}

TEST_F(Economy, ASessionAnnouncesReputationOnceAndOnlyTheHostReports) {
  UseTalkTable();
  services.SetRole(2);
  std::vector<int32_t> ids = Join(2);
  // Another player id makes this member belong to a different machine, which has to handle the
  // happiness of its own characters.
  ResolveCreature(ids[1])->m_remotePlayerId = 77;  // controlled elsewhere
  game->m_nReputation = 100;
  game->ChangeReputation(20, 0);
  EXPECT_EQ(game->m_nReputation, 120);
  ASSERT_EQ(Queued<CNetMessageChangeReputation>().size(), 1u);
  EXPECT_EQ(Queued<CNetMessageChangeReputation>()[0]->m_change, 20);
  EXPECT_EQ(Queued<CNetMessageHappiness>().size(), 1u);  // the member controlled here
  EXPECT_TRUE(Lines().empty());                           // a client shows nothing
  queue.m_queued.clear();

  services.SetRole(1);
  // Stands for a change that arrived from another machine. It takes 10 off the 120 left by the
  // local change above.
  CNetMessageChangeReputation received(ids[0], -10);
  received.Run();
  EXPECT_EQ(game->m_nReputation, 110);
  EXPECT_TRUE(Queued<CNetMessageChangeReputation>().empty());  // not sent back
  EXPECT_EQ(Lines(), std::vector<std::string>{"|Reputation down:1"});
}

TEST_F(Economy, FeedbackKindsAndTheirGate) {
  UseTalkTable();
  Lua("showTextFlash = function(a, b, c) flashed = a .. ',' .. b .. ',' .. c end "
      "highlightJournalButton = function(s) highlighted = s end");
  game->DisplayFeedback(1, -250);
  // An amount of 0 gives no line at all, which is why three lines are expected from these five
  // calls.
  game->DisplayFeedback(1, 0);
  game->DisplayFeedback(3, 8);
  game->DisplayFeedback(6, 4499);
  // The travel time decides whether a line is shown: 4499 gives none, while 4500 gives "one hour".
  game->DisplayFeedback(6, 4500);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"|Gold lost: 250", "|Received Sword", "|Travelled one hour"}));
  queue.m_queued.clear();

  // A journal entry whose text starts with a line break shows the default text.
  game->DisplayFeedback(9, 9);
  ASSERT_EQ(Queued<CNetMessageDisplayTextRef>().size(), 1u);
  EXPECT_EQ(Queued<CNetMessageDisplayTextRef>()[0]->m_text, 0xF00087u);
  EXPECT_EQ(Queued<CNetMessageDisplayTextRef>()[0]->m_textColour, 0x64C8FFu);
  // The flash gets the journal title's string number, the entry's own number 9 and 4000. The
  // replacement text above affects the message, not the number passed to Lua.
  EXPECT_EQ(LuaGlobal("flashed"), std::to_string(0xF00088) + ",9,4000");
  EXPECT_EQ(LuaGlobal("highlighted"), "9");
  queue.m_queued.clear();

  // Kind 13 highlights without the flash; the first line loses its indent.
  Lua("flashed = nil");
  game->DisplayFeedback(13, 10);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Journal|Find the ring"});
  EXPECT_EQ(LuaGlobal("flashed"), "nil");
  EXPECT_EQ(LuaGlobal("highlighted"), "10");
  queue.m_queued.clear();

  // For this kind the value is an object id and not an amount: it becomes the target of the
  // message, and the text is a fixed string number.
  game->DisplayFeedback(11, 42);
  ASSERT_EQ(Queued<CNetMessageDisplayObjectTextRef>().size(), 1u);
  EXPECT_EQ(Queued<CNetMessageDisplayObjectTextRef>()[0]->m_text, 0xF000CCu);
  EXPECT_EQ(Queued<CNetMessageDisplayObjectTextRef>()[0]->m_target, 42);
  queue.m_queued.clear();

  // Without bit 0x10 nothing is shown and no Lua runs.
  game->m_options.m_nEffectTextLevel = 0xFF & ~0x10;
  Lua("highlighted = nil");
  for (uint16_t kind = 1; kind <= 13; ++kind) game->DisplayFeedback(kind, 9000);
  EXPECT_TRUE(queue.m_queued.empty());
  EXPECT_EQ(LuaGlobal("highlighted"), "nil");
}

// Without a talk table the labels come out empty, but the calls still have to post their lines.
// The loss of 30 appears without its sign, as it does when the texts are there.
TEST_F(Economy, FeedbackWithoutTextsShowsTheBareNumber) {
  game->DisplayFeedback(5, -30);
  game->DisplayFeedback(3, 8);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"|30", "|"}));
  // The line reaches the world screen when its message runs.
  queue.DispatchIncoming();
  ASSERT_FALSE(services.world.m_messages.empty());
  EXPECT_NE(services.world.m_messages[0].find('3'), std::string::npos);
}


// A received gold message: a loss larger than the gold leaves 0; setting
// (mode 0) never shows feedback; adding shows it only alone or on the host.
TEST_F(Economy, ReceivedGoldMessagesAddSetAndReport) {
  UseTalkTable();
  struct Case {
    int32_t amount;
    uint8_t mode, feedback;
    int role;  // 0 alone, 1 host, 2 client
    uint32_t gold;
    bool line;
  };
  // Every case starts from 300 gold: -500 and -300 both end at 0, -299 leaves 1, and 50 gives 350.
  // With a mode other than 1 the amount replaces the 300 and no line appears, even with the
  // feedback flag set.
  const Case cases[] = {
      {-500, 1, 0, 0, 0, false},  {-300, 1, 0, 0, 0, false}, {-299, 1, 0, 0, 1, false},
      {1000, 0, 1, 0, 1000, false}, {1000, 2, 1, 1, 1000, false},  // any mode but 1 sets
      {50, 1, 1, 0, 350, true},   {50, 1, 1, 1, 350, true},   {50, 1, 1, 2, 350, false},
      {50, 1, 0, 1, 350, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.amount << " mode " << int(c.mode) << " role " << c.role);
    queue.m_queued.clear();
    services.SetRole(c.role);
    // The gold is put back for each case, since the message run below changes it.
    game->m_nPartyGold = 300;
    CNetMessagePartyGold(c.amount, c.mode, c.feedback).Run();
    EXPECT_EQ(game->GetPartyGold(), c.gold);
    EXPECT_EQ(Lines().size(), c.line ? 1u : 0u);
  }
  services.SetRole(0);
}

// A reputation change received from another machine is applied once and
// not announced again; a local change in a session is.
TEST_F(Economy, AReceivedReputationChangeIsNotSentBack) {
  Join(1);
  services.SetRole(1);
  game->m_nReputation = 100;
  CNetMessageChangeReputation received(game->GetGroupLeaderId(), 20);
  received.Run();
  EXPECT_EQ(game->m_nReputation, 120);
  EXPECT_TRUE(Queued<CNetMessageChangeReputation>().empty());
  // The flag has to be 0 again once the message has run. The local change that follows relies on
  // being treated as local and is announced once.
  EXPECT_EQ(game->m_bApplyingReputationMessage, 0);
  game->ChangeReputation(20, 0);
  EXPECT_EQ(Queued<CNetMessageChangeReputation>().size(), 1u);
  services.SetRole(0);
}

}  // namespace
}  // namespace vortan::testing
