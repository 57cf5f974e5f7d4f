// The vision map: its grid, ray trees, reveals, explored bits and fog queries.
#include "area/navigation/VisionMap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "area/GameArea.h"
#include "area/navigation/SearchMap.h"
#include "audio/SoundMixer.h"
#include "game/MerGame.h"

namespace {
// The wanted count of ray ends for a radius.
int32_t WantedEnds(int32_t r) {
  // RayEnds halves its angle step until it has this many ends. For radius 2 it starts with the two
  // axes, the 45 degree pass makes three and the 22.5 degree pass makes five.
  if (r <= 1) return 2;
  if (r == 2) return 5;
  if (r <= 6) return 9;
  if (r <= 10) return 17;
  if (r <= 21) return 33;
  return 65;
}

// Tall blockers show themselves and the rows above them on screen.
int32_t SightClass(uint16_t terrain) {
  // The result is both a rank and a row count: Walk compares it with the obstacle's class so far
  // and marks that many rows upward. Class 3 marks the cell and the two above it, class 0 marks
  // nothing.
  switch (terrain) {
    case 0: return 1;
    case 10: return 2;
    case 13: return 3;
    default: return 0;
  }
}

// Rounds toward minus infinity, where plain division rounds toward zero: FloorDiv(-1, 8) is -1,
// not 0, so cells left of or above the area don't fold onto its first cells.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

CAreaVisionMap::RayTree BuildTree(int32_t r) {
  CAreaVisionMap::RayTree tree;
  tree.radius = r;
  const int32_t d = 2 * r;
  // Node numbers must fit the uint16_t links. At the largest radius, 23, the table has 92 * 92 =
  // 8464 entries, so they do.
  const size_t n = static_cast<size_t>(4 * r) * static_cast<size_t>(4 * r);
  tree.nodes.assign(n, {});
  tree.used.assign(n, 0);
  // The row stride is 2r, so x must stay below it: (d, 0) would share its index with (0, 1).
  // RayEnds keeps x at d - 1 or less for this reason.
  auto index = [d](int32_t x, int32_t y) { return static_cast<size_t>(y * d + x); };
  tree.used[0] = 1;
  // Appends the child in the first free slot. Three slots are enough, because each step of a ray
  // lowers x, y or both by one, so a cell can only be reached from its right, upper-y and diagonal
  // neighbours.
  auto link = [&](size_t parent, size_t child) {
    CAreaVisionMap::RayNode& p = tree.nodes[parent];
    for (uint16_t& c : p.child)
      if (c == 0) {
        c = static_cast<uint16_t>(child);
        break;
      }
    tree.nodes[child].parent = static_cast<uint16_t>(parent);
  };
  for (const CPoint& end : CAreaVisionMap::RayEnds(r)) {
    if (end.x == 0 && end.y == 0) break;
    // Bresenham from the end toward the observer, the observer excluded.
    const int32_t ax = std::abs(end.x), ay = std::abs(end.y);
    const bool yMajor = ax <= ay;
    const int32_t major = yMajor ? ay : ax, minor = yMajor ? ax : ay;
    // Traced for the end (1, 3): err starts at 2 * 1 - 3 = -1, so the ray steps straight to (1,
    // 2); err is then 1, so it steps diagonally to (0, 1), and from there to the observer.
    int32_t err = 2 * minor - major;
    int32_t x = end.x, y = end.y;
    size_t prev = SIZE_MAX;
    while (x != 0 || y != 0) {
      const size_t i = index(x, y);
      // The rest of the way is already in the tree, so the ray joins it here and stops. This gives
      // each cell a single parent, and makes the order of RayEnds matter: the earlier ray decides
      // the path.
      if (tree.used[i]) {
        if (prev != SIZE_MAX) link(i, prev);
        break;
      }
      tree.used[i] = 1;
      tree.nodes[i].x = x;
      tree.nodes[i].y = y;
      if (prev != SIZE_MAX) link(i, prev);
      prev = i;
      const bool diagonal = err > 0;
      if (yMajor) {
        --y;
        if (diagonal) --x;
      } else {
        --x;
        if (diagonal) --y;
      }
      err += diagonal ? 2 * (minor - major) : 2 * minor;
    }
  }
  // The root's children, whatever the rays linked.
  CAreaVisionMap::RayNode& root = tree.nodes[0];
  int slot = 0;
  // The loop above stops before it reaches (0, 0), so no ray links itself to the root and this
  // must be done here. Unused neighbours are skipped without leaving a hole in the slots: for
  // radius 1 no ray passes (1, 1).
  for (const CPoint& c : {CPoint{1, 0}, CPoint{0, 1}, CPoint{1, 1}}) {
    const size_t i = index(c.x, c.y);
    if (!tree.used[i]) continue;
    root.child[slot++] = static_cast<uint16_t>(i);
    tree.nodes[i].parent = 0;
  }
  return tree;
}

struct Trees {
  CAreaVisionMap::RayTree radius[CAreaVisionMap::kMaxRadius + 1];
  Trees() {
    // Entry 0 stays an empty tree; GetRayTree refuses radius 0 before it would be used.
    for (int32_t r = 1; r <= CAreaVisionMap::kMaxRadius; ++r) radius[r] = BuildTree(r);
  }
};
}  // namespace

