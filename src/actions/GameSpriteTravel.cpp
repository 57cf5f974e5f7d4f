// Travel between areas: the creature's own travel, moves of any creature into loaded, unloaded and delayed areas, travel regions, and the travel actions 91, 93, 110, 225 and 350.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/objects/GameTrigger.h"
#include "audio/Sound.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "game/PendingMoves.h"
#include "game/TravelScreensSeam.h"
#include "game/TravelSteps.h"
#include "game/WorldScreenSeam.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/NetMessages.h"
#include "render/image/PolygonFill.h"

namespace {

constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
constexpr uint16_t kRunning = CScriptedObject::kStatusRunning;
constexpr int16_t kTravelAction = 110;
// One unit block stands for one step of work: SaveDepartedArea asks for one and a travel that has
// to load its area asks for two, so loading gives a target of 6000000.
constexpr uint32_t kProgressUnits = 3000000;
constexpr uint32_t kGatherText = 0xF003EC, kNoPermissionText = 0xF00335, kPlayerBusyText = 0xF0002C,
                   kStoreOpenText = 0xF0002D, kNoPartyMemberText = 0xF003DF;
constexpr uint32_t kDead = 0x800;
constexpr const char* kGatheringArea = "AR4000";

bool SessionRuns() { return vortan::SessionActive(vortan::CurrentGameServices()); }
bool SessionHost() { return vortan::SessionHost(vortan::CurrentGameServices()); }

// The travel tests' distance: y counts 4/3 (D = dy² × 16 / 9 + dx²).
int64_t TravelDistance(const CPoint& a, const CPoint& b) {
  // Squares are formed in 64 bits. With dx = 0 and dy = 192 the result is 192² × 16 / 9 = 65536 =
  // 256², so 192 pixels up or down weigh as much as 256 sideways.
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dy * dy * 16 / 9 + dx * dx;
}
// Compares squares, so no root is needed; a point at exactly the given distance still counts as
// within.
bool Within(const CPoint& a, const CPoint& b, int64_t pixels) { return TravelDistance(a, b) <= pixels * pixels; }

// An engine string in the message box, its sound played; the line is
// logged too, so a run without a world screen still shows it.
void ShowEngineText(const CGameSprite& c, uint32_t strref, bool withSound) {
  // Without a talk table, or with an unknown strref, the log line shows an empty text and neither
  // sound nor message follows.
  vortan::TalkEntry entry;
  CTalkTable* table = vortan::ApplicationTalkTable();
  const bool found = table != nullptr && table->Lookup(strref, entry);
  vortan::LogInfo("Travel: text 0x%X \"%s\"", strref, found ? entry.text.GetString() : "");
  if (!found) return;
  if (withSound && entry.sound.resRef.IsValid()) {
    CSound s;
    s.SetResRef(entry.sound.resRef, 1, 1);
    s.SetChannel(14, c.m_pArea != nullptr ? c.m_pArea->m_nSlot : CSound::kNoArea);
    s.SetReleaseWhenDone(true);
    s.PlayAt(c.m_pos.x, c.m_pos.y, 0, 0);
  }
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->DisplayText(CString(), entry.text);
}

// The loading progress of a travel, in the framework's units.
struct TravelProgress {
  bool started = false;
  void Start(CMerGame& game, uint32_t units) {
    // A second Start before End adds to the target and leaves the player's progress value alone;
    // only the first one sets the target afresh and puts that value back to 0.
    game.m_nLoadProgressTarget = started ? game.m_nLoadProgressTarget + units : units;
    if (!started)
      if (CPlayerProgressTable* p = vortan::CurrentGameServices().progress) p->m_a = 0;
    started = true;
  }
  void End(CMerGame& game) {
    // Without a Start there is nothing to finish, so exit paths may call End whether or not
    // progress was shown. After a Start it lifts the value to the target, which makes the progress
    // complete.
    if (!started) return;
    if (CPlayerProgressTable* p = vortan::CurrentGameServices().progress) p->m_a = int32_t(game.m_nLoadProgressTarget);
    game.m_bProgressRedrawRequest = 1;
    started = false;
  }
};

// Centres the area's view on a point: in the world screen's view
// rectangle once the screen has laid one out, else in the viewport's own.
void CenterView(CGameArea& area, const CPoint& p) {
  if (area.m_pViewport == nullptr) return;
  IAreaViewport& v = *area.m_pViewport;
  // The viewport's own rectangle is the fallback; the world screen's replaces it only when it has
  // a positive width and height. For a view of 800 × 600 and the point (1000, 500) the view
  // position becomes (600, 200).
  CRect r = v.GetViewportRect();
  if (const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    if (const CRect w = world->GetViewRect(); w.right > w.left && w.bottom > w.top) r = w;
  v.SetViewPosition(p.x - (r.right - r.left) / 2, p.y - (r.bottom - r.top) / 2, true);
}

// The old area is written to the save's working folder once per stay, by
// the host or without a session; an area of header flag 0x01 never is.
void SaveDepartedArea(CMerGame& game, CGameArea* old, TravelProgress& progress) {
  if (old == nullptr || (SessionRuns() && !SessionHost())) return;
  // m_bSavedOnDeparture is set only after SaveAreaFile reports success, so a save that failed is
  // tried again at the next departure.
  if ((old->m_header[CGameArea::kHeaderAreaFlags] & 0x01) != 0 || old->m_bSavedOnDeparture != 0) return;
  // A travel that already shows progress for loading keeps its target; only a travel into a loaded
  // area begins progress here.
  if (!progress.started) progress.Start(game, kProgressUnits);
  if (old->SaveAreaFile() != 0) {
    old->m_bSavedOnDeparture = 1;
    old->m_nDepartureSaveTime = game.m_worldTimer.m_gameTime;
  }
}

// The leader's followers of the second list each get action 110 to follow.
void PropagateToFollowers(CGameSprite& leader, CMerGame& game, const CString& area, const CPoint& p, int32_t facing,
                          const CString& picture, int32_t noHostRequest) {
  // In a session only the machine that controls the leader sends these actions; otherwise each
  // machine would send its own copy to the same followers.
  if (SessionRuns() && !leader.IsControlledHere()) return;
  // This also ends the chain: a follower that carries out the action comes through here again, but
  // it is not the group leader and passes nothing on.
  if (game.GetGroupLeaderId() != leader.m_id) return;
  for (POSITION pos = game.m_followingCreatures.GetHeadPosition(); pos != nullptr;) {
    // The list keeps creature ids in its pointer slots, so an entry is converted back to an id and
    // never dereferenced.
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(game.m_followingCreatures.GetNext(pos)));
    if (id == leader.m_id) continue;
    CScriptAction a(kTravelAction, p, facing, noHostRequest);
    // These fields must match what TravelToAreaAction reads: facing in m_number1, noHostRequest in
    // m_number2, the area in m_string1 and the picture in m_string2.
    a.m_number1 = facing;
    a.m_number2 = noHostRequest;
    a.m_string1 = area;
    a.m_string2 = picture;
    leader.PostMessage(std::make_unique<CNetMessageAddAction>(id, leader.m_id, a));
  }
}

void PostUpdateIfControlled(CGameSprite& c) {
  // In a session the machine that controls the creature is the one that reports its new state; the
  // others stay silent.
  if (c.IsControlledHere()) c.PostMessage(std::make_unique<CNetMessageSpriteUpdate>(c.m_id));
}

// The party gathering test of actions 91 and 93: every member that counts
// stands commandable in the creature's area within 256 pixels; `near`
// becomes true when one of them (or the creature) is within `nearPixels`.
// Texts: the gather message only when `gatherText`.
uint16_t GatherParty(CGameSprite& c, CMerGame& game, const CPoint& point, int64_t nearPixels, bool gatherText,
                     bool (*counts)(const CGameSprite&, int32_t), int32_t regionId) {
  // Starts with the creature itself, so a creature close enough satisfies the nearness test alone;
  // memberTest can only turn the flag to true. The callers have already checked that this creature
  // is commandable and within 256 pixels.
  bool near = Within(c.m_pos, point, nearPixels);
  auto gatherFail = [&](bool showText) {
    if (showText && gatherText) ShowEngineText(c, kGatherText, true);
    return kFailed;
  };
  auto memberTest = [&](const CGameSprite& m, bool partyMember) -> int {
    // 0 passes, 1 fails silently, 2 fails with the gather text.
    if (!m.IsAlive()) return 0;
    // CanBeControlled is asked only for members controlled on this machine; a member of another
    // player is not held back by this test.
    const bool uncommandable = m.IsControlledHere() && !m.CanBeControlled(0);
    if (uncommandable) return 2;
    // A follower that stands in no area passes, while a party member without one fails the area
    // comparison on the next line.
    if (m.m_pArea == nullptr && !partyMember) return 0;
    if (m.m_pArea != c.m_pArea) return 2;
    // A member that is too far away but selected fails without the text; an unselected one brings
    // the gather message.
    if (!Within(m.m_pos, point, 256)) return m.m_bSelected ? 1 : 2;
    if (Within(m.m_pos, point, nearPixels)) near = true;
    return 0;
  };
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    const int32_t id = game.GetCharacterSlotId(slot);
    if (id == -1) continue;
    if (id == c.m_id) {
      if (c.m_bStoreScreenOpen) {
        ShowEngineText(c, kStoreOpenText, false);
        return kFailed;
      }
      // The creature itself skips the member tests, as its own distance went into the flag above;
      // only an open store stops it.
      continue;
    }
    // The busy and store tests come before counts, so a party member who is not part of this
    // travel can still hold it up.
    if (game.IsPlayerFreeToTalk(id) == 0) {
      ShowEngineText(c, kPlayerBusyText, false);
      return kFailed;
    }
    CGameSprite* m = vortan::ResolveCreature(id);
    // A filled slot whose creature cannot be resolved fails the whole test, unlike a follower in
    // the loop below, who is passed over.
    if (m == nullptr) return kFailed;
    if (m->m_bStoreScreenOpen) {
      ShowEngineText(c, kStoreOpenText, false);
      return kFailed;
    }
    if (!counts(*m, regionId)) continue;
    if (const int r = memberTest(*m, true)) return gatherFail(r == 2);
  }
  for (POSITION pos = game.m_followingCreatures.GetHeadPosition(); pos != nullptr;) {
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(game.m_followingCreatures.GetNext(pos)));
    CGameSprite* m = vortan::ResolveCreature(id);
    if (m == nullptr || m == &c || (m->GetLiveStats().m_nState & kDead) != 0 || !counts(*m, regionId)) continue;
    if (const int r = memberTest(*m, false)) return gatherFail(r == 2);
  }
  // All who count are within 256 pixels at this point, but someone must also have reached the
  // closer range: 192 pixels for the world map, 64 for a region.
  if (!near) return gatherFail(true);
  return kDone;
}

