// A creature's own casts: actions 31 and 191 at an object, 95 and 192 at a point, with the memorised spell spent, the casting period, disruption, failure rolls and the surge.
#include <algorithm>
#include <memory>

#include "actions/AttackActions_local.h"
#include "ai/SpellCasting.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CombatMessages.h"
#include "game/EffectNetMessages.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CSpellRef.h"

namespace {

// kRunning and kYielding both leave the action active. kDone does not prove that a spell was
// released, since a cast at an object that is disrupted or fails its rolls also returns it.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0, kYielding = 1;
constexpr uint8_t kConjureSequence = 3, kCastSequence = 2;
constexpr int16_t kTriggerUnreachable = 0x0026;

uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

CResRef SpellOfAction(const CScriptAction& a) {
  // A spell named by the string takes precedence; the number is looked up only when there is none.
  if (!a.m_string1.IsEmpty()) return CResRef(a.m_string1.GetString());
  return CResRef(vortan::SpellIdToResRef(a.m_number1).GetString());
}

bool InCutscene() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_bCutscene;
}

// The area's battle-music countdown or the game's combat counter running.
bool AreaInCombat(const CGameSprite& c) {
  const CMerGame* game = vortan::GetGame();
  // Without an area the answer is false, even if the game's counter is running.
  return c.m_pArea != nullptr && (c.m_pArea->m_nBattleCountdown > 0 || (game != nullptr && game->m_nCombatCounter > 0));
}

// The casting time of the ability in updates of the casting counter.
int32_t CastingTotal(const CGameSprite& c, const uint8_t* ability) {
  // The net factor is 10, so a modified casting time of 3 needs a counter of 30.
  return c.GetLiveStats().ApplyCastingModifier(int16_t(U16(ability, 0x12))) * 100 / 10;
}

// Steps 14 to 16 shared by both handlers: the casting time, then the
// release rolls. 0xFFFF/0xFFFE end the action, 0 keeps it running, and
// 1 means the release goes on.
uint16_t RunCastingTime(CGameSprite& c, CSpellRef& spell, const uint8_t* ability, int16_t s0, bool atPoint,
                        bool& goOn) {
  // Callers must test goOn and not the status, because the successful path returns kDone as well.
  goOn = false;
  // Worked out anew on each run, so a change in the live stats can lengthen or shorten a cast
  // under way.
  const int32_t total = CastingTotal(c, ability);
  if (c.m_nCastingCounter < total) {
    if (c.m_bCastingDisturbed && c.CheckSpellDisruption()) {
      c.BuildFeedbackText(63, 0, 0, 0, -1, 0, CString());
      return kDone;
    }
    // The cast sequence starts q updates before the end. With a total of 30 and q = 8, counters 0
    // to 21 conjure and 22 to 29 cast. Without an animation q is 0, the second stage is not
    // reached here, and Release starts the sequence instead.
    const int32_t q = c.m_pAnimation != nullptr ? c.m_pAnimation->GetCastFrame() : 0;
    // Comparing with s0 avoids posting a sequence that is already playing.
    if (s0 != kConjureSequence && c.m_nCastingCounter < total - q) {
      c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, kConjureSequence));
      return kRunning;
    }
    if (s0 != kCastSequence && c.m_nCastingCounter >= total - q) {
      c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, kCastSequence));
      c.PlaySpellCompletionSound(spell, ability);
    }
    return kRunning;
  }
  // Scales the random value to 0 to 99; 16384 gives 50 and 32767 gives 99.
  const int32_t p = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 100) >> 15);
  bool failed = false;
  const uint32_t flags = spell.GetFlags();
  const CCreatureStats& live = c.GetLiveStats();
  // Flag 0x4000 and either form of cutscene control skip the failure roll, but not the area tests
  // that follow.
  if (!(flags & 0x4000) && !c.m_bCutsceneControlled && !InCutscene()) {
    const uint16_t type = spell.GetSpellType();
    const int32_t chance = live.GetStat(type == 1 ? 51 : type == 2 ? 52 : 194);
    // The strict comparison makes a chance of 0 impossible and 100 certain; at 20, rolls 0 to 19
    // fail.
    if (p < chance) {
      c.BuildFeedbackText(live.GetStat(196) == 0 ? 63 : 75, 0, 0, 0, -1, 0, CString());
      failed = true;
    }
  }
  if (spell.GetResRef() == CResRef("SPIN649") && c.m_pArea != nullptr) {
    const CResRef& area = c.m_pArea->m_resRef;
    if (area == CResRef("AR4500") || area == CResRef("AR6200")) {
      c.BuildFeedbackText(76, 0, 0, 0, -1, 0, CString());
      // Failures are gathered rather than returned at once, so one release can report several
      // reasons.
      failed = true;
    } else if (area == CResRef("AR3020")) {
      c.BuildFeedbackText(78, 0, 0, 0, -1, 0, CString());
      failed = true;
    }
  }
  // Flag 0x2000 demands an area with bit 0x01 set, and having no area counts as not meeting it.
  if ((flags & 0x2000) && (c.m_pArea == nullptr || !(c.m_pArea->m_areaFlags & 0x01))) {
    c.BuildFeedbackText(22, 0, 0, 0, -1, 0, CString());
    failed = true;
  }
  // Disruption is tested once more at release, since the counter may have reached the total since
  // the last check.
  if (c.m_bCastingDisturbed && c.CheckSpellDisruption()) {
    c.BuildFeedbackText(63, 0, 0, 0, -1, 0, CString());
    return atPoint ? kFailed : kDone;
  }
  if (failed) return atPoint ? kFailed : kDone;
  goOn = true;
  return kDone;
}

