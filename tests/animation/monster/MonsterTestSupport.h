// The generated monster fixtures registered as resources, and a kind made through the factory.
#pragma once

#include <memory>
#include <string>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// Registers every file of the "monsteranims" fixture folder by its stem and
// the type its extension names, again whenever the resource table was reset.
inline void RegisterMonsterFixtures() {
  if (dimmHasResource("MSOLG1", 1000)) return;
  static const struct {
    const char* ext;
    int32_t type;
  } kTypes[] = {{".bmp", 1}, {".bam", 1000}, {".2da", 1012}, {".ini", 0x802}};
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("monsteranims").path())) {
    std::string ext = entry.path().extension().string();
    for (const auto& t : kTypes) {
      if (ext != t.ext) continue;
      Bytes bytes = ReadFile(entry.path()).value_or(Bytes{});
      RegisterResource(entry.path().stem().string().c_str(), t.type, bytes);
    }
  }
}

// The animation of `id` as kind T (null when the factory made another kind).
template <class T>
std::unique_ptr<T> Make(uint16_t id, uint16_t direction = 0, const uint8_t* colors = nullptr) {
  return std::unique_ptr<T>(dynamic_cast<T*>(CreateCreatureAnimation(id, colors, direction)));
}

}  // namespace vortan::testing
