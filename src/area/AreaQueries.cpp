// Object queries of an area: ranges, polygons, N-th nearest and farthest, doors, containers, regions, entrances.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/PolygonFill.h"

using vortan::GetGame;
using vortan::ResolveObject;

namespace {

// Bits tested against a creature's m_nState. CreatureState answers 0 for other kinds, so none of
// these bits ever shows on a door or container.
constexpr uint32_t kStateAsleep = 0x01;
constexpr uint32_t kStateInvisible = 0x10;
constexpr uint32_t kStateDead = 0x800;

// The isometric y: a y difference counts 4/3 as much as an x difference.
int64_t IsoY(int32_t y) { return int64_t(y) * 4 / 3; }

// The type is compared first, then the cast confirms it, so a null object, another kind or a
// failed cast all answer null. The creature helpers below rest on that single answer.
const CGameSprite* AsCreature(const CAreaObject* obj) {
  if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeCreature) return nullptr;
  return dynamic_cast<const CGameSprite*>(obj);
}

uint32_t CreatureState(const CAreaObject* obj) {
  const CGameSprite* c = AsCreature(obj);
  return c != nullptr ? c->GetLiveStats().m_nState : 0;
}

bool IsDead(const CAreaObject* obj) { return (CreatureState(obj) & kStateDead) != 0; }

// The creature fitness tests; other kinds pass them.
bool IsPresent(const CAreaObject* obj) {
  const CGameSprite* c = AsCreature(obj);
  return c == nullptr || c->IsPresent();
}

// Two independent grounds hide a creature: the invisible bit in its state, or HasStatProtection.
// Either one is enough.
bool IsHidden(const CAreaObject* obj) {
  const CGameSprite* c = AsCreature(obj);
  return c != nullptr && ((c->GetLiveStats().m_nState & kStateInvisible) != 0 || c->HasStatProtection());
}

bool IsProtectedFrom(const CAreaObject* obj, const CScriptObjectSpec& searcher) {
  const CGameSprite* c = AsCreature(obj);
  return c != nullptr && c->IsProtectedFrom(searcher);
}

// An id of -1 is refused even when a portrait slot holds -1, so a searcher without a valid id
// never passes for a party member. Without a game the answer is false.
bool IsPartyMember(int32_t id) {
  const CMerGame* game = GetGame();
  if (game == nullptr) return false;
  for (int32_t member : game->m_portraitOrder)
    if (member == id && id != -1) return true;
  return false;
}

// The area-wide queries pass matchFlag and its negation as f1 and f2, so exactly one of the two is
// non-zero. The N-th nearest and farthest searches pass 0 for all three.
bool Matches(const CAreaObject* obj, const CScriptObjectSpec& pattern, int32_t f1, int32_t f2, int32_t f3) {
  return obj->GetObjectSpec().Match(pattern, f1, f2, f3);
}

// Walks outward from a node, one step back then one step forward, until
// both directions are exhausted; visit answers false to end a direction.
template <typename Visit>
void WalkOutward(const CObjectIdList& list, POSITION from, Visit visit) {
  // Both cursors are stepped off the starting node before the loop, so that node is never visited
  // and a searcher cannot find itself. Starting from C in A B C D E, the visits run B, D, A, E.
  // The node must be non-null and belong to this list.
  POSITION back = from, fwd = from;
  const_cast<CObjectIdList&>(list).GetPrev(back);
  list.GetNext(fwd);
  while (back != nullptr || fwd != nullptr) {
    if (back != nullptr) {
      POSITION here = back;
      // GetPrev moves the cursor on before the visit, so the node just read has to be saved in
      // `here` first. Setting the cursor to null afterwards ends this direction only; the other
      // one goes on.
      int32_t id = const_cast<CObjectIdList&>(list).GetPrev(back);
      if (!visit(id, here)) back = nullptr;
    }
    if (fwd != nullptr) {
      POSITION here = fwd;
      int32_t id = list.GetNext(fwd);
      if (!visit(id, here)) fwd = nullptr;
    }
  }
}

