// Fuzz target: the effect texts of the Direct3D layer (directives and GLSL sections), which come from game data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/d3d9/detail/EffectText_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::d3d9::detail::EffectText parsed;
  std::string error;
  const bool ok =
      vortan::d3d9::detail::ParseEffectText(std::string_view(reinterpret_cast<const char*>(data), size), parsed, error);
  // A text that parses has both sections and only samplers 0 and 1.
  if (ok && (parsed.vertex.empty() || parsed.fragment.empty())) __builtin_trap();
  for (const auto& s : parsed.samplers) {
    if (s.second < 0 || s.second > 1) __builtin_trap();
  }
  return 0;
}
