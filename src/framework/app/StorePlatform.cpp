// The store platform: construction, call results, cloud storage, workshop and achievements.
#include "framework/app/StorePlatform.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/app/CrashHandler.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/CFile.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CloudSave.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"

namespace vortan {

// Links the application to a store backend: it mirrors cloud saves in the user folder, installs
// subscribed workshop items, uploads mods and forwards achievements. Slow requests go through
// StartCall, which keeps the handle and its handler in one of four slots; OnCallResult finds the
// slot again and runs the handler, which may start the next request of its chain.
// RunPlatformCallbacks has to be called regularly for this to move on. Without a successful Init,
// no cloud, workshop or achievement request reaches the platform. Cloud failures are reported as
// SDL events, upload progress through the message callback.
CString StoreItemIdText(uint64_t id) {
  // The longest text, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(static_cast<uint32_t>(id)));
  return CString(text);
}

}  // namespace vortan

namespace {

// The keys of this options section are item ids as StoreItemIdText writes them; the values are "1"
// or "0".
constexpr const char kWorkshopSection[] = "Workshop Enabled";
constexpr uint32_t kDetailsMaxAgeSeconds = 60;

// SDL copies the event into its queue, so a local variable is enough here.
void PostCloudEvent(int32_t code) {
  SDL_Event event{};
  event.type = CStorePlatform::kCloudEventType;
  event.user.code = code;
  SDL_PushEvent(&event);
}

// The platform's time stamp as unsigned decimal text, no line end.
bool WriteTimestamp(const std::string& path, int64_t stamp) {
  CFile file;
  if (!file.Open(dimmResolvedPath(path.c_str()).c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
  char text[32];
  // Twenty digits are the most an unsigned 64-bit value needs, so the text fits. A short write
  // makes the result false just as a failed open does.
  int n = std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(stamp));
  bool ok = file.Write(text, uint32_t(n)) == uint32_t(n);
  file.Close();
  return ok;
}

}  // namespace

CStorePlatform::CStorePlatform() : m_backend(vortan::LoadStoreLibrary()) { Construct(); }

// Takes ownership of a ready backend; a null one is accepted and leaves the platform
// uninitialised.
CStorePlatform::CStorePlatform(std::unique_ptr<vortan::StoreBackend> backend) : m_backend(std::move(backend)) {
  Construct();
}

void CStorePlatform::Construct() {
  // The platform's dump writer serves the crash handler whenever the
  // library is loaded, initialised or not.
  if (m_backend && m_backend->MiniDumpWriter()) SetCrashMiniDumpWriter(m_backend->MiniDumpWriter());
  // A backend that fails Init is kept, because its dump writer is already in use.
  if (!m_backend || !m_backend->Init()) return;
  // Set only with a backend present, so methods that test this flag use m_backend without a null
  // check.
  m_bInitialised = 1;
  // Steam expects the current stats to be requested before achievements are set.
  m_backend->RequestCurrentStats();
  m_userId = m_backend->UserId();
  m_stagingFolder = (std::string(GetInstallFolder().GetString()) + "/mod_staging").c_str();
}

CStorePlatform::~CStorePlatform() {
  if (!m_backend) return;
  // The crash handler must let go of the writer before the backend that provides it is shut down
  // and destroyed.
  if (m_backend->MiniDumpWriter()) SetCrashMiniDumpWriter(nullptr);
  m_backend->Shutdown();
  for (CallResultSlot* slot : {&m_itemCreation, &m_publishedQuery, &m_itemSubmission, &m_itemDetails}) {
    if (slot->pending != 0) m_backend->UnregisterCallResult(slot->pending, slot->callbackId);
    slot->pending = 0;
  }
}

void CStorePlatform::RunPlatformCallbacks() {
  if (m_bInitialised) m_backend->RunCallbacks(*this);
}

vortan::StoreMiniDumpWriter CStorePlatform::GetMiniDumpWriter() const {
  return m_backend ? m_backend->MiniDumpWriter() : nullptr;
}

void CStorePlatform::StartCall(CallResultSlot& slot, uint64_t handle, Handler handler) {
  // A slot waits for one call: a new call forgets the previous one.
  if (slot.pending != 0) m_backend->UnregisterCallResult(slot.pending, slot.callbackId);
  // A handle of 0 leaves the slot idle: nothing is registered, and OnCallResult skips the slot.
  slot.pending = handle;
  slot.handler = handler;
  if (handle != 0) m_backend->RegisterCallResult(handle, slot.callbackId, slot.resultSize);
}

void CStorePlatform::OnCallResult(uint64_t handle, int32_t callbackId, const vortan::StoreCallResult& result,
                                  bool ioFailure) {
  for (CallResultSlot* slot : {&m_itemCreation, &m_publishedQuery, &m_itemSubmission, &m_itemDetails}) {
    // Both the callback id and the handle must match, so a late result of a replaced call is
    // dropped.
    if (slot->callbackId != callbackId || slot->pending == 0 || slot->pending != handle) continue;
    // Cleared before the handler runs, because the handler may start a new call in this same slot,
    // as OnItemDetails and OnPublishedQuery do. Clearing it afterwards would wipe the new handle.
    slot->pending = 0;
    if (slot->handler) (this->*slot->handler)(result, ioFailure);
    return;
  }
}

// ---- cloud storage ----

void CStorePlatform::DeleteCloudSave(const char* name) {
  if (!m_bInitialised || !name) return;
  // Callers pass the name without its suffix. The local copy and its version file stay where they
  // are.
  m_backend->FileDelete((std::string(name) + ".cloud").c_str());
}

void CStorePlatform::FetchCloudSaves() {
  if (!m_bInitialised) {
    m_nCloudLoadState = -1;
    return;
  }
  // The state stays 0 when files are merely skipped; a failed local write turns it to -1 and ends
  // the fetch, keeping the files already copied.
  m_nCloudLoadState = 0;
  dimmCreateDirectories("home:/cloudsave");
  int32_t count = m_backend->FileCount();
  for (int32_t i = 0; i < count; ++i) {
    int32_t size = 0;
    std::string name = m_backend->FileNameAndSize(i, size);
    vortan::LogInfo("%s: %d bytes", name.c_str(), size);
    // The length test comes first, as size() - 6 would wrap round for a shorter name.
    if (name.size() < 6 || name.compare(name.size() - 6, 6, ".cloud") != 0) continue;
    // The name comes from the platform: it must not lead out of the folder.
    if (!vortan::IsSafeCloudName(name) || size < 0) {
      vortan::LogWarn("%s: cloud file name or size refused, skipped", name.c_str());
      continue;
    }
    // The extra byte keeps the buffer non-empty for a file of 0 bytes.
    std::vector<uint8_t> data(size_t(size) + 1);
    int32_t got = m_backend->FileRead(name.c_str(), data.data(), size);
    if (got != size) {
      vortan::LogWarn("%s: the cloud delivered %d of %d bytes, skipped", name.c_str(), got, size);
      continue;
    }
    std::string local = "home:/cloudsave/" + name;
    CFile file;
    if (!file.Open(dimmResolvedPath(local.c_str()).c_str(), CFile::modeCreate | CFile::typeBinary | CFile::modeWrite) ||
        file.Write(data.data(), uint32_t(size)) != uint32_t(size)) {
      vortan::LogError("%s: cannot write the cloud copy", local.c_str());
      m_nCloudLoadState = -1;
      PostCloudEvent(kCloudEventLocalWrite);
      return;
    }
    file.Close();
    // The version is written after the data, so a failed copy never gets a new version beside it.
    if (!WriteTimestamp(local + ".meta", m_backend->FileTimestamp(name.c_str()))) {
      vortan::LogError("%s.meta: cannot write the cloud version", local.c_str());
      m_nCloudLoadState = -1;
      PostCloudEvent(kCloudEventMetaWrite);
      return;
    }
  }
}

void CStorePlatform::SyncCloudSave(const char* name) {
  if (!m_bInitialised || !name) return;
  std::string base = name;
  // The first underscore divides the name, so "save_Camp_2" gives "save" and "Camp_2"; later
  // underscores belong to the second half.
  size_t underscore = base.find('_');
  // The second version file goes into the save's own folder, named by the
  // two halves of the name: neither may step out of the user folder.
  if (!vortan::IsSafeCloudName(base + ".cloud") || underscore == std::string::npos ||
      !vortan::IsSafeCloudPart(base.substr(0, underscore)) || !vortan::IsSafeCloudPart(base.substr(underscore + 1))) {
    vortan::LogError("%s: not a cloud save name", name);
    PostCloudEvent(kCloudEventLocalRead);
    return;
  }
  uint64_t total = 0, available = 0;
  m_backend->Quota(total, available);
  vortan::LogInfo("Steam Cloud Quota: %d / %d bytes", static_cast<int32_t>(total - available),
                  static_cast<int32_t>(total));
  std::string local = "home:/cloudsave/" + base + ".cloud";
  CFile file;
  if (!file.Open(dimmResolvedPath(local.c_str()).c_str(), CFile::modeRead)) {
    PostCloudEvent(kCloudEventLocalRead);
    return;
  }
  uint32_t length = file.GetLength();
  // The limits are checked before reading, so an oversized copy is never
  // held in memory.
  if (length >= uint32_t(kMaxCloudUpload)) {
    PostCloudEvent(kCloudEventTooLarge);
    return;
  }
  if (length > available) {
    PostCloudEvent(kCloudEventQuota);
    return;
  }
  std::vector<uint8_t> data(size_t(length) + 1);
  if (file.Read(data.data(), length) != length) {
    PostCloudEvent(kCloudEventLocalRead);
    return;
  }
  file.Close();
  std::string cloudName = base + ".cloud";
  if (!m_backend->FileWrite(cloudName.c_str(), data.data(), int32_t(length))) return;
  // Asked for only after the upload, because the platform dates the new copy itself.
  int64_t stamp = m_backend->FileTimestamp(cloudName.c_str());
  if (!WriteTimestamp(local + ".meta", stamp)) {
    PostCloudEvent(kCloudEventMetaWrite);
    return;
  }
  // The same stamp goes beside the save itself: "save_Camp_2" gets
  // "home:/save/Camp_2/save_Camp_2.cloud.meta".
  std::string own = "home:/" + base.substr(0, underscore) + "/" + base.substr(underscore + 1) + "/" + cloudName + ".meta";
  if (!WriteTimestamp(own, stamp)) PostCloudEvent(kCloudEventMetaWrite);
}

// ---- workshop: subscribed items ----

void CStorePlatform::StartWorkshopSync() {
  if (!m_bInitialised) return;
  uint64_t ids[kMaxSubscribedItems] = {};
  uint32_t count = m_backend->SubscribedItems(ids, kMaxSubscribedItems);
  // The loop below indexes ids with this count, so it must not exceed the array.
  if (count > kMaxSubscribedItems) count = kMaxSubscribedItems;
  // The names are gathered first, so no option is written while the section is still being walked.
  // The callback has no captures and receives this struct through its context pointer.
  struct Keys {
    std::vector<std::string> names;
  } keys;
  EnumOptionsSection(
      kWorkshopSection, [](const char* key, const char*, void* context) { static_cast<Keys*>(context)->names.push_back(key); },
      &keys);
  for (const std::string& key : keys.names) {
    bool subscribed = false;
    // With keys 7 and 9 stored and only item 7 subscribed, 7 becomes "1" and 9 becomes "0"; keys
    // are not removed.
    for (uint32_t i = 0; i < count; ++i) subscribed |= key == vortan::StoreItemIdText(ids[i]).GetString();
    SetOptionString(kWorkshopSection, key.c_str(), subscribed ? "1" : "0");
  }
  m_nSubscribedCount = m_backend->SubscribedItems(m_subscribed, kMaxSubscribedItems);
  if (m_nSubscribedCount > kMaxSubscribedItems) m_nSubscribedCount = kMaxSubscribedItems;
  // Index of the item whose details are awaited. The sync is done when it reaches the count, which
  // with no subscriptions is at once.
  m_nExaminedItem = 0;
  if (m_nSubscribedCount > 0) RequestDetailsOfCurrent();
}

// Without the platform the sync counts as done, so a caller polling this does not wait for results
// that cannot come.
bool CStorePlatform::IsWorkshopSyncDone() const { return !m_bInitialised || m_nExaminedItem >= m_nSubscribedCount; }

void CStorePlatform::RequestDetailsOfCurrent() {
  // The index must be below the count; both callers check that first.
  uint64_t handle = m_backend->RequestItemDetails(m_subscribed[m_nExaminedItem], kDetailsMaxAgeSeconds);
  StartCall(m_itemDetails, handle, &CStorePlatform::OnItemDetails);
}

void CStorePlatform::OnItemDetails(const vortan::StoreCallResult& result, bool) {
  vortan::LogInfo("OnRequestUGCDetailsCompleted");
  std::string folder;
  // Other results install nothing, but the index below still advances, so one bad item does not
  // hold up the rest.
  if (result.result == 1 && m_backend->ItemInstallFolder(result.itemId, folder)) {
    std::string id = vortan::StoreItemIdText(result.itemId).GetString();
    std::string workshop = std::string(GetInstallFolder().GetString()) + "/workshop";
    dimmCreateDirectories(workshop.c_str());
    CopyFileUtf8((folder + id + "\\" + id + ".mod").c_str(), (workshop + "/" + id + ".mod").c_str());
    EnsureOptionDefault(kWorkshopSection, id.c_str(), "1");
  }
  ++m_nExaminedItem;
  if (m_nExaminedItem < m_nSubscribedCount) RequestDetailsOfCurrent();
}

// ---- workshop: upload ----

void CStorePlatform::UploadWorkshopMod(const char* title) {
  if (!m_bInitialised) {
    if (m_messageCallback) m_messageCallback("ERROR: A connection to steam is required to upload to the workshop.");
    return;
  }
  if (m_messageCallback) m_messageCallback("Uploading your mod: %s.", title ? title : "");
  m_modTitle = title ? title : "";
  // The upload is a chain: the user's published items are searched page by page for this title,
  // then the item found is updated, or a new one is created and filled. The mod is expected in the
  // staging folder as the title plus ".mod".
  m_nQueryPage = 1;
  QueryPublishedPage();
}

void CStorePlatform::QueryPublishedPage() {
  // Only the low 32 bits of the user id are passed; in a 64-bit Steam id they are the account
  // number.
  uint64_t query = m_backend->CreateUserItemsQuery(static_cast<uint32_t>(m_userId), 0, 0, 0, kStoreApplicationId,
                                                   kStoreApplicationId, m_nQueryPage);
  StartCall(m_publishedQuery, m_backend->SendQuery(query), &CStorePlatform::OnPublishedQuery);
}

void CStorePlatform::OnPublishedQuery(const vortan::StoreCallResult& result, bool) {
  std::string staging = m_stagingFolder.GetString();
  std::string staged = staging + "/" + m_modTitle.GetString() + ".mod";
  for (uint32_t i = 0; i < result.resultCount; ++i) {
    vortan::StoreItemSummary item;
    // Titles must match exactly, including case, and the first match is the item that gets
    // updated.
    if (!m_backend->QueryResult(result.queryHandle, i, item) || item.title != m_modTitle.GetString()) continue;
    if (m_messageCallback)
      m_messageCallback("You already have a mod on Workshop with this name. Updating your mod with new files.");
    // Renamed before submission because the whole folder is uploaded, and OnItemDetails looks for
    // the mod under its item id after a download.
    std::rename(staged.c_str(), (staging + "/" + vortan::StoreItemIdText(item.itemId).GetString() + ".mod").c_str());
    uint64_t update = m_backend->StartItemUpdate(kStoreApplicationId, item.itemId);
    m_backend->SetItemContent(update, staging.c_str());
    StartCall(m_itemSubmission, m_backend->SubmitItemUpdate(update, "Content update."),
              &CStorePlatform::OnItemSubmitted);
    // OnItemSubmitted builds the name of the staged file to delete from this id.
    m_publishedId = item.itemId;
    m_backend->ReleaseQuery(result.queryHandle);
    return;
  }
  // Released once the results are read, whichever way the search goes on.
  m_backend->ReleaseQuery(result.queryHandle);
  // Only the first page sets the total; doing so again would undo the countdown. With 120 matches
  // in pages of 50, 70 and then 20 remain, and the third page brings it to 0, so a new item is
  // created.
  if (m_nQueryPage == 1) m_nRemainingResults = static_cast<int32_t>(result.totalMatching);
  m_nRemainingResults -= static_cast<int32_t>(result.resultCount);
  if (m_nRemainingResults <= 0) {
    StartCall(m_itemCreation, m_backend->CreateItem(kStoreApplicationId, 0), &CStorePlatform::OnItemCreated);
  } else {
    ++m_nQueryPage;
    QueryPublishedPage();
  }
}

void CStorePlatform::OnItemCreated(const vortan::StoreCallResult& result, bool) {
  std::string staging = m_stagingFolder.GetString();
  std::rename((staging + "/" + m_modTitle.GetString() + ".mod").c_str(),
              (staging + "/" + vortan::StoreItemIdText(result.itemId).GetString() + ".mod").c_str());
  uint64_t update = m_backend->StartItemUpdate(kStoreApplicationId, result.itemId);
  // The title is set only for a new item; an update leaves it alone, since it was found by that
  // title.
  m_backend->SetItemTitle(update, m_modTitle.GetString());
  m_backend->SetItemContent(update, staging.c_str());
  StartCall(m_itemSubmission, m_backend->SubmitItemUpdate(update, ""), &CStorePlatform::OnItemSubmitted);
  m_publishedId = result.itemId;
}

void CStorePlatform::OnItemSubmitted(const vortan::StoreCallResult&, bool ioFailure) {
  if (m_messageCallback) {
    if (!ioFailure) {
      m_messageCallback(
          "Your mod has been uploaded. Thank-you for contributing to the Vortan's Reach Renewal Cut modding "
          "community!");
    } else {
      m_messageCallback("Mod upload failed.");
    }
  }
  std::string staging = m_stagingFolder.GetString();
  // Runs after success and failure alike, so another attempt needs the mod staged again. rmdir
  // removes only an empty folder, so other staged files survive.
  unlink((staging + "/" + vortan::StoreItemIdText(m_publishedId).GetString() + ".mod").c_str());
  rmdir(staging.c_str());
}

// ---- achievements ----

void CStorePlatform::UnlockAchievement(const char* id) {
  if (!m_bInitialised || !id) return;
  m_backend->SetAchievement(id);
  // Setting the achievement changes the local stats; storing them sends the change to the
  // platform, so it must come second.
  m_backend->StoreStats();
}

void CStorePlatform::ResetAchievements() {
  // On Steam the flag extends the reset from the stats to the achievements.
  if (m_bInitialised) m_backend->ResetAllStats(true);
}
