// The creature's piece of the process context: the seams a creature reaches its neighbours through.
#include "creature/CreatureDrawWorld.h"
#include "creature/CreatureOrders.h"
#include "creature/ItemCheckSeam.h"
#include "rules/records/ItemSeams.h"
#include "creature/PartyMemberHooks.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

// All six accessors return references, so every line takes an address; a creature seam pointed at
// another object shows up as a changed line under its own label.
std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "rule services: " + PointerText(&GetCharacterRuleServices()) + "\n";
  text += "draw world: " + PointerText(&CreatureDrawWorld()) + "\n";
  text += "orders: " + PointerText(&CreatureOrders()) + "\n";
  text += "party hooks: " + PointerText(&CreaturePartyHooks()) + "\n";
  text += "item checks: " + PointerText(&GetItemCheckServices()) + "\n";
  text += "item services: " + PointerText(&GetItemCreatureServices()) + "\n";
  return text;
}

// Nothing calls Describe directly: initialising this constant hands it to AddContextProbe under
// the name "creature", and the trailing true only gives the constant its value.
const bool g_added = (AddContextProbe("creature", Describe), true);

}  // namespace
}  // namespace vortan::testing
