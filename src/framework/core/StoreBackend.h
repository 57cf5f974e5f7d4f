// The store platform's backend interface, and the loader of the platform's own library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vortan {

// What an asynchronous platform call delivers; each call kind fills its part.
struct StoreCallResult {
  int32_t result = 0;         // the platform's result code; 1 is success
  uint64_t itemId = 0;        // item creation: the new item; item details: the item
  uint64_t queryHandle = 0;   // published-items query: the query the page belongs to
  uint32_t resultCount = 0;   // published-items query: items on this page
  uint32_t totalMatching = 0; // published-items query: items matching over all pages
};

// One item of a published-items query page.
struct StoreItemSummary {
  uint64_t itemId = 0;
  std::string title;
};

// Receives the results of bound calls while the backend pumps its callbacks.
class StoreResultSink {
 public:
  virtual ~StoreResultSink() = default;
  virtual void OnCallResult(uint64_t handle, int32_t callbackId, const StoreCallResult& result, bool ioFailure) = 0;
};

// The minidump writer the platform offers to the crash handler.
using StoreMiniDumpWriter = void (*)(uint32_t exceptionCode, void* exceptionInfo, uint32_t buildId);

// Everything the program asks of the store platform: initialisation and the
// pump, call-result binding, and the user, user-statistics, remote-storage
// and user-generated-content services. The library backend maps it onto
// the platform's entry points; tests put a scriptable fake behind it. An
// entry point or service the platform lacks answers empty values.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;

  virtual bool Init() = 0;
  virtual void Shutdown() = 0;
  // Delivers finished bound calls to `sink`.
  virtual void RunCallbacks(StoreResultSink& sink) = 0;
  virtual void RegisterCallResult(uint64_t handle, int32_t callbackId, uint32_t resultSize) = 0;
  virtual void UnregisterCallResult(uint64_t handle, int32_t callbackId) = 0;
  virtual StoreMiniDumpWriter MiniDumpWriter() = 0;

  // User and user statistics.
  virtual uint64_t UserId() = 0;
  virtual void RequestCurrentStats() = 0;
  virtual void SetAchievement(const char* id) = 0;
  virtual void StoreStats() = 0;
  virtual void ResetAllStats(bool achievementsToo) = 0;

  // Remote storage (the cloud).
  virtual int32_t FileCount() = 0;
  virtual std::string FileNameAndSize(int32_t index, int32_t& size) = 0;
  virtual int32_t FileRead(const char* name, void* buffer, int32_t size) = 0;
  virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
  virtual bool FileDelete(const char* name) = 0;
  virtual int64_t FileTimestamp(const char* name) = 0;
  virtual bool Quota(uint64_t& total, uint64_t& available) = 0;

  // User-generated content (the workshop). Handles of 0 mean the call failed.
  virtual uint32_t SubscribedItems(uint64_t* ids, uint32_t maxCount) = 0;
  virtual uint64_t RequestItemDetails(uint64_t itemId, uint32_t maxAgeSeconds) = 0;
  virtual bool ItemInstallFolder(uint64_t itemId, std::string& folder) = 0;
  virtual uint64_t CreateUserItemsQuery(uint32_t accountId, int32_t listKind, int32_t itemKind, int32_t sortOrder,
                                        uint32_t creatorApp, uint32_t consumerApp, uint32_t page) = 0;
  virtual uint64_t SendQuery(uint64_t query) = 0;
  virtual bool QueryResult(uint64_t query, uint32_t index, StoreItemSummary& out) = 0;
  virtual void ReleaseQuery(uint64_t query) = 0;
  virtual uint64_t CreateItem(uint32_t appId, int32_t fileType) = 0;
  virtual uint64_t StartItemUpdate(uint32_t appId, uint64_t itemId) = 0;
  virtual bool SetItemTitle(uint64_t update, const char* title) = 0;
  virtual bool SetItemContent(uint64_t update, const char* folder) = 0;
  virtual uint64_t SubmitItemUpdate(uint64_t update, const char* changeNote) = 0;
};

// The library names tried, in order.
inline constexpr const char* kStoreLibraryNames[] = {"steam_api", "libsteam_api.dylib", "libsteam_api.so"};

// What the library backend expects of the platform's library, all plain C:
// - the ten entry points "SteamAPI_Init", "SteamAPI_Shutdown",
//   "SteamAPI_RunCallbacks", "SteamAPI_RegisterCallResult",
//   "SteamAPI_UnregisterCallResult", "SteamAPI_WriteMiniDump" and the
//   service accessors "SteamUser", "SteamUserStats", "SteamRemoteStorage",
//   "SteamUGC", each answering its service's handle;
// - one function per service call, named accessor + "_" + call (for example
//   "SteamRemoteStorage_FileWrite"), taking the service's handle first; the
//   signatures are the Store* function types in StoreBackend.cpp;
// - call results: RegisterCallResult(record, handle) binds one
//   StoreCallbackRecord to a call handle, UnregisterCallResult(record,
//   handle) unbinds it, and RunCallbacks calls record->run(record, result
//   bytes, input/output failure, handle) once for every finished bound call
//   (the record unbinds itself from inside run); the result bytes are the
//   little-endian record of that call kind (sizes fixed by the callback id:
//   24, 24, 8 and 9784 bytes).
// A missing accessor or call function answers empty values.
struct StoreCallbackRecord {
  void (*run)(StoreCallbackRecord* self, const void* result, bool ioFailure, uint64_t handle);
  int32_t callbackId;
  uint32_t resultSize;
  void* owner;  // the backend's own; the library leaves it alone
};

// Loads the platform's library through SDL's shared-object loader and
// resolves its entry points by name. Null, with the log line "Steam not
// found", when no name loads.
std::unique_ptr<StoreBackend> LoadStoreLibrary();
// The same over other names or paths, tried in order (tests).
std::unique_ptr<StoreBackend> LoadStoreLibrary(const std::vector<std::string>& names);

// A finished call's result record, read field by field: false (and `out`
// cleared) when `size` is not the record size of `callbackId` or the id is
// not one of the four call kinds.
bool ReadStoreCallResult(int32_t callbackId, const void* data, size_t size, StoreCallResult& out);

}  // namespace vortan
