// The variable-record message: a whole variable record stored in the table of a scope on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameVariables.h"
#include "net/NetMessages.h"

// The record goes into the table its scope names, in any letter case
// ("GLOBAL" the game's, "LOCALS" the target creature's, "MYAREA" the
// target's area's, else the loaded area of that name), replacing the one of
// its name. Category 4. On the wire the target reference (nothing is sent
// when it is gone), the scope as a string text and the 84-byte record field
// by field.
class CNetMessageSetVariableRecord : public CGameMessage<101, 4> {
 public:
  CNetMessageSetVariableRecord() = default;
  CNetMessageSetVariableRecord(const std::string& scope, const CGameVariable& record, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_scope(scope), m_record(record) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  std::string m_scope;
  CGameVariable m_record;
};
