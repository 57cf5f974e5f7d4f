// The stand-in screens of the travel packets and the installed instance.
#include "game/TravelScreensSeam.h"

#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace {
// Stands in for the screens in a session's map travel: each call that changes something updates
// the public state where there is any and adds a line to `calls`. StartMapTravel tells the players
// and then raises the map; StopWorldMap closes it, and ExecuteTravel carries the journey out. For
// that the host first announces the travel, then ArriveFromWorldMap moves the members controlled
// on this machine. Callers reach the screens through TravelScreens, which falls back to this
// instance while no other is installed.
ITravelScreens g_standIn;
ITravelScreens* g_screens = nullptr;

// The arrival of a world-map travel, as much of it as the session's travel
// needs until the map screen carries it out itself: the area is loaded, and
// each party member controlled on this machine is put in formation at the
// entrance, the other machines learning where from its sprite update.
void ArriveFromWorldMap(const std::string& areaName, const std::string& entry) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // A machine none of whose members travels has nothing to load: the
  // others' members come with their updates.
  bool travels = false;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots && !travels; ++slot) {
    const CGameSprite* c = vortan::ResolveCreature(game->m_characterSlots[slot]);
    travels = c != nullptr && c->IsControlledHere() && c->m_pArea != nullptr;
  }
  if (!travels) return;
  CGameArea* area = game->LoadArea(CString(areaName.c_str()), 0, 1);
  if (area == nullptr) {
    vortan::LogWarn("World map: the travel's area \"%s\" cannot be loaded", areaName.c_str());
    return;
  }
  CPoint at;
  uint16_t facing = 0;
  // A result of 0 means the entrance was not found. Nobody has been taken out of an area yet, so
  // the party stays where it was.
  if (area->GetEntrancePoint(entry.c_str(), at, facing) == 0) {
    vortan::LogWarn("Bad Area file, in area \"%s\" need entry point \"%s\".", areaName.c_str(), entry.c_str());
    return;
  }
  // Pixels become cells of 16 by 12: an entrance at (100, 50) falls in cell (6, 4).
  const CPoint cell(at.x / 16, at.y / 12);
  // Adding 8 of the 16 facing steps turns the direction half round before it is scaled to degrees:
  // facing 0 gives 180, 4 gives 270 and 8 wraps to 0.
  const auto angle = int16_t((((facing + 8) * 360) / 16) % 360);
  std::vector<vortan::FormationPair> points = game->m_selectionGroup.ComputeFormationPoints(6, angle, true);
  // Keeps points[slot] in range for each party slot, however many points came back.
  points.resize(CMerGame::kPartySlots);
  int32_t moved = 0;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    const int32_t id = game->m_characterSlots[slot];
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr || !c->IsControlledHere() || c->m_pArea == nullptr) continue;
    // The flag is up only while this member is between areas. It is lowered before the null check
    // further down, so a creature that is gone cannot leave it set.
    game->m_bCreaturesInTransit = 1;
    c->RemoveFromArea();
    // Looked up again by ID, so the pointer from before the removal is not used once the creature
    // may be gone.
    c = vortan::ResolveCreature(id);
    if (c != nullptr) {
      const vortan::FormationPair& p = points[size_t(slot)];
      // Formation offsets are thousandths of a cell and the division drops the fraction: 1500
      // moves one cell, -1500 one cell back, 900 none.
      c->PlaceAtCell(*area, CPoint(cell.x + p.x / 1000, cell.y + p.y / 1000), facing);
      c->SetFacing(int16_t(facing));
    }
    game->m_bCreaturesInTransit = 0;
    if (c == nullptr) continue;
    ++moved;
    if (c->m_pArea != nullptr) vortan::SessionWaits().PostSpriteUpdate(id);
  }
  game->m_worldMap.SetAreaRevealed(0, area->m_resRef, true);
  game->RefreshSelection();
  game->UpdateActionBarForSelection();
  vortan::LogInfo("World map: %d members arrived in %s at \"%s\"", int(moved), areaName.c_str(), entry.c_str());
}

}  // namespace

void ITravelScreens::SetPendingMapTravel(uint32_t playerId, uint32_t value) {
  pendingMapTravel = {1, playerId, value};
  calls.push_back("pending map travel " + std::to_string(playerId) + " " + std::to_string(value));
}

void ITravelScreens::StartMapTravel(uint32_t playerId, uint32_t value) {
  calls.push_back("start map travel " + std::to_string(playerId) + " " + std::to_string(value));
  if (CNetMessageHandler* h = vortan::CurrentGameServices().handler) h->SendMapTravel(1, playerId, value);
  // The player goes last here, as the chooser, and mode 1 marks the map as a travel, which
  // StopWorldMap later checks.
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
  // Must be worked out before the map state is cleared below. With chooser 2 and local player 2 in
  // mode 1 it holds; a second stop finds the map inactive and sends nothing.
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
  // The host's arrival goes to the clients before anybody moves.
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  if (vortan::SessionHost(s) && s.handler != nullptr && game != nullptr)
    s.handler->SendMapTravelExecuted(area, uint32_t(game->m_nWorldMapLink), entry, entryIndex, flag, parameter);
  ArriveFromWorldMap(area, entry);
}

void ITravelScreens::ShowTextWithSound(uint32_t strref, int32_t channel) {
  calls.push_back("text " + std::to_string(strref) + " channel " + std::to_string(channel));
}

namespace vortan {
ITravelScreens& TravelScreens() { return g_screens != nullptr ? *g_screens : g_standIn; }
void SetTravelScreens(ITravelScreens* screens) { g_screens = screens; }
}  // namespace vortan
