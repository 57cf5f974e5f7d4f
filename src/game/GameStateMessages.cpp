// The game-state messages' wire forms and runs on the game object, the shown area and the rest screens; the party locations' too.
#include "game/GameStateMessages.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "area/GameArea.h"
#include "area/objects/AreaObject.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "game/RestScreensSeam.h"
#include "net/session/MultiplayerSession.h"

namespace pl = vortan::payload;

// ---- 85 the timed creature

void CNetMessageSetTimedCreature::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_nTicks);
}

// Reads into locals first, so a failed read leaves the message as it was. The caller is not on the
// wire; a received message has -1 there.
bool CNetMessageSetTimedCreature::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  uint32_t ticks = 0;
  if (!pl::ReadRefDword(packet, pl::TargetRule::kRequired, target, ticks)) return false;
  m_targetId = target;
  m_callerId = -1;
  m_nTicks = ticks;
  return true;
}

void CNetMessageSetTimedCreature::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Ticks left, total and freeze countdown all start from the same number: 600 ticks sets all
  // three to 600. A second run overwrites the earlier creature and its time rather than adding to
  // them.
  game->m_nTimedCreatureTicks = m_nTicks;
  game->m_nTimedCreatureTotal = m_nTicks;
  game->m_nTimedCreatureId = m_targetId;
  game->m_nFreezeCountdown = int32_t(m_nTicks);
  game->m_nFreezeOwnerId = m_targetId;
  // Who may move changed: the shown area marks its tiles again.
  CGameArea* area = game->GetVisibleArea();
  // The game's fields are already set by now, so with no shown area only the tile refresh is
  // skipped.
  if (area == nullptr) return;
  if (CMeridian* view = vortan::AreaMeridian(area)) view->ClearTileMarks();
  area->m_bRefreshTileMarks = 1;
}

// ---- 138 the two game words

void CNetMessageSetGameStateWords::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.U32(m_nFirst);
  w.U32(m_nSecond);
  payload = w.Take();
}

bool CNetMessageSetGameStateWords::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  uint32_t first = 0, second = 0;
  if (!in.U32(first) || !in.U32(second)) return false;
  m_nFirst = first, m_nSecond = second;
  m_targetId = m_callerId = -1;
  return true;
}

void CNetMessageSetGameStateWords::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // The second value counts only beside a first value of 0: (0, 3) gives the words 1 and 3, while
  // (1, 3) gives 0 and 0.
  game->m_nGameStateWord1 = m_nFirst == 0 ? 1 : 0;
  game->m_nGameStateWord2 = m_nFirst == 0 ? m_nSecond : 0;
  // Copied from the two words just computed, so these lines must stay after them for both pairs to
  // agree.
  game->m_nEffectValue = game->m_nGameStateWord1;
  game->m_nFamiliarSummoner = game->m_nGameStateWord2;
}

// ---- 95 a player's dialog value

void CNetMessageSetPlayerDialogValue::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_nValue);
}

bool CNetMessageSetPlayerDialogValue::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  uint32_t value = 0;
  if (!pl::ReadRefDword(packet, pl::TargetRule::kRequired, target, value)) return false;
  m_targetId = target;
  m_callerId = -1;
  m_nValue = value;
  return true;
}

void CNetMessageSetPlayerDialogValue::Run() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Outside a session the target is not looked up, so the value is stored even when its id
  // resolves to nothing.
  if (!vortan::SessionActive(s)) {
    game->m_playerDialogValues[0] = int32_t(m_nValue);
    return;
  }
  const CAreaObject* target = vortan::ResolveObject(m_targetId);
  if (target == nullptr) return;
  // The target serves only to find its player. A slot that is negative or past the array stores
  // nothing, which keeps the write below in range.
  const int32_t slot = s.session->FindPlayerSlot(target->m_remotePlayerId, false);
  if (slot < 0 || slot >= int32_t(std::size(game->m_playerDialogValues))) return;
  game->m_playerDialogValues[slot] = int32_t(m_nValue);
}

// ---- 74 the dream after a rest

void CNetMessageShowDream::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_name);
  payload = w.Take();
}

bool CNetMessageShowDream::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  CResRef name;
  if (!pl::ReadRefResName(packet, pl::TargetRule::kOptional, target, name)) return false;
  m_targetId = target;
  m_callerId = -1;
  m_name = name;
  return true;
}

void CNetMessageShowDream::Run() {
  IRestScreens& screens = vortan::RestScreens();
  // The target plays no part in the run; the name alone decides which text is shown.
  screens.SwitchTo(IRestScreens::kChapter);
  screens.ShowDreamText(m_name.ToString().GetString());
}

// ---- 120 the party's stored locations

void CNetMessageSetPartyLocations::Marshal(std::vector<uint8_t>& payload) const {
  pl::Writer w;
  w.ReferenceOrNone(m_targetId);
  // The count is a byte: a party never stores more, and the rest stays off
  // the wire rather than wrapping the count.
  const size_t n = std::min<size_t>(m_records.size(), 255);
  // Unmarshal reads the count, the list, then each record's area, x and y, so a change of order
  // here needs the same change there. Of 300 records the first 255 are sent.
  w.U8(uint8_t(n));
  w.U8(m_list);
  for (size_t i = 0; i < n; ++i) {
    w.Bytes(m_records[i].area, sizeof m_records[i].area);
    w.U16(m_records[i].x);
    w.U16(m_records[i].y);
  }
  payload = w.Take();
}

bool CNetMessageSetPartyLocations::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1;
  uint8_t count = 0, list = 0;
  if (!in.Optional(target) || !in.U8(count) || !in.U8(list)) return false;
  // Weighs the count against the bytes left before the vector is sized. Bytes left over after the
  // last record do not fail the read.
  if (size_t(count) * sizeof(SavedLocation) > in.Remaining()) return false;
  std::vector<Record> records(count);
  for (Record& r : records)
    if (!in.Bytes(r.area, sizeof r.area) || !in.U16(r.x) || !in.U16(r.y)) return false;
  m_targetId = target;
  m_callerId = -1;
  // Neither field has a place of its own on the wire, so both take the target.
  m_first = m_first2 = target;
  m_list = list;
  m_records = std::move(records);
  return true;
}

void CNetMessageSetPartyLocations::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // 0 picks the first list and any other number the second, so 1 and 7 mean the same.
  CPtrList& chosen = m_list == 0 ? game->m_savedLocations1 : game->m_savedLocations2;
  while (!chosen.IsEmpty()) delete static_cast<SavedLocation*>(chosen.RemoveHead());
  // The old entries are gone by now, so a message without records just empties the list. The list
  // holds bare pointers that the next run deletes as SavedLocation, so each entry must be its own
  // heap object of that type.
  for (const Record& r : m_records) {
    auto* location = new SavedLocation;
    std::memcpy(location->area, r.area, sizeof location->area);
    location->x = r.x;
    location->y = r.y;
    chosen.AddTail(location);
  }
}
