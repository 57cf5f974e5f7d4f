// The script API's piece of the process context: the character table export.
#include "game/CharacterTableSeam.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "character table export: " + PointerText(&CharacterTableExport()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("scripting", Describe), true);

}  // namespace
}  // namespace vortan::testing
