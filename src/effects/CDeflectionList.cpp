// The deflection list: grouping caught effects by projectile and sender, and sending them back on the creature's pass.
#include "effects/CDeflectionList.h"

#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "game/EffectNetMessages.h"
#include "framework/core/Log.h"
#include "game/ObjectRegistrySeam.h"

namespace {
constexpr uint32_t kTextColour = 0xBED7D7;
constexpr uint16_t kOpcodeRestoreSpell = 261;
}  // namespace

CDeflectionList::CDeflectionList() = default;
// Defined here because destroying an entry deletes its projectile, which needs the full class; the
// header only declares it.
CDeflectionList::~CDeflectionList() { RemoveAll(); }

void CDeflectionList::Add(CActiveEffect* effect, int32_t level, uint32_t opcode, CGameSprite& creature,
                          uint32_t noBounce, int32_t strref, uint32_t noConsume, uint32_t restore) {
  if (effect == nullptr) return;
  // Every return that has not released the pointer destroys the effect, including the one for a
  // repeated message below.
  std::unique_ptr<CActiveEffect> owned(effect);
  // Must be read before the source is overwritten: it is the projectile's target on the way back
  // and half of the grouping key.
  const int32_t sender = effect->m_sourceId;
  // On the way back the creature is the effect's source.
  effect->m_sourcePoint = creature.m_pos;
  effect->m_sourceId = effect->m_creatorId = creature.m_id;
  for (Entry& e : m_entries) {
    if (e.projectile != nullptr && int16_t(e.projectile->m_nProjectileId) == int16_t(effect->m_projectileType) &&
        e.projectile->m_nTargetId == sender) {
      e.projectile->AddEffect(owned.release());
      return;
    }
    // An earlier entry with the same message turns the effect away, even
    // where a later entry's projectile would have taken it.
    if (e.strref == strref) return;
  }
  Entry e;
  e.level = level, e.opcode = opcode, e.noBounce = noBounce;
  e.strref = strref, e.noConsume = noConsume, e.restore = restore;
  // The factory number is one above the projectile type, so type 40 asks for 41, while the
  // grouping test above compares the projectile's id with the type itself.
  e.projectile.reset(ProjectileFactory(uint16_t(effect->m_projectileType + 1), &creature));
  if (e.projectile != nullptr) {
    e.projectile->m_nTargetId = sender;
    e.projectile->AddEffect(owned.release());
  }
  // Without a projectile the entry is stored all the same and the effect is destroyed on return.
  // Resolve drops such an entry without a message or a charge.
  m_entries.push_back(std::move(e));
}

void CDeflectionList::Resolve(CGameSprite& creature) {
  bool sentBack = false;
  CPoint lastTarget = creature.m_pos;
  while (!m_entries.empty()) {
    // The entry leaves the list before it is acted on, so effects caught meanwhile cannot disturb
    // it; they join at the tail or start a new entry and are handled by this same loop.
    Entry e = std::move(m_entries.front());
    m_entries.pop_front();
    if (e.projectile == nullptr) continue;
    // A sender that has left takes its effects with it: nothing else happens.
    const CAreaObject* sender = vortan::ResolveObject(e.projectile->m_nTargetId);
    if (sender == nullptr) continue;
    lastTarget = sender->m_pos;
    if (e.strref != -1)
      creature.DisplayStringWithName(creature.GetNameStrRef(), e.strref, vortan::NameColor(creature.m_colors[2]),
                                     kTextColour);
    // A set noConsume skips the launch as well as the charge; the message above and the restoring
    // effect below do not depend on it.
    if (e.noConsume == 0) {
      if (e.level > 0) {
        // The charge is a subtraction by unsigned wrap-around: level 3 becomes 0xFFFFFFFD, and
        // added to a parameter of 5 it leaves 2.
        const uint32_t charge = uint32_t(-e.level);
        creature.m_equippedEffects.SetParam1ByOpcode(e.opcode, charge, true, 0, false, false);
        creature.m_timedEffects.SetParam1ByOpcode(e.opcode, charge, true, 0, false, false);
        creature.m_bRefreshRequested = 1;
      }
      // With noBounce set the protection is charged but nothing flies, and the projectile dies
      // with the entry at the end of this round.
      if (e.noBounce == 0 && creature.m_pArea != nullptr) {
        sentBack = true;
        const int32_t height = e.projectile->GetLaunchHeight(&creature);
        // The message reads the projectile, so it must be built before release() empties the
        // pointer.
        creature.PostMessage(std::make_unique<CNetMessageCreateProjectile>(
            e.projectile->m_nProjectileId, sender->m_id, sender->m_pos, height, creature.m_id, creature.m_id));
        // Fire hands the projectile to the area.
        e.projectile.release()->Fire(creature.m_pArea, creature.m_id, sender->m_id, sender->m_pos.x,
                                     sender->m_pos.y, height, 0);
      }
    }
    if (e.restore != 0) {
      if (CActiveEffect* r = vortan::NewEffect(kOpcodeRestoreSpell)) {
        r->m_param1 = uint32_t(e.level);
        r->m_sourceId = r->m_creatorId = creature.m_id;
        creature.AddEffect(r, 1, true, true);
      }
    }
  }
  // One visual serves the whole pass, aimed at the last sender that could still be resolved, even
  // if that sender's own entry was not launched.
  if (sentBack && creature.m_pArea != nullptr) {
    const int32_t shown =
        CVEFComposite::Create("spsturni", creature.m_pArea, creature.m_pos, creature.m_id, lastTarget, 0, 0, 0);
    vortan::LogInfo("Creature %d turned effects back toward (%d, %d); spsturni %d", creature.m_id, lastTarget.x,
                    lastTarget.y, shown);
  }
}

void CDeflectionList::RemoveAll() { m_entries.clear(); }
