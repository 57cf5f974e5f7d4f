// The script actions that make any scripted object cast: 113, 181 and 240 at an object, 114 and 337 at a point.
#include <memory>

#include "ai/ScriptedObject.h"
#include "ai/SpellCasting.h"
#include "animation/CreatureAnimation.h"
#include "creature/CombatMessages.h"
#include "game/EffectNetMessages.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "rules/records/CSpellRef.h"

namespace {

// kRunning is returned while the caster still turns or casts; such an action has to be run again
// to finish.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0;
constexpr uint8_t kConjureSequence = 3, kCastSequence = 2;

// Puts the low byte first whatever the alignment of the address: bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

// A creature posts through its own queue, any other object through its
// area's.
void PostCastMessage(CScriptedObject& from, std::unique_ptr<CNetMessage> message) {
  if (auto* creature = dynamic_cast<CGameSprite*>(&from)) creature->PostMessage(std::move(message));
  else from.PostObjectMessage(std::move(message));
}

// The casting sequence of actions 113, 114 and 337 for a creature caster:
// 0 while the casting time runs, 1 once it has passed. The action run count
// measures the time (turning counts too).
int32_t CastingSequence(CGameSprite& c, CSpellRef& spell, const uint8_t* ability, const CPoint& at,
                        CAreaObject* target, bool byNumber, int32_t level) {
  const uint32_t flags = spell.GetFlags();
  // The flag keeps the feedback, the starting effects and the loss of invisibility from repeating
  // on each later run of the same cast.
  if (!c.m_bCastingBegun) {
    c.m_bCastingBegun = 1;
    const int32_t plain = c.GetCasterLevel(spell.GetResRef(), 0);
    // Reported only for a spell given by number whose level differs from the plain one: level 12
    // against a plain 10 reports 2.
    if (byNumber && plain != level) c.BuildFeedbackText(79, level - plain, 0, 0, -1, 0, CString());
    c.BeginCastingEffects(spell, ability, at);
    // A cast at a point or at another object ends invisibility; a cast at oneself does so only
    // with flag 0x400.
    if (target == nullptr || target != &c || (flags & 0x400)) c.RemoveInvisibility();
    // Either of the bits 0x200 and 0x400 is enough here, but a cast at oneself leaves the
    // protection alone.
    if ((target == nullptr || target != &c) && (flags & 0x600)) c.RemoveStatProtection();
  }
  const int32_t k = c.GetLiveStats().ApplyCastingModifier(int16_t(U16(ability, 0x12)));
  // With k = 3 and a cast frame of 8, total is 30: runs up to 21 hold the conjuring sequence, runs
  // 22 to 29 show the casting sequence but still return 0, and run 30 returns 1.
  const int32_t total = k * 10;
  const int32_t q = c.m_pAnimation != nullptr ? c.m_pAnimation->GetCastFrame() : 0;
  const int32_t run = c.m_nActionRunCount;
  if (run < total - q) {
    if (c.m_nSequence != kConjureSequence)
      c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, kConjureSequence));
    return 0;
  }
  // The completion sound goes with the change of sequence, so a run that already finds the casting
  // sequence does not play it again.
  if (c.m_nSequence != kCastSequence) {
    c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, kCastSequence));
    c.PlaySpellCompletionSound(spell, ability);
  }
  return run < total ? 0 : 1;
}

}  // namespace

// The spell of a script cast action: by number (its name from the spell
// number, level 0: the caster's own) or by name with the level the action
// gives.
static void ReadCastSpell(const CScriptAction& action, CResRef& name, int32_t& level, bool& byNumber) {
  // The by-name branch leaves byNumber untouched, so the caller has to set it to false first.
  if (action.m_string1.IsEmpty()) {
    name = CResRef(vortan::SpellIdToResRef(action.m_number1).GetString());
    level = 0;
    byNumber = true;
  } else {
    name = CResRef(action.m_string1.GetString());
    // A level of 0 given here is also replaced by the caster's own level in both callers.
    level = int16_t(action.m_number1);
  }
}

