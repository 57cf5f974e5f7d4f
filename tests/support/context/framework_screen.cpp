// The screen base's piece of the process context: the host through which the screens reach the framework object.
#include "framework/screen/ScreenHost.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() { return "screen host: " + PointerText(GetScreenHost()) + "\n"; }

const bool g_added = (AddContextProbe("framework/screen", Describe), true);

}  // namespace
}  // namespace vortan::testing
