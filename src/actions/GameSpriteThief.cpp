// A creature's work on locks, traps and pockets: forcing a lock (148), picking it (145), disarming a trap (28) and picking a pocket (25); each walks up, rolls once and reports by feedback and triggers.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "animation/CreatureAnimation.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

// kDone also covers an attempt that was made and lost. kFailed is for an attempt that could not be
// made or completed, such as a wrong kind of target or no free slot for the loot.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kStillRunning = 1;
// A difficulty nobody overcomes.
constexpr uint32_t kUnbeatable = 100;
// By how much a trap's difficulty may beat the roll before it goes off.
constexpr int32_t kSetOffMargin = 25;

// A set trap-resets flag keeps a trap armed after it goes off; without it the trap is spent.
// Containers and regions follow the same rule with their own bits.
constexpr uint32_t kDoorLocked = CGameDoor::kLocked, kDoorTrapResets = CGameDoor::kTrapResets, kDoorForced = 0x10;
constexpr uint32_t kContainerLocked = 0x1, kContainerTrapResets = 0x8;
constexpr uint32_t kRegionTrapResets = 0x4, kRegionNoDisarm = 0x100 | 0x800;
// Indices into a container's m_trap. Doors and regions hold the same three values in named fields.
constexpr int kTrapRemove = 1, kTrapped = 2, kDetected = 3;

constexpr int16_t kTriggerOpenedBy = 0x57, kTriggerLockResisted = 0x60, kTriggerTrapDisarmed = 0x56,
                  kTriggerTrapSprung = 0x52, kTriggerRegionSprung = 0x4C, kTriggerDisarmFailed = 0x5F,
                  kTriggerNoticed = 0x02, kTriggerPocketNoticed = 0x5D;

// Feedback kinds.
constexpr int32_t kFbDoorForced = 24, kFbDoorHeld = 25, kFbContainerForced = 26, kFbContainerHeld = 27,
                  kFbLockPicked = 8, kFbLockResisted = 9, kFbLockUnpickable = 49, kFbTrapDisarmed = 10,
                  kFbDisarmFailed = 39, kFbCannotSteal = 30, kFbStealFromEnemy = 31, kFbNoticed = 32,
                  kFbNothingToSteal = 33, kFbNoRoom = 34, kFbStolen = 35;

constexpr int32_t kStatOpenLocks = 26, kStatRemoveTraps = 28, kStatPickPockets = 29, kStatLuck = 32,
                  kStatStrength = 36, kStatExtraStrength = 37;
// The column read from both strength tables, whose rows are the strength values themselves.
constexpr int32_t kStrengthForceColumn = 2;
constexpr int32_t kXpRowLocks = 0, kXpRowTraps = 1;
constexpr uint8_t kMaxPartySideEA = 15, kMaxNoticedEA = 30;

// The kInstance bits are tested against GetFlags and kItemDroppable against GetItemFlags. The two
// sets of flags are separate, so a bit from one means nothing in the other.
constexpr uint32_t kInstanceUnstealable = 0x2, kInstanceNeverDropped = 0x8, kItemDroppable = 0x4;
constexpr uint16_t kItemTypeBag = 36;
constexpr uint8_t kProvoked = 0;

const char* const kKeptItems[] = {"MISC84", "MISC88", "MISC89"};

// The running game's rules come first, then the active rules. The result can be null, so callers
// check it before use.
const CGameRules* Rules() {
  if (const CMerGame* game = vortan::GetGame()) return &game->m_rules;
  return vortan::GetActiveRules();
}

// With no rules loaded a cell reads as 0, which adds nothing to a force roll and awards no
// experience.
int32_t Cell(RuleTable table, int32_t column, int32_t row) {
  const CGameRules* rules = Rules();
  return rules != nullptr ? rules->Table(table).GetIntAt(CPoint(column, row)) : 0;
}

int32_t Stat(const CGameSprite& c, int32_t id) { return c.GetLiveStats().GetStat(id); }

