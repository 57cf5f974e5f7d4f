// The spell pools and the spell trap, and the effects that cast or apply under a condition: again and again, on walking, by a spell-protection row, by identity, for the weak and for carriers of magic.
#include <memory>

#include "ai/ScriptObjectSpec.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CEffectRef.h"
#include "effects/EffectSequencers_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

namespace {

using F = CCreatureFileHeader;

// Effects that guard, cast or apply something else once a condition on the creature holds. Some
// test it once and are spent whatever the answer, while the pools, opcode 366 and opcode 283 can
// stay unspent and be applied again on later passes. Repetition is built either that way or, in
// opcode 333, by posting a delayed copy of the effect. Each ApplyEffect here returns 1, even when
// it did nothing, so m_bSpent alone tells whether the effect is finished.
constexpr uint32_t kStateDead = 0x800;
constexpr int32_t kStatLuck = 32;
constexpr int32_t kOverlayDeflectionPool = 73, kOverlayBouncePool = 67, kOverlaySpellTrap = 117;
constexpr uint16_t kOpcodeSleep = 39, kOpcodeColourPulse = 50, kOpcodeDeath = 13;

// The closing spell of an effect without a resource: the parent spell's
// name with "B", cut at eight characters like every resource name.
CResRef ClosingSpell(const CActiveEffect& e) {
  if (e.m_resource.IsValid()) return e.m_resource;
  // A seven-character parent gains the "B", while one of eight loses it to the cut and so names
  // itself.
  CString name = e.m_sourceRes.ToString();
  name += "B";
  return CResRef(name);
}

// The stored word is read as signed, so hit points below zero count as very low and not as a
// number near 65535.
int16_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }

}  // namespace

// While levels remain, each application enters the guard in the derived statistics again and
// leaves the effect unspent. Once m_param1, read as signed, is 0 or less, the effect casts its
// closing spell and ends.
uint32_t CEffectSpellPool::ApplyEffect(CGameSprite& c) {
  CCreatureStats& s = c.m_derivedStats;
  const int32_t levels = int32_t(m_param1);
  if (levels > 0) {
    switch (m_opcode) {
      case 223: s.m_schoolGuards223.push_back({m_param2, m_param1}); break;
      case 226: s.m_secondaryTypeGuards226.push_back({m_param2, m_param1}); break;
      case 227: s.m_schoolGuards227.push_back({m_param2, m_param1}); break;
      case 228: s.m_secondaryTypeGuards228.push_back({m_param2, m_param1}); break;
      default:
        // The spell trap guards one level 0..9; a higher level guards none.
        if (m_param2 <= 9) {
          // Each level has a pair of slots, a flag and the levels left: level 3 with 12 left sets
          // slot 6 to 1 and slot 7 to 12. The bound of 9 above keeps the index at 19 or less.
          s.m_levelGuards259[2 * m_param2] = 1;
          s.m_levelGuards259[2 * m_param2 + 1] = m_param1;
          c.AddStateOverlay(kOverlaySpellTrap);
        }
        return 1;
    }
    c.AddStateOverlay(m_opcode == 223 || m_opcode == 226 ? kOverlayDeflectionPool : kOverlayBouncePool);
    return 1;
  }
  m_resource = ClosingSpell(*this);
  m_bSpent = true;
  CastSpellResource(m_resource, &c, 0, int32_t(m_casterLevel), m_sourceId);
  return 1;
}

uint32_t CEffect333::ApplyEffect(CGameSprite& c) {
  // A count of 0 or a dead creature ends the chain, as no further copy is posted.
  if (m_param1 == 0 || (c.m_baseStats.U32(F::kState) & kStateDead) != 0) {
    m_bSpent = true;
    return 1;
  }
  // A second parameter other than 0 is the casting level and leaves the strength at 0. Otherwise
  // the dice, if there are any, give the strength and the level is 1.
  int32_t strength = 0, level = int32_t(m_param2);
  if (m_param2 == 0 && m_diceCount != 0) {
    // Luck pushes each die toward its top; every die shows at least 1.
    const int32_t sides = int32_t(m_diceSides), luck = c.m_tempStats.GetStat(kStatLuck);
    // Caps the rolls for a huge count; the test for sides in the loop prevents a remainder by
    // zero.
    const uint32_t count = std::min<uint32_t>(m_diceCount, kMaxDicePerRoll);
    for (uint32_t i = 0; i < count && sides > 0; ++i)
      strength += std::clamp(int32_t(vortan::Rand15() % sides) - luck, 0, sides - 1) + 1;
    level = 1;
  }
  const CResRef spell = ClosingSpell(*this);
  m_bSpent = true;
  CastSpellResource(spell, &c, strength, level, m_special == 0 ? m_sourceId : c.m_id);
  // The rest of the count goes on in a delayed copy, one strike per copy.
  if (m_param1 - 1 != 0) {
    std::unique_ptr<CActiveEffect> next(Copy());
    next->m_param1 = m_param1 - 1;
    next->m_sourceId = m_sourceId;
    next->m_creatorId = m_creatorId;
    // The copy was taken after this effect was marked spent, so without the reset it would arrive
    // already finished.
    next->m_bSpent = false;
    next->m_timing = kTimingDelayedPermanent;
    // Read as seconds by the delayed timing. A count of 3 with special 0 strikes now, again about
    // 6 seconds later with a count of 2, and a last time with 1, which posts no copy.
    next->m_duration = m_special == 0 ? 6 : m_special;
    c.PostMessage(std::make_unique<CNetMessageAddEffect>(m_creatorId, std::move(next), 0));
  }
  return 1;
}

