// The spellbooks over a one-member party: unmemorising, the caster tests, the level limits, and the mage book's sequencing choice with its effects, variants, excluded spells and removal of a contingency.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceManager.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/RulesFixture.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "support/CoreLuaState.h"
#include "support/GeneratedTalk.h"
#include "support/PostedMessageQueue.h"
#include "support/ResourceFixtures.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "framework/core/Clock.h"

namespace vortan::testing {
namespace {

// Shuts the resource system down on both sides of a test, so records registered by one test do not
// carry over into the next.
struct Resources {
  Resources() { dimmShutdownResources(); }
  ~Resources() { dimmShutdownResources(); }
};

// Each spell is generated once for the whole binary and attached afresh
// for every test.
void Spell(const char* name, int type, int target, const char* icon = "") {
  // The cache is keyed by the name alone. A second call with the same name but another type,
  // target or icon registers the bytes made by the first call, so each name must keep one
  // definition across the binary.
  static std::map<std::string, Bytes> made;
  Bytes& bytes = made[name];
  // If generating or reading the record failed, the entry stays empty and the next call for that
  // name tries again.
  if (bytes.empty()) {
    TempDir dir;
    const std::string out = dir / "record";
    // The JSON is pasted together without escaping, so an icon must not contain a quote or a
    // backslash.
    const std::string json = std::string(R"({"type": )") + std::to_string(type) + R"(, "level": 1, "icon": ")" +
                             icon + R"(", "name": 7, "desc": 8, "abilities": [{"level": 1, "target": )" +
                             std::to_string(target) + "}]}";
    EXPECT_EQ(RunFixtureGen({"spl", out, "--json", json}), 0) << name;
    if (std::optional<Bytes> read = ReadFile(out)) bytes = *read;
  }
  RegisterResource(name, 1006, bytes);
}

// Builds a memorised copy whose bit 0 of the flags says whether it is ready: 1 can still be cast,
// 0 has been cast. Ready() reads the same bit back.
CCreatureFileMemorizedSpell Copy(const char* name, uint32_t flags) {
  CCreatureFileMemorizedSpell m;
  CResRef(name).CopyTo(m.m_spell);
  m.m_flags = flags;
  return m;
}

// One mage (or priest) in the party, with spells the tests name: SPPOINT
// and SPPOIN2 target a point, SPSELF the caster; VARIANT is a variant of
// SPPOINT (the 2DA "SPPOINT" lists it).
struct Books {
  // The members are constructed before this body runs, so the shutdown done by resources is
  // already over and the spells registered here survive it.
  Books() {
    Spell("SPPOINT", 1, 4);
    Spell("SPPOIN2", 1, 4);
    Spell("SPSELF", 1, 5);
    Spell("VARIANT", 1, 4, "VARIANTC");
    Spell("SPPRI", 2, 5);
    Attach2DA("SPPOINT", "*", "RES", "0 VARIANT\n");
    game = std::make_unique<CMerGame>();
    owner = std::make_unique<AreaBuilder>();
    // The links are read, changed in one field and written back, so those already set stay in
    // place.
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game.get();
    SetScreenBaseLinks(links);
    GameServices s = CurrentGameServices();
    // Messages sent by the books collect in this queue, where Posted() and the contingency test
    // read them.
    s.queue = &queue;
    SetGameServicesForTest(&s);
    c = owner->Creature(100, 100);
    // The same creature fills the first portrait and the first slot. With a party size of 1,
    // portrait index 0 is the only valid one.
    game->m_portraitOrder[0] = game->m_characterSlots[0] = c->m_id;
    game->m_nPartySize = 1;
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
    c->m_fileSpec.m_Class = 1;
    c->m_bGlobal = 1;
    c->SetWizardSpellSlots(0, 4);
    c->SetPriestSpellSlots(0, 4);
    // This is the live limit on level 0 that memorising checks. The memorising test lowers it to 1
    // to fill the level with a single spell.
    c->GetLiveStats().m_wizardMemorization[0].m_count = 4;
    // The row values are distinct, so a test can tell from a number which row and column it came
    // from: 21 is the TEXT of row B, 42 the DESC of target B.
    game->m_rules.Table(RuleTable::ContCond).LoadText(Table2DA("0", "TEXT DESC", "A 11 12\nB 21 22\n"));
    game->m_rules.Table(RuleTable::ContTarg).LoadText(Table2DA("0", "TEXT DESC", "A 31 32\nB 41 42\nC 51 52\n"));
    // Each column is a list of excluded spells: ONE holds SPSELF and SPPOINT with an empty cell
    // between them, TWO holds SPPOINT, SPSELF and x.
    game->m_rules.Table(RuleTable::CONTINGX).LoadText(Table2DA("*", "ONE TWO", "0 SPSELF SPPOINT\n1 **** SPSELF\n2 SPPOINT x\n"));
    Lua("unmemorized = {} function unmemorizingMageSpell(r) unmemorized[#unmemorized + 1] = r end "
        "function unmemorizingPriestSpell(r) unmemorized[#unmemorized + 1] = 'P' .. r end "
        "refreshes = 0 function refreshMageBook() refreshes = refreshes + 1 end");
  }
  // The links are cleared while the game they point to is still alive. The creature's builder goes
  // next, before the game, the services and the Lua state, which are destroyed as members after
  // this body; c must not be used from then on.
  ~Books() {
    SetScreenBaseLinks({});
    owner.reset();
  }
  static void Lua(const std::string& code) {
    lua_State* L = LuaState();
    // A fatal assertion returns from this helper only. The test that called it is marked failed
    // but runs on.
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }
  // Goes through tostring, so a missing global comes back as "nil" and a flag as "true" or
  // "false". If the chunk fails, the error message is on the stack instead and is returned as the
  // text.
  static std::string Eval(const std::string& expression) {
    lua_State* L = LuaState();
    EXPECT_EQ(luaL_dostring(L, ("return tostring(" + expression + ")").c_str()), LUA_OK);
    // The text is copied before the pop, because Lua owns the characters only as long as the value
    // is reachable.
    std::string out = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
  }
  // Gives the ready bit of every copy on a level in list order, so a test can see which copy was
  // used as well as how many.
  std::vector<uint32_t> Ready(int level = 0) {
    std::vector<uint32_t> f;
    for (const auto& m : c->m_memorizationWizard[level]->m_spells) f.push_back(m.m_flags & 1);
    return f;
  }
  // The effects posted so far, as opcode and resource.
  std::vector<std::string> Posted() {
    std::vector<std::string> out;
    for (const auto& m : queue.m_queued) {
      auto* add = dynamic_cast<CNetMessageAddEffect*>(m.get());
      // Messages of other kinds are passed over, so the result counts effects only and not
      // everything in the queue.
      if (add == nullptr || add->m_pEffect == nullptr) continue;
      const CActiveEffect& e = *add->m_pEffect;
      EXPECT_EQ(add->m_target, c->m_id);
      EXPECT_EQ(add->m_callerId, c->m_id);
      out.push_back(std::to_string(e.m_opcode) + " " + e.m_resource.ToString().GetString());
    }
    return out;
  }
  // The order of these members matters. They are destroyed in reverse, so the resources and the
  // Lua state outlive the game, the creature and the two screens.
  Resources resources;
  ScopedCoreLuaState lua;
  GeneratedTalk talk{{"1::none"}};
  TestServices services;
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> owner;
  StubCreature* c = nullptr;
  CScreenWizSpell mage;
  CScreenPriestSpell priest;
};

TEST(Spellbooks, UnmemorisingTakesACastCopyFirstElseTheLastReadyOne) {
  const struct Case {
    std::vector<uint32_t> flags;
    // The index names the spell by one of its copies, not the copy to remove. With flags {1, 0}
    // and index 0 the cast copy at position 1 goes and the ready one stays.
    int32_t index;
    std::vector<uint32_t> left;
    uint16_t uses;  // of the quick button that had 2
  } cases[] = {
      {{1, 0}, 0, {1}, 2},
      {{1, 0}, 1, {1}, 2},
      {{0, 1}, 1, {1}, 2},
      {{1, 1}, 0, {1}, 1},
      {{1, 1, 0, 0}, 3, {1, 1, 0}, 2},
  };
  for (const Case& k : cases) {
    Books b;
    auto& spells = b.c->m_memorizationWizard[0]->m_spells;
    spells.clear();
    for (uint32_t flags : k.flags) spells.push_back(Copy("SPPOINT", flags));
    // The list is filled directly here, so the count stored beside it has to be brought into line
    // by hand.
    b.c->m_memorizationWizard[0]->m_memorizedCount = uint32_t(spells.size());
    b.c->m_quickSpells[0].m_kind = 1;
    b.c->m_quickSpells[0].m_resource = CResRef("SPPOINT");
    // The button loses a use only when a ready copy is given up. Of the cases, just {1, 1} has no
    // cast copy to take, and there 2 becomes 1.
    b.c->m_quickSpells[0].m_count = 2;
    EXPECT_TRUE(b.mage.UnmemorizeSpell(0, k.index));
    EXPECT_EQ(b.Ready(), k.left) << k.index;
    EXPECT_EQ(b.c->m_quickSpells[0].m_count, k.uses) << k.index;
    EXPECT_EQ(b.Eval("unmemorized[1]"), "SPPOINT");
    // An index past the list and a negative level are refused without a call to Lua, so the record
    // of names still holds one entry afterwards.
    EXPECT_FALSE(b.mage.UnmemorizeSpell(0, 9));
    EXPECT_FALSE(b.mage.UnmemorizeSpell(-1, 0));
    EXPECT_EQ(b.Eval("#unmemorized"), "1");
  }
  // The priest book removes from the priest spells and names them to its
  // own function.
  Books b;
  // Class 3 opens the priest book in the table of casters further down.
  b.c->m_fileSpec.m_Class = 3;
  b.c->m_memorizationPriest[0]->m_spells = {Copy("SPPRI", 1), Copy("SPPRI", 0)};
  EXPECT_TRUE(b.priest.UnmemorizeSpell(0, 0));
  ASSERT_EQ(b.c->m_memorizationPriest[0]->m_spells.size(), 1u);
  EXPECT_EQ(b.c->m_memorizationPriest[0]->m_spells[0].m_flags, 1u);
  EXPECT_EQ(b.Eval("unmemorized[1]"), "PSPPRI");
}

TEST(Spellbooks, MemorisingUsesTheKnownSpellUnderTheLevelsLimit) {
  Books b;
  CCreatureFileKnownSpell k;
  CResRef("SPPOINT").CopyTo(k.m_spell);
  b.c->m_knownSpellsWizard[0].push_back(k);
  b.c->GetLiveStats().m_wizardMemorization[0].m_count = 1;
  // The second argument is a position in the level's known spells. Only position 0 exists here,
  // and level 9 is past the last mage level, 8.
  EXPECT_FALSE(b.mage.MemorizeSpell(0, 1));
  EXPECT_FALSE(b.mage.MemorizeSpell(9, 0));
  EXPECT_TRUE(b.mage.MemorizeSpell(0, 0));
  EXPECT_FALSE(b.mage.MemorizeSpell(0, 0));  // the level is full
  EXPECT_EQ(b.c->m_memorizationWizard[0]->m_spells.size(), 1u);
  // Only one of the four calls succeeded, yet two refreshes are counted, so the refresh is not
  // tied to success alone.
  EXPECT_EQ(b.Eval("refreshes"), "2");
  EXPECT_EQ(b.Eval("id"), std::to_string(b.c->m_id));
}

TEST(Spellbooks, ErasingForgetsTheSpellAndItsCopiesOnTheShownLevelOnly) {
  Books b;
  // The fixture gives slots for level 0 only, and this test needs a second level to compare with.
  b.c->SetWizardSpellSlots(1, 4);
  for (int level : {0, 1}) {
    for (const char* name : {"SPPOINT", "SPSELF"}) {
      CCreatureFileKnownSpell k;
      CResRef(name).CopyTo(k.m_spell);
      b.c->m_knownSpellsWizard[level].push_back(k);
    }
    b.c->m_memorizationWizard[level]->m_spells = {Copy("SPPOINT", 1), Copy("SPSELF", 1), Copy("SPPOINT", 0)};
  }
  // EraseKnownSpell takes no level. It works on the one set here, which is why level 0 keeps both
  // known spells and all three copies.
  b.mage.SetSpellLevel(1);
  b.mage.EraseKnownSpell(CResRef("SPPOINT"));
  ASSERT_EQ(b.c->m_knownSpellsWizard[1].size(), 1u);
  EXPECT_EQ(CResRef(b.c->m_knownSpellsWizard[1][0].m_spell), CResRef("SPSELF"));
  // Ready and cast copies both go: of SPPOINT (1), SPSELF (1) and SPPOINT (0), only SPSELF is
  // left.
  ASSERT_EQ(b.c->m_memorizationWizard[1]->m_spells.size(), 1u);
  EXPECT_EQ(b.c->m_knownSpellsWizard[0].size(), 2u);
  EXPECT_EQ(b.c->m_memorizationWizard[0]->m_spells.size(), 3u);
}

TEST(Spellbooks, TheBooksAreEnabledOnlyForTheirCasters) {
  const struct Case {
    uint8_t cls;
    // Either of the flag bits 0x200 and 0x400 closes the priest book to class 3, while both
    // together leave the mage book open to class 5. Kit 0x10 closes the priest book to class 6.
    uint32_t kit, flags;
    // With no hit points left neither book is enabled, even for a class that could otherwise use
    // it.
    uint16_t hp;
    int role;
    bool priest, mage;
  } cases[] = {
      {3, 0, 0, 10, 0, true, false},    {11, 0, 0, 10, 0, true, false},  {21, 0, 0, 10, 0, true, false},
      {12, 0, 0, 10, 0, true, false},   {6, 0, 0, 10, 0, true, false},   {6, 0x10, 0, 10, 0, false, false},
      {3, 0, 0x200, 10, 0, false, false}, {3, 0, 0x400, 10, 0, false, false}, {1, 0, 0, 10, 0, false, true},
      {19, 0, 0, 10, 0, false, true},   {5, 0, 0x600, 10, 0, false, true}, {2, 0, 0, 10, 0, false, false},
      {1, 0, 0, 0, 0, false, false},    {3, 0, 0, 0, 0, false, false},   {1, 0, 0, 10, 2, false, false},
  };
  for (const Case& k : cases) {
    Books b;
    b.c->m_fileSpec.m_Class = k.cls;
    b.c->m_kit = k.kit;
    b.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, k.flags);
    b.c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, k.hp);
    // Role 0 keeps the session as the fixture set it. In the other case the member belongs to
    // another player, and a mage who would pass on class and hit points is refused.
    if (k.role != 0) {
      b.services.SetRole(k.role);
      GameServices s = CurrentGameServices();
      s.session = &b.services.session;
      SetGameServicesForTest(&s);
      b.c->m_remotePlayerId = 300;  // another player's member
    }
    b.priest.UpdateAccess();
    b.priest.Refresh();
    b.mage.UpdateAccess();
    b.mage.Refresh();
    const std::string what = std::to_string(k.cls) + "/" + std::to_string(k.flags) + "/" + std::to_string(k.hp);
    EXPECT_EQ(b.Eval("priestBookEnabled"), k.priest ? "true" : "false") << what;
    EXPECT_EQ(b.Eval("mageBookEnabled"), k.mage ? "true" : "false") << what;
    // The spell is known and the level has room for four, so ownership is what makes memorising
    // fail here.
    if (k.role == 2) {
      CCreatureFileKnownSpell known;
      CResRef("SPPOINT").CopyTo(known.m_spell);
      b.c->m_knownSpellsWizard[0].push_back(known);
      EXPECT_FALSE(b.mage.MemorizeSpell(0, 0));
    }
  }
}

