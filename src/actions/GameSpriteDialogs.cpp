// The creature's dialog actions: starting a dialog (137, 198, 266, 267, 293, 294, 334), conversations (8, 265, 139) and the interaction dialog (168).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "actions/ActionMessages.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "game/FeedbackMessages.h"
#include "game/GameOptions.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "framework/core/ProcessContext.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/PendingMessages.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint16_t kFailed = 0xFFFE, kDone = 0xFFFF, kWait = 0;
constexpr int16_t kTalkedTo = 0x0007;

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

// The multiplayer permission of a conversation: 1 go on, 0 wait, -1 refused.
int32_t SessionPermission(CGameSprite& speaker, CGameSprite& partner, const CString& dialog, bool pausing,
                          int32_t& requestState) {
  if (!Session()) return 1;
  if (pausing && !partner.IsControlledHere()) {
    speaker.PostMessage(std::make_unique<CNetMessageRequestDialog>());
    requestState = 1;
    (void)dialog;
    return 0;
  }
  // The pause handshake belongs to the session's message handler; without
  // it here the conversation goes on.
  return 1;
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
  if (m_nDialogStartState == 1) return kWait;
  if (m_nDialogStartState == 3) return kFailed;
  if (m_nDialogStartState != 2) {
    if (id == 137 || id == 266 || id == 334) SetDialogResRef(m_curAction.m_string1);
    const CString second = (id == 293 || id == 294) ? m_curAction.m_string1 : CString();
    m_recordedObject19 = listener->m_liveTypeAI;
    listener->m_recordedObject19 = m_liveTypeAI;
    if (Session() && NonPausing(FlagsOf(m_dialogResRef)) && !listener->IsControlledHere()) {
      PostMessage(std::make_unique<CNetMessageRequestDialog>());
      m_nDialogStartState = 1;
      return kWait;
    }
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
  const bool pausing = NonPausing(FlagsOf(dialog)) == false && (FlagsOf(dialog) & 0x7) != 0;
  if (m_curAction.m_id == 8 && pausing && !FreeToTalk(*partner)) return kWait;
  if (!SelectableForDialog(*this)) return kFailed;
  if (m_nConversationRequest == 1) return kWait;
  if (m_nConversationRequest == 2) return kFailed;
  if (m_nConversationRequest != 3) {
    if (defaultDialog) SetDialogResRef(CString("MULTIJ"));
    if (m_nActionRunCount == 0 && vortan::EngineMode() == 0) PlayDialogGreeting(this);
    auto start = [&]() -> uint16_t {
      m_recordedObject19 = partner->m_liveTypeAI;
      partner->m_recordedObject19 = m_liveTypeAI;
      const int32_t permission = SessionPermission(*this, *partner, dialog, pausing, m_nConversationRequest);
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
    BuildFeedbackText(67, 0, 0, 0, -1, 0, partner->GetNameText());
    return kFailed;
  }
  if (!SelectableForDialog(*this) || !partner->IsSelectable(false)) return kFailed;
  const uint32_t state = LiveState(*partner);
  if (partner->m_bMoraleBreak || (state & (0x4 | 0x8 | 0x100000 | 0x80000000u))) return kFailed;
  if (!InTalkingRange(*this, *partner) || !InSight(*this, *partner)) {
    const uint16_t status = MoveToObject(partner);
    return status == kDone ? 1 : status;
  }
  m_recordedObject19 = partner->m_liveTypeAI;
  partner->m_recordedObject19 = m_liveTypeAI;
  if (!vortan::WorldMessages().StartDialog(this, partner, 0, 0, CString(), 0, 0)) {
    if (partner->CountAvailableSoundEntries(34) > 0 || partner->CountAvailableSoundEntries(21) > 0 ||
        (partner->GetEA() == 255 && partner->CountAvailableSoundEntries(33) > 0))
      return kDone;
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
    if (Session() && NonPausing(FlagsOf(m_dialogResRef)) && !listener->IsControlledHere()) {
      PostMessage(std::make_unique<CNetMessageRequestDialog>());
      m_nInteractionRequest = 1;
      return kWait;
    }
    if (!vortan::WorldMessages().StartDialog(listener, this, 0, 1, CString(), 0, 0)) return kFailed;
  }
  PostMessage(std::make_unique<CNetMessageCancelTalkAction>(listener->m_id));
  if (GetEA() != 2 && !(LiveState(*this) & 0x2000)) CountTalk(*this);
  if (listener->GetEA() != 2 && !(LiveState(*listener) & 0x2000)) CountTalk(*listener);
  RaiseTalkedTo(*this, *listener);
  return kDone;
}

void CNetMessageSetDialogCounter::Run() {
  CGameSprite* c = nullptr;
  if (CObjectRegistry::Lookup(m_target, c) == CObjectRegistry::kFound) c->m_nTimesTalkedTo = uint32_t(m_count);
}
