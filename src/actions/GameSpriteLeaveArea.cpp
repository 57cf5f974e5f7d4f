// Taking a creature out of play: walking out of sight and leaving the area (108, 176, 276, 277), and changing into another creature in place (194, 219).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageClearPendingTravel.h"

namespace {

// Two script actions that end a creature's presence. LeaveArea runs again and again while it
// reports running: each run first checks whether the creature may go at once, then walks it to an
// exit, a named object or a spot beyond the visible rectangle. Between runs it keeps its progress
// in m_bLeavingArea and in the action's own point and second number. ChangeForm does its work in
// one run: it builds a new creature at the same position, hands over hit points, script name and
// timed effects, and marks the old one for removal if it is outside the party.
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
constexpr uint16_t kRunning = CScriptedObject::kStatusRunning;
constexpr uint16_t kYielding = CScriptedObject::kStatusYielding;
constexpr int32_t kCreatureType = 1009;
constexpr uint32_t kDeadState = 0x800;
constexpr uint16_t kOpcodeVisualOverlay = 141;
constexpr int32_t kCellW = 16, kCellH = 12;
constexpr int32_t kWalkOffSteps = 10;

uint32_t GameTime() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}

// The part of the area the player sees: the view position plus the
// viewport's size, its left and top held at 0.
CRect VisibleRect(const CGameArea& area) {
  // Without a viewport the whole area counts as visible.
  if (area.m_pViewport == nullptr) return CRect(0, 0, area.m_nAreaWidth, area.m_nAreaHeight);
  int32_t vx = 0, vy = 0;
  area.m_pViewport->GetViewPosition(vx, vy);
  CRect view = area.m_pViewport->GetViewportRect();
  const int32_t w = view.right - view.left, h = view.bottom - view.top;
  // The right and bottom edges use the unclamped view position: a view at x -50 that is 640 wide
  // covers 0 to 590.
  return CRect(std::max(vx, 0), std::max(vy, 0), vx + w, vy + h);
}

// The right and bottom edges are outside, so touching rectangles share no point.
bool Inside(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

CPoint ClampToArea(const CGameArea& area, const CPoint& p) {
  // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when the
  // upper bound lies below the lower.
  return CPoint(std::clamp(p.x, 0, std::max(area.m_nAreaWidth - 1, 0)),
                std::clamp(p.y, 0, std::max(area.m_nAreaHeight - 1, 0)));
}

// A coordinate whose cell falls before the area's first cell or at or
// beyond its last goes to the other edge of the rectangle.
int32_t KeepOnMap(int32_t v, int32_t cellSize, int32_t cells, int32_t otherEdge) {
  // Division truncates towards zero, so -5 / 16 would pass for cell 0; negative values are caught
  // first.
  const int32_t cell = v < 0 ? -1 : v / cellSize;
  return (cell < 0 || cell >= cells - 1) ? otherEdge : v;
}

// The formation-point test of a walk-off spot: from the spot's cell along
// the straight line towards the creature's cell, at most `limit` cells, the
// first cell the search map takes for the creature's size becomes the
// spot's cell. False when the spot is the creature's own cell, or the line
// reaches the creature or runs out of steps first.
bool IsFormationPointFree(const CGameArea& area, const uint8_t* table, const CPoint& start, CPoint& dest, int32_t size,
                          int32_t limit) {
  // This also keeps steps above 0 for the divisions below.
  if (dest == start) return false;
  const int32_t dx = start.x - dest.x, dy = start.y - dest.y;
  const int32_t steps = std::max(std::abs(dx), std::abs(dy));
  // The bound steps - 1 stops short of the creature's own cell. Index 0 is the spot itself, so a
  // limit of 10 on a line of 30 steps tests eleven cells.
  for (int32_t i = 0; i <= std::min(steps - 1, limit); ++i) {
    // From cell (0, 0) towards (10, 4), step 5 gives (5, 2). The products are 64-bit, so long
    // lines cannot overflow.
    const CPoint cell(dest.x + int32_t(int64_t(dx) * i / steps), dest.y + int32_t(int64_t(dy) * i / steps));
    uint16_t terrain = 0;
    // A cost of 255 means the creature cannot stand there; any other cost will do.
    if (area.m_searchMap.GetFootprintCost(cell, table, size, terrain, false) != 255) {
      dest = cell;
      return true;
    }
  }
  return false;
}

// Truncation is harmless here because the callers pass points already clamped to the area.
CPoint CellOf(const CPoint& p) { return CPoint(p.x / kCellW, p.y / kCellH); }

}  // namespace