TEST(Spellbooks, OpeningPausesASinglePlayerGameAndPushesTheBooksMenu) {
  Books b;
  // The clock and the menus are locals installed through global pointers. They must be taken out
  // again before the test returns.
  ManualClock clock;
  clock.now = 100000;
  SetClock(&clock);
  RecordingMenus menus;
  SetMenuEngine(&menus);
  b.game->m_bGameLoaded = 1;
  // The world's timer starts out running, so the pause seen after opening comes from the book.
  b.game->m_worldTimer.m_active = 1;
  CScreenWorld& world = b.services.world;
  b.priest.OnActivate();
  EXPECT_TRUE(world.CheckIfPaused());
  EXPECT_EQ(menus.stack, std::vector<std::string>{"PRIEST"});
  clock.now += 5000;
  b.priest.OnDeactivate();
  EXPECT_FALSE(world.CheckIfPaused());
  EXPECT_TRUE(menus.stack.empty());
  // A game paused before stays paused.
  world.TogglePauseGame(1, 1, 0, 1, 0);
  clock.now += 5000;
  b.mage.OnActivate();
  EXPECT_EQ(menus.stack, std::vector<std::string>{"MAGE"});
  clock.now += 5000;
  b.mage.OnDeactivate();
  EXPECT_TRUE(world.CheckIfPaused());
  // A sequence is chosen in its own menu only under engine mode 2.
  for (int32_t mode : {0, 2}) {
    SetEngineMode(mode);
    // The sequence is started anew in each round because leaving the book resets the mode to 0.
    b.mage.StartSpellSequencing(9, 3, 0, CString("X"));
    b.mage.OnActivate();
    EXPECT_EQ(menus.stack, std::vector<std::string>{mode == 2 ? "CONTINGENCY" : "MAGE"}) << mode;
    b.mage.OnDeactivate();
    EXPECT_TRUE(menus.stack.empty());
    EXPECT_EQ(b.mage.m_nSequenceMode, 0);
  }
  // The engine mode is global as well, and later tests would inherit the 2 left by the last round.
  SetEngineMode(0);
  SetMenuEngine(nullptr);
  SetClock(nullptr);
}

