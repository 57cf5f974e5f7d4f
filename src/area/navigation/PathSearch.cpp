// The best-first path search, its requests and the per-tick pump.
#include "area/navigation/PathSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "area/GameArea.h"
#include "area/navigation/SearchMap.h"
#include "creature/GameSprite.h"
#include "framework/core/AppProcessValues.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"

// Finds paths on the search map with a best-first search, and holds the requests that describe
// one, their byte form and the queues they wait in. Search takes nodes from a pool, orders them in
// a heap and remembers cell costs, all three shared by every CPathSearch, so two searches must not
// overlap. It ends in BuildPath, whose result TakePath hands to the caller. One node budget N
// sizes both the default request budgets and the pool, and the first CPathSearch constructed fixes
// it.
int32_t ClampPathSearchNodes(int32_t value) { return (value < 2000 || value > 400000) ? 32000 : value; }

namespace {
// N, taken once by the first path search; 0 until then.
int32_t g_nodeBudget = 0;
}  // namespace

int32_t PathSearchNodeBudget() {
  // Until the budget is fixed, each call derives it from the process values again. A value outside
  // the range becomes 32000 and not the nearest limit: 1999 gives 32000, while 400000 stays.
  return g_nodeBudget != 0 ? g_nodeBudget : ClampPathSearchNodes(vortan::GetAppProcessValues().pathSearchNodes);
}

// ---- requests ----

CSearchRequest::CSearchRequest() {
  std::memset(m_terrainTable, 255, sizeof m_terrainTable);
  const int32_t n = PathSearchNodeBudget();
  // With N = 32000 the budgets are 16000 soft and 32000 hard, and 3200 and 16000 for the explicit
  // pair.
  m_nSoftBudget = n / 2;
  m_nHardBudget = n;
  m_nSoftBudgetExplicit = n / 10;
  m_nHardBudgetExplicit = n / 2;
}

CSearchRequest::~CSearchRequest() {
  delete[] m_pCompanions;
  delete[] m_pTargets;
  delete[] m_pGoalPoints;
  delete[] m_pPath;
}

// Replaces an owned list. The old array is freed before the copy, so src must not point into it.
// The count is set last, so after a failed allocation the list is empty and its count is 0.
template <typename T>
static void CopyList(T*& dst, uint8_t& count, const T* src, uint8_t n) {
  delete[] dst;
  dst = nullptr;
  count = 0;
  if (src == nullptr || n == 0) return;
  dst = new (std::nothrow) T[n];
  if (dst == nullptr) return;
  std::copy(src, src + n, dst);
  count = n;
}

void CSearchRequest::SetCompanions(const int32_t* ids, uint8_t count) { CopyList(m_pCompanions, m_nCompanions, ids, count); }
void CSearchRequest::SetTargets(const int32_t* ids, uint8_t count) { CopyList(m_pTargets, m_nTargets, ids, count); }
void CSearchRequest::SetGoalPoints(const CPoint* p, uint8_t count) { CopyList(m_pGoalPoints, m_nGoalPoints, p, count); }

void CSearchRequest::CopyFrom(const CSearchRequest& o) {
  // Copying onto itself would free the very lists that are about to be read.
  if (&o == this) return;
  // The progress fields, the path and the explicit start are reset, not copied: the copy asks the
  // same question but has not been searched yet.
  m_nState = 0;
  m_nStartDelay = 0;
  m_bReSearch = 0;
  m_nQueueMode = 0;
  m_nResult = 0;
  delete[] m_pPath;
  m_pPath = nullptr;
  m_nPathLength = 0;
  m_explicitStart = {-1, -1};
  m_nRequesterEA = o.m_nRequesterEA;
  m_bHasFootprint = o.m_bHasFootprint;
  m_pSearchMap = o.m_pSearchMap;
  std::memcpy(m_terrainTable, o.m_terrainTable, sizeof m_terrainTable);
  m_bStraighten = o.m_bStraighten;
  m_bFirstGoalOnly = o.m_bFirstGoalOnly;
  m_nRequester = o.m_nRequester;
  SetCompanions(o.m_pCompanions, o.m_nCompanions);
  SetTargets(o.m_pTargets, o.m_nTargets);
  SetGoalPoints(o.m_pGoalPoints, o.m_nGoalPoints);
  m_nSoftBudget = o.m_nSoftBudget;
  m_nHardBudget = o.m_nHardBudget;
  m_nSoftBudgetExplicit = o.m_nSoftBudgetExplicit;
  m_nHardBudgetExplicit = o.m_nHardBudgetExplicit;
  m_bPassYielding = o.m_bPassYielding;
}

