// The installed screens of the shared world events, or the recording stand-in.
#include "game/WorldEventScreens.h"

#include "game/MerGame.h"

namespace vortan {
namespace {
IWorldEventScreens g_standIn;
IWorldEventScreens* g_screens = &g_standIn;
}  // namespace

IWorldEventScreens& WorldEventScreens() { return *g_screens; }
void SetWorldEventScreens(IWorldEventScreens* screens) {
  g_screens = screens != nullptr ? screens : &g_standIn;
  // The stand-in starts clean for the next user (tests build several).
  if (screens == nullptr) g_standIn = IWorldEventScreens();
}

bool WorldRequestCarriedOutNow(const CMerGame& game) {
  const int32_t mode = game.m_nInteractionMode;
  const bool allowed = mode != CMerGame::kModeWatchedDialog && mode != CMerGame::kModeDialog &&
                       game.m_sessionSettings.m_bDialogActive != 1;
  return allowed && !WorldEventScreens().IsBusy();
}

}  // namespace vortan