// Inserts d2/id into the sorted table at the first index the rule picks,
// shifting later entries down; the last entry drops out.
template <typename Before>
int InsertRanked(const std::vector<int64_t>& dist, int64_t d2, Before before) {
  // This only finds the index and changes nothing; PlaceAt does the shifting. Callers can
  // therefore test sight between the two steps and still drop the candidate. With distances 4, 9,
  // 26 and a new 9, a "<=" rule answers 1 and a "<" rule answers 2. The answer is -1 when no entry
  // gives way.
  for (size_t i = 0; i < dist.size(); ++i) {
    if (before(d2, dist[i])) return static_cast<int>(i);
  }
  return -1;
}

// The index must come from a successful InsertRanked on the same table, and both vectors must be
// of equal length. Shifting runs from the end down, since going up would copy one entry over all
// the later ones. Placing 5 at index 1 of 4, 9, 26 leaves 4, 5, 9.
void PlaceAt(std::vector<int64_t>& dist, std::vector<int32_t>& ids, int i, int64_t d2, int32_t id) {
  for (size_t j = dist.size() - 1; j > static_cast<size_t>(i); --j) {
    dist[j] = dist[j - 1];
    ids[j] = ids[j - 1];
  }
  dist[static_cast<size_t>(i)] = d2;
  ids[static_cast<size_t>(i)] = id;
}

// An unfilled slot reads -1 for n = 0 but 0 for a higher n, so callers have two different "none"
// answers to handle. The table must hold at least n + 1 entries.
int32_t NthResult(const std::vector<int32_t>& ids, uint8_t n) {
  int32_t id = ids[n];
  return (n > 0 && id == -1) ? 0 : id;
}

// Script text form: blanks removed, upper case.
std::string Normalised(const char* text) {
  // A null text gives an empty result. The cast to unsigned char is needed because toupper is
  // undefined for negative values, which a plain char above 127 can be.
  std::string out;
  for (const char* p = text; p != nullptr && *p; ++p)
    if (*p != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  return out;
}

// Entrance names compare over their 32-byte field, case-insensitively.
bool EntranceNameMatches(const uint8_t* field, const char* name) {
  // The field may fill all 32 bytes with no terminator. The 33rd byte of the zeroed buffer
  // supplies one, so the comparison cannot run past the copy.
  char own[33] = {};
  std::memcpy(own, field, 32);
  return strncasecmp(own, name != nullptr ? name : "", 32) == 0;
}

}  // namespace

// The larger of the two axis differences, with no isometric scaling of y. Widening to 64 bits
// before subtracting keeps coordinates at opposite ends of the 32-bit range from overflowing.
int64_t CGameArea::MaxAxisDistance(const CPoint& a, const CPoint& b) {
  return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

// Any non-zero flag sets bit 0x80 and zero clears it; the other bits of the word keep their
// values.
void CGameArea::SetFlagBit7(int32_t flag) {
  if (flag != 0)
    m_nAreaFlagWord = static_cast<uint16_t>(m_nAreaFlagWord | 0x80);
  else
    m_nAreaFlagWord = static_cast<uint16_t>(m_nAreaFlagWord & ~0x80);
}

// Walks layer 0 from its head and appends matches to `out` without clearing it. Dead creatures are
// reported too, unlike in GetObjectsInRange.
void CGameArea::GetObjectsInRangeAll(const CPoint& p, const CScriptObjectSpec& pattern, int16_t range,
                                     const uint8_t* table, CObjectIdList& out, uint8_t sight,
                                     int32_t matchFlag) const {
  // Each y is scaled on its own before the subtraction, and the other queries do the same, so
  // their rounding agrees. A y of 300 becomes 400, so a range of 400 reaches only 300 units
  // straight up or down.
  const int64_t Y = IsoY(p.y), r = range;
  for (POSITION pos = m_layers[0].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[0].GetNext(pos);
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr) continue;
    const CPoint o = obj->GetPosition();
    const int64_t Yo = IsoY(o.y), dx = int64_t(o.x) - p.x, dy = Y - Yo;
    if (Yo - Y > r) break;  // the layer is sorted by y: nothing further can be in range
    // The edge of the range counts as inside. An object 30 across and 30 down from the origin has
    // dx 30 and dy 40, giving 900 + 1600 = 2500, which a range of 50 just admits.
    if (std::llabs(dy) > r || dx * dx + dy * dy > r * r) continue;
    if (!Matches(obj, pattern, matchFlag, !matchFlag, 0)) continue;
    // Sight is traced only for objects that already passed the distance and pattern tests, which
    // keeps the number of traces down.
    if (sight && !CheckLineOfSight(p, o, table, 0, range)) continue;
    if (!IsPresent(obj)) continue;
    out.AddTail(id);
  }
}

