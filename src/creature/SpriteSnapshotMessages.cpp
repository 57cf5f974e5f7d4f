// The creature snapshot (57) and path (49) messages: their wire layouts, the owner's delta choice and the runs on the other machines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/navigation/PathSearch.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteUpdate.h"

namespace pl = vortan::payload;
using U = CNetMessageSpriteUpdate;

namespace {

// With its terminator the marker is 8 bytes long, so it fits the 9-byte name buffers and passes as
// an ordinary 8-character area name on the wire.
constexpr char kNoArea[] = "NO_AREA";
constexpr int32_t kSearchWidth = 320;

// A step is a cell number counted along rows of 320, with the rows running upwards from y 319.
// Step 0 is cell (0, 319); step 645 has column 5 in row 2 and so is cell (5, 317).
CPoint CellOfStep(int32_t v) { return {v % kSearchWidth, kSearchWidth - 1 - v / kSearchWidth}; }
// Cells are 16 by 12 pixels, so the point (100, 50) lies in cell (6, 4).
CPoint CellOfPoint(int32_t x, int32_t y) { return {x / 16, y / 12}; }
// The larger of the two axis differences counts, so a diagonal neighbour is at distance 1. The
// subtraction is done in 64 bits because the coordinates may come straight from a packet.
int32_t CellDistance(const CPoint& a, const CPoint& b) {
  return int32_t(std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y)));
}
// The last cell a path leads to: its last step, else the destination's cell.
CPoint PathEnd(const int32_t* steps, size_t n, int32_t destX, int32_t destY) {
  // With n at 0 the steps are never read, so a null pointer is fine for a creature without a path.
  return n > 0 ? CellOfStep(steps[n - 1]) : CellOfPoint(destX, destY);
}

// The buffer is cleared first and at most 8 characters are copied into its 9 bytes, so the name is
// always terminated. No area at all gives the marker that FollowArea looks for.
void SetAreaName(char (&out)[9], const CGameArea* area) {
  std::memset(out, 0, sizeof out);
  if (area == nullptr) {
    std::memcpy(out, kNoArea, sizeof kNoArea);
    return;
  }
  const CString name = area->m_resRef.ToString();
  std::strncpy(out, name.GetString(), 8);
}

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01. The
// packed arrays can then be compared and sent as plain bytes.
void PutU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The overlay ids in list order (each entry's first word is its id).
std::vector<uint32_t> OverlayIds(const CGameSprite& c) {
  // The list order is kept, so the same overlays in another order count as a change, both for the
  // owner's choice and for the rebuild in Run.
  std::vector<uint32_t> out;
  out.reserve(c.m_stateOverlays.size());
  for (const CStateOverlay& o : c.m_stateOverlays) out.push_back(uint32_t(o.m_id));
  return out;
}

}  // namespace

// ---- building on the owner

CNetMessageSpriteUpdate::CNetMessageSpriteUpdate(int32_t creature)
    : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {
  // When the id names no creature the fields keep their defaults, and Marshal, which looks the
  // creature up again, writes an empty payload.
  if (const CGameSprite* c = vortan::ResolveCreature(creature)) FillFrom(*c);
}

CNetMessageSpriteUpdate::CNetMessageSpriteUpdate(const CGameSprite& c, int32_t caller, int32_t target)
    : CGameMessage(caller, target), m_target(target), m_caller(caller) {
  FillFrom(c);
}

// Takes the values of every group except the overlays, whatever will be sent later; Marshal reads
// the overlays itself and leaves the choice of groups to ChooseMask.
void CNetMessageSpriteUpdate::FillFrom(const CGameSprite& c) {
  // Outside an area, or with no steps, m_path stays empty, and PathEnd then falls back on the
  // destination.
  if (c.m_pArea != nullptr && c.m_pPath != nullptr && c.m_nPathLength > 0)
    m_path.assign(c.m_pPath, c.m_pPath + c.m_nPathLength);
  m_nPathPosition = uint16_t(c.m_nPathIndex);
  m_nDestinationX = c.m_ptDestination.x;
  m_nDestinationY = c.m_ptDestination.y;
  SetAreaName(m_areaName, c.m_pArea);
  m_nSequence = uint16_t(c.m_nSequence);
  m_nX = c.m_pos.x;
  m_nY = c.m_pos.y;
  m_nFacing = uint16_t(c.m_nDirection);
  // State, statistics and flags come from the live statistics, while the hit points come from the
  // base record. Run writes the hit points back to the base record too.
  const CCreatureStats& live = c.GetLiveStats();
  m_nState = live.m_nState;
  m_nHitPoints = int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  // Entry i holds statistic i + 1. Entry 0 travels with the hit points; entries 1 to 5, statistics
  // 2 to 6, form the armour group.
  for (int i = 0; i < 6; ++i) m_stats[i] = int16_t(live.GetStat(i + 1));
  // The order of these five bytes is the wire format: Run picks them out by the same indexes, so a
  // change here needs the same change there.
  m_identity[0] = c.m_liveTypeAI.m_EnemyAlly;
  m_identity[1] = c.m_liveSpec.m_EnemyAlly;
  m_identity[2] = c.m_snapshotValues.identityStatus;
  m_identity[3] = c.m_liveTypeAI.m_General;
  m_identity[4] = c.m_liveSpec.m_General;
  m_nMoveScale = uint8_t(c.CurrentMoveScale());
  // The status bytes are packed by hand: byte 0 the status byte, 1 to 4 the status value, 5 to 9
  // one byte for each of five statistics, and 10 the active flag.
  m_status[0] = c.m_snapshotValues.statusByte;
  PutU32(m_status + 1, c.m_snapshotValues.statusValue);
  // Run holds the same list in the same order. Statistic 75 lands in m_status[6], which ChooseMask
  // tests, and statistic 58 in m_status[9], which decides in Run whether the creature may move.
  const int32_t statusStats[5] = {150, 75, 63, 169, 58};
  for (int i = 0; i < 5; ++i) m_status[5 + i] = uint8_t(live.GetStat(statusStats[i]));
  m_status[10] = c.m_bActive;
  // The field is unsigned, so a negative statistic is raised to 0 first; otherwise -1 would arrive
  // as 65535.
  m_nTailValue = uint16_t(std::max<int32_t>(live.GetStat(60), 0));
  m_nTailByte = uint8_t(live.GetStat(175));
  for (int i = 0; i < 8; ++i) PutU32(m_flags + 4 * i, live.m_stateFlags[i]);
}

