// The attack action on a creature (actions 3, 98 and the first stage of 105) and the on-hit spells of a swing.
#include <algorithm>
#include <cstdlib>

#include "actions/ActionMessages.h"
#include "actions/AttackActions_local.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteEquipment.h"
#include "rules/records/CItemInstance.h"

namespace {

// These two codes end an action, while a return of 1 keeps it running. That is why the arrival
// code of MoveToObject is turned into 1 further down: reaching the target must not finish the
// attack.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;
constexpr int16_t kTriggerUnreachable = 0x0026, kTriggerWeaponUnusable = 0x0009;
// Both counters are tested with >, so the 151st counted run is the one that fails.
constexpr int32_t kWaitLimit = 150;
constexpr uint8_t kSoundBattleCry = 10;

int32_t NameStrref(const CGameSprite& c) { return int32_t(c.m_baseStats.U32(CCreatureFileHeader::kLongName)); }

// The depletion word 3 with charges and no uses left of that ability.
bool IsExhausted(CItemInstance& item, int32_t ability, const uint8_t* a) {
  // The record holds 16-bit words low byte first, so bytes 0x05 and 0x01 read as 5 + 256 = 261.
  const uint16_t charges = uint16_t(a[0x22] | (a[0x23] << 8));
  const uint16_t depletion = uint16_t(a[0x24] | (a[0x25] << 8));
  // An ability with zero charges is not counted as exhausted, whatever its usage count.
  return depletion == 3 && charges > 0 && item.GetUsageCount(ability) == 0;
}

}  // namespace

// Works in cells of 16 by 12 position units and compares squared distances, so no root is needed.
// A null ability counts as range 1.
bool CGameSprite::IsWithinReach(CGameSprite& target, const uint8_t* ability) {
  const uint16_t range = ability != nullptr ? uint16_t(ability[0x0E] | (ability[0x0F] << 8)) : 1;
  const bool ranged = ability != nullptr && ability[0] == 2;
  int32_t reachRange = range + 1;
  if (ranged) {
    int32_t slot = 0;
    if (CItemInstance* launcher = FindLauncher(ability, slot)) {
      const uint8_t* la = launcher->GetAbility(0);
      // The launcher's first ability can lengthen the reach but not shorten it, because the larger
      // of the two ranges wins.
      if (la != nullptr) reachRange = std::max<int32_t>(reachRange, uint16_t(la[0x0E] | (la[0x0F] << 8)) + 1);
    }
  }
  // Both bodies add half their space. With two creatures of space 3 and a range of 1, this is 1 +
  // 1 - 1 = 1, plus a reachRange of 2, so reach is 3.
  const int32_t reach =
      uint8_t(((GetPersonalSpace() - 1) >> 1) + ((target.GetPersonalSpace() - 1) >> 1) - 1) + reachRange;
  const int32_t dx = std::abs(m_pos.x / 16 - target.m_pos.x / 16);
  const int32_t dy = std::abs(m_pos.y / 12 - target.m_pos.y / 12);
  // Ranged attacks measure a circle, others a square. At 3 cells across and 3 down, d2 is 18 for a
  // ranged ability and 9 otherwise, so a reach of 3 (squared 9) covers the second case but not the
  // first.
  const int32_t d2 = ranged ? dx * dx + dy * dy : std::max(dx, dy) * std::max(dx, dy);
  if (d2 <= reach * reach) return true;
  // An engaged creature keeps its target for one extra cell, so a small step away does not send it
  // back to walking. With reach 3 it still passes at d2 = 16.
  return m_bEngaged && d2 <= (reach + 1) * (reach + 1);
}

void CGameSprite::StartBattleMusic(CGameSprite* target) {
  if (m_pArea == nullptr) return;
  const CMerGame* game = vortan::GetGame();
  // With the party-only option set, one side of the fight must be a party member or listed NPC. A
  // null target, or the creature itself, cannot supply the second side.
  if (game != nullptr && game->m_bPartyOnlyBattleMusic && !IsPartyMemberOrListedNpc() &&
      (target == nullptr || target == this || !target->IsPartyMemberOrListedNpc()))
    return;
  m_pArea->SetSong(3, 3, 1);
}