uint32_t CEffect366::ApplyEffect(CGameSprite& c) {
  // Set even when there is no path yet. The effect then stays unspent, and the spell is cast on
  // the first pass that finds the creature with a path.
  c.m_bRefreshOnPath = 1;
  if (c.m_pPath == nullptr) return 1;
  m_bSpent = true;
  CastSpellResource(m_resource, &c, 0, int32_t(m_casterLevel), m_sourceId);
  return 1;
}

uint32_t CEffect326::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  CGameSprite* source = nullptr;
  // A source that is no longer registered does not stop the test; the row is then judged with a
  // null source.
  if (CObjectRegistry::Lookup(m_sourceId, source) != CObjectRegistry::kFound) source = nullptr;
  const CGameRules* rules = vortan::detail::EffectRules();
  if (rules != nullptr && rules->EvaluateSplProt(m_param2, &c, source, m_param1))
    CastSpellResource(m_resource, &c, 0, int32_t(m_casterLevel), m_sourceId);
  return 1;
}

uint32_t CEffect217::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  // The limit is exclusive: 19 hit points fall asleep, 20 do not.
  if (HitPoints(c) >= 20) return 1;
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeSleep);
  record.param2 = m_param2;
  record.special = m_special;
  record.timing = uint8_t(kTimingSeconds);
  record.duration = 30;
  CActiveEffect* sleep =
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(c.m_pos), c.m_id, EffectTargetPoint(c.m_pos), -1);
  if (sleep == nullptr) return 1;
  // Copied from this effect so that the sleep counts as part of the same spell, with its level,
  // school and name.
  sleep->m_casterLevel = m_casterLevel;
  sleep->m_school = m_school;
  sleep->m_secondaryType = m_secondaryType;
  sleep->m_sourceRes = m_sourceRes;
  c.PostMessage(std::make_unique<CNetMessageAddEffect>(c.m_id, std::unique_ptr<CActiveEffect>(sleep), 0));
  return 1;
}

uint32_t CEffect225::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  bool magic = false;
  // Looks through worn and timed effects alike and stops at the first one with flag bit 1.
  for (CEffectList* list : {&c.EquippedEffects(), &c.TimedEffectList()}) {
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr && !magic;)
      magic = (static_cast<const CActiveEffect*>(list->GetNext(pos))->m_flags & 1) != 0;
  }
  if (!magic) return 1;
  CActiveEffect* glow =
      vortan::detail::MakeEffect(kOpcodeColourPulse, 0xFF00, 0x1E0000, kTimingSeconds, 0, c.m_pos, c.m_id, m_targetPoint, -1);
  if (glow != nullptr) c.AddEffect(glow, 1, false, true);
  c.PostMessage(std::make_unique<CNetMessagePlaySound>(CResRef("EFF_M35A"), c.m_id, 270 & 0xFF));
  return 1;
}

uint32_t CEffect238::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const bool matches = m_param2 == 5 ? MatchesTargetClass(c.m_liveTypeAI)
                                     : vortan::detail::MatchesCreatureType(*this, c, false);
  if (!matches) return 1;
  // The death carries this effect's source and creator, so it is traced to them and not to the
  // creature itself.
  CActiveEffect* death =
      vortan::detail::MakeEffect(kOpcodeDeath, 0, 0x200, kTimingSeconds, 0, m_sourcePoint, m_sourceId, c.m_pos, m_creatorId);
  if (death != nullptr) c.AddEffect(death, 1, true, true);
  return 1;
}

uint32_t CEffect283::ApplyEffect(CGameSprite& c) {
  const bool matches =
      m_param2 == 2
          ? c.m_liveTypeAI.Match(CScriptObjectSpec(uint8_t(m_param1 & 0xFF), 0, 0, 0, 0, 0, 0, -1), 0, 0, 0)
          : vortan::detail::MatchesCreatureType(*this, c, false);
  if (!matches) {
    m_bSpent = true;
    return 1;
  }
  // The scope lives to the end of the method and so covers the inner effect's run. When it
  // refuses, nothing is applied and this effect stays unspent.
  const vortan::detail::ProxyScope scope(m_resource);
  if (scope.Refused()) return 1;
  CEffectRef ref(m_resource);
  std::unique_ptr<CActiveEffect> inner(ref.CreateEffect());
  if (inner == nullptr) return 1;
  inner->m_targetPoint = m_targetPoint;
  inner->m_sourceId = m_sourceId;
  inner->m_creatorId = m_creatorId;
  inner->m_sourcePoint = m_sourcePoint;
  inner->m_duration = m_duration;
  inner->m_timing = m_timing & 0xFFFF;
  inner->m_firstApplication = m_firstApplication;
  // The inner effect is built anew and deleted on each application, so its working values live in
  // this effect between passes. The first pass keeps the values from its file; later ones restore
  // those saved below.
  if (m_firstApplication == 0) {
    inner->m_special = m_special;
    inner->m_extraWord1 = m_extraWord1;
    inner->m_extraWord2 = m_extraWord2;
  }
  // Applied directly and not through Process, so the timing of the outer effect alone decides how
  // long it runs.
  inner->ApplyEffect(c);
  // The inner effect can end this one but never revive it; until then it is applied again on each
  // pass.
  if (inner->m_bSpent) m_bSpent = true;
  m_special = inner->m_special;
  m_extraWord1 = inner->m_extraWord1;
  m_extraWord2 = inner->m_extraWord2;
  m_firstApplication = inner->m_firstApplication;
  return 1;
}
