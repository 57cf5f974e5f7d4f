// The game file: the layout against the generator's files byte for byte, the size check, and the game object's writer on a real party.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>

#include "area/AreaTestSupport.h"
#include "area/weather/AreaWeather.h"
#include "framework/app/Startup.h"
#include "game/GameFile.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

void Name(uint8_t (&field)[8], const char* text) { CResRef(text).CopyTo(field); }

// Byte k is (seed * 13 + k * 5) mod 256, so seed 1 starts 13, 18, 23 and seed 2 starts 26, 31, 36.
// The formula has to agree with the bytes in the generator's files, because the layout test
// compares whole files.
std::vector<uint8_t> Image(size_t length, int seed) {
  std::vector<uint8_t> b(length);
  for (size_t k = 0; k < length; ++k) b[k] = uint8_t((seed * 13 + int(k) * 5) % 256);
  return b;
}

// The fields that differ between records are the flags and the portrait number. The caller passes
// 0xFFFF as the portrait for a creature outside the party.
CSavedCharacterRecord Record(uint16_t flags, uint16_t portrait) {
  CSavedCharacterRecord r;
  r.m_flags = flags;
  r.m_partyOrder = portrait;
  r.m_resRef[0] = '*';
  r.m_strongestKillName = 0;
  return r;
}

CGameVariable Variable(const char* name, uint16_t type, uint16_t ref, uint32_t dword, int32_t value, double real,
                       const char* second) {
  CGameVariable v;
  v.SetName(name);
  v.m_type = type;
  v.m_reference = ref;
  v.m_dwValue = dword;
  v.m_intValue = value;
  v.m_floatValue = real;
  // strncpy fills the rest of the field with zeros, which a byte for byte comparison needs; a text
  // as long as the field would be left without a terminator.
  std::strncpy(v.m_name2, second, sizeof v.m_name2);
  return v;
}

// The content of the generator's GAME description (vgen/gamefile.py).
CGameFileContent GeneratorGame(bool expansion) {
  // No section offset or count is set in this header. LayOutGameFile has to work them out from the
  // vectors, or its output could not equal the generator's file.
  CGameFileContent c;
  CGameFileHeader& h = c.header;
  if (expansion) std::memcpy(h.m_version, "V2.1", 4);
  h.m_expansionState = expansion ? 5 : 0;
  h.m_gameTime = 1234;
  h.m_formationButton = 2;
  for (uint16_t i = 0; i < 5; ++i) h.m_formations[i] = uint16_t(i + 1);
  h.m_partyGold = 500;
  h.m_visibleAreaSlot = 1;
  Name(h.m_worldMapArea, "AR0100");
  h.m_worldMapLink = 3;
  h.m_reputation = 120;
  Name(h.m_masterArea, "AR0100");
  h.m_interfaceFlags = 0x1A1;
  h.m_playTime = 4321;
  h.m_zoomPercent = 100;
  Name(h.m_diversionArea, "AR0900");
  Name(h.m_worldMap, "WORLD");
  h.m_familiarSummoner = 1;
  // The text is exactly 20 characters long, so no terminator is copied.
  std::memcpy(h.m_diversionEntry, "ENTRY_NORTH_GATE_012", 20);
  c.party = {Record(1, 0), Record(0, 1)};
  // Images pair with the party records by index. Their unequal lengths, 40 and 24, make a swapped
  // or miscounted image show up in the offsets that follow.
  c.partyImages = {Image(40, 1), Image(24, 2)};
  c.nonParty = {Record(0, 0xFFFF)};
  c.nonPartyImages = {Image(16, 3)};
  c.variables = {Variable("CHAPTER", 0, 0, 0, 3, 0.0, ""), Variable("GOLD_X", 1, 2, 7, -5, 1.5, "SECOND")};
  c.journal = {{0xF00010, 100, 1, 2, 3, 1}, {0xF00011, 200, 3, 0, 1, 4}};
  for (int k = 0; k < 9; ++k) Name(c.defaultFamiliars[k], ("FAMDEF" + std::to_string(k)).c_str());
  c.familiars[0] = {CResRef("FAM0A"), CResRef("FAM0B")};
  c.familiars[40] = {CResRef("FAM40")};
  CGameLocationRecord l;
  Name(l.m_area, "AR0100");
  l.m_x = 10, l.m_y = 20;
  c.locations1 = {l};
  Name(l.m_area, "AR0200");
  l.m_x = 30, l.m_y = 40;
  c.locations2 = {l};
  Name(l.m_area, "AR0300");
  // The vectors hold copies of l, so it can be refilled for each further location.
  l.m_x = 50, l.m_y = 60;
  c.locations2.push_back(l);
  return c;
}

