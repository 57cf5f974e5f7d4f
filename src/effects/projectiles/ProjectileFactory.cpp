// ProjectileFactory: the built-in kinds by type number, then the visual-effect list and the PRO list; the built-in kinds' constructors.
#include <string>

#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "net/AreaObjectMessages.h"
#include "rules/tables/CGameRules.h"

namespace {

// Turns a projectile type number into a new, configured projectile. ProjectileFactory asks BuiltIn
// first for types 1 to 255, then FromLists, which reads the visual-effect list before the PRO
// list, and falls back to an instant projectile, so it does not return null. MakeNested wraps the
// factory for projectiles that make others and can refuse. The multi and chain constructors call
// back into the factory with a null source, so building one projectile may build several; those
// children belong to their maker until they are launched.
constexpr uint32_t kCasterTextColour = 0xBED7D7;

// The entry's text of an id in one of the rule lists; empty when absent.
CResRef ListEntry(RuleIds list, int32_t index) {
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr) return CResRef();
  const CIdsEntry* entry = rules->Ids(list).Find(index);
  if (entry == nullptr) return CResRef();
  return CResRef(entry->m_line);
}

// Returning T* keeps the concrete kind, so callers can go on to set fields such as m_coneFactors.
// With height false, m_bLaunchHeight stays as the constructor left it.
template <typename T>
T* WithFire(T* p, const char* fire, bool height) {
  p->m_fireSound = CResRef(fire);
  if (height) p->m_bLaunchHeight = 1;
  return p;
}

// A negative colour leaves the colour ranges alone. More than 1 facing makes Render pick a
// sequence by direction, and exactly 5 also lets it flip frames vertically.
CProjectileAnimated* Animated(CProjectileAnimated* p, uint16_t facings, int32_t colour) {
  p->m_facings = facings;
  if (colour >= 0) p->SetColorRange(0, uint16_t(colour));
  return p;
}

// With on false the size and intensity are stored, but Render tests m_bLightSpot and takes its
// ordinary surface path.
void LightSpot(CProjectileAnimated* p, int32_t w, int32_t h, bool on) {
  p->m_lightWidth = w, p->m_lightHeight = h, p->m_lightIntensity = 128;
  p->m_bLightSpot = on ? 1 : 0;
}

CProjectileBase* PlayOnce(const char* cell, const char* bitmap) {
  return WithFire(new CProjectilePlayOnce(CResRef(cell), CResRef(), CResRef(bitmap), 8, 0), "", true);
}

