// Running a conversation: the first state, showing a state with its replies, the per-frame step, executing a reply, continuing and ending.
#include <lua.hpp>

#include <string>

#include "ai/DialogMessages.h"
#include "ai/DialogSession.h"
#include "ai/ScriptedObject.h"
#include "ai/ScriptWorld.h"
#include "area/AreaScreenSeam.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "audio/Sound.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/ActionNetMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/tables/CGameRules.h"

namespace {

// Drives a conversation through one shared slot that points at the running session. A start loads
// a session, fills the slot and posts the first state; the message runs at the end look the
// session up there and enter or update it. GoToState shows the line and its replies, then
// ExecuteDialogResponse, stepped repeatedly, waits for a chosen reply, executes it and either
// posts the next state or ends the conversation. State changes mostly travel as posted messages,
// so between a reply and the next state the session sits in a waiting phase with its own
// countdown.
constexpr uint32_t kLineColour = 0xBED7D7;
constexpr uint32_t kReplyColourHere = 0x212EFF;
constexpr uint32_t kChosenColour = 0xD7C8A0;
constexpr uint32_t kContinueLabel = 0xF00015;
constexpr uint32_t kEndLabel = 0xF00016;
constexpr int32_t kAreaSwitchedText = 0xF00000;
constexpr int32_t kAreaSwitchedMs = 1000;
constexpr int64_t kFarScroll = 490000;  // 700 pixels, squared
constexpr int16_t kNearScrollSpeed = -4;
constexpr uint16_t kBracketAction = 86;
constexpr int32_t kModeDialog = 1282;

// Null means that no conversation runs. The slot does not own the session: it points at the world
// screen's static one or at one held by a creature.
CDialogSession*& RunningSlot() {
  static CDialogSession* running = nullptr;
  return running;
}

// Without a queue (no game running) the message is dropped, as every
// poster of the world does.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

// The creature of the area nearest to `from` that carries the dialog.
int32_t FindCreatureWithDialog(const CGameArea& area, const CGameSprite& from, const CResRef& dialog) {
  // Stays -1 when nobody carries the dialog. The strict comparison below lets the first one found
  // win a tie.
  int32_t best = -1;
  int64_t bestDistance = INT64_MAX;
  // The objects of the layers and those joining them this frame.
  for (int k = 0; k < 2 * CGameArea::kLayers; ++k) {
    // The first kLayers rounds read the layers and the rest the pending lists, so k == kLayers is
    // m_pendingAdd[0].
    const CObjectIdList& list = k < CGameArea::kLayers ? area.m_layers[k] : area.m_pendingAdd[k - CGameArea::kLayers];
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
      const int32_t id = list.GetNext(pos);
      CGameSprite* c = nullptr;
      if (CObjectRegistry::Lookup(id, c) != CObjectRegistry::kFound || c == &from) continue;
      if (!(CResRef(c->m_dialogResRef) == dialog) && !(CResRef(c->m_interactionDialogResRef) == dialog)) continue;
      const int64_t dx = c->m_pos.x - from.m_pos.x, dy = c->m_pos.y - from.m_pos.y;
      const int64_t d = dx * dx + dy * dy;
      if (d < bestDistance) bestDistance = d, best = id;
    }
  }
  return best;
}

// The world screen's dialog start until its panel exists: the other
// creature's dialog (the named one, else its interaction dialog when asked
// for the alternate, else its own) runs with the player character as talker.
bool StartWorldDialog(CGameSprite* pc, CGameSprite* other, uint8_t byOther, uint8_t alternate, const CString& name,
                      int32_t sessionArg, int32_t talkerValue) {
  (void)byOther, (void)sessionArg;
  // One conversation at a time: a filled slot refuses the start before the world screen's session
  // is touched.
  if (pc == nullptr || other == nullptr || RunningSlot() != nullptr) return false;
  const CString dialog = !name.IsEmpty() ? name : alternate ? other->m_interactionDialogResRef : other->m_dialogResRef;
  CDialogSession& session = vortan::WorldScreenDialogSession();
  session.SetDialog(CResRef(dialog), pc->m_id, other->m_id, 0);
  // Without states there is nothing to run. The slot is not filled yet, so there is nothing to
  // undo there.
  if (session.m_states.empty()) return false;
  session.m_bTalkerControlledHere = 1;
  // Filled before the first state is posted, because the message runs that look for the running
  // session return without effect when the slot is empty.
  RunningSlot() = &session;
  // The other machines take up the same conversation before its first
  // state reaches them; here it runs already (a copy run later would
  // bring an ended conversation back).
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue)
    q->RouteByOwner(std::make_unique<CNetMessageSetDialog>(CString(CResRef(dialog).ToString()), other->m_id, pc->m_id,
                                                           pc->m_id, uint32_t(talkerValue)),
                    false, true);
  // When no state opens, the slot must be emptied again, or the test at the top would refuse later
  // starts.
  if (!session.StartAtFirstState(other)) {
    RunningSlot() = nullptr;
    session.Reset();
    return false;
  }
  // Kind 1 marks the owner and kind 2 the talker; NotifyEnd posts the same two kinds with 0.
  Post(std::make_unique<CNetMessageSetDialogMark>(other->m_id, uint8_t(1), 1));
  Post(std::make_unique<CNetMessageSetDialogMark>(pc->m_id, uint8_t(1), 2));
  vortan::LogInfo("Dialog %s starts: %d talks to %d", static_cast<const char*>(CResRef(dialog).ToString()), pc->m_id,
                  other->m_id);
  return true;
}