// Both predicates share one signature so that GatherParty and TravelThroughRegionAction can take
// either; this one ignores the region id.
bool EveryoneCounts(const CGameSprite&, int32_t) { return true; }
// Matches members whose m_nTravelRegion names this region; the travel itself resets that field to
// -1.
bool SentToRegion(const CGameSprite& m, int32_t region) { return m.m_nTravelRegion == region; }

// The "AR4000" rule of actions 110 and 350: a party member leaving the
// gathering area ends the world screen's pull into it.
void LeaveGatheringArea(CGameSprite& c, const CString& area) {
  // Must run before the creature is moved, because it compares the area the creature still stands
  // in with the destination. A travel from the gathering area to itself changes nothing.
  if (!c.IsPartyMember() || c.m_pArea == nullptr) return;
  if (c.m_pArea->m_resRef.ToString().CompareNoCase(kGatheringArea) != 0 || area.CompareNoCase(kGatheringArea) == 0)
    return;
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->m_nLeaderAreaUpdates = -1;
}

// Whether the point lies in the region's shape. A creature's place is
// tested here, not a pointer's, so the hover rules of the region's own
// test do not apply.
bool StandsIn(const CAreaObject& regionObject, const CPoint& p) {
  // Objects that are not triggers fall back to their own IsOver test.
  const auto* region = dynamic_cast<const CGameTrigger*>(&regionObject);
  if (region == nullptr) return regionObject.IsOver(p);
  const CRect& b = region->m_bounds;
  // The right and bottom edges lie outside: a region from 100 to 200 takes x = 199 but not x =
  // 200. The rectangle test also spares most points the polygon test.
  if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom) return false;
  if (region->m_outline.empty()) return true;
  // The point count is passed as 16 bits, so it is capped at 32767 and cannot turn negative.
  return IsPointInPolygon(region->m_outline.data(), int16_t(std::min<size_t>(region->m_outline.size(), 0x7FFF)), p);
}

