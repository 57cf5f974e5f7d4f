// Spell casting by any scripted object: spell numbers and names, the casts at an object and at a point, the effect hand-out and the spell-cast triggers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/ScriptedObject.h"
#include "ai/SpellCasting.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/CombatMessages.h"
#include "game/EffectNetMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;
constexpr int16_t kTriggerWizardCast = 0x0091, kTriggerPriestCast = 0x00A6, kTriggerOtherCast = 0x00A7,
                  kTriggerCastOnMe = 0x00A1;
constexpr uint32_t kOutOfRangeColour = 0xBED7D7;

// Reads a 16-bit field low byte first, one byte at a time, so the record needs no alignment: the
// bytes 0x2C, 0x01 give 0x012C, which is 300.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

// A creature posts through its own queue, any other object through its
// area's.
void PostCastMessage(CScriptedObject& from, std::unique_ptr<CNetMessage> message) {
  if (auto* creature = dynamic_cast<CGameSprite*>(&from)) creature->PostMessage(std::move(message));
  else from.PostObjectMessage(std::move(message));
}

}  // namespace

namespace vortan {

// The thousands pick the prefix and the remainder is padded to three digits: 2112 splits into 2
// and 112 and gives SPWI112, 1005 gives SPPR005. A number outside 1000 to 4999 takes the default
// prefix.
CString SpellIdToResRef(int32_t number) {
  const int32_t t = number / 1000;
  const int32_t r = number - 1000 * t;
  const char* prefix;
  switch (t) {
    case 1: prefix = "SPPR"; break;
    case 2: prefix = "SPWI"; break;
    case 3: prefix = "SPIN"; break;
    case 4: prefix = "SPCL"; break;
    default: prefix = "MARW"; break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%s%03d", prefix, r);
  return CString(text);
}

// Undoes SpellIdToResRef for the four SP prefixes when the level equals the hundreds digit:
// SPWI112 at level 1 gives 1 * 100 + 12 + 2000 = 2112. The caller's string stays in upper case
// afterwards, because the prefix tests compare capitals. SPCL and unlisted prefixes keep base
// 4000.
int32_t SpellResRefToId(CString& name, int32_t level) {
  name.MakeUpper();
  const char* s = name.GetString();
  const size_t length = std::strlen(s);
  int32_t base = 4000;
  if (length >= 2 && s[0] == 'S' && s[1] == 'P') {
    if (length >= 4 && s[2] == 'P' && s[3] == 'R') base = 1000;
    else if (length >= 4 && s[2] == 'W' && s[3] == 'I') base = 2000;
    else if (length >= 4 && s[2] == 'I' && s[3] == 'N') base = 3000;
  }
  // A name of fewer than two characters has no last two characters: 0.
  if (length < 2) return 0;
  int32_t value = 0;
  // Only the last two characters are read here, since the hundreds come from the level. Characters
  // that do not start a number count as 0.
  if (std::sscanf(s + length - 2, "%d", &value) != 1) value = 0;
  return level * 100 + value + base;
}

// Picks the last ability whose required level, at offset 0x10, is not above the caster's. The loop
// stops at the first one that is too high, so the abilities must be stored in rising level order:
// with levels 1, 5 and 9, a level 7 caster gets index 1. The result is -1 when even the first does
// not qualify or there is none.
int32_t ChooseSpellAbility(CSpellRef& spell, int32_t level) {
  const int32_t count = spell.GetAbilityCount();
  int32_t chosen = -1;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* a = spell.GetAbility(i);
    if (a == nullptr || int32_t(U16(a, 0x10)) > level) break;
    chosen = i;
  }
  return chosen;
}

}  // namespace vortan

// ---- The hand-out of one ability effect.