void CGameArea::GetObjectsInRange(const CPoint& p, const CScriptObjectSpec& pattern, int16_t range,
                                  const uint8_t* table, CObjectIdList& out, uint8_t sight, uint8_t includeDead,
                                  int32_t matchFlag) const {
  const int64_t Y = IsoY(p.y), r = range;
  // Layer 1 is not sorted by y, so an object too far down is skipped and the walk goes on; a break
  // here would lose later objects that are in range.
  for (POSITION pos = m_layers[1].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[1].GetNext(pos);
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr) continue;
    const CPoint o = obj->GetPosition();
    const int64_t dx = int64_t(o.x) - p.x, dy = Y - IsoY(o.y);
    if (std::llabs(dy) > r || dx * dx + dy * dy > r * r) continue;
    if (!includeDead && IsDead(obj)) continue;
    if (!Matches(obj, pattern, matchFlag, !matchFlag, 0)) continue;
    if (sight && !CheckLineOfSight(p, o, table, 0, range)) continue;
    if (!IsPresent(obj)) continue;
    out.AddTail(id);
  }
}

void CGameArea::GetObjectsInRangeFromList(POSITION from, const CPoint& p, const CScriptObjectSpec& pattern,
                                          int16_t range, const uint8_t* table, CObjectIdList& out, uint8_t sight,
                                          int32_t matchFlag) const {
  // `from` is used as a node of m_layers[0]. The object standing at that node is not reported,
  // because the walk starts beside it.
  if (from == nullptr) return;
  const int64_t Y = IsoY(p.y), r2 = int64_t(range) * range;
  WalkOutward(m_layers[0], from, [&](int32_t id, POSITION) {
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr || obj->GetDrawListPos() == nullptr) return true;
    const CPoint o = obj->GetPosition();
    const int64_t dx = int64_t(o.x) - p.x, dy = Y - IsoY(o.y);
    // Layer 0 is sorted by y, so once the y difference alone exceeds the range, nothing further
    // this way can qualify and the direction ends. On whole numbers, ">= r2 + 1" is the same as ">
    // r2", so the edge stays inside.
    if (dy * dy >= r2 + 1) return false;
    if (dx * dx + dy * dy < r2 + 1 && IsPresent(obj) && Matches(obj, pattern, matchFlag, !matchFlag, 0) &&
        (!sight || CheckLineOfSight(p, o, table, 0, range)))
      out.AddTail(id);
    return true;
  });
}

static void PolygonWalk(const CObjectIdList& layer, const CRect& b, const CPoint* v, int16_t count,
                        CObjectIdList& out, bool skipDead) {
  for (POSITION pos = layer.GetHeadPosition(); pos != nullptr;) {
    int32_t id = layer.GetNext(pos);
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr) continue;
    const CPoint o = obj->GetPosition();
    // A cheap rejection before the polygon test. Left and top edges are inside, right and bottom
    // outside, so the rectangle must enclose the polygon or objects in the uncovered part are
    // lost.
    if (o.x < b.left || o.x >= b.right || o.y < b.top || o.y >= b.bottom) continue;
    // Only types sharing at least one bit with 0x31 go on: 0x51 leaves 0x11 and passes, 0x40
    // leaves 0 and is dropped.
    if ((obj->GetObjectType() & 0x31) == 0) continue;
    if (skipDead && IsDead(obj)) continue;
    if (!IsPresent(obj)) continue;
    // Without an outline nothing is reported; the rectangle is never taken as a substitute for it.
    if (v == nullptr || count <= 0 || !IsPointInPolygon(v, count, o)) continue;
    out.AddTail(id);
  }
}

