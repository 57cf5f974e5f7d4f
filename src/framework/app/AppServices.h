// The application's services to the resource manager and the window's event queue: the workshop refresh and the cloud-failure notices.
#pragma once

#include <cstdint>

#include "framework/app/ProgramResourceServices.h"

class CStorePlatform;
union SDL_Event;

namespace vortan {

// The program's resource services with the store platform behind the
// workshop refresh: start-up waits for the subscribed items to be examined.
class AppResourceServices : public ProgramResourceServices {
 public:
  // A platform that never delivers its results must not hold start-up
  // forever: after this long the refresh gives up and start-up goes on.
  static constexpr uint64_t kWorkshopWaitMs = 60000;
  static constexpr uint32_t kWorkshopPumpSleepMs = 10;

  void RefreshWorkshopItems() override;
};

// The player-facing text of a cloud event code; null for codes no failure uses.
const char* CloudEventText(int32_t code);
// Tells the player about a cloud failure event (type 264); other events are
// left alone. Installed as an event watch so it sees events pushed by the
// store platform before the frame step drains the queue. Returns 1 as an
// event watch must.
int HandleCloudEvent(void* userData, SDL_Event* event);
void InstallCloudEventWatch();
// Takes the watch away again (the application's tear-down).
void RemoveCloudEventWatch();

}  // namespace vortan
