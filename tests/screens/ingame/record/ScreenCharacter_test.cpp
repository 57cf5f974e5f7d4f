// The character record screen over a small party: level-up and dual-class availability, the equipment check, the export name, the smart-script options, the customisation's cancel, the script list, the voice preview and the pause.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Clock.h"
#include "framework/core/Options.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/CResource.h"
#include "game/GameTestSupport.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "rules/tables/RulesFixture.h"
#include "rules/tables/RulesText.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/frontend/chargen/ChargenTestSupport.h"
#include "support/CoreLuaState.h"
#include "support/GeneratedTalk.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The resources start empty and go last, after the objects that read them.
struct Resources {
  Resources() { dimmShutdownResources(); }
  ~Resources() { dimmShutdownResources(); }
};

// Menus that keep their stack, over the world's recording ones.
struct Record {
  // The members are built by the time this body runs, so it only fills them in: rules first, then
  // the area and its creatures, then the party size, and last the control flags, which are worked
  // out from that state.
  Record() {
    SetMenuEngine(&menus);
    game->m_bGameLoaded = 1;
    LoadChargenTables(game->m_rules);
    // Fighters have two weapon slots, thieves four; two levels of fighter.
    game->m_rules.Table(RuleTable::NUMWSLOT).LoadText("2DA V1.0\n4\n SLOTS\nFIGHTER 2\nTHIEF 4\n");
    // The columns are levels, so a level 1 fighter needs 2000 points for level 2. The level-up
    // test stands on that edge: 1999 refuses, 2000 allows.
    game->m_rules.Table(RuleTable::XPLevel).LoadText("2DA V1.0\n-1\n 2 3\nFIGHTER 2000 4000\nMAGE 2500 5000\n");
    // Rows are classes and columns are races. The DUALCLASS row decides whether a race may change
    // class at all: HUMAN has 1, HALFLING has 0.
    game->m_rules.Table(RuleTable::CLSRCREQ).LoadText(
        "2DA V1.0\n0\n HUMAN HALFLING\nFIGHTER 1 1\nMAGE 1 0\nCLERIC 1 1\nTHIEF 1 1\nDUALCLASS 1 0\n");
    // The minimum abilities of the class being left. A fighter needs 15 strength, so 14 refuses
    // the change even when a target class would accept the character.
    game->m_rules.Table(RuleTable::AbDCScRq).LoadText(
        "2DA V1.0\n0\n MIN_STR MIN_DEX MIN_CON MIN_INT MIN_WIS MIN_CHR\nFIGHTER 15 0 0 0 0 0\n");
    owner = std::make_unique<AreaBuilder>();
    // Starts from the links already set and adds to them. An empty set would drop the world of
    // `services`, which the key-map test expects to reach through these links.
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game.get();
    links.character = &screen;
    links.createChar = &createChar;
    SetScreenBaseLinks(links);
    for (int i = 0; i < 2; ++i) {
      StubCreature* c = owner->Creature(100 + 40 * i, 100);
      // The portrait order and the character slots get the same id at the same index, so in these
      // tests portrait i, slot i and `members[i]` are one creature.
      game->m_portraitOrder[i] = game->m_characterSlots[i] = c->m_id;
      c->m_liveTypeAI.m_Race = 1;
      c->m_liveTypeAI.m_Class = 2;
      c->m_liveTypeAI.m_Alignment = 0x22;
      c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x800);
      members.push_back(c);
    }
    game->m_nPartySize = 2;
    // The flags are read once here, with both members in place. A test that changes permissions
    // afterwards has to call this again, as the session test does; others write a flag such as
    // `m_bMultiPlayerModifiable` directly.
    screen.RefreshControlFlags();
    EXPECT_EQ(luaL_dostring(LuaState(), "popups = {} function popup2Button(s) popups[#popups + 1] = s end "
                                        "function t(k) return 'T:' .. k end attrUpdates = 0 "
                                        "function updateAttrTable() attrUpdates = attrUpdates + 1 end"),
              0);
  }
  ~Record() {
    // The items are dropped while the creatures still exist: `members` holds plain pointers to
    // creatures made by `owner`, which goes next. The fist slot is left as it is.
    for (CGameSprite* c : members)
      for (int s = 0; s < CGameSprite::kSlotCount; ++s)
        if (s != CGameSprite::kSlotFist) c->m_equipment[s].reset();
    owner.reset();
    SetMenuEngine(nullptr);
  }
  CGameSprite& M(int i) { return *members[size_t(i)]; }
  // The values follow the order of `kAbilityField`, which the tests use as strength, dexterity,
  // constitution, intelligence, wisdom, charisma. Fewer values leave the later abilities
  // unchanged; there must not be more values than fields.
  void SetAbilities(CGameSprite& c, std::initializer_list<uint8_t> values) {
    int i = 0;
    for (uint8_t v : values) c.m_baseStats.SetU8(CScreenCreateChar::kAbilityField[i++], v);
  }
  // Puts a new identified item in the slot; whatever the slot held before is destroyed by the
  // assignment. The named item record has to be registered by the test for its type and usability
  // to count.
  void Give(int member, int slot, const char* name) {
    members[size_t(member)]->m_equipment[slot] =
        std::make_unique<CItemInstance>(CResRef(name), 0, 0, 0, 0, CItemInstance::kIdentified);
  }
  // Reads a Lua global as text. Numbers come back as their digits ("1"), while nil and tables give
  // an empty string. The text is copied before the pop, since Lua may free the string once it is
  // off the stack.
  static std::string Global(const char* name) {
    lua_State* L = LuaState();
    lua_getglobal(L, name);
    std::string out = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
  }
  // Also carries the checks written in Lua: a failing `assert` in the code raises an error, which
  // makes the result non-zero and fails the test with the code as its message. The ASSERT here
  // leaves only this helper, so the calling test runs on.
  static void Lua(const std::string& code) { ASSERT_EQ(luaL_dostring(LuaState(), code.c_str()), 0) << code; }
  // Gives a reference into the creature's own table, so a test can set a local and later read what
  // the screen wrote. The table and the variable are made when missing, and the variable is looked
  // up again at the end to refer to the stored one and not to the local `v`.
  int32_t& Local(CGameSprite& c, const char* name) {
    if (c.m_pLocalVariables == nullptr) c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
    if (c.m_pLocalVariables->FindVariable(name) == nullptr) {
      CGameVariable v;
      std::snprintf(v.m_name, sizeof v.m_name, "%s", name);
      c.m_pLocalVariables->SetVariable(v);
    }
    return c.m_pLocalVariables->FindVariable(name)->m_intValue;
  }

  // Members are destroyed in reverse order, so being declared first makes this the last to go. The
  // screens at the end of the list go first, while the game and services still exist.
  Resources resources;
  ScopedCoreLuaState lua;
  // A string's position is its reference number. The script table's row "ZED 1 3" therefore means
  // "Zed title" with the description "Does things".
  GeneratedTalk talk{{"1::none", "1::Zed title", "1::Alpha title", "1::Does things", "1::"}};
  TestServices services;
  RecordingMenus menus;
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  std::unique_ptr<AreaBuilder> owner;  // goes before the game
  std::vector<StubCreature*> members;
  CScreenCreateChar createChar;
  CScreenCharacter screen;
};