// Layer 0 with dead creatures kept.
void CGameArea::GetObjectsInPolygonAll(const CRect& b, const CPoint* v, int16_t count, CObjectIdList& out) const {
  PolygonWalk(m_layers[0], b, v, count, out, false);
}

// Layer 1 with dead creatures dropped.
void CGameArea::GetObjectsInPolygon(const CRect& b, const CPoint* v, int16_t count, CObjectIdList& out) const {
  PolygonWalk(m_layers[1], b, v, count, out, true);
}

// Neither range nor sight limits this query. Matches from layer 0 come before those from layer 1,
// each in list order, and are appended to whatever `out` already holds.
void CGameArea::GetAllMatchingObjects(const CScriptObjectSpec& pattern, CObjectIdList& out, int32_t matchFlag) const {
  for (int k : {0, 1}) {
    for (POSITION pos = m_layers[k].GetHeadPosition(); pos != nullptr;) {
      int32_t id = m_layers[k].GetNext(pos);
      const CAreaObject* obj = ResolveObject(id);
      if (obj == nullptr || !Matches(obj, pattern, matchFlag, !matchFlag, 0)) continue;
      // The liveness test is a creature's; other kinds have no state word.
      if (IsDead(obj) || !IsPresent(obj)) continue;
      out.AddTail(id);
    }
  }
}

// Searches from a bare point, so there is no searcher whose protection test could apply, and
// neither sleeping nor dead creatures are filtered out. n counts from 0.
int32_t CGameArea::GetNthNearestObjectVariant(int32_t x, int32_t y, const CScriptObjectSpec& pattern, int16_t range,
                                              const uint8_t* table, uint8_t sight, uint8_t includeHidden,
                                              uint8_t n) const {
  const CPoint p{x, y};
  const int64_t Y = IsoY(y), r = range;
  // The table starts full of r * r + 1, so distant objects find no slot and need no separate test
  // on x. With range 10 the seeds are 101: a squared distance of 90 takes a slot, 150 does not.
  std::vector<int64_t> dist(size_t(n) + 1, r * r + 1);
  std::vector<int32_t> ids(size_t(n) + 1, -1);
  for (POSITION pos = m_layers[0].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[0].GetNext(pos);
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr) continue;
    const CPoint o = obj->GetPosition();
    const int64_t Yo = IsoY(o.y);
    // Objects above the band are passed over, since the sorted walk has yet to reach it; the first
    // one below the band ends the walk.
    if (Y - Yo > r) continue;
    if (Yo - Y > r) break;
    if (!IsPresent(obj) || (!includeHidden && IsHidden(obj))) continue;
    if (!Matches(obj, pattern, 0, 0, 0)) continue;
    const int64_t dx = int64_t(o.x) - x, dy = Y - Yo, d2 = dx * dx + dy * dy;
    // With "<=", an object found later goes ahead of an earlier one at the same distance.
    int i = InsertRanked(dist, d2, [](int64_t d, int64_t e) { return d <= e; });
    // Sight is checked only for an object that would earn a slot, and before PlaceAt, so a blocked
    // object never pushes out a visible one.
    if (i < 0 || (sight && !CheckLineOfSight(p, o, table, 0, 0))) continue;
    PlaceAt(dist, ids, i, d2, id);
  }
  return NthResult(ids, n);
}