bool AnswerRunningDialog(vortan::WorldDialogSession& out) {
  const CDialogSession* s = RunningSlot();
  if (s == nullptr) return false;
  out.flags = s->m_dwFlags;
  out.speakerId = s->m_ownerId;
  return true;
}

vortan::TalkEntry LookupLine(uint32_t strref) {
  vortan::TalkEntry e;
  // This strref stands for no text: the entry stays empty, with no sound for PlayLineSound to
  // play.
  if (strref == 0xFFFFFFFF) return e;
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->Lookup(strref, e);
  return e;
}

lua_State* Lua() { return vortan::LuaState(); }

void SetLuaGlobalString(const char* name, const CString& value) {
  if (lua_State* L = Lua()) {
    lua_pushstring(L, value);
    lua_setglobal(L, name);
  }
}

void NewChoicesTable() {
  if (lua_State* L = Lua()) {
    lua_newtable(L);
    lua_setglobal(L, "worldPlayerDialogChoices");
  }
}

// One message-box line; the world screen files reply lines (a transition
// marker or the no-replies line) among the menu's choices. The answer is its
// line id.
uint32_t ShowLine(const CString& name, const CString& text, uint32_t nameColour, uint32_t textColour,
                  int32_t marker, bool reply, int32_t fromElsewhere = 0) {
  // The counter is raised before it is returned, so ids begin at 1. That leaves 0 free for
  // transitions whose line no longer counts, which the code below marks by setting m_nLineId to 0.
  static uint32_t nextLineId = 0;
  vortan::WorldMessages().DisplayTextColored(name, text, nameColour, textColour, marker, fromElsewhere);
  if (reply) {
    vortan::LogInfo("Dialog reply %d: %s %s", marker, static_cast<const char*>(name), static_cast<const char*>(text));
  } else if (!text.IsEmpty()) {
    vortan::LogInfo("Dialog line: %s: %s", static_cast<const char*>(name), static_cast<const char*>(text));
  }
  return ++nextLineId;
}

// A line's voice on channel 6 of the speaker's area, at the speaker,
// released when done unless it loops.
void PlayLineSound(const vortan::TalkEntry& line, const CGameSprite& speaker) {
  if (!line.sound.resRef.IsValid()) return;
  CSound sound;
  sound.SetResRef(line.sound.resRef);
  if (sound.GetRes() == nullptr) return;
  sound.SetChannel(6, speaker.m_pArea != nullptr ? speaker.m_pArea->m_nSlot : CSound::kNoArea);
  if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
  sound.PlayAt(speaker.m_pos.x, speaker.m_pos.y, 0, 0);
}

CString Decimal(int32_t n) { return CString(std::to_string(n).c_str()); }

bool ConfirmDialog() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_options.m_bConfirmDialog;
}

bool SessionRuns() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The world screen's scroll of the visible area's view towards a point:
// speed 0 jumps there on the view's next move.
void StartScroll(CMeridian& view, const CPoint& target, int16_t speed) {
  view.StartAutoScroll(target);
  view.m_nAutoScrollSpeed = speed;
}