uint16_t CGameSprite::LeaveArea(CAreaObject* target) {
  if (m_pArea == nullptr) return kFailed;
  CScriptAction& a = m_curAction;
  const uint16_t id = a.m_id;
  const bool hasDestination = !a.m_string1.IsEmpty();
  CGameArea& area = *m_pArea;

  // Done on the first run only; the flag stays set over the later runs so that the mark and the
  // party departure are not repeated.
  if (m_bLeavingArea == 0) {
    // The other machines hold the creature unavailable for talk as well.
    PostMessage(std::make_unique<CNetMessageSpriteMark>(m_id));
    m_bLeavingArea = 1;
    if (IsPartyMember()) LeaveParty();
  }

  // The common end of the action: travel to the named area if the action has one, otherwise
  // removal from play.
  auto finish = [&]() -> uint16_t {
    if (hasDestination) {
      PostMessage(std::make_unique<CNetMessageClearPendingTravel>(m_id));
      m_bLeavingArea = 0;
      return MoveToArea(a.m_string1, CPoint(a.m_number1, a.m_number2), a.m_number3, 0, 0, m_pos);
    }
    m_bRemovalRequested = 1;
    return kDone;
  };

  // A script's number may be any 32-bit value: the product is 64-bit.
  const int64_t limit = id == 176 ? int64_t(a.m_number1) * 15 : 120;
  if (int64_t(m_nActionRunCount) >= limit) return finish();
  if (vortan::CreaturePartyHooks().GetVisibilityLevel(*this) <= 0) return finish();

  if (!hasDestination) m_nRemovalTime = GameTime();
  const CRect view = VisibleRect(area);
  // The height offset goes on a copy, so the visibility test sees the shifted position while m_pos
  // stays as it is.
  CPoint lifted = m_pos;
  lifted.y += area.GetHeightOffset(m_pos, 0);
  if (!Inside(view, lifted)) return finish();

  // Through the nearest exit region, or the named object of 277.
  CAreaObject* goal = nullptr;
  if (id != 276 && id != 277) {
    int32_t range = GetSightRadius();
    // Outside the party the range is squared, 20 becoming 400. The cap matters for the int16_t
    // cast below: 200 squared is 40000, which would turn negative.
    if (!IsPartyMember()) range = std::min<int32_t>(range * range, 0x7FFF);
    goal = vortan::ResolveObject(area.FindNearestExitRegion(m_id, int16_t(range), GetTerrainTable(), 1, 0));
  } else if (id == 277) {
    goal = target;
  }
  if (goal != nullptr) {
    const uint16_t walk = MoveToObject(goal);
    // A walk that fails ends the action just like an arrival, so an unreachable exit cannot hold
    // the creature here.
    if (walk == kDone || walk == kFailed) return finish();
    return kRunning;
  }

  // Off the edge of the visible rectangle.
  const bool walking = m_pPath != nullptr || m_pSearchRequest != nullptr;
  // Without a destination the second number serves as a marker: 0 tries the corners first, 1 goes
  // straight to the border scan. With a destination it is a coordinate for MoveToArea and must not
  // be overwritten.
  if (!walking && !hasDestination) a.m_number2 = 0;
  // A walk under way is planned anew only on every 16th run, and only if its goal has come into
  // view, as after the view scrolled.
  if (walking && !(m_nActionRunCount % 16 == 0 && Inside(view, a.m_point))) return kRunning;

  const CPoint own = CurrentCell();
  const int32_t size = GetPersonalSpace();
  const int32_t cellsX = area.m_searchMap.m_nWidth, cellsY = area.m_searchMap.m_nHeight;
  bool taken = false;
  CPoint chosen, tested;
  if (a.m_number2 == 0) {
    CRect frame(0, 0, 0, 0);
    if (m_pAnimation != nullptr) {
      CPoint reference;
      m_pAnimation->GetFrameRect(frame, reference, 0);
    }
    const int32_t bw = frame.right - frame.left, bh = frame.bottom - frame.top;
    const bool nearLeft = m_pos.x - view.left < view.right - m_pos.x;
    const bool nearTop = m_pos.y - view.top < view.bottom - m_pos.y;
    // The nearer corner, pushed out by the frame's size plus one pixel: a left edge at 100 and a
    // frame 40 wide give x 59. Without an animation the frame is empty and one pixel remains.
    CPoint first(nearLeft ? view.left - bw - 1 : view.right + bw + 1, nearTop ? view.top - bh - 1 : view.bottom + bh + 1);
    first.x = KeepOnMap(first.x, kCellW, cellsX, nearLeft ? view.right + bw + 1 : view.left - bw - 1);
    first.y = KeepOnMap(first.y, kCellH, cellsY, nearTop ? view.bottom + bh + 1 : view.top - bh - 1);
    first = ClampToArea(area, first);
    tested = CellOf(first);
    // The test moves only `tested` to the free cell; the walk itself is still sent to the pixel
    // position in `chosen`.
    if (IsFormationPointFree(area, GetTerrainTable(), own, tested, size, kWalkOffSteps)) {
      taken = true;
      chosen = first;
    } else {
      // The far corner from the creature.
      CPoint corner(nearLeft ? view.right : view.left, nearTop ? view.bottom : view.top);
      const auto edgeCell = [](int32_t v, int32_t cellSize, int32_t cells) {
        const int32_t c = v / cellSize;
        return c <= 0 || c >= cells - 1;
      };
      // A far side lying on the map's border cells is swapped for the near side, each axis by
      // itself.
      if (edgeCell(corner.x, kCellW, cellsX)) corner.x = nearLeft ? view.left : view.right;
      if (edgeCell(corner.y, kCellH, cellsY)) corner.y = nearTop ? view.top : view.bottom;
      corner = ClampToArea(area, corner);
      tested = CellOf(corner);
      if (IsFormationPointFree(area, GetTerrainTable(), own, tested, size, kWalkOffSteps)) {
        taken = true;
        chosen = corner;
      }
    }
    // With no usable corner, a path already being followed is kept rather than replaced by a
    // border spot.
    if (!taken && m_pPath != nullptr) return kRunning;
  }
  // The first spot that passes wins, so the order of the loops decides the direction; `!taken`
  // ends the outer loop after the inner break.
  if (!taken) {
    // Round the border: top and bottom edges, then left and right.
    for (int32_t x = view.left; !taken && x <= view.right; x += kCellW)
      for (int32_t y : {view.top, view.bottom}) {
        const CPoint spot = ClampToArea(area, CPoint(x, y));
        CPoint cell = CellOf(spot);
        if (IsFormationPointFree(area, GetTerrainTable(), own, cell, size, kWalkOffSteps)) {
          taken = true, chosen = spot, tested = cell;
          break;
        }
      }
    for (int32_t y = view.top; !taken && y <= view.bottom; y += kCellH)
      for (int32_t x : {view.left, view.right}) {
        const CPoint spot = ClampToArea(area, CPoint(x, y));
        CPoint cell = CellOf(spot);
        if (IsFormationPointFree(area, GetTerrainTable(), own, cell, size, kWalkOffSteps)) {
          taken = true, chosen = spot, tested = cell;
          break;
        }
      }
    // Nothing passed: the view's top left corner is taken untested.
    if (!taken) {
      chosen = ClampToArea(area, CPoint(view.left, view.top));
      tested = CellOf(chosen);
    }
    if (!hasDestination) a.m_number2 = 1;
  }

  // Only that untested corner can be the creature's own cell, since a passed test ends at least
  // one step away from it.
  if (tested == own) return finish();
  a.m_point = chosen;
  const uint16_t walk = MoveToPoint(chosen);
  // Even an arrival reports running: the checks at the top of the next run decide whether the
  // creature is gone.
  if (walk == kDone || walk == kYielding) {
    m_ptRememberedDestination = chosen;
    return kRunning;
  }
  if (walk == kFailed) {
    m_bRemovalRequested = 1;
    return kFailed;
  }
  return walk;
}

