// The area objects' game messages as the queue keeps them: fields, subtypes where fixed, delivery categories, and runs that change nothing yet.
#include <gtest/gtest.h>

#include "area/AreaObjectKinds.h"
#include "area/AreaTestSupport.h"
#include "framework/resources/ResourceFormats.h"
#include "net/AreaObjectMessages.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Positions in m_queued follow the order of the Add calls, and the checks depend on it: want[i] is
// matched by index, and the later casts take slot 1 for the container message and slot 3 for the
// text message.
TEST(AreaObjectMessages, TheQueueKeepsTheRecordsWithTheirCategories) {
  CPostedMessageQueue queue;
  const uint16_t charges[3] = {1, 2, 3};
  queue.Add(std::make_unique<CNetMessageSetDoorOpen>(7, 9, 1));
  queue.Add(std::make_unique<CNetMessageContainerSetItem>(5, CResRef("sw1h01"), charges, 0x10,
                                                          CNetMessageContainerSetItem::kAppend, 1));
  queue.Add(std::make_unique<CNetMessageCreateVisualEffect>(CResRef("spfire"), CResRef("ar0100"), 10, 20, 30, 40, -2,
                                                            3, 4));
  queue.Add(std::make_unique<CNetMessageDisplayTextRefAtObject>(0xF000BE, 0xD7C8A0, 12, true));
  ASSERT_EQ(queue.m_queued.size(), 4u);
  struct Want {
    uint8_t subtype;
    int32_t category;
  } want[] = {{18, 1}, {12, 1}, {86, 3}, {135, 4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(queue.m_queued[i]->GetSubtype(), want[i].subtype) << i;
    EXPECT_EQ(queue.m_queued[i]->GetCategory(), want[i].category) << i;
  }
  const auto* item = static_cast<const CNetMessageContainerSetItem*>(queue.m_queued[1].get());
  // The message was built from lower-case sw1h01, so this holds only because CResRef compares
  // without regard to case.
  EXPECT_TRUE(item->m_item == CResRef("SW1H01"));
  EXPECT_EQ(item->m_charges[2], 3);
  const auto* text = static_cast<const CNetMessageDisplayTextRefAtObject*>(queue.m_queued[3].get());
  EXPECT_EQ(text->m_target, 12);
  EXPECT_TRUE(text->m_bOverObject);
  queue.DispatchIncoming();
  EXPECT_TRUE(queue.m_queued.empty());
  // The count is of messages added, not of messages waiting: dispatching empties m_queued and
  // leaves it at 4.
  EXPECT_EQ(queue.m_nAdded, 4u);
}

TEST(AreaTileLayout, SetWedBindsEveryDoorToTheNewLayout) {
  AreaBuilder b;
  CGameDoor* open = b.Place(std::make_unique<CGameDoor>(), 40, 40, 0);
  CGameDoor* sorted = b.Place(std::make_unique<CGameDoor>(), 80, 80, 0);
  // The stub is not a door, so SetWed has to pass over it while it looks for doors to bind.
  StubObject* other = b.Stub(CAreaObject::kTypeAnimation, 60, 60, 0);
  b.area->SortObjectsByY();
  CWedResource night;  // an empty layout: the doors bind to it and find no entry
  // Doors keep their own layout pointer, so changing the area's alone would leave them on the old
  // one. SetWed has to reach both doors after sorting has given them draw list nodes.
  b.area->SetWed(&night);
  EXPECT_EQ(b.area->m_pTileLayout, &night);
  EXPECT_EQ(open->m_pTileLayout, &night);
  EXPECT_EQ(sorted->m_pTileLayout, &night);
  EXPECT_NE(other, nullptr);
}

}  // namespace
}  // namespace vortan::testing
