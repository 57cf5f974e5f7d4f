// The world-map travel record, written and read field by field.
#include "net/MapTravelRecord.h"

#include "framework/core/ByteReader.h"

namespace vortan {

namespace {

// Writes the record as 13 fixed bytes plus its two names, and reads it back in the same order, so
// both functions must change together.
void PutName(ByteWriter& w, const std::string& name) {
  w.u8(uint8_t(name.size()));
  w.bytes(name.data(), name.size());
}

bool ReadName(ByteReader& r, std::string& name, size_t max) {
  uint8_t n = 0;
  if (!r.u8(n) || n > max || n > r.remaining()) return false;
  name.resize(n);
  return r.bytes(name.data(), n);
}

}  // namespace

bool BuildMapTravelRecord(const MapTravelRecord& t, std::vector<uint8_t>& out) {
  out.clear();
  if (t.area.size() > MapTravelRecord::kAreaNameMax || t.entry.size() > MapTravelRecord::kEntryNameMax) return false;
  ByteWriter w;
  PutName(w, t.area);
  w.u32le(t.link);
  PutName(w, t.entry);
  // An encounter overrides whatever direction the record holds, so the reader gets 0xFFFF and not
  // the original value.
  w.u16le(t.encounter != 0 ? uint16_t(0xFFFF) : t.direction);
  w.u8(t.encounter);
  w.u32le(t.ticks);
  out = w.take();
  return true;
}

bool ReadMapTravelRecord(std::span<const uint8_t> payload, MapTravelRecord& t) {
  ByteReader r(payload.data(), payload.size());
  // Fields go straight into t, so a failed read can leave it partly filled.
  if (!ReadName(r, t.area, MapTravelRecord::kAreaNameMax) || !r.u32le(t.link) ||
      !ReadName(r, t.entry, MapTravelRecord::kEntryNameMax) || !r.u16le(t.direction) || !r.u8(t.encounter) ||
      !r.u32le(t.ticks))
    return false;
  return r.ok() && r.remaining() == 0;
}

}  // namespace vortan
