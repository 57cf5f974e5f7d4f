// The inventory screen over a small party: item sounds, the use button, identifying, scroll writing and its delayed popup, the ground pile and its pages, the encumbrance colours and opening and leaving.
#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "creature/InventoryCursor.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceManager.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/EngineLinks.h"
#include "rules/tables/RulesFixture.h"
#include "screens/ScreenInventory.h"
#include "support/CoreLuaState.h"
#include "support/GeneratedTalk.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Keeps the interface sounds asked for.
class SoundHost : public TestAppHost {
 public:
  void PlayInterfaceSound(const char* resource) override { sounds.push_back(resource != nullptr ? resource : ""); }
  std::vector<std::string> sounds;
};

// Engine strings the tests read back by their own texts.
const std::vector<std::pair<uint32_t, std::string>> kTexts = {
    {0xF0023B, "use"},        {0xF00241, "eat"},       {0xF002CF, "open"},      {0xF00227, "read"},
    {0xF00228, "write"},      {0xF0040D, "locked"},    {0xF0040F, "trapped"},   {0xF0040E, "trap seen"},
    {0xF001BB, "paused"},     {0xF00440, "known"},     {0xF00443, "learned"},
};

std::vector<std::string> TalkEntries() {
  std::vector<std::string> entries = {"1::none"};
  for (const auto& t : kTexts) entries.push_back("1::" + t.second);
  return entries;
}

// The resources start empty and go last, after the objects that read them.
struct Resources {
  Resources() { dimmShutdownResources(); }
  ~Resources() { dimmShutdownResources(); }
};

struct Party {
  Party() {
    // Type 40 names its own drop sound and leaves the pick-up to the
    // built-in table, as type 41 does both with the "none" of a default;
    // every wizard may know nine spells of every level.
    Attach2DA("ITEMTYPE", "0", "DROPSOUND TAKESOUND SLOT", "40 OWNDROP 0 0\n41 -1 -1 0\n");
    Attach2DA("INTMOD", "9", "A B C");
    Attach2DA("itemDial", "0", "LABEL FILE", "U9TALK 4 U9DLG\n");
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0);
    for (size_t i = 0; i < kTexts.size(); ++i) engine[kTexts[i].first - CTalkTable::kFirstEngineStrref] = uint32_t(i + 1);
    talk.talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    game = std::make_unique<CMerGame>();
    owner = std::make_unique<AreaBuilder>();
    // The screens count the party through their links (the services put
    // the links back).
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game.get();
    SetScreenBaseLinks(links);
    for (int i = 0; i < 2; ++i) {
      StubCreature* c = B().Creature(100 + 40 * i, 100);
      game->m_portraitOrder[i] = game->m_characterSlots[i] = c->m_id;
      c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
      members.push_back(c);
    }
    game->m_nPartySize = 2;
  }
  ~Party() {
    screen.reset();
    for (CGameSprite* c : members)
      for (int s = 0; s < CGameSprite::kSlotCount; ++s)
        if (s != CGameSprite::kSlotFist) c->m_equipment[s].reset();
    owner.reset();
  }
  static void Item(const char* name, const std::string& json) {
    RegisterGeneratedRecord(name, CItemInstance::kResourceType, "itm", json);
  }
  static void Spell(const char* name, const std::string& json) { RegisterGeneratedRecord(name, 1006, "spl", json); }
  void Give(int member, int slot, const char* name, uint32_t flags = CItemInstance::kIdentified, uint16_t uses = 0) {
    members[size_t(member)]->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), uses, 0, 0, 0, flags);
  }
  static std::string Global(const char* name) {
    lua_State* L = LuaState();
    lua_getglobal(L, name);
    std::string out = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
  }
  static double Number(const char* name) {
    lua_State* L = LuaState();
    lua_getglobal(L, name);
    const double out = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
    lua_pop(L, 1);
    return out;
  }
  Resources resources;
  ScopedCoreLuaState lua;
  GeneratedTalk talk{TalkEntries()};
  TestServices services;
  SoundHost host;  // over the services' own host
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> owner;  // goes before the game
  AreaBuilder& B() { return *owner; }
  std::vector<StubCreature*> members;
  std::unique_ptr<CScreenInventory> screen = std::make_unique<CScreenInventory>();
};

