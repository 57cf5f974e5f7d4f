// The creature-type, opcode, spell-level and weapon protections (opcodes 100, 101, 102, 120) and the slaying by creature type (55).
#include <iterator>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/EffectBodies_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Log.h"

namespace {

constexpr uint16_t kOpcodeDeath = 13, kOpcodeCurse = 24;
constexpr uint32_t kDeathPlain = 4;

// The entry of opcode 101 for the opcode in parameter 2: a bare effect of
// that opcode with no points and no source, marked to match by opcode (by
// parameter 2 for opcode 24, whose entry keeps out only its kind 0) and
// carrying the parent resource of the effect that made it.
std::unique_ptr<CActiveEffect> OpcodeImmunity(const CActiveEffect& maker, bool byParam2) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, uint16_t(maker.m_param2 & 0xFFFF));
  std::unique_ptr<CActiveEffect> entry(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
  if (entry == nullptr) return nullptr;
  if (byParam2) entry->m_bMatchParam2 = true;
  else entry->m_bMatchOpcode = true;
  entry->m_sourceRes = maker.m_sourceRes;
  return entry;
}

// The weapon entry of opcode 120 by parameter 2: {flag value, flag mask}.
struct WeaponRow {
  uint32_t flags, mask;
};
constexpr WeaponRow kWeaponRows[] = {{0, 0},     {0x40, 0x40}, {0, 0x40}, {0x100, 0x100}, {0, 0x100}, {0, 0x100},
                                     {2, 2},     {0, 2},       {0x10, 0x10}, {0, 0x10},  {0x200, 0x200}, {0, 0x200}};

CScriptObjectSpec TypePattern(uint32_t which, uint8_t value) {
  CScriptObjectSpec spec(0, 0, 0, 0, 0, 0, 0, -1);
  switch (which) {
    case 2: spec.m_EnemyAlly = value; break;
    case 3: spec.m_General = value; break;
    case 4: spec.m_Race = value; break;
    case 5: spec.m_Class = value; break;
    case 6: spec.m_Specifics = value; break;
    case 7: spec.m_Gender = value; break;
    case 8: spec.m_Alignment = value; break;
    default: break;
  }
  return spec;
}

}  // namespace

uint32_t CEffectImmunityEntry::ApplyEffect(CGameSprite& creature) {
  CCreatureStats& s = creature.m_derivedStats;
  switch (m_opcode) {
    case 100: s.m_specifierList100.push_back({TypePattern(m_param2, uint8_t(m_param1)), 0}); break;
    case 101:
      if (auto entry = OpcodeImmunity(*this, (m_param2 & 0xFFFF) == kOpcodeCurse))
        s.m_effectImmunities.AddTail(entry.release());
      break;
    case 102:
      // The level is read unsigned elsewhere; a negative one would land
      // before the table.
      if (int32_t(m_param1) >= 0 && int32_t(m_param1) < 10) {
        s.m_spellLevelImmunities[m_param1] = 1;
      } else if (int32_t(m_param1) < 0) {
        vortan::LogWarn("Spell-level immunity with level %d ignored", int(int32_t(m_param1)));
      }
      break;
    case 120: {
      CWeaponDescriptor entry;
      if (m_param2 < std::size(kWeaponRows)) {
        entry.flags = kWeaponRows[m_param2].flags;
        entry.mask = kWeaponRows[m_param2].mask;
      }
      if (m_param2 == 0) entry.level = m_param1;
      s.m_weaponImmunities.push_back(entry);
      break;
    }
    default: break;
  }
  return 1;
}

void CEffectImmunityEntry::OnRemove(CGameSprite& creature) {
  if (m_opcode != 101) return;
  // The immunity ends at once rather than at the next rebuild; the entry
  // of another spell for the same opcode stays.
  const std::unique_ptr<CActiveEffect> mine = OpcodeImmunity(*this, false);
  if (mine == nullptr) return;
  CObjectCopyList& list = creature.m_derivedStats.m_effectImmunities;
  const auto& items = list.Items();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    if (items[size_t(i)]->IsEqual(*mine) && items[size_t(i)]->m_sourceRes == mine->m_sourceRes) {
      list.RemoveAt(i);
      return;
    }
  }
}

uint32_t CEffect55::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  if (!vortan::detail::MatchesCreatureType(*this, creature, false)) return 1;
  CActiveEffect* death = vortan::detail::MakeEffect(kOpcodeDeath, 0, kDeathPlain, kTimingSeconds, 0, m_sourcePoint,
                                                    m_sourceId, CPoint(-1, -1), m_creatorId);
  if (death != nullptr) creature.AddEffect(death, 1, true, true);
  return 1;
}