TEST(Spellbooks, TheKeysLeadBackToTheWorldOrToTheOtherBook) {
  Books b;
  SwitchingHost host;
  ScreenBaseLinks links = GetScreenBaseLinks();
  // Each book finds the other through these links, so both must be set before a key or a portrait
  // can switch between them.
  links.wizSpell = &b.mage;
  links.priestSpell = &b.priest;
  SetScreenBaseLinks(links);
  CVortanEngine* world = links.world;
  const struct {
    CSpellBookScreen* book;
    // Key 7 goes from the mage book to the priest book but from the priest book to the world; key
    // 6 does the reverse. A book's own key therefore closes it, key 3 leaves either book, and key
    // 62 leaves the mage book active.
    int32_t id;
    CVortanEngine* expected;
  } cases[] = {{&b.mage, 3, world},       {&b.mage, 6, world},   {&b.mage, 7, &b.priest},
               {&b.priest, 7, world},     {&b.priest, 6, &b.mage}, {&b.priest, 3, world},
               {&b.mage, 62, &b.mage}};
  for (const auto& k : cases) {
    host.active = k.book;
    // The table is emptied for each case, so that 'k' is bound to one id only.
    b.game->m_keyBindings = CKeyBindingTable{};
    // Ids count from 1 and the array from 0: id 3 is stored at keys[2].
    b.game->m_keyBindings.keys[k.id - 1] = 'k';
    k.book->GetPressedKeyBuffer()[0] = 'k';
    k.book->OnKeyDown(1);
    EXPECT_EQ(host.active, k.expected) << k.id;
  }
  // A portrait of a member who casts only the other kind opens that book.
  b.c->m_fileSpec.m_Class = 3;
  host.active = &b.mage;
  b.mage.OnPortraitLClick(0);
  EXPECT_EQ(host.active, &b.priest);
  b.c->m_fileSpec.m_Class = 1;
  b.priest.OnPortraitLClick(0);
  EXPECT_EQ(host.active, &b.mage);
  b.mage.OnPortraitLClick(1);  // beyond the party: nothing
  EXPECT_EQ(host.active, &b.mage);
}

