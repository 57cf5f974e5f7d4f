// The drawing's piece of the process context: the recorder's back end, the selected one and the process's video object.
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "render/draw/ProcessVideo.h"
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

// A video object left installed would be drawn to by the next test.
std::string DescribeVideo() { return "process video: " + PointerText(vortan::ProcessVideo()) + "\n"; }

const bool g_added = (AddContextProbe("draw back end", Describe, ContextRule::kStrictOnly),
                      AddContextProbe("process video", DescribeVideo), true);

}  // namespace
}  // namespace vortan::testing