// A state on display shows its speaker: the speaker's area becomes the
// visible one, the view scrolls to centre the speaker (at once when the
// speaker is far out of view), and in a session players whose view was
// moved away see the area-switched overlay.
void ShowSpeaker(const CGameSprite& speaker) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = speaker.m_pArea;
  if (game == nullptr || area == nullptr) return;
  CMeridian* view = vortan::AreaMeridian(area);
  if (view == nullptr) return;
  const CRect& r = view->m_viewportRect;
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  // The target is the view's top left corner, not the speaker. For a speaker at (1000, 800) and a
  // view of 800 by 600 it is (600, 500).
  const CPoint target(speaker.m_pos.x - w / 2, speaker.m_pos.y - h / 2);
  bool switched = false;
  CGameArea* visible = game->GetVisibleArea();
  // The old area is deactivated while it is still the visible one, and the new one is activated
  // after the index has moved to it.
  if (visible != area) {
    if (visible != nullptr) visible->OnDeactivate();
    game->SetVisibleAreaIndex(area->m_nSlot);
    area->OnActivate();
    switched = SessionRuns();
  }
  // The visible area is asked for again after the change, and the view is left alone unless the
  // world screen is showing.
  if (game->GetVisibleArea() == area && area->m_pScreens->IsWorldScreenActive()) {
    int32_t vx = 0, vy = 0;
    view->GetViewPosition(vx, vy);
    const bool inView = speaker.m_pos.x >= vx && speaker.m_pos.x < vx + w && speaker.m_pos.y >= vy &&
                        speaker.m_pos.y < vy + h;
    const int64_t dx = int64_t(target.x) - vx, dy = int64_t(target.y) - vy;
    // Both conditions must hold for a jump. In a view of 800 by 600, a target 600 and 400 pixels
    // away gives 520000 and jumps; one 500 and 400 away gives 410000 and scrolls, though that
    // speaker is out of view too.
    if (!inView && dx * dx + dy * dy > kFarScroll) {
      StartScroll(*view, target, 0);
      if (SessionRuns()) switched = true;
    } else {
      StartScroll(*view, target, kNearScrollSpeed);
    }
  }
  if (switched) view->ShowMessageScreen(CResRef(), kAreaSwitchedText, kAreaSwitchedMs);
}

// A script's number truncated towards zero; outside the int32 range (and
// NaN) it names no reply: 0.
lua_Integer TruncatedNumber(lua_Number n) {
  // Converting a double that the integer type cannot hold is undefined, so the range is tested
  // first; NaN fails both comparisons. 2.9 gives 2, and 3e9 gives 0.
  return n > -2147483649.0 && n < 2147483648.0 ? lua_Integer(n) : 0;
}

// The scripted replies of Developer Mode: the next entry of
// debugResponseTable (one-based) when it names a transition of the state.
void TakeScriptedResponse(CDialogSession& session, const CDialogState& state) {
  const CMerGame* game = vortan::GetGame();
  lua_State* L = Lua();
  if (game == nullptr || !game->m_options.m_bDeveloperMode || L == nullptr) return;
  lua_getglobal(L, "debugResponseTable");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getglobal(L, "debugResponseIndex");
  // A missing or non-numeric index counts as 0. The index is popped at once, which leaves the
  // response table on top for the lookup below.
  const lua_Integer index = lua_isnumber(L, -1) ? TruncatedNumber(lua_tonumber(L, -1)) : 0;
  lua_pop(L, 1);
  lua_pushinteger(L, index);
  lua_gettable(L, -2);
  // The script has run out: dropping the global makes later calls return early, and the choice
  // goes back to the player.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    lua_pushnil(L);
    lua_setglobal(L, "debugResponseTable");
    return;
  }
  const lua_Integer entry = TruncatedNumber(lua_tonumber(L, -1));
  lua_pop(L, 2);
  // Entries are one-based and replies zero-based, so entry 3 chooses reply 2.
  if (entry >= 1 && entry <= state.GetSize())
    session.m_nChosenReply = int32_t(entry - 1);
  else
    vortan::LogWarn("Dialog %s: scripted reply %lld is not a reply of state %d; ignored",
                    static_cast<const char*>(session.m_resRef.ToString()), static_cast<long long>(entry),
                    state.m_nIndex);
  // The index moves on even after a refused entry, so that a bad one is not tried again on the
  // next step.
  lua_pushinteger(L, index + 1);
  lua_setglobal(L, "debugResponseIndex");
}

}  // namespace

uint16_t JournalKindOfFlags(uint32_t flags) {
  // The order decides when several bits are set: 0x140 gives 1, and 0x180 gives 4 because 0x080 is
  // tested before 0x100.
  if (flags & 0x040) return 1;
  if (flags & 0x080) return 4;
  if (flags & 0x100) return 2;
  return 4;
}

namespace vortan {

CDialogSession* RunningDialogSession() { return RunningSlot(); }

void SetRunningDialogSession(CDialogSession* session) { RunningSlot() = session; }

CDialogSession& WorldScreenDialogSession() {
  static CDialogSession session;
  return session;
}

// Code elsewhere reaches this file through two function slots. Until this has run, neither the
// running dialog query nor the dialog starter points here.
void InstallDialogQueries() {
  RunningDialogQuerySlot() = &AnswerRunningDialog;
  WorldDialogStarterSlot() = &StartWorldDialog;
}

// Ends the conversation in progress: the participants are told and the
// world screen closes its dialog.
void EndRunningDialog(CDialogSession& session) {
  // The participants are told while the session still holds their ids. The slot is emptied only if
  // it points at this session, so ending another one does not stop the conversation in progress.
  // The reset has to come last, since the steps before it read the ids and the dialog name.
  session.ClearReplyState();
  session.NotifyEnd();
  if (RunningSlot() == &session) RunningSlot() = nullptr;
  WorldMessages().EndDialog(session.m_ownerId, session.m_talkerId);
  vortan::LogInfo("Dialog %s ends", static_cast<const char*>(session.m_resRef.ToString()));
  // The world screen's own session is loaded afresh by the next start.
  if (&session == &WorldScreenDialogSession()) session.Reset();
}

}  // namespace vortan

