// The null host: what code below the application sees while no application exists.
#include "framework/core/AppHost.h"

namespace vortan {

namespace {

// Overrides just the pure virtuals of AppHost; calls with a default body there, such as
// NetworkError, keep it. A new pure virtual needs an override here too, or g_nullHost no longer
// compiles.
class NullAppHost final : public AppHost {
 public:
  ScreenKind ActiveScreenKind() override { return ScreenKind::None; }
  int16_t SelectedPartySlot() override { return -1; }
  int16_t ChosenPartySlot() override { return -1; }
  void OnCharacterChanged(int32_t) override {}
  void OnContainerChanged(int32_t, int32_t, bool) override {}
  void OnCursorUpdate(const CRect*) override {}
  void ClearModifierKeyStates() override {}
  int32_t CreationSpriteId() override { return -1; }
  bool IsTouchUI() override { return false; }
  void StartTextInputIfScreenKeyboard() override {}
  void StopTextInputIfScreenKeyboard() override {}
  void SetWindowMode() override {}
  void SetWindowSize(int32_t, int32_t) override {}
  bool IsWindowFullscreen() override { return false; }
  bool LastMousePosition(int32_t& x, int32_t& y) override {
    // Both outputs are overwritten although the answer is false, so a caller that keeps its own
    // position must pass temporaries.
    x = y = 0;
    return false;
  }
  // Two readings always differ by 0, so a wait for the counter to advance would not end here.
  uint32_t FrameCounter() override { return 0; }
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
  bool IsMultiplayer() override { return false; }
  void ClearOverlay() override {}
  void OnSessionLeaving() override {}
  void DisplayWorldText(const char*, const char*, int32_t) override {}
  bool HasAddOn(const char*) override { return false; }
  bool IsAddOnEnabled(const char*) override { return false; }
};

NullAppHost g_nullHost;
// Starts at a constant address, set before any dynamic initialiser runs, and is never null
// afterwards.
AppHost* g_host = &g_nullHost;

}  // namespace

// A reference kept across SetAppHost still names the earlier host.
AppHost& GetAppHost() { return *g_host; }
// The host is not owned and must outlive its installation.
void SetAppHost(AppHost* host) { g_host = host != nullptr ? host : &g_nullHost; }

}  // namespace vortan
