// The creature's side of the party roster: sound channels by party slot, the leaver's drop into a ground pile, hit-point text, visibility and the game object's installation.
#include <gtest/gtest.h>

#include "area/GameContainer.h"
#include "creature/SpritePartyHooks.h"
#include "creature/StateFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Runs the party hooks on creatures standing in a test area, then reads the outcome back from
// their sounds, equipment slots, header and the area's object lists. PartyHooksWorld registers
// four items that differ in flags or type, Hold puts one into a slot, and OnlyPile looks for the
// container a drop leaves behind. Tests go either through the hooks member or through the free
// DropInventory, which takes two restrictions. The hooks returned by CreaturePartyHooks depend on
// the world's lifetime, so they change when it is built and revert when it is destroyed.
struct PartyHooksWorld : StateWorld {
  PartyHooksWorld() {
    AttachBytes("C7GEM", 1005, GenerateRecord("weapon", R"({"flags": 4})"));      // droppable
    AttachBytes("C7CURSE", 1005, GenerateRecord("weapon", R"({"flags": 0})"));    // not droppable
    AttachBytes("C7FIST", 1005, GenerateRecord("weapon", R"({"flags": 4, "type": 28})"));
    AttachBytes("C7GEM1", 1005, GenerateRecord("weapon", R"({"flags": 5})"));     // droppable, flag 0x1
  }
  // Replaces whatever the slot held. The instance flags belong to this one copy, apart from the
  // flags in the item's file, so two copies of C7GEM can differ in whether they drop.
  static void Hold(CGameSprite& c, int slot, const char* item, uint32_t instanceFlags = 0) {
    c.m_equipment[slot].reset(new CItemInstance(CResRef(item), 1, 0, 0, 0, instanceFlags));
  }
  // The area's one container (placed or still waiting to be placed).
  CGameContainer* OnlyPile() {
    CGameContainer* found = nullptr;
    int n = 0;
    // Both lists of each layer are searched, since a new pile may not have been placed yet. Other
    // objects, the dropping creature among them, fail the cast and are passed over.
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&b.area->m_layers[k], &b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;)
          if (auto* pile = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(p)))) found = pile, ++n;
    // Several piles give null just as none does, so a drop split over two containers fails the
    // caller's check too.
    return n == 1 ? found : nullptr;
  }
  CGameSpritePartyHooks hooks;
};

TEST(SpritePartyHooks, TheGameObjectInstallsTheCreaturesHooksWhileItLives) {
  // Taken before the world exists, so it can be compared with the address found after the world is
  // gone.
  const ICreaturePartyHooks* before = &CreaturePartyHooks();
  {
    PartyHooksWorld w;
    EXPECT_NE(dynamic_cast<CGameSpritePartyHooks*>(&CreaturePartyHooks()), nullptr);
  }
  EXPECT_EQ(&CreaturePartyHooks(), before) << "the stand-in is back once the game object goes";
}

TEST(SpritePartyHooks, SoundsMoveToThePartysChannelsByPortraitSlotAndBack) {
  PartyHooksWorld w;
  StateCreature* a = w.MakeState();
  StateCreature* b = w.MakeState(200, 100);
  w.game.m_portraitOrder[0] = a->m_id;
  w.game.m_portraitOrder[1] = b->m_id;
  w.game.m_characterSlots[0] = a->m_id;
  w.game.m_characterSlots[1] = b->m_id;
  w.game.m_nPartySize = 2;
  struct Case {
    CGameSprite* c;
    bool party;
    int32_t voice, loop;
  };
  // In the party the voice channel is 7 plus the portrait position, so b at position 1 gets 8,
  // while loops share 18. The third case moves b back out: it is still in the portrait order, so
  // the argument alone selects 13 and 19.
  for (const Case& k : {Case{a, true, 7, 18}, Case{b, true, 8, 18}, Case{b, false, 13, 19}}) {
    w.hooks.SetPartySoundChannels(*k.c, k.party);
    EXPECT_EQ(k.c->m_voiceSound.GetChannel(), k.voice);
    EXPECT_EQ(k.c->m_loopSound.GetChannel(), k.loop);
    EXPECT_EQ(k.c->m_footstepSounds[1].GetChannel(), k.loop);
    EXPECT_EQ(k.c->m_deathSound.GetChannel(), CGameSprite::kChannelDeath);
  }
  // The roster holds ids of creatures this world owns, so it is emptied while they still exist.
  w.game.m_nPartySize = 0;
  w.game.m_portraitOrder[0] = w.game.m_portraitOrder[1] = -1;
  w.game.m_characterSlots[0] = w.game.m_characterSlots[1] = -1;
}

