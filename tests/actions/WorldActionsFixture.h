// Creatures acting on items, containers, doors and other creatures: a fighting creature that keeps its feedback kinds, the game's services with a quiet world screen, and readers of the messages posted.
#pragma once

#include <memory>
#include <vector>

#include "creature/CombatFixture.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {

// Keeps each feedback kind with its text reference.
class ReportingCreature : public FightingCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t strref, int32_t, const CString&) override {
    feedback.push_back(kind);
    strrefs.push_back(strref);
  }
  std::vector<int32_t> feedback, strrefs;
};

struct WorldActions : CombatWorld {
  WorldActions() {
    services.game = &game;
    services.queue = &queue;
    services.world = &screen;
    SetGameServicesForTest(&services);
  }
  ~WorldActions() { SetGameServicesForTest(nullptr); }
  ReportingCreature* Actor(int32_t x, int32_t y, uint8_t ea = 2) {
    auto c = std::make_unique<ReportingCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->m_fileSpec.m_EnemyAlly = ea;
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    ReportingCreature* raw = c.get();
    creatures.push_back(std::move(c));
    b.area->SortObjectsByY();
    return raw;
  }
  // Makes the creature the party's member in the next slot, selected.
  void JoinParty(CGameSprite& c) {
    const int slot = game.m_nPartySize++;
    game.m_characterSlots[slot] = game.m_portraitOrder[slot] = c.m_id;
    c.m_bSelected = 1;
  }
  void LeaveParty() {
    for (int i = 0; i < game.m_nPartySize; ++i) game.m_characterSlots[i] = game.m_portraitOrder[i] = -1;
    game.m_nPartySize = 0;
  }
  static uint16_t Run(CGameSprite& c, const CScriptAction& a) {
    c.SetCurrentAction(a);
    return c.DispatchAction();
  }
  template <class M>
  std::vector<const M*> Sent() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* typed = dynamic_cast<const M*>(m.get())) out.push_back(typed);
    return out;
  }
  // The triggers raised on an object, in order.
  std::vector<int16_t> TriggersOn(int32_t id) const {
    std::vector<int16_t> out;
    for (const CNetMessageAddTrigger* t : Sent<CNetMessageAddTrigger>())
      if (t->m_target == id) out.push_back(t->m_trigger);
    return out;
  }
  GameServices services;
  QuietWorldScreen screen;
};

inline CScriptAction ActionOn(uint16_t id, int32_t target, int32_t n1 = 0) {
  CScriptObjectSpec spec = CScriptObjectSpec::ANYONE;
  spec.m_Instance = target;
  return CScriptAction(id, spec, n1, 0, 0);
}

inline CScriptAction Named(uint16_t id, const char* item, int32_t n1 = 0) {
  CScriptAction a(id, CScriptObjectSpec::ANYONE, n1, 0, 0);
  a.m_string1 = item;
  return a;
}

}  // namespace vortan::testing