// ---- Starting and showing states.

bool CDialogSession::StartAtFirstState(CGameSprite* owner) {
  m_bVoiced = 0;
  if (owner == nullptr) return false;
  vortan::ScriptList<CScriptTrigger> none;
  // The states are tried in m_startOrder, not by number, and the first whose condition holds for
  // the owner opens the conversation.
  for (CDialogState* state : m_startOrder) {
    if (!state->m_startCondition.Evaluate(none, owner)) continue;
    if (LookupLine(state->m_strText).sound.resRef.IsValid()) m_bVoiced = 1;
    // The state is posted, not entered here, so a true answer means that it is on its way and not
    // yet on display.
    Post(std::make_unique<CNetMessageDialogGoToState>(uint32_t(state->m_nIndex), uint8_t(1), owner->m_id, owner->m_id,
                                                      uint32_t(m_bNoSpeakerName), uint32_t(m_bItemSpeaker)));
    return true;
  }
  // No state opens: the owner plays sound event 34 if it has one, and m_bVoiced records that. The
  // answer is still false, on which StartWorldDialog takes the session down.
  if (owner->CountAvailableSoundEntries(34) > 0) {
    Post(std::make_unique<CNetMessageSpriteSoundEvent>(owner->m_id, uint8_t(34), uint8_t(1), uint8_t(1)));
    m_bVoiced = 1;
  }
  return false;
}

bool CDialogSession::GoToState(int32_t state, CGameSprite* speaker, uint8_t firstState, int32_t noSpeakerName,
                               int32_t itemSpeaker) {
  // Emptied before the checks, so the choices of the previous state disappear even when the new
  // one is refused.
  NewChoicesTable();
  // The number can come from a message, so it is bounded here before it indexes m_states.
  if (m_states.empty() || state < 0 || size_t(state) >= m_states.size()) {
    vortan::LogWarn("Dialog %s: state %d refused, the dialog has %d states",
                    static_cast<const char*>(m_resRef.ToString()), int(state), int(m_states.size()));
    m_nCurrentState = 0;
    return false;
  }
  m_nCurrentState = state;
  // Switches ExecuteDialogResponse from waiting for a state to waiting for a reply. Setting the
  // chosen reply to -1 with it keeps the previous state's choice from being executed on this one.
  m_bStateShown = 1;
  m_nChosenReply = -1;
  m_bItemSpeaker = itemSpeaker;
  CGameSprite* talker = vortan::ResolveCreature(m_talkerId);
  if (talker == nullptr || speaker == nullptr) return false;
  m_talkerColour = vortan::NameColor(talker->GetCircleColorIndex());
  m_talkerName = talker->GetNameText();
  // For an item speaker the dialog's own name is passed along and shown in place of the creature's
  // name.
  BuildDialogReplyButtons(*this, m_states[size_t(state)].get(), speaker, m_talkerColour, firstState, noSpeakerName,
                          m_bItemSpeaker ? m_resRef : CResRef());
  return true;
}

bool CDialogSession::ChooseReply(int32_t reply) {
  const CDialogState* state = CurrentState();
  // -1 (nothing chosen) and -2 (leave) are valid without a state; other values must index a
  // transition of the current one.
  if (reply != -1 && reply != -2 && (state == nullptr || reply < 0 || reply >= state->GetSize())) {
    vortan::LogWarn("Dialog %s: reply %d is not a reply of state %d; ignored",
                    static_cast<const char*>(m_resRef.ToString()), reply, m_nCurrentState);
    return false;
  }
  m_nChosenReply = reply;
  return true;
}

