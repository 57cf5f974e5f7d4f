// The paper doll's layers from the shown creature's animation, the layer stamps, and the debug keys' animation list and armour level.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureOrders.h"
#include "creature/PartyMemberHooks.h"
#include "framework/app/Kestra.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

namespace vortan::testing {
namespace {

class QuietKestra : public CKestra {
 public:
  QuietKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
};

// A screen whose selected party slot the test sets.
class SlotScreen : public CVortanEngine {
 public:
  // The selected slot stays 0 unless a test changes it, so the first party member is the one
  // shown.
  int16_t GetSelectedPartySlot() override { return slot; }
  int16_t slot = 0;
};

// An animation with a body layer only, the body with a palette.
class BodyOnlyHooks : public CNullCreaturePartyHooks {
 public:
  // Any layer other than 0x00 gets an empty name. The paper doll test depends on this when it asks
  // for layers 0x10 and 0x30 and expects no cell.
  CString GetAnimationLayerName(const CGameSprite&, uint8_t layer) override {
    return layer == 0x00 ? CString("CHMB1") : CString();
  }
  bool GetAnimationLayerPalette(const CGameSprite&, uint8_t layer, CVidPalette& out) override {
    if (layer != 0x00) return false;
    // 77 is a marker: the test finds it again in the cell's palette, which shows that the colours
    // written here reach the caller's cell.
    out.m_rangeColors[0] = 77;
    return true;
  }
  void SetArmorLevel(CGameSprite&, uint16_t level) override { levels.push_back(level); }
  std::vector<uint16_t> levels;
};

// The destructor undoes what the constructor installs, because the hooks pointer and the recorded
// creature orders outlive the fixture and would carry over into the next test.
struct Doll {
  Doll() {
    kestra.m_pActiveEngine = &screen;
    SetCreaturePartyHooks(&hooks);
    RecordingCreatureOrders().Reset();
  }
  ~Doll() {
    // This must happen in the destructor's body: hooks and screen are the last members declared,
    // so they are destroyed first, and both pointers would otherwise dangle while the game is torn
    // down.
    SetCreaturePartyHooks(nullptr);
    kestra.m_pActiveEngine = nullptr;
    game.UnselectAll();
    RecordingCreatureOrders().Reset();
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b;
  QuietKestra kestra;
  SlotScreen screen;
  BodyOnlyHooks hooks;
};

TEST(PaperDoll, TheShownMembersLayersComeFromItsAnimation) {
  Doll d;
  CVidCell cell;
  CString name;
  EXPECT_EQ(d.game.SetUpPaperDollCell(cell, name, 0x00), 0);  // nobody in the party
  ASSERT_TRUE(d.game.AddCharacterToParty(d.b.Creature(100, 100)->m_id, -1));
  ASSERT_EQ(d.game.SetUpPaperDollCell(cell, name, 0x00), 1);
  // The resource name is the animation's layer name with INV appended, so "CHMB1" becomes
  // "CHMB1INV".
  EXPECT_EQ(std::string(name), "CHMB1INV");
  EXPECT_EQ(cell.m_palette.m_rangeColors[0], 77);
  // No weapon layer: nothing set, and the weapon's cache stays as it was.
  d.game.m_paperDollCache[1].name = "OLDWINV";
  // A sentinel value: a layer without a name has to return 0 and leave the caller's string alone,
  // not clear it.
  CString weapon("unchanged");
  EXPECT_EQ(d.game.SetUpPaperDollCell(cell, weapon, 0x10), 0);
  EXPECT_EQ(std::string(weapon), "unchanged");
  EXPECT_EQ(d.game.m_paperDollCache[1].name, "OLDWINV");
  // The menus' source answers through it.
  std::string menuName;
  // The source is not handed the game or the slot, yet it must reach the same member and give the
  // same name as the direct call above.
  EXPECT_TRUE(PaperDollSource().GetPaperDollLayer(cell, menuName, 0x00));
  EXPECT_EQ(menuName, "CHMB1INV");
  EXPECT_FALSE(PaperDollSource().GetPaperDollLayer(cell, menuName, 0x30));
}

TEST(PaperDoll, StampsFillTheLayersSevenBytesInFieldOrder) {
  Doll d;
  // The multi-byte fields are stored low byte first: 0x04030201 gives 1, 2, 3, 4, then 0x0605
  // gives 5, 6, and the last field gives 7. The expected array would differ if the byte order or
  // the field order changed.
  d.game.SetPaperDollShieldStamp({0x04030201u, 0x0605, 0x07});
  const uint8_t expect[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(std::vector<uint8_t>(d.game.m_paperDollCache[3].colors, d.game.m_paperDollCache[3].colors + 7),
            std::vector<uint8_t>(expect, expect + 7));
  // The helmet uses cache entry 2 and the shield entry 3. Checking byte 6 of both shows that the
  // second stamp did not overwrite the first.
  d.game.SetPaperDollHelmetStamp({0, 0, 9});
  EXPECT_EQ(d.game.m_paperDollCache[2].colors[6], 9);
  EXPECT_EQ(d.game.m_paperDollCache[3].colors[6], 7);
}

TEST(DebugAnimation, TheListHoldsEveryRowOnceWithAnIdTheFactoryTakes) {
  const auto& list = CMerGame::DebugAnimationList();
  ASSERT_EQ(static_cast<int32_t>(list.size()), CMerGame::kDebugAnimations);
  // Sets drop duplicates, so a set as large as the list proves that no id or name occurs twice.
  std::set<uint16_t> ids;
  std::set<std::string> names;
  for (const auto& e : list) {
    // An id whose top four bits are all set, 0xF000 to 0xFFFF, is not allowed in the list.
    EXPECT_NE(e.id & 0xF000, 0xF000) << e.name;
    ids.insert(e.id);
    names.insert(e.name);
  }
  EXPECT_EQ(ids.size(), list.size());
  EXPECT_EQ(names.size(), list.size());
  EXPECT_EQ(list[0].name, "CLERIC MALE HUMAN");
}

TEST(DebugAnimation, KeysStepTheAnimationBothWaysAndTheArmourLevelRoundTheFour) {
  Doll d;
  int32_t id = d.b.Creature(100, 100)->m_id;
  d.game.DebugCycleAnimation('7');  // nobody selected: nothing
  EXPECT_EQ(d.game.m_nDebugAnimationIndex, -1);
  ASSERT_TRUE(d.game.AddCharacterToParty(id, -1));
  ASSERT_TRUE(d.game.SelectCharacter(id, false));
  const auto& list = CMerGame::DebugAnimationList();
  // Looks the creature up again on each call and reads its base stats, so every check sees the id
  // left by the latest key press.
  auto animation = [&] { return ResolveCreature(id)->m_baseStats.U16(CCreatureFileHeader::kAnimationID); };
  d.game.DebugCycleAnimation('7');
  EXPECT_EQ(d.game.m_nDebugAnimationIndex, 0);
  EXPECT_EQ(animation(), list[0].id);
  EXPECT_EQ(d.services.world.m_messages.back(), "CLERIC MALE HUMAN");
  d.game.DebugCycleAnimation('6');  // below the first: the last
  // With the index at 0, one step back wraps to 263, the last of the list's rows. A change in the
  // length of the list has to be carried over to this number.
  EXPECT_EQ(d.game.m_nDebugAnimationIndex, 263);
  EXPECT_EQ(animation(), list[263].id);
  d.game.DebugCycleAnimation('7');  // past the last: the first
  EXPECT_EQ(d.game.m_nDebugAnimationIndex, 0);
  EXPECT_EQ(RecordingCreatureOrders().OfId(id).footprintsOff, 0);  // lifted and put back each time
  // A character that is not one of the debug keys must leave the index where it was.
  d.game.DebugCycleAnimation('x');
  EXPECT_EQ(d.game.m_nDebugAnimationIndex, 0);

  for (int i = 0; i < 4; ++i) d.game.DebugCycleAnimation('1');
  // The hooks receive character codes, not small numbers: '2' is 50. The first press already gives
  // '2', and the fourth wraps from '4' back to '1', which the message then prints as a digit.
  EXPECT_EQ(d.hooks.levels, (std::vector<uint16_t>{'2', '3', '4', '1'}));
  EXPECT_EQ(d.services.world.m_messages.back(), "Armor Level 1");
}

}  // namespace
}  // namespace vortan::testing
