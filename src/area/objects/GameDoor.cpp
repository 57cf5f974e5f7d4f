// CGameDoor: the door record, outline compaction, construction on an area, opening and closing, clicks, cursor, effects, dump and writer.
#include "game/ButtonArray.h"
#include "area/objects/GameDoor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "area/AreaDrawSeam.h"
#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "area/objects/AreaObjectOrders.h"
#include "area/objects/ObjectDebugReport.h"
#include "area/objects/ObjectServices.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"
#include "framework/resources/ResourceFormats.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/PolygonFill.h"

namespace {
IAreaObjectServices& Services() { return vortan::AreaObjectServices(); }

// The length of a name field that files do not terminate.
size_t FieldLength(const uint8_t* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return n;
}
CString FieldText(const uint8_t* field, size_t size) {
  return CString(std::string(reinterpret_cast<const char*>(field), FieldLength(field, size)).c_str());
}
bool FieldEmpty(const uint8_t* field) { return field[0] == 0; }
CResRef FieldRef(const uint8_t (&field)[8]) { return CResRef(field); }

// An empty range for one that reaches past the list.
void ClampRange(uint32_t& first, uint16_t& count, uint16_t total) {
  if (first > total || count > total - first) first = 0, count = 0;
}

std::vector<CPoint> ReadPoints(std::span<const uint8_t> vertices, uint32_t first, uint16_t count) {
  std::vector<CPoint> out;
  vortan::ByteReader r(vertices);
  if (!r.seek(size_t(first) * 4)) return out;
  out.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t x = 0, y = 0;
    if (!r.u16le(x) || !r.u16le(y)) break;
    out.push_back({int32_t(x), int32_t(y)});
  }
  return out;
}

std::vector<uint8_t> WritePoints(const std::vector<CPoint>& points) {
  vortan::ByteWriter w;
  w.reserve(points.size() * 4);
  for (const CPoint& p : points) {
    w.u16le(uint16_t(p.x));
    w.u16le(uint16_t(p.y));
  }
  return w.take();
}

int64_t IsoDistance(const CPoint& a, const CPoint& b) {
  const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
  return dx * dx + (dy * dy * 16) / 9;
}

bool InOutline(const std::vector<CPoint>& outline, const CRect& box, const CPoint& p) {
  if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) return false;
  if (!Services().GroupHasControllableLeader()) return false;
  if (outline.empty()) return true;
  const int16_t n = int16_t(std::min<size_t>(outline.size(), 0x7FFF));
  return IsPointInPolygon(outline.data(), n, p);
}

CScriptObjectSpec SpecOf(int32_t id) {
  CScriptObjectSpec spec;
  spec.m_Instance = id;
  return spec;
}

vortan::CursorSeam* Cursor() { return vortan::CurrentGameServices().cursor; }

void EndTargeting() {
  vortan::AreaObjectOrders().SetInputMode(0, 0);
  vortan::AreaObjectOrders().SetPressedButtonAndRefresh(100);
}
}  // namespace

// --- The record.

bool DoorRecord::Read(std::span<const uint8_t> bytes) {
  vortan::ByteReader r(bytes);
  if (bytes.size() < kSize) return false;
  DoorRecord d;
  r.bytes(d.name, 32);
  r.bytes(d.doorId, 8);
  r.u32le(d.flags);
  r.u32le(d.openFirst);
  r.u16le(d.openCount);
  r.u16le(d.closedCount);
  r.u32le(d.closedFirst);
  for (uint16_t& v : d.openBox) r.u16le(v);
  for (uint16_t& v : d.closedBox) r.u16le(v);
  r.u32le(d.openCellsFirst);
  r.u16le(d.openCellsCount);
  r.u16le(d.closedCellsCount);
  r.u32le(d.closedCellsFirst);
  r.u16le(d.value54);
  r.u16le(d.value56);
  r.bytes(d.openSound, 8);
  r.bytes(d.closeSound, 8);
  r.i32le(d.cursor);
  r.u16le(d.trapDetect);
  r.u16le(d.trapRemove);
  r.u16le(d.trapped);
  r.u16le(d.detected);
  r.u16le(d.launchX);
  r.u16le(d.launchY);
  r.bytes(d.key, 8);
  r.bytes(d.script, 8);
  r.u32le(d.secretDifficulty);
  r.u32le(d.lockDifficulty);
  for (uint16_t& v : d.usePoints) r.u16le(v);
  r.u32le(d.unlockText);
  r.bytes(d.triggerName, 32);
  if (!r.ok() || r.pos() != kZero) return false;
  *this = d;
  return true;
}

