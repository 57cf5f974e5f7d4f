// CMerToolTip: the key prefix a tooltip shows before its own text.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CMerToolTip {
 public:
  // With the game option that shows hot keys on tooltips off: "". Else the
  // text, replaced by the name of the key bound to key1 (or, when key1 is
  // -1 or bound to no key, to key2), with the Ctrl prefix when that binding
  // needs Ctrl; " : " follows a result that is not empty. A key index
  // outside the 500-slot key table counts as -1 (the menus pass any 16-bit
  // number).
  static CString FormatTooltipPrefix(const CString& text, int16_t key1, int16_t key2);
};
