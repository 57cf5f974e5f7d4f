// The talk-table texts and tokens that the rule tables use for class, race and alignment names.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CTalkTable;

namespace vortan {

// The program's talk table as the rules reach it. The application object
// hands its table here when it builds it; without one every text is empty
// and tokens are dropped.
void SetRulesTalkTable(CTalkTable* table);
CTalkTable* GetRulesTalkTable();

// The text of a string reference (undecorated by nothing but the talk
// table's own strref display), empty for -1 or without a talk table.
CString RulesText(uint32_t strref);
// Sets a display token of the talk table.
void SetRulesToken(const char* name, const CString& text);

}  // namespace vortan