// Luck goes into the roll itself, so callers must not add it again.
int D10(const CGameSprite& c) { return RandomClamped(10, Stat(c, kStatLuck)); }

// Scales a 15-bit random number to 1 to 100: 0 gives 1, 16384 gives 50 + 1 = 51, and 32767 gives
// 99 + 1 = 100.
int D100() { return int((int64_t(vortan::Rand15() & 0x7FFF) * 100) >> 15) + 1; }

// The object acted on receives the trigger, and the creature is named as its cause.
void Trigger(CGameSprite& c, const CAreaObject& on, int16_t id) {
  c.PostMessage(std::make_unique<CNetMessageAddTrigger>(on.m_id, c.m_id, id, 0, c.m_id));
}

void Feedback(CGameSprite& c, int32_t kind, int32_t strref = -1) {
  c.BuildFeedbackText(kind, 0, 0, 0, strref, 0, CString());
}

// The party's reward for a lock picked or a trap disarmed by one of its side.
void AddExperience(CGameSprite& c, int32_t row) {
  // Creatures with an EA above 15 earn the party nothing.
  if (c.GetEA() > kMaxPartySideEA) return;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int32_t level = c.GetLiveStats().GetAverageLevel(c.m_liveTypeAI.m_Class);
  // Columns count from 0 while levels count from 1, so a level 1 creature reads column 0.
  const int32_t value = Cell(RuleTable::XPBonus, level - 1, row);
  if (value > 0) game->AddPartyExperience(uint32_t(value));
}

// Works in search cells of 16 by 12 units. From (0, 0) to (48, 24) is 3 cells across and 2 down,
// giving 9 + 4 = 13. Each coordinate is divided before subtracting, so two points one unit apart
// on either side of a cell border are a full cell apart.
int32_t CellDistanceSquared(const CPoint& a, const CPoint& b) {
  const int32_t dx = a.x / 16 - b.x / 16, dy = a.y / 12 - b.y / 12;
  return dx * dx + dy * dy;
}

// The walk to a door's use point or a container: 0xFFFF once there, else
// the walk's status. `walkAbove` is the squared cell distance beyond which
// the creature walks.
uint16_t ApproachSpot(CGameSprite& c, CAreaObject& target, int32_t walkAbove) {
  // Posted on each call, so also on the calls made while the creature is still walking.
  c.PostMessage(std::make_unique<CNetMessageSetUseMark>(target.m_id, c.m_id, uint8_t(1)));
  CPoint spot = target.GetPosition();
  // A door is measured from whichever use point is nearest the creature, not from its own
  // position.
  if (auto* door = dynamic_cast<CGameDoor*>(&target)) spot = door->GetNearestUsePoint(c.m_pos);
  if (CellDistanceSquared(c.m_pos, spot) > walkAbove) {
    c.m_curAction.m_point = spot;
    const uint16_t status = c.MoveToPoint(spot);
    // A walk that reports kDone counts as arrival, without measuring the distance again.
    if (status != kDone) return status;
  }
  // Invisibility ends on arrival, before the caller checks the lock or rolls, so even a failed
  // attempt gives the creature away.
  c.RemoveInvisibility();
  return kDone;
}

