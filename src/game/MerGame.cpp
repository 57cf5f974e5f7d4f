// The game object's null behaviour: no party, no world, no saved game.
#include "game/MerGame.h"

#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"

bool CMerGame::GetJournalOpenable() const { return vortan::EngineMode() == 2; }

int32_t CMerGame::GetCharacterSlot(int32_t) const { return -1; }

void CMerGame::ApplySoundSettings() {}

void CMerGame::DestroyGameWorld() {
  if (g_pKestra != nullptr) g_pKestra->EndGameAllEngines();
}

void CMerGame::ResetScreensForGame() {
  if (g_pKestra != nullptr) g_pKestra->StartGameAllEngines();
}