// No party member stands in the area any more.
bool PartyGoneFrom(const CMerGame& game, const CGameArea* area) {
  // No area counts as left by the party, so callers may pass a visible area that is null.
  if (area == nullptr) return true;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot)
    if (const CGameSprite* m = vortan::ResolveCreature(game.GetCharacterSlotId(slot)))
      if (m->m_pArea == area) return false;
  return true;
}

bool InArea(const CGameSprite& c, const CString& area) {
  // False for a creature in no area, so after a true result m_pArea may be used without another
  // check.
  return c.m_pArea != nullptr && c.m_pArea->m_resRef == CResRef(area.GetString());
}

}  // namespace

// ---- placing ----

bool CGameSprite::PlaceAtCell(CGameArea& area, const CPoint& cell, uint16_t preferredFacing, bool exactCell) {
  // The id is kept because entering the area may end the creature. The result is false when the id
  // no longer leads to this object, and the caller must then not touch its members.
  const int32_t id = m_id;
  // A destination from a script or a table can name any cell: it is kept
  // inside the area's map (or, without one, inside the coordinate range),
  // as the creature's fixed-point position cannot hold more.
  const CAreaSearchMap& map = area.m_searchMap;
  // Without a map the limits are 2047 and 2730: 2047 × 16 + 8 = 32760 and 2730 × 12 + 6 = 32766,
  // both still inside 0x7FFF.
  const int32_t maxX = map.m_nWidth > 0 ? map.m_nWidth - 1 : 0x7FFF / 16;
  const int32_t maxY = map.m_nHeight > 0 ? map.m_nHeight - 1 : 0x7FFF / 12;
  CPoint open(std::clamp(cell.x, 0, maxX), std::clamp(cell.y, 0, maxY));
  if (!exactCell)
    open = area.m_searchMap.FindNearestOpenPoint(open.x, open.y, GetTerrainTable(), GetPersonalSpace(),
                                                 preferredFacing);
  // Only a dead creature whose animation has a lying pose enters the area lying down.
  const bool lies = !IsAlive() && m_pAnimation != nullptr && m_pAnimation->CanLieDown();
  // Cells are 16 × 12 pixels and the creature goes to the middle of one: cell (10, 20) becomes
  // pixel (168, 246).
  AddToArea(&area, CPoint(open.x * 16 + 8, open.y * 12 + 6), 0, lies ? 1 : 0);
  return vortan::ResolveCreature(id) == this;
}

// Destination is in pixels. The creature ends up on the nearest open cell unless stat 75 is
// nonzero, in which case the named cell is used, kept inside the map.
void CGameSprite::PlaceInLoadedArea(CGameArea* area, const CPoint& destination, int16_t facing) {
  if (area == nullptr) return;
  if (m_pArea != nullptr) {
    // A creature still standing somewhere leaves there first, kept alive.
    const int32_t keep = m_bDeleteOnRemove;
    m_bDeleteOnRemove = 0;
    // The flag is cleared just for this removal and put back afterwards, so a creature marked for
    // deletion survives the change of area and keeps its mark for later.
    CAreaObject::RemoveFromArea();
    m_bDeleteOnRemove = keep;
  }
  const CPoint cell(destination.x / 16, destination.y / 12);
  const bool exact = GetLiveStats().GetStat(75) != 0;
  if (!PlaceAtCell(*area, cell, uint16_t(facing), exact)) return;
  // Brings any facing into 0 to 15, negative ones too: -1 becomes 15 and 20 becomes 4.
  SetFacing(int16_t(((facing % 16) + 16) % 16));
  PostUpdateIfControlled(*this);
  // One byte longer than the script name, so a name that fills all 32 bytes still ends in a zero.
  char name[33] = {};
  std::memcpy(name, m_scriptName, 32);
  if (name[0] != '\0') {
    // The new area learns the creature's id under its script name; a creature without a name gets
    // no entry.
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = m_id;
    area->m_scriptNames.SetVariable(v);
  }
  // Takes the place really reached, which may differ from the destination when its cell was
  // occupied or off the map.
  m_ptRememberedDestination = m_pos;
}

// ---- the creature's own travel ----