std::array<uint8_t, DoorRecord::kSize> DoorRecord::Write() const {
  vortan::ByteWriter w;
  w.reserve(kSize);
  w.bytes(name, 32);
  w.bytes(doorId, 8);
  w.u32le(flags);
  w.u32le(openFirst);
  w.u16le(openCount);
  w.u16le(closedCount);
  w.u32le(closedFirst);
  for (uint16_t v : openBox) w.u16le(v);
  for (uint16_t v : closedBox) w.u16le(v);
  w.u32le(openCellsFirst);
  w.u16le(openCellsCount);
  w.u16le(closedCellsCount);
  w.u32le(closedCellsFirst);
  w.u16le(value54);
  w.u16le(value56);
  w.bytes(openSound, 8);
  w.bytes(closeSound, 8);
  w.i32le(cursor);
  w.u16le(trapDetect);
  w.u16le(trapRemove);
  w.u16le(trapped);
  w.u16le(detected);
  w.u16le(launchX);
  w.u16le(launchY);
  w.bytes(key, 8);
  w.bytes(script, 8);
  w.u32le(secretDifficulty);
  w.u32le(lockDifficulty);
  for (uint16_t v : usePoints) w.u16le(v);
  w.u32le(unlockText);
  w.bytes(triggerName, 32);
  w.zeros(kSize - kZero);
  std::array<uint8_t, kSize> out{};
  std::memcpy(out.data(), w.buffer().data(), kSize);
  return out;
}

// --- Construction.

std::vector<CPoint> CGameDoor::CompactOutline(const std::vector<CPoint>& points) {
  std::vector<CPoint> kept;
  kept.reserve(points.size());
  for (const CPoint& p : points) {
    kept.push_back(p);
    const size_t n = kept.size();
    if (n < 3) continue;
    const CPoint a = kept[n - 3], b = kept[n - 2], c = kept[n - 1];
    bool collinear = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
    const int64_t dx1 = int64_t(a.x) - b.x, dx2 = int64_t(b.x) - c.x;
    if (!collinear && dx1 != 0 && dx2 != 0)
      collinear = ((int64_t(a.y) - b.y) * 1000) / dx1 == ((int64_t(b.y) - c.y) * 1000) / dx2;
    if (collinear) {
      kept[n - 2] = c;
      kept.pop_back();
    }
  }
  return kept;
}

