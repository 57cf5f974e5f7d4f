// The creature's dialog actions: starting a dialog (137, 198, 266, 267, 293, 294, 334), conversations (8, 265, 139) and the interaction dialog (168).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "actions/ActionMessages.h"
#include "ai/DialogMessages.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "game/FeedbackMessages.h"
#include "game/GameOptions.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "framework/core/ProcessContext.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/SessionRequests.h"
#include "net/messages/PendingMessages.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint16_t kFailed = 0xFFFE, kDone = 0xFFFF, kWait = 0;
constexpr int16_t kTalkedTo = 0x0007;
constexpr uint32_t kNothingToSay = 0xF00041;

bool Present(const CGameSprite& c) { return c.m_bVisible && c.m_bAvailable && c.m_bActive; }

// Selectable with its selectable flag forced to 1 for the one test.
bool SelectableForDialog(CGameSprite& c, int32_t* reason = nullptr) {
  const uint8_t kept = c.m_bSelectable;
  c.m_bSelectable = 1;
  const bool ok = c.IsSelectable(false, reason);
  c.m_bSelectable = kept;
  return ok;
}

bool NonPausing(uint32_t flags) {
  const CMerGame* game = vortan::GetGame();
  const bool forced = game != nullptr && game->m_options.m_bForceDialogPause;
  return (flags & 0x7) != 0 && !forced;
}

uint32_t FlagsOf(const CString& dialog) {
  const CResRef name(dialog);
  return GetDialogFlags(&name);
}

bool FreeToTalk(const CGameSprite& listener) {
  const CMerGame* game = vortan::GetGame();
  return game == nullptr || game->IsPlayerFreeToTalk(listener.m_id) != 0;
}

bool Session() { return vortan::SessionActive(vortan::CurrentGameServices()); }

uint32_t LiveState(const CGameSprite& c) { return c.GetLiveStats().m_nState; }

void CountTalk(CGameSprite& c) {
  c.PostMessage(std::make_unique<CNetMessageSetDialogCounter>(c.m_id, int32_t(c.m_nTimesTalkedTo + 1)));
}

// Each side's event trigger 0x0007 names the other.
void RaiseTalkedTo(CGameSprite& speaker, CGameSprite& listener) {
  speaker.PostMessage(std::make_unique<CNetMessageAddTrigger>(speaker.m_id, speaker.m_id, kTalkedTo, 0, listener.m_id));
  speaker.PostMessage(std::make_unique<CNetMessageAddTrigger>(listener.m_id, speaker.m_id, kTalkedTo, 0, speaker.m_id));
}

// The talking range in cells: the two personal spaces, plus 2.
bool InTalkingRange(const CGameSprite& a, const CGameSprite& b) {
  const int32_t reach = uint8_t(((a.GetPersonalSpace() - 1) >> 1) - 1 + ((b.GetPersonalSpace() - 1) >> 1)) + 2;
  const int32_t dx = std::abs(a.m_pos.x / 16 - b.m_pos.x / 16), dy = std::abs(a.m_pos.y / 12 - b.m_pos.y / 12);
  return std::max(dx, dy) <= reach;
}

bool InSight(const CGameSprite& a, const CGameSprite& b) {
  return a.m_pArea != nullptr && a.m_pArea == b.m_pArea &&
         a.m_pArea->CheckLineOfSight(b.m_pos, a.m_pos, a.GetTerrainTable(), 0, a.GetSightRadius());
}

// The session's dialog lock, which lets one player at a time hold a dialog
// that pauses every player, as a status: 1 go on, 0 wait (asked, each frame
// until the host answers), -1 refused. Without a handler nobody can refuse.
// A conversation the player ordered (`playerOrdered`) needs the dialog
// permission of the player's slot as well.
int32_t PauseHandshake(bool playerOrdered) {
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  const int32_t answer =
      handler != nullptr ? vortan::SessionRequests().RequestDialogPause(*handler, playerOrdered ? 1 : 0) : 1;
  return answer == 1 ? 1 : answer == 2 ? 0 : -1;
}

// The multiplayer permission of a conversation: 1 go on, 0 wait, -1
// refused. A dialog that runs without the pause asks the partner's machine
// when that one controls the partner; any other asks for the lock.
int32_t SessionPermission(CGameSprite& speaker, CGameSprite& partner, bool nonPausing, int32_t& requestState,
                          bool playerOrdered = false) {
  if (!Session()) return 1;
  if (!nonPausing) return PauseHandshake(playerOrdered);
  if (partner.IsControlledHere()) return 1;
  speaker.PostMessage(
      std::make_unique<CNetMessageRequestDialog>(speaker.m_dialogResRef, speaker.m_id, speaker.m_id, partner.m_id));
  requestState = 1;
  return 0;
}

}  // namespace

