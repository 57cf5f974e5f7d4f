// The inline base actions on areas, the view and the interface: the cut-scene mode, zoom, shakes, area flag bits and ground-pile marks.
#include <memory>

#include "ai/InlineGameActions.h"
#include "ai/ScriptedObject.h"
#include "ai/WorldObjectActions.h"
#include "area/AreaExploreMessage.h"
#include "area/AreaWeatherFacts.h"
#include "area/GameArea.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "area/ViewportSeam.h"
#include "game/ActionNetMessages.h"
#include "game/AreaStateMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/PendingMessages.h"
#include "net/session/MultiplayerSession.h"

namespace vortan::inline_actions {
namespace {

// Most cases below answer kDone even when the area, viewport or world screen they need is null, so
// a step with nothing to act on counts as finished.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;

// Null both for an object outside an area and for an area without a viewport. The callers test the
// result inside the if, so the zoom step is then skipped without failing the action.
IAreaViewport* OwnViewport(const CScriptedObject& self) {
  return self.m_pArea != nullptr ? self.m_pArea->m_pViewport : nullptr;
}

// Falls back to the visible area as long as no master area is set, which makes the cases built on
// it work before action 185 has chosen one. Null without a game object.
CGameArea* MasterArea() {
  CMerGame* game = GetGame();
  if (game == nullptr) return nullptr;
  return game->m_pMasterArea != nullptr ? game->m_pMasterArea : game->GetVisibleArea();
}

// Case 122 turns the zoom back on through this viewport, whereas 412, 463, 464 and 465 work on the
// viewport of the acting object's own area. The two differ when the script runs outside the master
// area.
IAreaViewport* MasterViewport() {
  CGameArea* area = MasterArea();
  return area != nullptr ? area->m_pViewport : nullptr;
}

// The map notes' area: the master area, but an area script runner that
// belongs to an area keeps to its own.
CGameArea* NoteArea(const CScriptedObject& self) {
  if (self.GetObjectType() == CAreaObject::kTypeAreaScriptRunner && self.m_pArea != nullptr) return self.m_pArea;
  return MasterArea();
}

// The script weather of the world screen on the master area: the kind
// started (67), or full rain at its third level shown on the viewport in
// plain white light (344).
void StartScriptWeather(uint8_t kind, bool fullRain) {
  WorldScreenSeam* world = CurrentGameServices().world;
  CMerGame* game = GetGame();
  // The view pointer is not part of this test: SetWeather is given it as it is, and the full-rain
  // step checks it separately.
  if (world == nullptr || world->m_pWeather == nullptr || game == nullptr) return;
  const WeatherAreaFacts facts = WeatherFactsOf(MasterArea());
  world->m_pWeather->SetWeather(&facts, world->m_pWeatherView, game->m_worldTimer.m_gameTime, kind);
  if (!fullRain) return;
  // Written after SetWeather so that 8 is the level left standing, whatever level the start itself
  // picked.
  world->m_pWeather->m_level = 8;
  if (world->m_pWeatherView != nullptr) world->m_pWeatherView->SetWeather(0xFFFFFF, CAreaWeather::kRain, 8, 0);
}

// 332/333: the host sends the change straight to every other player (the
// queue is not used); every machine that runs the action changes its own
// area's word.
void ChangeAreaStateWord(CScriptedObject& self, uint32_t bits, bool set) {
  const GameServices& services = CurrentGameServices();
  // Only a host with a session object sends. On other machines, and in a game without a session,
  // just the local change at the end takes place.
  if (SessionHost(services) && services.session != nullptr) {
    const CNetMessageAreaStateFlags message(bits, set ? 1 : 0, self.m_id, self.m_id);
    std::vector<uint8_t> payload;
    message.Marshal(payload);
    CMultiplayerSession& session = *services.session;
    // An empty payload ends the loop before its first pass, so a message that could not be written
    // is not sent.
    for (int32_t slot = 0; !payload.empty() && slot < CMultiplayerSession::kSlots; ++slot) {
      const int32_t id = session.GetPlayerId(slot);
      // Id 0 is treated as a slot without a player. The local player is passed over because this
      // machine changes its own word below.
      if (id == 0 || id == session.m_nLocalPlayerId) continue;
      session.SendMessage(session.GetPlayerName(slot), 0x100 | 0x200, CNetMessage::kGameKind,
                          CNetMessageAreaStateFlags::kSubtype, payload.data(), uint32_t(payload.size()));
    }
  }
  // Tested after the sending, so a host whose acting object has no area still tells the other
  // players.
  if (self.m_pArea == nullptr) return;
  uint32_t& word = self.m_pArea->m_nAreaStateWord;
  // With a word of 0x5 and bits of 0x6, setting gives 0x7 and clearing gives 0x1. Bits outside the
  // mask keep their value either way.
  word = set ? (word | bits) : (word & ~bits);
}

// Posting changes nothing by itself: the run installed by InstallGameStateMessageRuns does the
// switching, entering the mode for a non-zero flag and leaving it for 0.
void PostCutsceneMode(CScriptedObject& self, uint8_t flag) {
  self.PostObjectMessage(std::make_unique<CNetMessageCutsceneMode>(flag, self.m_id, self.m_id));
}

}  // namespace

// The zoom goes off before the script starts, and a missing viewport does not hold the script
// back. The status is whatever StartCutsceneScript answers.
uint16_t ZoomOffAndStartCutscene(CScriptedObject& self, CAreaObject* target) {
  if (IAreaViewport* view = OwnViewport(self)) view->EnableZoom(false);
  return world::StartCutsceneScript(self, target);
}

// The target is left unnamed because each case works on the acting object, its area or the game as
// a whole. Some cases change state directly and others post a message whose run does the work, so
// check which kind a case is before relying on its effect straight after the call.
uint16_t AreaViewAction(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  CMerGame* game = GetGame();
  CGameArea* area = self.m_pArea;
  switch (a.m_id) {
    case 121:
      // Cleared directly, before the mode message is posted, so a value left by action 387 does
      // not carry over into the new cut-scene.
      if (game != nullptr) game->m_nScriptValue = 0;
      PostCutsceneMode(self, 1);
      return kDone;
    case 122:
      if (IAreaViewport* view = MasterViewport()) view->EnableZoom(true);
      PostCutsceneMode(self, 0);
      return kDone;
    case 254:
      // Each coordinate is cut to its low byte and then widened, so the message carries 0 to 255
      // and no negative value: -1 arrives as 255. Number 1 keeps its low 16 bits.
      self.PostObjectMessage(std::make_unique<CNetMessageScreenShake>(self.m_id, self.m_id, uint16_t(a.m_number1),
                                                                      int16_t(uint8_t(a.m_point.x)),
                                                                      int16_t(uint8_t(a.m_point.y)), uint8_t(1)));
      return kDone;
    case 412:
      // The sense is inverted: number 1 of 0 turns the zoom on and any other number turns it off.
      if (IAreaViewport* view = OwnViewport(self)) view->EnableZoom(a.m_number1 == 0);
      return kDone;
    case 366:
      // Stored before StartCutsceneMode is called, so the value is already in place when the mode
      // begins.
      if (WorldScreenSeam* world = CurrentGameServices().world) world->m_nCutsceneValue = a.m_number1;
      if (game != nullptr) game->StartCutsceneMode();
      return kDone;
    case 67:
      // The kind is the low byte of number 1, so 257 starts the same weather as 1.
      StartScriptWeather(uint8_t(a.m_number1), false);
      return kDone;
    case 344:
      StartScriptWeather(CAreaWeather::kRain, true);
      return kDone;
    case 463:
      if (IAreaViewport* view = OwnViewport(self)) view->ZoomToFitSize(a.m_point.x, a.m_point.y);
      return kDone;
    case 464:
      if (IAreaViewport* view = OwnViewport(self)) view->StoreDefaultZoom();
      return kDone;
    case 465:
      if (IAreaViewport* view = OwnViewport(self)) view->ResetZoom();
      return kDone;
    case 136:
      if (WorldScreenSeam* world = CurrentGameServices().world) world->m_nFollowObjectId = -1;
      return kDone;
    case 186:
      if (WorldScreenSeam* world = CurrentGameServices().world) world->ExportPartyCharacters(0);
      return kDone;
    case 338:
      self.PostObjectMessage(std::make_unique<CNetMessageInteractionMode>(uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 299:
      self.PostObjectMessage(std::make_unique<CNetMessageAreaCommentTimer>(uint32_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 300:
      self.PostObjectMessage(std::make_unique<CNetMessageAreaCommentBlock>(uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 312:
      self.PostObjectMessage(
          std::make_unique<CNetMessageSetWorldScreenCountdown>(uint32_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 313:
      self.PostObjectMessage(std::make_unique<CNetMessageSetWorldScreenByte>(uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 357:
      self.PostObjectMessage(std::make_unique<CNetMessageWorldMapScreenText>(CResRef(a.m_string1.GetString()),
                                                                             a.m_string2, self.m_id, self.m_id));
      return kDone;
    case 187:
      // The numbers go in reverse order: number 2 comes first as a full 32-bit value, and number 1
      // follows as a byte.
      self.PostObjectMessage(
          std::make_unique<CNetMessageAreaSong>(uint32_t(a.m_number2), uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 359:
      // The message names the area by its resource reference, so without an area nothing can be
      // posted. Number 2 is cut to its low byte here, while case 187 passes it whole.
      if (area != nullptr)
        self.PostObjectMessage(std::make_unique<CNetMessageAreaSongForType>(
            area->m_resRef, uint32_t(uint8_t(a.m_number2)), uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 314:
    case 315:
      // Both ids send number 1 as a byte; the flag before it tells them apart, 1 for 314 and 0 for
      // 315.
      if (area != nullptr)
        self.PostObjectMessage(std::make_unique<CNetMessageRestEncounterChance>(
            area->m_resRef, uint8_t(a.m_id == 314 ? 1 : 0), uint8_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    case 332:
    case 333:
      ChangeAreaStateWord(self, uint32_t(a.m_number1), a.m_id == 332);
      return kDone;
    case 286:
    case 287:
      if (WorldScreenSeam* world = CurrentGameServices().world) {
        if (a.m_id == 286)
          world->HideInterface();
        else
          world->UnhideInterface();
      }
      return kDone;
    case 321:
      if (area != nullptr) area->SetFlagBit7(a.m_number1);
      return kDone;
    case 330:
      // Just the low 16 bits of number 1 count: 0x10001 sets bit 0 and nothing else.
      if (area != nullptr) area->m_nAreaFlagWord = uint16_t(area->m_nAreaFlagWord | uint16_t(a.m_number1));
      return kDone;
    case 331:
      // The complement is taken on a promoted int, so the result is cut back to 16 bits. A word of
      // 0x7 with number 1 of 0x2 becomes 0x5.
      if (area != nullptr) area->m_nAreaFlagWord = uint16_t(area->m_nAreaFlagWord & ~uint16_t(a.m_number1));
      return kDone;
    case 365:
      if (area != nullptr) area->MarkGroundPilesForDeletion();
      return kDone;
    case 64:
      // Done at once on this machine's vision map, whereas the opposite action 65 goes through a
      // posted message.
      if (area != nullptr) area->m_visionMap.UnexploreAll();
      return kDone;
    case 65:
      if (area != nullptr) self.PostObjectMessage(std::make_unique<CNetMessageExploreArea>(area->m_resRef, self.m_id, self.m_id));
      return kDone;
    case 317:
      // The song number is cut to 16 bits. The master area is marked below even when there is no
      // mixer.
      if (CSoundMixer* mixer = ProcessSoundMixer()) mixer->StartSong(int16_t(a.m_number1), 3, 0);
      // The script's song stands: the master area's music step takes it
      // as its own started song and starts nothing over it.
      if (CGameArea* master = MasterArea()) {
        master->m_bMusicStarted = 1;
        master->m_nMusicCountdown = 0;
      }
      return kDone;
    case 308:
      // Adding and removing both go through NoteArea, so a note written by an area's own script
      // runner is looked for in that same area later.
      if (CGameArea* notes = NoteArea(self))
        notes->m_mapNotes.AddNoteText(uint32_t(a.m_number1), uint8_t(a.m_number2), a.m_point.x, a.m_point.y, 1);
      return kDone;
    case 328:
      if (CGameArea* notes = NoteArea(self)) notes->m_mapNotes.RemoveNoteText(uint32_t(a.m_number1), a.m_point.x, a.m_point.y);
      return kDone;
    case 264:
      if (area != nullptr) area->GatherGroundPiles(a.m_string1, a.m_point);
      return kDone;
    case 275:
      if (area != nullptr) area->SetSong(3, 3, 1);
      return kDone;
    case 352:
      self.PostObjectMessage(std::make_unique<CNetMessageSetAreaScript>(CResRef(a.m_string1.GetString()),
                                                                       uint16_t(a.m_number1), self.m_id, self.m_id));
      return kDone;
    // The one way to a failed status here: the id has no case.
    default: return kFailed;
  }
}

}  // namespace vortan::inline_actions