int16_t CGameSprite::TravelToArea(const CString& area, int32_t x, int32_t y, int32_t facing, const CString& picture,
                                  int32_t noHostRequest) {
  // 1.
  if (area.IsEmpty()) return -2;
  // The result is 0 while the travel must wait, -2 when it cannot happen and -1 when it is over; a
  // jump inside the same area returns JumpToPoint's own result.
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return -2;
  // 2.
  PropagateToFollowers(*this, *game, area, CPoint(x, y), facing, picture, noHostRequest);
  // 3.
  if (InArea(*this, area)) return int16_t(JumpToPoint(CPoint(x, y), 1, 0, 1, 0));
  // 4.
  if (!m_bGlobal) return -2;
  // 5.
  const bool session = SessionRuns();
  // The host is asked only in a session and only when noHostRequest is 0; a nonzero value makes
  // this call load and enter the area directly.
  const bool askHost = noHostRequest == 0 && session;
  CGameArea* loaded = game->GetLoadedArea(CResRef(area.GetString()));
  const bool notLoaded = loaded == nullptr;
  const bool controlled = !session || IsControlledHere();
  // 6.
  if (m_bHostRequestPending) {
    // An earlier call asked the host. The action keeps waiting until the area is loaded, then
    // clears the flag and ends; this call does not move the creature itself.
    if (loaded == nullptr) return 0;
    m_bHostRequestPending = 0;
    return -1;
  }
  // 7.
  if (askHost && notLoaded) {
    // Answers 2 and 4 mean wait, 0 refuses, and 1 marks the request as open for the next call. Any
    // other answer falls through and the travel goes on here.
    const uint8_t answer = game->RequestAreaTransition(*this, x, y, uint16_t(facing), area, picture);
    if (answer == 2 || answer == 4) return 0;
    if (answer == 0) return -2;
    if (answer == 1) {
      m_bHostRequestPending = 1;
      return 0;
    }
  }
  // 8.
  if (loaded != nullptr && controlled && loaded->m_bAvailable == 0) return 0;
  // 9.
  CGameArea* const shown = game->GetVisibleArea();
  vortan::LeaveSoundAndWeather(shown);
  // 10.
  if (!picture.IsEmpty()) {
    // Number 6 goes with a picture named by the caller; without a name one of 0 to 5 is drawn at
    // random.
    game->m_nLoadingPicture = 6;
    game->m_loadingPictureName = CResRef(picture.GetString());
  } else {
    game->m_nLoadingPicture = uint8_t(vortan::Rand15() % 6);
  }
  // 11.
  TravelProgress progress;
  if (notLoaded) progress.Start(*game, 2 * kProgressUnits);
  // 12.
  const int32_t id = m_id;
  CGameArea* next = game->LoadArea(area, 0, notLoaded ? 1 : 0);
  // Loading can end this creature, so the pointer is checked through its id before any member is
  // used. Progress, sound and weather are put back before the failure is returned.
  if (next == nullptr || vortan::ResolveCreature(id) != this) {
    vortan::LogWarn("Travel: %s could not be entered", area.GetString());
    progress.End(*game);
    vortan::ReturnSoundAndWeather(game->GetVisibleArea());
    return -2;
  }
  // 13.
  m_bStopOnRemove = 0;
  // The battle and music countdowns move along from the old area, so entering the new one does not
  // restart them.
  CGameArea* old = m_pArea;
  if (old != nullptr) {
    next->m_nBattleCountdown = old->m_nBattleCountdown;
    next->m_nMusicRestCountdown = old->m_nMusicRestCountdown;
  }
  // 14.
  SaveDepartedArea(*game, old, progress);
  // 15.
  game->m_bCreaturesInTransit = 1;
  // The in-transit flag stays set from just before the removal until the creature is placed, and
  // the early exit clears it as well; it must not stay set after a travel.
  if (old != nullptr) {
    RemoveFromArea();
    if (vortan::ResolveCreature(id) != this) {
      game->m_bCreaturesInTransit = 0;
      progress.End(*game);
      return -2;
    }
    m_bStopOnRemove = 1;
    // x and y are pixels and PlaceAtCell wants cells, so a target of (800, 600) becomes cell (50,
    // 50).
    PlaceAtCell(*next, CPoint(x / 16, y / 12), uint16_t(facing));
  }
  m_bStopOnRemove = 1;
  game->m_bCreaturesInTransit = 0;
  SetFacing(int16_t(((facing % 16) + 16) % 16));
  // 16.
  game->m_worldMap.SetAreaRevealed(0, next->m_resRef, true);
  // 17.
  if (m_pArea != nullptr && m_pArea != game->GetVisibleArea()) {
    // Needed only when the creature arrived in an area other than the one on screen; its view is
    // centred first, so a switch shows the right spot at once.
    CenterView(*m_pArea, m_pos);
    if (IsControlledHere()) game->RefreshSelection();
    // The view follows a member whose old area keeps no one of the party.
    if (IsPartyMember() && PartyGoneFrom(*game, game->GetVisibleArea())) game->SwitchVisibleAreaTo(*m_pArea);
  }
  // 18.
  game->SelectCharacter(id, false);
  game->UpdateActionBarForSelection();
  if (m_pArea != nullptr) PostUpdateIfControlled(*this);
  // 19.
  progress.End(*game);
  vortan::ReturnSoundAndWeather(game->GetVisibleArea());
  return -1;
}

void CGameSprite::EnterLoadedArea(const CString& area, const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  PropagateToFollowers(*this, *game, area, point, 0, CString(), 0);
  if (!m_bGlobal) return;
  CGameArea* target = game->GetLoadedArea(CResRef(area.GetString()));
  // Marks a transit only when there is a loaded area to enter; each way out below clears the flag
  // again.
  if (target != nullptr) game->m_bCreaturesInTransit = 1;
  CGameArea* old = m_pArea;
  // Read before the creature leaves, since the test at the end asks whether the player was
  // watching the area it left.
  CGameArea* const visibleBefore = game->GetVisibleArea();
  const int32_t id = m_id;
  if (old != nullptr) {
    if (old == target) {
      game->m_bCreaturesInTransit = 0;
      JumpToPoint(point, 1, 0, 1, 0);
      return;
    }
    // Deselected while it still stands in the old area, so the action bar does not keep showing a
    // creature that has gone.
    if (m_bSelected) {
      Deselect();
      game->UpdateActionBarForSelection();
    }
    RemoveFromArea();
    if (vortan::ResolveCreature(id) != this) {
      game->m_bCreaturesInTransit = 0;
      return;
    }
  }
  if (target == nullptr) {
    // Added when the area is loaded, where the game's kept creatures go.
    m_currentArea = CResRef(area.GetString());
    // With the area not loaded, the creature stands in no area and only carries the name and pixel
    // position of the place where it is due.
    m_pos = point;
    game->m_bCreaturesInTransit = 0;
    return;
  }
  const bool lies = !IsAlive() && m_pAnimation != nullptr && m_pAnimation->CanLieDown();
  // Unlike PlaceAtCell, this uses the pixel point as given and does not look for an open cell, so
  // the point must already be a valid one.
  AddToArea(target, point, 0, lies ? 1 : 0);
  // The view, selection and sound follow only a party member that left the area on screen; other
  // creatures arrive without any change for the player.
  if (IsPartyMember() && old != nullptr && visibleBefore == old && m_pArea != nullptr && m_pArea != old) {
    CenterView(*m_pArea, m_pos);
    if (IsControlledHere()) game->RefreshSelection();
    if (PartyGoneFrom(*game, old)) game->SwitchVisibleAreaTo(*m_pArea);
    game->SelectCharacter(id, false);
    game->UpdateActionBarForSelection();
    vortan::ReturnSoundAndWeather(game->GetVisibleArea());
  }
  game->m_bCreaturesInTransit = 0;
}