TEST(Spellbooks, SpellLevelsStopBelowEachBooksCount) {
  Books b;
  const struct {
    CSpellBookScreen* book;
    // The cases build on one another. Levels 7 and -1 are refused for the priest book, and the 6
    // expected there is the level set by the first case. In the same way 9 leaves the mage book at
    // 8.
    int32_t level, expected;
  } cases[] = {{&b.priest, 6, 6}, {&b.priest, 7, 6}, {&b.priest, -1, 6}, {&b.mage, 8, 8}, {&b.mage, 9, 8}};
  for (const auto& k : cases) {
    k.book->SetSpellLevel(k.level);
    EXPECT_EQ(k.book->GetSpellLevel(), k.expected) << k.level;
  }
}

TEST(Spellbooks, StartingASequenceLimitsItsLevelCountAndLists) {
  Books b;
  // Both limits are exceeded on purpose: a level of 268 has to come out as 9, and a count of 5 as
  // 3.
  b.mage.StartSpellSequencing(12 + 256, 5, 0, CString("SPWI617"));
  EXPECT_EQ(b.mage.m_nMaxSequenceLevel, 9);
  EXPECT_EQ(b.mage.m_nMaxSequenceSpells, 3);
  EXPECT_EQ(b.mage.m_nSequenceMode, 1);
  b.mage.Refresh();
  EXPECT_EQ(b.Eval("maxMagePage"), "9");
  EXPECT_EQ(b.Eval("contingencyMaxSpells"), "3");
  EXPECT_EQ(b.Eval("contingencyResRef"), "SPWI617");
  EXPECT_EQ(b.Eval("showContingency"), "true");
  EXPECT_EQ(b.Eval("bookMode"), "1");
  // The pieces join to one text: 2 conditions, then 21 and 22 from row B, which is second in a Lua
  // list counted from 1.
  EXPECT_EQ(b.Eval("#contingencyConditions .. contingencyConditions[2].strref .. contingencyConditions[2].desc"),
            "22122");
  EXPECT_EQ(b.Eval("#contingencyTargets"), "3");
  EXPECT_EQ(b.Eval("#sequencerSpells"), "0");

  // Kind 1 offers only the first target: a count of 1 followed by 31 gives "131", where kind 0
  // listed all three.
  b.mage.StartSpellSequencing(0, 2, 1, CString("X"));
  b.mage.Refresh();
  EXPECT_EQ(b.Eval("maxMagePage"), "0");
  EXPECT_EQ(b.Eval("#contingencyTargets .. contingencyTargets[1].strref"), "131");
  // Kind 2 has no condition or target to choose, so that part of the menu is hidden.
  b.mage.StartSpellSequencing(4, 2, 2, CString("X"));
  b.mage.Refresh();
  EXPECT_EQ(b.Eval("showContingency"), "false");
  // Leaving the book ends the mode.
  b.mage.OnDeactivate();
  EXPECT_EQ(b.mage.m_nSequenceMode, 0);
  b.mage.Refresh();
  // A page limit of 9 followed by book mode 0 reads "90": the limit of 4 is gone along with the
  // mode.
  EXPECT_EQ(b.Eval("maxMagePage .. bookMode"), "90");
}

