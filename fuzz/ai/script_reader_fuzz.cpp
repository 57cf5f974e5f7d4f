// Fuzzes the compiled-script reader: the input is a script's text; the blocks read are then copied and evaluated.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScript script{CResRef("FUZZ")};
  script.ReadText(std::string_view(reinterpret_cast<const char*>(data), size), "FUZZ");
  CScript copy(script);
  CScriptedObject object(CAreaObject::kTypeCreature);
  vortan::ScriptList<CScriptTrigger> pending;
  pending.push_back(new CScriptTrigger(2, 0));
  delete copy.Evaluate(pending, &object);
  return 0;
}