// ---- moves of any creature ----

uint16_t CGameSprite::MoveToArea(const CString& areaName, const CPoint& destination, int32_t facing, int16_t delay,
                                 int32_t queueFlag, const CPoint& origin) {
  // A move without an area would leave the creature in no area for good.
  if (areaName.IsEmpty()) return kFailed;
  // Where the creature ends up depends on its state: a global one is moved by message, one in the
  // same area jumps, one bound for a loaded area without delay is placed now, and the rest become
  // pending moves.
  CString area = areaName;
  area.MakeUpper();
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return kFailed;
  // 2.
  if (m_bGlobal) {
    // The message carries only the area and the point; facing, delay and origin are not passed on
    // for global creatures.
    PostMessage(std::make_unique<CNetMessageMoveToArea>(m_id, 0, area, destination.x, destination.y));
    return kDone;
  }
  auto pending = [&](int16_t wait) {
    // Copies all it needs from the call, so the entry stays valid after this method returns. Each
    // object made here has to go to FilePendingMove, as nothing else frees it.
    auto* m = new CPendingMove;
    m->m_creatureId = uint32_t(m_id);
    m->m_targetArea = CResRef(area.GetString());
    m->m_targetPoint = destination;
    m->m_secondPoint = origin;
    m->m_facing = uint8_t(((facing % 16) + 16) % 16);
    // A negative delay counts as none.
    m->m_countdown = wait > 0 ? wait : 0;
    return m;
  };
  CGameArea* loaded = game->GetLoadedArea(CResRef(area.GetString()));
  // 3.
  if (m_pArea == nullptr) {
    // A creature in no area is refused unless flag 0x4000 or the caller's queueFlag allows the
    // move.
    if ((m_dwFlags & 0x4000) == 0 && queueFlag == 0) return kFailed;
    if (delay < 1 && loaded != nullptr) {
      PlaceInLoadedArea(loaded, destination, int16_t(facing));
      return kDone;
    }
    FilePendingMove(*game, pending(delay));
    return kDone;
  }
  // 4.
  if (m_pArea == loaded) {
    // The creature has an area here, so an equal pointer means the target is loaded. The jump
    // happens at once, whatever the delay.
    JumpToPoint(destination, 1, 0, 0, 0);
    return kDone;
  }
  // The creature leaves its area kept alive and with its actions.
  auto leave = [&]() {
    // Deletion is switched off for this one removal and then restored. Without it a creature
    // marked for deletion would be gone before it could be placed, or before its pending move came
    // due.
    const int32_t keep = m_bDeleteOnRemove;
    m_bStopOnRemove = 0;
    m_bDeleteOnRemove = 0;
    RemoveFromArea();
    m_bDeleteOnRemove = keep;
  };
  // 7.
  if (delay < 1 && loaded != nullptr) {
    leave();
    // The creature has just left, so PlaceInLoadedArea finds no area and skips its own removal.
    PlaceInLoadedArea(loaded, destination, int16_t(facing));
    return kDone;
  }
  // 8.
  if (delay < 1) {
    // The target is not loaded: the move waits with a countdown of 0, and the creature leaves its
    // area right away.
    FilePendingMove(*game, pending(0));
    leave();
    PostUpdateIfControlled(*this);
    return kDone;
  }
  // 9.
  FilePendingMove(*game, pending(delay));
  // With a delay the creature also leaves now and spends the countdown in no area.
  leave();
  return kDone;
}

// ---- travel regions ----

uint16_t CGameSprite::UseTravelRegion(CAreaObject* regionObject, int32_t delay) {
  auto* region = dynamic_cast<CGameTrigger*>(regionObject);
  CMerGame* game = vortan::GetGame();
  if (region == nullptr || game == nullptr) return kFailed;
  const CString area = region->m_destArea.ToString();
  CPoint entry;
  uint16_t entryFacing = 0;
  uint8_t found = 0;
  // A loaded area is asked directly. Otherwise the entrance is read from the area file alone, so
  // finding it does not load the area; missing data leaves found at 0 and the move fails.
  if (CGameArea* loaded = game->GetLoadedArea(region->m_destArea)) {
    found = loaded->GetEntrancePoint(region->m_destEntrance.GetString(), entry, entryFacing);
  } else {
    CResourceHolder<CGameArea::kAreaResourceType> holder;
    holder.SetResRef(region->m_destArea);
    const uint8_t* data = holder.GetData();
    if (data != nullptr)
      found = CGameArea::FindEntranceInAreaFile(data, holder.GetDataSize(), region->m_destEntrance.GetString(), entry,
                                                entryFacing);
  }
  if (found == 0) {
    vortan::LogInfo("Travel: entrance %s of %s not found", region->m_destEntrance.GetString(), area.GetString());
    return kFailed;
  }
  // The entrance point becomes the destination and the creature's present position is handed on as
  // the origin.
  return MoveToArea(area, entry, entryFacing, int16_t(delay), 0, m_pos);
}

