// A stand-in for the store platform's library, built by the tests: the functions the library backend looks up, with scripted answers.
//
// The platform keeps its cloud files, achievements and published items in
// memory. Asynchronous calls finish at once: their result waits until the
// next pump and goes to the record bound to its handle. StandIn_* functions
// let a test script and inspect it.
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Record {  // the backend's call-result record, as its header lays it out
  void (*run)(Record* self, const void* result, bool ioFailure, uint64_t handle);
  int32_t callbackId;
  uint32_t resultSize;
  void* owner;
};

struct Finished {
  uint64_t handle;
  int32_t callbackId;
  std::vector<uint8_t> bytes;
};

struct Item {
  uint64_t id;
  std::string title;
};

struct Platform {
  bool initAnswer = true;
  bool running = false;
  std::map<std::string, std::vector<uint8_t>> files;  // in the platform's order: by name
  std::map<std::string, int64_t> stamps;
  int64_t clock = 1700000000;
  uint64_t quotaTotal = 1000000, quotaAvailable = 1000000;
  std::set<std::string> achievements, pendingAchievements;
  int storedStats = 0;
  std::vector<Item> published;
  uint64_t nextHandle = 100;
  uint64_t nextItem = 5000;
  std::map<uint64_t, uint32_t> queryPages;  // query handle -> page
  std::multimap<uint64_t, Record*> bound;
  std::vector<Finished> finished;
  std::string log;
};

Platform g;
int g_services[4];  // the four services' handles: only their addresses matter

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  Put32(b, at, uint32_t(v));
  Put32(b, at + 4, uint32_t(v >> 32));
}

uint64_t Finish(int32_t callbackId, std::vector<uint8_t> bytes) {
  uint64_t handle = g.nextHandle++;
  g.finished.push_back({handle, callbackId, std::move(bytes)});
  return handle;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT bool SteamAPI_Init() {
  g.running = g.initAnswer;
  return g.initAnswer;
}
EXPORT void SteamAPI_Shutdown() {
  g.running = false;
  g.log += "shutdown;";
}
EXPORT void SteamAPI_RunCallbacks() {
  std::vector<Finished> ready;
  ready.swap(g.finished);
  for (Finished& f : ready) {
    Record* record = nullptr;
    auto range = g.bound.equal_range(f.handle);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second->callbackId == f.callbackId) record = it->second;
    }
    if (record == nullptr) {
      g.finished.push_back(std::move(f));  // bound later, delivered later
      continue;
    }
    record->run(record, f.bytes.data(), false, f.handle);
  }
}
EXPORT void SteamAPI_RegisterCallResult(Record* record, uint64_t handle) { g.bound.emplace(handle, record); }
EXPORT void SteamAPI_UnregisterCallResult(Record* record, uint64_t handle) {
  auto range = g.bound.equal_range(handle);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == record) {
      g.bound.erase(it);
      return;
    }
  }
}
EXPORT void SteamAPI_WriteMiniDump(uint32_t, void*, uint32_t) {}

EXPORT void* SteamUser() { return g.running ? &g_services[0] : nullptr; }
EXPORT void* SteamUserStats() { return g.running ? &g_services[1] : nullptr; }
EXPORT void* SteamRemoteStorage() { return g.running ? &g_services[2] : nullptr; }
EXPORT void* SteamUGC() { return g.running ? &g_services[3] : nullptr; }

// ---- user and statistics ----
EXPORT uint64_t SteamUser_GetSteamID(void* user) { return user == &g_services[0] ? 0x0110000100ABCDEFull : 0; }
EXPORT bool SteamUserStats_RequestCurrentStats(void*) {
  g.log += "stats requested;";
  return true;
}
EXPORT bool SteamUserStats_SetAchievement(void*, const char* name) {
  g.pendingAchievements.insert(name);
  return true;
}
EXPORT bool SteamUserStats_StoreStats(void*) {
  g.achievements.insert(g.pendingAchievements.begin(), g.pendingAchievements.end());
  g.pendingAchievements.clear();
  ++g.storedStats;
  return true;
}
EXPORT bool SteamUserStats_ResetAllStats(void*, bool achievementsToo) {
  if (achievementsToo) g.achievements.clear();
  return true;
}

