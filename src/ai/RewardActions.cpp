// Experience from a variable and the sum of two globals, for the base actions.
#include <cstdint>

#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "ai/VariableActions.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"

namespace vortan::vars {

uint16_t AddExperienceFromVariable(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game != nullptr) game->AddPartyExperience(uint32_t(ReadSplit(self)));
  return 0xFFFF;
}

uint16_t AddGlobalToGlobal(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return 0xFFFE;
  const CScriptAction& a = self.m_curAction;
  const CGameVariable* b = game->m_variables.FindVariable(a.m_string2.GetString());
  if (b == nullptr) return 0xFFFE;
  const CGameVariable* first = game->m_variables.FindVariable(a.m_string1.GetString());
  // Wrapping like the 32-bit values they are, without the overflow.
  const int32_t sum = first != nullptr ? int32_t(uint32_t(first->m_intValue) + uint32_t(b->m_intValue)) : b->m_intValue;
  WriteVariable(self, "GLOBAL", a.m_string1.GetString(), sum);
  return 0xFFFF;
}

}  // namespace vortan::vars
