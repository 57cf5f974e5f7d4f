// The part of CScript that the cache relies on: releasing a script's blocks.
#include "ai/CScript.h"

void CScript::Clear() {
  for (CAIConditionResponse* block : m_caConditionResponses) delete block;
  m_caConditionResponses.clear();
  m_caConditionResponses.shrink_to_fit();
}
