// The blink, the jump to an enemy, the animation overrides, the hit-point exchange, the trap, the wish, the creature's projectile and the party's effect.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

#include "area/GameArea.h"
#include "area/objects/AreaAnimation.h"
#include "area/SpawnAnimationMessages.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "creature/AppearanceMessages.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectMovement_local.h"
#include "effects/EffectShared_local.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/EffectNetMessages.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessages.h"
#include "game/TimerWorld.h"

namespace {

using F = CCreatureFileHeader;

// Runs effects that act on a creature, its area or its party, each through an ApplyEffect that
// returns 1 whether or not anything happened. What ends an effect is m_bSpent: most set it at the
// start, so a refused attempt is used up too, while a few leave it clear when the creature has no
// area or a lookup fails. Random choices go through the shared draw helpers, and points computed
// for a blink are clamped before the area sees them. Projectiles, texts and flag changes are also
// posted as messages from the creature.
constexpr uint32_t kStateDead = 0x800;
constexpr int32_t kStatLuck = 32, kStatSetTraps = 61, kStatWisdom = 41;
constexpr uint16_t kOpcodeColourPulse = 50, kOpcodePartyEffect = 32;
constexpr int32_t kFeedbackTrapLimit = 77, kFeedbackEnemyNear = 60, kFeedbackTrapSet = 62, kFeedbackTrapFailed = 61;
constexpr int kBlinkTries = 5;

bool IsDead(const CGameSprite& c) { return (c.m_baseStats.U32(F::kState) & kStateDead) != 0; }

// Scales a 15-bit draw to 0..scale - 1: with 25, the highest draw gives 32767 x 25 >> 15 = 24. The
// product is 64-bit so that a large scale cannot overflow it.
int32_t Draw(int32_t scale) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * scale) >> 15); }

// A creature's position lives in 32-bit fixed point (y x 4096 at most), so
// no point past 2^19 on an axis is a place it can stand. Points from effect
// files are held to that before they reach the area's arithmetic; the area's
// own edge is JumpToPoint's.
constexpr int64_t kPointLimit = int64_t(1) << 19;

// The upper bound is one lower because 2^19 x 4096 is 2^31, just past a signed 32-bit value, while
// -2^31 still fits.
int32_t HeldCoordinate(int64_t v) { return int32_t(std::clamp(v, -kPointLimit, kPointLimit - 1)); }

// One axis of a blink: the reach P comes from the file, so twice it, and the
// point it leads to, are worked in 64 bits.
int32_t BlinkAxis(int32_t from, int32_t p) {
  // For a reach of 100 the offset runs from -100 (draw 0) to 99 (draw 32767, 199 - 100).
  const int64_t offset = ((int64_t(vortan::Rand15() & 0x7FFF) * (2 * int64_t(p))) >> 15) - p;
  return HeldCoordinate(int64_t(from) + offset);
}

// The wishes and the wisdom each needs.
struct Wish {
  const char* spell;
  int32_t min, max;
};
// Both wisdom bounds are inclusive. CEffect311 draws an index with a literal 25 and repeats until
// an entry fits, so the table's size must match that number and each wisdom from 0 to 25 needs at
// least one entry.
constexpr Wish kWishes[25] = {
    {"SPWISH01", 10, 25}, {"SPWISH02", 10, 25}, {"SPWISH03", 10, 25}, {"SPWISH04", 10, 25}, {"SPWISH05", 0, 25},
    {"SPWISH06", 10, 25}, {"SPWISH07", 0, 25},  {"SPWISH08", 15, 25}, {"SPWISH09", 0, 25},  {"SPWISH10", 0, 25},
    {"SPWISH11", 0, 25},  {"SPWISH12", 0, 25},  {"SPWISH13", 0, 25},  {"SPWISH14", 0, 25},  {"SPWISH15", 15, 25},
    {"SPWISH16", 0, 25},  {"SPWISH17", 0, 25},  {"SPWISH18", 0, 17},  {"SPWISH19", 0, 9},   {"SPWISH20", 0, 17},
    {"SPWISH21", 0, 17},  {"SPWISH22", 0, 9},   {"SPWISH23", 0, 9},   {"SPWISH24", 0, 9},   {"SPWISH25", 0, 25},
};

}  // namespace