// Returns the region's id, or -1 when there is none. The cached id is used again only while it
// still resolves to a trigger that leads to the wanted area, which saves a new search on repeated
// calls.
int32_t CGameSprite::FindRegionToArea(const CString& area) {
  if (auto* cached = dynamic_cast<CGameTrigger*>(vortan::ResolveObject(m_nCachedTravelRegion)))
    if (cached->m_destArea.ToString().CompareNoCase(area) == 0) return m_nCachedTravelRegion;
  if (m_pArea == nullptr) return -1;
  const int32_t found = m_pArea->FindTravelRegionTo(m_id, CResRef(area.GetString()), 5120);
  // Checked before it is cached, so a failed search or an object of another type never replaces
  // the cached id.
  if (dynamic_cast<CGameTrigger*>(vortan::ResolveObject(found)) == nullptr) return -1;
  m_nCachedTravelRegion = found;
  return found;
}

// Meant to be called again while it returns running: it walks to the region and uses it as soon as
// the creature stands inside or the walk reports done.
uint16_t CGameSprite::MoveToAreaExit(const CResRef& area) {
  CAreaObject* region = vortan::ResolveObject(FindRegionToArea(area.ToString()));
  if (region == nullptr) return kFailed;
  if (StandsIn(*region, m_pos)) return UseTravelRegion(region, 0);
  uint16_t status = MoveToObject(region);
  if (status == kDone) return UseTravelRegion(region, 0);
  // A yielding walk is reported as running, so the caller sees an action still under way and not
  // the inner step's state.
  if (status == kStatusYielding) status = kRunning;
  return status;
}

uint16_t CGameSprite::UseTravelRegionDelayed(const CString& area) {
  CAreaObject* region = vortan::ResolveObject(FindRegionToArea(area));
  if (region == nullptr || m_pAnimation == nullptr) return kFailed;
  // Divides the distance below, so a creature with a move scale of 0 is refused here.
  const uint8_t scale = m_pAnimation->GetCurrentMoveScale();
  if (scale == 0) return kFailed;
  const CPoint there = region->GetPosition();
  const int32_t dx = std::abs(there.x / 16 - m_pos.x / 16), dy = std::abs(there.y / 12 - m_pos.y / 12);
  // The longer axis alone counts, as a diagonal step covers both. With 40 cells across, 10 down
  // and a scale of 8, the delay is 40 × 16 / 8 = 80.
  const int32_t cells = dx > dy ? dx : dy;
  return UseTravelRegion(region, cells * 16 / scale);
}

// ---- the travel actions ----

uint16_t CGameSprite::TravelToAreaAction() {
  const CScriptAction& a = m_curAction;
  // Comes before TravelToArea because it looks at the area the creature is leaving.
  LeaveGatheringArea(*this, a.m_string1);
  if (IsPartyMember()) {
    char name[33] = {};
    std::memcpy(name, m_scriptName, 32);
    if (const CMerGame* game = vortan::GetGame()) {
      const CString dialog = game->m_rules.GetJoinDialogFile(CString(name));
      // A member whose script name only yields the table's default gets the dialog MULTIG; a name
      // with its own entry gets that entry.
      SetDialogResRef(dialog == game->m_rules.Table(RuleTable::PDIALOG).m_default ? CString("MULTIG") : dialog);
    }
  }
  // Only for a jump inside the same area; a real change of area sets the view in TravelToArea.
  if (InArea(*this, a.m_string1) && m_pArea->m_pViewport != nullptr) CenterView(*m_pArea, a.m_point);
  return uint16_t(TravelToArea(a.m_string1, a.m_point.x, a.m_point.y, a.m_number1, a.m_string2, a.m_number2));
}

uint16_t CGameSprite::TravelToEntryAction() {
  const CScriptAction& a = m_curAction;
  LeaveGatheringArea(*this, a.m_string1);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return kFailed;
  const CString cell = game->m_rules.Table(RuleTable::Entries).GetAt(a.m_string2, a.m_string1);
  // "x.y": the text before the first '.' and after it, each read as a number.
  const std::string text = cell.GetString();
  // "1200.850" gives x = 1200 and y = 850. Without a dot the whole text is read as x and y stays
  // 0; a part that is no number also gives 0.
  const size_t dot = text.find('.');
  int32_t x = 0, y = 0;
  if (std::sscanf(text.substr(0, dot).c_str(), "%d", &x) != 1) x = 0;
  if (dot == std::string::npos || std::sscanf(text.substr(dot + 1).c_str(), "%d", &y) != 1) y = 0;
  if (InArea(*this, a.m_string1)) CenterView(*m_pArea, CPoint(x, y));
  // In a session formation 6 is used in place of the player's current one.
  const int16_t formation = SessionRuns() ? 6 : int16_t(game->m_nCurrentFormation);
  // A script's facing can be any number: 64-bit, so the product cannot overflow.
  const auto angle = int16_t((((int64_t(a.m_number1) + 8) * 360) / 16 % 360 + 360) % 360);
  // Facing is turned by half a circle and made into degrees: 0 gives 180, 4 gives 270, and -12
  // gives -90, which the last step brings to 270.
  std::vector<vortan::FormationPair> offsets = game->m_selectionGroup.ComputeFormationPoints(formation, angle, true);
  // A creature outside the party uses the first place of the formation. An index outside the
  // offsets leaves it on the entry point itself.
  const int32_t slot = IsPartyMember() ? game->GetPortraitIndex(m_id) : 0;
  if (slot >= 0 && size_t(slot) < offsets.size()) {
    // Offsets are in thousandths of a cell and are cut to whole cells: 2500 moves the creature 2
    // cells, or 32 pixels in x.
    x += (offsets[size_t(slot)].x / 1000) * 16;
    y += (offsets[size_t(slot)].y / 1000) * 12;
  }
  return uint16_t(TravelToArea(a.m_string1, x, y, a.m_number1, CString(), a.m_number2));
}