uint16_t CGameSprite::ChangeForm() {
  if (!IsPartyMember()) m_bRemovalRequested = 1;
  const CResRef name(m_curAction.m_string1);
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  // The bytes belong to the holder, which must outlive the constructor call below.
  const uint8_t* image = name.IsValid() ? holder.GetData() : nullptr;
  if (image == nullptr) {
    vortan::LogInfo("ChangeForm: no creature file %s", name.ToString().GetString());
    return kFailed;
  }
  if (m_pArea == nullptr) return kFailed;
  const std::string resource = name.ToString().GetString();
  auto* fresh = new CGameSprite(image, holder.GetDataSize(), m_bSpawned, m_nRemovalTime, m_nMoveRestrictDistance,
                                m_nMoveRestrictDistanceToObject, m_dwSchedule, m_pos.x, m_pos.y, m_nDirection, true,
                                resource.c_str());
  // The new creature is used only if its id resolves back to it; otherwise it is deleted before
  // anything refers to it.
  if (fresh->m_id == -1 || vortan::ResolveObject(fresh->m_id) != fresh) {
    delete fresh;
    return kStatusYielding;
  }
  fresh->SetResRef(name);
  // Read as signed, so a stored 0xFFFF is -1 and counts as dead. The old creature's value replaces
  // the one from the file.
  const int16_t hitPoints = int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  fresh->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hitPoints));
  if (hitPoints <= 0)
    fresh->m_baseStats.SetU32(CCreatureFileHeader::kState, fresh->m_baseStats.U32(CCreatureFileHeader::kState) | kDeadState);

  const bool dead = hitPoints <= 0;
  uint8_t list = fresh->m_pAnimation != nullptr ? fresh->m_pAnimation->GetListType() : 0;
  // A dead creature whose animation can lie down goes to list 1 instead of the animation's usual
  // list.
  if (dead && fresh->m_pAnimation != nullptr && fresh->m_pAnimation->CanLieDown()) list = 1;
  CGameArea* area = m_pArea;
  fresh->AddToArea(area, m_pos, 0, list);

  // The length is bounded by the array, as a name that fills it has no terminating zero.
  const size_t nameLength = strnlen(reinterpret_cast<const char*>(m_scriptName), sizeof m_scriptName);
  if (nameLength > 0) {
    CGameVariable v;
    v.SetName(std::string_view(reinterpret_cast<const char*>(m_scriptName), nameLength));
    // The area's entry for the script name now holds the new creature's id, so lookups by that
    // name find the new one.
    v.m_intValue = fresh->m_id;
    area->m_scriptNames.SetVariable(v);
  }

  for (POSITION pos = m_timedEffects.GetHeadPosition(); pos != nullptr;) {
    const auto* effect = static_cast<const CActiveEffect*>(m_timedEffects.GetNext(pos));
    // Each effect is copied because the old creature keeps its own list; GetNext moves pos on
    // before the entry is used.
    if (effect != nullptr) fresh->m_timedEffects.AddTail(effect->Copy());
  }

  // Action 219 changes the form without the three overlay effects.
  if (m_curAction.m_id != 219) {
    for (uint32_t kind : {14u, 12u, 13u}) {
      ItemEffectRecord record;
      InitItemEffectRecord(record, kOpcodeVisualOverlay);
      record.param2 = kind;
      record.SetTimingWord(1);
      CActiveEffect* effect = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_pos), m_id,
                                                              EffectTargetPoint(CPoint(-1, -1)), -1);
      // The unique_ptr takes over the raw pointer and passes it to the message; a record that
      // yields no effect is skipped.
      if (effect != nullptr)
        PostMessage(std::make_unique<CNetMessageAddEffect>(fresh->m_id, std::unique_ptr<CActiveEffect>(effect), 0));
    }
  }
  return kDone;
}
