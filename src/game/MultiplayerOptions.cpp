// The host's "Multiplayer" options: default permissions, pausing dialogs and the character import mode.
#include <cstdio>
#include <cstring>

#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"

namespace {

// Loads the host's session defaults from the options and writes them back under the same keys; on
// a machine that isn't the host both methods return at once.
constexpr const char* kMultiplayer = "Multiplayer";

}  // namespace

void CMerGame::ReadMultiplayerOptions() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s)) return;
  // Larger than the eight characters needed, so a text of nine still shows its wrong length
  // instead of being cut to a valid one.
  char permissions[11];
  GetOptionString(kMultiplayer, "Default Permissions", "", permissions, sizeof permissions);
  // Only a whole set of eight counts; anything else changes no permission.
  if (strlen(permissions) == CSessionSettings::kPermissionKinds) {
    // Only '1' grants: "10x11111" turns the second and third permission off.
    for (int32_t n = 0; n < CSessionSettings::kPermissionKinds; ++n)
      m_sessionSettings.SetPermission(-1, n, permissions[n] == '1', true);
  }
  m_sessionSettings.SetStoreTracking(0);
  m_options.m_bForceDialogPause = GetOptionInt(kMultiplayer, "Pausing Dialog", 0);
  m_sessionSettings.SetImportCharacter(GetOptionInt(kMultiplayer, "Import Character", 7));
  // Comes last, so the settings sent include the values just read.
  if (s.handler != nullptr) s.handler->SendSessionSettings();
}

void CMerGame::WriteMultiplayerOptions() {
  if (!vortan::SessionHost(vortan::CurrentGameServices())) return;
  // The loop replaces the digits only, which leaves the terminator in place.
  char permissions[] = "00000000";
  for (int32_t n = 0; n < CSessionSettings::kPermissionKinds; ++n)
    permissions[n] = char('0' + (m_sessionSettings.GetPermission(-1, n) ? 1 : 0));
  SetOptionString(kMultiplayer, "Default Permissions", permissions);
  char text[16];
  snprintf(text, sizeof text, "%d", m_options.m_bForceDialogPause);
  SetOptionString(kMultiplayer, "Pausing Dialog", text);
  snprintf(text, sizeof text, "%d", m_sessionSettings.m_nImportCharacter);
  SetOptionString(kMultiplayer, "Import Character", text);
}
