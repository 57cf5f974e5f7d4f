// The condition effects: the state bits they set and cure, sleep, the penalised condition, the hold by creature type and the identity changes.
#include <algorithm>
#include <memory>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/TimerWorld.h"
#include "game/WorldScreenSeam.h"
#include "net/NetMessageSpriteVisualState.h"

namespace {

using F = CCreatureFileHeader;
using vortan::detail::ClearStateBits;
using vortan::detail::RemoveFromBothLists;
using vortan::detail::SetStateBits;

constexpr uint32_t kStateSleeping = 0x1, kStateBerserk = 0x2, kStateInvisible = 0x10, kStateHeld = 0x20,
                   kStateStunned = 0x8, kStateHasted = 0x8000, kStateSlowed = 0x10000, kStateDead = 0x800,
                   kStatePoisoned = 0x4000, kStateStone = 0x40, kStateSecondInvisible = 0x400000,
                   kStateProtected = 0x200000;
constexpr uint16_t kOverlayHasteGone = 38, kOverlaySlow = 41, kOverlayHaste = 38, kOverlayHasteImproved = 110;
constexpr int32_t kSequenceSleep = 16;

// The base statistics keep what is permanent, while the derived statistics carry the word that
// effects write to on every pass. This helper reads the base word alone, so a condition that a
// timed effect has just set does not show here.
uint32_t BaseState(const CGameSprite& c) { return c.m_baseStats.U32(F::kState); }

// Alignment as the opposite side sees it: good and evil swap, law and chaos swap.
uint8_t MirrorAlignment(uint8_t a) {
  // The values pack two scales into nibbles, each running from 1 to 3, and the swap turns 1 into 3
  // and back. So 17 (0x11) becomes 51 (0x33) and 19 (0x13) becomes 49 (0x31). A 2 stays as it is,
  // which is why 34 (0x22) needs no case and falls to the default. Applying the swap twice gives
  // the first value back.
  switch (a) {
    case 17: return 51;
    case 51: return 17;
    case 18: return 50;
    case 50: return 18;
    case 19: return 49;
    case 49: return 19;
    case 33: return 35;
    case 35: return 33;
    default: return a;
  }
}

// Identity byte n as the identity opcode numbers them; null above 6.
uint8_t* IdentityByte(CScriptObjectSpec& s, uint32_t n) {
  // The pointer leads into the caller's own object, so writing through it changes that copy.
  // Callers must test for null before they write.
  switch (n) {
    case 0: return &s.m_EnemyAlly;
    case 1: return &s.m_General;
    case 2: return &s.m_Race;
    case 3: return &s.m_Class;
    case 4: return &s.m_Specifics;
    case 5: return &s.m_Gender;
    case 6: return &s.m_Alignment;
    default: return nullptr;
  }
}

// Whether the game lets a cure of invisibility through a protection: during
// the countdown after a cutscene starts, or while the world screen holds
// with its countdown run out.
bool CutsceneLetsCureThrough() {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_nCutsceneCountdown > 0) return true;
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->m_bScriptHoldFlag != 0 && world->m_nScriptHoldCountdown <= 0;
}

}  // namespace

namespace vortan::detail {

// The caller chooses which list is emptied first. Each list is handed its own current position, so
// the two must not be mixed when the order is swapped.
void RemoveFromBothLists(CGameSprite& c, uint32_t opcode, int32_t param2, bool equippedFirst) {
  CEffectList& timed = c.TimedEffectList();
  CEffectList& equipped = c.EquippedEffects();
  CEffectList& first = equippedFirst ? equipped : timed;
  CEffectList& second = equippedFirst ? timed : equipped;
  first.RemoveByOpcode(c, opcode, first.m_posCurrent, param2);
  second.RemoveByOpcode(c, opcode, second.m_posCurrent, param2);
}

// Without the permanent flag the bits reach the derived word alone and have to be set again on the
// next pass.
void SetStateBits(CGameSprite& c, uint32_t bits, bool permanent) {
  c.m_derivedStats.m_nState |= bits;
  if (permanent) c.m_baseStats.SetU32(F::kState, BaseState(c) | bits);
}

// Unlike the setter, this takes no account of timing: a cure has to reach the base word too, or a
// condition made permanent earlier would outlive it.
void ClearStateBits(CGameSprite& c, uint32_t bits) {
  c.m_baseStats.SetU32(F::kState, BaseState(c) & ~bits);
  c.m_derivedStats.m_nState &= ~bits;
}

// The result is true when a message was posted. It is false for a state number outside 0 to 9, and
// for a state already shown while the live statistics are still the snapshot.
bool SendVisualStateOn(CGameSprite& c, uint8_t state) {
  uint8_t flag = 0;
  switch (state) {
    case 0: flag = c.m_bBlur; break;
    case 1: flag = c.m_bEntangleOverlay; break;
    case 2: case 9: flag = c.m_bShimmer; break;
    case 3: flag = uint8_t(c.m_nMirrorImages != 0); break;
    case 4: flag = c.m_bSanctuaryOverlay; break;
    case 5: flag = c.m_bMinorGlobeOverlay; break;
    case 6: flag = c.m_bShieldOverlay; break;
    case 7: flag = c.m_bWebOverlay; break;
    case 8: flag = c.m_bGreaseOverlay; break;
    default: return false;
  }
  // While the creature rebuilds, its live statistics are the snapshot: a
  // state already shown need not go out again until the rebuild is over.
  if (flag != 0 && c.m_bStatsLive == 0) return false;
  c.PostMessage(std::make_unique<CNetMessageSpriteVisualState>(c.m_id, state, uint8_t(1)));
  return true;
}

}  // namespace vortan::detail

