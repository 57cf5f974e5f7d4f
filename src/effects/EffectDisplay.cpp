// What effects show and sound: the visual states and the sanctuary glow, sequences, floating text, casting glows, spell-hit visuals, overlays, movies, blood, sounds and visual effects.
#include <memory>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectDisplay_local.h"
#include "effects/EffectShared_local.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/CResource.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "game/TimerWorld.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteVisualState.h"

namespace {

using F = CCreatureFileHeader;

constexpr uint32_t kDead = 0x800;
constexpr int32_t kMovieType = 1023;
constexpr uint32_t kFloatingTextColour = 0xBED7D7;
constexpr uint32_t kEffectTextFloating = 8;  // the effect text level's bit for floating texts
constexpr int32_t kVisualHeight = 32;
// The blood visual's third argument: how long it lingers after its cells.
constexpr uint8_t kBloodExtraTicks = 128;

bool BaseDead(const CGameSprite& c) { return (c.m_baseStats.U32(F::kState) & kDead) != 0; }

// A state switched off goes out whatever the creature shows: the other
// machine may hold it on.
void SendVisualStateOff(CGameSprite& c, uint8_t state) {
  c.PostMessage(std::make_unique<CNetMessageSpriteVisualState>(c.m_id, state, uint8_t(0)));
}

// The visual states' common step: state `state` on, or, with parameter 2
// other than 0, the effect's own resource shown on the creature instead.
void ShowStateOrResource(const CActiveEffect& e, CGameSprite& c, uint8_t state) {
  if (e.m_param2 == 0) vortan::detail::SendVisualStateOn(c, state);
  else if (e.m_resource.IsValid()) c.AttachVisualEffect(e.m_resource);
}

// A visual-effect resource at a point, created here and on every other machine.
void VisualAtPoint(const CResRef& resource, const CPoint& point, CGameSprite& c) {
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return;
  CVEFComposite::Create(resource.ToString().GetString(), area, point, c.m_id, point, kVisualHeight, 0, -1);
  c.PostMessage(std::make_unique<CNetMessageCreateVisualEffect>(resource, area->m_resRef, point.x, point.y, point.x,
                                                                point.y, int16_t(kVisualHeight), c.m_id, c.m_id));
}

}  // namespace

// ---- Visual states.

uint32_t CEffect153::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.SetStat(63, 1);
  if (m_param2 != 0) {
    if (m_resource.IsValid()) c.AttachVisualEffect(m_resource);
    return 1;
  }
  // The glow: every one of the 28 colour locations tinted, on the
  // animation at once and in the tint list the rebuild keeps.
  c.m_bTintRefresh = 1;
  for (uint32_t group = 0; group <= 0x30; group += 0x10)
    for (uint32_t range = 0; range <= 6; ++range) {
      const uint32_t location = group | range;
      if (c.m_pAnimation != nullptr) c.m_pAnimation->SetColorEffect(1, uint8_t(location), 0xFFBD63, 1);
      CColourEntry tint;
      tint.words[0] = 1 | (location << 8);
      tint.words[1] = 0xA57200;
      tint.words[2] = 1;
      c.m_derivedStats.m_colourEntries.push_back(tint);
    }
  vortan::detail::SendVisualStateOn(c, 4);
  return 1;
}

uint32_t CEffect154::ApplyEffect(CGameSprite& c) {
  SendVisualStateOff(c, 8);
  c.m_derivedStats.SetStat(66, 0);
  c.m_derivedStats.SetStat(62, 1);
  ShowStateOrResource(*this, c, 1);
  return 1;
}

uint32_t CEffect155::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.SetStat(64, 1);
  ShowStateOrResource(*this, c, 5);
  return 1;
}

uint32_t CEffect156::ApplyEffect(CGameSprite& c) {
  if (BaseDead(c)) {
    m_bSpent = true;
    return 1;
  }
  c.m_derivedStats.SetStat(65, 1);
  ShowStateOrResource(*this, c, 6);
  return 1;
}

uint32_t CEffect157::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.SetStat(67, 1);
  c.m_derivedStats.SetStat(58, 1);
  c.m_derivedStats.m_nState |= 0x20;
  ShowStateOrResource(*this, c, 7);
  return 1;
}

uint32_t CEffect158::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.SetStat(62, 0);
  SendVisualStateOff(c, 1);
  c.m_derivedStats.SetStat(66, 1);
  ShowStateOrResource(*this, c, 8);
  return 1;
}

uint32_t CEffect159::ApplyEffect(CGameSprite& c) {
  if (BaseDead(c)) {
    m_bSpent = true;
    return 1;
  }
  c.m_derivedStats.m_nState |= 0x40000000;
  const uint8_t count = uint8_t(m_param1);
  // Outside a rebuild (the live statistics are the derived ones) the count
  // goes out again as the other visual states do.
  if (c.m_nMirrorImages != count || c.m_bStatsLive != 0)
    c.PostMessage(std::make_unique<CNetMessageSpriteVisualState>(c.m_id, uint8_t(3), count));
  if (m_param1 == 0) m_bSpent = true;
  return 1;
}

// ---- Display effects.

