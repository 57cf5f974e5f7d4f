// Shared pieces of the game-state tests: captured log lines, counted objects and recording neighbours.
#pragma once

#include <SDL2/SDL_log.h>

#include <string>
#include <vector>

#include "area/AreaObject.h"
#include "area/GameArea.h"
#include "screens/EngineLinks.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "screens/ScreenWorld.h"
#include "support/LogCapture.h"
#include "support/TestAppHost.h"

namespace vortan::testing {

// An area object that counts its own destruction.
class CountedObject : public CAreaObject {
 public:
  explicit CountedObject(uint8_t type = kTypeCreature + 1, int* deaths = nullptr) : CAreaObject(type), deaths_(deaths) {}
  ~CountedObject() override {
    if (deaths_ != nullptr) ++*deaths_;
  }

 private:
  int* deaths_;
};

// An area whose ambience calls are recorded as text.
class RecordingArea : public CGameArea {
 public:
  RecordingArea() { m_bAreaLoaded = 1; }
  void PlayDayAmbient() override { calls.push_back("day"); }
  void PlayNightAmbient() override { calls.push_back("night"); }
  void FadeAmbientAtDawn(uint8_t level, int32_t) override { calls.push_back("dawn " + std::to_string(level)); }
  void FadeAmbientAtDusk(uint8_t level, int32_t) override { calls.push_back("dusk " + std::to_string(level)); }
  std::vector<std::string> calls;
};

// A world screen whose Ctrl and Shift the test holds down.
class KeyWorld : public CScreenWorld {
 public:
  bool GetCtrlKeyState() override { return ctrl; }
  bool GetShiftKeyState() override { return shift; }
  bool ctrl = false;
  bool shift = false;
};

// Screen-side calls that write down what they were asked and answer what
// the test sets.
class TestScreenHooks : public GameScreenHooks {
 public:
  void StartGameAllScreens() override { calls.push_back("start game"); }
  void EndGameAllScreens() override { calls.push_back("end game"); }
  void LoadResolutionOptions() override { calls.push_back("resolution"); }
  void SelectWorldScreen() override { calls.push_back("select world"); }
  void SwitchToWorldScreen() override { calls.push_back("switch to world"); }
  bool SuspendSound() override {
    calls.push_back("suspend sound");
    return soundHeld;
  }
  bool ResumeSound() override {
    calls.push_back("resume sound");
    return soundHeld;
  }
  void NotifyPortraitAllScreens(int32_t position, int32_t flag) override {
    notices.push_back({position, flag});
  }
  bool MoviePlayerActive() override { return movie; }
  void StartWorldMap(int32_t mode, int32_t travelCode, int32_t flag) override {
    calls.push_back("world map " + std::to_string(mode) + " " + std::to_string(travelCode) + " " + std::to_string(flag));
  }
  int32_t CreateCharSpriteId() override { return createCharSprite; }
  bool MultiPlayerStartingGame() override { return startingGame; }
  bool LoadScreenImporting() override { return importing; }
  std::vector<std::string> calls;
  std::vector<std::vector<int32_t>> notices;
  bool soundHeld = false;
  bool movie = false;
  int32_t createCharSprite = -1;
  bool startingGame = false;
  bool importing = false;  // the load screen's import mode
};

// A session, handler, queue, world screen and screen-side calls of the
// test's own, installed while the object lives.
// A test host that shows the display-text lines on a world screen, as the
// application's host shows them on its world screen.
class WorldTextHost : public TestAppHost {
 public:
  explicit WorldTextHost(CScreenWorld& world) : world_(world) {}
  void DisplayWorldText(const char* speaker, const char* text, int32_t flag) override {
    world_.DisplayText(CString(speaker), CString(text), -1, flag);
  }

 private:
  CScreenWorld& world_;
};

class TestServices {
 public:
  TestServices() { Install(); }
  ~TestServices() {
    SetGameServicesForTest(nullptr);
    SetScreenBaseLinks(m_previousLinks);
  }
  // role: 0 no session, 1 host, 2 client.
  void SetRole(int role) {
    session.m_bSessionActive = role != 0;
    session.m_bHosting = role == 1;
  }
  void Install() {
    GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.world = &world;
    s.screens = &screens;
    s.cursor = cursor;
    SetGameServicesForTest(&s);
    // Messages that run on this machine reach the same world screen.
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.world = &world;
    SetScreenBaseLinks(links);
  }
  CMultiplayerSession session;
  CNetMessageHandler handler;
  KeyWorld world;
  TestScreenHooks screens;
  // A cursor a test gives (Install again after setting it).
  CursorSeam* cursor = nullptr;
  // Display-text messages that run on this machine reach the same world
  // screen, through the application's host as in the program.
  WorldTextHost host{world};

 private:
  ScreenBaseLinks m_previousLinks = GetScreenBaseLinks();
};

}  // namespace vortan::testing