void CGameSprite::BattleCry() {
  const CMerGame* game = vortan::GetGame();
  const int32_t frequency = game != nullptr ? game->m_options.m_nCommandSoundsFrequency : 2;
  if (frequency == 1) return;
  // The roll passes for values 0 to 5461 out of 32768, about one in six. Setting 1 silences the
  // cry for everybody, while setting 2 thins it out for party members and leaves other creatures
  // crying each time.
  if (frequency == 2 && IsPartyMember() && !(int32_t(vortan::Rand15() & 0x7FFF) * 6 < 32768)) return;
  PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(m_id, kSoundBattleCry, 1, 0));
}

// Shared by AttackTarget and AttackWithRetarget once reach and sight are confirmed. The flag
// selects which action id is recorded and how the start of a round is recognised.
uint16_t CGameSprite::SwingAt(CGameSprite& target, bool retargeting) {
  if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  // The frame must leave -2 before ResolveSwing runs. AdvanceRound counts from 0 upward and would
  // leave a negative value where it is.
  if (m_nAttackFrame == -2) m_nAttackFrame = -1;
  if (!retargeting) m_nBlockedSightCount = 0;
  uint16_t status = uint16_t(ResolveSwing(target));
  if (retargeting) {
    m_nLastAttackActionId = 3;
    m_nBlockedSightCount = 0;
  } else {
    m_nLastAttackActionId = m_curAction.m_id;
  }
  // Read after ResolveSwing and before AdvanceRound, which would turn frame 0 into 1 and hide the
  // start of the round. A plain attack also accepts a negative frame here.
  const bool roundStart = retargeting ? m_nAttackFrame == 0 : m_nAttackFrame <= 0;
  if (roundStart && m_nActionRunCount != 0) {
    RequestAutoPause(64);
    // Action 105 ends at a round start after its first run, replacing whatever ResolveSwing
    // returned.
    if (m_curAction.m_id == 105) status = kDone;
  }
  vortan::actions_detail::AdvanceRound(*this);
  return status;
}

// Runs repeatedly for one attack: it checks the target, then the weapon, then either swings or
// takes another step towards the target. The refusals come first, so music and feedback start only
// for an attack that can go ahead.
uint16_t CGameSprite::AttackTarget(CGameSprite* target) {
  if (m_pArea == nullptr) {
    if (++m_nNoAreaWait > kWaitLimit) return kFailed;
  }
  const CScriptObjectSpec& spec = m_curAction.m_target;
  auto unreachable = [&]() {
    RequestAutoPause(32);
    PostMessage(std::make_unique<CNetMessageAddTrigger>(m_id, m_id, kTriggerUnreachable, 0, -1));
  };
  if (target == nullptr || (target->m_pAnimation != nullptr && target->m_pAnimation->GetListType() == 2) ||
      !target->IsPresentHere() || target->m_pArea == nullptr) {
    // A second failure on the same spec is silent. Without this memory, a script repeating the
    // order would raise the trigger and the auto-pause each time.
    if (m_unreachableSpec.IsSameIdentity(spec)) return kFailed;
    unreachable();
    m_unreachableSpec = spec;
    return kFailed;
  }
  const CCreatureStats& theirs = target->GetLiveStats();
  if (!CanSeeInvisible() && ((theirs.m_nState & 0x10) || theirs.GetStat(63) != 0)) {
    vortan::actions_detail::ForgetClickedCreature(target->m_id);
    unreachable();
    return kFailed;
  }
  if (target == this) return kFailed;
  // A dead target yields kDone rather than kFailed, and AttackOneRound looks for a replacement
  // only on kFailed.
  if (!target->IsAlive()) {
    vortan::actions_detail::ForgetClickedCreature(target->m_id);
    RequestAutoPause(32);
    PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
    return kDone;
  }
  // Cleared before the weapon is examined, so the target loses its dialog request even if the
  // attack then fails for lack of a usable weapon.
  target->m_nDialogRequestCount = 0;
  target->m_nDialogPartnerId = 0;

  CItemInstance* item =
      m_selectedWeapon >= 0 && m_selectedWeapon < kSlotCount ? m_equipment[m_selectedWeapon].get() : nullptr;
  const uint8_t* ability = item != nullptr ? item->GetAbility(m_selectedWeaponAbility) : nullptr;
  // An out-of-range selection, an empty slot and an item without this ability all end here. The
  // new weapon is not used in this run, since the action fails at once.
  if (ability == nullptr) {
    SelectBestMeleeWeapon();
    RequestAutoPause(1);
    return kFailed;
  }
  if (ability[0] == 4 || IsExhausted(*item, m_selectedWeaponAbility, ability)) {
    PostMessage(std::make_unique<CNetMessageAddTrigger>(m_id, m_id, kTriggerWeaponUnusable, 0, -1,
                                                        item->GetResRef().ToString()));
    return kFailed;
  }
  const bool firstRun = m_nActionRunCount == 0;
  // Feedback and cry belong to the first run. Action 98 gives no feedback, and only action 3 cries
  // out; the music call between them is repeated on later runs too.
  if (firstRun && m_curAction.m_id != 98) BuildFeedbackText(6, 0, 0, 0, NameStrref(*target), 0, CString());
  StartBattleMusic(target);
  if (firstRun && m_curAction.m_id == 3) BattleCry();

  if (IsWithinReach(*target, ability) &&
      m_pArea->CheckLineOfSight(target->m_pos, m_pos, GetTerrainTable(), 0, GetVisualRange()))
    return SwingAt(*target, false);

  uint16_t status = MoveToObject(target);
  // Arrival becomes 1 so that the next run can test reach again, but a failed walk is passed on
  // and ends the attack.
  if (status == kDone) status = 1;
  // Marks this run as walking; SwingAt overwrites it with the attack's own id.
  m_nLastAttackActionId = 22;
  // Counts runs with no clear line to the target. A regained view does not reset it; a swing does.
  if (!m_pArea->CheckLineOfSight(target->m_pos, m_pos, GetTerrainTable(), 0, GetSightRadius()))
    ++m_nBlockedSightCount;
  return m_nBlockedSightCount > kWaitLimit ? kFailed : status;
}

