// The creature actions that keep it busy without a target: wandering, random walks, relative steps, jumps and the animation-sequence actions.
#include "creature/GameSprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "actions/ActionMessages.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/WorldScreenSeam.h"

namespace {

constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
constexpr uint16_t kRunning = CScriptedObject::kStatusRunning;
constexpr uint16_t kYielding = CScriptedObject::kStatusYielding;
constexpr uint16_t kMoveToPoint = 23, kTurn = 84, kWait = 63, kRandomWalk = 100, kWalkStep = 101, kWanderInView = 200;
// FindWanderPoint makes up to 20 attempts of 100 tries each, so at worst 2000 footprint tests in
// one call. kWalkTries bounds the search in RandomWalkAction.
constexpr int kAttempts = 20, kTriesPerAttempt = 100, kWalkTries = 1000;
constexpr uint8_t kImpassable = 0xFF;
constexpr double kPi = 3.1415926535;

CScriptAction WalkTo(const CPoint& p, int32_t n1, int32_t n2) { return CScriptAction(kMoveToPoint, p, n1, n2); }

// Carries over only the action's id and number 1. Callers run it after NextRound, so the reduced
// count is what goes back, and before they insert the next step, so that step lands in front of
// the repeated action.
void Requeue(CGameSprite& c) {
  c.InsertActionAtFront(CScriptAction::CScriptActionWithNumber(c.m_curAction.m_id, c.m_curAction.m_number1));
}

void PostSequence(CGameSprite& c, uint8_t sequence) {
  c.PostMessage(std::make_unique<CNetMessageSetSequence>(c.m_id, sequence));
}

// A cut-scene runs, or the world screen holds the creatures with its
// script hold whose countdown has run out.
bool ScriptHeld() {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_nCutsceneCountdown > 0) return true;
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->m_bScriptHoldFlag != 0 && world->m_nScriptHoldCountdown <= 0;
}

// The rounds of 410 and 411 counted down in number 1: false once they are spent.
bool NextRound(CGameSprite& c) {
  // Other actions have no round limit and always go on. A number 1 of 2 allows three calls, at 2,
  // 1 and 0, and the fourth finds -1 and returns false.
  if (c.m_curAction.m_id != 410 && c.m_curAction.m_id != 411) return true;
  if (c.m_curAction.m_number1 < 0) return false;
  --c.m_curAction.m_number1;
  return true;
}

// Keeps v between -half and half: with half at 160, 300 becomes 160 and -300 becomes -160.
int32_t LimitTo(int32_t v, int32_t half) { return v < 0 ? std::max(v, -half) : std::min(v, half); }

}  // namespace