// ---- marshal ----

namespace {
struct Writer {
  std::vector<uint8_t> out;
  void U8(uint8_t v) { out.push_back(v); }
  void I32(int32_t v) {
    // Bytes go out lowest first whatever the host's order; -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
};
// A read past the end returns 0, leaves the position alone and clears ok for good, so one check
// after the last read covers them all.
struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  bool ok = true;
  uint8_t U8() {
    if (at + 1 > n) return ok = false, 0;
    return p[at++];
  }
  int32_t I32() {
    if (at + 4 > n) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p[at++]) << (8 * i);
    return static_cast<int32_t>(v);
  }
};
}  // namespace

// The three list counts come early and the elements only after the fixed fields.
// UnmarshalSearchRequest must read in exactly this order. The path, the result and the search map
// pointer are not written.
std::vector<uint8_t> MarshalSearchRequest(const CSearchRequest& r) {
  Writer w;
  w.U8(r.m_nState);
  w.U8(r.m_nStartDelay);
  w.I32(r.m_bReSearch);
  w.U8(r.m_nRequesterEA);
  w.U8(r.m_nCompanions);
  w.U8(r.m_nTargets);
  w.U8(r.m_nGoalPoints);
  w.I32(r.m_bHasFootprint);
  w.U8(r.m_nQueueMode);
  for (uint8_t c : r.m_terrainTable) w.U8(c);
  w.I32(r.m_bStraighten);
  w.I32(r.m_bFirstGoalOnly);
  w.I32(r.m_nRequester);
  w.I32(r.m_explicitStart.x);
  w.I32(r.m_explicitStart.y);
  for (uint8_t i = 0; i < r.m_nCompanions; ++i) w.I32(r.m_pCompanions[i]);
  for (uint8_t i = 0; i < r.m_nTargets; ++i) w.I32(r.m_pTargets[i]);
  for (uint8_t i = 0; i < r.m_nGoalPoints; ++i) {
    w.I32(r.m_pGoalPoints[i].x);
    w.I32(r.m_pGoalPoints[i].y);
  }
  w.I32(r.m_nSoftBudget);
  w.I32(r.m_nHardBudget);
  w.I32(r.m_nSoftBudgetExplicit);
  w.I32(r.m_nHardBudgetExplicit);
  w.I32(r.m_bPassYielding);
  return w.out;
}

