// A world for the state refresh tests: creatures that record the effects they are given, rule tables written as text, items and spells from the generator.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "rules/records/ItemSeams.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CGameRules.h"

namespace vortan::testing {

// Keeps every effect handed to it as (opcode, parameter 1, parameter 2).
class StateCreature : public TestCreature {
 public:
  void TakeEffect(CActiveEffect* e, uint8_t, bool, bool) override {
    if (e == nullptr) return;
    given.push_back({e->m_opcode, e->m_param1, e->m_param2});
    delete e;
  }
  bool WasGiven(uint32_t opcode) const {
    for (const auto& g : given)
      if (g[0] == opcode) return true;
    return false;
  }
  std::vector<std::array<uint32_t, 3>> given;
};

// A table with `rows` rows named 0.. and the given column names; every
// cell of column c is cell(row, c).
template <typename Cell>
std::string NumberTable(int rows, const std::vector<std::string>& columns, Cell cell) {
  std::string t = "2DA V1.0\n0\n";
  for (const auto& c : columns) t += " " + c;
  t += "\n";
  for (int r = 0; r < rows; ++r) {
    t += std::to_string(r);
    for (size_t c = 0; c < columns.size(); ++c) t += " " + std::to_string(cell(r, int(c)));
    t += "\n";
  }
  return t;
}

struct StateWorld : CreatureWorld {
  StateWorld() { game.m_worldTimer.m_active = 0; }
  StateCreature* MakeState(int32_t x = 100, int32_t y = 100) {
    auto c = std::make_unique<StateCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_Instance = id;
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    // Ten in every ability: nobody is killed by an empty statistic.
    for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 10);
    c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    StateCreature* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  void Table(RuleTable t, const std::string& text) { game.m_rules.Table(t).LoadText(text); }
  // Runs a refresh that rebuilds.
  static int32_t Rebuild(CGameSprite& c) {
    c.m_bStateChanged = 1;
    return c.RefreshState();
  }
};

}  // namespace vortan::testing
