// The source writer: compiled scripts back to script source text, and the ".baf" file under the user folder.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptCompilerText.h"
#include "ai/ScriptedObject.h"
#include "framework/core/CFile.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/TableResources.h"

using namespace vortan::script_text;

// The returned value is constant and the callers here ignore it. The text goes onto the end of
// m_sSourceText, so the order of calls is the order of the output and nothing written earlier is
// revisited.
bool CScriptCompiler::AppendText(std::string_view text) {
  Append(m_sSourceText, text);
  return true;
}

// The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
// int32_t.
void CScriptCompiler::AppendNumber(int32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  AppendText(buf);
}

void CScriptCompiler::AppendQuoted(std::string_view text) {
  AppendText("\"");
  AppendText(text);
  AppendText("\"");
}

// Blocks, triggers, responses and actions come out in stored order. The object is needed because
// each trigger is evaluated against it while the text is written, so the same script can give
// different trailing comments for another object or at another moment.
void CScriptCompiler::WriteScriptText(const CScript& script, CScriptedObject& object) {
  for (const CScriptBlock* block : script.m_caConditionResponses) {
    AppendText("IF\n");
    for (const CScriptTrigger* trigger : block->m_condition.m_triggers) WriteTrigger(*trigger, object);
    AppendText("THEN\n");
    WriteResponses(block->m_responseSet, object);
    AppendText("END\n\n");
  }
}

// A response set with no responses writes nothing, which leaves END directly after THEN. Each
// response's weight follows the # sign, so a weight of 100 gives "RESPONSE #100", with its actions
// indented one tab deeper.
void CScriptCompiler::WriteResponses(const CScriptResponseSet& responses, CScriptedObject& object) {
  for (const CScriptResponse* response : responses.m_responses) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "\tRESPONSE #%d\n", int(response->m_weight));
    AppendText(buf);
    for (const CScriptAction* action : response->m_actions) WriteAction(*action, object);
  }
}

// The stored trigger holds only an ID and raw fields. The signature found under that ID supplies
// the name before the parenthesis, the shape that says which fields are arguments, and the IDS
// list that turns each number into a symbol.
void CScriptCompiler::WriteTrigger(const CScriptTrigger& trigger, CScriptedObject& object) {
  const CIdsEntry* entry = m_idsTrigger.Find(int32_t(trigger.m_id));
  const std::string_view signature = entry ? View(entry->m_line) : std::string_view();
  int32_t count = 0;
  const uint16_t shape = ClassifySignature(signature, count);
  // Parameters are counted from 1 in signature order, so the number passed must be the argument's
  // place in the written call: 2 for a value after an object, 3 for a value after two strings.
  auto list = [&](int n) { return GetIdsListName(GetParameter(signature, n)); };
  AppendText("\t");
  if (trigger.IsNegated()) AppendText("!");
  AppendText(TextBefore(signature, '('));
  AppendText("(");
  const std::string_view s1 = View(trigger.m_string1);
  switch (shape) {
    case 4:
      WriteObject(trigger.m_object);
      break;
    case 5:
      break;
    case 6:
      WriteIdsValue(trigger.m_param1, list(1));
      break;
    case 9:
      WriteObject(trigger.m_object);
      AppendText(",");
      WriteIdsValue(trigger.m_param1, list(2));
      break;
    case 13:
    case 33:
      // One stored string carries two arguments: its first six characters are the second, the rest
      // the first. "AB1234Door" is written as "Door","AB1234". The min keeps the start within the
      // string, since substr throws when it begins past the end; a string of six or fewer
      // characters gives an empty first argument.
      AppendQuoted(s1.substr(std::min<size_t>(6, s1.size())));
      AppendText(",");
      AppendQuoted(s1.substr(0, 6));
      AppendText(",");
      WriteIdsValue(trigger.m_param1, list(3));
      if (shape == 33) {
        AppendText(",");
        WriteIdsValue(trigger.m_param2, list(4));
      }
      break;
    default: {
      char buf[48];
      std::snprintf(buf, sizeof buf, " Line Number:%ld\n", long(m_nLine));
      AppendText("Parser Error: Unknown statement");
      AppendText(buf);
      break;
    }
  }
  // The closing text ends the line, so every trigger stands on its own line with its result as a
  // source comment.
  AppendText(")\t");
  // The test asks about the trigger as stored: negation is not applied.
  AppendText(object.EvaluateStatusTrigger(trigger) != 0 ? "// <TRUE>\n" : "// <FALSE>\n");
}

