// Loading a DLG into a dialog session: the states, their transitions, the compiled or kept texts, the start order and the rumours.
#include "ai/DialogSession.h"

#include <span>

#include "ai/DialogFile.h"
#include "ai/ScriptCompiler.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int32_t kDialogType = 1011;
constexpr uint32_t kReportColour = 0xD7C8A0;

// The compile errors go to the message box in debug mode only; the compiled
// part is used either way.
void ReportErrors(const CString& reportName, const CString& errors) {
  const CMerGame* game = vortan::GetGame();
  if (errors.IsEmpty() || game == nullptr || !game->m_options.m_bDebugMode) return;
  vortan::WorldMessages().DisplayTextColored(reportName, errors, kReportColour, kReportColour, -1);
}

// The game's compiler, else one made for the occasion.
class CompilerUse {
 public:
  CompilerUse() {
    CMerGame* game = vortan::GetGame();
    m_pCompiler = game != nullptr ? game->m_pScriptCompiler : nullptr;
    // m_own stays null while the game's compiler is borrowed, so destroying this object frees only
    // a compiler made here.
    if (m_pCompiler == nullptr) m_pCompiler = (m_own = std::make_unique<CScriptCompiler>()).get();
  }
  CScriptCompiler& operator*() { return *m_pCompiler; }
  CScriptCompiler* operator->() { return m_pCompiler; }

 private:
  std::unique_ptr<CScriptCompiler> m_own;
  CScriptCompiler* m_pCompiler = nullptr;
};

void CompileCondition(CScriptCompiler& compiler, const CString& text, const CString& reportName,
                      CScriptCondition& out) {
  compiler.CompileTriggerText(std::string_view(static_cast<const char*>(text), size_t(text.GetLength())));
  ReportErrors(reportName, compiler.m_sErrors);
  // Copied out because a load uses the same compiler for one text after another. When no condition
  // was produced, out stays as it was.
  if (compiler.m_pCondition) out.CopyFrom(*compiler.m_pCondition);
}

void CompileResponse(CScriptCompiler& compiler, const CString& text, const CString& reportName, CScriptResponse& out) {
  compiler.CompileActionText(std::string_view(static_cast<const char*>(text), size_t(text.GetLength())));
  ReportErrors(reportName, compiler.m_sErrors);
  // This appends, so compiling the same text twice would double the reply's actions. The
  // m_bActionsPending mark prevents that.
  if (compiler.m_pResponse) out.m_actions.AppendCopies(compiler.m_pResponse->m_actions);
}

CString Text(const std::string& s) { return CString(s.c_str()); }

std::string LeftTrimmed(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return s.substr(i);
}

}  // namespace

void CDialogSession::Reset() {
  m_nWaitCountdown = 6;
  m_nWaitSubCount = 0;
  // Forgetting the name makes the next SetDialog load again, even for the dialog that was just
  // dropped.
  m_resRef = CResRef();
  m_bStateShown = 0;
  m_nCurrentState = 0;
  m_nChosenReply = -1;
  // These are plain pointers to the states that m_states owns, so they go before the states are
  // destroyed.
  m_startOrder.clear();
  m_states.clear();
  m_bNoSpeakerName = 0;
  m_nScrollTime = 0;
}

void CDialogSession::DelayNextStep() { m_nScrollTime = uint32_t(vortan::ClockMilliseconds() + 100); }

void CDialogSession::SetDialog(const CResRef& name, int32_t talkerId, int32_t ownerId, int32_t itemSpeaker) {
  if (!name.IsValid()) {
    Reset();
    return;
  }
  // Set ahead of the same-name return so that it applies on both paths; Reset does not touch it,
  // so it also survives the load.
  m_bItemSpeaker = itemSpeaker;
  // The dialog is already loaded: its states, and any texts compiled since, are kept, and only the
  // participants' IDs change.
  if (name == m_resRef) {
    m_talkerId = talkerId;
    m_ownerId = ownerId;
    return;
  }
  CResourceHolder<kDialogType> ref;
  ref.SetResRef(name);
  uint8_t* data = ref.GetData();
  uint32_t size = ref.GetDataSize();
  if (data == nullptr || size == 0) {
    // Reset leaves the flags alone, so they are cleared separately when the resource is missing.
    m_dwFlags = 0;
    Reset();
    return;
  }
  Load(data, size, talkerId, ownerId, &name, 1);
  // Must follow Load, whose Reset clears the name; the same-name test above depends on it.
  m_resRef = name;
}

