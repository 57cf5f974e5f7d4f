// The animations' piece of the process context: the sound player they play through.
#include "animation/RandomSoundList.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "sound player: " + PointerText(&AnimationSoundPlayer()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("animation", Describe), true);

}  // namespace
}  // namespace vortan::testing
