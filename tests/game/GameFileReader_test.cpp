// Reading a game file: the generator's files into a game, the whole-file check on damaged files, and a write-read-write round trip.
#include <gtest/gtest.h>

#include "framework/core/ScreenMetrics.h"

#include <lua.hpp>

#include <cstring>

#include "area/AreaTestSupport.h"
#include "creature/CreatureFile.h"
#include "screens/Engine.h"
#include "framework/app/Startup.h"
#include "game/GameFileReader.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuDraw.h"

namespace vortan::testing {
namespace {

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The generator's V2.0 file without its master area (no area file is
// there to load), or with the expansion state given.
Bytes GeneratorFile(uint32_t expansionState = 0) {
  Bytes b = GeneratedFixture("gamefile", "V20.gam");
  std::memset(b.data() + 0x58, 0, 8);
  Put32(b, 0x64, expansionState);
  return b;
}

std::vector<CGameJournalRecord> g_journal;
int g_journalCalls = 0;
void RecordJournal(CMerGame&, std::span<const CGameJournalRecord> entries) {
  ++g_journalCalls;
  g_journal.assign(entries.begin(), entries.end());
}

struct Reader {
  Reader() {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    SetGameJournalReader(&RecordJournal);
    g_journalCalls = 0;
    g_journal.clear();
  }
  ~Reader() {
    SetGameJournalReader(nullptr);
    // The read creatures are the registry's alone: they leave the area,
    // then the registry deletes them (the builder's own stay the builder's).
    if (readCreatures) {
      b.area->ReleaseContents();
      CObjectRegistry::Reset();
    }
    game.m_gameAreas[0] = nullptr;
  }
  bool Read(Bytes& file) {
    readCreatures = true;
    return game.ReadGameFile(file.data(), uint32_t(file.size()), false);
  }
  bool readCreatures = false;
  Bytes Write() {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(game.WriteGameFile(&buffer, &size, false));
    Bytes out(buffer, buffer + size);
    delete[] buffer;
    return out;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b;
};

}  // namespace

TEST(GameFileReader, TheGeneratorsFileReachesTheGame) {
  Reader r;
  Bytes file = GeneratorFile();
  ASSERT_TRUE(r.Read(file));
  CMerGame& g = r.game;
  EXPECT_EQ(g.m_worldTimer.m_gameTime, 1234u * 15);
  EXPECT_EQ(g.m_nCurrentFormation, 3);  // button 2 of 1..5
  EXPECT_EQ(g.m_nPartyGold, 500u);
  EXPECT_EQ(g.m_nFrameCounter, 4321u);
  EXPECT_EQ(g.m_bZoomEnabled, 1u);
  EXPECT_EQ(g.m_nWorldMapLink, 3);
  EXPECT_TRUE(g.m_worldMapArea == "AR0100");
  EXPECT_EQ(g.m_bShowNotes, 0);  // 0x1A1 holds 0x80
  EXPECT_EQ(g.m_nReputation, 120);
  EXPECT_EQ(g.m_nFamiliarSummoner, 1u);
  EXPECT_TRUE(g.m_worldMapDiversionArea == "AR0900");
  EXPECT_STREQ(g.m_worldMapDiversionEntry.GetString(), "ENTRY_NORTH_GATE_012");
  ASSERT_NE(g.m_variables.FindVariable("GOLD_X"), nullptr);
  EXPECT_EQ(g.m_variables.FindVariable("GOLD_X")->m_intValue, -5);
  const double real = g.m_variables.FindVariable("GOLD_X")->m_floatValue;  // a packed field: copied out
  EXPECT_EQ(real, 1.5);
  EXPECT_STREQ(g.m_variables.FindVariable("GOLD_X")->m_name2, "SECOND");
  EXPECT_EQ(g.m_variables.FindVariable("CHAPTER")->m_intValue, 3);
  // Two party members built from their images, one kept creature.
  EXPECT_EQ(g.m_nPartySize, 2);
  EXPECT_EQ(g.m_keptCreatures.GetCount(), 1);
  EXPECT_EQ(g.m_nProtagonist, g.m_characterSlots[0]);
  EXPECT_TRUE(g.m_defaultFamiliars[8] == "FAMDEF8");
  EXPECT_EQ(g.m_familiars[0].GetCount(), 2);
  EXPECT_EQ(std::memcmp(g.m_familiars[0].GetTail(), "FAM0B\0\0\0", 8), 0);
  EXPECT_EQ(g.m_familiars[40].GetCount(), 1);
  EXPECT_EQ(g.m_savedLocations1.GetCount(), 1);
  ASSERT_EQ(g.m_savedLocations2.GetCount(), 2);
  EXPECT_EQ(static_cast<SavedLocation*>(g.m_savedLocations2.GetTail())->y, 60);
  ASSERT_EQ(g_journalCalls, 1);
  ASSERT_EQ(g_journal.size(), 2u);
  EXPECT_EQ(g_journal[1].m_strref, 0xF00011u);
  EXPECT_EQ(g_journal[1].m_owners, 4);
}

TEST(GameFileReader, AiBitNewGameFlagAndExpansionStates) {
  ResetProcessContext();
  LuaStartup();
  lua_State* L = LuaState();
  ASSERT_NE(L, nullptr);
  {
    // Bit 0x01 set (AI off) against AI on: toggled, the Lua global follows.
    Reader r;
    r.game.m_bPartyAI = 1;
    Bytes file = GeneratorFile();
    ASSERT_TRUE(r.Read(file));
    EXPECT_EQ(r.game.m_bPartyAI, 0);
    lua_getglobal(L, "aiButtonToggle");
    EXPECT_EQ(lua_tonumber(L, -1), 0.0);
    lua_pop(L, 1);
  }
  {
    // The same state leaves the global untouched.
    ASSERT_EQ(luaL_dostring(L, "aiButtonToggle = 'kept'"), 0);
    Reader r;
    r.game.m_bPartyAI = 0;
    Bytes file = GeneratorFile();
    ASSERT_TRUE(r.Read(file));
    lua_getglobal(L, "aiButtonToggle");
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_pop(L, 1);
  }
  struct Case {
    uint32_t state;
    uint32_t areas, tables, stateAfter;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{3, 0, 0, 4}, Case{4, 1, 0, 4}, Case{5, 1, 1, 5}}) {
    Reader r;
    Bytes file = GeneratorFile(c.state);
    ASSERT_TRUE(r.Read(file)) << c.state;
    EXPECT_EQ(r.game.m_bExpansionAreas, c.areas) << c.state;  // no XNewArea table: nothing added
    EXPECT_EQ(r.game.m_bExpansionTables, c.tables) << c.state;
    EXPECT_EQ(U32(file, 0x64), c.stateAfter) << c.state;
  }
  {
    // A client reading a game of no play time treats it as new.
    for (uint32_t playTime : {0u, 5u}) {
      Reader r;
      r.services.SetRole(2);
      Bytes file = GeneratorFile();
      Put32(file, 0x74, playTime);
      ASSERT_TRUE(r.Read(file));
      EXPECT_EQ(r.game.m_bNewGame, playTime == 0 ? 1 : 0);
    }
  }
  ResetProcessContext();
}

TEST(GameFileReader, AHiddenInterfaceKeepsTheViewRectangleToRestore) {
  for (bool hidden : {false, true}) {
    Reader r;
    ui::SetWorldGuiHidden(false);
    Bytes file = GeneratorFile();
    Put32(file, 0x60, (U32(file, 0x60) & ~0x10u) | (hidden ? 0x10u : 0u));
    ASSERT_TRUE(r.Read(file));
    EXPECT_EQ(ui::IsWorldGuiHidden(), hidden);
    // Without a visible area the world screen's view is the whole screen.
    const CRect whole(0, 0, g_nVirtualWidth, g_nVirtualHeight);
    EXPECT_EQ(r.services.world.m_restoreViewRect, hidden ? whole : CRect()) << hidden;
  }
  ui::SetWorldGuiHidden(false);
}

TEST(GameFileReader, NoFamiliarBlockNoPartyAndAHighFormationButton) {
  Reader r;
  Bytes file = GeneratorFile();
  Put32(file, 0x68, 0);   // no familiar block
  Put32(file, 0x24, 0);   // no party
  file[0x0C] = 7;         // no such button: the first one
  ASSERT_TRUE(r.Read(file));
  EXPECT_EQ(r.game.m_nPartySize, 0);
  EXPECT_EQ(r.game.m_nCurrentFormation, 1);
  EXPECT_EQ(r.game.m_nProtagonist, -1);
  for (int k = 0; k < CMerGame::kAlignments; ++k) {
    EXPECT_TRUE(r.game.m_defaultFamiliars[k] == r.game.m_rules.GetFamiliar(uint8_t(0x10 * (k / 3 + 1) + k % 3 + 1)));
    EXPECT_FALSE(r.game.m_defaultFamiliars[k] == "FAMDEF0");
  }
  for (const CPtrList& list : r.game.m_familiars) EXPECT_TRUE(list.IsEmpty());
}

TEST(GameFileReader, DamagedFilesAreRefusedWithTheGameUnchanged) {
  const Bytes good = GeneratorFile();
  ASSERT_TRUE(CheckGameFile(good));
  Reader r;
  // Every cut short of the whole file runs some section past the end.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + long(n));
    ASSERT_FALSE(CheckGameFile(cut)) << n;
  }
  struct Flip {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const uint32_t familiar = U32(good, 0x68);
  const Flip flips[] = {
      {"signature", 0x00, 0x454D4147 + 1},
      {"version", 0x04, 0x302E3956},
      {"party offset", 0x20, 0xFFFFFF00},
      {"party count", 0x24, 0xFFFFFFFF},
      {"first image offset", 180 + 4, 0xFFFFFFF0},
      {"first image size", 180 + 8, 0x7FFFFFFF},
      {"non-party count", 0x34, 1000},
      {"variables count", 0x3C, 0x40000000},
      {"journal count", 0x4C, 0x20000000},
      {"journal offset", 0x50, 0xFFFFFFFF},
      {"familiar offset", 0x68, uint32_t(good.size() - 399)},
      {"familiar names offset", familiar + 0x48, 0xFFFFFFF8},
      {"familiar count", familiar + 0x4C, 0x20000000},
      {"locations count", 0x70, 0x15555556},  // 12 x this wraps 32 bits
      {"second locations offset", 0x78, uint32_t(good.size())},
  };
  for (const Flip& f : flips) {
    Bytes bad = good;
    Put32(bad, f.at, f.value);
    EXPECT_FALSE(CheckGameFile(bad)) << f.what;
    EXPECT_FALSE(r.Read(bad)) << f.what;
  }
  // Nothing of any refused file reached the game.
  EXPECT_EQ(r.game.m_nPartyGold, 0u);
  EXPECT_EQ(r.game.m_worldTimer.m_gameTime, 0u);
  EXPECT_EQ(r.game.m_nPartySize, 0);
  EXPECT_TRUE(r.game.m_keptCreatures.IsEmpty());
  EXPECT_EQ(r.game.m_variables.FindVariable("CHAPTER"), nullptr);
  EXPECT_EQ(g_journalCalls, 0);
  // An empty section may name any offset.
  Bytes empty = good;
  Put32(empty, 0x4C, 0);
  Put32(empty, 0x50, 0xFFFFFFFF);
  EXPECT_TRUE(CheckGameFile(empty));
}

namespace {

// A game file of one live party member with 2000 experience.
Bytes OneMemberFile() {
  Reader w;
  CGameSprite* c = w.b.Creature(100, 100);
  c->m_baseStats.SetU32(CCreatureFileHeader::kXP, 2000);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  EXPECT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  return w.Write();
}

}  // namespace

TEST(GameFileReader, ExperienceCapsByExpansionState) {
  const Bytes file = OneMemberFile();
  struct Case {
    uint32_t state, xp;
  };
  for (const Case& c : {Case{0, 500}, Case{1, 500}, Case{2, 2000}, Case{3, 700}, Case{4, 2000}}) {
    Reader r;
    r.game.m_rules.Table(RuleTable::STARTARE).LoadText("2DA V1.0\n*\n VALUE\nSTART_XP_CAP 500\nSTART_MP_XP_CAP 700\n");
    Bytes f = file;
    Put32(f, 0x64, c.state);
    ASSERT_TRUE(r.Read(f));
    CGameSprite* member = ResolveCreature(r.game.m_characterSlots[0]);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->m_baseStats.U32(CCreatureFileHeader::kXP), c.xp) << c.state;
  }
  // A start table without the key caps nothing.
  Reader r;
  Bytes f = file;
  ASSERT_TRUE(r.Read(f));
  EXPECT_EQ(ResolveCreature(r.game.m_characterSlots[0])->m_baseStats.U32(CCreatureFileHeader::kXP), 2000u);
}

