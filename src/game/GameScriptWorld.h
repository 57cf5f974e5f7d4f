// CGameScriptWorld: the game object's answers to script object resolution (party, leader, ranking, named objects).
#pragma once

#include "ai/ScriptWorld.h"

class CMerGame;

// The script world of a running game: Player1..Player6 by portrait
// position, the party by join order, the leader, the member ranked first by
// a criterion, the game's table of named objects (script name to object ID,
// the kept creatures' names) and the first creature of the following list.
// The registry, the area's named objects and the area searches stay the
// base's. The game object installs it while it exists.
class CGameScriptWorld : public CScriptWorld {
 public:
  explicit CGameScriptWorld(CMerGame& game) : m_game(game) {}

  bool FindGameNamedObject(const CString& name, int32_t& id) override;
  int32_t GetCharacterSlotId(int32_t position) override;
  int32_t GetPartyMemberId(int32_t index) override;
  int32_t GetGroupLeaderId() override;
  int32_t GetPartyMemberByCriterion(int32_t criterion) override;
  int32_t GetSecondListFirstId() override;

 private:
  CMerGame& m_game;
};
