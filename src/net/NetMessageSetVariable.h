// CNetMessageSetVariable: a variable of a scope set (or added to) on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "net/NetMessages.h"

// The scope ("GLOBAL", "LOCALS", "MYAREA" or an area's name), the
// variable's name, the value, the flag (0 sets, 1 adds) and the object IDs
// it comes from and goes to (-1 when nobody in particular). The poster has
// set its own copy already; the other machines set theirs when the
// transport carries it, so its run here does nothing.
class CNetMessageSetVariable : public CGameMessage<53, 4> {
 public:
  CNetMessageSetVariable() = default;
  CNetMessageSetVariable(std::string scope, std::string name, int32_t value, uint8_t flag, int32_t source = -1,
                         int32_t target = -1)
      : CGameMessage(source, target), m_scope(std::move(scope)), m_name(std::move(name)),
        m_value(value), m_flag(flag), m_source(source), m_target(target) {}
  std::string m_scope;
  std::string m_name;
  int32_t m_value;
  uint8_t m_flag;
  int32_t m_source;
  int32_t m_target;
};
