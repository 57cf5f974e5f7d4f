// Drives the folder-search mask with a mask and a name from the input (split at the first newline).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/Paths.h"
#include "framework/core/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t cut = in.find('\n');
  std::string_view mask = in.substr(0, cut);
  std::string_view name = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  bool hit = vortan::WildcardMatch(mask, name);

  // What must hold whatever the input: a mask never reaches another folder,
  // and a plain name fits itself in any case.
  bool separator = mask.find_first_of("/\\") != std::string_view::npos;
  if (hit && separator) __builtin_trap();
  if (hit && (name == "." || name == "..") && mask != "*" && mask != "*.*") __builtin_trap();
  bool plain = !name.empty() && name != "." && name != ".." &&
               name.find_first_of("*?/\\") == std::string_view::npos;
  if (plain) {
    std::string upper(name);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!vortan::WildcardMatch(name, upper) || !vortan::WildcardMatch(upper, name)) __builtin_trap();
    if (!vortan::WildcardMatch("*", name)) __builtin_trap();
  }
  // A name accepted as staying inside a folder has no ".." component.
  if (vortan::IsNameInsideFolder(mask)) {
    std::string n = vortan::NormalizeSeparators(mask);
    if (n[0] == '/' || n == ".." || n.rfind("../", 0) == 0 || n.find("/../") != std::string::npos ||
        (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0))
      __builtin_trap();
  }
  return 0;
}
