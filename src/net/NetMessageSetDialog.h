// CNetMessageSetDialog: a creature's dialog resource changed on every machine.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "net/NetMessages.h"

// The creature and its new dialog's name. The sender has set its own
// copy; running it stores the name again, which changes nothing there.
class CNetMessageSetDialogResRef : public CGameMessage<68, 3> {
 public:
  CNetMessageSetDialogResRef() = default;
  CNetMessageSetDialogResRef(int32_t creature, const CString& dialog)
      : CGameMessage(creature, creature), m_target(creature), m_dialog(dialog) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0;
  CString m_dialog;
};