std::vector<CPoint> CAreaVisionMap::RayEnds(int32_t r) {
  std::vector<CPoint> ends;
  if (r < 1 || r > kMaxRadius) return ends;
  const int32_t d = 2 * r;
  const size_t wanted = static_cast<size_t>(WantedEnds(r));
  ends.push_back({0, d});
  ends.push_back({d - 1, 0});
  if (wanted > 2) {
    double s = 0.785398163375;
    for (;;) {
      for (int32_t k = 1; k * s < 1.57079632675; ++k) {
        const double a = k * s;
        const CPoint p{std::min(static_cast<int32_t>(std::cos(a) * d), d - 1), static_cast<int32_t>(std::sin(a) * d)};
        // Every pass repeats the angles of the one before, and nearby angles can truncate to the
        // same cell, so duplicates are dropped here.
        if (std::find(ends.begin(), ends.end(), p) == ends.end()) ends.push_back(p);
      }
      // Tested only after a whole pass, so the list can overshoot; the cut below then keeps the
      // coarser angles, which came first. The lower limit on s ends the loop even if too few
      // distinct cells exist.
      if (ends.size() >= wanted) break;
      s /= 2;
      if (s <= 0.0005) break;
    }
  }
  if (ends.size() > wanted) ends.resize(wanted);
  return ends;
}

const CAreaVisionMap::RayTree* CAreaVisionMap::GetRayTree(int32_t radius) {
  if (radius < 1 || radius > kMaxRadius) return nullptr;
  // Built once, on the first call with a valid radius, and never changed afterwards, so the
  // returned pointer stays valid while maps come and go.
  static const Trees trees;
  return &trees.radius[radius];
}

CPoint CAreaVisionMap::VisionCellOfSearchCell(int32_t cx, int32_t cy) {
  // Eight search rows of 12 pixels span three vision rows of 32. A row that straddles two belongs
  // to the lower one: search row 2 covers pixels 24 to 35 and counts as vision row 1.
  static constexpr int32_t kRow[8] = {0, 0, 1, 1, 1, 2, 2, 2};
  // The remainder is taken from the floored quotient, so it stays within 0..7 for negative rows
  // too. For cy = -1 it is 7 and the result is row -3 + 2 = -1, which InGrid refuses.
  const int32_t rem = cy - FloorDiv(cy, 8) * 8;
  return {FloorDiv(cx, 2), 3 * FloorDiv(cy, 8) + kRow[rem]};
}