CGameDoor::CGameDoor(const DoorRecord& source, std::span<const uint8_t> vertices, uint16_t vertexCount)
    : CScriptedObject(kTypeDoor) {
  DoorRecord rec = source;
  const uint16_t total = uint16_t(std::min<size_t>(vertexCount, vertices.size() / 4));
  ClampRange(rec.openFirst, rec.openCount, total);
  ClampRange(rec.closedFirst, rec.closedCount, total);
  ClampRange(rec.openCellsFirst, rec.openCellsCount, total);
  ClampRange(rec.closedCellsFirst, rec.closedCellsCount, total);
  std::memcpy(m_doorId, rec.doorId, 8);
  const auto box = [](const uint16_t (&b)[4]) { return CRect(b[0], b[1], int32_t(b[2]) + 1, int32_t(b[3]) + 1); };
  m_openBounds = box(rec.openBox);
  m_closedBounds = box(rec.closedBox);
  m_cursor = rec.cursor;
  m_doorFlags = rec.flags;
  m_usePoints[0] = {rec.usePoints[0], rec.usePoints[1]};
  m_usePoints[1] = {rec.usePoints[2], rec.usePoints[3]};
  std::memcpy(m_scriptName, rec.script, 8);
  std::memcpy(m_name, rec.name, 32);
  std::memcpy(m_triggerName, rec.triggerName, 32);
  m_value54 = rec.value54 == 0 ? 20 : rec.value54;
  m_value56 = rec.value56;
  std::memcpy(m_openSound, rec.openSound, 8);
  std::memcpy(m_closeSound, rec.closeSound, 8);
  m_trapDetect = rec.trapDetect;
  m_trapRemove = rec.trapRemove;
  m_trapped = rec.trapped;
  m_detected = rec.detected;
  m_launch = {rec.launchX, rec.launchY};
  std::memcpy(m_key, rec.key, 8);
  m_secretDifficulty = rec.secretDifficulty;
  m_lockDifficulty = rec.lockDifficulty;
  m_unlockText = rec.unlockText;
  m_openOutline = CompactOutline(ReadPoints(vertices, rec.openFirst, rec.openCount));
  m_closedOutline = CompactOutline(ReadPoints(vertices, rec.closedFirst, rec.closedCount));
  if (!m_openOutline.empty()) m_openCentre = {(int32_t(rec.openBox[0]) + rec.openBox[2]) / 2, rec.openBox[3]};
  if (!m_closedOutline.empty())
    m_closedCentre = {(int32_t(rec.closedBox[0]) + rec.closedBox[2]) / 2, rec.closedBox[3]};
  m_openCells = ReadPoints(vertices, rec.openCellsFirst, rec.openCellsCount);
  m_closedCells = ReadPoints(vertices, rec.closedCellsFirst, rec.closedCellsCount);
  if (!FieldEmpty(m_scriptName)) m_scripts[0] = new CScript(FieldRef(m_scriptName), false);
}

CGameDoor::~CGameDoor() {
  if (m_pArea != nullptr && m_tileState.m_listPos != nullptr && m_id != -1 && vortan::ResolveObject(m_id) == this) {
    m_pArea->m_doorTileStates.RemoveAt(m_tileState.m_listPos);
    m_tileState.m_listPos = nullptr;
  }
}

CGameDoor* CGameDoor::Create(CGameArea* area, const DoorRecord& record, std::span<const uint8_t> vertices,
                             uint16_t vertexCount) {
  if (area == nullptr) return nullptr;
  auto* door = new CGameDoor(record, vertices, vertexCount);
  POSITION pos = area->m_doorTileStates.AddTail(&door->m_tileState);
  door->m_pTileLayout = area->m_pTileLayout;
  door->m_tileState.Init(static_cast<CWedResource*>(const_cast<void*>(area->m_pTileLayout)),
                         FieldRef(door->m_doorId), pos, door->IsOpen() ? CWedDoorTileState::kOpen
                                                                       : CWedDoorTileState::kClosed);
  door->m_pArea = area;  // the cells are marked before the door joins the area
  door->MarkCells(door->IsOpen(), true);
  door->m_pArea = nullptr;
  int32_t id = -1;
  CObjectRegistry::Add(id, door);
  if (id == -1) {
    area->m_doorTileStates.RemoveAt(pos);
    door->m_tileState.m_listPos = nullptr;
    door->MarkCellsOn(area, door->IsOpen(), false);
    delete door;
    return nullptr;
  }
  door->m_id = id;
  door->AddToArea(area, door->IsOpen() ? door->m_openCentre : door->m_closedCentre, 0, 0);
  CGameVariable var;
  std::memcpy(var.m_name, door->m_name, std::min(sizeof var.m_name, sizeof door->m_name));
  var.m_intValue = id;
  if (var.m_name[0] != 0) area->m_scriptNames.SetVariable(var);
  door->m_objectSpec.m_name = FieldText(door->m_name, 32);
  return door;
}

