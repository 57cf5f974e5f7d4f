// Text helpers private to the script compiler and writer (views over normalized lines).
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/core/CString.h"

namespace vortan::script_text {

// Appends with room doubled when it runs out, so long texts build in linear time.
void Append(CString& to, std::string_view text);
CString Make(std::string_view text);
std::string_view View(const CString& text);
std::string_view Trim(std::string_view text);
// ASCII letters compared without case; every other byte as it is.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Leading white space, an optional sign, decimal digits up to the first
// other character; 0 without digits; held at the signed 32-bit ends.
int32_t ParseDecimal(std::string_view text);
// The string rule: the first character dropped (taken to be the opening
// quote), then up to the next double quote or the end.
std::string_view StringArgument(std::string_view argument);

}  // namespace vortan::script_text
