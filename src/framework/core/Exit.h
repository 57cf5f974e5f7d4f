// The one way out of the process.
#pragma once

namespace vortan {

// Runs the registered exit steps (last registered first), flushes the
// standard streams and ends the process with `code`: 0 for a normal exit,
// non-zero for a fatal stop or a failed start.
[[noreturn]] void ExitProgram(int code);

// A step to run before the process ends (for example writing the options).
// Steps run once, on the first ExitProgram call only.
using ExitStep = void (*)();
void RegisterExitStep(ExitStep step);

}  // namespace vortan