bool UnmarshalSearchRequest(const uint8_t* data, size_t size, CSearchRequest& r) {
  Reader in{data, size};
  r.m_nState = in.U8();
  r.m_nStartDelay = in.U8();
  r.m_bReSearch = in.I32();
  r.m_nRequesterEA = in.U8();
  uint8_t nc = in.U8(), nt = in.U8(), ng = in.U8();
  r.m_bHasFootprint = in.I32();
  r.m_nQueueMode = in.U8();
  for (uint8_t& c : r.m_terrainTable) c = in.U8();
  r.m_bStraighten = in.I32();
  r.m_bFirstGoalOnly = in.I32();
  r.m_nRequester = in.I32();
  r.m_explicitStart.x = in.I32();
  r.m_explicitStart.y = in.I32();
  // The counts are single bytes, so even damaged input allocates at most 255 elements per list.
  std::vector<int32_t> comp(nc), targ(nt);
  std::vector<CPoint> goals(ng);
  for (auto& v : comp) v = in.I32();
  for (auto& v : targ) v = in.I32();
  // Braces fix the evaluation order, so x is read before y.
  for (auto& p : goals) p = {in.I32(), in.I32()};
  r.m_nSoftBudget = in.I32();
  r.m_nHardBudget = in.I32();
  r.m_nSoftBudgetExplicit = in.I32();
  r.m_nHardBudgetExplicit = in.I32();
  r.m_bPassYielding = in.I32();
  // On short input the request keeps its old lists, although its plain fields have been
  // overwritten by now.
  if (!in.ok) return false;
  r.SetCompanions(comp.data(), nc);
  r.SetTargets(targ.data(), nt);
  r.SetGoalPoints(goals.data(), ng);
  return true;
}

// ---- queues ----

void CSearchQueues::Append(CSearchRequest* r) {
  if (r == nullptr) return;
  // Mode 0 also clears drainedA, which holds a running search to its soft budget.
  if (r->m_nQueueMode == 0) {
    a.push_back(r);
    drainedA = false;
  } else {
    b.push_back(r);
  }
}

// The queues own the requests still in them, so a caller must not keep pointers to these past this
// call.
void CSearchQueues::Clear() {
  for (CSearchRequest* r : a) delete r;
  for (CSearchRequest* r : b) delete r;
  a.clear();
  b.clear();
  drainedA = true;
}

CSearchQueues& GetSearchQueues() {
  if (CMerGame* game = vortan::GetGame()) return game->m_pathQueues;
  // Without a game object (tools, tests of the search alone).
  static CSearchQueues queues;
  return queues;
}

// ---- the search ----

// With no usable goal the heuristic is 0x7FFFFFFD: f stays at the top of
// the range instead of wrapping.
static int32_t SaturatedF(int32_t g, int32_t h) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t(g) + h, INT32_MAX));
}

namespace {
std::vector<CPathSearch::Node> g_pool;
int32_t g_instances = 0;

// The cell costs one search has asked the map for. A cell is the neighbour
// of up to eight expanded nodes, and its cost (the footprint's cells, the
// occupants) cannot change while the search runs, so each is asked once;
// an entry holds for the search whose stamp it carries.
struct CostMemo {
  std::vector<uint32_t> stamp;
  std::vector<uint8_t> cost;
  uint32_t now = 0;
  void Begin() {
    if (stamp.empty()) {
      // Stamp 0 marks an entry never asked for; the current stamp is at least 1 during a search,
      // so zeroed entries cannot match.
      stamp.assign(static_cast<size_t>(CPathSearch::kTableSize), 0);
      cost.assign(static_cast<size_t>(CPathSearch::kTableSize), 0);
    }
    if (++now == 0) {  // the stamps wrapped: no entry may pass for this search's
      std::fill(stamp.begin(), stamp.end(), 0);
      now = 1;
    }
  }
  uint8_t Cost(const CAreaSearchMap& map, int32_t x, int32_t y, int32_t packed, bool passYielding) {
    // A start outside the bounds can step to a cell past the table: asked as before.
    if (packed < 0 || packed >= CPathSearch::kTableSize) return map.GetSearchCost(x, y, passYielding);
    const size_t key = static_cast<size_t>(packed);
    if (stamp[key] != now) {
      cost[key] = map.GetSearchCost(x, y, passYielding);
      stamp[key] = now;
    }
    return cost[key];
  }
  void Release() {
    // Empty stamps make the next Begin fill them with zeros again, so counting from 0 cannot bring
    // an old cost back.
    stamp = {};
    cost = {};
    now = 0;
  }
};
CostMemo g_costs;
}  // namespace

size_t CPathSearch::PoolCapacity() { return g_pool.size(); }

