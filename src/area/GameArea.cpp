// CGameArea: members, construction and destruction, the layers and their queues, the per-frame update.
#include "area/GameArea.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "area/AreaMessages.h"
#include "area/AreaObjectKinds.h"
#include "area/VisionReveal.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessages.h"

// Keeps one area's objects in four layers of IDs and drives them, the cursor and the music once a
// frame. AddToArea and RemoveFromArea queue changes, and SortObjectsByY works the queues at the
// start of the next Update, so the layers stay stable while WalkLayer runs object updates. Update
// then reads the view and the mouse once, sets the cursor from the hover found in the previous
// frame, walks the layers and steps the music. The destructor hands the view to another loaded
// area before it releases the contents and the overlays.
const uint8_t CGameArea::kDefaultTerrainTable[16] = {255, 5, 5, 5, 5, 5, 5, 5, 255, 5, 255, 5, 255, 255, 255, 5};

using vortan::GetGame;
using vortan::ResolveObject;

namespace {

// Differs from the default table at values 8, 12 and 14, which cost 5 here instead of 255, the
// cost CursorStep treats as blocked.
constexpr uint8_t kSecondTerrainTable[16] = {255, 5, 5, 5, 5, 5, 5, 5, 5, 5, 255, 5, 5, 255, 5, 5};
constexpr uint32_t kStateDead = 0x800;

// Gives null for a null object, for another object type and for a creature type whose cast fails,
// so callers need one null test.
const CGameSprite* AsCreature(const CAreaObject* obj) {
  if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeCreature) return nullptr;
  return dynamic_cast<const CGameSprite*>(obj);
}

bool IsDeadCreature(const CAreaObject* obj) {
  const CGameSprite* c = AsCreature(obj);
  return c != nullptr && (c->GetLiveStats().m_nState & kStateDead) != 0;
}

// Counts a creature-typed object as living unless its state carries the dead bit; a null object is
// neither living nor dead.
bool IsLivingCreature(const CAreaObject* obj) {
  return obj != nullptr && obj->GetObjectType() == CAreaObject::kTypeCreature && !IsDeadCreature(obj);
}

// Compares node addresses without reading through pos, so it can be asked about a node that may
// already be freed.
bool InList(const CObjectIdList& list, POSITION pos) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    if (p == pos) return true;
    list.GetNext(p);
  }
  return false;
}

// Keeps the position before GetNext moves on, since GetNext returns the value of the node it
// leaves. The first match from the head wins.
POSITION FindId(const CObjectIdList& list, int32_t id) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    if (list.GetNext(p) == id) return here;
  }
  return nullptr;
}

}  // namespace

CGameArea::CGameArea(uint8_t slot) : m_nSlot(slot) {
  std::memcpy(m_terrainTable, kDefaultTerrainTable, sizeof m_terrainTable);
  std::memcpy(m_terrainTable2, kSecondTerrainTable, sizeof m_terrainTable2);
  if (AreaViewportFactory make = AreaViewportFactorySlot()) {
    m_pOwnedViewport = make(*this);
    if (m_pOwnedViewport) m_pViewport = m_pOwnedViewport.get();
  }
  if (CAreaViewScreens* screens = AreaViewScreensSlot()) m_pViewScreens = screens;
  if (CAreaScreenSeam* screens = AreaScreenSeamSlot()) m_pScreens = screens;
}

CGameArea::~CGameArea() {
  m_pSpawnSet = nullptr;  // the spawn set arrives with spawning; nothing is owned yet
  CMerGame* game = GetGame();
  // While the whole world is being destroyed the hand-over is skipped, as is the case when another
  // area is shown.
  if (game != nullptr && game->m_bDestroyingWorld == 0 && IsVisibleArea()) {
    m_bHoverFound = 0;
    m_nHoveredObject = -1;
    m_nHoverTime = 0;
    OnDeactivate();
    // Hand the view to the first party member (portrait order) that
    // stands on another loaded area.
    for (int32_t id : game->m_portraitOrder) {
      CAreaObject* obj = ResolveObject(id);
      // Skips an ID that resolves to no creature, a creature on no area, and one standing on this
      // area, which is going away.
      if (AsCreature(obj) == nullptr || obj->m_pArea == nullptr || obj->m_pArea == this) continue;
      bool loaded = false;
      // The creature's area must be one of the game's loaded areas, because its slot becomes the
      // visible index below.
      for (CGameArea* a : game->m_gameAreas) loaded = loaded || a == obj->m_pArea;
      if (!loaded) continue;
      game->SetVisibleAreaIndex(obj->m_pArea->m_nSlot);
      break;
    }
    // If no party member qualified, the index still names this area and no area is activated.
    CGameArea* shown = game->GetVisibleArea();
    if (shown != nullptr && shown != this) shown->OnActivate();
  }
  // Comes before the overlays are deleted, because their IDs are nodes of layers 1 and 2, which
  // this call empties.
  if (m_bAreaLoaded) ReleaseContents();
  for (int i = 0; i < 2; ++i) {
    if (m_pOverlays[i] == nullptr) continue;
    // The ID leaves the registry before the delete, so resolving it cannot give a dangling
    // pointer.
    CObjectRegistry::Remove(m_overlayIds[i]);
    delete m_pOverlays[i];
  }
  delete[] m_pVisited;
  m_pVisited = nullptr;
  // The records are byte arrays held as untyped pointers, hence the cast before delete[]. GetNext
  // has already moved p on when the record is freed.
  for (POSITION p = m_entrances.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_entrances.GetNext(p));
  m_entrances.RemoveAll();
  for (POSITION p = m_visionReveals.GetHeadPosition(); p != nullptr;)
    delete[] static_cast<uint8_t*>(m_visionReveals.GetNext(p));
  m_visionReveals.RemoveAll();
}

