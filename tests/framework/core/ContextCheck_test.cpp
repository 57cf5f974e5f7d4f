// The process-context check's rules: which changes of a piece fail the test that made them.
#include <gtest/gtest.h>

#include "support/ContextCheck.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(ContextCheck, EachRuleFailsOnlyTheChangesItNames) {
  using R = ContextRule;
  const struct {
    R rule;
    const char* before;
    const char* after;
    bool fails;
    bool strictFails;
  } cases[] = {
      {R::kEqual, "a: 1\n", "a: 1\n", false, false},
      {R::kEqual, "a: 1\n", "a: 2\n", true, true},
      // Another state: its stack and globals are not this test's to keep.
      {R::kSameFirstLine, "state: 0x1\ntop: 0\n", "state: 0x2\ntop: 3\n", false, true},
      {R::kSameFirstLine, "state: 0x1\ntop: 0\n", "state: 0x1\ntop: 1\n", true, true},
      {R::kSameFirstLine, "state: none\n", "state: 0x1\ntop: 0\n", false, true},
      {R::kNoneStaysNone, "state: none\n", "state: open\n", true, true},
      {R::kNoneStaysNone, "state: open\n", "state: none\n", false, true},
      {R::kStrictOnly, "resources: 0\n", "resources: 4\n", false, true},
      {R::kStrictOnly, "resources: 4\n", "resources: 4\n", false, false},
  };
  for (bool strict : {false, true}) {
    ScopedEnv mode("VORTAN_CONTEXT_CHECK", strict ? std::optional<std::string>("strict") : std::nullopt);
    for (const auto& c : cases) {
      EXPECT_EQ(ContextChangeFails(c.rule, c.before, c.after), strict ? c.strictFails : c.fails)
          << int(c.rule) << " " << c.before << " -> " << c.after << (strict ? " (strict)" : "");
    }
  }
}

}  // namespace
}  // namespace vortan::testing
