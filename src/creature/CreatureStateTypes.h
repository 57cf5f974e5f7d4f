// The small records of a creature's state refresh: its state icons and the game flags the refresh reads.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

// One state icon of the portrait: the state id, the BAM it is drawn from
// and the frame value inside it (id + 65 of "STATES" unless the table names
// a BAM of the icon's own).
struct CStateOverlay {
  int32_t m_id = 0;
  CResRef m_bam;
  int32_t m_frame = 0;
};

class C2DATable;

namespace vortan {

// The state icon table ("STATES", not among the rules' tables): read by
// name on first use, kept for the program's life.
C2DATable& StatesTable();

// Game flags the refresh, morale and fatigue read that the game object does
// not carry yet. Zero means: no exclusive object, the host does not refresh
// creatures without an owner, no follow-up, morale not waived for enemies.
struct CreatureRefreshFlags {
  int32_t exclusiveObject = 0;        // the object an exclusive mode belongs to (0: none)
  uint8_t hostRefreshesUnowned = 0;   // the host refreshes creatures whose owner is 0 or below
  uint8_t followUp = 0;               // the follow-up refresh runs after each refresh
  uint8_t moraleWaivedForEnemies = 0; // the multiplayer option bit 0: enemies never break
  uint8_t worldScreenBusy = 0;        // the world screen reports that it is busy
  uint8_t targetingPreview = 0;       // the targeting preview option
};
CreatureRefreshFlags& GetCreatureRefreshFlags();

}  // namespace vortan