// The common tail: feedback 5, the surge, the projectile and the effects,
// the extra targets and the triggers.
uint16_t Release(CGameSprite& c, CSpellRef& spell, int32_t abilityIndex, CAreaObject* target, const CPoint& to,
                 int16_t s0) {
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  // A null target is the signal for a cast at a point, and selects which list of extras is used
  // below.
  const bool atPoint = target == nullptr;
  CString text;
  if (auto* creature = dynamic_cast<CGameSprite*>(target)) text = creature->GetNameText();
  c.BuildFeedbackText(5, spell.GetSpellType() == 4 ? 0 : 1, 0, 0, int32_t(spell.GetName()), 0, text);
  // Catches up when the run began outside the cast sequence, for example with a casting time too
  // short to have played it.
  if (s0 != kCastSequence) {
    c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, kCastSequence));
    c.PlaySpellCompletionSound(spell, ability);
  }
  const int32_t surge = c.SurgeTest(spell, 0);
  // Result 2 hands the whole release to RollCastOutcome, so the projectile, the effects, the extra
  // targets and the cast triggers below are skipped.
  if (surge == 2) {
    c.RollCastOutcome(spell, target, to, c.GetLiveStats().GetStat(153));
    c.RequestAutoPause(0x40);
    c.RequestAutoPause(0x200);
    return kDone;
  }
  // For a cast at an object, 0xFFFF at 0x0E overrides the projectile type stored at 0x26. A cast
  // at a point ignores that word.
  const uint16_t type = (!atPoint && U16(ability, 0x0E) == 0xFFFF) ? 0xFFFF : U16(ability, 0x26);
  // Created before the effects, because HandOutSpellEffect receives it with each of them.
  c.m_pProjectile.reset(ProjectileFactory(type, &c));
  const int32_t percentage = c.GetDurationPercentage(spell.GetSpellType());
  const int32_t count = U16(ability, 0x1E);
  for (int32_t e = 0; e < count; ++e) {
    CActiveEffect* effect = spell.CreateAbilityEffect(abilityIndex, e, &c);
    if (effect == nullptr) continue;
    effect->m_sourcePoint = c.m_pos;
    effect->m_targetPoint = to;
    effect->m_sourceId = c.m_id;
    effect->m_casterLevel = uint32_t(c.m_nCastLevel);
    // Only timing 0 is scaled, with the fraction cut off: 7 at 150 percent becomes 10.
    if (effect->m_timing == 0) effect->m_duration = uint32_t(effect->m_duration * uint32_t(percentage) / 100);
    c.HandOutSpellEffect(effect, c.m_pProjectile.get(), target, atPoint, nullptr);
  }
  const int32_t targetId = atPoint ? -1 : target->m_id;
  if (c.m_pProjectile) {
    const int32_t distance = c.m_pProjectile->GetImpactDistance(c.m_id);
    // The message carries the projectile number one below m_type, so m_type 5 is sent as 4.
    c.PostMessage(std::make_unique<CNetMessageCreateProjectile>(uint16_t(c.m_pProjectile->m_type - 1), targetId, to,
                                                                distance, c.m_id, c.m_id));
    // The launch owns the projectile from here on.
    c.m_pProjectile.release()->Fire(c.m_pArea, c.m_id, targetId, to, distance, 0);
  }
  if (atPoint) {
    if (!c.m_extraPoints.empty()) {
      // The last entry is dropped without a cast; of three stored points, the first two are used.
      c.m_extraPoints.pop_back();
      std::vector<CPoint> points;
      // Swapping empties the member before the casts start, so nothing called from the loop can
      // alter the list being walked.
      points.swap(c.m_extraPoints);
      for (const CPoint& p : points) c.CastSpellAtPoint(spell.GetResRef(), p, false, -1, nullptr, true, false);
    }
  } else if (!c.m_extraTargets.empty()) {
    c.m_extraTargets.pop_back();
    std::vector<int32_t> ids;
    ids.swap(c.m_extraTargets);
    for (int32_t id : ids)
      if (CAreaObject* object = vortan::ResolveObject(id))
        c.CastSpellOnObject(spell.GetResRef(), object, false, -1, nullptr, true, false);
  }
  c.RaiseSpellCastTriggers(spell, target, !atPoint);
  c.RequestAutoPause(0x40);
  c.RequestAutoPause(0x200);
  return kDone;
}

}  // namespace

