// The journal: chapters, quests, written entries, saving, the 'j' packets between machines and the quests table.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "game/FeedbackMessages.h"
#include "game/GameFile.h"
#include "game/GameTestSupport.h"
#include "game/Journal.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Checks the journal by changing it through a real game object and comparing short strings that
// describe the result. Entries shows what is stored, Calls what Lua was told, Packets what was
// sent and Feedback how many messages were queued. The last three empty what they read, so a bare
// call to one discards the traces of the setup before it, and what a later read shows depends on
// the earlier ones. The later tests bring packets in through the message handler by player slot,
// and the payload parser is also tested alone, without a game.
constexpr int32_t kHost = 1, kGuest = 5, kStranger = 9, kThird = 7;

// A session that knows the host (slot 0) and two guests (slots 1 and 2).
class KnownPlayers : public CMultiplayerSession {
 public:
  // The inverse of GetPlayerId for the three known ids. Any other id, such as kStranger, gives -1,
  // which is how a test plays a sender outside the session.
  int32_t FindPlayerSlot(int32_t id, bool) const override {
    return id == kHost ? 0 : id == kGuest ? 1 : id == kThird ? 2 : -1;
  }
  // A slot above 2 gives 0, which none of the test ids uses.
  int32_t GetPlayerId(int32_t slot) const override {
    return slot == 0 ? kHost : slot == 1 ? kGuest : slot == 2 ? kThird : 0;
  }
};

// Owns the whole environment of a test: session, handler, world, queue, game and talk table. The
// talk table is installed only by tests that call UseTalkTable, while the Lua functions the
// journal calls are stubbed for all of them.
class JournalTest : public ::testing::Test {
 protected:
  // The order matters: the Lua state must exist before the stubs are defined, and the services are
  // set before the game is constructed.
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    session.m_nHostPlayerId = kHost;
    GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.world = &world;
    SetGameServicesForTest(&s);
    game = std::make_unique<CMerGame>();
    b = std::make_unique<AreaBuilder>();
    game->m_pPartyMessageQueue = &queue;
    game->m_options.m_nEffectTextLevel = 0x10;
    // The stubs replace the journal screen's functions and log their arguments in a compact form:
    // updateJournalEntry(1, 500, 1, 29) becomes "u1,500,1,29", and its fifth argument is dropped.
    // checkEntryComplete answers 0 until a test sets the global complete.
    Lua("calls = {} "
        "function log(s) calls[#calls + 1] = s end "
        "function updateJournalEntry(s, t, ty, c, d) log('u' .. s .. ',' .. t .. ',' .. ty .. ',' .. c) end "
        "function checkEntryComplete(s, ty) return complete or 0 end "
        "function removeJournalEntry(s) log('rm' .. s) end "
        "function removeUserEntry(s) log('ru' .. s) end "
        "function highlightJournalButton(s) log('hl' .. s) end "
        "function buildQuestsTable() log('build') end");
  }
  // Takes down in reverse: the application lets go of the talk table, which is a member of this
  // fixture, then the area builder goes before the game, and the services are cleared once the
  // game is gone.
  void TearDown() override {
    SetApplicationTalkTable(nullptr);
    b.reset();
    game.reset();
    SetGameServicesForTest(nullptr);
    ResetProcessContext();
  }
  // Generates a talk file from the entries, where an entry's position in the list is its strref,
  // and maps engine strrefs to those positions. The pair {0xF00088, 0} makes that engine string
  // read entry 0. A failed assertion here ends only this helper, not the test that called it.
  void UseTalkTable(const std::vector<std::string>& entries, const std::vector<std::pair<uint32_t, uint32_t>>& engine) {
    std::vector<std::string> args = {"tlk", (dir.path() / "dialog.tlk").string()};
    for (const std::string& e : entries) {
      args.push_back("--entry");
      args.push_back(e);
    }
    ASSERT_EQ(RunFixtureGen(args), 0);
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
    // The same file is opened as number 0 and number 1, so a text reads the same whichever of the
    // two is selected.
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 1, (dir.path() / "dialog.tlk").c_str()));
    std::vector<uint32_t> map(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    // Strrefs with no pair keep 0xFFFFFFFF. The subtraction is not range checked, so a pair must
    // lie within the engine strrefs or the write lands outside the vector.
    for (auto [strref, index] : engine) map[strref - CTalkTable::kFirstEngineStrref] = index;
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(map.size()), map.data());
    talk.SetLuaState(LuaState());
    vortan::ReadOverrideStrings(talk);
    SetApplicationTalkTable(&talk);
  }
  // 0 is no session, 1 is the host and 2 is a client of an active session.
  void SetRole(int role) {
    session.m_bSessionActive = role != 0;
    session.m_bHosting = role == 1;
  }
  // Writes the game variable from which the journal takes the current chapter. The value is stored
  // as given, so tests can set one outside 0..29.
  void SetChapter(int32_t chapter) {
    CGameVariable v;
    v.SetName("CHAPTER");
    v.m_intValue = chapter;
    game->m_variables.SetVariable(v);
  }
  // Must return void because ASSERT_EQ returns from the function without a value. When the code
  // fails, the error text is on top of the Lua stack and is printed with the failure.
  void Lua(const std::string& code) {
    ASSERT_EQ(luaL_dostring(LuaState(), code.c_str()), LUA_OK) << lua_tostring(LuaState(), -1);
  }
  // The Lua side's calls since the last look, joined with spaces.
  std::string Calls() {
    // Joining and clearing happen in one chunk. With no calls logged, table.concat gives an empty
    // string, so the conversion below never meets nil.
    Lua("joined = table.concat(calls, ' ') calls = {}");
    lua_getglobal(LuaState(), "joined");
    std::string out = lua_tostring(LuaState(), -1);
    lua_pop(LuaState(), 1);
    return out;
  }
  // Each chapter's entries as "strref/type" from chapter `c`.
  std::string Entries(int32_t c) {
    std::string out;
    for (const CQuestJournalEntry& e : game->m_journal.Chapter(c))
      out += (out.empty() ? "" : " ") + std::to_string(e.strref) + "/" + std::to_string(e.type);
    return out;
  }
  // Describes each sent packet as its subtype letter and payload size, so "E14" is an 'E' with 14
  // bytes, and then forgets them. Take LastSent first if the bytes are needed.
  std::vector<std::string> Packets() {
    std::vector<std::string> out;
    for (auto& [subtype, payload] : handler.m_journalPackets)
      out.push_back(std::string(1, char(subtype)) + std::to_string(payload.size()));
    handler.m_journalPackets.clear();
    return out;
  }
  // Counts only the display text messages but clears the whole queue, so other kinds of message
  // are dropped as well.
  size_t Feedback() {
    size_t n = 0;
    for (auto& m : queue.m_queued) n += dynamic_cast<CNetMessageDisplayText*>(m.get()) != nullptr;
    queue.m_queued.clear();
    return n;
  }
  std::vector<uint8_t> Payload(const JournalPacket& p) { return BuildJournalPayload(p); }

  KnownPlayers session;
  CNetMessageHandler handler;
  CScreenWorld world;
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> b;
  // Declared before talk, so it is destroyed after it: the table opened on dialog.tlk goes before
  // the directory that holds the file.
  TempDir dir;
  CTalkTable talk;
};