uint32_t CEffect138::ApplyEffect(CGameSprite& c) {
  if ((c.m_tempStats.m_nState & kDead) != 0) return 1;
  c.SetSequence(int16_t(m_param2 & 0xFF));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect139::ApplyEffect(CGameSprite& c) {
  if ((c.m_tempStats.m_nState & kDead) != 0) return 1;
  const CGameOptions& options = vortan::detail::EffectOptions();
  if (m_param1 != 0xFFFFFFFFu && (uint32_t(options.m_nEffectTextLevel) & kEffectTextFloating) != 0 &&
      c.m_bEffectTextSuppressed == 0)
    c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(
        uint32_t(c.GetNameStrRef()), m_param1, vortan::NameColor(c.m_baseStats.U8(F::kColors + 2)),
        kFloatingTextColour, -1, c.m_id, c.m_id));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect140::ApplyEffect(CGameSprite& c) {
  // Without an area the glow waits: the effect stays and shows once the
  // creature is placed.
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  const uint16_t id = m_param2 >= 9 && m_param2 <= 16 ? uint16_t(110 + (m_param2 - 9)) : uint16_t(m_param1 & 0xFFFF);
  CProjectileBase* projectile = ProjectileFactory(uint16_t(id + 1), &c);
  const uint32_t now = vortan::GetWorldTimer().m_gameTime;
  projectile->m_lifetime = int16_t(uint16_t(m_duration - now));
  if (c.m_derivedStats.m_nState & 0x10000) projectile->m_drawCode = 3;
  if (c.m_derivedStats.m_nState & 0x8000) projectile->m_drawCode = 0;
  const int32_t height = projectile->GetLaunchHeight(&c);
  c.PostMessage(std::make_unique<CNetMessageCreateProjectile>(projectile->m_nProjectileId, c.m_id, c.m_pos, height,
                                                              c.m_id, c.m_id));
  projectile->Fire(area, c.m_id, c.m_id, c.m_pos, height, 0);
  m_bSpent = true;
  return 1;
}

namespace {

// The factory's built-in type of a spell-hit visual that is a projectile;
// 0 for those made otherwise (32, 38) and for the values without one.
uint16_t SpellHitType(uint32_t value) {
  if (value <= 30) {
    if (value % 4 == 3) return 0;
    // The values 3, 7, 11, ... have no visual, so each earlier such value
    // takes one off the rank.
    return uint16_t(119 + value - (value + 1) / 4);
  }
  switch (value) {
    case 33: return 144;  // the burst visuals in colours 65 and 69
    case 34: return 145;
    case 35: return 146;  // target loops: the flame strike, the holy light
    case 36: return 147;
    case 37: return 148;
    case 39: return 208;
    default: return 0;
  }
}

}  // namespace

uint32_t CEffect141::ApplyEffect(CGameSprite& c) {
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  m_bSpent = true;
  const bool atCreature = m_param1 == 0;
  const CPoint place = atCreature ? c.m_pos : m_targetPoint;
  const int32_t target = atCreature ? c.m_id : -1;
  if (m_param2 == 38 || (m_param2 == 32 && SessionActive(vortan::CurrentGameServices()))) {
    VisualAtPoint(CResRef(m_param2 == 38 ? "SPDIMNDR" : "FIRENC01"), place, c);
    return 1;
  }
  const uint16_t type = m_param2 == 32 ? uint16_t(143) : SpellHitType(m_param2);
  if (type == 0) return 1;
  CProjectileBase* projectile = ProjectileFactory(type, &c);
  if (auto* burst = dynamic_cast<CProjectileBurstVisual*>(projectile)) {
    // Bursts show only here, a little above the place.
    burst->PlaceAt(area, place.x, place.y - 2);
    return 1;
  }
  const int32_t height = projectile->GetLaunchHeight(&c);
  if (dynamic_cast<CProjectilePlayOnce*>(projectile) != nullptr)
    c.PostMessage(
        std::make_unique<CNetMessageCreateProjectile>(projectile->m_nProjectileId, target, place, height, c.m_id, c.m_id));
  projectile->Fire(area, c.m_id, target, place, height, 0);
  return 1;
}

uint32_t CEffect142::ApplyEffect(CGameSprite& c) {
  // Overlay 79 is never shown by this effect.
  if (m_param2 != 79) c.AddStateOverlay(int32_t(m_param2));
  return 1;
}

uint32_t CEffect152::ApplyEffect(CGameSprite& c) {
  (void)c;
  m_bSpent = true;
  bool available = dimmFindResource(m_resource, kMovieType, false) != nullptr;
  if (!available) {
    // A movie the table replaces plays though its own file is missing.
    if (const CGameRules* rules = vortan::detail::EffectRules()) {
      const C2DATable& sounds = rules->Table(RuleTable::MVESND);
      available = !(sounds.GetAt(CString("OVERRIDE"), m_resource.ToString()) == sounds.m_default);
    }
  }
  if (!available) return 1;
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->PlayMovie(m_resource.ToString().GetString());
  return 1;
}

uint32_t CEffect170::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  uint8_t kind = 0, size = 0;
  switch (m_param2) {
    case 1: kind = 0, size = 5; break;
    case 2: kind = 0, size = 4; break;
    case 3: kind = 0, size = 3; break;
    case 4: case 5: case 6: kind = 1, size = 0; break;
    case 7: kind = 2, size = 0; break;
    case 8: kind = 2, size = 1; break;
    case 9: kind = 2, size = 2; break;
    case 10: kind = 4, size = 0; break;
    default: return 1;
  }
  c.AddBloodEffect(kind, size, kBloodExtraTicks);
  return 1;
}

uint32_t CEffect174::ApplyEffect(CGameSprite& c) {
  PlaySound(m_resource, c);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect215::ApplyEffect(CGameSprite& c) {
  if (c.m_pArea == nullptr) return 1;
  if (c.m_bVisualDeadCheck == 1 && (c.GetLiveStats().m_nState & kDead) != 0) {
    m_bSpent = true;
    return 1;
  }
  switch (m_param2) {
    case 0:
    case 2:
      VisualAtPoint(m_resource, m_param2 == 0 ? c.m_pos : m_targetPoint, c);
      m_bSpent = true;
      return 1;
    case 1:
      if (!BaseDead(c)) c.AttachVisualEffect(m_resource);
      return 1;
    default: return 1;
  }
}
