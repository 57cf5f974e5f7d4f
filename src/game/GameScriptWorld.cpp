// The game object's side of script object resolution.
#include "game/GameScriptWorld.h"

#include <cstdint>

#include "game/MerGame.h"

// A name that isn't found leaves `id` untouched, so test the result before using it.
bool CGameScriptWorld::FindGameNamedObject(const CString& name, int32_t& id) {
  const CGameVariable* v = m_game.m_removedCreatures.FindVariable(name.GetString());
  if (v == nullptr) return false;
  id = v->m_intValue;
  return true;
}

int32_t CGameScriptWorld::GetCharacterSlotId(int32_t position) { return m_game.GetCharacterSlotId(position); }

int32_t CGameScriptWorld::GetPartyMemberId(int32_t index) { return m_game.GetPartyMemberId(index); }

int32_t CGameScriptWorld::GetGroupLeaderId() { return m_game.GetGroupLeaderId(); }

// The criterion is narrowed to 16 bits on the way: 65537 would arrive as 1.
int32_t CGameScriptWorld::GetPartyMemberByCriterion(int32_t criterion) {
  return m_game.GetPartyMemberByCriterion(int16_t(criterion));
}

int32_t CGameScriptWorld::GetSecondListFirstId() {
  const CPtrList& list = m_game.m_followingCreatures;
  if (list.IsEmpty()) return -1;
  // The list keeps object IDs in its pointer slots, so the head is cast back to a number and must
  // not be dereferenced.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(list.GetHead()));
}
