// CScriptCompiler: script source text to script records, and compiled scripts back to source text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ai/CScript.h"
#include "framework/core/CIdsList.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CScriptedObject;

namespace vortan {

// The text a script line is compiled from: ASCII letters and digits, every
// byte of 0x80 and above (so UTF-8 text survives), the double quote and
// ! # ( ) * , - . / [ ] _ stay; everything else goes. Two slashes next to
// each other in the input cut the rest of the text, also between quotes.
std::string NormalizeScriptText(std::string_view text);

}  // namespace vortan

// Compiles script source text line by line into conditions, responses and
// blocks through the IDS lists "TRIGGER", "ACTION" and "OBJECT", collecting
// every problem as one line of m_sErrors and never stopping; also writes
// compiled scripts back as source text into m_sSourceText. One caller at a
// time; each entry point resets it, so one compiler serves many texts.
class CScriptCompiler {
 public:
  // Objects and actions nest at most this deep inside one argument; deeper
  // text is reported and not followed.
  static constexpr int kMaxNesting = 16;
  static constexpr uint16_t kShapeUnknown = 0xFFFF;

  CScriptCompiler();
  ~CScriptCompiler();
  CScriptCompiler(const CScriptCompiler&) = delete;
  CScriptCompiler& operator=(const CScriptCompiler&) = delete;

  // --- Entry points. The caller then reads m_sErrors and copies the
  // triggers of m_pCondition or the actions of m_pResponse.
  void CompileTriggerText(std::string_view text);
  void CompileActionText(std::string_view text);
  // A whole script from mode 0: the blocks closed by END land in m_pScript.
  void CompileScriptText(std::string_view text);

  // --- Statement level.
  int16_t ParseLine(std::string_view line);
  void Reset();
  void StartCondition();
  void StartResponseSet();
  void StartResponse(uint16_t weight);
  void EndBlock();
  void ReportError(std::string_view message);

  // --- Look-ups by name (blanks trimmed, case ignored, first in list order).
  int16_t GetActionId(std::string_view name);
  int16_t GetTriggerId(std::string_view name);
  uint8_t GetObjectFunctionId(std::string_view name);
  CString GetIdsEntryText(const CIdsList& list, std::string_view name) const;
  static std::string_view TextBefore(std::string_view text, char c);
  static std::string_view TextAfter(std::string_view text, char c);

  // --- Signatures (shared with the writer).
  static uint16_t ClassifySignature(std::string_view entry, int32_t& count);
  static std::string_view GetParameter(std::string_view signature, int n);
  static std::string_view GetParameterType(std::string_view parameter);
  static std::string_view GetIdsListName(std::string_view parameter);
  static bool IsNotNameAreaPair(std::string_view signature);

  // --- Statements and arguments.
  void ParseTrigger(std::string_view line);
  CScriptAction ParseAction(std::string_view line);
  int32_t ParseIdsValue(std::string_view text, std::string_view listName);
  CPoint ParsePoint(std::string_view text);
  CScriptObjectSpec ParseObject(std::string_view text);
  CScriptObjectSpec ParseObjectFunction(std::string_view name);
  CScriptObjectSpec ParseNestedObject(std::string_view text);

  // --- Source writer: each appends to m_sSourceText.
  void WriteScriptText(const CScript& script, CScriptedObject& object);
  void WriteTrigger(const CScriptTrigger& trigger, CScriptedObject& object);
  void WriteResponses(const CScriptResponseSet& responses, CScriptedObject& object);
  void WriteAction(const CScriptAction& action, CScriptedObject& object);
  void WriteObject(const CScriptObjectSpec& spec);
  void WritePoint(int32_t x, int32_t y);
  void WriteIdsValue(int32_t value, std::string_view listName);
  bool AppendText(std::string_view text);

  int16_t m_nMode = 0;
  int32_t m_nLine = 0;
  std::unique_ptr<CScript> m_pScript;
  std::unique_ptr<CScriptResponseSet> m_pResponseSet;
  std::unique_ptr<CScriptCondition> m_pCondition;
  std::unique_ptr<CScriptResponse> m_pResponse;
  CString m_sErrors;
  CString m_sSourceText;
  CIdsList m_idsAction;
  CIdsList m_idsTrigger;
  CIdsList m_idsObject;

 private:
  void CompileLines(std::string_view text);
  void ReportNotFound(const char* kind, std::string_view name);
  static const CIdsEntry* FindByName(const CIdsList& list, std::string_view name);
  CScriptObjectSpec ParseObjectList(std::string_view text);
  void AppendNumber(int32_t value);
  void AppendQuoted(std::string_view text);

  int m_nActionDepth = 0;
  int m_nObjectDepth = 0;
};