// Tests the index against kLoadedAreas before using it, so an index out of range means no area is
// visible.
bool CGameArea::IsVisibleArea() const {
  CMerGame* game = GetGame();
  return game != nullptr && game->m_nVisibleArea < CMerGame::kLoadedAreas &&
         game->m_gameAreas[game->m_nVisibleArea] == this;
}

void CGameArea::SetAreaSize(int32_t width, int32_t height) {
  m_nAreaWidth = width > 0 ? width : 0;
  m_nAreaHeight = height > 0 ? height : 0;
  // Rounds up so that a partly covered last column or row still gets cells: a width of one cell
  // plus 1 pixel gives 2 columns, and a width of 0 gives none.
  m_searchMap.Init((m_nAreaWidth + CAreaSearchMap::kCellWidth - 1) / CAreaSearchMap::kCellWidth,
                   (m_nAreaHeight + CAreaSearchMap::kCellHeight - 1) / CAreaSearchMap::kCellHeight);
  m_visionMap.Load(this);
  delete[] m_pVisited;
  // Takes its size from the search map, so it must follow Init. The new buffer starts zeroed, and
  // earlier marks are lost.
  m_nVisitedSize = static_cast<size_t>(m_searchMap.m_nWidth) * static_cast<size_t>(m_searchMap.m_nHeight);
  m_pVisited = m_nVisitedSize ? new uint8_t[m_nVisitedSize]() : nullptr;
}

// Puts each renderer straight at the tail of its layer instead of queueing it; the later inserts
// go before the tail to keep it last. Calling this again fills just the slots that are still
// empty.
void CGameArea::CreateOverlayRenderers() {
  for (int i = 0; i < 2; ++i) {
    if (m_pOverlays[i] != nullptr) continue;
    auto* r = new CCreatureOverlayRenderer(i == 1);
    int32_t id = -1;
    CObjectRegistry::Add(id, r);
    // Add reports the new ID through its reference argument; an ID still at -1 means the renderer
    // was not registered, so it is deleted and the slot stays null.
    if (id == -1) {
      delete r;
      continue;
    }
    m_pOverlays[i] = r;
    m_overlayIds[i] = id;
    r->m_pArea = this;
    r->m_drawListKind = static_cast<uint8_t>(i + 1);
    r->SetDrawListPos(m_layers[i + 1].AddTail(id));
  }
}

void CGameArea::AddToCreatureOverlays(int32_t id) {
  for (CCreatureOverlayRenderer* r : m_pOverlays)
    if (r != nullptr) r->m_creatures.AddTail(id);
}

// Searches again from the head after each removal, so an ID that was added twice disappears
// completely.
void CGameArea::RemoveFromCreatureOverlays(int32_t id) {
  for (CCreatureOverlayRenderer* r : m_pOverlays)
    if (r != nullptr)
      for (POSITION p = FindId(r->m_creatures, id); p != nullptr; p = FindId(r->m_creatures, id))
        r->m_creatures.RemoveAt(p);
}

// The byte of the pair of search cells that hold the point; -1 outside.
static int64_t VisitedIndex(const CAreaSearchMap& map, size_t size, const CPoint& p) {
  // Negative coordinates are refused before the division, which truncates toward zero and would
  // otherwise put a point just outside the edge into cell 0.
  if (p.x < 0 || p.y < 0) return -1;
  int64_t cx = p.x / CAreaSearchMap::kCellWidth, cy = p.y / CAreaSearchMap::kCellHeight;
  if (cx >= map.m_nWidth || cy >= map.m_nHeight) return -1;
  // Two neighbouring cells share a byte: in a map 40 cells wide, cells (4, 2) and (5, 2) give 84 /
  // 2 and 85 / 2, both 42.
  int64_t index = (cx + cy * map.m_nWidth) / 2;
  return index < static_cast<int64_t>(size) ? index : -1;
}