TEST(ItemSounds, TheTypeTableNamesFirstThenTheBuiltInSounds) {
  Party p;
  struct Case {
    int type;
    const char* anim;
    bool drop;
    const char* sound;
  } const cases[] = {
      {2, "3A", true, "GAM_16B"},  {2, "2W", false, "GAM_36A"}, {2, "2a", true, "GAM_15B"}, {2, "4w", true, "GAM_36B"},
      {2, "4A", false, "GAM_17A"}, {2, "5A", true, "GAM_21B"},  {2, "", true, "GAM_21B"},
      {36, "", false, "GAM_21A"},  {1, "", true, "GAM_14B"},    {19, "", false, "GAM_41A"},
      {20, "", true, "GAM_41B"},   {34, "", true, "GAM_24B"},   {37, "", false, "GAM_25A"},
      {38, "", true, "GAM_21B"},   {40, "", true, "OWNDROP"},   {40, "", false, "GAM_21A"}, {41, "", true, "GAM_21B"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "U9S" + std::to_string(n++);
    Party::Item(name.c_str(), R"({"type": )" + std::to_string(c.type) + R"(, "anim": ")" + c.anim + R"("})");
    CItemInstance item(CResRef(name.c_str()), 0, 0, 0, 0, 1);
    p.host.sounds.clear();
    if (c.drop)
      CScreenInventory::PlayItemSound(&item, nullptr);
    else
      CScreenInventory::PlayItemSound(nullptr, &item);
    EXPECT_EQ(p.host.sounds, std::vector<std::string>{c.sound}) << name << " type " << c.type << " " << c.anim;
  }
  // The item put down speaks when both are given; none gives nothing.
  Party::Item("U9GOLD", R"({"type": 1})");
  Party::Item("U9BOOK", R"({"type": 11})");
  CItemInstance down(CResRef("U9GOLD"), 0, 0, 0, 0, 1), up(CResRef("U9BOOK"), 0, 0, 0, 0, 1);
  p.host.sounds.clear();
  CScreenInventory::PlayItemSound(&down, &up);
  CScreenInventory::PlayItemSound(nullptr, nullptr);
  EXPECT_EQ(p.host.sounds, std::vector<std::string>{"GAM_14B"});
}

TEST(InventoryUse, KindsTextsAndClicks) {
  Party p;
  Party::Item("U9POTN", R"({"type": 9, "abilities": [{"type": 3}]})");
  Party::Item("GBERRY", R"({"type": 9, "abilities": [{"type": 3}]})");
  Party::Item("U9BOOK", R"({"type": 11, "desc": 77, "abilities": [{"type": 3}]})");
  Party::Item("U9BAG", R"({"type": 36})");
  Party::Item("U9TALK", R"({"type": 9, "flags": 2048, "abilities": [{"type": 3}]})");  // the flag goes first
  Party::Item("U9RING", R"({"type": 10})");
  p.Give(0, 15, "U9POTN");   // screen slot 5
  p.Give(0, 16, "GBERRY");   // 6
  p.Give(0, 17, "U9BOOK");   // 7
  p.Give(0, 18, "U9BAG");    // 30
  p.Give(0, 19, "U9TALK");   // 31
  p.Give(0, 20, "U9RING");   // 32
  CScreenInventory& s = *p.screen;
  struct Case {
    int32_t slot;
    int32_t kind;
    const char* text;
  } const cases[] = {{5, 0, "use"}, {6, 2, "eat"}, {7, 6, "read"}, {30, 3, "open"},
                     {31, 5, ""},   {32, -1, ""},  {33, -1, ""},   {68, -1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.GetUseKind(c.slot), c.kind) << c.slot;
    if (c.kind != 5) {
      EXPECT_EQ(std::string(s.GetUseButtonText(c.slot, 0)), c.text) << c.slot;
    }
  }
  // The talking item's label is the table's strref 4: the talk table's entry 4.
  EXPECT_EQ(std::string(s.GetUseButtonText(31, 0)), "read");

  // Reading the book writes its description into the journal and shows the popup.
  const size_t entries = p.game->m_journal.Marshal().size();
  s.OnUseButtonClick(7, 0);
  EXPECT_EQ(p.game->m_journal.Marshal().size(), entries + 1);
  EXPECT_EQ(Party::Number("TEXT_popup_info"), double(0xF00463));
  // The bag opens as a store for the member.
  s.OnUseButtonClick(30, 0);
  const std::string id = std::to_string(p.members[0]->m_id);
  EXPECT_EQ(p.services.world.LastCall(), "StartStore(U9BAG, " + id + ", " + id + ", 0, 1, 0, 0)");
}

TEST(InventoryIdentify, LoreEqualToTheItemsIdentifiesItAndLessDoesNot) {
  Party p;
  Party::Item("U9LORE", R"({"type": 10, "lore": 30})");
  p.members[0]->GetLiveStats().m_nLore = 30;
  p.members[1]->GetLiveStats().m_nLore = 29;
  for (int m = 0; m < 2; ++m) {
    p.Give(m, 18, "U9LORE", 0);
    p.screen->m_nSelectedSlot = int16_t(m);
    p.screen->CheckItemIdentify(30);
    const bool identified = (p.members[size_t(m)]->m_equipment[18]->GetFlags() & CItemInstance::kIdentified) != 0;
    EXPECT_EQ(identified, m == 0) << m;
  }
}

TEST(InventoryScroll, AKnownSpellKeepsTheUseAndTellsSoOnTheSecondStep) {
  Party p;
  Party::Spell("U9SPELL", R"({"level": 1})");
  Party::Item("U9SCRL", R"({"type": 11, "abilities": [
      {"type": 3, "max_charges": 1, "effects": [{"opcode": 146, "resource": "U9SPELL"}]},
      {"type": 3, "effects": [{"opcode": 147, "resource": "U9SPELL"}]}]})");
  CGameSprite& mage = *p.members[0];
  mage.m_liveSpec.m_Class = 1;
  CCreatureFileKnownSpell known;
  CResRef("U9SPELL").CopyTo(known.m_spell);
  mage.m_knownSpellsWizard[0].push_back(known);
  p.game->m_options.m_bAllLearnSpellInfo = 1;  // the button is offered anyway
  p.Give(0, 18, "U9SCRL", CItemInstance::kIdentified, 1);
  CScreenInventory& s = *p.screen;
  ASSERT_EQ(s.GetUseKind(30), 1);
  s.OnUseButtonClick(30, 0);
  ASSERT_NE(mage.m_equipment[18], nullptr);
  EXPECT_EQ(mage.m_equipment[18]->GetUsageCount(0), 1) << "the use is given back";
  EXPECT_EQ(s.m_nLearnError, 0xF00440);
  lua_pushnil(LuaState());
  lua_setglobal(LuaState(), "TEXT_popup_info");
  s.UpdateLogic();
  EXPECT_EQ(Party::Number("TEXT_popup_info"), -1) << "not yet on the first step";
  s.UpdateLogic();
  EXPECT_EQ(Party::Number("TEXT_popup_info"), double(0xF00440));
  // Without the option a known spell offers no writing at all.
  p.game->m_options.m_bAllLearnSpellInfo = 0;
  EXPECT_EQ(s.GetUseKind(30), -1);
}