void CDialogSession::Load(const uint8_t* image, uint32_t size, int32_t talkerId, int32_t ownerId, const CResRef* name,
                          int32_t defer) {
  // A null or empty image returns before Reset, so whatever was loaded stays.
  if (size == 0 || image == nullptr) return;
  Reset();
  if (size == vortan::kDlgHeaderSize) return;
  const std::string dialogName = name != nullptr ? std::string(static_cast<const char*>(name->ToString())) : std::string();
  const std::span<const uint8_t> bytes(image, size);
  vortan::DlgImage dlg;
  std::string badField;
  if (!vortan::ReadDlgImage(bytes, dlg, badField)) {
    m_dwFlags = 0;
    vortan::LogError("Dialog %s: %s lies outside the image; the dialog is not loaded", dialogName.c_str(),
                     badField.c_str());
    return;
  }
  m_dwFlags = dlg.header.flags;
  m_talkerId = talkerId;
  m_ownerId = ownerId;
  CGameSprite* talker = nullptr;
  // Without a known talker the load ends here, with flags and IDs set but no states.
  if (CObjectRegistry::Lookup(talkerId, talker) != CObjectRegistry::kFound) return;
  m_talkerColour = vortan::NameColor(talker->GetCircleColorIndex());
  m_talkerName = talker->GetNameText();

  CompilerUse compiler;
  const CString conditionReport = Text(dialogName + "Reply Condition Errors:");
  const CString actionReport = Text(dialogName + "Action Errors:");
  const CString startReport = Text(dialogName + "Starting Conditions Errors:");
  for (const vortan::DlgStateRecord& rec : dlg.states) {
    auto state = std::make_unique<CDialogState>();
    state->m_strText = rec.strref;
    for (uint32_t i = rec.firstTransition; i < rec.firstTransition + rec.transitionCount; ++i) {
      const vortan::DlgTransitionRecord& tr = dlg.transitions[i];
      auto t = std::make_unique<CDialogTransition>();
      t->m_dwFlags = tr.flags;
      // Text and journal references count only when their flag bit is set; otherwise 0xFFFFFFFF
      // marks them as absent.
      t->m_strText = (tr.flags & 0x001) ? tr.strref : 0xFFFFFFFF;
      t->m_strJournal = (tr.flags & 0x010) ? tr.journalStrref : 0xFFFFFFFF;
      if (tr.flags & 0x002) {
        // A reply flagged as conditional but with index -1 gets False() and so stays unavailable,
        // whereas one without bit 0x002 is available at once.
        const std::string text =
            tr.conditionIndex == -1 ? "False()\n" : vortan::DlgText(bytes, dlg.transitionConditions[size_t(tr.conditionIndex)]) + "\n";
        // Deferred texts keep their pending mark at 1 and are compiled by IsAvailable or
        // CompilePendingActions on first need.
        if (defer) {
          t->m_conditionText = Text(text);
        } else {
          CompileCondition(*compiler, Text(text), conditionReport, t->m_condition);
          t->m_bConditionPending = 0;
        }
      }
      if (tr.flags & 0x004) {
        const std::string text =
            tr.actionIndex == -1 ? "\n" : vortan::DlgText(bytes, dlg.actions[size_t(tr.actionIndex)]) + "\n";
        if (defer) {
          t->m_actionText = Text(text);
        } else {
          CompileResponse(*compiler, Text(text), actionReport, t->m_response);
          t->m_bActionsPending = 0;
        }
      }
      t->m_nextDialog = CResRef(tr.nextDialog);
      t->m_nNextState = int32_t(tr.nextState);
      state->m_transitions.push_back(std::move(t));
    }
    std::string start = "False()\n";
    if (rec.conditionIndex != -1) {
      // Trimming makes a condition of nothing but blanks count as empty, which then becomes
      // False() like a missing one.
      start = LeftTrimmed(vortan::DlgText(bytes, dlg.stateConditions[size_t(rec.conditionIndex)]));
      if (start.empty()) start = "False()";
      start += "\n";
    }
    // Start conditions are compiled even in a deferred load: states have no pending mark, and
    // StartStoreDialog evaluates these directly.
    CompileCondition(*compiler, Text(start), startReport, state->m_startCondition);
    state->m_nIndex = int32_t(m_states.size());
    // As unsigned, -1 becomes 0xFFFFFFFF, which sorts states without a start condition last.
    state->m_nConditionIndex = uint32_t(rec.conditionIndex);
    CDialogState* raw = state.get();
    m_states.push_back(std::move(state));
    // Sorted insertion by condition index; equal indices keep file order because the scan passes
    // them. States with indices 2, -1 and 0 end up in the order third, first, second.
    auto at = m_startOrder.begin();
    while (at != m_startOrder.end() && (*at)->m_nConditionIndex <= raw->m_nConditionIndex) ++at;
    m_startOrder.insert(at, raw);
  }
}