// A region is reached once the creature stands inside its box, grown on
// every side by the creature's personal space and its stride.
uint16_t ApproachRegion(CGameSprite& c, CGameTrigger& region) {
  c.PostMessage(std::make_unique<CNetMessageSetUseMark>(region.m_id, c.m_id, uint8_t(1)));
  const int32_t space = c.GetPersonalSpace();
  const int32_t speed = c.m_pAnimation != nullptr ? c.m_pAnimation->GetMoveScale() : 0;
  // The two forms meet at speed 8, where both give space + 4, so the margin never jumps. With
  // space 10, speed 8 gives 14 and speed 10 gives 10 + 20 - 12 = 18.
  const int32_t margin = speed > 8 ? space + 2 * speed - 12 : space + 4;
  CRect box;
  region.GetBox(box);
  const bool inside = c.m_pos.x >= box.left - margin && c.m_pos.x <= box.right + margin &&
                      c.m_pos.y >= box.top - margin && c.m_pos.y <= box.bottom + margin;
  if (!inside) {
    // The walk aims at the region's launch point, while arrival is judged by the grown box, so the
    // creature may count as there before it reaches the point.
    c.m_curAction.m_point = region.m_launch;
    const uint16_t status = c.MoveToPoint(region.m_launch);
    // A finished walk is not yet arrival here: the action stays running and the next call tests
    // the box again. This differs from ApproachSpot, which trusts the walk's kDone.
    return status == kDone ? kStillRunning : status;
  }
  c.RemoveInvisibility();
  return kDone;
}

// Posts the stop only if a path exists.
void StopWalking(CGameSprite& c) {
  if (c.m_pPath != nullptr) c.PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(c.m_id));
}

// The flags are written to the door at once and also sent as a message. Later steps of the same
// call, such as OpenDoor after ForceLock, therefore already see the new value.
void SetDoorFlags(CGameSprite& c, CGameDoor& door, uint32_t flags) {
  door.m_doorFlags = flags;
  c.PostMessage(std::make_unique<CNetMessageSetObjectFlags>(door.m_id, flags));
}

void SetContainerFlags(CGameSprite& c, CGameContainer& box, uint32_t flags) {
  box.m_flags = flags;
  c.PostMessage(std::make_unique<CNetMessageSetObjectFlags>(box.m_id, flags));
}

// In an active session a door controlled elsewhere is opened by message; otherwise it is opened
// directly. A door already open is left alone.
void OpenDoor(CGameSprite& c, CGameDoor& door) {
  if (door.IsOpen()) return;
  if (vortan::SessionActive(vortan::CurrentGameServices()) && !door.IsControlledHere())
    c.PostMessage(std::make_unique<CNetMessageSetDoorOpen>(door.m_id, c.m_id, uint8_t(1)));
  else
    door.SetDoorOpen(c.GetObjectSpec(), 0);
}

// Sends the door's fields as they stand at the moment of the call, so change them first and post
// afterwards.
void PostDoorState(CGameSprite& c, CGameDoor& door) {
  c.PostMessage(std::make_unique<CNetMessageDoorState>(door.m_id, uint8_t(door.IsOpen()), door.m_doorFlags,
                                                       door.m_trapped, door.m_detected));
}

// The item a thief may lift from the slot: not placed by the game, one
// that may be dropped and not marked never to drop, no bag, and none of
// the three items the companions keep.
bool Stealable(CItemInstance* item) {
  if (item == nullptr) return false;
  if ((item->GetFlags() & kInstanceUnstealable) != 0 || (item->GetFlags() & kInstanceNeverDropped) != 0) return false;
  if ((item->GetItemFlags() & kItemDroppable) == 0 || item->GetItemType() == kItemTypeBag) return false;
  for (const char* kept : kKeptItems)
    if (item->GetResRef() == CResRef(kept)) return false;
  return true;
}

}  // namespace