// Adds one to the high nibble and leaves the low nibble alone, so 0x23 becomes 0x33. It stops at
// 15 marks, since another 16 would overflow the byte. The result is the raw byte, while
// IsCellVisited returns the bare count, here 3.
uint8_t CGameArea::MarkCellVisited(const CPoint& p) {
  int64_t i = VisitedIndex(m_searchMap, m_nVisitedSize, p);
  if (i < 0 || m_pVisited == nullptr) return 0;
  if (m_pVisited[i] < 0xF0) m_pVisited[i] = static_cast<uint8_t>(m_pVisited[i] + 16);
  return m_pVisited[i];
}

// Takes one mark off the high nibble; a byte below 16 has no mark left and stays as it is, which
// prevents a wrap to a high count.
uint8_t CGameArea::ClearCellVisited(const CPoint& p) {
  int64_t i = VisitedIndex(m_searchMap, m_nVisitedSize, p);
  if (i < 0 || m_pVisited == nullptr) return 0;
  if (m_pVisited[i] >= 16) m_pVisited[i] = static_cast<uint8_t>(m_pVisited[i] - 16);
  return m_pVisited[i];
}

uint8_t CGameArea::IsCellVisited(const CPoint& p) const {
  int64_t i = VisitedIndex(m_searchMap, m_nVisitedSize, p);
  if (i < 0 || m_pVisited == nullptr) return 0;
  return m_pVisited[i] >> 4;
}

// --- Layers.

void CGameArea::AddObject(int32_t id, uint8_t kind) {
  if (kind >= kLayers) return;
  m_pendingAdd[kind].AddTail(id);
}

void CGameArea::RemoveObject(POSITION pos, uint8_t kind, int32_t id) {
  if (kind >= kLayers) return;
  if (vortan::SessionActive(vortan::CurrentGameServices())) {
    // In a session, an add of this ID that is still queued is cancelled and pos is not used.
    POSITION queued = FindId(m_pendingAdd[kind], id);
    if (queued != nullptr) {
      m_pendingAdd[kind].RemoveAt(queued);
      return;
    }
  }
  // The two lists run in step, one ID for each position; WorkRemovals takes one head from each, so
  // they must be filled and emptied together.
  m_pendingRemove[kind].AddTail(pos);
  m_pendingRemoveIds[kind].AddTail(id);
}

// A queued position is taken only while it is still a node of the layer
// holding the ID it was queued for; a stale one (removed twice, or freed and
// reused) is skipped rather than unlinking another object's node.
void CGameArea::WorkRemovals(int k) {
  CObjectIdList& layer = m_layers[k];
  while (!m_pendingRemove[k].IsEmpty()) {
    POSITION pos = static_cast<POSITION>(m_pendingRemove[k].RemoveHead());
    int32_t id = m_pendingRemoveIds[k].RemoveHead();
    // The order of the tests matters: GetAt reads the node, so InList must first prove that the
    // node still belongs to the layer.
    if (pos != nullptr && InList(layer, pos) && layer.GetAt(pos) == id) layer.RemoveAt(pos);
  }
}

// Keeps the layer, from head to tail, as other objects, dead creatures, containers, living
// creatures, then the tail node where CreateOverlayRenderers puts its renderer. The object learns
// its node through SetDrawListPos, which RemoveFromArea later depends on.
void CGameArea::InsertIntoLayer1(int32_t id, CAreaObject* obj) {
  CObjectIdList& layer = m_layers[1];
  POSITION placed = nullptr;
  if (layer.IsEmpty()) {
    placed = layer.AddTail(id);
  } else if (IsLivingCreature(obj)) {
    placed = layer.InsertBefore(layer.GetTailPosition(), id);
  } else if (obj->GetObjectType() == CAreaObject::kTypeContainer || IsDeadCreature(obj)) {
    bool container = obj->GetObjectType() == CAreaObject::kTypeContainer;
    POSITION p = layer.GetTailPosition();
    layer.GetPrev(p);  // start at the node before the tail
    while (p != nullptr) {
      const CAreaObject* o = ResolveObject(layer.GetAt(p));
      // A container passes living creatures; a dead creature passes living creatures and
      // containers. With dead D, container K, living L and tail T in the layer, a new container
      // lands between K and L, and a new dead creature between D and K.
      bool skip = container ? IsLivingCreature(o)
                            : (IsLivingCreature(o) || (o != nullptr && o->GetObjectType() == CAreaObject::kTypeContainer));
      if (!skip) break;
      layer.GetPrev(p);
    }
    // With p null everything before the tail was passed, or the tail was the sole node, so the
    // object goes to the head.
    placed = p != nullptr ? layer.InsertAfter(p, id) : layer.AddHead(id);
  } else {
    placed = layer.AddHead(id);
  }
  obj->SetDrawListPos(placed);
}