// Every path returns 1, so m_bSpent is what tells that the effect has done its work. Cases that
// leave it alone are timed conditions, which write their bits again on each pass, or conditions
// that could not take hold this time.
uint32_t CEffectCondition::ApplyEffect(CGameSprite& c) {
  const bool permanent = m_timing == kTimingPermanent;
  CCreatureStats& d = c.m_derivedStats;
  // The plain setters: the bit every pass, the base too and done when permanent.
  auto set = [&](uint32_t bits) {
    SetStateBits(c, bits, permanent);
    if (permanent) m_bSpent = true;
  };
  // The cures: the bits go from both state words, the causes from both lists.
  auto cure = [&](uint32_t bits, std::initializer_list<uint16_t> opcodes, bool equippedFirst = false) {
    // The mask may be 0, as for opcode 81: then no state bit changes and only the causing effects
    // are removed.
    ClearStateBits(c, bits);
    for (uint16_t op : opcodes) RemoveFromBothLists(c, op, -1, equippedFirst);
    m_bSpent = true;
  };
  switch (m_opcode) {
    case 2: {
      // This must be read before the bits are cleared, since the next line removes the very bit it
      // tests. It also asks for m_bAsleep, so a creature with the bit alone is not told to stand
      // up.
      const bool wasAsleep = (d.m_nState & kStateSleeping) != 0 && c.m_bAsleep != 0;
      ClearStateBits(c, kStateSleeping);
      RemoveFromBothLists(c, 39);
      RemoveFromBothLists(c, 142, 14);
      // A sleeper that wakes gets up at its next tick.
      if (wasAsleep && c.IsAlive()) {
        c.m_bAsleep = 0;
        c.m_bStandUpRequested = 1;
      }
      m_bSpent = true;
      break;
    }
    case 3:
      SetStateBits(c, kStateBerserk, permanent);
      if (permanent) {
        m_bSpent = true;
      } else if (m_param2 == 1) {
        d.SetFlag256(33, true);
        d.SetStat(144, 1);
        // The weapon is chosen on the first pass only; otherwise every pass would override a later
        // choice of weapon.
        if (m_firstApplication != 0) {
          m_firstApplication = 0;
          c.SelectBestMeleeWeapon();
        }
      }
      break;
    case 4: cure(kStateBerserk, {3}); break;
    case 11:
      RemoveFromBothLists(c, 25);
      // Removing the poison effects stops new sub-effects from being made, but those already
      // placed in the creature's lists would still run, so they are cancelled as well.
      vortan::detail::CancelSubEffects(c, 3);
      RemoveFromBothLists(c, 142, 6);
      ClearStateBits(c, kStatePoisoned);
      m_bSpent = true;
      break;
    case 14:
      // The hit points drop to 1 only for a creature that really was stone. On any other creature
      // the effect is used up without a change.
      if (d.m_nState & kStateStone) {
        ClearStateBits(c, kStateStone);
        c.m_tempStats.m_nState &= ~kStateStone;
        c.CopyLiveGeneral();
        c.m_baseStats.SetU16(F::kHitPoints, 1);
      }
      m_bSpent = true;
      break;
    case 16: case 317: {
      // Haste and slow cancel each other instead of stacking. A slowed creature that is hasted
      // loses the slow bit, gains no haste bit and gets no haste overlay. A timed haste leaves a
      // slow in the base word untouched, so a permanent slow is only masked while the haste lasts.
      const bool cancels = (d.m_nState & kStateSlowed) != 0;
      if (cancels) {
        d.m_nState &= ~kStateSlowed;
        if (permanent) c.m_baseStats.SetU32(F::kState, BaseState(c) & ~kStateSlowed);
        RemoveFromBothLists(c, 142, kOverlaySlow);
        c.RemoveStateOverlay(kOverlaySlow);
      } else {
        SetStateBits(c, kStateHasted, permanent);
      }
      if (permanent) m_bSpent = true;
      int32_t overlay = kOverlayHaste;
      if (m_param2 == 1) {
        d.SetStat(155, 1), d.SetStat(185, 0);
        overlay = kOverlayHasteImproved;
      } else if (m_param2 == 2) {
        d.SetStat(155, 0), d.SetStat(185, 1);
      } else {
        d.SetStat(185, 0);
      }
      if (!cancels) c.AddStateOverlay(overlay);
      break;
    }
    // The live statistics are asked, not the ones being built, so the answer does not depend on
    // whether the berserk effect has already run in this pass. The panic is not spent when held
    // off, so it can still take hold later.
    case 24:
      // Berserk holds panic off while it lasts.
      if (c.GetLiveStats().m_nState & kStateBerserk) break;
      if (permanent) {
        c.m_baseStats.SetU32(F::kState, BaseState(c) | 0x4);
        m_bPermanent = m_bSpent = true;
      } else {
        d.m_nState |= 0x4;
      }
      break;
    case 38: set(0x1000); break;
    case 39: ApplySleep(c); break;
    case 40:
      if (d.m_nState & kStateHasted) {
        // A slow meeting haste only cancels it.
        d.m_nState &= ~kStateHasted;
        if (permanent) c.m_baseStats.SetU32(F::kState, BaseState(c) & ~kStateHasted);
        RemoveFromBothLists(c, 142, kOverlayHasteGone, true);
        c.RemoveStateOverlay(kOverlayHasteGone);
      } else {
        set(kStateSlowed);
        c.AddStateOverlay(kOverlaySlow);
      }
      break;
    case 45:
      // A dead creature is skipped without spending the effect.
      if (c.m_tempStats.m_nState & kStateDead) break;
      if (permanent) {
        c.m_baseStats.SetU32(F::kState, BaseState(c) | kStateStunned);
        m_bSpent = true;
      }
      d.m_nState |= kStateStunned | kStateHeld;
      d.SetStat(58, 1);
      c.AddStateOverlay(55);
      break;
    case 46:
      ClearStateBits(c, kStateStunned);
      d.SetStat(58, 0);
      // Stun (45) and hold by creature type (109) both set statistic 58, so both kinds of effect
      // must go, or the one left would set it again on its next pass.
      RemoveFromBothLists(c, 45);
      RemoveFromBothLists(c, 109);
      m_bSpent = true;
      break;
    case 47: case 116:
      // A protection against seeing keeps the invisibility, except when a
      // cutscene must see everyone.
      if ((c.m_tempStats.m_nState & kStateProtected) && !CutsceneLetsCureThrough()) {
        // A blocked cure is used up all the same; it does not wait for the protection to end.
        m_bSpent = true;
        break;
      }
      cure(kStateInvisible | kStateSecondInvisible, {20});
      break;
    case 48: cure(0x1000, {38}); break;
    case 63: set(0x20000); break;
    case 64: cure(0x20000, {63}, true); break;
    case 65:
      if (BaseState(c) & kStateDead) break;
      d.m_nState |= 0x20000000;
      vortan::detail::SendVisualStateOn(c, 0);
      break;
    case 69: set(kStateProtected); break;
    case 70: cure(kStateProtected, {69}); break;
    case 75: cure(0x40000, {74}); break;
    case 76:
      d.m_nState |= 0x100000;
      d.SetStat(38, 3);
      break;
    case 77: cure(0x100000, {76}); break;
    case 79:
      // As with poison, the sub-effects already placed are cancelled along with the opcode 78
      // effects that make them. The condition of opcode 76 is cured in the same step.
      vortan::detail::CancelSubEffects(c, 4);
      RemoveFromBothLists(c, 78, -1, true);
      ClearStateBits(c, 0x100000);
      RemoveFromBothLists(c, 76);
      m_bSpent = true;
      break;
    case 80:
      // One such effect at a time: the newest stays and applies every pass.
      RemoveFromBothLists(c, 80);
      d.SetStat(51, d.GetStat(51) + 50);
      d.SetStat(52, d.GetStat(52) + 50);
      d.SetFlag256(38, true);
      m_bSpent = false;
      break;
    case 81: cure(0, {80}); break;
    case 109: ApplyHold(c); break;
    case 128:
      d.m_nState |= 0x80000000u;
      if (permanent) {
        c.m_baseStats.SetU32(F::kState, BaseState(c) | 0x80000000u);
        c.ClearActions(0);
        m_bSpent = true;
      }
      break;
    case 56: case 57: case 72: ApplyIdentity(c); break;
    default: break;
  }
  return 1;
}

