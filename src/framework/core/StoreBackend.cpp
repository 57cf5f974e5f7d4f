// The library backend of the store platform: the platform's entry points loaded by name.
#include "framework/core/StoreBackend.h"

#include <SDL.h>

#include "framework/core/Log.h"

namespace vortan {
namespace {

// The entry points with plain C signatures are called directly. The
// platform's services are objects whose layouts belong to its own headers,
// which this program does not carry: their accessors are resolved and kept,
// and their calls answer empty values, as for a platform without them.
class LibraryStoreBackend final : public StoreBackend {
 public:
  explicit LibraryStoreBackend(void* library) : library_(library) {
    init_ = reinterpret_cast<bool (*)()>(SDL_LoadFunction(library, "SteamAPI_Init"));
    shutdown_ = reinterpret_cast<void (*)()>(SDL_LoadFunction(library, "SteamAPI_Shutdown"));
    runCallbacks_ = reinterpret_cast<void (*)()>(SDL_LoadFunction(library, "SteamAPI_RunCallbacks"));
    registerCallResult_ = SDL_LoadFunction(library, "SteamAPI_RegisterCallResult");
    unregisterCallResult_ = SDL_LoadFunction(library, "SteamAPI_UnregisterCallResult");
    miniDump_ = reinterpret_cast<StoreMiniDumpWriter>(SDL_LoadFunction(library, "SteamAPI_WriteMiniDump"));
    for (int i = 0; i < 4; ++i) accessors_[i] = SDL_LoadFunction(library, kAccessors[i]);
  }
  ~LibraryStoreBackend() override { SDL_UnloadObject(library_); }

  bool Init() override { return init_ != nullptr && init_(); }
  void Shutdown() override {
    if (shutdown_) shutdown_();
  }
  void RunCallbacks(StoreResultSink&) override {
    if (runCallbacks_) runCallbacks_();
  }
  void RegisterCallResult(uint64_t, int32_t, uint32_t) override {}
  void UnregisterCallResult(uint64_t, int32_t) override {}
  StoreMiniDumpWriter MiniDumpWriter() override { return miniDump_; }

  uint64_t UserId() override { return 0; }
  void RequestCurrentStats() override {}
  void SetAchievement(const char*) override {}
  void StoreStats() override {}
  void ResetAllStats(bool) override {}

  int32_t FileCount() override { return 0; }
  std::string FileNameAndSize(int32_t, int32_t& size) override {
    size = 0;
    return {};
  }
  int32_t FileRead(const char*, void*, int32_t) override { return 0; }
  bool FileWrite(const char*, const void*, int32_t) override { return false; }
  bool FileDelete(const char*) override { return false; }
  int64_t FileTimestamp(const char*) override { return 0; }
  bool Quota(uint64_t& total, uint64_t& available) override {
    total = available = 0;
    return false;
  }

  uint32_t SubscribedItems(uint64_t*, uint32_t) override { return 0; }
  uint64_t RequestItemDetails(uint64_t, uint32_t) override { return 0; }
  bool ItemInstallFolder(uint64_t, std::string&) override { return false; }
  uint64_t CreateUserItemsQuery(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) override {
    return 0;
  }
  uint64_t SendQuery(uint64_t) override { return 0; }
  bool QueryResult(uint64_t, uint32_t, StoreItemSummary&) override { return false; }
  void ReleaseQuery(uint64_t) override {}
  uint64_t CreateItem(uint32_t, int32_t) override { return 0; }
  uint64_t StartItemUpdate(uint32_t, uint64_t) override { return 0; }
  bool SetItemTitle(uint64_t, const char*) override { return false; }
  bool SetItemContent(uint64_t, const char*) override { return false; }
  uint64_t SubmitItemUpdate(uint64_t, const char*) override { return 0; }

 private:
  static constexpr const char* kAccessors[4] = {"SteamUGC", "SteamRemoteStorage", "SteamUserStats", "SteamUser"};
  void* library_;
  bool (*init_)() = nullptr;
  void (*shutdown_)() = nullptr;
  void (*runCallbacks_)() = nullptr;
  void* registerCallResult_ = nullptr;
  void* unregisterCallResult_ = nullptr;
  StoreMiniDumpWriter miniDump_ = nullptr;
  void* accessors_[4] = {};
};

}  // namespace

std::unique_ptr<StoreBackend> LoadStoreLibrary() {
  for (const char* name : kStoreLibraryNames) {
    if (void* library = SDL_LoadObject(name)) return std::make_unique<LibraryStoreBackend>(library);
  }
  LogInfo("Steam not found");
  return nullptr;
}

}  // namespace vortan
