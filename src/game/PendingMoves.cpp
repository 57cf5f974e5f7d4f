// The game's waiting and delayed creature moves: filing, counting down, carrying out, and folding them into a save.
#include "game/PendingMoves.h"

#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Records hold an ID, not a pointer, so the creature is looked up anew at each use. It may have
// gone since the move was filed, and callers must check for null.
CGameSprite* CreatureOf(const CPendingMove& m) { return vortan::ResolveCreature(int32_t(m.m_creatureId)); }

bool ListHolds(const CObjectIdList& list, int32_t id) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;)
    if (list.GetNext(p) == id) return true;
  return false;
}

void RemoveMovesOf(CPtrList& list, uint32_t creature) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on before the node is unlinked, so the walk survives the removal of the
    // current record.
    POSITION here = p;
    auto* m = static_cast<CPendingMove*>(list.GetNext(p));
    if (m->m_creatureId != creature) continue;
    list.RemoveAt(here);
    delete m;
  }
}

}  // namespace

void FreePendingMoves(CPtrList& list) {
  while (!list.IsEmpty()) delete static_cast<CPendingMove*>(list.RemoveHead());
}

void ReplacePendingMove(CPtrList& list, CPendingMove* record) {
  if (record == nullptr) return;
  // The new record must not already be in this list: it would be deleted here and then appended as
  // a dangling pointer.
  RemoveMovesOf(list, record->m_creatureId);
  list.AddTail(record);
}

void FilePendingMove(CMerGame& game, CPendingMove* record) {
  if (record == nullptr) return;
  ReplacePendingMove(game.m_pendingMoves[record->m_countdown > 0 ? 1 : 0], record);
}

void ProcessDelayedMoves(CMerGame& game) {
  if (!game.GetWorldTimer().m_active) return;
  CPtrList& delayed = game.m_pendingMoves[1];
  for (POSITION p = delayed.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    auto* m = static_cast<CPendingMove*>(delayed.GetNext(p));
    // A countdown of 3 is due on the third update; a record already at 0 is due at once and is not
    // counted down further.
    if (m->m_countdown > 0) --m->m_countdown;
    if (m->m_countdown > 0) continue;
    // Once unlinked, the record belongs to this function, which must either delete it or hand it
    // to the waiting list.
    delayed.RemoveAt(here);
    if (CGameArea* area = game.GetLoadedArea(m->m_targetArea)) {
      if (CGameSprite* creature = CreatureOf(*m)) creature->PlaceInLoadedArea(area, m->m_targetPoint, m->m_facing);
      delete m;
    } else {
      ReplacePendingMove(game.m_pendingMoves[0], m);
    }
  }
}

void ApplyPendingMovesForArea(CPtrList& waiting, CGameArea& area) {
  for (POSITION p = waiting.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    auto* m = static_cast<CPendingMove*>(waiting.GetNext(p));
    // All kSize raw bytes are compared, so the names must agree in case and in whatever follows a
    // short name.
    if (std::memcmp(m->m_targetArea.GetResRef(), area.m_resRef.GetResRef(), CResRef::kSize) != 0) continue;
    CGameSprite* creature = CreatureOf(*m);
    if (creature == nullptr) continue;
    creature->PlaceInLoadedArea(&area, m->m_targetPoint, m->m_facing);
    // The placement reads its point and facing from the record, so the record goes only
    // afterwards.
    waiting.RemoveAt(here);
    delete m;
  }
}

void FoldPendingMovesIntoArea(CPtrList& list, CGameArea& area) {
  struct Entry {
    CPoint target, second;
    CResRef area;
    CString name;
  };
  std::vector<Entry> kept;
  // One effect record serves the whole loop: the opcode and probability carry over, and only the
  // fields that depend on the move are written anew.
  ItemEffectRecord effect;
  effect.opcode = kOpcodeMoveToArea;
  effect.probability1 = 100;  // the record's default: the probability's high byte
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    const auto* m = static_cast<const CPendingMove*>(list.GetNext(p));
    Entry entry{m->m_targetPoint, m->m_secondPoint, m->m_targetArea, CString()};
    CGameSprite* creature = CreatureOf(*m);
    if (creature == nullptr) continue;
    entry.name = creature->GetNameText();
    bool folded = false;
    // Countdown and facing take no part: two moves of "Guard" to the same points and area fold
    // into one even when their delays are 5 and 9.
    for (const Entry& e : kept)
      if (e.target == entry.target && e.second == entry.second && e.area == entry.area &&
          e.name.CompareNoCase(entry.name) == 0)
        folded = true;
    if (folded) continue;
    kept.push_back(entry);
    // The mark comes before the layer test, so a creature already standing in the area gets it
    // too, though neither a list entry nor an effect.
    creature->m_dwFlags |= kPendingMoveSavedMark;
    const int32_t id = creature->m_id;
    if (ListHolds(area.m_layers[0], id) || ListHolds(area.m_layers[1], id) || ListHolds(area.m_heldCreatures, id))
      continue;
    area.m_heldCreatures.AddTail(id);
    effect.param1 = uint32_t(m->m_countdown);
    effect.param2 = m->m_facing;
    m->m_targetArea.CopyTo(effect.resource);
    effect.timing = 1;
    CActiveEffect* made = CActiveEffect::CreateFromRecord(effect, EffectSourcePoint(m->m_secondPoint), id,
                                                           EffectTargetPoint(m->m_targetPoint), -1);
    if (made != nullptr) creature->AddEffect(made, 1, true, false);
  }
}

// Undoes the marks that FoldPendingMovesIntoArea sets. Both functions leave the records in the
// list, so the moves still wait after a save.
void ClearPendingMoveMarks(CPtrList& list) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    const auto* m = static_cast<const CPendingMove*>(list.GetNext(p));
    if (CGameSprite* creature = CreatureOf(*m)) creature->m_dwFlags &= ~kPendingMoveSavedMark;
  }
}
