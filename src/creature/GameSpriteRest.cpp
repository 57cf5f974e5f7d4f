// Breaking a conversation when provoked or when a dialog starts, and spending memorised healing spells while the party rests.
#include <memory>

#include "game/ButtonArray.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CSpellRef.h"
#include "creature/WorldMessages.h"

namespace {

bool IsAttackAction(int32_t id) {
  switch (id) {
    case 8: case 137: case 198: case 265: case 266: case 267: case 293: case 294: case 334: return true;
    default: return false;
  }
}

CScriptAction Reaction(uint16_t id, int32_t first) { return CScriptAction(id, CPoint(-1, -1), first, -1); }

}  // namespace

// Works in two parts: first the creature's role in the dialog is dealt with, then an attack it has
// not yet begun is replaced. A nonzero flag leaves out turning hostile and actions 108 and 179.
void CGameSprite::InterruptConversation(int32_t flag) {
  vortan::IWorldMessages& world = vortan::WorldMessages();
  const vortan::WorldDialogSession* current = world.CurrentDialog();
  if (current == nullptr || (current->flags & 0x7) == 0) return;
  // A copy is taken because the flags are read again after EndDialog, when the pointer may no
  // longer be good.
  const vortan::WorldDialogSession session = *current;
  ICreatureOrders& orders = vortan::CreatureOrders();
  // Clearing comes first, or the new action would be removed with the old ones.
  auto replaceActions = [&](uint16_t id, int32_t first) {
    orders.ClearActions(*this);
    orders.InsertActionAtFront(*this, Reaction(id, first));
  };

  if (session.speakerId == m_id) {
    if (flag == 0) {
      // The lowest set bit decides: flags of 0x6 lead to action 108 and 0x4 to 179. One of the
      // three is certain to be set after the check above.
      if (session.flags & 0x1) TurnHostile();
      else if (session.flags & 0x2) replaceActions(108, 0);
      else replaceActions(179, 0);
    }
    world.EndDialog(0, 1);
  } else if (m_bInDialog && (m_nDialogRole == 1 || m_nDialogRole == 2)) {
    PostMessage(std::make_unique<CNetMessageSpriteDialogPair>(m_id, 0, m_nDialogRole));
  }

  // The action is read only now because the speaker's branch may already have replaced the list.
  if (!IsAttackAction(GetCurrentActionId()) || m_nActionStatus != 0) return;
  // With flag 0, session flags of 0x2 give action 108 and 0x4 give 179, while 0x1 turns the
  // creature hostile and gives 83. With a nonzero flag the result is 83 alone.
  if (flag == 0 && !(session.flags & 0x1) && (session.flags & 0x2)) {
    replaceActions(108, 0);
  } else if (flag == 0 && !(session.flags & 0x3) && (session.flags & 0x4)) {
    replaceActions(179, 0);
  } else {
    if (flag == 0 && (session.flags & 0x1)) TurnHostile();
    replaceActions(83, 1);
  }
}

namespace {

// The ability a caster of that level uses: the last whose minimum level it
// reaches, the first when it reaches none; -1 without abilities.
int32_t AbilityForLevel(CSpellRef& spell, int32_t level) {
  const int32_t count = spell.GetAbilityCount();
  if (count < 1) return -1;
  int32_t chosen = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* a = spell.GetAbility(i);
    // The minimum level is a 16-bit value, low byte first. With minimums of 1, 5 and 9, a level 7
    // caster gets index 1.
    if (a != nullptr && int32_t(a[0x10] | (a[0x11] << 8)) <= level) chosen = i;
  }
  return chosen;
}

// A null ability counts as having no effects, which keeps the callers' loops from running.
int32_t EffectCount(CSpellRef& spell, int32_t ability) {
  const uint8_t* a = spell.GetAbility(ability);
  return a != nullptr ? (a[0x1E] | (a[0x1F] << 8)) : 0;
}

