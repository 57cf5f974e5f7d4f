// Blocking and bumping: whether a creature's footprint blocks, and pushing blocking creatures out of a walker's way.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

bool CGameSprite::WantsToBlock() const {
  if (m_derivedStats.GetStat(190) & 0x2) return false;
  if (IsFlying() || CurrentMoveScale() == 0 || GetEA() == 255 || !IsAlive()) return false;
  if (m_pPath != nullptr && GetEA() <= 30 && m_nBlockedSteps == 0) return false;
  switch (GetCurrentActionId()) {
    case 0: case 3: case 63: case 84: case 85: case 87: case 200: case 410: case 411:
      return true;
    case 22: case 23:
      return !IsPartyMember();
    default:
      return false;
  }
}

bool CGameSprite::FootprintCovers(const CPoint& c) const {
  const int32_t r = GetPersonalSpace() >> 1;
  const CPoint at = CurrentCell();
  const int32_t dx = c.x - at.x, dy = c.y - at.y;
  return std::abs(dx) <= r && std::abs(dy) <= r && std::abs(dx) + std::abs(dy) <= r + 1;
}

void CGameSprite::SetBumped(const CPoint& origin) {
  if (m_nBumpCountdown == 0) m_ptBumpOrigin = origin;
  m_nBumpCountdown = 5;
  SetSequence(10);
}

void CGameSprite::ForgetBump() {
  m_nBumpCountdown = 0;
  m_ptBumpOrigin = CPoint(-1, -1);
}

namespace {
CPoint Centre(const CPoint& cell) { return {cell.x * 16 + 8, cell.y * 12 + 6}; }

// One walker's bump and the pushes it sets off share a bound: the chain of
// creatures pushing creatures goes at most kMaxBumpDepth deep, and each cell
// is asked to be freed once. In a packed crowd every creature's second pass
// would otherwise try all eight neighbours of all eight neighbours without
// end, and the cost of one step would grow with the crowd instead of staying
// a few cells around the walker.
constexpr int32_t kMaxBumpDepth = 4;

struct BumpChain {
  int32_t depth = 0;
  std::vector<CPoint> asked;  // the cells asked to be freed in this chain
};

BumpChain& TheBumpChain() {
  static BumpChain chain;
  return chain;
}

// Enters one level of the chain for cell b, or refuses when the chain is
// as deep as it may go or b was asked already.
class BumpLevel {
 public:
  explicit BumpLevel(const CPoint& b) : m_chain(TheBumpChain()) {
    if (m_chain.depth == 0) m_chain.asked.clear();
    if (m_chain.depth >= kMaxBumpDepth ||
        std::find(m_chain.asked.begin(), m_chain.asked.end(), b) != m_chain.asked.end())
      return;
    m_chain.asked.push_back(b);
    ++m_chain.depth;
    m_entered = true;
  }
  ~BumpLevel() {
    if (m_entered) --m_chain.depth;
  }
  BumpLevel(const BumpLevel&) = delete;
  BumpLevel& operator=(const BumpLevel&) = delete;
  bool Entered() const { return m_entered; }

 private:
  BumpChain& m_chain;
  bool m_entered = false;
};
}  // namespace

