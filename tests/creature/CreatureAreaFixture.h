// A creature on an in-memory area for tests: a settable animation, a recording message queue and the game object.
#pragma once

#include <memory>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/AreaTestSupport.h"
#include "area/PathSearch.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"

namespace vortan::testing {

// An animation whose answers a test sets: move scale, personal space, path
// smoothing, list type, lying down, sounds and a frame counter of
// `frames` frames per sequence.
class TestAnimation : public CCreatureAnimation {
 public:
  explicit TestAnimation(uint8_t scale = 8) {
    m_moveScale = m_currentMoveScale = scale;
    m_personalSpace = 3;
  }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
  int32_t GetPathSmooth() override { return smoothing; }
  uint8_t GetListType() override { return listType; }
  bool CanLieDown() override { return lies; }
  const char* GetAltWalkSound(int32_t) override { return loop; }
  const char* GetArmorSound(int32_t) override { return armor; }
  int16_t SetSequence(int16_t s) override {
    ++sequenceCalls;
    frame = 0;
    return s;
  }
  void SetDirection(int16_t d) override { direction = d; }
  bool IsFirstFrame() override { return frame == 0; }
  bool IsLastFrame() override { return frame >= frames - 1; }
  bool IsPastLastFrame() override { return frame >= frames; }
  void IncrementFrame() override { ++frame; }
  void DecrementFrame() override { --frame; }
  int32_t smoothing = 0;
  uint8_t listType = 0;
  bool lies = true;
  const char* loop = "";
  const char* armor = "";
  int32_t frames = 4;
  int32_t frame = 0;
  int32_t sequenceCalls = 0;
  int16_t direction = -1;
};

// Keeps what the creatures post; Flush runs it as the next tick's dispatch would.
class RecordingQueue : public CNetMessageQueue {
 public:
  RecordingQueue() { SetCreatureMessageQueueForTest(this); }
  ~RecordingQueue() override { SetCreatureMessageQueueForTest(nullptr); }
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override {
    kinds.emplace_back(char(m->GetKind()), m->GetSubtype());
    pending.push_back(std::move(m));
    return 1;
  }
  void Flush() {
    std::vector<std::unique_ptr<CNetMessage>> ready;
    ready.swap(pending);
    for (auto& m : ready) m->Run();
  }
  int Count(char kind, uint8_t subtype) const {
    int n = 0;
    for (const auto& k : kinds) n += k.first == kind && k.second == subtype;
    return n;
  }
  std::vector<std::pair<char, uint8_t>> kinds;
  std::vector<std::unique_ptr<CNetMessage>> pending;
};

// A creature the test owns: registered, with a TestAnimation, not deleted
// by leaving its area unless a test asks.
class TestCreature : public CGameSprite {
 public:
  TestCreature() {
    m_pAnimation = anim = new TestAnimation();
    m_bVisible = 1;
    m_bDeleteOnRemove = 0;
    m_dwSchedule = 0x00FFFFFF;
    // Living attributes: one below 1 kills the creature at its first rebuild.
    for (uint16_t attribute = 0x238; attribute <= 0x23E; ++attribute)
      m_baseStats.SetU8(attribute, attribute == 0x239 ? 0 : 10);
  }
  void StopAll(int32_t all) override {
    ++stops;
    CGameSprite::StopAll(all);
  }
  int32_t GetCurrentActionId() const override { return action; }
  // Tests of the tick's own steps switch the AI update (and its state
  // refresh) off.
  void AIUpdate() override {
    if (!aiOff) CGameSprite::AIUpdate();
  }
  TestAnimation* anim;
  bool aiOff = false;
  int stops = 0;
  int32_t action = 0;
};

// The game object, an area of w x h pixels (terrain 1 everywhere, seen and
// explored) and the recording queue; creatures made here are registered.
struct CreatureWorld {
  explicit CreatureWorld(int32_t w = 640, int32_t h = 480) : b(w, h) {
    SeedRand15(1234);
    b.area->m_pGame = &game;
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
  }
  ~CreatureWorld() {
    for (auto& c : creatures) {
      c->m_bDeleteOnRemove = 0;
      if (c->m_pArea != nullptr) c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
    creatures.clear();
    game.m_gameAreas[0] = nullptr;
    game.m_pathQueues.Clear();
  }
  TestCreature* Make(int32_t x, int32_t y, uint8_t ea = 128, bool place = true) {
    auto c = std::make_unique<TestCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->m_fileSpec.m_EnemyAlly = ea;
    if (place) c->AddToArea(b.area.get(), {x, y}, 0, 0);
    creatures.push_back(std::move(c));
    return creatures.back().get();
  }
  uint8_t Occupancy(int32_t cx, int32_t cy) const { return b.area->m_searchMap.GetOccupancy({cx, cy}); }
  // Runs every queued search, then the messages the creatures posted.
  void Pump() {
    PathSearchPump();
    queue.Flush();
  }
  CMerGame game;
  AreaBuilder b;
  RecordingQueue queue;
  std::vector<std::unique_ptr<TestCreature>> creatures;
};

}  // namespace vortan::testing