// Null means "not built in" and sends the factory on to the lists. A type handled here therefore
// hides a list entry of the same number.
CProjectileBase* BuiltIn(uint16_t type, CAreaObject* source) {
  (void)source;
  static const char* const kShields[3] = {"SHAir", "SHEarth", "SHWater"};
  if (type >= 68 && type <= 78) {
    // The type number carries the child count: 68 gives 1 child of type 37, 78 gives 11.
    auto* p = WithFire(new CProjectileMulti(37, CResRef("SPMAGMIS"), type - 67, 1), "TRA_22", true);
    p->m_facings = 1;
    LightSpot(p, 10, 7, true);
    return p;
  }
  if (type >= 81 && type <= 91) {
    // Type 81 gives 1 hop and type 91 gives 11. The 22 is one below the child's type, because the
    // chain asks the factory for childId + 1, here 23.
    auto* p = new CProjectileChain(22, CResRef("SPMAGMIS"), type - 80, 90);
    LightSpot(p, 10, 7, true);
    p->m_facings = 1;
    CScriptObjectSpec spec = CScriptObjectSpec::ANYONE;
    // Without a source there is no side to take: the chain hunts the
    // usual enemies of the party.
    uint8_t ea = 0;
    if (source != nullptr) ea = source->GetObjectSpec().m_EnemyAlly;
    // The chain seeks the side opposite its source: a source at 100 gives 200, one at 255 gives
    // 199.
    spec.m_EnemyAlly = ea <= 199 ? 200 : 199;
    p->SetTargetSpec(spec);
    return p;
  }
  if (type >= 119 && type <= 121) return PlayOnce(kShields[type - 119], "");
  if (type >= 122 && type <= 142) {
    // The three shields cycle fastest and the bitmap number rises every third type: 130 gives k =
    // 8, so SHWater with bitmap SHWater3.
    const int k = type - 122;
    const std::string bitmap = std::string(kShields[k % 3]) + std::to_string(k / 3 + 1);
    return PlayOnce(kShields[k % 3], bitmap.c_str());
  }
  if (type >= 143 && type <= 145) {
    static const int32_t kColours[3] = {67, 65, 69};
    return Animated(new CProjectileBurstVisual(CResRef("SPBOOM")), 1, kColours[type - 143]);
  }
  if (type >= 197 && type <= 203 && type != 198) {
    // Indexed by type - 197. The slot for 198 only keeps the later entries aligned, since the
    // switch below handles that type.
    static const char* const kBitmaps[] = {"SHAREA1", "", "SHAREA3", "SHAREA4", "SHAREA5", "SHAREA6", "SHAREA2"};
    return PlayOnce("SHAREA", kBitmaps[type - 197]);
  }
  switch (type) {
    case 1: return new CProjectileInstant();
    case 22: {
      auto* p = WithFire(Animated(new CProjectileConeVisual(CResRef("SPBRNHND")), 5, 67), "TRA_30", true);
      LightSpot(p, 20, 15, false);
      p->m_lifetime = 30;
      p->m_coneFactors[0] = 23, p->m_coneFactors[1] = 50;
      return p;
    }
    case 25:
    case 26: {
      auto* p = WithFire(Animated(new CProjectileConeStatic(CResRef("SPBRNHND")), 5, type == 25 ? 71 : 67),
                         type == 25 ? "TRA_08" : "EFF_M20", true);
      p->m_lifetime = 55;
      p->m_coneFactors[0] = 23, p->m_coneFactors[1] = 50;
      return p;
    }
    case 45:
      return WithFire(new CProjectilePlayOnceAtPoint(CResRef("Spsmkjet"), CResRef(), CResRef(), 8, 0), "", true);
    case 66: case 147: case 195: {
      auto* p = new CProjectileTargetLoop(CResRef("HLYMITE"), CResRef(type == 195 ? "EFF_M10" : ""), 0xFF, 1, 30);
      return p;
    }
    case 67: case 146:
      return new CProjectileTargetLoop(CResRef("FlmStrk"), CResRef(), 0xFF, 0, 30);
    case 242:
      return new CProjectileTargetLoop(CResRef("SPHOLYMT"), CResRef("EFF_P78"), 0xFF, 1, 30);
    case 255:
      return new CProjectileTargetLoop(CResRef("SPgenHLa"), CResRef(), 0xFF, 1, 29);
    case 79: {
      auto* p = Animated(new CProjectileAnimated(CResRef("SPFIREBL")), 5, 67);
      p->m_bVisible = 0;
      p->m_bLifetimeFromDistance = 1;
      return p;
    }
    case 97: {
      auto* p = WithFire(Animated(new CProjectileCone(CResRef("COLRSPRY")), 5, -1), "TRA_05", true);
      LightSpot(p, 20, 15, false);
      p->m_lifetime = 55;
      p->m_coneFactors[0] = 45, p->m_coneFactors[1] = 70;
      return p;
    }
    case 110: return new CProjectileSequenced(CResRef("SPDimDr"), CResRef("EFF_M09"));
    case 148: return PlayOnce("SHAir", "SHAir7");
    case 189: {
      auto* p = new CProjectileFalling(CResRef("ACOWG1"));
      Animated(p, 1, -1);
      WithFire(p, "AMB_E42A", true);
      p->m_impactSound = CResRef("AMB_E42A");
      p->m_nSpeed = 40;
      // Left open by its settings: it bursts, on no more than its own point.
      p->m_bBurst = 1;
      return p;
    }
    case 191: {
      auto* p = WithFire(Animated(new CProjectileBeam(CResRef("spscoric")), 5, -1), "TRA_08", true);
      CPoint size;
      // The speed is also the length of one beam segment, so segments sit two thirds of a frame
      // height apart: 60 gives 40. An unreadable frame leaves the speed unchanged.
      if (p->m_animation.GetFrameSizeAt(0, 0, size)) p->m_nSpeed = int16_t(size.y * 2 / 3);
      p->m_lifetime = 30;
      return p;
    }
    case 196: case 198: return PlayOnce("SHAREA", "");
    case 206:
      // In this mode type 206 is left to the lists, not dropped.
      if (vortan::EngineMode() == 2) return nullptr;
      {
        auto* p = WithFire(new CProjectileBoltLauncher(CResRef("SPLightB")), "TRA_09", true);
        p->m_bounceCount = 1;
        return p;
      }
    case 207: {
      auto* p = new CProjectileBouncingBolt();
      // Replaces the constructor's -1, so the first wall ends the bolt.
      p->m_bounceCount = 1;
      p->m_renderFlags |= 0x8;
      return p;
    }
    case 208: {
      auto* p = new CProjectilePlayOnce(CResRef("SPFDEATH"), CResRef("EFF_P17"), CResRef(), 8, 0);
      p->m_bLaunchHeight = 1;
      return p;
    }
    default: return nullptr;
  }
}

