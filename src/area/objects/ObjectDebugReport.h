// The lines of an area object's debug report, each shown through the object services as it is made.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "area/objects/ObjectServices.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

namespace vortan {

// Doors and regions report the same place and trap lines, in the same
// words; each report adds its own lines through Line.
class ObjectDebugReport {
 public:
  explicit ObjectDebugReport(IAreaObjectServices& services) : services_(services) {}

  // One formatted line (at most 255 characters); nothing when it formats
  // to nothing.
  __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) services_.DisplayText(CString(line));
  }
  void Text(const CString& text) { services_.DisplayText(text); }
  static const char* YesNo(bool b) { return b ? "TRUE" : "FALSE"; }

  // Where the object is: its area's name (empty without one) and position.
  void Place(const CResRef* area, const CPoint& pos) {
    const uint8_t* name = area != nullptr ? area->GetResRef() : reinterpret_cast<const uint8_t*>("");
    Line("Current Area: %.*s", Length(name, 8), name);
    Line("Current Position: x=%d y=%d", pos.x, pos.y);
  }
  // The trap: its key, state, difficulties, script and launching point.
  void Trap(const uint8_t (&key)[8], bool trapped, bool detected, bool resets, int detectDifficulty,
            int removeDifficulty, const uint8_t (&script)[8], const CPoint& launch) {
    Line("Key Type: %.*s", Length(key, 8), key);
    Line("Trapped: %s", YesNo(trapped));
    Line("Trap Detected: %s", YesNo(detected));
    Line("Reset Trap: %s", YesNo(resets));
    Line("Trap Detection Difficulty: %d%%", detectDifficulty);
    Line("Trap Removal Difficulty: %d%%", removeDifficulty);
    Line("Trap Script: %.*s", Length(script, 8), script);
    Line("Trap Launching Point: x=%d y=%d", launch.x, launch.y);
  }

  // The length of a name field that files do not terminate.
  static int Length(const uint8_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return int(n);
  }

 private:
  IAreaObjectServices& services_;
};

}  // namespace vortan