// Draws a point in the square around the target and jumps there. Creatures outside the party take
// the first point drawn; party members get up to five draws.
uint32_t CEffect222::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const int32_t p = int32_t(m_param1);
  CPoint point;
  for (int attempt = 1;; ++attempt) {
    // The x draw has its own statement because C++ does not fix the order in which arguments are
    // evaluated, and swapped draws would give another point from the same random sequence.
    const int32_t x = BlinkAxis(m_targetPoint.x, p);  // x draws first
    point = CPoint(x, BlinkAxis(m_targetPoint.y, p));
    // A party member only blinks where it could walk in a straight line.
    if (!c.IsPartyMember() || c.m_pArea == nullptr) break;
    if (c.m_pArea->IsStraightPathClear(c.m_pos, point, c.GetVisibleTerrainTable(), c.GetPersonalSpace(), 0)) break;
    // After the fifth blocked path the creature stays where it is, and the effect is already
    // spent.
    if (attempt == kBlinkTries) return 1;
  }
  c.JumpToPoint(point, 1, 0, 0, 0);
  return 1;
}

uint32_t CEffect274::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (c.m_pArea == nullptr || IsDead(c)) return 1;
  CScriptObjectSpec enemies;
  c.m_liveTypeAI.GetEnemySpec(enemies);
  CObjectIdList found(10);
  c.m_pArea->GetObjectsInRangeAll(c.m_pos, enemies, c.GetSightRadius(), c.GetVisibleTerrainTable(), found, 1, 0);
  const int n = found.GetCount();
  if (n == 0) return 1;
  // With two or more the first in the list is never taken.
  const int index = n == 1 ? 0 : Draw(n - 1) + 1;
  // With three enemies found, Draw(2) + 1 gives index 1 or 2; with two it is 1 each time.
  const int32_t id = found.GetAt(found.FindIndex(index));
  CAreaObject* target = nullptr;
  if (CObjectRegistry::Lookup(id, target) != CObjectRegistry::kFound) {
    m_bSpent = false;  // tries again at the next pass
    return 1;
  }
  c.JumpToPoint(target->m_pos, 1, 0, 0, 0);
  CActiveEffect* flash = vortan::detail::MakeEffect(kOpcodeColourPulse, 0xFFFFFF00u, 0x50000, kTimingSeconds, 0,
                                                    c.m_pos, c.m_id, m_targetPoint, -1);
  if (flash != nullptr) c.AddEffect(flash, 1, false, true);
  return 1;
}

// The first two variants write their byte at each application. The personal space changes only at
// the first, since it also has to re-enter the creature on the search map.
uint32_t CEffect342::ApplyEffect(CGameSprite& c) {
  switch (m_param2) {
    case 1:
      c.m_nInfravisionOverride = uint8_t(m_param1);
      c.m_nAnimationOverrideMask |= 0x01;
      break;
    case 2:
      c.m_nBloodColorOverride = uint8_t(m_param1);
      c.m_nAnimationOverrideMask |= 0x02;
      break;
    case 4:
      if (m_firstApplication != 0) {
        // The creature must leave the map while its old space is still in force; with the override
        // set first, the removal would cover a different footprint from the one entered.
        c.RemoveFromSearchMap();
        c.m_nPersonalSpaceOverride = uint8_t(m_param1);
        c.m_nAnimationOverrideMask |= 0x04;
        // The map takes cells of 16 by 12 position units, so position (160, 120) becomes cell (10,
        // 10).
        c.AddToSearchMap(CPoint(c.m_pos.x / 16, c.m_pos.y / 12));
        m_firstApplication = 0;
      }
      break;
    default: break;
  }
  return 1;
}

void CEffect342::OnRemove(CGameSprite& c) {
  if (m_param2 != 4 || c.m_pArea == nullptr || !c.m_bOnSearchMap) return;
  // Leaves with the space it entered with, comes back with the animation's.
  c.m_nPersonalSpaceOverride = uint8_t(m_param1);
  c.RemoveFromSearchMap();
  // Cleared between the removal and the return to the map, so that the first still uses the
  // override and the second does not.
  c.m_nAnimationOverrideMask &= ~0x07u;
  c.AddToSearchMap();
}

