// The item and inventory status triggers over creatures with slots and bags, a container, a door and a party of three, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/tables/CStoreData.h"
#include "support/CoreLuaState.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// A bag item (type 36) whose contents are a store of the same name, made
// once per name by the generator and kept in memory.
void RegisterBag(const char* name, const std::string& salesJson) {
  static std::set<std::string> made;
  // The set is static, so a name is registered once per test process and later calls return here.
  // A second call with the same name but other contents therefore changes nothing.
  if (!made.insert(name).second) return;
  RegisterGeneratedRecord(name, CItemInstance::kResourceType, "itm", R"({"type": 36})");
  RegisterGeneratedRecord(name, CStoreData::kResourceType, "sto", R"({"type": 5, "sales": )" + salesJson + "}");
}

std::unique_ptr<CItemInstance> Bag(const char* name) {
  // Both bags are registered whichever is asked for. BAGID holds two GEM with flag 1, the
  // identified copies that 0x40A9 accepts; BAGUN holds one with flag 0, which it rejects.
  RegisterBag("BAGID", R"([{"name": "GEM", "count": 2, "flags": 1}])");
  RegisterBag("BAGUN", R"([{"name": "GEM", "count": 1, "flags": 0}])");
  return std::make_unique<CItemInstance>(CResRef(name), 0, 0, 0, 0, 1);
}

// Three party members (0, 1, 2 in join order), a fourth creature outside,
// a container with arrows and a door.
struct ItemWorld {
  ItemWorld() {
    for (int i = 0; i < 4; ++i) {
      StubCreature* c = b.Creature(100 + 40 * i, 100);
      // The first value is the allegiance: 2 for the three members and 200 for the outsider.
      c->SetObjectSpec(CScriptObjectSpec(i < 3 ? 2 : 200, 0, 1, 2, 0, 1, 0, c->m_id), 0);
      c->m_bVisible = 1;
      creatures.push_back(c);
      // Both party arrays agree here, so member i has index i in each. Cases lose a member by
      // overwriting the portrait order alone.
      if (i < 3) game.m_portraitOrder[i] = game.m_characterSlots[i] = c->m_id;
    }
    game.m_nPartySize = 3;
    box = b.Container(300, 300);
    // One item that is a stack of 20, so the counting cases expect 20 and not 1. The release
    // passes ownership to the container.
    box->AddItem(TestItem("ARROW", 1, 20, 0, 0, true).release(), 0, 0x7FFF, 0);
    door = b.Place(std::make_unique<CGameDoor>(), 400, 400, 0);
  }
  CGameSprite& C(int i) { return *creatures[size_t(i)]; }
  // Whatever the slot held before is destroyed. In the cases slot 10 is the fist, 11 and 12 are
  // quivers, 15 is a quick item, 18 to 33 the backpack, 34 the magic slot, and 35 and 36 are
  // weapon slots.
  void Give(int i, int slot, std::unique_ptr<CItemInstance> item) { C(i).m_equipment[slot] = std::move(item); }
  // Destruction runs from the bottom up, so the area builder goes while the game, the host and the
  // Lua state still exist.
  ScopedCoreLuaState lua;
  TestAppHost host;
  CMerGame game;
  AreaBuilder b;
  std::vector<StubCreature*> creatures;
  CGameContainer* box = nullptr;
  CGameDoor* door = nullptr;
};

// kBox and kDoor name the container and the door; kNone names nothing.
constexpr int kBox = 10, kDoor = 11, kNone = 12;

struct Case {
  const char* what;
  uint16_t id;
  int who;
  int32_t n1;
  const char* s1;
  int32_t answer;
  std::function<void(ItemWorld&)> setUp = nullptr;
  int32_t n2 = 0;
};

// The door is the asker in every case, whatever object the trigger names.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ItemWorld w;
    if (k.setUp) k.setUp(w);
    CScriptTrigger t(k.id, k.n1);
    t.m_param2 = k.n2;
    t.m_string1 = k.s1;
    // The markers 10 to 12 lie beyond the creature indexes and are sorted out first, so C sees
    // only 0 to 3. The id 9999 belongs to no object in this world.
    t.m_object.m_Instance = k.who == kBox ? w.box->m_id : k.who == kDoor ? w.door->m_id : k.who == kNone ? 9999
                                                                                         : w.C(k.who).m_id;
    EXPECT_EQ(AskChecked(*w.door, t), k.answer);
  }
}