// Called again until the approach returns kDone; only then does the single roll take place.
// Strength decides, through two table bonuses and a d10, and no experience is given.
uint16_t CGameSprite::ForceLock(CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  auto* box = dynamic_cast<CGameContainer*>(target);
  if (door == nullptr && box == nullptr) return kFailed;
  // A squared distance of 9 lets the creature work from up to 3 cells away in a straight line.
  const uint16_t approach = ApproachSpot(*this, *target, 9);
  if (approach != kDone) return approach;
  const int32_t force = Cell(RuleTable::STRMOD, kStrengthForceColumn, Stat(*this, kStatStrength)) +
                        Cell(RuleTable::STRMODEX, kStrengthForceColumn, Stat(*this, kStatExtraStrength)) + D10(*this);
  if (door != nullptr) {
    // A door that is not locked reports success but is neither opened nor sent a trigger.
    if ((door->m_doorFlags & kDoorLocked) == 0) {
      // The roll must beat the difficulty, not equal it: against 15, a force of 15 fails and 16
      // succeeds. A difficulty of 100 holds against any force.
      Feedback(*this, kFbDoorForced);
    } else if (force > int32_t(door->m_lockDifficulty) && door->m_lockDifficulty != kUnbeatable) {
      Trigger(*this, *door, kTriggerOpenedBy);
      // The lock bit is cleared and the forced bit set before OpenDoor, so the door is already
      // unlocked when it is told to open.
      SetDoorFlags(*this, *door, (door->m_doorFlags & ~kDoorLocked) | kDoorForced);
      Feedback(*this, kFbDoorForced);
      OpenDoor(*this, *door);
    } else {
      Feedback(*this, kFbDoorHeld);
    }
    return kDone;
  }
  if ((box->m_flags & kContainerLocked) == 0) {
    Feedback(*this, kFbContainerForced);
  } else if (force > int32_t(box->m_nLockDifficulty) && box->m_nLockDifficulty != kUnbeatable) {
    Feedback(*this, kFbContainerForced);
    Trigger(*this, *box, kTriggerOpenedBy);
    // A forced container is only unlocked; unlike a door, it is not opened here.
    SetContainerFlags(*this, *box, box->m_flags & ~kContainerLocked);
  } else {
    Trigger(*this, *box, kTriggerLockResisted);
    Feedback(*this, kFbContainerHeld);
  }
  return kDone;
}

// Picks a lock with the open-locks skill plus a d10. Doors and containers share one path: the
// differing fields are read into locals first, and only the flag change branches again.
uint16_t CGameSprite::PickLock(CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  auto* box = dynamic_cast<CGameContainer*>(target);
  if (door == nullptr && box == nullptr) return kFailed;
  // Picking works from up to 4 cells away in a straight line, one more than forcing.
  const uint16_t approach = ApproachSpot(*this, *target, 16);
  if (approach != kDone) return approach;
  const bool locked = door != nullptr ? (door->m_doorFlags & kDoorLocked) != 0 : (box->m_flags & kContainerLocked) != 0;
  // An object that is not locked ends the action with no feedback, trigger or experience.
  if (!locked) return kDone;
  const int32_t skill = Stat(*this, kStatOpenLocks) + D10(*this);
  const uint32_t difficulty = door != nullptr ? door->m_lockDifficulty : box->m_nLockDifficulty;
  const uint32_t text = door != nullptr ? door->m_unlockText : box->m_nLockpickString;
  // Tested before the skill, so a total of 120 still fails against 100. Only this case passes on
  // the object's own text.
  if (difficulty == kUnbeatable) {
    Trigger(*this, *target, kTriggerLockResisted);
    Feedback(*this, kFbLockUnpickable, int32_t(text));
    PlayCreatureSound(CResRef("AMB_D21"), false);
  } else if (skill > int32_t(difficulty)) {
    Trigger(*this, *target, kTriggerOpenedBy);
    if (door != nullptr)
      SetDoorFlags(*this, *door, door->m_doorFlags & ~kDoorLocked);
    else
      SetContainerFlags(*this, *box, box->m_flags & ~kContainerLocked);
    Feedback(*this, kFbLockPicked);
    PlayCreatureSound(CResRef("AMB_D21D"), false);
    // Experience is tied to clearing the lock, and an unlocked object returns earlier, so picking
    // it again earns nothing.
    AddExperience(*this, kXpRowLocks);
  } else {
    Trigger(*this, *target, kTriggerLockResisted);
    Feedback(*this, kFbLockResisted);
    PlayCreatureSound(CResRef("AMB_D21"), false);
  }
  return kDone;
}

