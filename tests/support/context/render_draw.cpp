// The drawing's piece of the process context: the recorder's back end and the selected one.
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "back end: " + PointerText(TheDrawRecorder().Backend()) + "\n";
  text += "selected back end: " + std::to_string(drawapi::GetBackend()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("draw back end", Describe, ContextRule::kStrictOnly), true);

}  // namespace
}  // namespace vortan::testing
