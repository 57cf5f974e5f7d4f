// The state refresh: the gate and deferral, the periodic work, the rebuild of the derived statistics and what follows from it.
#include <algorithm>
#include <cstring>

#include "game/ButtonArray.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureRules.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "creature/RefreshMessages.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"

using F = CCreatureFileHeader;
using namespace vortan::creature_detail;

namespace vortan {
// One shared instance, returned by reference: whoever changes a flag through it changes what
// RefreshState sees for all creatures.
CreatureRefreshFlags& GetCreatureRefreshFlags() {
  static CreatureRefreshFlags flags;
  return flags;
}
}  // namespace vortan

namespace {

// ((rand() AND 0x7FFF) x n) >> 15: a value 0..n-1.
int32_t Draw(int32_t n) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }


}  // namespace

int32_t CGameSprite::HasStateOverlay(int32_t id) const {
  for (const CStateOverlay& o : m_stateOverlays)
    if (o.m_id == id) return 1;
  return 0;
}

namespace vortan {
// The state icon table, not among the rules' tables: read by name once.
C2DATable& StatesTable() {
  static C2DATable table;
  static bool loaded = false;
  if (!loaded) {
    // Marked before the load, so a table that fails to load is not tried again on later calls.
    loaded = true;
    vortan::Load2DA(table, CResRef("STATES"));
  }
  return table;
}
}  // namespace vortan

// Adds the icon for a state once; a second request for the same id is ignored. RefreshState
// empties the list at each rebuild, so a lasting state must be added anew each time.
void CGameSprite::AddStateOverlay(int32_t id) {
  if (HasStateOverlay(id)) return;
  char row[16];
  snprintf(row, sizeof row, "%d", id);
  const C2DATable& t = vortan::StatesTable();
  const CString& cell = t.GetAt(CString("BAM_FILE"), CString(row));
  CStateOverlay o;
  o.m_id = id;
  // Without a picture of its own the state uses the shared STATES one, with its frame offset by
  // 65: id 5 gives frame 70 and id 39 gives frame 104.
  if (cell.IsEmpty() || cell == t.m_default || cell == "****") {
    o.m_bam = CResRef("STATES");
    o.m_frame = id + 65;
  } else {
    o.m_bam = CResRef(cell);
    o.m_frame = 0;
  }
  m_stateOverlays.push_back(o);
}

// Class 6 counts two levels fewer, floored at zero: level 9 gives 7 and level 1 gives 0. Other
// classes take their priest level as it is.
int16_t CGameSprite::GetPaladinOrClassLevel() const {
  const uint8_t cls = m_liveTypeAI.m_Class;
  if (cls == 6) return int16_t(std::max(0, int32_t(uint8_t(m_derivedStats.GetClassLevel(6, 6))) - 2));
  return m_derivedStats.GetPriestLevel(cls);
}