// The walk the N-th nearest and N-th farthest share.
static int32_t NthRanked(const CGameArea& area, int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                         const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t skipAsleep, uint8_t n,
                         uint8_t skipDead, bool farthest) {
  const CAreaObject* s = ResolveObject(searcher);
  if (s == nullptr) return -1;
  // The searcher's own specifier is the key of the protection test.
  const CScriptObjectSpec own = s->GetObjectSpec();
  const CPoint sp = s->GetPosition();
  // The outward walk needs the searcher's own node in layer 0, which only draw list kind 0
  // provides. Other searchers use the point search, where the protection, asleep and dead tests do
  // not apply.
  if (s->GetDrawListKind() != 0)
    return area.GetNthNearestObjectVariant(sp.x, sp.y, pattern, range, table, sight, includeHidden, n);
  if (s->GetDrawListPos() == nullptr) return -1;
  const int64_t Ys = IsoY(sp.y), r2 = int64_t(range) * range;
  // The nearest search fills slots seeded above the range, the farthest search slots seeded at 1,
  // so each rule lets the first suitable candidate displace a seed.
  std::vector<int64_t> dist(size_t(n) + 1, farthest ? 1 : r2 + 1);
  std::vector<int32_t> ids(size_t(n) + 1, -1);
  WalkOutward(area.m_layers[0], s->GetDrawListPos(), [&](int32_t id, POSITION) {
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr || obj->GetDrawListPos() == nullptr) return true;
    const CPoint o = obj->GetPosition();
    const int64_t dy = Ys - IsoY(o.y), dx = int64_t(o.x) - sp.x;
    // For the nearest search the limit tightens as the table fills: dist[n] is the worst distance
    // still kept, and rows further out can only be worse. With n = 0 and a hit at squared distance
    // 100, a direction ends once dy reaches 10. The farthest search cannot tighten this way, so
    // its limit stays fixed by the range.
    if (dy * dy >= (farthest ? r2 + 1 : dist[n])) return false;
    const uint32_t state = CreatureState(obj);
    if (skipAsleep && (state & kStateAsleep)) return true;
    if (!IsPresent(obj) || IsProtectedFrom(obj, own)) return true;
    if (!includeHidden && IsHidden(obj)) return true;
    if (skipDead && (state & kStateDead)) return true;
    if (!Matches(obj, pattern, 0, 0, 0)) return true;
    if (sight && !area.CheckLineOfSight(sp, o, table, 0, 0)) return true;
    const int64_t d2 = dx * dx + dy * dy;
    // Both rules are strict, so at equal distance the object visited first keeps its place, the
    // backward side having its turn before the forward one.
    int i = farthest ? InsertRanked(dist, d2, [](int64_t d, int64_t e) { return d > e; })
                     : InsertRanked(dist, d2, [](int64_t d, int64_t e) { return d < e; });
    if (i >= 0) PlaceAt(dist, ids, i, d2, id);
    return true;
  });
  return NthResult(ids, n);
}

// n counts from 0. With two matches, n = 2 answers 0; with no match, n = 0 answers -1.
int32_t CGameArea::GetNthNearestObject(int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                                       const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t skipAsleep,
                                       uint8_t n, uint8_t skipDead) const {
  return NthRanked(*this, searcher, pattern, range, table, sight, includeHidden, skipAsleep, n, skipDead, false);
}

int32_t CGameArea::GetNthFarthestObject(int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                                        const uint8_t* table, uint8_t sight, uint8_t includeHidden,
                                        uint8_t skipAsleep, uint8_t n, uint8_t skipDead) const {
  return NthRanked(*this, searcher, pattern, range, table, sight, includeHidden, skipAsleep, n, skipDead, true);
}

// A searcher may look only from where it stands in sight: a party member's
// cell must be seen now, anyone else's explored.
static bool SearcherCellUsable(const CGameArea& area, int32_t id, const CPoint& p) {
  return IsPartyMember(id) ? area.IsVisionCellVisible(p) : area.IsVisionCellExplored(p);
}

int32_t CGameArea::GetNthNearestDoor(int32_t searcher, int16_t range, const uint8_t* table, uint32_t flagMask,
                                     uint8_t n, uint8_t sight) const {
  const CAreaObject* s = ResolveObject(searcher);
  if (s == nullptr || s->GetDrawListKind() != 0) return -1;
  const CPoint sp = s->GetPosition();
  // A sight of 0 turns off both this test on the searcher's own cell and the line of sight test
  // for each door.
  if (sight && !SearcherCellUsable(*this, searcher, sp)) return -1;
  struct Candidate {
    int64_t d2;
    int32_t id;
  };
  std::vector<Candidate> found;
  for (POSITION pos = m_layers[0].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[0].GetNext(pos);
    const CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeDoor || obj->GetDrawListPos() == nullptr) continue;
    const auto* door = dynamic_cast<const CGameDoor*>(obj);
    // One shared bit between the door's flags and flagMask is enough to exclude the door; a mask
    // of 0 excludes none.
    if (door == nullptr || (door->m_doorFlags & flagMask) != 0) continue;
    const CPoint o = obj->GetPosition();
    if (sight && !CheckLineOfSight(sp, o, table, 0, 0)) continue;
    const int64_t dx = int64_t(o.x) - sp.x, dy = IsoY(sp.y) - IsoY(o.y);
    found.push_back({dx * dx + dy * dy, id});
  }
  // Only the 128 nearest candidates are kept, in ascending distance (ties
  // in walking order).
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
  // After the cut, an n from 128 to 255 can never be met directly and goes to the fallback below.
  if (found.size() > 128) found.resize(128);
  if (found.size() > n) return found[n].id;
  // Reached when fewer than n + 1 doors were found: the nearest door is taken instead, and range
  // is applied only here. With 3 doors and n = 5, the closest one is the answer if it lies within
  // range, otherwise -1.
  const int64_t limit = int64_t(range) * range + 1;
  int32_t best = -1;
  int64_t bestD = limit;
  for (const Candidate& c : found)
    if (c.d2 < bestD) {
      bestD = c.d2;
      best = c.id;
    }
  return best;
}

