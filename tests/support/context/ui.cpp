// The menus' piece of the process context: the menu engine, the input and screen hosts and the world viewport the menus draw.
#include "ui/MenuDraw.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInputHost.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "menu engine: " + PointerText(&MenuEngine()) + "\n";
  text += "input host: " + PointerText(&ui::MenuInputHost()) + "\n";
  text += "screen host: " + PointerText(&ui::MenuScreenHost()) + "\n";
  text += "world viewport: " + PointerText(&ui::WorldViewport()) + "\n";
  text += "highlight colours: " + std::to_string(ui::HighlightColor(0)) + " " + std::to_string(ui::HighlightColor(1)) +
          " " + std::to_string(ui::HighlightColor(2)) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("ui", Describe), true);

}  // namespace
}  // namespace vortan::testing