// A permanent sleep is written to the base and spent at once, with no waking effect. A timed one
// sets its bits on every pass and plans its waking on the first. Both then share the steps that
// lay the creature down.
void CEffectCondition::ApplySleep(CGameSprite& c) {
  if (m_timing == kTimingPermanent) {
    SetStateBits(c, kStateSleeping | 0x20, true);
    m_bSpent = true;
  } else {
    c.m_derivedStats.m_nState |= kStateSleeping | 0x20;
    if (m_param2 == 1) c.m_derivedStats.SetFlag256(36, true);
    if (m_special != 0) c.m_derivedStats.SetFlag256(249, true);
    if (m_firstApplication != 0) {
      // Cleared before the waking effect is made, so that later passes do not add another one.
      m_firstApplication = 0;
      // The waking effect follows once this effect's time has passed; it
      // stays with the creature after this one is gone.
      const uint32_t seconds = (m_duration - vortan::GetWorldTimer().m_gameTime) / 15;
      // The delay is counted in whole seconds of 15 ticks, with the remainder dropped: an end at
      // tick 4510 with the clock at 3000 gives 1510 / 15 = 100. The subtraction is unsigned, so it
      // relies on the end not lying before the present time.
      CActiveEffect* wake = vortan::detail::MakeEffect(138, 0, 1, kTimingDelayedPermanent, seconds, c.m_pos, c.m_id,
                                                       m_targetPoint, -1);
      if (wake != nullptr) c.AddEffect(wake, 1, true, true);
    }
  }
  // The sleeper lies down at its next tick.
  if (c.m_nSequence != kSequenceSleep) {
    // Skipped when the sequence is already running, so repeated passes do not make the sleeper lie
    // down again.
    c.SetSequence(kSequenceSleep);
    c.m_bLieDownRequested = 1;
  }
  // The waking cure of opcode 2 looks for this flag together with the sleeping bit before it makes
  // the creature stand up.
  c.m_bAsleep = 1;
  c.m_nWakeCounters[0] = c.m_nWakeCounters[1] = 0;
  c.AddStateOverlay(m_special != 0 ? int32_t(m_special) : 14);
}