TEST(InventoryGround, PilesPagesAndRefusals) {
  Party p;
  Party::Item("U9GEM", R"({"type": 34})");
  CGameSprite& m = *p.members[0];
  p.game->m_selectionGroup.InsertInPartyOrder(m.m_id);  // piles are found only then
  CScreenInventory& s = *p.screen;
  // The pile at the member's feet is made on first asking.
  const int32_t id = s.GetGroundPile(0, 0);
  CAreaObject* object = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(id, object), CObjectRegistry::kFound);
  auto* pile = dynamic_cast<CGameContainer*>(object);
  ASSERT_NE(pile, nullptr);
  for (int i = 0; i < 16; ++i) pile->AddItem(new CItemInstance(CResRef("U9GEM"), 0, 0, 0, 0, 1), 0, 0x7FFF, 0);
  EXPECT_EQ(s.GetMaxGroundPage(), 2);
  EXPECT_NE(s.GetGroundItem(15), nullptr);
  EXPECT_EQ(s.GetGroundItem(16), nullptr);
  struct Step {
    int32_t step;
    int32_t page;
  } const steps[] = {{1, 1}, {1, 2}, {1, 2}, {-1, 1}, {-3, 1}, {-1, 0}, {-1, 0}};
  for (const Step& st : steps) {
    s.OnGroundPage(st.step);
    EXPECT_EQ(s.GetCurrentGroundPage(), st.page) << st.step;
  }
  // A locked pile is refused with its message, once per visit.
  struct Refusal {
    bool locked;
    uint16_t trapped, detected;
    const char* text;
  } const refusals[] = {{true, 0, 0, "locked"}, {false, 1, 0, "trapped"}, {false, 1, 1, "trap seen"}};
  for (const Refusal& r : refusals) {
    pile->SetFlags(r.locked ? CGameContainer::kFlagLocked : 0);
    pile->SetTrapped(r.trapped);
    pile->SetTrapDetected(r.detected);
    s.ClearSelection();
    EXPECT_EQ(s.GetGroundPile(0, 0), -1) << r.text;
    EXPECT_EQ(Party::Global("TEXT_inventoryError"), r.text);
    EXPECT_EQ(s.GetGroundItem(0), nullptr);
    EXPECT_EQ(s.GetMaxGroundPage(), 0);
  }
  // A dead member has no pile unless the caller allows it.
  pile->SetFlags(0);
  pile->SetTrapped(0);
  s.ClearSelection();
  m.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 0);
  EXPECT_EQ(s.GetGroundPile(0, 0), -1);
  EXPECT_EQ(s.GetGroundPile(0, 1), pile->m_id);
  p.game->m_selectionGroup.RemoveAll();
}