bool CGameSprite::BumpOccupants(const CPoint& a, const CPoint& b) {
  if (!WantsToBlock() && GetEA() > 30 && !(m_derivedStats.GetStat(190) & 0x1)) return false;
  if (a == b) return true;
  if (m_pArea == nullptr) return false;
  const int32_t ddx = b.x - a.x, ddy = b.y - a.y;
  if (ddx < -1 || ddx > 1 || ddy < -1 || ddy > 1) return false;
  const BumpLevel level(b);
  if (!level.Entered()) return false;
  // Trial order: straight ahead first, straight back last.
  const int32_t k = 3 * ddy + ddx + 4;
  int32_t order[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::swap(order[0], order[k]);
  std::swap(order[8], order[8 - k]);
  std::vector<int32_t> trial;
  for (int32_t g : order)
    if (g != 4) trial.push_back(g);

  CGameArea& area = *m_pArea;
  CAreaSearchMap& map = area.m_searchMap;
  uint16_t terrain = 0;
  if (map.GetFootprintCost(b, GetTerrainTable(), GetPersonalSpace(), terrain, false) == 255) return false;

  const int32_t r = (GetPersonalSpace() - 2) / 2;
  bool collected = false;
  std::vector<int32_t> objects;
  for (int32_t dy = -r; dy <= r; ++dy)
    for (int32_t dx = -r; dx <= r; ++dx) {
      if (std::abs(dx) + std::abs(dy) > r + 1) continue;
      const CPoint c{b.x + dx, b.y + dy};
      if (!map.Contains(c.x, c.y)) continue;
      int32_t n = map.GetOccupancy(c) >> 1;
      if (n > 7) return false;
      if (!collected) {
        collected = true;
        CObjectIdList found(10);
        // The layer is sorted by y: the walk goes outward from this creature's node.
        POSITION from = m_drawListPos != nullptr && m_drawListKind == 0 ? m_drawListPos : area.m_layers[0].GetHeadPosition();
        area.GetObjectsInRangeFromList(from, Centre(b), CScriptObjectSpec::ANYONE,
                                       int16_t(((GetPersonalSpace() + 15) / 2) * 16), GetTerrainTable(), found, 0, 0);
        for (POSITION p = found.GetHeadPosition(); p != nullptr;) objects.push_back(found.GetNext(p));
      }
      for (size_t i = 0; n > 0 && i < objects.size();) {
        CGameSprite* o = vortan::ResolveCreature(objects[i]);
        if (o == nullptr || o == this || !o->m_bBlocking || o->m_bBumping || !o->FootprintCovers(c)) {
          ++i;
          continue;
        }
        const CPoint p = o->CurrentCell();
        AddToSearchMap(b);
        o->RemoveFromSearchMap(p);
        bool moved = false;
        for (int32_t g : trial) {
          const CPoint q{p.x + g % 3 - 1, p.y + g / 3 - 1};
          if (map.GetFootprintCost(q, o->GetTerrainTable(), o->GetPersonalSpace(), terrain, true) == 255) continue;
          o->AddToSearchMap(p, true);
          o->SetFacing(o->GetDirectionTo(Centre(q)));
          o->JumpToPoint(Centre(q), 1, 1, 0, 0);
          o->SetBumped(p);
          moved = true;
          break;
        }
        if (!moved) {
          m_bBumping = 1;
          for (int32_t g : trial) {
            const CPoint q{p.x + g % 3 - 1, p.y + g / 3 - 1};
            if (!o->BumpOccupants(p, q)) continue;
            o->AddToSearchMap(p, true);
            o->JumpToPoint(Centre(q), 1, 1, 0, 0);
            o->SetBumped(p);
            moved = true;
            break;
          }
          m_bBumping = 0;
          if (!moved) o->AddToSearchMap(p, true);
        }
        RemoveFromSearchMap(b);
        if (moved) {
          objects.erase(objects.begin() + int32_t(i));
          --n;
        } else {
          ++i;
        }
      }
      if (n > 0) return false;
    }
  return true;
}

void CGameSprite::BumpReturn() {
  if (m_nBumpCountdown == 0 || m_pArea == nullptr) return;
  if (m_nBumpCountdown > 1) {
    --m_nBumpCountdown;
    if (m_nBumpCountdown == 1) SetSequence(7);
  }
  const CPoint here = CurrentCell();
  RemoveFromSearchMap(here);
  uint16_t terrain = 0;
  const bool free = m_pArea->m_searchMap.GetFootprintCost(m_ptBumpOrigin, GetTerrainTable(), GetPersonalSpace(),
                                                          terrain, true) != 255;
  AddToSearchMap(here, true);
  if (!free) return;
  JumpToPoint(Centre(m_ptBumpOrigin), 1, 1, 0, 0);
  ForgetBump();
}
