// Texts and tokens of the rule tables through the program's talk table.
#include "rules/tables/RulesText.h"

#include "framework/core/CTalkTable.h"

namespace vortan {
namespace {
CTalkTable* g_talkTable = nullptr;
}  // namespace

void SetRulesTalkTable(CTalkTable* table) { g_talkTable = table; }
CTalkTable* GetRulesTalkTable() { return g_talkTable; }

CString RulesText(uint32_t strref) {
  if (!g_talkTable) return CString();
  TalkEntry entry;
  g_talkTable->Lookup(strref, entry, 0);
  return entry.text;
}

void SetRulesToken(const char* name, const CString& text) {
  if (g_talkTable) g_talkTable->m_tokens.SetAt(name, text);
}

}  // namespace vortan