// Posts one cast message for each live hit-spell entry that passes the filters below. Kind 0 first
// adds the screen shake and feedback 2.
void CGameSprite::CastHitSpells(CGameSprite& victim, int32_t critical, uint16_t itemType, uint8_t abilityType,
                                int32_t sourceKind) {
  if (sourceKind == 0) {
    const CMerGame* game = vortan::GetGame();
    // The shake is limited to party members in the area on view, so distant fights do not move the
    // picture.
    if (game != nullptr && game->m_options.m_bCriticalHitScreenShake && m_pArea != nullptr &&
        m_pArea == game->GetVisibleArea() && IsPartyMember())
      // The parameter word 0xF60A0005: 5 ticks, 10 across, -10 down.
      PostMessage(std::make_unique<CNetMessageScreenShake>(m_id, m_id, 5, 10, -10, 0));
    if (GetCurrentActionId() != 98) BuildFeedbackText(2, 0, 0, 0, -1, 0, CString());
  }
  for (const CHitSpellEntry& entry : GetLiveStats().m_hitSpells) {
    if (entry.sourceKind != sourceKind) continue;
    // Zero in itemType or abilityType matches anything, whereas sourceKind has to be equal.
    if (entry.itemType != 0 && entry.itemType != itemType) continue;
    if (entry.abilityType != 0 && entry.abilityType != abilityType) continue;
    if (!entry.spell.IsValid()) continue;
    // Condition -1 fits any hit, 9 needs a critical one and other values need a hit that is not
    // critical. For condition 9 with critical 0, true != false, so the entry is skipped.
    if (entry.condition != -1 && (entry.condition == 9) != (critical != 0)) continue;
    PostMessage(std::make_unique<CNetMessageCastSpellOnObject>(m_id, entry.spell, victim.m_id));
  }
}

// ---- Re-targeting and the guards.