auto Gives(int who, int slot, const char* name) {
  // The item is made when the case runs, not here. A std::function has to be copyable, and a
  // captured unique_ptr would prevent that.
  return [=](ItemWorld& w) { w.Give(who, slot, NamedItem(name)); };
}

TEST(StatusTriggersItems, OneObjectsItems) {
  auto bagInBox = [](ItemWorld& w) { w.box->AddItem(Bag("BAGID").release(), 0, 0x7FFF, 0); };
  // Fills the slot and selects it as well, so one item can be tried as a selected weapon, quiver
  // or fist by changing only the slot.
  auto selected = [](int slot) {
    return [=](ItemWorld& w) {
      w.Give(0, slot, NamedItem("SWORD"));
      w.C(0).m_selectedWeapon = int16_t(slot);
    };
  };
  auto fullPack = [](ItemWorld& w) {
    // These sixteen slots are the whole backpack; the trigger holds only when none of them is
    // free.
    for (int s = 18; s <= 33; ++s) w.Give(0, s, NamedItem("ROCK"));
  };
  // The bag search depends on the holder: GEM is found inside a creature's bag but not inside a
  // bag lying in a container. 0x407F and 0x40C2 part over slot 36, where the first counts any
  // weapon and the second only the selected one. Slot numbers out of range, -1 and 39, answer 0.
  RunCases({
      {"held in a slot", 0x4061, 0, 0, "SWORD", 1, Gives(0, 20, "SWORD")},
      {"not held", 0x4061, 0, 0, "SWORD", 0},
      {"only inside a creature's bag", 0x4061, 0, 0, "GEM", 1, [](ItemWorld& w) { w.Give(0, 20, Bag("BAGID")); }},
      {"not inside a bag in a container", 0x4061, kBox, 0, "GEM", 0, bagInBox},
      {"a container's own item", 0x4061, kBox, 0, "ARROW", 1},
      {"a door holds nothing", 0x4061, kDoor, 0, "ARROW", 0},
      {"nothing named", 0x4061, kNone, 0, "ARROW", 0},
      {"a quick item outside the backpack", 0x407F, 0, 0, "POTION", 1, Gives(0, 15, "POTION")},
      {"a quiver outside the backpack", 0x407F, 0, 0, "ARROW", 1, Gives(0, 11, "ARROW")},
      {"the backpack does not count", 0x407F, 0, 0, "POTION", 0, Gives(0, 20, "POTION")},
      {"the magic slot counts as backpack", 0x407F, 0, 0, "WAND", 0, Gives(0, 34, "WAND")},
      {"an unselected weapon is ignored", 0x40C2, 0, 0, "SWORD", 0, Gives(0, 36, "SWORD")},
      {"the selected weapon counts", 0x40C2, 0, 0, "SWORD", 1, selected(36)},
      {"0x407F sees an unselected weapon", 0x407F, 0, 0, "SWORD", 1, Gives(0, 36, "SWORD")},
      {"a selected quiver", 0x4104, 0, 0, "SWORD", 1, selected(12)},
      {"a selected weapon slot is no quiver", 0x4104, 0, 0, "SWORD", 0, selected(35)},
      {"the fist is no quiver", 0x4104, 0, 0, "SWORD", 0, selected(10)},
      {"a saved slot outside the inventory", 0x4104, 0, 0, "SWORD", 0, [](ItemWorld& w) {
         w.C(0).m_selectedWeapon = 200;
       }},
      {"slot holds that item", 0x4103, 0, 5, "RING", 1, Gives(0, 5, "RING")},
      {"slot holds another", 0x4103, 0, 5, "AMULET", 0, Gives(0, 5, "RING")},
      {"slot 39 is outside", 0x4103, 0, 39, "RING", 0},
      {"slot holds something", 0x40B2, 0, 5, "", 1, Gives(0, 5, "RING")},
      {"slot empty", 0x40B2, 0, 6, "", 0, Gives(0, 5, "RING")},
      {"slot -1 is outside", 0x40B2, 0, -1, "", 0},
      {"a full backpack", 0x40C1, 0, 0, "", 1, fullPack},
      {"one backpack slot free", 0x40C1, 0, 0, "", 0,
       [&](ItemWorld& w) {
         // Capturing fullPack by reference works because RunCases calls this while the test body
         // is still running.
         fullPack(w);
         // The gap is in the middle of the backpack, so a check of the first or last slot alone
         // would miss it.
         w.C(0).m_equipment[25].reset();
       }},
      {"a door is never full", 0x40C1, kDoor, 0, "", 0},
      {"a container is never full", 0x40C1, kBox, 0, "", 0},
      {"a stack of 20 counts 20", 0x4077, kBox, 20, "ARROW", 1},
      {"more than 19", 0x4078, kBox, 19, "ARROW", 1},
      {"a creature's stack", 0x4079, 0, 21, "ARROW", 1,
       [](ItemWorld& w) { w.Give(0, 11, TestItem("ARROW", 1, 20, 0, 0, true)); }},
      {"a door counts nothing", 0x4077, kDoor, 0, "ARROW", 0},
      {"the container's item read by index", 0x4075, kBox, 0, "ARROW", 1},
      {"a creature is no container", 0x4075, 0, 0, "ARROW", 0, Gives(0, 11, "ARROW")},
  });
}