int32_t CGameArea::GetNthNearestContainer(int32_t x, int32_t y, int16_t range, const uint8_t* table, uint8_t sight,
                                          uint8_t n) const {
  const CPoint p{x, y};
  const int64_t Y = IsoY(y), r = range;
  std::vector<int64_t> dist(size_t(n) + 1, r * r + 1);
  std::vector<int32_t> ids(size_t(n) + 1, -1);
  // Containers stand in layer 1 (ground objects), which is not sorted by
  // y; layer 0 is walked first in case a container was placed there.
  for (int k : {0, 1}) {
    for (POSITION pos = m_layers[k].GetHeadPosition(); pos != nullptr;) {
      int32_t id = m_layers[k].GetNext(pos);
      const CAreaObject* obj = ResolveObject(id);
      if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeContainer) continue;
      const CPoint o = obj->GetPosition();
      const int64_t Yo = IsoY(o.y);
      if (std::llabs(Y - Yo) > r) {
        // Only layer 0 may end early, as its y order guarantees the rest is further down. In layer
        // 1 the next entry can be close again.
        if (k == 0 && Yo - Y > r) break;
        continue;
      }
      const int64_t dx = int64_t(o.x) - x, dy = Y - Yo, d2 = dx * dx + dy * dy;
      int i = InsertRanked(dist, d2, [](int64_t d, int64_t e) { return d <= e; });
      if (i < 0 || (sight && !CheckLineOfSight(p, o, table, 0, 0))) continue;
      PlaceAt(dist, ids, i, d2, id);
    }
  }
  // When fewer than n + 1 containers were found, the farthest one found is the answer. With two
  // found and n = 3, slots 3 and 2 are empty and slot 1 is returned. Finding none gives -1 for any
  // n, unlike NthResult.
  for (int i = n; i >= 0; --i)
    if (ids[static_cast<size_t>(i)] != -1) return ids[static_cast<size_t>(i)];
  return -1;
}

int32_t CGameArea::GetNearestTravelRegion(int32_t searcher, int16_t range, const uint8_t* table, uint8_t sight,
                                          uint8_t skipFlagged) const {
  const CAreaObject* s = ResolveObject(searcher);
  if (s == nullptr || s->GetDrawListKind() != 0) return -1;
  const CPoint sp = s->GetPosition();
  if (sight && !SearcherCellUsable(*this, searcher, sp)) return -1;
  const bool party = IsPartyMember(searcher);
  int64_t best = int64_t(range) * range + 1;
  int32_t bestId = -1;
  for (POSITION pos = m_layers[1].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[1].GetNext(pos);
    // The cast turns both an unresolved id and an object of another kind into null, so one test
    // skips them.
    const auto* t = dynamic_cast<const CGameTrigger*>(ResolveObject(id));
    if (t == nullptr || t->m_triggerType != CGameTrigger::kTravel || t->GetDrawListPos() == nullptr) continue;
    const bool flagged = (t->m_triggerFlags & CGameTrigger::kFlagPartyOnly) != 0;
    // A region flagged party-only is closed to searchers outside the party in all cases, and to
    // party members as well when skipFlagged is set.
    if ((!party && flagged) || (skipFlagged && flagged)) continue;
    const CPoint o = t->GetPosition();
    if (sight && !CheckLineOfSight(sp, o, table, 0, 0)) continue;
    const int64_t dx = int64_t(o.x) - sp.x, dy = IsoY(sp.y) - IsoY(o.y), d2 = dx * dx + dy * dy;
    // The strict comparison keeps the region that comes first in the layer when two are equally
    // near.
    if (d2 < best) {
      best = d2;
      bestId = id;
    }
  }
  return bestId;
}

