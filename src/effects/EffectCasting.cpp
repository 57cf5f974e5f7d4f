// CActiveEffect::CastSpellResource: a whole spell made to happen by an effect, its ability by caster level, its effects handed out by target type, its feedback and its projectile.
#include <memory>

#include "ai/SpellCasting.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "game/EffectNetMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CSpellRef.h"

namespace {

// An effect can make a whole spell happen on a target without anyone casting it. The ability is
// chosen by caster level, and each of its effect blocks becomes a new effect that goes straight to
// the target, into the projectile, to the party or to the creatures of the area, according to its
// target type. The projectile is built before the blocks, because they may be loaded into it, and
// fired after them. A shared depth count limits casts that set off further casts.
constexpr uint32_t kFlagBypassResistance = 2, kFlagIgnoreLevelGuards = 4;
constexpr uint16_t kOpcodeDamage = 12;

// Joins two bytes with the low one first, so 0x34 0x12 reads as 0x1234 at an odd offset as well.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

// How deep casts made by effects are running: a spell whose effects cast it
// again without a projectile in between would otherwise recurse until the
// stack runs out.
int& CastDepth() {
  static int depth = 0;
  return depth;
}
// The destructor lowers the count on each way out, early returns included. Copying is barred
// because a copy would lower it a second time.
struct DepthScope {
  DepthScope() { ++CastDepth(); }
  ~DepthScope() { --CastDepth(); }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

bool OnCharacterScreens() {
  const vortan::ScreenKind screen = vortan::GetAppHost().ActiveScreenKind();
  return screen == vortan::ScreenKind::Character || screen == vortan::ScreenKind::CreateChar;
}

}  // namespace

void CActiveEffect::CastSpellResource(const CResRef& spellName, CGameSprite* target, int32_t damageOverride,
                                      int32_t casterLevel, int32_t sourceId) {
  if (target == nullptr) return;
  // Tested before the scope object raises the count, so a refused cast leaves the depth as it was.
  if (CastDepth() >= kMaxCastNesting) {
    vortan::LogWarn("Spell %s cast by an effect nests more than %d casts deep: not cast",
                    spellName.ToString().GetString(), kMaxCastNesting);
    return;
  }
  const DepthScope scope;
  // This stays in the effect after the call, and the effects made below take their creator from
  // it.
  if (m_creatorId == -1) m_creatorId = target->m_id;
  // The cast gives null for an object that is not a creature as well as for a missing one. The
  // target then stands in, but only for the feedback text; the projectile still gets sourceId.
  CGameSprite* caster = dynamic_cast<CGameSprite*>(vortan::ResolveObject(sourceId));
  if (caster == nullptr) caster = target;

  CSpellRef spell(spellName);
  if (!spell.IsValid() || spell.GetAbilityCount() == 0) return;
  // Below every ability's minimum level the first ability serves.
  int32_t abilityIndex = vortan::ChooseSpellAbility(spell, casterLevel);
  if (abilityIndex < 0) abilityIndex = 0;
  const uint8_t* ability = spell.GetAbility(abilityIndex);
  if (ability == nullptr) return;

  const uint16_t projectileType = U16(ability, 0x26);
  std::unique_ptr<CProjectileBase> projectile;
  if (projectileType != 0) projectile.reset(ProjectileFactory(projectileType, target));
  // On the character screens the effects go directly to the target even if there is a projectile,
  // which is still fired at the end.
  const bool viaProjectile = projectile != nullptr && !OnCharacterScreens();
  CGameArea* area = target->m_pArea;

  const int32_t count = U16(ability, 0x1E);
  for (int32_t block = 0; block < count; ++block) {
    // Each block's effect is owned here until a route releases it. The party and area routes take
    // it by reference, so this object is destroyed at the end of the pass.
    std::unique_ptr<CActiveEffect> effect(spell.CreateAbilityEffect(abilityIndex, block, target));
    if (!effect) continue;
    effect->m_targetPoint = effect->m_sourcePoint = target->m_pos;
    effect->m_sourceId = m_sourceId;
    effect->m_creatorId = m_creatorId;
    // An override of 0 means none, and only damage effects take it.
    if (damageOverride != 0 && effect->m_opcode == kOpcodeDamage) effect->m_param1 = uint32_t(damageOverride);
    auto direct = [&]() { target->AddEffect(effect.release(), 1, false, true); };
    auto carried = [&]() {
      if (viaProjectile) projectile->AddEffect(effect.release());
      else direct();
    };
    // With no area the group routes do nothing. The four that leave nobody out pass -1 as the last
    // argument.
    auto group = [&](uint8_t skipParty, uint8_t bySpecific, int32_t leaveOut) {
      effect->m_flags |= kFlagIgnoreLevelGuards;
      if (area != nullptr)
        area->ApplyEffectToObjects(*effect, skipParty, bySpecific, target->GetObjectSpec().m_Specifics, leaveOut,
                                   target->MessageQueue());
    };
    auto party = [&]() {
      effect->m_flags |= kFlagIgnoreLevelGuards;
      target->GiveEffectToParty(*effect);
    };
    switch (effect->m_target) {
      case 1:
        effect->m_flags |= kFlagBypassResistance;
        // With a projectile in use the effect travels in its own message, not in the projectile.
        // The unique_ptr is moved from, so nothing after this may read the effect.
        if (viaProjectile) {
          auto message = std::make_unique<CNetMessageAddEffect>(m_creatorId, std::move(effect), 0);
          message->m_callerId = m_sourceId;
          target->PostMessage(std::move(message));
        } else {
          direct();
        }
        break;
      case 2:
        // Resistance is bypassed when there is no projectile, or when its header flag is clear and
        // the target matches its filter.
        if (projectile == nullptr ||
            (!projectile->m_bHeaderFlag10 && target->GetObjectSpec().Match(projectile->m_targetFilter, 0, 0, 0)))
          effect->m_flags |= kFlagBypassResistance;
        carried();
        break;
      case 9:
        effect->m_flags |= kFlagBypassResistance;
        carried();
        break;
      case 3: party(); break;
      case 4: group(0, 0, -1); break;
      case 5: group(1, 0, -1); break;
      case 6: {
        // The creator decides: a party member's effect is handled as type 3, another's as type 7.
        const auto* creator = dynamic_cast<const CGameSprite*>(vortan::ResolveObject(m_creatorId));
        if (creator != nullptr && creator->IsPartyMember()) party();
        else group(0, 1, -1);
        break;
      }
      case 7: group(0, 1, -1); break;
      case 8: group(0, 0, target->m_id); break;
      default: break;  // reaches nobody
    }
  }

  const int32_t name = int32_t(spell.GetName());
  if (name != -1) caster->BuildFeedbackText(5, 0, 0, 0, name, 0, target->GetNameText());

  if (projectile != nullptr) {
    // The message and Fire get the same height and position. The projectile's ID has to be read
    // into the message before Fire takes the object over.
    const int32_t height = projectile->GetLaunchHeight(target);
    target->PostMessage(std::make_unique<CNetMessageCreateProjectile>(projectile->m_nProjectileId, m_creatorId,
                                                                      target->m_pos, height, sourceId, m_creatorId));
    // Fire takes the projectile over, also when it cannot launch.
    projectile.release()->Fire(area, sourceId, m_creatorId, target->m_pos, height, 0);
  }
  spell.Release();
}
