// What tests may change or watch in the device layer: injected faults and the call log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vortan::d3d9 {

// Faults the layer plays on demand; ResetFaults restores a healthy device.
struct FaultPlan {
  int32_t failDeviceCreations = 0;     // the next n CreateDevice calls fail
  bool loseDeviceAtNextPresent = false;  // that Present answers device lost
  int32_t failLocks = 0;               // the next n texture or buffer locks fail
  bool failReset = false;              // every Reset fails while set
  uint32_t pixelShaderVersion = 0xFFFF0300u;  // what the capabilities report
};
FaultPlan& Faults();
void ResetFaults();

// One line per device call while logging is on, such as
// "SetSamplerState 0 5 1" or "DrawPrimitive 5 0 3".
void SetCallLogging(bool on);
const std::vector<std::string>& CallLog();
void ClearCallLog();
// Lines of the log that begin with `prefix`.
int32_t CountCalls(const std::string& prefix);

}  // namespace vortan::d3d9
