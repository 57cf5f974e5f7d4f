// CDialogSession, CDialogState and CDialogTransition: a loaded DLG and the running of a conversation over it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/CTalkTable.h"

class CGameSprite;
class CScriptedObject;

// Where a chosen reply leads: the dialog that continues and its state.
struct CDialogContinuation {
  CResRef nextDialog;
  int32_t nextState = 0;
};

// One reply or link out of a state, with its condition and actions, which
// are kept as text until first use when the dialog was loaded deferred.
class CDialogTransition {
 public:
  bool IsAvailable(CGameSprite* speaker);
  // Runs the reply on the owner: its actions (bracketed by action 86 once),
  // the journal entry; the continuation unless the reply ends the dialog.
  std::optional<CDialogContinuation> Execute(CGameSprite* owner);
  void QueueActionsImmediately(CGameSprite* owner);
  void CompilePendingActions();

  uint32_t m_dwFlags = 0;
  uint32_t m_strText = 0xFFFFFFFF;
  uint32_t m_strJournal = 0xFFFFFFFF;
  CScriptCondition m_condition;
  CScriptResponse m_response;
  CResRef m_nextDialog;
  int32_t m_nNextState = 0;
  uint32_t m_nLineId = 0;
  int32_t m_bIsLink = 0;
  uint8_t m_nReplyNumber = 0xFF;
  CString m_conditionText;
  int32_t m_bConditionPending = 1;
  CString m_actionText;
  int32_t m_bActionsPending = 1;
  int32_t m_bBracketed = 0;
};

// One state: the line spoken, its starting condition and its transitions
// (owned, in file order).
class CDialogState {
 public:
  virtual ~CDialogState() = default;
  int32_t GetSize() const { return int32_t(m_transitions.size()); }
  CDialogTransition* GetAt(int32_t i) const {
    return i >= 0 && i < GetSize() ? m_transitions[size_t(i)].get() : nullptr;
  }
  // Shows the chosen reply under the talker's name; an index outside the
  // transitions shows nothing (the leave choice -2 among them).
  void ShowChosenReply(int32_t reply, uint32_t colour, const CString* name);

  uint32_t m_strText = 0xFFFFFFFF;
  CScriptCondition m_startCondition;
  int32_t m_bReplyTaken = 0;
  uint32_t m_nConditionIndex = 0xFFFFFFFF;
  int32_t m_nIndex = 0;
  uint8_t m_bHasLink = 0;
  std::vector<std::unique_ptr<CDialogTransition>> m_transitions;
};

// A loaded dialog and the conversation running over it. Each creature
// holds two (one per dialog it carries), the world screen one for the
// conversation in progress and the store screen a temporary one for
// rumours. The world screen's values the flow reads and writes (the link
// transition, the link-shown word, whether the talker is controlled here,
// the delivery flag) are kept here with the session it drives.
class CDialogSession {
 public:
  CDialogSession() { Reset(); }
  ~CDialogSession() { Reset(); }
  CDialogSession(const CDialogSession&) = delete;
  CDialogSession& operator=(const CDialogSession&) = delete;

  void Reset();
  void SetDialog(const CResRef& name, int32_t talkerId, int32_t ownerId, int32_t itemSpeaker);
  void Load(const uint8_t* image, uint32_t size, int32_t talkerId, int32_t ownerId, const CResRef* name, int32_t defer);
  void ClearReplyState() { m_bStateShown = 0, m_nChosenReply = -1; }
  void DelayNextStep();

  // --- The flow.
  bool StartAtFirstState(CGameSprite* owner);
  bool GoToState(int32_t state, CGameSprite* speaker, uint8_t firstState, int32_t noSpeakerName, int32_t itemSpeaker);
  void ExecuteDialogResponse();
  bool ContinueWith(const CResRef& next, CGameSprite* owner);
  void NotifyEnd();
  // The world screen's reply click: an index within the current state's
  // transitions, or -1 / -2; any other is ignored with a log line.
  bool ChooseReply(int32_t reply);
  CDialogState* CurrentState() const {
    return m_nCurrentState >= 0 && size_t(m_nCurrentState) < m_states.size() ? m_states[size_t(m_nCurrentState)].get()
                                                                              : nullptr;
  }

  CResRef m_resRef;
  std::vector<std::unique_ptr<CDialogState>> m_states;
  std::vector<CDialogState*> m_startOrder;
  int32_t m_talkerId = -1;
  int32_t m_ownerId = -1;
  int32_t m_nCurrentState = 0;
  int32_t m_bStateShown = 0;
  int32_t m_nChosenReply = -1;
  uint32_t m_talkerColour = 0;
  CString m_talkerName;
  int32_t m_nWaitCountdown = 6;
  int32_t m_nWaitSubCount = 0;
  uint32_t m_dwFlags = 0;
  int32_t m_bVoiced = 0;
  int32_t m_bItemSpeaker = 0;
  int32_t m_bNoSpeakerName = 0;
  uint32_t m_nScrollTime = 0;

  // The world screen's values.
  int16_t m_nLinkIndex = -1;
  int32_t m_bLinkShown = 0;
  int32_t m_bTalkerControlledHere = 1;
  uint8_t m_nDeliveryFlag = 0;
};

// Shows a state: voice, view, the line and the reply list in three passes.
void BuildDialogReplyButtons(CDialogSession& session, CDialogState* state, CGameSprite* speaker, uint32_t replyColour,
                             uint8_t firstState, int32_t noSpeakerName, const CResRef& itemName);

// The header flags of a DLG by name; 0 without one, for an image shorter
// than its header, or when its state table begins inside the 52-byte form.
uint32_t GetDialogFlags(const CResRef* name);
uint32_t GetDialogFlagsOfImage(const uint8_t* image, uint32_t size);

// A rumour of the store screen: the index-th state (cycling) of those whose
// starting condition holds for the speaker.
bool StartStoreDialog(CDialogSession* dialog, const CResRef* name, CGameSprite* speaker, int32_t* index,
                      vortan::TalkEntry* out);

namespace vortan {
// The conversation in progress, as the world screen runs it (null: none).
// The world screen answers its current dialog (flags, speaker) from it.
CDialogSession* RunningDialogSession();
void SetRunningDialogSession(CDialogSession* session);
// Ends the conversation in progress: both participants are told and the
// world screen closes its dialog.
void EndRunningDialog(CDialogSession& session);
// The world screen's current dialog answers from the session in progress;
// the game object installs the query.
void InstallDialogQueries();
// The world screen's own session, which its dialog start loads.
CDialogSession& WorldScreenDialogSession();
}  // namespace vortan