// The point is written even when the result is false, and WanderInViewAction walks to it
// regardless. It starts as the creature's own position, which is also what a creature without an
// area gets.
bool CGameSprite::FindWanderPoint(CPoint& point) {
  point = m_pos;
  if (m_pArea == nullptr) return false;
  CGameArea& area = *m_pArea;
  // 0 means no distance limit.
  const int32_t r = m_nMoveRestrictDistance;
  // The view's span, as the on-screen test takes it (the area's view size
  // while the viewport has no rectangle yet).
  CRect view = area.m_pViewport != nullptr ? area.m_pViewport->GetViewportRect() : CRect(0, 0, 0, 0);
  if (view.IsRectEmpty()) view = CRect(0, 0, area.m_nViewWidth, area.m_nViewHeight);
  int32_t w = view.right - view.left, h = view.bottom - view.top;
  if (r != 0) {
    // Narrows the search to the allowed distance. With r at 100 and a view of 640 by 480, 200 is
    // below both, so both spans become 100 and the random offsets reach about 50 each way.
    if (2 * r < w) w = r;
    if (2 * r < h) h = r;
  }
  // Near creatures of its own kind: the fields the flags word selects.
  int32_t ox = 0, oy = 0;
  if (m_dwFlags & 0x7F000000u) {
    // The pattern starts out matching anyone, and each flag bit narrows it by one of the
    // creature's own fields. If no such creature is found, the pull stays 0.
    CScriptObjectSpec pattern = CScriptObjectSpec::ANYONE;
    const CScriptObjectSpec& own = m_liveTypeAI;
    if (m_dwFlags & 0x01000000u) pattern.m_EnemyAlly = own.m_EnemyAlly;
    if (m_dwFlags & 0x02000000u) pattern.m_General = own.m_General;
    if (m_dwFlags & 0x04000000u) pattern.m_Race = own.m_Race;
    if (m_dwFlags & 0x08000000u) pattern.m_Class = own.m_Class;
    if (m_dwFlags & 0x10000000u) pattern.m_Specifics = own.m_Specifics;
    if (m_dwFlags & 0x20000000u) pattern.m_Gender = own.m_Gender;
    if (m_dwFlags & 0x40000000u) pattern.m_Alignment = own.m_Alignment;
    const int32_t id = area.GetNthNearestObject(m_id, pattern, GetSightRadius(), GetTerrainTable(), 1, 0, 0, 0, 1);
    if (const CAreaObject* kin = vortan::ResolveObject(id)) {
      // The pull toward the other creature is held to half the search span on each axis, so a
      // distant one sets the direction without dragging the point all the way over.
      ox = LimitTo(kin->GetPosition().x - m_pos.x, w / 2);
      oy = LimitTo(kin->GetPosition().y - m_pos.y, h / 2);
    }
  }
  const CPoint dest = m_ptRememberedDestination;
  const bool noDest = dest == CPoint(-1, -1);
  const int64_t ddx = m_pos.x - dest.x, ddy = m_pos.y - dest.y;
  // A creature that has strayed from where it was sent wanders around that
  // point; one without a remembered point around itself.
  const CPoint base = !noDest && ddx * ddx + ddy * ddy >= int64_t(r) * r ? dest : m_pos;
  bool good = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int32_t rx = 0, ry = 0;
    for (int tries = 0; tries < kTriesPerAttempt; ++tries) {
      rx = RandomRange(w) - w / 2;
      ry = RandomRange(h) - h / 2;
      // Holds the point inside the area. The inner max keeps the upper bound from going below 0,
      // since std::clamp is undefined when its bounds are reversed.
      point.x = std::clamp(base.x + rx + ox, 0, std::max(area.m_nAreaWidth - 1, 0));
      point.y = std::clamp(base.y + ry + oy, 0, std::max(area.m_nAreaHeight - 1, 0));
      uint16_t terrain = 0;
      // The search map has cells of 16 by 12 units, so point (330, 130) is tested at cell (20,
      // 10).
      if (area.m_searchMap.GetFootprintCost(CPoint(point.x / 16, point.y / 12), GetTerrainTable(), GetPersonalSpace(),
                                           terrain, false) != kImpassable)
        break;
    }
    // The distance test looks at the random offset alone, not at the pull toward another creature.
    // It cuts the corners off the rectangular span when that span is wide enough to pass r.
    if (r == 0 || noDest || int64_t(rx) * rx + int64_t(ry) * ry <= int64_t(r) * r) {
      // A point found on the last attempt still reports failure.
      good = attempt < kAttempts - 1;
      break;
    }
  }
  return good;
}

// Each pass puts the action itself back first and then one or two short steps in front of it, so
// the wandering resumes once those are done. It ends when NextRound says the rounds are spent.
uint16_t CGameSprite::WanderAction() {
  if (!NextRound(*this)) return kDone;
  if (m_bResponseQueued) return kYielding;
  Requeue(*this);
  // Off screen the creature only waits, which spares the search for a point.
  if (!IsOnScreen(0)) {
    InsertActionAtFront(CScriptAction::CScriptActionWithNumber(kWait, 1 + RandomRange(40)));
    return kDone;
  }
  // Action 130 only ever looks around; the other actions do so on one of two random results and
  // walk otherwise.
  const bool lookAround = m_curAction.m_id == 130 || RandomRange(2) == 1;
  if (lookAround) {
    InsertActionAtFront(CScriptAction::CScriptActionWithNumber(kTurn, RandomRange(16)));
    // Inserted last, so the wait runs before the turn.
    InsertActionAtFront(CScriptAction::CScriptActionWithNumber(kWait, 1 + RandomRange(10)));
    return kDone;
  }
  CPoint point;
  if (FindWanderPoint(point)) {
    InsertActionAtFront(WalkTo(point, -2, 0));
    return kDone;
  }
  // With no good point the long wait goes ahead of the repeated action, which delays the next
  // search.
  InsertActionAtFront(CScriptAction::CScriptActionWithNumber(kWait, 255));
  return kFailed;
}

uint16_t CGameSprite::WanderInViewAction() {
  if (!NextRound(*this)) return kDone;
  if (m_bResponseQueued) return kYielding;
  // Checked before the requeue, so a hold ends the wandering for good instead of postponing it.
  if (ScriptHeld()) return kDone;
  Requeue(*this);
  CPoint point;
  FindWanderPoint(point);
  InsertActionAtFront(WalkTo(point, -2, 0));
  return kDone;
}

// Stops the walk and sets sequence 7 on the first run, then hands over to action 200. During a
// script hold it ends without doing any of this.
uint16_t CGameSprite::DieAction() {
  if (ScriptHeld()) return kDone;
  if (m_nActionRunCount == 0) {
    PostMessage(std::make_unique<CNetMessageStopWalking>(m_id));
    PostSequence(*this, 7);
  }
  InsertActionAtFront(CScriptAction(kWanderInView, CPoint(-1, -1), 0, -1));
  return kDone;
}

