// The script engine's piece of the process context: the script world it resolves objects through and the dispatcher's scratch action.
#include "ai/ActionDispatch.h"
#include "ai/CScript.h"
#include "ai/ScriptWorld.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "script world: " + PointerText(&GetScriptWorld()) + "\n";
  const CScriptAction& scratch = DispatchScratchAction();
  text += "dispatch scratch action: " + std::to_string(scratch.m_id) + " " + std::to_string(scratch.m_number1) +
          " \"" + std::string(scratch.m_string1.GetString()) + "\"\n";
  return text;
}

const bool g_added = (AddContextProbe("ai", Describe), true);

}  // namespace
}  // namespace vortan::testing
