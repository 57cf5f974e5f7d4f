// Creatures that fight on an in-memory area: the combat fixtures registered, rolls chosen through the seeded generator, feedback and effects kept.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// Registers every file of the generated combat folder that is not
// registered now (the first time, and again after a test dropped the table).
inline const TempDir& CombatFixtures() {
  const TempDir& dir = GeneratedFixtureDir("creaturecombat");
  static std::vector<std::unique_ptr<Bytes>> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".itm" ? 1005 : ext == ".spl" ? 1006 : ext == ".sto" ? 1014 : ext == ".bmp" ? 1 : 0;
    const std::string name = entry.path().stem().string();
    if (type == 0 || dimmHasResource(name.c_str(), type)) continue;
    kept.push_back(std::make_unique<Bytes>(*ReadFile(entry.path())));
    CResource* r = dimmFindResource(CResRef(name.c_str()), type, true);
    if (r) dimmAttachData(r, kept.back()->data(), uint32_t(kept.back()->size()), false, true);
  }
  return dir;
}

// A creature that keeps the effects handed to it.
class FightingCreature : public TestCreature {
 public:
  void TakeEffect(CActiveEffect* effect, uint8_t, bool, bool) override { taken.emplace_back(effect); }
  int Taken(uint32_t opcode) const {
    int n = 0;
    for (const auto& e : taken) n += e->m_opcode == opcode;
    return n;
  }
  // The source kind of each on-hit spell pass, and the invisibility
  // removals asked for (each then runs as the creature's own).
  void CastHitSpells(CGameSprite& victim, int32_t critical, uint16_t itemType, uint8_t abilityType,
                     int32_t kind) override {
    hitSpellKinds.push_back(kind);
    CGameSprite::CastHitSpells(victim, critical, itemType, abilityType, kind);
  }
  void RemoveInvisibility() override {
    ++invisibilityRemovals;
    CGameSprite::RemoveInvisibility();
  }
  std::vector<std::unique_ptr<CActiveEffect>> taken;
  std::vector<int32_t> hitSpellKinds;
  int invisibilityRemovals = 0;
};

struct CombatWorld : CreatureWorld {
  explicit CombatWorld(int32_t w = 640, int32_t h = 480) : CreatureWorld(w, h) { CombatFixtures(); }
  FightingCreature* Fighter(int32_t x, int32_t y, uint8_t ea = 128) {
    auto c = std::make_unique<FightingCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    FightingCreature* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  // Puts a new item of that resource in the slot (and selects it when asked).
  static CItemInstance* Give(CGameSprite& c, int slot, const char* name, bool select = false) {
    c.m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), 1, 1, 1, 0, 0);
    if (select) {
      c.m_selectedWeapon = int16_t(slot);
      c.m_selectedWeaponAbility = 0;
    }
    return c.m_equipment[slot].get();
  }
  // The add-effect messages queued so far, as (target, opcode, flags).
  struct Sent {
    int32_t target;
    uint32_t opcode, flags;
  };
  std::vector<Sent> SentEffects() const {
    std::vector<Sent> out;
    for (const auto& m : queue.pending) {
      if (auto* e = dynamic_cast<CNetMessageAddEffect*>(m.get())) out.push_back({e->m_target, e->m_pEffect->m_opcode, e->m_pEffect->m_flags});
    }
    return out;
  }
};

// Seeds the generator so that the next d20 (draw mod 20, plus 1) is `roll`.
inline void NextRollIs(int roll) {
  for (uint32_t seed = 1;; ++seed) {
    SeedRand15(seed);
    if (Rand15() % 20 + 1 == roll) {
      SeedRand15(seed);
      return;
    }
  }
}

}  // namespace vortan::testing