void CGameDoor::MarkCellsOn(CGameArea* area, bool open, bool mark) {
  if (area == nullptr) return;
  const std::vector<CPoint>& cells = open ? m_openCells : m_closedCells;
  if (cells.empty()) return;
  const uint16_t n = uint16_t(std::min<size_t>(cells.size(), 0xFFFF));
  const bool movement = (m_doorFlags & kMovementMark) != 0, both = (m_doorFlags & kBothMarks) != 0;
  if (mark)
    area->m_searchMap.SetCellMarks(cells.data(), n, movement, both);
  else
    area->m_searchMap.ClearCellMarks(cells.data(), n, movement, both);
}

void CGameDoor::MarkCells(bool open, bool mark) { MarkCellsOn(m_pArea, open, mark); }

void CGameDoor::BindToTileLayout(const void* wed) {
  m_pTileLayout = wed;
  m_tileState.Rebind(static_cast<CWedResource*>(const_cast<void*>(wed)));
}

// --- Opening and closing.

void CGameDoor::SwitchState(bool open) {
  if (open) {
    m_doorFlags |= kOpen;
    m_pos = m_closedCentre;  // kept as the doors have always done: the other state's centre
    m_tileState.m_wanted = CWedDoorTileState::kOpen;
    UpdateLinkedTrigger(0);
    MarkCells(false, false);
    MarkCells(true, true);
  } else {
    m_doorFlags &= ~kOpen;
    m_pos = m_openCentre;
    m_tileState.m_wanted = CWedDoorTileState::kClosed;
    UpdateLinkedTrigger(1);
    MarkCells(true, false);
    MarkCells(false, true);
  }
}

void CGameDoor::SetDoorOpen(const CScriptObjectSpec& opener, uint8_t ignoreLock) {
  IAreaObjectServices& s = Services();
  const CResRef key = FieldRef(m_key);
  const bool hasKey = key.IsValid();
  CAreaObject* openerObj = vortan::ResolveObject(opener.m_Instance);
  const bool openerIsCreature = openerObj != nullptr && openerObj->GetObjectType() == kTypeCreature;
  int32_t slot = -1;
  const bool openerHolds = openerIsCreature && hasKey && s.CreatureHoldsItem(opener.m_Instance, key, slot);
  if (ignoreLock == 0 && (m_doorFlags & kLocked)) {
    const bool partyHolds = hasKey && s.PartyHasItem(key);
    if (!partyHolds && !openerHolds) {
      s.DisplayTextRefAtObject(opener.m_Instance, m_id, -1, kLockedText, 0, 0xBED7D7);
      return;
    }
  }
  if (hasKey && (m_doorFlags & kKeyUsedUp)) {
    if (!s.TakePartyItem(key) && openerHolds && slot >= 0) s.UseUpItem(slot, 1, m_id, opener.m_Instance);
  }
  if (ignoreLock == 0) m_doorFlags &= ~kLocked;
  const bool secret = (m_doorFlags & kSecret) != 0;
  const bool closing = IsOpen();
  if (closing && !(m_doorFlags & kForceClose) && m_pArea != nullptr && !m_closedCells.empty() &&
      !m_pArea->m_searchMap.AreCellsUnoccupied(m_closedCells.data(),
                                               uint16_t(std::min<size_t>(m_closedCells.size(), 0xFFFF))))
    return;
  if (!m_bSoundPlaying) {
    CResRef sound = closing ? FieldRef(m_closeSound) : FieldRef(m_openSound);
    if (!sound.IsValid()) sound = closing ? (secret ? "AMB_D04B" : "AMB_D03B") : (secret ? "AMB_D04A" : "AMB_D03A");
    const CPoint listener = s.ListenerPosition();
    const int64_t dx = int64_t(listener.x) - m_pos.x, dy = int64_t(listener.y) - m_pos.y;
    const int64_t priority = std::max<int64_t>(0, 99 - ((dy * dy / 144 + dx * dx / 256) * 99) / 6400);
    s.PlaySound(sound, 2, int32_t(priority), m_pos, m_posZ);
  }
  SwitchState(!closing);
  if (IsControlledHere()) s.SendDoorState(m_id, IsOpen() ? 1 : 0, m_doorFlags, m_trapped, m_detected);
  if (m_trapped != 0) {
    s.AddTrigger(m_id, closing ? kTriggerClosed : kTriggerOpened, opener);
    if (!(m_doorFlags & kTrapResets)) {
      m_trapped = 0;
      s.SendDoorState(m_id, IsOpen() ? 1 : 0, m_doorFlags, m_trapped, m_detected);
    }
  }
}