void BuildDialogReplyButtons(CDialogSession& session, CDialogState* state, CGameSprite* speaker, uint32_t replyColour,
                             uint8_t firstState, int32_t noSpeakerName, const CResRef& itemName) {
  (void)firstState;
  if (state == nullptr || speaker == nullptr) return;
  // Worked out anew on each showing, since the conditions may answer differently when the
  // conversation returns to this state.
  state->m_bHasLink = 0;
  const vortan::TalkEntry line = LookupLine(state->m_strText);
  ShowSpeaker(*speaker);
  const uint32_t speakerColour = vortan::NameColor(speaker->GetCircleColorIndex());
  const bool confirm = ConfirmDialog();
  // Without confirmation the flag starts at 1 and drops to 0 as soon as a link, an end button or
  // the no-replies line is found below. With confirmation this function leaves it alone.
  if (!confirm) session.m_bLinkShown = 1;
  if (!line.text.IsEmpty()) {
    CString name;
    if (!noSpeakerName) name = itemName.IsValid() ? itemName.ToString() : speaker->GetNameText();
    ShowLine(CString(), CString(), speakerColour, kLineColour, -1, false);
    ShowLine(name, line.text, speakerColour, kLineColour, -1, false);
    ShowLine(CString(), CString(), speakerColour, kLineColour, -1, false);
  }
  PlayLineSound(line, *speaker);
  const uint32_t replyText = session.m_bTalkerControlledHere ? kReplyColourHere : kLineColour;
  // The marker is the transition's index, not the number on screen: if transitions 0 and 1 are
  // unavailable, transition 2 is labelled 1 but carries marker 2.
  auto show = [&](CDialogTransition& t, int32_t index, const CString& label, const CString& text) {
    t.m_nLineId = ShowLine(label, text, replyColour, replyText, index, true);
  };

  // Pass 1: the transitions listed first.
  int32_t c1 = 0;
  // An unavailable transition gets 0xFF and uses up no number. With three text replies flagged
  // 0x020 and the middle one unavailable, the first shows as 1 and the last as 2.
  for (int32_t i = 0; i < state->GetSize(); ++i) {
    CDialogTransition& t = *state->GetAt(i);
    if (!(t.m_dwFlags & 0x020)) continue;
    if (!t.IsAvailable(speaker)) {
      t.m_nReplyNumber = 0xFF;
      continue;
    }
    ++c1;
    if (t.m_dwFlags & 0x001) {
      t.m_bIsLink = 0;
      t.m_nReplyNumber = uint8_t(c1);
      const vortan::TalkEntry reply = LookupLine(t.m_strText);
      PlayLineSound(reply, *speaker);
      show(t, i, Decimal(c1), reply.text);
    } else {
      show(t, i, CString(), CString());
    }
  }

  const CString continueLabel = LookupLine(kContinueLabel).text;
  // -1 means no link. The passes below put a transition index here, or -2 when no reply is
  // available.
  session.m_nLinkIndex = -1;
  if (confirm) SetLuaGlobalString("dialogButtonText", continueLabel);

  // Pass 2: a continue link (no text, not ending) replaces the numbered
  // replies; the last one found is the link.
  bool linkFound = false;
  for (int32_t i = 0; i < state->GetSize(); ++i) {
    CDialogTransition& t = *state->GetAt(i);
    // Text (0x001) or an ending (0x008) rules a transition out as a continue link; 0x004 alone
    // does not, so a link may carry actions.
    if ((t.m_dwFlags & (0x001 | 0x008)) || !t.IsAvailable(speaker)) continue;
    linkFound = true;
    state->m_bHasLink = 1;
    t.m_bIsLink = 1;
    session.m_nLinkIndex = int16_t(i);
    if (!confirm) {
      session.m_bLinkShown = 0;
      SetLuaGlobalString("dialogButtonText", continueLabel);
    }
    show(t, i, CString(), CString());
    // Strikes the lines of the others except those flagged 0x020. An earlier link loses its line
    // this way as well, which matches m_nLinkIndex moving to the later one.
    for (int32_t j = 0; j < state->GetSize(); ++j)
      if (j != i && !(state->GetAt(j)->m_dwFlags & 0x020)) state->GetAt(j)->m_nLineId = 0;
  }
  if (!linkFound) {
    // Pass 3: every available transition, numbered; links and end links
    // become the button.
    int32_t c3 = 0;
    for (int32_t i = 0; i < state->GetSize(); ++i) {
      CDialogTransition& t = *state->GetAt(i);
      if (!t.IsAvailable(speaker)) {
        t.m_nReplyNumber = 0xFF;
        continue;
      }
      ++c3;
      if (t.m_dwFlags & 0x001) {
        t.m_bIsLink = 0;
        t.m_nReplyNumber = uint8_t(c3);
        const vortan::TalkEntry reply = LookupLine(t.m_strText);
        PlayLineSound(reply, *speaker);
        show(t, i, Decimal(c3), reply.text);
      } else {
        state->m_bHasLink = 1;
        // Plain links were dealt with in pass 2, so a textless transition here normally carries
        // 0x008. The continue label covers one whose condition holds only now.
        const CString label = (t.m_dwFlags & 0x008) ? LookupLine(kEndLabel).text : continueLabel;
        t.m_bIsLink = 1;
        session.m_nLinkIndex = int16_t(i);
        if (!confirm) session.m_bLinkShown = 0;
        SetLuaGlobalString("dialogButtonText", label);
        show(t, i, label, CString());
      }
    }
    // -2 goes out as the marker. ChooseReply accepts it, and ExecuteDialogResponse then runs no
    // transition and ends the conversation.
    if (c3 == 0) {
      state->m_bHasLink = 1;
      if (state->GetSize() > 0) state->GetAt(state->GetSize() - 1)->m_bIsLink = 1;
      session.m_nLinkIndex = -2;
      if (!confirm) session.m_bLinkShown = 0;
      ShowLine(CString("NO VALID REPLIES OR LINKS"), CString(), replyColour, kReplyColourHere, -2, true);
    }
  }
  // The dialog panel shows the speaker's portrait.
  vortan::WorldMessages().SetDialogPortrait(
      CResRef(speaker->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge)).ToString());
}