TEST(InventoryScreen, OpeningPausesTheWorldAndLeavingResumesIt) {
  Party p;
  CScreenInventory& s = *p.screen;
  ASSERT_FALSE(p.services.world.CheckIfPaused());
  s.OnActivate();
  EXPECT_TRUE(p.services.world.CheckIfPaused());
  EXPECT_EQ(Party::Global("TEXT_inventoryError"), "paused");
  s.OnDeactivate();
  EXPECT_FALSE(p.services.world.CheckIfPaused());
  // Already paused: it stays paused after the visit.
  p.services.world.TogglePauseGame(1, 1, 0, 0, 0);
  s.OnActivate();
  s.OnDeactivate();
  EXPECT_TRUE(p.services.world.CheckIfPaused());
  p.services.world.TogglePauseGame(1, 1, 0, 0, 0);
}

TEST(InventoryScreen, KeyBindingsPickPortraitsByTheirCtrlFlag) {
  Party p;
  CScreenInventory& s = *p.screen;
  // Binding 57 (portrait 1) on F15 with Ctrl, binding 56 (portrait 0) on F15 alone.
  p.game->m_keyBindings.keys[56] = SDLK_F15;
  p.game->m_keyBindings.second[56] = 1;
  p.game->m_keyBindings.keys[55] = SDLK_F15;
  auto press = [&](int32_t key, bool ctrl) {
    s.SetCtrlKeyState(ctrl);
    s.GetPressedKeyBuffer()[0] = key;
    s.OnKeyDown(1);
  };
  press(SDLK_F15, true);
  EXPECT_EQ(s.m_nSelectedSlot, 1);
  EXPECT_EQ(Party::Number("id"), double(p.members[1]->m_id));
  press(SDLK_F15, false);
  EXPECT_EQ(s.m_nSelectedSlot, 0);
  // A portrait nobody fills changes nothing.
  p.game->m_keyBindings.keys[60] = SDLK_F14;  // binding 61: portrait 5
  press(SDLK_F14, false);
  EXPECT_EQ(s.m_nSelectedSlot, 0);
  s.SetCtrlKeyState(false);
}

TEST(InventoryScreen, TheScreenHoldsTheCursorItemWhileItLives) {
  Party p;
  p.screen.reset();
  {
    CScreenInventory screen;
    EXPECT_EQ(&InventoryCursor(), &screen);
    screen.SetCursorItem(std::make_unique<CItemInstance>(CResRef("U9GEM"), 0, 0, 0, 0, 1));
    EXPECT_EQ(screen.m_pHeldItem, InventoryCursor().GetCursorItem());
  }
  EXPECT_EQ(InventoryCursor().GetCursorItem(), nullptr);
}

}  // namespace
}  // namespace vortan::testing