// Works as WriteTrigger does, from the signature under the action's ID, but evaluates nothing, so
// the object goes unused and no result comment follows.
void CScriptCompiler::WriteAction(const CScriptAction& action, CScriptedObject& object) {
  (void)object;
  const CIdsEntry* entry = m_idsAction.Find(int32_t(action.m_id));
  const std::string_view signature = entry ? View(entry->m_line) : std::string_view();
  int32_t count = 0;
  const uint16_t shape = ClassifySignature(signature, count);
  auto number = [&](int32_t value, int position) { WriteIdsValue(value, GetIdsListName(GetParameter(signature, position))); };
  auto comma = [&] { AppendText(","); };
  const std::string_view s1 = View(action.m_string1);
  // The same split of a joined string as in WriteTrigger: what follows the sixth character is
  // written first, then the first six.
  auto nameAndArea = [&] {
    AppendQuoted(s1.substr(std::min<size_t>(6, s1.size())));
    comma();
    AppendQuoted(s1.substr(0, 6));
  };
  AppendText("\t\t");
  AppendText(TextBefore(signature, '('));
  AppendText("(");
  switch (shape) {
    case 1:
      WritePoint(action.m_point.x, action.m_point.y);
      break;
    case 2:
    case 32:
      WritePoint(action.m_point.x, action.m_point.y);
      comma();
      // A point counts as one parameter although it holds two coordinates, so the number after it
      // is parameter 2.
      number(action.m_number1, 2);
      if (shape == 32) {
        comma();
        number(action.m_number2, 3);
      }
      break;
    case 3:
      WriteObject(action.m_target);
      comma();
      number(action.m_number1, 2);
      comma();
      WriteObject(action.m_target2);
      break;
    case 4:
      WriteObject(action.m_target);
      break;
    case 6:
      number(action.m_number1, 1);
      break;
    case 7:
      WriteObject(action.m_target);
      comma();
      WritePoint(action.m_point.x, action.m_point.y);
      break;
    case 8:
      WriteObject(action.m_target);
      comma();
      WriteObject(action.m_target2);
      break;
    case 9:
      WriteObject(action.m_target);
      comma();
      number(action.m_number1, 2);
      break;
    case 11:
    case 12:
    case 20:
    case 21: {
      AppendQuoted(s1);
      // The shape settles how many numbers follow the string. The string is parameter 1, hence i +
      // 2 below: shape 20 writes m_number1 with the list of parameter 2 and m_number2 with that of
      // parameter 3.
      const int numbers = shape == 11 ? 0 : shape == 12 ? 1 : shape == 20 ? 2 : 3;
      const int32_t values[3] = {action.m_number1, action.m_number2, action.m_number3};
      for (int i = 0; i < numbers; ++i) {
        comma();
        number(values[i], i + 2);
      }
      break;
    }
    case 13:
    case 33:
    case 37:
    case 34:
    case 35: {
      if (shape == 34 || shape == 35) {
        AppendQuoted(s1);
        comma();
        AppendQuoted(View(action.m_string2));
      } else {
        nameAndArea();
      }
      // Two strings come first here, so the numbers start at parameter 3. Shape 37 writes three,
      // for parameters 3, 4 and 5; shapes 33 and 35 write two.
      const int numbers = (shape == 13 || shape == 34) ? 1 : shape == 37 ? 3 : 2;
      const int32_t values[3] = {action.m_number1, action.m_number2, action.m_number3};
      for (int i = 0; i < numbers; ++i) {
        comma();
        number(values[i], i + 3);
      }
      break;
    }
    case 14:
    case 36:
      number(action.m_number1, 1);
      comma();
      number(action.m_number2, 2);
      if (shape == 36) {
        comma();
        number(action.m_number3, 3);
      }
      break;
    default:
      break;
  }
  AppendText(")\n");
}

void CScriptCompiler::WritePoint(int32_t x, int32_t y) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[%d.%d]", x, y);
  AppendText(buf);
}

// Falls back to the plain number both when the parameter names no list and when the list has no
// entry for the value, so a value is never dropped. The list is loaded anew on each call.
void CScriptCompiler::WriteIdsValue(int32_t value, std::string_view listName) {
  if (!listName.empty()) {
    CIdsList list;
    vortan::LoadIds(list, CResRef(std::string(listName).c_str()), false);
    if (const CIdsEntry* e = list.Find(value)) {
      AppendText(View(e->m_line));
      return;
    }
  }
  AppendNumber(value);
}

