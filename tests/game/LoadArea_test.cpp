// Tests of loading an area into the game: slots, progress, owners, kept creatures, portraits and handed-over piles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "area/AreaObjectKinds.h"
#include "area/AreaTestSupport.h"
#include "area/GameArea.h"
#include "creature/CreatureControlSeam.h"
#include "creature/GameSprite.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/CString.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "screens/ScreenStandIns.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// The first time, and again after a test dropped the table.
void RegisterArea() {
  // The area file stands for the whole set: all entries below are registered in one go, so finding
  // this one means the others are there as well and must not be registered again.
  if (dimmHasResource("AR0100", 1010)) return;
  struct {
    const char* name;
    int32_t type;
    const char* file;
  } files[] = {{"AR0100", 1010, "AR0100.are"}, {"AR0100", 1001, "AR0100.wed"}, {"AR0100N", 1001, "AR0100N.wed"},
               {"AR0100LM", 1, "AR0100LM.bmp"}, {"AR0100SR", 1, "AR0100SR.bmp"}, {"AR0100", 2050, "AR0100.ini"},
               {"VNCRE1", 1009, "VNCRE1.cre"},  {"T2TREAS", 1012, "T2TREAS.2da"}};
  // The name alone does not identify an entry: AR0100 appears under types 1010, 1001 and 2050,
  // each with its own file.
  for (const auto& f : files) RegisterResource(f.name, f.type, GeneratedFixture("install-areas", f.file));
}

// Kept creatures stand in the area the test names.
class AreaNames : public ICreatureControl {
 public:
  // Installs itself on construction and leaves null behind on destruction, not whatever was set
  // before, so keep one instance alive across the LoadArea call and do not nest two.
  AreaNames() { SetCreatureControlForTest(this); }
  ~AreaNames() override { SetCreatureControlForTest(nullptr); }
  CString GetCurrentAreaName(const CGameSprite&) const override { return CString("AR0100"); }
};

// Gives a slot only for id -2, which makes that id count as taken by a player when an area owner
// is chosen. Every other id gets -1.
class PlayerTwo : public CMultiplayerSession {
 public:
  int32_t FindPlayerSlot(int32_t id, bool) const override { return id == -2 ? 1 : -1; }
};

class LoadAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterArea();
    game = std::make_unique<CMerGame>();
  }
  // A test whose services are locals drops the game itself, since those locals are destroyed
  // before this runs; the null check makes that legal. Otherwise the areas go first and their
  // slots are nulled, so the game never holds a pointer to a deleted area.
  void TearDown() override {
    if (!game) return;
    for (CGameArea*& a : game->m_gameAreas) {
      delete a;
      a = nullptr;
    }
    game.reset();
  }
  // Adding the creature to the registry is what lets ResolveCreature find it by id; callers read
  // that id from m_id, not from the local used here.
  CGameSprite* Creature(uint16_t level) {
    auto* c = new CGameSprite();
    c->m_derivedStats.m_nLevel1 = level;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    return c;
  }
  std::unique_ptr<CMerGame> game;
};

TEST_F(LoadAreaTest, LoadsOnceIntoAFreeSlotAndCountsProgress) {
  // The lower-case name must reach the resource registered in upper case, and the upper-case calls
  // below must then find this same area.
  CGameArea* area = game->LoadArea("ar0100", 0, 1);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(game->m_gameAreas[0], area);
  EXPECT_EQ(area->m_bAreaLoaded, 1);
  EXPECT_EQ(area->m_resRef, CResRef("AR0100"));
  EXPECT_EQ(game->m_bLoadingArea, 0);
  // Taken before the repeat calls, so an unchanged next tag shows that they registered no new
  // object.
  const int32_t next = CObjectRegistry::NextTag();
  const uint32_t before = GameLoadProgressUnits();
  EXPECT_EQ(game->LoadArea("AR0100", 0, 1), area);
  EXPECT_EQ(GameLoadProgressUnits() - before, 3000000u);
  EXPECT_EQ(CObjectRegistry::NextTag(), next);  // nothing created
  // With a last argument of 0 the loaded area is returned without adding progress, so the total
  // stays at the 3000000 units of the call before.
  EXPECT_EQ(game->LoadArea("AR0100", 0, 0), area);
  EXPECT_EQ(GameLoadProgressUnits() - before, 3000000u);
}