// Each call makes a new effect, because the character's list takes the pointer. The tests put one
// in `m_timedEffects` and one in `m_equippedEffects`, and clear the list with `DeleteAll` when
// they are done with it.
CActiveEffect* LevelDrain() {
  auto* e = new CActiveEffect;
  e->m_opcode = 216;
  e->m_timing = CActiveEffect::kTimingPermanent;
  return e;
}

TEST(RecordScreen, ExportNamesArePlainFileNamesOfAtMostEightCharacters) {
  // Outer blanks go, inner ones stay (" con x " gives "con x"). Characters such as / : . ? and the
  // quote each become an underscore, and the result is cut to eight: "x.y?z<>|*" has nine
  // characters and loses the last. CON, PRN and AUX are device names on Windows and get an
  // underscore in any case, but only as the whole name, so "aux1" is kept.
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"Con", "Con_"},          {"a/b:c", "a_b_c"},       {"abcdefghij", "abcdefgh"}, {"  prn  ", "prn_"},
      {"AUX", "AUX_"},          {"aux1", "aux1"},         {"   ", ""},                 {"", ""},
      {"x.y?z<>|*", "x_y_z___"}, {"\\\"ab", "__ab"},     {" con x ", "con x"},        {"conconcon", "conconco"},
  };
  for (const auto& c : cases) EXPECT_EQ(record::SanitizeExportName(c.typed), c.name) << c.typed;
}

TEST(RecordScreen, LevelUpNeedsNewLevelsAndALivingUndrainedCharacter) {
  Record r;
  CGameSprite& c = r.M(0);
  c.GetLiveStats().m_nLevel1 = 1;
  c.GetLiveStats().m_nXP = 1999;
  EXPECT_FALSE(r.screen.CanLevelUp(0));
  c.GetLiveStats().m_nXP = 2000;
  EXPECT_TRUE(r.screen.CanLevelUp(0));
  EXPECT_TRUE(r.screen.IsLevelUpButtonClickable());
  c.GetLiveStats().m_nState = 0x800;
  EXPECT_FALSE(r.screen.CanLevelUp(0));
  c.GetLiveStats().m_nState = 0;
  // The experience is still 2000 and the state is cleared again, so the drain alone is what
  // refuses here.
  c.m_timedEffects.AddTail(LevelDrain());
  EXPECT_FALSE(r.screen.CanLevelUp(0));
  c.m_timedEffects.DeleteAll();
  // A character that may not be changed here never levels.
  r.screen.m_bMultiPlayerModifiable = 0;
  EXPECT_FALSE(r.screen.CanLevelUp(0));
  // A spell choice left for later is offered at any level, dead or not.
  c.GetLiveStats().m_nXP = 0;
  c.GetLiveStats().m_nState = 0x800;
  // The index is the spell level and the value is the number of picks still owed: two picks at
  // level 3.
  c.m_abPendingLevelUpSpells[3] = 2;
  // The owed picks win over three refusals that are all still in force: no experience, the state
  // 0x800 and the cleared modifiable flag.
  EXPECT_TRUE(r.screen.CanLevelUp(0));
  // The party has two members, so slot 5 names nobody and the answer is no.
  EXPECT_FALSE(r.screen.CanLevelUp(5));
}

