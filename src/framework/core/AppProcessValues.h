// Process-wide values the application reads from its options at start-up, for the code below it that reads them.
#pragma once

#include <cstdint>

namespace vortan {

// Set by the application object from the options file and put back to these
// start values when it goes; code without an application reads the start
// values.
struct AppProcessValues {
  int32_t strrefOn = 0;        // "Strref On"
  int32_t loggingOn = 0;       // "Logging On"
  int32_t forceLocalIP = 0;    // "Force Local IP"
  int32_t spriteMirror = 0;    // "Sprite Mirror"
  int32_t translucentShadows = 1;
  float spriteBlur = 5.0f;     // handed to the draw interface
  // The path search's node budget ("Path Search Nodes"), within 2000..400000.
  int32_t pathSearchNodes = 32000;
};
AppProcessValues& GetAppProcessValues();

}  // namespace vortan