int32_t CGameArea::GetNearestRegionToArea(int32_t searcher, const CResRef& areaName, int16_t range) const {
  const CAreaObject* s = ResolveObject(searcher);
  if (s == nullptr) return -1;
  const CPoint sp = s->GetPosition();
  const bool party = IsPartyMember(searcher);
  int64_t best = int64_t(range) * range + 1;
  int32_t bestId = -1;
  for (POSITION pos = m_layers[1].GetHeadPosition(); pos != nullptr;) {
    int32_t id = m_layers[1].GetNext(pos);
    const auto* t = dynamic_cast<const CGameTrigger*>(ResolveObject(id));
    if (t == nullptr || t->GetDrawListPos() == nullptr) continue;
    const CPoint o = t->GetPosition();
    const int64_t dx = int64_t(o.x) - sp.x, dy = IsoY(sp.y) - IsoY(o.y);
    if (dy * dy >= best) break;
    // The trigger type is not looked at: a region qualifies by its destination area alone.
    if (!(t->m_destArea == areaName)) continue;
    if (!party && (t->m_triggerFlags & CGameTrigger::kFlagPartyOnly)) continue;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      bestId = id;
    }
  }
  return bestId;
}

// Distance is measured from the searcher to the aiming creature, not to the point aimed at. The
// searcher itself is never a candidate, because the outward walk skips its node.
int32_t CGameArea::FindCreatureAimingAtPoint(int32_t searcher, int32_t x, int32_t y, int32_t range) const {
  const CAreaObject* s = ResolveObject(searcher);
  if (s == nullptr || s->GetDrawListPos() == nullptr || s->GetDrawListKind() != 0) return -1;
  const CPoint sp = s->GetPosition(), target{x, y};
  const int64_t Ys = IsoY(sp.y);
  // A negative range leaves the search unbounded.
  int64_t best = range < 0 ? INT64_MAX : int64_t(range) * range + 1;
  int32_t bestId = -1;
  WalkOutward(m_layers[0], s->GetDrawListPos(), [&](int32_t id, POSITION) {
    // Even a range of 0 starts `best` at 1, so 0 can only come from a match at the searcher's own
    // spot. Each direction ends at its next visit.
    if (best == 0) return false;  // a creature right there ends the search
    const CGameSprite* c = AsCreature(ResolveObject(id));
    if (c == nullptr || c->GetDrawListPos() == nullptr || !c->IsPresent()) return true;
    const CPoint o = c->GetPosition();
    const int64_t dx = int64_t(o.x) - sp.x, dy = Ys - IsoY(o.y);
    if (dy * dy >= best) return false;
    CPoint aim;
    // `aim` is compared only after a call that answered true, so a creature without a chosen point
    // in either slot is never matched on leftover values. The point must be equal exactly.
    const bool aiming = (c->GetChosenTargetPoint(0, aim) && aim == target) ||
                        (c->GetChosenTargetPoint(1, aim) && aim == target);
    if (aiming && dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      bestId = id;
    }
    return true;
  });
  return bestId;
}

void CGameArea::TriggerRandomCreatureReaction() {
  const int32_t count = m_layers[0].GetCount();
  if (count <= 0) return;
  // Scales a 15-bit draw to an index from 0 to count - 1 without a modulo. With 10 objects, a draw
  // of 16384 gives 163840 >> 15 = 5 and the highest draw, 32767, gives 9. The 64-bit product
  // cannot overflow.
  const int32_t index = static_cast<int32_t>((int64_t(vortan::Rand15() & 0x7FFF) * count) >> 15);
  POSITION pos = m_layers[0].FindIndex(index);
  if (pos == nullptr) return;
  // There is one draw only. If it lands on something other than a creature, nothing reacts, so a
  // reaction is rarer in a layer with many other objects.
  CAreaObject* obj = ResolveObject(m_layers[0].GetAt(pos));
  if (obj != nullptr && obj->GetObjectType() == CAreaObject::kTypeCreature)
    if (auto* c = dynamic_cast<CGameSprite*>(obj)) c->WeatherReaction();
}

