// The session settings and permissions, their 242-byte record against the generator's, and the settings, version and drop packets: host and client sides, forged and cut packets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Ana (player 1, the host, slot 0), Bo (2, slot 1) and Cy (3, slot 2),
// seen from Ana (host) or from Bo (client); the game object holds the
// settings.
struct SettingsWorld {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
  GameServices services;
  CSessionSettings& settings = game.m_sessionSettings;
  explicit SettingsWorld(bool host, int players = 3) {
    static const char* names[] = {"Ana", "Bo", "Cy", "Dee"};
    session.m_bSessionActive = 1;
    session.m_bHosting = host ? 1 : 0;
    session.m_nLocalPlayerId = host ? 1 : 2;
    for (int i = 0; i < players; ++i) session.AddPlayer(i + 1, names[i], i == 0, 1);
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = &game;
    SetGameServicesForTest(&services);
    settings.Reset();
    handler.m_localAdmission = [] { return CNetMessageHandler::LocalAdmission{"v2.6.6", 30, false}; };
    handler.m_strrefText = [](uint32_t strref) { return strref == 0xF004C6 ? std::string("on") : "off"; };
  }
  ~SettingsWorld() { SetGameServicesForTest(nullptr); }
  SettingsWorld(const SettingsWorld&) = delete;
  SettingsWorld& operator=(const SettingsWorld&) = delete;
  // What went out to a slot, whole packets, and forgetting it.
  std::vector<Bytes> Out(int32_t slot) {
    std::vector<Bytes> out;
    for (const auto& p : session.Queue(slot).m_outgoing) out.push_back(p.m_bytes);
    return out;
  }
  void ClearOut() {
    for (int32_t s = 0; s < 6; ++s) session.Queue(s).m_outgoing.clear();
    handler.m_sent.clear();
  }
  bool Receive(int32_t slot, const Bytes& p) { return handler.Dispatch(slot, p.data(), p.size()); }
};