// ---- The per-frame step.

void CDialogSession::ExecuteDialogResponse() {
  if (m_bStateShown) {
    // Refilled on each step while a state is on display, so the wait for the next state starts
    // from 6.
    m_nWaitCountdown = 6;
    CDialogState* state = CurrentState();
    CGameSprite* owner = vortan::ResolveCreature(m_ownerId);
    if (owner == nullptr || state == nullptr) {
      vortan::EndRunningDialog(*this);
      return;
    }
    TakeScriptedResponse(*this, *state);
    // Nothing chosen yet: the state stays up and is looked at again on the next step.
    if (m_nChosenReply == -1) {
      state->m_bReplyTaken = 0;
      return;
    }
    state->m_bReplyTaken = 1;
    // Stays empty for the leave choice, an unknown reply or a transition that ends the dialog; all
    // three lead to EndRunningDialog below.
    std::optional<CDialogContinuation> next;
    // A reply outside the state's transitions (a peer's or a stale click)
    // runs nothing and ends like the leave choice.
    if (m_nChosenReply != -2) {
      if (CDialogTransition* t = state->GetAt(m_nChosenReply)) {
        next = t->Execute(owner);
      } else {
        vortan::LogWarn("Dialog %s: reply %d is not a reply of state %d; ignored",
                        static_cast<const char*>(m_resRef.ToString()), m_nChosenReply, m_nCurrentState);
      }
    }
    CGameSprite* talker = vortan::ResolveCreature(m_talkerId);
    if (talker == nullptr) return;
    m_talkerColour = vortan::NameColor(talker->GetCircleColorIndex());
    m_talkerName = talker->GetNameText();
    Post(std::make_unique<CNetMessageDialogReplyChosen>(m_talkerName, m_nCurrentState, m_nChosenReply, m_talkerColour,
                                                        owner->m_id, owner->m_id));
    // ContinueWith may hand the conversation to another creature and change m_ownerId. It
    // therefore has to run before the next state is posted, which is addressed to the new owner.
    // Clearing m_bStateShown starts the waiting phase until GoToState sets it again.
    if (next && ContinueWith(next->nextDialog, owner)) {
      m_bStateShown = 0;
      m_nChosenReply = -1;
      Post(std::make_unique<CNetMessageDialogGoToState>(uint32_t(next->nextState), uint8_t(0), m_ownerId, m_ownerId,
                                                        uint32_t(m_bNoSpeakerName), uint32_t(m_bItemSpeaker)));
    } else {
      vortan::EndRunningDialog(*this);
    }
  } else {
    const CMerGame* game = vortan::GetGame();
    if (game != nullptr && game->m_nInteractionMode == kModeDialog) {
      bool step = true;
      if (SessionRuns()) {
        // In a session one call in eleven counts: the sub-count climbs from 0 to 10 over ten
        // calls, and the eleventh steps and resets it.
        step = m_nWaitSubCount >= 10;
        m_nWaitSubCount = step ? 0 : m_nWaitSubCount + 1;
      }
      if (step) {
        // From 6, six steps bring the countdown to 0 and the seventh ends the conversation. That
        // is 7 calls outside a session and 77 inside one when the sub-count starts at 0.
        if (m_nWaitCountdown <= 0) {
          m_nWaitCountdown = 6;
          vortan::EndRunningDialog(*this);
        } else {
          --m_nWaitCountdown;
        }
      }
    }
  }
  // A time of 0 means no scroll is due. It is cleared before the script global is set, so one
  // request scrolls once.
  if (m_nScrollTime != 0 && vortan::ClockMilliseconds() >= m_nScrollTime) {
    m_nScrollTime = 0;
    if (lua_State* L = Lua()) {
      lua_pushinteger(L, 1);
      lua_setglobal(L, "chatboxScrollToBottom");
    }
  }
}

// ---- Executing a reply.

