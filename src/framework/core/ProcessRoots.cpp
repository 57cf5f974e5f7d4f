// The process context's path roots.
#include "framework/core/ProcessRoots.h"

#include <unistd.h>

#include <vector>

#include "framework/core/Paths.h"
#include "framework/core/TextConversion.h"

namespace vortan {
namespace {

struct Roots {
  std::string install;
  std::string home;
};

// Never destroyed: paths are still resolved by static objects torn down at
// exit.
Roots& TheRoots() {
  static Roots* roots = new Roots;
  return *roots;
}

}  // namespace

void ComputeRoots(std::string_view applicationName) {
  Roots& r = TheRoots();
  r.install.clear();
  r.home.clear();
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size()) != nullptr) {
    std::string root = NormalizeSeparators(cwd.data());
    // The limit counts the units of the system's wide form, not bytes.
    ptrdiff_t units = Utf16LengthOfUtf8(root);
    if (units >= 0 && units <= kMaxInstallRootUnits) r.install = std::move(root);
  }
  std::string documents = DocumentsFolder();
  if (!documents.empty()) r.home = NormalizeSeparators(documents) + "/" + std::string(applicationName);
}

const std::string& InstallRoot() { return TheRoots().install; }
const std::string& HomeRoot() { return TheRoots().home; }

void ClearRoots() {
  TheRoots().install.clear();
  TheRoots().home.clear();
}

}  // namespace vortan
