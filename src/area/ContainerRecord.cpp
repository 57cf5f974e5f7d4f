// CGameContainer: the 192-byte record, the area writer's record, the marshalled form and the ground-pile records of pile moves.
#include <algorithm>
#include <cstring>

#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

// The fields are read in file order without offsets, so the order of these calls is the layout.
// They go into a temporary, which leaves this record unchanged when the read fails.
bool ContainerRecord::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSize) return false;
  vortan::ByteReader r(bytes.subspan(0, kSize));
  ContainerRecord c;
  r.bytes(c.name, 32);
  r.u16le(c.x);
  r.u16le(c.y);
  r.u16le(c.type);
  r.u16le(c.lockDifficulty);
  r.u32le(c.flags);
  r.u16le(c.trapDetect);
  r.u16le(c.trapRemove);
  r.u16le(c.trapped);
  r.u16le(c.detected);
  r.u16le(c.launchX);
  r.u16le(c.launchY);
  for (uint16_t& v : c.box) r.u16le(v);
  r.u32le(c.firstItem);
  r.u32le(c.itemCount);
  r.bytes(c.script, 8);
  r.u32le(c.firstVertex);
  r.u16le(c.vertexCount);
  r.u16le(c.value56);
  r.bytes(c.text58, 32);
  r.bytes(c.key, 8);
  r.u32le(c.value80);
  r.u32le(c.value84);
  // The named fields take 136 bytes, and the position must land exactly where the zero tail
  // begins. A field added or read at the wrong width fails here.
  if (!r.ok() || r.pos() != kZero) return false;
  *this = c;
  return true;
}

// Must keep the same order and widths as Read, since neither side names an offset.
std::array<uint8_t, ContainerRecord::kSize> ContainerRecord::Write() const {
  vortan::ByteWriter w;
  w.reserve(kSize);
  w.bytes(name, 32);
  w.u16le(x);
  w.u16le(y);
  w.u16le(type);
  w.u16le(lockDifficulty);
  w.u32le(flags);
  w.u16le(trapDetect);
  w.u16le(trapRemove);
  w.u16le(trapped);
  w.u16le(detected);
  w.u16le(launchX);
  w.u16le(launchY);
  for (uint16_t v : box) w.u16le(v);
  w.u32le(firstItem);
  w.u32le(itemCount);
  w.bytes(script, 8);
  w.u32le(firstVertex);
  w.u16le(vertexCount);
  w.u16le(value56);
  w.bytes(text58, 32);
  w.bytes(key, 8);
  w.u32le(value80);
  w.u32le(value84);
  // The last 56 bytes fill the record up to 192. Read does not keep that tail, so it is written as
  // zeros whatever was read. The copy below needs the full size in the buffer.
  w.zeros(kSize - kZero);
  std::array<uint8_t, kSize> out{};
  std::memcpy(out.data(), w.buffer().data(), kSize);
  return out;
}

namespace {

// Stops at the first zero byte or at the field's end, because a name that fills its field has no
// closing zero.
int NameLength(const uint8_t* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return int(n);
}

// Four bytes per vertex, x then y, each cut to its low 16 bits. A coordinate of -1 is stored as
// 0xFFFF, and CreateFromRecord gets it back through int16_t.
std::vector<uint8_t> WriteOutline(const std::vector<CPoint>& points) {
  vortan::ByteWriter w;
  w.reserve(points.size() * 4);
  for (const CPoint& p : points) {
    w.u16le(uint16_t(p.x));
    w.u16le(uint16_t(p.y));
  }
  return w.take();
}

// The item records of the non-empty entries: each item's own saved record
// (name, wear, the three charge words, flags).
std::vector<uint8_t> WriteItems(const CGameContainer::ItemList& items) {
  std::vector<uint8_t> out;
  for (const auto& item : items) {
    if (!item) continue;
    ItemFileRecord rec;
    item->GetFileRecord(rec);
    // Grows the buffer by one record and writes into the new end. A skipped entry leaves no gap,
    // so readers can find record i at i times the record size.
    const size_t at = out.size();
    out.resize(at + ItemFileRecord::kSize);
    rec.Write(out.data() + at);
  }
  return out;
}

// The caller owns the array and releases it with delete[]. One extra zero byte keeps the block
// readable when the input is empty. The length is not stored, so it has to come from the counts in
// the record.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  auto* out = new uint8_t[bytes.size() + 1]();
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return out;
}

}  // namespace

