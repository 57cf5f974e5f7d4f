// The screens' piece of the process context: the cursor and message seams of the in-game screens.
#include "creature/InventoryCursor.h"
#include "screens/ScreenWorld.h"
#include "creature/WorldMessages.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "inventory cursor: " + PointerText(&InventoryCursor()) + "\n";
  text += "world messages: " + PointerText(&WorldMessages()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("screens", Describe), true);

}  // namespace
}  // namespace vortan::testing
