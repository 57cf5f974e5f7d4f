// Containers: record round trips and the marshalled form from generator-made records, item access, gold, icons, effects, upkeep, clicks and drawing.
#include "game/ButtonArray.h"
#include "area/Containers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "area/AreaTestSupport.h"
#include "area/GameArea.h"
#include "area/objects/ObjectServices.h"
#include "effects/CActiveEffect.h"
#include "screens/EngineLinks.h"
#include "game/MerGame.h"
#include "framework/resources/CResource.h"
#include "rules/tables/CStoreData.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The generator runs once, when the first test calls Get, and the directory stays with the static
// object, so later tests read the same files. Read turns a missing file into empty bytes, so the
// failure shows up as a size or content mismatch in the test that wanted it.
struct ContainerFiles {
  ContainerFiles() { EXPECT_EQ(RunFixtureGen({"containers", dir.str()}), 0); }
  static const ContainerFiles& Get() {
    static const ContainerFiles files;
    return files;
  }
  Bytes Read(const std::string& name) const { return ReadFile(dir.path() / name).value_or(Bytes{}); }
  TempDir dir;
};

// Services that record every call, with a switchable group leader and
// highlight key.
struct Services : IAreaObjectServices {
  // Installs itself as the services that area objects call, and the destructor takes them away
  // again. Tests that also build an area declare this first, so that destruction in reverse order
  // lets the area and its containers go while the services are still installed.
  Services() {
    m_bRecord = true;
    SetAreaObjectServices(this);
  }
  ~Services() override { SetAreaObjectServices(nullptr); }
  bool GroupHasControllableLeader() override { return leader; }
  bool HighlightRequested() override { return highlight; }
  // The base call comes first so that the load is recorded for every name, even one that yields
  // null. For SELF it returns a new effect which names SELF again, so applying it asks for another
  // load each time, and only a depth limit in the caller can end the chain.
  CActiveEffect* LoadEffectResource(const CResRef& name) override {
    IAreaObjectServices::LoadEffectResource(name);
    if (!(name == "SELF")) return nullptr;
    auto* e = new CActiveEffect;
    e->m_opcode = 177;
    e->m_resource = "SELF";
    return e;
  }
  // Swapping empties the log, so a call returns only what was recorded since the previous one.
  // Tests also call it and drop the result to get rid of set-up events.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(m_events);
    return out;
  }
  bool leader = true;
  bool highlight = false;
};

using Lines = std::vector<std::string>;

// Builds container k from the generated record. The item names are registered first because an
// item whose name has no file loses its name, and the comparison of written items relies on names.
// The whole vertex and item tables are passed for every k, with their counts taken from the file
// sizes: 4 bytes a vertex and 20 an item, so 60 bytes of items would be 3.
CGameContainer* Make(AreaBuilder& b, int k) {
  for (const char* item : {"DAGG01", "POTN01", "MISC07"}) RegisterTestItem(item);
  const ContainerFiles& f = ContainerFiles::Get();
  const Bytes rec = f.Read("container_" + std::to_string(k) + ".are.bin");
  const Bytes vertices = f.Read("vertices.bin"), items = f.Read("items.bin");
  return CreateContainer(b.area.get(), rec.data(), vertices.data(), uint16_t(vertices.size() / 4), items.data(),
                         uint32_t(items.size() / 20));
}

// The target point is fixed at (70, 80), which is where the "70 80" in the expected event lines
// comes from. Callers release the pointer into AddEffect.
std::unique_ptr<CActiveEffect> Effect(uint32_t opcode, uint32_t p1 = 0, uint32_t p2 = 0, const char* res = "") {
  auto e = std::make_unique<CActiveEffect>();
  e->m_opcode = opcode;
  e->m_param1 = p1;
  e->m_param2 = p2;
  e->m_resource = res;
  e->m_targetPoint = CPoint(70, 80);
  return e;
}