// Puts itself back at the front before anything else, so the walk goes on with a new step each
// time and has no end of its own.
uint16_t CGameSprite::RandomWalkAction() {
  InsertActionAtFront(CScriptAction(kRandomWalk, CPoint(-1, -1), 0, 0));
  // Rounds the facing to the nearest of 0, 4, 8 and 12. Facing 5 gives 4, and 14 gives 16, which
  // the mask turns into 0.
  const int16_t dir = int16_t((((m_nDesiredFacing + 2) / 4) * 4) & 15);
  m_nDesiredFacing = dir;
  m_nDirection = dir;
  const int32_t width = m_pArea != nullptr ? m_pArea->m_nAreaWidth : 0;
  const int32_t height = m_pArea != nullptr ? m_pArea->m_nAreaHeight : 0;
  int32_t x = m_pos.x, y = m_pos.y;
  // Each try works out where a step would end from a turn value a, a side s and a distance, and
  // the first end point inside the area is taken.
  for (int tries = 0; tries < kWalkTries; ++tries) {
    const int32_t a = RandomRange(5);
    const int32_t s = RandomRange(2) == 1 ? 1 : -1;
    const int32_t dist = 128 + RandomRange(896);
    x = m_pos.x;
    y = m_pos.y;
    // With a at 0 the step goes straight along the facing. Vertical distances are taken at three
    // quarters, here and below.
    if (a == 0) {
      switch (dir) {
        case 0: y += 3 * dist / 4; break;
        case 4: x -= dist; break;
        case 8: y -= 3 * dist / 4; break;
        default: x += dist; break;
      }
    } else {
      switch (dir) {
        case 0: x += s * dist; break;
        case 4: y += 3 * s * dist / 4; break;
        case 8: x -= s * dist; break;
        default: y -= 3 * s * dist / 4; break;
      }
      // A turned step is a sideways leg plus a leg along theta. For dir 4, s 1, a 1 and dist 200,
      // the first leg adds 150 to y; theta is pi/2 + pi/2, so the second takes 200 from x and
      // leaves y alone.
      double theta = (8 - dir) * kPi / 8 + s * a * kPi / 2;
      if (s == -1) theta += kPi;
      x += int32_t(dist * std::cos(theta));
      y += int32_t(dist * std::sin(theta) * (-3.0 / 4.0));
    }
    if (x >= 0 && x < width && y >= 0 && y < height) {
      CScriptAction step(kWalkStep, CPoint(-1, -1), dist, 0);
      // The target's fields are borrowed to carry the side and the turn value to WalkStepAction. A
      // side of -1 is stored as 255 and comes back as -1 through the int8_t cast there.
      step.m_target.m_EnemyAlly = uint8_t(int8_t(s));
      step.m_target.m_General = uint8_t(a);
      InsertActionAtFront(step);
      return kDone;
    }
  }
  // No try fitted: the last end point is brought to 10 units inside any edge it crossed, and the
  // creature jumps there instead of walking.
  if (x < 0) x = 10;
  if (x >= width) x = width - 10;
  if (y < 0) y = 10;
  if (y >= height) y = height - 10;
  JumpToPoint(CPoint(x, y), 0, 0, 0, 0);
  return kDone;
}

uint16_t CGameSprite::WalkStepAction() {
  if (m_nActionRunCount == 0)
    StartTurnedWalk(m_curAction.m_target.m_General, int8_t(m_curAction.m_target.m_EnemyAlly),
                    int16_t(m_curAction.m_number1));
  // The first run always reports running, because sequence 7 may still be showing from before the
  // walk. Later runs wait until the sequence is 7 again.
  if (m_nActionRunCount <= 0 || m_nSequence != 7) return kRunning;
  // The walk is over, so the action may be interrupted again.
  m_dwActionFlags &= ~kNotInterruptibleBit;
  return kDone;
}

uint16_t CGameSprite::MoveRelativeAction() {
  if (m_bResponseQueued) return kYielding;
  const CPoint& cells = m_curAction.m_point;
  // The action's point is an offset in search-map cells: (3, -2) means 48 units right and 24 up in
  // y.
  InsertActionAtFront(WalkTo(CPoint(m_pos.x + 16 * cells.x, m_pos.y + 12 * cells.y), 0, -1));
  return kDone;
}

uint16_t CGameSprite::MoveToPointThenAction() {
  // The flag beside the number tells a remembered 0 from no number at all.
  m_nRememberedNumber = m_curAction.m_number1;
  m_bRememberedNumber = 1;
  InsertActionAtFront(WalkTo(m_curAction.m_point, 0, -1));
  return kDone;
}

