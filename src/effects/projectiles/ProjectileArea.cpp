// CProjectileArea: construction from a PRO file, its save test, launch and landing, and the rebuild from an area record.
#include <algorithm>
#include <climits>

#include "area/AreaTrapSeam.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"

// Builds the area projectile, which lands and then detonates in pulses, either from its PRO data
// at a cast or from a record stored with an area. The constructor turns file flags into members
// and rolls the hit budget; Fire uses the shared launch, and OnImpact marks the landing without
// removing the object. CreateFromResRef builds the same object already landed, replaces the stored
// values and registers it, and the installed maker calls it before applying the time away.
CProjectileArea::CProjectileArea(const ProFileRecord& pro, CAreaObject* source, const CResRef& name)
    : CProjectileAnimated(pro) {
  m_objectType = CAreaObject::kTypeProjectile;
  m_name = name;
  m_targetSpec = CScriptObjectSpec::ANYONE;
  const uint16_t af = pro.areaFlags;
  uint32_t level = 0;
  auto* creature = source != nullptr && source->GetObjectType() == kTypeCreature ? dynamic_cast<CGameSprite*>(source)
                                                                                 : nullptr;
  if (creature != nullptr) {
    const uint8_t cls = creature->m_liveTypeAI.m_Class;
    if (af & 0x200) level = creature->GetLiveStats().GetPriestLevel(cls);
    else if (af & 0x100) level = creature->GetLiveStats().GetMageLevel(cls);
  }
  m_triggerCount = uint16_t(level != 0 ? level : pro.triggerCount);
  m_pulseInterval = pro.pulseInterval;
  m_pulseCountdown = (af & 0x4000) ? pro.pulseInterval : 0;
  m_effectRadius = pro.effectRadius;
  m_triggerRadius = pro.triggerRadius;
  m_bTrap = (af & 0x4) ? 1 : 0;
  m_burstKind = pro.burstKind;
  m_bSecondaryProjectile = (af & 0x10) ? 1 : 0;
  m_secondaryProjectile = pro.secondaryProjectile;
  m_bNoPulseTest = (af & 0x8) ? 1 : 0;
  m_bPuffs = (af & 0x20) ? 1 : 0;
  m_bMatchOption = (af & 0x2) ? 1 : 0;
  m_bVisibleLanded = (af & 0x1) ? 1 : 0;
  m_puffAnimation = pro.puffAnimation;
  m_detonationSound = pro.detonationSound;
  m_burstColour = pro.burstColour;
  m_bShowSecondary = (af & 0x400) ? 1 : 0;
  m_secondaryAnimation = pro.secondaryAnimation;
  m_bCone = (af & 0x800) ? 1 : 0;
  m_bNoSight = (af & 0x1000) ? 1 : 0;
  m_bFrameGate = (af & 0x2000) ? 1 : 0;
  m_bFirstPulseWaits = (af & 0x4000) ? 1 : 0;
  m_bBudgetPerBurst = (af & 0x8000) ? 1 : 0;
  m_childId = uint16_t(pro.childType - 1);
  if (pro.areaFlags2 & 0x8000) {
    m_hitBudget = pro.budgetDice;
    m_hitBudgetSides = pro.budgetSides;
  } else {
    // Up to 65535 dice of 65535 sides: the sum is kept wide and saturates.
    int64_t budget = 0;
    for (uint32_t i = 0; i < pro.budgetDice; ++i)
      budget += ((int64_t(vortan::Rand15() & 0x7FFF) * pro.budgetSides) >> 15) + 1;
    m_hitBudget = pro.budgetDice == 0 ? 1 : int32_t(std::min<int64_t>(budget, INT32_MAX));
    m_hitBudgetSides = 0;
  }
  m_coneAngle = uint16_t(std::clamp<int32_t>(pro.coneAngle, 1, 359));
  if ((af & 0x40) && source != nullptr) {
    const uint8_t e = source->GetObjectSpec().m_EnemyAlly;
    uint8_t group;
    if (af & 0x80) group = e <= 30 ? 30 : e >= 200 ? 200 : 128;
    else group = e <= 30 ? 200 : e >= 200 ? 30 : 198;
    m_targetSpec.m_EnemyAlly = group;
  }
  m_rayCount = pro.rayCount;
  m_detonations[0] = pro.detonation1;
  m_detonations[1] = pro.detonation2;
  m_detonations[2] = pro.detonation3;
  m_areaFlags2 = pro.areaFlags2;
  m_burstNumerator = pro.burstNumerator;
  m_burstDivisor = pro.burstDivisor;
  m_casterSlot = 0xFF;
  m_bRebindPending = 0;
  m_bLanded = 0;
}

// Saving is allowed for a landed trap, for a projectile without effects, or with bit 0x40 set.
// Anything else blocks it and hands out the text to show.
bool CProjectileArea::CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) {
  if ((m_bLanded && m_bTrap && m_objectType == CAreaObject::kTypeProjectile) || m_effects.IsEmpty() || (m_flags & 0x40) != 0) {
    outStrref = 0xFFFFFFFFu;
    return true;
  }
  outStrref = kCannotSave;
  return false;
}