CAreaVisionMap::CAreaVisionMap() {
  // m_observers has no initialiser, so the slots must be set to -1 here before any lookup.
  FreeObservers();
  GetRayTree(1);  // the shared trees exist from the first map on
}

CAreaVisionMap::~CAreaVisionMap() { delete[] m_pCells; }

void CAreaVisionMap::FreeObservers() { std::fill(std::begin(m_observers), std::end(m_observers), -1); }

// May be called again on a used map: the old cells and observers are dropped first. False means
// there is no grid.
bool CAreaVisionMap::Init(int32_t areaWidth, int32_t areaHeight, CAreaSearchMap* searchMap, bool wallsAsTerrain8) {
  m_pSearchMap = searchMap;
  m_bWallsAsTerrain8 = wallsAsTerrain8 ? 1 : 0;
  FreeObservers();
  delete[] m_pCells;
  m_pCells = nullptr;
  // The extra cell covers a partial last column, and an exact multiple gets it as well: 640 pixels
  // give 21 columns. It also keeps the grid from being empty for a size of 0 or less.
  const int64_t w = static_cast<int64_t>(std::max(areaWidth, 0)) / kCellSize + 1;
  const int64_t h = static_cast<int64_t>(std::max(areaHeight, 0)) / kCellSize + 1;
  // Sizes stay in 32 bits; a larger grid is refused as empty.
  if (w * h > INT32_MAX / 2) {
    m_nWidth = m_nHeight = m_nCellCount = 0;
    return false;
  }
  m_nWidth = static_cast<int32_t>(w);
  m_nHeight = static_cast<int32_t>(h);
  m_nCellCount = static_cast<int32_t>(w * h);
  // The trailing parentheses zero every cell. If the allocation fails the dimensions stay set, but
  // InGrid and GetCellCount test the pointer and treat the grid as absent.
  m_pCells = new (std::nothrow) uint16_t[static_cast<size_t>(m_nCellCount)]();
  return m_pCells != nullptr;
}

bool CAreaVisionMap::Load(CGameArea* area, uint8_t headerFlags) {
  m_pArea = area;
  if (area == nullptr) return Init(0, 0, nullptr, false);
  return Init(area->m_nAreaWidth, area->m_nAreaHeight, &area->m_searchMap, (headerFlags & 1) != 0);
}

void CAreaVisionMap::Release() {
  delete[] m_pCells;
  m_pCells = nullptr;
  FreeObservers();
}

void CAreaVisionMap::Clear() {
  if (m_pCells != nullptr) std::fill(m_pCells, m_pCells + m_nCellCount, uint16_t{0});
}

int32_t CAreaVisionMap::GetCellIndex(const CPoint& p) const {
  // Without the column check a point right of the grid would name a cell
  // of the next row.
  if (p.x < 0 || p.y < 0 || p.x / kCellSize >= m_nWidth) return -1;
  // A point below the grid still gets an index, one past the last cell or more; the cell queries
  // refuse it through InGrid.
  return p.x / kCellSize + (p.y / kCellSize) * m_nWidth;
}

int32_t CAreaVisionMap::SlotOf(int32_t id) const {
  // -1 marks a free slot, so looking it up would find the first free one and take it for an
  // observer.
  if (id == -1) return -1;
  for (int32_t s = 0; s < kObserverSlots; ++s)
    if (m_observers[s] == id) return s;
  return -1;
}

namespace {
// Slots 8 to 14 and a missing slot give 0. Mark then sets only the explored bit, and
// ClearBitAround has nothing to do.
uint16_t SlotBit(int32_t slot) { return slot >= 0 && slot <= 7 ? static_cast<uint16_t>(1u << slot) : 0; }
int32_t ClampRadius(int32_t r) { return std::clamp(r, 0, CAreaVisionMap::kMaxRadius); }
}  // namespace