void CScriptedObject::HandOutSpellEffect(CActiveEffect* raw, CProjectileBase* projectile, CAreaObject* target,
                                         bool atPoint, const CSpellCastModifiers* modifiers, bool screenCases) {
  // Ownership is taken here, so an effect that no branch below releases or moves on is freed on
  // return. The caller must not touch the pointer after this call.
  std::unique_ptr<CActiveEffect> effect(raw);
  if (!effect) return;
  CGameArea* area = m_pArea;
  auto carry = [&]() {
    // Without a projectile nothing carries the effect: it goes at once.
    if (projectile != nullptr) projectile->AddEffect(effect.release());
  };
  // The area gets the effect by reference and the original is freed when the hand-out returns. Of
  // the group cases, only type 8 names an object to leave out, the caster itself; the others pass
  // -1.
  auto group = [&](uint8_t skipParty, uint8_t bySpecific, uint8_t specific, int32_t leaveOut) {
    effect->m_flags |= 0x4;
    if (area != nullptr) area->ApplyEffectToObjects(*effect, skipParty, bySpecific, specific, leaveOut);
  };
  CGameSprite* self = dynamic_cast<CGameSprite*>(this);
  // The two character screens show the caster's own effects at once.
  auto onCharacterScreen = [&]() {
    if (!screenCases || atPoint) return false;
    const vortan::ScreenKind screen = vortan::GetAppHost().ActiveScreenKind();
    return screen == vortan::ScreenKind::Character || screen == vortan::ScreenKind::CreateChar;
  };
  switch (effect->m_target) {
    case 1:
      effect->m_flags |= 0x2;
      // The modifier is tested before the screen, so a self effect bound to the projectile stays
      // with it even on a character screen.
      if (modifiers != nullptr && modifiers->selfEffectsOnProjectile) {
        carry();
      } else if (onCharacterScreen()) {
        TakeEffect(effect.release(), 1, false, true);
      } else {
        PostCastMessage(*this, std::make_unique<CNetMessageAddEffect>(m_id, std::move(effect), 0));
      }
      return;
    case 2:
    case 9:
      // A point has no target to compare with the caster, so here type 2 is never marked and type
      // 9 still is.
      if (atPoint) {
        if (effect->m_target == 9) effect->m_flags |= 0x2;
        carry();
        return;
      }
      // Type 9 always comes back marked; type 2 only when it comes back to
      // the caster through a projectile that may hit it.
      if (effect->m_target == 9) {
        effect->m_flags |= 0x2;
      } else if (target == this &&
                 (projectile == nullptr || (!projectile->m_bHeaderFlag10 &&
                                            GetObjectSpec().Match(projectile->m_targetFilter, 0, 0, 0)))) {
        // Having no projectile also counts as coming back to the caster. That null test stands
        // first, so the flag and the filter are read only from a projectile that exists.
        effect->m_flags |= 0x2;
      }
      if (target == this && onCharacterScreen()) {
        TakeEffect(effect.release(), 1, false, true);
        return;
      }
      carry();
      return;
    case 3:
      // The flag has to be set before the call, because each party member receives a copy made
      // from this effect.
      effect->m_flags |= 0x4;
      GiveEffectToParty(*effect);
      return;
    case 4: group(0, 0, 0, -1); return;
    case 5: group(1, 0, 0, -1); return;
    case 6:
      // A party member's type 6 effect goes the way of type 3. Another caster, creature or not,
      // reaches the area's objects by its own specifics value, as type 7 does with the target's.
      if (self != nullptr && self->IsPartyMember()) {
        effect->m_flags |= 0x4;
        GiveEffectToParty(*effect);
      } else {
        group(0, 1, GetObjectSpec().m_Specifics, -1);
      }
      return;
    case 7:
      // At a point there is no target group: the effect is not delivered.
      if (atPoint || target == nullptr) return;
      group(0, 1, target->GetObjectSpec().m_Specifics, -1);
      return;
    case 8: group(0, 0, 0, m_id); return;
    default: return;
  }
}