TEST(Spellbooks, ASequencerIsReleasedAtAPointOnlyWhenEverySpellTargetsOne) {
  const struct {
    std::vector<const char*> spells;
    // The sequence's own name gets a P when every placed spell targets a point and a D otherwise.
    // One SPSELF among point spells is enough for D, and so is an empty sequence.
    const char* released;
  } cases[] = {
      {{"SPPOINT"}, "SPWI617P"},
      {{"SPPOINT", "SPPOIN2"}, "SPWI617P"},
      {{"SPPOINT", "SPSELF"}, "SPWI617D"},
      {{"SPPOINT", "SPPOIN2", "SPSELF"}, "SPWI617D"},
      {{}, "SPWI617D"},
  };
  for (const auto& k : cases) {
    Books b;
    b.c->m_memorizationWizard[0]->m_spells = {Copy("SPPOINT", 1), Copy("SPPOIN2", 1), Copy("SPSELF", 1)};
    b.mage.StartSpellSequencing(9, 3, 2, CString("SPWI617"));
    for (const char* s : k.spells) EXPECT_TRUE(b.mage.SequenceSpell(CResRef(s), CResRef()));
    b.Lua("currentContingencyTarget = 1 currentContingencyCondition = 1");
    b.mage.DoneSequencingSpells();
    const std::vector<std::string> posted = b.Posted();
    // A sequencer posts two effects in a fixed order: 256 carrying the placed spells, the first of
    // them in its resource, then 171 naming the spell that releases them.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], std::string("256 ") + (k.spells.empty() ? "" : k.spells[0]));
    EXPECT_EQ(posted[1], std::string("171 ") + k.released);
    // Finishing drops the Lua list altogether, so it reads as nil and not as an empty table.
    EXPECT_EQ(b.Eval("sequencerSpells"), "nil");
    // Done leaves the placed copies cast.
    EXPECT_EQ(b.Ready()[0], k.spells.empty() ? 1u : 0u);
  }
}