void CProjectileArea::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                           int32_t extra) {
  if (area == nullptr) {
    NoteLaunch();
    delete this;
    return;
  }
  // The shared launch may end the projectile; only a placed one goes on.
  const bool cone = m_bCone != 0;
  // A cone lands where it starts. m_targetPoint still holds the aim, and the two points give
  // AffectObjects the axis of the cone.
  if (LaunchShared(area, sourceId, targetId, x, y, height, extra) && cone) OnImpact();
}

// Landing only sets the state; the pulses in Update do the work. ShowDetonation may clear
// m_bLanded to send a wandering projectile on, and then this runs in full again.
void CProjectileArea::OnImpact() {
  if (m_bLanded) return;
  ArrivalCommon();
  if (m_screenShake != 0) {
    const int16_t amplitude = int16_t(int8_t(m_screenShake & 0xFF));
    Post(std::make_unique<CNetMessageScreenShake>(m_id, m_id, m_screenShake, amplitude, amplitude, 1));
  }
  m_bLanded = 1;
  if (!m_bVisibleLanded) m_bVisible = 0;
}

// Returns null without leaving an object behind when the record is short, the PRO file can't be
// used, the time away is too long or no id is free. The reads follow the order in which
// WriteAreaRecord writes; the image offset and size are read just to reach the later fields, as
// the images come in separately.
CProjectileArea* CProjectileArea::CreateFromResRef(CGameArea* area, std::span<const uint8_t> record,
                                                   std::span<const uint8_t> images, uint32_t ticksAway) {
  if (area == nullptr) return nullptr;
  vortan::ByteReader r(record);
  uint8_t name[CResRef::kSize] = {};
  uint32_t imageOffset = 0;
  uint16_t imageBytes = 0, type = 0, countdown = 0, triggers = 0, x = 0, y = 0, z = 0;
  uint8_t allegiance = 0, slot = 0;
  r.bytes(name, sizeof name);
  r.u32le(imageOffset), r.u16le(imageBytes), r.u16le(type), r.u16le(countdown), r.u16le(triggers);
  r.u16le(x), r.u16le(y), r.u16le(z), r.u8(allegiance), r.u8(slot);
  if (!r.ok()) {
    vortan::LogError("Area projectile record: %zu bytes, 28 needed", record.size());
    return nullptr;
  }
  const CResRef proName(name);
  std::optional<ProFileRecord> pro = vortan::LoadProjectileFile(proName);
  if (!pro) return nullptr;
  if (pro->kind != 3) {
    vortan::LogError("Area projectile record: %s.PRO is of kind %u, no area projectile",
                     static_cast<const char*>(proName.ToString()), unsigned(pro->kind));
    return nullptr;
  }
  // Only traps outlast more than 900 ticks away. This is tested before anything is allocated.
  if (ticksAway > 900 && (pro->areaFlags & 0x4) == 0) return nullptr;
  auto* p = new CProjectileArea(*pro, nullptr, proName);
  // Built without a source, the object has neither the caster's level nor its allegiance, so the
  // stored values must replace what the constructor set.
  p->m_pulseCountdown = countdown;
  p->m_triggerCount = triggers;
  p->m_targetSpec.m_EnemyAlly = allegiance;
  p->m_effects.Unmarshal(images.data(), uint32_t(images.size()), nullptr, true);
  p->m_casterSlot = slot;
  p->m_bRebindPending = 1;
  // No caster until the party slot finds it again (0 is an object's ID).
  p->m_nSourceId = p->m_nTargetId = -1;
  // A record of type 0 names no kind of its own: it keeps id 0.
  if (type != 0) {
    p->m_type = type;
    // Undoes the + 1 of the writer.
    p->m_nProjectileId = uint16_t(type - 1);
  }
  // Set directly and not through OnImpact, so the arrival and the screen shake aren't repeated on
  // loading.
  p->m_bLanded = 1;
  if (!p->m_bVisibleLanded) p->m_bVisible = 0;
  int32_t id = -1;
  CObjectRegistry::Add(id, p);
  if (id == -1) {
    // Not registered or in an area yet, so a plain delete is enough.
    delete p;
    return nullptr;
  }
  p->m_id = id;
  p->AddToArea(area, CPoint(x, y), z, p->m_drawCode);
  p->m_fixedX = int32_t(x) * 1024;
  // 4096 / 3 is 1024 times the 4/3 stretch of y: 60 becomes 81920.
  p->m_fixedY = int32_t(int64_t(y) * 4096 / 3);
  p->m_targetPoint = CPoint(x, y);
  return p;
}

namespace vortan {

void InstallProjectileSeams() {
  SetAreaTrapMaker([](CGameArea* area, std::span<const uint8_t> record, std::span<const uint8_t> images,
                      uint32_t ticksAway) {
    CProjectileArea* p = CProjectileArea::CreateFromResRef(area, record, images, ticksAway);
    if (p == nullptr) return false;
    // The result can be ignored: past 900 ticks only landed traps get this far, and those
    // AdvanceTime leaves in place.
    p->AdvanceTime(ticksAway);
    return true;
  });
}

}  // namespace vortan
