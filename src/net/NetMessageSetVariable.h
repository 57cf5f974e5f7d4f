// CNetMessageSetVariable: a variable of a scope set (or added to) on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/NetMessages.h"

// The scope ("GLOBAL", "LOCALS", "MYAREA" or an area's name), the
// variable's name, the value, the flag (0 sets, 1 adds) and the object IDs
// it comes from and goes to (-1 when nobody in particular). Category 4: it
// runs on the poster's machine too, so a poster that adds leaves the adding
// to the message. The run is the game's (game/VariableMessages.cpp).
class CNetMessageSetVariable : public CGameMessage<53, 4> {
 public:
  CNetMessageSetVariable() = default;
  CNetMessageSetVariable(std::string scope, std::string name, int32_t value, uint8_t flag, int32_t source = -1,
                         int32_t target = -1)
      : CGameMessage(source, target), m_scope(std::move(scope)), m_name(std::move(name)),
        m_value(value), m_flag(flag), m_source(source), m_target(target) {}
  // Target reference (nothing written when it is gone), the name and the
  // scope as string texts, the value, the mode byte.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Sets (or, with mode 1, adds to) the variable of the scope's table,
  // making it when missing; a global that the achievement table names is
  // reported to the store platform.
  void Run() override;
  std::string m_scope;
  std::string m_name;
  int32_t m_value = 0;
  uint8_t m_flag = 0;
  int32_t m_source = -1;
  int32_t m_target = -1;
};