// Runs from the top each time the action is repeated, so the target, spell and direction are
// checked again on every run until the cast completes or fails.
uint16_t CScriptedObject::CastSpellActionAtObject(CAreaObject* target) {
  const uint16_t id = m_curAction.m_id;
  CGameSprite* self = dynamic_cast<CGameSprite*>(this);
  if (target == nullptr) return kFailed;
  // Only action 181 asks here whether the caster lives; a caster that is not a creature passes.
  if (id == 181 && self != nullptr && !self->IsAlive()) return kFailed;
  bool byNumber = false;
  CResRef name;
  int32_t level = 0;
  ReadCastSpell(m_curAction, name, level, byNumber);
  CSpellRef spell(name);
  if (!spell.IsValid()) return kFailed;
  // A caster that is not a creature has no level of its own and casts at 1.
  if (level == 0) level = self != nullptr ? self->GetCasterLevel(name, 1) : 1;
  if (level < 1) level = 1;
  if (id == 113 && !IsValidSpellTarget(name, target)) return kFailed;
  const CPoint to = target->GetPosition();
  // Action 113 gives up this run after posting the turn and casts once the direction matches; 181
  // and 240 post it and go on at once.
  if (self != nullptr && target != this && self->m_nDirection != self->GetDirectionTo(to)) {
    PostCastMessage(*this, std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    if (id == 113) return kRunning;
  }
  const int32_t abilityIndex = vortan::ChooseSpellAbility(spell, level);
  if (abilityIndex < 0) return kFailed;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  // Made before the casting wait, so the unique_ptr frees it again on each run that returns early.
  // An ability whose byte 0x0C is 3 uses projectile type 1 in place of its own.
  std::unique_ptr<CProjectileBase> projectile(ProjectileFactory(ability[0x0C] == 3 ? 1 : U16(ability, 0x26), this));
  if (id == 113 && self != nullptr) {
    if (CastingSequence(*self, spell, ability, to, target, byNumber, level) == 0) return kRunning;
  }
  // On a result of 2, RollCastOutcome takes over the cast; the return keeps the plain effects,
  // projectile and triggers below from being added to it.
  if ((id == 113 || id == 240) && self != nullptr && self->SurgeTest(spell, m_curAction.m_number2) == 2) {
    self->RollCastOutcome(spell, target, to, self->GetLiveStats().GetStat(153));
    self->RequestAutoPause(64);
    self->RequestAutoPause(512);
    return kDone;
  }
  const int32_t count = U16(ability, 0x1E);
  for (int32_t e = 0; e < count; ++e) {
    CActiveEffect* effect = spell.CreateAbilityEffect(abilityIndex, e, self);
    if (effect == nullptr) continue;
    effect->m_sourcePoint = m_pos;
    effect->m_targetPoint = to;
    effect->m_sourceId = m_id;
    // The source and target are filled in before this call, and it must come before the projectile
    // is fired, since it is given the projectile too.
    HandOutSpellEffect(effect, projectile.get(), target, false, nullptr);
  }
  if (self != nullptr) {
    CString text;
    if (auto* creature = dynamic_cast<CGameSprite*>(target)) text = creature->GetNameText();
    self->BuildFeedbackText(5, 0, 0, 0, int32_t(spell.GetName()), 0, text);
  }
  if (projectile) {
    // Built before release() because it reads the projectile's type and impact distance. The type
    // is sent less one: type 1 goes out as 0.
    PostCastMessage(*this, std::make_unique<CNetMessageCreateProjectile>(uint16_t(projectile->m_type - 1), target->m_id, to,
                                                                    projectile->GetImpactDistance(m_id), m_id, m_id));
    projectile.release()->Fire(m_pArea, m_id, target->m_id, to, 30, 0);
  }
  RaiseSpellCastTriggers(spell, target, false);
  return kDone;
}

// Follows the same path as the cast at an object, but with no target: null or -1 stands in its
// place throughout.
uint16_t CScriptedObject::CastSpellActionAtPoint() {
  const uint16_t id = m_curAction.m_id;
  CGameSprite* self = dynamic_cast<CGameSprite*>(this);
  bool byNumber = false;
  CResRef name;
  int32_t level = 0;
  ReadCastSpell(m_curAction, name, level, byNumber);
  CSpellRef spell(name);
  if (!spell.IsValid()) return kFailed;
  if (level == 0) level = self != nullptr ? self->GetCasterLevel(name, 1) : 1;
  if (level < 1) level = 1;
  const CPoint to = m_curAction.m_point;
  // Action 114 waits for the turn; 337 posts it and continues in the same run.
  if (self != nullptr && self->m_nDirection != self->GetDirectionTo(to)) {
    PostCastMessage(*this, std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    if (id == 114) return kRunning;
  }
  const int32_t abilityIndex = vortan::ChooseSpellAbility(spell, level);
  if (abilityIndex < 0) return kFailed;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  if (self != nullptr) {
    // There is no test of the action number, so a creature waits out the casting time for both 114
    // and 337.
    if (CastingSequence(*self, spell, ability, to, nullptr, byNumber, level) == 0) return kRunning;
  }
  if (id == 114 && self != nullptr && self->SurgeTest(spell, m_curAction.m_number2) == 2) {
    self->RollCastOutcome(spell, nullptr, to, self->GetLiveStats().GetStat(153));
    self->RequestAutoPause(64);
    self->RequestAutoPause(512);
    return kDone;
  }
  // Made only after the wait, and the type is always read from offset 0x26; byte 0x0C plays no
  // part here.
  std::unique_ptr<CProjectileBase> projectile(ProjectileFactory(U16(ability, 0x26), this));
  const int32_t count = U16(ability, 0x1E);
  for (int32_t e = 0; e < count; ++e) {
    CActiveEffect* effect = spell.CreateAbilityEffect(abilityIndex, e, self);
    if (effect == nullptr) continue;
    effect->m_sourcePoint = m_pos;
    effect->m_targetPoint = to;
    effect->m_sourceId = m_id;
    HandOutSpellEffect(effect, projectile.get(), nullptr, true, nullptr);
  }
  if (self != nullptr) self->BuildFeedbackText(5, 0, 0, 0, int32_t(spell.GetName()), 0, CString());
  if (projectile) {
    PostCastMessage(*this, std::make_unique<CNetMessageCreateProjectile>(uint16_t(projectile->m_type - 1), -1, to,
                                                                    projectile->GetImpactDistance(m_id), m_id, m_id));
    projectile.release()->Fire(m_pArea, m_id, -1, to, 30, 0);
  }
  // Reached without a projectile too, so the triggers do not depend on one being fired.
  RaiseSpellCastTriggers(spell, nullptr, false);
  return kDone;
}
