// The inline base actions on areas, the view and the interface: the cut-scene mode, zoom, shakes, area flag bits and ground-pile marks.
#include <memory>

#include "ai/InlineGameActions.h"
#include "ai/ScriptedObject.h"
#include "ai/WorldObjectActions.h"
#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "area/ViewportSeam.h"
#include "game/ActionNetMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/PendingMessages.h"

namespace vortan::inline_actions {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;

IAreaViewport* OwnViewport(const CScriptedObject& self) {
  return self.m_pArea != nullptr ? self.m_pArea->m_pViewport : nullptr;
}

IAreaViewport* MasterViewport() {
  CMerGame* game = GetGame();
  CGameArea* area = game != nullptr ? game->m_pMasterArea : nullptr;
  if (area == nullptr && game != nullptr) area = game->GetVisibleArea();
  return area != nullptr ? area->m_pViewport : nullptr;
}

// The map notes' area: the master area, but an area script runner that
// belongs to an area keeps to its own.
CGameArea* NoteArea(const CScriptedObject& self) {
  if (self.GetObjectType() == CAreaObject::kTypeAreaScriptRunner && self.m_pArea != nullptr) return self.m_pArea;
  CMerGame* game = GetGame();
  if (game == nullptr) return nullptr;
  return game->m_pMasterArea != nullptr ? game->m_pMasterArea : game->GetVisibleArea();
}

void PostCutsceneMode(CScriptedObject& self, uint8_t flag) {
  self.PostObjectMessage(std::make_unique<CNetMessageCutsceneMode>(flag, self.m_id, self.m_id));
}

}  // namespace

uint16_t ZoomOffAndStartCutscene(CScriptedObject& self, CAreaObject* target) {
  if (IAreaViewport* view = OwnViewport(self)) view->EnableZoom(false);
  return world::StartCutsceneScript(self, target);
}

uint16_t AreaViewAction(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  CMerGame* game = GetGame();
  CGameArea* area = self.m_pArea;
  switch (a.m_id) {
    case 121:
      if (game != nullptr) game->m_nScriptValue = 0;
      PostCutsceneMode(self, 1);
      return kDone;
    case 122:
      if (IAreaViewport* view = MasterViewport()) view->EnableZoom(true);
      PostCutsceneMode(self, 0);
      return kDone;
    case 254:
      self.PostObjectMessage(std::make_unique<CNetMessageScreenShake>(self.m_id, self.m_id, uint16_t(a.m_number1),
                                                                      int16_t(uint8_t(a.m_point.x)),
                                                                      int16_t(uint8_t(a.m_point.y)), uint8_t(1)));
      return kDone;
    case 412:
      if (IAreaViewport* view = OwnViewport(self)) view->EnableZoom(a.m_number1 == 0);
      return kDone;
    case 366:
      if (game != nullptr) game->StartCutsceneMode();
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
      if (area != nullptr) area->m_nAreaFlagWord = uint16_t(area->m_nAreaFlagWord | uint16_t(a.m_number1));
      return kDone;
    case 331:
      if (area != nullptr) area->m_nAreaFlagWord = uint16_t(area->m_nAreaFlagWord & ~uint16_t(a.m_number1));
      return kDone;
    case 365:
      if (area != nullptr) area->MarkGroundPilesForDeletion();
      return kDone;
    case 64:
      if (area != nullptr) area->m_visionMap.UnexploreAll();
      return kDone;
    case 65:
      if (area != nullptr) self.PostObjectMessage(std::make_unique<CNetMessageExploreArea>(area->m_resRef, self.m_id, self.m_id));
      return kDone;
    case 317:
      if (CSoundMixer* mixer = ProcessSoundMixer()) mixer->StartSong(int16_t(a.m_number1), 3, 0);
      return kDone;
    case 308:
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
    default: return kFailed;
  }
}

}  // namespace vortan::inline_actions