TEST(SpritePartyHooks, ALeaverDropsItsDroppableItemsAndGoldIntoOnePile) {
  PartyHooksWorld w;
  StateCreature* c = w.MakeState(100, 100);
  PartyHooksWorld::Hold(*c, 3, "C7GEM");
  PartyHooksWorld::Hold(*c, 4, "C7CURSE");
  PartyHooksWorld::Hold(*c, 5, "C7GEM", 0x8);  // never dropped, whatever the item says
  // This item has the droppable flag 4 and still stays, so the flag alone does not decide.
  PartyHooksWorld::Hold(*c, CGameSprite::kSlotFist, "C7FIST");
  PartyHooksWorld::Hold(*c, 38, "C7GEM");
  // More than one 16-bit count can hold: the first stack takes 65535 and the second 120000 - 65535
  // = 54465.
  c->m_baseStats.SetU32(F::kGold, 120000);
  // The quick slot names an item that is about to leave, so the drop has to clear it as well.
  c->m_quickItems[0].m_resource = CResRef("C7GEM");
  w.hooks.DropInventory(*c, 0);
  EXPECT_FALSE(c->m_equipment[3]);
  EXPECT_FALSE(c->m_equipment[38]);
  EXPECT_TRUE(c->m_equipment[4]);
  EXPECT_TRUE(c->m_equipment[5]);
  EXPECT_TRUE(c->m_equipment[CGameSprite::kSlotFist]);
  EXPECT_EQ(c->m_baseStats.U32(F::kGold), 0u);
  EXPECT_EQ(c->m_quickItems[0].m_resource, CResRef());
  CGameContainer* pile = w.OnlyPile();
  ASSERT_NE(pile, nullptr);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& item : pile->m_items) {
    // Empty entries are skipped, so the comparison fixes the order, gems before gold, but not the
    // exact positions.
    if (!item) continue;
    ItemFileRecord rec;
    item->GetFileRecord(rec);
    got.emplace_back(item->GetItemName().ToString().GetString(), int(rec.usage[0]));
  }
  // Gold comes as stacks of at most 65535.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"C7GEM", 1}, {"C7GEM", 1}, {"MISC07", 65535}, {"MISC07", 54465}}));

  // A creature in no area keeps everything (and has nothing to do).
  StateCreature* away = w.MakeState(300, 100);
  PartyHooksWorld::Hold(*away, 3, "C7GEM");
  away->RemoveFromArea();
  // The result is true although nothing left the slot, so it cannot be read as proof of a drop.
  EXPECT_TRUE(DropInventory(*away, false, false));
  EXPECT_TRUE(away->m_equipment[3]);
}

TEST(SpritePartyHooks, TheRestrictedDropsTakeFlaggedItemsOrTheMiddleSlots) {
  struct Case {
    bool flag1, middle;
    std::vector<int> dropped;
  };
  // The restrictions combine as an "and". The first keeps slots 16 and 36, whose item has flags 5
  // = 4 + 1; the second keeps 16 and 20; together they leave 16.
  for (const Case& k : {Case{false, false, {3, 16, 20, 36}}, Case{true, false, {16, 36}}, Case{false, true, {16, 20}},
                        Case{true, true, {16}}}) {
    // A drop empties slots, so each case starts from a new world.
    PartyHooksWorld w;
    StateCreature* c = w.MakeState(100, 100);
    PartyHooksWorld::Hold(*c, 3, "C7GEM");
    PartyHooksWorld::Hold(*c, 16, "C7GEM1");
    PartyHooksWorld::Hold(*c, 20, "C7GEM");
    PartyHooksWorld::Hold(*c, 36, "C7GEM1");
    EXPECT_TRUE(DropInventory(*c, k.flag1, k.middle));
    std::vector<int> gone;
    for (int slot : {3, 16, 20, 36})
      if (!c->m_equipment[slot]) gone.push_back(slot);
    EXPECT_EQ(gone, k.dropped) << k.flag1 << k.middle;
  }
}

TEST(SpritePartyHooks, HitPointTextVisibilityAndDialogs) {
  PartyHooksWorld w;
  StateCreature* c = w.MakeState();
  c->m_baseStats.SetU16(F::kHitPoints, 7);
  c->GetLiveStats().m_nMaxHitPoints = 20;
  EXPECT_EQ(std::string(w.hooks.GetHitPointText(*c).GetString()), "7/20");
  // The bit is added with an "or" so that the creature's other flags stay as they were.
  c->m_baseStats.SetU32(F::kFlags, c->m_baseStats.U32(F::kFlags) | 0x1000);
  EXPECT_TRUE(w.hooks.GetHitPointText(*c).IsEmpty()) << "hidden hit points show nothing";

  EXPECT_EQ(w.hooks.GetVisibilityLevel(*c), 1);
  c->GetLiveStats().m_nState |= 0x10;
  EXPECT_EQ(w.hooks.GetVisibilityLevel(*c), 0) << "an invisible creature is not picked";

  // Two different names show that the setters write separate fields and neither overwrites the
  // other.
  w.hooks.SetInteractionDialog(*c, CString("C7TALK"));
  w.hooks.SetDialog(*c, CString("C7JOIN"));
  EXPECT_EQ(std::string(c->m_interactionDialogResRef.GetString()), "C7TALK");
  EXPECT_EQ(std::string(c->m_dialogResRef.GetString()), "C7JOIN");
}

}  // namespace
}  // namespace vortan::testing