Bytes Packet(char type, char subtype, Bytes payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Bits(const CMultiplayerPermissions& p) {
  std::string s;
  for (bool b : p.m_granted) s += b ? '1' : '0';
  return s;
}

TEST(SessionSettings, AResetOnTheHostGivesSlotZeroEverythingAndTheRestOnlyModifying) {
  SettingsWorld w(true);
  EXPECT_EQ(Bits(w.settings.m_slotPermissions[0]), "11111111");
  for (int s = 1; s < 6; ++s) EXPECT_EQ(Bits(w.settings.m_slotPermissions[s]), "00000001") << s;
  EXPECT_EQ(Bits(w.settings.m_defaultPermissions), "00000001");
  for (int c = 0; c < 6; ++c) EXPECT_EQ(w.settings.GetCharacterSlotOwner(c), 1) << c;
  EXPECT_EQ(w.settings.m_nImportCharacter, 7);
  EXPECT_TRUE(w.settings.GetListenToJoin());
  // A slot without a player answers from the default set; n outside 0..7 is false.
  EXPECT_TRUE(w.settings.GetPermission(0, 3));
  EXPECT_FALSE(w.settings.GetPermission(4, 3));
  EXPECT_TRUE(w.settings.GetPermission(4, 7));
  EXPECT_FALSE(w.settings.GetPermission(0, 8));
  EXPECT_FALSE(w.settings.GetPermission(0, -1));
}

// Granting the leader grants all, granting stores grants dialogs, taking
// the leader takes only it; the host keeps its own whatever is asked.
TEST(SessionSettings, PermissionChangesCascadeAndTheHostKeepsItsOwn) {
  const struct {
    int slot, n;
    bool value;
    const char* before;
    const char* after;
  } cases[] = {
      {1, 6, true, "00000001", "11111111"}, {1, 0, true, "00000001", "10100001"},
      {1, 6, false, "11111111", "11111101"}, {1, 2, true, "00000001", "00100001"},
      {0, 4, false, "11111111", "11111111"}, {-1, 6, true, "00000001", "11111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.n));
    SettingsWorld w(true);
    CMultiplayerPermissions& set = c.slot >= 0 ? w.settings.m_slotPermissions[c.slot] : w.settings.m_defaultPermissions;
    for (int i = 0; i < 8; ++i) set.Set(i, c.before[i] == '1');
    w.game.m_permissions.Set(c.n, false);
    w.settings.SetPermission(c.slot, c.n, c.value, true);
    EXPECT_EQ(Bits(set), c.after);
    if (c.slot == 0) {
      EXPECT_TRUE(w.game.m_permissions.m_granted[c.n]);  // the host's local set too
    }
    EXPECT_EQ(w.Out(1).size(), 1u);                                     // one broadcast
  }
  // A slot without a player changes the default set.
  SettingsWorld w(true);
  w.settings.SetPermission(4, 1, true, false);
  EXPECT_EQ(Bits(w.settings.m_defaultPermissions), "01000001");
  EXPECT_TRUE(w.Out(1).empty());
}

TEST(SessionSettings, TheOverrideFlagAnswersAllButThreeEvenForAnEmptySetAndOutsideASession) {
  SettingsWorld w(true);
  CMultiplayerPermissions none;
  for (int i = 0; i < 8; ++i) none.Set(i, false);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(none.Has(i)) << i;
  w.game.m_nPermissionOverride = 1;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(none.Has(i), i != 3) << i;
  w.session.m_bSessionActive = 0;
  EXPECT_FALSE(none.Has(3));  // the override is asked first, outside a session too
  w.game.m_nPermissionOverride = 0;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(none.Has(i)) << i;
  EXPECT_FALSE(none.Has(8));
  // Setters do nothing outside a session.
  w.settings.SetPermission(1, 6, true, true);
  EXPECT_EQ(Bits(w.settings.m_slotPermissions[1]), "00000001");
}

// The scene of the generator's record, built through the setters.
void BuildScene(SettingsWorld& w) {
  w.settings.SetPermission(1, 6, true, false);
  w.settings.m_loadedPlayers[0] = 1;
  w.settings.m_loadedPlayers[1] = 2;
  w.settings.m_characterSlotStatus[0] = w.settings.m_characterSlotStatus[1] = 1;
  w.settings.SetCharacterSlotOwner(1, 1, false, false);
  w.settings.SetCharacterSlotState(1, 1, false);
  w.settings.SetImportCharacter(5);
  w.settings.SetStartArea("AR0100XYZ", CPoint(380, 300));
  w.settings.m_saveName = "mysave";
}

TEST(SessionSettings, TheRecordMatchesTheGeneratorsAndRoundTripsOntoAClient) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"settings-packets", dir.str()}), 0);
  const Bytes want = ReadFile(dir.str() + "/M_S");
  ASSERT_EQ(want.size(), 245u);
  Bytes got;
  {
    SettingsWorld host(true);
    BuildScene(host);
    host.ClearOut();
    ASSERT_TRUE(host.handler.SendSessionSettings());
    ASSERT_EQ(host.Out(1).size(), 1u);
    got = host.Out(1)[0];
    EXPECT_EQ(host.Out(2), host.Out(1));  // to everybody
    EXPECT_EQ(got, want);
    EXPECT_EQ(host.settings.m_startArea, "AR0100XYZ");  // kept whole here, sent as 8
  }
  SettingsWorld client(false);
  ASSERT_TRUE(client.Receive(0, got));
  const CSessionSettings& s = client.settings;
  EXPECT_EQ(Bits(s.m_slotPermissions[1]), "11111111");  // Bo's set, Bo's own too
  EXPECT_EQ(Bits(client.game.m_permissions), "11111111");
  EXPECT_EQ(Bits(s.m_slotPermissions[2]), "00000001");
  EXPECT_EQ(s.GetCharacterSlotOwner(1), 2);
  EXPECT_EQ(s.GetCharacterSlotState(1), 1);
  EXPECT_EQ(s.GetCharacterSlotStatus(0), 1);
  EXPECT_TRUE(s.IsPlayerLoaded(2));
  EXPECT_FALSE(s.IsPlayerLoaded(3));
  EXPECT_EQ(s.m_nImportCharacter, 5);
  EXPECT_EQ(s.m_startArea, "AR0100XY");
  EXPECT_EQ(s.m_startPoint, CPoint(380, 300));
  EXPECT_EQ(s.m_saveName, "mysave");
  // The two newly held character slots are asked of the host.
  EXPECT_EQ(client.handler.m_sent,
            (std::vector<std::string>{"character request 0 0 0", "character request 1 0 0"}));
  // Marshalled again on the client, the same record comes out.
  client.session.m_bHosting = 1;
  client.session.m_nLocalPlayerId = 1;
  Bytes again = client.settings.Marshal();
  again.insert(again.begin(), {0xFF, 'M', 'S'});
  EXPECT_EQ(again, want);
}

