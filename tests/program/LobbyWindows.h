// What the demo's connection dialogs and lobby look like in a 1024 x 768 window, and a click repeated until the program logs its effect.
#pragma once

#include <cstdint>
#include <string>

#include "support/ProgramRun.h"
#include "support/XScreen.h"

namespace vortan::testing::lobbywindows {

// The connection dialogs (vgen/connectiondialogs.py): 400 x 200 centred on
// the 1024 x 768 window, the edit at (40, 70) 320 x 34, the buttons on the
// row at y 140 (three buttons: 20..130, 140..250, 260..370).
constexpr int kDialogX = 312, kDialogY = 284;
constexpr int kEditX = kDialogX + 200, kEditY = kDialogY + 87;
constexpr int kButtonY = kDialogY + 160;
constexpr int kFirstButtonX = kDialogX + 75, kSecondButtonX = kDialogX + 195;

// The lobby "MULTIPLAYER" (vgen/lobbymenus.py): 600 x 460 centred, its
// corner at (212, 154), player row i's name in 20 80+34(i-1) 130 30.
constexpr int kLobbyX = 212, kLobbyY = 154;
constexpr uint32_t kPanel = 0x182860;
// The middle of row i (1-based) of the lobby's player and character rows.
constexpr int RowY(int i) { return kLobbyY + 95 + 34 * (i - 1); }
// "MP_PICKPLAYER": 400 x 300 centred, player row i at 40 50+34(i-1) 320 30.
constexpr int kPickX = 312 + 200, kPickY = 234 + 65;

inline bool LobbyShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kLobbyX + 4, kLobbyY + 4) == kPanel &&
         p.At(kLobbyX + 595, kLobbyY + 455) == kPanel && p.At(kLobbyX - 4, kLobbyY - 4) != kPanel;
}

// The pixels of player row `row` (1-based) off the panel, top to bottom:
// the drawn name, compared across the two windows.
inline std::string PlayerRow(const ScreenPicture& p, int row) {
  std::string ink;
  const int top = kLobbyY + 80 + 34 * (row - 1);
  for (int y = top + 2; y < top + 28; ++y)
    for (int x = kLobbyX + 22; x < kLobbyX + 148; ++x) ink += p.At(x, y) != kPanel ? '#' : '.';
  return ink;
}
inline int Ink(const std::string& row) {
  int n = 0;
  for (char c : row) n += c == '#';
  return n;
}

// A connection dialog on the window (its fill at its corners, not the
// lobby's) and the pixels of its edit that are not the fill.
inline bool DialogShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kDialogX + 3, kDialogY + 3) == kPanel &&
         p.At(kDialogX + 396, kDialogY + 196) == kPanel && p.At(kDialogX - 4, kDialogY - 4) != kPanel &&
         !LobbyShown(p);
}
inline int EditInk(const ScreenPicture& p) {
  int n = 0;
  for (int y = kDialogY + 72; y < kDialogY + 102; ++y)
    for (int x = kDialogX + 42; x < kDialogX + 358; ++x) n += p.At(x, y) != kPanel;
  return n;
}

// Clicks (x, y) until the log shows `line`, a few times at most: the first
// click may come before the menu takes input.
inline bool ClickUntil(XServer& x, unsigned long window, int px, int py, ProgramRun& run, const std::string& line) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!x.Click(window, px, py)) return false;
    if (run.WaitForLog(line, 8000)) return true;
  }
  return false;
}

}  // namespace vortan::testing::lobbywindows
