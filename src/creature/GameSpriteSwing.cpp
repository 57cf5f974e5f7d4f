// One swing of an attack round, frame by frame: weapon choice, the round's codes, the hit frame and its effects.
#include <memory>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CombatMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/SharedHelpers.h"
#include "game/CombatState.h"
#include "game/EffectNetMessages.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"

namespace {

// As a signed 16-bit number this is -2, so callers can tell it from the 0 and 1 that ResolveSwing
// returns on its other paths.
constexpr int16_t kCannotGoOn = int16_t(0xFFFE);

// The mask keeps the top hex digit, so the ids 0x3000 to 0x3FFF match. The null test is part of
// the answer: ResolveSwing uses m_pAnimation directly once this has returned true.
bool IsHiddenKind(const CGameSprite& c) {
  return (c.m_baseStats.U16(CCreatureFileHeader::kAnimationID) & 0xF000) == 0x3000 && c.m_pAnimation != nullptr;
}

// The item every swing can fall back to when even the fist slot is empty.
CItemInstance& BareHand() {
  // Made on the first call and kept from then on, so one object is shared by all creatures that
  // end up with no item in the fist slot.
  static CItemInstance* hand = new CItemInstance();
  return *hand;
}

}  // namespace

void CGameSprite::ProjectileDelete::operator()(CProjectileBase* projectile) const { delete projectile; }

// Sends the effect to every party member (each gets a copy); the template
// stays the caller's.
static void NotifyParty(const CActiveEffect& effect, const CGameSprite& from) {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  for (int32_t slot = 0; slot < 6; ++slot) {
    const int32_t id = game->GetCharacterSlotId(slot);
    // An id of -1 marks a party slot with nobody in it.
    if (id == -1) continue;
    // The message takes ownership of its effect, so each member needs a separate copy.
    from.PostMessage(std::make_unique<CNetMessageAddEffect>(id, std::make_unique<CActiveEffect>(effect), 0));
  }
}

// The target types 3..6 and 8, which the melee hit and the projectile
// deliver alike (to the party or through the area's objects); false for
// any other type.
static bool DeliverToGroup(const CActiveEffect& effect, uint32_t type, CGameSprite& from) {
  // The area may be null. Types 4, 5 and 8 then send nothing but still return true, so the caller
  // stops there and does not look the type up in its own switch.
  CGameArea* area = from.m_pArea;
  CNetMessageQueue* queue = from.MessageQueue();
  switch (type) {
    case 3:
      NotifyParty(effect, from);
      return true;
    case 4:
      if (area) area->ApplyEffectToObjects(effect, 0, 0, 0, -1, queue);
      return true;
    case 5:
      if (area) area->ApplyEffectToObjects(effect, 1, 0, 0, -1, queue);
      return true;
    // For a party member this type means the party. Anyone else goes through the area with the
    // sender's own m_Specifics, where type 7 in DeliverHitEffect passes the target's.
    case 6:
      if (from.IsPartyMember()) NotifyParty(effect, from);
      else if (area) area->ApplyEffectToObjects(effect, 0, 1, from.GetAIType().m_Specifics, -1, queue);
      return true;
    case 8:
      // The same call as type 4, except that the sender's id stands where the others pass -1.
      if (area) area->ApplyEffectToObjects(effect, 0, 0, 0, from.m_id, queue);
      return true;
    default:
      return false;
  }
}

// Takes ownership of the effect and accepts null. Types 1, 2 and 9 move it into a message; on the
// other paths the receivers are served from this object, which is deleted on return.
void CGameSprite::DeliverHitEffect(CActiveEffect* raw, CGameSprite& target) {
  std::unique_ptr<CActiveEffect> effect(raw);
  if (!effect) return;
  effect->m_sourcePoint = m_pos;
  effect->m_sourceId = m_id;
  effect->m_creatorId = target.m_id;
  effect->m_targetPoint = target.m_pos;
  const uint32_t type = effect->m_target;
  // Set before DeliverToGroup runs, because the copies made there must carry the bit too.
  if (type >= 3 && type <= 8) effect->m_flags |= 0x4;
  CNetMessageQueue* queue = MessageQueue();
  if (DeliverToGroup(*effect, type, *this)) return;
  switch (type) {
    case 1:
    case 9:
      PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::move(effect), 0));
      break;
    case 2:
      PostMessage(std::make_unique<CNetMessageAddEffect>(target.m_id, std::move(effect), 0));
      break;
    case 7:
      if (m_pArea) m_pArea->ApplyEffectToObjects(*effect, 0, 1, target.GetAIType().m_Specifics, -1, queue);
      break;
    default:
      break;  // no receiver: the effect is dropped
  }
}

