// World-map travel: the route's time, the choice of destination with its encounter roll and automatic save, and the party's arrival.
#include "screens/ingame/worldmap/ScreenWorldMap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area/ViewportSeam.h"
#include "area/GameArea.h"
#include "audio/Sound.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MapArrivalSession.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "game/TravelOverride.h"
#include "game/TravelSteps.h"
#include "game/WorldMap.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"

namespace {

// Works out routes on the world map, lets the player set off, and moves the party into the area it
// reaches. GetTravelTime and TravelToArea both begin with GetRouteStart and skip the same links,
// so the time on a label matches a journey without an encounter. TravelToArea rolls encounters
// along the route, saves, and stores the party's new place in the game object. A client then just
// sends its request and waits; other machines go straight on to ExecuteTravel, where a host also
// informs its clients. ExecuteTravel reads the stored place, loads the area, places the creatures
// and lets the time pass.
constexpr int32_t kNoDirection = 10;
// A travel computes at least this many formation points.
constexpr size_t kMinFormationPoints = 7;

CString LinkName(const uint8_t* field, size_t size) {
  // A name that fills its field has no terminating zero, so the scan stops at the field's size.
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return CString(std::string(reinterpret_cast<const char*>(field), n).c_str());
}

// The view of `area` centred on a point, in the world screen's view
// rectangle once it has one.
void CenterView(CGameArea& area, const CPoint& p) {
  if (area.m_pViewport == nullptr) return;
  IAreaViewport& v = *area.m_pViewport;
  CRect r = v.GetViewportRect();
  if (const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    if (const CRect w = world->GetViewRect(); w.right > w.left && w.bottom > w.top) r = w;
  // The view position is the rectangle's top left corner. For a view of 1000 by 600, the point
  // (2000, 900) gives (1500, 600).
  v.SetViewPosition(p.x - (r.right - r.left) / 2, p.y - (r.bottom - r.top) / 2, true);
}

}  // namespace

// The order of the tests decides when several edges are flagged: flags 6 hold bits 4 and 2 and
// give 8. The four directions are sixteenths of a turn; 10 matches no edge, so ExecuteTravel uses
// the middle of the area.
int32_t CScreenWorldMap::ArrivalDirection(uint32_t flags) {
  if ((flags & 1) != 0) return 0;
  if ((flags & 4) != 0) return 8;
  if ((flags & 8) != 0) return 12;
  if ((flags & 2) != 0) return 4;
  return kNoDirection;
}

// ---- route and time ----

CScreenWorldMap::RouteStart CScreenWorldMap::GetRouteStart(int32_t destination) {
  RouteStart start;
  CWorldMapData* map = Map();
  if (map == nullptr) return start;
  // At an area the route starts there with no ticks counted. An area missing from the map leaves
  // -1, which callers take as no route.
  if (m_nCurrentLink == -1) {
    uint32_t index = 0;
    if (map->FindArea(0, m_rCurrentArea, index)) start.area = int32_t(index);
    return start;
  }
  const CWorldMapLink* link = map->GetLink(0, uint32_t(m_nCurrentLink));
  const int32_t source = map->FindAreaOfLink(0, uint32_t(m_nCurrentLink));
  if (link == nullptr || source < 0) return start;
  // The link the party stands on is skipped later because half of it is counted in `ticks` below.
  start.currentLink = m_nCurrentLink;
  start.area = source;
  // Back to where the link began: the walk starts at its far end and
  // leaves through the link leading back.
  if (source == destination) {
    // On a link from A to B with A as destination, the route starts at B and skips the link from B
    // to A. What remains is the half link in `ticks`, the way back from the middle.
    start.area = int32_t(link->m_target);
    start.backLink = map->FindLinkTo(0, link->m_target, uint32_t(destination));
  }
  // Half the link is still ahead in either direction: a travel time of 3 gives 3 * 18000 / 2 =
  // 27000 ticks, or 6 hours.
  start.ticks = int32_t(link->m_travelTime) * kLinkUnitTicks / 2;
  return start;
}

int32_t CScreenWorldMap::GetTravelTime(int32_t area) {
  CWorldMapData* map = Map();
  if (map == nullptr || area < 0) return -1;
  const RouteStart start = GetRouteStart(area);
  if (start.area < 0) return -1;
  // Reached when the party already stands at that area, which gives 0 ticks.
  if (start.area == area) return start.ticks;
  const auto route = map->FindPath(0, uint32_t(start.area), uint32_t(area));
  if (!route) return -1;
  int64_t ticks = start.ticks;
  for (uint32_t link : *route) {
    if (int32_t(link) == start.currentLink || int32_t(link) == start.backLink) continue;
    ticks += int64_t(map->GetLink(0, link)->m_travelTime) * kLinkUnitTicks;
  }
  // Summed in 64 bits and capped, so a very long route cannot wrap to a negative number and pass
  // for -1, no route.
  return int32_t(std::min<int64_t>(ticks, INT32_MAX));
}

// ---- the choice ----

void CScreenWorldMap::TravelToSelected() {
  if (m_nSelectedArea != -1) TravelToArea(m_nSelectedArea);
}

void CScreenWorldMap::TravelToArea(int32_t area) {
  CMerGame* game = vortan::GetGame();
  CWorldMapData* map = Map();
  if (game == nullptr || map == nullptr) return;
  // No travel starts while the group's leader does not resolve to a creature.
  if (vortan::ResolveCreature(game->GetGroupLeaderId()) == nullptr) return;
  // The same conditions as for a choice by mouse, except the drag. They are repeated because this
  // can be called directly with an area number.
  if (m_nMode != 1 || m_bTravelAllowed == 0 || m_bTravelRequested != 0) return;
  const CWorldMapArea* to = area >= 0 ? map->GetArea(0, uint32_t(area)) : nullptr;
  if (to == nullptr || (to->m_flags & CWorldMapArea::kVisible) == 0 || (to->m_flags & CWorldMapArea::kVisitable) == 0)
    return;
  const RouteStart start = GetRouteStart(area);
  const vortan::GameServices services = vortan::CurrentGameServices();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  // Choosing the area where the party stands closes the map like a cancel: no time passes, nothing
  // is saved, and the session is told.
  if (start.area == area) {
    StopWorldMap(0);
    if (links.world != nullptr) SwitchToEngine(links.world);
    return;
  }
  if (start.area < 0) return;
  m_pRoute = map->FindPath(0, uint32_t(start.area), uint32_t(area));
  if (!m_pRoute) return;
  int64_t ticks = start.ticks;
  bool encounter = false;
  int32_t encounterLink = -1;
  CString arrival = LinkName(to->m_name, 8);
  CString entry;
  int32_t direction = kNoDirection;
  for (uint32_t index : *m_pRoute) {
    // Skipped links cost no further time and bring no encounter.
    if (int32_t(index) == start.currentLink || int32_t(index) == start.backLink) continue;
    const CWorldMapLink& link = *map->GetLink(0, index);
    std::vector<CString> candidates;
    for (const auto& name : link.m_encounters) {
      const CString n = LinkName(name, 8);
      // An encounter area that is already loaded is not offered.
      if (!n.IsEmpty() && game->GetLoadedArea(CResRef(n)) == nullptr) candidates.push_back(n);
    }
    // The roll runs from 0 to 100, so a chance of 25 succeeds on 0 to 24. A link without
    // candidates draws no random number at all.
    if (!candidates.empty() && int64_t(link.m_encounterChance) > vortan::Rand15() % 101) {
      arrival = candidates[size_t(vortan::Rand15()) % candidates.size()];
      // A bounty hunters' variant is rolled for the reputation; it is named
      // and leads nowhere.
      const int32_t bounty = game->m_rules.GetBountyChance(uint16_t(std::max<int16_t>(0, game->GetReputation())));
      if (bounty > vortan::Rand15() % 100 && arrival.GetLength() >= 2) {
        const std::string variant = std::string(arrival.GetString()).substr(0, size_t(arrival.GetLength() - 2)) + "10";
        vortan::LogInfo("World map: bounty encounter %s rolled", variant.c_str());
      }
      direction = kNoDirection;
      // An encounter happens halfway along its link and ends the route there. After a link of time
      // 1, an encounter on one of time 2 gives 18000 + 18000 = 36000 ticks.
      ticks += int64_t(link.m_travelTime) * kLinkUnitTicks / 2;
      encounter = true;
      encounterLink = int32_t(index);
      break;
    }
    ticks += int64_t(link.m_travelTime) * kLinkUnitTicks;
  }
  int32_t standOn = -1;
  if (!encounter && !m_pRoute->empty()) {
    // The last link supplies the entry point and edge even when the loop skipped it, as on the way
    // back to where a link began. An encounter uses neither, so its entry stays empty.
    const CWorldMapLink& last = *map->GetLink(0, m_pRoute->back());
    entry = LinkName(last.m_entryPoint, 32);
    direction = ArrivalDirection(last.m_arrivalFlags);
    // With a diversion set the party does not reach the chosen area, so its marker stays on the
    // last link.
    if (!game->m_worldMapDiversionArea.ToString().IsEmpty()) standOn = int32_t(m_pRoute->back());
  }
  if (encounter) standOn = encounterLink;
  m_pRoute.reset();
  const bool client = vortan::SessionClient(services);
  // A client's sound goes with the arrival the host sends back.
  if (!client) {
    vortan::LeaveSoundAndWeather(game->GetVisibleArea());
    vortan::ScreenHooks(services).SuspendSound();
    vortan::ScreenHooks(services).ResumeSound();
  }
  // The save comes before anyone moves.
  const CGameArea* visible = game->GetVisibleArea();
  // A client does not save, nor is a save made from an area whose flag bit 0 is set. A failed save
  // is logged and the travel goes on.
  if (!client && (visible == nullptr || (visible->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0)) {
    game->m_saveName = game->GetSaveSlotName(game->m_bExpansionTables != 0 ? 3 : 0, 0);
    if (game->SaveGame(1, 0, 1, 0) == 0) vortan::LogWarn("World map: the automatic save before travel failed");
  }
  // A chance above 100 is certain and spends 100 each time.
  if (encounter) {
    CWorldMapLink* link = map->GetLink(0, uint32_t(encounterLink));
    // A chance of 250 is certain twice, dropping to 150 and then to 50, after which it is rolled
    // normally. This follows the save, which therefore holds the chance as it was.
    if (link->m_encounterChance > 100) link->m_encounterChance -= 100;
  }
  // Stored before ExecuteTravel, which sends the link to the clients from the game object.
  game->m_worldMapArea = CResRef(arrival);
  game->m_nWorldMapLink = standOn;
  const uint32_t total = uint32_t(std::clamp<int64_t>(ticks, 0, INT32_MAX));
  if (client) {
    vortan::LogInfo("World map: the travel to %s is asked of the host", arrival.GetString());
    // A position of -1, not on a link, goes out as 0xFFFFFFFF in the unsigned parameter.
    if (services.handler != nullptr)
      services.handler->RequestMapTravelWithSave(arrival.GetString(), uint32_t(standOn), entry.GetString(),
                                                 uint16_t(direction), encounter ? 1 : 0, total);
    // Blocks a second choice and leaving the map while the host's answer is awaited;
    // ClearSessionState also lifts it.
    m_bTravelRequested = 1;
    return;
  }
  ExecuteTravel(arrival, entry, direction, encounter ? 1 : 0, total);
  // 1 keeps StopWorldMap from sending a cancel for a travel just carried out. The encounter's line
  // comes after the switch, when the world screen has been asked for.
  StopWorldMap(1);
  if (links.world != nullptr) SwitchToEngine(links.world);
  // The line's own sound, once, on the interface's channel 5.
  if (encounter) ShowTextWithSound(kStrEncounter, 5);
}

void CScreenWorldMap::ShowTextWithSound(uint32_t strref, int32_t channel) {
  // Text and sound are independent: a line without a sound is still shown, and the sound does not
  // need the world screen.
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    world->DisplayText(CString(), GetStrrefText(strref));
  vortan::TalkSound sound;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  if (talk != nullptr && talk->LookupSound(strref, sound) && sound.resRef.IsValid()) {
    CSound s;
    s.SetResRef(sound.resRef);
    s.SetChannel(channel, CSound::kNoArea);
    s.SetReleaseWhenDone(true);
    s.Play(0);
  }
}

bool CScreenWorldMap::IsTravelOverride(const CMerGame& game, const CString& area) {
  return vortan::IsTravelOverride(game, area);
}

// ---- the arrival ----

void CScreenWorldMap::ExecuteTravel(const CString& areaName, const CString& entryName, int32_t direction,
                                    int32_t encounter, uint32_t ticks) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const vortan::GameServices services = vortan::CurrentGameServices();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  CString name = areaName, entry = entryName;
  // A diversion replaces the chosen destination and is treated as an encounter that takes no time.
  // With no entry of its own, it drops the direction instead.
  if (!game->m_worldMapDiversionArea.ToString().IsEmpty()) {
    name = game->m_worldMapDiversionArea.ToString();
    if (!game->m_worldMapDiversionEntry.IsEmpty())
      entry = game->m_worldMapDiversionEntry;
    else
      direction = -1;
    encounter = 1;
    ticks = 0;
    // Every machine forgets the override with the travel.
    vortan::ScreenHooks(services).SetTravelOverride(CResRef(), CString());
    // Cleared after its values were copied, so it diverts one travel and not the next.
    game->m_worldMapDiversionArea = CResRef();
    game->m_worldMapDiversionEntry = CString();
  } else if (encounter != 0) {
    direction = -1;
  }
  if (encounter != 0 && links.world != nullptr) links.world->m_nFadeCountdown = 5;
  // Sent after the diversion is applied, so that clients receive the real destination, and before
  // the area is loaded here. A direction of -1 goes out as 65535.
  if (vortan::SessionHost(services) && services.handler != nullptr)
    services.handler->SendMapTravelExecuted(name.GetString(), uint32_t(game->m_nWorldMapLink), entry.GetString(),
                                            uint16_t(direction), uint8_t(encounter), ticks);
  game->m_nLoadingPicture = uint8_t(vortan::Rand15() % 6);
  // The session stays closed to joining players until everybody arrived.
  const vortan::MapArrivalHold hold = vortan::BeginMapArrival(*game);
  CGameArea* area = game->LoadArea(name, 0, 1);
  // The leader is the first portrait whose creature exists and, in a session, is controlled on
  // this machine. Its arrival decides further down whether the visible area changes.
  m_nTravelLeaderId = -1;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots && m_nTravelLeaderId == -1; ++slot) {
    const int32_t id = game->GetPortraitId(slot);
    const CGameSprite* c = vortan::ResolveCreature(id);
    if (c != nullptr && (!vortan::SessionActive(services) || c->IsControlledHere())) m_nTravelLeaderId = id;
  }
  if (area == nullptr) {
    // The party stays where it was, and so do its sound and weather.
    vortan::LogWarn("World map: the area \"%s\" of the travel cannot be loaded", name.GetString());
    vortan::ReturnSoundAndWeather(game->GetVisibleArea());
    // The hold taken by BeginMapArrival has to be ended on this way out as well as at the end of
    // the method. No creature has been moved yet.
    vortan::EndMapArrival(*game, hold, nullptr, CPoint());
    // Without the area this machine cannot follow the others.
    if (vortan::SessionActive(services) && services.session != nullptr) services.session->Leave(true);
    return;
  }
  // The arrival point and facing.
  const int32_t w = area->m_nAreaWidth, h = area->m_nAreaHeight;
  // The middle of the area serves wherever no entrance or edge supplies a point.
  CPoint at(w / 2, h / 2);
  int32_t facing = direction;
  if (encounter != 0 && direction == -1 && entry.IsEmpty()) {
    facing = 8;
  } else if (!entry.IsEmpty()) {
    uint16_t f = 0;
    CPoint p;
    if (area->GetEntrancePoint(entry.GetString(), p, f) != 0) {
      at = p;
      facing = f;
    } else {
      vortan::LogWarn("Bad Area file, in area \"%s\" need entry point \"%s\".", name.GetString(), entry.GetString());
      // With an unknown entry point the party arrives in the middle and keeps a direction from 0
      // to 15 as its facing; -1 becomes 8.
      if (facing < 0 || facing > 15) facing = 8;
    }
  } else {
    // The party stands a little inside the edge it arrives at: in an area 3200 wide, direction 4
    // gives x = 3200 - 161 = 3039.
    switch (direction) {
      case 0: at = CPoint(w / 2, 120); break;
      case 4: at = CPoint(w - 161, h / 2); break;
      case 8: at = CPoint(w / 2, h - 121); break;
      case 12: at = CPoint(160, h / 2); break;
      default: facing = 8; break;  // no edge: the middle
    }
  }
  // A search cell is 16 by 12 pixels, so (1000, 600) is cell (62, 50). `centre` below goes back to
  // the cell's middle, (1000, 606).
  const CPoint cell(at.x / 16, at.y / 12);
  const bool session = vortan::SessionActive(services);
  const auto formation = int16_t(session ? 6 : game->m_nCurrentFormation);
  // Turns a facing in sixteenths into degrees, half a turn round: facing 12 gives 20 * 360 / 16 =
  // 450, and so 90.
  const auto angle = int16_t((((facing + 8) * 360) / 16) % 360);
  std::vector<vortan::FormationPair> points = game->m_selectionGroup.ComputeFormationPoints(formation, angle, true);
  if (points.size() < kMinFormationPoints) points.resize(kMinFormationPoints);
  bool savedOld = false, placedBefore = false;
  CPoint previousCell = cell;
  auto centre = [](const CPoint& c) { return CPoint(c.x * 16 + 8, c.y * 12 + 6); };
  int32_t moved = 0;
  // Takes an ID, not a pointer, and resolves it again after each step that may end the creature.
  // `savedOld`, `previousCell` and `placedBefore` carry over from one call to the next.
  auto move = [&](int32_t id, size_t place) {
    CGameSprite* c = vortan::ResolveCreature(id);
    // An ID that no longer resolves is passed over; the rest still arrive.
    if (c == nullptr) return;
    c->ClearActionQueue();
    CGameArea* old = c->m_pArea;
    if (!savedOld && old != nullptr && !vortan::SessionClient(services) &&
        (old->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0 && old->m_bSavedOnDeparture == 0) {
      // Set before the result is known, so one travel tries to save one departed area, even if
      // that fails.
      savedOld = true;
      if (old->SaveAreaFile() != 0) {
        old->m_bSavedOnDeparture = 1;
        old->m_nDepartureSaveTime = game->m_worldTimer.m_gameTime;
      }
    }
    const bool sameArea = old == area;
    // Held from the removal until the creature is placed. Each way out after this line has to
    // clear it.
    game->m_bCreaturesInTransit = 1;
    if (old != nullptr) {
      c->RemoveFromArea();
      c = vortan::ResolveCreature(id);
      if (c == nullptr) {
        game->m_bCreaturesInTransit = 0;
        return;
      }
    }
    const uint8_t* table = c->GetTerrainTable();
    const int32_t space = c->GetPersonalSpace();
    auto nearest = [&](const CPoint& p) { return area->m_searchMap.FindNearestOpenPoint(p.x, p.y, table, space, 0xFFFF); };
    // Creatures beyond the formation's points go to the nearest open cell
    // of the arrival cell itself.
    const vortan::FormationPair offset = place < points.size() ? points[place] : vortan::FormationPair{};
    // Formation offsets are thousandths of a cell and round toward zero: 2500 is 2 cells and -2500
    // is -2.
    CPoint target = nearest(CPoint(cell.x + offset.x / 1000, cell.y + offset.y / 1000));
    // Keeps the party from being split by a wall. A target out of sight of the creature placed
    // before is replaced by the open cell nearest to that creature, and failing that by the one
    // nearest to the arrival cell. The first creature has nobody to be compared with.
    if (placedBefore &&
        area->CheckLineOfSight(centre(previousCell), centre(target), c->GetVisibleTerrainTable(), 0, 0x7FFF) == 0) {
      target = nearest(previousCell);
      if (area->CheckLineOfSight(centre(previousCell), centre(target), c->GetVisibleTerrainTable(), 0, 0x7FFF) == 0)
        target = nearest(cell);
    }
    c->PlaceAtCell(*area, target, uint16_t(facing), true);
    c = vortan::ResolveCreature(id);
    game->m_bCreaturesInTransit = 0;
    if (c == nullptr) return;
    placedBefore = true;
    previousCell = target;
    c->SetFacing(int16_t(facing));
    // The view is left alone when the creature comes from elsewhere into the area already on
    // screen.
    if (area != game->GetVisibleArea() || sameArea) CenterView(*area, c->m_pos);
    game->SelectCharacter(id, false);
    ++moved;
    if (c->m_pArea != nullptr) vortan::SessionWaits().PostSpriteUpdate(id);
  };
  size_t placed = 0;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    if (session) {
      const int32_t id = game->GetCharacterSlotId(slot);
      const CGameSprite* c = vortan::ResolveCreature(id);
      // Each machine moves its own characters. The slot number is the place in the formation, so
      // the machines agree on places without exchanging them.
      if (c != nullptr && c->IsControlledHere()) move(id, size_t(slot));
    } else {
      const int32_t id = game->GetPartyMemberId(slot);
      if (id == -1) continue;
      // Alone, gaps close up: members in slots 0, 1 and 3 take places 0, 1 and 2.
      move(id, placed++);
    }
  }
  std::vector<int32_t> followers;
  for (POSITION pos = game->m_followingCreatures.GetHeadPosition(); pos != nullptr;)
    followers.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(game->m_followingCreatures.GetNext(pos))));
  size_t next = session ? size_t(CMerGame::kPartySlots) : placed;
  // The IDs are copied first because moving creatures may change the list being walked. Followers
  // take the places after the party's.
  for (int32_t id : followers) move(id, next++);
  if (CGameArea* visible = game->GetVisibleArea(); visible != area) {
    const CGameSprite* leader = vortan::ResolveCreature(m_nTravelLeaderId);
    // The screen follows just when this machine's leader really arrived; otherwise the old area
    // stays visible.
    if (leader != nullptr && leader->m_pArea == area) {
      game->SwitchVisibleAreaTo(*area);
      CenterView(*area, leader->m_pos);
    }
  }
  game->m_worldMap.SetAreaRevealed(0, area->m_resRef, true);
  game->UpdateActionBarForSelection();
  vortan::LogInfo("World map: %d members arrived in %s", int(moved), name.GetString());
  vortan::WaitForMapArrival(*game, hold, *area, at);
  vortan::ReturnSoundAndWeather(game->GetVisibleArea());
  // Time passes after the wait for the others and before the hold ends. A diverted travel has 0
  // ticks and skips it.
  if (ticks != 0) PassTravelTime(*game, ticks);
  vortan::EndMapArrival(*game, hold, area, at);
}

void CScreenWorldMap::PassTravelTime(CMerGame& game, uint32_t ticks) {
  const vortan::GameServices services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services);
  const uint32_t now = game.m_worldTimer.m_gameTime;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(game.GetPartyMemberId(slot));
    if (c == nullptr || (session && !c->IsControlledHere())) continue;
    // Travel adds to the time awake only up to 30 hours.
    const int64_t awake = int64_t(now) - int64_t(c->m_nLastRestTime) - 135000 + int64_t(ticks);
    // Moves the last rest forward by the part of the travel beyond 30 hours awake. After 90000
    // ticks awake, a travel of 72000 gives 90000 - 135000 + 72000 = 27000, which leaves exactly
    // 135000. Someone already past the limit gains the whole travel and stays as tired as before.
    c->m_nLastRestTime += uint32_t(std::max<int64_t>(0, std::min<int64_t>(ticks, awake)));
  }
  // A client adjusts its own members above but leaves its clock alone.
  if (!vortan::SessionClient(services)) {
    game.m_worldTimer.AdvanceTime(ticks);
    game.DisplayFeedback(6, int32_t(ticks));
  }
}