TEST(Containers, RecordsRoundTripByteExactAndMarshalAsTheGeneratorDoes) {
  Services s;
  const ContainerFiles& f = ContainerFiles::Get();
  AreaBuilder b(640, 480, "AR0100");
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    CGameContainer* c = Make(b, k);
    ASSERT_NE(c, nullptr);
    CAreaRecordBlocks out;
    ASSERT_TRUE(c->WriteAreaRecord(out));
    const std::string stem = "container_" + std::to_string(k);
    // Compared with the generator's .out file and not with the .are input, because loading
    // normalises parts of the record. A result of -1 means that no byte differs.
    EXPECT_EQ(FirstDifference(out.record, f.Read(stem + ".out.bin")), -1) << Hex(out.record, 192);
    EXPECT_EQ(out.blocks[0], f.Read(stem + ".items.bin"));
    EXPECT_EQ(out.blocks[1], f.Read(stem + ".outline.bin"));
    std::vector<uint8_t> marshalled;
    ASSERT_TRUE(c->Marshal(marshalled));
    EXPECT_EQ(FirstDifference(marshalled, f.Read(stem + ".marshal.bin")), -1);
  }
  // The normalisations: the chest's box held exclusive and its outline
  // compacted; the pile's zero box is the cell around (35, 30).
  CGameContainer* chest = Make(b, 0);
  // Right and bottom are exclusive: the last pixel inside the box is (30, 40).
  EXPECT_EQ(chest->m_bounds, CRect(10, 20, 31, 41));
  EXPECT_EQ(chest->m_outline, (std::vector<CPoint>{{0, 0}, {20, 0}, {20, 10}, {5, 30}}));
  EXPECT_EQ(chest->GetPosition(), CPoint(100, 120));
  EXPECT_EQ(chest->GetItemCount(), 2);
  int32_t box[4];
  chest->GetBox(box);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{10, 20, 31, 41}));
  EXPECT_EQ(chest->GetOutlineCount(), 4);
  // Creation enters the script name, here 32 characters long, in the area's name table with the
  // object's ID. The loop above already made a container from this record, so the check also shows
  // that the latest one takes over the name.
  EXPECT_EQ(b.area->m_scriptNames.FindVariable("ChestWithAVeryLongScriptName_32b")->m_intValue, chest->m_id);
  CGameContainer* pile = Make(b, 1);
  // Cells are 16 by 12 pixels: 35 / 16 and 30 / 12 both give 2, so the cell starts at (32, 24) and
  // ends before (48, 36).
  EXPECT_EQ(pile->m_bounds, CRect(32, 24, 48, 36));
  EXPECT_EQ(pile->GetPosition(), CPoint(39, 29));
}

TEST(Containers, TheRecordReaderRefusesEveryShortLength) {
  const Bytes rec = ContainerFiles::Get().Read("container_0.are.bin");
  ASSERT_EQ(rec.size(), ContainerRecord::kSize);
  for (size_t n = 0; n < rec.size(); ++n) {
    ContainerRecord r;
    // A marker value: a refused read must leave the record as it was, not half filled.
    r.flags = 77;
    EXPECT_FALSE(r.Read(std::span<const uint8_t>(rec.data(), n))) << n;
    EXPECT_EQ(r.flags, 77u);
  }
}

TEST(Containers, MarshalRefusesCountsPastSixteenBits) {
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  // 65535 is the largest count that fits in sixteen bits; the one point added below makes 65536,
  // which must be refused and not wrap to 0.
  c->m_outline.assign(65535, CPoint(1, 1));
  std::vector<uint8_t> out;
  EXPECT_TRUE(c->Marshal(out));
  c->m_outline.push_back(CPoint(2, 2));
  EXPECT_FALSE(c->Marshal(out));
  // The buffer still held the previous successful result, so refusal has to clear it; otherwise a
  // caller could send stale bytes.
  EXPECT_TRUE(out.empty());
  // Starts at 7 to show that a failed build sets the size to 0 and does not merely leave it alone.
  uint32_t size = 7;
  EXPECT_EQ(c->BuildAnnouncement(size), nullptr);
  EXPECT_EQ(size, 0u);
  // With the outline empty again, only the item count is under test. The list then has 65537
  // entries but just one real item, so it still fits.
  c->m_outline.clear();
  for (int i = 0; i < 65536; ++i) c->m_items.push_back(nullptr);  // empty entries do not count
  c->m_items.push_back(NamedItem("DAGG01"));
  EXPECT_TRUE(c->Marshal(out));
}