// Target 1 counts only when healer and patient are the same creature; target 2 counts for both
// cases.
bool IsHealing(const CActiveEffect& e, bool self) {
  return e.m_opcode == 17 && e.m_timing != 0 && (e.m_target == 2 || (e.m_target == 1 && self));
}

}  // namespace

// This creature is the patient. The healer's innate spells go first, then wizard and priest spells
// from the highest level down, until healthy() holds. The result tells whether a spell was spent,
// not whether the patient is healed.
bool CGameSprite::ReceiveRestHealing(int32_t healerId, int32_t extraHitPoints, int32_t eachSpellAsItself) {
  CGameSprite* healer = vortan::ResolveCreature(healerId);
  if (healer == nullptr || !healer->CanBeControlled(0)) return false;
  const bool self = healer == this;
  bool spent = false;
  auto healthy = [&]() {
    // With 34 hit points in the base record and 6 extra, a live stat of 40 is met and the healing
    // stops.
    return GetLiveStats().GetStat(1) <= int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints)) + extraHitPoints;
  };
  // Gives the spell's healing effects (or drops them when `blocked`); true
  // when the spell had one.
  auto cast = [&](const CResRef& name, bool blocked, bool onlyIfAvailable, bool available) {
    CSpellRef spell(name);
    // An invalid spell or one without abilities gives -1, so the loop never runs and the spell
    // counts as not healing.
    const int32_t ability = spell.IsValid() ? AbilityForLevel(spell, healer->GetCasterLevel(name, 1)) : -1;
    bool healing = false;
    for (int32_t j = 0; ability >= 0 && j < EffectCount(spell, ability); ++j) {
      std::unique_ptr<CActiveEffect> e(spell.CreateAbilityEffect(ability, j, healer));
      if (!e || !IsHealing(*e, self)) continue;
      if (onlyIfAvailable && !available) break;  // the first healing effect decides
      healing = true;
      // The effect has already been counted as healing, so a blocked spell still returns true.
      // That lets levelPass use a blocked cast as a mere test.
      if (blocked) continue;
      e->m_sourcePoint = healer->m_pos;
      e->m_sourceId = healerId;
      e->m_creatorId = healerId;
      e->m_targetPoint = m_pos;
      // The effect passes to AddEffect here; effects skipped above are freed by the unique_ptr.
      AddEffect(e.release(), 1, false, false);
    }
    spell.Release();
    return healing;
  };
  auto spend = [&](CCreatureFileMemorizedSpell& entry) {
    const CResRef name(entry.m_spell);
    healer->m_characterStats.CountSpellCast(name.ToString());
    // Bit 0 marks the entry as available; clearing it keeps later passes from using it again.
    entry.m_flags &= ~1u;
    CButtonData key;
    key.m_kind = 1;
    key.m_resource = name;
    healer->UpdateQuickButtonUses(key, -1, 0, 0);
    spent = true;
  };
  // The result is a dummy for the comma expressions below, which return spent. The action bar is
  // restored only if a spell was spent and the healer is the sole selection, and not in states 101
  // to 106 or 111.
  auto finish = [&]() {
    const CMerGame* game = vortan::GetGame();
    if (!spent || game == nullptr || !healer->m_bSelected || game->m_selectionGroup.GetCount() != 1) return true;
    const int32_t state = game->GetButtonArray().m_nState;
    if ((state >= 101 && state <= 106) || state == 111) return true;
    vortan::WorldMessages().RestorePreviousActionBarState();
    return true;
  };

  if (healer->m_memorizationInnate) {
    for (CCreatureFileMemorizedSpell& entry : healer->m_memorizationInnate->m_spells) {
      if (cast(CResRef(entry.m_spell), false, true, (entry.m_flags & 1) != 0)) spend(entry);
      if (healthy()) return finish(), spent;
    }
  }
  // Returns true once the patient is healthy. When blocked, entries are still spent but their
  // effects are dropped.
  auto levelPass = [&](std::unique_ptr<CCreatureFileMemorizedSpellLevel>* levels, int count, bool blocked) {
    for (int i = count - 1; i >= 0; --i) {
      if (!levels[i]) continue;
      auto& entries = levels[i]->m_spells;
      CResRef healingSpell;
      for (const CCreatureFileMemorizedSpell& entry : entries) {
        // Tests without giving anything, and looks at used entries too, so a used healing spell
        // can still be the one picked for the level.
        if (cast(CResRef(entry.m_spell), true, false, true)) {
          healingSpell = CResRef(entry.m_spell);
          break;
        }
      }
      if (!healingSpell.IsValid()) continue;
      for (CCreatureFileMemorizedSpell& entry : entries) {
        if (!(entry.m_flags & 1)) continue;
        // With eachSpellAsItself at zero, each available entry is cast as the level's healing
        // spell: one healing spell and two others heal three times. Otherwise only entries that
        // heal by themselves are spent.
        const CResRef spell = eachSpellAsItself ? CResRef(entry.m_spell) : healingSpell;
        if (cast(spell, blocked, false, true)) spend(entry);
        if (healthy()) return true;
      }
    }
    return false;
  };
  // Stats 51 and 52 are read from the patient, not from the healer.
  if (levelPass(healer->m_memorizationWizard, 9, GetLiveStats().GetStat(51) > 99)) return finish(), spent;
  if (levelPass(healer->m_memorizationPriest, 7, GetLiveStats().GetStat(52) > 99)) return finish(), spent;
  return spent;
}

