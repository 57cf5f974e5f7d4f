// The effects that cast, teach, take away and offer spells, and the one that creates an item in a slot.
#include <algorithm>
#include <memory>
#include <vector>

#include "game/ButtonArray.h"
#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectProxies_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "game/CastSpellAtMessage.h"
#include "game/GameServices.h"
#include "game/NewGameMessages.h"
#include "game/TimerWorld.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

namespace {

// Carries out one-shot effects on a creature's spells and item slots: each ApplyEffect marks
// itself spent, works at once and returns 1. Casting takes two roads, a queue action posted to the
// source through QueueForSource, or a direct cast or cast message. The spell choice collects
// entries through MakeChoice, gives the finished list to the creature and then switches the action
// bar. The created item brings its own end with it, as a second effect that removes it later.
constexpr uint16_t kActionSpell = 113, kActionSpellPoint = 114;
constexpr uint16_t kOpcodeRemoveItem = 123;
constexpr int32_t kStatIntelligence = 38, kStatWizardLevelBonus = 154;
constexpr uint16_t kKitNone = 0x4000;
constexpr int32_t kActionBarSpellChoice = 111;
constexpr uint16_t kKnownSpellUses = 3;
constexpr uint32_t kSpellFlagNotChosen = 0x8000;

// Joins two bytes, low byte first, so the record needs no alignment; the caller must make sure
// that at + 1 is still inside it.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

// The queue action travels to the source on whose behalf the creature posts it.
void QueueForSource(CGameSprite& c, int32_t source, const CScriptAction& action) {
  auto message = std::make_unique<CNetMessageAppendAction>(source, action, 0);
  message->m_callerId = c.m_id;
  c.PostMessage(std::move(message));
}

// A choice entry for the spell when one of its abilities is within the
// creature's caster level for it: the last such ability in file order.
bool MakeChoice(CGameSprite& c, const CResRef& name, uint16_t uses, CButtonData& out) {
  CSpellRef spell(name);
  if (!spell.IsValid()) return false;
  // The floor of 1 lets a creature without a caster level still use abilities that ask for level
  // 1.
  const int32_t level = std::max<int32_t>(c.GetCasterLevel(name, 1), 1);
  const uint8_t* taken = nullptr;
  for (int32_t i = 0; i < spell.GetAbilityCount(); ++i) {
    const uint8_t* a = spell.GetAbility(i);
    // The search stops at the first ability above the level, so it counts on ascending order. With
    // abilities at levels 1, 5 and 9 and a caster level of 7, the one for level 5 is taken.
    if (a == nullptr || U16(a, 0x10) > level) break;
    taken = a;
  }
  if (taken == nullptr) return false;
  CButtonData b;
  b.m_icon = CResRef(*reinterpret_cast<const uint8_t(*)[CResRef::kSize]>(taken + 4));
  b.m_name = b.m_tooltip = int32_t(spell.GetName());
  b.m_resource = name;
  b.m_count = uses;
  b.m_targetType = taken[0x0C];
  b.m_targetCount = taken[0x0D];
  b.m_kind = 1;
  b.m_bDisabled = 0;
  b.m_bShown = 0;
  // The result is written only on success, which lets the callers reuse one entry through their
  // loops.
  out = b;
  return true;
}

}  // namespace

uint32_t CEffect143::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const int32_t slot = int32_t(m_param1);
  // The slot is compared as a signed number, so a parameter above INT32_MAX turns negative and is
  // refused too.
  if (slot < 0 || slot >= CGameSprite::kSlotCount) return 1;
  // An item whose resource is missing is not made: the slot keeps its own.
  auto item = std::make_unique<CItemInstance>(m_resource, 0, 0, 0, 0, 0);
  if (!item->HasResource()) return 1;
  // The item leaves again when this effect's time is up.
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeRemoveItem);
  record.SetTimingWord(kTimingDelayedPermanent);
  // The ticks left until the expiry become units of 15 ticks, rounded down: 450 ticks ahead gives
  // 30, 449 gives 29. With permanent timing the figure is not used.
  record.duration = (m_duration - vortan::GetWorldTimer().m_gameTime) / 15;
  record.probability1 = 100;
  record.probability2 = 0;
  std::unique_ptr<CActiveEffect> removal(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
  if (c.m_equipment[slot] != nullptr) {
    // The old item must still be in its slot while it is unequipped; only then is it dropped to
    // make room.
    c.UnequipItem(slot, false);
    c.m_equipment[slot].reset();
  }
  c.m_equipment[slot] = std::move(item);
  c.EquipItem(slot, false);
  // The creature's list receives the raw pointer. With permanent timing the removal stays in its
  // unique_ptr and is freed on return.
  if (m_timing != kTimingPermanent && removal != nullptr) c.AddEffect(removal.release(), 1, true, true);
  return 1;
}