// A known id keeps its slot. When all slots are taken, or the id is -1, the ground is still
// explored, but no cell is recorded as seen by this observer.
bool CAreaVisionMap::AddObserver(const CPoint& point, int32_t id, const uint8_t* sightTable, int32_t radius) {
  int32_t slot = SlotOf(id);
  if (slot < 0 && id != -1)
    for (int32_t s = 0; s < kObserverSlots && slot < 0; ++s)
      if (m_observers[s] == -1) {
        m_observers[s] = id;
        slot = s;
      }
  RevealFrom(point, SlotBit(slot), sightTable, ClampRadius(radius));
  return true;
}

// Takes one observer's bit out of a square around the point, clipped to the grid. Explored bits
// and the other observers' bits survive, since only the given bit is masked.
void CAreaVisionMap::ClearBitAround(const CPoint& point, uint16_t bit, int32_t radius) {
  if (bit == 0 || m_pCells == nullptr) return;
  const int32_t c = point.x / kCellSize, w = point.y / kCellSize;
  const int32_t c0 = std::max(c - radius - 1, 0), c1 = std::min(c + radius, m_nWidth - 1);
  const int32_t r0 = std::max(w - radius - 1, 0), r1 = std::min(w + radius, m_nHeight - 1);
  const uint16_t keep = static_cast<uint16_t>(~bit);
  for (int32_t row = r0; row <= r1; ++row)
    for (int32_t col = c0; col <= c1; ++col) m_pCells[row * m_nWidth + col] &= keep;
}

void CAreaVisionMap::SetObserverBits(const CPoint& newPoint, const CPoint& oldPoint, int32_t id,
                                     const uint8_t* sightTable, int32_t radius, int32_t force, int32_t) {
  // An observer that has not moved is skipped unless forced, so a change of radius or of the sight
  // table alone needs force. An id without a slot is ignored, where AddObserver would register it.
  if (newPoint == oldPoint && force == 0) return;
  const int32_t slot = SlotOf(id);
  if (slot < 0) return;
  radius = ClampRadius(radius);
  ClearBitAround(newPoint, SlotBit(slot), radius);
  RevealFrom(newPoint, SlotBit(slot), sightTable, radius);
}

void CAreaVisionMap::ClearObserverBits(const CPoint& point, int32_t id, int32_t radius, bool freeSlot) {
  const int32_t slot = SlotOf(id);
  if (slot < 0) return;
  if (freeSlot) m_observers[slot] = -1;
  // The local slot number still names the right bit although the slot may just have been freed.
  // Bits left outside this square would count as seen by the next observer to take the slot.
  ClearBitAround(point, SlotBit(slot), ClampRadius(radius));
}

void CAreaVisionMap::Mark(int32_t col, int32_t row, uint16_t bit) {
  // Explored is set together with the observer's bit, so a cell marked as seen is explored too.
  if (InGrid(col, row)) m_pCells[row * m_nWidth + col] |= static_cast<uint16_t>(bit | kExplored);
}

struct CAreaVisionMap::WalkState {
  // Node index at which the current obstacle was entered, -1 while the ray is in the open.
  // blockClass is the highest class met in that obstacle. lastMarked avoids marking again when
  // neighbouring search cells fall in the same vision cell.
  int32_t blockedFrom = -1;
  int32_t blockClass = 0;
  CPoint lastMarked{-1, -1};
};

