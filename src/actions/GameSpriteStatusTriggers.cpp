// The creature's own status triggers: its spells, its counter array and modal state; every other id goes to the scripted object's test.
#include <algorithm>
#include <iterator>

#include "ai/CScript.h"
#include "ai/ScriptResolve.h"
#include "ai/SpellCasting.h"
#include "ai/StatusTriggers.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr uint8_t kRanged = 2, kLauncher = 4;
constexpr uint16_t kChargesComeBack = 3;
constexpr uint8_t kGeneralUndead = 4;

uint16_t U16(const uint8_t* p, size_t off) { return uint16_t(p[off] | p[off + 1] << 8); }

// The selected weapon's selected ability when it can be used now: not a
// launcher's own entry, and not one whose returning charges are all spent.
// A saved slot outside the inventory counts as the fist.
const uint8_t* UsableSelectedAbility(CGameSprite& c) {
  int32_t slot = c.m_selectedWeapon;
  if (slot < 0 || slot >= CGameSprite::kSlotCount) slot = CGameSprite::kSlotFist;
  CItemInstance* item = c.m_equipment[slot].get();
  if (item == nullptr || !item->IsValid()) return nullptr;
  const int32_t index = c.m_selectedWeaponAbility;
  const uint8_t* ability = item->GetAbility(index);
  if (ability == nullptr || ability[0] == kLauncher) return nullptr;
  if (U16(ability, 0x24) == kChargesComeBack && item->GetUsageCount(index) == 0 && U16(ability, 0x22) != 0)
    return nullptr;
  return ability;
}

// 0x4063: the targeted creature within the ability's reach (a launcher's
// reach counts for a ranged ability) and bodies, and in sight.
bool WithinWeaponReach(CGameSprite& c, const CScriptTrigger& t) {
  const uint8_t* ability = UsableSelectedAbility(c);
  if (ability == nullptr) return false;
  auto* target = dynamic_cast<CGameSprite*>(vortan::FindTriggerObject(c, t, vortan::TriggerLookup::TargetedCreature));
  if (target == nullptr || c.m_pArea == nullptr) return false;
  const bool ranged = ability[0] == kRanged;
  const int64_t chebyshev = vortan::ChebyshevCellDistance(target->GetPosition(), c.GetPosition());
  const int64_t d = ranged ? vortan::CellDistanceSquared(target->GetPosition(), c.GetPosition()) : chebyshev * chebyshev;
  int32_t reach = U16(ability, 0x0E) + 1;
  if (ranged) {
    const int32_t slot = c.FindLauncher(ability);
    CItemInstance* launcher = slot >= 0 ? c.m_equipment[slot].get() : nullptr;
    const uint8_t* own = launcher != nullptr ? launcher->GetAbility(0) : nullptr;
    if (own != nullptr) reach = std::max(reach, U16(own, 0x0E) + 1);
  }
  const uint8_t bodies = uint8_t(((target->GetPersonalSpace() - 1) >> 1) + ((c.GetPersonalSpace() - 1) >> 1) - 1);
  const int64_t limit = int64_t(uint16_t(reach)) + bodies;
  if (d > limit * limit) return false;
  return c.m_pArea->CheckLineOfSight(target->GetPosition(), c.GetPosition(), c.GetVisibleTerrainTable(), 0,
                                     c.GetSightRadius()) != 0;
}

// 0x40F6: an undead target this creature's turning level reaches.
bool CanTurn(const CGameSprite& c, const CGameSprite& target, int32_t extra) {
  const CMerGame* game = vortan::GetGame();
  if (target.m_derivedStats.GetStat(187) != 0) return false;
  if (game != nullptr && game->IsInNpcListA(c.m_id)) return false;
  if (target.GetObjectSpec().m_General != kGeneralUndead) return false;
  return int16_t(c.GetLiveStats().GetStat(55)) >= int64_t(uint16_t(target.GetLiveStats().GetStat(34))) + extra;
}

