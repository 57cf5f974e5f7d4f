// CPendingMove and the game's two lists of creature moves that wait for their area or their delay.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CGameArea;
class CMerGame;

// One creature move that waits: for its target area to be set up (the
// game's waiting list) or for its countdown (the delayed list). Owned by
// the list that holds it; never written to a file itself: a save turns it
// into a move effect on its creature.
struct CPendingMove {
  uint32_t m_creatureId = 0xFFFFFFFFu;
  CResRef m_targetArea;
  CPoint m_targetPoint{0, 0};
  CPoint m_secondPoint{0, 0};  // the source point of the effect a save makes
  uint8_t m_facing = 0;
  int32_t m_countdown = 0;     // world updates left before a delayed move is due
};
static_assert(sizeof(CPendingMove) == 36);

// The creature flag bit of a creature whose move is written into the save
// being made.
inline constexpr uint32_t kPendingMoveSavedMark = 0x4000;
// The move-to-an-area opcode a save gives such creatures.
inline constexpr uint16_t kOpcodeMoveToArea = 186;

// Releases every record of the list and empties it.
void FreePendingMoves(CPtrList& list);
// Removes (and releases) every record of the same creature, then appends
// the record, which the list now owns.
void ReplacePendingMove(CPtrList& list, CPendingMove* record);
// Files a creature's move on the game: into the delayed list with a
// countdown above 0, else into the waiting list (its area is not loaded).
void FilePendingMove(CMerGame& game, CPendingMove* record);
// One world update of the delayed list (nothing while the world timer is
// stopped): a move that comes due is carried out when its area is loaded
// (released when its creature is gone), else it goes over to the waiting
// list, replacing that creature's older waiting move.
void ProcessDelayedMoves(CMerGame& game);
// Carries out the waiting moves into the area that has just been set up;
// a move whose creature cannot be found stays.
void ApplyPendingMovesForArea(CPtrList& waiting, CGameArea& area);
// Saving: each existing creature with a move gets the saved mark, and one
// that stands in neither of the area's first two layers nor its held
// creatures joins the held creatures with a move effect that repeats its
// move. The same move of the same creature (by name) is folded once.
void FoldPendingMovesIntoArea(CPtrList& list, CGameArea& area);
// Clears the saved mark of every existing creature of the list.
void ClearPendingMoveMarks(CPtrList& list);
