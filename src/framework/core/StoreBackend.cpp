// The library backend of the store platform: the platform's entry points and service calls loaded by name, call results delivered from its pump.
#include "framework/core/StoreBackend.h"

#include <SDL.h>

#include <cstring>
#include <map>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace vortan {
namespace {

// The call kinds' result records: callback id and size.
constexpr int32_t kItemCreated = 3403;
constexpr int32_t kPublishedQuery = 3401;
constexpr int32_t kItemSubmitted = 3404;
constexpr int32_t kItemDetails = 3402;
// The sizes cover whole records, of which the parser reads just the front: 16 of 24 bytes for a
// created item, 20 of 24 for a query, 4 of 8 for a submitted item and 12 of 9784 for item details.
constexpr uint32_t kItemCreatedSize = 24;
constexpr uint32_t kPublishedQuerySize = 24;
constexpr uint32_t kItemSubmittedSize = 8;
constexpr uint32_t kItemDetailsSize = 9784;

// Joins two 32-bit halves, low half first: a low of 1 and a high of 2 give 0x200000001. A failed
// read answers false.
bool U64(ByteReader& r, uint64_t& v) {
  uint32_t low = 0, high = 0;
  bool ok = r.u32le(low) && r.u32le(high);
  v = uint64_t(low) | (uint64_t(high) << 32);
  return ok;
}

// The service calls, one C function each, the service's handle first.
using UserIdFn = uint64_t (*)(void*);
using BoolFn = bool (*)(void*);
using NameFn = bool (*)(void*, const char*);
using ResetStatsFn = bool (*)(void*, bool);
using FileCountFn = int32_t (*)(void*);
using FileNameAndSizeFn = const char* (*)(void*, int32_t, int32_t*);
using FileReadFn = int32_t (*)(void*, const char*, void*, int32_t);
using FileWriteFn = bool (*)(void*, const char*, const void*, int32_t);
using FileTimestampFn = int64_t (*)(void*, const char*);
using QuotaFn = bool (*)(void*, uint64_t*, uint64_t*);
using SubscribedFn = uint32_t (*)(void*, uint64_t*, uint32_t);
using DetailsFn = uint64_t (*)(void*, uint64_t, uint32_t);
using InstallInfoFn = bool (*)(void*, uint64_t, uint64_t*, char*, uint32_t, uint32_t*);
using CreateQueryFn = uint64_t (*)(void*, uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t);
using HandleFn = uint64_t (*)(void*, uint64_t);
using QueryResultFn = bool (*)(void*, uint64_t, uint32_t, uint64_t*, char*, uint32_t);
using ReleaseQueryFn = bool (*)(void*, uint64_t);
using CreateItemFn = uint64_t (*)(void*, uint32_t, int32_t);
using StartUpdateFn = uint64_t (*)(void*, uint32_t, uint64_t);
using SetTextFn = bool (*)(void*, uint64_t, const char*);
using RegisterFn = void (*)(StoreCallbackRecord*, uint64_t);

// Forwards every call to the library. The services are reached through
// their accessors' handles; a call whose accessor or function the library
// lacks answers the empty value, as the platform without it would.
class LibraryStoreBackend final : public StoreBackend {
 public:
  // Takes over the library handle, which the destructor unloads. An entry point the library lacks
  // stays null and is tested before use.
  explicit LibraryStoreBackend(void* library) : library_(library) {
    init_ = Fn<bool (*)()>("SteamAPI_Init");
    shutdown_ = Fn<void (*)()>("SteamAPI_Shutdown");
    runCallbacks_ = Fn<void (*)()>("SteamAPI_RunCallbacks");
    register_ = Fn<RegisterFn>("SteamAPI_RegisterCallResult");
    unregister_ = Fn<RegisterFn>("SteamAPI_UnregisterCallResult");
    miniDump_ = Fn<StoreMiniDumpWriter>("SteamAPI_WriteMiniDump");
  }
  ~LibraryStoreBackend() override {
    // Records still bound would be called after they are gone.
    for (auto& [key, record] : records_) {
      // This has to come before the unload below, since unregister_ points into the library's
      // code. Shutdown is a separate call that the destructor does not make.
      if (unregister_) unregister_(&record, key.first);
    }
    records_.clear();
    SDL_UnloadObject(library_);
  }