// Compares the message with what was last sent for this creature and answers the groups that
// differ, 0 when there is nothing to send. It clears the request for a full snapshot as it reads
// it, so it should be called once per message written.
uint16_t CNetMessageSpriteUpdate::ChooseMask(const CNetMessageSpriteUpdate& m, CGameSprite& c) {
  CSpriteSnapshotSent& sent = c.m_snapshotSent;
  if (sent.sendEverything) {
    sent.sendEverything = false;
    return kEverything;
  }
  // These four groups describe one motion, and the receiver needs them together to start or
  // redirect a walk.
  const uint16_t moving = kPath | kPosition | kSequence | kFacing;
  uint16_t mask = 0;
  // The path position is not compared: mere progress along an unchanged path sends nothing. The
  // move scale is, because it travels inside the path group.
  if (m.m_path != sent.path || m.m_nDestinationX != sent.destinationX || m.m_nDestinationY != sent.destinationY ||
      m.m_nMoveScale != sent.moveScale)
    mask |= moving;
  // A change into the walk brings path, position and facing along; a change to another sequence
  // sends only the sequence unless those groups differ themselves.
  if (m.m_nSequence != sent.sequence) {
    mask |= kSequence;
    if (m.m_nSequence == kWalkSequence) mask |= kPath | kPosition | kFacing;
  }
  // While walking, position and facing change all the time and each machine walks the path by
  // itself, so they are left out here and sent when the creature is in another sequence.
  if ((m.m_nX != sent.x || m.m_nY != sent.y) && m.m_nSequence != kWalkSequence) mask |= kPosition;
  if (m.m_nFacing != sent.facing && m.m_nSequence != kWalkSequence) mask |= kFacing;
  if (m.m_nState != sent.state) mask |= kState;
  // Statistic 1 shares a group with the hit points, so a change of either sends both.
  if (m.m_nHitPoints != sent.hitPoints || m.m_stats[0] != sent.stats[0]) mask |= kHitPoints;
  if (!std::equal(m.m_stats + 1, m.m_stats + 6, sent.stats + 1)) mask |= kArmour;
  if (OverlayIds(c) != sent.overlays) mask |= kOverlays;
  if (std::memcmp(m.m_identity, sent.identity, sizeof sent.identity) != 0) mask |= kIdentity;
  if (std::memcmp(m.m_status, sent.status, sizeof sent.status) != 0) {
    mask |= kStatus;
    // Statistic 75 decides whether the creature is placed exactly: the
    // motion goes with it.
    if (m.m_status[6] != sent.status[6]) mask |= moving;
  }
  if (std::memcmp(m.m_flags, sent.flags, sizeof sent.flags) != 0) mask |= kFlags;
  // The area goes with every message that has something else to say, and a change of area alone is
  // also enough to send one.
  if (mask == 0 && CResRef(m.m_areaName) == sent.area) return 0;
  return uint16_t(mask | kArea);
}