void CGameDoor::SetDoorFlags(uint8_t open, uint32_t flags, uint16_t trapped, uint16_t detected) {
  if (IsOpen() && open == 0)
    SwitchState(false);
  else if (!IsOpen() && open == 1)
    SwitchState(true);
  m_doorFlags = flags;
  m_trapped = trapped;
  m_detected = detected;
}

CPoint CGameDoor::GetNearestUsePoint(const CPoint& p) const {
  return IsoDistance(p, m_usePoints[0]) < IsoDistance(p, m_usePoints[1]) ? m_usePoints[0] : m_usePoints[1];
}

void CGameDoor::SetHighlightTimer(int16_t value) {
  if (value != m_highlight && !Services().ApplyingReceivedMessage()) Services().SendHighlightTimer(m_id, value);
  m_highlight = value;
}

void CGameDoor::UpdateLinkedTrigger(uint8_t closing) {
  if (m_pArea == nullptr || FieldEmpty(m_triggerName)) return;
  const std::string name(reinterpret_cast<const char*>(m_triggerName), FieldLength(m_triggerName, 32));
  CGameVariable* var = m_pArea->m_scriptNames.FindVariable(name);
  if (var == nullptr) return;
  CAreaObject* obj = vortan::ResolveObject(var->m_intValue);
  if (obj == nullptr || obj->GetObjectType() != kTypeTrigger) return;
  auto* region = static_cast<CGameTrigger*>(obj);
  if (closing)
    region->m_triggerFlags |= 0x800;
  else
    region->m_triggerFlags &= ~uint32_t(0x800);
}

// --- Area object operations.

void CGameDoor::Update() {
  if (Services().ExpireTrapHighlights() && m_highlight > 0) --m_highlight;
  AIUpdate();
}

bool CGameDoor::CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  (void)forRest, (void)checkBattles;
  outStrref = 0xFFFFFFFF;
  return true;
}

bool CGameDoor::AdvanceTime(uint32_t ticks) {
  if (Services().ExpireTrapHighlights())
    m_highlight = int16_t(std::max<int64_t>(0, int64_t(m_highlight) - int64_t(ticks)));
  return true;
}

bool CGameDoor::IsOver(const CPoint& point) const {
  if (IsHiddenSecret()) return false;
  const CMerGame* game = vortan::GetGame();
  const int mode = game != nullptr ? game->m_nInputMode : 0;
  if (IsOpen()) {
    if (mode != 0) return false;
    return InOutline(m_openOutline, m_openBounds, point);
  }
  if (mode == 2) {
    const uint8_t cursor = game->m_nTargetingCursor;
    const bool locked = (m_doorFlags & kLocked) != 0;
    if ((cursor == 12 || cursor == 20) && !locked) return false;
    if (cursor == 18 || cursor == 40 || cursor == 255) return false;
    if (cursor == 36 && !IsTrapDetected() && !locked) return false;
  } else if (mode != 0) {
    return false;
  }
  return InOutline(m_closedOutline, m_closedBounds, point);
}

