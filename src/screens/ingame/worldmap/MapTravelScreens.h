// The world and world map screens behind the session's travel packets: opening, closing and carrying out a travel, and the pick-party panel.
#pragma once

#include <cstdint>
#include <string>

#include "game/TravelScreensSeam.h"

class CScreenWorld;
class CScreenWorldMap;

// What the 'm' and 'p' packets ask of the screens, answered by the program's
// world screen and world map screen. The world map is active when the
// framework drives it; the chooser of a travel is the player whose ID the
// opening named, and only this machine's player of that ID may choose (the
// others see the map in travel mode without choosing). Without bound
// screens every question answers as an empty program would: not busy, not
// open, nothing carried out.
class CMapTravelScreens final : public ITravelScreens {
 public:
  void Bind(CScreenWorld* world, CScreenWorldMap* map) {
    m_pWorld = world;
    m_pMap = map;
  }
  bool IsWorldBusy() const override;
  void SetPendingMapTravel(uint32_t playerId, uint32_t value) override;
  void StartMapTravel(uint32_t playerId, uint32_t value) override;
  bool IsPickPartyMode() const override;
  void RebuildPickPartyList(int32_t count) override;
  void StopPickParty() override;
  bool IsWorldMapActive() const override;
  int32_t WorldMapMode() const override;
  // The host's is the one its last opening told everybody.
  uint32_t MapChooser() const override;
  void StartWorldMap(int32_t mode, uint32_t value, uint32_t chooser) override;
  void StopWorldMap(bool notify) override;
  void ExecuteTravel(const std::string& area, const std::string& entry, uint16_t entryIndex, uint8_t flag,
                     uint32_t parameter) override;
  void ShowTextWithSound(uint32_t strref, int32_t channel) override;

 private:
  CScreenWorld* m_pWorld = nullptr;
  CScreenWorldMap* m_pMap = nullptr;
};