TEST_F(JournalTest, AddingFilesByChapterAndAKnownStrrefOnlyChangesItsType) {
  UseTalkTable({"1::Journal", "1::A quest", "1::A note"}, {{0xF00088, 0}});
  SetChapter(35);
  game->m_worldTimer.m_gameTime = 500;
  // AddEntry takes the chapter from CHAPTER and the time from the world timer. Chapter 35 is filed
  // under 29, the last one, and the button is highlighted before the entry is announced.
  game->m_journal.AddEntry(1, 1);
  EXPECT_EQ(Entries(29), "1/1");
  EXPECT_EQ(Calls(), "hl1 u1,500,1,29");
  EXPECT_EQ(Feedback(), 1u);

  game->m_journal.AddEntryAt(1, 3, 900, 2);  // already there: type only, no feedback
  EXPECT_EQ(Entries(29), "1/2");
  EXPECT_EQ(Entries(3), "");
  // Lua hears the time and chapter passed to this call, 900 and 3, although the entry itself stays
  // in chapter 29.
  EXPECT_EQ(Calls(), "u1,900,2,3");
  EXPECT_EQ(Feedback(), 0u);

  // The lower end is clamped too: -4 files the entry under chapter 0.
  SetChapter(-4);
  game->m_journal.AddEntry(2, 0);
  EXPECT_EQ(Entries(0), "2/0");
  EXPECT_EQ(Feedback(), 1u);

  Lua("complete = 1");  // a completed entry shows no feedback
  game->m_journal.AddEntryAt(3, 0, 0, 1);
  EXPECT_EQ(Feedback(), 0u);
  EXPECT_EQ(game->m_journal.GetEntryCount(), 3u);
}