  // Until this succeeds the service handles are null, so the service calls below answer their
  // empty values without reaching the library.
  bool Init() override {
    if (init_ == nullptr || !init_()) return false;
    // The accessors answer only once the platform runs.
    user_ = Service("SteamUser");
    stats_ = Service("SteamUserStats");
    storage_ = Service("SteamRemoteStorage");
    ugc_ = Service("SteamUGC");
    return true;
  }
  void Shutdown() override {
    if (shutdown_) shutdown_();
  }
  void RunCallbacks(StoreResultSink& sink) override {
    if (!runCallbacks_) return;
    // The sink is known only while the pump runs, so it need not outlive this call. Putting the
    // previous one back, not null, lets a sink pump again from inside a delivery without cutting
    // off the outer pump.
    StoreResultSink* previous = sink_;
    sink_ = &sink;
    runCallbacks_();
    sink_ = previous;
  }
  // Binds a started call to Deliver. Handle 0 is what the calls below answer when nothing was
  // started, so it is ignored, as is a pair that is already bound.
  void RegisterCallResult(uint64_t handle, int32_t callbackId, uint32_t resultSize) override {
    if (!register_ || handle == 0) return;
    auto key = std::make_pair(handle, callbackId);
    if (records_.count(key) != 0) return;
    // The record is made inside the map before the library sees it, because the library keeps this
    // very address until the record is unregistered. A local copy would be gone by the time the
    // result arrives.
    StoreCallbackRecord& record = records_[key];
    // Deliver is a static function, so the record carries this object as its owner for the way
    // back.
    record = {&LibraryStoreBackend::Deliver, callbackId, resultSize, this};
    register_(&record, handle);
  }
  void UnregisterCallResult(uint64_t handle, int32_t callbackId) override {
    auto it = records_.find(std::make_pair(handle, callbackId));
    if (it == records_.end()) return;
    // The library lets go of the record before the erase frees it. A pair that has already been
    // delivered is not found above and needs nothing.
    if (unregister_) unregister_(&it->second, handle);
    records_.erase(it);
  }
  StoreMiniDumpWriter MiniDumpWriter() override { return miniDump_; }

  uint64_t UserId() override { return Call<UserIdFn>(user_, "SteamUser_GetSteamID", uint64_t(0)); }
  void RequestCurrentStats() override { Call<BoolFn>(stats_, "SteamUserStats_RequestCurrentStats", false); }
  void SetAchievement(const char* id) override { Call<NameFn>(stats_, "SteamUserStats_SetAchievement", false, id); }
  void StoreStats() override { Call<BoolFn>(stats_, "SteamUserStats_StoreStats", false); }
  void ResetAllStats(bool achievementsToo) override {
    Call<ResetStatsFn>(stats_, "SteamUserStats_ResetAllStats", false, achievementsToo);
  }

  int32_t FileCount() override { return Call<FileCountFn>(storage_, "SteamRemoteStorage_GetFileCount", int32_t(0)); }
  std::string FileNameAndSize(int32_t index, int32_t& size) override {
    size = 0;
    const char* name = Call<FileNameAndSizeFn>(storage_, "SteamRemoteStorage_GetFileNameAndSize",
                                               static_cast<const char*>(nullptr), index, &size);
    // The call may have written a size even though it gave no name; an empty name then always
    // comes with size 0.
    if (name == nullptr) size = 0;
    return name != nullptr ? std::string(name) : std::string();
  }
  int32_t FileRead(const char* name, void* buffer, int32_t size) override {
    return Call<FileReadFn>(storage_, "SteamRemoteStorage_FileRead", int32_t(0), name, buffer, size);
  }
  bool FileWrite(const char* name, const void* data, int32_t size) override {
    return Call<FileWriteFn>(storage_, "SteamRemoteStorage_FileWrite", false, name, data, size);
  }
  bool FileDelete(const char* name) override {
    return Call<NameFn>(storage_, "SteamRemoteStorage_FileDelete", false, name);
  }
  int64_t FileTimestamp(const char* name) override {
    return Call<FileTimestampFn>(storage_, "SteamRemoteStorage_GetFileTimestamp", int64_t(0), name);
  }
  bool Quota(uint64_t& total, uint64_t& available) override {
    total = available = 0;
    bool ok = Call<QuotaFn>(storage_, "SteamRemoteStorage_GetQuota", false, &total, &available);
    // A failed call may have filled one of the two values, so both are cleared again.
    if (!ok) total = available = 0;
    return ok;
  }

