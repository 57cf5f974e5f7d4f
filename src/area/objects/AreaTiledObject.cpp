// CAreaTiledObject: the record, construction on an area and the toggle of cells and tiles.
#include "area/objects/AreaTiledObject.h"

#include <algorithm>
#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "framework/core/ByteReader.h"
#include "framework/resources/ResourceFormats.h"
#include "game/ObjectRegistrySeam.h"

bool TiledObjectRecord::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSize) return false;
  vortan::ByteReader r(bytes);
  TiledObjectRecord d;
  r.bytes(d.name, 32);
  r.bytes(d.tileName, 8);
  r.u32le(d.flags);
  r.u32le(d.firstA);
  r.u16le(d.countA);
  r.u16le(d.countB);
  r.u32le(d.firstB);
  r.bytes(d.tail, 48);
  if (!r.ok()) return false;
  *this = d;
  return true;
}

std::array<uint8_t, TiledObjectRecord::kSize> TiledObjectRecord::Write() const {
  vortan::ByteWriter w;
  w.bytes(name, 32);
  w.bytes(tileName, 8);
  w.u32le(flags);
  w.u32le(firstA);
  w.u16le(countA);
  w.u16le(countB);
  w.u32le(firstB);
  w.bytes(tail, 48);
  std::array<uint8_t, kSize> out{};
  std::memcpy(out.data(), w.buffer().data(), kSize);
  return out;
}

namespace {
// The cells of a range, empty when it reaches past the table.
std::vector<CPoint> Cells(std::span<const uint8_t> vertices, uint16_t total, uint32_t first, uint16_t count) {
  std::vector<CPoint> out;
  if (first > total || count > total - first) return out;
  vortan::ByteReader r(vertices);
  r.seek(size_t(first) * 4);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t x = 0, y = 0;
    if (!r.u16le(x) || !r.u16le(y)) break;
    out.push_back({x, y});
  }
  return out;
}

std::vector<uint8_t> CellBytes(const std::vector<CPoint>& cells) {
  vortan::ByteWriter w;
  w.reserve(cells.size() * 4);
  for (const CPoint& c : cells) {
    w.u16le(uint16_t(c.x));
    w.u16le(uint16_t(c.y));
  }
  return w.take();
}
}  // namespace

CAreaTiledObject::CAreaTiledObject(const TiledObjectRecord& rec, std::span<const uint8_t> vertices,
                                   uint16_t vertexCount)
    : CScriptedObject(kTypeTiledObject) {
  std::memcpy(m_tileName, rec.tileName, 8);
  std::memcpy(m_name, rec.name, 32);
  std::memcpy(m_tail, rec.tail, 48);
  m_flags = rec.flags;
  const uint16_t total = uint16_t(std::min<size_t>(vertexCount, vertices.size() / 4));
  m_cellsA = Cells(vertices, total, rec.firstA, rec.countA);
  m_cellsB = Cells(vertices, total, rec.firstB, rec.countB);
  size_t n = 0;
  while (n < 32 && m_name[n] != 0) ++n;
  m_objectSpec.m_name = CString(std::string(reinterpret_cast<const char*>(m_name), n).c_str());
}

CAreaTiledObject::~CAreaTiledObject() {
  if (m_pArea != nullptr && m_tileState.m_listPos != nullptr && m_id != -1 && vortan::ResolveObject(m_id) == this)
    m_pArea->m_doorTileStates.RemoveAt(m_tileState.m_listPos);
}

CAreaTiledObject* CAreaTiledObject::Create(CGameArea* area, const TiledObjectRecord& rec,
                                           std::span<const uint8_t> vertices, uint16_t vertexCount) {
  if (area == nullptr) return nullptr;
  auto* t = new CAreaTiledObject(rec, vertices, vertexCount);
  int32_t id = -1;
  CObjectRegistry::Add(id, t);
  if (id == -1) {
    delete t;
    return nullptr;
  }
  t->m_id = id;
  POSITION pos = area->m_doorTileStates.AddTail(&t->m_tileState);
  t->m_tileState.Init(static_cast<CWedResource*>(const_cast<void*>(area->m_pTileLayout)), CResRef(t->m_tileName),
                      pos, t->IsClosed() ? CWedDoorTileState::kClosed : CWedDoorTileState::kOpen);
  t->AddToArea(area, CPoint(0, 0), 0, 0);
  t->Mark(t->IsClosed() ? t->m_cellsB : t->m_cellsA, true);
  CGameVariable var;
  std::memcpy(var.m_name, t->m_name, std::min(sizeof var.m_name, sizeof t->m_name));
  var.m_intValue = id;
  if (var.m_name[0] != 0) area->m_scriptNames.SetVariable(var);  // not saved with the area
  return t;
}

void CAreaTiledObject::Mark(const std::vector<CPoint>& cells, bool mark) {
  if (m_pArea == nullptr || cells.empty()) return;
  const uint16_t n = uint16_t(std::min<size_t>(cells.size(), 0xFFFF));
  const bool movement = (m_flags & kMovementMark) != 0;
  if (mark)
    m_pArea->m_searchMap.SetCellMarks(cells.data(), n, movement, false);
  else
    m_pArea->m_searchMap.ClearCellMarks(cells.data(), n, movement, false);
}

void CAreaTiledObject::Toggle() {
  if (IsClosed()) {
    m_flags &= ~kClosed;
    m_tileState.m_wanted = CWedDoorTileState::kOpen;
    Mark(m_cellsB, false);
    Mark(m_cellsA, true);
  } else {
    m_flags |= kClosed;
    m_tileState.m_wanted = CWedDoorTileState::kClosed;
    Mark(m_cellsA, false);
    Mark(m_cellsB, true);
  }
}

void CAreaTiledObject::RemoveFromArea() {
  if (m_pArea != nullptr && m_tileState.m_listPos != nullptr) {
    m_pArea->m_doorTileStates.RemoveAt(m_tileState.m_listPos);
    m_tileState.m_listPos = nullptr;
  }
  RemoveAndDestroy();
}

void CAreaTiledObject::BindToTileLayout(const void* wed) {
  m_tileState.Rebind(static_cast<CWedResource*>(const_cast<void*>(wed)));
}

TiledObjectRecord CAreaTiledObject::MakeRecord() const {
  TiledObjectRecord r;
  std::memcpy(r.name, m_name, 32);
  std::memcpy(r.tileName, m_tileName, 8);
  r.flags = m_flags;
  r.countA = uint16_t(std::min<size_t>(m_cellsA.size(), 0xFFFF));
  r.countB = uint16_t(std::min<size_t>(m_cellsB.size(), 0xFFFF));
  std::memcpy(r.tail, m_tail, 48);
  return r;
}

bool CAreaTiledObject::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto rec = MakeRecord().Write();
  out.record.assign(rec.begin(), rec.end());
  out.blocks[0] = CellBytes(m_cellsA);
  out.blocks[1] = CellBytes(m_cellsB);
  return true;
}