// ---- remote storage ----
EXPORT int32_t SteamRemoteStorage_GetFileCount(void*) { return int32_t(g.files.size()); }
EXPORT const char* SteamRemoteStorage_GetFileNameAndSize(void*, int32_t index, int32_t* size) {
  if (index < 0 || size_t(index) >= g.files.size()) return nullptr;
  auto it = g.files.begin();
  std::advance(it, index);
  *size = int32_t(it->second.size());
  return it->first.c_str();
}
EXPORT int32_t SteamRemoteStorage_FileRead(void*, const char* name, void* buffer, int32_t size) {
  auto it = g.files.find(name);
  if (it == g.files.end() || size < 0) return 0;
  int32_t n = size < int32_t(it->second.size()) ? size : int32_t(it->second.size());
  std::memcpy(buffer, it->second.data(), size_t(n));
  return n;
}
EXPORT bool SteamRemoteStorage_FileWrite(void*, const char* name, const void* data, int32_t size) {
  if (size < 0 || uint64_t(size) > g.quotaAvailable) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  g.files[name].assign(bytes, bytes + size);
  g.stamps[name] = ++g.clock;
  return true;
}
EXPORT bool SteamRemoteStorage_FileDelete(void*, const char* name) {
  g.stamps.erase(name);
  return g.files.erase(name) != 0;
}
EXPORT int64_t SteamRemoteStorage_GetFileTimestamp(void*, const char* name) {
  auto it = g.stamps.find(name);
  return it == g.stamps.end() ? 0 : it->second;
}
EXPORT bool SteamRemoteStorage_GetQuota(void*, uint64_t* total, uint64_t* available) {
  *total = g.quotaTotal;
  *available = g.quotaAvailable;
  return true;
}

// ---- user-generated content ----
EXPORT uint32_t SteamUGC_GetSubscribedItems(void*, uint64_t*, uint32_t) { return 0; }
EXPORT uint64_t SteamUGC_RequestUGCDetails(void*, uint64_t item, uint32_t) {
  std::vector<uint8_t> b(9784);
  Put64(b, 0, item);
  Put32(b, 8, 9);  // no such item
  return Finish(3402, std::move(b));
}
EXPORT bool SteamUGC_GetItemInstallInfo(void*, uint64_t, uint64_t*, char*, uint32_t, uint32_t*) { return false; }
EXPORT uint64_t SteamUGC_CreateQueryUserUGCRequest(void*, uint32_t account, int32_t, int32_t, int32_t, uint32_t,
                                                   uint32_t, uint32_t page) {
  g.log += "query account " + std::to_string(account) + " page " + std::to_string(page) + ";";
  uint64_t query = g.nextHandle++;
  g.queryPages[query] = page;
  return query;
}
// One page holds all published items (the stand-in's pages are large).
EXPORT uint64_t SteamUGC_SendQueryUGCRequest(void*, uint64_t query) {
  if (g.queryPages.count(query) == 0) return 0;
  std::vector<uint8_t> b(24);
  Put64(b, 0, query);
  Put32(b, 8, 1);
  Put32(b, 12, uint32_t(g.published.size()));
  Put32(b, 16, uint32_t(g.published.size()));
  return Finish(3401, std::move(b));
}
EXPORT bool SteamUGC_GetQueryUGCResult(void*, uint64_t query, uint32_t index, uint64_t* id, char* title,
                                       uint32_t titleSize) {
  if (g.queryPages.count(query) == 0 || index >= g.published.size() || titleSize == 0) return false;
  *id = g.published[index].id;
  std::strncpy(title, g.published[index].title.c_str(), titleSize - 1);
  title[titleSize - 1] = '\0';
  return true;
}
EXPORT bool SteamUGC_ReleaseQueryUGCRequest(void*, uint64_t query) { return g.queryPages.erase(query) != 0; }
EXPORT uint64_t SteamUGC_CreateItem(void*, uint32_t, int32_t) {
  std::vector<uint8_t> b(24);
  Put32(b, 0, 1);
  Put64(b, 8, g.nextItem++);
  return Finish(3403, std::move(b));
}
EXPORT uint64_t SteamUGC_StartItemUpdate(void*, uint32_t, uint64_t item) {
  g.log += "update " + std::to_string(item) + ";";
  return item + 1000000;
}
EXPORT bool SteamUGC_SetItemTitle(void*, uint64_t, const char* title) {
  g.log += std::string("title ") + title + ";";
  return true;
}
EXPORT bool SteamUGC_SetItemContent(void*, uint64_t, const char*) { return true; }
EXPORT uint64_t SteamUGC_SubmitItemUpdate(void*, uint64_t update, const char* note) {
  g.log += "submit " + std::to_string(update) + " '" + note + "';";
  std::vector<uint8_t> b(8);
  Put32(b, 0, 1);
  return Finish(3404, std::move(b));
}

// ---- scripting and inspection by the tests ----
EXPORT void StandIn_Reset(bool initAnswer) {
  g = Platform();
  g.initAnswer = initAnswer;
}
EXPORT void StandIn_Publish(uint64_t id, const char* title) { g.published.push_back({id, title}); }
EXPORT bool StandIn_HasAchievement(const char* name) { return g.achievements.count(name) != 0; }
EXPORT int StandIn_StoredStats() { return g.storedStats; }
EXPORT const char* StandIn_Log() { return g.log.c_str(); }
EXPORT int StandIn_BoundCount() { return int(g.bound.size()); }