namespace {

// The tests that make a creature no target of an attack.
bool CannotBeAttacked(CGameSprite& c, CGameSprite* t) {
  // Repeats AttackTarget's refusals without its messages or triggers, because here a refused
  // target leads to a search for another.
  if (t == nullptr || (t->m_pAnimation != nullptr && t->m_pAnimation->GetListType() == 2) || !t->IsPresentHere() ||
      t->m_pArea == nullptr)
    return true;
  const CCreatureStats& theirs = t->GetLiveStats();
  if (!c.CanSeeInvisible() && ((theirs.m_nState & 0x10) || theirs.GetStat(63) != 0)) return true;
  if (t == &c || !t->IsAlive()) return true;
  // A target with state bit 0x1 is also refused while the attacker's selection is kSlotFist,
  // unless the attacker's class is 20.
  return (theirs.m_nState & 0x1) && c.m_selectedWeapon == CGameSprite::kSlotFist && c.m_liveTypeAI.m_Class != 20;
}

// The selected weapon's ability, or null; `item` gets the item.
const uint8_t* SelectedAbility(CGameSprite& c, CItemInstance*& item) {
  // Callers need `item` as well as the result: a null item makes them pick a melee weapon, while
  // an item with a null ability counts as unusable.
  item = c.m_selectedWeapon >= 0 && c.m_selectedWeapon < CGameSprite::kSlotCount
             ? c.m_equipment[c.m_selectedWeapon].get()
             : nullptr;
  return item != nullptr ? item->GetAbility(c.m_selectedWeaponAbility) : nullptr;
}

// Returns null without an area or a match, so callers must check before use.
CGameSprite* NearestMatch(CGameSprite& c, const CScriptObjectSpec& pattern, int16_t range) {
  if (c.m_pArea == nullptr) return nullptr;
  // Index 0 is the nearest match: index 1 would be the second nearest, and
  // a lone match would never be found.
  const int32_t id = c.m_pArea->GetNthNearestObject(c.m_id, pattern, range, c.GetTerrainTable(), 1,
                                                   c.CanSeeInvisible() ? 1 : 0, 0, 0, 1);
  return vortan::ResolveCreature(id);
}

// Rounds down: space 3 gives 1, space 4 gives 1 and space 5 gives 2.
int32_t HalfSpace(const CGameSprite& c) { return (c.GetPersonalSpace() - 1) >> 1; }

int32_t AbilityRange(const uint8_t* a) { return a != nullptr ? uint16_t(a[0x0E] | (a[0x0F] << 8)) : 1; }

// Both guards use this. Beyond `outer` the creature holds still, within reach + 1 it swings, and
// in between it walks. Distances run from where the creature stands now, not from what it guards.
// With reach 2 and outer 13, it swings up to d2 = 9 and walks up to 169.
uint16_t StrikeOrApproach(CGameSprite& c, CGameSprite& enemy, int32_t reach, int32_t outer) {
  const int32_t dx = c.m_pos.x / 16 - enemy.m_pos.x / 16, dy = c.m_pos.y / 12 - enemy.m_pos.y / 12;
  const int32_t d2 = dx * dx + dy * dy;
  if (d2 > outer * outer) return 1;
  if (d2 <= (reach + 1) * (reach + 1)) {
    if (c.m_pPath != nullptr) c.PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(c.m_id));
    if (c.m_nAttackFrame == -2) c.m_nAttackFrame = -1;
    const uint16_t status = uint16_t(c.ResolveSwing(enemy));
    vortan::actions_detail::AdvanceRound(c);
    return status;
  }
  const uint16_t walk = c.MoveToObject(&enemy);
  // A finished or failed walk must not end the guard action, so both become 1.
  return (walk == kDone || walk == kFailed) ? 1 : walk;
}

}  // namespace

void vortan::actions_detail::ForgetClickedCreature(int32_t id) {
  // The last click is wiped only if it still names this creature; a newer click on something else
  // survives.
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && int32_t(game->m_lastClick[0]) == id)
    game->m_lastClick[0] = game->m_lastClick[1] = game->m_lastClick[2] = 0xFFFFFFFF;
}

const uint8_t* vortan::actions_detail::SelectedWeaponAbility(CGameSprite& c, CItemInstance*& item) {
  return SelectedAbility(c, item);
}

void vortan::actions_detail::AdvanceRound(CGameSprite& c) {
  if (c.m_nAttackFrame >= 0) ++c.m_nAttackFrame;
}

bool vortan::actions_detail::IsAbilityExhausted(CItemInstance& item, int32_t ability, const uint8_t* a) {
  return IsExhausted(item, ability, a);
}

