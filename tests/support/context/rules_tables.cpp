// The rule tables' piece of the process context: the talk table they read texts from.
#include "rules/tables/RulesText.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "talk table: " + PointerText(GetRulesTalkTable()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("rules_tables", Describe), true);

}  // namespace
}  // namespace vortan::testing