uint32_t CEffect343::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  CGameSprite* source = nullptr;
  if (m_sourceId == c.m_id || CObjectRegistry::Lookup(m_sourceId, source) != CObjectRegistry::kFound) return 1;
  // The stored words are read as signed, so 0xFFF6 is -10 and stops the exchange below. Both
  // values are taken before either is written, which lets the swap do without a temporary.
  const int16_t mine = int16_t(c.m_baseStats.U16(F::kHitPoints)), theirs = int16_t(source->m_baseStats.U16(F::kHitPoints));
  if (mine <= 0 || theirs <= 0) return 1;
  // Mode 1 exchanges in either direction; other modes only when the source has more. With 12
  // against 30 the creature ends at 30 and the source at 12, but with 30 against 12 nothing
  // changes.
  if (m_param2 == 1 || theirs > mine) {
    c.m_baseStats.SetU16(F::kHitPoints, uint16_t(theirs));
    source->m_baseStats.SetU16(F::kHitPoints, uint16_t(mine));
  }
  return 1;
}

uint32_t CEffect252::ApplyEffect(CGameSprite& c) {
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  // Set only once an area is known, so a creature outside an area keeps the effect for later.
  m_bSpent = true;
  const int32_t luck = c.m_tempStats.GetStat(kStatLuck);
  // Luck goes in negated here, where a roll below the skill succeeds, and unchanged in the failure
  // roll further down, where a low result harms the setter. The roll is drawn before the refusals,
  // so a refused attempt uses up a random number too.
  int32_t roll = RandomClamped(100, -luck);
  // The special traps of the class's own ability always hold.
  if (m_sourceRes.ToString().Left(5).CompareNoCase("SPCL9") == 0) roll = 0;
  const CGameRules* rules = vortan::detail::EffectRules();
  const int32_t limit = rules != nullptr ? rules->GetTrapLimit(c) : 0;
  // The area's two counters are added together. Without rules the limit is 0, so a single trap
  // already laid is enough to refuse.
  if (area->m_nTrapCount + area->m_nTrapCount2 > limit) {
    c.BuildFeedbackText(kFeedbackTrapLimit, 0, 0, 0, -1, 0, CString());
    return 1;
  }
  CScriptObjectSpec enemies;
  c.m_liveTypeAI.GetEnemySpec(enemies);
  // A result of -1 means that no enemy was found within sight; any other id refuses the trap.
  if (area->GetNthNearestObject(c.m_id, enemies, c.GetSightRadius(), c.GetVisibleTerrainTable(), 1, 0, 0, 0, 0) != -1) {
    c.BuildFeedbackText(kFeedbackEnemyNear, 0, 0, 0, -1, 0, CString());
    return 1;
  }
  // The comparison is strict: a skill of 40 succeeds on 39 and fails on 40, and a roll of 0 needs
  // a skill of at least 1.
  if (roll < c.m_tempStats.GetStat(kStatSetTraps)) {
    c.BuildFeedbackText(kFeedbackTrapSet, 0, 0, 0, -1, 0, CString());
    c.CastSpellAtPoint(m_resource, m_targetPoint, false, -1, nullptr, false, false);
    return 1;
  }
  c.BuildFeedbackText(kFeedbackTrapFailed, 0, 0, 0, -1, 0, CString());
  if (RandomClamped(100, luck) < 25) {
    // The trap springs on its setter: the resource's failure form.
    CString name = m_resource.ToString();
    // Resource names hold eight characters, so a full name gives up its last one: TRAPABCD becomes
    // TRAPABCF, while TRAP01 becomes TRAP01F.
    if (name.GetLength() >= 8)
      name = name.Left(7) + "F";
    else
      name += "F";
    c.CastSpellOnObject(CResRef(name), &c, false, -1, nullptr, false, false);
  }
  return 1;
}