TEST(Spellbooks, AContingencyCarriesItsSpellsConditionTargetAndName) {
  Books b;
  b.c->m_memorizationWizard[0]->m_spells = {Copy("SPPOINT", 1), Copy("SPSELF", 1)};
  b.mage.StartSpellSequencing(6, 2, 0, CString("SPWI617"));
  // The spells are placed in the opposite order to the memorised list, which shows that the effect
  // follows the order of placing.
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("SPSELF"), CResRef()));
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("SPPOINT"), CResRef()));
  b.Lua("currentContingencyTarget = 3 currentContingencyCondition = 2");
  b.mage.DoneSequencingSpells();
  // Unlike a sequencer, a contingency posts a single effect.
  ASSERT_EQ(b.queue.m_queued.size(), 1u);
  auto* add = dynamic_cast<CNetMessageAddEffect*>(b.queue.m_queued[0].get());
  ASSERT_TRUE(add != nullptr && add->m_pEffect != nullptr);
  const CActiveEffect& e = *add->m_pEffect;
  EXPECT_EQ(e.m_opcode, 232u);
  // The menu's choices count from 1 and the effect's from 0: target 3 is stored as 2, and
  // condition 2 as 1.
  EXPECT_EQ(e.m_param1, 2u);
  EXPECT_EQ(e.m_param2, 1u);
  EXPECT_EQ(e.m_timing, 1u);
  EXPECT_EQ(e.m_extraWord1, 1u);
  EXPECT_EQ(e.m_resource, CResRef("SPSELF"));
  EXPECT_EQ(e.m_resource2, CResRef("SPPOINT"));
  // Two spells were placed, so the third resource stays empty.
  EXPECT_FALSE(e.m_resource3.IsValid());
  EXPECT_EQ(e.m_sourceRes, CResRef("SPWI617"));
  EXPECT_EQ(e.m_sourceType, 1u);
}