TEST(GameFileReader, WriteReadWriteKeepsTheFileButThePlayTime) {
  Bytes first;
  {
    Reader w;
    for (int32_t x : {100, 140, 180}) {
      CGameSprite* c = w.b.Creature(x, 100);
      c->m_baseStats.SetU32(CCreatureFileHeader::kXP, 1000u + uint32_t(x));
      c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);  // built without any, a creature is dead
      ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
    }
    w.game.SelectAll(false);  // a read with no one selected selects everybody
    w.game.m_nPartyGold = 777;
    w.game.m_worldTimer.m_gameTime = 15 * 900;
    w.game.m_nReputation = 140;
    w.game.m_bShowNotes = 1;
    w.game.m_nFrameCounter = 99;
    for (const char* name : {"GameDifficulty", "WQ_STORY_MODE", "WQ_NIGHTMARE_MODE"}) {
      CGameVariable v;
      v.SetName(name);
      v.m_intValue = name[0] == 'G' ? 3 : 0;
      w.game.m_variables.SetVariable(v);
    }
    auto* name = new uint8_t[8]{'F', 'A', 'M', 'X'};
    w.game.m_familiars[5].AddTail(name);
    auto* l = new SavedLocation{{'T', 'E', 'S', 'T'}, 3, 4};
    w.game.m_savedLocations2.AddTail(l);
    first = w.Write();
  }
  Reader r;
  r.game.m_bPartyAI = 1;
  Bytes copy = first;
  ASSERT_TRUE(r.Read(copy));
  EXPECT_EQ(r.game.m_nPartySize, 3);
  r.game.m_nFrameCounter = 12345;  // play time runs on
  Bytes second = r.Write();
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(U32(second, 0x74), 12345u);
  Put32(second, 0x74, U32(first, 0x74));
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "byte " << i;
}

}  // namespace vortan::testing
