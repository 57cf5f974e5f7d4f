// The protection and item-restriction bodies (opcodes 83, 169, 180, 181, 197..207): the entries they keep in the statistics under rebuild, and the level pools with their closing spell.
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"

namespace {

// The pool overlay belongs to opcode 200 alone; opcode 201 shares the bounce overlay with the
// other protections.
constexpr int32_t kOverlayBounce = 67, kOverlayPool = 65;
constexpr uint16_t kOpcodePortraitIcon = 142;

// An effect-object entry of the opcode, parameter 2 as given, made with
// no points and no source.
CActiveEffect* EntryEffect(uint16_t opcode, uint32_t param2) {
  // The caller gets a raw pointer, possibly null, and hands it to an immunity list that takes it
  // over.
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param2 = param2;
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
}

}  // namespace

uint32_t CEffect169::ApplyEffect(CGameSprite& creature) {
  if (CActiveEffect* entry = EntryEffect(kOpcodePortraitIcon, m_param2)) {
    // Matching by parameter 2 narrows the entry to the one icon; other icons still get through.
    entry->m_bMatchParam2 = true;
    creature.m_derivedStats.m_effectImmunities.AddTail(entry);
  }
  return 1;
}

uint32_t CEffect198::ApplyEffect(CGameSprite& creature) {
  if (CActiveEffect* entry = EntryEffect(uint16_t(m_param2 & 0xFFFF), 0)) {
    // Here the opcode alone decides, so the entry's second parameter is left at 0.
    entry->m_bMatchOpcode = true;
    creature.m_derivedStats.m_sourceEffectImmunities.AddTail(entry);
  }
  creature.AddStateOverlay(kOverlayBounce);
  return 1;
}

uint32_t CEffect180::ApplyEffect(CGameSprite& creature) {
  // Other second parameters forbid nothing.
  if (m_param2 == 0) creature.m_derivedStats.m_resRefValues180.emplace_back(m_resource, int32_t(m_param1));
  return 1;
}

uint32_t CEffect181::ApplyEffect(CGameSprite& creature) {
  CCreatureStats& s = creature.m_derivedStats;
  (m_param2 == 0 ? s.m_valueEntries181 : s.m_valueEntries181B).emplace_back(m_param1, int32_t(m_special));
  return 1;
}

// The effect is never marked spent: the lists belong to the derived statistics, and each
// application puts its entry in again.
uint32_t CEffectProtectionEntry::ApplyEffect(CGameSprite& creature) {
  CCreatureStats& s = creature.m_derivedStats;
  switch (m_opcode) {
    case 83: s.m_projectileImmunities.push_back(m_param2); break;
    case 197: s.m_effectProjectileImmunities.push_back(m_param2); break;
    case 199:
      // The level is unsigned, so this one test also turns away a negative level, which would read
      // as a huge number.
      if (m_param1 <= 9) {
        s.m_spellLevelBlocks[m_param1] = 1;
        creature.AddStateOverlay(kOverlayBounce);
      }
      break;
    case 202:
      s.m_schoolImmunities.push_back(m_param2);
      creature.AddStateOverlay(kOverlayBounce);
      break;
    case 203:
      s.m_secondaryTypeImmunities.push_back(m_param2);
      creature.AddStateOverlay(kOverlayBounce);
      break;
    case 204: s.m_schoolGuards204.push_back(m_param2); break;
    case 205: s.m_secondaryTypeGuards205.push_back(m_param2); break;
    // A first parameter of 0 is stored as 0xFFFFFFFF, the same value opcode 207 always writes.
    case 206: s.m_resRefGuards206.push_back({m_resource, m_param1 == 0 ? 0xFFFFFFFFu : m_param1, 0}); break;
    case 207: s.m_resRefImmunities.push_back({m_resource, 0xFFFFFFFFu, 0}); break;
    default: break;
  }
  return 1;
}

uint32_t CEffectLevelPool::ApplyEffect(CGameSprite& creature) {
  CCreatureStats& s = creature.m_derivedStats;
  // Ten levels share the 20 words in pairs, a flag and then the pool: level 3 with 12 left sets
  // word 6 to 1 and word 7 to 12.
  uint32_t(&table)[20] = m_opcode == 200 ? s.m_levelGuards200 : s.m_levelGuards201;
  // Read as signed, so a pool drawn below zero counts as used up, just like 0.
  const int32_t pool = int32_t(m_param1);
  if (pool > 0) {
    if (m_param2 <= 9) {
      table[2 * m_param2] = 1;
      table[2 * m_param2 + 1] = uint32_t(pool);
      creature.AddStateOverlay(m_opcode == 200 ? kOverlayPool : kOverlayBounce);
    }
    return 1;
  }
  // The closing spell: the parent spell's name with "B", cut at eight
  // characters like every resource name.
  if (!m_resource.IsValid()) {
    // A parent named SPELL01 gives SPELL01B. A resource set on the effect itself takes precedence.
    CString name = m_sourceRes.ToString();
    name += "B";
    m_resource = CResRef(name);
  }
  // The pool is empty, so the effect ends with this one cast.
  m_bSpent = true;
  CastSpellResource(m_resource, &creature, 0, int32_t(m_casterLevel), m_sourceId);
  return 1;
}

void CEffectLevelPool::OnRemove(CGameSprite& creature) { PlaySoundAt(CResRef("EFF_E02"), creature); }
