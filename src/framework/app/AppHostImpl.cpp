// The application's host: the framework object and the application object behind the lower layers' questions.
#include "framework/app/AppHostImpl.h"

#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/Options.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"

namespace vortan {

namespace {

// Answers the lower layers' questions by passing them to the framework object, the application
// object or the active screen. The single host object keeps no state: its methods read the global
// pointers on each call, so it can be asked before those objects exist and after they are gone.
// Missing objects give neutral answers such as null, false, 0, -1 or an empty string, and commands
// then do nothing. Active() supplies the screen in front to the methods that forward to it.
CVortanEngine* Active() { return g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr; }

// Compares bare addresses, so a match needs the CVortanEngine part to lie at the very start of the
// screen object. A null screen never matches, not even a null active pointer.
template <typename T>
bool Is(const CVortanEngine* active, const T* screen) {
  return screen != nullptr && static_cast<const void*>(active) == static_cast<const void*>(screen);
}

// Questions about the framework test g_pKestra and those about the game's screens test
// g_pVortanKestra; a new method has to test the pointer it uses, since either may be null.
class ApplicationHostImpl final : public AppHost {
 public:
  // The result points into the application object, so callers should ask again rather than keep it
  // beyond that object's life. The same goes for CommandLineStart.
  PendingNetworkError* NetworkError() override {
    return g_pVortanKestra != nullptr ? &g_pVortanKestra->m_networkError : nullptr;
  }
  CommandLineSessionStart* CommandLineStart() override {
    return g_pVortanKestra != nullptr ? &g_pVortanKestra->CommandLineStartState() : nullptr;
  }
  void RequestFrameDraw() override {
    // Only a flag is raised, so several requests made before it is read count as one.
    if (g_pKestra != nullptr) g_pKestra->m_bDrawRequested = true;
  }
  // None means that no screen is active. Other means that one is, but either the application
  // object is missing or the screen matches none of the tests below. A new screen kind needs its
  // own test here, or it is reported as Other.
  ScreenKind ActiveScreenKind() override {
    const CVortanEngine* active = Active();
    if (active == nullptr) return ScreenKind::None;
    const CVortanKestra* app = g_pVortanKestra;
    if (app == nullptr) return ScreenKind::Other;
    if (Is(active, app->m_pWorld)) return ScreenKind::World;
    if (Is(active, app->m_pMap)) return ScreenKind::Map;
    if (Is(active, app->m_pWorldMap)) return ScreenKind::WorldMap;
    if (Is(active, app->m_pJournal)) return ScreenKind::Journal;
    if (Is(active, app->m_pInventory)) return ScreenKind::Inventory;
    if (Is(active, app->m_pCharacter)) return ScreenKind::Character;
    if (Is(active, app->m_pCreateChar)) return ScreenKind::CreateChar;
    if (Is(active, app->m_pLoad)) return ScreenKind::Load;
    if (Is(active, app->m_pStore)) return ScreenKind::Store;
    if (Is(active, app->m_pStart)) return ScreenKind::Start;
    if (Is(active, app->m_pMultiPlayer)) return ScreenKind::MultiPlayer;
    if (Is(active, app->m_pOptions)) return ScreenKind::Options;
    if (Is(active, app->m_pProjector)) return ScreenKind::Projector;
    if (Is(active, app->m_pSplash)) return ScreenKind::Splash;
    if (Is(active, app->m_pSave)) return ScreenKind::Save;
    if (Is(active, app->m_pCreateParty)) return ScreenKind::CreateParty;
    if (Is(active, app->m_pPriestSpell)) return ScreenKind::PriestSpell;
    if (Is(active, app->m_pWizSpell)) return ScreenKind::WizSpell;
    if (Is(active, app->m_pConnection)) return ScreenKind::Connection;
    if (Is(active, app->m_pChapter)) return ScreenKind::Chapter;
    if (Is(active, app->m_pMovies)) return ScreenKind::Movies;
    if (Is(active, app->m_pBlankEngine)) return ScreenKind::Blank;
    return ScreenKind::Other;
  }
  // Here -1 stands for no active screen, which keeps it apart from slot 0.
  int16_t SelectedPartySlot() override { return Active() != nullptr ? Active()->GetSelectedPartySlot() : -1; }
  int16_t ChosenPartySlot() override { return Active() != nullptr ? Active()->GetChosenPartySlot() : -1; }
  void OnCharacterChanged(int32_t characterId) override {
    if (Active() != nullptr) Active()->OnCharacterChanged(characterId);
  }
  void OnContainerChanged(int32_t containerId, int32_t index, bool second) override {
    // The pointer is taken once, so both notices reach the same screen even if the first one
    // changes which screen is active.
    CVortanEngine* active = Active();
    if (active == nullptr) return;
    active->OnContainerChanged(containerId, index);
    if (second) active->Hook65();
  }
  void OnCursorUpdate(const CRect* cursorRect) override {
    if (Active() != nullptr) Active()->OnCursorUpdate(cursorRect);
  }
  // Only the active screen's key states are cleared; other screens keep theirs.
  void ClearModifierKeyStates() override {
    CVortanEngine* screen = Active();
    if (screen == nullptr) return;
    screen->SetCtrlKeyState(false);
    screen->SetShiftKeyState(false);
    screen->SetAltKeyState(false);
  }
  int32_t CreationSpriteId() override {
    const CVortanKestra* app = g_pVortanKestra;
    return app != nullptr && app->m_pCreateChar != nullptr ? app->m_pCreateChar->m_nSpriteId : -1;
  }
  std::string InventorySlotName(int32_t screenSlot) override {
    const CVortanKestra* app = g_pVortanKestra;
    // The lookup is static and needs no inventory screen, yet the name is given only while one
    // exists. InventorySlotOfScreenSlot below asks only for the application object.
    return app != nullptr && app->m_pInventory != nullptr ? CScreenInventory::GetDollSlotName(screenSlot) : "";
  }
  int32_t InventorySlotOfScreenSlot(int32_t screenSlot) override {
    return g_pVortanKestra != nullptr ? CScreenInventory::GetInventorySlotOfDollSlot(screenSlot) : -1;
  }
  bool IsTouchUI() override { return g_pKestra != nullptr && g_pKestra->IsTouchUI(); }
  void StartTextInputIfScreenKeyboard() override {
    if (g_pKestra != nullptr) g_pKestra->StartTextInputIfScreenKeyboard();
  }
  void StopTextInputIfScreenKeyboard() override {
    if (g_pKestra != nullptr) g_pKestra->StopTextInputIfScreenKeyboard();
  }
  void SetWindowMode() override {
    if (g_pKestra != nullptr) g_pKestra->SetWindowMode();
  }
  void SetWindowSize(int32_t width, int32_t height) override {
    if (g_pKestra != nullptr) g_pKestra->SetWindowSize(width, height);
  }
  // The leading :: picks the free function; without it the name would find this method, which
  // takes no argument. A null framework pointer is passed on for that function to deal with.
  bool IsWindowFullscreen() override { return ::IsWindowFullscreen(g_pKestra); }
  // Both outputs are written in either case. Without a framework object they are 0 and 0, and the
  // false result tells that apart from a mouse really at 0,0.
  bool LastMousePosition(int32_t& x, int32_t& y) override {
    x = g_pKestra != nullptr ? g_pKestra->m_nLastMouseX : 0;
    y = g_pKestra != nullptr ? g_pKestra->m_nLastMouseY : 0;
    return g_pKestra != nullptr;
  }
  // The value is the framework's count of logic ticks, not of frames drawn.
  uint32_t FrameCounter() override { return g_pKestra != nullptr ? g_pKestra->m_nLogicTicks : 0; }
  std::string VersionString() override { return g_pKestra != nullptr ? g_pKestra->GetVersionString() : std::string(); }
  std::string ShortGameName() override {
    return g_pKestra != nullptr ? std::string(g_pKestra->GetShortGameName().GetString()) : std::string();
  }
  void OnVideoInitialized() override {
    if (g_pKestra != nullptr) g_pKestra->OnVideoInitialized();
  }
  void Hook40(int32_t value) override {
    if (g_pKestra != nullptr) g_pKestra->Hook40(value);
  }
  void PlayInterfaceSound(const char* resource) override {
    if (g_pVortanKestra != nullptr) g_pVortanKestra->PlayInterfaceSound(resource);
  }
  void CheckInterfaceSong() override {
    if (g_pVortanKestra != nullptr) g_pVortanKestra->CheckGUISong();
  }
  void LoadSoundSettings() override {
    if (g_pKestra != nullptr) g_pKestra->LoadSoundSettings();
  }
  bool IsPositionalChannel(int32_t channel) override {
    return g_pKestra != nullptr && g_pKestra->IsPositionalChannel(channel);
  }
  bool IsEnvironmentalAudio() override { return g_pKestra != nullptr && g_pKestra->IsEnvironmentalAudio(); }
  bool IsInCutscene() override { return g_pKestra != nullptr && g_pKestra->IsInCutscene(); }
  bool IsMultiplayer() override { return g_pKestra != nullptr && g_pKestra->IsMultiplayer(); }
  void ClearOverlay() override {
    if (g_pKestra != nullptr) g_pKestra->ClearOverlay();
  }
  void OnSessionLeaving() override {
    if (g_pKestra != nullptr) g_pKestra->OnSessionLeaving();
  }
  // The three strings go both ways: the framework gets copies it may change, and the result is
  // written back over the caller's strings. Without a framework object they stay as they were.
  void OnSessionNotice(std::string& first, std::string& second, std::string& third) override {
    if (g_pKestra == nullptr) return;
    // The copies are made from C strings, so text after an embedded zero character is dropped and
    // does not come back.
    CString a(first.c_str()), b(second.c_str()), c(third.c_str());
    g_pKestra->OnSessionNotice(a, b, c);
    first = a.GetString();
    second = b.GetString();
    third = c.GetString();
  }
  void OnPlayerJoined(int32_t player, const std::string& name) override {
    if (g_pKestra != nullptr) g_pKestra->OnPlayerJoined(player, CString(name.c_str()));
  }
  void OnPlayerConnected(int32_t player) override {
    if (g_pKestra != nullptr) g_pKestra->OnPlayerConnected(player);
  }
  void OnPlayerLeft(int32_t player, const std::string& name) override {
    if (g_pKestra != nullptr) g_pKestra->OnPlayerLeft(player, CString(name.c_str()));
  }
  bool IsFilteredPacket(const void* packet, int32_t size) override {
    // Any non-zero answer counts as filtered; without a framework object no packet is.
    return g_pKestra != nullptr && g_pKestra->IsFilteredPacket(packet, size) != 0;
  }
  void DisplayWorldText(const char* speaker, const char* text, int32_t flag) override {
    // The world screen comes from the screen base links here, while SwitchToWorldScreen below
    // takes it from the application object.
    CScreenWorld* world = GetScreenBaseLinks().world;
    if (world != nullptr) world->DisplayText(CString(speaker), CString(text), -1, flag);
  }
  void SwitchToWorldScreen() override {
    CVortanEngine* active = Active();
    CVortanEngine* world = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorld : nullptr;
    if (world != nullptr && active != nullptr && active != world) active->SwitchToEngine(world);
  }
  void LogoutSession() override {
    if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pMultiPlayer != nullptr) g_pVortanKestra->m_pMultiPlayer->Logout();
  }
  void ExitProgram() override {
    if (g_pVortanKestra != nullptr) g_pVortanKestra->Exit(-1, nullptr, nullptr);
  }
  void SaveOptions() override {
    if (g_pVortanKestra == nullptr) return;
    // The application's own save runs first, so the check for changes that follows also covers
    // anything it altered.
    g_pVortanKestra->SaveOptions();
    SaveOptionsIfChanged();
  }
  void SetDisplaySubtitles(bool on) override {
    if (g_pKestra != nullptr) g_pKestra->m_nDisplaySubtitles = on ? 1 : 0;
  }
  void MarkMovieWatched(const char* movie) override {
    if (g_pVortanKestra != nullptr) g_pVortanKestra->MarkMovieWatched(movie);
  }
  // Returns copies of the names, so the result stays valid after the list they came from is
  // deleted.
  std::vector<std::string> WatchedMovies() override {
    std::vector<std::string> names;
    if (g_pVortanKestra == nullptr) return names;
    // The list is handed over to this method, which must delete it on the way out.
    CStringList* list = g_pVortanKestra->GetWatchedMovieList();
    // GetNext returns the name at the position and moves the position on, to null after the last
    // one. A list of two names takes two passes, and an empty list starts at null and takes none.
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) names.emplace_back(list->GetNext(at).GetString());
    delete list;
    return names;
  }
  void SetMoviePlaying(bool on) override {
    if (g_pKestra != nullptr) g_pKestra->m_bMoviePlaying = on;
  }
  bool HasAddOn(const char* name) override { return g_pVortanKestra != nullptr && g_pVortanKestra->HasDLC(name); }
  bool IsAddOnEnabled(const char* contentName) override {
    return g_pVortanKestra != nullptr && g_pVortanKestra->IsDLCEnabled(contentName);
  }
};

}  // namespace

// The host is built on the first call and lasts until the program ends, so the reference stays
// good while the framework and application objects come and go.
AppHost& ApplicationHost() {
  static ApplicationHostImpl host;
  return host;
}

}  // namespace vortan
