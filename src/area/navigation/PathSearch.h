// Path-search requests, the best-first search over the search map, the
// request queues and the pump that serves them once per tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "framework/core/Geometry.h"

class CAreaSearchMap;

// A cell packs to (319 - y) * 320 + x; -1 is "none" (and a removed entry).
constexpr int32_t PackCell(int32_t x, int32_t y) { return (319 - y) * 320 + x; }
constexpr CPoint UnpackCell(int32_t v) { return {v % 320, 319 - v / 320}; }

// The node budget N: "Path Search Nodes" within 2000..400000, else 32000,
// read once by the first CPathSearch, which owns it from then on.
int32_t PathSearchNodeBudget();
int32_t ClampPathSearchNodes(int32_t value);

class CSearchRequest {
 public:
  enum : uint8_t { kQueued = 0, kSearching = 1, kNoGoal = 2, kDone = 3, kAbandoned = 4, kFailed = 5 };
  CSearchRequest();
  ~CSearchRequest();
  CSearchRequest(const CSearchRequest&) = delete;
  CSearchRequest& operator=(const CSearchRequest&) = delete;
  // A copy for re-submission: the state, delay, re-search, mode, result and
  // path are back at their defaults, the explicit start (-1, -1).
  void CopyFrom(const CSearchRequest& other);
  void SetCompanions(const int32_t* ids, uint8_t count);
  void SetTargets(const int32_t* ids, uint8_t count);
  void SetGoalPoints(const CPoint* points, uint8_t count);

  uint8_t m_nState = 0;
  uint8_t m_nStartDelay = 0;
  int32_t m_bReSearch = 0;
  uint8_t m_nRequesterEA = 2;
  uint8_t m_nCompanions = 0;
  uint8_t m_nTargets = 0;
  uint8_t m_nGoalPoints = 0;
  int32_t m_bHasFootprint = 1;
  uint8_t m_nQueueMode = 0;
  CAreaSearchMap* m_pSearchMap = nullptr;
  uint8_t m_terrainTable[16];
  int32_t m_bStraighten = 0;
  int32_t m_bFirstGoalOnly = 0;
  int32_t m_nRequester = -1;
  CPoint m_explicitStart{-1, -1};
  int32_t* m_pCompanions = nullptr;
  int32_t* m_pTargets = nullptr;
  CPoint* m_pGoalPoints = nullptr;
  int32_t m_nSoftBudget;
  int32_t m_nHardBudget;
  int32_t m_nSoftBudgetExplicit;
  int32_t m_nHardBudgetExplicit;
  int32_t m_bPassYielding = 1;
  uint16_t m_nResult = 0;
  uint16_t m_nPathLength = 0;
  int32_t* m_pPath = nullptr;
};

// The fields of a request in their order, as bytes (little-endian), for
// the path message; the lists follow their counts. Pointers never travel.
std::vector<uint8_t> MarshalSearchRequest(const CSearchRequest& r);
bool UnmarshalSearchRequest(const uint8_t* data, size_t size, CSearchRequest& out);

// Queue A holds mode-0 requests, queue B the others; the game object holds
// them (a process-wide pair serves while there is no game object).
struct CSearchQueues {
  std::deque<CSearchRequest*> a;
  std::deque<CSearchRequest*> b;
  bool drainedA = true;
  bool noSearch = false;
  void Append(CSearchRequest* r);
  // Frees every request still queued (the world is torn down).
  void Clear();
};
CSearchQueues& GetSearchQueues();

class CPathSearch {
 public:
  static constexpr int32_t kTableSize = 102400;
  // The legacy grid constants the game object sizes its buffer with; the
  // path search keeps its own node table of kTableSize entries.
  static constexpr uint16_t kGridWidth = 320;
  static constexpr uint16_t kGridHeight = 320;

  struct Node {
    Node* parent;
    Node* left;
    Node* right;
    Node* heapParent;
    int32_t cell;
    int32_t g;
    int32_t f;
    uint8_t open;
  };

  CPathSearch();
  CPathSearch(uint32_t* /*unused*/, uint16_t /*width*/, uint16_t /*height*/) : CPathSearch() {}
  ~CPathSearch();
  CPathSearch(const CPathSearch&) = delete;
  CPathSearch& operator=(const CPathSearch&) = delete;

  // Result 1 a goal reached, 0 partial path, 0xFFFF no path built.
  uint16_t Search(const CPoint& start, const CPoint* goals, uint16_t goalCount, int32_t softBudget,
                  int32_t hardBudget, CAreaSearchMap* map, const CSearchRequest* request, bool passYielding,
                  const CRect* bounds);
  int32_t* TakePath(uint16_t& length);

  static size_t PoolCapacity();
  int32_t NodesUsed() const { return m_nUsed; }
  // The cost so far (g) of the end of the last path built.
  int32_t LastPathCost() const { return m_nLastCost; }

  int32_t m_bStraighten = 0;

 private:
  int32_t Heuristic(int32_t cell) const;
  void Push(Node* n);
  Node* Pop();
  void SwapWithParent(Node* n);
  bool BuildPath(Node* end);
  void StraightenWindow(int32_t s0, int32_t s1, int32_t s2, uint8_t runCost, bool& ok);

  std::vector<Node*> m_table;
  Node* m_pRoot = nullptr;
  uint16_t m_nDepth = 0;
  uint32_t m_nCount = 0;
  int32_t* m_pPath = nullptr;
  uint16_t m_nPathLength = 0;
  std::vector<int32_t> m_goals;
  int32_t m_nUsed = 0;
  int32_t m_nLastCost = 0;
  CAreaSearchMap* m_pMap = nullptr;
  bool m_bPassYielding = false;
};

// The game object's path search (a process-wide one without a game object).
CPathSearch& GetPathSearch();