// The item and vertex counts are filled in here, but firstItem and firstVertex are not, as they
// depend on where the blocks end up.
ContainerRecord CGameContainer::MakeRecord() const {
  ContainerRecord r;
  std::memcpy(r.name, m_name, 32);
  // A pile's record holds the point it stands at, the centre of its box.
  const CPoint& at = m_containerType == kGroundPile ? m_pos : m_location;
  r.x = uint16_t(at.x);
  r.y = uint16_t(at.y);
  r.type = m_containerType;
  r.lockDifficulty = m_nLockDifficulty;
  r.flags = m_flags;
  r.trapDetect = m_trap[0];
  r.trapRemove = m_trap[1];
  r.trapped = m_trap[2];
  r.detected = m_trap[3];
  r.launchX = uint16_t(m_launch.x);
  r.launchY = uint16_t(m_launch.y);
  r.box[0] = uint16_t(m_bounds.left);
  r.box[1] = uint16_t(m_bounds.top);
  // The record stores the last pixel inside the box, while m_bounds keeps the edge one past it. A
  // right edge of 100 is written as 99, and CreateFromRecord adds the 1 back.
  r.box[2] = uint16_t(m_bounds.right - 1);
  r.box[3] = uint16_t(m_bounds.bottom - 1);
  r.itemCount = uint32_t(GetItemCount());
  m_trapScript.CopyTo(r.script);
  r.vertexCount = GetOutlineCount();
  r.value56 = m_value56;
  std::memcpy(r.text58, m_text58, 32);
  m_keyItem.CopyTo(r.key);
  r.value80 = m_value80;
  r.value84 = m_nLockpickString;
  return r;
}

bool CGameContainer::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto rec = MakeRecord().Write();
  out.record.assign(rec.begin(), rec.end());
  // Here items are block 0 and the outline is block 1. The ground-pile record puts the 192 bytes
  // in block 0 and moves both up by one.
  out.blocks[0] = WriteItems(m_items);
  out.blocks[1] = WriteOutline(m_outline);
  return true;
}

bool CGameContainer::Marshal(std::vector<uint8_t>& out) const {
  out.clear();
  const size_t items = size_t(GetItemCount());
  // Both counts travel as 16-bit words. A larger one would be cut short and no longer match the
  // data behind it, so the call fails with the output left empty.
  if (m_outline.size() > 0xFFFF || items > 0xFFFF) {
    vortan::LogError("Container %.*s: %zu vertices and %zu items do not fit the marshalled form's 16-bit counts",
                     NameLength(m_name, 32), reinterpret_cast<const char*>(m_name), m_outline.size(), items);
    return false;
  }
  ContainerRecord r = MakeRecord();
  r.firstItem = r.firstVertex = 0;
  r.value80 = r.value84 = 0;
  const CResRef area = m_pArea != nullptr ? m_pArea->m_resRef : CResRef();
  const uint8_t* name = area.GetResRef();
  const uint8_t length = uint8_t(NameLength(name, 8));
  vortan::ByteWriter w;
  // The 197 is one length byte, two 2-byte counts and the 192-byte record. A 6-letter area name
  // with 4 vertices and 2 items takes 6 + 197 + 16 + 40 = 259 bytes.
  w.reserve(size_t(length) + 197 + 4 * m_outline.size() + 20 * items);
  w.u8(length);
  w.bytes(name, length);
  w.u16le(uint16_t(m_outline.size()));
  w.u16le(uint16_t(items));
  const auto rec = r.Write();
  w.bytes(rec.data(), rec.size());
  const auto outline = WriteOutline(m_outline);
  w.bytes(outline.data(), outline.size());
  const auto records = WriteItems(m_items);
  w.bytes(records.data(), records.size());
  out = w.take();
  return true;
}