CPathSearch::CPathSearch() : m_table(kTableSize, nullptr) {
  if (g_nodeBudget == 0) {
    // The path search owns N from here on; the rules' copy (the area node
    // value's fallback) reads it.
    g_nodeBudget = PathSearchNodeBudget();
    vortan::GetRulesCurrentValues().pathSearchNodes = g_nodeBudget;
  }
  // The first instance sizes the shared pool: N = 32000 gives 16000 nodes. Search enlarges it when
  // a hard budget asks for more.
  if (g_instances++ == 0) g_pool.resize(static_cast<size_t>(std::min(g_nodeBudget / 2, kTableSize)));
}

CPathSearch::~CPathSearch() {
  delete[] m_pPath;
  if (--g_instances == 0) {
    g_pool.clear();
    g_pool.shrink_to_fit();
    g_costs.Release();
  }
}

CPathSearch& GetPathSearch() {
  if (CMerGame* game = vortan::GetGame(); game != nullptr && game->m_pPathSearch != nullptr) return *game->m_pPathSearch;
  static CPathSearch search;
  return search;
}

// Estimates the cost to the nearest usable goal: 7 per diagonal and 5 per straight step, times 5,
// which is the exact price over cells of cost 5. For dx = 3 and dy = 5 that is 5 * (7 * 3 + 5 * 2)
// = 155. It is 0 only on a goal cell, which Search relies on to notice arrival.
int32_t CPathSearch::Heuristic(int32_t cell) const {
  int32_t best = -1;
  const CPoint c = UnpackCell(cell);
  for (int32_t g : m_goals) {
    if (g < 0) continue;
    const CPoint p = UnpackCell(g);
    const int32_t dx = std::abs(p.x - c.x), dy = std::abs(p.y - c.y);
    const int32_t lo = std::min(dx, dy), hi = std::max(dx, dy);
    const int32_t v = 7 * lo + 5 * (hi - lo);
    if (best < 0 || v < best) best = v;
  }
  return best < 0 ? 0x7FFFFFFD : 5 * best;
}

// The heap is kept level by level; position i's parent is (i - 1) / 2.
// m_heap stands for the pointer tree: the same shape, the same swaps.
static std::vector<CPathSearch::Node*>& Heap() {
  static std::vector<CPathSearch::Node*> heap;
  return heap;
}

void CPathSearch::Push(Node* n) {
  auto& h = Heap();
  n->open = 1;
  h.push_back(n);
  size_t i = h.size() - 1;
  while (i > 0) {
    size_t p = (i - 1) / 2;
    // On equal f the node with the larger or equal g rises, so the one further along its way comes
    // first: f 100 with g 60 passes f 100 with g 40.
    if (h[i]->f < h[p]->f || (h[i]->f == h[p]->f && h[i]->g >= h[p]->g)) {
      std::swap(h[i], h[p]);
      i = p;
    } else {
      break;
    }
  }
  m_nCount = static_cast<uint32_t>(h.size());
}

// Removes the root, puts the last node in its place and lets it sink. The node's open flag stays
// set; Search clears it after expanding the node.
CPathSearch::Node* CPathSearch::Pop() {
  auto& h = Heap();
  if (h.empty()) return nullptr;
  Node* top = h[0];
  h[0] = h.back();
  h.pop_back();
  size_t i = 0;
  for (;;) {
    size_t l = 2 * i + 1, r = l + 1;
    if (l >= h.size()) break;
    // On equal f the left child is taken; g is not compared on the way down.
    size_t c = (r < h.size() && h[r]->f < h[l]->f) ? r : l;
    if (h[c]->f < h[i]->f) {
      std::swap(h[c], h[i]);
      i = c;
    } else {
      break;
    }
  }
  m_nCount = static_cast<uint32_t>(h.size());
  return top;
}