TEST_F(JournalTest, SortingKeepsEqualTimesInTheirOrder) {
  for (uint32_t strref : {10u, 11u, 12u}) game->m_journal.AddEntryAt(strref, 4, 700, 0);
  game->m_journal.AddEntryAt(13, 4, 600, 0);
  // 0xFFFFFFF0 minus 600 is -616 as a signed 32-bit value, so this time sorts first. A plain
  // unsigned comparison would put it last.
  game->m_journal.AddEntryAt(14, 4, 0xFFFFFFF0u, 0);  // compared as a signed difference: before 600
  EXPECT_EQ(Entries(4), "14/0 13/0 10/0 11/0 12/0");
}

TEST_F(JournalTest, QuestDoneOnlyForOpenQuestsUpToTheCurrentChapter) {
  game->m_journal.AddEntryAt(1, 2, 10, 1);
  game->m_journal.AddEntryAt(2, 2, 20, 0);
  game->m_journal.AddEntryAt(3, 5, 30, 1);
  Calls();
  SetChapter(3);
  game->m_journal.SetQuestDone(2);  // type 0
  game->m_journal.SetQuestDone(3);  // a later chapter
  game->m_journal.SetQuestDone(99);
  EXPECT_EQ(Entries(2) + "|" + Entries(5), "1/1 2/0|3/1");
  EXPECT_EQ(Calls(), "");
  // An open quest goes from type 1 to type 2. The announcement carries -1 for the time and the
  // current chapter, 3, not chapter 2 where the entry is stored.
  game->m_journal.MarkEntryDone(1);
  EXPECT_EQ(Entries(2), "1/2 2/0");
  EXPECT_EQ(Calls(), "u1,-1,2,3");

  game->m_journal.AddEntryAt(4, 0, 0, 1);
  // The search runs up to the current chapter, so -1 leaves it nothing to look at. This differs
  // from AddEntry, which turns a negative chapter into 0.
  SetChapter(-1);
  game->m_journal.SetQuestDone(4);  // a negative chapter finds nothing
  EXPECT_EQ(Entries(0), "4/1");
}

TEST_F(JournalTest, RemovingTakesTheFirstMatchOnly) {
  game->m_journal.AddEntryAt(7, 1, 0, 0);
  game->m_journal.AddEntryAt(7, 1, 0, 0);  // the same strref again changes nothing
  game->m_journal.AddEntryAt(8, 1, 0, 0);
  Calls();
  // The second add of 7 stored nothing, so one removal is enough to leave only 8. The unknown
  // strref 55 is ignored and Lua is not told.
  game->m_journal.RemoveEntry(7);
  game->m_journal.RemoveEntry(55);
  EXPECT_EQ(Entries(1), "8/0");
  EXPECT_EQ(Calls(), "rm7");
}

TEST_F(JournalTest, WrittenEntriesLiveAsOverrideStrings) {
  UseTalkTable({"1::Journal"}, {{0xF00088, 0}});
  std::vector<int32_t> ids;
  for (int i = 0; i < 2; ++i) {
    ids.push_back(b->Creature(100 + 20 * i, 100)->m_id);
    ASSERT_TRUE(game->AddCharacterToParty(ids.back(), -1));
  }
  // Two party members give the mask 3, one bit for each, and the written entry below takes this
  // mask as its owners.
  EXPECT_EQ(game->GetLocalPartyMask(), 3);
  SetChapter(2);
  game->m_journal.AddEntryAt(40, 2, 0, 0);
  game->m_journal.AddUserEntry(CString(""), 0, 0);  // an empty text adds nothing
  game->m_journal.AddUserEntry(CString("My note"), 5, 0);
  ASSERT_EQ(game->m_journal.Chapter(2).size(), 2u);
  // A copy, not a reference: the edit to an empty text further down erases this entry from the
  // chapter while its strref is still needed.
  const CQuestJournalEntry written = game->m_journal.Chapter(2)[1];
  EXPECT_GE(written.strref, CTalkTable::kFirstOverrideStrref);
  EXPECT_EQ(written.ownerMask, 3);
  CString text;
  ASSERT_TRUE(talk.GetOverrideString(written.strref, text));
  EXPECT_EQ(std::string(text.GetString()), "My note");

  // The journal screen's chapter names where the edit happens.
  Lua("chapter = 2");
  // Editing keeps the strref and replaces the override string behind it. The chapter to search
  // comes from the Lua global chapter, not from CHAPTER.
  game->m_journal.EditUserEntry(written.strref, CString("Changed"));
  ASSERT_TRUE(talk.GetOverrideString(written.strref, text));
  EXPECT_EQ(std::string(text.GetString()), "Changed");
  Calls();
  // An empty text means removal: the entry, its override string and its line on the Lua side all
  // go.
  game->m_journal.EditUserEntry(written.strref, CString(""));
  EXPECT_EQ(Entries(2), "40/0");
  EXPECT_FALSE(talk.GetOverrideString(written.strref, text));
  EXPECT_EQ(Calls(), "ru" + std::to_string(written.strref));
  Lua("chapter = 40");
  game->m_journal.EditUserEntry(40, CString(""));  // outside the chapters
  EXPECT_EQ(Entries(2), "40/0");
}

