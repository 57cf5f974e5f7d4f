// The run of the variable-record message on the table of its scope.
#include "game/VariableRecordMessage.h"

#include <memory>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

// Applies a received variable record by choosing a table from the scope and storing the record
// there. The game's and an area's tables must already exist, while a creature's local table is
// created on first use. Without a table nothing happens; otherwise SetVariable gets a copy, so the
// message keeps its own record.
void CNetMessageSetVariableRecord::Run() {
  CMerGame* game = vortan::GetGame();
  CGameVariableTable* table = nullptr;
  if (m_scope == "GLOBAL") {
    if (game != nullptr) table = &game->m_variables;
  } else if (m_scope == "LOCALS") {
    CGameSprite* creature = vortan::ResolveCreature(m_targetId);
    if (creature != nullptr) {
      if (!creature->m_pLocalVariables) creature->m_pLocalVariables = std::make_unique<CGameVariableTable>(32);
      table = creature->m_pLocalVariables.get();
    }
  } else if (game != nullptr) {
    if (CGameArea* area = game->GetLoadedArea(CResRef(m_scope.c_str()))) table = &area->m_variables;
  }
  if (table == nullptr) return;
  CGameVariable record = m_record;
  table->SetVariable(record);
}