// Collects effects from three sources: the item's ability, ability 0 of its launcher if there is
// one, and the creature's own m_effectCopies249. Depending on the target type, each one is loaded
// onto the projectile or sent out at once, before the shot is fired.
void CGameSprite::LoadProjectileEffects(CProjectileBase* projectile, CItemInstance* item, int16_t abilityIndex,
                                        const CPoint& targetPoint, int32_t value) {
  if (item == nullptr) return;
  const uint8_t* raw = item->GetAbility(abilityIndex);
  if (raw == nullptr) return;
  const WeaponAbility ability = WeaponAbility::From(raw);
  CItemInstance* launcher = nullptr;
  const int32_t launcherSlot = FindLauncher(raw);
  if (launcherSlot >= 0) launcher = m_equipment[launcherSlot].get();
  // Also called when launcher is still null; the result is read only under the launcher test
  // further down.
  const WeaponAbility launch = GetWeaponAbility(launcher, 0);

  // Owns the effect it is given. The own flag is true only for effects of the item itself, not for
  // those of the launcher or the creature.
  auto dispatch = [&](CActiveEffect* raw, bool own) {
    std::unique_ptr<CActiveEffect> effect(raw);
    if (!effect) return;
    effect->m_sourcePoint = m_pos;
    effect->m_sourceId = m_id;
    effect->m_targetPoint = targetPoint;
    effect->m_value = value;
    if (own) {
      // For the item's own effects the top bit follows item flag 0x1 both ways, set or cleared.
      // Effects from the other two sources keep the bit they came with.
      if (item->GetFlags() & 0x1) effect->m_flags |= 0x80000000u;
      else effect->m_flags &= ~0x80000000u;
    }
    const uint32_t type = effect->m_target;
    if (type >= 3 && type <= 8) effect->m_flags |= 0x4;
    // Group types leave here immediately, so they do not depend on where the projectile ends up.
    if (DeliverToGroup(*effect, type, *this)) return;
    switch (type) {
      case 1:
        PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::move(effect), 0));
        break;
      case 2:
        // Ownership passes to the projectile only if there is one; otherwise the effect is deleted
        // when the lambda ends.
        if (projectile) projectile->AddEffect(effect.release());
        break;
      case 9:
        effect->m_flags |= 0x2;
        if (projectile) projectile->AddEffect(effect.release());
        break;
      default:
        break;  // 7 sends nothing; other types have no receiver and are deleted
    }
  };

  for (uint16_t j = 0; j < ability.effectCount; ++j) dispatch(item->CreateAbilityEffect(abilityIndex, j, this), true);
  if (launcher != nullptr) {
    for (uint16_t j = 0; j < launch.effectCount; ++j) dispatch(launcher->CreateAbilityEffect(0, j, this), false);
  }
  for (const auto& copy : GetLiveStats().m_effectCopies249.Items()) dispatch(copy->Copy(), false);
}