TEST(SessionSettings, TheResetSlotsFlagClearsOnceAndShortRecordsChangeNothing) {
  SettingsWorld host(true);
  host.settings.m_bResetCharacterSlots = 1;
  Bytes record = host.settings.Marshal();
  EXPECT_EQ(record.size(), 242u);
  EXPECT_EQ(record[130], 1);
  EXPECT_EQ(host.settings.m_bResetCharacterSlots, 0);
  EXPECT_EQ(host.settings.Marshal()[130], 0);
  record.insert(record.begin(), {0xFF, 'M', 'S'});
  SettingsWorld client(false);
  client.settings.m_characterSlotReady[3] = 1;
  client.settings.m_characterSlotStatus[3] = 2;
  client.settings.m_nImportCharacter = 1;
  client.settings.m_bAwaitingSettings = 1;  // local: no record touches it
  EXPECT_FALSE(client.settings.Unmarshal(record.data(), record.size() - 1));
  EXPECT_EQ(client.settings.m_nImportCharacter, 1);
  ASSERT_TRUE(client.settings.Unmarshal(record.data(), record.size()));
  EXPECT_EQ(client.settings.m_characterSlotReady[3], 0);
  EXPECT_EQ(client.settings.m_characterSlotStatus[3], 0);
  EXPECT_EQ(client.settings.m_bResetCharacterSlots, 0);
  EXPECT_EQ(client.settings.m_nImportCharacter, 7);
  EXPECT_EQ(client.settings.m_bAwaitingSettings, 1);
  client.settings.Reset();
  EXPECT_EQ(client.settings.m_bAwaitingSettings, 0);
}

// Story mode gives 1 whatever the level, nightmare alone 7, a plain level
// its level + 1; the client applies the code.
TEST(SessionSettings, TheDifficultyCodeTravelsWithTheModes) {
  const struct {
    int level, story, nightmare;
    uint32_t code;
  } cases[] = {{3, 1, 0, 1}, {5, 1, 0, 1}, {3, 0, 1, 7}, {3, 0, 0, 4}, {1, 0, 0, 2}, {3, 1, 1, 2}};
  for (const auto& c : cases) {
    SettingsWorld w(true);
    w.game.m_options.m_nDifficultyLevel = c.level;
    w.game.m_options.m_bStoryMode = c.story;
    w.game.m_options.m_bNightmareMode = c.nightmare;
    const Bytes r = w.settings.Marshal();
    const uint32_t code = uint32_t(r[179]) | uint32_t(r[180]) << 8;
    EXPECT_EQ(code, c.code) << c.level << c.story << c.nightmare;
  }
}

TEST(SessionSettings, ARemovedPlayersSlotsPassToTheHostAndTheOwnersParkAcrossALoad) {
  SettingsWorld w(true);
  w.settings.m_loadedPlayers[2] = 3;
  w.settings.m_bLoadedListKept = true;
  w.settings.SetCharacterSlotOwner(2, 3);
  w.settings.SetCharacterSlotOwner(3, 3);
  w.settings.m_characterSlotStatus[2] = 2;
  w.settings.m_characterSlotStatus[3] = 1;  // but no party member stands there
  w.game.m_characterSlots[3] = -1;
  w.settings.m_nDialogOwner = 3;
  w.settings.m_bDialogActive = 1;
  w.settings.m_nDialogPartner = 44;
  w.settings.RemovePlayer(3);
  EXPECT_FALSE(w.settings.IsPlayerLoaded(3));
  EXPECT_EQ(w.settings.GetCharacterSlotOwner(2), 1);
  EXPECT_EQ(w.settings.GetCharacterSlotStatus(2), 0);
  EXPECT_EQ(w.settings.GetCharacterSlotStatus(3), 0);
  EXPECT_EQ(w.settings.m_nDialogOwner, 1);
  EXPECT_EQ(w.settings.m_nDialogPartner, 0);
  w.settings.SetCharacterSlotOwner(0, 2);
  w.settings.ParkCharacterSlotOwners(1);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(w.settings.GetCharacterSlotOwner(c), 1);
  w.settings.RestoreCharacterSlotOwners();
  EXPECT_EQ(w.settings.GetCharacterSlotOwner(0), 2);
}