uint16_t CGameSprite::OpenWorldMapAction() {
  const CScriptAction& a = m_curAction;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return kDone;
  // Creatures that may not travel, or stand too far off, end the action as done, without a text
  // and without trying again.
  if (!IsPartyMember() && !game->IsInFollowingList(m_id)) return kDone;
  if (!CanBeControlled(0) || !Within(m_pos, a.m_point, 256)) return kDone;
  if (SessionRuns() && !game->m_permissions.m_granted[1]) {
    ShowEngineText(*this, kGatherText, true);
    ShowEngineText(*this, kNoPermissionText, false);
    return kDone;
  }
  // Every member counts here, so the region id is unused and passed as -1.
  const uint16_t gathered = GatherParty(*this, *game, a.m_point, 192, true, EveryoneCounts, -1);
  if (gathered != kDone) return gathered;
  game->RefreshSelection();
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (SessionRuns()) {
    // The party travels together: the host opens the map on every machine
    // with its own player choosing; a client asks the host to, and its map
    // opens with the host's word. The travel code goes as 16 bits with
    // their sign.
    const auto value = uint32_t(int32_t(int16_t(a.m_number1)));
    if (SessionHost()) {
      vortan::TravelScreens().StartMapTravel(uint32_t(vortan::LocalPlayerId(s)), value);
    } else if (s.handler != nullptr) {
      s.handler->RequestMapTravel(value);
    }
    vortan::LogInfo("Travel: the world map travel with travel code %d %s", a.m_number1,
                    SessionHost() ? "opens for every player" : "is asked of the host");
    return kDone;
  }
  vortan::ScreenHooks(s).StartWorldMap(1, uint16_t(a.m_number1), 1);
  vortan::LogInfo("Travel: the world map opens with travel code %d", a.m_number1);
  return kDone;
}

