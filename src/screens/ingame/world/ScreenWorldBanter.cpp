// Party banter: two party members of the visible area trading remarks, or one starting its interaction dialog.
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/CombatMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/NewGameMessages.h"
#include "game/PartyMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/ScreenWorld.h"

namespace {

// Runs party banter as a small state machine driven by UpdateBanter. StartBanter decides whether
// one is due, picks speaker and listener and stores them with the dialog name; RunBanter plays the
// opening on the first tick and the answer when the opening's length has passed. The ids, the name
// and the tick count held in the screen are the whole state, and EndBanter returns them to idle.
// Sounds, turns and actions are posted as network messages, not applied here.
constexpr int32_t kModeDialog = 0x502;
constexpr uint16_t kInteractAction = 168;
constexpr uint16_t kIdleAction = 63;
constexpr uint8_t kEaPartyMember = 2;
// Sound-set events: the speaker's opening line for the first and second
// banter column and for any other dialog, then the listener's answer to the
// first and second column.
constexpr uint8_t kOpening[2] = {25, 26};
// Used when BanterColumn finds no column. Such a banter has no answer, so the listener stays
// silent.
constexpr uint8_t kOpeningOther = 27;
// Indexed by the same column as kOpening: column 0 opens with event 25 and is answered with 32,
// column 1 with 26 and 31.
constexpr uint8_t kAnswer[2] = {32, 31};

// The name field may fill its whole array without a closing zero, so the length is bounded by the
// array's size.
std::string ScriptName(const CGameSprite& c) {
  const char* s = reinterpret_cast<const char*>(c.m_scriptName);
  return std::string(s, strnlen(s, sizeof c.m_scriptName));
}

void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

// A turn message for `who` when it does not face `other` already.
void FaceEachOther(const CGameSprite& who, const CGameSprite& other) {
  if (who.GetDirectionTo(other.m_pos) != who.m_nDirection)
    Post(std::make_unique<CNetMessageFacePoint>(who.m_id, other.m_pos));
}

}  // namespace

int32_t CScreenWorld::BanterColumn(const std::string& dialog) {
  for (int32_t i = 0; i < 2; ++i)
    if (dialog == kBanterColumns[i]) return i;
  return -1;
}

// The tick count is set to -1 because UpdateBanter still adds one after RunBanter has ended the
// banter. It then stands at 0, which StartBanter accepts as idle.
void CScreenWorld::EndBanter() {
  m_nBanterSpeaker = m_nBanterListener = -1;
  m_nBanterTicks = -1;
}

// A session client returns at once, so it neither starts nor steps a banter itself. A dialog in
// progress freezes a running banter at its present tick.
void CScreenWorld::UpdateBanter(CMerGame& game) {
  if (vortan::SessionClient(vortan::CurrentGameServices()) || vortan::EngineMode() == 2 ||
      game.m_nInteractionMode == kModeDialog)
    return;
  StartBanter(game);
  if (m_nBanterSpeaker == -1 || m_nBanterListener == -1) return;
  RunBanter();
  ++m_nBanterTicks;
}