// Puts the value together from its lowest byte up, so the result does not depend on the host's
// byte order or on the alignment of the offset.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TEST(GameFile, LayoutEqualsTheGeneratorsFilesForBothVersions) {
  for (bool expansion : {false, true}) {
    CGameFileContent c = GeneratorGame(expansion);
    std::vector<uint8_t> out;
    ASSERT_TRUE(LayOutGameFile(c, out));
    EXPECT_EQ(out, GeneratedFixture("gamefile", expansion ? "V21.gam" : "V20.gam")) << expansion;
  }
  // The header reads back from each version, V1.1 included.
  for (const char* file : {"V11.gam", "V20.gam", "V21.gam"}) {
    const Bytes b = GeneratedFixture("gamefile", file);
    CGameFileHeader h;
    ASSERT_TRUE(h.Read(b)) << file;
    EXPECT_EQ(h.m_partyCount, 2u);
    // The non-party records start behind the header, two party records and both party images: 180
    // + 704 + 64 = 948.
    EXPECT_EQ(h.m_nonPartyOffset, 180u + 2 * 352 + 40 + 24);
    CGameFileHeader shorter;
    // One byte less than the 180 byte header must be refused.
    EXPECT_FALSE(shorter.Read(std::span<const uint8_t>(b.data(), 179)));
  }
}

TEST(GameFile, SizesPast32BitsMakeNoFile) {
  uint32_t size = 0;
  CGameFileCounts n;
  // With every count at zero the file is still 580 bytes: the 180 byte header and the 400 byte
  // familiar block.
  EXPECT_TRUE(GameFileSize(n, size));
  EXPECT_EQ(size, 580u);
  // Together with the fixed 580 bytes this lands exactly on UINT32_MAX, the largest size accepted;
  // the single location added next pushes it over.
  n.imageBytes = UINT32_MAX - 580;
  EXPECT_TRUE(GameFileSize(n, size));
  EXPECT_EQ(size, UINT32_MAX);
  n.locations = 1;
  EXPECT_FALSE(GameFileSize(n, size));
  CGameFileCounts huge;
  huge.creatures = 12300000;  // 352 bytes each: past 4 GiB
  EXPECT_FALSE(GameFileSize(huge, size));
  // Plain 64-bit arithmetic would wrap here: 352 times this count is -352, and adding 580 gives
  // 228, which looks like a valid small size. The check has to catch the overflow itself.
  huge.creatures = ~uint64_t(0);
  EXPECT_FALSE(GameFileSize(huge, size));
}