TEST_F(JournalTest, RecordsAreByteExactAndUnmarshalMendsChapterAndOwners) {
  game->m_journal.AddEntryAt(0x11223344, 1, 0x55667788, 0x0102);
  game->m_journal.AddEntryAt(9, 0, 5, 1);
  std::vector<CGameJournalRecord> records = game->m_journal.Marshal();
  ASSERT_EQ(records.size(), 2u);
  uint8_t bytes[24];
  records[0].Write(bytes);
  records[1].Write(bytes + 12);
  // Twelve bytes a record: strref and time with the low byte first, then the chapter, and the type
  // in byte 10. Bytes 9 and 11 are 0xFF for entries added this way. Strref 9 comes first because
  // records are written chapter by chapter, and of type 0x0102 only the low byte 0x02 is kept.
  const uint8_t expected[24] = {9,    0,    0,    0,    5,    0,    0,    0,    0, 0xFF, 1,    0xFF,
                                0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 1, 0xFF, 0x02, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 24), std::vector<uint8_t>(expected, expected + 24));

  CGameJournalRecord in[3];
  in[0] = {1, 50, 35, 0x7E, 1, 0};
  in[1] = {2, 40, 35, 0, 0, 4};
  in[2] = {3, 10, 0, 0, 2, 0x21};
  game->m_journal.Clear();
  Calls();
  // Chapter 35 is mended to 29, and the entry with time 40 sorts before the one with 50. Lua still
  // hears of the entries in the order of the records, with the mended chapters and without a
  // highlight of the button.
  game->m_journal.Unmarshal(in, 3);
  EXPECT_EQ(Entries(29), "2/0 1/1");
  EXPECT_EQ(game->m_journal.Chapter(29)[1].ownerMask, 1);  // 0 reads as 1
  EXPECT_EQ(game->m_journal.Chapter(29)[1].flags, 0x7E);
  EXPECT_EQ(Calls(), "u1,50,1,29 u2,40,0,29 u3,10,2,0");
}

TEST_F(JournalTest, TheGameFileCarriesTheEntries) {
  game->m_journal.AddEntryAt(21, 3, 100, 1);
  game->m_journal.AddEntryAt(22, 0, 200, 0);
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(game->WriteGameFile(&buffer, &size, false));
  // The caller owns the buffer and frees it with delete[]. Taking it over before the header checks
  // means a failed assertion does not leak it.
  std::unique_ptr<uint8_t[]> owned(buffer);
  CGameFileHeader h;
  ASSERT_TRUE(h.Read(std::span<const uint8_t>(buffer, size)));
  ASSERT_EQ(h.m_journalCount, 2u);
  // The sum is made in 64 bits so that a large offset cannot wrap around and pass. 24 is two
  // records of 12 bytes.
  ASSERT_LE(uint64_t(h.m_journalOffset) + 24, size);
  std::vector<uint8_t> expected(24);
  for (size_t i = 0; i < 2; ++i) game->m_journal.Marshal()[i].Write(expected.data() + 12 * i);
  EXPECT_EQ(std::vector<uint8_t>(buffer + h.m_journalOffset, buffer + h.m_journalOffset + 24), expected);
}