void CScreenWorld::StartBanter(CMerGame& game) {
  const CGameArea* visible = game.GetVisibleArea();
  // The first test also guards the modulo against a frequency of 0. With a frequency of 100 the
  // rest is looked at when the game time is 100, 200 and so on. The tick test keeps a running
  // banter from being replaced on schedule.
  const bool due = m_nBanterFrequency > 0 && game.m_worldTimer.m_gameTime % uint32_t(m_nBanterFrequency) == 0 &&
                   visible != nullptr && visible->m_nBattleCountdown < -44 && m_nBanterBusy < 1 &&
                   m_nMessageCountdown == 0 && m_nBanterTicks < 1;
  // The request stays set until a banter really starts, so a forced one that finds no fitting pair
  // is tried again on the next update.
  const bool forced = m_bForceBanter != 0;
  if (!due && !forced) return;
  // The 15-bit random number is scaled to 0 to 99: 16384 gives 50. A roll above the probability
  // ends the attempt; an equal one passes.
  if (!forced && (((vortan::Rand15() & 0x7FFF) * 100) >> 15) > m_nBanterProbability) return;
  if (game.m_nPartySize <= 0) return;
  // The speaker: the (n+1)-th member after skipping the last speaker.
  const int32_t n = ((vortan::Rand15() & 0x7FFF) * game.m_nPartySize) >> 15;
  int32_t speakerId = -1;
  int32_t others = 0;
  for (int32_t i = 0; i < game.m_nPartySize; ++i)
    if (game.GetCharacterSlotId(i) != m_nLastBanterSpeaker) ++others;
  // With nobody but the last speaker left, the modulo below would divide by zero and the loop
  // would find no one to stop at.
  if (others == 0) return;
  // Walks the slots in a circle, counting those that are not the last speaker. In a party of four
  // with the last speaker in slot 1 and n = 2, `others` is 3 and the walk stops at slot 3.
  for (int32_t seen = 0, i = 0;; i = (i + 1) % game.m_nPartySize) {
    const int32_t id = game.GetCharacterSlotId(i);
    if (id == m_nLastBanterSpeaker) continue;
    if (seen++ == n % others) {
      speakerId = id;
      break;
    }
  }
  // Noted before the checks below, so a member who turns out unfit to speak is passed over on the
  // next attempt instead of being drawn again.
  m_nLastBanterSpeaker = speakerId;
  CGameSprite* speaker = vortan::ResolveCreature(speakerId);
  if (speaker == nullptr || speaker->m_pArea == nullptr || !speaker->CanBeControlled(0) ||
      speaker->GetDrawListPos() == nullptr || speaker->GetDrawListKind() != 0)
    return;
  if (speaker->m_curAction.m_id != 0 && speaker->m_curAction.m_id != kIdleAction) return;
  // The listener: the nearest other party member within half the
  // speaker's sight.
  CScriptObjectSpec listenerSpec;
  listenerSpec.m_EnemyAlly = kEaPartyMember;
  const int32_t listenerId = speaker->m_pArea->GetNthNearestObject(
      speakerId, listenerSpec, int16_t(speaker->GetVisualRange() / 2), nullptr, 0, 0, 1, 0, 1);
  CGameSprite* listener = vortan::ResolveCreature(listenerId);
  if (listener == nullptr) return;
  const C2DATable& table = game.m_rules.Table(RuleTable::INTERDIA);
  std::string dialog = table.GetAt(CString(ScriptName(*listener).c_str()), CString(ScriptName(*speaker).c_str()))
                           .GetString();
  const bool lockClear = !vortan::SessionActive(vortan::CurrentGameServices()) || game.m_options.m_bDisableBanters == 0;
  // A roll under m_nBanterSpecial overrides the table's entry. While boredom is being counted it
  // becomes the special entry; otherwise it becomes the table's default, which the next line
  // treats as no banter.
  if (lockClear && (((vortan::Rand15() & 0x7FFF) * 100) >> 15) < m_nBanterSpecial)
    dialog = m_bBoredCounting == 0 ? table.m_default.GetString() : kBanterSpecialEntry;
  if (dialog == table.m_default.GetString()) return;
  m_nBanterSpeaker = speakerId;
  m_nBanterListener = listenerId;
  m_banterDialog = dialog;
  m_nBanterTicks = 0;
  m_bForceBanter = 0;
  m_bBoredCounting = 0;
}

// Both creatures are looked up anew on each tick, because either may have gone since the last one;
// the banter then ends without an answer.
void CScreenWorld::RunBanter() {
  CGameSprite* speaker = vortan::ResolveCreature(m_nBanterSpeaker);
  CGameSprite* listener = vortan::ResolveCreature(m_nBanterListener);
  const int32_t column = BanterColumn(m_banterDialog);
  if (speaker == nullptr || listener == nullptr) {
    EndBanter();
    return;
  }
  if (m_nBanterTicks < 1) {
    // The special entry plays no sound set. The speaker gets an action aimed at the listener, and
    // the banter is over at once.
    if (m_banterDialog == kBanterSpecialEntry) {
      CScriptObjectSpec target = listener->GetObjectSpec();
      target.m_Instance = listener->m_id;
      Post(std::make_unique<CNetMessageAddAction>(speaker->m_id, CScriptAction(kInteractAction, target, 0, 0, 0)));
      EndBanter();
      return;
    }
    const CMerGame* game = vortan::GetGame();
    if (game == nullptr || m_banterDialog == game->m_rules.Table(RuleTable::INTERDIA).m_default.GetString()) {
      EndBanter();
      return;
    }
    const uint8_t entry = speaker->ChooseSoundSetEntry(column >= 0 ? kOpening[column] : kOpeningOther);
    // The length is counted in the same ticks as m_nBanterTicks. With a length of 45 the opening
    // is posted at tick 0 and the answer on the update that finds the count at 45.
    m_nBanterLength = speaker->GetSoundSetEntryLength(entry);
    Post(std::make_unique<CNetMessagePlaySoundSetEntry>(speaker->m_id, int32_t(entry)));
    FaceEachOther(*speaker, *listener);
    FaceEachOther(*listener, *speaker);
  }
  if (m_nBanterTicks == m_nBanterLength) {
    if (column >= 0) Post(std::make_unique<CNetMessagePlaySoundSetEntry>(listener->m_id, int32_t(kAnswer[column])));
    EndBanter();
  }
}
