// The effects conditioned on the creature's identity or on what it carries: the hold by identity, the EFF proxies and the bonuses against one identity.
#include <memory>

#include "ai/ScriptObjectSpec.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CEffectRef.h"
#include "effects/EffectProxies_local.h"
#include "effects/EffectShared_local.h"
#include "area/objects/ObjectServices.h"
#include "framework/core/Log.h"
#include "net/AreaObjectMessages.h"

namespace {

using F = CCreatureFileHeader;

constexpr uint32_t kStateDead = 0x800, kStateHeld = 0x20;
constexpr int32_t kStatHeld = 58;
constexpr int32_t kOverlayHeld = 13;
constexpr uint32_t kHeldText = 0xF00023, kTextColour = 0xBED7D7;
constexpr uint16_t kOpcodeColourPulse = 50;

bool IsDead(const CGameSprite& c) { return (c.m_baseStats.U32(F::kState) & kStateDead) != 0; }

// The identity test of the hold and of the proxy by identity: the field the
// second parameter names against the first parameter (0 passes any). The
// proxy matches the EA as a pattern, with its groups.
bool PassesIdentity(const CActiveEffect& e, const CGameSprite& c, bool eaAsPattern) {
  if (e.m_param2 == 2 && eaAsPattern)
    return c.m_liveTypeAI.Match(CScriptObjectSpec(uint8_t(e.m_param1 & 0xFF), 0, 0, 0, 0, 0, 0, -1), 0, 0, 0);
  return vortan::detail::MatchesCreatureType(e, c, false);
}

// The inner effect of a proxy takes the proxy's points, source, creator,
// duration, timing and first-application flag.
void TakeProxyFields(CActiveEffect& inner, const CActiveEffect& proxy) {
  inner.m_targetPoint = proxy.m_targetPoint;
  inner.m_sourceId = proxy.m_sourceId;
  inner.m_creatorId = proxy.m_creatorId;
  inner.m_sourcePoint = proxy.m_sourcePoint;
  inner.m_duration = proxy.m_duration;
  inner.m_timing = proxy.m_timing & 0xFFFF;
  inner.m_firstApplication = proxy.m_firstApplication;
}

// The bonus entry of 178 and 179: the match-all pattern with one field set,
// and the bonus fixed from the special field at the first application.
CObjectSpecEntry BonusEntry(CActiveEffect& e) {
  if (e.m_firstApplication != 0) {
    if (e.m_extraWord1 == 0) e.m_extraWord1 = e.m_special;
    e.m_firstApplication = 0;
  }
  CObjectSpecEntry entry;
  entry.spec = CScriptObjectSpec::ANYONE;
  const uint8_t v = uint8_t(e.m_param1 & 0xFF);
  switch (e.m_param2) {
    case 2: entry.spec.m_EnemyAlly = v; break;
    case 3: entry.spec.m_General = v; break;
    case 4: entry.spec.m_Race = v; break;
    case 5: entry.spec.m_Class = v; break;
    case 6: entry.spec.m_Specifics = v; break;
    case 7: entry.spec.m_Gender = v; break;
    case 8: entry.spec.m_Alignment = v; break;
    default: break;
  }
  entry.value = int32_t(e.m_extraWord1);
  return entry;
}

// 182 and 183 once their condition holds: the EFF's effect for one
// application, without an arrival test.
void RunWhileCarried(CActiveEffect& proxy, const CResRef& file, CGameSprite& c) {
  const vortan::detail::ProxyScope scope(file);
  if (scope.Refused()) return;
  CEffectRef ref(file);
  std::unique_ptr<CActiveEffect> inner(ref.CreateEffect());
  if (inner == nullptr) return;
  TakeProxyFields(*inner, proxy);
  inner->ApplyEffect(c);
  if (inner->m_bSpent) proxy.m_bSpent = true;
  proxy.m_firstApplication = inner->m_firstApplication;
}

int& Depth() {
  static int depth = 0;
  return depth;
}

}  // namespace

