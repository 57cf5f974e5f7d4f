// StandInCalls: the call log that a stand-in screen or panel keeps until its real subsystem replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

namespace vortan {

// A stand-in keeps every operation it is asked for, with the converted
// arguments, as one line "Name(a, b)": numbers in decimal (a truth value as
// 0 or 1), texts as their characters (a null text as nothing). Callers see
// the effect of their calls through it until the screen does the work.
// Menus ask some of these every frame, so only the latest calls are kept.
class StandInCalls {
 public:
  static constexpr size_t kKept = 64;
  template <class... Args>
  void Record(const char* name, const Args&... args) {
    std::string line = name;
    line += '(';
    bool first = true;
    ((line += first ? "" : ", ", first = false, line += Text(args)), ...);
    line += ')';
    if (m_calls.size() >= kKept) m_calls.erase(m_calls.begin());
    m_calls.push_back(std::move(line));
  }
  // The last call kept, "" when none.
  std::string LastCall() const { return m_calls.empty() ? std::string() : m_calls.back(); }

  std::vector<std::string> m_calls;

 private:
  static std::string Text(const char* text) { return text != nullptr ? text : ""; }
  static std::string Text(const CString& text) { return text.GetString() != nullptr ? text.GetString() : ""; }
  static std::string Text(const CResRef& name) { return name.ToString().GetString(); }
  template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
  static std::string Text(T value) {
    if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
    else return std::to_string(value);
  }
};

}  // namespace vortan