// Answers 1 with a path to a goal, 0 with a path to the expanded cell whose estimate is lowest
// when the goal was not reached, and 0xFFFF when there is no path at all. An abandoned request
// also ends with that best path so far. Any earlier path that was not taken is freed first.
uint16_t CPathSearch::Search(const CPoint& start, const CPoint* goals, uint16_t goalCount, int32_t softBudget,
                             int32_t hardBudget, CAreaSearchMap* map, const CSearchRequest* request, bool passYielding,
                             const CRect* bounds) {
  // At least 1, so the pool has a slot for the start node.
  hardBudget = std::clamp(hardBudget, 1, kTableSize);
  // A soft budget past the hard one would hand out nodes past the pool.
  softBudget = std::clamp(softBudget, 0, hardBudget);
  delete[] m_pPath;
  m_pPath = nullptr;
  m_nPathLength = 0;
  m_nUsed = 0;
  if (map == nullptr || start.x < 0 || start.y < 0 || start.x >= 320 || start.y >= 320) return 0xFFFF;
  m_pMap = map;
  m_bPassYielding = passYielding;
  m_goals.clear();
  for (uint16_t i = 0; goals != nullptr && i < goalCount; ++i) {
    const CPoint& g = goals[i];
    // A goal outside the 320 x 320 grid is kept as -1, which Heuristic skips.
    m_goals.push_back((g.x < 0 || g.y < 0 || g.x >= 320 || g.y >= 320) ? -1 : PackCell(g.x, g.y));
  }
  if (g_pool.size() < static_cast<size_t>(hardBudget)) g_pool.assign(static_cast<size_t>(hardBudget), Node{});
  CRect b = bounds ? *bounds : CRect(0, 0, 319, 319);
  b.left = std::max(b.left, 0);
  b.top = std::max(b.top, 0);
  b.right = std::min(b.right, 319);
  b.bottom = std::min(b.bottom, 319);

  Heap().clear();
  g_costs.Begin();
  const int32_t startCell = PackCell(start.x, start.y);
  Node* s = &g_pool[0];
  *s = Node{nullptr, nullptr, nullptr, nullptr, startCell, 0, Heuristic(startCell), 0};
  m_table[startCell] = s;
  Push(s);
  Node* best = s;
  int32_t count = 0;
  const CSearchQueues& queues = GetSearchQueues();
  const uint8_t* live = map->GetOccupancyGrid();
  // Asked before each expansion, so an abandoned request stops the loop without expanding another
  // node.
  auto abandoned = [&] { return request != nullptr && request->m_nState == CSearchRequest::kAbandoned; };
  // With budgets of 16000 and 32000, a search stops at 16000 while queue A has work waiting, and
  // otherwise goes on to 32000.
  auto overBudget = [&](int32_t n) { return n >= softBudget && (!queues.drainedA || n >= hardBudget); };
  // The table is left empty for the next search: every entry set points at
  // a pool node at most `count` in, whose cell is the entry's. Walking those
  // few nodes costs far less than clearing the whole table of 102,400
  // pointers, which a search of a few hundred nodes did each time. The pool
  // is shared by every search object, so this is done before it returns.
  auto forgetNodes = [&] {
    // The count can run past the pool, because neighbours of the last expanded node are still
    // counted once the budget is spent.
    const size_t last = std::min(static_cast<size_t>(count), g_pool.size() - 1);
    for (size_t i = 0; i <= last; ++i) m_table[static_cast<size_t>(g_pool[i].cell)] = nullptr;
  };

  while (!abandoned()) {
    if (Heap().empty() || overBudget(count)) break;
    Node* n = Pop();
    // Equal f and g mean that the estimate is 0: the node lies on a goal.
    if (n->f == n->g) {
      m_nUsed = count;
      const bool built = BuildPath(n);
      forgetNodes();
      return built ? 1 : 0xFFFF;
    }
    const CPoint c = UnpackCell(n->cell);
    const int32_t dy0 = c.y == b.top ? 0 : -1, dy1 = c.y == b.bottom ? 0 : 1;
    const int32_t dx0 = c.x == b.left ? 0 : -1, dx1 = c.x == b.right ? 0 : 1;
    for (int32_t dy = dy0; dy <= dy1; ++dy)
      for (int32_t dx = dx0; dx <= dx1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const int32_t nx = c.x + dx, ny = c.y + dy;
        if (!map->Contains(nx, ny)) continue;
        const int32_t packed = PackCell(nx, ny);
        const int32_t cost = g_costs.Cost(*map, nx, ny, packed, passYielding);
        // A cost of 255 marks a cell that cannot be entered.
        if (cost == 255) continue;
        int32_t step = 5 * cost;
        if (dx != 0 && dy != 0) {
          step = 7 * cost;
          auto solid = [&](int32_t x, int32_t y) {
            return live != nullptr && map->Contains(x, y) &&
                   (live[static_cast<size_t>(y) * map->m_nWidth + x] & CAreaSearchMap::kSolidMask) != 0;
          };
          // Cutting past a solid corner raises the step from 7 to 11 times the cost. For cost 5
          // that is 55 instead of 35, so two straight steps at 50 come out cheaper where they are
          // open.
          if (solid(nx, c.y) || solid(c.x, ny)) step += 4 * cost;
        }
        const int32_t g2 = n->g + step;
        Node* m = m_table[packed];
        if (m != nullptr && m->g <= g2) continue;
        // Counts every accepted arrival, including a cheaper way to a known cell, which takes no
        // new slot. The count is also the pool index, so unused slots can lie between used ones.
        ++count;
        if (overBudget(count)) continue;
        if (m == nullptr) {
          if (count >= static_cast<int32_t>(g_pool.size())) continue;
          m = &g_pool[static_cast<size_t>(count)];
          *m = Node{nullptr, nullptr, nullptr, nullptr, packed, 0, 0, 0};
          m_table[packed] = m;
        }
        m->g = g2;
        m->f = SaturatedF(g2, Heuristic(packed));
        m->parent = n;
        // A node already expanded but now reached more cheaply goes back into the heap, so that
        // its neighbours get the better cost too.
        if (!m->open) {
          Push(m);
        } else {
          // A node still in the heap keeps its place.
        }
      }
    // The difference is the remaining estimate; on a tie the earlier node stays best.
    if (n->f - n->g < best->f - best->g) best = n;
    n->open = 0;
  }
  m_nUsed = count;
  const bool built = BuildPath(best);
  forgetNodes();
  return built ? 0 : 0xFFFF;
}