// The second parameter picks the identity field and the first gives the value wanted. For a kind
// outside 2 to 9 the caller's otherKinds is the answer.
bool vortan::detail::MatchesCreatureType(const CActiveEffect& e, const CGameSprite& c, bool otherKinds) {
  const CScriptObjectSpec& id = c.m_liveTypeAI;
  const uint32_t p = e.m_param1;
  // Zero matches any value. The byte is compared with the whole 32-bit parameter, so a parameter
  // above 255 matches nothing.
  auto is = [&](uint8_t value) { return p == 0 || value == p; };
  switch (e.m_param2) {
    case 2: return is(id.m_EnemyAlly);
    case 3: return is(id.m_General);
    case 4: return is(id.m_Race);
    case 5: return e.MatchesTargetClass(id);
    case 6: return is(id.m_Specifics);
    case 7: return is(id.m_Gender);
    case 8:
      // Besides an exact alignment, a single nibble can be asked for: 3 matches 0x13, 0x23 and
      // 0x33, and 0x10 matches 0x11, 0x12 and 0x13.
      return is(id.m_Alignment) || ((p == 1 || p == 2 || p == 3) && (id.m_Alignment & 0x0F) == p) ||
             ((p == 0x10 || p == 0x20 || p == 0x30) && (id.m_Alignment & 0xF0) == p);
    case 9: {
      // The kit is stored as two 16-bit halves with the high one first: 0x4000 at 0x244 and 0x0001
      // at 0x246 give 0x40000001.
      const uint32_t kit = (uint32_t(c.m_baseStats.U16(0x244)) << 16) | c.m_baseStats.U16(0x246);
      return p == 0 || kit == p;
    }
    default: return otherKinds;
  }
}