TEST_F(LoadAreaTest, NoFreeSlotOrNoAreaFileGivesNull) {
  EXPECT_EQ(game->LoadArea("NOSUCH", 0, 0), nullptr);
  EXPECT_EQ(game->m_gameAreas[0], nullptr);  // the slot was given up
  EXPECT_EQ(game->m_bLoadingArea, 0);
  CGameArea* areas[12];
  // Fills all twelve slots with the names FULL0 to FULL11. None equals AR0100, so the load can
  // neither return a loaded area nor find a free slot.
  for (int i = 0; i < 12; ++i) {
    areas[i] = new CGameArea(uint8_t(i));
    areas[i]->m_resRef = ("FULL" + std::to_string(i)).c_str();
    game->m_gameAreas[i] = areas[i];
  }
  EXPECT_EQ(game->LoadArea("AR0100", 0, 0), nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(game->m_gameAreas[i], areas[i]);
}

TEST_F(LoadAreaTest, SessionOwnersSenderAndClientFetch) {
  TestServices services;
  PlayerTwo session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  GameServices s;
  s.session = &session;
  s.handler = &services.handler;
  SetGameServicesForTest(&s);
  CGameArea* first = game->LoadArea("AR0100", 0, 1);
  ASSERT_NE(first, nullptr);
  // PlayerTwo finds no player for -1, so the first area can take it.
  EXPECT_EQ(first->m_nAreaOwner, -1);
  EXPECT_EQ(first->m_nLowestLoadTag, 2000);  // the first tag this load issued
  EXPECT_EQ(services.handler.m_sent.front(), "load resource 14");  // type, flags, "AR0100"
  // The load's objects were rebound to the host and recorded.
  EXPECT_EQ(game->m_remoteObjectMap.m_nAreaRecords, 1);
  EXPECT_GT(game->m_remoteObjectMap.RebindCount(), 0u);
  // A second area while the first is loaded: -2 is a player's, so -3.
  CResource* copy = dimmFindResource(CResRef("AR0101"), 1010, true);
  const Bytes bytes = GeneratedFixture("install-areas", "AR0100.are");
  // Serves the bytes of AR0100 under another name, so the second load is of a different area
  // without a fixture of its own.
  dimmAttachData(copy, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true);
  CGameArea* second = game->LoadArea("AR0101", 0, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_nAreaOwner, -3);

  // A client whose fetch of the area file fails leaves and gets null.
  session.m_bHosting = 0;
  EXPECT_EQ(game->LoadArea("AR0102", 0, 0), nullptr);
  // The send request is the last entry: no wait request follows it, unlike in the test with
  // AnsweringHost, where the fetch succeeds.
  EXPECT_EQ(services.handler.m_sent.back(), "request AR0102 1010 send");
  services.handler.m_bApplyingRemoteObjects = 1;
  for (CGameArea*& a : game->m_gameAreas) {
    delete a;
    a = nullptr;
  }
  // The session and handler are locals of this test, so the game has to go while they are still
  // alive and installed; TearDown then finds it null and returns.
  game.reset();
  SetGameServicesForTest(nullptr);
}

// The host tells the others to load an area only into a session open to
// joining players, not from the load screen and not while the lobby starts
// the game.
TEST_F(LoadAreaTest, TheLoadPacketWaitsForAnOpenSessionOutsideTheLoadScreenAndTheLobbyStart) {
  CVortanKestra app(0, nullptr);
  CScreenLoad loadScreen;
  app.m_pLoad = &loadScreen;
  TestServices services;
  services.SetRole(1);
  game->m_sessionSettings.SetListenToJoin(false, 0);
  CResource* copy = dimmFindResource(CResRef("AR0103"), 1010, true);
  const Bytes bytes = GeneratedFixture("install-areas", "AR0100.are");
  dimmAttachData(copy, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true);
  // Each of the first three rows breaks exactly one condition and the last breaks none, so a
  // failing row points at the condition that was ignored.
  const struct {
    bool open;
    bool fromLoadScreen;
    bool lobbyStarting;
    bool sent;
  } cases[] = {{false, false, false, false}, {true, true, false, false}, {true, false, true, false},
               {true, false, false, true}};
  for (const auto& c : cases) {
    // Emptied each round so that the first entry checked below belongs to this load.
    services.handler.m_sent.clear();
    game->m_sessionSettings.SetListenToJoin(c.open, 0);
    app.m_pActiveEngine = c.fromLoadScreen ? static_cast<CVortanEngine*>(&loadScreen) : nullptr;
    // The test services' host stands in for the application's host here.
    services.host.activeScreen = c.fromLoadScreen ? ScreenKind::Load : ScreenKind::None;
    services.screens.startingGame = c.lobbyStarting;
    CGameArea* area = game->LoadArea("AR0103", 0, 0);
    ASSERT_NE(area, nullptr);
    const bool sent = !services.handler.m_sent.empty() && services.handler.m_sent.front() == "load resource 14";
    // A failure prints the three flags run together; the third row shows as truefalsetrue.
    EXPECT_EQ(sent, c.sent) << c.open << c.fromLoadScreen << c.lobbyStarting;
    // Frees the slot so that the next round loads AR0103 again. An area still in its slot would
    // simply be returned, and no packet could be expected.
    game->GiveUpAreaSlot(area->m_nSlot);
  }
  // loadScreen is declared after app and so is destroyed first; clearing both pointers keeps app
  // from holding a dead screen.
  app.m_pActiveEngine = nullptr;
  app.m_pLoad = nullptr;
  services.handler.m_bApplyingRemoteObjects = 1;
  for (CGameArea*& a : game->m_gameAreas) {
    delete a;
    a = nullptr;
  }
  game.reset();
}

// A client whose host answers: the waiting text stands while it waits with a
// progress display, and goes when the file is there.
class AnsweringHost : public CNetMessageHandler {
 public:
  // Called twice per fetch: first to send, which is only recorded, then to wait, when the file is
  // attached. The waiting flag and text are copied during the wait because the flag is cleared
  // again by the time LoadArea returns. The base call keeps the m_sent log that the test reads.
  bool RequestResource(const std::string& name, uint32_t type, bool send, bool wait) override {
    CNetMessageHandler::RequestResource(name, type, send, wait);
    if (!wait) return true;
    waitingFlag = game->m_bProgressWaiting;
    waitingText = game->m_nProgressWaitingText;
    CResource* r = dimmFindResource(CResRef(name.c_str()), type, true);
    dimmAttachData(r, const_cast<uint8_t*>(file.data()), uint32_t(file.size()), false, true);
    return true;
  }
  CMerGame* game = nullptr;
  // Held as a member so the attached bytes last as long as the handler, which outlives the areas
  // loaded from them.
  Bytes file = GeneratedFixture("install-areas", "AR0100.are");
  uint8_t waitingFlag = 0;
  uint32_t waitingText = 0;
};

TEST_F(LoadAreaTest, AClientWaitsForTheAreaFileUnderTheWaitingText) {
  CMultiplayerSession session;
  // The session is active but m_bHosting is not set, so the game acts as a client and requests the
  // file.
  session.m_bSessionActive = 1;
  AnsweringHost host;
  host.game = game.get();
  GameServices s;
  s.session = &session;
  s.handler = &host;
  SetGameServicesForTest(&s);
  CGameArea* area = game->LoadArea("AR0104", 0, 1);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(host.waitingFlag, 1);
  EXPECT_EQ(host.waitingText, 0xF001F8u);
  EXPECT_EQ(game->m_bProgressWaiting, 0);
  EXPECT_EQ(game->m_nProgressScreenResets, 1u);
  EXPECT_EQ(host.m_sent[host.m_sent.size() - 2], "request AR0104 1010 send");
  EXPECT_EQ(host.m_sent.back(), "request AR0104 1010 wait");
  // Without a progress display nothing is shown.
  host.waitingFlag = 1;
  // The flag was preset to 1, so the 0 read next must have been stored by RequestResource during
  // this load.
  ASSERT_NE(game->LoadArea("AR0105", 0, 0), nullptr);
  EXPECT_EQ(host.waitingFlag, 0);
  EXPECT_EQ(game->m_nProgressScreenResets, 1u);
  host.m_bApplyingRemoteObjects = 1;
  for (CGameArea*& a : game->m_gameAreas) {
    delete a;
    a = nullptr;
  }
  game.reset();
  SetGameServicesForTest(nullptr);
}

TEST_F(LoadAreaTest, KeptCreaturesLevelUpAndPortraitsAreReplaced) {
  AreaNames names;
  // A party of levels 9, 10 and 12: mean 10, column "10".
  uint16_t levels[] = {9, 10, 12};
  // The levels add up to 31, and 31 / 3 gives 10 with the fraction dropped.
  for (int i = 0; i < 3; ++i) {
    CGameSprite* m = Creature(levels[i]);
    game->m_portraitOrder[i] = game->m_characterSlots[i] = m->m_id;
  }
  game->m_nPartySize = 3;
  CGameSprite* leader = ResolveCreature(game->m_characterSlots[0]);
  // The header constant counts from the start of the file layout, while m_bytes begins 8 bytes
  // into it, hence the subtraction. The name fills an 8-byte field padded with zeros.
  std::memcpy(leader->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - 8), "ABCDES\0\0", 8);
  // LOW has "*" under 9 and VNCRE1 under 10, so a rebuilt LOW also proves that column 10 was
  // chosen.
  game->m_rules.Table(RuleTable::NPCLevel).LoadText("2DA V1.0\n*\n   9   10\nLOW  *  VNCRE1\nSTAR * *\n");
  // STAR's ABCDEM clashes with the leader's ABCDES because only the last character differs; this
  // row supplies ABCDEX instead.
  game->m_rules.Table(RuleTable::Portrait).LoadText("2DA V1.0\n*\n   REPLACEMENT\nABCDES  ABCDEX\n");

  CGameSprite* low = Creature(9);
  std::memcpy(low->m_scriptName, "LOW", 3);
  low->m_dialogResRef = "LOWD";  // differs from its post-join dialog (none)
  low->m_nTimesTalkedTo = 7;     // carried over through its saved record
  CGameSprite* star = Creature(9);
  std::memcpy(star->m_scriptName, "STAR", 4);
  star->m_dialogResRef = "STARD";
  std::memcpy(star->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - 8), "ABCDEM\0\0", 8);
  // The ids are saved before loading because LOW is replaced during it, after which the low
  // pointer must not be used.
  const int32_t lowId = low->m_id, starId = star->m_id;
  // The list stores ids cast to pointers, not creature addresses, so entries are cast back to an
  // id and resolved.
  game->m_keptCreatures.AddTail(reinterpret_cast<void*>(intptr_t(lowId)));
  game->m_keptCreatures.AddTail(reinterpret_cast<void*>(intptr_t(starId)));

  CGameArea* area = game->LoadArea("AR0100", 0, 0);
  ASSERT_NE(area, nullptr);
  // LOW's cell names a creature: it was rebuilt from it, in its place.
  EXPECT_EQ(ResolveObject(lowId), nullptr);
  const int32_t fresh = int32_t(reinterpret_cast<intptr_t>(game->m_keptCreatures.GetHead()));
  CGameSprite* rebuilt = ResolveCreature(fresh);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->m_pArea, area);
  EXPECT_EQ(rebuilt->m_nTimesTalkedTo, 7);
  // The new id is also recorded under the script name, so a lookup by LOW leads to the rebuilt
  // creature.
  EXPECT_EQ(game->m_removedCreatures.FindVariable("LOW")->m_intValue, fresh);
  // STAR's cell is "*": it stays, placed, its clashing portrait replaced.
  EXPECT_EQ(ResolveCreature(starId), star);
  EXPECT_EQ(star->m_pArea, area);
  EXPECT_EQ(star->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall), CString("ABCDEX"));
}

