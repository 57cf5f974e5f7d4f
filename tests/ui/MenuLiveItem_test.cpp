// Which addresses count as item records when Lua hands one back: the pool's and live instances', nothing made up.
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

TEST_F(MenuTest, OnlyAliveRecordsOfTheMenuPoolAreLiveItems) {
  ASSERT_TRUE(Load("menu { name 'T' template { button { area 0 0 20 30 } name 'TPL' area 0 0 0 0 }"
                   " label { name 'plain' area 0 0 1 1 } }"));
  UiItem* plain = Item("T", "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(IsLiveItem(plain));
  UiItem* instance = CreateTemplateInstance("TPL", 1, 0, 0);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(IsLiveItem(instance));
  // Forged: an address inside a record, a record of no pool, and none.
  UiItem onTheStack;
  const char* inside = reinterpret_cast<const char*>(plain) + 8;
  for (const void* forged : {static_cast<const void*>(inside), static_cast<const void*>(&onTheStack),
                             static_cast<const void*>(nullptr), reinterpret_cast<const void*>(uintptr_t(0x1000))}) {
    EXPECT_FALSE(IsLiveItem(forged)) << forged;
  }
  DestroyTemplateInstance("TPL", 1);
  EXPECT_FALSE(IsLiveItem(instance));
  // A released pool takes its records with it.
  ClearMenus();
  ReleaseMenuPool();
  EXPECT_FALSE(IsLiveItem(plain));
}

}  // namespace
}  // namespace vortan::testing
