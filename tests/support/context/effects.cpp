// The effects' piece of the process context: the creature effects seam.
#include "effects/EffectSeams.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "creature effects: " + PointerText(&GetCreatureEffects()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("effects", Describe), true);

}  // namespace
}  // namespace vortan::testing
