// A creature for the AI update and dispatch tests: the IDS lists the scheduling reads, a game with its services, and a creature whose scripts and long actions a test sets.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "framework/resources/ResourceManager.h"
#include "game/GameServices.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// Ids the test creature answers itself: kLong runs (giving way) until a
// test ends it; kInstant is listed in "Instant".
constexpr uint16_t kLong = 7;
constexpr uint16_t kInstant = 100;
constexpr uint16_t kLevel0Trigger = 0x4001, kLevel2Trigger = 0x4002;

inline CScriptAction Action(uint16_t id, int32_t n1 = 0, int32_t n2 = 0, int32_t n3 = 0) {
  return CScriptAction(id, CScriptObjectSpec::ANYONE, n1, n2, n3);
}

// A creature whose status triggers are all false (each asking recorded),
// whose long and instant test actions it runs itself, and whose moves
// between areas are recorded.
class AICreature : public TestCreature {
 public:
  uint16_t DispatchAction() override {
    const uint16_t id = m_curAction.m_id;
    if (id != kLong && id != kInstant) return CGameSprite::DispatchAction();
    ran.push_back(id);
    m_nActionStatus = id == kLong ? kStatusYielding : kStatusDone;
    return m_nActionStatus;
  }
  int32_t EvaluateStatusTrigger(const CScriptTrigger& t) override {
    asked.push_back(t.m_id);
    return 0;
  }
  uint16_t MoveToArea(const CString& area, const CPoint& p, int32_t facing, int16_t, int32_t, const CPoint&) override {
    moves.push_back(std::string(area.GetString()) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                    std::to_string(facing));
    return kStatusDone;
  }
  int Asked(uint16_t trigger) const {
    int n = 0;
    for (uint16_t t : asked) n += t == trigger;
    return n;
  }
  std::vector<uint16_t> ran, asked;
  std::vector<std::string> moves;
};

// One script of a single block: the trigger, then action 1.
inline CScript* OneTriggerScript(uint16_t trigger) {
  auto* s = new CScript(CResRef("TESTSCR"));
  CScriptCondition c;
  c.AddTrigger(CScriptTrigger(trigger, 0));
  CScriptResponse r;
  r.m_weight = 1;
  r.AddAction(Action(1));
  CScriptResponseSet set;
  set.AddResponse(r);
  s->AddBlock(c, set);
  return s;
}

struct ActionsWorld {
  ActionsWorld() {
    RegisterResource("Instant", 1008, kInstantIds);
    RegisterResource("ACTSLEEP", 1008, kSleepIds);
    w = std::make_unique<CreatureWorld>();
    services.game = &w->game;
    services.queue = &w->queue;
    SetGameServicesForTest(&services);
  }
  ~ActionsWorld() {
    SetGameServicesForTest(nullptr);
    w.reset();
    dimmShutdownResources();
  }
  AICreature* Make(int32_t x, int32_t y, uint8_t ea = 128) {
    auto c = std::make_unique<AICreature>();
    AICreature* raw = c.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, raw);
    raw->m_id = id;
    raw->m_liveTypeAI.m_EnemyAlly = ea;
    raw->m_fileSpec.m_EnemyAlly = ea;
    raw->AddToArea(w->b.area.get(), {x, y}, 0, 0);
    w->creatures.push_back(std::move(c));
    w->b.area->SortObjectsByY();
    return raw;
  }
  int Sequences(uint8_t sequence) const {
    int n = 0;
    for (const auto& m : w->queue.pending)
      if (auto* s = dynamic_cast<const CNetMessageSpriteSequence*>(m.get())) n += s->m_sequence == sequence;
    return n;
  }

  static Bytes ToBytes(const char* text) { return Bytes(text, text + std::strlen(text)); }
  static inline const Bytes kInstantIds = ToBytes("IDS V1.0\n100 TestInstant\n");
  static inline const Bytes kSleepIds = ToBytes("IDS V1.0\n1 NoAction\n");
  std::unique_ptr<CreatureWorld> w;
  GameServices services;
};

}  // namespace vortan::testing