// Returns 0 when the creature is not refreshed on this machine and 1 when the request was only
// noted for later. Otherwise the result comes from the last RecomputeDerivedStats, or is 1 if no
// pass needed a rebuild.
int32_t CGameSprite::RefreshState(int32_t notify) {
  CMerGame* game = vortan::GetGame();
  vortan::CreatureRefreshFlags& flags = vortan::GetCreatureRefreshFlags();
  // Another machine's creature is refreshed there; its messages bring the result.
  if (!IsControlledHere() &&
      !(m_remotePlayerId <= 0 && vortan::SessionHost(vortan::CurrentGameServices()) && flags.hostRefreshesUnowned))
    return 0;
  // While another object holds the exclusive mode the creature is only marked, and the refresh
  // goes on; a creature with stat 197 set is exempt. Once the mode has ended, the mark becomes
  // m_bStateChanged, which forces a rebuild.
  if (flags.exclusiveObject != 0 && flags.exclusiveObject != m_id && GetLiveStats().GetStat(197) == 0) {
    m_bRefreshWhenModeEnds = 1;
  } else if (flags.exclusiveObject == 0 && m_bRefreshWhenModeEnds) {
    m_bRefreshWhenModeEnds = 0;
    m_bStateChanged = 1;
  }
  // m_bStatsLive is 0 while a refresh is running. A nested call, for instance from an effect
  // applied below, then only adds to the counter instead of rebuilding half-built statistics, and
  // the loop serves it afterwards.
  if (!m_bStatsLive) {
    ++m_nDeferredRefreshes;
    return 1;
  }
  // A stop asked by the upkeep (a special creature in a cut-scene, a
  // broken control link) is served here.
  if (m_bStopRequested) {
    m_bStopRequested = 0;
    StopAll(1);
  }
  // Read before the rebuild, because the shimmer test further down needs the value from before the
  // statistics change.
  const int32_t shimmerAtStart = GetLiveStats().GetStat(140);
  int32_t result = 1;
  // Kept outside the loop so that a difference found in one pass is still reported when a later
  // pass finds none.
  bool specifiersChanged = false;
  for (;;) {
    m_nDeferredRefreshes = std::min<int16_t>(m_nDeferredRefreshes, 5);
    m_bStatsLive = 0;
    ++m_nRefreshPasses;
    // Spreads the periodic work: each creature has its turn on one update count in 15, chosen by
    // its id. Adding 15 keeps negative ids in range: -4 % 15 is -4, which becomes 11.
    const bool phase = (int64_t(m_id) % 15 + 15) % 15 == int64_t(m_nUpdateCount % 15);
    if (phase || m_bStateChanged || m_bRefreshRequested) {
      const uint32_t now = GameTime();
      // Constitution regeneration: whole periods since the last heal.
      int32_t period = Cell(RuleTable::HPCONBon, 3, m_derivedStats.GetStat(41) - 1);
      // Without regeneration the clock still moves along, so a creature that later gains it is not
      // healed for all the time before.
      if (period == 0) {
        m_nLastRegenerationTime = now;
      } else {
        // With a period of 10, an elapsed time of 320 gives 32 and then 2 points. The 64-bit
        // signed difference keeps a last time later than now negative, which heals nothing, where
        // an unsigned one would wrap.
        int64_t n = (int64_t(now) - int64_t(m_nLastRegenerationTime)) / period / 15;
        if (n > 0) {
          CActiveEffect* heal = vortan::NewEffect(CActiveEffect::kOpcodeHitPoints);
          heal->m_param1 = uint32_t(n);
          heal->m_param2 = 0;
          heal->m_target = 1;
          heal->m_timing = 1;
          heal->m_sourceId = heal->m_creatorId = m_id;
          AddEffect(heal, 1, true, true);
          // Moved only when something was healed, so shorter stretches add up over several passes.
          m_nLastRegenerationTime = now;
        }
      }
      for (int i = 0; i < 9; ++i) {
        // Entries 0 to 4 are rolls of 1 to 20, entries 5 and 6 run from 0 to 99, and 7 and 8 from
        // 0 to 19.
        int32_t n = i < 5 ? 20 : i < 7 ? 100 : 20;
        m_nRandomRolls[i] = uint8_t(Draw(n) + (i < 5 ? 1 : 0));
      }
      bool mismatch = false;
      if (IsPartyMember()) {
        if (const CGameRules* rules = Rules()) m_baseStats.SetU8(0x66, rules->GetLore(m_liveTypeAI, m_derivedStats));
        uint32_t w = GetInventoryWeight();
        int64_t l = GetWeightAllowance();
        // Checks whether the present speed still suits the load, and only when the weight has
        // changed. With an allowance of 100, a weight of 121 calls for no movement, 101 to 120 for
        // half speed, and 100 or less for at least full speed.
        if (m_pAnimation != nullptr && w != m_nLastInventoryWeight) {
          int32_t c = m_pAnimation->GetCurrentMoveScale(), m = m_pAnimation->GetMoveScale();
          if (int64_t(w) > l * 120 / 100) mismatch = c != 0;
          else if (int64_t(w) > l) mismatch = c != m / 2;
          else mismatch = c < m;
        }
        m_nLastInventoryWeight = w;
      }
      // The timed list first; the equipped list is asked only when nothing
      // of the timed one has run out.
      bool rebuild = TimedEffectList().ConvertDurations() || EquippedEffects().ConvertDurations();
      // A positive stat 31 forces a rebuild by itself, because its wearing off is handled inside
      // the rebuild and would otherwise wait for some other change.
      rebuild = rebuild || m_bStateChanged || mismatch || m_bRefreshRequested || m_derivedStats.GetStat(31) > 0 ||
                m_bAnimationChangeWanted;
      if (rebuild) {
        // Cleared before the work, so a change flagged while this rebuild runs is not lost and
        // leads to another.
        m_bStateChanged = 0;
        // Keeps the old statistics for the comparison of specifier lists after
        // RecomputeDerivedStats.
        m_tempStats = m_derivedStats;
        // On the first rebuild the previous values are filled from the present ones, so the
        // comparisons below do not report a change against unset fields. Wizard levels take
        // entries 0 to 8 and priest levels 9 to 15.
        if (!m_bPrevRefreshValid) {
          m_bPrevRefreshValid = 1;
          m_nPrevMoveScale = int16_t(CurrentMoveScale());
          m_nPrevState = m_derivedStats.m_nState;
          for (int i = 0; i < 9; ++i) m_prevMemorization[i] = m_derivedStats.m_wizardMemorization[i];
          for (int i = 0; i < 7; ++i) m_prevMemorization[9 + i] = m_derivedStats.m_priestMemorization[i];
        }
        // The speed is reduced again further down from its current value. Without this reset a
        // loaded creature would be halved at each rebuild: 8, 4, 2 and so on.
        if (m_pAnimation != nullptr) m_pAnimation->ResetMoveScale();
        if (m_bColoursChanged && m_pAnimation != nullptr)
          for (uint8_t i = 0; i < 7; ++i) m_pAnimation->SetColorRange(i, m_baseStats.U8(F::kColors + i));
        if (m_bColourEffectsChanged && m_pAnimation != nullptr) m_pAnimation->ResetAllRangeColors();
        if (m_bAnimationChangeWanted &&
            (m_pAnimation == nullptr || m_pAnimation->m_animationID != m_baseStats.U16(F::kAnimationID))) {
          // Items come off before the animation is replaced and go back on afterwards, so that
          // they are applied to the new one.
          UnequipAllItems(true);
          // Decided once, from the old animation, and used on both sides of the swap, so removing
          // from and adding to the search map stay paired.
          const bool footprint = m_pArea != nullptr && (m_pAnimation == nullptr || m_pAnimation->GetListType() != 2);
          if (footprint) RemoveFromSearchMap();
          ReplaceAnimation();
          if (footprint) AddToSearchMap();
          int16_t seq = m_nSequence;
          if (seq == 5 || seq == 9 || seq == 16 || seq == 1) {
            SetSequence(7);
            SetSequence(seq);
          }
          EquipAllItems(true);
          PostMessage(std::make_unique<CNetMessageSpriteAnimation>(m_id, m_baseStats.U16(F::kAnimationID)));
        }
        if (m_bColourEffectsChanged || m_bRecolourWanted) PostMessage(std::make_unique<CNetMessageSpriteRecolour>(m_id));
        m_bColoursChanged = m_bColourEffectsChanged = m_bRecolourWanted = m_bAnimationChangeWanted = 0;
        // Must be read before the list is emptied; it tells the fatigue message below whether this
        // overlay is new.
        const bool had39 = HasStateOverlay(39) != 0;
        m_stateOverlays.clear();
        result = RecomputeDerivedStats();
        // A drop in slots (an effect, a level lost) spends the surplus at once.
        ClampMemorizedToSlots();
        if (!vortan::SameSpecifierLists(m_derivedStats.m_specifierList100, m_tempStats.m_specifierList100))
          specifiersChanged = true;
        m_bStatsRebuilt = 1;

        // Forced actions of the berserk and panic states.
        uint32_t state = m_derivedStats.m_nState;
        int32_t current = GetCurrentActionId();
        // Actions 3 and 124 are left to run, so a creature already busy with either is not
        // interrupted at each rebuild.
        if ((state & 0x2) && m_bEnemyNearby && current != 3 && current != 124) {
          ClearActionQueue();
          ClearPath();
          ForceActionAtHead(124, 0x7FFFFFFF);
        }
        // Needs the state of the previous rebuild: this fires once, when bit 0x4 goes from set to
        // clear, and not under a control override.
        if ((m_nPrevState & 0x4) && !(state & 0x4) && !m_bControlOverride) {
          if (IsControlledHere()) m_bSpriteUpdatePending = 1;
          ClearActionQueue();
          PostMessage(std::make_unique<CNetMessageSpriteStateCleared>(m_id));
        }
        if (state & 0x4) {
          ClearActionQueue();
          ForceActionAtHead(24, -1);
        } else if (current == 124 || current == 24) {
          // current was read before anything was forced, so an action 124 queued a few lines up is
          // not cancelled here in the same rebuild.
          ClearActionQueue();
          ForceActionAtHead(0, 0);
        }
        // Bit 0x10000 wins over 0x8000: with both set the mask is 3, with only the second it is 0,
        // and with neither it is 1.
        uint8_t mask = (state & 0x10000) ? 3 : (state & 0x8000) ? 0 : 1;
        if (mask != m_nUpdateMask) {
          PostMessage(std::make_unique<CNetMessageSpriteUpdateMask>(m_id, mask));
          m_nUpdateMask = mask;
        }
        // Overlays whose cause is gone are switched off everywhere.
        auto off = [&](bool on, bool cause, uint8_t code) {
          // Only switches overlays off: a message goes out when the overlay is shown and its cause
          // is gone. A cause without an overlay does nothing here.
          if (on && !cause) PostMessage(std::make_unique<CNetMessageSpriteOverlay>(m_id, code, 0));
        };
        off(m_bBlur, state & 0x20000000, 0);
        off(m_nMirrorImages != 0, state & 0x40000000, 3);
        off(m_bShimmer, (state & 0x10) || (state & 0x400000) || shimmerAtStart == 1, 2);
        off(m_bEntangleOverlay, m_derivedStats.GetStat(62) != 0, 1);
        off(m_bSanctuaryOverlay, m_derivedStats.GetStat(63) != 0, 4);
        off(m_bMinorGlobeOverlay, m_derivedStats.GetStat(64) != 0, 5);
        off(m_bShieldOverlay, m_derivedStats.GetStat(65) != 0, 6);
        off(m_bGreaseOverlay, m_derivedStats.GetStat(66) != 0, 8);
        off(m_bWebOverlay, m_derivedStats.GetStat(67) != 0, 7);
        if (game != nullptr && m_id != -1) {
          // Value 7 always joins the list, 5 joins unless it is a party member, and 30 or more
          // leaves it. Values in between, such as 10, keep whatever membership they had.
          uint8_t ea = m_liveTypeAI.m_EnemyAlly;
          if (ea == 7) game->AddToNpcListA(m_id);
          else if (ea == 5 && !game->IsInNpcListA(m_id) && !IsPartyMember()) game->AddToNpcListA(m_id);
          else if (ea >= 30) game->RemoveFromNpcListA(m_id);
        }
        // Held creatures do not move.
        const bool exclusiveHold =
            flags.exclusiveObject != 0 && flags.exclusiveObject != m_id && GetLiveStats().GetStat(197) == 0;
        if (m_derivedStats.GetStat(58) != 0 || m_derivedStats.GetStat(70) != 0 || (state & 0xC0) || exclusiveHold) {
          if (m_pAnimation != nullptr) m_pAnimation->SetCurrentMoveScale(0);
          m_bNonCharacterAnimation = 0;
        } else if (!((state & 0x800) && m_nSequence != 5)) {
          m_bNonCharacterAnimation = 1;
        }
        if (m_derivedStats.GetStat(31) > 0) {
          if (m_nUpdateCount % 4500 >= 4490 && m_baseStats.U8(kIntoxicationField) > 0) {
            int32_t recovery = 0, b = 0, c = 0;
            if (const CGameRules* rules = Rules())
              rules->GetIntoxConValues(uint8_t(m_derivedStats.GetStat(41)), recovery, b, c);
            // The floor keeps the byte from wrapping: a value of 3 with a recovery of 5 ends at 0,
            // not 254. Without rules the recovery is 0 and nothing is lost.
            int32_t v = std::max(0, int32_t(m_baseStats.U8(kIntoxicationField)) - recovery);
            m_baseStats.SetU8(kIntoxicationField, uint8_t(v));
          }
          int32_t row = m_derivedStats.GetStat(31);
          int32_t luck = Cell(RuleTable::INTOXMOD, 0, row);
          m_derivedStats.SetStat(32, m_derivedStats.GetStat(32) + luck);
          if (luck != 0) AddStateOverlay(5);
          int32_t morale = int32_t(m_baseStats.U8(F::kMorale)) + Cell(RuleTable::INTOXMOD, 1, row);
          m_baseStats.SetU8(F::kMorale, uint8_t(std::clamp(morale, 0, 20)));
          int32_t tired = Cell(RuleTable::FATIGMOD, 0, m_derivedStats.GetStat(30));
          m_derivedStats.SetStat(32, m_derivedStats.GetStat(32) + tired);
          if (tired != 0) {
            AddStateOverlay(39);
            // Shown only when overlay 39 was absent before this rebuild; otherwise the text would
            // return each time the overlay is added back.
            if (!had39 && !InCutsceneLikeMode()) ShowStateFeedback(68, -1, CString());
          }
        }
        ApplyDerivedRuleBonuses();
        if (m_bSelected && IsPartyMember() && game != nullptr && game->GetButtonArray().m_nState == -1) RebuildActionBar(false);
        if (IsPartyMember()) {
          uint32_t w = GetInventoryWeight();
          int64_t l = GetWeightAllowance();
          const bool cutscene = game != nullptr && game->GetButtonArray().m_nState == 0x1016E;
          // Uses the same limits as the check near the top, but now applies them, after the
          // effects have had their say on speed. Stat 71 records the outcome as 2, 1 or 0. In
          // button state 0x1016E an overloaded creature keeps its speed and its stat.
          if (int64_t(w) > l * 120 / 100) {
            if (!cutscene) {
              if (m_pAnimation != nullptr) m_pAnimation->SetCurrentMoveScale(0);
              m_derivedStats.SetStat(71, 2);
            }
          } else if (int64_t(w) > l) {
            if (!cutscene) {
              if (m_pAnimation != nullptr)
                m_pAnimation->SetCurrentMoveScale(uint8_t(m_pAnimation->GetCurrentMoveScale() / 2));
              m_derivedStats.SetStat(71, 1);
            }
          } else {
            m_derivedStats.SetStat(71, 0);
          }
        }
        // A walk in progress takes the new speed from its next step on.
        if (CurrentMoveScale() != m_nPrevMoveScale && m_pPath != nullptr) RecomputeWalkStep();
        state = m_derivedStats.m_nState;
        if ((state & 0x80) && m_pAnimation != nullptr && m_pAnimation->IsFalseColor()) {
          // Raised again after being cleared above, so the next rebuild first puts back the base
          // colours; that is how the creature regains them once the state ends. The byte entries
          // carry the override into the colour message below.
          m_bColoursChanged = 1;
          for (uint8_t r = 0; r < 7; ++r) {
            m_derivedStats.m_byteEntries.push_back(CByteEntry{r, 72});
            m_pAnimation->SetColorRange(r, 72);
          }
        } else if ((state & 0x40) && m_pAnimation != nullptr) {
          // Reached for bit 0x40, also when 0x80 is set but the animation has no false colour.
          m_bColoursChanged = 1;
          for (uint8_t r = 0; r < 7; ++r) {
            m_derivedStats.m_byteEntries.push_back(CByteEntry{r, 71});
            m_pAnimation->SetColorRange(r, 71);
          }
          m_pAnimation->SetColorRangeAll(71);
        }
        const bool here = m_pArea != nullptr && IsControlledHere();
        if (here) {
          m_bSpriteUpdatePending = 1;
          // The colour lists go out only when their sizes differ from those last sent, which
          // spares a message at each rebuild; the sizes are then noted for the next comparison.
          if (m_derivedStats.m_colourEntries.size() != m_nSentColourEntryCount ||
              m_derivedStats.m_byteEntries.size() != m_nSentByteEntryCount) {
            PostMessage(std::make_unique<CNetMessageSpriteColourLists>(m_id, m_derivedStats.m_byteEntries,
                                                                       m_derivedStats.m_colourEntries));
            m_nSentColourEntryCount = uint32_t(m_derivedStats.m_colourEntries.size());
            m_nSentByteEntryCount = uint32_t(m_derivedStats.m_byteEntries.size());
          }
          if (m_derivedStats.m_weaponImmunities.size() != m_nSentWeaponImmunityCount) {
            PostMessage(std::make_unique<CNetMessageSpriteWeaponImmunities>(m_id, m_derivedStats.m_weaponImmunities));
            m_nSentWeaponImmunityCount = uint32_t(m_derivedStats.m_weaponImmunities.size());
          }
        }
        // The visuals are attached only for a living creature controlled on this machine, and stat
        // 174 suppresses them.
        if (m_derivedStats.GetStat(174) == 0 && IsAlive() && IsControlledHere()) {
          const CCreatureStats& d = m_derivedStats;
          auto anyLevel = [](const uint32_t (&levels)[20]) {
            return std::any_of(std::begin(levels), std::end(levels), [](uint32_t v) { return v != 0; });
          };
          // One protection of this group is enough, and several still ask for a single visual. The
          // level arrays need anyLevel because they have a fixed size, so being non-empty says
          // nothing.
          if (!d.m_effectProjectileImmunities.empty() || d.m_sourceEffectImmunities.GetCount() != 0 ||
              anyLevel(d.m_levelGuards200) || !d.m_schoolImmunities.empty() || !d.m_secondaryTypeImmunities.empty() ||
              !d.m_resRefImmunities.empty() || !d.m_schoolGuards227.empty() || !d.m_secondaryTypeGuards228.empty() ||
              !d.m_secondaryTypeGuards226.empty() || d.GetStat(189) > 0)
            AttachProtectionVisual("spturni2");
          if (anyLevel(d.m_levelGuards201) || !d.m_schoolGuards204.empty() || !d.m_secondaryTypeGuards205.empty() ||
              !d.m_schoolGuards223.empty())
            AttachProtectionVisual("spmagglo");
          if (anyLevel(d.m_levelGuards259)) AttachProtectionVisual("spmagglo");
        }
        if (m_pArea != nullptr) {
          // Asks for a change only when the wish in stat 148 and the recorded flag disagree. Party
          // members are never switched off from here.
          if (m_derivedStats.GetStat(148) == 0 && m_bVisionObserverHere && !IsPartyMember())
            PostMessage(std::make_unique<CNetMessageSpriteObserver>(m_id, 0));
          else if (m_derivedStats.GetStat(148) != 0 && !m_bVisionObserverHere)
            PostMessage(std::make_unique<CNetMessageSpriteObserver>(m_id, 1));
        }
        // The screen showing the creature redraws what it shows of it.
        vortan::GetAppHost().OnCharacterChanged(m_id);
        // Saved last, since the comparisons above still needed the values of the rebuild before.
        m_nPrevMoveScale = int16_t(CurrentMoveScale());
        m_nPrevState = m_derivedStats.m_nState;
        for (int i = 0; i < 9; ++i) m_prevMemorization[i] = m_derivedStats.m_wizardMemorization[i];
        for (int i = 0; i < 7; ++i) m_prevMemorization[9 + i] = m_derivedStats.m_priestMemorization[i];
      }
    }
    // Requests made while this pass ran are served by further passes, five
    // at most, however many were made.
    m_nDeferredRefreshes = std::min<int16_t>(m_nDeferredRefreshes, 5);
    // The count went up through nested calls while the pass ran; each further pass uses up one of
    // them.
    if (m_nDeferredRefreshes > 0) {
      --m_nDeferredRefreshes;
      continue;
    }
    break;
  }
  // Runs while m_bStatsLive is still 0, so refreshes requested from within it are only counted and
  // are served by the next call of RefreshState.
  UpdateSubEffects(0);
  m_bStatsLive = 1;
  // Sent once after all passes, so the message carries the final list rather than one from an
  // intermediate pass.
  if (specifiersChanged)
    PostMessage(std::make_unique<CNetMessageSpriteSpecifiers>(m_id, m_derivedStats.m_specifierList100));
  if (flags.followUp) RunFollowUpRefresh();
  if (notify && !m_bUnmarshalling) RunRefreshCompletion();
  return result;
}

