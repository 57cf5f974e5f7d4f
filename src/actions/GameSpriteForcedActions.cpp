// The states that take a creature out of its scripts' hands (frenzy, stopping, confusion, hostility), the nearest-enemy watch, morale failure and the party members' remarks.
#include "area/GameArea.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"

namespace {
using F = CCreatureFileHeader;
constexpr uint16_t kActionFrenzy = 124, kActionAttack = 3, kActionPanic = 354, kActionRandomAttack = 94;
constexpr uint16_t kActionHostileAttack = 134, kActionCower = 24;
constexpr int32_t kForever = 0x7FFFFFFF;

// Scales a 15-bit random number to 0..n-1: the highest draw, 32767, with n = 100 gives 3276700 >>
// 15 = 99. The product is taken in 64 bits so that a large n cannot overflow.
int32_t Draw(int32_t n) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }
// True on one count in every hundred, at a point set by the id, which spreads the creatures' work
// over the updates. The second remainder handles negative ids: -30 gives 70, just as 130 gives 30.
bool Phase(uint32_t count, int32_t id) { return int64_t(count % 100) == (int64_t(id) % 100 + 100) % 100; }
}  // namespace

void CGameSprite::ForceScratchAction(const CScriptAction& action, bool clearPath) {
  // The old actions go first, so that the clearing cannot take the new action with it.
  ClearActions(0);
  if (clearPath) ClearPath();
  m_bResponseQueued = 1;
  InsertActionAtFront(action);
}

// Returns 1 when a state holds the creature or has just let it go, and 0 when nothing was done.
// The states are tested in order and the first match wins, so moving a block changes which one
// prevails.
int32_t CGameSprite::ApplyStateOverrides() {
  m_bAutoAttack = 0;
  auto taken = [this] {
    // The mark outlives this call: it tells a later one, in which no state applies any more, that
    // there is a forced action to clean up.
    m_bOverrideFlag = 1;
    ReactToTriggers();
    return 1;
  };
  if (MayActOnOwn()) {
    const uint32_t state = GetLiveStats().m_nState;
    const uint16_t current = m_curAction.m_id;
    if ((state & 0x2) && m_bFrenzyFlag) {
      // Refreshes the flag tested just above, so a lost enemy ends the frenzy at the next call,
      // not in this one.
      FindNearestEnemy();
      // An attack or frenzy already under way is left alone; forcing it anew would restart it at
      // each update.
      if (current != kActionAttack && current != kActionFrenzy)
        ForceScratchAction(CScriptAction(kActionFrenzy, CPoint(-1, -1), kForever, 0), true);
      return taken();
    }
    if (state & 0x100000) {
      if (current != 0) ForceScratchAction(CScriptAction(), true);
      return taken();
    }
    if (state & 0x80000000u) {
      // A new choice is made once in a hundred counts; in between the creature stays taken and
      // carries on with the last one. Draws 0-2 panic (30%), 3-5 stand idle (30%) and 6-9 attack
      // at random (40%).
      if (Phase(m_nUpdateCount, m_id)) {
        const int32_t r = Draw(10);
        if (r <= 2) ForceScratchAction(CScriptAction(kActionPanic, CPoint(-1, -1), kForever, 0), true);
        else if (r <= 5) ForceScratchAction(CScriptAction(), true);
        else ForceScratchAction(CScriptAction(kActionRandomAttack, CScriptObjectSpec::ANYONE, 0, 0, 0), true);
      }
      return taken();
    }
    if ((state & 0x2000) && m_fileSpec.m_EnemyAlly <= 30 && m_liveTypeAI.m_EnemyAlly == 255) {
      // Recognises the attack forced below, whose target carries 30, and lets it run on.
      if (current == kActionHostileAttack && m_curAction.m_target.m_EnemyAlly <= 30) return taken();
      CScriptAction attack(kActionHostileAttack, CPoint(-1, -1), 0, -1);
      attack.m_target = CScriptObjectSpec::ANYONE;
      attack.m_target.m_EnemyAlly = 30;
      attack.m_number1 = 10;
      ForceScratchAction(attack, true);
      m_bAutoAttack = 1;
      return taken();
    }
    if ((state & 0x2000) && m_fileSpec.m_EnemyAlly <= 30 && m_liveTypeAI.m_EnemyAlly == 254) {
      if (current != 0) ForceScratchAction(CScriptAction(), true);
      return taken();
    }
  }
  // Runs once after the last state has ended: it drops the forced action and still returns 1, and
  // the next call returns 0. If the creature may not act on its own, the mark stays and the
  // release waits.
  if (m_bOverrideFlag && MayActOnOwn()) {
    m_bOverrideFlag = 0;
    if (m_curAction.m_id != 0) ForceScratchAction(CScriptAction(), true);
    ReactToTriggers();
    return 1;
  }
  return 0;
}

void CGameSprite::FindNearestEnemy() {
  if (!MayActOnOwn() || m_pArea == nullptr) {
    m_bFrenzyFlag = 0;
    return;
  }
  if (GetLiveStats().GetStat(144) != 0) {
    m_bFrenzyFlag = 1;
    return;
  }
  // Off its phase the flag keeps its last value, so the answer can be up to a hundred counts old.
  // The checks above apply on each call.
  if (!Phase(m_nUpdateCount, m_id)) return;
  if (m_drawListKind != 0) {
    m_bFrenzyFlag = 0;
    return;
  }
  CScriptObjectSpec enemy;
  m_liveTypeAI.GetEnemySpec(enemy);
  m_bFrenzyFlag = m_pArea->GetNthNearestObject(m_id, enemy, GetSightRadius(), GetTerrainTable(), 1,
                                               CanSeeInvisible() ? 1 : 0, 0, 0, 1) != -1
                      ? 1
                      : 0;
}