// Codes 8..12 on the host; a client forwards only for its own slot.
// Until the host keeps the loaded-player list everyone counts as loaded;
// the first change lists the players already here, so listing the host
// (its lobby does) takes nobody's packets away. A list already kept is
// changed alone. Each change sends the settings once.
TEST(SessionSettings, TheHostsFirstListingKeepsThePlayersAlreadyHere) {
  struct Case {
    bool kept;
    int32_t player;
    bool loaded;
    bool one, two, three;
  } cases[] = {{false, 1, true, true, true, true},  {false, 2, false, true, false, true},
               {false, 4, true, true, true, true},  {false, 5, false, true, true, true},
               {true, 3, true, true, false, true},
               {true, 1, false, false, false, false}};
  for (const Case& c : cases) {
    SettingsWorld w(true);
    if (c.kept) {
      w.settings.m_loadedPlayers[0] = 1;
      w.settings.m_bLoadedListKept = true;
    }
    w.ClearOut();
    w.settings.SetPlayerLoaded(c.player, c.loaded, true);
    const std::string what = std::to_string(c.kept) + " " + std::to_string(c.player) + " " + std::to_string(c.loaded);
    EXPECT_TRUE(w.settings.m_bLoadedListKept) << what;
    EXPECT_EQ(w.settings.IsPlayerLoaded(1), c.one) << what;
    EXPECT_EQ(w.settings.IsPlayerLoaded(2), c.two) << what;
    EXPECT_EQ(w.settings.IsPlayerLoaded(3), c.three) << what;
    EXPECT_EQ(w.settings.IsPlayerLoaded(4), c.player == 4) << what;
    EXPECT_EQ(w.Out(1).size(), 1u) << what;
  }
}

TEST(SessionSettings, CharacterSlotChangesByCode) {
  const struct {
    int code;
    bool ownedHere, keep;
    int statusBefore, statusAfter;
    bool asked;
  } cases[] = {{8, true, false, 1, 2, false},  {9, true, false, 2, 0, false}, {12, false, false, 1, 0, false},
               {10, false, false, 0, 0, true}, {11, false, true, 0, 1, false}, {11, true, false, 0, 1, false},
               {1, true, false, 1, 1, false},  {7, true, false, 2, 2, false}, {4, true, false, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SettingsWorld w(true);
    w.settings.SetCharacterSlotOwner(2, c.ownedHere ? 1 : 2);
    w.settings.m_characterSlotStatus[2] = c.statusBefore;
    w.settings.m_characterSlotReady[2] = 1;
    w.settings.ChangeCharacterSlot(2, c.code, c.keep, false);
    EXPECT_EQ(w.settings.GetCharacterSlotStatus(2), c.statusAfter);
    EXPECT_EQ(w.settings.GetCharacterSlotState(2), 0);
    EXPECT_EQ(w.handler.m_sent.size(), c.asked ? 1u : 0u);
  }
  SettingsWorld client(false);
  client.settings.SetCharacterSlotOwner(1, 1);
  client.settings.ChangeCharacterSlot(1, 8, false, true);
  EXPECT_TRUE(client.Out(0).empty());
  client.settings.SetCharacterSlotOwner(1, 2);
  client.settings.ChangeCharacterSlot(1, 8, false, true);
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{Packet('M', 's', {1, 0, 8})}));
  EXPECT_EQ(client.settings.GetCharacterSlotStatus(1), 0);  // nothing changes here
}

