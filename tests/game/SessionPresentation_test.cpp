// Chapters, movies, party members' names and biographies kept in step by the host through the handler's receivers, with forged announcements and requests.
#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "game/ChapterScreens.h"
#include "game/GameTestSupport.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/WorldEventScreens.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Every packet here starts with 0xFF, then the type and subtype letters, then the payload.
// Packet('N', 'E') is just three bytes, the shortest packet that Outgoing will report.
Bytes Packet(char type, char subtype, Bytes payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// One length byte, then the characters with no terminator: "CH7" becomes 3, 'C', 'H', '7', and an
// empty name becomes a single zero. The length is cut to eight bits, so a name must stay under 256
// characters.
Bytes Name(const std::string& n) {
  Bytes b{uint8_t(n.size())};
  b.insert(b.end(), n.begin(), n.end());
  return b;
}
// The first argument is taken by value, so the caller's vector is left as it was.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Byte offset of entry 74 in a table of four-byte entries that begins at kSoundSet, 296 bytes
// further on. The biography checks read it with U32.
constexpr size_t kBio = CCreatureFileHeader::kSoundSet + 4 * 74;
// u32 length, the text, u8 portrait slot.
Bytes Text(const std::string& t, uint8_t slot) {
  const uint32_t n = uint32_t(t.size());
  // The low byte goes first, so "Newname" starts with 7, 0, 0, 0. Biographies can pass 255
  // characters, which the single length byte of Name could not express.
  Bytes b{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  b.insert(b.end(), t.begin(), t.end());
  b.push_back(slot);
  return b;
}

// Stands in for the chapter screen and keeps one line of text per call, so a test can compare what
// was shown, in order, with plain strings.
class RecordingChapters : public IChapterScreens {
 public:
  void ShowChapter(int32_t chapter, const char* text, bool allPlayers) override {
    // Chapter 4 shown to everyone is recorded as "4 CH4TEXT all". Without the suffix the text was
    // shown on this machine alone, which is how the tests tell a host's showing from a client's.
    shown.push_back(std::to_string(chapter) + " " + text + (allPlayers ? " all" : ""));
  }
  std::vector<std::string> shown;
};

// Hal hosts (slot 0); Ana (slot 1) owns party slot 0, Bo (slot 2) owns
// nothing and may not change the party. Seen from Hal or from Ana.
struct Presentation {
  // Player ids 1, 2 and 3 sit in session slots 0, 1 and 2. The host flag decides only which
  // machine the fixture plays, Hal's or Ana's; the players, the party and the chapter are the same
  // in both.
  explicit Presentation(bool host) {
    base.session.AddPlayer(1, "Hal", true, 1);
    base.session.AddPlayer(2, "Ana", false, 1);
    base.session.AddPlayer(3, "Bo", false, 1);
    base.session.m_nHostPlayerId = 1;
    base.session.m_nLocalPlayerId = host ? 1 : 2;
    base.SetRole(host ? 1 : 2);
    // Starts from the services already in place and replaces only the game, so whatever else is
    // installed there stays available to the handler.
    GameServices s = CurrentGameServices();
    s.game = &game;
    SetGameServicesForTest(&s);
    SetChapterScreens(&chapters);
    SetWorldEventScreens(&screens);
    b.area->m_pGame = &game;
    // The game gets a raw pointer, while the area still belongs to the builder. The destructor has
    // to take it out again.
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    member = b.Creature(100, 100);
    member->m_sName = CString("Hero");
    EXPECT_TRUE(game.AddCharacterToParty(member->m_id, -1));
    // The owner is given as a player id, so 2 is Ana. In the next call the 2 is a session slot,
    // which is Bo.
    game.m_sessionSettings.SetCharacterSlotOwner(0, 2);
    game.m_sessionSettings.SetPermission(2, 6, false, false);
    CGameVariable chapter;
    chapter.SetName("CHAPTER");
    // Chapter 3 is the starting point that the chapter tests measure "later" and "earlier"
    // against.
    chapter.m_intValue = 3;
    game.m_variables.SetVariable(chapter);
    // Anything the setup itself queued is thrown away, so Outgoing reports only what the test's
    // own steps send.
    for (int32_t slot = 0; slot < 3; ++slot) base.session.Queue(slot).m_outgoing.clear();
  }
  ~Presentation() {
    // Members are destroyed in reverse order, so the builder and its area go before the game does.
    // Clearing the slot first keeps the game from holding a pointer to a destroyed area. The two
    // screens are taken out for the same reason, as they are members too.
    game.m_gameAreas[0] = nullptr;
    SetWorldEventScreens(nullptr);
    SetChapterScreens(nullptr);
  }
  // The installed screens and services point at this object's own members, so a copy would leave
  // them pointing at the wrong one.
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  // Delivers the bytes as if they had come from the player in that slot. The result tells whether
  // the handler took the packet, not whether anything changed: a request for an earlier chapter is
  // taken and has no effect.
  bool Arrive(int32_t slot, const Bytes& p) { return base.handler.Dispatch(slot, p.data(), p.size()); }
  // Reading empties the queue, so a second call reports only what was sent since the first. The
  // leading 0xFF is dropped from each packet, so expected values are built with Str.
  std::vector<std::string> Outgoing(int32_t slot) {
    std::vector<std::string> out;
    for (const CPlayerPacket& p : base.session.Queue(slot).m_outgoing)
      if (p.m_bytes.size() >= 3) out.emplace_back(p.m_bytes.begin() + 1, p.m_bytes.end());
    base.session.Queue(slot).m_outgoing.clear();
    return out;
  }
  // The lookup is not checked for null; it relies on the constructor having set CHAPTER.
  int32_t Chapter() { return game.m_variables.FindVariable("CHAPTER")->m_intValue; }
  std::string MemberName() { return member->m_sName.GetString(); }

  TestServices base;
  CMerGame game;
  AreaBuilder b{2000, 2000};
  RecordingChapters chapters;
  IWorldEventScreens screens;
  StubCreature* member = nullptr;
};

// Drops the leading 0xFF to match Outgoing. The input must hold at least one byte.
std::string Str(const Bytes& b) { return std::string(b.begin() + 1, b.end()); }

// Each row asks for a chapter while the game is in one state. A null in the last two columns means
// that nothing may be shown or that nothing may be put off. The last row shows that the chapter is
// compared before anything is put off, since chapter 3 leaves no pending entry even in a dialog.
TEST(SessionPresentation, TheHostShowsOnlyALaterChapterAndKeepsItWhileTheGameIsHeld) {
  const struct {
    const char* what;
    uint8_t chapter;
    int32_t mode;
    uint8_t lock;
    bool busy;
    const char* shown;
    const char* pending;
  } cases[] = {
      {"later", 4, -1, 0, false, "4 CH4TEXT all", nullptr},
      {"the current one", 3, -1, 0, false, nullptr, nullptr},
      {"earlier", 2, -1, 0, false, nullptr, nullptr},
      {"in a dialog", 4, CMerGame::kModeDialog, 0, false, nullptr, "pending chapter 4 CH4TEXT"},
      {"watching a dialog", 4, CMerGame::kModeWatchedDialog, 0, false, nullptr, "pending chapter 4 CH4TEXT"},
      {"under the dialog lock", 4, -1, 1, false, nullptr, "pending chapter 4 CH4TEXT"},
      {"busy", 4, -1, 0, true, nullptr, "pending chapter 4 CH4TEXT"},
      {"an earlier one in a dialog", 3, CMerGame::kModeDialog, 0, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each row puts the chapter back to 3 and empties both logs, so no row
    // depends on the one before it.
    Presentation f(true);
    f.game.m_nInteractionMode = c.mode;
    f.game.m_bDialogLockHeld = c.lock;
    f.screens.busy = c.busy;
    // The request comes from Ana's slot and is taken in every row, even where the chapter is not
    // later and nothing follows from it.
    EXPECT_TRUE(f.Arrive(1, Packet('J', 'r', Cat(Bytes{c.chapter}, Name("CH4TEXT")))));
    EXPECT_EQ(f.chapters.shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    EXPECT_EQ(f.screens.log, c.pending ? std::vector<std::string>{c.pending} : std::vector<std::string>{});
  }
  // Only another player's request, of a resource name, on the host.
  Presentation f(true);
  // Three refusals: slot 0 is the host's own, "CHAPTER09" has nine characters where a resource
  // name has at most eight, and the last packet promises five characters but carries one.
  EXPECT_FALSE(f.Arrive(0, Packet('J', 'r', Cat(Bytes{9}, Name("CH9")))));
  EXPECT_FALSE(f.Arrive(1, Packet('J', 'r', Cat(Bytes{9}, Name("CHAPTER09")))));
  EXPECT_FALSE(f.Arrive(1, Packet('J', 'r', Bytes{9, 5, 'C'})));
  EXPECT_TRUE(f.chapters.shown.empty());
}

TEST(SessionPresentation, AClientTakesTheHostsChapterOnly) {
  Presentation f(false);
  // Chapter 7 would be a valid announcement; it is refused only because it comes from slot 2 and
  // not from the host's slot.
  EXPECT_FALSE(f.Arrive(2, Packet('J', 'a', Cat(Bytes{7}, Name("CH7")))));
  EXPECT_EQ(f.Chapter(), 3);
  // The host's announcement sets the chapter, even an earlier one, and
  // shows its text here alone; without a text only the chapter changes.
  EXPECT_TRUE(f.Arrive(0, Packet('J', 'a', Cat(Bytes{2}, Name("")))));
  EXPECT_EQ(f.Chapter(), 2);
  EXPECT_TRUE(f.chapters.shown.empty());
  EXPECT_TRUE(f.Arrive(0, Packet('J', 'a', Cat(Bytes{7}, Name("CH7")))));
  EXPECT_EQ(f.Chapter(), 7);
  // The entry has no " all" suffix, so the client did not try to show the chapter to the others.
  EXPECT_EQ(f.chapters.shown, std::vector<std::string>{"7 CH7"});
  // A client's request goes to the host and changes nothing here.
  EXPECT_TRUE(f.base.handler.RequestChapter(8, "CH8"));
  EXPECT_EQ(f.Outgoing(0), std::vector<std::string>{Str(Packet('J', 'r', Cat(Bytes{8}, Name("CH8"))))});
  // Announcing is the host's part, so the sender itself fails on a client.
  EXPECT_FALSE(f.base.handler.SendChapter(8, "CH8"));
}

TEST(SessionPresentation, MoviesPlayEverywhereExceptTheDayAndNightOnes) {
  {
    // The block ends this fixture before the client's is made. Each fixture installs itself
    // globally and clears the screens when it goes, so two that overlapped would undo each other.
    Presentation f(true);
    // Both requests are taken, yet nothing is played here or passed on to Bo. Being left out is
    // not the same as being refused.
    EXPECT_TRUE(f.Arrive(1, Packet('N', 'R', Name("DAYNITE"))));
    EXPECT_TRUE(f.Arrive(1, Packet('N', 'R', Name("niteday"))));
    EXPECT_TRUE(f.base.world.m_movies.empty());
    EXPECT_TRUE(f.Outgoing(2).empty());
    EXPECT_TRUE(f.Arrive(1, Packet('N', 'R', Name("MOVIE1"))));
    EXPECT_EQ(f.base.world.m_movies, std::vector<std::string>{"MOVIE1"});
    // The world is held (the pause goes out first), then the movie is
    // announced.
    const std::vector<std::string> out = f.Outgoing(2);
    // This must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), Str(Packet('N', 'A', Name("MOVIE1"))));
    // The count catches a second announcement that the check of the last packet alone would miss.
    EXPECT_EQ(std::count(out.begin(), out.end(), Str(Packet('N', 'A', Name("MOVIE1")))), 1);
    // In a dialog the host puts the movie off through the event screens, the same way it puts off
    // a chapter.
    f.game.m_nInteractionMode = CMerGame::kModeDialog;
    EXPECT_TRUE(f.Arrive(1, Packet('N', 'R', Name("MOVIE2"))));
    EXPECT_EQ(f.screens.log, std::vector<std::string>{"pending movie MOVIE2"});
    EXPECT_FALSE(f.Arrive(1, Packet('N', 'R', Name("MOVIETOOLONG"))));
    EXPECT_TRUE(f.Arrive(2, Packet('N', 'E')));
    // The export request has no payload, so one stray byte makes it invalid. The count of 1 below
    // shows that only the first request ran.
    EXPECT_FALSE(f.Arrive(2, Packet('N', 'E', {0})));
    EXPECT_EQ(f.base.world.m_nPartyExports, 1);
  }
  Presentation f(false);
  EXPECT_FALSE(f.Arrive(2, Packet('N', 'A', Name("MOVIE1"))));
  // An export request is for the host to act on, so a client refuses it even from the host's slot.
  EXPECT_FALSE(f.Arrive(0, Packet('N', 'E')));
  EXPECT_TRUE(f.base.world.m_movies.empty());
  EXPECT_TRUE(f.Arrive(0, Packet('N', 'A', Name("MOVIE1"))));
  EXPECT_EQ(f.base.world.m_movies, std::vector<std::string>{"MOVIE1"});
}

// A client's world screen asks the host for a movie that is not an event's
// and for the end-of-game export; the host plays what the client sent.
TEST(SessionPresentation, AClientsWorldScreenAsksTheHostForMoviesAndTheExport) {
  // Holds the client's exact bytes beyond its fixture, so the host below is given what was really
  // sent and not a packet built by the test.
  Bytes asked;
  {
    Presentation f(false);
    EXPECT_TRUE(f.base.world.PlayMovie("MOVIE1"));
    EXPECT_TRUE(f.base.world.m_movies.empty()) << "the host plays it for everyone";
    ASSERT_EQ(f.base.session.Queue(0).m_outgoing.size(), 1u);
    // Copied before Outgoing is called, since that call empties the queue.
    asked = f.base.session.Queue(0).m_outgoing[0].m_bytes;
    EXPECT_EQ(f.Outgoing(0), std::vector<std::string>{Str(Packet('N', 'R', Name("MOVIE1")))});
    // The second argument marks the movie as an event's, and then it plays locally and nothing
    // goes to the host.
    EXPECT_TRUE(f.base.world.PlayMovie("MOVIE2", 1));
    EXPECT_EQ(f.base.world.m_movies, std::vector<std::string>{"MOVIE2"}) << "an event's movie plays here";
    EXPECT_TRUE(f.Outgoing(0).empty());
    f.base.world.ExportPartyCharacters(0);
    EXPECT_EQ(f.Outgoing(0), std::vector<std::string>{Str(Packet('N', 'E'))});
    EXPECT_EQ(f.base.world.m_bEndGameRequested, 0) << "the host's export ends the game";
  }
  Presentation h(true);
  EXPECT_TRUE(h.Arrive(1, asked));
  EXPECT_EQ(h.base.world.m_movies, std::vector<std::string>{"MOVIE1"});
}

TEST(SessionPresentation, ARenameAndABiographyShowOnTheClientOnlyWhenTheHostEchoesThem) {
  {
    Presentation client(false);
    // On a client the setter only queues a request, with a lower-case subtype. The capital 'C' or
    // 'G' that comes back from the host is what changes the member.
    client.game.SetCharacterName(0, CString("Newname"));
    EXPECT_EQ(client.MemberName(), "Hero");
    const std::string nameRequest = Str(Packet('b', 'c', Text("Newname", 0)));
    EXPECT_EQ(client.Outgoing(0), std::vector<std::string>{nameRequest});
    client.game.SetBiography(0, CString("Born late"));
    const std::string bioRequest = Str(Packet('b', 'g', Text("Born late", 0)));
    EXPECT_EQ(client.Outgoing(0), std::vector<std::string>{bioRequest});
  }
  {
    Presentation host(true);
    const Bytes name = Packet('b', 'c', Text("Newname", 0));
    // Bo neither owns the slot nor may change the party.
    EXPECT_FALSE(host.Arrive(2, name));
    EXPECT_EQ(host.MemberName(), "Hero");
    // The same bytes that were refused from Bo are taken from Ana, so the sender's slot alone
    // makes the difference.
    EXPECT_TRUE(host.Arrive(1, name));
    EXPECT_EQ(host.MemberName(), "Newname");
    const std::string echo = Str(Packet('b', 'C', Text("Newname", 0)));
    EXPECT_EQ(host.Outgoing(1), std::vector<std::string>{echo});
    // The echo goes to the player who asked as well as to the others, because the asking client
    // has not yet changed its own copy.
    EXPECT_EQ(host.Outgoing(2), std::vector<std::string>{echo});
    // Bo still owns nothing, so the permission alone is enough for the rename that follows.
    host.game.m_sessionSettings.SetPermission(2, 6, true, false);
    EXPECT_TRUE(host.Arrive(2, Packet('b', 'c', Text("Other", 0))));
    EXPECT_EQ(host.MemberName(), "Other");
    EXPECT_TRUE(host.Arrive(1, Packet('b', 'g', Text("Born late", 0))));
    const std::string bioEcho = Str(Packet('b', 'G', Text("Born late", 0)));
    // Ana's queue was last emptied before the rename to "Other", so only its last packet is
    // compared.
    EXPECT_EQ(host.Outgoing(1).back(), bioEcho);
    EXPECT_EQ(host.member->m_baseStats.U32(kBio), 0xF0000Du);  // the first slot's own text
  }
  Presentation client(false);
  // The echo renames the client without a request back.
  EXPECT_FALSE(client.Arrive(2, Packet('b', 'C', Text("Forged", 0))));
  EXPECT_TRUE(client.Arrive(0, Packet('b', 'C', Text("Newname", 0))));
  EXPECT_EQ(client.MemberName(), "Newname");
  EXPECT_TRUE(client.Arrive(0, Packet('b', 'G', Text("Born late", 0))));
  EXPECT_EQ(client.member->m_baseStats.U32(kBio), 0xF0000Du);
  // Applying an echo goes through without queuing a new request; otherwise host and client would
  // answer each other without end. The flag that marks the change as being applied must be back at
  // zero afterwards.
  EXPECT_TRUE(client.Outgoing(0).empty());
  EXPECT_EQ(client.base.handler.m_bApplyingCharacterName, 0);
  // Requests go to the host only; lengths that run past the payload or a
  // name longer than a character's are refused.
  EXPECT_FALSE(client.Arrive(0, Packet('b', 'c', Text("X", 0))));
  Bytes past = Packet('b', 'C', Text("Abc", 0));
  // Byte 3 is the low byte of the length, after 0xFF and the two letters. It now claims nine
  // characters where three and the slot byte follow.
  past[3] = 9;
  EXPECT_FALSE(client.Arrive(0, past));
  EXPECT_FALSE(client.Arrive(0, Packet('b', 'C', Text(std::string(33, 'a'), 0))));
  // Three bytes are too few even for the four-byte length.
  EXPECT_FALSE(client.Arrive(0, Packet('b', 'C', Bytes{0, 0, 0})));
  EXPECT_EQ(client.MemberName(), "Newname");
}

// A client making a character for its empty place: another player's name
// or biography for another empty place leaves it alone; its own place's
// echo reaches it.
TEST(SessionPresentation, AnotherPlayersEmptyPlaceDoesNotRenameTheCharacterBeingMade) {
  // Place 0 already holds Hero, so places 1 and 2 are the empty ones, and the creature being made
  // is in no party slot yet.
  Presentation client(false);
  CGameSprite* made = client.b.Creature(200, 200);
  made->m_sName = CString("Wren");
  client.game.m_nCharGenCreature = made->m_id;
  client.game.m_bCharGenActive = 1;
  client.game.m_sessionSettings.m_characterSlotOwner[1] = 2;  // Ana's, being made here
  client.game.m_sessionSettings.m_characterSlotOwner[2] = 3;  // Bo's, made on Bo's machine
  // Read before any packet arrives, so the later comparison does not depend on what a new creature
  // starts with.
  const uint32_t bio = made->m_baseStats.U32(kBio);
  // The packets are valid and come from the host, so they are taken, but place 2 belongs to player
  // 3 and this machine is player 2.
  EXPECT_TRUE(client.Arrive(0, Packet('b', 'C', Text("Lark", 2))));
  EXPECT_TRUE(client.Arrive(0, Packet('b', 'G', Text("Bo's past", 2))));
  EXPECT_EQ(std::string(made->m_sName.GetString()), "Wren");
  EXPECT_EQ(made->m_baseStats.U32(kBio), bio);
  // Place 1 belongs to the local player, so the name goes to the creature being made, while Hero
  // in place 0 keeps his.
  EXPECT_TRUE(client.Arrive(0, Packet('b', 'C', Text("Wrenna", 1))));
  EXPECT_EQ(std::string(made->m_sName.GetString()), "Wrenna");
  EXPECT_EQ(client.MemberName(), "Hero");
  client.game.m_bCharGenActive = 0;
  client.game.m_nCharGenCreature = -1;
}

// Every sender builds the generator's bytes, and every receiver takes them:
// announcements on a client from the host's slot, requests on the host.
TEST(SessionPresentation, TheSendersBuildTheGeneratorsPacketsAndTheReceiversTakeThem) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"presentation-packets", dir.str()}), 0);
  // Drops the first byte as Outgoing does. A file that cannot be read yields a text naming it, so
  // the comparison fails with a clear message.
  auto file = [&](const std::string& name) {
    const auto bytes = ReadFile(dir.path() / name);
    return bytes.has_value() ? std::string(bytes->begin() + 1, bytes->end()) : std::string("missing ") + name;
  };
  using Send = std::function<bool(CNetMessageHandler&)>;
  // Each entry pairs a fixture file, named after the packet's type and subtype, with the call that
  // must produce the same bytes.
  const std::vector<std::pair<const char*, Send>> announced = {
      {"k_s", [](CNetMessageHandler& h) { return h.StartUnloadPoll("AR0200", 0); }},
      {"k_d", [](CNetMessageHandler& h) { return h.SendUnloadPollResult("AR0200", 1); }},
      {"c_s", [](CNetMessageHandler& h) { return h.StartClosePoll(0); }},
      {"c_d", [](CNetMessageHandler& h) { return h.SendClosePollResult(1); }},
      {"J_a", [](CNetMessageHandler& h) { return h.SendChapter(4, "CHAPTER4"); }},
      {"N_A", [](CNetMessageHandler& h) { return h.SendStartMovie("MOVIE1"); }},
      {"Q_A", [](CNetMessageHandler& h) { return h.SendPauseState(0, 1, 2, 1, 1, 0); }},
      {"b_C", [](CNetMessageHandler& h) { return h.SendCharacterName(0, "Newname"); }},
      {"b_G", [](CNetMessageHandler& h) { return h.SendBiography(0, "Born by the sea."); }},
  };
  const std::vector<std::pair<const char*, Send>> requested = {
      {"k_r", [](CNetMessageHandler& h) { return h.SendUnloadPollReply("AR0200", 1); }},
      {"c_r", [](CNetMessageHandler& h) { return h.SendClosePollReply(1); }},
      {"J_r", [](CNetMessageHandler& h) { return h.RequestChapter(4, "CHAPTER4"); }},
      {"N_R", [](CNetMessageHandler& h) { return h.RequestMovie("MOVIE1"); }},
      {"N_E", [](CNetMessageHandler& h) { return h.RequestExportCharacters(); }},
      {"Q_R", [](CNetMessageHandler& h) { return h.RequestPauseToggle(1, 1); }},
      {"b_c", [](CNetMessageHandler& h) { return h.RequestCharacterName(0, "Newname"); }},
      {"b_g", [](CNetMessageHandler& h) { return h.RequestBiography(0, "Born by the sea."); }},
  };
  for (const auto& [name, send] : announced) {
    SCOPED_TRACE(name);
    {
      Presentation host(true);
      ASSERT_TRUE(send(host.base.handler));
      // The vector must match as a whole, so the sender may queue exactly one packet for Bo and
      // nothing besides.
      EXPECT_EQ(host.Outgoing(2), std::vector<std::string>{file(name)});
    }
    // 'Q' is read by the world screen's receiver, and 'c' 's' takes the
    // client out of its session (its own test).
    if (name[0] == 'Q' || std::string(name) == "c_s") continue;
    Presentation client(false);
    // The 0xFF that file() removed is put back, since Dispatch expects whole packets.
    const std::string bytes = "\xFF" + file(name);
    // Gives the client's own area a different name from the AR0200 that the poll is about.
    if (name[0] == 'k') client.game.m_gameAreas[0]->m_resRef = CResRef("AR0201");
    EXPECT_TRUE(client.Arrive(0, Bytes(bytes.begin(), bytes.end())));
  }
  for (const auto& [name, send] : requested) {
    SCOPED_TRACE(name);
    {
      Presentation client(false);
      ASSERT_TRUE(send(client.base.handler));
      EXPECT_EQ(client.Outgoing(0), std::vector<std::string>{file(name)});
      // Requests reach the host alone.
      EXPECT_TRUE(client.Outgoing(2).empty());
    }
    if (name[0] == 'Q') continue;
    Presentation host(true);
    // A reply needs an open poll to answer, so the host starts the matching one first, for the
    // same area AR0200 that the reply names.
    if (name[0] == 'k') host.base.handler.StartUnloadPoll("AR0200", 0);
    if (name[0] == 'c') host.base.handler.StartClosePoll(0);
    const std::string bytes = "\xFF" + file(name);
    EXPECT_TRUE(host.Arrive(1, Bytes(bytes.begin(), bytes.end())));
  }
}

}  // namespace
}  // namespace vortan::testing