// An empty payload means that there is nothing to send. Each group written is also noted in the
// creature's sent record, so a second call with nothing changed in between finds no difference and
// writes nothing.
void CNetMessageSpriteUpdate::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  char area[9];
  SetAreaName(area, c->m_pArea);
  const std::vector<uint32_t> overlays = OverlayIds(*c);
  const uint16_t mask = ChooseMask(*this, *c);
  if (mask == 0) return;
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(mask);
  CSpriteSnapshotSent& sent = c->m_snapshotSent;
  // The groups carry no tags of their own: the reader finds them only by the mask and this shared
  // order. Writer and reader must therefore handle each group with the same fields in the same
  // sequence.
  for (uint16_t group : kWireOrder) {
    if ((mask & group) == 0) continue;
    switch (group) {
      case kPath: {
        // The reader takes a count with the top bit set as negative and refuses it, so at most
        // 32767 steps are written, and the sent record keeps just those.
        const size_t n = std::min<size_t>(m_path.size(), 0x7FFF);
        w.U16(uint16_t(n));
        for (size_t i = 0; i < n; ++i) w.U32(uint32_t(m_path[i]));
        w.U16(m_nPathPosition);
        w.I32(m_nDestinationX);
        w.I32(m_nDestinationY);
        w.U8(m_nMoveScale);
        sent.path.assign(m_path.begin(), m_path.begin() + long(n));
        sent.pathPosition = m_nPathPosition;
        sent.destinationX = m_nDestinationX;
        sent.destinationY = m_nDestinationY;
        sent.moveScale = m_nMoveScale;
        break;
      }
      case kPosition:
        w.I32(m_nX);
        w.I32(m_nY);
        sent.x = m_nX;
        sent.y = m_nY;
        break;
      case kSequence:
        w.U16(m_nSequence);
        sent.sequence = m_nSequence;
        break;
      case kFacing:
        w.U16(m_nFacing);
        sent.facing = m_nFacing;
        break;
      case kState:
        w.U32(m_nState);
        sent.state = m_nState;
        break;
      case kHitPoints:
        w.U16(uint16_t(m_nHitPoints));
        w.U16(uint16_t(m_stats[0]));
        sent.hitPoints = m_nHitPoints;
        sent.stats[0] = m_stats[0];
        break;
      case kArmour:
        for (int i = 1; i < 6; ++i) w.U16(uint16_t(m_stats[i]));
        std::copy(m_stats + 1, m_stats + 6, sent.stats + 1);
        break;
      case kOverlays: {
        // Held to the same limit as the path, since the reader checks both counts with the same
        // helper.
        const size_t n = std::min<size_t>(overlays.size(), 0x7FFF);
        w.U16(uint16_t(n));
        for (size_t i = 0; i < n; ++i) w.U32(overlays[i]);
        sent.overlays.assign(overlays.begin(), overlays.begin() + long(n));
        break;
      }
      case kIdentity:
        w.Bytes(m_identity, sizeof m_identity);
        std::memcpy(sent.identity, m_identity, sizeof m_identity);
        break;
      case kStatus:
        w.Bytes(m_status, sizeof m_status);
        std::memcpy(sent.status, m_status, sizeof m_status);
        break;
      case kArea:
        w.ResNameText(CResRef(area));
        sent.area = CResRef(area);
        break;
      case kFlags:
        w.Bytes(m_flags, sizeof m_flags);
        std::memcpy(sent.flags, m_flags, sizeof m_flags);
        break;
      default:
        break;
    }
  }
  // The tail closes every message and has no mask bit. ChooseMask does not look at it, so a change
  // of these two values alone waits for the next message that has another reason to go.
  w.U16(m_nTailValue);
  w.U8(m_nTailByte);
  payload = w.Take();
}

// ---- reading on the other machines

