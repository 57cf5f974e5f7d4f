// CScriptWorld: what object resolution asks of the registry, the named-object tables, the party and the area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CAreaObject;
class CGameArea;
class CScriptObjectSpec;

// The one door through which specifier resolution reaches the game. The
// default answers from the object registry, the area's table of named
// objects and its searches; what only a game keeps (its table of named
// objects, the party arrays, the leader, the ranking, the second non-party
// list and the stored portrait position) answers "nothing" and is recorded
// in `asked` so that callers can see what was wanted. The game object
// installs its own world (game/GameScriptWorld.h); tests install a fake.
class CScriptWorld {
 public:
  virtual ~CScriptWorld() = default;

  virtual CAreaObject* LookupObject(int32_t id);
  // True with the object ID when the name (normalised) is in the table.
  virtual bool FindAreaNamedObject(CGameArea& area, const CString& name, int32_t& id);
  virtual bool FindGameNamedObject(const CString& name, int32_t& id);

  // Party: the object at portrait position 0..5, at join-order index, the
  // leader, the member ranked first by criterion 1..7; -1 for none.
  virtual int32_t GetCharacterSlotId(int32_t position);
  virtual int32_t GetPartyMemberId(int32_t index);
  virtual int32_t GetGroupLeaderId();
  virtual int32_t GetPartyMemberByCriterion(int32_t criterion);
  // The second non-party creature list's first ID (-1 when the list is
  // empty) and the object at the game's stored portrait position.
  virtual int32_t GetSecondListFirstId();
  virtual int32_t GetPortraitId();

  // Area searches from an observer; N = 0 is the nearest. The table is the
  // observer's visibility data (null: no sight test).
  virtual int32_t GetNthNearestObject(CGameArea& area, int32_t searcher, const CScriptObjectSpec& pattern,
                                      int16_t range, const uint8_t* table, uint8_t n);
  virtual int32_t GetNthNearestObjectVariant(CGameArea& area, const CPoint& from, const CScriptObjectSpec& pattern,
                                             int16_t range, const uint8_t* table, uint8_t n);
  virtual int32_t GetNthNearestInDrawList(CGameArea& area, int32_t searcher, const CScriptObjectSpec& pattern,
                                          int16_t range, const uint8_t* table, uint8_t n);
  // The N-th nearest door whose flags have none of the bits 0x83, without
  // a sight test.
  virtual int32_t GetNthNearestDoor(CGameArea& area, int32_t searcher, int16_t range, const uint8_t* table,
                                    uint8_t n);
  // The first object listed in range of the point; -1 for none.
  virtual int32_t GetFirstObjectInRange(CGameArea& area, const CPoint& from, const CScriptObjectSpec& pattern,
                                        int16_t range, const uint8_t* table);

  std::vector<std::string> asked;
};

namespace vortan {

// The installed world (the default when none or null is installed).
CScriptWorld& GetScriptWorld();
// Installs a world (null: the default) and returns the one installed
// before (null for the default).
CScriptWorld* SetScriptWorld(CScriptWorld* world);

}  // namespace vortan