TEST_F(JournalTest, AClientAsksTheHostAndTheHostBroadcasts) {
  SetRole(2);
  // A client without the entry stores nothing and sends a request. The removal that follows finds
  // nothing locally, so it sends no request and "E14" stands alone.
  game->m_journal.AddEntryAt(5, 1, 0, 1);
  game->m_journal.RemoveEntry(5);
  EXPECT_EQ(Entries(1), "");
  EXPECT_EQ(Packets(), std::vector<std::string>{"E14"});

  SetRole(1);
  // The host changes its own journal first and announces each change with a capital letter. The
  // removal and the finished quest need only the strref, hence 4 bytes.
  game->m_journal.AddEntryAt(5, 1, 0, 1);
  game->m_journal.AddEntryAt(6, 1, 0, 1);
  game->m_journal.RemoveEntry(6);
  SetChapter(1);
  game->m_journal.SetQuestDone(5);
  EXPECT_EQ(Entries(1), "5/2");
  EXPECT_EQ(Packets(), (std::vector<std::string>{"A14", "A14", "R4", "D4"}));

  // A client changes its own copy before it asks for the quest to be done.
  SetRole(2);
  // With this flag set the journal behaves as if a host packet were being applied: the entry is
  // stored on the client and nothing is sent. Tests use it to give a client an entry.
  game->m_journal.m_bApplyingReceived = 1;
  game->m_journal.AddEntryAt(8, 1, 0, 1);
  game->m_journal.m_bApplyingReceived = 0;
  game->m_journal.SetQuestDone(8);
  EXPECT_EQ(Entries(1), "5/2 8/2");
  EXPECT_EQ(Packets(), std::vector<std::string>{"d4"});
}

TEST_F(JournalTest, PacketsAreTakenOnlyFromTheRightSide) {
  UseTalkTable({"1::Journal", "1::Known"}, {{0xF00088, 0}});
  JournalPacket add;
  add.subtype = 'E';
  add.strref = 1;
  add.chapter = 77;  // filed under the last chapter
  add.type = 1;
  // 'E' and 'A' share one layout, so the same bytes serve as a request and as an announcement
  // below.
  const std::vector<uint8_t> payload = Payload(add);

  SetRole(0);
  EXPECT_FALSE(OnJournalPacket(*game, kGuest, 'E', payload));  // no session
  SetRole(2);
  EXPECT_FALSE(OnJournalPacket(*game, kGuest, 'E', payload));  // a request reaching a client
  SetRole(1);
  EXPECT_FALSE(OnJournalPacket(*game, kStranger, 'E', payload));  // not a player of the session
  EXPECT_FALSE(OnJournalPacket(*game, kHost, 'A', payload));      // a broadcast reaching the host
  EXPECT_EQ(game->m_journal.GetEntryCount(), 0u);
  EXPECT_TRUE(OnJournalPacket(*game, kGuest, 'E', payload));
  EXPECT_EQ(Entries(29), "1/1");
  EXPECT_EQ(Packets(), std::vector<std::string>{"A14"});  // applied as the host's own change

  // Clearing first makes the entry found afterwards the work of the 'A' packet and not a remnant
  // of the host's half of the test.
  game->m_journal.Clear();
  SetRole(2);
  EXPECT_FALSE(OnJournalPacket(*game, kGuest, 'A', payload));  // not from the host
  EXPECT_TRUE(OnJournalPacket(*game, kHost, 'A', payload));
  EXPECT_EQ(Entries(29), "1/1");
  JournalPacket unknown = add;
  unknown.strref = 12345;  // no text: a client does not add it
  EXPECT_TRUE(OnJournalPacket(*game, kHost, 'A', Payload(unknown)));
  JournalPacket written;
  written.subtype = 'U';
  written.text = CString("Their note");
  written.chapter = 4;
  written.time = 60;
  written.strref = 3000077;
  EXPECT_TRUE(OnJournalPacket(*game, kHost, 'U', Payload(written)));
  ASSERT_EQ(game->m_journal.Chapter(4).size(), 1u);
  CString text;
  // The text is looked up by the strref of the stored entry, so the check does not depend on the
  // client keeping the number 3000077 from the packet.
  ASSERT_TRUE(talk.GetOverrideString(game->m_journal.Chapter(4)[0].strref, text));
  EXPECT_EQ(std::string(text.GetString()), "Their note");
  EXPECT_TRUE(Packets().empty());  // nothing sent back
  EXPECT_EQ(game->m_journal.m_bApplyingReceived, 0);
}