TEST(LoadAreaRules, PortraitNamesMatchByLengthAndAllButTheLastCharacter) {
  EXPECT_TRUE(PortraitNamesMatch("ABCDES", "ABCDEM"));
  // Six characters against seven: the lengths differ.
  EXPECT_FALSE(PortraitNamesMatch("ABCDES", "ABCDEFS"));
  // The fifth character differs, E against X, and only the last may.
  EXPECT_FALSE(PortraitNamesMatch("ABCDES", "ABCDXS"));
  // Equal lengths are not enough: two empty names do not match.
  EXPECT_FALSE(PortraitNamesMatch("", ""));
}

// Builds a one-item container record by hand in three blocks: the container, its item and a single
// zero byte. The blocks are zero-filled, so fields not set here read as 0.
AreaEntrant* Pile(uint16_t x, uint16_t y, const char* item) {
  auto* rec = new AreaEntrant;
  rec->blocks[0] = new uint8_t[CGameContainer::kRecordSize]();
  uint8_t* r = rec->blocks[0];
  // Low byte first: x = 180 is stored as 180, 0.
  r[0x20] = uint8_t(x), r[0x21] = uint8_t(x >> 8), r[0x22] = uint8_t(y), r[0x23] = uint8_t(y >> 8);
  r[0x24] = 4;
  // The box around the point gets low bytes only, so x must lie in 8 to 248 and y in 6 to 250.
  // Pile (180, 220) spans 172 to 187 across and 214 to 225 down.
  r[0x38] = uint8_t(x - 8), r[0x3A] = uint8_t(y - 6), r[0x3C] = uint8_t(x + 7), r[0x3E] = uint8_t(y + 5);
  r[0x44] = 1;
  rec->blocks[1] = new uint8_t[20]();
  std::memcpy(rec->blocks[1], item, std::strlen(item));
  rec->blocks[2] = new uint8_t[1]();
  return rec;
}