std::optional<CDialogContinuation> CDialogTransition::Execute(CGameSprite* owner) {
  if (owner == nullptr) return std::nullopt;
  if (m_dwFlags & 0x004) {
    // The actions are compiled on demand, so this must come before the list is tested for being
    // empty.
    CompilePendingActions();
    if (!m_response.m_actions.empty()) {
      // The transition keeps its bracketed list, and the flag prevents a second pair when the same
      // reply is taken again. A single action becomes three: 86 with 0, the action, 86 with 1.
      if (!m_bBracketed) {
        m_response.m_actions.push_front(new CScriptAction(CScriptAction::CScriptActionWithNumber(kBracketAction, 0)));
        m_response.m_actions.push_back(new CScriptAction(CScriptAction::CScriptActionWithNumber(kBracketAction, 1)));
        m_bBracketed = 1;
      }
      std::string ids;
      for (const CScriptAction* a : m_response.m_actions) ids += " " + std::to_string(a->m_id);
      vortan::LogInfo("Dialog reply queues on %d:%s", owner->m_id, ids.c_str());
      // The clear request is posted ahead of the new response; behind it, it could wipe out the
      // reply's own actions.
      if (m_dwFlags & 0x400) Post(std::make_unique<CNetMessageClearActionQueue>(owner->m_id, owner->m_id));
      if (m_dwFlags & 0x200)
        QueueActionsImmediately(owner);
      else
        Post(std::make_unique<CNetMessageQueueResponse>(m_response, 0, 0, owner->m_id, owner->m_id));
      Post(std::make_unique<CNetMessageSetActionHold>(uint16_t(75), owner->m_id, owner->m_id));
    }
    Post(std::make_unique<CNetMessageClearDialogRequest>(owner->m_id, 0, -1));
  }
  if (m_dwFlags & 0x010) {
    if (CMerGame* game = vortan::GetGame()) game->m_journal.AddEntry(m_strJournal, JournalKindOfFlags(m_dwFlags));
  }
  // An ending reply has still queued its actions and written its journal entry by now; only the
  // continuation is withheld.
  if (m_dwFlags & 0x008) return std::nullopt;
  return CDialogContinuation{m_nextDialog, m_nNextState};
}

void CDialogTransition::QueueActionsImmediately(CGameSprite* owner) {
  const CMerGame* game = vortan::GetGame();
  CScriptResponse rest;
  bool leading = true;
  int32_t atHead = 0;
  for (const CScriptAction* a : m_response.m_actions) {
    // Only the unbroken run of instant actions at the start goes straight to the owner. For
    // instant, instant, slow, instant, the first two do and the last two are posted, so the final
    // one keeps its place behind the slow one. Without a game nothing counts as instant.
    if (leading && game != nullptr && game->m_rules.Ids(RuleIds::Instant).Find(a->m_id) != nullptr) {
      owner->InsertActionAtFront(*a);
      ++atHead;
      continue;
    }
    leading = false;
    rest.AddAction(*a);
  }
  // The instant actions run before the rest is posted, so their effects are in place when the
  // remaining response is handled.
  if (atHead > 0) owner->RunInstantActions();
  if (!rest.m_actions.empty()) Post(std::make_unique<CNetMessageQueueResponse>(rest, 0, 0, owner->m_id, owner->m_id));
}

// ---- Continuing and ending.

bool CDialogSession::ContinueWith(const CResRef& next, CGameSprite* owner) {
  if (owner == nullptr) return false;
  int32_t newOwner = -1;
  // The cheapest match comes first: the same dialog keeps its owner, then the owner's own two
  // dialogs are tried, and only then is the area searched. Without the first test another carrier
  // of the same dialog could take over mid-conversation.
  if (next == m_resRef) {
    newOwner = m_ownerId;
  } else if (next == CResRef(owner->m_dialogResRef) || next == CResRef(owner->m_interactionDialogResRef)) {
    newOwner = owner->m_id;
  } else if (CGameArea* area = owner->m_pArea) {
    newOwner = FindCreatureWithDialog(*area, *owner, next);
  }
  // Nobody can speak the next dialog. Nothing has been changed or posted yet, and the caller ends
  // the conversation.
  if (newOwner == -1) return false;
  if (newOwner != m_ownerId) {
    if (CGameSprite* c = vortan::ResolveCreature(newOwner)) Post(std::make_unique<CNetMessageStopInPlace>(c->m_pos, newOwner, newOwner));
    Post(std::make_unique<CNetMessageSetDialogMark>(newOwner, uint8_t(1), 1));
    // Records the outgoing owner, so this must run before m_ownerId is overwritten below.
    // NotifyEnd marks just the current owner and the talker, and calls ReleaseDialogParticipants
    // for the others.
    vortan::WorldMessages().AddDialogParticipant(m_ownerId);
  }
  m_ownerId = newOwner;
  Post(std::make_unique<CNetMessageDialogContinue>(next.ToString(), newOwner, m_talkerId, m_talkerId, 0));
  return true;
}