// Tries to replace the bend at s1 by a straight line from s0 to s2, all indices into the path with
// s0 the largest. On success the cells strictly between become -1 for TakePath to drop; otherwise
// ok is false and the path is unchanged.
void CPathSearch::StraightenWindow(int32_t s0, int32_t s1, int32_t s2, uint8_t runCost, bool& ok) {
  ok = false;
  if (s0 < 0 || !(s0 > s1 && s1 > s2) || s2 < 0 || s0 >= m_nPathLength) return;
  // Two legs of at most 3 steps are left alone: 9, 6, 3 is refused, while 10, 6, 3 goes on.
  if (s1 - s2 <= 3 && s0 - s1 <= 3) return;
  const CPoint A = UnpackCell(m_pPath[s0]), B = UnpackCell(m_pPath[s2]);
  if (A.x == B.x || A.y == B.y) return;
  const int32_t adx = std::abs(B.x - A.x), ady = std::abs(B.y - A.y);
  if (adx == ady) return;
  const int32_t n = s0 - s2;
  // The line must advance one cell per step along its longer axis, so it has as many steps as the
  // path it replaces. With n = 8, a distance of 8 by 4 passes and 7 by 4 does not.
  const bool xSteps = adx == n;
  if (!xSteps && ady != n) return;
  for (int32_t idx = s0 - 1; idx > s2; --idx) {
    const int32_t k = s0 - idx;
    CPoint p;
    if (xSteps) {
      p.x = A.x + (B.x > A.x ? k : -k);
      // Rounds to the nearest row in integers. From (0,0) to (8,4), k = 1, 2, 3 give y = 1, 1, 2.
      p.y = (((2 * A.y + 1) * adx) / 2 + k * (B.y - A.y)) / adx;
    } else {
      p.y = A.y + (B.y > A.y ? k : -k);
      p.x = (((2 * A.x + 1) * ady) / 2 + k * (B.x - A.x)) / ady;
    }
    // Each cell on the line must cost the same as the run, so a shortcut never crosses dearer,
    // cheaper or blocked cells.
    if (!m_pMap->Contains(p.x, p.y) || m_pMap->GetSearchCost(p.x, p.y, m_bPassYielding) != runCost) return;
  }
  for (int32_t idx = s2 + 1; idx < s0; ++idx) m_pPath[idx] = -1;
  ok = true;
}