void CScriptedObject::RaiseSpellCastTriggers(CSpellRef& spell, CAreaObject* target, bool gameRunner) {
  // A local copy of the name is needed, as SpellResRefToId changes its argument to upper case.
  CString name = spell.GetResRef().ToString();
  const int32_t number = vortan::SpellResRefToId(name, spell.GetLevel());
  const uint16_t type = spell.GetSpellType();
  const int16_t id = type == 1 ? kTriggerWizardCast : type == 2 ? kTriggerPriestCast : kTriggerOtherCast;
  if (m_pArea != nullptr) {
    // Both range searches fill this one list, and the loop below then posts one trigger for each
    // entry. Without an area the listeners and the area's script runner are skipped, while the
    // target's own trigger is still posted.
    CObjectIdList heard(10);
    m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, GetAudibleRange(), GetTerrainTable(), heard, 0,
                                  1);
    m_pArea->GetObjectsInRange(m_pos, CScriptObjectSpec::ANYONE, GetAudibleRange(), GetTerrainTable(), heard, 0, 1,
                               1);
    for (POSITION p = heard.GetHeadPosition(); p != nullptr;) {
      const int32_t objectId = heard.GetNext(p);
      PostCastMessage(*this, std::make_unique<CNetMessageAddTrigger>(objectId, m_id, id, number, m_id));
    }
    PostCastMessage(*this, std::make_unique<CNetMessageAddTrigger>(m_pArea->m_nScriptRunner, m_id, id, number, m_id));
  }
  if (gameRunner) {
    if (const CMerGame* game = vortan::GetGame())
      PostCastMessage(*this, std::make_unique<CNetMessageAddTrigger>(game->m_nGameScriptRunner, m_id, id, number, m_id));
  }
  if (target != nullptr)
    PostCastMessage(*this, std::make_unique<CNetMessageAddTrigger>(target->m_id, m_id, kTriggerCastOnMe, number, m_id));
}

// ---- The two casts.