TEST(Containers, ItemAccessGoldAndGroundIcons) {
  Services s;
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  c->m_items.push_back(NamedItem("DAGG01"));
  c->m_items.push_back(NamedItem("MISC07", 30));
  c->m_items.push_back(nullptr);
  c->m_items.push_back(NamedItem("MISC07", 70));
  c->m_items.push_back(NamedItem("DAGG01"));
  EXPECT_EQ(c->GetItemCount(), 4);
  // The result is the index of the first match; a second MISC07 stack sits at index 3.
  EXPECT_EQ(c->FindItemByResRef("MISC07"), 1);
  EXPECT_EQ(c->FindItemByResRef("NONE"), -1);
  EXPECT_EQ(c->CountItemsByResRef("DAGG01"), 2);  // not stackable: one each
  c->m_items.push_back(TestItem("ARROW01", 1, 20, 0, 0, true));
  EXPECT_EQ(c->CountItemsByResRef("ARROW01"), 20);  // a stack counts its quantity
  c->m_items.pop_back();
  // An empty entry and an index past the end both give null, so null alone does not tell a caller
  // that the list has ended.
  EXPECT_EQ(c->GetItem(2), nullptr);
  EXPECT_EQ(c->GetItem(99), nullptr);
  // Both gold stacks are summed, 30 + 70, and their entries are erased rather than left null,
  // which moves the later dagger down to index 2.
  EXPECT_EQ(c->TakeGold(), 100);
  ASSERT_EQ(c->m_items.size(), 3u);  // the two daggers and the empty entry
  EXPECT_EQ(c->FindItemByResRef("MISC07"), -1);

  // SpawnGoldItem sends stacks of at most 50000; they run here and append.
  s.Take();
  // 120000 is split into 50000, 50000 and 20000. Slot 32767, or 0x7FFF, is the value that asks for
  // an append instead of a particular slot.
  c->SpawnGoldItem(120000);
  Lines sent;
  for (const std::string& l : s.Take())
    if (l.rfind("container-set-item", 0) == 0) sent.push_back(l);
  EXPECT_EQ(sent, (Lines{"container-set-item MISC07 50000 slot 32767 flag 1",
                         "container-set-item MISC07 50000 slot 32767 flag 1",
                         "container-set-item MISC07 20000 slot 32767 flag 1"}));
  // Two daggers and three gold stacks; the null entry is still in the list but is not counted.
  EXPECT_EQ(c->GetItemCount(), 5);

  // A pile of four items shows three icons: the sack for items without one.
  c->m_containerType = CGameContainer::kGroundPile;
  // Drops that null entry, taking the list from six entries to five.
  c->CompactItems();
  EXPECT_EQ(c->m_items.size(), 5u);
  EXPECT_EQ(c->m_nGroundIcons, 3);
  EXPECT_EQ(s.Take(), (Lines{"container-changed -1 notice"}));
  // AddItem without sending appends and marks the change; the update clears it.
  EXPECT_TRUE(c->AddItem(NamedItem("POTN01").release(), 0, 0x7FFF, 0));
  EXPECT_EQ(c->m_bItemsChanged, 1u);
  c->Update();
  EXPECT_EQ(c->m_bItemsChanged, 0u);
}

