// The breakdown line of a to-hit or damage roll, built in one buffer (a swing formats two dozen numbers).
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "framework/core/CString.h"

namespace vortan::detail {

class CombatText {
 public:
  CombatText() { m_text.reserve(320); }
  // prefix, the decimal value, suffix: what "prefix%dsuffix" gives.
  void Add(const char* prefix, int32_t value, const char* suffix = "") {
    m_text += prefix;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    m_text.append(digits, end);
    m_text += suffix;
  }
  void Add(const char* text) { m_text += text; }
  void Add(const CString& text) { m_text += static_cast<const char*>(text); }
  CString Text() const { return CString(m_text.c_str()); }

 private:
  std::string m_text;
};

}  // namespace vortan::detail
