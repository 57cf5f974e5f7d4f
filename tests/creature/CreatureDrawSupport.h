// A drawn creature for tests: an animation that keeps every draw's arguments, a creature that counts the action display and path calls, and a fixed draw world.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "animation/AnimationViewport.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureDrawWorld.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// The generator's creature-draw cells (vgen/creaturedraw.py): overlays,
// blood, impacts, drops and debris, each three sequences of 4, 1 and 4
// frames of 8 x 8 pixels of one palette index; and its DMGTYPES table.
inline void RegisterCreatureDrawCells() {
  if (dimmHasResource("SANCTRY", 1000)) return;
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("creature-draw").path())) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".bam" ? 1000 : ext == ".2da" ? 1012 : ext == ".ini" ? 0x802 : 0;
    if (type != 0) RegisterResource(entry.path().stem().string().c_str(), type, ReadFile(entry.path()).value_or(Bytes{}));
  }
}

// A 20 x 40 frame with its reference point at (10, 36); each Render call's
// arguments are kept.
class DrawnAnimation : public TestAnimation {
 public:
  DrawnAnimation() { m_ellipseRect = CRect(0, 0, 24, 12); }
  void GetFrameRect(CRect& r, CPoint& ref, int32_t) override {
    r = CRect(0, 0, 20, 40);
    ref = CPoint(10, 36);
  }
  void GetPlacedRect(CRect& r, const CPoint& p, const CPoint& ref, int32_t z, int32_t w, int32_t h) override {
    r = CRect(p.x - ref.x, p.y - ref.y + z, p.x - ref.x + w, p.y - ref.y + z + h);
  }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs& a) override { draws.push_back(a); }
  bool IsDetectedByInfravision() override { return infra; }
  int32_t GetHeight() override { return 40; }
  std::vector<CAnimationRenderArgs> draws;
  bool infra = true;
};

class DrawnCreature : public TestCreature {
 public:
  DrawnCreature() {
    delete m_pAnimation;
    m_pAnimation = anim = drawn = new DrawnAnimation();
    m_revealCountdown = 8;
  }
  void DrawActionDisplay(IAnimationViewport&) override { ++actionDisplays; }
  void DrawPathLines(IAnimationViewport&) override { ++paths; }
  bool CanBeControlled(int32_t) const override { return controllable; }
  DrawnAnimation* drawn;
  int actionDisplays = 0, paths = 0;
  bool controllable = true;
};

// The creature world with a fixed draw world installed.
struct DrawWorld : CreatureWorld {
  DrawWorld() { SetCreatureDrawWorld(&draw); }
  ~DrawWorld() { SetCreatureDrawWorld(nullptr); }
  DrawnCreature* MakeDrawn(int32_t x, int32_t y, uint8_t ea = 2) {
    auto c = std::make_unique<DrawnCreature>();
    DrawnCreature* raw = c.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, raw);
    raw->m_id = id;
    raw->m_liveTypeAI.m_EnemyAlly = ea;
    raw->m_fileSpec.m_EnemyAlly = ea;
    raw->AddToArea(b.area.get(), {x, y}, 0, 0);
    creatures.push_back(std::move(c));
    return raw;
  }
  CFixedCreatureDrawWorld draw;
  CRecordingAnimationViewport viewport;
};

}  // namespace vortan::testing