// The set-item message runs here as well: an item arrives with its wear; an
// empty item empties its slot, and appends nothing.
TEST(Containers, SetItemKeepsTheWearAndAnEmptyItemEmptiesTheSlot) {
  Services s;
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  RegisterTestItem("DAGG01");
  auto dagger = NamedItem("DAGG01");
  dagger->SetExpiry(900);  // an hour mark, kept as it is
  ASSERT_TRUE(c->AddItem(dagger.release(), 1, 0x7FFF, 1));
  ASSERT_EQ(c->m_items.size(), 1u);
  ASSERT_NE(c->m_items[0], nullptr);
  EXPECT_EQ(c->m_items[0]->GetWear(), 900);

  const uint16_t none[3] = {0, 0, 0};
  s.SendContainerSetItem(c->m_id, CResRef(), none, 0, 0, 0, 0);
  // The length stays 1: emptying a slot leaves a null entry behind, so the indexes of other items
  // do not shift.
  ASSERT_EQ(c->m_items.size(), 1u);
  EXPECT_EQ(c->m_items[0], nullptr);
  EXPECT_EQ(c->GetItemCount(), 0);
  s.SendContainerSetItem(c->m_id, CResRef(), none, 0, 0, 0x7FFF, 1);
  EXPECT_EQ(c->m_items.size(), 1u);
}

TEST(Containers, AnExpiredItemWithoutReplacementGoesWhenFetched) {
  CMerGame game;
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  // An hour is 4500 ticks. The two marks below, 265 and 266, lie on either side of the limit for
  // hour 10.
  game.GetWorldTimer().m_gameTime = 4500 * 10;  // hour 10: marks up to 265 have passed
  c->m_items.push_back(TestItem("OLD"));
  c->m_items.back()->SetExpiry(265);
  c->m_items.push_back(TestItem("NEW"));
  c->m_items.back()->SetExpiry(266);
  // Fetching the expired item erases it and returns null, not the next item. NEW then moves to
  // index 0, so code that walks the list by index must expect it to shrink under a GetItem call.
  EXPECT_EQ(c->GetItem(0), nullptr);
  ASSERT_EQ(c->m_items.size(), 1u);
  ASSERT_NE(c->GetItem(0), nullptr);
  EXPECT_TRUE(c->GetItem(0)->GetResRef() == "NEW");
}

