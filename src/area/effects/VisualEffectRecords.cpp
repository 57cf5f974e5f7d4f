// Reading VVC bodies and VEF component tables through the checked reader.
#include "area/effects/VisualEffectRecords.h"

#include <cctype>

#include "framework/core/ByteReader.h"

namespace {

// Turns the raw bytes of VVC and VEF resources into records, taking the fields strictly in file
// order, so each read leaves the reader at the next field. The small helpers report no failure
// themselves; their callers ask the reader's ok(), once per component in a table and once at the
// end of a VVC body. ReadVEF appends both of its tables to one list through ReadTable.
std::string Name8(vortan::ByteReader& r) {
  char buf[8] = {};
  r.bytes(buf, 8);
  size_t n = 0;
  while (n < 8 && buf[n] != 0) ++n;
  return std::string(buf, n);
}

uint32_t U32(vortan::ByteReader& r) {
  uint32_t v = 0;
  r.u32le(v);
  return v;
}
int32_t I32(vortan::ByteReader& r) {
  int32_t v = 0;
  r.i32le(v);
  return v;
}

// One table: none at all when its range passes the data.
void ReadTable(const vortan::ByteReader& whole, uint32_t offset, uint32_t count,
               std::vector<VEFComponentRecord>& out) {
  // The count comes from the file, so its product with 224 is checked before it sizes the range; 3
  // components need 672 bytes.
  size_t bytes = 0;
  if (!vortan::CheckedMul(count, VEFComponentRecord::kSize, bytes)) return;
  vortan::ByteReader r = whole.sub(offset, bytes);
  if (!r.ok()) return;
  for (uint32_t i = 0; i < count; ++i) {
    VEFComponentRecord c;
    c.startTick = I32(r);
    c.unused = U32(r);
    c.repeatInterval = I32(r);
    c.kind = I32(r);
    c.resource = Name8(r);
    for (char& ch : c.resource) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    c.flags = U32(r);
    r.bytes(c.tail.data(), c.tail.size());
    // A component that fails part way is not added, while those already in the list stay.
    if (!r.ok()) return;
    out.push_back(std::move(c));
  }
}

}  // namespace

std::optional<VVCRecord> ReadVVC(std::span<const uint8_t> bytes) {
  if (bytes.size() < VVCRecord::kBodyEnd) return std::nullopt;
  vortan::ByteReader r(bytes);
  r.skip(VVCRecord::kBodyStart);
  VVCRecord v;
  v.animation = Name8(r);
  v.shadow = Name8(r);
  v.displayFlags = U32(r);
  r.skip(4);
  // The removal mark is cleared on load, so a file value of 0x29 is kept as 0x09.
  v.sequenceFlags = U32(r) & ~VVCRecord::kSeqRemovalMark;
  r.skip(4);
  v.offsetX = I32(r);
  v.offsetY = I32(r);
  v.offsetFlags = U32(r);
  v.frameRate = I32(r);
  v.orientations = I32(r);
  v.direction = I32(r);
  v.orientationMode = U32(r);
  v.palette = Name8(r);
  v.z = I32(r);
  v.spotWidth = I32(r);
  v.spotHeight = I32(r);
  v.spotIntensity = I32(r);
  v.duration = I32(r);
  r.skip(8);
  v.firstSequence = I32(r);
  v.secondSequence = I32(r);
  v.currentSequence = I32(r);
  r.skip(4);
  v.startSound = Name8(r);
  v.durationSound = Name8(r);
  v.overlay = Name8(r);
  v.thirdSequence = I32(r);
  v.endSound = Name8(r);
  // The reads and skips must add up to exactly 0x9C; a field added or dropped above makes this
  // check refuse the record.
  if (!r.ok() || r.pos() != VVCRecord::kBodyEnd) return std::nullopt;
  return v;
}

std::optional<std::vector<VEFComponentRecord>> ReadVEF(std::span<const uint8_t> bytes) {
  vortan::ByteReader r(bytes);
  r.skip(8);
  // Separate declarators are initialised left to right, which keeps the four reads in file order.
  const uint32_t off1 = U32(r), count1 = U32(r), off2 = U32(r), count2 = U32(r);
  if (!r.ok()) return std::nullopt;
  std::vector<VEFComponentRecord> out;
  ReadTable(r, off1, count1, out);
  ReadTable(r, off2, count2, out);
  return out;
}