uint32_t GetDialogFlagsOfImage(const uint8_t* image, uint32_t size) {
  if (image == nullptr || size == 0) return 0;
  vortan::DlgHeader h;
  // The size is checked before the header is read. A state table offset of 48 gives 0, while one
  // of 52 returns the flags.
  if (size < vortan::kDlgHeaderSize || !vortan::ReadDlgHeader(std::span<const uint8_t>(image, size), h)) return 0;
  return h.stateOffset >= vortan::kDlgHeaderSize ? h.flags : 0;
}

uint32_t GetDialogFlags(const CResRef* name) {
  if (name == nullptr || !name->IsValid()) return 0;
  CResourceHolder<kDialogType> ref;
  ref.SetResRef(*name);
  return GetDialogFlagsOfImage(ref.GetData(), ref.GetDataSize());
}

bool CDialogTransition::IsAvailable(CGameSprite* speaker) {
  if (!(m_dwFlags & 0x002)) return true;
  if (m_bConditionPending) {
    CScriptCompiler compiler;
    CompileCondition(compiler, m_conditionText, CString("Reply Condition Errors:"), m_condition);
    // Cleared so that later calls evaluate the compiled condition without compiling it again.
    m_bConditionPending = 0;
  }
  vortan::ScriptList<CScriptTrigger> none;
  return m_condition.Evaluate(none, speaker);
}

void CDialogTransition::CompilePendingActions() {
  // Without bit 0x004 the reply has no actions, so there is nothing to compile.
  if (!m_bActionsPending || !(m_dwFlags & 0x004)) return;
  CScriptCompiler compiler;
  CompileResponse(compiler, m_actionText, CString("Action Errors:"), m_response);
  m_bActionsPending = 0;
}

uint16_t JournalKindOfFlags(uint32_t flags);

bool StartStoreDialog(CDialogSession* dialog, const CResRef* name, CGameSprite* speaker, int32_t* index,
                      vortan::TalkEntry* out) {
  if (dialog == nullptr || name == nullptr || speaker == nullptr || index == nullptr) return false;
  // The speaker is both talker and owner. Repeated calls with the same name reuse the loaded
  // states.
  dialog->SetDialog(*name, speaker->m_id, speaker->m_id, 0);
  std::vector<CDialogState*> candidates;
  vortan::ScriptList<CScriptTrigger> none;
  for (CDialogState* s : dialog->m_startOrder)
    if (s->m_startCondition.Evaluate(none, speaker)) candidates.push_back(s);
  // No state qualifies: the caller's index and entry are left unchanged.
  if (candidates.empty()) return false;
  const int32_t count = int32_t(candidates.size());
  // A negative index asks for a random pick: the 15-bit roll is scaled to 0..count-1, so with 5
  // candidates a roll of 20000 gives 100000 >> 15 = 3. A larger index wraps, 7 becoming 2.
  if (*index < 0) *index = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * count) >> 15);
  else if (*index >= count) *index %= count;
  CDialogState* chosen = candidates[size_t(*index)];
  if (out != nullptr) {
    *out = vortan::TalkEntry{};
    if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->Lookup(chosen->m_strText, *out);
  }
  // Only the first transition is looked at for a journal entry; the size test keeps GetAt(0) from
  // being null.
  if (chosen->GetSize() > 0 && (chosen->GetAt(0)->m_dwFlags & 0x010)) {
    if (CMerGame* game = vortan::GetGame())
      game->m_journal.AddEntry(chosen->GetAt(0)->m_strJournal, JournalKindOfFlags(chosen->GetAt(0)->m_dwFlags));
  }
  // Moves the caller on to the next rumour. It may now equal the count, 5 of 5 for example, which
  // the modulo above brings back to 0 if the count is unchanged next time.
  ++*index;
  return true;
}
