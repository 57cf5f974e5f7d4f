// Exit steps and the final exit.
#include "framework/core/Exit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vortan {
namespace {
// Built on first use, so steps can be registered during static initialisation.
std::vector<ExitStep>& Steps() {
  static std::vector<ExitStep> steps;
  return steps;
}
bool g_exiting = false;
}  // namespace

void RegisterExitStep(ExitStep step) { Steps().push_back(step); }

void ExitProgram(int code) {
  if (!g_exiting) {
    // Set before the loop, so a step that calls ExitProgram itself goes straight to the flush and
    // exit.
    g_exiting = true;
    auto& steps = Steps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
  }
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace vortan