TEST(JournalPackets, TheReaderTakesExactlyWhatEachSubtypeCarries) {
  JournalPacket u;
  u.subtype = 'u';
  u.text = CString("abc");
  u.mask = 3;
  u.chapter = 2;
  u.time = 9;
  u.index = 1;
  u.type = 1;
  u.strref = 77;
  const std::vector<uint8_t> good = BuildJournalPayload(u);
  // A 4-byte text length, the 3 letters and 19 bytes of fixed fields, 26 in all. The subtype is
  // not part of the payload, which is why the parser is given it separately.
  ASSERT_EQ(good.size(), 4u + 3 + 19);
  JournalPacket back;
  ASSERT_TRUE(ParseJournalPayload('u', good, back));
  EXPECT_EQ(std::string(back.text.GetString()), "abc");
  EXPECT_EQ(back.strref, 77u);
  EXPECT_EQ(back.index, 1u);
  // Every proper prefix, from 0 to 25 bytes, must be refused, whether it ends in the length, in
  // the text or in the fields.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(ParseJournalPayload('u', std::span<const uint8_t>(good.data(), n), back)) << n;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(ParseJournalPayload('u', longer, back));
  std::vector<uint8_t> huge = good;
  // Byte 3 is the high byte of the length, so 3 becomes 0x80000003. That is negative if read as
  // signed, so a check made only against an upper limit would miss it.
  huge[3] = 0x80;  // a text length past the payload
  EXPECT_FALSE(ParseJournalPayload('u', huge, back));
  std::vector<uint8_t> zero = good;
  // The text begins at byte 4, so this replaces the 'b' of "abc".
  zero[5] = 0;  // a zero byte inside the text
  EXPECT_FALSE(ParseJournalPayload('u', zero, back));
  EXPECT_FALSE(ParseJournalPayload('x', good, back));

  struct Case {
    uint8_t subtype;
    size_t size;
  } sizes[] = {{'E', 14}, {'A', 14}, {'r', 4}, {'R', 4}, {'d', 4}, {'D', 4}};
  // These subtypes have a fixed size and no text. The size must match exactly: one byte more or
  // less is refused, whatever the contents.
  for (const Case& c : sizes) {
    std::vector<uint8_t> bytes(c.size, 1);
    EXPECT_TRUE(ParseJournalPayload(c.subtype, bytes, back)) << c.subtype;
    bytes.push_back(1);
    EXPECT_FALSE(ParseJournalPayload(c.subtype, bytes, back)) << c.subtype;
    bytes.resize(c.size - 1);
    EXPECT_FALSE(ParseJournalPayload(c.subtype, bytes, back)) << c.subtype;
  }
  JournalPacket change;
  change.subtype = 'C';
  change.text = CString("");
  change.index = 4;
  // An empty text is valid in a payload. It is told apart from a missing one by its length field,
  // which is still there and holds 0.
  ASSERT_TRUE(ParseJournalPayload('C', BuildJournalPayload(change), back));
  EXPECT_TRUE(back.text.IsEmpty());
  EXPECT_EQ(back.index, 4u);
}

TEST_F(JournalTest, QuestsTableSetsTheProtagonistsWordsAndAnnouncesAgain) {
  // 0: "Journal"; 1..22: each gendered strref's own text "s<hex>".
  std::vector<std::string> entries = {"1::Journal"};
  std::vector<std::pair<uint32_t, uint32_t>> engine = {{0xF00088, 0}};
  const uint32_t strrefs[] = {0xF002AA, 0xF002FD, 0xF00261, 0xF00214, 0xF0026B, 0xF0026D, 0xF00321, 0xF002B0};
  for (uint32_t s : strrefs) {
    char text[16];
    std::snprintf(text, sizeof text, "1::s%X", s);
    // The size is read before the entry is pushed, so it is the position the entry is about to
    // get: 1 for 0xF002AA, since "Journal" holds 0.
    engine.emplace_back(s, uint32_t(entries.size()));
    entries.push_back(text);
  }
  UseTalkTable(entries, engine);
  game->m_rules.Table(RuleTable::TOKENTXT)
      .LoadText("2DA V1.0\n*\n A B C D E F G\n"
                "0 STRONG 1 36 10 1 mighty feeble\n"
                "1 OFF 0 36 10 1 on off\n");
  StubCreature* c = b->Creature(100, 100);
  // The STRONG row sets its 10 against this 12 and so gives "mighty" and not "feeble".
  c->m_derivedStats.m_nSTR = 12;
  auto token = [&](const char* name) {
    CString v;
    talk.m_tokens.Lookup(name, v);
    return std::string(v.GetString());
  };
  struct Case {
    uint8_t gender;
    uint8_t fileBefore, fileAfter;
    const char* sir;
    const char* hisher;
  } cases[] = {{2, 0, 1, "sF002AA", "sF0026B"}, {1, 1, 0, "sF002FD", "sF0026D"}, {0, 1, 1, "sF002FD", "sF0026D"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.gender));
    CScriptObjectSpec spec = c->GetAIType();
    spec.m_Gender = k.gender;
    c->SetObjectSpec(spec, 0);
    talk.SetSelectedFile(k.fileBefore);
    // Set again on each pass so that a disabled row writing any value at all would be noticed.
    talk.m_tokens.SetAt("OFF", "untouched");
    Calls();
    game->BuildQuestsTable(c->m_id);
    EXPECT_EQ(talk.GetSelectedFile(), k.fileAfter);
    EXPECT_EQ(token("PRO_SIRMAAM"), k.sir);
    EXPECT_EQ(token("PRO_HISHER"), k.hisher);
    EXPECT_EQ(token("STRONG"), "mighty");  // 10 < 12
    EXPECT_EQ(token("OFF"), "untouched");  // a disabled row
    EXPECT_EQ(Calls(), "build");           // an empty journal announces nothing
  }

  game->m_journal.AddEntryAt(3, 2, 8, 1);
  Calls();
  game->BuildQuestsTable(c->m_id);
  // The table is built first and the stored entries are announced after it, with their own time
  // and chapter. The journal itself does not change.
  EXPECT_EQ(Calls(), "build u3,8,1,2");
  EXPECT_EQ(Entries(2), "3/1");
}


