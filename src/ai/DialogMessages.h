// The game messages of a running conversation: go to a state, the chosen reply, the hand-over to another dialog, the owner's hold, stop and request reset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "creature/CombatMessages.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "net/messages/NetMessage.h"

// Shows a state of the conversation in progress on its owner (the target).
class CNetMessageDialogReplies : public CGameMessage<21, 4> {
 public:
  CNetMessageDialogReplies() = default;
  CNetMessageDialogReplies(uint32_t state, uint8_t firstState, int32_t caller, int32_t target, uint32_t noSpeakerName,
                           uint32_t itemSpeaker)
      : CGameMessage(caller, target), m_nState(state), m_flag(firstState), m_nFirst(itemSpeaker),
        m_nSecond(noSpeakerName) {}
  // Target reference (gives up when unknown), u32 state, u8 flag, u32
  // first value, u32 second value.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nState = 0;
  uint8_t m_flag = 0;    // the first state of the conversation
  uint32_t m_nFirst = 0;   // the item-speaker flag
  uint32_t m_nSecond = 0;  // the no-speaker-name flag
};
using CNetMessageDialogGoToState = CNetMessageDialogReplies;

// The talker's chosen reply, shown under its name.
class CNetMessageDialogReplyChosen : public CGameMessage<35, 4> {
 public:
  CNetMessageDialogReplyChosen() = default;
  CNetMessageDialogReplyChosen(const CString& name, int32_t state, int32_t reply, uint32_t colour, int32_t caller,
                               int32_t target)
      : CGameMessage(caller, target), m_name(name), m_nState(state), m_nReply(reply), m_colour(colour) {}
  // Target reference (gives up when unknown), the speaker's name (u16
  // length, text), u32 state, u32 reply, u32 colour.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CString m_name;
  int32_t m_nState = 0;
  int32_t m_nReply = -1;
  uint32_t m_colour = 0;
};

// Sent to the talker: the conversation goes on in another dialog (or the
// same one) with the owner named by the second ID.
class CNetMessageSetDialog : public CGameMessage<30, 4> {
 public:
  CNetMessageSetDialog() = default;
  CNetMessageSetDialog(const CString& dialog, int32_t second, int32_t caller, int32_t target, uint32_t value)
      : CGameMessage(caller, target), m_dialog(dialog), m_nSecond(second), m_nValue(value) {}
  // Target reference (gives up when unknown), the dialog's name (u16
  // length, text), u32 value, the second object's reference ((0, -1) when
  // unknown; another unknown pair refuses the message).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CString m_dialog;
  int32_t m_nSecond = 0;
  uint32_t m_nValue = 0;
};
using CNetMessageDialogContinue = CNetMessageSetDialog;

// A creature's 16-bit order hold, which keeps its level-0 script running
// while the reply's actions start.
class CNetMessageSetSpriteCountdown : public CGameMessage<39, 1> {
 public:
  CNetMessageSetSpriteCountdown() = default;
  CNetMessageSetSpriteCountdown(uint16_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_nValue = 0;
};
using CNetMessageSetActionHold = CNetMessageSetSpriteCountdown;

// The creature stops and is placed at a point (a new dialog owner stops
// where it stands): path and search dropped, walking turned to ready.
class CNetMessageSpriteJump : public CGameMessage<127, 4> {
 public:
  CNetMessageSpriteJump() = default;
  CNetMessageSpriteJump(const CPoint& point, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_point(point) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CPoint m_point;
};
using CNetMessageStopInPlace = CNetMessageSpriteJump;

// The owner's dialog request is over: count 0, partner none. It travels as
// the creature's interaction message (subtype 40) with the partner -1.
class CNetMessageClearDialogRequest : public CNetMessageSetSpriteInteraction {
 public:
  CNetMessageClearDialogRequest(int32_t target, int32_t count, int32_t partner)
      : CNetMessageSetSpriteInteraction(target, partner), m_nCount(count) {
    m_callerId = target;
    m_nKind = uint32_t(count);
  }
  void Run() override;
  int32_t m_nCount = 0;
};

// A creature asks the addressed one (the target) for a dialog; it runs
// where the addressed creature is controlled, starts the dialog there with
// the addressed creature first and answers with the result below. The
// carried dialog name is not used.
class CNetMessageRequestDialog : public CGameMessage<93, 1> {
 public:
  CNetMessageRequestDialog() = default;
  CNetMessageRequestDialog(const CString& dialog, int32_t requester, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_dialog(dialog), m_nRequester(requester) {}
  // RefStringRef: the addressed creature (gives up when unknown), the
  // dialog's name, the requesting creature ((0, -1) for none).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CString m_dialog;
  int32_t m_nRequester = -1;
};

// The answer to a dialog request, to the requesting creature: 1 when the
// dialog started. The creature's dialog-start state, which its dialog
// action waits on, becomes 2 (started) or 3.
class CNetMessageDialogResult : public CGameMessage<94, 1> {
 public:
  CNetMessageDialogResult() = default;
  CNetMessageDialogResult(uint8_t started, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_started(started) {}
  // RefByte: the creature ((0, -1) when unknown), the started flag.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_started = 0;
};

// Received only: breaks the dialog in progress for its owner (the
// conversation break with end flag 1, target and caller the owner).
class CNetMessageAbortDialog : public CGameMessage<100, 1> {
 public:
  CNetMessageAbortDialog() = default;
  CNetMessageAbortDialog(int32_t caller, int32_t target) : CGameMessage(caller, target) {}
  // RefOnly: the target (gives up when unknown; required on reading).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};