TEST(Containers, EffectsAimedAtTheContainer) {
  Services s;
  AreaBuilder b(640, 480, "AR0100");
  CGameContainer* c = b.Container(100, 100);
  struct Case {
    uint32_t opcode, p1, p2;
    const char* res;
    uint16_t lock;
    uint32_t flags;
    const char* key;
    uint32_t lockpick;
    uint16_t trapped, detected, detect;
    Lines want;
    uint32_t flagsAfter;
    uint16_t detectedAfter;
  };
  // The columns follow the fields of Case, and want lists the events in order. With lock 100 and a
  // named key, flag 1 stays set and only a text appears: lockpick string 0xFFFFFFFF selects the
  // default 0xF0008F, while 1234 is shown as itself, 0x4D2. For opcode 150, a detection value of
  // 100 hides the trap and 50 lets it be found. For 146 and 148, parameter 2 picks a direct cast
  // when 1 and a spell action when 0.
  const Case cases[] = {
      {125, 0, 0, "", 50, 1, "", 0, 0, 0, 0, {"container-state flags 0x0 trapped 0 detected 0"}, 0, 0},
      {125, 0, 0, "", 100, 0, "", 0, 0, 0, 0, {"text 0xF0008E colour 0xD7C8A0", "object-flags 0x0"}, 0, 0},
      {125, 0, 0, "", 100, 1, "", 0, 0, 0, 0, {"object-flags 0x0"}, 0, 0},
      {125, 0, 0, "", 100, 1, "KEYA", 0xFFFFFFFF, 0, 0, 0, {"text 0xF0008F colour 0xD7C8A0"}, 1, 0},
      {125, 0, 0, "", 100, 1, "KEYA", 1234, 0, 0, 0, {"text 0x4D2 colour 0xD7C8A0"}, 1, 0},
      {150, 0, 0, "", 0, 0, "", 0, 0, 0, 0, {}, 0, 0},  // not trapped
      {150, 0, 0, "", 0, 0, "", 0, 1, 0, 100, {}, 0, 0},  // cannot be found
      {150, 0, 0, "", 0, 0, "", 0, 1, 0, 50,
       {"text 0xF000BE colour 0xD7C8A0", "container-state flags 0x0 trapped 1 detected 1", "highlight-timer 400",
        "container-state flags 0x0 trapped 1 detected 1"}, 0, 1},
      {146, 0, 1, "SPWI101", 0, 0, "", 0, 0, 0, 0, {"cast-message SPWI101"}, 0, 0},
      {146, 0, 0, "SPWI101", 0, 0, "", 0, 0, 0, 0, {"spell-action 113 SPWI101"}, 0, 0},
      {148, 0, 1, "SPWI102", 0, 0, "", 0, 0, 0, 0, {"cast-at-point SPWI102 70 80"}, 0, 0},
      {148, 0, 0, "SPWI102", 0, 0, "", 0, 0, 0, 0, {"spell-action 114 SPWI102"}, 0, 0},
      {67, 0, 0, "GOBLIN", 0, 0, "", 0, 0, 0, 0, {"create-creature GOBLIN 70 80"}, 0, 0},
      {127, 0, 0, "MONSUM", 0, 0, "", 0, 0, 0, 0, {"summon-from-table MONSUM"}, 0, 0},
      {273, 0, 0, "VFX", 0, 0, "", 0, 0, 0, 0, {"area-effect AR0100 VFX"}, 0, 0},
      {177, 1, 0, "SELF", 0, 0, "", 0, 0, 0, 0, {}, 0, 0},  // parameter 1 not 0: nothing
      {999, 0, 0, "", 0, 0, "", 0, 0, 0, 0, {}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.opcode) + " lock " + std::to_string(k.lock));
    c->m_nLockDifficulty = k.lock;
    c->m_flags = k.flags;
    c->m_keyItem = k.key;
    c->m_nLockpickString = k.lockpick;
    // Entry 0 is the detection difficulty, entry 2 tells whether a trap is set and entry 3 whether
    // it has been found.
    c->m_trap[0] = k.detect;
    c->m_trap[2] = k.trapped;
    c->m_trap[3] = k.detected;
    // One container serves every case, so the countdown started by a found trap must be cleared
    // before the next, along with the recorded events.
    c->m_nHighlightCountdown = 0;
    s.Take();
    c->AddEffect(Effect(k.opcode, k.p1, k.p2, k.res).release());
    EXPECT_EQ(s.Take(), k.want);
    EXPECT_EQ(c->m_flags, k.flagsAfter);
    EXPECT_EQ(c->m_trap[3], k.detectedAfter);
  }
  // An effect that names itself stops after eight levels.
  s.Take();
  c->AddEffect(Effect(177, 0, 0, "SELF").release());
  // One recorded load per level; the ninth is never asked for.
  EXPECT_EQ(s.Take(), Lines(8, "load-effect SELF"));
}

// A generated item or store file registered under a name.
void Attach(const char* name, const char* command, int32_t type, const std::string& spec) {
  static std::vector<Bytes> files;  // resident for the whole run
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({command, dir / "file", "--json", spec}), 0);
  // The temporary directory goes away on return, so the bytes are read into the static list first
  // and the resource is given a pointer into that list.
  files.push_back(ReadFile(dir.path() / "file").value_or(Bytes{}));
  CResource* r = dimmFindResource(CResRef(name), type, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, files.back().data(), uint32_t(files.back().size()), false, true);
}