// ---- through the handler's receiver table ----

class JournalDispatch : public JournalTest {
 protected:
  // The base SetUp must run first because it creates the game. The handler is given only a slot
  // and bytes, so the game is added to the services for the packets to reach it.
  void SetUp() override {
    JournalTest::SetUp();
    GameServices s = CurrentGameServices();
    s.game = game.get();
    SetGameServicesForTest(&s);
  }
  // Puts the three header bytes, 0xFF, 'j' and the subtype, before the payload and dispatches it
  // as if the slot had sent it. Slot 0 is the host, 1 and 2 are the guests.
  bool Arrive(int32_t slot, uint8_t subtype, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> p{0xFF, 'j', subtype};
    p.insert(p.end(), payload.begin(), payload.end());
    return handler.Dispatch(slot, p.data(), p.size());
  }
  // The payload of the last 'j' packet this machine sent.
  std::vector<uint8_t> LastSent() const {
    return handler.m_journalPackets.empty() ? std::vector<uint8_t>() : handler.m_journalPackets.back().second;
  }
};

// A client's add shows only when the host's announcement comes back; no
// host packet applied on a client sends anything back; announcements come
// only from the host's slot.
TEST_F(JournalDispatch, AClientsAddShowsWithTheHostsEchoAndNothingGoesBack) {
  UseTalkTable({"1::Journal", "1::Known"}, {{0xF00088, 0}});
  SetRole(2);
  game->m_journal.AddEntryAt(1, 3, 50, 1);
  const std::vector<uint8_t> add = LastSent();
  EXPECT_EQ(Packets(), std::vector<std::string>{"E14"});
  EXPECT_EQ(Entries(3), "");
  EXPECT_FALSE(Arrive(2, 'A', add));  // another client's forged announcement
  EXPECT_FALSE(Arrive(0, 'E', add));  // a request reaching a client
  EXPECT_EQ(Entries(3), "");
  EXPECT_TRUE(Arrive(0, 'A', add));
  EXPECT_EQ(Entries(3), "1/1");
  // A quest can be finished only up to the current chapter, so CHAPTER has to reach 3 for the
  // entry there.
  SetChapter(3);
  JournalPacket p;
  p.strref = 1;
  p.text = CString("Mine");
  p.chapter = 3;
  p.strref = 1;
  // 'R' comes last because it takes away strref 1, which the packets before it name.
  for (const uint8_t subtype : {'D', 'C', 'U', 'R'}) {
    p.subtype = subtype;
    EXPECT_TRUE(Arrive(0, subtype, Payload(p))) << subtype;
  }
  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(game->m_journal.m_bApplyingReceived, 0);
}