bool CNetMessageSpriteUpdate::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  uint16_t mask = 0;
  if (!in.Required(t) || !in.U16(mask)) return false;
  auto count = [&](uint16_t& n) {
    // A count past what is left of the payload rejects the message before
    // anything is allocated.
    if (!in.U16(n)) return false;
    // Each entry takes 4 bytes, so a count of 10 with only 36 bytes left is refused. The signed
    // test refuses counts of 0x8000 and above.
    if (int16_t(n) < 0 || size_t(n) * 4 > in.Remaining()) return in.Fail();
    return true;
  };
  for (uint16_t group : kWireOrder) {
    if ((mask & group) == 0) continue;
    bool ok = true;
    switch (group) {
      case kPath: {
        uint16_t n = 0;
        ok = count(n);
        // After a refused count the vector is emptied and the loop does not run, so no entry is
        // touched.
        m_path.assign(ok ? n : 0, 0);
        for (uint16_t i = 0; ok && i < n; ++i) {
          uint32_t v = 0;
          ok = in.U32(v);
          m_path[i] = int32_t(v);
        }
        uint8_t scale = 0;
        // The position is the next step's index: at most the path's length.
        ok = ok && in.U16(m_nPathPosition) && m_nPathPosition <= m_path.size() && in.I32(m_nDestinationX) &&
             in.I32(m_nDestinationY) && in.U8(scale);
        m_nMoveScale = scale;
        break;
      }
      case kPosition:
        ok = in.I32(m_nX) && in.I32(m_nY);
        break;
      case kSequence:
        ok = in.U16(m_nSequence);
        break;
      case kFacing:
        ok = in.U16(m_nFacing);
        break;
      case kState:
        ok = in.U32(m_nState);
        break;
      case kHitPoints: {
        uint16_t hp = 0, s1 = 0;
        ok = in.U16(hp) && in.U16(s1);
        m_nHitPoints = int16_t(hp);
        m_stats[0] = int16_t(s1);
        break;
      }
      case kArmour:
        for (int i = 1; ok && i < 6; ++i) {
          uint16_t v = 0;
          ok = in.U16(v);
          m_stats[i] = int16_t(v);
        }
        break;
      case kOverlays: {
        uint16_t n = 0;
        ok = count(n);
        m_overlays.assign(ok ? n : 0, 0);
        for (uint16_t i = 0; ok && i < n; ++i) ok = in.U32(m_overlays[i]);
        break;
      }
      case kIdentity:
        ok = in.Bytes(m_identity, sizeof m_identity);
        break;
      case kStatus:
        ok = in.Bytes(m_status, sizeof m_status);
        break;
      case kArea: {
        CResRef name;
        ok = in.ResNameText(name);
        std::memset(m_areaName, 0, sizeof m_areaName);
        std::strncpy(m_areaName, name.ToString().GetString(), 8);
        break;
      }
      case kFlags:
        ok = in.Bytes(m_flags, sizeof m_flags);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  // The tail must end the packet exactly: bytes left over mean that the two sides disagree about
  // the layout, and the message is refused.
  if (!in.U16(m_nTailValue) || !in.U8(m_nTailByte) || !in.AtEnd()) return false;
  // Mask and ids are stored only after everything has been read. The group fields above may
  // already be filled when a later group fails, so a message that answered false must not be run.
  m_nMask = mask;
  m_targetId = m_callerId = m_target = m_caller = t;
  return true;
}

namespace {

// The view goes to the party leader's area when the area it shows holds
// no party member any more.
void ViewFollowsLeader(CMerGame& game) {
  CGameArea* visible = game.GetVisibleArea();
  // A single party member still in the shown area keeps the view where it is; so does a leader who
  // is missing or in no area.
  if (visible == nullptr || visible->m_nPartyPresence != 0) return;
  const CGameSprite* leader = vortan::ResolveCreature(game.GetPartyMemberId(0));
  if (leader == nullptr || leader->m_pArea == nullptr) return;
  game.RefreshSelection();
  game.SwitchVisibleAreaTo(*leader->m_pArea);
}

bool AreaResourceExists(const char* name) {
  return dimmFindResource(CResRef(name), CGameArea::kAreaResourceType, false) != nullptr;
}

// Step 3 of the run: the creature is brought to the area the owner named.
// The creature may be deleted on the way; answers it as it is afterwards.
CGameSprite* FollowArea(CNetMessageSpriteUpdate& m, CGameSprite* c, CMerGame& game) {
  // The id is kept because the calls below may delete the creature. After each of them it is
  // looked up again, and the old pointer must not be used.
  const int32_t id = c->m_id;
  if (std::strcmp(m.m_areaName, kNoArea) == 0) {
    game.m_bAreaTransfer = 1;
    if (c->m_pArea != nullptr) {
      // A creature that is not global would go with its removal, so the mark is lifted for the
      // call and then put back through the id.
      const int32_t keep = c->m_bDeleteOnRemove;
      if (!c->m_bGlobal) c->m_bDeleteOnRemove = 0;  // the copy outlives its removal
      c->RemoveFromArea();
      if (CGameSprite* again = vortan::ResolveCreature(id)) again->m_bDeleteOnRemove = keep;
    }
    // The flag is lowered before the view moves, so that it covers the removal alone.
    game.m_bAreaTransfer = 0;
    ViewFollowsLeader(game);
    return vortan::ResolveCreature(id);
  }
  const CGameSprite* leader = vortan::ResolveCreature(game.GetPartyMemberId(0));
  // A creature in the following list goes where the leader is on this machine, even if the owner
  // named another area. The message itself is rewritten, so the later steps of Run use the
  // leader's position as well.
  if (game.IsInFollowingList(id) && leader != nullptr && leader->m_pArea != nullptr &&
      !(leader->m_pArea->m_resRef == CResRef(m.m_areaName))) {
    SetAreaName(m.m_areaName, leader->m_pArea);
    m.m_nX = leader->m_pos.x;
    m.m_nY = leader->m_pos.y;
  }
  // The state group takes effect here, before any move, and not in Run's statistics step.
  c->m_derivedStats.m_nState = m.m_nState;
  // Bit 0x800 is only taken out of the base record, never put in: a saved 0x801 becomes 0x001 when
  // the owner's state lacks the bit, and stays as it is otherwise.
  const uint32_t saved = c->m_baseStats.U32(CCreatureFileHeader::kState);
  if ((saved & 0x800) != 0 && (m.m_nState & 0x800) == 0)
    c->m_baseStats.SetU32(CCreatureFileHeader::kState, saved & ~0x800u);

  CGameArea* named = game.GetLoadedArea(CResRef(m.m_areaName));
  // A loaded area counts as existing even when no resource of its name is
  // registered (an area built in place).
  if ((named != nullptr && c->m_pArea == named) || (named == nullptr && !AreaResourceExists(m.m_areaName))) return c;
  const CPoint point(m.m_nX, m.m_nY);
  // The message's position is a pixel point, and MoveToArea gets it as such; only the global
  // creature's entry below searches for an open cell first.
  if (!c->m_bGlobal) {
    c->MoveToArea(CString(m.m_areaName), point, 0, 0, 1, c->m_pos);
    return vortan::ResolveCreature(id);
  }
  if (c->m_pArea == nullptr) {
    if (named == nullptr) named = game.LoadArea(CString(m.m_areaName), 0, 0);
    // Loading an area may change the set of objects, so the creature is looked up again before its
    // terrain table is read.
    c = vortan::ResolveCreature(id);
    if (named == nullptr || c == nullptr) return c;
    const CPoint cell = named->m_searchMap.FindNearestOpenPoint(point.x / 16, point.y / 12, c->GetTerrainTable(),
                                                                c->GetPersonalSpace(), 0xFFFF);
    const bool lying = (c->m_baseStats.U32(CCreatureFileHeader::kState) & 0x800) != 0 && c->m_pAnimation != nullptr &&
                       c->m_pAnimation->CanLieDown();
    game.m_bAreaTransfer = 1;
    // The creature is put in the middle of the cell found: cell (6, 4) gives the point (104, 54).
    c->AddToArea(named, CPoint(cell.x * 16 + 8, cell.y * 12 + 6), 0, lying ? 1 : 0);
    game.m_bAreaTransfer = 0;
    return vortan::ResolveCreature(id);
  }
  // A creature the game keeps travels by its own action, and the view
  // follows as it does for a removal.
  c->ClearActionQueue();
  CScriptAction travel(CGameSprite::kTravelAction, point, 0, 1);
  travel.m_string1 = CString(m.m_areaName);
  // The action is made current and dispatched at once, so the journey begins within this run. The
  // position just goes along as the action's point.
  c->SetCurrentAction(travel);
  c->DispatchAction();
  ViewFollowsLeader(game);
  return vortan::ResolveCreature(id);
}

}  // namespace

// Answers the movement per step in 1024ths. Vertical distances are stretched by 4/3 because a cell
// is 16 wide but 12 high, so the length is measured in square units. From (0, 0) to (30, 30) the
// stretched offset is (30, 40) and the distance 50.
CPoint CNetMessageSpriteUpdate::StepToward(const CPoint& from, const CPoint& to, int32_t s) {
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  const double dd = std::sqrt(16.0 * double(dy) * double(dy) / 9.0 + double(dx) * double(dx));
  const int64_t d = int64_t(dd + 0.5);
  // Already at the goal, or with no speed, there is no step; this also keeps the divisions below
  // from dividing by zero.
  if (d == 0 || s <= 0) return {0, 0};
  const int64_t ex = dx * 1024, ey = ((4 * dy) / 3) * 1024;
  int64_t x = 0, y = 0;
  // Small scales are applied directly: for the offset (30, 40), distance 50 and scale 5 the step
  // is (3072, 4096), that is 3 and 4 units.
  if (s <= 8) {
    x = ex * s / d;
    y = ey * s / d;
  } else {
    // Larger scales first round the walk to a whole number of steps, at least one. Distance 50 at
    // scale 10 gives (5 + 50) / 10 = 5 steps, each (6144, 8192).
    const int64_t t = d < s ? 1 : (s / 2 + d) / s;
    x = ex / t;
    y = ey / t;
  }
  // Coordinates from a packet can lie so far apart that the 64-bit result does not fit; it is held
  // at the 32-bit limits instead of wrapping.
  auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp32(x), clamp32(y)};
}

