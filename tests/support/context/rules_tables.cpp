// The rules' piece of the process context: the talk table they read texts from and the seams they read the world through.
#include "ai/ScriptObjectSpec.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/RulesText.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "talk table: " + PointerText(GetRulesTalkTable()) + "\n";
  text += "creature reader: " + PointerText(&GetCreatureRuleReader()) + "\n";
  text += "identity lookup: " + PointerText(&GetIdentityCreatureLookup()) + "\n";
  text += "game services: " + PointerText(&GetGameRuleServices()) + "\n";
  text += "world clock: " + PointerText(&GetItemWorldClock()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("rules_tables", Describe), true);

}  // namespace
}  // namespace vortan::testing