TEST_F(LoadAreaTest, HandedOverPilesGatherAtThePointOrKeepTheirPlaces) {
  // Items keep their names over their files; a container is found at a
  // point while the group has a leader.
  RegisterTestItem("MISC01");
  RegisterTestItem("MISC02");
  game->m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(1)));
  game->m_areaEntrants.AddTail(Pile(100, 200, "MISC01"));
  game->m_areaEntrants.AddTail(Pile(180, 220, "MISC02"));
  // Lower case on purpose: the piles must still be recognised as meant for AR0100.
  game->m_entrantsArea = "ar0100";
  game->m_entrantsPoint = CPoint(300, 300);
  CGameArea* area = game->LoadArea("AR0100", 0, 0);
  ASSERT_NE(area, nullptr);
  CAreaObject* o = ResolveObject(area->GetContainerAt(CPoint(300, 300)));
  ASSERT_NE(o, nullptr);
  // Both piles ended up in one container at the given point, which therefore holds two items.
  EXPECT_EQ(static_cast<CGameContainer*>(o)->m_items.size(), 2u);
  EXPECT_TRUE(game->m_areaEntrants.IsEmpty());
  // The handover is used up by the load, so the second half has to fill in the piles, area and
  // point again.
  EXPECT_EQ(game->m_entrantsArea.GetLength(), 0);

  // With point (0, 0) each pile goes to its own place.
  delete area;
  // With the slot empty the next call really loads the area instead of returning it, and TearDown
  // does not delete it a second time.
  game->m_gameAreas[0] = nullptr;
  game->m_areaEntrants.AddTail(Pile(100, 200, "MISC01"));
  game->m_areaEntrants.AddTail(Pile(180, 220, "MISC02"));
  game->m_entrantsArea = "AR0100";
  game->m_entrantsPoint = CPoint(0, 0);
  area = game->LoadArea("AR0100", 0, 0);
  ASSERT_NE(area, nullptr);
  // One item at each point shows that the piles were neither merged nor moved.
  for (CPoint p : {CPoint(100, 200), CPoint(180, 220)}) {
    CAreaObject* c = ResolveObject(area->GetContainerAt(p));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<CGameContainer*>(c)->m_items.size(), 1u);
  }
}

}  // namespace
}  // namespace vortan::testing
