// The world screen's services to the framework and the screen base.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screens/Engine.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CAreaWeather;

// Where the world screen hands the mouse events that no menu took: the
// game's visible area. The game installs it when it is built; without one
// the world screen wants no mouse events.
class IWorldAreaMouse {
 public:
  enum Event : uint8_t { kMove, kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp };
  virtual ~IWorldAreaMouse() = default;
  // x, y: the virtual screen point.
  virtual void OnAreaMouse(Event event, int32_t x, int32_t y) = 0;
};

namespace vortan {
namespace detail {
inline IWorldAreaMouse* g_worldAreaMouse = nullptr;
}  // namespace detail
inline IWorldAreaMouse* WorldAreaMouse() { return detail::g_worldAreaMouse; }
// Not owned; null removes it.
inline void SetWorldAreaMouse(IWorldAreaMouse* mouse) { detail::g_worldAreaMouse = mouse; }
}  // namespace vortan

// The screen on which the game world runs. This stand-in keeps the message
// lines and the pause state it is given, so that callers see the effect of
// their calls; the in-game screens' issue gives it the world, its message
// box and its chat.
class CScreenWorld : public CVortanEngine {
 public:
  // Appends "speaker: text" (or the text alone) to the message display.
  virtual void DisplayText(const CString& speaker, const CString& text, int32_t marker = -1, int32_t flag = 0);
  // Appends a ready-made (coloured) line to the message box.
  virtual void AppendMessageBoxText(const CString& line);
  // Empties the multiplayer chat.
  virtual void ClearChat();
  // Closes the help menu.
  virtual void OnHelpButtonClick();
  // Pauses a running game or resumes a paused one; the screen base pauses
  // with (1, 1, 0, 1, 0).
  virtual void TogglePauseGame(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e);
  // The pause held around a save in a session (the saving flag,
  // m_bHardPaused): StartSave remembers the pause and the session's
  // listen-to-join state (the caller closes the session and pauses a
  // running game); ResumeAfterTextScreen ends the hold, resumes a game that
  // was running before and answers the listen-to-join state to restore.
  // The view rectangle on the display (the stand-in keeps the one it is
  // given), and the one a hidden interface gives back when shown again.
  virtual CRect GetViewRect() const { return m_viewRect; }
  CRect m_viewRect;
  CRect m_restoreViewRect;
  virtual void StartSave(bool listenToJoin);
  virtual bool ResumeAfterTextScreen();
  uint8_t m_bHardPaused = 0;
  uint8_t m_nSavedListenToJoin = 0;
  uint8_t m_bSavedPaused = 0;
  void OnActivate() override;
  // True while the game stands still for the player: paused, in a dialog,
  // picking the party or on the death menu. Session time-outs wait then.
  virtual bool IsGameStopped() const { return m_bPaused || m_bGameStopped; }
  // Hide and show the world screen's menus (the hide-interface mode); the
  // stand-in only flips the menus' hidden state.
  virtual void HideInterface();
  virtual void UnhideInterface();
  // The stand-in's world: what draws the visible area each frame and moves
  // its view each logic tick (set by whoever shows an area; empty draws
  // nothing).
  void Draw() override {
    if (m_beforeDrawWorld) m_beforeDrawWorld();
    if (m_drawWorld) m_drawWorld();
  }
  // Runs first in every drawn frame of the screen: the game finishes its
  // pending save there (its pictures need a drawn frame).
  std::function<void()> m_beforeDrawWorld;
  void UpdateLogic() override {
    if (m_updateWorld) m_updateWorld();
  }
  std::function<void()> m_drawWorld;
  std::function<void()> m_updateWorld;
  // True while the queue modifier (Shift) is held: orders append.
  virtual bool IsQueueModifierHeld() const { return m_bQueueModifier; }
  // Starts a movie over the world; true when it started. The stand-in
  // writes the name down and starts it.
  virtual bool PlayMovie(const char* name) {
    m_movies.emplace_back(name ? name : "");
    return m_bMoviesStart;
  }

  std::vector<std::string> m_messages;  // display and message-box lines
  std::vector<std::string> m_chat;
  bool m_bPaused = false;
  bool m_bGameStopped = false;  // dialog, party pick or death menu
  bool m_bDebugMode = false;    // switched on by the "Debug Mode" option
  uint32_t m_nPauseToggles = 0;
  // How many pauses showed a hidden interface; time restarting hides it
  // again. The world timer keeps it.
  uint8_t m_nHiddenInterfaceHold = 0;
  // Ticks of the last advance of the clock, handed to the loaded areas by
  // the next world update.
  uint32_t m_nPendingTimeJump = 0;
  int32_t m_nHighlightRequest = 0;   // above 0 while the highlight key is held
  bool m_bQueueModifier = false;
  bool m_bPauseException = false;    // paused, but not drawn grey
  bool m_bAreaMapZoom = false;       // the area-map zoom mode
  // The weather of the visible area (the saved game keeps its packed
  // state); the program links the viewport's weather here at start-up.
  CAreaWeather* m_pWeather = nullptr;
  uint8_t m_bDawnMovie = 0;
  uint8_t m_bDuskMovie = 0;
  int32_t m_nCursorMode = 0;         // 20 while targeting
  bool m_bMoviesStart = true;
  std::vector<std::string> m_movies;  // names given to PlayMovie
  // The mouse over the area view goes to the area (see IWorldAreaMouse).
  bool WantsMouseMove() override { return vortan::WorldAreaMouse() != nullptr; }
  bool WantsLeftButton() override { return vortan::WorldAreaMouse() != nullptr; }
  bool WantsRightButton() override { return vortan::WorldAreaMouse() != nullptr; }
  void OnMouseMove(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kMove, x, y); }
  void OnLeftButtonDown(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftDown, x, y); }
  void OnLeftButtonUp(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftUp, x, y); }
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftDouble, x, y); }
  void OnRightButtonDown(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kRightDown, x, y); }
  void OnRightButtonUp(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kRightUp, x, y); }
  // A dialog takes the nine mode key bindings' modifiers away; leaving it
  // gives them back. The stand-in keeps whether they are off.
  virtual void DisableKeyBindings() { m_bKeyBindingsDisabled = true; }
  virtual void EnableKeyBindings() { m_bKeyBindingsDisabled = false; }
  bool m_bKeyBindingsDisabled = false;

  // What the creatures leave with the world screen: a line in the message
  // window with a coloured name (colours red in the low byte), the last
  // auto-pause notice, the battle-cry countdown, and whether the world or
  // the area-map screen is the active one.
  virtual void DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor, uint32_t textColor);
  struct ColoredLine {
    std::string name, text;
    uint32_t nameColor = 0, textColor = 0;
  };
  std::vector<ColoredLine> m_coloredLines;
  struct AutoPauseNotice {
    int32_t id = -1;
    uint32_t strref = 0;
    uint32_t color = 0;
    int32_t nameStrref = -1;
  };
  AutoPauseNotice m_autoPauseNotice;
  uint32_t m_nAutoPauseNotices = 0;
  int32_t m_nBattleCryCountdown = 0;
  uint32_t m_nBattleCryTime = 0;  // the game time it was set at
  bool m_bWorldOrMapActive = true;
  // Set while the game is paused through the pause toggle with its first
  // argument set: every party member shows its edge arrow.
  bool m_bPausedMarker = false;

 private:
  static void ToArea(IWorldAreaMouse::Event event, int32_t x, int32_t y) {
    if (IWorldAreaMouse* m = vortan::WorldAreaMouse()) m->OnAreaMouse(event, x, y);
  }
};