// Finds a ready copy of the spell and uses it up. It returns false with nothing changed if the
// type is disabled, the list is absent or no copy is ready.
bool CGameSprite::SpendMemorizedSpell(CSpellRef& spell) {
  int32_t level = spell.GetLevel();
  // Lists are indexed by level - 1, so the level is held to at least 1 here and to the top of its
  // own table below. Other types share a single list and use level 1.
  if (level < 1) level = 1;
  const uint16_t type = spell.GetSpellType();
  const CCreatureStats& live = GetLiveStats();
  CCreatureFileMemorizedSpellLevel* list = nullptr;
  if (type == 2) {
    level = std::min(level, 7);
    if (live.m_spellTypeDisabled[1]) return false;
    list = m_memorizationPriest[level - 1].get();
  } else if (type == 1) {
    level = std::min(level, 9);
    if (live.m_spellTypeDisabled[0]) return false;
    list = m_memorizationWizard[level - 1].get();
  } else {
    level = 1;
    if (live.m_spellTypeDisabled[2]) return false;
    list = m_memorizationInnate.get();
  }
  if (list == nullptr) return false;
  CCreatureFileMemorizedSpell* entry = nullptr;
  for (CCreatureFileMemorizedSpell& m : list->m_spells) {
    // Bit 0 marks a copy that can still be cast. With several copies memorised, the first ready
    // one is taken and the others stay.
    if (CResRef(m.m_spell) == spell.GetResRef() && (m.m_flags & 1)) {
      entry = &m;
      break;
    }
  }
  if (entry == nullptr) return false;
  const uint8_t cls = m_liveTypeAI.m_Class;
  if (cls == 21 && type == 2) {
    // For class 21 with type 2, and class 19 with type 1, the entry found only proves that the
    // spell is available. The use is charged by level, with no spell named.
    ExpendMemorizedPriestSpell(level, CResRef(), true);
  } else if (cls == 19 && type == 1) {
    ExpendMemorizedWizardSpell(level, CResRef(), true);
  } else {
    // The entry stays in the list with its bit cleared, and the quick buttons are then told of one
    // use fewer.
    entry->m_flags &= ~1u;
    CButtonData key;
    key.m_kind = 1;
    key.m_resource = spell.GetResRef();
    UpdateQuickButtonUses(key, -1, false, false);
    UpdateActionBarIfSelected(0xFF);
  }
  return true;
}

