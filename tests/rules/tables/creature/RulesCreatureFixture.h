// Creature fixtures of the rule tests: real creatures in the object registry, over the rule-table fixtures.
#pragma once

#include <cstdint>

#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

// A creature registered for the identity's class queries. The registry
// issues its ID (the number given is only the test's label) and writes it
// into the identity.
class TestCreature {
 public:
  TestCreature(int32_t label, uint8_t race, uint8_t cls, uint8_t gender = 1) {
    (void)label;
    sprite.m_liveTypeAI = CScriptObjectSpec(2, 1, race, cls, 0, gender, 0x22, -1);
    int32_t id = -1;
    CObjectRegistry::Add(id, &sprite, true);
  }
  ~TestCreature() { CObjectRegistry::Remove(sprite.m_id); }
  CGameSprite sprite;
};

}  // namespace vortan::testing
