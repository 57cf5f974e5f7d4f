// Items: saved records and their round trips, missing resources, counts and weight, identification and expiry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordSamples.h"
#include "RecordsFixture.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

class Item : public RecordsTest {};

TEST_F(Item, RecordRoundTripsThroughTheItem) {
  AttachItem("SW1H01", kFullItem);
  const uint8_t bytes[20] = {'S', 'W', '1', 'H', '0', '1', 0, 0, 0x2C, 0x01, 3, 0, 4, 0, 5, 0, 0x10, 0, 0, 0x80};
  ItemFileRecord in;
  ASSERT_TRUE(in.Read(bytes, sizeof bytes));
  EXPECT_FALSE(in.Read(bytes, sizeof bytes - 1));
  CItemInstance item(in);
  ItemFileRecord out;
  item.GetFileRecord(out);
  uint8_t written[20];
  out.Write(written);
  EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));  // lore 50: bit 0 stays clear
  CItemInstance copy(item);
  copy.GetFileRecord(out);
  out.Write(written);
  EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));
}

TEST_F(Item, MissingResourceKeepsItsSavedRecord) {
  const uint8_t bytes[20] = {'G', 'O', 'N', 'E', 'I', 'T', 'E', 'M', 0x2C, 0x01, 0, 0, 4, 0, 5, 0, 0x10, 0, 0, 0x80};
  ItemFileRecord in;
  ASSERT_TRUE(in.Read(bytes, sizeof bytes));
  CItemInstance item(in);
  CItemInstance copy(item);
  for (CItemInstance* i : {&item, &copy}) {
    ItemFileRecord out;
    i->GetFileRecord(out);
    uint8_t written[20];
    out.Write(written);
    EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));  // counts 0 and bit 0 clear stay
  }
  // Setting the same name again looks for the resource once more.
  AttachItem("GONEITEM", R"({"name": 5, "lore": 0})");
  EXPECT_FALSE(item.IsValid());
  item.SetResRef(CResRef("GONEITEM"));
  EXPECT_TRUE(item.IsValid());
  EXPECT_TRUE(item.GetResRef() == "GONEITEM");
  // Another name without a resource replaces the name and drops the binding.
  item.SetResRef(CResRef("NOSUCH"));
  EXPECT_FALSE(item.IsValid());
  EXPECT_TRUE(item.GetItemName() == "NOSUCH");
  item.SetResRef(CResRef());
  EXPECT_FALSE(item.GetItemName().IsValid());
}

TEST_F(Item, StackableCountsAndWeight) {
  AttachItem("ARROW", R"({"max_stack": 20, "weight": 3, "lore": 0})");
  CItemInstance arrows(CResRef("ARROW"), 0, 0, 0, 0, 0);
  ItemFileRecord r;
  arrows.GetFileRecord(r);
  EXPECT_EQ((std::vector<int>{r.usage[0], r.usage[1], r.usage[2]}), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(arrows.GetUsageCount(0), 1);
  EXPECT_EQ(arrows.GetUsageCount(1), 0);
  EXPECT_EQ(arrows.GetWeight(), 3u);
  arrows.SetUsageCount(0, 12);
  EXPECT_EQ(arrows.GetWeight(), 36u);
  arrows.SetUsageCount(0, -5);
  EXPECT_EQ(arrows.GetUsageCount(0), 0);
  EXPECT_EQ(arrows.GetWeight(), 3u);  // never less than one piece
  CItemInstance copy(arrows);
  EXPECT_EQ(copy.GetUsageCount(0), 0);  // the copy does not raise counts
  // Only an item whose maximum stack is above 1 is a stack: it weighs by
  // its count, its counts are raised to 1, and without abilities its first
  // count is its pieces.
  for (int maxStack : {2, 1, 0}) {
    SCOPED_TRACE(maxStack);
    const bool stackable = maxStack > 1;
    AttachItem("STACK", R"({"weight": 3, "max_stack": )" + std::to_string(maxStack) + "}");
    CItemInstance stack(CResRef("STACK"), 5, 1, 1, 0, 0);
    EXPECT_EQ(stack.GetWeight(), stackable ? 15u : 3u);
    EXPECT_EQ(stack.GetUsageCount(0), stackable ? 5 : 0);
    stack.SetUsageCount(0, 7);
    stack.GetFileRecord(r);
    EXPECT_EQ(r.usage[0], stackable ? 7 : 5);
    CItemInstance none(CResRef("STACK"), 0, 0, 0, 0, 0);
    none.GetFileRecord(r);
    EXPECT_EQ(r.usage[0], stackable ? 1 : 0);
  }

  AttachItem("WAND", R"({"abilities": [{"type": 3, "max_charges": 10}]})");
  CItemInstance wand(CResRef("WAND"), 6, 2, 3, 0, 0);
  wand.SetUsageCount(1, 7);  // one ability: index 1 is outside
  EXPECT_EQ(wand.GetUsageCount(1), 0);
  wand.GetFileRecord(r);
  EXPECT_EQ(r.usage[1], 2);
  wand.SetUsageCount(0, 4);
  EXPECT_EQ(wand.GetUsageCount(0), 4);
  EXPECT_EQ(wand.GetUsageCount(3), 0);
}

TEST_F(Item, IdentificationFollowsLore) {
  AttachItem("PLAIN", R"({"lore": 0})");
  AttachItem("MAGIC", R"({"lore": 50})");
  EXPECT_EQ(CItemInstance(CResRef("PLAIN"), 1, 1, 1, 0, 0).GetFlags(), 1u);
  EXPECT_EQ(CItemInstance(CResRef("MAGIC"), 1, 1, 1, 0, 0x40).GetFlags(), 0x40u);
  EXPECT_EQ(CItemInstance(CResRef("MAGIC"), 1, 1, 1, 0, 0x41).GetFlags(), 0x41u);
  EXPECT_EQ(CItemInstance().GetFlags(), 0u);  // the empty item is not made identified
}

TEST_F(Item, ExpiryMarksFromWearWords) {
  AttachItem("FOOD", "{}");
  clock_.time = 45000;  // hour 10
  const struct {
    uint16_t wear, mark;
  } cases[] = {{3, 10 + 72 + 255}, {300, 300}, {0, 0}, {255, 10 + 24 * 255 + 255}, {256, 256}, {1, 10 + 24 + 255}};
  for (const auto& c : cases) {
    CItemInstance item(CResRef("FOOD"), 1, 1, 1, c.wear, 0);
    EXPECT_EQ(item.GetWear(), c.mark) << c.wear;
    item.SetExpiry(c.wear);
    EXPECT_EQ(item.GetWear(), c.mark) << c.wear;
  }
  clock_.time = 4500u * 60000u;  // the mark is kept to 16 bits
  CItemInstance late(CResRef("FOOD"), 1, 1, 1, 1, 0);
  EXPECT_EQ(late.GetWear(), uint16_t(60000 + 24 + 255));
}

}  // namespace
