// The wire layouts and runs of the resource-name list and object table messages.
#include "game/GameTableMessages.h"

#include "area/objects/AreaObject.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

using vortan::payload::Reader;
using vortan::payload::Writer;

void CNetMessageRemoveGameResRef::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.RawResName(m_name);
  w.U8(m_row);
  w.U8(m_column);
  payload = w.Take();
}

bool CNetMessageRemoveGameResRef::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  // Reads straight into the members, so after a false return some of them may already be
  // overwritten; they form a whole only after true.
  if (!in.RawResName(m_name) || !in.U8(m_row) || !in.U8(m_column)) return false;
  m_targetId = m_callerId = -1;
  return true;
}

void CNetMessageRemoveGameResRef::Run() {
  // Row and column are passed on as received, with no range check here. Row 2, column 5 means list
  // 23.
  if (CMerGame* game = vortan::GetGame()) game->RemoveFromResRefList(m_name, m_row, m_column);
}

void CNetMessageReleaseGameObject::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.U16(m_index);
  payload = w.Take();
}

bool CNetMessageReleaseGameObject::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  if (!in.U16(m_index)) return false;
  m_targetId = m_callerId = -1;
  return true;
}

void CNetMessageReleaseGameObject::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || m_index >= CMerGame::kObjectTable) return;
  // A reference to the table's own entry, so that setting it to null below clears the table and
  // not a copy.
  CAreaObject*& entry = game->m_objectTable[m_index];
  if (entry == nullptr) return;
  // The registry must not keep answering for the deleted object.
  if (vortan::ResolveObject(entry->m_id) == entry) CObjectRegistry::Remove(entry->m_id);
  // Comes after the registry step, which still reads the object's id. That step leaves an id alone
  // when it now resolves to another object, but this entry's object is deleted either way.
  delete entry;
  entry = nullptr;
}