// Estimates what this creature could heal, with itself as the target, and spends nothing.
// Availability bits are not read, so used entries count as well.
int32_t CGameSprite::GetRestHealingPotential(int32_t base) {
  auto amount = [&](const CResRef& name) {
    CSpellRef spell(name);
    int32_t sum = 0;
    const int32_t ability = spell.IsValid() ? AbilityForLevel(spell, GetCasterLevel(name, 1)) : -1;
    for (int32_t j = 0; ability >= 0 && j < EffectCount(spell, ability); ++j) {
      std::unique_ptr<CActiveEffect> e(spell.CreateAbilityEffect(ability, j, this));
      if (e && IsHealing(*e, true)) sum += e->GetAverageAmount(base);
    }
    spell.Release();
    return sum;
  };
  auto hasHealing = [&](const CResRef& name) {
    CSpellRef spell(name);
    bool found = false;
    const int32_t ability = spell.IsValid() ? AbilityForLevel(spell, GetCasterLevel(name, 1)) : -1;
    for (int32_t j = 0; !found && ability >= 0 && j < EffectCount(spell, ability); ++j) {
      std::unique_ptr<CActiveEffect> e(spell.CreateAbilityEffect(ability, j, this));
      found = e && IsHealing(*e, true);
    }
    spell.Release();
    return found;
  };
  int32_t total = 0;
  if (m_memorizationInnate) {
    for (const auto& entry : m_memorizationInnate->m_spells) total += amount(CResRef(entry.m_spell));
  }
  auto levels = [&](std::unique_ptr<CCreatureFileMemorizedSpellLevel>* memorized,
                    std::vector<CCreatureFileKnownSpell>* known, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (!memorized[i] || memorized[i]->m_spells.empty()) continue;
      // The first known spell that heals stands for the whole level: 3 memorised entries at an
      // average of 8 add 24. A level with no known healing spell adds nothing.
      for (const CCreatureFileKnownSpell& k : known[i]) {
        if (!hasHealing(CResRef(k.m_spell))) continue;
        total += int32_t(memorized[i]->m_spells.size()) * amount(CResRef(k.m_spell));
        break;
      }
    }
  };
  levels(m_memorizationWizard, m_knownSpellsWizard, 9);
  levels(m_memorizationPriest, m_knownSpellsPriest, 7);
  return total;
}