TEST(RecordScreen, TheDeferredSpellChoiceIsAskedOnActivationAndLeadsToTheSpellStep) {
  Record r;
  CGameSprite& c = r.M(0);
  c.m_abPendingLevelUpSpells[2] = 3;
  c.m_abPendingLevelUpSpells[5] = 1;
  r.screen.OnActivate();
  EXPECT_EQ(r.screen.m_nPendingQuestion, 7);
  r.Lua("assert(popups[1] == 0xF003A2)");
  // Declining changes nothing, and the question comes again next time.
  r.screen.OnErrorButtonClick(1);
  EXPECT_EQ(c.m_abPendingLevelUpSpells[2], 3);
  r.screen.OnDeactivate();
  r.screen.OnActivate();
  EXPECT_EQ(r.screen.m_nPendingQuestion, 7);
  r.screen.OnErrorButtonClick(0);
  // Accepting takes one spell level at a time, the lowest first. The three picks of level 2 move
  // to the creation screen and are cleared on the character, while the one pick of level 5 waits
  // for the next round.
  EXPECT_EQ(c.m_abPendingLevelUpSpells[2], 0);
  EXPECT_EQ(c.m_abPendingLevelUpSpells[5], 1);
  EXPECT_EQ(r.createChar.m_nPendingSpellPicks, 3);
  EXPECT_EQ(r.createChar.m_nCurrentSpellLevel, 2);
  EXPECT_EQ(r.createChar.m_nCurrentStep, 11);
  // This flag tells `OnDeactivate` that the player will come back from character generation, so
  // the pause is kept.
  EXPECT_EQ(r.screen.m_bLeavingForChargen, 1);
  // The level-up button answers it the same way.
  r.screen.OnLevelUpButtonClick();
  EXPECT_EQ(c.m_abPendingLevelUpSpells[5], 0);
  EXPECT_EQ(r.createChar.m_nPendingSpellPicks, 1);
  EXPECT_EQ(r.createChar.m_nCurrentSpellLevel, 5);
}

TEST(RecordScreen, DualClassNeedsTheRaceTheSecondLevelAndATarget) {
  Record r;
  CGameSprite& c = r.M(0);
  r.SetAbilities(c, {15, 15, 10, 15, 15, 10});
  c.GetLiveStats().m_nLevel1 = 1;
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
  c.GetLiveStats().m_nLevel1 = 2;
  EXPECT_TRUE(r.screen.IsDualClassButtonClickable());
  r.screen.OnDualClassButtonClick();
  EXPECT_EQ(r.createChar.m_nCurrentStep, 24);
  // Below every target's minimum: no target.
  r.SetAbilities(c, {15, 14, 10, 14, 14, 10});
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
  r.SetAbilities(c, {15, 15, 10, 15, 15, 10});
  // Below the source class's own minimum.
  r.SetAbilities(c, {14, 15, 10, 15, 15, 10});
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
  r.SetAbilities(c, {15, 15, 10, 15, 15, 10});
  // The drain sits among the equipped effects this time, where the level-up test uses the timed
  // ones; both lists count.
  c.m_equippedEffects.AddTail(LevelDrain());
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
  c.m_equippedEffects.DeleteAll();
  // A halfling's DUALCLASS cell is "0".
  c.m_liveTypeAI.m_Race = 5;
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
  c.m_liveTypeAI.m_Race = 1;
  r.screen.m_bMultiPlayerModifiable = 0;
  EXPECT_FALSE(r.screen.IsDualClassButtonClickable());
}

