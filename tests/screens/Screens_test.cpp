// The screens' stand-ins: the paper-doll slot map and the services' kept state.
#include <gtest/gtest.h>

#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

// Doll places and creature slots are numbered separately. The pairs sample both ends of each run:
// doll 30 to 45 sit 12 above their slots, so 30 gives 18 and 45 gives 33.
TEST(ScreenInventory, DollSlotMap) {
  const std::pair<int, int> map[] = {{1, 35}, {2, 36}, {3, 37}, {4, 38}, {5, 15}, {6, 16}, {7, 17},
                                     {11, 1}, {12, 5}, {13, 6}, {14, 0}, {15, 11}, {16, 12}, {17, 13},
                                     {21, 2}, {22, 7}, {23, 8}, {24, 4}, {25, 3}, {26, 9}, {30, 18},
                                     {37, 25}, {45, 33}};
  for (auto [doll, slot] : map) EXPECT_EQ(CScreenInventory::GetInventorySlotOfDollSlot(doll), slot) << doll;
  // These numbers lie just outside the runs or inside the gaps between them. The answer has to be
  // -1 because 0 is a real slot, the one doll 14 maps to.
  for (int doll : {-1, 0, 8, 10, 18, 20, 27, 29, 46, 1000}) {
    EXPECT_EQ(CScreenInventory::GetInventorySlotOfDollSlot(doll), -1) << doll;
  }
}

TEST(ScreenInventory, DollSlotNames) {
  // A trailing digit counts from zero within its group, so doll 45 is "group15", 15 past doll 30.
  // Numbers without a name must give an empty string, since a null pointer would fail the
  // comparison with "".
  const std::pair<int, const char*> names[] = {
      {1, "weapon0"},   {4, "weapon3"},    {5, "personal0"}, {7, "personal2"}, {11, "armor"},   {12, "gauntlets"},
      {13, "helmet"},   {14, "amulet"},    {15, "quiver0"},  {17, "quiver2"},  {21, "belt"},    {22, "ringleft"},
      {23, "ringright"}, {24, "cloak"},    {25, "boots"},    {26, "shield"},   {30, "group0"},  {45, "group15"},
      {68, "ground0"},  {75, "ground7"},   {0, ""},          {8, ""},          {10, ""},        {18, ""},
      {27, ""},         {29, ""},          {46, ""},         {67, ""},         {76, ""},        {-1, ""}};
  for (auto [doll, name] : names) EXPECT_STREQ(CScreenInventory::GetDollSlotName(doll), name) << doll;
}

TEST(ScreenStandIns, KeepWhatTheyAreGiven) {
  CScreenWorld world;
  world.DisplayText("Anna", "hello");
  // An empty speaker drops the ": " as well, and both calls add to one list in call order.
  world.DisplayText("", "alone");
  world.AppendMessageBoxText("^0xFF7a7aFFline");
  EXPECT_EQ(world.m_messages, std::vector<std::string>({"Anna: hello", "alone", "^0xFF7a7aFFline"}));
  world.TogglePauseGame(1, 1, 0, 1, 0);
  EXPECT_TRUE(world.m_bPaused);

  CGameCursor cursor;
  // Kind and frame differ, so swapped arguments would show.
  cursor.SetCursor(7, true, 2);
  EXPECT_EQ(cursor.m_nKind, 7);
  EXPECT_TRUE(cursor.m_bForced);
  EXPECT_EQ(cursor.m_nFrame, 2);
}

}  // namespace
}  // namespace vortan::testing