// Merges the queued additions and removals into the layers and keeps layer 0 in ascending y.
// Layers 1 to 3 are served on each call; layer 0 is rebuilt when objects were added, or on the
// shown area at game times divisible by 5 while no scroll hold runs.
void CGameArea::SortObjectsByY() {
  CObjectIdList& layer0 = m_layers[0];
  // Counted before the loop below empties the queue, because it decides whether layer 0 is
  // rebuilt.
  const int32_t A = m_pendingAdd[0].GetCount();
  CMerGame* game = GetGame();
  uint32_t gameTime = game != nullptr ? game->GetWorldTimer().m_gameTime : 0;
  const bool full = A > 0 || (m_nScrollHold == 0 && gameTime % 5 == 0 && IsVisibleArea());

  struct Entry {
    int32_t id;
    int32_t y;
    CAreaObject* obj;
  };
  std::vector<Entry> added;
  if (full) added.reserve(static_cast<size_t>(A));
  // New objects of layer 0, ordered by ascending y; an equal y goes before.
  while (!m_pendingAdd[0].IsEmpty()) {
    int32_t id = m_pendingAdd[0].RemoveHead();
    CAreaObject* obj = ResolveObject(id);
    // An object that left the registry while queued is dropped here.
    if (obj == nullptr) continue;
    Entry e{id, obj->GetPosition().y, obj};
    size_t i = 0;
    while (i < added.size() && added[i].y < e.y) ++i;
    added.insert(added.begin() + static_cast<std::ptrdiff_t>(i), e);
  }

  for (int k = 1; k < kLayers; ++k) {
    CObjectIdList& layer = m_layers[k];
    // Removals go before additions, so a node freed here may be reused by an addition without a
    // stale position hitting the new object.
    WorkRemovals(k);
    while (!m_pendingAdd[k].IsEmpty()) {
      int32_t id = m_pendingAdd[k].RemoveHead();
      CAreaObject* obj = ResolveObject(id);
      if (obj == nullptr) continue;
      if (k == 1) {
        InsertIntoLayer1(id, obj);
      } else {
        obj->SetDrawListPos(layer.IsEmpty() ? layer.AddTail(id) : layer.InsertBefore(layer.GetTailPosition(), id));
      }
    }
  }

  // Must come before the rebuild, which frees the layer's nodes and would leave the queued
  // positions pointing at nothing valid.
  WorkRemovals(0);

  if (!full) return;
  std::vector<Entry> moved;
  moved.reserve(static_cast<size_t>(layer0.GetCount()));
  // Empties the layer into an array; IDs that no longer resolve are left out and so vanish from
  // the layer.
  while (!layer0.IsEmpty()) {
    int32_t id = layer0.RemoveHead();
    CAreaObject* obj = ResolveObject(id);
    if (obj != nullptr) moved.push_back({id, obj->GetPosition().y, obj});
  }
  // Bubble sort: adjacent swaps only on strictly greater, so equal y keeps
  // its order, and an almost sorted layer costs one pass.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 1; i < moved.size(); ++i)
      if (moved[i - 1].y > moved[i].y) {
        std::swap(moved[i - 1], moved[i]);
        swapped = true;
      }
  }
  size_t a = 0, m = 0;
  while (a < added.size() || m < moved.size()) {
    // Merges two sorted runs, the new object first on equal y. New y values 10 and 30 with old
    // ones 10, 20 and 40 give new 10, old 10, 20, new 30, 40.
    const Entry& e = (m >= moved.size() || (a < added.size() && added[a].y <= moved[m].y)) ? added[a++] : moved[m++];
    // The rebuild makes new nodes, so each object's stored position is renewed, also when its
    // place did not change.
    e.obj->SetDrawListPos(layer0.AddTail(e.id));
  }
}

// --- Per-frame update.

void CGameArea::Update() {
  CMerGame* game = GetGame();
  // Without a game, time counts as stopped.
  bool running = game != nullptr && game->GetWorldTimer().m_active != 0;
  Update(vortan::ApplicationFrameCounter(), running);
}