// Called repeatedly through a round; the animation's code for the current frame decides what
// happens. It returns kCannotGoOn when this target or ability rules the swing out, 1 while the
// creature waits or rests, and 0 while the attack is in progress, the hit frame included.
int16_t CGameSprite::ResolveSwing(CGameSprite& target) {
  if (IsHiddenKind(target) && !target.m_pAnimation->IsVisibleState()) return kCannotGoOn;

  int16_t slot = m_selectedWeapon;
  int16_t abilityIndex = int16_t(m_selectedWeaponAbility);
  // An item in slot 34 with flag 0x2000 excludes the off-hand swing, so this has to come before
  // slot 9 is considered.
  if (slot == 34 && m_equipment[34] && (m_equipment[34]->GetItemFlags() & 0x2000)) m_bOffHandAttack = 0;
  CItemInstance* offItem = m_equipment[9].get();
  // An off-hand swing uses ability 0 of slot 9. Item type 12 there leaves the main weapon in use,
  // and a ranged item also cancels the off-hand flag.
  if (m_bOffHandAttack && offItem != nullptr && offItem->GetItemType() != 12) {
    if (!IsRangedWeaponSelected(offItem->GetItemType())) {
      slot = 9;
      abilityIndex = 0;
    } else {
      m_bOffHandAttack = 0;
    }
  }
  // An attacker of this kind has to show itself first. It asks for sequence 14 and waits until
  // that has run; AnimationStep goes on to sequence 7 after the last frame of 14.
  if (IsHiddenKind(*this)) {
    if (!m_pAnimation->IsVisibleState()) {
      PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 14));
      return 1;
    }
    if (m_nSequence == 14) return 1;
  }
  // The range test must precede the array access. The fist slot may be empty as well, which is why
  // weapon can still be null below and BareHand steps in.
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) {
    SelectBestMeleeWeapon();
    slot = kSlotFist;
    abilityIndex = 0;
  }
  CItemInstance* weapon = m_equipment[slot].get();
  CItemInstance& swung = weapon != nullptr ? *weapon : BareHand();
  m_characterStats.CountWeaponUse(swung.GetItemName().ToString());
  const uint8_t* rawAbility = swung.GetAbility(abilityIndex);
  const WeaponAbility ability = WeaponAbility::From(rawAbility);
  if (ability.type == 4) return kCannotGoOn;
  const bool ranged = ability.type == 2;
  CItemInstance* launcher = nullptr;
  if (ranged) {
    const int32_t launcherSlot = FindLauncher(rawAbility);
    if (launcherSlot >= 0) launcher = m_equipment[launcherSlot].get();
  }

  if (m_nDirection != GetDirectionTo(target.m_pos)) {
    PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, target.m_pos));
  }

  const CWeaponDescriptor profile = GetWeaponProperties(swung, slot, target.GetAIType());

  const CCreatureStats& me = GetLiveStats();
  // Frame -1 asks for a new round: the speed is rolled once here and then holds for the round.
  // With ability speed 5, statistic 78 at 2 and a random part of 4 it is 3 + 4 - 3 = 4; results
  // are kept within 0 to 10.
  if (m_nAttackFrame == -1) {
    m_nAttackFrame = 0;
    int32_t speed = IntMax(0, ability.speed - me.GetStat(78)) + RandomClamped(6, -me.GetStat(32)) - 3;
    m_nAttackSpeed = int16_t(speed < 0 ? 0 : speed > 10 ? 10 : speed);
    m_bSwingNow = 0;
    m_bOffHandAttack = 0;
    if (ranged) m_pProjectile.reset(ProjectileFactory(ability.projectile, this));
  }

  const int32_t attacks = me.GetStat(8);
  uint8_t code = 0;
  if (attacks > 0 && m_pAnimation != nullptr) {
    // Values above 5 stand for rounds with a half attack and use the row five lower: 7 looks up
    // row 2. With no attacks or no animation the code stays 0, the resting case.
    code = m_pAnimation->GetCombatRoundValue(uint8_t(attacks > 5 ? attacks - 5 : attacks), uint8_t(m_nAttackSpeed),
                                             uint8_t(m_nAttackFrame));
    if (code == 6 && vortan::CombatState().holdReadyCode) code = 0;
  }

  auto setSequence = [&](uint8_t sequence) { PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, sequence)); };
  auto resting = [&]() { return m_nSequence == 7 || m_nSequence == 8 || m_nSequence == 0; };
  auto lastAttacker = [&]() { PostMessage(std::make_unique<CNetMessageSpriteLastAttacker>(target.m_id, m_id)); };

  switch (code) {
    case 0:
      m_bInAttack = 0;
      if (!resting()) setSequence(7);
      return 1;
    case 6:
      if (ranged) return 1;
      if (m_nSequence != 0) setSequence(0);
      PickSwingSound(&swung, launcher);
      lastAttacker();
      return 1;
    case 7:
      m_bInAttack = 1;
      if (ranged) {
        // Ranged attackers take the shooting pose only if an earlier code in 10 to 14 granted this
        // swing.
        if (m_nSequence != 8 && m_bSwingNow) setSequence(8);
      } else if (m_nSequence != 0) {
        setSequence(0);
      }
      return 0;
    case 8:
      m_bInAttack = 0;
      return 0;
    case 9:
      // Code 9 alone leaves the switch and goes on to the hit frame below; every other code
      // returns from inside it.
      break;
    case 15:
      m_bInAttack = 0;
      if (!resting()) setSequence(7);
      if (ranged) m_pProjectile.reset();
      // Ends the round. The value differs from -1, so the next call does not start a new round by
      // itself.
      m_nAttackFrame = -2;
      return 1;
    case 10: case 11: case 12: case 13: case 14: {
      // Codes 10 to 14 announce attacks 1 to 5. They decide whether the coming hit frame counts,
      // through m_bSwingNow, and which hand is used, through the flag read at the top of the next
      // call.
      const int32_t n = code - 9;
      auto swing = [&](bool on, bool offHand) {
        m_bInAttack = on ? 1 : 0;
        m_bSwingNow = on ? 1 : 0;
        m_bOffHandAttack = offHand ? 1 : 0;
      };
      // Whole attacks: the last one goes to the off hand if there is more than one. With 3
      // attacks, 1 and 2 are main hand, 3 is off hand, and 4 and 5 do nothing.
      if (attacks <= 5) {
        if (n <= attacks) swing(true, n == attacks && attacks != 1);
        else swing(false, false);
      } else {
        // Here the last attack happens only every second time. With 7 attacks half is 2: attack 1
        // always swings and attack 2 swings on even counter values, which makes three swings in
        // two rounds.
        const int32_t half = attacks - 5;
        if (n < half) {
          swing(true, n == half - 1 && !(half == 2 && m_equipment[34]));
        } else if (n == half) {
          swing((m_nHalfAttackCounter % 2) == 0, false);
          ++m_nHalfAttackCounter;
        } else {
          swing(false, false);
        }
      }
      if (ranged) {
        if (m_nSequence != 8 && m_bSwingNow) setSequence(8);
      } else if (m_nSequence != 0) {
        PickSwingSound(&swung, launcher);
        setSequence(0);
      }
      return 0;
    }
    default:
      return 0;
  }

  // The hit frame.
  m_bInAttack = 1;
  lastAttacker();
  RemoveInvisibility();
  RemoveStatProtection();
  const bool feedback = GetCurrentActionId() != 98;
  // The flag alone is not enough: the roll counts as off hand only if slot 9 holds an item that
  // passes the same type test as above.
  const int32_t hand = m_bOffHandAttack && offItem != nullptr && offItem->GetItemType() != 12 ? 1 : 0;
  if (ranged) {
    if (m_nSequence != 8 && m_bSwingNow) setSequence(8);
    if (!m_pProjectile) m_pProjectile.reset(ProjectileFactory(ability.projectile, this));
    if (m_pProjectile && m_bSwingNow) {
      int32_t critical = 0;
      // A miss or an immune target does not stop the shot. The projectile still flies, but
      // stripped of its effects.
      if (!RollToHit(target, swung, abilityIndex, &critical, hand)) {
        m_pProjectile->ClearEffects();
      } else if (target.GetLiveStats().IsImmuneToWeapon(profile)) {
        if (feedback) BuildFeedbackText(37, 0, 0, 0, -1, 0, CString());
        m_pProjectile->ClearEffects();
      } else {
        if (critical) CastHitSpells(target, critical, profile.kind, ability.type, 0);
        m_pProjectile->AddEffect(RollDamage(&swung, launcher, abilityIndex, critical, target.GetAIType(),
                                            target.m_nDirection, GetDirectionTo(target.m_pos), target, hand));
        LoadProjectileEffects(m_pProjectile.get(), &swung, abilityIndex, target.m_pos, 0);
      }
      PickSwingSound(&swung, launcher);
      // The shot starts at the attacker's launch height.
      const int32_t distance = m_pProjectile->GetLaunchHeight(this);
      // The message takes the zero-based number and carries it one up: the
      // receiver's factory then makes the same projectile as this one.
      PostMessage(std::make_unique<CNetMessageCreateProjectile>(uint16_t(m_pProjectile->m_type - 1), target.m_id,
                                                                target.m_pos, distance, m_id, m_id));
      // The launch owns the projectile from here on.
      m_pProjectile.release()->Fire(m_pArea, m_id, target.m_id, target.m_pos, distance, 6);
      m_pProjectile.reset(ProjectileFactory(ability.projectile, this));
    }
  } else {
    if (m_nSequence != 0) setSequence(0);
    if (m_bSwingNow) {
      int32_t critical = 0;
      if (RollToHit(target, swung, abilityIndex, &critical, hand)) {
        // Posted before the immunity test, so an immune target is told of the hit although no
        // damage follows.
        PostMessage(std::make_unique<CNetMessageAddTrigger>(target.m_id, m_id, kTriggerHit, 0, m_id));
        if (target.GetLiveStats().IsImmuneToWeapon(profile)) {
          BuildFeedbackText(37, 0, 0, 0, -1, 0, CString());
        } else {
          if (critical) CastHitSpells(target, critical, profile.kind, ability.type, 0);
          PostMessage(std::make_unique<CNetMessageAddEffect>(
              target.m_id,
              std::unique_ptr<CActiveEffect>(RollDamage(&swung, nullptr, abilityIndex, critical, target.GetAIType(),
                                                        target.m_nDirection, GetDirectionTo(target.m_pos), target,
                                                        hand)),
              0));
          for (const auto& onHit : me.m_effectCopies248.Items()) {
            // Effects with special bit 0x10 apply to fist hits only.
            if ((onHit->m_special & 0x10) && slot != kSlotFist) continue;
            // The stored effect stays with the attacker for later hits, so the target gets a
            // stamped copy.
            CActiveEffect* copy = onHit->Copy();
            copy->m_sourcePoint = m_pos;
            copy->m_sourceId = m_id;
            copy->m_creatorId = target.m_id;
            copy->m_targetPoint = target.m_pos;
            PostMessage(std::make_unique<CNetMessageAddEffect>(target.m_id, std::unique_ptr<CActiveEffect>(copy), 0));
          }
          for (uint16_t j = 0; j < ability.effectCount; ++j) {
            CActiveEffect* effect = swung.CreateAbilityEffect(abilityIndex, j, this);
            if (effect != nullptr && (swung.GetFlags() & 0x1)) effect->m_flags |= 0x80000000u;
            DeliverHitEffect(effect, target);
          }
        }
      }
    }
  }

  // The end part: charges, the hit trigger and the target's conversation.
  if (m_bSwingNow) {
    // Charges go down by one per granted swing, whether it hit or missed, and stop at 0. The quick
    // button is then told through a key made of the same slot and ability.
    if (ability.maxCharges > 0) {
      swung.SetUsageCount(abilityIndex, IntMax(0, swung.GetUsageCount(abilityIndex) - 1));
      CButtonData key;
      key.m_kind = 2;
      key.m_slot = uint16_t(slot);
      key.m_index = uint16_t(abilityIndex);
      UpdateQuickButtonUses(key, -1, 0, 0);
      UpdateActionBarIfSelected(255);
    }
    if (weapon != nullptr && UseItemCharge(slot, abilityIndex)) OnAutoPause(0x2);
  }
  // Sits outside the m_bSwingNow test, so the target gets this trigger on every hit frame, even
  // one that dealt no blow.
  PostMessage(std::make_unique<CNetMessageAddTrigger>(target.m_id, m_id, kTriggerAttacked, 0, m_id));
  if (GetEA() <= 30 && (target.IsAttacking() || target.m_bInDialog)) {
    PostMessage(std::make_unique<CNetMessageSpriteInterruptConversation>(target.m_id, 0));
  }
  return 0;
}
