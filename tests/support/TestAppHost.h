// A host that stands in for the application in tests of the libraries below it: settable answers, the requests counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/AppHost.h"

namespace vortan::testing {

// Installed for its lifetime; the host that was installed before comes back
// when it goes. Its answers start as the null host's (no application), so a
// test sets only the one it needs.
class TestAppHost : public AppHost {
 public:
  TestAppHost() : previous_(&GetAppHost()) { SetAppHost(this); }
  ~TestAppHost() override { SetAppHost(previous_); }
  TestAppHost(const TestAppHost&) = delete;
  TestAppHost& operator=(const TestAppHost&) = delete;

  ScreenKind activeScreen = ScreenKind::None;
  int16_t selectedSlot = -1;
  int16_t chosenSlot = -1;
  bool touchUI = false;
  // The mouse position, answered as known only once a test says so.
  bool mouseKnown = false;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  uint32_t frameCounter = 0;
  std::string version;
  std::string shortGameName;
  bool environmentalAudio = false;
  bool inCutscene = false;
  // The channels IsPositionalChannel answers true for, as bits.
  uint32_t positionalChannels = 0;
  bool multiplayer = false;

  // How often each request came, and the last cursor rectangle handed over.
  int cursorUpdates = 0;
  CRect lastCursor;
  int windowModeCalls = 0;
  int videoInitializedCalls = 0;
  int hook40Calls = 0;
  int32_t lastHook40 = 0;
  int soundSettingsLoads = 0;
  int overlayClears = 0;
  int sessionLeavings = 0;
  struct WorldText {
    std::string speaker, text;
    int32_t flag;
  };
  std::vector<WorldText> worldText;
  bool fullscreen = false;
  // The character notices handed to the active screen.
  std::vector<int32_t> changedCharacters;
  // The leaving requests and the window size asked for, in order.
  std::vector<std::string> requests;

  ScreenKind ActiveScreenKind() override { return activeScreen; }
  int16_t SelectedPartySlot() override { return selectedSlot; }
  int16_t ChosenPartySlot() override { return chosenSlot; }
  void OnCharacterChanged(int32_t characterId) override { changedCharacters.push_back(characterId); }
  void OnCursorUpdate(const CRect* cursorRect) override {
    ++cursorUpdates;
    if (cursorRect != nullptr) lastCursor = *cursorRect;
  }
  bool IsTouchUI() override { return touchUI; }
  void StartTextInputIfScreenKeyboard() override {}
  void StopTextInputIfScreenKeyboard() override {}
  void OnContainerChanged(int32_t, int32_t, bool) override {}
  void ClearModifierKeyStates() override {}
  int32_t CreationSpriteId() override { return -1; }
  void SetWindowMode() override { ++windowModeCalls; }
  void SetWindowSize(int32_t width, int32_t height) override {
    requests.push_back("size " + std::to_string(width) + " " + std::to_string(height));
  }
  bool IsWindowFullscreen() override { return fullscreen; }
  bool LastMousePosition(int32_t& x, int32_t& y) override {
    x = mouseX;
    y = mouseY;
    return mouseKnown;
  }
  uint32_t FrameCounter() override { return frameCounter; }
  std::string VersionString() override { return version; }
  std::string ShortGameName() override { return shortGameName; }
  void OnVideoInitialized() override { ++videoInitializedCalls; }
  void Hook40(int32_t value) override {
    ++hook40Calls;
    lastHook40 = value;
  }
  void PlayInterfaceSound(const char*) override {}
  void CheckInterfaceSong() override {}
  void LoadSoundSettings() override { ++soundSettingsLoads; }
  bool IsPositionalChannel(int32_t channel) override {
    return channel >= 0 && channel < 32 && (positionalChannels >> channel & 1u) != 0;
  }
  bool IsEnvironmentalAudio() override { return environmentalAudio; }
  bool IsInCutscene() override { return inCutscene; }
  bool IsMultiplayer() override { return multiplayer; }
  void ClearOverlay() override { ++overlayClears; }
  void OnSessionLeaving() override { ++sessionLeavings; }
  void DisplayWorldText(const char* speaker, const char* text, int32_t flag) override {
    worldText.push_back({speaker, text, flag});
  }
  void SwitchToWorldScreen() override { requests.push_back("world"); }
  void LogoutSession() override { requests.push_back("logout"); }
  void ExitProgram() override { requests.push_back("exit"); }
  void SetDisplaySubtitles(bool on) override { requests.push_back(on ? "subtitles on" : "subtitles off"); }
  // Add-on content by name, each switched on or off.
  bool HasAddOn(const char* name) override { return name != nullptr && addOns.count(name) != 0; }
  bool IsAddOnEnabled(const char* name) override { return HasAddOn(name) && addOns.at(name); }
  std::map<std::string, bool> addOns;
  void MarkMovieWatched(const char* movie) override { watched.emplace_back(movie ? movie : ""); }
  std::vector<std::string> WatchedMovies() override { return watched; }
  void SetMoviePlaying(bool on) override { moviePlaying = on; }
  std::vector<std::string> watched;
  bool moviePlaying = false;

 private:
  AppHost* previous_;
};

}  // namespace vortan::testing
