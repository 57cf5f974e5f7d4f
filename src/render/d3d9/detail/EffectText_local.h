// Inside the effect layer: the parsed form of an effect text, apart from any device so it can be fuzzed alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vortan::d3d9::detail {

// An effect text is lines of directives and two GLSL sections:
//   @model <n>                the least pixel shader model it needs (1 to 3)
//   @sampler <name> <index>   a sampler2D parameter read through sampler 0 or 1
//   @vertex / @fragment       the start of each GLSL section
// Every `uniform` of the sections is a parameter of that name.
struct EffectText {
  int32_t model = 2;
  std::vector<std::pair<std::string, int32_t>> samplers;
  std::string vertex, fragment;
};

// False with a line-numbered reason for an unknown directive or a missing section.
bool ParseEffectText(std::string_view text, EffectText& out, std::string& error);

}  // namespace vortan::d3d9::detail