uint32_t CEffect311::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  // Every wisdom 0..25 has a wish, so the draw always ends.
  const int32_t wisdom = std::clamp(c.GetLiveStats().GetStat(kStatWisdom), 0, 25);
  const Wish* wish = nullptr;
  // Drawing again after a misfit gives the fitting wishes equal chances without first building a
  // list of them.
  for (;;) {
    const Wish& w = kWishes[Draw(25)];
    if (wisdom >= w.min && wisdom <= w.max) {
      wish = &w;
      break;
    }
  }
  assert(wish != nullptr);
  c.CastSpellOnObject(CResRef(wish->spell), &c, false, -1, nullptr, false, true);
  return 1;
}

uint32_t CEffect327::ApplyEffect(CGameSprite& c) {
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  m_bSpent = true;
  const bool atSelf = m_param1 == 0;
  CPoint point = atSelf ? c.m_pos : m_targetPoint;
  // With -1 as the target the projectile is aimed at the point alone.
  const int32_t target = atSelf ? c.m_id : -1;
  // The target point can come from the file: the step down stops at the
  // last row a 32-bit point holds.
  point.y = int32_t(std::min<int64_t>(int64_t(point.y) + 1, INT32_MAX));
  // The factory takes a number one above the type the message carries: a second parameter of 5
  // gives type 0x1005 and a factory number of 0x1006.
  const uint16_t type = uint16_t((m_param2 & 0xFFF) + 0x1000);
  CProjectileBase* projectile = ProjectileFactory(uint16_t(type + 1), &c);
  if (projectile == nullptr) return 1;
  // Read once before the message and the launch, so that both use the same height.
  const int32_t height = projectile->GetLaunchHeight(&c);
  c.PostMessage(std::make_unique<CNetMessageCreateProjectile>(type, target, point, height, c.m_id, c.m_id));
  projectile->Fire(area, c.m_id, target, point, height, 0);
  return 1;
}

uint32_t CEffect304::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 1;
  for (int16_t slot = 0; slot < game->m_nPartySize; ++slot) {
    const int32_t member = game->GetCharacterSlotId(slot);
    // A slot without a character holds -1 and is passed over.
    if (member == -1) continue;
    ItemEffectRecord record;
    InitItemEffectRecord(record, kOpcodePartyEffect);
    CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(c.m_pos), c.m_id,
                                                       EffectTargetPoint(c.m_pos), -1);
    // Each member needs an effect object of its own, because the message takes ownership of the
    // one it is given.
    if (e != nullptr) c.PostMessage(std::make_unique<CNetMessageAddEffect>(member, std::unique_ptr<CActiveEffect>(e), 0));
  }
  return 1;
}