uint16_t CScriptedObject::CastSpell(const CResRef& spellName, CAreaObject* target, const CPoint& point,
                                    bool checkRange, int32_t outOfRangeStrref, const CSpellCastModifiers* modifiers,
                                    bool feedback, bool noVisuals) {
  // A null target is what selects a cast at a point; the point argument is read only in that case.
  // Every exit with kFailed below comes before the projectile and the effects are created, so a
  // failed cast leaves nothing to undo.
  const bool atPoint = target == nullptr;
  CSpellRef spell(spellName);
  if (!spell.IsValid()) return kFailed;
  CGameSprite* self = dynamic_cast<CGameSprite*>(this);
  int32_t percentage = 100;
  int32_t level = 1;
  if (self != nullptr) {
    level = self->GetCasterLevel(spellName, 1);
    percentage = self->GetDurationPercentage(spell.GetSpellType());
  }
  // The scaling drops fractions: level 9 at 50 percent becomes 450 / 100 = 4, and level 1 becomes
  // 0, which the next line lifts back to 1.
  if (modifiers != nullptr) level = int16_t(level * int16_t(modifiers->casterLevelPercentage) / 100);
  if (level < 1) level = 1;
  const int32_t abilityIndex = vortan::ChooseSpellAbility(spell, level);
  if (abilityIndex < 0) return kFailed;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  const CPoint to = atPoint ? point : target->GetPosition();
  if (checkRange) {
    // Each position is divided into cells of 16 by 12 before subtracting, and the range is counted
    // in those cells. From (160,120) to (240,168) the difference is -5 and -4, so 41 is compared
    // with the squared range: 6 fails with 36, 7 passes with 49. A distance equal to the range is
    // allowed.
    const int32_t dx = m_pos.x / 16 - to.x / 16, dy = m_pos.y / 12 - to.y / 12;
    const int32_t range = U16(ability, 0x0E);
    if (dx * dx + dy * dy > range * range) {
      if (outOfRangeStrref != -1 && self != nullptr)
        PostCastMessage(*this, std::make_unique<CNetMessageDisplayTextRef>(
            int32_t(self->m_baseStats.U32(CCreatureFileHeader::kLongName)), outOfRangeStrref,
            vortan::NameColor(self->GetCircleColorIndex()), kOutOfRangeColour, -1, m_id, m_id));
      return kFailed;
    }
  }
  uint16_t type = U16(ability, 0x26);
  if (modifiers != nullptr && modifiers->projectileOverride != 0) type = modifiers->projectileOverride;
  // The pointer may be empty, which is why each later use tests it. It keeps ownership until the
  // projectile is fired; the effect hand-out only borrows it.
  std::unique_ptr<CProjectileBase> projectile(ProjectileFactory(type, this));
  bool deliver = true;
  if (modifiers != nullptr) {
    if (projectile) {
      projectile->m_nSpeedPercentage = projectile->m_nSpeedPercentage * modifiers->projectileSpeedPercentage / 100;
      // This must precede the effect loop, since HandOutSpellEffect matches the caster against
      // this filter to decide how a type 2 effect is marked.
      if (modifiers->matchAll) projectile->m_targetFilter = CScriptObjectSpec::ANYONE;
    }
    // With delivery switched off the projectile still flies and the triggers are still raised,
    // only no effect is created.
    deliver = modifiers->deliverEffects != 0;
  }
  if (deliver) {
    const int32_t count = U16(ability, 0x1E);
    for (int32_t e = 0; e < count; ++e) {
      CActiveEffect* effect = spell.CreateAbilityEffect(abilityIndex, e, self);
      if (effect == nullptr) continue;
      // The points and the source have to be filled in before the hand-out, which may copy, pass
      // on or free the effect.
      effect->m_sourcePoint = m_pos;
      effect->m_targetPoint = to;
      effect->m_sourceId = m_id;
      if (modifiers != nullptr && effect->m_timing == 0) {
        // The product is formed in 64 bits because it can exceed 32 before the division:
        // 50,000,000 at 150 percent passes through 7,500,000,000 and ends at 75,000,000.
        effect->m_duration = uint32_t(uint64_t(effect->m_duration) * uint32_t(modifiers->durationPercentage) / 100);
        effect->m_savingThrowBonus += modifiers->savingThrowAdjustment;
      }
      // The caster's own percentage comes on top of the modifier's and does not depend on the
      // timing: 60 cut to 30 by a 50 percent modifier becomes 45 at 150 percent.
      if (percentage != 100) effect->m_duration = uint32_t(effect->m_duration * uint32_t(percentage) / 100);
      HandOutSpellEffect(effect, projectile.get(), target, atPoint, modifiers, true);
    }
  }
  if (self != nullptr && feedback) {
    CString text;
    if (!atPoint) {
      if (auto* creature = dynamic_cast<CGameSprite*>(target)) text = creature->GetNameText();
    }
    self->BuildFeedbackText(5, 0, 0, 0, int32_t(spell.GetName()), 0, text);
  }
  const int32_t targetId = atPoint ? -1 : target->m_id;
  // The message reads the type and the impact distance from the projectile, so it is built before
  // Fire takes the object over.
  if (projectile) {
    PostCastMessage(*this, std::make_unique<CNetMessageCreateProjectile>(
        uint16_t(projectile->m_type - 1), targetId, to, projectile->GetImpactDistance(m_id), m_id, m_id));
  }
  if (self != nullptr && modifiers == nullptr && !noVisuals) {
    self->BeginCastingEffects(spell, ability, to);
    // The level was first asked for with 1 as second argument and is now asked for with 0; a
    // difference is reported to the player. Modifiers are null here, so their scaling cannot cause
    // it.
    const int32_t plain = self->GetCasterLevel(spellName, 0);
    if (plain != level) self->BuildFeedbackText(79, level - plain, 0, 0, -1, 0, CString());
  }
  if (projectile) {
    // Release gives up ownership without deleting, and the projectile must not be used here after
    // this.
    projectile.release()->Fire(m_pArea, m_id, targetId, to, 30, 0);
  }
  if (self != nullptr && modifiers == nullptr && !noVisuals) self->PlaySpellCompletionSound(spell, ability);
  // The game runner is not told from here, so a cast without an area posts no trigger, whether at
  // an object or at a point.
  if (atPoint || m_pArea != nullptr) RaiseSpellCastTriggers(spell, target, false);
  spell.Release();
  return kDone;
}

