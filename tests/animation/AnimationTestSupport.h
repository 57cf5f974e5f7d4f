// The generated animation fixtures registered as resources, and a bare kind for the base's operations.
#pragma once

#include <string>

#include "animation/CreatureAnimation.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// Registers every file of the "animation" fixture folder by its stem and
// the type its extension names, again whenever the resource table was reset.
inline void RegisterAnimationFixtures() {
  if (dimmHasResource("FXA", 1000)) return;
  static const struct {
    const char* ext;
    int32_t type;
  } kTypes[] = {{".bmp", 1}, {".wav", 4}, {".bam", 1000}, {".2da", 1012}, {".ini", 0x802}};
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("animation").path())) {
    std::string ext = entry.path().extension().string();
    for (const auto& t : kTypes) {
      if (ext != t.ext) continue;
      Bytes bytes = ReadFile(entry.path()).value_or(Bytes{});
      RegisterResource(entry.path().stem().string().c_str(), t.type, bytes);  // copied
    }
  }
}

// The base with no kind of its own: Render draws nothing.
class BareAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

}  // namespace vortan::testing