// Receiving end of the message RefreshState posts after its passes; a creature that no longer
// resolves is ignored.
void CNetMessageSpriteSpecifiers::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_derivedStats.m_specifierList100 = m_list;
}

void CNetMessageSpriteObserver::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr || c->m_pArea == nullptr) return;
  CAreaVisionMap& vision = c->m_pArea->m_visionMap;
  // Party members are counted in their area while they light it.
  const CMerGame* game = vortan::GetGame();
  const bool member = game != nullptr && game->GetCharacterSlot(c->m_id) != -1;
  if (m_on == 0) {
    // The party count changes only together with the observer entry, so a repeated message cannot
    // count a member twice or remove it twice.
    if (vision.IsObserver(c->m_id)) {
      if (member) c->m_pArea->RemovePartyMember();
      vision.ClearObserverBits(c->m_pos, c->m_id, c->m_nRangeUnits, true);
    }
    // Cleared even if the creature was no observer, so that RefreshState sees the request as
    // settled and stops posting it.
    c->m_bVisionObserverHere = 0;
  } else if (!vision.IsObserver(c->m_id)) {
    if (member) c->m_pArea->AddPartyMember();
    // The flag takes the result of AddObserver: if that is 0 while stat 148 is still set, the next
    // rebuild posts the request again.
    c->m_bVisionObserverHere = vision.AddObserver(c->m_pos, c->m_id, c->GetVisibleTerrainTable(), c->m_nRangeUnits);
  }
}

// Stores the mask RefreshState worked out, so a machine that does not refresh this creature itself
// still follows it.
void CNetMessageSpriteUpdateMask::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nUpdateMask = m_mask;
}