// Null is refused first, because CastSpell would take it for a cast at the point (-1,-1).
uint16_t CScriptedObject::CastSpellOnObject(const CResRef& spell, CAreaObject* target, bool checkRange,
                                            int32_t outOfRangeStrref, const CSpellCastModifiers* modifiers,
                                            bool feedback, bool noVisuals) {
  if (target == nullptr) return kFailed;
  return CastSpell(spell, target, CPoint(-1, -1), checkRange, outOfRangeStrref, modifiers, feedback, noVisuals);
}

uint16_t CScriptedObject::CastSpellAtPoint(const CResRef& spell, const CPoint& point, bool checkRange,
                                           int32_t outOfRangeStrref, const CSpellCastModifiers* modifiers,
                                           bool feedback, bool noVisuals) {
  return CastSpell(spell, nullptr, point, checkRange, outOfRangeStrref, modifiers, feedback, noVisuals);
}

// ---- Item use.

uint16_t CScriptedObject::ReleaseItemAbility(CItemInstance& item, int32_t abilityIndex, CAreaObject* target,
                                             const CPoint& point, uint16_t projectileType) {
  const bool atPoint = target == nullptr;
  const uint8_t* ability = item.GetAbility(abilityIndex);
  // This test comes before the projectile is created, so an unknown ability fails without side
  // effects.
  if (ability == nullptr) return kFailed;
  CProjectileBase* projectile = ProjectileFactory(projectileType, this);
  CGameSprite* self = dynamic_cast<CGameSprite*>(this);
  const CPoint to = atPoint ? point : target->GetPosition();
  const int32_t targetId = atPoint ? -1 : target->m_id;
  const bool identified = (item.GetFlags() & CItemInstance::kIdentified) != 0;
  const int32_t count = U16(ability, 0x1E);
  for (int32_t e = 0; e < count; ++e) {
    CActiveEffect* effect = item.CreateAbilityEffect(abilityIndex, e, self);
    if (effect == nullptr) continue;
    effect->m_sourcePoint = m_pos;
    effect->m_targetPoint = to;
    effect->m_sourceId = m_id;
    effect->SetTopFlag(identified);
    // The hand-out of a cast: an item's effects go by the same target
    // types (type 7 at a point reaches nobody).
    HandOutSpellEffect(effect, projectile, target, atPoint, nullptr);
  }
  // One distance serves both the message and Fire, where a spell cast passes a fixed 30 to Fire.
  const int32_t distance = projectile->GetImpactDistance(m_id);
  PostCastMessage(*this, std::make_unique<CNetMessageCreateProjectile>(uint16_t(projectile->m_type - 1), targetId, to,
                                                                       distance, m_id, m_id));
  projectile->Fire(m_pArea, m_id, targetId, to, distance, 0);
  return kDone;
}

namespace {

// An unlimited range needs no flight: the instant projectile delivers.
uint16_t ItemProjectileType(const uint8_t* ability) {
  // A null ability also yields 1, which leaves it to ReleaseItemAbility to detect the null and
  // fail.
  return ability == nullptr ? 1 : U16(ability, 0x0E) == 0xFFFF ? 1 : U16(ability, 0x2A);
}

}  // namespace

uint16_t CScriptedObject::UseItemOnObject(CItemInstance& item, int32_t abilityIndex, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  return ReleaseItemAbility(item, abilityIndex, target, CPoint(-1, -1),
                            ItemProjectileType(item.GetAbility(abilityIndex)));
}

uint16_t CScriptedObject::UseItemAtPoint(CItemInstance& item, int32_t abilityIndex, const CPoint& point) {
  return ReleaseItemAbility(item, abilityIndex, nullptr, point, ItemProjectileType(item.GetAbility(abilityIndex)));
}