void CScriptCompiler::WriteObject(const CScriptObjectSpec& spec) {
  int n = 0;
  while (n < 5 && spec.m_Identifiers[n] != 0) ++n;
  // Identifiers are used up to the first zero, at most five, and written from last to first, so
  // index 0 ends up innermost. With A and B stored and the name "Bob", the result is B(A("Bob")).
  // The parenthesis is opened even when an identifier has no entry, because the closing loop
  // writes n of them.
  for (int i = n - 1; i >= 0; --i) {
    const CIdsEntry* e = m_idsObject.Find(int32_t(spec.m_Identifiers[i]));
    if (e) AppendText(Trim(View(e->m_line)));
    AppendText("(");
  }
  // A name takes precedence: when it is not blank, the seven category values are left out.
  if (!Trim(View(spec.m_name)).empty()) {
    AppendQuoted(View(spec.m_name));
  } else if (!CScriptObjectSpec::ANYONE.Match(spec, 0, 0, 0)) {
    // kLists and values are paired by index, so a change of order in one must be made in the
    // other.
    static const char* const kLists[7] = {"EA", "GENERAL", "RACE", "CLASS", "SPECIFIC", "GENDER", "ALIGN"};
    const uint8_t values[7] = {spec.m_EnemyAlly, spec.m_General, spec.m_Race,     spec.m_Class,
                               spec.m_Specifics, spec.m_Gender,  spec.m_Alignment};
    AppendText("[");
    for (int i = 0; i < 7; ++i) {
      WriteIdsValue(values[i], kLists[i]);
      AppendText(".");
    }
    AppendText("]");
  }
  for (int i = 0; i < n; ++i) AppendText(")");
}

namespace {

constexpr std::string_view kHomePrefix = "home:/";

// The ".baf" path of a script under the user folder. The folder comes from
// Lua that UI scripts (data) can reach, the name from data: an absolute
// folder, one with a ".." component, and a name that could name another
// folder or a hidden file are refused, so nothing lands outside the user
// folder.
std::optional<std::string> SourcePath(std::string_view folder, std::string_view name) {
  const std::string& home = vortan::HomeRoot();
  if (home.empty()) {
    vortan::LogWarn("Script source %.*s: no user folder to write into", int(name.size()), name.data());
    return std::nullopt;
  }
  // The explicit length 4 makes the NUL part of the searched set; without it the view would end
  // before that character. Refusing a leading dot also covers "." and "..".
  if (name.empty() || name.front() == '.' || name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    vortan::LogWarn("Script source: refused script name \"%.*s\"", int(name.size()), name.data());
    return std::nullopt;
  }
  std::string f = vortan::NormalizeSeparators(folder);
  // The prefix is removed so that the rest is relative to the user folder. "home:/scripts/"
  // becomes "scripts", and "home:/" becomes empty, which selects the user folder itself.
  if (std::string_view(f).substr(0, kHomePrefix.size()) == kHomePrefix) f.erase(0, kHomePrefix.size());
  while (!f.empty() && f.back() == '/') f.pop_back();
  std::string dir = home;
  if (!f.empty()) {
    std::optional<std::string> inside = vortan::ResolveInside(home, f);
    if (!inside) {
      vortan::LogWarn("Script source %.*s: refused folder \"%.*s\"", int(name.size()), name.data(),
                      int(folder.size()), folder.data());
      return std::nullopt;
    }
    dir = *inside;
  }
  // The file name is resolved against the chosen folder as a second check, after the folder was
  // resolved against the user folder.
  return vortan::ResolveInside(dir, std::string(name) + ".baf");
}

}  // namespace

// The text is complete before the path is checked, so the triggers are evaluated on the object
// even when the path is refused and no file is written.
void CScript::WriteSource(const CString& folder, CScriptedObject& object) const {
  CScriptCompiler compiler;
  compiler.WriteScriptText(*this, object);
  const CString name = m_cResRef.ToString();
  const std::optional<std::string> path = SourcePath(View(folder), View(name));
  if (!path) return;
  CFile file;
  if (!file.Open(path->c_str(), CFile::modeCreate | CFile::modeWrite)) return;  // not reported, as before
  file.Write(compiler.m_sSourceText.GetString(), uint32_t(compiler.m_sSourceText.GetLength()));
  file.Close();
}