TEST(Containers, ADecayingPileKeepsItsBagAndTheBagsCriticalItems) {
  Services s;
  AreaBuilder b;
  // VBAG01 is registered twice, as an item and as a store. The two do not clash because the lookup
  // takes a resource type, and the store of the same name holds the bag's contents.
  Attach("VBAG01", "itm", CItemInstance::kResourceType, "{\"type\": 36}");
  Attach("VCRIT01", "itm", CItemInstance::kResourceType, "{\"flags\": 1}");
  Attach("VJUNK01", "itm", CItemInstance::kResourceType, "{}");
  Attach("VBAG01", "sto", CStoreData::kResourceType,
         "{\"type\": 5, \"sales\": [{\"name\": \"VJUNK01\", \"count\": 1}, "
         "{\"name\": \"VCRIT01\", \"count\": 1, \"flags\": 1}]}");
  // Checked up front so that a store which failed to load is reported here and not as a puzzling
  // item list at the end.
  ASSERT_TRUE(CStoreData(CResRef("VBAG01")).IsValid());
  CGameContainer* pile = CreateGroundPile(b.area.get(), CRect(10, 10, 26, 22));
  // All three instances carry flags 0, so what singles out VCRIT01 is the flag in its item file,
  // not one on the instance.
  pile->m_items.push_back(std::make_unique<CItemInstance>(CResRef("VBAG01"), 0, 0, 0, 0, 0));
  pile->m_items.push_back(std::make_unique<CItemInstance>(CResRef("VJUNK01"), 0, 0, 0, 0, 0));
  pile->m_items.push_back(std::make_unique<CItemInstance>(CResRef("VCRIT01"), 0, 0, 0, 0, 0));
  // One tick more than a day, enough for the pile to decay.
  pile->AdvanceTime(CGameArea::kTicksPerDay + 1);
  std::vector<std::string> names;
  for (const auto& item : pile->m_items) names.push_back(std::string(item->GetResRef().ToString()));
  // Both junk items are gone, the pile's own and the one in the bag. Of the two VCRIT01 entries
  // one was in the pile already and the other came out of the bag. Since items remain, the pile is
  // not marked for deletion.
  EXPECT_EQ(names, (std::vector<std::string>{"VCRIT01", "VBAG01", "VCRIT01"}));
  EXPECT_EQ(pile->m_bDelete, 0);
  EXPECT_EQ(CStoreData(CResRef("VBAG01")).GetSaleCount(), 0) << "the bag's store is written back empty";
}

TEST(Containers, TrapFiresOnceUnlessItResets) {
  Services s;
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  c->m_trap[2] = 1;
  CScriptObjectSpec opener;
  opener.m_Instance = 5;
  c->FireTrap(opener);
  // The first call cleared the trapped entry and announced the new state, so this one records
  // nothing.
  c->FireTrap(opener);
  EXPECT_EQ(s.Take(), (Lines{"trigger 0x52 object 5", "container-state flags 0x0 trapped 0 detected 0"}));
  c->m_trap[2] = 1;
  // With this flag the trapped entry is left set and no state change is sent, so both calls
  // trigger.
  c->m_flags = CGameContainer::kFlagTrapResets;
  c->FireTrap(opener);
  c->FireTrap(opener);
  EXPECT_EQ(s.Take(), (Lines{"trigger 0x52 object 5", "trigger 0x52 object 5"}));
}

TEST(Containers, RebuildReplacesTheContainerWithOneMadeFromItsOwnRecord) {
  Services s;
  AreaBuilder b(640, 480, "AR0100");
  CGameContainer* c = Make(b, 0);
  // Kept because the pointer c must not be used once Update has replaced the container; from there
  // on the old object is asked for by ID only.
  const int32_t id = c->m_id;
  std::vector<uint8_t> before;
  ASSERT_TRUE(c->Marshal(before));
  c->m_bRebuild = 1;
  c->Update();  // makes the new one from its record and leaves
  EXPECT_EQ(ResolveObject(id), nullptr);
  b.area->Update(0, false);
  // The replacement is looked up by script name, which it gets from the record. Comparing the
  // marshalled bytes then covers all that the marshalled form carries, instead of a few chosen
  // fields.
  CGameContainer* made = b.area->FindContainerByName("ChestWithAVeryLongScriptName_32b");
  ASSERT_NE(made, nullptr);
  std::vector<uint8_t> after;
  ASSERT_TRUE(made->Marshal(after));
  EXPECT_EQ(after, before);
}