uint16_t CGameSprite::StartDialogAction(CGameSprite* listener) {
  CGameSprite& s = *this;
  if (listener == nullptr || !Present(*listener)) return kFailed;
  if (!SelectableForDialog(s)) return kFailed;
  const uint16_t id = m_curAction.m_id;
  const bool waitTest = id == 137 || id == 198 || id == 293 || id == 334;
  CString dialog = (id == 198 || id == 267) ? m_dialogResRef : m_curAction.m_string1;
  const int32_t flag334 = id == 334 ? 1 : 0;
  const int32_t extra = (id == 293 || id == 294) ? m_curAction.m_number3 : 0;
  if (waitTest && NonPausing(FlagsOf(dialog)) && !FreeToTalk(*listener)) return kWait;
  // A creature in the state that keeps it from talking (0x2000) talks only
  // while its derived statistics allow it.
  if ((LiveState(s) & 0x2000) && !m_derivedStats.m_bTalkAllowed) return kFailed;
  if (m_nDialogStartState == 1) return kWait;
  if (m_nDialogStartState == 3) return kFailed;
  if (m_nDialogStartState != 2) {
    if (id == 137 || id == 266 || id == 334) SetDialogResRef(m_curAction.m_string1);
    const CString second = (id == 293 || id == 294) ? m_curAction.m_string1 : CString();
    m_recordedObject19 = listener->m_liveTypeAI;
    listener->m_recordedObject19 = m_liveTypeAI;
    const int32_t permission = SessionPermission(s, *listener, NonPausing(FlagsOf(m_dialogResRef)), m_nDialogStartState);
    if (permission == 0) return kWait;
    if (permission < 0) return kFailed;
    if (!vortan::WorldMessages().StartDialog(listener, this, 0, 0, second, flag334, extra)) return kFailed;
  }
  PostMessage(std::make_unique<CNetMessageCancelTalkAction>(listener->m_id));
  const bool quiet = (LiveState(s) & 0x2000) != 0;
  if (GetEA() != 2 && !quiet) CountTalk(s);
  if (listener->GetEA() != 2 && !quiet) CountTalk(*listener);
  RaiseTalkedTo(s, *listener);
  return kDone;
}

uint16_t CGameSprite::StartConversation(CGameSprite* partner) {
  if (partner == nullptr || !Present(*partner) || m_pArea == nullptr) return kFailed;
  const bool defaultDialog = m_dialogResRef.IsEmpty() && (m_dwFlags & 0x800) && GetEA() != 2;
  const CString dialog = defaultDialog ? CString("MULTIG") : m_dialogResRef;
  // What starting a dialog calls non-pausing: its flags ask for it and the
  // force-pause option is off.
  const bool nonPausing = NonPausing(FlagsOf(dialog));
  if (m_curAction.m_id == 8 && nonPausing && !FreeToTalk(*partner)) return kWait;
  if (!SelectableForDialog(*this)) return kFailed;
  if (m_nConversationRequest == 1) return kWait;
  if (m_nConversationRequest == 2) return kFailed;
  if (m_nConversationRequest != 3) {
    if (defaultDialog) SetDialogResRef(CString("MULTIJ"));
    if (m_nActionRunCount == 0 && vortan::EngineMode() == 0) PlayDialogGreeting(this);
    auto start = [&]() -> uint16_t {
      m_recordedObject19 = partner->m_liveTypeAI;
      partner->m_recordedObject19 = m_liveTypeAI;
      const int32_t permission = SessionPermission(*this, *partner, nonPausing, m_nConversationRequest);
      if (permission == 0) return kWait;
      if (permission < 0) return kFailed;
      if (!vortan::WorldMessages().StartDialog(partner, this, 0, 0, CString(), 0, 0)) return kFailed;
      return kDone;
    };
    uint16_t status = 0;
    if (InTalkingRange(*this, *partner) && InSight(*this, *partner)) {
      status = start();
    } else {
      status = MoveToObject(partner);
      if (status == kDone) return 1;
      if (status != kFailed) return status;
      if (!InSight(*this, *partner)) return status;
      status = start();
    }
    if (status != kDone) return status;
  }
  PostMessage(std::make_unique<CNetMessageCancelTalkAction>(partner->m_id));
  const bool quiet = (LiveState(*this) & 0x2000) != 0;
  if (GetEA() != 2 && !quiet) CountTalk(*this);
  if (partner->GetEA() != 2 && !quiet) CountTalk(*partner);
  RaiseTalkedTo(*this, *partner);
  return kDone;
}

