// CStorePlatform: the one object over the store platform (cloud saves, workshop items, achievements).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/CString.h"
#include "framework/core/StoreBackend.h"

// Wraps the store platform for the whole run. Without the platform's
// library, or when it refuses to initialise, every operation does nothing
// and the rest of the program runs as usual. Results of asynchronous calls
// arrive only inside RunPlatformCallbacks, on the main thread.
class CStorePlatform : public vortan::StoreResultSink {
 public:
  // printf-style: shows a text to the player.
  using MessageCallback = void (*)(const char* format, ...);

  // Loads the platform's library (logging "Steam not found" when absent).
  CStorePlatform();
  // Over a given backend; null behaves as an absent library.
  explicit CStorePlatform(std::unique_ptr<vortan::StoreBackend> backend);
  ~CStorePlatform() override;
  CStorePlatform(const CStorePlatform&) = delete;
  CStorePlatform& operator=(const CStorePlatform&) = delete;

  void RunPlatformCallbacks();
  bool IsPlatformInitialised() const { return m_bInitialised; }
  void SetMessageCallback(MessageCallback callback) { m_messageCallback = callback; }

  // Cloud storage. Failures push an event of type kCloudEventType whose code
  // names the reason (kCloudEvent...).
  void DeleteCloudSave(const char* name);
  void FetchCloudSaves();
  void SyncCloudSave(const char* name);

  // Workshop.
  void StartWorkshopSync();
  bool IsWorkshopSyncDone() const;
  void UploadWorkshopMod(const char* title);

  void UnlockAchievement(const char* id);
  void ResetAchievements();

  // The platform's minidump writer for the crash handler; null without one.
  vortan::StoreMiniDumpWriter GetMiniDumpWriter() const;

  void OnCallResult(uint64_t handle, int32_t callbackId, const vortan::StoreCallResult& result,
                    bool ioFailure) override;

  static constexpr uint32_t kCloudEventType = 264;
  static constexpr int32_t kCloudEventLocalWrite = 1;
  static constexpr int32_t kCloudEventMetaWrite = 2;
  static constexpr int32_t kCloudEventLocalRead = 5;
  static constexpr int32_t kCloudEventQuota = 6;
  static constexpr int32_t kCloudEventTooLarge = 7;
  static constexpr int32_t kMaxCloudUpload = 100000000;
  static constexpr uint32_t kMaxSubscribedItems = 16;
  // The product's store entry: creating and consuming application of
  // workshop queries and items.
  static constexpr uint32_t kStoreApplicationId = 100001;

  using Handler = void (CStorePlatform::*)(const vortan::StoreCallResult&, bool ioFailure);
  struct CallResultSlot {
    uint32_t resultSize;
    int32_t callbackId;
    uint64_t pending;
    Handler handler;
  };

  // ---- state, in its fixed order (public for the tests and the console) ----
  uint8_t m_bInitialised = 0;
  uint64_t m_userId = 0;
  CallResultSlot m_itemCreation{24, 3403, 0, nullptr};
  CallResultSlot m_publishedQuery{24, 3401, 0, nullptr};
  CallResultSlot m_itemSubmission{8, 3404, 0, nullptr};
  CallResultSlot m_itemDetails{9784, 3402, 0, nullptr};
  int32_t m_nRemainingResults = 0;
  uint32_t m_nQueryPage = 1;
  CString m_modTitle;
  CString m_stagingFolder;
  int32_t m_nCloudLoadState = 0;
  uint64_t m_subscribed[kMaxSubscribedItems] = {};
  uint32_t m_nExaminedItem = 0;
  uint32_t m_nSubscribedCount = 0;
  uint64_t m_publishedId = 0;

 private:
  void Construct();
  void StartCall(CallResultSlot& slot, uint64_t handle, Handler handler);
  void QueryPublishedPage();
  void RequestDetailsOfCurrent();
  void OnItemCreated(const vortan::StoreCallResult& result, bool ioFailure);
  void OnPublishedQuery(const vortan::StoreCallResult& result, bool ioFailure);
  void OnItemSubmitted(const vortan::StoreCallResult& result, bool ioFailure);
  void OnItemDetails(const vortan::StoreCallResult& result, bool ioFailure);

  std::unique_ptr<vortan::StoreBackend> m_backend;
  MessageCallback m_messageCallback = nullptr;
};

namespace vortan {
// An item id as file names and option keys write it: the signed decimal
// form of its low 32 bits.
CString StoreItemIdText(uint64_t id);
}  // namespace vortan