void CNetMessageSpriteUpdate::Run() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  CMerGame* game = vortan::GetGame();
  // The machine that controls the creature is the source of these values and must not take them
  // back from a message, so the run is for the other machines in an active session.
  if (c == nullptr || game == nullptr || !vortan::SessionActive(s) || c->IsControlledHere()) return;
  const int32_t id = c->m_id;
  // A full snapshot places a standing creature exactly, even when it is less than two cells off.
  const bool full = m_nMask == kEverything;

  // 2: the absent groups from the creature as it is here.
  if ((m_nMask & kFlags) == 0)
    for (int i = 0; i < 8; ++i) PutU32(m_flags + 4 * i, c->m_derivedStats.m_stateFlags[i]);
  // The gaps are filled before FollowArea may move the creature. With the area absent this names
  // its own area, so step 3 normally leaves it where it is.
  if ((m_nMask & kArea) == 0) SetAreaName(m_areaName, c->m_pArea);
  if ((m_nMask & kPosition) == 0) m_nX = c->m_pos.x, m_nY = c->m_pos.y;
  if ((m_nMask & kSequence) == 0) m_nSequence = uint16_t(c->m_nSequence);
  if ((m_nMask & kFacing) == 0) m_nFacing = uint16_t(c->m_nDirection);
  if ((m_nMask & kState) == 0) m_nState = c->m_derivedStats.m_nState;
  // With the local path filled in, both path ends below are the same and a walk in progress is not
  // started anew.
  if ((m_nMask & kPath) == 0) {
    m_nMoveScale = uint8_t(c->CurrentMoveScale());
    m_nDestinationX = c->m_ptDestination.x;
    m_nDestinationY = c->m_ptDestination.y;
    m_path.clear();
    m_nPathPosition = 0;
    if (c->m_pArea != nullptr && c->m_pPath != nullptr && c->m_nPathLength > 0) {
      m_path.assign(c->m_pPath, c->m_pPath + c->m_nPathLength);
      m_nPathPosition = uint16_t(c->m_nPathIndex);
    }
  }
  if ((m_nMask & kHitPoints) == 0) {
    m_nHitPoints = int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints));
    m_stats[0] = int16_t(c->m_derivedStats.GetStat(1));
  }

  // 3: the area.
  c = FollowArea(*this, c, *game);
  if (c == nullptr) return;

  // 4: the motion, only in an area.
  if (c->m_pArea != nullptr) {
    // Four cases follow from who is walking, here and at the owner. In all of them a difference of
    // one cell is tolerated, so that small timing differences do not make the creature jump about.
    const uint16_t S = m_nSequence;
    const bool walkingThere = S == kWalkSequence, walkingHere = c->m_nSequence == kWalkSequence;
    const bool alive = m_nHitPoints > 0;
    const bool hasPosition = (m_nMask & kPosition) != 0;
    const CPoint theirCell = CellOfPoint(m_nX, m_nY), ourCell = c->CurrentCell();
    const CPoint theirEnd = PathEnd(m_path.data(), m_path.size(), m_nDestinationX, m_nDestinationY);
    const CPoint ourEnd = PathEnd(c->m_pPath, c->m_pPath != nullptr ? size_t(std::max<int16_t>(c->m_nPathLength, 0)) : 0,
                                  c->m_ptDestination.x, c->m_ptDestination.y);
    auto setSequence = [&] {
      uint8_t sequence = uint8_t(S);
      c->AdjustAttackSequence(sequence);
      c->SetSequence(sequence);
    };
    auto jump = [&] { c->JumpToPoint(CPoint(m_nX, m_nY), 0, 0, 0, full ? 1 : 0); };
    // SetPath is handed a fresh array, not the message's own storage; nothing here frees it
    // afterwards.
    auto givePath = [&] {
      const int16_t n = int16_t(std::min<size_t>(m_path.size(), 0x7FFF));
      auto* cells = new int32_t[size_t(n)];
      std::copy(m_path.begin(), m_path.begin() + n, cells);
      c->SetPath(cells, n);
    };
    // Both stand: sequence and facing are always taken over, but a creature without hit points is
    // not moved.
    if (!walkingThere && !walkingHere) {
      setSequence();
      if (alive && (CellDistance(theirCell, ourCell) >= 2 || full)) jump();
      c->SetFacing(int16_t(m_nFacing));
    } else if (!walkingThere && walkingHere) {
      // The owner has stopped while the copy still walks. If the copy's path ends within a cell of
      // the owner's place it may finish its walk; otherwise it is stopped and, when a position was
      // sent, moved there.
      if (alive && CellDistance(theirCell, ourEnd) >= 2) {
        setSequence();
        if (hasPosition) jump();
        c->SetFacing(int16_t(m_nFacing));
      }
    } else if (walkingThere && walkingHere) {
      // Two walks that end within a cell of each other count as the same walk, and the copy goes
      // on undisturbed even if the steps between differ.
      if (CellDistance(theirEnd, ourEnd) >= 2 && alive && !m_path.empty()) {
        if (hasPosition) jump();
        setSequence();
        givePath();
        // The index is set after SetPath, since it refers to the new path, and only if the
        // creature has one.
        if (c->m_pPath != nullptr) c->m_nPathIndex = int16_t(m_nPathPosition);
        c->SetFootstepSound();
      }
    } else if (alive && !m_path.empty() && CellDistance(theirEnd, ourCell) >= 2) {
      const CPoint first = CellOfStep(m_path[0]);
      bool jumped = false;
      // The copy starts from where it stands when it is next to the path's first step and the way
      // is long enough to catch up. It is moved first when it is two or more cells from that step,
      // or when the path's end is less than three cells from it.
      if (hasPosition && (CellDistance(ourCell, first) >= 2 || CellDistance(theirEnd, first) < 3)) {
        jump();
        jumped = true;
      }
      setSequence();
      givePath();
      // The owner's index fits only a creature placed where the owner's is, or a path already used
      // up, such as position 5 of 5 steps. A copy that was not moved keeps the index SetPath left.
      if (c->m_pPath != nullptr && (jumped || m_path.size() <= m_nPathPosition))
        c->m_nPathIndex = int16_t(m_nPathPosition);
      c->SetFootstepSound();
    }
    // The step per move depends on the scale, so a changed scale needs a new step towards the
    // destination, or the creature would go on at the old speed.
    if (c->m_pAnimation != nullptr && m_nMoveScale != c->m_pAnimation->GetCurrentMoveScale() && c->m_pPath != nullptr) {
      c->m_pAnimation->SetCurrentMoveScale(m_nMoveScale);
      const CPoint step = StepToward(c->m_pos, c->m_ptDestination, m_nMoveScale);
      c->m_nStepX = step.x;
      c->m_nStepY = step.y;
    }
  }

  // 5: statistics.
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(m_nHitPoints));
  c->m_derivedStats.SetStat(1, m_stats[0]);
  if (m_nMask & kArmour)
    for (int i = 1; i < 6; ++i) c->m_derivedStats.SetStat(i + 1, m_stats[i]);

  // 6: the status group.
  if (m_nMask & kStatus) {
    c->m_snapshotValues.statusByte = m_status[0];
    c->m_snapshotValues.statusValue = GetU32(m_status + 1);
    CCreatureStats& live = c->GetLiveStats();
    const int32_t statusStats[5] = {150, 75, 63, 169, 58};
    for (int i = 0; i < 5; ++i) live.SetStat(statusStats[i], m_status[5 + i]);
    // Statistic 58 at 0 does not by itself allow movement: the live state, statistic 70 and the
    // freeze must allow it too. If they do not, mayMove keeps its former value.
    if (m_status[9] == 0) {
      const uint32_t state = live.m_nState;
      if (live.GetStat(70) == 0 && (state & 0xC0) == 0 &&
          (game->m_nFreezeCountdown <= 0 || game->m_nFreezeOwnerId == id || live.GetStat(197) != 0) &&
          ((state & 0x800) == 0 || c->m_nSequence == 5))
        c->m_snapshotValues.mayMove = 1;
    } else {
      if (c->m_pAnimation != nullptr) c->m_pAnimation->SetCurrentMoveScale(0);
      c->m_snapshotValues.mayMove = 0;
    }
    c->SetActive(m_status[10] != 0);
  }

  // 7: identity.
  if (m_nMask & kIdentity) {
    // The live type is copied so that only the two sent fields change. The live spec's fields are
    // written after SetObjectSpecs, so the owner's values stand last.
    CScriptObjectSpec spec = c->m_liveTypeAI;
    spec.m_EnemyAlly = m_identity[0];
    spec.m_General = m_identity[3];
    c->SetObjectSpecs(spec, false, false);
    // Values from 30 upwards leave the list; 29 still stays in it.
    if (m_identity[0] > 29) game->RemoveFromNpcListA(id);
    c->m_liveSpec.m_EnemyAlly = m_identity[1];
    c->m_liveSpec.m_General = m_identity[4];
    c->m_snapshotValues.identityStatus = m_identity[2];
  }

  // 8: overlays.
  if ((m_nMask & kOverlays) && OverlayIds(*c) != m_overlays) {
    // The overlays are rebuilt in the owner's order, and only when the lists differ, so an
    // unchanged set is not taken off and put on again.
    c->m_stateOverlays.clear();
    for (uint32_t overlay : m_overlays) c->AddStateOverlay(int32_t(overlay));
  }

  // 9: the flag set.
  if (m_nMask & kFlags)
    for (int i = 0; i < 8; ++i) c->m_derivedStats.m_stateFlags[i] = GetU32(m_flags + 4 * i);

  // 10: the screens hear of it; the tail.
  vortan::GetAppHost().OnCharacterChanged(id);
  // The tail is present in every message and is therefore applied without looking at the mask.
  c->m_derivedStats.SetStat(60, m_nTailValue);
  c->m_derivedStats.SetStat(175, m_nTailByte);
}