// Called again on each run until it returns an end code. Between runs the progress lives in
// m_castingSpell, m_nCastingCounter and m_bCastingBegun: counter -1 means not started, 0 means
// ready to begin, and RunCastingTime compares it with the total.
uint16_t CGameSprite::CastSpellAction(CAreaObject* target) {
  // Taken before this run posts anything that could change the sequence, and passed on to the
  // later steps.
  const int16_t s0 = m_nSequence;
  const uint16_t id = m_curAction.m_id;
  if (m_nActionRunCount == 0) {
    m_pProjectile.reset();
    if (GetLiveStats().GetStat(76) != 0 && m_nCastingCounter != -1) {
      BuildFeedbackText(41, 0, 0, 0, -1, 0, CString());
      // Puts the counter back to not started, so the preparation further down has to set it to 0
      // again.
      m_nCastingCounter = -1;
    }
  }
  CGameSprite* creature = dynamic_cast<CGameSprite*>(target);
  if (target == nullptr || (creature != nullptr && !creature->IsPresentHere())) return kFailed;
  const CResRef name = SpellOfAction(m_curAction);
  if (!name.IsValid()) return kFailed;
  CSpellRef probe(name);
  const uint32_t flags = probe.GetFlags();
  // Spells with flag 0x1000000 and casts on oneself are exempt. The state mask covers 0x400000 as
  // well as the 0x10 that attacks test.
  if (creature != nullptr && creature != this && !(flags & 0x1000000) && !CanSeeInvisible()) {
    const CCreatureStats& theirs = creature->GetLiveStats();
    if ((theirs.m_nState & 0x400010) || theirs.GetStat(63) != 0) {
      BuildFeedbackText(66, 0, 0, 0, -1, 0, CString());
      vortan::actions_detail::ForgetClickedCreature(creature->m_id);
      RequestAutoPause(0x20);
      PostMessage(std::make_unique<CNetMessageAddTrigger>(m_id, m_id, kTriggerUnreachable, 0, -1));
      return kFailed;
    }
  }
  const CPoint to = target->GetPosition();
  // Turning takes a run of its own. The test is repeated during the cast, so a target moving round
  // the caster makes it turn again.
  if (target != this && m_nDirection != GetDirectionTo(to)) {
    PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    return kRunning;
  }
  const CCreatureStats& live = GetLiveStats();
  // Both bans are checked on every run, so one that arrives during the cast still stops it.
  if ((live.m_nState & 0x1000) && !(flags & 0x2000000)) return kFailed;
  if (live.m_spellTypeDisabled[3] && !(flags & 0x4000)) return kFailed;
  // Target validity, range and sight matter only until casting begins; a target that moves out of
  // range later does not break the cast.
  if (!m_bCastingBegun) {
    if (!IsValidSpellTarget(name, target)) return kFailed;
    const uint8_t* first = probe.GetAbility(0);
    // A value of 3 in byte 0x0C lets the spell be cast on the spot, with no range or sight test.
    bool inPlace = first != nullptr && first[0x0C] == 3;
    if (!inPlace && IsInSpellRange(probe, to) &&
        ((flags & 0x800) || (m_pArea != nullptr &&
                             m_pArea->CheckLineOfSight(m_pos, to, GetVisibleTerrainTable(), 0, GetSightRadius())))) {
      inPlace = true;
      if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
    } else if (inPlace) {
      PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
    }
    if (!inPlace) {
      const uint16_t walk = MoveToObject(target);
      // Any code but arrival is handed back as it is, so a failed walk ends the action.
      if (walk != kDone) return walk;
    }
    if (m_nCastingCounter == -1) {
      m_bCastingHeld = 1;
      m_nCastingCounter = 0;
    }
  }
  // The entry step of the cast. Refusals clear m_castingSpell, so no later run takes the spell for
  // one under way.
  if (m_nCastingCounter == 0 && !m_bCastingBegun) {
    m_castingSpell = name;
    CSpellRef spell(name);
    m_characterStats.CountSpellCast(name.ToString());
    if (!spell.IsValid()) {
      m_castingSpell = CResRef();
      return kFailed;
    }
    // Tested before the spell is spent, so a refusal in combat does not cost the memorised copy.
    // Action 191 skips both this ban and the spending.
    if (id == 31 && (flags & 0x10000) && AreaInCombat(*this)) {
      BuildFeedbackText(72, 0, 0, 0, -1, 0, CString());
      m_castingSpell = CResRef();
      return kFailed;
    }
    // A cast on oneself keeps invisibility unless flag 0x400 is set.
    if (target != this || (flags & 0x400)) RemoveInvisibility();
    if (flags & 0x600) RemoveStatProtection();
    if (id == 31 && !SpendMemorizedSpell(spell)) {
      m_castingSpell = CResRef();
      return kFailed;
    }
  }
  // Reached when the counter has moved on but no spell is recorded: the creature waits, with a
  // different code for EA up to 30.
  if (!m_castingSpell.IsValid()) return GetEA() <= 30 ? kYielding : kRunning;
  CSpellRef spell(m_castingSpell);
  // Fixed until casting begins, so a later level change cannot switch the ability in mid-cast.
  if (!m_bCastingBegun) m_nCastLevel = GetCasterLevel(m_castingSpell, 1);
  const int32_t abilityIndex = vortan::ChooseSpellAbility(spell, m_nCastLevel);
  if (abilityIndex < 0) return kFailed;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  if (!m_bCastingBegun) {
    BeginCastingEffects(spell, ability, to);
    m_bCastingBegun = 1;
    const int32_t plain = GetCasterLevel(m_castingSpell, 0);
    // Reports the level gained or lost: 12 against a plain 10 shows 2.
    if (plain != m_nCastLevel) BuildFeedbackText(79, m_nCastLevel - plain, 0, 0, -1, 0, CString());
  }
  bool goOn = false;
  const uint16_t status = RunCastingTime(*this, spell, ability, s0, false, goOn);
  if (!goOn) return status;
  return Release(*this, spell, abilityIndex, target, to, s0);
}