void CGameSprite::QueueRemark(uint8_t kind, int32_t delay, bool evenChance, int16_t trigger) {
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world == nullptr) return;
  for (const vortan::RemarkEntry& e : world->m_remarkQueue) {
    // A creature has at most one remark waiting. With evenChance, each remark of another creature
    // ahead of it costs a coin flip: two in the queue leave a chance of one in four.
    if (e.creatureId == m_id) return;
    if (evenChance && int64_t(vortan::Rand15() & 0x7FFF) * 2 >= 32768) return;
  }
  const uint8_t entry = ChooseSoundSetEntry(kind);
  world->m_remarkQueue.push_back({entry, GetSoundSetEntryLength(entry) + delay, m_id, 0, trigger});
}

bool CGameSprite::LeavingRemarkAllowed() const {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bExpansionTransition) return false;
  return !m_equippedEffects.HasOpcode(360) && !m_timedEffects.HasOpcode(360);
}

void CGameSprite::LeaveInAnger(int32_t delay) {
  // The creature's own waiting remarks must go first, or QueueRemark would find one and return
  // without queueing the parting one. The index stays put after an erase because the next entry
  // has moved into its place.
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) {
    auto& q = world->m_remarkQueue;
    for (size_t i = 0; i < q.size();) {
      if (q[i].creatureId == m_id) q.erase(q.begin() + long(i));
      else ++i;
    }
  }
  QueueRemark(6, delay, false, 0x005C);
  LeaveParty();
}

void CGameSprite::UpdatePartyBanter() {
  CMerGame* game = vortan::GetGame();
  if (!CanBeControlled(0) || (game != nullptr && game->GetGroupLeaderId() == m_id) || (m_dwActionFlags & 0x800))
    return;
  const bool transition = game != nullptr && game->m_bExpansionTransition;
  // 32767 x 100000 does not fit in 32 bits: the chances are drawn in 64.
  int64_t c = (int64_t(vortan::Rand15() & 0x7FFF) * 40000) >> 15;
  if (transition) c = (int64_t(vortan::Rand15() & 0x7FFF) * 100000) >> 15;
  // Comes to 0 for draws up to 5461 (5461 x 3 = 16383, just under 16384), about one call in six,
  // so a forced remark follows soon.
  if (m_bForcedRemark) c = (int64_t(vortan::Rand15() & 0x7FFF) * 3) >> 14;
  if (c != 0) return;
  const int32_t delay = Draw(300);
  if (m_bForcedRemark) {
    // Cleared only after a successful draw; until then the request stays and is tried again at the
    // next call.
    m_bForcedRemark = 0;
    if (m_nHappiness == m_nLastHappiness) return;
    if (m_nHappiness > m_nLastHappiness) return QueueRemark(3, delay, true, 0);
    if (m_nHappiness <= -300 && LeavingRemarkAllowed()) return LeaveInAnger(delay);
    return QueueRemark(m_nHappiness <= -160 ? 5 : 4, delay, true, 0);
  }
  // Tested from the lowest mark up. At -300 or less with leaving barred, the next test still
  // catches the creature and it only complains; between -80 and 80 it says nothing.
  if (m_nHappiness <= -300 && LeavingRemarkAllowed()) return LeaveInAnger(delay);
  if (m_nHappiness <= -160) return QueueRemark(5, delay, true, 0);
  if (m_nHappiness <= -80) return QueueRemark(4, delay, true, 0);
  if (m_nHappiness >= 80) return QueueRemark(3, delay, true, 0);
}

void CGameSprite::BreakMorale() {
  // One break at a time: a further call does nothing until EndMoraleFailure has cleared the mark.
  if (m_bMoraleBreak) return;
  m_bMoraleBreak = 1;
  if (IsControlledHere()) m_bChangeFlag = 1;
  PlaySoundSetEvent(2, true, false, false);
  // 0-9 cowers (10%), 10-89 panics (80%), 90-99 goes into a frenzy (10%). The first two set state
  // bit 0x4; the frenzy sets its flag instead.
  const int32_t r = Draw(100);
  const uint32_t state = m_baseStats.U32(F::kState);
  if (r <= 9) {
    BuildFeedbackText(18, 0, 0, 0, -1, 0, CString());
    ForceScratchAction(CScriptAction(kActionCower, CPoint(-1, -1), 0, -1), false);
    m_baseStats.SetU32(F::kState, state | 0x4);
  } else if (r <= 89) {
    BuildFeedbackText(19, 0, 0, 0, -1, 0, CString());
    ForceScratchAction(CScriptAction(kActionPanic, CPoint(-1, -1), kForever, 0), false);
    m_baseStats.SetU32(F::kState, state | 0x4);
  } else {
    BuildFeedbackText(20, 0, 0, 0, -1, 0, CString());
    ForceScratchAction(CScriptAction(kActionFrenzy, CPoint(-1, -1), kForever, 0), false);
    m_bFrenzyFlag = 1;
  }
}

void CGameSprite::EndMoraleFailure() {
  if (!m_bMoraleBreak) return;
  m_bMoraleBreak = 0;
  if (IsControlledHere()) m_bChangeFlag = 1;
  ClearActions(0);
  PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  CScriptAction next;
  SetCurrentAction(GetNextAction(next));
  m_baseStats.SetU32(F::kState, m_baseStats.U32(F::kState) & ~0x4u);
  // The derived statistics hold their own copy of the state, so the bit is cleared there as well
  // and live readers see the change at once.
  m_derivedStats.m_nState &= ~0x4u;
}
