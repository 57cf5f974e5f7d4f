// The core's piece of the process context: the roots, the talk table and the add-on catalogue that the core's seams hold.
#include "framework/core/AddOnCatalogueSeam.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessRoots.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

std::string DescribeRoots() { return "install root: " + InstallRoot() + "\nhome root: " + HomeRoot() + "\n"; }

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "application talk table: " + PointerText(ApplicationTalkTable()) + "\n";
  text += "add-on catalogue: " + PointerText(&GetAddOnCatalogue()) + "\n";
  text += "application host: " + PointerText(&GetAppHost()) + "\n";
  return text;
}

const bool g_added = (AddContextProbe("framework/core", Describe),
                      AddContextProbe("path roots", DescribeRoots, ContextRule::kStrictOnly), true);

}  // namespace
}  // namespace vortan::testing