void ShowCasterText(const ProFileRecord& pro, CAreaObject* source) {
  // Children are built with a null source, so a multi projectile's text is not repeated for each
  // child.
  if ((pro.extendedFlags & 0x100000) == 0 || source == nullptr) return;
  if (source->GetObjectType() != CAreaObject::kTypeCreature) return;
  auto* creature = dynamic_cast<CGameSprite*>(source);
  if (creature == nullptr) return;
  auto message = std::make_unique<CNetMessageDisplayTextRef>(
      int32_t(creature->m_baseStats.U32(CCreatureFileHeader::kLongName)), int32_t(pro.strref),
      vortan::NameColor(creature->m_baseStats.U8(CCreatureFileHeader::kColors + 2)), kCasterTextColour, -1,
      creature->m_id, creature->m_id);
  CNetMessageQueue* queue = creature->MessageQueue();
  if (queue != nullptr) queue->Add(std::move(message), 0);
}

CProjectileBase* FromLists(uint16_t type, int32_t index, CAreaObject* source) {
  const CResRef visual = ListEntry(RuleIds::VEFProj, index);
  if (visual.IsValid()) {
    auto* p = Animated(new CProjectileAnimated(CResRef("SPFIREBL")), 5, 67);
    p->m_bVisible = 0;
    p->m_bLifetimeFromDistance = 1;
    p->m_visualName = visual;
    return p;
  }
  const CResRef name = ListEntry(RuleIds::Projectl, index);
  if (!name.IsValid()) return nullptr;
  std::optional<ProFileRecord> pro = vortan::LoadProjectileFile(name);
  if (!pro) return nullptr;
  ShowCasterText(*pro, source);
  switch (pro->kind) {
    case 1: return new CProjectileBase(*pro);
    case 2:
      // The order decides when several flags are set: a file with both 0x80 and 0x400 becomes the
      // animated-once kind.
      if (pro->extendedFlags & 0x80) return new CProjectileAnimatedOnce(*pro);
      if (pro->extendedFlags & 0x400) return new CProjectileMulti(type, *pro, source);
      if (pro->extendedFlags & 0x4000) return new CProjectileRay(*pro);
      return new CProjectileAnimated(*pro);
    case 3: return new CProjectileArea(*pro, source, name);
    default: return nullptr;
  }
}

}  // namespace

CProjectileBase* ProjectileFactory(uint16_t type, CAreaObject* source) {
  // Mapped before the index is taken, so type 14 is stored as type 4 with projectile ID 3.
  if (type == 14) type = 4;
  // Type 0 gives -1, which skips the built-in kinds and is stored below as ID 65535.
  const int32_t index = int32_t(type) - 1;
  CProjectileBase* p = nullptr;
  if (index >= 0 && index <= 254) p = BuiltIn(type, source);
  if (p == nullptr) p = FromLists(type, index, source);
  if (p == nullptr) p = new CProjectileInstant();
  // Set only after construction, which is why the PRO-based multi constructor takes its type as a
  // parameter.
  p->m_type = type;
  p->m_nProjectileId = uint16_t(index);
  return p;
}

// Makes a child while guarding against endless recursion through data. m_makerTypes holds the
// ancestors, nearest first: for a type 300 made by 250, itself made by 200, it is {250, 200}, and
// asking for 200, 250 or 300 returns null. Callers must handle that null.
CProjectileBase* CProjectileBase::MakeNested(uint16_t type) {
  const uint16_t made = type == 14 ? 4 : type;  // as the factory maps it
  bool repeats = made == m_type;
  for (int32_t i = 0; i < m_makerCount; ++i) repeats = repeats || m_makerTypes[i] == made;
  if (repeats || m_makerCount >= kMaxNesting) {
    // One warning per projectile, however often the request is repeated.
    if (!m_bNestingRefused) {
      if (repeats) {
        vortan::LogWarn("Projectile type %u: a projectile of type %u below itself is not made", unsigned(m_type),
                        unsigned(made));
      } else {
        vortan::LogWarn("Projectile type %u: a projectile of type %u more than %d deep is not made", unsigned(m_type),
                        unsigned(made), int(kMaxNesting));
      }
    }
    m_bNestingRefused = true;
    return nullptr;
  }
  CProjectileBase* p = ProjectileFactory(type, nullptr);
  p->m_makerTypes[0] = m_type;
  // The ancestors move up one slot behind the new parent. The depth check above keeps the highest
  // index written below kMaxNesting.
  for (int32_t i = 0; i < m_makerCount; ++i) p->m_makerTypes[i + 1] = m_makerTypes[i];
  p->m_makerCount = m_makerCount + 1;
  return p;
}