// m_target stays the search pattern and m_target2 holds the creature being attacked. With a
// nonzero flag there is no target, so the run just picks one for m_target2 and returns 1, or kDone
// if nothing matches.
uint16_t vortan::actions_detail::AttackWithRetarget(CGameSprite& c, int32_t flag) {
  // The creature attacks on its own while this runs (the state overrides
  // read the same flag).
  c.m_bAutoAttack = 1;
  if (c.m_pArea == nullptr && ++c.m_nNoAreaWait > kWaitLimit) return kFailed;
  const bool firstRun = c.m_nActionRunCount == 0;
  if (firstRun && flag == 0) {
    // Saving the target apart from the pattern lets later runs replace it without losing what to
    // search for.
    CAreaObject* first = c.GetActionTarget();
    c.m_curAction.m_target2 = first != nullptr ? first->GetObjectSpec() : CScriptObjectSpec::NOONE;
  }
  CGameSprite* target =
      flag == 0 ? dynamic_cast<CGameSprite*>(c.GetObjectOfType(c.m_curAction.m_target2, CAreaObject::kTypeCreature))
                : nullptr;
  if (CannotBeAttacked(c, target)) {
    CGameSprite* next = NearestMatch(c, c.m_curAction.m_target, c.GetSightRadius());
    if (next == nullptr) return kDone;
    // The replacement is only stored here; the next run checks and attacks it.
    c.m_curAction.m_target2 = next->GetObjectSpec();
    return 1;
  }
  if (firstRun) {
    c.BattleCry();
    c.BuildFeedbackText(6, 0, 0, 0, NameStrref(*target), 0, CString());
  }
  CItemInstance* item = nullptr;
  const uint8_t* ability = SelectedAbility(c, item);
  // Unlike AttackTarget, an item lacking the ability does not cause a weapon change. It falls to
  // the next test and raises the trigger.
  if (item == nullptr) {
    c.SelectBestMeleeWeapon();
    return kFailed;
  }
  if (ability == nullptr || ability[0] == 4 || IsExhausted(*item, c.m_selectedWeaponAbility, ability)) {
    c.PostMessage(std::make_unique<CNetMessageAddTrigger>(c.m_id, c.m_id, kTriggerWeaponUnusable, 0, -1,
                                                          item->GetResRef().ToString()));
    return kFailed;
  }
  c.StartBattleMusic(target);
  if (c.IsWithinReach(*target, ability) &&
      c.m_pArea->CheckLineOfSight(target->m_pos, c.m_pos, c.GetTerrainTable(), 0, c.GetSightRadius()))
    return c.SwingAt(*target, true);
  // Every run that gets this far without a swing is counted, even when the view is clear.
  ++c.m_nBlockedSightCount;
  // With m_number1 = 3 the search runs every 5 counts and the limit is 12. If nothing is found at
  // 5 and 10 the walk goes on, and at 15 the action fails.
  const int32_t period = std::max(c.m_curAction.m_number1, 5);
  if (c.m_nBlockedSightCount % period == 0) {
    CGameSprite* again = NearestMatch(c, c.m_curAction.m_target, c.GetSightRadius());
    if (again == nullptr && c.m_nBlockedSightCount > 4 * c.m_curAction.m_number1) return kFailed;
    if (again != nullptr) {
      c.m_nBlockedSightCount = 0;
      c.m_curAction.m_target2 = again->GetObjectSpec();
    }
  }
  // Still heads for the old target in this run; a new m_target2 takes effect in the next.
  const uint16_t walk = c.MoveToObject(target);
  c.m_nLastAttackActionId = 22;
  return (walk == kDone || walk == kFailed) ? 1 : walk;
}

uint16_t vortan::actions_detail::AttackOneRound(CGameSprite& c, CAreaObject* target) {
  const uint16_t status = c.AttackTarget(dynamic_cast<CGameSprite*>(target));
  if (status != kFailed) return status;
  // Dropping the instance frees the pattern from the one creature that failed, so the search can
  // match others.
  c.m_curAction.m_target.m_Instance = -1;
  return AttackWithRetarget(c, 1);
}