void CGameDoor::OnLeftButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int mode = game->m_nInputMode;
  if (game->GetButtonArray().m_nState == 0 || mode == 3) {
    game->m_lastClick[0] = game->m_lastClick[1] = game->m_lastClick[2] = 0xFFFFFFFF;
    CAreaObject::OnLeftButtonClick(point);
    return;
  }
  IAreaObjectServices& s = Services();
  CSelectionGroup& group = game->m_selectionGroup;
  const std::vector<int32_t> members = group.GetIdArray();
  if (!members.empty()) s.AddTrigger(m_id, kTriggerClicked, SpecOf(members.front()));
  if (mode == 1) return;
  game->m_lastClick[0] = game->m_lastClick[1] = game->m_lastClick[2] = 0xFFFFFFFF;
  IAreaObjectServices& orders = s;
  if (mode == 0) {
    if (members.empty()) return;
    orders.AddActionToMembers(142, m_id, CPoint(-1, -1));
    bool near = false;
    CPoint use = m_usePoints[1];
    for (int32_t id : members) {
      CAreaObject* m = vortan::ResolveObject(id);
      if (m == nullptr) continue;
      use = GetNearestUsePoint(m->m_pos);
      if (IsoDistance(m->m_pos, use) <= 4096) near = true;
    }
    if (!near) orders.AddActionToMembers(23, -1, use);
    return;
  }
  if (mode != 2) return;
  const uint8_t cursor = game->m_nTargetingCursor;
  const bool locked = (m_doorFlags & kLocked) != 0;
  const bool acted =
      vortan::ClickLockableWithCursor(*this, orders, cursor, point, !IsOpen() && locked, locked, IsTrapDetected());
  if (acted) EndTargeting();
}

void CGameDoor::SetCursor(int32_t hoverTime) {
  CMerGame* game = vortan::GetGame();
  vortan::CursorSeam* cursor = Cursor();
  if (game == nullptr || cursor == nullptr) return;
  if (game->GetButtonArray().m_nState == 0 || IsHiddenSecret()) {
    CAreaObject::SetCursor(hoverTime);
    return;
  }
  const uint8_t target = game->m_nTargetingCursor;
  const bool locked = (m_doorFlags & kLocked) != 0;
  switch (game->m_nInputMode) {
    case 0: cursor->SetCursor(game->m_selectionGroup.GetCount() > 0 ? m_cursor : 0, false, -1); break;
    case 1:
    case 3: CAreaObject::SetCursor(hoverTime); break;
    case 2:
      if (target < 12) break;
      if (target == 12) {
        if (!IsOpen() && locked)
          cursor->SetCursor(12, false, -1);
        else
          CAreaObject::SetCursor(hoverTime);
      } else if (target == 18 || target == 40 || target == 255) {
        CAreaObject::SetCursor(hoverTime);
      } else if (target == 20) {
        cursor->SetCursor(target, false, game->m_nTargetingCursorFrame);
      } else if (target == 36) {
        if (IsTrapDetected())
          cursor->SetCursor(38, false, -1);
        else if (locked)
          cursor->SetCursor(26, false, -1);
        else
          CAreaObject::SetCursor(hoverTime);
      }
      break;
    default: break;
  }
}

void CGameDoor::RemoveFromArea() {
  if (m_pArea != nullptr && m_tileState.m_listPos != nullptr) {
    m_pArea->m_doorTileStates.RemoveAt(m_tileState.m_listPos);
    m_tileState.m_listPos = nullptr;
  }
  CAreaObject::RemoveFromArea();
  if (CObjectRegistry::Remove(m_id) == CObjectRegistry::kFound) delete this;
}

// --- Drawing.

