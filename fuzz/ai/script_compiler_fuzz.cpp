// Fuzzes the script compiler: the first byte picks trigger text, action text or a whole script; the records are then written back and the written text compiled again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../../tests/ai/ScriptIdsFixture.h"
#include "ai/ScriptCompiler.h"
#include "ai/ScriptedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vortan::testing::InstallScriptIds();
  static CScriptCompiler* compiler = new CScriptCompiler;  // as the game keeps one for its dialogs
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  CScript script;
  switch (data[0] % 3) {
    case 0: {
      compiler->CompileTriggerText(text);
      CScriptResponseSet none;
      if (compiler->m_pCondition) script.AddBlock(*compiler->m_pCondition, none);
      break;
    }
    case 1: {
      compiler->CompileActionText(text);
      CScriptResponseSet set;
      if (compiler->m_pResponse) set.AddResponse(*compiler->m_pResponse);
      script.AddBlock(CScriptCondition(), set);
      break;
    }
    default:
      compiler->CompileScriptText(text);
      script = *compiler->m_pScript;
      break;
  }
  CScriptedObject object(CAreaObject::kTypeCreature);
  CScriptCompiler writer;
  writer.WriteScriptText(script, object);
  compiler->CompileScriptText(std::string_view(writer.m_sSourceText.GetString(), size_t(writer.m_sSourceText.GetLength())));
  return 0;
}