// Follows the same stages as CastSpellAction, but takes a recorded m_castingSpell as the mark that
// the spell has been paid for.
uint16_t CGameSprite::CastSpellPointAction() {
  const int16_t s0 = m_nSequence;
  const uint16_t id = m_curAction.m_id;
  const CPoint to = m_curAction.m_point;
  if (m_nActionRunCount == 0) {
    m_pProjectile.reset();
    if (GetLiveStats().GetStat(76) != 0 && m_nCastingCounter != -1) {
      BuildFeedbackText(41, 0, 0, 0, -1, 0, CString());
      m_nCastingCounter = -1;
    }
  }
  if (m_nDirection != GetDirectionTo(to)) {
    PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    return kRunning;
  }
  const CResRef name = SpellOfAction(m_curAction);
  if (!name.IsValid()) return kFailed;
  // Once a spell is recorded its flags are used, even if the action would now name another.
  CSpellRef probe(m_castingSpell.IsValid() ? m_castingSpell : name);
  const uint32_t flags = probe.GetFlags();
  // The bans apply until the spell is recorded and are not repeated during the cast, unlike those
  // for a cast at an object.
  if (!m_castingSpell.IsValid()) {
    const CCreatureStats& live = GetLiveStats();
    if ((live.m_nState & 0x1000) && !(flags & 0x2000000)) return kFailed;
    if (live.m_spellTypeDisabled[3] && !(flags & 0x4000)) return kFailed;
  }
  // Range and sight are tested on every run here, including those after casting has begun.
  if (IsInSpellRange(probe, to) &&
      ((flags & 0x800) ||
       (m_pArea != nullptr && m_pArea->CheckLineOfSight(m_pos, to, GetVisibleTerrainTable(), 0, GetSightRadius())))) {
    if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  } else {
    const uint16_t walk = MoveToPoint(to);
    if (walk != kDone) return walk;
  }
  if (m_nCastingCounter == -1) {
    m_bCastingHeld = 1;
    m_nCastingCounter = 0;
  }
  if (m_nCastingCounter == 0 && !m_castingSpell.IsValid()) {
    CSpellRef spell(name);
    if (!spell.IsValid()) return kFailed;
    // Recorded only after the validity test, and cleared again by both refusals below, so a
    // refused spell does not count as paid for.
    m_castingSpell = name;
    m_characterStats.CountSpellCast(name.ToString());
    if (id == 95 && (flags & 0x10000) && AreaInCombat(*this)) {
      BuildFeedbackText(72, 0, 0, 0, -1, 0, CString());
      m_castingSpell = CResRef();
      return kFailed;
    }
    // Unconditional, since a point has no equivalent of casting on oneself.
    RemoveInvisibility();
    if (flags & 0x600) RemoveStatProtection();
    if (id == 95 && !SpendMemorizedSpell(spell)) {
      m_castingSpell = CResRef();
      return kFailed;
    }
  }
  if (!m_castingSpell.IsValid()) return GetEA() <= 30 ? kYielding : kRunning;
  CSpellRef spell(m_castingSpell);
  // The level may be refreshed while the counter is still 0, then stays fixed.
  if (m_nCastingCounter == 0) m_nCastLevel = GetCasterLevel(m_castingSpell, 1);
  const int32_t abilityIndex = vortan::ChooseSpellAbility(spell, m_nCastLevel);
  if (abilityIndex < 0) return kFailed;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  // The begun flag keeps the opening effects from repeating if another run finds the counter still
  // at 0.
  if (m_nCastingCounter == 0 && !m_bCastingBegun) {
    BeginCastingEffects(spell, ability, to);
    m_bCastingBegun = 1;
    const int32_t plain = GetCasterLevel(m_castingSpell, 0);
    if (plain != m_nCastLevel) BuildFeedbackText(79, m_nCastLevel - plain, 0, 0, -1, 0, CString());
  }
  bool goOn = false;
  const uint16_t status = RunCastingTime(*this, spell, ability, s0, true, goOn);
  if (!goOn) return status;
  return Release(*this, spell, abilityIndex, nullptr, to, s0);
}