// Walks from the tail to the head, drops nodes whose object now belongs to another layer, finds
// the hovered object and updates the rest. Removals requested through RemoveFromArea during an
// update are just queued, so the position saved for the next step stays valid.
void CGameArea::WalkLayer(int k, uint32_t frameCounter, bool timeRunning, bool onArea, bool visible) {
  CObjectIdList& layer = m_layers[k];
  CMerGame* game = GetGame();
  for (POSITION p = layer.GetTailPosition(); p != nullptr;) {
    POSITION here = p;
    // Moves p on before the object is handled, so the node in `here` can be removed without
    // breaking the walk.
    int32_t id = layer.GetPrev(p);
    CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr) continue;
    bool relocate = false;
    uint8_t kind = obj->GetDrawListKind();
    // Layer 2 also compares the area, layers 0 and 1 just the kind, and layer 3 is not checked.
    if (k == 2)
      relocate = obj->m_pArea != nullptr && (kind != 2 || obj->m_pArea != this);
    else if (k == 0 || k == 1)
      relocate = kind != k;
    if (relocate && obj->m_pArea != nullptr && kind < kLayers) {
      // The node is dropped just when the object is already listed in its proper layer; otherwise
      // it stays and is still updated from here, so no object is lost.
      POSITION found = FindId(obj->m_pArea->m_layers[kind], id);
      if (found != nullptr) {
        layer.RemoveAt(here);
        if (obj->GetDrawListPos() != found) obj->SetDrawListPos(found);
        continue;
      }
    }
    // The first hit ends the search for the frame. Layer 0 is walked before layer 1 and from its
    // tail, so among overlapping objects there the one with the greatest y wins.
    if ((k == 0 || k == 1) && !m_bHoverFound && onArea && visible && obj->IsOver(m_mouseWorld) &&
        IsVisionCellExplored(m_mouseWorld)) {
      // A change of object restarts the hover time and withdraws the hint cursor, which belonged
      // to the previous object.
      if (m_nHoveredObject != id) {
        if (game != nullptr && game->m_nCursorOverride == kCursorHoverHint) game->m_nCursorOverride = kCursorNormal;
        m_nHoverTime = 0;
      }
      m_nHoveredObject = id;
      const CGameSprite* c = AsCreature(obj);
      if (c != nullptr && c->CanBeControlled(0)) m_nHoveredLinked = obj->GetLinkedObjectId();
      m_bHoverFound = 1;
    }
    // Resolves the ID again after the question, so an object that left the registry meanwhile is
    // not updated.
    if (obj->CanUpdateThisFrame(timeRunning, frameCounter) && ResolveObject(id) == obj) {
      obj->Update();
      ++m_nUpdatesThisFrame;
    }
  }
}

void CGameArea::ShowCursor(int32_t kind) { m_pScreens->SetCursor(kind, -1); }

