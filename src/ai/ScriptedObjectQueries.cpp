// The scripted object's lookups, reaction, spell-target test, effects for the party and door keys.
#include <algorithm>
#include <cstdlib>

#include "ai/ScriptResolve.h"
#include "ai/ScriptWorld.h"
#include "ai/ScriptedObject.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"

namespace {
constexpr int32_t kStatCharisma = 42, kStatReputation = 48;
constexpr uint32_t kStateDead = 0x800, kStateNoPersonalSpaceLimit = 0x40000;

// The party in join order (ends at the first empty entry).
template <typename Fn>
void ForEachPartyMember(Fn fn) {
  CScriptWorld& world = vortan::GetScriptWorld();
  // The callback gets the id even when the lookup finds no creature, so it has to handle a null
  // member. Returning false from it ends the walk early.
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t id = world.GetPartyMemberId(i);
    if (id == -1) return;
    if (!fn(id, dynamic_cast<CGameSprite*>(world.LookupObject(id)))) return;
  }
}
}  // namespace

CAreaObject* CScriptedObject::FindObject(const CScriptObjectSpec& spec) {
  CAreaObject* found = vortan::FindNearest(spec, *this, false);
  if (auto* creature = dynamic_cast<CGameSprite*>(found)) {
    // A creature protected against this object's kind, or one that is not
    // active, cannot be found.
    if (creature->IsProtectedFrom(GetObjectSpec()) || creature->m_bActive == 0) found = nullptr;
  }
  // The marker receives the final answer, null included, so it never keeps a creature rejected
  // just above.
  SetTargetMarker(found);
  return found;
}

CAreaObject* CScriptedObject::GetActionTarget() { return FindObject(m_curAction.m_target); }

CAreaObject* CScriptedObject::GetObjectOfType(const CScriptObjectSpec& spec, uint8_t type) {
  CAreaObject* found = FindObject(spec);
  if (found != nullptr && type != 0) {
    const uint8_t have = found->GetObjectType();
    // kTypeAnyScripted is tested as a bit that several types may share, any other type must match
    // exactly, and type 0 skips the test.
    if (type == kTypeAnyScripted ? (have & kTypeAnyScripted) == 0 : have != type) found = nullptr;
  }
  // A creature outside the party that keeps to its personal space does
  // not reach far for its targets, except in a cut-scene.
  const auto* self = dynamic_cast<const CGameSprite*>(this);
  const auto* other = dynamic_cast<const CGameSprite*>(found);
  if (self != nullptr && other != nullptr && !self->IsPartyMember() &&
      (self->GetLiveStats().m_nState & kStateNoPersonalSpaceLimit)) {
    const CMerGame* game = vortan::GetGame();
    const bool cutscene = game != nullptr && game->m_nInteractionMode == CMerGame::kModeCutscene;
    if (!cutscene) {
      const int32_t dx = std::abs(m_pos.x / 16 - other->m_pos.x / 16);
      const int32_t dy = std::abs(m_pos.y / 12 - other->m_pos.y / 12);
      // The larger of the two cell distances counts, not their sum. A personal space of 6 allows 6
      // / 2 + 4 = 7 cells, so a target 8 cells away on one axis is dropped.
      if (std::max(dx, dy) > self->GetPersonalSpace() / 2 + 4) found = nullptr;
    }
  }
  // FindObject has already set the marker, but the type and distance tests may have dropped the
  // object since, so it is set again.
  SetTargetMarker(found);
  return found;
}

CAreaObject* CScriptedObject::GetActionTargetOfType(uint8_t type) {
  return GetObjectOfType(m_curAction.m_target, type);
}

// Adds two table modifiers to the object's base reaction; without active rules the base stands
// alone. Charisma and reputation count from 1 and the tables from 0, so charisma 15 reads index
// 14. A creature whose m_EnemyAlly is 2 is judged by the game's reputation instead of its own
// stat.
uint8_t CScriptedObject::GetReaction(const CGameSprite& creature) const {
  int32_t sum = m_nReactionBase;
  const CCreatureStats& stats = creature.GetLiveStats();
  int32_t reputation = stats.GetStat(kStatReputation);
  if (creature.GetObjectSpec().m_EnemyAlly == 2) {
    const CMerGame* game = vortan::GetGame();
    reputation = game != nullptr ? game->GetReputation() : 0;
  }
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    sum += rules->Table(RuleTable::RModCHR).GetIntAt(CPoint(0, stats.GetStat(kStatCharisma) - 1));
    sum += rules->Table(RuleTable::RModRep).GetIntAt(CPoint(0, reputation - 1));
  }
  return uint8_t(sum < 0 ? 0 : sum);
}

// Anything that is not a creature, null included, is accepted before the spell is even opened. For
// a creature only the first ability counts: a spell without one is refused, and the value 1 at
// offset 0x0C rules out a dead target.
bool CScriptedObject::IsValidSpellTarget(const CResRef& spell, CAreaObject* object) const {
  auto* creature = dynamic_cast<CGameSprite*>(object);
  if (creature == nullptr) return true;
  CSpellRef ref(spell);
  const uint8_t* ability = ref.GetAbilityCount() > 0 ? ref.GetAbility(0) : nullptr;
  if (ability == nullptr) return false;
  return !(ability[0x0C] == 1 && (creature->GetLiveStats().m_nState & kStateDead));
}

void CScriptedObject::GiveEffectToParty(const CActiveEffect& effect) {
  // The game keeps no deathmatch mode, so every member gets a copy.
  ForEachPartyMember([&](int32_t id, CGameSprite*) {
    // Each message owns its effect, hence a fresh copy per member; the caller keeps the original.
    PostObjectMessage(std::make_unique<CNetMessageAddEffect>(id, std::unique_ptr<CActiveEffect>(effect.Copy()), 0));
    return true;
  });
}

bool FindPartyMemberWithItem(const CResRef& item) {
  bool found = false;
  ForEachPartyMember([&](int32_t, CGameSprite* member) {
    if (member == nullptr) return false;
    // The containers are searched only when no slot holds the item.
    if (member->FindItemSlot(item, 0, false, false) >= 0 || member->CountItemInAllContainers(item) > 0) found = true;
    return !found;
  });
  return found;
}

// Only the first member in join order who has the item pays. An item in a slot is used up through
// a posted message, one in a container by a direct call, and the result is true in both cases.
bool CScriptedObject::UseKeyCharge(const CResRef& item, int16_t count, int16_t ability) {
  bool used = false;
  ForEachPartyMember([&](int32_t id, CGameSprite* member) {
    if (member == nullptr) return false;
    const int32_t slot = member->FindItemSlot(item, 0, false, false);
    if (slot >= 0) {
      PostObjectMessage(std::make_unique<CNetMessageUseUpItem>(id, m_id, int16_t(slot), count));
      used = true;
    } else if (member->CountItemInAllContainers(item) > 0) {
      member->UseUpItemInContainers(item, uint16_t(count), ability);
      used = true;
    }
    return !used;
  });
  return used;
}
