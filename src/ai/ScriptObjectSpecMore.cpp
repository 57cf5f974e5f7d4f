// Side tests and pattern matching of an identity specifier.
#include "ai/ScriptObjectSpec.h"

namespace {
vortan::ClassGroupTest g_classGroupTest = nullptr;
}

void vortan::SetClassGroupTest(ClassGroupTest test) { g_classGroupTest = test; }

bool CScriptObjectSpec::IsSameSide(const CScriptObjectSpec& other) const {
  return (m_EnemyAlly < 31 && other.m_EnemyAlly < 31) || (m_EnemyAlly >= 200 && other.m_EnemyAlly >= 200);
}

bool CScriptObjectSpec::IsOppositeSide(const CScriptObjectSpec& other) const {
  return (m_EnemyAlly < 31 && other.m_EnemyAlly >= 200) || (m_EnemyAlly >= 200 && other.m_EnemyAlly < 31);
}

bool CScriptObjectSpec::Match(const CScriptObjectSpec& pattern, int32_t, int32_t, int32_t) const {
  auto field = [](uint8_t want, uint8_t have) { return want == 0 || want == have; };
  bool classOk;
  if (pattern.m_Class >= 202 && pattern.m_Class <= 209)
    classOk = g_classGroupTest && g_classGroupTest(*this, pattern.m_Class);
  else
    classOk = field(pattern.m_Class, m_Class);
  return classOk && field(pattern.m_EnemyAlly, m_EnemyAlly) && field(pattern.m_General, m_General) &&
         field(pattern.m_Race, m_Race) && field(pattern.m_Specifics, m_Specifics) &&
         field(pattern.m_Gender, m_Gender) && field(pattern.m_Alignment, m_Alignment);
}