TEST(RecordScreen, WeaponSlotsPastTheClassesCountGoToTheBackpackOrTheGround) {
  // In this test slots 35 to 38 hold the weapons and 18 to 33 are the sixteen backpack slots. The
  // fighter's table row gives two weapon slots, so 35 and 36 stay and the blades in 37 and 38 must
  // move: into the pack, or to the ground when all sixteen slots hold a ROCK.
  for (bool fullBackpack : {false, true}) {
    SCOPED_TRACE(fullBackpack);
    Record r;
    RegisterGeneratedRecord("BLADE", CItemInstance::kResourceType, "itm", R"({"type": 20})");
    RegisterGeneratedRecord("ROCK", CItemInstance::kResourceType, "itm", R"({"type": 0})");
    for (int s : {35, 36, 37, 38}) r.Give(0, s, "BLADE");
    if (fullBackpack)
      for (int s = 18; s <= 33; ++s) r.Give(0, s, "ROCK");
    r.screen.RemoveUnusableEquipment();
    CGameSprite& c = r.M(0);
    EXPECT_TRUE(c.m_equipment[35] && c.m_equipment[36]);
    EXPECT_FALSE(c.m_equipment[37] || c.m_equipment[38]);
    int inPack = 0;
    // Only blades are counted, because a full pack holds sixteen rocks that would hide the
    // difference.
    for (int s = 18; s <= 33; ++s) inPack += c.m_equipment[s] && c.m_equipment[s]->GetResRef() == CResRef("BLADE");
    // Within the slots the class has, only what it cannot use goes.
    if (!fullBackpack) {
      // This value has all 32 usability bits set, so the fighter cannot use the item although slot
      // 35 is one the class has. The blade in 36 and the rock in slot 1 must not move with it.
      RegisterGeneratedRecord("BARRED", CItemInstance::kResourceType, "itm", R"({"type": 20, "usability": 4294967295})");
      r.Give(0, 35, "BARRED");
      r.Give(0, 1, "ROCK");
      r.screen.RemoveUnusableEquipment();
      EXPECT_FALSE(c.m_equipment[35]);
      EXPECT_TRUE(c.m_equipment[1] && c.m_equipment[36]);
      int barred = 0;
      for (int s = 18; s <= 33; ++s) barred += c.m_equipment[s] && c.m_equipment[s]->GetResRef() == CResRef("BARRED");
      EXPECT_EQ(barred, 1);
    }
    // The items on the ground of the member's area, in whatever piles.
    int onGround = 0;
    // Both lists are searched, so a new pile is found whether it already stands in the area's
    // layer or still waits to be added. `GetNext` moves `pos` on, which is why the loop has no
    // step of its own, and the cast passes over creatures and other objects.
    for (CObjectIdList* list : {&r.owner->area->m_layers[1], &r.owner->area->m_pendingAdd[1]})
      for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
        if (auto* pile = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(pos))))
          onGround += int(pile->m_items.size());
    EXPECT_EQ(inPack, fullBackpack ? 0 : 2);
    EXPECT_EQ(onGround, fullBackpack ? 2 : 0);
  }
}

TEST(RecordScreen, SmartScriptOptionsReadAndWriteTheirLocals) {
  // Options that share a variable each own one value of it: attack mode 1 is option 2, mode 2 is
  // option 3. Switching an option off clears the variable only when it holds that option's value,
  // so option 2 switched off at mode 2 leaves 2. The DISABLE variables are inverted: 0 reads as
  // on, any other value (5 in option 7's row) as off, and switching off writes 1.
  const struct {
    int option;
    const char* variable;
    int before;
    bool readOn;
    bool write;
    int after;
  } cases[] = {
      {2, "WQAI_ATTACK_MODE", 2, false, false, 2}, {2, "WQAI_ATTACK_MODE", 1, true, false, 0},
      {2, "WQAI_ATTACK_MODE", 0, false, true, 1},  {3, "WQAI_ATTACK_MODE", 2, true, false, 0},
      {3, "WQAI_ATTACK_MODE", 1, false, true, 2},  {1, "WQAI_DISABLE_ATTACK", 0, true, false, 1},
      {1, "WQAI_DISABLE_ATTACK", 1, false, true, 0}, {7, "WQAI_DISABLE_DEFENSIVE", 5, false, false, 1},
      {8, "WQAI_SKILL_MODE", 3, false, false, 3},  {10, "WQAI_SKILL_MODE", 3, true, false, 0},
      {11, "WQAI_SKILL_MODE", 0, false, true, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.option) + " " + std::to_string(k.before));
    Record r;
    CGameSprite& c = r.M(0);
    r.Local(c, k.variable) = k.before;
    // Loading fills the temporary flags from the locals, the test then changes one flag as the
    // menu would, and applying writes back only that option's variable.
    r.screen.LoadSmartScriptOptions();
    EXPECT_EQ(r.screen.m_tempSmartScriptFlags[k.option], k.readOn ? 1 : 0);
    r.screen.m_tempSmartScriptFlags[k.option] = k.write ? 1 : 0;
    r.screen.ApplySmartScriptOption(k.option);
    EXPECT_EQ(r.Local(c, k.variable), k.after);
  }
  // Reading makes the missing variables with 0.
  Record r;
  r.screen.LoadSmartScriptOptions();
  ASSERT_NE(r.M(0).m_pLocalVariables, nullptr);
  EXPECT_NE(r.M(0).m_pLocalVariables->FindVariable("WQAI_SKILL_MODE"), nullptr);
  // A fresh variable holds 0, which is on for the inverted option 1 and off for option 2, since
  // that one needs mode 1.
  EXPECT_EQ(r.screen.m_tempSmartScriptFlags[1], 1);
  EXPECT_EQ(r.screen.m_tempSmartScriptFlags[2], 0);
}