// A client's setters send the generator's requests; the host's receivers
// apply them, refuse them without the leader permission, at the wrong
// size, or (a departure) a loaded report for another player.
TEST(SessionSettings, ClientRequestsMatchTheGeneratorAndTheHostChecksThem) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"settings-packets", dir.str()}), 0);
  auto file = [&](const char* name) { return ReadFile(dir.str() + "/" + name); };
  {
    SettingsWorld client(false);
    client.settings.SetCharacterSlotOwner(2, 2, true, false);  // Cy's slot is 2
    client.settings.SetCharacterSlotState(1, 1, true);
    client.settings.SetImportCharacter(3);
    client.settings.SetListenToJoin(false, true);
    client.settings.SetPermission(2, 4, true, true);
    client.settings.SetPlayerLoaded(2, true, true);
    client.settings.SetStoreTracking(1);
    client.handler.ReportOptionWords(5, 9);
    client.handler.RequestFromInGame(1);
    client.handler.RequestDifficultyModes();
    const std::vector<Bytes> want = {file("M_c"), file("M_r"), file("M_i"), file("M_j"), file("M_p"),
                                     file("M_y"), file("M_9"), file("M_6"), file("M_L"), file("M_n")};
    EXPECT_EQ(client.Out(0), want);
    EXPECT_EQ(client.settings.GetCharacterSlotState(1), 1);  // kept here as well
    EXPECT_EQ(client.settings.m_nImportCharacter, 7);        // the rest waits for the host
    EXPECT_FALSE(client.handler.SendSessionSettings());      // not a client's to send
  }
  SettingsWorld host(true);
  // Bo is no leader yet: its leader-only requests change nothing.
  for (const char* name : {"M_c", "M_i", "M_j", "M_p", "M_9"}) EXPECT_FALSE(host.Receive(1, file(name))) << name;
  EXPECT_EQ(host.settings.m_nImportCharacter, 7);
  EXPECT_TRUE(host.Out(1).empty());
  host.settings.SetPermission(1, 6, true, false);
  const struct {
    const char* name;
    bool (*applied)(SettingsWorld&);
  } cases[] = {
      {"M_c", [](SettingsWorld& w) { return w.settings.GetCharacterSlotOwner(2) == 3; }},
      {"M_i", [](SettingsWorld& w) { return w.settings.m_nImportCharacter == 3; }},
      {"M_j", [](SettingsWorld& w) { return !w.settings.GetListenToJoin(); }},
      {"M_p", [](SettingsWorld& w) { return w.settings.m_slotPermissions[2].m_granted[4]; }},
      {"M_y", [](SettingsWorld& w) { return w.settings.IsPlayerLoaded(2) && w.settings.m_bLoadedListKept; }},
      {"M_9", [](SettingsWorld& w) { return w.settings.m_nSettingsFlag == 1; }},
      {"M_L", [](SettingsWorld& w) { return w.settings.m_bFromInGame == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearOut();
    if (std::string(c.name) != "M_L") {  // the only one without a size test
      Bytes p = file(c.name);
      p.push_back(0);  // one byte too many
      EXPECT_FALSE(host.Receive(1, p));
      EXPECT_FALSE(c.applied(host));
    }
    EXPECT_TRUE(host.Receive(1, file(c.name)));
    EXPECT_TRUE(c.applied(host));
    EXPECT_FALSE(host.Out(1).empty());  // the settings (or the new byte) went out
  }
  // 'y' for another player (departure) and 'r' for a slot Bo does not own.
  EXPECT_FALSE(host.Receive(2, file("M_y")));
  EXPECT_FALSE(host.Receive(1, file("M_r")));
  EXPECT_EQ(host.settings.GetCharacterSlotState(1), 0);
  host.settings.SetCharacterSlotOwner(1, 2);
  EXPECT_TRUE(host.Receive(1, file("M_r")));
  EXPECT_EQ(host.settings.GetCharacterSlotState(1), 1);
  // 'c' with player 0 gives the slot to nobody: the owner stays.
  host.Receive(1, Packet('M', 'c', {4, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(host.settings.GetCharacterSlotOwner(4), 1);
  // 'D' and 'n' answer the asking player alone.
  host.ClearOut();
  EXPECT_TRUE(host.Receive(2, file("M_D")));
  EXPECT_TRUE(host.Receive(2, file("M_n")));
  ASSERT_EQ(host.Out(2).size(), 2u);
  EXPECT_EQ(host.Out(2)[0].size(), 245u);
  EXPECT_EQ(host.Out(2)[1], Packet('M', 'N', {0}));
  EXPECT_TRUE(host.Out(1).empty());
}

TEST(SessionSettings, OptionWordsSettleOnTheSmallestWithOneBroadcast) {
  SettingsWorld host(true);
  host.game.m_options.m_gore = 7;
  host.game.m_options.m_bMemoryAccess = 3;
  EXPECT_TRUE(host.Receive(1, Packet('M', '6', {5, 0, 0, 0, 9, 0, 0, 0})));
  EXPECT_EQ(host.game.m_options.m_gore, 5);
  EXPECT_EQ(host.game.m_options.m_bMemoryAccess, 3);
  EXPECT_EQ(host.Out(1).size(), 1u);
  host.ClearOut();
  EXPECT_TRUE(host.Receive(1, Packet('M', '6', {6, 0, 0, 0, 4, 0, 0, 0})));
  EXPECT_TRUE(host.Out(1).empty());  // nothing lower: nothing sent
  // A client with smaller words reports them; it keeps its own word 1.
  Bytes record = host.settings.Marshal();
  record.insert(record.begin(), {0xFF, 'M', 'S'});
  SettingsWorld client(false);
  client.game.m_options.m_gore = 2;
  client.game.m_options.m_bMemoryAccess = 1;
  ASSERT_TRUE(client.Receive(0, record));
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{Packet('M', '6', {5, 0, 0, 0, 1, 0, 0, 0})}));
  EXPECT_EQ(client.game.m_options.m_gore, 5);
  EXPECT_EQ(client.game.m_options.m_bMemoryAccess, 1);
}

// Announcements count only from the host: a forged one changes nothing.
TEST(SessionSettings, ClientsTakeSettingsAndModesOnlyFromTheHost) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"settings-packets", dir.str()}), 0);
  const Bytes record = ReadFile(dir.str() + "/M_S"), modes = ReadFile(dir.str() + "/M_N");
  SettingsWorld client(false);
  EXPECT_FALSE(client.Receive(2, record));
  EXPECT_EQ(client.settings.m_nImportCharacter, 7);
  EXPECT_FALSE(client.Receive(2, modes));
  EXPECT_FALSE(client.Receive(2, Packet('M', 'a', {0})));
  EXPECT_EQ(client.settings.m_nArbitrationState, 1);
  EXPECT_EQ(client.game.m_options.m_bNightmareMode, 0);
  EXPECT_FALSE(client.Receive(0, Bytes(record.begin(), record.end() - 1)));
  EXPECT_EQ(client.settings.m_nImportCharacter, 7);
  // 0x0B: nightmare on, story on, bonus gold off, bonus experience on.
  ASSERT_TRUE(client.Receive(0, modes));
  const CGameOptions& o = client.game.m_options;
  EXPECT_EQ(o.m_bNightmareMode, 1);
  EXPECT_EQ(o.m_bStoryMode, 1);
  EXPECT_EQ(o.m_bNightmareBonusGold, 0);
  EXPECT_EQ(o.m_bNightmareBonusXP, 1);
  const CGameVariable* story = client.game.m_variables.FindVariable("WQ_STORY_MODE");
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->m_intValue, 1);
  EXPECT_TRUE(client.Receive(0, Packet('M', 'a', {0})));
  EXPECT_EQ(client.settings.m_nArbitrationState, 0);
  // The host itself takes no announcement.
  SettingsWorld host(true);
  EXPECT_FALSE(host.Receive(1, record));
}

