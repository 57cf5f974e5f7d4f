// The resource manager's piece of the process context: what is mounted and registered, and its services.
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

// Two probes describe the resource manager's state as text. One covers mounted archives, search
// folders and the service object, while the other reports just the resource count and is added
// under the strict-only rule.
std::string DescribeCount() { return std::to_string(dimmGetResourceCount()) + "\n"; }

std::string Describe() {
  using namespace vortan;
  std::string text;
  text += "archives (BIF): " + std::to_string(dimmGetBifCount()) + "\n";
  text += "zip archives: " + std::to_string(dimmGetArchiveCount()) + " with " +
          std::to_string(dimmGetArchiveEntryCount()) + " entries\n";
  const int32_t folders = dimmGetSearchFolderCount();
  // One line is written per folder in index order, so a changed order alters the text just as an
  // added folder does.
  for (int32_t i = 0; i < folders; ++i) {
    const CResourceFolder folder = dimmGetSearchFolder(i);
    text += "folder " + std::to_string(i) + ": " + std::string(folder.path.GetString()) + "\n";
  }
  text += "services: " + PointerText(&GetResourceServices()) + "\n";
  return text;
}

// The comma operators run both registrations while this constant is initialised, and true is
// merely its value.
const bool g_added = (AddContextProbe("resource mounts", Describe),
                      AddContextProbe("registered resources", DescribeCount, ContextRule::kStrictOnly), true);

}  // namespace
}  // namespace vortan::testing