// ---- the path message

CNetMessageSpritePath::CNetMessageSpritePath(int32_t target, int32_t currentCell, const int32_t* cells, int16_t length,
                                             uint16_t pathPosition, const CPoint& goal)
    : CGameMessage(target), m_currentCell(currentCell), m_goal(goal) {
  // Without cells or with a length below 1 the path stays empty, and the goal alone says where the
  // walk ends.
  if (cells != nullptr && length >= 1) {
    m_cells.assign(cells, cells + length);
    m_nPathPosition = pathPosition;
  }
  // The area is the one the creature is in while the message is built. Run compares it by name, so
  // a path that arrives after a change of area is dropped.
  SetAreaName(m_areaName, [&]() -> const CGameArea* {
    const CGameSprite* c = vortan::ResolveCreature(target);
    return c != nullptr ? c->m_pArea : nullptr;
  }());
}

void CNetMessageSpritePath::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  const size_t n = std::min<size_t>(m_cells.size(), 0x7FFF);
  w.ResNameText(CResRef(m_areaName));
  w.U32(uint32_t(m_currentCell));
  w.U16(uint16_t(n));
  w.U16(m_nPathPosition);
  w.I32(m_goal.x);
  w.I32(m_goal.y);
  // The steps come last, which lets the reader check their count against the exact number of bytes
  // left.
  for (size_t i = 0; i < n; ++i) w.U32(uint32_t(m_cells[i]));
  payload = w.Take();
}

