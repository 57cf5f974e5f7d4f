// CNetMessageSetDialog: a creature's dialog resource changed on every machine.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "net/NetMessages.h"

// The creature and its new dialog's name. The sender has set its own copy;
// the other players set theirs when the transport carries it, so its run
// here does nothing.
class CNetMessageSetDialog : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'C';
  static constexpr uint8_t kSubtype = 68;
  static constexpr int32_t kCategory = 3;
  CNetMessageSetDialog(int32_t creature, const CString& dialog)
      : CLandedNetMessage(kKind, kSubtype, kCategory), m_target(creature), m_dialog(dialog) {}
  int32_t m_target;
  CString m_dialog;
};
