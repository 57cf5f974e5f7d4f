// The session's travel packets carried out on the world screen and the world map screen.
#include "screens/ingame/worldmap/MapTravelScreens.h"

#include "framework/core/Log.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "net/NetMessages.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"

bool CMapTravelScreens::IsWorldBusy() const { return m_pWorld != nullptr && m_pWorld->GetHardPaused(); }

void CMapTravelScreens::SetPendingMapTravel(uint32_t playerId, uint32_t value) {
  pendingMapTravel = {1, playerId, value};
  // The world update starts it once nothing holds the world any longer.
  if (m_pWorld != nullptr) m_pWorld->SetPendingMapTravel(playerId, uint16_t(value));
}

void CMapTravelScreens::StartMapTravel(uint32_t playerId, uint32_t value) {
  if (m_pWorld == nullptr) return;
  // The world screen tells every player and opens the map through the
  // application; without one, it is opened here.
  m_pWorld->StartMapTravel(playerId, uint16_t(value));
  mapChooser = playerId;
  mapValue = value;
  if (!IsWorldMapActive()) StartWorldMap(1, value, playerId);
}

bool CMapTravelScreens::IsPickPartyMode() const { return m_pWorld != nullptr && m_pWorld->m_bPickPartyOpen != 0; }

void CMapTravelScreens::RebuildPickPartyList(int32_t count) {
  pickPartyCount = count;
  if (m_pWorld == nullptr) return;
  m_pWorld->m_bPickPartyListBuilt = 0;
  m_pWorld->BuildPickPartyList();
}

void CMapTravelScreens::StopPickParty() {
  if (m_pWorld != nullptr) m_pWorld->StopPickParty();
}

bool CMapTravelScreens::IsWorldMapActive() const {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return m_pMap != nullptr && host != nullptr && host->ActiveEngine() == m_pMap;
}

uint32_t CMapTravelScreens::MapChooser() const {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && s.handler != nullptr) return s.handler->m_nMapTravelChooser;
  return mapChooser;
}

int32_t CMapTravelScreens::WorldMapMode() const { return m_pMap != nullptr ? m_pMap->m_nMode : -1; }

void CMapTravelScreens::StartWorldMap(int32_t mode, uint32_t value, uint32_t chooser) {
  if (m_pMap == nullptr) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  const int32_t allowed = chooser != 0 && int32_t(chooser) == vortan::LocalPlayerId(s) ? 1 : 0;
  mapChooser = chooser;
  mapValue = value;
  const auto direction = int32_t(int16_t(value));
  // Started, made active, and started once more, so that the activation
  // cannot undo the travel's state.
  m_pMap->StartWorldMap(mode, direction, allowed);
  if (vortan::ScreenHost* host = vortan::GetScreenHost(); host != nullptr && host->ActiveEngine() != m_pMap)
    host->SelectEngine(m_pMap);
  m_pMap->StartWorldMap(m_pMap->m_nMode < 0 ? mode : m_pMap->m_nMode, direction, allowed);
  vortan::LogInfo("World map: opened in mode %d for travel chosen by player %u%s", int(mode), unsigned(chooser),
                  allowed != 0 ? " (here)" : "");
}

void CMapTravelScreens::StopWorldMap(bool notify) {
  if (m_pMap == nullptr) return;
  m_pMap->StopWorldMap(notify ? 0 : 1);
}

void CMapTravelScreens::ExecuteTravel(const std::string& area, const std::string& entry, uint16_t entryIndex,
                                      uint8_t flag, uint32_t parameter) {
  if (m_pMap == nullptr) return;
  // The direction went as 16 bits; -1 (an encounter's) comes back as -1.
  m_pMap->ExecuteTravel(CString(area.c_str()), CString(entry.c_str()), int32_t(int16_t(entryIndex)), flag, parameter);
}

void CMapTravelScreens::ShowTextWithSound(uint32_t strref, int32_t channel) {
  CScreenWorldMap::ShowTextWithSound(strref, channel);
}
