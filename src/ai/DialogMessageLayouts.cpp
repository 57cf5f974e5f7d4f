// The wire layouts of the conversation's messages (a state's replies, the chosen reply, the hand-over, the request and its result, the abort) and the runs of the request, its result and the abort.
#include "ai/DialogMessages.h"

#include <memory>

#include "ai/DialogSession.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "game/GameServices.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/NetMessageQueue.h"

namespace pl = vortan::payload;

// ---- 21 a state's replies

void CNetMessageDialogReplies::Marshal(std::vector<uint8_t>& payload) const {
  // Emptied first, so that giving up on an unknown target below leaves no bytes of an earlier
  // message in the caller's vector.
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_nState);
  w.U8(m_flag);
  w.U32(m_nFirst);
  w.U32(m_nSecond);
  payload = w.Take();
}

bool CNetMessageDialogReplies::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1;
  // The reads follow the order Marshal wrote. The first failure ends the chain; numbers read
  // before it are already in the members, while target and caller are still unchanged.
  if (!in.Optional(target) || !in.U32(m_nState) || !in.U8(m_flag) || !in.U32(m_nFirst) || !in.U32(m_nSecond))
    return false;
  m_targetId = target;
  // The caller does not travel in the payload, so a received message has none.
  m_callerId = -1;
  return true;
}

// ---- 35 the chosen reply

void CNetMessageDialogReplyChosen::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.StringText(m_name);
  // State and reply are signed here but travel as their 32-bit patterns: a reply of -1 goes out as
  // 0xFFFFFFFF, and the cast in Unmarshal turns it back into -1.
  w.U32(uint32_t(m_nState));
  w.U32(uint32_t(m_nReply));
  w.U32(m_colour);
  payload = w.Take();
}

bool CNetMessageDialogReplyChosen::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1;
  // Name, state and reply wait in locals until every read has succeeded, so a refused packet does
  // not change those members.
  CString name;
  uint32_t state = 0, reply = 0;
  if (!in.Optional(target) || !in.StringText(name) || !in.U32(state) || !in.U32(reply) || !in.U32(m_colour))
    return false;
  m_targetId = target;
  m_callerId = -1;
  m_name = name;
  m_nState = int32_t(state);
  m_nReply = int32_t(reply);
  return true;
}

// ---- 30 the hand-over to a dialog

void CNetMessageSetDialog::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.StringText(m_dialog);
  w.U32(m_nValue);
  // Unlike the target, an unknown second object does not stop the message from being written.
  w.ReferenceOrNone(m_nSecond);
  payload = w.Take();
}

bool CNetMessageSetDialog::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader in(packet);
  int32_t target = -1, second = -1;
  CString dialog;
  if (!in.Optional(target) || !in.StringText(dialog) || !in.U32(m_nValue) || !in.NoneOrKnown(second)) return false;
  m_targetId = target;
  m_callerId = -1;
  m_dialog = dialog;
  m_nSecond = second;
  return true;
}

namespace {

// Takes ownership: the message passes to the queue, or is destroyed on return when there is no
// queue.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

}  // namespace

// ---- 93 a dialog request

void CNetMessageRequestDialog::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefStringRef(m_targetId, m_dialog, m_nRequester);
}

bool CNetMessageRequestDialog::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1, requester = -1;
  CString dialog;
  if (!pl::ReadRefStringRef(packet, pl::TargetRule::kOptional, target, dialog, requester)) return false;
  m_targetId = target;
  m_callerId = -1;
  m_dialog = dialog;
  m_nRequester = requester;
  return true;
}

// Both creatures must be known here; a request between missing ones sends
// no result.
void CNetMessageRequestDialog::Run() {
  CGameSprite* addressed = vortan::ResolveCreature(m_targetId);
  CGameSprite* requester = vortan::ResolveCreature(m_nRequester);
  if (addressed == nullptr || requester == nullptr) return;
  const bool started = vortan::WorldMessages().StartDialog(addressed, requester, 0, 0, CString(), 0, 0);
  // The roles swap for the answer: the addressed creature is the caller and the requester the
  // target, since the result's Run changes the state of its target. A refused start sends 0, which
  // puts the requester in state 3.
  Post(std::make_unique<CNetMessageDialogResult>(uint8_t(started ? 1 : 0), addressed->m_id, requester->m_id));
}

// ---- 94 the request's result

void CNetMessageDialogResult::Marshal(std::vector<uint8_t>& payload) const {
  // The final true lets an unknown creature go out as (0, -1); the abort below passes false and
  // gives up instead.
  payload = pl::WriteRefByte(m_targetId, m_started, true);
}

bool CNetMessageDialogResult::Unmarshal(std::span<const uint8_t> packet) {
  m_callerId = -1;
  return pl::ReadRefByte(packet, pl::TargetRule::kOptional, m_targetId, m_started);
}

void CNetMessageDialogResult::Run() {
  // Any nonzero byte counts as started. If the target no longer resolves to a creature, the result
  // is dropped.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->m_nDialogStartState = m_started != 0 ? 2 : 3;
}

// ---- 100 abort

void CNetMessageAbortDialog::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageAbortDialog::Unmarshal(std::span<const uint8_t> packet) {
  m_callerId = -1;
  return pl::ReadRefOnly(packet, pl::TargetRule::kRequired, m_targetId);
}

void CNetMessageAbortDialog::Run() {
  const CDialogSession* running = vortan::RunningDialogSession();
  // With no conversation in progress, or one without an owner, there is nobody to interrupt.
  if (running == nullptr || running->m_ownerId == -1) return;
  // The owner comes from the running session, not from the target in the packet. The break is only
  // queued here; this method does not change the session itself.
  Post(std::make_unique<CNetMessageInterruptDialog>(running->m_ownerId, running->m_ownerId, uint8_t(1)));
}
