// The area's piece of the process context: the worlds and services the areas' objects reach.
#include "area/AreaMapScreenSeam.h"
#include "area/RestEncounterSeam.h"
#include "area/effects/EffectWorld.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/AreaObjectOrders.h"
#include "area/objects/ObjectServices.h"
#include "area/spawning/AreaSpawnSet.h"
#include "area/spawning/SpawnWorld.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

// Builds one labelled line per accessor from the address of the object it returns, so the text
// tells which object is in place and reads none of that object's fields here.
std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "ambient world: " + PointerText(&GetAmbientWorld()) + "\n";
  // This accessor returns a pointer itself, as GetEffectViewport does below; the others return
  // references, hence their address-of.
  text += "area map screen: " + PointerText(CurrentAreaMapScreen()) + "\n";
  text += "object orders: " + PointerText(&AreaObjectOrders()) + "\n";
  text += "object services: " + PointerText(&AreaObjectServices()) + "\n";
  text += "effect viewport: " + PointerText(GetEffectViewport()) + "\n";
  text += "effect world: " + PointerText(&GetEffectWorld()) + "\n";
  text += "rest encounter world: " + PointerText(&GetRestEncounterWorld()) + "\n";
  text += "spawn set world: " + PointerText(&GetSpawnSetWorld()) + "\n";
  text += "spawn world: " + PointerText(&GetSpawnWorld()) + "\n";
  return text;
}

// The comma expression registers Describe while the file's globals are initialised, then yields
// true for the constant; no rule is passed, so the probe takes the default one.
const bool g_added = (AddContextProbe("area", Describe), true);

}  // namespace
}  // namespace vortan::testing