// Moves either the whole party, when the region demands it, or only those sent to this region. All
// refusals come before the first creature is moved, so a failure leaves everyone where they stood.
uint16_t CGameSprite::TravelThroughRegionAction() {
  const CScriptAction& a = m_curAction;
  CMerGame* game = vortan::GetGame();
  auto* region = dynamic_cast<CGameTrigger*>(vortan::ResolveObject(a.m_number1));
  // 1.
  if (game == nullptr || region == nullptr || (region->m_triggerFlags & 0x100) != 0) return kFailed;
  // Flag 0x04 decides the rest of the method: who counts, whether texts appear, whether the host
  // is asked, and whether a save and loading progress come first.
  const bool partyRequired = (region->m_triggerFlags & 0x04) != 0;
  const int32_t regionId = region->m_id;
  const CPoint regionPos = region->GetPosition();
  // 2.
  if (!IsPartyMember() && !game->IsInFollowingList(m_id)) return kDone;
  if (!CanBeControlled(0) || !Within(m_pos, regionPos, 256)) return kDone;
  const bool session = SessionRuns();
  // 3.
  if (partyRequired && session && !game->m_permissions.m_granted[1]) {
    ShowEngineText(*this, kGatherText, true);
    ShowEngineText(*this, kNoPermissionText, false);
    return kDone;
  }
  // 4.
  auto counts = partyRequired ? EveryoneCounts : SentToRegion;
  // When only those sent to the region count, the gather text is left out, so members can arrive
  // one after another without a message each time.
  const uint16_t gathered = GatherParty(*this, *game, regionPos, 64, partyRequired, counts, regionId);
  if (gathered != kDone) return gathered;
  // 5.
  const CString areaName = region->m_destArea.ToString();
  // Copied now because the code after LoadArea works with these copies and the region id, and no
  // longer with the region object.
  const std::string entrance = region->m_destEntrance.GetString();
  if (areaName.IsEmpty()) return kFailed;
  CGameArea* loaded = game->GetLoadedArea(region->m_destArea);
  // 6.
  bool memberCounted = false;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot)
    if (const CGameSprite* m = vortan::ResolveCreature(game->GetCharacterSlotId(slot)))
      memberCounted = memberCounted || counts(*m, regionId);
  // A follower without a counted party member may enter an area that is already loaded, but cannot
  // cause one to be loaded.
  if (!IsPartyMember() && !memberCounted && loaded == nullptr) {
    DisplayStringWithName(GetNameStrRef(), int32_t(kNoPartyMemberText), 0xFF, 0xFF);
    return kDone;
  }
  // 7.
  if (partyRequired && session) {
    // Answer 2 keeps the action running, 0 fails it and 1 ends it as done; any other answer
    // continues with the travel on this machine.
    const uint8_t answer = game->RequestPartyTravel(*this, regionId, areaName);
    if (answer == 2) return kRunning;
    if (answer == 0) return kFailed;
    if (answer == 1) return kDone;
  }
  // 8.
  if (loaded != nullptr && !partyRequired && loaded->m_bAvailable == 0) return kRunning;
  // 9.
  vortan::LeaveSoundAndWeather(game->GetVisibleArea());
  const int32_t selfId = m_id;
  if (partyRequired) {
    // The automatic save is made before anyone leaves the old area. A failed save is only logged
    // and does not stop the travel.
    game->m_saveName = game->GetSaveSlotName(game->m_bExpansionTables != 0 ? 3 : 0, 0);
    if (game->SaveGame(1, 0, 1, 0) == 0) vortan::LogWarn("Travel: the automatic save was not written");
  }
  // 10.
  game->m_nLoadingPicture = uint8_t(vortan::Rand15() % 6);
  TravelProgress progress;
  // Asked again after the save instead of relying on the earlier pointer. Progress is shown only
  // for a whole party entering an area that still has to be loaded.
  const bool mustLoad = game->GetLoadedArea(region->m_destArea) == nullptr;
  if (partyRequired && mustLoad) progress.Start(*game, 2 * kProgressUnits);
  CGameArea* next = game->LoadArea(areaName, 0, progress.started ? 1 : 0);
  CPoint entry;
  uint16_t entryFacing = 0;
  // The entrance is looked up before the first move, so a wrong name leaves the party in the old
  // area.
  if (next == nullptr || next->GetEntrancePoint(entrance.c_str(), entry, entryFacing) == 0) {
    vortan::LogWarn("Travel: %s or its entrance %s not found", areaName.GetString(), entrance.c_str());
    progress.End(*game);
    vortan::ReturnSoundAndWeather(game->GetVisibleArea());
    return kFailed;
  }
  // 11.
  const int16_t formation = session ? 6 : int16_t(game->m_nCurrentFormation);
  const auto angle = int16_t((((entryFacing + 8) * 360) / 16) % 360);
  std::vector<vortan::FormationPair> offsets = game->m_selectionGroup.ComputeFormationPoints(formation, angle, true);
  // Guarantees that offsets[0] exists, which the followers and any place beyond the end rely on.
  if (offsets.size() < 7) offsets.resize(7);
  const CPoint entryCell(entry.x / 16, entry.y / 12);
  bool saved = false;
  bool placedBefore = false;
  CPoint previousCell = entryCell;
  // Moves one creature and may be called for many; saved, placedBefore and previousCell carry over
  // between calls, so the order of calls decides who is placed next to whom.
  auto travel = [&](int32_t id, const vortan::FormationPair& offset) {
    CGameSprite* m = vortan::ResolveCreature(id);
    if (m == nullptr) return;
    // The order to travel, the queued actions and the old destinations belong to the area being
    // left and are dropped, so the creature does not walk off after arriving.
    m->m_nTravelRegion = -1;
    m->ClearActionQueue();
    m->m_ptDestination = CPoint(-1, -1);
    m->m_ptFinalDestination = CPoint(-1, -1);
    // Only the first traveller's area is saved, before that creature is taken out of it.
    if (!saved) {
      SaveDepartedArea(*game, m->m_pArea, progress);
      saved = true;
    }
    game->m_bCreaturesInTransit = 1;
    const bool wasSelected = m->m_bSelected != 0;
    (void)wasSelected;
    if (m->m_pArea != nullptr) {
      m->m_bStopOnRemove = 0;
      m->RemoveFromArea();
      // Looked up again after the removal, as the old pointer may no longer be valid; the same is
      // done after placing.
      m = vortan::ResolveCreature(id);
      if (m == nullptr) {
        game->m_bCreaturesInTransit = 0;
        return;
      }
      m->m_bStopOnRemove = 1;
    }
    const uint8_t* table = m->GetTerrainTable();
    const int32_t space = m->GetPersonalSpace();
    auto nearest = [&](const CPoint& c) {
      return next->m_searchMap.FindNearestOpenPoint(c.x, c.y, table, space, entryFacing);
    };
    auto centre = [](const CPoint& c) { return CPoint(c.x * 16 + 8, c.y * 12 + 6); };
    CPoint cell = nearest(CPoint(entryCell.x + offset.x / 1000, entryCell.y + offset.y / 1000));
    // An open cell can lie behind a wall. If the last placed creature has no line of sight to it,
    // a cell near that creature is tried, and failing that one near the entrance. The first
    // creature is not tested.
    if (placedBefore &&
        next->CheckLineOfSight(centre(previousCell), centre(cell), m->GetVisibleTerrainTable(), 0, 0x7FFF) == 0) {
      cell = nearest(previousCell);
      if (next->CheckLineOfSight(centre(previousCell), centre(cell), m->GetVisibleTerrainTable(), 0, 0x7FFF) == 0)
        cell = nearest(entryCell);
    }
    // The cell is already the nearest open one, so PlaceAtCell is told to take it exactly and not
    // to search again.
    m->PlaceAtCell(*next, cell, entryFacing, true);
    m = vortan::ResolveCreature(id);
    if (m == nullptr) {
      game->m_bCreaturesInTransit = 0;
      return;
    }
    placedBefore = true;
    previousCell = cell;
    // A dead creature that lies down is neither turned nor selected.
    if (m->IsAlive() || m->m_pAnimation == nullptr || !m->m_pAnimation->CanLieDown()) {
      m->SetFacing(int16_t(entryFacing));
      if (next == game->GetVisibleArea()) CenterView(*next, m->m_pos);
      game->SelectCharacter(id, false);
    }
    game->m_worldMap.SetAreaRevealed(0, next->m_resRef, true);
    game->m_bCreaturesInTransit = 0;
    PostUpdateIfControlled(*m);
  };
  // 12.
  int32_t running = 0;
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    const int32_t id = session ? game->GetCharacterSlotId(slot) : game->GetPartyMemberId(slot);
    const CGameSprite* m = vortan::ResolveCreature(id);
    if (m == nullptr || !counts(*m, regionId)) continue;
    // A whole party in a session keeps its slot numbers as places. Otherwise places are handed out
    // without gaps: if only slots 0 and 2 travel, they take places 0 and 1.
    const int32_t place = partyRequired && session ? slot : running++;
    travel(id, offsets[size_t(place) < offsets.size() ? size_t(place) : 0]);
  }
  // 13.
  std::vector<int32_t> followers;
  for (POSITION pos = game->m_followingCreatures.GetHeadPosition(); pos != nullptr;)
    followers.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(game->m_followingCreatures.GetNext(pos))));
  // The ids were copied first, so the loop does not depend on the list staying unchanged while
  // creatures leave and enter areas.
  for (int32_t id : followers) {
    const CGameSprite* m = vortan::ResolveCreature(id);
    // Followers all aim for the first place; the search for an open cell is what spreads them out.
    if (m != nullptr && (m->GetLiveStats().m_nState & kDead) == 0 && counts(*m, regionId)) travel(id, offsets[0]);
  }
  // The view goes with the party when its old area keeps nobody of it.
  if (CGameArea* visible = game->GetVisibleArea(); visible != next && PartyGoneFrom(*game, visible)) {
    // Those who stayed behind keep the view in the old area; it switches only when no party member
    // is left there.
    game->SwitchVisibleAreaTo(*next);
    if (const CGameSprite* leader = vortan::ResolveCreature(game->GetPartyMemberId(0)))
      if (leader->m_pArea == next) CenterView(*next, leader->m_pos);
  }
  // 14.
  progress.End(*game);
  vortan::ReturnSoundAndWeather(game->GetVisibleArea());
  game->UpdateActionBarForSelection();
  // The creature that started the travel may be gone by now, so it is found again by its id before
  // its state is sent.
  if (CGameSprite* self = vortan::ResolveCreature(selfId)) PostUpdateIfControlled(*self);
  return kDone;
}
