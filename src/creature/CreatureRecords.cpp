// Reading and writing the saved character record and the area actor record.
#include "creature/CreatureRecords.h"

#include "framework/core/ByteReader.h"

using vortan::ByteReader;
using vortan::ByteWriter;

namespace {

// One field list serves both directions, so reader and writer cannot drift.
template <typename IO, typename R>
void SavedFields(IO& io, R& r) {
  // The order of these calls is the file layout. No offsets are written down, so adding, dropping
  // or resizing a field moves everything after it, and the sizes must still add up to 352.
  io.u16(r.m_flags), io.u16(r.m_partyOrder), io.u32(r.m_imageOffset), io.u32(r.m_imageSize);
  io.raw(r.m_resRef, 8), io.u32(r.m_facing), io.raw(r.m_area, 8);
  io.s16(r.m_x), io.s16(r.m_y), io.s16(r.m_viewX), io.s16(r.m_viewY), io.u16(r.m_modalState);
  io.s16(r.m_triggerValue);
  for (auto& c : r.m_triggerCounters) io.s32(c);
  for (auto& s : r.m_quickWeaponSlots) io.u16(s);
  for (auto& a : r.m_quickWeaponAbilities) io.u16(a);
  // The rows lie next to each other in memory, so one call moves all 3 * 8 = 24 bytes.
  io.raw(&r.m_quickSpells[0][0], sizeof r.m_quickSpells);
  for (auto& s : r.m_quickItemSlots) io.u16(s);
  for (auto& a : r.m_quickItemAbilities) io.u16(a);
  io.raw(r.m_name, 32), io.u32(r.m_timesTalkedTo), io.s32(r.m_strongestKillName), io.u32(r.m_strongestKillXP);
  io.u32(r.m_timeInParty), io.u32(r.m_joinTime), io.u8(r.m_inParty), io.raw(r.m_zero, 2), io.u8(r.m_firstLetter);
  io.u32(r.m_chapterKillsXP), io.u32(r.m_chapterKills), io.u32(r.m_gameKillsXP), io.u32(r.m_gameKills);
  io.raw(&r.m_favouriteSpells[0][0], sizeof r.m_favouriteSpells);
  for (auto& c : r.m_favouriteSpellCounts) io.u16(c);
  io.raw(&r.m_favouriteWeapons[0][0], sizeof r.m_favouriteWeapons);
  for (auto& c : r.m_favouriteWeaponCounts) io.u16(c);
  io.raw(r.m_soundSetPrefix, 8);
}

template <typename IO, typename R>
void ActorFields(IO& io, R& r) {
  // The hex digits in the m_zero names are byte offsets: 32 + 8 + 4 + 2 + 1 = 47 = 0x2F comes
  // before m_zero2F. The schedule passes through in its stored, rotated form.
  io.raw(r.m_scriptName, 32), io.s16(r.m_x), io.s16(r.m_y), io.s16(r.m_destX), io.s16(r.m_destY);
  io.u32(r.m_flags), io.u16(r.m_spawned), io.u8(r.m_firstLetter), io.u8(r.m_zero2F), io.u32(r.m_zero30);
  io.u16(r.m_facing), io.u16(r.m_zero36), io.u32(r.m_removalSeconds), io.u16(r.m_restrictDistance);
  io.u16(r.m_restrictDistanceToObject), io.u32(r.m_schedule), io.u32(r.m_timesTalkedTo), io.raw(r.m_dialog, 8);
  io.raw(&r.m_scripts[0][0], sizeof r.m_scripts), io.raw(r.m_resRef, 8), io.u32(r.m_imageOffset);
  io.u32(r.m_imageSize), io.raw(r.m_name, 32), io.raw(r.m_tail, 96);
}

// Gives the reader the short names the field lists call. Errors are not reported per field;
// ReadRecord checks once at the end.
struct In {
  ByteReader& r;
  void u8(uint8_t& v) { r.u8(v); }
  void u16(uint16_t& v) { r.u16le(v); }
  void s16(int16_t& v) { r.i16le(v); }
  void u32(uint32_t& v) { r.u32le(v); }
  void s32(int32_t& v) { r.i32le(v); }
  void raw(uint8_t* p, size_t n) { r.bytes(p, n); }
};

// Has the same names as In but takes values and const pointers, so a const record can be written.
struct Out {
  ByteWriter& w;
  void u8(uint8_t v) { w.u8(v); }
  void u16(uint16_t v) { w.u16le(v); }
  void s16(int16_t v) { w.i16le(v); }
  void u32(uint32_t v) { w.u32le(v); }
  void s32(int32_t v) { w.i32le(v); }
  void raw(const uint8_t* p, size_t n) { w.bytes(p, n); }
};

template <typename R>
bool ReadRecord(std::span<const uint8_t> data, R& record, void (*fields)(In&, R&)) {
  // Longer input is accepted, and only its first kSize bytes are read.
  if (data.size() < R::kSize) return false;
  ByteReader reader(data.first(R::kSize));
  // Filled apart from the caller's record, so a failed read leaves that one unchanged.
  R read;
  In in{reader};
  fields(in, read);
  // The position check catches a field list that does not match kSize: with one u16 missing, the
  // saved character would end at 350 and be refused.
  if (!reader.ok() || reader.pos() != R::kSize) return false;
  record = read;
  return true;
}

template <typename R>
std::vector<uint8_t> WriteRecord(const R& record, void (*fields)(Out&, const R&)) {
  ByteWriter writer;
  // This sets capacity only; the length written comes from the field list.
  writer.reserve(R::kSize);
  Out out{writer};
  fields(out, record);
  return writer.take();
}

}  // namespace

bool CSavedCharacterRecord::Read(std::span<const uint8_t> data) {
  return ReadRecord<CSavedCharacterRecord>(data, *this, SavedFields<In, CSavedCharacterRecord>);
}
std::vector<uint8_t> CSavedCharacterRecord::Write() const {
  return WriteRecord<CSavedCharacterRecord>(*this, SavedFields<Out, const CSavedCharacterRecord>);
}
bool CAreaActorRecord::Read(std::span<const uint8_t> data) {
  return ReadRecord<CAreaActorRecord>(data, *this, ActorFields<In, CAreaActorRecord>);
}
std::vector<uint8_t> CAreaActorRecord::Write() const {
  return WriteRecord<CAreaActorRecord>(*this, ActorFields<Out, const CAreaActorRecord>);
}

uint32_t vortan::StoreSchedule(uint32_t s) {
  // Bits above the 24 hours are dropped first, or the right shift would bring bit 24 into hour 23.
  s &= 0xFFFFFF;
  // Bit 0 wraps to bit 23: 0x000001 becomes 0x800000, and 0x000100 becomes 0x000080.
  return ((s >> 1) | ((s & 1) << 23)) & 0xFFFFFF;
}

uint32_t vortan::LoadSchedule(uint32_t s) {
  s &= 0xFFFFFF;
  // Undoes StoreSchedule: 0x800000 shifts out past the mask and returns through s >> 23 as
  // 0x000001.
  return ((s << 1) | (s >> 23)) & 0xFFFFFF;
}