namespace vortan::detail {

ProxyScope::ProxyScope(const CResRef& resource) : m_refused(Depth() >= vortan::kMaxNestedEffects) {
  if (m_refused)
    vortan::LogError("%s.EFF: effect files nest more than %d deep; not applied", resource.ToString().GetString(),
                     vortan::kMaxNestedEffects);
  else
    ++Depth();
}

ProxyScope::~ProxyScope() {
  if (!m_refused) --Depth();
}

}  // namespace vortan::detail

uint32_t CEffect175::ApplyEffect(CGameSprite& c) {
  if (IsDead(c) || !PassesIdentity(*this, c, false)) return 1;
  c.m_derivedStats.SetStat(kStatHeld, 1);
  c.m_derivedStats.m_nState |= kStateHeld;
  c.AddStateOverlay(kOverlayHeld);
  return 1;
}

void CEffect175::DisplayFeedback(CGameSprite& c) {
  if (IsDead(c) || !PassesIdentity(*this, c, false)) return;
  if ((vortan::detail::EffectOptions().m_nEffectTextLevel & 8) == 0) return;
  c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(c.GetNameStrRef()), kHeldText,
                                                            vortan::NameColor(c.m_colors[2]), kTextColour, c.m_id,
                                                            c.m_id));
  // The held creature's colour pulse, an effect of its own.
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeColourPulse);
  record.param1 = 0x5DC6ED00;
  record.param2 = 0x2D0000;
  CActiveEffect* pulse = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
  if (pulse == nullptr) return;
  pulse->m_sourcePoint = c.m_pos;
  pulse->m_sourceId = c.m_id;
  pulse->m_creatorId = -1;
  pulse->m_targetPoint = m_targetPoint;
  c.AddEffect(pulse, 1, true, true);
}

uint32_t CEffect177::ApplyEffect(CGameSprite& c) {
  if (!PassesIdentity(*this, c, true)) {
    m_bSpent = true;
    return 1;
  }
  const vortan::detail::ProxyScope scope(m_resource);
  if (scope.Refused()) return 1;
  CEffectRef ref(m_resource);
  std::unique_ptr<CActiveEffect> inner(ref.CreateEffect());
  if (inner == nullptr) return 1;
  TakeProxyFields(*inner, *this);
  if (m_firstApplication == 0) {
    inner->m_special = m_special;
    inner->m_extraWord1 = m_extraWord1;
    inner->m_extraWord2 = m_extraWord2;
  }
  // The arrival test is made once; the proxy remembers it in extra word 3.
  if (m_extraWord3 == 0) {
    if (!inner->TakesHold(c)) {
      m_bSpent = true;
      return 1;
    }
    m_extraWord3 = 1;
  }
  inner->ApplyEffect(c);
  if (inner->m_bSpent) m_bSpent = true;
  m_special = inner->m_special;
  m_extraWord1 = inner->m_extraWord1;
  m_extraWord2 = inner->m_extraWord2;
  m_firstApplication = inner->m_firstApplication;
  return 1;
}

void CEffect177::OnRemove(CGameSprite& c) {
  const vortan::detail::ProxyScope scope(m_resource);
  if (scope.Refused()) return;
  CEffectRef ref(m_resource);
  std::unique_ptr<CActiveEffect> inner(ref.CreateEffect());
  if (inner != nullptr) inner->OnRemove(c);
}

uint32_t CEffect178::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.m_specifierValues178.push_back(BonusEntry(*this));
  return 1;
}

uint32_t CEffect179::ApplyEffect(CGameSprite& c) {
  c.m_derivedStats.m_specifierValues179.push_back(BonusEntry(*this));
  return 1;
}

uint32_t CEffect182::ApplyEffect(CGameSprite& c) {
  // Worn or in a quick slot: the backpack does not count.
  if (c.FindItemSlot(m_resource, 0, true, false) >= 0) RunWhileCarried(*this, m_resource2, c);
  return 1;
}

uint32_t CEffect183::ApplyEffect(CGameSprite& c) {
  if (c.HasItemOfType(uint16_t(m_param2), true)) RunWhileCarried(*this, m_resource, c);
  return 1;
}
