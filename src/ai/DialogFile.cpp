// The checked reader of DLG images: every count times its record size is overflow-checked and every offset bounded before a read.
#include "ai/DialogFile.h"

#include "framework/core/ByteReader.h"

namespace vortan {

// Turns a DLG image into records in two steps: the header words first, then the tables they point
// at. ReadDlgImage bounds a table through TableReader before it sizes a vector, so a huge count is
// refused and not allocated. Once the tables are in, it checks the references between them, which
// needs the final table sizes. On failure the output is left empty and the field is named. DlgText
// then cuts texts out of the same image bytes, so the caller must keep them.
bool ReadDlgHeader(std::span<const uint8_t> image, DlgHeader& out) {
  out = DlgHeader{};
  if (image.size() < kDlgOldHeaderSize) return false;
  ByteReader r(image);
  r.seek(kDlgSignatureSize);
  r.u32le(out.stateCount), r.u32le(out.stateOffset), r.u32le(out.transitionCount), r.u32le(out.transitionOffset);
  r.u32le(out.stateConditionOffset), r.u32le(out.stateConditionCount);
  r.u32le(out.transitionConditionOffset), r.u32le(out.transitionConditionCount);
  r.u32le(out.actionOffset), r.u32le(out.actionCount);
  if (!r.ok()) return false;
  // The ten words so far end at byte 48 (8 + 10 * 4). An image of 48 to 51 bytes therefore keeps
  // flags at 0.
  if (image.size() >= kDlgHeaderSize) r.u32le(out.flags);
  return r.ok();
}

namespace {

// The sub-reader over a table of `count` records of `size` bytes at
// `offset`; false when the table does not fit in the image.
bool TableReader(std::span<const uint8_t> image, uint32_t offset, uint32_t count, size_t size, ByteReader& out) {
  size_t bytes = 0;
  // CheckedMul comes first because RangeInside needs a product that has not wrapped.
  if (!CheckedMul(count, size, bytes) || !RangeInside(offset, bytes, image.size())) return false;
  out = ByteReader(image).sub(offset, bytes);
  return out.ok();
}

bool ReadEntries(std::span<const uint8_t> image, uint32_t offset, uint32_t count, std::vector<DlgTextEntry>& out) {
  ByteReader r;
  if (!TableReader(image, offset, count, kDlgTextEntrySize, r)) return false;
  out.resize(count);
  for (DlgTextEntry& e : out) {
    r.u32le(e.offset), r.u32le(e.length);
    // The table lying inside the image says nothing of the texts, so each entry's own range is
    // tested too.
    if (!r.ok() || !RangeInside(e.offset, e.length, image.size())) return false;
  }
  return true;
}

bool IndexInside(int32_t index, size_t count) { return index == -1 || (index >= 0 && size_t(index) < count); }

}  // namespace

bool ReadDlgImage(std::span<const uint8_t> image, DlgImage& out, std::string& badField) {
  out = DlgImage{};
  // Clears what was already filled in, so a refusal never leaves half an image behind.
  auto refuse = [&](const char* field) {
    badField = field;
    out = DlgImage{};
    return false;
  };
  if (!ReadDlgHeader(image, out.header)) return refuse("header");
  const DlgHeader& h = out.header;

  ByteReader r;
  if (!TableReader(image, h.stateOffset, h.stateCount, kDlgStateSize, r)) return refuse("state table");
  out.states.resize(h.stateCount);
  for (DlgStateRecord& s : out.states) {
    // These four words are the 16 bytes of a record, and the sub-reader spans count * 16, so the
    // loop cannot run past the table.
    r.u32le(s.strref), r.u32le(s.firstTransition), r.u32le(s.transitionCount), r.i32le(s.conditionIndex);
  }
  if (!TableReader(image, h.transitionOffset, h.transitionCount, kDlgTransitionSize, r))
    return refuse("transition table");
  out.transitions.resize(h.transitionCount);
  for (DlgTransitionRecord& t : out.transitions) {
    r.u32le(t.flags), r.u32le(t.strref), r.u32le(t.journalStrref), r.i32le(t.conditionIndex),
        r.i32le(t.actionIndex);
    r.bytes(t.nextDialog, sizeof t.nextDialog), r.u32le(t.nextState);
  }
  if (!ReadEntries(image, h.stateConditionOffset, h.stateConditionCount, out.stateConditions))
    return refuse("state condition texts");
  if (!ReadEntries(image, h.transitionConditionOffset, h.transitionConditionCount, out.transitionConditions))
    return refuse("transition condition texts");
  if (!ReadEntries(image, h.actionOffset, h.actionCount, out.actions)) return refuse("action texts");

  for (const DlgStateRecord& s : out.states) {
    // The first test keeps the subtraction from wrapping. With 10 transitions, first 8 and count 3
    // is refused (3 > 2), while first 10 and count 0 passes.
    if (s.firstTransition > out.transitions.size() || s.transitionCount > out.transitions.size() - s.firstTransition)
      return refuse("state transitions");
    if (!IndexInside(s.conditionIndex, out.stateConditions.size())) return refuse("state condition index");
  }
  for (const DlgTransitionRecord& t : out.transitions) {
    // The index is checked only when its flag bit is set; without the bit the record may hold
    // another value there.
    if ((t.flags & 0x002) && !IndexInside(t.conditionIndex, out.transitionConditions.size()))
      return refuse("transition condition index");
    if ((t.flags & 0x004) && !IndexInside(t.actionIndex, out.actions.size())) return refuse("action index");
  }
  return true;
}

std::string DlgText(std::span<const uint8_t> image, const DlgTextEntry& entry) {
  if (!RangeInside(entry.offset, entry.length, image.size())) return {};
  return std::string(reinterpret_cast<const char*>(image.data()) + entry.offset, entry.length);
}

}  // namespace vortan