  uint32_t SubscribedItems(uint64_t* ids, uint32_t maxCount) override {
    uint32_t count = Call<SubscribedFn>(ugc_, "SteamUGC_GetSubscribedItems", uint32_t(0), ids, maxCount);
    // Callers may walk ids up to this count, so it must not exceed their array: an answer of 12
    // for room of 10 becomes 10.
    return count < maxCount ? count : maxCount;
  }
  uint64_t RequestItemDetails(uint64_t itemId, uint32_t maxAgeSeconds) override {
    return Call<DetailsFn>(ugc_, "SteamUGC_RequestUGCDetails", uint64_t(0), itemId, maxAgeSeconds);
  }
  bool ItemInstallFolder(uint64_t itemId, std::string& folder) override {
    char buffer[4096] = {};
    // The size and the time stamp are asked for because the library's function takes them; neither
    // is passed on.
    uint64_t sizeOnDisk = 0;
    uint32_t stamp = 0;
    bool ok = Call<InstallInfoFn>(ugc_, "SteamUGC_GetItemInstallInfo", false, itemId, &sizeOnDisk, buffer,
                                  uint32_t(sizeof buffer), &stamp);
    // A folder that does not fit the buffer is no folder.
    ok = ok && memchr(buffer, '\0', sizeof buffer) != nullptr;
    folder = ok ? buffer : "";
    return ok;
  }
  // Only builds the query. SendQuery starts it, QueryResult reads its items by index once the
  // result has arrived, and ReleaseQuery frees it, so the handle must be kept until then.
  uint64_t CreateUserItemsQuery(uint32_t accountId, int32_t listKind, int32_t itemKind, int32_t sortOrder,
                                uint32_t creatorApp, uint32_t consumerApp, uint32_t page) override {
    return Call<CreateQueryFn>(ugc_, "SteamUGC_CreateQueryUserUGCRequest", uint64_t(0), accountId, listKind, itemKind,
                               sortOrder, creatorApp, consumerApp, page);
  }
  uint64_t SendQuery(uint64_t query) override {
    return Call<HandleFn>(ugc_, "SteamUGC_SendQueryUGCRequest", uint64_t(0), query);
  }
  bool QueryResult(uint64_t query, uint32_t index, StoreItemSummary& out) override {
    char title[512] = {};
    uint64_t id = 0;
    bool ok = Call<QueryResultFn>(ugc_, "SteamUGC_GetQueryUGCResult", false, query, index, &id, title,
                                  uint32_t(sizeof title));
    // As with the install folder, a title without its end inside the buffer is refused; reading it
    // as text would run past the array. The item id is then given as 0 too.
    ok = ok && memchr(title, '\0', sizeof title) != nullptr;
    out.itemId = ok ? id : 0;
    out.title = ok ? title : "";
    return ok;
  }
  void ReleaseQuery(uint64_t query) override {
    Call<ReleaseQueryFn>(ugc_, "SteamUGC_ReleaseQueryUGCRequest", false, query);
  }
  uint64_t CreateItem(uint32_t appId, int32_t fileType) override {
    return Call<CreateItemFn>(ugc_, "SteamUGC_CreateItem", uint64_t(0), appId, fileType);
  }
  // The handle answered here is what the title, content and submit calls take as `update`; the
  // item id comes from the result of an earlier CreateItem.
  uint64_t StartItemUpdate(uint32_t appId, uint64_t itemId) override {
    return Call<StartUpdateFn>(ugc_, "SteamUGC_StartItemUpdate", uint64_t(0), appId, itemId);
  }
  bool SetItemTitle(uint64_t update, const char* title) override {
    return Call<SetTextFn>(ugc_, "SteamUGC_SetItemTitle", false, update, title);
  }
  bool SetItemContent(uint64_t update, const char* folder) override {
    return Call<SetTextFn>(ugc_, "SteamUGC_SetItemContent", false, update, folder);
  }
  uint64_t SubmitItemUpdate(uint64_t update, const char* changeNote) override {
    return Call<SetTextFn>(ugc_, "SteamUGC_SubmitItemUpdate", uint64_t(0), update, changeNote);
  }

 private:
  // The cast cannot be checked against the library, so F has to match the C function's real
  // signature. A missing function gives null.
  template <typename F>
  F Fn(const char* name) {
    return reinterpret_cast<F>(SDL_LoadFunction(library_, name));
  }
  // Asks the library for a service's handle. A missing accessor gives null, which Call treats like
  // a service that is not there.
  void* Service(const char* accessor) {
    auto get = Fn<void* (*)()>(accessor);
    return get != nullptr ? get() : nullptr;
  }
  // Calls `name` of a service with its handle first; `empty` when the
  // service or the function is missing. Functions are looked up once.
  template <typename F, typename R, typename... Args>
  R Call(void* service, const char* name, R empty, Args... args) {
    // R is deduced from `empty`, which is why callers spell out its type: a plain 0 would make R
    // an int and cut a 64-bit answer.
    if (service == nullptr) return empty;
    auto it = functions_.find(name);
    // A missing function is stored as null, so it is not searched for again on later calls.
    if (it == functions_.end()) it = functions_.emplace(name, SDL_LoadFunction(library_, name)).first;
    if (it->second == nullptr) return empty;
    return static_cast<R>(reinterpret_cast<F>(it->second)(service, args...));
  }

