// The script engine's piece of the process context: the script world it resolves objects through.
#include "ai/ScriptWorld.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "script world: " + PointerText(&GetScriptWorld()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("ai", Describe), true);

}  // namespace
}  // namespace vortan::testing