TEST(StatusTriggersItems, ThePartysItems) {
  // Three GEM in all: two inside member 1's bag and one loose with member 2. Without bags the
  // count is 1, with bags it is 2 + 1 = 3.
  auto bagMode = [](ItemWorld& w) {
    w.Give(1, 20, Bag("BAGID"));
    w.Give(2, 20, NamedItem("GEM"));
  };
  // A portrait entry that leads to no creature is handled in three ways. 0x4042 stops there and
  // never reaches member 2's sword, 0x40A9 skips the entry and finds it, and the counting triggers
  // give up, so that even "less than 100" fails.
  RunCases({
      {"a member holds it", 0x4042, 0, 0, "SWORD", 1, Gives(2, 20, "SWORD")},
      {"in a member's bag", 0x4042, 0, 0, "GEM", 1, [](ItemWorld& w) { w.Give(1, 20, Bag("BAGID")); }},
      {"only outside the party", 0x4042, 0, 0, "SWORD", 0, Gives(3, 20, "SWORD")},
      {"a lost member ends the search", 0x4042, 0, 0, "SWORD", 0,
       [](ItemWorld& w) {
         w.Give(2, 20, NamedItem("SWORD"));
         w.game.m_portraitOrder[1] = 9999;
       }},
      {"the first holder is unidentified", 0x40A9, 0, 0, "SWORD", 0,
       [](ItemWorld& w) {
         // The second argument is the identified flag. Member 0 comes first with an unidentified
         // sword and settles the answer, although member 1 has an identified one.
         w.Give(0, 20, TestItem("SWORD", 0));
         w.Give(1, 20, TestItem("SWORD", 1));
       }},
      {"the first holder is identified", 0x40A9, 0, 0, "SWORD", 1, Gives(1, 20, "SWORD")},
      {"an identified copy in a bag", 0x40A9, 0, 0, "GEM", 1, [](ItemWorld& w) { w.Give(1, 20, Bag("BAGID")); }},
      {"only an unidentified copy in a bag", 0x40A9, 0, 0, "GEM", 0,
       [](ItemWorld& w) { w.Give(1, 20, Bag("BAGUN")); }},
      {"a lost member is skipped", 0x40A9, 0, 0, "SWORD", 1,
       [](ItemWorld& w) {
         w.Give(2, 20, NamedItem("SWORD"));
         w.game.m_portraitOrder[1] = 9999;
       }},
      {"the party's count without bags", 0x407A, 0, 1, "GEM", 1, bagMode},
      {"bags count in mode 0x182", 0x407A, 0, 3, "GEM", 1,
       [&](ItemWorld& w) {
         bagMode(w);
         w.game.m_nInteractionMode = 0x182;
       }},
      {"and in mode 0x502", 0x407B, 0, 2, "GEM", 1,
       [&](ItemWorld& w) {
         bagMode(w);
         // In this mode the bag counts too, so 3 is greater than 2; the loose GEM alone would
         // fail.
         w.game.m_nInteractionMode = 0x502;
       }},
      {"less", 0x407C, 0, 2, "GEM", 1, bagMode},
      {"a lost member: no count", 0x407C, 0, 100, "GEM", 0, [](ItemWorld& w) { w.game.m_portraitOrder[0] = 9999; }},
  });
}

}  // namespace
}  // namespace vortan::testing
