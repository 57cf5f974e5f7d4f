// The stand-in screens of the travel packets and the installed instance.
#include "game/TravelScreensSeam.h"

#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace {
ITravelScreens g_standIn;
ITravelScreens* g_screens = nullptr;
}  // namespace

void ITravelScreens::SetPendingMapTravel(uint32_t playerId, uint32_t value) {
  pendingMapTravel = {1, playerId, value};
  calls.push_back("pending map travel " + std::to_string(playerId) + " " + std::to_string(value));
}

void ITravelScreens::StartMapTravel(uint32_t playerId, uint32_t value) {
  calls.push_back("start map travel " + std::to_string(playerId) + " " + std::to_string(value));
  if (CNetMessageHandler* h = vortan::CurrentGameServices().handler) h->SendMapTravel(1, playerId, value);
  StartWorldMap(1, value, playerId);
}

void ITravelScreens::RebuildPickPartyList(int32_t count) {
  pickPartyCount = count;
  pickPartySelection = -1;
  calls.push_back("pick party list " + std::to_string(count));
}

void ITravelScreens::StopPickParty() {
  pickParty = false;
  pickPartySelection = -1;
  calls.push_back("stop pick party");
}

void ITravelScreens::StartWorldMap(int32_t mode, uint32_t value, uint32_t chooser) {
  mapActive = true;
  mapMode = mode;
  mapValue = value;
  mapChooser = chooser;
  calls.push_back("start world map " + std::to_string(mode) + " " + std::to_string(value) + " " +
                  std::to_string(chooser));
}

void ITravelScreens::StopWorldMap(bool notify) {
  calls.push_back(notify ? "stop world map notify" : "stop world map");
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool chose = mapActive && mapMode == 1 && mapChooser != 0 &&
                     int32_t(mapChooser) == vortan::LocalPlayerId(s);
  mapActive = false;
  mapMode = 0;
  if (!notify || !chose || s.handler == nullptr) return;
  // The chooser's own cancel: the host closes everybody's map.
  if (vortan::SessionHost(s)) {
    s.handler->SendMapTravel(0, 0, 0);
  } else if (vortan::SessionClient(s)) {
    s.handler->RequestMapTravelCancel();
  }
}

void ITravelScreens::ExecuteTravel(const std::string& area, const std::string& entry, uint16_t entryIndex,
                                   uint8_t flag, uint32_t parameter) {
  calls.push_back("execute travel " + area + " " + entry + " " + std::to_string(entryIndex) + " " +
                  std::to_string(flag) + " " + std::to_string(parameter));
}

void ITravelScreens::ShowTextWithSound(uint32_t strref, int32_t channel) {
  calls.push_back("text " + std::to_string(strref) + " channel " + std::to_string(channel));
}

namespace vortan {
ITravelScreens& TravelScreens() { return g_screens != nullptr ? *g_screens : g_standIn; }
void SetTravelScreens(ITravelScreens* screens) { g_screens = screens; }
}  // namespace vortan