TEST(RecordScreen, CancellingTheCustomisationRestoresPortraitColoursAndScript) {
  Record r;
  CGameSprite& c = r.M(0);
  // `kPortraitLarge` is an offset in the creature file, while `m_bytes` begins at `kImageOffset`,
  // so the difference has to be taken for direct access. `SetU8`, `U8` and `ResRef` take the file
  // offset as it is.
  CResRef("OLDL").CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitLarge - CCreatureFileHeader::kImageOffset]);
  CResRef("OLDS").CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset]);
  for (int i = 0; i < 7; ++i) c.m_baseStats.SetU8(CCreatureFileHeader::kColors + size_t(i), uint8_t(10 + i));
  c.SetScript(4, new CScript(CResRef("OLDAI"), false));
  // The Lua global `currentPanelID` decides what the shared Done and Cancel buttons act on. These
  // tests use 17 for the customisation, 11 for the script list and 13 for the export.
  r.Lua("currentPanelID = 17");
  // Opening the panel remembers the character's present look and script. The old values must be
  // set before this call and the new ones after it, or Cancel would have nothing different to
  // restore.
  r.screen.OnCustomizeButtonClick();
  EXPECT_EQ(r.menus.stack.back(), "CHARACTER_CUSTOMIZE");
  CResRef("NEWL").CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitLarge - CCreatureFileHeader::kImageOffset]);
  r.screen.m_pendingPortraitLarge = CResRef("NEWL");
  for (int i = 0; i < 7; ++i) c.m_baseStats.SetU8(CCreatureFileHeader::kColors + size_t(i), 99);
  c.SetScript(4, new CScript(CResRef("NEWAI"), false));
  r.screen.OnCancelButtonClick();
  EXPECT_STREQ(CResRef(c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge)).ToString().GetString(), "OLDL");
  EXPECT_STREQ(CResRef(c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall)).ToString().GetString(), "OLDS");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.m_baseStats.U8(CCreatureFileHeader::kColors + size_t(i)), 10 + i) << i;
  // `SetScript` takes the script level, but `m_scripts` is indexed by slot, so the level has to go
  // through `ScriptSlotOfLevel` first.
  ASSERT_NE(c.m_scripts[CGameSprite::ScriptSlotOfLevel(4)], nullptr);
  EXPECT_STREQ(c.m_scripts[CGameSprite::ScriptSlotOfLevel(4)]->m_cResRef.ToString().GetString(), "OLDAI");
  // The pending choice goes back as well; otherwise a later Done could apply the portrait that was
  // cancelled.
  EXPECT_TRUE(r.screen.m_pendingPortraitLarge == CResRef("OLDL"));

  // Done applies the pending portrait instead.
  r.screen.OnCustomizeButtonClick();
  r.screen.m_pendingPortraitLarge = CResRef("NEWL");
  r.screen.OnDoneButtonClick();
  EXPECT_STREQ(CResRef(c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge)).ToString().GetString(), "NEWL");
}

TEST(RecordScreen, TheScriptListOffersItsLabelsAndAChosenScriptCarriesOver) {
  Record r;
  SetRulesTalkTable(&r.talk.talk);
  for (const char* n : {"NONE", "ZED", "ALPHA", "PLAIN"}) RegisterResource(n, 1017, Bytes{'S', 'C', '\n'});
  // PLAIN has no row here and so has no title to sort by, which puts it after the described
  // scripts. NONE is registered too, but the list must not show it as an ordinary script.
  r.game->m_rules.Table(RuleTable::ScrpDesc).LoadText("2DA V1.0\n-1\n TITLE DESCRIPTION\nZED 1 3\nALPHA 2 3\nCUSTOM 4 4\n");
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const int32_t previous = EngineMode();
    SetEngineMode(mode);
    r.screen.OnScriptButtonClick();
    std::vector<int32_t> kinds;
    for (const auto& e : r.screen.m_scripts) kinds.push_back(e.kind);
    // In mode 2 the entry of kind 1 is absent, so every later entry moves up by one place.
    const std::vector<int32_t> labels =
        mode == 2 ? std::vector<int32_t>{0, 2, 3, 3, 3} : std::vector<int32_t>{0, 1, 2, 3, 3, 3};
    EXPECT_EQ(kinds, labels);
    // Described scripts by title, then the one without a description.
    std::string names;
    for (size_t i = labels.size() - 3; i < labels.size(); ++i) names += r.screen.m_scripts[i].name + " ";
    EXPECT_EQ(names, "ALPHA ZED PLAIN ");
    // Empty because `scriptList` is a table, which has no text form; the next line looks inside
    // it.
    EXPECT_EQ(r.Global("scriptList"), "");
    r.Lua("assert(scriptList[#scriptList - 1] == 'Zed title')");
    // Without a script the none entry is the current one.
    EXPECT_EQ(r.Global("scriptList_idx"), "1");
    r.M(0).SetScript(4, new CScript(CResRef("ZED"), false));
    r.screen.BuildScriptList();
    // `scriptList_idx` counts from 1. In mode 0 the three labels come first, then ALPHA at 4 and
    // ZED at 5; in mode 2 there is one label fewer, so ZED is at 4.
    EXPECT_EQ(r.Global("scriptList_idx"), mode == 2 ? "4" : "5");
    r.M(0).SetScript(4, new CScript(CResRef("GONE"), false));
    r.screen.BuildScriptList();
    // A script that is not in the list selects the entry right after none, in both modes.
    EXPECT_EQ(r.Global("scriptList_idx"), "2");
    r.M(0).SetScript(4, nullptr);
    // The engine mode outlives this test's objects, so the former value is put back for the tests
    // that follow.
    SetEngineMode(previous);
  }
  // The menus' positions are checked: one past the list chooses nothing.
  r.screen.OnScriptItemSelect(int32_t(r.screen.m_scripts.size()));
  EXPECT_EQ(r.screen.m_nSelectedScript, -1);
  r.screen.OnScriptItemSelect(0);
  EXPECT_EQ(r.Global("scriptDescription"), "T:CHARACTER_SCRIPT_NONE");
  r.screen.OnScriptItemSelect(int32_t(r.screen.m_scripts.size()) - 1);
  r.Lua("currentPanelID = 11");
  EXPECT_TRUE(r.screen.IsDoneButtonClickable(0));
  r.screen.OnDoneButtonClick();
  // Done on the script panel only notes the name. It stays in `m_pendingScript` through the change
  // of member and the opening of the customisation, and that panel's Done then sets it on member
  // 1.
  EXPECT_EQ(r.screen.m_pendingScript, "PLAIN");
  // Confirming the customisation later, for another member, gives it the
  // same script.
  r.screen.SetSelectedPartySlot(1);
  r.Lua("currentPanelID = 17");
  r.screen.OnCustomizeButtonClick();
  r.screen.OnDoneButtonClick();
  ASSERT_NE(r.M(1).m_scripts[CGameSprite::ScriptSlotOfLevel(4)], nullptr);
  EXPECT_STREQ(r.M(1).m_scripts[CGameSprite::ScriptSlotOfLevel(4)]->m_cResRef.ToString().GetString(), "PLAIN");
  // The talk table belongs to `r`, so the rules must let go of it before `r` is destroyed.
  SetRulesTalkTable(nullptr);
}

