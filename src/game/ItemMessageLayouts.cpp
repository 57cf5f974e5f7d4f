// The wire layouts of the item messages: an item given, given in place of a named one, and a slot emptied.
#include <cstring>

#include "game/MessagePayload.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"

namespace pl = vortan::payload;

namespace {

// Writes and reads the packets of the item messages, each reader taking the fields in the order
// its writer put them. The two record helpers serve both subtypes of the template, and subtype 99
// adds a second name at the end. A slot removal carries just a target reference and one word.
void WriteRecord(pl::Writer& w, const CNetItemRecord& item) {
  w.ResNameText(CResRef(item.name));
  for (uint16_t u : item.usage) w.U16(u);
  w.U16(item.wear);
  w.U32(item.flags);
}

bool ReadRecord(pl::Reader& in, CNetItemRecord& item) {
  CResRef name;
  // The chain stops at the first field that cannot be read, and the name is copied only after all
  // of them succeeded.
  if (!in.ResNameText(name) || !in.U16(item.usage[0]) || !in.U16(item.usage[1]) || !in.U16(item.usage[2]) ||
      !in.U16(item.wear) || !in.U32(item.flags))
    return false;
  std::memcpy(item.name, name.GetResRef(), sizeof item.name);
  return true;
}

}  // namespace

template <uint8_t Subtype>
void CNetMessageItemRecord<Subtype>::Marshal(std::vector<uint8_t>& payload) const {
  // Cleared first, so a target that cannot be written as a reference leaves an empty payload.
  payload.clear();
  pl::Writer w;
  if (!w.Reference(this->m_targetId)) return;
  WriteRecord(w, m_item);
  if constexpr (Subtype == 99) w.RawResName(m_named);
  payload = w.Take();
}

template <uint8_t Subtype>
bool CNetMessageItemRecord<Subtype>::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1;
  CNetItemRecord item;
  CResRef named;
  if (!in.Required(target) || !ReadRecord(in, item)) return false;
  if constexpr (Subtype == 99) {
    if (!in.RawResName(named)) return false;
  }
  // Members are set only after every read succeeded, so a short packet leaves the message
  // unchanged.
  this->m_targetId = target;
  this->m_callerId = -1;
  m_item = item;
  m_named = named;
  return true;
}

// The template bodies live in this source file, so a further subtype needs its own line here to
// link.
template class CNetMessageItemRecord<2>;
template class CNetMessageItemRecord<99>;

void CNetMessageRemoveItem::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, uint16_t(m_slot));
}

bool CNetMessageRemoveItem::Unmarshal(std::span<const uint8_t> packet) {
  uint16_t slot = 0;
  if (!pl::ReadRefWord(packet, pl::TargetRule::kRequired, m_targetId, slot)) return false;
  m_creature = m_targetId;
  m_callerId = m_caller = -1;
  // Undoes the cast in Marshal: -1 travels as 0xFFFF and comes back as -1.
  m_slot = int16_t(slot);
  return true;
}