void CGameDoor::Render(CGameArea* area, void* target) {
  (void)target;
  if (area == nullptr || area->m_pDrawViewport == nullptr) return;
  IAreaDrawViewport& view = *area->m_pDrawViewport;
  IAreaObjectServices& s = Services();
  const CMerGame* game = vortan::GetGame();
  const std::vector<CPoint>& outline = GetOutline();
  const int16_t count = int16_t(std::min<size_t>(outline.size(), 0x7FFF));
  const bool locked = (m_doorFlags & kLocked) != 0;
  // 1. Under the pointer: the hover or targeting outline, and nothing else.
  if (area->m_nHoveredObject == m_id && !IsHiddenSecret() && game != nullptr) {
    const uint8_t cursor = game->m_nTargetingCursor;
    if (game->m_nInputMode == 0 && game->m_selectionGroup.GetCount() > 0) {
      view.DrawObjectPolygon(outline.data(), count, GetBounds(), kHoverColour);
      return;
    }
    if (game->m_nInputMode == 2 && cursor == 36 && (IsTrapDetected() || locked)) {
      view.DrawObjectPolygon(outline.data(), count, GetBounds(), kTargetColour);
      return;
    }
    if (game->m_nInputMode == 2 && (cursor == 12 || cursor == 20) && !IsOpen() && locked) {
      const int16_t closed = int16_t(std::min<size_t>(m_closedOutline.size(), 0x7FFF));
      view.DrawObjectPolygon(m_closedOutline.data(), closed, m_closedBounds, kTargetColour);
      return;
    }
  }
  const bool highlight = s.HighlightRequested();
  const bool explored = area->IsVisionCellExplored(m_pos);
  // 2. The highlight key over an explored door; 3. a found trap's countdown.
  if (m_highlight <= 0) {
    if (highlight && !IsHiddenSecret() &&
        (explored || area->IsVisionCellExplored(m_usePoints[0]) || area->IsVisionCellExplored(m_usePoints[1])))
      view.DrawObjectPolygon(outline.data(), count, GetBounds(), IsTrapDetected() ? kTrapColour : kHighlightColour);
  } else {
    view.DrawObjectPolygon(outline.data(), count, GetBounds(), m_trapped != 0 ? kTrapColour : kHighlightColour);
  }
  // 4. The marker at the centre of the current box.
  const CRect& box = GetBounds();
  if (s.ShowTriggersOnTab() && highlight && explored && !(IsOpen() && box.right - box.left < 2)) {
    const CPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (IsTrapDetected())
      view.DrawObjectMarker(centre, 38);
    else if (!IsOpen() && locked)
      view.DrawObjectMarker(centre, 26);
    else if (!IsHiddenSecret())
      view.DrawObjectMarker(centre, 30);
  }
}

// --- Effects aimed at the door.

void CGameDoor::AddEffect(CActiveEffect* effect, int nesting) {
  if (effect == nullptr) return;
  IAreaObjectServices& s = Services();
  switch (effect->m_opcode) {
    case 177:
      if (CActiveEffect* inner = vortan::LoadNestedEffect(s, *effect, nesting)) AddEffect(inner, nesting + 1);
      break;
    case 125:
      if (m_lockDifficulty == 100) {
        const uint32_t text = (m_unlockText == 0 || m_unlockText == 0xFFFFFFFF) ? kUnlockFailText : m_unlockText;
        s.DisplayTextRef(text, 0xD7C8A0);
        s.SendObjectFlags(m_id, m_doorFlags);
      } else {
        m_doorFlags &= ~kLocked;
        s.SendSetDoorOpen(m_id, m_id, 1);
      }
      break;
    case 150:
      if (m_trapped == 0) break;
      if (m_detected == 0 && m_trapDetect < 100 && (m_doorFlags & kTrapFindable)) {
        s.AddTrigger(effect->m_sourceId, kTriggerTrapFound, SpecOf(effect->m_sourceId));
        m_detected = 1;
        if (s.EffectTextLevel() & 0x10) s.DisplayTextRef(kTrapFoundText, 0xD7C8A0);
        if (s.AutoPauseState() & 0x400) s.RequestPause(kTrapPauseText, m_id);
        s.SendDoorState(m_id, IsOpen() ? 1 : 0, m_doorFlags, m_trapped, m_detected);
      }
      if (m_detected != 0) SetHighlightTimer(kHighlightTicks);
      break;
    case 146:
      if (effect->m_param2 != 0)
        s.CastSpellMessage(effect->m_sourceId, effect->m_resource, m_id);
      else
        s.QueueSpellAction(effect->m_sourceId, 113, effect->m_resource, m_id, CPoint(-1, -1));
      break;
    case 148:
      if (effect->m_param2 != 0)
        s.CastSpellAtPoint(m_id, effect->m_resource, effect->m_sourcePoint, effect->m_targetPoint);
      else
        s.QueueSpellAction(effect->m_sourceId, 114, effect->m_resource, -1, effect->m_targetPoint);
      break;
    case 127: s.SummonCreaturesFromTable(*effect, *this); break;
    case 67: {
      // At the open cell nearest the target point (cells are 16 x 12).
      CPoint at = effect->m_targetPoint;
      int64_t best = -1;
      for (const CPoint& c : m_openCells) {
        const CPoint centre(c.x * 16 + 8, c.y * 12 + 6);
        const int64_t dx = int64_t(centre.x) - effect->m_targetPoint.x, dy = int64_t(centre.y) - effect->m_targetPoint.y;
        if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, at = centre;
      }
      s.CreateCreatureAt(*effect, *this, at);
      break;
    }
    case 273:
      if (m_pArea != nullptr) s.SendAreaEffectMessage(m_pArea->m_resRef, effect->m_resource);
      break;
    default: break;
  }
  delete effect;
}

