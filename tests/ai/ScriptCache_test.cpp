// Scripts by name through the run's cache: first version kept, deep copies, missing names cached empty.
#include <gtest/gtest.h>

#include "ai/CScript.h"
#include "ai/ScriptCache.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

Bytes Script(const char* name) {
  return GeneratedFixture("bcs", std::string(name) + ".bcs");
}

// The fixture object, and with it the cache, is built anew for each test, so entries from one test
// are not seen by the next. TearDown takes the global pointer back before the cache member is
// destroyed.
class ScriptCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScriptCache(&cache); }
  void TearDown() override { SetScriptCache(nullptr); }
  CResNameHash<CScript> cache{512};
};

// Two versions of one name are told apart by their block count: one block means the 1007 resource
// was read, two the 1017 one.
TEST_F(ScriptCacheTest, FirstVersionIsKeptAndEveryObjectGetsItsOwnCopy) {
  Bytes example = Script("example"), fields = Script("fields");
  RegisterResource("CACHED", 1007, example);  // one block
  RegisterResource("CACHED", 1017, fields);   // two blocks
  CScript first(CResRef("CACHED"), false);
  ASSERT_EQ(first.m_caConditionResponses.size(), 1u);
  CScript second(CResRef("cached"), true);  // the alternate is not read again
  ASSERT_EQ(second.m_caConditionResponses.size(), 1u);
  EXPECT_STREQ(second.m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_source, "CACHED");

  // Changes to the first copy's action and triggers must show neither in the second copy nor in
  // the cache's own entry; shared pointers would turn the 7 into 99 in both.
  first.m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_id = 99;
  first.m_caConditionResponses[0]->m_condition.m_triggers.clear();
  EXPECT_EQ(second.m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_id, 7);
  const CScript* held = cache.Find(CResRef("CACHED"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_id, 7);
  EXPECT_EQ(held->m_caConditionResponses[0]->m_condition.m_triggers.size(), 1u);
  EXPECT_NE(held->m_caConditionResponses[0], second.m_caConditionResponses[0]);

  // Reading directly neither asks nor fills the cache.
  CScript direct;
  // The direct read gets the two-block version although the cache holds the one-block version, and
  // the next construction by name still yields one block.
  direct.Read(CResRef("CACHED"), true);
  EXPECT_EQ(direct.m_caConditionResponses.size(), 2u);
  CScript third(CResRef("CACHED"), false);
  EXPECT_EQ(third.m_caConditionResponses.size(), 1u);
}

TEST_F(ScriptCacheTest, MissingNameIsLookedUpOnce) {
  CScript missing(CResRef("LATER"), false);
  EXPECT_TRUE(missing.m_caConditionResponses.empty());
  // A failed lookup leaves an entry too, which is why the resource registered next is not noticed.
  ASSERT_NE(cache.Find(CResRef("LATER")), nullptr);
  Bytes example = Script("example");
  RegisterResource("LATER", 1007, example);  // comes too late: the empty entry stays
  CScript again(CResRef("LATER"), false);
  EXPECT_TRUE(again.m_caConditionResponses.empty());
  CScript unnamed(CResRef(""), false);
  EXPECT_TRUE(unnamed.m_caConditionResponses.empty());
}

TEST(ScriptCacheNone, WithoutACacheEveryRequestReads) {
  SetScriptCache(nullptr);
  Bytes example = Script("example");
  RegisterResource("NOCACHE", 1007, example);
  CScript s(CResRef("NOCACHE"), false);
  EXPECT_EQ(s.m_caConditionResponses.size(), 1u);
}

}  // namespace
}  // namespace vortan::testing
