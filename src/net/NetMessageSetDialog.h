// CNetMessageSetDialog: a creature's dialog resource changed on every machine.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "net/NetMessages.h"

// The creature and its new dialog's name. The sender has set its own copy;
// the other players set theirs when the transport carries it, so its run
// here does nothing.
class CNetMessageSetDialogResRef : public CGameMessage<68, 3> {
 public:
  CNetMessageSetDialogResRef() = default;
  CNetMessageSetDialogResRef(int32_t creature, const CString& dialog)
      : CGameMessage(creature, creature), m_target(creature), m_dialog(dialog) {}
  int32_t m_target;
  CString m_dialog;
};