TEST(Containers, APileWithoutItemsIsHitOnlyWhileFresh) {
  Services s;
  CMerGame game;
  AreaBuilder b;
  CGameContainer* pile = CreateGroundPile(b.area.get(), CRect(90, 90, 110, 110));
  ASSERT_NE(pile, nullptr);
  EXPECT_TRUE(pile->IsOver({100, 100}));  // fresh
  // The first Update ends the fresh state. An empty pile can then no longer be hit until an item
  // is put in it.
  pile->Update();
  EXPECT_FALSE(pile->IsOver({100, 100}));
  pile->m_items.push_back(NamedItem("DAGG01"));
  EXPECT_TRUE(pile->IsOver({100, 100}));
  EXPECT_FALSE(pile->IsOver({110, 100}));  // right edge excluded
  s.leader = false;
  EXPECT_FALSE(pile->IsOver({100, 100}));
  s.leader = true;
  // The leader is back and the pile holds an item, so the disabled flag alone accounts for the
  // miss.
  pile->m_flags = CGameContainer::kFlagDisabled;
  EXPECT_FALSE(pile->IsOver({100, 100}));
}

TEST(Containers, ClicksOrderTheGroupByInputModeAndTargetingCursor) {
  Services s;
  CMerGame game;
  AreaBuilder b;
  CGameContainer* c = b.Container(100, 100);
  // Set apart from the clicked point (100, 100) so that the expected move shows which of the two
  // is used: action 23 goes to (100, 112).
  c->m_location = {100, 112};
  game.GetButtonArray().m_nState = 1;
  StubObject* member = b.Stub(CAreaObject::kTypeCreature, 10, 10);
  // The group list stores object IDs cast to pointers, not addresses, so an entry must be resolved
  // as an ID and never dereferenced.
  game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(member->m_id)));
  game.m_nInputMode = 0;
  c->OnLeftButtonClick({100, 100});
  EXPECT_EQ(s.Take(), (Lines{"trigger 0x70 object " + std::to_string(member->m_id), "action 112 target 1 point -1 -1",
                             "action 23 target -1 point 100 112"}));
  struct Case {
    uint8_t cursor;
    uint32_t flags;
    uint16_t trapped;
    std::string action;
  };
  // Cursor 36 gives action 28 on a trapped container and 145 on one that is not, here with flag 1
  // set.
  const Case cases[] = {
      {12, 1, 0, "action 148 target 1 point -1 -1"},
      {36, 0, 1, "action 28 target 1 point -1 -1"},
      {36, 1, 0, "action 145 target 1 point -1 -1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.cursor));
    game.m_nInputMode = 2;
    game.m_nTargetingCursor = k.cursor;
    c->m_flags = k.flags;
    // Sets the trap and marks it as found together, so the trapped case is one the group already
    // knows about.
    c->m_trap[2] = c->m_trap[3] = k.trapped;
    s.Take();
    c->OnLeftButtonClick({100, 100});
    const Lines got = s.Take();
    // Only the second event is compared, and the size check keeps that index valid.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1], k.action);
  }
}

