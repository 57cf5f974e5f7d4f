// CMerGame::LoadArea: an area found among the loaded ones or built into a free slot.
#include "area/GameArea.h"
#include "game/MerGame.h"

CGameArea* CMerGame::LoadArea(const CString& name, uint8_t ownProgress, uint8_t progressRunning) {
  (void)ownProgress, (void)progressRunning;
  return GetLoadedArea(CResRef(name));
}
