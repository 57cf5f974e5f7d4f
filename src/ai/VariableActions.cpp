// Writing script variables for the base actions and announcing each write.
#include "ai/VariableActions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameVariables.h"
#include "net/NetMessageSetVariable.h"

namespace vortan::vars {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr size_t kScopeLength = 6;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// The dice of 364: int1 throws (none when it is below 1) of 1..int2, each 1
// when int2 is below 1, plus int3; the sum held in the int32 range.
int32_t DiceValue(const CScriptAction& a) {
  const uint32_t throws = a.m_number1 > 0 ? uint32_t(a.m_number1) : 0;
  const uint32_t sides = a.m_number2 > 0 ? uint32_t(a.m_number2) : 0;
  const int64_t sum = int64_t(throws > 0 ? RollDice(throws, sides, 0) : 0) + a.m_number3;
  return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

uint16_t SetVariableNumber(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  const std::string joined = Upper(a.m_string1.GetString());
  std::string scope = joined.substr(0, std::min(joined.size(), kScopeLength));
  // The name as every table keeps it (blanks removed, upper case, 32
  // characters at most), which is also what the other players are told.
  char normal[32];
  size_t length = 0;
  CGameVariableTable::NormaliseName(std::string_view(joined).substr(scope.size()), normal, length);
  const std::string name(normal, length);
  if (a.m_id == 307) scope = "GLOBAL";
  const int32_t value = a.m_id == 364 ? DiceValue(a) : a.m_number1;
  const TriggerVariable found = ReadJoinedVariable(self, CString((scope + name).c_str()));
  if (found.table == nullptr) return kDone;
  if (found.variable != nullptr) {
    found.variable->m_intValue = value;
  } else {
    CGameVariable record;
    record.SetName(name);
    record.m_intValue = value;
    found.table->SetVariable(record);
  }
  self.PostObjectMessage(std::make_unique<CNetMessageSetVariable>(scope, name, value, uint8_t(0), self.m_id, self.m_id));
  return kDone;
}

}  // namespace vortan::vars