TEST(RecordScreen, TheVoicePreviewStepsThroughTheLettersThatNameSounds) {
  Record r;
  for (const char* n : {"VOXa", "VOXc"}) RegisterResource(n, 4, SquareToneWav(10, 20, 1000));
  r.screen.m_soundSets = {"DEFAULT", "VOX", "MUTE"};
  r.screen.OnSoundItemSelect(1);
  std::string played;
  for (int i = 0; i < 3; ++i) played += r.screen.PlayNextSound();
  // `PlayNextSound` gives back the letter it played, or 0 for none. It starts at a, passes over b,
  // which has no resource, plays c, and wraps round to a.
  EXPECT_EQ(played, "aca");
  // A set with no sound plays none; choosing the set again keeps the letter.
  r.screen.OnSoundItemSelect(2);
  EXPECT_EQ(r.screen.PlayNextSound(), 0);
  // Position 7 is past the three sets, so the selection stays on the last valid choice.
  r.screen.OnSoundItemSelect(7);
  EXPECT_EQ(r.screen.m_nSelectedSoundSet, 2);
}

TEST(RecordScreen, ExportWritesTheSanitisedNameOrAsksBeforeOverwriting) {
  TempDir dir;
  // The folder must be in the environment before `ComputeRoots` works out the paths, or the export
  // would go to the real documents folder.
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  {
    Record r;
    // The typed name is read from this Lua global. Three blanks sanitise to an empty name, which
    // Done refuses.
    r.Lua("currentPanelID = 13 characterExportCharacterEdit = '   '");
    EXPECT_FALSE(r.screen.IsDoneButtonClickable(0));
    r.Lua("characterExportCharacterEdit = ' a/b:c '");
    EXPECT_TRUE(r.screen.IsDoneButtonClickable(0));
    r.screen.m_bControllable = 1;
    r.screen.OnExportButtonClick();
    // The name is set after the panel is opened, so it is what Done reads whatever the opening
    // does to the field.
    r.Lua("characterExportCharacterEdit = ' a/b:c '");
    r.screen.OnDoneButtonClick();
    EXPECT_TRUE(fs::exists(dir.path() / "docs" / "App" / "characters" / "a_b_c.chr"));
    EXPECT_EQ(r.Global("currentPanelID"), "0");
    // The same name again (in another case) asks first.
    r.Lua("currentPanelID = 13");
    r.screen.OnExportButtonClick();
    // The list as the character files' folder gives it.
    r.screen.m_exportList = {"a_b_c"};
    r.Lua("characterExportCharacterEdit = 'A_B_C'");
    r.screen.OnDoneButtonClick();
    EXPECT_EQ(r.screen.m_nPendingQuestion, 6);
    r.Lua("assert(popups[#popups] == 0xF0039B)");
    // The first export's file is removed, so a file found afterwards can only come from the
    // confirmed overwrite. Either spelling is accepted, since the name may be written in the case
    // just typed or in that of the listed file.
    fs::remove(dir.path() / "docs" / "App" / "characters" / "a_b_c.chr");
    r.screen.OnErrorButtonClick(0);
    EXPECT_TRUE(fs::exists(dir.path() / "docs" / "App" / "characters" / "A_B_C.chr") ||
                fs::exists(dir.path() / "docs" / "App" / "characters" / "a_b_c.chr"));
  }
  // Runs after the inner block has destroyed the record, so nothing still uses the paths. Without
  // it later tests would keep pointing at the removed temporary folder.
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

// The record screen's export writes the character file in the version the
// game runs: the newer one in the expansion, the older one outside it.
TEST(RecordScreen, TheExportWritesTheVersionOfTheGameItRuns) {
  for (const bool expansion : {false, true}) {
    SCOPED_TRACE(expansion ? "expansion" : "base game");
    // The folders are worked out again for each game: one game's teardown
    // forgets them.
    TempDir dir;
    setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
    ComputeRoots("App");
    {
      Record r;
      r.game->m_bExpansion = expansion ? 1 : 0;
      r.screen.m_bControllable = 1;
      r.Lua("currentPanelID = 13");
      r.screen.OnExportButtonClick();
      r.Lua("characterExportCharacterEdit = 'hero'");
      r.screen.OnDoneButtonClick();
    }
    const Bytes bytes = ReadFile(dir.path() / "docs" / "App" / "characters" / "hero.chr").value_or(Bytes{});
    // EXPECT and not ASSERT, so that a missing file (read as empty bytes) still reaches the
    // cleanup below. The check that follows guards the eight-byte slice.
    EXPECT_GT(bytes.size(), 8u);
    if (bytes.size() > 8) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), expansion ? "CHR V2.1" : "CHR V2.0");
    }
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
  }
}

