// What the travel, party and world-map packets ask of the world, pick-party and world-map screens, with a stand-in form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screens' side of the session's travel packets. The program installs
// the world and world map screens' side; the stand-in, for runs without
// screens, keeps the state and what it was told in `calls` (one line each),
// and carries a travel out as far as the session needs: the host tells the
// clients, each machine moves its own members. Closing a travel map with
// notification on a client whose player chose asks the host to cancel, as
// the map screen does.
class ITravelScreens {
 public:
  virtual ~ITravelScreens() = default;
  // The world screen's busy flag: a chapter or text screen, a movie, a
  // rest, a save or the world map holds the game.
  virtual bool IsWorldBusy() const { return busy; }
  // A map travel that waits until the world screen is free again.
  virtual void SetPendingMapTravel(uint32_t playerId, uint32_t value);
  // Opens travel on the host: every player is told ('m' 's'), then the map.
  virtual void StartMapTravel(uint32_t playerId, uint32_t value);
  // The world screen's pick-party mode, its list rebuilt for `count`
  // waiting characters (the selection cleared), and its end.
  virtual bool IsPickPartyMode() const { return pickParty; }
  virtual void RebuildPickPartyList(int32_t count);
  virtual void StopPickParty();
  // The world map screen: active, its mode (1 travel), started for travel
  // by a chooser (made active), stopped (the world screen active again),
  // its travel carried out.
  virtual bool IsWorldMapActive() const { return mapActive; }
  virtual int32_t WorldMapMode() const { return mapMode; }
  // The player who chooses the open travel's destination (0: none).
  virtual uint32_t MapChooser() const { return mapChooser; }
  virtual void StartWorldMap(int32_t mode, uint32_t value, uint32_t chooser);
  virtual void StopWorldMap(bool notify);
  virtual void ExecuteTravel(const std::string& area, const std::string& entry, uint16_t entryIndex, uint8_t flag,
                             uint32_t parameter);
  // A line of the talk table in the world screen's message window, its
  // sound played once on the channel.
  virtual void ShowTextWithSound(uint32_t strref, int32_t channel);

  bool busy = false, pickParty = false, mapActive = false;
  int32_t mapMode = 0;
  uint32_t mapValue = 0, mapChooser = 0;
  struct PendingMapTravel {
    uint8_t armed = 0;
    uint32_t playerId = 0, value = 0;
  } pendingMapTravel;
  int32_t pickPartyCount = -1, pickPartySelection = -1;
  std::vector<std::string> calls;
};

namespace vortan {
ITravelScreens& TravelScreens();
void SetTravelScreens(ITravelScreens* screens);  // null: the stand-in
}  // namespace vortan