uint32_t CEffect307::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  // The duration word holds an end time here: 1500 at game time 1200 leaves 300 for the tracking
  // timers.
  const int32_t timer = int32_t(m_duration - vortan::GetWorldTimer().m_gameTime);
  CObjectIdList found(10);
  // The range parameter is a signed 16-bit number, so larger values are held at 0x7FFF; a plain
  // cast of 0x9000 would turn negative.
  area->GetObjectsInRangeAll(c.m_pos, CScriptObjectSpec::ANYONE, int16_t(std::min<uint32_t>(m_param1, 0x7FFF)),
                             c.GetVisibleTerrainTable(), found, 0, 1);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    CAreaObject* object = vortan::ResolveObject(found.GetNext(pos));
    // An id that no longer resolves gives null, which fails both casts and is skipped. A creature
    // with a nonzero statistic 195 keeps its timer unchanged.
    if (auto* other = dynamic_cast<CGameSprite*>(object)) {
      if (other->m_derivedStats.GetStat(195) == 0) other->m_nTrackingTimer = timer;
    } else if (auto* spawn = dynamic_cast<CAreaSpawnPoint*>(object)) {
      if (area->CheckLineOfSight(c.m_pos, spawn->m_pos, c.GetVisibleTerrainTable(), 0, int16_t(m_param1)))
        spawn->m_nTrackingTimer = timer;
    }
  }
  const CGameRules* rules = vortan::detail::EffectRules();
  const CString areaName = area->m_resRef.ToString();
  int32_t strref = -1;
  if (rules != nullptr) {
    const CString& cell = rules->Table(RuleTable::TRACKING).GetAt(CString("STRREF"), areaName);
    char* end = nullptr;
    const long value = std::strtol(cell.GetString(), &end, 10);
    // The whole cell must be a number: "120" is taken, while "12x" or an empty cell leaves -1,
    // meaning no text.
    if (end != cell.GetString() && *end == '\0') strref = int32_t(value);
  }
  // Areas whose name starts with O_ send the string reference itself; the others put the text into
  // a token and send a fixed line.
  if (strref != -1 && areaName.Left(2).CompareNoCase("O_") == 0) {
    c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(c.GetNameStrRef()), uint32_t(strref),
                                                              vortan::NameColor(c.m_colors[2]), 0xBED7D7, c.m_id,
                                                              c.m_id));
    return 1;
  }
  CTalkTable* talk = vortan::ApplicationTalkTable();
  vortan::TalkEntry entry;
  if (talk != nullptr && strref != -1) talk->Lookup(uint32_t(strref), entry);
  // Set even when no text was found, so that an earlier tracking text does not remain in the
  // token.
  if (talk != nullptr) talk->m_tokens.SetAt("CREATURE", entry.text);
  vortan::TalkEntry line;
  if (talk != nullptr) talk->Lookup(0xF000BC, line);
  c.PostMessage(std::make_unique<CNetMessageDisplayText>(c.GetNameText().GetString(), line.text.GetString(),
                                                         vortan::NameColor(c.m_colors[2]), 0xBED7D7, c.m_id, c.m_id,
                                                         c.m_id));
  return 1;
}

uint32_t CEffect339::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  CGameArea* area = c.m_pArea;
  if (area == nullptr) return 1;
  const std::string prefix = m_resource.ToString().GetString();
  CObjectIdList found(10);
  area->GetObjectsInRangeAll(m_targetPoint, CScriptObjectSpec::ANYONE, int16_t(std::min<uint32_t>(m_special, 0x7FFF)),
                             nullptr, found, 0, 1);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    auto* animation = dynamic_cast<CAreaAnimation*>(vortan::ResolveObject(found.GetNext(pos)));
    if (animation == nullptr) continue;
    const std::string& name = animation->GetRecord().name;
    // The length test comes first so that a name shorter than the prefix is not compared. Case is
    // ignored: FIRE matches fire01.
    if (name.size() < prefix.size() ||
        CString(name.substr(0, prefix.size()).c_str()).CompareNoCase(prefix.c_str()) != 0)
      continue;
    const uint16_t type = uint16_t(m_param2 & 0xFFFF);
    // If no projectile can be made, only the shot is left out; the flag change below still takes
    // place.
    if (CProjectileBase* projectile = ProjectileFactory(type, animation)) {
      c.PostMessage(std::make_unique<CNetMessageCreateProjectile>(projectile->m_nProjectileId, c.m_id, c.m_pos, 30,
                                                                  animation->m_id, c.m_id));
      projectile->Fire(area, animation->m_id, c.m_id, c.m_pos, 30, 0);
    }
    // The upper half of the first parameter is the operand and the lower half the operation:
    // 0x00040003 toggles bit 0x4, turning 0x0005 into 0x0001. Only the low 16 flag bits take part.
    const uint16_t before = uint16_t(animation->GetRecord().flags), v = uint16_t(m_param1 >> 16);
    uint16_t after = before;
    switch (m_param1 & 0xFFFF) {
      case 0: after = v; break;
      case 1: after = before & v; break;
      case 2: after = before | v; break;
      case 3: after = before ^ v; break;
      case 4: after = before & uint16_t(~v); break;
      default: break;
    }
    // An unknown operation or one without effect ends here, with no bits set and no message
    // posted.
    if (after == before) continue;
    for (uint32_t bit = 0; bit < 16; ++bit) animation->SetFlagBit(1u << bit, (after >> bit) & 1);
    // The other machines take the whole new word, drawing bits included.
    c.PostMessage(std::make_unique<CNetMessageAnimationFlags>(after, c.m_id, animation->m_id));
  }
  return 1;
}