TEST(RecordScreen, APausedGameStaysPausedAndALevelUpKeepsThePause) {
  Record r;
  ManualClock clock;
  clock.now = 100000;
  SetClock(&clock);
  r.game->m_worldTimer.m_active = 1;
  CScreenWorld& world = r.services.world;
  ASSERT_FALSE(world.CheckIfPaused());
  r.screen.OnActivate();
  EXPECT_TRUE(world.CheckIfPaused());
  EXPECT_EQ(r.menus.stack, std::vector<std::string>{"CHARACTER"});
  clock.now += 5000;
  r.screen.OnDeactivate();
  EXPECT_FALSE(world.CheckIfPaused());
  // Leaving for character generation keeps the pause, and coming back does
  // not read it again: the next plain exit gives it back.
  clock.now += 5000;
  r.screen.OnActivate();
  r.screen.m_bLeavingForChargen = 1;
  clock.now += 5000;
  r.screen.OnDeactivate();
  EXPECT_TRUE(world.CheckIfPaused());
  r.screen.OnActivate();
  // The world is paused at this point because the earlier exit kept it so. Reading it again would
  // record 1, and the next plain exit would then leave the game paused for good.
  EXPECT_EQ(r.screen.m_bWorldWasPaused, 0);
  clock.now += 5000;
  r.screen.OnDeactivate();
  EXPECT_FALSE(world.CheckIfPaused());
  // A game paused before stays paused.
  world.TogglePauseGame(1, 1, 0, 0, 0);
  ASSERT_TRUE(world.CheckIfPaused());
  clock.now += 5000;
  r.screen.OnActivate();
  clock.now += 5000;
  r.screen.OnDeactivate();
  EXPECT_TRUE(world.CheckIfPaused());
  // `clock` was declared after `r` and is destroyed before it, so the global clock must stop
  // pointing at it first.
  SetClock(nullptr);
}

TEST(RecordScreen, TheKeyMapsEntriesSwitchScreensOrPickAPortrait) {
  Record r;
  CVortanEngine map, wizSpell, priestSpell;
  CScreenOptions options;
  SwitchingHost host;
  ScreenBaseLinks links = GetScreenBaseLinks();
  links.map = &map;
  links.wizSpell = &wizSpell;
  links.priestSpell = &priestSpell;
  links.options = &options;
  SetScreenBaseLinks(links);
  auto press = [&](int32_t entry, int32_t key) {
    // Each press starts from an empty table with one binding, so no other entry can answer the
    // key; entry -1 binds nothing. The active screen is set again because the previous press may
    // have switched it.
    r.game->m_keyBindings = CKeyBindingTable{};
    if (entry >= 0) r.game->m_keyBindings.keys[entry] = key;
    host.active = &r.screen;
    r.screen.GetPressedKeyBuffer()[0] = key;
    r.screen.OnKeyDown(1);
  };
  // Entries count from 0, one less than the ids in the journal's test. Entry 1 is the record's own
  // key and closes it to the world. Entry 8 opens the multiplayer screen only in a session, so
  // here the record stays.
  const std::pair<int32_t, CVortanEngine*> cases[] = {
      {1, &r.services.world}, {2, &r.services.world}, {4, &map},      {5, &wizSpell},
      {6, &priestSpell},      {7, &options},          {8, &r.screen}, {30, &r.screen}};
  for (const auto& [entry, expected] : cases) {
    press(entry, 'k');
    EXPECT_EQ(host.active, expected) << "entry " << entry;
  }
  press(-1, 27);  // Escape
  EXPECT_EQ(host.active, &r.services.world);
  // Entries 55 to 60 pick the portraits of the party's members only.
  press(56, 'p');
  EXPECT_EQ(r.screen.GetSelectedPartySlot(), 1);
  // The portrait is the entry less 55, so 59 asks for portrait 4. The party has two members, and
  // the selection stays at 1.
  press(59, 'p');
  EXPECT_EQ(r.screen.GetSelectedPartySlot(), 1);
  press(55, 'p');
  EXPECT_EQ(r.screen.GetSelectedPartySlot(), 0);
}