// Step 7 of the update: the cursor over the area, from the game's input
// mode and cursor request, the view's movement and the hovered object.
void CGameArea::CursorStep(const CPoint& V, bool onArea, bool visible, bool travel) {
  CMerGame* game = GetGame();
  if (game == nullptr) return;
  CAreaScreenSeam& screens = *m_pScreens;
  // A reference, so the assignments below change the game's own request.
  uint8_t& request = game->m_nCursorOverride;
  if ((game->m_nInteractionMode & 0x4000) == 0 || screens.IsTopMenuModal()) {
    ShowCursor(request == kCursorNormal ? 0 : request);
    return;
  }
  if (screens.IsPortraitDragged()) {
    ShowCursor(14);
    return;
  }
  if (!visible || !screens.IsWorldScreenActive()) return;
  m_bWorldExitHover = 0;
  const uint16_t mode = game->m_nInputMode;
  // Compares with the view at the last pass that got this far. ScrollStep runs after V is read, so
  // its movement shows up here a frame later.
  if (V != m_lastViewPosition) {
    const int32_t dx = V.x - m_lastViewPosition.x, dy = V.y - m_lastViewPosition.y;
    const bool dragRect = m_dragRect.left != -1;
    if (m_nScrollHold > 0) {
      m_nScrollDirection = 0;
      m_pViewport->SetScrollState(IAreaViewport::kScrollIdle);
    }
    if (!m_nFacingDrag) {
      if (dragRect) {
        // The moving corner follows the view while the other stays: a view that moves from (100,
        // 50) to (110, 50) adds 10 to right.
        m_dragRect.right += dx;
        m_dragRect.bottom += dy;
        if (mode == 0) request = 0;
      }
    } else {
      CPoint W = m_mouseWorld;
      if (!onArea) {
        // Off the area the facing follows the mouse held inside the view.
        W = m_pViewport->ScreenToWorld(m_pViewport->ClampToViewportRect(m_mouseScreen));
      }
      // Within 8 pixels of the press point on both axes the drag has no clear direction, so the
      // preview is cleared.
      if (std::abs(W.x - m_pressPoint.x) <= 8 && std::abs(W.y - m_pressPoint.y) <= 8) {
        screens.ClearFormationPreview();
        if (mode == 0) request = kCursorNormal;
      } else {
        // Mirrors the mouse through the press point: a press at (100, 100) with the mouse at (130,
        // 90) gives (70, 110).
        const CPoint F{2 * m_pressPoint.x - W.x, 2 * m_pressPoint.y - W.y};
        screens.PreviewFormation(m_pressPoint, F);
        if (mode == 0) request = 8;
        if (mode == 3 && dragRect) {
          m_dragRect.right += dx;
          m_dragRect.bottom += dy;
        }
      }
    }
    m_lastViewPosition = V;
  }
  if (m_nScrollDirection != 0) return;
  if (!onArea) {
    // Off the area the cursor is reset just when no hovered object resolves.
    if (request == kCursorNormal || screens.GetHeldKeyState()) {
      if (ResolveObject(m_nHoveredObject) == nullptr) ShowCursor(0);
    } else {
      ShowCursor(request);
    }
    return;
  }
  if (request != kCursorNormal) {
    ShowCursor(request);
    return;
  }
  const bool explored = IsVisionCellExplored(m_mouseWorld);
  // The hovered object is the one the previous frame's walk left, since this step runs before the
  // layers are walked. It picks its own cursor, with the hover time as input.
  if (m_nHoveredObject != -1 && explored) {
    CAreaObject* obj = ResolveObject(m_nHoveredObject);
    if (obj != nullptr)
      obj->SetCursor(m_nHoverTime);
    else
      ShowCursor(0);
    return;
  }
  if (game->m_selectionGroup.m_members.IsEmpty()) {
    ShowCursor(0);
    return;
  }
  if (!explored) {
    ShowCursor(6);
    return;
  }
  uint16_t value = 0;
  // World pixels become cell coordinates here; a cost of 255 means impassable, and value feeds the
  // edge travel test below.
  const bool blocked = m_searchMap.GetCellCost(m_mouseWorld.x / CAreaSearchMap::kCellWidth,
                                               m_mouseWorld.y / CAreaSearchMap::kCellHeight, m_terrainTable, value,
                                               false) == 255;
  const bool targeting = game->m_nTargetingCursor != 255;
  auto custom = [&] { screens.SetCustomCursor(screens.GetCustomCursor()); };
  switch (mode) {
    case 0:
      if (!blocked) {
        ShowCursor(4);
      } else if (travel && value == 14 && screens.GetActionBarState() != 0) {
        ShowCursor(34);
        m_bWorldExitHover = 1;
      } else {
        ShowCursor(6);
      }
      break;
    case 1:
    case 2:
      if (blocked) {
        if (targeting)
          ShowCursor(6);
        else
          custom();
      } else if (mode == 1) {
        screens.SetCursor(targeting ? game->m_nTargetingCursor : 20, screens.GetCursorFrame());
      } else if (targeting) {
        screens.SetCursor(game->m_nTargetingCursor, screens.GetCursorFrame());
        screens.SetDimmed(true);
      } else {
        custom();
      }
      break;
    case 3:
      ShowCursor(blocked ? 6 : 16);
      break;
    default:
      break;
  }
}

CNetMessageQueue* CGameArea::MessageQueue() const {
  if (m_pMessageQueue != nullptr) return m_pMessageQueue;
  return vortan::CurrentGameServices().queue;
}