TEST(Containers, DrawingOutlinesMarkersAndPileIcons) {
  Services s;
  CMerGame game;
  AreaBuilder b;
  auto& view = b.area->m_ownDrawViewport;
  CGameContainer* chest = b.Container(100, 100);
  chest->m_containerType = 2;
  chest->m_outline = {{90, 90}, {110, 90}, {110, 110}};
  CGameContainer* pile = b.Container(200, 200);
  pile->m_containerType = CGameContainer::kGroundPile;
  pile->m_items.push_back(NamedItem("DAGG01"));
  // The item was pushed straight into the list, bypassing AddItem, so the icon has to be refreshed
  // by hand before drawing.
  pile->UpdateGroundIcon();
  // Nothing without the highlight key or the pointer.
  chest->Render(b.area.get(), nullptr);
  EXPECT_TRUE(view.m_polygons.empty());
  s.highlight = true;
  chest->Render(b.area.get(), nullptr);
  ASSERT_EQ(view.m_polygons.size(), 1u);
  EXPECT_EQ(view.m_polygons[0].colour, CGameContainer::kOutlineColour);
  EXPECT_EQ(view.m_polygons[0].points, chest->m_outline);
  ASSERT_EQ(view.m_markers.size(), 1u);
  EXPECT_EQ(view.m_markers[0].sequence, 32);
  EXPECT_EQ(view.m_markers[0].at, CPoint(100, 100));
  // Locked and targeted by the lock-picking cursor: green, marker 26.
  chest->m_flags = CGameContainer::kFlagLocked;
  game.m_nInputMode = 2;
  game.m_nTargetingCursor = 12;
  chest->Render(b.area.get(), nullptr);
  // The viewport keeps adding to its lists across renders, hence back() for the newest entry.
  EXPECT_EQ(view.m_polygons.back().colour, CGameContainer::kTargetColour);
  EXPECT_EQ(view.m_markers.back().sequence, 26);
  // A found trap's highlight adds the blue outline; disabled shows nothing else.
  chest->m_flags = CGameContainer::kFlagDisabled;
  // This assignment gives the countdown a value above zero, which brings out the trap outline even
  // though the container is disabled. The lists are cleared next so that the count of one belongs
  // to this render, with the highlight key still on.
  chest->m_nHighlightCountdown = 5;
  view.m_polygons.clear();
  view.m_markers.clear();
  chest->Render(b.area.get(), nullptr);
  ASSERT_EQ(view.m_polygons.size(), 1u);
  EXPECT_EQ(view.m_polygons[0].colour, CGameContainer::kTrapColour);
  EXPECT_TRUE(view.m_markers.empty());
  // An unlocked pile: its icon, outlined under the highlight key, no marker.
  pile->Render(b.area.get(), nullptr);
  ASSERT_EQ(view.m_cells.size(), 1u);
  EXPECT_TRUE(view.m_cells[0].outlined);
  EXPECT_TRUE(view.m_markers.empty());
}

TEST(Containers, TheDebugReportNamesTypeLockTrapAndItems) {
  Services s;
  AreaBuilder b(640, 480, "AR0100");
  CGameContainer* c = Make(b, 0);
  // Drops whatever creation recorded, so the report starts at index 0.
  s.Take();
  c->DebugDump("why", 1);
  const Lines got = s.Take();
  // Guards the fixed indexes and the count from the end used below.
  ASSERT_GE(got.size(), 17u);
  EXPECT_EQ(got[0], "line DEBUG DUMP: CGameContainer named ChestWithAVeryLongScriptName_32b");
  EXPECT_EQ(got[1], "line why");
  EXPECT_EQ(got[4], "line Container Type: CHEST");
  EXPECT_EQ(got[5], "line Locked: TRUE\n");
  EXPECT_EQ(got[got.size() - 2], "line     DAGG01, 1, 2, 3, IDENTIFIED");
  // A type without a name of its own is reported by number.
  c->m_containerType = 77;
  s.Take();
  c->DebugDump("", 1);
  EXPECT_EQ(s.Take()[4], "line Container Type: Custom 77");
  // A second argument of 0 turns the whole report off, heading included.
  c->DebugDump("", 0);
  EXPECT_TRUE(s.Take().empty());
}

}  // namespace
}  // namespace vortan::testing