bool CNetMessageSpritePath::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  CResRef area;
  uint32_t start = 0;
  uint16_t n = 0, position = 0;
  int32_t x = 0, y = 0;
  if (!in.Required(t) || !in.ResNameText(area) || !in.U32(start) || !in.U16(n) || !in.U16(position) || !in.I32(x) ||
      !in.I32(y))
    return false;
  // The position is the next step's index: at most the path's length.
  if (int16_t(n) < 0 || position > n || size_t(n) * 4 != in.Remaining()) return false;
  m_cells.assign(n, 0);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t v = 0;
    if (!in.U32(v)) return false;
    m_cells[i] = int32_t(v);
  }
  std::memset(m_areaName, 0, sizeof m_areaName);
  std::strncpy(m_areaName, area.ToString().GetString(), 8);
  m_currentCell = int32_t(start);
  m_nPathPosition = position;
  m_goal = CPoint(x, y);
  ReceivedTarget(t);
  return true;
}

void CNetMessageSpritePath::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  // The creature's own area is loaded: the name must be its name.
  if (c == nullptr || c->m_pArea == nullptr || !(c->m_pArea->m_resRef == CResRef(m_areaName))) return;
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  // A creature controlled elsewhere that is already on its way to within a cell of the same end
  // keeps its path, so a repeated message does not disturb it.
  if (session && !c->IsControlledHere() && c->m_nSequence == 10) {
    const CPoint ours = PathEnd(c->m_pPath, c->m_pPath != nullptr ? size_t(std::max<int16_t>(c->m_nPathLength, 0)) : 0,
                                c->m_ptDestination.x, c->m_ptDestination.y);
    const CPoint theirs = PathEnd(m_cells.data(), m_cells.size(), m_goal.x, m_goal.y);
    if (CellDistance(ours, theirs) < 2) return;
  }
  // Step numbers out of range show up as negative cells: -1 gives column -1, and 102400 gives row
  // 320 and so y -1. Both are refused below.
  const CPoint start = CellOfStep(m_currentCell);
  // Area positions are 16-bit in every area file: a start cell outside
  // them comes from a broken or hostile packet, and the jump to it would
  // overflow the creature's fixed-point place.
  if (start.x < 0 || start.y < 0 || int64_t(start.x) * 16 > 0x7FFF || int64_t(start.y) * 12 > 0x7FFF) {
    vortan::LogWarn("Path message for creature %d refused: its start cell (%d, %d) lies outside every area", m_target,
                    start.x, start.y);
    return;
  }
  // The steps are only valid from their start cell. In a session the creature is put there;
  // without one a creature that has since moved on simply ignores the path.
  if (!(c->CurrentCell() == start)) {
    if (!session) return;
    c->JumpToPoint(CPoint(start.x * 16, start.y * 12), 0, 0, 0, 1);
  }
  const int16_t n = int16_t(std::min<size_t>(m_cells.size(), 0x7FFF));
  // An empty path is passed as a null array with length 0, which then replaces the path the
  // creature had.
  int32_t* copy = n > 0 ? new int32_t[size_t(n)] : nullptr;
  std::copy(m_cells.begin(), m_cells.begin() + n, copy);
  c->SetPath(copy, n);
  if (c->m_pPath != nullptr) c->m_nPathIndex = int16_t(m_nPathPosition);
  c->SetFootstepSound();
  // Only the machine in control raises this mark; the copies elsewhere leave it alone.
  if (c->IsControlledHere()) c->m_bSpriteUpdatePending = 1;
}