// --- Debug report and the writer.

void CGameDoor::DebugDump(const CString& text, uint8_t show) {
  if (!show) return;
  vortan::ObjectDebugReport report(Services());
  const int name = vortan::ObjectDebugReport::Length(m_name, 32);
  const int trigger = vortan::ObjectDebugReport::Length(m_triggerName, 32);
  report.Line("DEBUG DUMP: CGameDoor: Name: %.*s Trigger: %.*s", name, reinterpret_cast<const char*>(m_name), trigger,
              reinterpret_cast<const char*>(m_triggerName));
  report.Text(text);
  report.Place(m_pArea != nullptr ? &m_pArea->m_resRef : nullptr, m_pos);
  report.Line("Locked: %s\n", vortan::ObjectDebugReport::YesNo(m_doorFlags & kLocked));
  report.Line("Lock Difficulty: %d%%\n", int(m_lockDifficulty));
  report.Trap(m_key, m_trapped != 0, m_detected != 0, m_doorFlags & kTrapResets, int(m_trapDetect), int(m_trapRemove),
              m_scriptName, m_launch);
}

DoorRecord CGameDoor::MakeRecord() const {
  DoorRecord r;
  std::memcpy(r.name, m_name, 32);
  std::memcpy(r.doorId, m_doorId, 8);
  r.flags = m_doorFlags;
  const auto n16 = [](size_t n) { return uint16_t(std::min<size_t>(n, 0xFFFF)); };
  r.openCount = n16(m_openOutline.size());
  r.closedCount = n16(m_closedOutline.size());
  r.openCellsCount = n16(m_openCells.size());
  r.closedCellsCount = n16(m_closedCells.size());
  const auto box = [](const CRect& b, uint16_t (&out)[4]) {
    out[0] = uint16_t(b.left);
    out[1] = uint16_t(b.top);
    out[2] = uint16_t(b.right - 1);
    out[3] = uint16_t(b.bottom - 1);
  };
  box(m_openBounds, r.openBox);
  box(m_closedBounds, r.closedBox);
  r.value54 = m_value54;
  r.value56 = m_value56;
  std::memcpy(r.openSound, m_openSound, 8);
  std::memcpy(r.closeSound, m_closeSound, 8);
  r.cursor = m_cursor;
  r.trapDetect = m_trapDetect;
  r.trapRemove = m_trapRemove;
  r.trapped = m_trapped;
  r.detected = m_detected;
  r.launchX = uint16_t(m_launch.x);
  r.launchY = uint16_t(m_launch.y);
  std::memcpy(r.key, m_key, 8);
  std::memcpy(r.script, m_scriptName, 8);
  r.secretDifficulty = m_secretDifficulty;
  r.lockDifficulty = m_lockDifficulty;
  r.usePoints[0] = uint16_t(m_usePoints[0].x);
  r.usePoints[1] = uint16_t(m_usePoints[0].y);
  r.usePoints[2] = uint16_t(m_usePoints[1].x);
  r.usePoints[3] = uint16_t(m_usePoints[1].y);
  r.unlockText = m_unlockText;
  std::memcpy(r.triggerName, m_triggerName, 32);
  return r;
}

bool CGameDoor::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto rec = MakeRecord().Write();
  out.record.assign(rec.begin(), rec.end());
  out.blocks[0] = WritePoints(m_openOutline);
  out.blocks[1] = WritePoints(m_closedOutline);
  out.blocks[2] = WritePoints(m_openCells);
  out.blocks[3] = WritePoints(m_closedCells);
  return true;
}