// Goes through the tree depth first, outward from the observer, with sx and sy mirroring the one
// stored quadrant into the other three. The state is shared by the whole recursion, so a branch
// must undo the obstacle it entered before its siblings run.
void CAreaVisionMap::Walk(const RayTree& tree, uint16_t index, const CPoint& origin, int32_t sx, int32_t sy,
                          uint16_t bit, const uint8_t* table, WalkState& st) {
  const RayNode& node = tree.nodes[index];
  const int32_t cx = origin.x + sx * node.x, cy = origin.y + sy * node.y;
  const CPoint v = VisionCellOfSearchCell(cx, cy);
  // Offsets only grow along a branch, so once it is outside the grid it cannot come back and the
  // whole subtree is dropped.
  if (!InGrid(v.x, v.y)) return;
  uint16_t terrain = 0;
  // Without a search map or sight table nothing blocks, and the full fan is revealed.
  const bool blocks = m_pSearchMap != nullptr && table != nullptr &&
                      m_pSearchMap->GetCellCost(cx, cy, table, terrain, m_bWallsAsTerrain8 != 0) == 255;
  bool leaves = false;
  if (blocks) {
    if (st.blockedFrom < 0) {
      st.blockedFrom = index;
      leaves = true;
    }
    const int32_t k = SightClass(terrain);
    // Inside an obstacle the walk goes on only while the class does not fall. Terrain 10 (class 2)
    // followed by terrain 13 (class 3) continues and raises the bar; terrain 0 (class 1) after
    // that ends the branch.
    if (k >= st.blockClass) {
      st.blockClass = k;
      if (v != st.lastMarked) {
        for (int32_t up = 0; up < k; ++up) Mark(v.x, v.y - up, bit);
        st.lastMarked = v;
      }
      for (uint16_t c : node.child)
        if (c != 0) Walk(tree, c, origin, sx, sy, bit, table, st);
    }
  } else if (st.blockedFrom < 0) {
    // An open cell reached while blockedFrom is set takes neither branch, so the ground behind an
    // obstacle stays hidden and the ray ends there.
    if (v != st.lastMarked) {
      Mark(v.x, v.y, bit);
      st.lastMarked = v;
    }
    for (uint16_t c : node.child)
      if (c != 0) Walk(tree, c, origin, sx, sy, bit, table, st);
  }
  // Only the call that entered the obstacle resets it, after its whole subtree is done; the next
  // sibling then starts in the open.
  if (leaves) {
    st.blockedFrom = -1;
    st.blockClass = 0;
  }
}

void CAreaVisionMap::RevealFrom(const CPoint& point, uint16_t bit, const uint8_t* sightTable, int32_t radius) {
  if (m_pCells == nullptr) return;
  // The observer's own cell is marked before the tree is fetched, so radius 0, which has no tree,
  // still reveals it.
  Mark(point.x / kCellSize, point.y / kCellSize, bit);
  const RayTree* tree = GetRayTree(ClampRadius(radius));
  if (tree == nullptr) return;
  const CPoint origin{point.x / CAreaSearchMap::kCellWidth, point.y / CAreaSearchMap::kCellHeight};
  static constexpr int32_t kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (const auto& s : kSigns) {
    // Each quadrant needs a fresh state. Cells on the axes are walked by two quadrants, which does
    // no harm because marking only sets bits.
    WalkState st;
    Walk(*tree, 0, origin, s[0], s[1], bit, sightTable, st);
  }
  // Before the listener is first placed the shown view is redrawn, so the
  // newly seen ground appears at once.
  CMerGame* game = vortan::GetGame();
  if (m_pArea != nullptr && m_pArea->m_pSongMixer != nullptr && m_pArea->m_pViewport != nullptr &&
      game != nullptr && game->GetVisibleArea() == m_pArea) {
    int32_t x = 0, y = 0, z = 0;
    m_pArea->m_pSongMixer->GetListenerPosition(x, y, z);
    if (x == -1 && y == -1) m_pArea->m_pViewport->RequestRedraw();
  }
}

void CAreaVisionMap::ExploreAll() {
  // GetCellCount is 0 without cells, so the loop never touches a null grid.
  for (int32_t i = 0; i < GetCellCount(); ++i) m_pCells[i] |= kExplored;
}

void CAreaVisionMap::UnexploreAll() {
  for (int32_t i = 0; i < GetCellCount(); ++i) m_pCells[i] &= static_cast<uint16_t>(~kExplored);
}