void CGameArea::Update(uint32_t frameCounter, bool timeRunning) {
  if (!m_bAreaLoaded) return;
  m_nUpdatesThisFrame = 0;
  // First, so that objects added or removed since the last frame are in their right layers before
  // the walk.
  SortObjectsByY();
  if (m_nScrollHold > 0) --m_nScrollHold;
  CMerGame* game = GetGame();
  const bool visible = IsVisibleArea();
  // The view and the mouse's world point, read once for the frame.
  int32_t vx = 0, vy = 0;
  m_pViewport->GetViewPosition(vx, vy);
  const CPoint V{vx, vy};
  m_viewPosition = V;
  m_mouseWorld = m_pViewport->ScreenToWorld(m_mouseScreen);
  // Edge travel is barred by the header's area flags word (bit 6), not by
  // the area type byte, whose bit 6 marks the extended night instead.
  const bool travel = (m_header[kHeaderAreaFlags] & 0x40) == 0;
  // Battle music while combat goes on.
  if (game != nullptr && game->m_nCombatCounter > 0) {
    // Chosen before the type is overwritten, because it depends on whether battle music was
    // already the current type.
    const int32_t mode = m_nSongType == 3 ? 2 : 3;
    m_nSongType = 3;
    // Refills the countdown from 30 or less to 150, so during a long fight the notice and the song
    // come again after 120 decrements, not each frame.
    if (m_nBattleCountdown <= 30) {
      m_nBattleCountdown = 150;
      PostBattleNotice();
      if (visible && m_pSongMixer != nullptr) m_pSongMixer->StartSong(GetSongForType(3), mode, 1);
    }
  }
  if (game != nullptr && game->m_nCutsceneStartCountdown > 0) m_nPartyPresence = 255;
  m_pViewport->ScrollStep();
  const bool onArea = m_mouseWorld.x >= 0 && m_mouseWorld.y >= 0 && m_mouseWorld.x < m_nAreaWidth &&
                      m_mouseWorld.y < m_nAreaHeight;
  CursorStep(V, onArea, visible, travel);
  ++m_nHoverTime;
  if (timeRunning) {
    // Shifts the tallies before the walk: 5, 3, 2 in the first three become 0, 5, 3. The oldest
    // must be overwritten first, or one value would spread through all three.
    m_counters[2] = m_counters[1];
    m_counters[1] = m_counters[0];
    m_counters[0] = 0;
    m_counters[3] = 0;
    m_counters[6] = m_counters[5];
    m_counters[5] = m_counters[4];
    m_counters[4] = 0;
  }
  if (m_pSpawnSet != nullptr) m_pSpawnSet->RunTimedEvents(this);
  // Cleared before the walk, so after it a zero means that nothing lies under the mouse.
  m_bHoverFound = 0;
  for (int k : {2, 3, 0, 1}) WalkLayer(k, frameCounter, timeRunning, onArea, visible);
  if (visible) {
    if (!m_bHoverFound) {
      if (onArea && game != nullptr && game->m_nCursorOverride == kCursorHoverHint)
        game->m_nCursorOverride = kCursorNormal;
      m_nHoverTime = 0;
      m_nHoveredObject = -1;
      m_nHoveredLinked = -1;
    }
    m_pViewport->EndFrame();
  }
  // Unsigned, so a negative ID still gives a remainder from 0 to 11: -1 becomes 4294967295, whose
  // remainder is 3. Areas with different runners thus tend to do this work on different frames.
  const uint32_t runner = static_cast<uint32_t>(m_nScriptRunner);
  if (frameCounter % 12 == runner % 12) ExpireVisionReveals();
  if ((frameCounter & 1) == 0) {
    if (m_pSongMixer != nullptr) m_pSongMixer->PruneLoopingSounds();
    // The cast gives null both for a missing runner and for an object that is no script runner, so
    // both are skipped.
    if (auto* script = dynamic_cast<IAreaScriptRunner*>(ResolveObject(m_nScriptRunner))) {
      script->AIUpdate();
      ++m_nScriptRuns;
    }
  }
  // The leader lying dead silences the music and freezes its state.
  bool leaderDead = false;
  if (game != nullptr) {
    const CAreaObject* leader = ResolveObject(game->m_portraitOrder[0]);
    leaderDead = IsDeadCreature(leader);
    if (leaderDead && visible && m_pSongMixer != nullptr) m_pSongMixer->StartSong(-1, 5, 0);
  }
  if (m_nMusicRestCountdown > 0) --m_nMusicRestCountdown;
  if (!leaderDead) {
    // The shown area's music waits while a store is open; elsewhere only
    // the battle countdown moves.
    if (visible) {
      if (!m_pScreens->IsStoreScreenActive()) MusicStep(timeRunning);
    } else if (m_nBattleCountdown >= 0) {
      // Off screen the countdown runs down to -1 and stops there; MusicStep takes it on to -45
      // when the area is shown.
      --m_nBattleCountdown;
    }
  }
  // Container state goes out once the view has settled.
  while (!m_containersToSend.IsEmpty() && m_nScrollHold == 0) {
    const int32_t id = m_containersToSend.RemoveHead();
    const CAreaObject* obj = ResolveObject(id);
    // The ID is already off the list, so objects that are gone or are no containers are forgotten
    // without a message.
    if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeContainer) continue;
    if (CNetMessageQueue* q = MessageQueue()) q->Add(std::make_unique<CNetMessageContainerUpdate>(id));
  }
  // Labels of the creatures in view while the label key is held.
  if (m_pScreens->GetHeldKeyState() && m_pScreens->GetLabelLock() == 0 && m_pScreens->IsLastWorldStep()) {
    CGameArea* shown = game != nullptr ? game->GetVisibleArea() : nullptr;
    if (m_pScreens->IsTouchDevice() ||
        (shown != nullptr && shown->m_pViewport->IsInViewportRect(shown->m_mouseScreen))) {
      m_pScreens->ShowCreatureLabels(1);
      m_pScreens->SetLabelState(3);
    }
  }
}