uint16_t CGameSprite::JumpToPointAction() {
  const CPoint point = m_curAction.m_point;
  // A creature run by another player's machine moves alone; the group is not taken along from
  // here.
  if (vortan::SessionActive(vortan::CurrentGameServices()) && !IsControlledHere())
    return JumpToPoint(point, 1, 0, 1, 0);
  CMerGame* game = vortan::GetGame();
  // The leader takes the selected party along.
  if (game != nullptr && game->GetGroupLeaderId() == m_id)
    for (int32_t member : game->m_selectionGroup.GetIdArray()) {
      // The leader is skipped because it jumps by the call at the end.
      if (member == m_id) continue;
      CScriptAction jump(48, point, 0, 0);
      PostMessage(std::make_unique<CNetMessageAddAction>(member, m_id, jump));
    }
  return JumpToPoint(point, 1, 0, 1, 0);
}

uint16_t CGameSprite::WaitForSignalAction() {
  if (m_bSignal == 0) return kYielding;
  // The signal is used up, so each one lets a single wait through.
  m_bSignal = 0;
  return kDone;
}

uint16_t CGameSprite::EnterSequence14Action() {
  // The end is read from the animation's visible state, not from the sequence number. Until that
  // state is reached the action keeps running, and posts 14 again whenever another sequence shows.
  // EnterSequence15Action is the mirror case.
  if (m_pAnimation == nullptr || m_pAnimation->IsVisibleState()) return kDone;
  if (m_nSequence != 14) PostSequence(*this, 14);
  return kRunning;
}

uint16_t CGameSprite::EnterSequence15Action() {
  if (m_pAnimation == nullptr || !m_pAnimation->IsVisibleState()) return kDone;
  if (m_nSequence != 15) PostSequence(*this, 15);
  return kRunning;
}

uint16_t CGameSprite::PlaySequence4Action() {
  // Tested only while the wait counter is 0, that is before the sequence has been asked for.
  // Exactly 0 hit points end the action at once.
  if (m_nSequenceWait == 0 && int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints)) == 0) {
    m_bSequenceEnded = 0;
    m_nSequenceWait = 0;
    return kDone;
  }
  if (m_nSequence != 4) PostSequence(*this, 4);
  ++m_nSequenceWait;
  if (m_bSequenceEnded == 0) return kRunning;
  // Both fields are cleared on finishing, so that the next use starts from the beginning.
  m_bSequenceEnded = 0;
  m_nSequenceWait = 0;
  PostSequence(*this, 7);
  return kDone;
}

// Number 1 is the count of calls to hold the pose: 3 gives three calls that go on, and the fourth
// sets sequence 1 and ends. Action 40 reports running meanwhile, any other yielding.
uint16_t CGameSprite::TimedSequenceAction() {
  if (m_nSequence != 5 && m_nSequence != 9) PostSequence(*this, 5);
  if (m_nActionRunCount == 0) PlaySoundSetEvent(13, true, false);
  if (m_curAction.m_number1 > 0) {
    --m_curAction.m_number1;
    return m_curAction.m_id == 40 ? kRunning : kYielding;
  }
  PostSequence(*this, 1);
  return kDone;
}

uint16_t CGameSprite::FatigueSequenceAction() {
  const bool longForm = m_curAction.m_id == 339;
  const int16_t s = int16_t(GetLiveStats().GetStat(8));
  const int16_t p = m_nAttackFrame;
  // The roll is drawn at frame 0 and kept for the later frames, so that all of them ask the
  // animation about the same round.
  if (p == 0) m_nFatigueRoll = uint8_t(2 + RandomRange(6));
  uint8_t state = 0;
  if (s <= 0) {
    if (longForm) return kDone;
  } else if (m_pAnimation != nullptr) {
    // Statistic 8 above 5 is looked up less 5, so 7 is passed as 2.
    state = m_pAnimation->GetCombatRoundValue(uint8_t(s > 5 ? s - 5 : s), m_nFatigueRoll, uint8_t(p));
    const CMerGame* game = vortan::GetGame();
    if (state == 6 && game != nullptr && game->m_bPauseOnFatigue) state = 0;
  }
  switch (state) {
    case 0:
      // For action 339, number 1 is a mark set by state 7 below. State 0 ends the action once that
      // mark is there; before that it yields like the short form.
      if (longForm && m_curAction.m_number1 != 0) return kDone;
      if (m_nSequence != 7) PostSequence(*this, 7);
      return kYielding;
    case 6:
      if (longForm) return kRunning;
      if (m_nSequence != 0) PostSequence(*this, 0);
      return kRunning;
    case 7:
      if (m_nSequence != 0) PostSequence(*this, 0);
      if (longForm) m_curAction.m_number1 = 1;
      return kRunning;
    case 9:
      if (m_nSequence != 0) PostSequence(*this, 0);
      return kRunning;
    case 15: return kDone;
    default: return kRunning;
  }
}