  // The library's pump calls this for a finished bound call. The record is
  // unbound once it has delivered: a slot waits for one result.
  static void Deliver(StoreCallbackRecord* record, const void* result, bool ioFailure, uint64_t handle) {
    auto* self = static_cast<LibraryStoreBackend*>(record != nullptr ? record->owner : nullptr);
    if (self == nullptr) return;
    auto it = self->records_.find(std::make_pair(handle, record->callbackId));
    // Accepts just the record bound under this handle and id, compared by address, so a delivery
    // for a pair that is no longer bound is dropped.
    if (it == self->records_.end() || &it->second != record) return;
    // Copied out because the erase below destroys the record, while both values are still needed
    // for the log line and the sink.
    const int32_t callbackId = record->callbackId;
    const uint32_t size = record->resultSize;
    StoreCallResult parsed;
    // The size is the one given to RegisterCallResult, not one measured by the library; binding a
    // call with the wrong size gets its result refused here.
    bool ok = ReadStoreCallResult(callbackId, result, size, parsed);
    if (self->unregister_) self->unregister_(record, handle);
    // The slot is freed before the sink is called, so the sink may bind further calls, even the
    // same pair. A refused result frees it as well, and the sink then hears nothing of it.
    self->records_.erase(it);
    if (!ok) {
      LogWarn("store platform: result of call kind %d refused (%u bytes)", int(callbackId), unsigned(size));
      return;
    }
    // Outside RunCallbacks there is no sink, and the result is dropped. An I/O failure does not
    // stop delivery; the sink gets the flag beside the parsed values and has to test it.
    if (self->sink_ != nullptr) self->sink_->OnCallResult(handle, callbackId, parsed, ioFailure);
  }

  void* library_;
  bool (*init_)() = nullptr;
  void (*shutdown_)() = nullptr;
  void (*runCallbacks_)() = nullptr;
  RegisterFn register_ = nullptr;
  RegisterFn unregister_ = nullptr;
  StoreMiniDumpWriter miniDump_ = nullptr;
  // Service handles, null until Init has succeeded; the library owns what they point to.
  void* user_ = nullptr;
  void* stats_ = nullptr;
  void* storage_ = nullptr;
  void* ugc_ = nullptr;
  // Looked-up functions by name, with null for those the library lacks. They point into the
  // library and so are of use only while it is loaded.
  std::map<std::string, void*> functions_;
  // Bound calls by (handle, callback id); a map keeps each record's address
  // while the library holds it.
  std::map<std::pair<uint64_t, int32_t>, StoreCallbackRecord> records_;
  StoreResultSink* sink_ = nullptr;
};

}  // namespace

// Parses a raw result record into `out`, which is cleared first and filled only when the whole
// parse succeeds, so a refusal leaves no half-read values. An unknown callback id is refused.
bool ReadStoreCallResult(int32_t callbackId, const void* data, size_t size, StoreCallResult& out) {
  out = StoreCallResult();
  uint32_t expected = 0;
  switch (callbackId) {
    case kItemCreated: expected = kItemCreatedSize; break;
    case kPublishedQuery: expected = kPublishedQuerySize; break;
    case kItemSubmitted: expected = kItemSubmittedSize; break;
    case kItemDetails: expected = kItemDetailsSize; break;
    default: return false;
  }
  // The size must match exactly; a longer record is refused like a shorter one, since its layout
  // cannot be the one read below.
  if (data == nullptr || size != expected) return false;
  ByteReader r(data, size);
  StoreCallResult v;
  uint32_t pad = 0;
  switch (callbackId) {
    case kItemCreated:  // result, 4 bytes of padding, the new item
      r.i32le(v.result);
      r.u32le(pad);
      U64(r, v.itemId);
      break;
    case kPublishedQuery:  // the query, result, items on the page, items over all pages
      U64(r, v.queryHandle);
      r.i32le(v.result);
      r.u32le(v.resultCount);
      r.u32le(v.totalMatching);
      break;
    case kItemSubmitted:  // result
      r.i32le(v.result);
      break;
    case kItemDetails:  // the item, result, then details nobody reads
      U64(r, v.itemId);
      r.i32le(v.result);
      break;
  }
  // The reads above ignore their own answers; this one check stands for them.
  if (!r.ok()) return false;
  out = v;
  return true;
}

// Tries the names in order and takes the first library that loads, handing it to the backend.
// Entry points are not checked here: a library without the start function still gives a backend,
// whose Init then answers false.
std::unique_ptr<StoreBackend> LoadStoreLibrary(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (void* library = SDL_LoadObject(name.c_str())) return std::make_unique<LibraryStoreBackend>(library);
  }
  LogInfo("Steam not found");
  return nullptr;
}

std::unique_ptr<StoreBackend> LoadStoreLibrary() {
  return LoadStoreLibrary(std::vector<std::string>(std::begin(kStoreLibraryNames), std::end(kStoreLibraryNames)));
}

}  // namespace vortan