void CEffectCondition::ApplyHold(CGameSprite& c) {
  if (BaseState(c) & kStateDead) return;
  // With m_special set, a creature outside the party is held whatever its type: the test below is
  // skipped, and 0xA0 sets the held bit 0x20 together with 0x80. Party members go on to the type
  // test.
  if (m_special != 0 && !c.IsPartyMember()) {
    c.m_bDropFlag = 0;
    c.m_derivedStats.m_nState |= 0xA0;
    return;
  }
  // Passing true means that a second parameter outside 2 to 9 holds every creature that gets this
  // far.
  const bool match = vortan::detail::MatchesCreatureType(*this, c, true);
  if (!match) return;
  // Nothing goes to the base and the effect is not spent, even when its timing is permanent, so
  // the hold is renewed on each pass.
  c.m_derivedStats.SetStat(58, 1);
  c.m_derivedStats.m_nState |= kStateHeld;
}

void CEffectCondition::ApplyIdentity(CGameSprite& c) {
  const bool permanent = m_timing == kTimingPermanent;
  // These are working copies, and the creature changes only when they are written back. The third
  // holds the live identity as it was before this effect, and a permanent change is made in it
  // before it goes to m_fileSpec.
  CScriptObjectSpec a = c.m_liveTypeAI, b = c.m_liveSpec, orig = c.m_liveSpec;
  switch (m_opcode) {
    case 56:
      a.m_Alignment = MirrorAlignment(a.m_Alignment);
      b.m_Alignment = MirrorAlignment(b.m_Alignment);
      if (permanent) {
        orig.m_Alignment = MirrorAlignment(orig.m_Alignment);
        c.m_fileSpec = orig;
      }
      m_bSpent = permanent;
      break;
    case 57:
      a.m_Alignment = b.m_Alignment = uint8_t(m_param2);
      if (permanent) {
        orig.m_Alignment = uint8_t(m_param2);
        c.m_fileSpec = orig;
      }
      m_bSpent = permanent;
      break;
    case 72: {
      const uint8_t value = uint8_t(m_param1);
      // An index above 6 gives null and leaves the copies unchanged; a permanent effect is still
      // spent.
      if (uint8_t* byte = IdentityByte(a, m_param2)) *byte = value;
      if (uint8_t* byte = IdentityByte(b, m_param2)) *byte = value;
      if (permanent) {
        if (uint8_t* byte = IdentityByte(orig, m_param2)) *byte = value;
        m_bSpent = true;
      }
      c.m_fileSpec = orig;
      break;
    }
    default: return;
  }
  c.SetObjectSpecs(a, false, false);
  c.m_liveSpec = b;
}

uint32_t CEffect74::ApplyEffect(CGameSprite& c) {
  constexpr uint32_t kBlind = 0x40000;
  CCreatureStats& d = c.m_derivedStats;
  if (m_timing == kTimingPermanent) {
    // The bit guards the penalties: a second permanent effect finds it set and does not add
    // another 4.
    if ((BaseState(c) & kBlind) == 0) {
      c.m_baseStats.SetU32(F::kState, BaseState(c) | kBlind);
      // This field is a signed byte, so a stored 0xFE counts as -2 and becomes 2.
      c.m_baseStats.SetU8(0x52, uint8_t(int8_t(c.m_baseStats.U8(0x52)) + 4));
      c.m_baseStats.SetU16(0x46, uint16_t(c.m_baseStats.U16(0x46) + 4));
      c.AddStateOverlay(8);
    }
    m_bSpent = true;
  }
  // The same guard for the derived statistics. If the bit is already there, from the base or from
  // another such effect earlier in the pass, the penalties are not added twice.
  if ((d.m_nState & kBlind) == 0) {
    d.m_nState |= kBlind;
    d.SetStat(7, d.GetStat(7) + 4);
    d.SetStat(2, d.GetStat(2) + 4);
    c.AddStateOverlay(8);
  }
  return 1;
}

uint32_t CEffect74::OnAddSpecific(CGameSprite& target) {
  // With a zero second parameter the duration stays as it came.
  if (m_param2 == 0) return 1;
  // Its length is rolled on arrival: dice of the first parameter's halves,
  // luck pushing them down, in units of 100 ticks.
  const int32_t luck = target.m_tempStats.GetStat(32);
  const int64_t sum = RollDice(m_param1 & 0xFFFF, m_param1 >> 16, -luck);
  // The duration becomes an end time on the game clock, not a length: a roll of 7 at tick 1000
  // ends the effect at tick 1700.
  m_duration = uint32_t(int64_t(vortan::GetWorldTimer().m_gameTime) + 100 * sum);
  return 1;
}

// Only the overlay needs taking away here, because a timed effect's bit and penalties were written
// to the derived statistics alone.
void CEffect74::OnRemove(CGameSprite& creature) { creature.RemoveStateOverlay(8); }
