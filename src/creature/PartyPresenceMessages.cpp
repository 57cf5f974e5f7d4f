// The wire layouts and runs of the party and presence messages: leave party, kept creature, enter area, followers, gold, reputation.
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "creature/LeaderPortraits.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "net/NetMessageMakeGlobal.h"

namespace pl = vortan::payload;
using pl::Reader;
using pl::TargetRule;
using pl::Writer;

// ---- 29 leave party

void CNetMessageLeaveParty::Marshal(std::vector<uint8_t>& payload) const {
  // The true here goes with TargetRule::kOptional on the read side; the kept-in-game message
  // passes false and reads with kRequired. Change both ends together.
  payload = pl::WriteRefOnly(m_targetId, true);
}

bool CNetMessageLeaveParty::Unmarshal(std::span<const uint8_t> packet) {
  // The packet holds only the target, so the caller is reset and cannot keep an id from earlier
  // use.
  m_callerId = -1;
  return pl::ReadRefOnly(packet, TargetRule::kOptional, m_targetId);
}

void CNetMessageLeaveParty::Run() {
  // An id that resolves to no creature on this machine makes the message do nothing.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->LeaveParty();
}

// ---- 126 kept in the game file

void CNetMessageRemoveFromGame::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageRemoveFromGame::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefOnly(packet, TargetRule::kRequired, m_targetId)) return false;
  // Filled only after a good read: a failed one leaves m_target, m_caller and m_callerId as they
  // were.
  m_target = m_targetId;
  m_caller = m_callerId = -1;
  return true;
}

void CNetMessageRemoveFromGame::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->MakeGlobal(false);
}

// ---- 72 enter a loaded area: target, area name (u8 length), x, y

void CNetMessageEnterArea::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  // The length travels in one byte, so 256 would go out as 0 with 256 bytes behind it. A name that
  // long leaves the payload empty instead.
  if (m_area.GetLength() > 255) return;
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(uint8_t(m_area.GetLength()));
  w.Bytes(m_area.GetString(), size_t(m_area.GetLength()));
  // The casts keep the bit pattern: -1 goes out as 0xFFFFFFFF and Unmarshal turns it back into -1.
  w.U32(uint32_t(m_x));
  w.U32(uint32_t(m_y));
  payload = w.Take();
}

bool CNetMessageEnterArea::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t n = 0;
  // One byte more than the largest length, all zero, so the name stays terminated: with n = 6,
  // bytes 0 to 5 are filled and name[6] is still 0.
  char name[256] = {};
  uint32_t x = 0, y = 0;
  // Reads in the order Marshal writes. The values land in locals first, so a short packet changes
  // no member.
  if (!in.Required(t) || !in.U8(n) || !in.Bytes(name, n) || !in.U32(x) || !in.U32(y)) return false;
  m_targetId = m_creature = t;
  m_callerId = -1;
  m_area = CString(name);
  m_x = int32_t(x);
  m_y = int32_t(y);
  return true;
}

void CNetMessageEnterArea::Run() {
  CAreaObject* target = vortan::ResolveObject(m_creature);
  if (target == nullptr) return;
  CMerGame* game = vortan::GetGame();
  // The party's followers go where the leader is, not elsewhere.
  if (game != nullptr && game->IsInFollowingList(m_creature)) {
    CGameSprite* leader = vortan::ResolveCreature(game->GetGroupLeaderId());
    if (leader != nullptr && leader->m_pArea != nullptr) {
      const CString leaderArea = leader->m_pArea->m_resRef.ToString();
      // When the names match apart from case, the message's own coordinates stand. Otherwise area
      // and position are both taken from the leader, since x and y only make sense in the area
      // they were sent with.
      if (m_area.CompareNoCase(leaderArea.GetString()) != 0) {
        m_area = leaderArea;
        m_x = leader->m_pos.x;
        m_y = leader->m_pos.y;
      }
    }
  }
  auto* c = dynamic_cast<CGameSprite*>(target);
  if (c == nullptr) return;
  if (!vortan::SessionActive(vortan::CurrentGameServices())) vortan::StopSharingLeaderPortraits(*c);
  c->EnterLoadedArea(m_area, CPoint(m_x, m_y));
}

// ---- 80 followers

void CNetMessageSetNpcFollower::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_bJoin, true);
}

bool CNetMessageSetNpcFollower::Unmarshal(std::span<const uint8_t> packet) {
  m_callerId = -1;
  return pl::ReadRefByte(packet, TargetRule::kOptional, m_targetId, m_bJoin);
}

void CNetMessageSetNpcFollower::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  CMerGame* game = vortan::GetGame();
  // Only creatures kept in the game file follow the party.
  if (c == nullptr || game == nullptr || !c->m_bGlobal) return;
  // Specifiers and follower list change together: a join writes 3 in the first field and adds the
  // creature, a leave writes 128 and removes it.
  c->SetObjectSpecs(CScriptObjectSpec(m_bJoin ? 3 : 128, 0, 0, 0, 0, 0, 0, -1), true, false);
  if (m_bJoin) game->AddToNpcListB(c->m_id);
  else game->RemoveFromNpcListB(c->m_id);
}

// ---- 31 party gold: i32 amount, u8 mode, u8 feedback (no reference)

void CNetMessagePartyGold::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.I32(m_amount);
  w.U8(m_bAdd);
  w.U8(m_bFeedback);
  payload = w.Take();
}

bool CNetMessagePartyGold::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t amount = 0;
  uint8_t mode = 0, feedback = 0;
  if (!in.I32(amount) || !in.U8(mode) || !in.U8(feedback)) return false;
  m_amount = amount;
  m_bAdd = mode;
  m_bFeedback = feedback;
  return true;
}

// ---- 36 reputation: the leader, i16 delta

void CNetMessageChangeReputation::Marshal(std::vector<uint8_t>& payload) const {
  // The signed change crosses as 16 raw bits: -2 is sent as 65534, and the int16_t cast in
  // Unmarshal gives -2 again.
  payload = pl::WriteRefWord(m_targetId, uint16_t(m_change));
}

bool CNetMessageChangeReputation::Unmarshal(std::span<const uint8_t> packet) {
  // The target is not used: an unknown leader still carries the change.
  uint16_t delta = 0;
  if (!pl::ReadRefWord(packet, TargetRule::kOptional, m_targetId, delta)) return false;
  m_target = m_targetId;
  m_caller = m_callerId = -1;
  m_change = int16_t(delta);
  return true;
}