uint32_t CEffect146::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  // This comes before the switch because all three ways of casting use the source id; the creature
  // itself stands in for a missing source.
  if (m_sourceId == -1 || m_sourceId == -2) m_sourceId = c.m_id;
  switch (m_param2) {
    case 0: {
      CScriptAction action(kActionSpell, c.GetAIType(), int32_t(m_param1), 0, 0);
      action.m_string1 = m_resource.ToString();
      QueueForSource(c, m_sourceId, action);
      break;
    }
    case 2: CastSpellResource(m_resource, &c, 0, int32_t(m_param1), m_sourceId); break;
    // Any value but 0 and 2 lands here, and this way does not pass m_param1 on.
    default: c.PostMessage(std::make_unique<CNetMessageCastSpellAt>(m_sourceId, c.m_id, m_resource, c.m_id)); break;
  }
  return 1;
}

uint32_t CEffect147::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  CSpellRef spell(m_resource);
  if (!spell.IsValid()) return 1;
  const CGameRules* rules = vortan::detail::EffectRules();
  int32_t chance = 0;
  if (rules != nullptr)
    chance = rules->Table(RuleTable::INTMOD).GetIntAt(CPoint(0, c.m_tempStats.GetStat(kStatIntelligence)));
  // Scales 0..32767 to 0..99: 16384 gives 50 and 32767 gives 99.
  int32_t roll = (int32_t(vortan::Rand15() & 0x7FFF) * 100) >> 15;
  const CGameOptions& options = vortan::detail::EffectOptions();
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  // With a negative difficulty multiplier the roll is fixed at 1, so any chance of 1 or more
  // succeeds.
  if ((session ? options.m_nMPDifficultyMultiplier : options.m_nDifficultyMultiplier) < 0) roll = 1;
  const uint16_t level = spell.GetLevel();
  const uint16_t type = spell.GetSpellType();
  const uint16_t kit = c.m_baseStats.U16(0x246);
  // A table chance of 70 becomes 85 when the kit's school matches the spell's and 55 when it does
  // not; without a kit it stays 70.
  if (kit != kKitNone) chance += CGameRules::GetSpecialistSchool(kit) == int8_t(spell.GetSchool()) ? 15 : -15;
  // Only spell types 1 and 2 can fail the roll; other types are learned whatever the chance.
  if (roll > chance && (type == 1 || type == 2)) return 1;
  c.AddKnownSpell(m_resource, false);
  if (c.GetEA() < 16 && rules != nullptr)
    if (CMerGame* game = vortan::GetGame())
      game->AddPartyExperience(uint32_t(rules->Table(RuleTable::XPBonus).GetIntAt(CPoint(int32_t(level) - 1, 2))));
  return 1;
}

uint32_t CEffect148::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (m_param2 == 0) {
    CScriptAction action(kActionSpellPoint, m_targetPoint, int32_t(m_param1), 0);
    action.m_string1 = m_resource.ToString();
    QueueForSource(c, m_sourceId, action);
  } else {
    c.CastSpellAtPoint(m_resource, m_targetPoint, true, -1, nullptr, true, true);
  }
  return 1;
}

// Unlike CEffect147, this teaches the spell without a roll and without party experience.
uint32_t CEffect171::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (CSpellRef(m_resource).IsValid()) c.AddKnownSpell(m_resource, false);
  return 1;
}

uint32_t CEffect172::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  c.RemoveMemorizedSpell(m_resource);
  return 1;
}

uint32_t CEffect214::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  auto list = std::make_unique<std::vector<CButtonData>>();
  CButtonData entry;
  if (m_param2 == 0) {
    // Returning here leaves any choice list the creature already has untouched, since the new one
    // is handed over only at the end.
    if (!m_resource.IsValid()) return 1;
    C2DATable table;
    vortan::Load2DA(table, m_resource);
    for (int16_t row = 0; row < table.m_nSizeY; ++row) {
      // A resource name is upper-cased as it is made.
      const CResRef name(table.GetAt(CPoint(0, row)));
      const int32_t uses = table.GetIntAt(CPoint(1, row));
      if (MakeChoice(c, name, uint16_t(uses), entry)) list->push_back(entry);
    }
  } else {
    CCreatureStats& d = c.m_derivedStats;
    const int32_t arcane = std::max<int32_t>(d.GetArcaneCasterLevel(c.m_liveTypeAI.m_Class), 1);
    d.SetStat(kStatWizardLevelBonus, d.GetStat(kStatWizardLevelBonus) + arcane);
    // These two are never offered from the known spells. The mixed-case spelling still matches
    // because names are upper-cased when made.
    const CResRef skipped[] = {CResRef("SPWI124"), CResRef("SpWi110")};
    for (int level = 0; level < 9; ++level)
      for (const CCreatureFileKnownSpell& known : c.m_knownSpellsWizard[level]) {
        const CResRef name(known.m_spell);
        if (name == skipped[0] || name == skipped[1]) continue;
        // Only parameter 2 = 2 leaves out the flagged spells; other non-zero values offer them as
        // well.
        if (m_param2 == 2 && (CSpellRef(name).GetFlags() & kSpellFlagNotChosen) != 0) continue;
        if (MakeChoice(c, name, kKnownSpellUses, entry)) list->push_back(entry);
      }
  }
  // Ownership passes to the creature, even of an empty list, and the list is in place before the
  // bar changes state.
  c.SetSpellChoiceList(std::move(list));
  if (CMerGame* game = vortan::GetGame()) game->GetButtonArray().SetState(kActionBarSpellChoice);
  return 1;
}