uint16_t CGameSprite::TalkTo(CGameSprite* partner) {
  if (partner == nullptr || !Present(*partner)) return kFailed;
  if (!partner->CanBeTalkedTo()) {
    BuildFeedbackText(67, 0, 0, 0, partner->GetNameStrRef(), 0, CString());
    return kFailed;
  }
  int32_t reason = -1;
  if (!SelectableForDialog(*this, &reason) || !partner->IsSelectable(false, &reason)) {
    // The refusal's reason, when the test names one, under the speaker's name.
    if (reason != -1) DisplayStringWithName(GetNameStrRef(), reason, 0xFF, 0xFF);
    return kFailed;
  }
  const uint32_t state = LiveState(*partner);
  if (partner->m_bMoraleBreak || (state & (0x4 | 0x8 | 0x100000 | 0x80000000u))) return kFailed;
  if ((state & 0x2) && m_bFrenzyFlag) return kFailed;
  if (!InTalkingRange(*this, *partner) || !InSight(*this, *partner)) {
    const uint16_t status = MoveToObject(partner);
    return status == kDone ? 1 : status;
  }
  // Speaking gives the speaker away: it stops, and its invisibility and its
  // protection of statistic 63 end.
  PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  RemoveInvisibility();
  RemoveStatProtection();
  m_recordedObject19 = partner->m_liveTypeAI;
  partner->m_recordedObject19 = m_liveTypeAI;
  // The order to go and talk is the player's own conversation.
  const int32_t permission =
      SessionPermission(*this, *partner, NonPausing(FlagsOf(partner->m_dialogResRef)), m_nConversationRequest, true);
  if (permission == 0) return kWait;
  if (permission < 0) return kFailed;
  if (!vortan::WorldMessages().StartDialog(this, partner, 0, 0, CString(), 0, 0)) {
    if (partner->CountAvailableSoundEntries(34) > 0 || partner->CountAvailableSoundEntries(21) > 0 ||
        (partner->GetEA() == 255 && partner->CountAvailableSoundEntries(33) > 0))
      return kDone;
    // The partner has nothing to say.
    partner->DisplayStringWithName(partner->GetNameStrRef(), int32_t(kNothingToSay), 0xFF, 0xFF);
    return kFailed;
  }
  PostMessage(std::make_unique<CNetMessageCancelTalkAction>(partner->m_id));
  const bool quiet = (LiveState(*this) & 0x2000) != 0;
  if (GetEA() != 2 && !quiet) CountTalk(*this);
  if (partner->GetEA() != 2 && !quiet) CountTalk(*partner);
  RaiseTalkedTo(*this, *partner);
  return kDone;
}

uint16_t CGameSprite::InteractWith(CGameSprite* listener) {
  if (listener == nullptr || !Present(*listener)) return kFailed;
  if (m_interactionDialogResRef.IsEmpty()) {
    if (const CMerGame* game = vortan::GetGame()) {
      CString file;
      game->m_rules.GetInteractionDialogFile(file, CString(reinterpret_cast<const char*>(m_scriptName)));
      m_interactionDialogResRef = file;
    }
  }
  if (!FreeToTalk(*listener)) return kWait;
  m_recordedObject19 = listener->m_liveTypeAI;
  listener->m_recordedObject19 = m_liveTypeAI;
  if (m_nInteractionRequest == 1) return kWait;
  if (m_nInteractionRequest == 3) return kFailed;
  if (m_nInteractionRequest != 2) {
    const int32_t permission =
        SessionPermission(*this, *listener, NonPausing(FlagsOf(m_dialogResRef)), m_nInteractionRequest);
    if (permission == 0) return kWait;
    if (permission < 0) return kFailed;
    if (!vortan::WorldMessages().StartDialog(listener, this, 0, 1, CString(), 0, 0)) return kFailed;
  }
  PostMessage(std::make_unique<CNetMessageCancelTalkAction>(listener->m_id));
  if (GetEA() != 2 && !(LiveState(*this) & 0x2000)) CountTalk(*this);
  if (listener->GetEA() != 2 && !(LiveState(*listener) & 0x2000)) CountTalk(*listener);
  RaiseTalkedTo(*this, *listener);
  return kDone;
}

// A creature busy starting a conversation or leaving the area, by its
// current or its last action, takes no dialog request; nor one that cannot
// act on its own (a cut-scene, an order forwarded from another object)
// unless it is in a dialog already. A refusal drops its waiting requests.
int32_t CGameSprite::CanBeTalkedTo() {
  static constexpr uint16_t kBusyNow[] = {8, 108, 137, 176, 198, 207, 208, 265, 266, 267, 334};
  static constexpr uint16_t kBusyLast[] = {8, 108, 137, 176, 198, 207, 208, 265, 266, 267, 293, 294, 334};
  auto among = [](uint16_t id, const auto& list) { return std::find(std::begin(list), std::end(list), id) != std::end(list); };
  const CMerGame* game = vortan::GetGame();
  const bool onItsOwn = !(game != nullptr && game->m_bCutscene) && !m_bInDialog &&
                        !(m_curAction.m_flags & CScriptedObject::kActionForwarded);
  if (m_bLeavingArea != 1 && !among(m_curAction.m_id, kBusyNow) && !among(m_nLastActionId, kBusyLast) &&
      (onItsOwn || m_bInDialog))
    return 1;
  m_nDialogRequestCount = 0;
  return 0;
}

void CNetMessageSetDialogCounter::Run() {
  CGameSprite* c = nullptr;
  if (CObjectRegistry::Lookup(m_target, c) == CObjectRegistry::kFound) c->m_nTimesTalkedTo = uint32_t(m_count);
}