TEST(Spellbooks, PlacingUsesACopyOnlyWhileThereIsRoomAndTakingBackRestoresIt) {
  Books b;
  b.c->m_memorizationWizard[0]->m_spells = {Copy("SPPOINT", 1), Copy("SPPOINT", 1), Copy("SPSELF", 1)};
  // Room for a single spell, so that the second placing meets a full sequence.
  b.mage.StartSpellSequencing(9, 1, 2, CString("SEQ"));
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("SPSELF"), CResRef()));
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 1, 0}));
  EXPECT_FALSE(b.mage.SequenceSpell(CResRef("SPPOINT"), CResRef()));  // full: no copy used
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 1, 0}));
  // Reads as one entry, SPSELF, with a memorised count of 1.
  EXPECT_EQ(b.Eval("#sequencerSpells .. sequencerSpells[1].resref .. sequencerSpells[1].memorizedCount"), "1SPSELF1");
  EXPECT_TRUE(b.mage.UnSequenceSpell(CResRef("SPSELF"), CResRef()));
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 1, 1}));

  // A variant uses up (and gives back) a copy of its master.
  b.mage.StartSpellSequencing(9, 3, 2, CString("SEQ"));
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("VARIANT"), CResRef("SPPOINT")));
  // The last ready copy of SPPOINT is used, the one at position 1, so the first stays ready.
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 0, 1}));
  EXPECT_EQ(b.Eval("sequencerSpells[1].masterResref .. sequencerSpells[1].icon"), "SPPOINTVARIANTC");
  EXPECT_TRUE(b.mage.UnSequenceSpell(CResRef("VARIANT"), CResRef("SPPOINT")));
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 1, 1}));
  // Cancelling gives back what each placing took, the master for a variant.
  b.Lua("sequencerSpells = {}");
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("VARIANT"), CResRef("SPPOINT")));
  EXPECT_TRUE(b.mage.SequenceSpell(CResRef("SPSELF"), CResRef()));
  // The variant took the second SPPOINT and SPSELF its only copy, which leaves just the first one
  // ready.
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 0, 0}));
  b.mage.CancelSequencingSpells();
  EXPECT_EQ(b.Ready(), (std::vector<uint32_t>{1, 1, 1}));
  // Cancelling restores the copies but leaves the Lua list as it was, with both entries still in
  // it.
  EXPECT_EQ(b.Eval("#sequencerSpells"), "2");
}