// A spell named by string 1, or by its number when string 1 is empty.
CResRef SpellNamed(const CScriptTrigger& t) {
  return t.m_string1.IsEmpty() ? CResRef(vortan::SpellIdToResRef(t.m_param1)) : CResRef(t.m_string1);
}

template <typename Level>
bool AnyReady(const Level* level) {
  return level != nullptr && std::any_of(level->m_spells.begin(), level->m_spells.end(),
                                          [](const CCreatureFileMemorizedSpell& m) { return (m.m_flags & 1) != 0; });
}

}  // namespace

int32_t CGameSprite::EvaluateStatusTrigger(const CScriptTrigger& t) {
  switch (t.m_id) {
    case 0x4031: return HasSpellMemorized(SpellNamed(t)) ? 1 : 0;
    case 0x4102: return HasSpellKnown(SpellNamed(t)) ? 1 : 0;
    // Any ready entry, priest, wizard, then innate; blocks are not asked.
    case 0x4032: {
      for (const auto& level : m_memorizationPriest)
        if (AnyReady(level.get())) return 1;
      for (const auto& level : m_memorizationWizard)
        if (AnyReady(level.get())) return 1;
      return AnyReady(m_memorizationInnate.get()) ? 1 : 0;
    }
    case 0x4058: return UsableSelectedAbility(*this) != nullptr ? 1 : 0;
    case 0x4063: return WithinWeaponReach(*this, t) ? 1 : 0;
    case 0x40F8: return HasRangedWeaponReady() ? 1 : 0;
    case 0x40F2:
    case 0x40EC:
    case 0x40F6: {
      auto* c = dynamic_cast<CGameSprite*>(vortan::FindTriggerObject(*this, t, vortan::TriggerLookup::NamedCreatureByType));
      if (c == nullptr) return 0;
      if (t.m_id == 0x40F2) return WeaponOvercomesResistance(*c, t.m_param1) ? 1 : 0;
      if (t.m_id == 0x40EC) return WeaponOvercomesImmunity(*c, t.m_param1) ? 1 : 0;
      return CanTurn(*this, *c, t.m_param1) ? 1 : 0;
    }
    // An entry of the counter array; an entry outside the array is false.
    case 0x4059:
    case 0x405A:
    case 0x405B: {
      const int32_t entry = t.m_param1;
      if (entry < 0 || entry >= int32_t(std::size(m_nTriggerCounters))) return 0;
      return vortan::CompareTriggerValue(t.m_id - 0x4059, m_nTriggerCounters[entry], t.m_param2) ? 1 : 0;
    }
    // How often a dialog with the creature was started.
    case 0x4039:
    case 0x403A:
    case 0x403B: return vortan::CompareTriggerValue(t.m_id - 0x4039, int32_t(m_nTimesTalkedTo), t.m_param1) ? 1 : 0;
    // The partner the interaction dialog stored, resolved in place.
    case 0x4062:
      vortan::Resolve(m_recordedObject19, *this);
      return m_recordedObject19.Match(t.m_object, 0, 0, 0) ? 1 : 0;
    case 0x40C9: return m_nModalState == t.m_param1 ? 1 : 0;
    // The countdown the effects set and the AI update lowers.
    case 0x406D:
    case 0x406E:
    case 0x406F: return vortan::CompareTriggerValue(t.m_id - 0x406D, m_nSpecialCountdown, t.m_param1) ? 1 : 0;
    // The first number of the last trigger 0xCC the creature took in.
    case 0x40CD:
    case 0x40CE:
    case 0x40CF: return vortan::CompareTriggerValue(t.m_id - 0x40CD, m_nTriggerCCValue, t.m_param1) ? 1 : 0;
    // A disabled button type answers with its flag itself.
    case 0x40E7: {
      const uint32_t type = uint32_t(t.m_param1);
      if (type >= std::size(GetLiveStats().m_disabledButtonTypes)) return 0;
      return int32_t(GetLiveStats().m_disabledButtonTypes[type]);
    }
    default: return CScriptedObject::EvaluateStatusTrigger(t);
  }
}
