// The workshop refresh of start-up and the consumer of the store platform's cloud-failure events.
#include "framework/app/AppServices.h"

#include <SDL.h>

#include "framework/app/Kestra.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "screens/ScreenWorld.h"

namespace vortan {

// Holds start-up until the store platform has examined the workshop items, and turns its
// cloud-failure events into log lines and player messages. The refresh polls the platform until it
// is done or the time limit passes. Cloud events reach HandleCloudEvent through an SDL event
// watch, and CloudEventText supplies the wording.
void AppResourceServices::RefreshWorkshopItems() {
  CStorePlatform* platform = g_pKestra != nullptr ? g_pKestra->m_pStorePlatform : nullptr;
  if (platform == nullptr) return;
  platform->StartWorkshopSync();
  const uint64_t start = ClockMilliseconds();
  while (!platform->IsWorkshopSyncDone()) {
    // With a 10 ms sleep per round, the 60000 ms limit allows at most about 6000 rounds.
    if (ClockMilliseconds() - start >= kWorkshopWaitMs) {
      LogError("workshop: the store platform did not finish examining the subscribed items within %u ms; going on",
               unsigned(kWorkshopWaitMs));
      return;
    }
    // The loop blocks its caller, so it has to run the platform's callbacks itself for results to
    // arrive.
    platform->RunPlatformCallbacks();
    ClockSleep(kWorkshopPumpSleepMs);
  }
}

const char* CloudEventText(int32_t code) {
  switch (code) {
    case CStorePlatform::kCloudEventLocalWrite: return "A cloud save could not be written to this computer.";
    case CStorePlatform::kCloudEventMetaWrite: return "A cloud save's version file could not be written.";
    case CStorePlatform::kCloudEventLocalRead: return "The save to upload to the cloud could not be read.";
    case CStorePlatform::kCloudEventQuota: return "The save does not fit the space left in the cloud.";
    case CStorePlatform::kCloudEventTooLarge: return "The save is too large for the cloud.";
    // Null marks an unknown code, which HandleCloudEvent logs without telling the player.
    default: return nullptr;
  }
}

int HandleCloudEvent(void*, SDL_Event* event) {
  if (event == nullptr || event->type != CStorePlatform::kCloudEventType) return 1;
  const char* text = CloudEventText(event->user.code);
  if (text == nullptr) {
    LogWarn("cloud saves: event with unknown code %d", int(event->user.code));
    return 1;
  }
  LogWarn("cloud saves: %s (code %d)", text, int(event->user.code));
  CVortanKestra* app = g_pVortanKestra;
  // Before a world screen exists, the log line above is the only notice.
  if (app != nullptr && app->m_pWorld != nullptr) app->m_pWorld->DisplayText(CString(), CString(text));
  return 1;
}

void InstallCloudEventWatch() {
  // Leaving the event subsystem drops its watches, so this may run again
  // after a restart of it; removing first keeps one watch at most.
  SDL_DelEventWatch(&HandleCloudEvent, nullptr);
  SDL_AddEventWatch(&HandleCloudEvent, nullptr);
}

void RemoveCloudEventWatch() { SDL_DelEventWatch(&HandleCloudEvent, nullptr); }

}  // namespace vortan