// A client's removal takes effect at once and sends one request; the host
// removes and announces, and the announcement finds nothing more.
TEST_F(JournalDispatch, AClientsRemovalIsAtOnceAndTheEchoFindsNothing) {
  SetRole(2);
  game->m_journal.m_bApplyingReceived = 1;
  game->m_journal.AddEntryAt(5, 1, 0, 1);
  game->m_journal.m_bApplyingReceived = 0;
  Calls();
  // Unlike an add, a removal is not held back until the host answers: the entry goes at once and
  // one 'r' is sent.
  game->m_journal.RemoveEntry(5);
  EXPECT_EQ(Entries(1), "");
  const std::vector<uint8_t> removal = LastSent();
  EXPECT_EQ(Packets(), std::vector<std::string>{"r4"});
  EXPECT_EQ(Calls(), "rm5");
  // The packet still counts as taken although the entry is already gone. Lua is not told a second
  // time.
  EXPECT_TRUE(Arrive(0, 'R', removal));
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(Packets().empty());

  // The host, holding the entry, removes it for the request and announces.
  SetRole(1);
  game->m_journal.AddEntryAt(5, 1, 0, 1);
  // Drops the "A14" of the host's own add, so that only the answer to the request is left to
  // compare.
  Packets();
  EXPECT_TRUE(Arrive(1, 'r', removal));
  EXPECT_EQ(Entries(1), "");
  EXPECT_EQ(Packets(), std::vector<std::string>{"R4"});
  EXPECT_TRUE(Arrive(1, 'r', removal));  // nothing held: nothing sent
  EXPECT_TRUE(Packets().empty());
}

// The chapter of a client's add request is clamped to 0..29 before the host
// stores and announces it.
TEST_F(JournalDispatch, TheChapterOfARequestIsClampedBeforeItIsStoredAndSent) {
  const struct {
    int32_t asked, stored;
  } cases[] = {{35, 29}, {-1, 0}, {29, 29}, {0, 0}, {30, 29}};
  SetRole(1);
  for (const auto& c : cases) {
    // A strref already in the journal would keep its old chapter and change only its type, so each
    // case needs an empty journal.
    game->m_journal.Clear();
    JournalPacket p;
    p.subtype = 'E';
    p.strref = 8;
    // -1 travels as 0xFFFFFFFF. It has to be read as signed before clamping, or it would end up in
    // chapter 29 instead of 0.
    p.chapter = uint32_t(c.asked);
    p.type = 1;
    EXPECT_TRUE(Arrive(1, 'E', Payload(p))) << c.asked;
    EXPECT_EQ(Entries(c.stored), "8/1") << c.asked;
    const std::vector<uint8_t> sent = LastSent();
    ASSERT_EQ(sent.size(), 14u);
    // The chapter is in bytes 4 to 7 after the strref, low byte first. The top byte is made
    // unsigned before the shift so that it cannot overflow an int.
    EXPECT_EQ(int32_t(sent[4] | sent[5] << 8 | sent[6] << 16 | uint32_t(sent[7]) << 24), c.stored) << c.asked;
    EXPECT_EQ(Packets(), std::vector<std::string>{"A14"});
  }
}

// Each of the generator's payloads reads back to the same bytes and is taken
// on its side: announcements on a client from the host, requests on the host.
TEST_F(JournalDispatch, TheGeneratorsPayloadsRoundTripAndAreTaken) {
  TempDir out;
  ASSERT_EQ(RunFixtureGen({"item-note-packets", out.str()}), 0);
  for (const char subtype : std::string("AERrDdCcUu")) {
    const auto bytes = ReadFile(out.path() / (std::string("j_") + subtype));
    ASSERT_TRUE(bytes.has_value()) << subtype;
    const std::vector<uint8_t> packet(bytes->begin(), bytes->end());
    ASSERT_GT(packet.size(), 3u);
    // The generated files hold whole packets. The parser takes only what follows the three header
    // bytes, while Dispatch below gets everything.
    const std::vector<uint8_t> payload(packet.begin() + 3, packet.end());
    JournalPacket p;
    ASSERT_TRUE(ParseJournalPayload(uint8_t(subtype), payload, p)) << subtype;
    // The builder chooses the layout from the packet's own subtype, so it must be set before the
    // bytes are compared.
    p.subtype = uint8_t(subtype);
    EXPECT_EQ(BuildJournalPayload(p), payload) << subtype;
    // 'E' is the one capital letter that is a request. The other requests are lower case, and the
    // remaining capitals are the host's announcements.
    const bool request = subtype == 'E' || std::islower(subtype);
    SetRole(request ? 1 : 2);
    session.m_nLocalPlayerId = request ? kHost : kGuest;
    EXPECT_TRUE(handler.Dispatch(request ? 1 : 0, packet.data(), packet.size())) << subtype;
    // The same bytes from the wrong slot are refused: a request from the host's slot 0, or an
    // announcement from guest slot 2.
    EXPECT_FALSE(handler.Dispatch(request ? 0 : 2, packet.data(), packet.size())) << subtype;
  }
}

}  // namespace
}  // namespace vortan::testing