namespace {

struct Writer {
  Writer() {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
  }
  // Members are destroyed in reverse order, so the builder and its area go before the game.
  // Clearing the slot first keeps the game from holding a pointer to a destroyed area.
  ~Writer() { game.m_gameAreas[0] = nullptr; }
  std::vector<uint8_t> Write() {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(game.WriteGameFile(&buffer, &size, false));
    std::vector<uint8_t> out(buffer, buffer + size);
    // The caller owns the buffer and releases it with delete[], after the bytes are copied out.
    delete[] buffer;
    return out;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b;
};

}  // namespace

TEST(GameFile, APartyOfOneWithNothingElse) {
  Writer w;
  CGameSprite* c = w.b.Creature(100, 100);
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  w.game.m_nCurrentFormation = 7;  // no button holds it
  // Game time is stored in units of 15 ticks and rounded down: 914 / 15 gives the 60 expected at
  // 0x08.
  w.game.m_worldTimer.m_gameTime = 15 * 60 + 14;
  c->m_nModalState = 3;
  w.b.area->m_viewPosition = CPoint(64, 32);
  const std::vector<uint8_t> f = w.Write();
  // Stops the test before the fixed offsets below could index past the end of a short file.
  ASSERT_GE(f.size(), 180u + 352);
  EXPECT_EQ(std::memcmp(f.data(), "GAMEV2.0", 8), 0);
  EXPECT_EQ(U32(f, 0x08), 60u);
  EXPECT_EQ(U16(f, 0x0C), 0u);
  EXPECT_EQ(U32(f, 0x20), 180u);
  EXPECT_EQ(U32(f, 0x24), 1u);
  EXPECT_EQ(U32(f, 0x38), 0u);
  EXPECT_EQ(U32(f, 0x3C), 0u);
  const uint32_t imageSize = U32(f, 180 + 8);
  EXPECT_GT(imageSize, 0u);
  EXPECT_EQ(U32(f, 180 + 4), 180u + 352);
  EXPECT_EQ(f[180 + 0x0C], '*');
  // The record is the creature's own (its modal state, the view of its
  // area), with the game's portrait index and selection.
  EXPECT_EQ(U16(f, 180 + 0x28), 3u);
  EXPECT_EQ(U16(f, 180 + 0x24), 64u);
  EXPECT_EQ(U16(f, 180 + 0x26), 32u);
  EXPECT_EQ(U16(f, 180 + 0x02), uint16_t(w.game.GetPortraitIndex(c->m_id)));
  EXPECT_EQ(U16(f, 180) & 0x0001, w.game.m_selectionGroup.IsMember(c->m_id) ? 1u : 0u);
  EXPECT_EQ(U32(f, 0x30), 180u + 352 + imageSize);  // no non-party records: the journal follows
  EXPECT_EQ(U32(f, 0x50), 180u + 352 + imageSize);
  EXPECT_EQ(U32(f, 0x68), U32(f, 0x50));             // the familiar block behind the empty journal
  // The familiar block takes 400 bytes even with no familiars in it. Both location lists are
  // empty, so the file ends right behind it.
  EXPECT_EQ(U32(f, 0x68 + 0), U32(f, 0x6C) - 400);   // then the location lists
  EXPECT_EQ(f.size(), 180u + 352 + imageSize + 400);
  EXPECT_EQ(U32(f, 0x64), 0u);  // engine mode 0
  EXPECT_EQ(U32(f, 0x60) & 0x10, 0u);
  EXPECT_EQ(U16(f, 0x1E), 0u);  // a world screen without weather
}

TEST(GameFile, HeaderFieldsFromTheGameAndLua) {
  ResetProcessContext();
  LuaStartup();
  lua_State* L = LuaState();
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(luaL_dostring(L, "sidebarVisible = {LEFT = 1, RIGHT = 0} groundItemsButtonToggle = 1 "
                             "highlightButtonToggle = 'yes'"),
            0);
  {
    // The inner block destroys the Writer before the process context is reset.
    Writer w;
    const int32_t a = w.b.Creature(100, 100)->m_id;
    const int32_t b = w.b.Creature(120, 100)->m_id;
    const int32_t c = w.b.Creature(140, 100)->m_id;
    for (int32_t id : {a, b, c}) ASSERT_TRUE(w.game.AddCharacterToParty(id, -1));
    // The third member stands elsewhere: the highest slot in the visible
    // area is 1.
    ResolveCreature(c)->m_pArea = nullptr;
    w.game.m_nCurrentFormation = 4;
    // Formation 4 sits on buttons 1 and 3; the first match counts, so 1 is written at 0x0C.
    const uint16_t buttons[5] = {1, 4, 9, 4, 2};
    std::memcpy(w.game.m_formationButtons, buttons, sizeof buttons);
    w.game.m_bExpansion = 1;
    w.game.m_bPartyAI = 1;
    w.game.m_bShowNotes = 0;
    w.game.m_nReputation = -30;
    w.game.m_worldMapDiversionEntry = "AN_ENTRY_POINT_LONGER_THAN_20";
    w.game.m_bExpansionTables = 1;
    CAreaWeather weather;
    weather.SetPackedState(0x10D);  // rain at level 0x0C, rising
    w.services.world.m_pWeather = &weather;
    SetEngineMode(1);
    const std::vector<uint8_t> f = w.Write();
    EXPECT_EQ(U16(f, 0x1E), 0x10Du);
    EXPECT_EQ(std::memcmp(f.data(), "GAMEV2.1", 8), 0);
    EXPECT_EQ(U16(f, 0x0C), 1u);
    EXPECT_EQ(U16(f, 0x1C), 1u);
    EXPECT_EQ(U32(f, 0x24), 3u);
    EXPECT_EQ(U32(f, 0x54), uint32_t(-30));
    // Bit 0x080 means that notes are switched off, and 0x01 stays clear because the party AI is
    // on.
    EXPECT_EQ(U32(f, 0x60), 0x040u | 0x080u | 0x100u);  // a text is no number
    EXPECT_EQ(U32(f, 0x64), 5u);
    // The entry name is cut at 20 bytes, with no room kept for a terminator.
    EXPECT_EQ(std::memcmp(f.data() + 0xA0, "AN_ENTRY_POINT_LONGE", 20), 0);
    // In engine mode 1 the state falls from 5 with the expansion tables to 4 with only the areas
    // and 3 with neither.
    w.game.m_bExpansionTables = 0;
    w.game.m_bExpansionAreas = 1;
    EXPECT_EQ(U32(w.Write(), 0x64), 4u);
    w.game.m_bExpansionAreas = 0;
    EXPECT_EQ(U32(w.Write(), 0x64), 3u);
    SetEngineMode(0);
    // Engine mode 0 wins over the flags: the state is 0 even with the tables switched on again.
    w.game.m_bExpansionTables = 1;
    EXPECT_EQ(U32(w.Write(), 0x64), 0u);
  }
  ResetProcessContext();
}

}  // namespace vortan::testing