int32_t CGameArea::GetContainerAt(const CPoint& p) const {
  // m_layers[1] is searched before m_pendingAdd[1], and each from its tail, so where containers
  // overlap the one nearest the tail wins.
  for (const CObjectIdList* list : {&m_layers[1], &m_pendingAdd[1]}) {
    for (POSITION pos = list->GetTailPosition(); pos != nullptr;) {
      int32_t id = const_cast<CObjectIdList*>(list)->GetPrev(pos);
      const CAreaObject* obj = ResolveObject(id);
      if (obj != nullptr && obj->GetObjectType() == CAreaObject::kTypeContainer && obj->IsOver(p)) return id;
    }
  }
  // In this one area a point that misses the containers still finds the nearest one within 150
  // that is in line of sight.
  if (m_resRef == "AR6300") return GetNthNearestContainer(p.x, p.y, 150, kDefaultTerrainTable, 1, 0);
  return -1;
}

CGameContainer* CGameArea::FindContainerByName(const char* name) const {
  const std::string wanted = Normalised(name);
  for (POSITION pos = m_layers[1].GetTailPosition(); pos != nullptr;) {
    auto* c = dynamic_cast<CGameContainer*>(ResolveObject(const_cast<CObjectIdList&>(m_layers[1]).GetPrev(pos)));
    if (c == nullptr) continue;
    // Both names go through Normalised, so "Chest 1" and "CHEST1" are equal. Only the first 32
    // characters after blank removal count, and the match nearest the tail is returned.
    if (strncasecmp(Normalised(c->m_scriptName.GetString()).c_str(), wanted.c_str(), 32) == 0) return c;
  }
  return nullptr;
}

uint8_t CGameArea::GetEntrancePoint(const char* name, CPoint& outPoint, uint16_t& outFacing) const {
  for (POSITION pos = m_entrances.GetHeadPosition(); pos != nullptr;) {
    const auto* rec = static_cast<const uint8_t*>(m_entrances.GetNext(pos));
    if (rec == nullptr || !EntranceNameMatches(rec, name)) continue;
    // After the 32-byte name come x, y and facing, each a 16-bit little-endian word. Bytes 0x2C
    // 0x01 read as 300, and coordinates are never negative. Without a match both outputs keep the
    // caller's values.
    outPoint = {rec[32] | (rec[33] << 8), rec[34] | (rec[35] << 8)};
    outFacing = static_cast<uint16_t>(rec[36] | (rec[37] << 8));
    return 1;
  }
  return 0;
}

uint8_t CGameArea::GetEntrancePointFromFile(const uint8_t* data, size_t size, const char* name, CPoint& outPoint,
                                            uint16_t& outFacing) {
  vortan::ByteReader r(data, size);
  uint32_t offset = 0, count = 0;
  // The table's offset and its record count are two consecutive 32-bit words at 0x68. Data too
  // short to hold them answers 0, the same as a name that is not found.
  if (!r.seek(0x68) || !r.u32le(offset) || !r.u32le(count)) return 0;
  size_t bytes = 0;
  // Both checks must come before any record pointer is formed: the first catches an overflow of
  // count * 104, the second a table reaching past the data. Two records need 208 bytes from
  // `offset` on.
  if (!vortan::CheckedMul(count, 104, bytes) || !vortan::RangeInside(offset, bytes, size)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* rec = data + offset + size_t(i) * 104;
    if (!EntranceNameMatches(rec, name)) continue;
    // Same record layout as in GetEntrancePoint, so a change to one reading has to be made in
    // both.
    outPoint = {rec[32] | (rec[33] << 8), rec[34] | (rec[35] << 8)};
    outFacing = static_cast<uint16_t>(rec[36] | (rec[37] << 8));
    return 1;
  }
  return 0;
}