TEST(Spellbooks, ExcludedSpellsAndVariants) {
  Books b;
  const struct {
    // The column counts from 0 in the table of exclusions. Names match without regard to case, as
    // "spself" shows, and a column past the table, such as 5, excludes nothing.
    int32_t column;
    const char* spell;
    bool allowed;
  } cases[] = {{0, "spself", false}, {0, "SPPOINT", true}, {1, "SPPOINT", false},
               {1, "SPSELF", false},  {1, "x", false},      {5, "SPSELF", true}, {1, "OTHER", true}};
  for (const auto& k : cases)
    EXPECT_EQ(b.mage.SpellAllowedForContingency(k.column, CString(k.spell)), k.allowed) << k.column << k.spell;

  // A marker value shows that a spell without variants leaves the Lua table untouched.
  b.Lua("contingencySwapTable = 'kept'");
  EXPECT_FALSE(b.mage.SpellSwappedInContingency(CString("SPSELF")));
  EXPECT_EQ(b.Eval("contingencySwapTable"), "kept");
  // The table is keyed by the variant's name. Its icon ends in B here, where the placed spell's
  // ended in C; the -1 and 1 that close the joined text are the index and the level.
  EXPECT_TRUE(b.mage.SpellSwappedInContingency(CString("SPPOINT")));
  EXPECT_EQ(b.Eval("contingencySwapTable.VARIANT.icon .. contingencySwapTable.VARIANT.masterResref .. "
                   "contingencySwapTable.VARIANT.index .. contingencySwapTable.VARIANT.level"),
            "VARIANTBSPPOINT-11");
}

TEST(Spellbooks, DispellingRemovesTheNthContingencyOnly) {
  Books b;
  // The menus list only the single-use records the book makes; a lasting
  // one (an item's) is neither counted nor removed.
  CContingency lasting, first, second;
  first.m_flags = second.m_flags = CContingency::kSingleUse;
  lasting.m_effect.m_sourceRes = CResRef("LASTING");
  first.m_effect.m_sourceRes = CResRef("FIRST");
  second.m_effect.m_sourceRes = CResRef("SECOND");
  CContingencyList& list = b.c->GetLiveStats().m_contingencies;
  list.AddTail(first);
  list.AddTail(lasting);
  list.AddTail(second);
  b.Lua("dispelled = 0 function refreshMageContingency() dispelled = dispelled + 1 end");
  // The number counts from 1 over the single-use records. There are two of those, so 3 is out of
  // range although the list holds three records.
  for (int32_t n : {0, 3, -1}) {
    b.mage.OnDispellButtonClick(n);
    EXPECT_EQ(list.GetCount(), 3) << n;
  }
  EXPECT_EQ(b.Eval("dispelled"), "0");
  EXPECT_EQ(b.c->m_bRefreshRequested, 0);
  // The second single-use record is the third in the list, because the lasting one between them is
  // skipped in the count.
  b.mage.OnDispellButtonClick(2);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Records()[0]->m_effect.m_sourceRes, CResRef("FIRST"));
  EXPECT_EQ(list.Records()[1]->m_effect.m_sourceRes, CResRef("LASTING"));
  // Only a real removal asks the creature for a refresh and calls the Lua function; the three
  // refused numbers did neither.
  EXPECT_EQ(b.c->m_bRefreshRequested, 1);
  EXPECT_EQ(b.Eval("dispelled"), "1");
}

}  // namespace
}  // namespace vortan::testing