// One judge function serves doors, regions and containers, whose trap state lives in different
// fields. An object that carries no active trap ends with kDone and no feedback.
uint16_t CGameSprite::DisarmTrap(CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  auto* box = dynamic_cast<CGameContainer*>(target);
  auto* region = dynamic_cast<CGameTrigger*>(target);
  if (door == nullptr && box == nullptr && region == nullptr) return kFailed;
  const uint16_t approach = region != nullptr ? ApproachRegion(*this, *region) : ApproachSpot(*this, *target, 16);
  if (approach != kDone) return approach;
  // A region can be reached while the creature is still on its way to the launch point, so any
  // remaining path is stopped before the work begins.
  StopWalking(*this);
  const int32_t skill = Stat(*this, kStatRemoveTraps) + D10(*this);
  // The outcome against one difficulty: 1 disarmed, -1 set off, 0 resisted.
  auto judge = [skill](uint32_t difficulty) {
    // With a skill total of 40, difficulty 39 is disarmed, 40 to 65 resists and 66 goes off. A
    // difficulty of 100 is never disarmed.
    if (int32_t(difficulty) < skill && difficulty != kUnbeatable) return 1;
    // The 64-bit subtraction keeps the sign. Difficulty 100 against a skill of 120 gives -20,
    // which resists; in unsigned 32-bit arithmetic it would wrap to a huge number and set the trap
    // off.
    return int64_t(difficulty) - skill > kSetOffMargin ? -1 : 0;
  };
  if (door != nullptr && door->m_trapped != 0) {
    const int outcome = judge(door->m_trapRemove);
    if (outcome == 1) {
      Trigger(*this, *door, kTriggerTrapDisarmed);
      // The trap is cleared before PostDoorState, which sends the fields as they then stand.
      door->m_trapped = 0;
      door->m_highlight = 0;
      Feedback(*this, kFbTrapDisarmed);
      AddExperience(*this, kXpRowTraps);
      PostDoorState(*this, *door);
      return kDone;
    }
    // A trap that goes off does not end the attempt: the sprung trigger is followed by the failure
    // trigger and feedback below.
    if (outcome == -1) {
      Trigger(*this, *door, kTriggerTrapSprung);
      // A trap that resets keeps its state, so there is nothing to announce.
      if ((door->m_doorFlags & kDoorTrapResets) == 0) {
        door->m_trapped = 0;
        PostDoorState(*this, *door);
      }
    }
    Trigger(*this, *door, kTriggerDisarmFailed);
    Feedback(*this, kFbDisarmFailed);
  } else if (region != nullptr && region->m_trapped != 0 && (region->m_triggerFlags & kRegionNoDisarm) == 0) {
    const int outcome = judge(region->m_trapRemove);
    // Captures by reference and reads the fields when called, so it must run after they change.
    auto postState = [&] {
      PostMessage(std::make_unique<CNetMessageRegionState>(region->m_id, region->m_triggerFlags, region->m_trapped,
                                                           region->m_detected));
    };
    if (outcome == 1) {
      Trigger(*this, *region, kTriggerTrapDisarmed);
      region->m_trapped = 0;
      region->m_highlight = 0;
      Feedback(*this, kFbTrapDisarmed);
      AddExperience(*this, kXpRowTraps);
      postState();
      return kDone;
    }
    if (outcome == -1) {
      // Regions use a sprung trigger of their own, unlike doors and containers.
      Trigger(*this, *region, kTriggerRegionSprung);
      if ((region->m_triggerFlags & kRegionTrapResets) == 0) {
        region->m_trapped = 0;
        postState();
      }
    }
    Trigger(*this, *region, kTriggerDisarmFailed);
    Feedback(*this, kFbDisarmFailed);
  } else if (box != nullptr && box->m_trap[kTrapped] != 0) {
    const int outcome = judge(box->m_trap[kTrapRemove]);
    auto postState = [&] {
      PostMessage(std::make_unique<CNetMessageContainerState>(box->m_id, box->m_flags, box->m_trap[kTrapped],
                                                              box->m_trap[kDetected]));
    };
    if (outcome == 1) {
      Trigger(*this, *box, kTriggerTrapDisarmed);
      box->m_nHighlightCountdown = 0;
      // Disarming clears both the trapped and the detected state, while a trap that goes off
      // clears only the trapped state and leaves the detected mark as it was.
      box->SetTrapped(0);
      box->SetTrapDetected(0);
      Feedback(*this, kFbTrapDisarmed);
      AddExperience(*this, kXpRowTraps);
      postState();
      return kDone;
    }
    if (outcome == -1) {
      Trigger(*this, *box, kTriggerTrapSprung);
      if ((box->m_flags & kContainerTrapResets) == 0) {
        box->SetTrapped(0);
        postState();
      }
    }
    Trigger(*this, *box, kTriggerDisarmFailed);
    Feedback(*this, kFbDisarmFailed);
  }
  return kDone;
}