uint16_t vortan::actions_detail::GuardObject(CGameSprite& c, CAreaObject* guarded) {
  // A value of 160 gives a radius of 10 cells. Anything under 16 divides to 0 and is replaced by
  // 5000, in practice no limit.
  int32_t g = int16_t(c.m_curAction.m_number1 / 16);
  if (g == 0) g = 5000;
  CGameSprite* guardedCreature = dynamic_cast<CGameSprite*>(guarded);
  if (guarded == nullptr || (guardedCreature != nullptr && !guardedCreature->IsPresentHere())) return kFailed;
  CItemInstance* item = nullptr;
  const uint8_t* ability = SelectedAbility(c, item);
  if (item == nullptr) {
    c.SelectBestMeleeWeapon();
    return 1;
  }
  // Returning 1 keeps the guard alive without a usable weapon, but also skips following the
  // guarded object in this run.
  if (ability == nullptr || ability[0] == 4 || IsExhausted(*item, c.m_selectedWeaponAbility, ability)) return 1;
  auto candidate = [&](const CScriptObjectSpec& spec) -> CGameSprite* {
    // These two specs name no particular enemy, so searching with them is avoided.
    if (spec.IsSameIdentity(CScriptObjectSpec::NOONE) || spec.IsSameIdentity(CScriptObjectSpec::AREA_OBJECT))
      return nullptr;
    return NearestMatch(c, spec, c.GetSightRadius());
  };
  auto* guardedScripted = dynamic_cast<CScriptedObject*>(guarded);
  CGameSprite* a = nullptr;
  if (guardedScripted != nullptr && !guarded->GetObjectSpec().IsSameIdentity(CScriptObjectSpec::NOONE) &&
      !guarded->GetObjectSpec().IsSameIdentity(CScriptObjectSpec::AREA_OBJECT))
    a = candidate(guardedScripted->m_recordedObject10);
  CGameSprite* own = candidate(c.m_recordedObject10);
  CGameSprite* enemy = a != nullptr ? a : own;
  if (a != nullptr && own != nullptr) {
    const uint8_t alignment = c.m_liveTypeAI.m_Alignment;
    // With an enemy from each side, the low digit of the alignment decides: 3 takes the guard's
    // own, 2 picks evenly at random, and others take the guarded object's.
    if (alignment == 0x13 || alignment == 0x23 || alignment == 0x33) enemy = own;
    else if (alignment == 0x12 || alignment == 0x22 || alignment == 0x32)
      enemy = int32_t(vortan::Rand15() & 0x7FFF) * 2 < 32768 ? own : a;
    else enemy = a;
  }
  // Keeps a party member from striking another, even if the records name one.
  if (enemy != nullptr && !(c.IsPartyMember() && enemy->IsPartyMember())) {
    const int32_t reach =
        AbilityRange(ability) + uint8_t(((c.GetPersonalSpace() - 1) >> 1) - 1 + HalfSpace(*enemy));
    return StrikeOrApproach(c, *enemy, reach, g + 1 + reach);
  }
  const CPoint at = guarded->GetPosition();
  const int32_t far = std::max(std::abs(c.m_pos.x / 16 - at.x / 16), std::abs(c.m_pos.y / 12 - at.y / 12));
  // With no enemy, it stays put within 6 cells, or within g if that is smaller.
  if (far <= std::min(6, g)) return 1;
  const uint16_t walk = c.MoveToObject(guarded);
  return (walk == kDone || walk == kFailed) ? 1 : walk;
}

uint16_t vortan::actions_detail::GuardPoint(CGameSprite& c) {
  // There is no default here, unlike GuardObject: a radius of 0 means the cell of the point
  // itself.
  const int32_t g = int16_t(c.m_curAction.m_number1 / 16);
  CItemInstance* item = nullptr;
  const uint8_t* ability = SelectedAbility(c, item);
  if (item == nullptr) {
    c.SelectBestMeleeWeapon();
    return 1;
  }
  if (ability == nullptr || ability[0] == 4 || IsExhausted(*item, c.m_selectedWeaponAbility, ability)) return 1;
  const CPoint point = c.m_curAction.m_point;
  auto requeue = [&]() {
    // Insertion at the front reverses the order, so action 23 at the point runs first and this
    // guard action resumes after it.
    c.InsertActionAtFront(c.m_curAction);
    c.InsertActionAtFront(CScriptAction(23, point, 0, 0));
    return kDone;
  };
  const int32_t dx = c.m_pos.x / 16 - point.x / 16, dy = c.m_pos.y / 12 - point.y / 12;
  // Tested before any enemy search, so a chase is broken off once the creature is outside the
  // circle. With g = 5, an offset of 3 and 4 stays (25) and 4 and 4 goes back (32).
  if (dx * dx + dy * dy > g * g) return requeue();
  CScriptObjectSpec enemies;
  c.m_liveTypeAI.GetEnemySpec(enemies);
  CGameSprite* enemy = NearestMatch(c, enemies, c.GetSightRadius());
  // Without an enemy the creature may idle up to 2 cells off the point; farther out it goes back.
  if (enemy == nullptr) return std::max(std::abs(dx), std::abs(dy)) > 2 ? requeue() : uint16_t(1);
  const int32_t reach = uint8_t(HalfSpace(c)) + AbilityRange(ability);
  return StrikeOrApproach(c, *enemy, reach, reach + g + 1);
}