TEST(RecordScreen, ARefusedRestSaysWhyAndAnAllowedOneAsksFirst) {
  Record r;
  r.Lua("infos = {} function popupInfo(s) infos[#infos + 1] = s end");
  // The option lives outside the record, so it is removed again at the end of the test.
  SetOptionString("Game Options", "Over Confirm Everything", "1");
  // An area that allows no rest: the refusal's text, no question.
  uint32_t strref = 0;
  // `CanRest` writes the reason for its refusal to `strref`. The screen must show that same text,
  // so the test compares with it instead of a fixed number.
  ASSERT_FALSE(r.game->CanRest(strref, false));
  r.screen.OnRestButtonClick();
  r.Lua("assert(#infos == 1 and infos[1] == " + std::to_string(strref) + ")");
  EXPECT_EQ(r.screen.m_nPendingQuestion, 0);
  // One that does: the question first; no rests nothing.
  r.owner->area->m_areaFlags = 0x01;
  ASSERT_TRUE(r.game->CanRest(strref, false));
  r.screen.OnRestButtonClick();
  EXPECT_EQ(r.screen.m_nPendingQuestion, 1);
  r.Lua("assert(popups[#popups] == 0xF0039F)");
  r.screen.OnErrorButtonClick(1);
  EXPECT_EQ(r.screen.m_nPendingQuestion, 0);
  EXPECT_EQ(r.game->m_nLastRestRounds, 0u);
  RemoveOption("Game Options", "Over Confirm Everything");
}

TEST(RecordScreen, TheReformButtonNeedsTwoMembersAndAnOrdinaryArea) {
  Record r;
  EXPECT_TRUE(r.screen.IsReformPartyButtonClickable());
  r.game->m_nPartySize = 1;
  EXPECT_FALSE(r.screen.IsReformPartyButtonClickable());
  r.game->m_nPartySize = 2;
  // An area whose type has bit 0x01 or 0x02 set keeps the party as it is.
  r.game->m_gameAreas[0] = r.owner->area.get();
  r.game->SetVisibleAreaIndex(0);
  for (const auto& [flags, clickable] : std::vector<std::pair<uint16_t, bool>>{{0x01, false}, {0x02, false},
                                                                                {0x04, true}, {0, true}}) {
    r.owner->area->m_nAreaTypeFlags = flags;
    EXPECT_EQ(r.screen.IsReformPartyButtonClickable(), clickable) << flags;
  }
  // The area belongs to `owner`, so the game's pointer to it is taken out before either is
  // destroyed. With no area and two members again, only the modifiable flag can refuse below.
  r.game->m_gameAreas[0] = nullptr;
  r.screen.m_bMultiPlayerModifiable = 0;
  EXPECT_FALSE(r.screen.IsReformPartyButtonClickable());
}

// In a session the record screen keeps the other players in step: a
// portrait click asks for that member as its controller has it, a finished
// customisation sends the member, a client's reform asks the host (only once
// the host is known) and the host's reform tells the clients.
TEST(RecordScreen, InASessionTheRecordAsksForAndSendsItsMembersAndTheReform) {
  Record r;
  TestServices services;
  // Whole lines are compared, so "reform party" does not count the longer "reform party request".
  auto sent = [&](const std::string& line) {
    const auto& lines = services.handler.m_sent;
    return std::count(lines.begin(), lines.end(), line);
  };
  services.SetRole(2);
  services.session.m_nLocalPlayerId = 2;
  services.session.AddPlayer(2, "Cleo", false, 1);
  r.game->m_sessionSettings.SetPermission(services.session.FindPlayerSlot(2, false), 6, true, false);
  // The permission was just changed, and the flags the buttons read would otherwise still be those
  // from the constructor.
  r.screen.RefreshControlFlags();
  ASSERT_TRUE(r.screen.IsReformPartyButtonClickable());
  r.screen.OnReformPartyButtonClick();
  // The button was clickable, but no host is in the player list yet, so nothing is sent and the
  // request is not kept for later: adding the host gives exactly one after the second click.
  EXPECT_EQ(sent("reform party request"), 0);
  services.session.AddPlayer(1, "Hostia", true, 1);
  r.screen.OnReformPartyButtonClick();
  EXPECT_EQ(sent("reform party request"), 1);
  EXPECT_EQ(sent("reform party"), 0);

  r.screen.OnPortraitLClick(1);
  EXPECT_EQ(sent("character slot 1"), 1);
  r.Lua("currentPanelID = 17");
  r.screen.OnCustomizeButtonClick();
  r.screen.OnDoneButtonClick();
  EXPECT_EQ(sent("party characters slot 1"), 1);

  services.SetRole(1);
  r.screen.OnReformPartyButtonClick();
  EXPECT_EQ(sent("reform party"), 1);
  // The same button now takes the host's branch: it adds the announcement and leaves the request
  // count from the client's turn at one.
  EXPECT_EQ(sent("reform party request"), 1);
}

}  // namespace
}  // namespace vortan::testing