// The version check: a different version, frame rate or override flag
// refuses with its reason and both texts and leaves the session.
TEST(SessionSettings, TheVersionCheckRefusesWithItsReasonAndTexts) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"settings-packets", dir.str()}), 0);
  const Bytes check = ReadFile(dir.str() + "/V_s");
  {
    SettingsWorld host(true);
    host.game.m_bExpansion = 1;
    ASSERT_TRUE(host.handler.SendVersionCheck("Bo"));
    EXPECT_EQ(host.Out(1), (std::vector<Bytes>{check}));
    EXPECT_TRUE(host.Out(2).empty());
    EXPECT_FALSE(host.handler.SendVersionCheck("Ana"));  // not to itself
  }
  const struct {
    const char* what;
    CNetMessageHandler::LocalAdmission own;
    int32_t ownOverride;
    int32_t reason;
    const char *host, *here;
  } cases[] = {
      {"equal", {"v2.6.6", 30, false}, 0, 0, "", ""},
      {"third number", {"v2.6.5", 30, false}, 0, 1, "v2.6.6", "v2.6.5"},
      {"frame rate", {"v2.6.6", 60, false}, 0, 3, "30", "60"},
      {"override", {"v2.6.6", 30, false}, 1, 4, "off", "on"},
      {"override once started", {"v2.6.6", 30, true}, 1, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsWorld client(false);
    client.handler.m_localAdmission = [&] { return c.own; };
    client.game.m_nPermissionOverride = c.ownOverride;
    EXPECT_EQ(client.Receive(0, check), c.reason == 0);
    EXPECT_EQ(client.handler.m_bRefused, c.reason != 0);
    EXPECT_EQ(client.handler.m_nRefusalReason, c.reason);
    EXPECT_EQ(client.handler.m_sRefusalHostValue, c.host);
    EXPECT_EQ(client.handler.m_sRefusalOwnValue, c.here);
    EXPECT_EQ(client.session.m_bSessionActive != 0, c.reason == 0);
    // The content flag is taken once the version matches.
    EXPECT_EQ(client.game.m_bExpansion, c.reason == 1 ? 0u : 1u);
    if (std::string(c.what) == "override once started") {
      EXPECT_EQ(client.game.m_nPermissionOverride, 0);
    }
  }
  // From another player, or cut inside its fields: nothing.
  SettingsWorld client(false);
  client.handler.m_localAdmission = [] { return CNetMessageHandler::LocalAdmission{"v0", 30, false}; };
  EXPECT_FALSE(client.Receive(2, check));
  for (size_t cut = 3; cut < check.size(); ++cut)
    EXPECT_FALSE(client.Receive(0, Bytes(check.begin(), check.begin() + ptrdiff_t(cut)))) << cut;
  EXPECT_EQ(client.handler.m_bRefused, 0);
  EXPECT_TRUE(client.session.m_bSessionActive);
}