// Checks that theft is permitted, closes in on the target, then rolls once. A successful roll
// chooses an item and copies it to the thief; a failed one may alert the target. Returning
// kStillRunning while walking makes the whole set of checks run again on the next call, so a
// target that turns enemy or busy meanwhile stops the attempt.
uint16_t CGameSprite::PickPocket(CGameSprite* target) {
  if (target == nullptr || !target->IsPresentHere()) return kFailed;
  if (GetLiveStats().m_bStealingBlocked != 0) {
    Feedback(*this, kFbCannotSteal);
    return kFailed;
  }
  CScriptObjectSpec enemy;
  m_liveTypeAI.GetEnemySpec(enemy);
  // Tested on every call with a freshly built enemy specifier, before any walking.
  if (target->GetObjectSpec().Match(enemy, 0, 0, 0)) {
    Feedback(*this, kFbStealFromEnemy);
    return kFailed;
  }
  if (target->m_bBusy) return kFailed;
  const int32_t ax = std::abs(m_pos.x / 16 - target->m_pos.x / 16), ay = std::abs(m_pos.y / 12 - target->m_pos.y / 12);
  // Reach is judged by the larger axis, not the straight-line distance: 2 cells across and 2 down
  // is close enough, 3 across and none down is not.
  const int32_t larger = ax > ay ? ax : ay;
  // Without an area there is no line of sight, so the thief keeps trying to move instead of
  // rolling.
  const bool seen = m_pArea != nullptr &&
                    m_pArea->CheckLineOfSight(m_pos, target->m_pos, GetVisibleTerrainTable(), 0, GetSightRadius()) != 0;
  if (larger * larger > 4 || !seen) {
    const uint16_t status = MoveToObject(target);
    // The end of the walk does not prove reach or sight, so both are tested again on the next
    // call.
    return status == kDone ? kStillRunning : status;
  }
  const CGameRules* rules = Rules();
  if (rules != nullptr && rules->m_nPPBehave[0] != 0) RemoveInvisibility();
  const int32_t mine = Stat(*this, kStatPickPockets), theirs = Stat(*target, kStatPickPockets);
  const int roll = D100();
  // With skills of 60 and 20 the margin is 40: rolls 1 to 39 succeed and 40 fails. A roll of 100
  // fails whatever the margin, and a target skill of 255 cannot be robbed.
  const bool failed = roll == 100 || roll >= mine - theirs || theirs == 255;
  if (!failed) {
    // The slots a thief of this skill may reach, the target's weapon and
    // its launcher left alone.
    bool allowed[kSlotCount] = {};
    // Stays -1 when no launcher is found, which matches no slot in the test below.
    int32_t launcherSlot = -1;
    if (target->m_selectedWeapon >= 0 && target->m_selectedWeapon < kSlotCount) {
      if (CItemInstance* weapon = target->m_equipment[target->m_selectedWeapon].get()) {
        weapon->IsValid();
        const uint8_t* ability = weapon->GetAbility(target->m_selectedWeaponAbility);
        int32_t slot = 0;
        if (ability != nullptr && target->FindLauncher(ability, slot) != nullptr) launcherSlot = slot;
      }
    }
    for (int32_t s = 0; s < kSlotCount; ++s) {
      const int32_t value = rules != nullptr ? rules->GetSltStealValue(s) : 0;
      // A steal value of 0 closes the slot, and others open once the thief's skill reaches the
      // value. Without rules every value is 0, so the search ends with nothing to steal.
      allowed[s] = value != 0 && value <= mine && s != target->m_selectedWeapon && s != launcherSlot;
    }
    const int32_t start = RandomRange(kSlotCount);
    // The parity of the random start also sets the direction: even walks upward, odd walks
    // downward.
    const int32_t step = (start % 2 == 0) ? 1 : -1;
    int32_t found = -1;
    // Visits each slot once, wrapping at both ends. Adding kSlotCount before the remainder matters
    // when walking down: from slot 0 the step gives -1, whose remainder would stay negative and
    // index outside the array.
    for (int32_t i = 0, s = start; i < kSlotCount; ++i, s = (s + step + kSlotCount) % kSlotCount) {
      CItemInstance* item = target->m_equipment[s].get();
      if (!allowed[s] || item == nullptr) continue;
      item->IsValid();
      if (Stealable(item)) {
        found = s;
        break;
      }
    }
    // The theft roll succeeded, so an empty search returns kDone and does not alert the target.
    if (found == -1) {
      Feedback(*this, kFbNothingToSteal);
      return kDone;
    }
    const bool member = IsPartyMember();
    // For a thief outside the party, a roll of 0 takes gold instead, and the item found stays
    // where it is. This comes after the search, so it needs a stealable item to exist.
    if (!member && RandomRange(3) == 0) {
      PostMessage(std::make_unique<CNetMessagePartyGold>(1 + RandomRange(5), uint8_t(1), uint8_t(1)));
      Feedback(*this, kFbStolen);
      return kDone;
    }
    // Party members may receive loot in slots 18 to 33, 16 in all; other creatures may use 15 to
    // 34, 20 in all. Both ends are included.
    const int32_t first = member ? 18 : 15, last = member ? 33 : 34;
    int32_t free = -1;
    for (int32_t s = first; s <= last && free == -1; ++s)
      if (!m_equipment[s]) free = s;
    // Checked before anything is copied or removed, so with no room the target keeps the item.
    if (free == -1) {
      Feedback(*this, kFbNoRoom);
      return kFailed;
    }
    // The copy is made while the target still holds the original, and only then is the removal
    // posted. Reversing the two could leave nothing to copy from.
    m_equipment[free] = std::make_unique<CItemInstance>(*target->m_equipment[found]);
    PostMessage(std::make_unique<CNetMessageRemoveSlotItem>(target->m_id, -1, int16_t(found)));
    Feedback(*this, kFbStolen);
    return kDone;
  }
  // The rules switch each reaction to a failed theft on separately: entry 1 the first trigger,
  // entry 2 the second trigger with its feedback. Without rules neither is sent.
  if (rules != nullptr && rules->m_nPPBehave[1] != 0) Trigger(*this, *target, kTriggerNoticed);
  if (rules != nullptr && rules->m_nPPBehave[2] != 0) {
    Trigger(*this, *target, kTriggerPocketNoticed);
    Feedback(*this, kFbNoticed);
  }
  // The EA tested is the thief's own. The interruption does not depend on the rules and is posted
  // only when the target is in dialog or attacking.
  if (GetEA() <= kMaxNoticedEA && (target->m_bInDialog != 0 || target->IsAttacking()))
    PostMessage(std::make_unique<CNetMessageInterruptDialog>(target->m_id, m_id, kProvoked));
  return kDone;
}
