// The visuals' factory when the registry is full: no object is left behind, and the creator gets null.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/AnimationVisuals.h"

using namespace vortan::testing;

namespace {

TEST(AnimationVisualsFactory, AFullRegistryGivesNullAndFreesTheHalfBuiltObject) {
  AreaBuilder b;
  // Fill every slot: ordinary objects past the recycling threshold, then
  // the temporary slots that visual effects would take from there on.
  std::vector<std::unique_ptr<CAreaObject>> fillers;
  for (uint8_t type : {CAreaObject::kTypeCreature, CAreaObject::kTypeVisualEffect}) {
    for (;;) {
      auto o = std::make_unique<CAreaObject>(type);
      int32_t id = -1;
      CObjectRegistry::Add(id, o.get());
      if (id == -1) break;
      fillers.push_back(std::move(o));
    }
  }
  ASSERT_GT(fillers.size(), 30000u);
  EXPECT_EQ(CCreatureAnimationVisual::Create(0x0610, nullptr, "", b.area.get(), {100, 100}, {1, 0}, 0, 3, 128, 32),
            nullptr);
  EXPECT_EQ(CCreatureAnimationBurstVisual::Create(0x0610, 0, nullptr, "", b.area.get(), 100 << 10, 100 << 10, 0, 0, 0,
                                                  10, 0, 0, false, 0),
            nullptr);
  EXPECT_TRUE(b.area->m_pendingAdd[0].IsEmpty());
  for (auto& o : fillers) CObjectRegistry::Remove(o->m_id), o->m_id = -1;
}

}  // namespace