void CDialogSession::NotifyEnd() {
  Post(std::make_unique<CNetMessageSetDialogMark>(m_ownerId, uint8_t(0), 1));
  Post(std::make_unique<CNetMessageSetDialogMark>(m_talkerId, uint8_t(0), 2));
  vortan::WorldMessages().ReleaseDialogParticipants(m_ownerId);
}

void CDialogState::ShowChosenReply(int32_t reply, uint32_t colour, const CString* name) {
  // Done before the reply is looked at, so the old choices lose their lines even when there is no
  // chosen text to show.
  for (auto& t : m_transitions)
    if (!(t->m_dwFlags & 0x020)) t->m_nLineId = 0;
  const CDialogTransition* chosen = GetAt(reply);
  // A link was shown as a button without reply text, so there is no line to repeat.
  if (chosen == nullptr || chosen->m_bIsLink) return;
  const CDialogSession* running = vortan::RunningDialogSession();
  const int32_t remote = running != nullptr && !running->m_bTalkerControlledHere ? 1 : 0;
  ShowLine(name ? *name : CString(), LookupLine(chosen->m_strText).text, colour, kChosenColour, -1, false, remote);
  vortan::WorldMessages().SetReplyShownFromElsewhere(remote);
  vortan::WorldMessages().DisplayText(CString(), CString());
}

// ---- The messages' runs on the session in progress.

void CNetMessageDialogReplies::Run() {
  CDialogSession* s = vortan::RunningDialogSession();
  if (s == nullptr) return;
  // Kept on the session because ExecuteDialogResponse passes it on with the next state.
  s->m_bNoSpeakerName = int32_t(m_nSecond);
  s->GoToState(int32_t(m_nState), vortan::ResolveCreature(m_targetId), m_flag, int32_t(m_nSecond), int32_t(m_nFirst));
}

void CNetMessageDialogReplyChosen::Run() {
  CDialogSession* s = vortan::RunningDialogSession();
  // The message carries its own state number, which need not fit the dialog running here, so it is
  // bounded before use.
  if (s == nullptr || m_nState < 0 || size_t(m_nState) >= s->m_states.size()) return;
  s->m_states[size_t(m_nState)]->ShowChosenReply(m_nReply, m_colour, &m_name);
}

void CNetMessageSetDialog::Run() {
  // Both sides must be known here: a hand-over to an object this machine
  // does not hold would leave the conversation without its owner.
  if (m_targetId == -1 || m_nSecond == -1) return;
  CAreaObject* target = vortan::ResolveObject(m_targetId);
  CAreaObject* second = vortan::ResolveObject(m_nSecond);
  if (target == nullptr || second == nullptr) return;
  // Each remembers the other as the one it talks with.
  if (auto* t = dynamic_cast<CScriptedObject*>(target)) t->m_recordedObject19 = second->GetObjectSpec();
  if (auto* o = dynamic_cast<CScriptedObject*>(second)) o->m_recordedObject19 = target->GetObjectSpec();
  // A dialog the second creature carries runs on that creature's own
  // session; any other on the world screen's. The talker is the target, the
  // owner the second object.
  const CResRef name(m_dialog);
  CDialogSession* chosen = nullptr;
  if (auto* c = dynamic_cast<CGameSprite*>(second)) {
    if (name == CResRef(c->m_dialogResRef))
      chosen = &c->DialogSession(0);
    else if (name == CResRef(c->m_interactionDialogResRef))
      chosen = &c->DialogSession(1);
  }
  if (chosen == nullptr) {
    CDialogSession& own = vortan::WorldScreenDialogSession();
    own.SetDialog(name, m_targetId, m_nSecond, 0);
    vortan::SetRunningDialogSession(&own);
    return;
  }
  // A session that already holds this dialog keeps its loaded states. SetDialog is then skipped,
  // which is why both ids are written separately below.
  if (chosen->m_resRef != name) chosen->SetDialog(name, m_targetId, m_nSecond, 0);
  vortan::SetRunningDialogSession(chosen);
  chosen->m_talkerId = m_targetId;
  chosen->m_ownerId = m_nSecond;
}

void CNetMessageSetSpriteCountdown::Run() {
  // The value is narrowed to 16 bits; a creature that cannot be resolved here is passed over.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->m_nOrderCountdown2 = int16_t(m_nValue);
}


void CNetMessageClearDialogRequest::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) {
    // Count and partner are replaced together, so they describe the same request. The partner's id
    // arrives in m_attacker.
    c->m_nDialogRequestCount = m_nCount;
    c->m_nDialogPartnerId = m_attacker;
  }
}