// Timed reveals whose expiry has passed clear their bits and leave the list
// (DropVisionReveals, AreaServices.cpp, lights the others again).
bool CGameArea::ExpireVisionReveals() {
  CMerGame* game = GetGame();
  const uint32_t now = game != nullptr ? game->GetWorldTimer().m_gameTime : 0;
  // A reveal whose expiry equals the present time stays. Without a game now is 0, and no unsigned
  // expiry lies below that.
  return DropVisionReveals([now](const CVisionReveal& r) { return r.expiry < now; });
}

void CGameArea::OnDeactivate() {
  m_dragRect = CRect(-1, -1, -1, -1);
  m_nFacingDrag = 0;
  CMerGame* game = GetGame();
  if (game != nullptr && m_pScreens->GetCursorRequestLock() == 0) game->m_nCursorOverride = kCursorNormal;
  if (m_pSongMixer != nullptr) m_pSongMixer->SetActiveArea(-1);
  m_nScrollHold = 0;
}

// Runs on the shown area in three stages: wait out the countdown, start the pending song once,
// then watch for battle and for the change between day and night.
void CGameArea::MusicStep(bool timeRunning) {
  // The mixer plays song numbers: each type is looked up in the song block.
  auto start = [this](int32_t type, int32_t mode, int32_t flag) {
    if (m_pSongMixer != nullptr) m_pSongMixer->StartSong(GetSongForType(static_cast<int16_t>(type)), mode, flag);
  };
  if (m_nMusicCountdown > 0) --m_nMusicCountdown;
  // While the delay runs, the battle countdown below stands still too. The call that takes it from
  // 1 to 0 goes on at once.
  if (m_nMusicCountdown > 0) return;
  if (!m_bMusicStarted) {
    m_bMusicStarted = 1;
    if (m_nSongType == -1)
      start(-1, 3, 0);
    else
      start(m_nSongType, m_nSongType == 3 ? 2 : 3, m_nSongType == 3 ? 1 : 0);
    if (m_nBattleCountdown >= 0) --m_nBattleCountdown;
    return;
  }
  if (m_nBattleCountdown > -45) {
    if (timeRunning) --m_nBattleCountdown;
    // A countdown above 0 brings in battle music; at 0 or below it gives way to type 256, which
    // picks the song by time of day.
    if (m_nBattleCountdown > 0 && m_nSongType != 3) {
      m_nSongType = 3;
      start(3, 3, 1);
    } else if (m_nBattleCountdown <= 0 && m_nSongType == 3) {
      m_nSongType = 256;
      start(256, 4, 0);
    }
  }
  if (m_pSongMixer != nullptr && m_pSongMixer->GetCurrentSong() == -1) m_nSongType = -1;
  CMerGame* game = GetGame();
  // At 108000 ticks a day an hour has 4500, so day runs from 07:00 to 21:00 and night from 22:00
  // to 06:00. In the hour between, neither holds and the current song goes on.
  uint32_t t = (game != nullptr ? game->GetWorldTimer().m_gameTime : 0) % 108000;
  bool day = t >= 31500 && t < 94500;
  bool night = t < 27000 || t >= 99000;
  if ((day && m_nSongType == 1) || (night && m_nSongType == 0)) {
    start(-1, 6, 0);
    // The old song ends now; after 600 steps the cleared m_bMusicStarted makes the start stage
    // above play the new type.
    m_nMusicCountdown = 600;
    m_nSongType = day ? 0 : 1;
    m_bMusicStarted = 0;
  }
}

// --- Object placement.

void CAreaObject::AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) {
  // Refuses an object that is still on an area or still holds a node, as a second entry would lose
  // track of the first.
  if (area == nullptr || m_pArea != nullptr || m_drawListPos != nullptr) return;
  m_pos = pos;
  m_posZ = height;
  m_pArea = area;
  m_drawListKind = kind;
  // The object has no node yet; SortObjectsByY gives it one, until when m_drawListPos stays null.
  area->AddObject(m_id, kind);
}

void CAreaObject::RemoveFromArea() {
  if (m_pArea == nullptr) return;
  // Queued before the members are cleared, because the request needs the node, the kind and the
  // area. The node itself stays in the layer until the next sort.
  if (m_drawListPos != nullptr) m_pArea->RemoveObject(m_drawListPos, m_drawListKind, m_id);
  m_drawListPos = nullptr;
  m_pArea = nullptr;
  m_pos = CPoint(-1, -1);
  m_posZ = 0;
}