// ---- 51 a walk asked: target, u8 flag, u8 has-request, then a point
// (2 x i32) or the area's name and the search request's record

CNetMessageSpritePathRequest::CNetMessageSpritePathRequest() = default;
CNetMessageSpritePathRequest::~CNetMessageSpritePathRequest() = default;

CNetMessageSpritePathRequest::CNetMessageSpritePathRequest(int32_t target, uint8_t flag, const CPoint& point)
    : CGameMessage(target), m_nFlag(flag), m_point(point) {}

// The message takes over the request: the caller must not delete it, and it is freed with the
// message unless Run passes it on.
CNetMessageSpritePathRequest::CNetMessageSpritePathRequest(int32_t target, uint8_t flag, CSearchRequest* request)
    : CGameMessage(target), m_nFlag(flag), m_pRequest(request) {}

void CNetMessageSpritePathRequest::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_nFlag);
  // This byte tells the reader which of the two forms follows.
  w.U8(m_pRequest != nullptr ? 1 : 0);
  if (m_pRequest == nullptr) {
    w.I32(m_point.x);
    w.I32(m_point.y);
  } else {
    const CGameSprite* c = vortan::ResolveCreature(m_targetId);
    w.ResNameText(c != nullptr && c->m_pArea != nullptr ? c->m_pArea->m_resRef : CResRef());
    // The record is written without a length, so it must stay the last thing in the payload: the
    // reader takes everything that is left as the record.
    const std::vector<uint8_t> record = MarshalSearchRequest(*m_pRequest);
    w.Bytes(record.data(), record.size());
  }
  payload = w.Take();
}

bool CNetMessageSpritePathRequest::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t t = -1;
  uint8_t flag = 0, has = 0;
  if (!in.Required(t) || !in.U8(flag) || !in.U8(has)) return false;
  // Any value other than 0 means that a request follows.
  if (has == 0) {
    int32_t x = 0, y = 0;
    if (!in.I32(x) || !in.I32(y) || !in.AtEnd()) return false;
    m_point = CPoint(x, y);
  } else {
    CResRef area;
    if (!in.ResNameText(area)) return false;
    std::vector<uint8_t> record(in.Remaining());
    if (!in.Bytes(record.data(), record.size())) return false;
    auto request = std::make_unique<CSearchRequest>();
    // Counts past the record's end fail it; so do bytes after it.
    if (!UnmarshalSearchRequest(record.data(), record.size(), *request) ||
        MarshalSearchRequest(*request).size() != record.size())
      return false;
    // The lists keep only the objects this machine knows; the requester is
    // the creature named, the search map that of the area of that name.
    std::vector<int32_t> companions, targets;
    for (uint8_t i = 0; i < request->m_nCompanions; ++i)
      if (vortan::ResolveObject(request->m_pCompanions[i]) != nullptr) companions.push_back(request->m_pCompanions[i]);
    for (uint8_t i = 0; i < request->m_nTargets; ++i)
      if (vortan::ResolveObject(request->m_pTargets[i]) != nullptr) targets.push_back(request->m_pTargets[i]);
    // Filtering can only shorten the lists, so their sizes still fit the 8-bit counts they came
    // from.
    request->SetCompanions(companions.data(), uint8_t(companions.size()));
    request->SetTargets(targets.data(), uint8_t(targets.size()));
    // The sender's requester and search map mean nothing on this machine, so both are set anew;
    // the map stays null when the area is not loaded here.
    request->m_nRequester = t;
    CMerGame* game = vortan::GetGame();
    CGameArea* loaded = game != nullptr ? game->GetLoadedArea(area) : nullptr;
    request->m_pSearchMap = loaded != nullptr ? &loaded->m_searchMap : nullptr;
    // The message takes the request only after every check has passed; on an earlier failure the
    // local pointer frees it.
    m_pRequest = std::move(request);
  }
  m_nFlag = flag;
  ReceivedTarget(t);
  return true;
}

void CNetMessageSpritePathRequest::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  if (m_pRequest == nullptr) {
    // The flag is used only in the request form; a plain point does not need it.
    c->WalkToPoint(m_point, false);
    return;
  }
  // The mode is read before the call because release() empties the pointer, and the order in which
  // arguments are evaluated is not fixed. The request then belongs to WalkStep, so this message
  // can be run with it only once.
  const uint8_t mode = m_pRequest->m_nQueueMode;
  c->WalkStep(m_pRequest.release(), m_nFlag != 0, mode);
}