// A host drops slot 2 of four: the two others learn the ID, the dropped
// one is told, then it goes.
TEST(SessionSettings, DropsRunInOrderAndOnlyForTheLeaderOrTheHost) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"settings-packets", dir.str()}), 0);
  auto file = [&](const char* name) { return ReadFile(dir.str() + "/" + name); };
  {
    SettingsWorld host(true, 4);
    ASSERT_TRUE(host.handler.DropPlayer("Cy"));
    EXPECT_EQ(host.Out(1), (std::vector<Bytes>{file("K_S")}));
    EXPECT_EQ(host.Out(3), (std::vector<Bytes>{file("K_S")}));
    EXPECT_EQ(host.session.FindPlayerSlot(3, true), -1);
    EXPECT_FALSE(host.handler.DropPlayer("Ana"));
    EXPECT_FALSE(host.handler.DropPlayer("Zed"));
  }
  {
    SettingsWorld client(false);
    ASSERT_TRUE(client.handler.DropPlayer("Cy"));
    EXPECT_EQ(client.Out(0), (std::vector<Bytes>{file("K_R")}));
  }
  SettingsWorld host(true, 4);
  EXPECT_FALSE(host.Receive(1, file("K_R")));  // Bo is no leader
  host.settings.SetPermission(1, 6, true, false);
  EXPECT_FALSE(host.Receive(1, Packet('K', 'R', {3, 'A', 'n', 'a'})));  // never the host
  EXPECT_FALSE(host.Receive(1, Packet('K', 'R', {5, 'C', 'y'})));  // runs past the packet
  EXPECT_NE(host.session.FindPlayerSlot(3, false), -1);
  EXPECT_TRUE(host.Receive(1, file("K_R")));
  EXPECT_EQ(host.session.FindPlayerSlot(3, true), -1);

  SettingsWorld client(false);
  EXPECT_FALSE(client.Receive(2, file("K_S")));
  EXPECT_FALSE(client.Receive(2, file("K_H")));
  EXPECT_NE(client.session.FindPlayerSlot(3, false), -1);
  EXPECT_TRUE(client.session.m_bSessionActive);
  EXPECT_TRUE(client.Receive(0, file("K_S")));
  EXPECT_EQ(client.session.FindPlayerSlot(3, true), -1);
  EXPECT_TRUE(client.Receive(0, file("K_H")));
  EXPECT_FALSE(client.session.m_bSessionActive);
}

// Names at the 32-byte limit and one past it, both held by players here:
// only the one that fits the field is dropped.
TEST(SessionSettings, ADropRequestNamesAtMost32Bytes) {
  for (const size_t length : {size_t(33), size_t(32)}) {
    SCOPED_TRACE(length);
    SettingsWorld w(true, 2);
    w.settings.SetPermission(1, 6, true, false);
    const std::string name(length, char('a' + length % 26));
    ASSERT_TRUE(w.session.AddPlayer(5, name, false, 1));
    Bytes request{uint8_t(length)};
    request.insert(request.end(), name.begin(), name.end());
    EXPECT_EQ(w.Receive(1, Packet('K', 'R', request)), length == 32);
    EXPECT_EQ(w.session.FindPlayerSlot(5, true) == -1, length == 32);
  }
}

}  // namespace
}  // namespace vortan::testing