// The caller owns the returned array. On failure the result is null and the size 0.
uint8_t* CGameContainer::BuildAnnouncement(uint32_t& size) const {
  size = 0;
  std::vector<uint8_t> bytes;
  if (!Marshal(bytes)) return nullptr;
  size = uint32_t(bytes.size());
  return Copy(bytes);
}

AreaEntrant* CGameContainer::BuildGroundPileRecord() const {
  auto* rec = new AreaEntrant;
  ContainerRecord r = MakeRecord();
  // A pile moves by the point it stands at.
  r.x = uint16_t(m_pos.x);
  r.y = uint16_t(m_pos.y);
  const auto bytes = r.Write();
  // Three separate arrays: the record, the items and the outline. The last two carry no length, so
  // the record's itemCount and vertexCount are what tells a reader how far to go.
  rec->blocks[0] = new uint8_t[kRecordSize];
  std::memcpy(rec->blocks[0], bytes.data(), kRecordSize);
  rec->blocks[1] = Copy(WriteItems(m_items));
  rec->blocks[2] = Copy(WriteOutline(m_outline));
  return rec;
}

void CGameContainer::EmptyOfRecord(const AreaEntrant& record) {
  ContainerRecord r;
  if (!r.Read(std::span<const uint8_t>(record.blocks[0], kRecordSize))) return;
  // The record counted the non-empty entries: take as many of those.
  uint32_t taken = 0;
  // Counts only filled entries, from the front. With a recorded count of 2 and the entries A,
  // empty, B, C, it removes A and B and keeps C, so items added behind the recorded ones stay.
  for (auto& item : m_items)
    if (item && taken < r.itemCount) item.reset(), ++taken;
  vortan::CompactItems(*this);
}

// The blocks must match the record: block 1 holds itemCount item records and block 2 holds
// vertexCount vertices of 4 bytes.
CGameContainer* CGameContainer::CreateFromRecord(CGameArea* area, const AreaEntrant& record) {
  ContainerRecord r;
  if (!r.Read(std::span<const uint8_t>(record.blocks[0], kRecordSize))) return nullptr;
  auto* c = new CGameContainer;
  c->m_containerType = r.type;
  c->m_launch = {r.launchX, r.launchY};
  c->m_location = {r.x, r.y};
  c->m_bounds = CRect(r.box[0], r.box[1], int32_t(r.box[2]) + 1, int32_t(r.box[3]) + 1);
  c->m_flags = r.flags;
  c->m_nLockpickString = r.value84;
  for (uint32_t i = 0; i < r.itemCount; ++i) {
    ItemFileRecord item;
    // A record that cannot be read or has an empty name is passed over, so the new list can be
    // shorter than itemCount.
    if (item.Read(record.blocks[1] + size_t(i) * kItemRecordSize, kItemRecordSize) && item.name[0] != 0)
      c->m_items.emplace_back(new CItemInstance(item));
  }
  for (uint16_t i = 0; i < r.vertexCount; ++i) {
    vortan::ByteReader v(record.blocks[2] + size_t(i) * 4, 4);
    uint16_t x = 0, y = 0;
    v.u16le(x);
    v.u16le(y);
    c->m_outline.push_back({int16_t(x), int16_t(y)});
  }
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  // Without an id the container has not yet joined the area, so deleting it is all the clean-up
  // needed.
  if (id == -1) {
    delete c;
    return nullptr;
  }
  c->m_id = id;
  // Joins the area only once its id, box, items and outline are set. The ground icon is worked out
  // last.
  c->AddToArea(area, {r.x, r.y}, 0, 1);
  c->UpdateGroundIcon();
  return c;
}
