// An application host the world's tests install: the active screen kind, the party slots and the mouse they set, and the notices it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/AppHost.h"

namespace vortan::testing {

// Installed for its lifetime; the host before it comes back at the end.
// What a test does not set answers as the absent application would.
class WorldAppHost final : public AppHost {
 public:
  WorldAppHost() : m_before(&GetAppHost()) { SetAppHost(this); }
  ~WorldAppHost() override { SetAppHost(m_before); }
  WorldAppHost(const WorldAppHost&) = delete;
  WorldAppHost& operator=(const WorldAppHost&) = delete;

  ScreenKind kind = ScreenKind::None;
  int16_t selectedSlot = -1;
  int16_t chosenSlot = -1;
  bool touch = false;
  bool fullscreen = false;
  bool hasMouse = false;  // LastMousePosition answers `mouse` when set
  int32_t mouseX = 0, mouseY = 0;
  uint32_t frame = 0;
  bool multiplayer = false;
  std::vector<int32_t> changedCharacters;
  struct ContainerNotice {
    int32_t container, index;
    bool second;
    bool operator==(const ContainerNotice&) const = default;
  };
  std::vector<ContainerNotice> changedContainers;

  ScreenKind ActiveScreenKind() override { return kind; }
  int16_t SelectedPartySlot() override { return selectedSlot; }
  int16_t ChosenPartySlot() override { return chosenSlot; }
  void OnCharacterChanged(int32_t characterId) override { changedCharacters.push_back(characterId); }
  void OnContainerChanged(int32_t containerId, int32_t index, bool second) override {
    changedContainers.push_back({containerId, index, second});
  }
  void OnCursorUpdate(const CRect*) override {}
  void ClearModifierKeyStates() override {}
  int32_t CreationSpriteId() override { return -1; }
  bool IsTouchUI() override { return touch; }
  void StartTextInputIfScreenKeyboard() override {}
  void StopTextInputIfScreenKeyboard() override {}
  void SetWindowMode() override {}
  void SetWindowSize(int32_t, int32_t) override {}
  bool IsWindowFullscreen() override { return fullscreen; }
  bool LastMousePosition(int32_t& x, int32_t& y) override {
    x = hasMouse ? mouseX : 0;
    y = hasMouse ? mouseY : 0;
    return hasMouse;
  }
  uint32_t FrameCounter() override { return frame; }
  std::string VersionString() override { return std::string(); }
  std::string ShortGameName() override { return std::string(); }
  void OnVideoInitialized() override {}
  void Hook40(int32_t) override {}
  void PlayInterfaceSound(const char*) override {}
  void CheckInterfaceSong() override {}
  void LoadSoundSettings() override {}
  bool IsPositionalChannel(int32_t) override { return false; }
  bool IsEnvironmentalAudio() override { return false; }
  bool IsInCutscene() override { return false; }
  bool IsMultiplayer() override { return multiplayer; }
  void ClearOverlay() override {}
  void OnSessionLeaving() override {}
  void DisplayWorldText(const char*, const char*, int32_t) override {}
  bool HasAddOn(const char*) override { return false; }
  bool IsAddOnEnabled(const char*) override { return false; }

 private:
  AppHost* m_before;
};

}  // namespace vortan::testing