// Follows the parent links twice, first to count the cells and then to fill the array from the
// back, so index 0 is the start and the last index the end.
bool CPathSearch::BuildPath(Node* end) {
  int32_t len = 0;
  m_nLastCost = end != nullptr ? end->g : 0;
  for (Node* n = end; n != nullptr; n = n->parent) ++len;
  // The length is stored in 16 bits.
  if (len <= 0 || len > 0xFFFF) return false;
  m_pPath = new (std::nothrow) int32_t[static_cast<size_t>(len)];
  if (m_pPath == nullptr) return false;
  m_nPathLength = static_cast<uint16_t>(len);
  int32_t i = len - 1;
  for (Node* n = end; n != nullptr; n = n->parent) m_pPath[i--] = n->cell;
  if (!m_bStraighten || len < 2) return true;
  auto cost = [&](int32_t idx) {
    const CPoint p = UnpackCell(m_pPath[idx]);
    return m_pMap->GetSearchCost(p.x, p.y, m_bPassYielding);
  };
  // The walk goes from the end of the path to its start. p is the far end of the window, -1 while
  // there is none, which StraightenWindow refuses; e is the latest bend.
  int32_t p = -1, e = len - 1;
  int32_t d = m_pPath[len - 2] - m_pPath[len - 1];
  uint8_t run = cost(len - 1);
  bool ok = false;
  for (int32_t k = len - 2; k >= 0; --k) {
    const int32_t diff = m_pPath[k] - m_pPath[k + 1];
    if (m_pPath[k] >= 0 && m_pPath[k + 1] >= 0 && diff != d) {
      StraightenWindow(p, e, k + 2, run, ok);
      // After a success the window keeps its far end and may grow over the next bend; after a
      // failure it starts from the old bend.
      p = ok ? p : e;
      e = k;
      d = diff;
    }
    if (m_pPath[k] >= 0 && cost(k) != run) {
      StraightenWindow(p, e, k + 1, run, ok);
      // A change of cost closes the window, so that no line spans two cost runs.
      p = -1;
      e = k;
      run = cost(k);
    }
  }
  StraightenWindow(p, e, 0, run, ok);
  return true;
}

// Hands the array to the caller, who must free it with delete[]. Straightened cells are squeezed
// out in place: 5, -1, -1, 8 becomes 5, 8 with length 2. A second call answers null and length 0.
int32_t* CPathSearch::TakePath(uint16_t& length) {
  length = 0;
  if (m_pPath == nullptr) return nullptr;
  uint16_t n = 0;
  for (uint16_t i = 0; i < m_nPathLength; ++i)
    if (m_pPath[i] >= 0) m_pPath[n++] = m_pPath[i];
  length = n;
  int32_t* out = m_pPath;
  m_pPath = nullptr;
  m_nPathLength = 0;
  return out;
}