void CAreaVisionMap::WriteExploredBits(uint8_t*& out, uint32_t& size) const {
  out = nullptr;
  size = 0;
  if (m_pCells == nullptr || m_nCellCount <= 0) return;
  // Rounded up to whole bytes: 441 cells take 56. Bits run from the lowest up, so cell 10 is bit 2
  // of byte 1, the layout ReadExploredBits expects.
  const uint32_t bytes = (static_cast<uint32_t>(m_nCellCount) + 7) / 8;
  out = new (std::nothrow) uint8_t[bytes]();
  if (out == nullptr) return;
  size = bytes;
  for (int32_t i = 0; i < m_nCellCount; ++i)
    if (m_pCells[i] & kExplored) out[i / 8] = static_cast<uint8_t>(out[i / 8] | (1u << (i % 8)));
}

// Only sets bits: cells already explored stay so even where the buffer holds 0, and a short buffer
// leaves the remaining cells as they were.
void CAreaVisionMap::ReadExploredBits(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || m_pCells == nullptr) return;
  // Bits past the last cell belong to no cell.
  const uint32_t usable = std::min(size, (static_cast<uint32_t>(m_nCellCount) + 7) / 8);
  for (uint32_t b = 0; b < usable; ++b)
    for (uint32_t k = 0; k < 8; ++k) {
      const uint32_t i = b * 8 + k;
      if (i < static_cast<uint32_t>(m_nCellCount) && (bytes[b] >> k) & 1) m_pCells[i] |= kExplored;
    }
}

uint8_t CAreaVisionMap::GetFogCorners(int32_t index) const {
  // Outside the grid all corners are both unseen and unexplored, which draws as solid fog.
  if (!InGrid(index)) return 0xFF;
  const int32_t col = index % m_nWidth, row = index / m_nWidth;
  const bool lastRow = row == m_nHeight - 1, lastCol = col == m_nWidth - 1;
  // Gives one cell's two flags at its corner's place in each nibble. If only the right neighbour
  // is unseen and unexplored, its 0x80 and 0x08 make the result 0x88.
  auto flags = [this](int32_t i, uint8_t bitIndex) {
    const uint16_t v = InGrid(i) ? m_pCells[i] : 0;
    uint8_t f = 0;
    if (!(v & kSeenMask)) f = static_cast<uint8_t>(f | (0x10 << bitIndex));
    if (!(v & kExplored)) f = static_cast<uint8_t>(f | (0x01 << bitIndex));
    return f;
  };
  // On the last row or column the cell stands in for its missing neighbour, so the fog runs flat
  // to the edge instead of darkening toward it.
  const int32_t below = lastRow ? index : index + m_nWidth;
  const int32_t right = lastCol ? index : index + 1;
  const int32_t belowRight = lastRow || lastCol ? index : index + m_nWidth + 1;
  return static_cast<uint8_t>(flags(index, 0) | flags(below, 1) | flags(belowRight, 2) | flags(right, 3));
}

// Quads count 2 x 2 blocks row by row. With 21 columns there are 10 per row, so quad 13 starts at
// column 6, row 2, cell 48; the odd last column belongs to no quad. Entries whose cells are
// missing are not written, so the caller must fill out beforehand.
void CAreaVisionMap::GetFogQuad(int32_t quad, uint8_t out[4]) const {
  const int32_t perRow = m_nWidth / 2;
  // With no whole block per row there is no quad to answer.
  if (perRow <= 0 || quad < 0 || out == nullptr) return;
  const int32_t col = 2 * (quad % perRow), row = 2 * (quad / perRow);
  const int32_t i = row * m_nWidth + col;
  out[0] = GetFogCorners(i);
  const bool right = col < m_nWidth - 1;
  const bool below = InGrid(i + m_nWidth);
  if (right) out[1] = GetFogCorners(i + 1);
  if (below) out[2] = GetFogCorners(i + m_nWidth);
  if (right && below) out[3] = GetFogCorners(i + m_nWidth + 1);
}