// ---- The built-in kinds' constructors.

CProjectileMulti::CProjectileMulti(uint16_t type, const ProFileRecord& pro, CAreaObject* source)
    : CProjectileAnimated(pro) {
  // This ends the recursion: the first child below has its parent's own type, and with a source it
  // would build itself again without end.
  if (source == nullptr) {
    m_childMark = 1;
    return;
  }
  // Collects children downwards from the own type while each is a marked multi, and keeps the
  // first that is not. If 300 and 299 are such multis and 298 is not, the children are 300, 299
  // and 298.
  for (int32_t t = type; t >= 1; --t) {
    CProjectileBase* child = ProjectileFactory(uint16_t(t), nullptr);
    m_children.push_back(child);
    auto* multi = dynamic_cast<CProjectileMulti*>(child);
    if (multi == nullptr || multi->m_childMark == 0) break;
  }
}

CProjectileMulti::CProjectileMulti(uint16_t childType, const CResRef& cell, int32_t children, int32_t paletteType)
    : CProjectileAnimated(cell) {
  if (paletteType == 1) SetColorRange(0, 33);
  for (int32_t i = 0; i < children; ++i) {
    CProjectileBase* child = ProjectileFactory(childType, nullptr);
    // Only the first child keeps its fire sound, so a volley sounds once.
    if (i > 0) child->m_fireSound = CResRef();
    m_children.push_back(child);
  }
}

CProjectileMulti::~CProjectileMulti() {
  // Children not yet launched belong to their multi projectile.
  for (CProjectileBase* child : m_children) delete child;
}

void CProjectileRay::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                          int32_t extra) {
  if (!LaunchShared(area, sourceId, targetId, x, y, height, extra)) return;
  m_firstTarget = targetId;
  DeliverEffects();
}

CProjectileChain::CProjectileChain(uint16_t childId, const CResRef& cell, int32_t hops, int32_t delay)
    : CProjectileAnimated(cell), m_childId(childId), m_hops(hops), m_hopDelay(delay) {
  m_targetSpec = CScriptObjectSpec::ANYONE;
  // The next child is built ahead of its launch and owned here; Fire and Update hand it over and
  // build a replacement.
  m_nextChild = ProjectileFactory(uint16_t(childId + 1), nullptr);
}

CProjectileChain::~CProjectileChain() { delete m_nextChild; }

CProjectileBouncingBolt::CProjectileBouncingBolt() : CProjectileAnimated(CResRef("SPLightB")) {
  m_fireSound = CResRef("TRA_09b");
  m_facings = 5;
  m_nSpeed = 40;
  m_lifetime = 60;
  m_bounceCount = -1;
}

CProjectileRay::CProjectileRay(const ProFileRecord& pro) : CProjectileAnimated(pro) { m_lifetime = 110; }

CProjectileTargetLoop::CProjectileTargetLoop(const CResRef& cell, const CResRef& fire, uint8_t colour, int32_t flag,
                                             int32_t ticks)
    : m_cell(cell), m_colour(colour), m_flag(flag), m_ticks(ticks), m_animation(cell) {
  m_fireSound = fire;
}

CProjectilePlayOnce::CProjectilePlayOnce(const CResRef& cell, const CResRef& fire, const CResRef& paletteBitmap,
                                         uint32_t drawFlags, int32_t blend)
    : m_cell(cell), m_paletteBitmapName(paletteBitmap), m_drawFlags(drawFlags), m_blend(blend), m_animation(cell) {
  m_fireSound = fire;
  if (paletteBitmap.IsValid()) m_paletteBitmap.SetResRef(paletteBitmap);
}

CProjectileSequenced::CProjectileSequenced(const CResRef& baseName, const CResRef& fire) {
  const std::string base(static_cast<const char*>(baseName.ToString()));
  // Suffix "2" comes first: SPDimDr starts with SPDimDr2 and has SPDimDr1 as its second cell.
  m_first = CResRef((base + "2").c_str());
  m_second = CResRef((base + "1").c_str());
  m_animation.SetResRef(m_first);
  m_fireSound = fire;
}
