// The game's piece of the process context: the object registry and the seams the game installs.
#include "game/ObjectRegistrySeam.h"
#include "game/GameServices.h"
#include "game/ItemWorldSeam.h"
#include "game/PaperDoll.h"
#include "game/RestScreensSeam.h"
#include "game/SaveFolders.h"
#include "game/TransitionRecords.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

// Renders the object count, the registry's game, the installed seams and the eight service
// pointers as one text, and registers that function as a probe while the namespace-scope constant
// is initialised. Seams returned by reference are printed by address, so swapping one for another
// object changes the text even if both behave alike.
std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "registered objects: " + std::to_string(CObjectRegistry::Count()) + "\n";
  text += "registry's game: " + PointerText(CObjectRegistry::GetGame()) + "\n";
  text += "item tint: " + PointerText(&GetItemTintService()) + "\n";
  text += "paper-doll source: " + PointerText(&PaperDollSource()) + "\n";
  text += "rest screens: " + PointerText(&RestScreens()) + "\n";
  text += "save cloud: " + PointerText(&SaveCloud()) + "\n";
  text += "session waits: " + PointerText(&SessionWaits()) + "\n";
  // All eight pointers below come from this one call, so they describe the same moment.
  const GameServices s = CurrentGameServices();
  text += "services: session " + PointerText(s.session) + ", handler " + PointerText(s.handler) + ", queue " +
          PointerText(s.queue) + ", world " + PointerText(s.world) + ", cursor " + PointerText(s.cursor) + ", game " +
          PointerText(s.game) + ", progress " + PointerText(s.progress) + ", screens " + PointerText(s.screens) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("game", Describe), true);

}  // namespace
}  // namespace vortan::testing
