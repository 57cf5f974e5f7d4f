// Moving one creature or the whole party to another area across a session, and the return to saved locations.
#include <algorithm>
#include <cstring>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/GameTrigger.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/TransitionRecords.h"
#include "game/MapArrivalSession.h"
#include "game/TravelSteps.h"
#include "net/MultiplayerSession.h"
#include "game/WorldScreenSeam.h"

namespace {

// Serves while no other waits object is installed. It lives as long as the program, so what its
// methods record in their vectors adds up over transitions.
ISessionWaits g_standInWaits;
// Borrowed, not owned: whoever installs an object must keep it alive until it is replaced or set
// back to null.
ISessionWaits* g_waits = nullptr;

// The amounts at which a progress record counts as complete. The larger one is used by the host in
// a party travel; a client in the same travel uses the smaller.
constexpr uint32_t kTransitionTarget = 6000000;
constexpr uint32_t kHostTravelTarget = 11000000;
// Interaction modes in which GrantTransition and GrantPartyTravel turn a request down.
constexpr int32_t kModeA = 0x182, kModeB = 0x502;

// Lowest byte first, as the parsers' u32le expects: 0x12345678 goes out as 78 56 34 12.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// A name as the records carry it: a length byte and at most 255 bytes.
void PutName(std::vector<uint8_t>& b, const std::string& name) {
  // The length has to fit in one byte, so a longer name is cut to its first 255 bytes.
  const size_t l = std::min<size_t>(name.size(), 255);
  b.push_back(uint8_t(l));
  b.insert(b.end(), name.begin(), name.begin() + long(l));
}

bool ReadName(vortan::ByteReader& r, std::string& out) {
  uint8_t n = 0;
  if (!r.u8(n)) return false;
  out.resize(n);
  if (!r.bytes(out.data(), n)) return false;
  // A zero byte inside the name is refused because the name is later passed on as a C string,
  // which would end there. A length of 0 is valid and gives an empty name.
  return out.find('\0') == std::string::npos;
}

// Tells the other machines where a creature this machine moved now stands.
void PostMove(ISessionWaits& waits, const CGameSprite& c) {
  // A creature that ended up in no area has no place to report, so call this after the placement.
  if (c.m_pArea != nullptr) waits.PostSpriteUpdate(c.m_id);
}

// Whether the member of some character slot is alive and stands in an area
// other than the destination.
bool SomeMemberLags(const CMerGame& game, const CGameArea* destination) {
  for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
    // An unresolved, dead or area-less member does not hold up the party.
    const CGameSprite* m = vortan::ResolveCreature(game.m_characterSlots[slot]);
    if (m != nullptr && m->IsAlive() && m->m_pArea != nullptr && m->m_pArea != destination) return true;
  }
  return false;
}

int32_t TimeoutSeconds() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  return s.handler != nullptr ? s.handler->m_nClientTimeout : CNetMessageHandler::kDefaultClientTimeout;
}

// ---- The transition's sound, weather and progress steps ----
// The mixer leaves the areas and the weather the visible area while the
// transition loads and moves; both come back to the visible area at its
// end. The progress record runs from 0 to the transition's target.
CSoundMixer* TransitionMixer(CGameArea* shown) {
  // The process-wide mixer comes first and the shown area's own is the fallback. The result can be
  // null, so callers test it.
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) return mixer;
  return shown != nullptr ? shown->m_pSongMixer : nullptr;
}
void LeaveSoundAndWeather(CGameArea* shown) {
  if (CSoundMixer* mixer = TransitionMixer(shown)) mixer->SetActiveArea(-1);
  if (shown != nullptr) shown->m_pViewScreens->WeatherAreaChanged(true);
  vortan::GameScreenHooks& screens = vortan::ScreenHooks(vortan::CurrentGameServices());
  // Sound is resumed only if the suspend call reports success.
  if (screens.SuspendSound()) screens.ResumeSound();
}
void ReturnSoundAndWeather(CGameArea* shown) {
  // Without a visible area the mixer stays on -1, as LeaveSoundAndWeather left it.
  if (shown == nullptr) return;
  if (CSoundMixer* mixer = TransitionMixer(shown)) mixer->SetActiveArea(shown->m_nSlot);
  shown->m_pViewScreens->WeatherAreaChanged(false);
}
void SetProgressAmount(uint32_t amount) {
  if (CPlayerProgressTable* progress = vortan::CurrentGameServices().progress) progress->m_a = int32_t(amount);
}
// Sends this machine's progress record (complete) to the others.
void SendProgressRecord(const vortan::GameServices& s, uint32_t target = kTransitionTarget) {
  if (!vortan::SessionActive(s) || s.handler == nullptr) return;
  const CPlayerProgressTable* progress = vortan::CurrentGameServices().progress;
  // Works on a copy, so marking the record complete for the others does not alter the local table.
  // Without a table a default record is sent.
  CPlayerProgressTable record = progress != nullptr ? *progress : CPlayerProgressTable();
  record.m_a = int32_t(target);
  s.handler->SendProgress(record);
}
// The moved creatures are down: the record completes and goes to the others.
void CompleteProgress(CMerGame& game, const vortan::GameServices& s, uint32_t target = kTransitionTarget) {
  SetProgressAmount(target - 1);
  game.m_bProgressRedrawRequest = 1;
  // The local amount is final before the record is sent, so this machine and the others hold the
  // same value.
  SetProgressAmount(target);
  SendProgressRecord(s, target);
}

}  // namespace

namespace vortan {

// The leading :: picks the file-local function; without it the call would find this function again
// and recurse without end.
void LeaveSoundAndWeather(CGameArea* shown) { ::LeaveSoundAndWeather(shown); }
void ReturnSoundAndWeather(CGameArea* shown) { ::ReturnSoundAndWeather(shown); }

// Callers hold the returned reference for a whole transition, so the installed object must not be
// destroyed while one is blocking.
ISessionWaits& SessionWaits() { return g_waits != nullptr ? *g_waits : g_standInWaits; }
void SetSessionWaits(ISessionWaits* waits) { g_waits = waits; }

// The record is 18 fixed bytes followed by the entrance and then the area, each behind its length
// byte. ParseTransitionRecord reads in the same order, so the two must change together.
std::vector<uint8_t> BuildTransitionRecord(const CTransitionRecord& r) {
  std::vector<uint8_t> b;
  PutU32(b, r.owner);
  PutU32(b, r.remoteId);
  PutU32(b, r.x);
  PutU32(b, r.y);
  PutU16(b, r.facing);
  PutName(b, r.entrance);
  PutName(b, r.area);
  return b;
}

std::optional<CTransitionRecord> ParseTransitionRecord(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  CTransitionRecord t;
  r.u32le(t.owner);
  r.u32le(t.remoteId);
  r.u32le(t.x);
  r.u32le(t.y);
  r.u16le(t.facing);
  // The fixed fields are read without single checks and judged once here, before the names. Bytes
  // left over make the record invalid too.
  if (!r.ok() || !ReadName(r, t.entrance) || !ReadName(r, t.area) || r.remaining() != 0) return std::nullopt;
  // The entrance may be empty but the area may not, so the shortest accepted record has 21 bytes:
  // 18 fixed, one length byte for an empty entrance, and a one-letter area with its length.
  if (t.area.empty()) return std::nullopt;
  return t;
}

// 16 fixed bytes and one name; the shortest record, with an empty destination, has 17.
std::vector<uint8_t> BuildTravelRecord(const CTravelRecord& r) {
  std::vector<uint8_t> b;
  PutU32(b, r.leaderOwner);
  PutU32(b, r.leaderRemoteId);
  PutU32(b, r.regionOwner);
  PutU32(b, r.regionRemoteId);
  PutName(b, r.destination);
  return b;
}

std::optional<CTravelRecord> ParseTravelRecord(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  CTravelRecord t;
  r.u32le(t.leaderOwner);
  r.u32le(t.leaderRemoteId);
  r.u32le(t.regionOwner);
  r.u32le(t.regionRemoteId);
  // An empty destination passes here, unlike the area of a transition, because the travel takes
  // its target from the region.
  if (!r.ok() || !ReadName(r, t.destination) || r.remaining() != 0) return std::nullopt;
  return t;
}

}  // namespace vortan

// Moves one creature and blocks until the session has caught up: the host announces the move,
// loads, places the creature, waits for the players' ('S', '3') and releases them with ('C', '4').
// The clients send the first signal and wait for the second. Without an active session it does
// nothing.
void CMerGame::TransitionToArea(int32_t creatureId, int32_t x, int32_t y, uint16_t facing, const CString& areaName,
                                const CString& entranceName) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  const bool host = vortan::SessionHost(s);
  ISessionWaits& waits = vortan::SessionWaits();
  CGameArea* const visibleAtStart = GetVisibleArea();
  LeaveSoundAndWeather(visibleAtStart);
  CGameSprite* c = vortan::ResolveCreature(creatureId);
  // Announced before the host loads anything, so the clients can start on the same move while the
  // host is still working.
  if (host && c != nullptr && s.handler != nullptr)
    s.handler->SendAreaTransition(creatureId, x, y, facing, areaName.GetString(), entranceName.GetString());
  m_nLoadProgressTarget = kTransitionTarget;
  SetProgressAmount(0);
  m_bProgressSaveFlag = 0;
  // Remembered so that the end can restore it; joining is closed for the length of the wait.
  const bool wasOpen = m_sessionSettings.GetListenToJoin();
  // While this is set GrantTransition answers 3 and GrantPartyTravel 0, which keeps a second move
  // from starting inside the pump of this one.
  m_bInBlockingWait = 1;
  if (host) {
    m_sessionSettings.SetListenToJoin(false, 0);
    int32_t inUse = waits.CountPlayersInUse();
    m_nProgressWaitingText = 0xF001F5;
    m_bProgressWaiting = 1;
    // Waits for one area-file request from each other player, for at most 40 polls. With three
    // players it ends after two answers, and a host alone skips it. The count is taken again each
    // round because players may leave.
    for (int32_t polls = 0, answered = 0; polls < 40 && answered < inUse - 1; ++polls) {
      if (waits.AnswerOneResourceRequest()) ++answered;
      m_bProgressRedrawRequest = 1;
      inUse = waits.CountPlayersInUse();
    }
    m_bProgressWaiting = 0;
  }
  CGameArea* area = LoadArea(areaName, 0, 1);
  if (area != nullptr) {
    // Resolved again by ID, since the earlier pointer may not have survived the load.
    c = vortan::ResolveCreature(creatureId);
    if (c != nullptr && (!vortan::SessionActive(s) || c->IsControlledHere())) {
      // Area pixels become search cells of 16 by 12: the point (100, 50) lies in cell (6, 4).
      const CPoint cell(x / 16, y / 12);
      CGameArea* old = c->m_pArea;
      // The host saves the old area before the creature is taken out of it. This is skipped when
      // the lowest area flag is set or a departure save exists, and a failed save leaves the marks
      // unset so that a later departure tries again.
      if (host && old != nullptr && (old->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0 &&
          old->m_bSavedOnDeparture == 0 && old->SaveAreaFile() != 0) {
        old->m_bSavedOnDeparture = 1;
        old->m_nDepartureSaveTime = m_worldTimer.m_gameTime;
      }
      // Covers the gap between removal and placement, when the creature belongs to no area; it is
      // cleared before the move is reported.
      m_bCreaturesInTransit = 1;
      if (c->m_pArea != nullptr) {
        c->RemoveFromArea();
        // Removal may end the creature's existence, so the pointer is looked up again before it is
        // used.
        c = vortan::ResolveCreature(creatureId);
        if (c != nullptr) c->PlaceAtCell(*area, cell, facing);
      }
      m_bCreaturesInTransit = 0;
      if (c != nullptr) {
        c->SetFacing(int16_t(facing));
        PostMove(waits, *c);
        m_worldMap.SetAreaRevealed(0, area->m_resRef, true);
        if (area != GetVisibleArea()) RefreshSelection();
        SelectCharacter(creatureId, false);
        UpdateActionBarForSelection();
      }
    }
    CompleteProgress(*this, s);
    if (host) {
      const uint64_t start = waits.Now();
      const uint64_t limit = uint64_t(TimeoutSeconds()) * 1000;
      int32_t shown = TimeoutSeconds();
      waits.ShowCountdown(shown);
      while (!waits.AllPlayersSynced()) {
        const uint64_t elapsed = waits.Now() - start;
        int32_t left = 0;
        // Past the time limit the silent players are dropped, which lets AllPlayersSynced come
        // true; without this one silent machine would hold the host here for good.
        if (elapsed >= limit) waits.DropSilentPlayers();
        else left = int32_t((limit - elapsed) / 1000);
        // Shown and sent once per changed second, not once per round. With a limit of 60 seconds
        // and 1500 ms gone, the rest of 58500 ms shows as 58.
        if (left != shown) {
          waits.ShowCountdown(shown = left);
          SendProgressRecord(s);
        }
        // Players who are still loading may need files from the host, so requests must be answered
        // inside the wait or they could not finish and signal.
        waits.AnswerResourceRequests();
        waits.StoreProgress();
        waits.Pump();
        m_bProgressRedrawRequest = 1;
      }
      waits.SendSync('C', '4');
    } else {
      waits.SendSync('S', '3');
      // Ends with the host's release or with the session itself, so a lost host does not leave the
      // client waiting.
      while (waits.SessionLasts() && !waits.HostReleased()) {
        waits.StoreProgress();
        waits.Pump();
      }
    }
  } else if (host) {
    // The clients wait for the host's signal: a failed load still releases them.
    waits.SendSync('C', '4');
  }
  waits.HideCountdown();
  SetProgressAmount(kTransitionTarget);
  m_bProgressRedrawRequest = 1;
  // The visible area is asked for again, because selecting the moved creature may have changed it
  // since the start.
  ReturnSoundAndWeather(GetVisibleArea());
  if (host) m_sessionSettings.SetListenToJoin(wasOpen, 0);
  m_bInBlockingWait = 0;
}

// Brings the party and its followers to a region's destination. Each machine places only the
// creatures it controls and learns of the others through their posted moves; host and clients then
// meet through the same two signals as in TransitionToArea.
void CMerGame::TravelPartyToArea(int32_t leaderId, int32_t regionId, const CString& destinationText) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  const bool host = vortan::SessionHost(s);
  ISessionWaits& waits = vortan::SessionWaits();
  // The sound and the weather leave the areas while the party is on its way.
  CGameArea* const visibleAtStart = GetVisibleArea();
  if (CSoundMixer* mixer = TransitionMixer(visibleAtStart)) mixer->SetActiveArea(-1);
  if (visibleAtStart != nullptr) visibleAtStart->m_pViewScreens->WeatherAreaChanged(true);
  CAreaObject* regionObject = vortan::ResolveObject(regionId);
  CGameSprite* leader = vortan::ResolveCreature(leaderId);
  if (host) {
    // The host saves under the auto-save title before the party leaves.
    m_saveName = GetSaveSlotName(m_bExpansionTables != 0 ? 3 : 0, 0);
    SaveGame(1, 0, 1, 0);
    // Both objects are looked up again after the save before their pointers are used, and the
    // clients are told of the travel only if both still exist.
    leader = vortan::ResolveCreature(leaderId);
    regionObject = vortan::ResolveObject(regionId);
    if (leader != nullptr && regionObject != nullptr && s.handler != nullptr)
      s.handler->SendPartyTravel(leaderId, regionId, destinationText.GetString());
  }
  const uint32_t target = host ? kHostTravelTarget : kTransitionTarget;
  m_nLoadProgressTarget = target;
  SetProgressAmount(0);
  m_bProgressSaveFlag = 0;
  const bool wasOpen = m_sessionSettings.GetListenToJoin();
  if (host) m_sessionSettings.SetListenToJoin(false, 0);
  m_bInBlockingWait = 1;
  m_bTravelAreaSaved = 0;
  // An object that is gone or is not a trigger gives null here, which leaves the area null; the
  // host then releases the clients at once.
  auto* region = dynamic_cast<CGameTrigger*>(regionObject);
  CGameArea* area = nullptr;
  CPoint entry;
  uint16_t entryFacing = 0;
  bool arrived = false;  // the destination and its entrance were found
  if (region != nullptr) {
    if (host) {
      int32_t inUse = waits.CountPlayersInUse();
      for (int32_t polls = 0, answered = 0; polls < 40 && answered < inUse - 1; ++polls) {
        if (waits.AnswerOneResourceRequest()) ++answered;
        inUse = waits.CountPlayersInUse();
      }
    }
    area = LoadArea(region->m_destArea.ToString(), 0, 1);
    // A destination without the named entrance counts as a failed travel, even though the area
    // itself has loaded.
    if (area != nullptr && area->GetEntrancePoint(region->m_destEntrance.GetString(), entry, entryFacing) == 0)
      area = nullptr;
  }
  arrived = area != nullptr;
  const CPoint cell(entry.x / 16, entry.y / 12);
  // Where the host's stragglers are sent: the entrance cell's corner.
  const CPoint stragglerEntry(cell.x * 16, cell.y * 12);
  if (area != nullptr && vortan::ResolveCreature(leaderId) != nullptr) {
    // Turns one of 16 facings into degrees pointing the opposite way: facing 4 gives 12 * 360 / 16
    // = 270, and facing 12 gives 450, reduced to 90.
    const int16_t angle = int16_t((((entryFacing + 8) * 360) / 16) % 360);
    std::vector<vortan::FormationPair> points = m_selectionGroup.ComputeFormationPoints(6, angle, true);
    // The list is indexed by slot below without a check, so a shorter one is padded to seven
    // entries.
    if (points.size() < 7) points.resize(7);
    auto place = [&](int32_t id, const vortan::FormationPair& p) {
      CGameSprite* c = vortan::ResolveCreature(id);
      // Creatures of other machines are passed over; their own machine places them.
      if (c == nullptr || !c->IsControlledHere()) return;
      // The old walking target is a point in the area being left and would mean nothing in the new
      // one.
      c->m_ptDestination = CPoint(-1, -1);
      CGameArea* old = c->m_pArea;
      // One departure save per travel: the first member whose area qualifies triggers it, and
      // m_bTravelAreaSaved stops the rest from repeating it.
      if (host && m_bTravelAreaSaved == 0 && old != nullptr &&
          (old->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0 && old->m_bSavedOnDeparture == 0 &&
          old->SaveAreaFile() != 0) {
        old->m_bSavedOnDeparture = 1;
        old->m_nDepartureSaveTime = m_worldTimer.m_gameTime;
        m_bTravelAreaSaved = 1;
      }
      m_bCreaturesInTransit = 1;
      if (c->m_pArea != nullptr) {
        // Taken before the removal, which changes the creature's area. A member already in the
        // destination is only rearranged and not selected again.
        const bool sameArea = c->m_pArea == area;
        c->RemoveFromArea();
        c = vortan::ResolveCreature(id);
        if (c != nullptr) {
          // Formation offsets are in thousandths of a cell and are cut towards zero: cell (10, 10)
          // with an offset of (1500, -2500) gives (11, 8).
          const CPoint target(cell.x + p.x / 1000, cell.y + p.y / 1000);
          c->PlaceAtCell(*area, target, 0xFFFF);
          if (c->IsAlive() || c->m_pAnimation == nullptr) {
            c->SetFacing(int16_t(entryFacing));
            if (!sameArea) SelectCharacter(id, false);
          }
          m_worldMap.SetAreaRevealed(0, area->m_resRef, true);
        }
      }
      m_bCreaturesInTransit = 0;
      if (c != nullptr) PostMove(waits, *c);
    };
    // A slot whose creature no longer resolves is passed over like an
    // empty one; the rest of the party still travels.
    for (int32_t slot = 0; slot < kPartySlots; ++slot)
      if (m_characterSlots[slot] != -1) place(m_characterSlots[slot], points[size_t(slot)]);
    // The list keeps creature IDs in its pointer slots, hence the casts. GetNext moves the
    // position on before the creature is placed, and the followers share the first formation
    // point.
    for (POSITION pos = m_followingCreatures.GetHeadPosition(); pos != nullptr;)
      place(static_cast<int32_t>(reinterpret_cast<intptr_t>(m_followingCreatures.GetNext(pos))), points[0]);
    UpdateActionBarForSelection();
    CompleteProgress(*this, s, target);
    if (host) {
      const uint64_t start = waits.Now();
      const uint64_t limit = uint64_t(TimeoutSeconds()) * 1000;
      // Starts at -1 so that the first round shows the countdown and cannot itself count as
      // falling past 10 seconds.
      int32_t shown = -1;
      bool lagRemoved = false;
      while (!waits.AllPlayersSynced()) {
        const uint64_t elapsed = waits.Now() - start;
        int32_t left = 0;
        if (elapsed >= limit) waits.DropSilentPlayers();
        else left = int32_t((limit - elapsed) / 1000);
        // Fires once, when the shown value goes from above 10 to 10 or less, and removes the
        // owners of living members still in another area. The host's own members are left to
        // ForceStragglers.
        if (!lagRemoved && shown > 10 && left <= 10) {
          lagRemoved = true;
          for (int32_t slot = 0; slot < kPartySlots; ++slot) {
            CGameSprite* m = vortan::ResolveCreature(m_characterSlots[slot]);
            if (m == nullptr || !m->IsAlive() || m->m_pArea == nullptr || m->m_pArea == area) continue;
            const int32_t owner = m_sessionSettings.GetCharacterSlotOwner(slot);
            if (owner != vortan::LocalPlayerId(s)) waits.RemovePlayer(owner);
          }
        }
        if (left != shown) {
          waits.ShowCountdown(shown = left);
          SendProgressRecord(s, target);
        }
        waits.AnswerResourceRequests();
        waits.StoreProgress();
        waits.Pump();
        // In each round the host sends its own late members after the party; those of other
        // players keep their chance until the wait is over.
        ForceStragglers(*area, true, stragglerEntry);
      }
      waits.SendSync('C', '4');
    } else {
      // The other machines' members arrive as their moves come in; past the
      // client time-out the host has dropped this machine anyway.
      const uint64_t start = waits.Now();
      const uint64_t limit = uint64_t(TimeoutSeconds()) * 1000;
      while (waits.SessionLasts() && SomeMemberLags(*this, area) && waits.Now() - start < limit) {
        waits.StoreProgress();
        waits.Pump();
      }
      // Signalled only after the members have arrived or the time has run out, so the host's wait
      // covers the arrivals as well.
      waits.SendSync('S', '3');
      while (waits.SessionLasts() && !waits.HostReleased()) waits.Pump();
    }
  } else if (host) {
    // Released at once when the host's own travel failed.
    waits.SendSync('C', '4');
  }
  waits.HideCountdown();
  SetProgressAmount(target);
  m_bProgressRedrawRequest = 1;
  // The mixer follows the party to the destination; without one it stays off.
  if (area != nullptr)
    if (CSoundMixer* mixer = TransitionMixer(area)) mixer->SetActiveArea(area->m_nSlot);
  if (CGameArea* shown = GetVisibleArea()) shown->m_pViewScreens->WeatherAreaChanged(false);
  if (host) m_sessionSettings.SetListenToJoin(wasOpen, 0);
  // With the wait over, members of other players are fetched too. It needs only the area and
  // entrance, so it also runs when the leader was gone.
  if (host && arrived) ForceStragglers(*area, false, stragglerEntry);
  m_bInBlockingWait = 0;
}

// Sends living party members that are still in another area to the destination through a forced
// travel action. With ownOnly it leaves the slots of other players alone; otherwise it takes them
// over. Repeated calls are harmless to members already there, since they are skipped.
void CMerGame::ForceStragglers(CGameArea& destination, bool ownOnly, const CPoint& entry) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const int32_t local = vortan::LocalPlayerId(s);
  for (int32_t slot = 0; slot < kPartySlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(m_characterSlots[slot]);
    if (c == nullptr || !c->IsAlive() || c->m_pArea == nullptr || c->m_pArea == &destination) continue;
    if (ownOnly && m_sessionSettings.GetCharacterSlotOwner(slot) != local) continue;
    // The slot passes to this machine first, because the travel action below is to be run here.
    if (!c->IsControlledHere()) m_sessionSettings.SetCharacterSlotOwner(slot, local);
    c->m_ptDestination = CPoint(-1, -1);
    // Older orders are cleared first so that none of them remains queued behind the travel.
    c->ClearActionQueue();
    CScriptAction travel(CGameSprite::kTravelAction, entry, 0, 1);
    travel.m_string1 = destination.m_resRef.ToString();
    c->m_bTravelForced = 1;
    c->SetCurrentAction(travel);
    c->DispatchAction();
    // With nobody of the party left on the visible area, the view goes
    // where the straggler now stands.
    CGameArea* visible = GetVisibleArea();
    // The action has just run and may have moved or removed the creature, so it is looked up again
    // before its area is read.
    c = vortan::ResolveCreature(m_characterSlots[slot]);
    if (visible != nullptr && c != nullptr && visible->m_nPartyPresence == 0 && c->m_pArea != nullptr &&
        c->m_pArea != visible) {
      RefreshSelection();
      SwitchVisibleAreaTo(*c->m_pArea);
    }
  }
}

// Returns -2 for an empty list and 0 when the actor's travel reports 0 or its record names no
// area; in that case the records stay for a later call. Otherwise the other members are moved, the
// list is emptied and the actor's status is returned, or -1 when the actor is not in the party.
int16_t CMerGame::MoveToSavedLocations(CGameSprite* actor, int32_t list) {
  CPtrList& saved = list == 2 ? m_savedLocations2 : m_savedLocations1;
  if (saved.IsEmpty()) return -2;
  std::vector<SavedLocation*> records;
  for (POSITION p = saved.GetHeadPosition(); p != nullptr;) records.push_back(static_cast<SavedLocation*>(saved.GetNext(p)));
  auto areaOf = [](const SavedLocation* r) {
    // The stored name fills up to 8 bytes and need not end in a zero, so the ninth byte supplies
    // one.
    char name[9] = {};
    std::memcpy(name, r->area, 8);
    return CString(name);
  };
  int32_t actorIndex = -1;
  for (int32_t i = 0; i < m_nPartySize; ++i)
    if (actor != nullptr && GetPartyMemberId(i) == actor->m_id) actorIndex = i;
  int16_t status = -1;
  if (actorIndex >= 0) {
    // Records match members by party position. With fewer records than members the surplus uses
    // the first, which exists because an empty list has already returned.
    const SavedLocation* own = records[size_t(actorIndex) < records.size() ? size_t(actorIndex) : 0];
    const CString area = areaOf(own);
    if (area.IsEmpty()) return 0;
    status = actor->TravelToArea(area, own->x, own->y, actor->m_nDirection, CString(), 0);
    if (status == 0) return 0;
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  for (int32_t i = 0; i < m_nPartySize; ++i) {
    const SavedLocation* r = records[size_t(i) < records.size() ? size_t(i) : 0];
    if (i == 0 && vortan::SessionActive(s) && s.handler != nullptr)
      s.handler->m_sent.push_back("party gather");
    CGameSprite* m = vortan::ResolveCreature(GetPartyMemberId(i));
    if (m == nullptr || m->m_pArea == nullptr || m == actor) continue;
    m->MoveToArea(areaOf(r), CPoint(r->x, r->y), m->m_nDirection, 0, 0, m->m_pos);
  }
  // The list holds bare pointers, so the records are deleted one by one before RemoveAll drops the
  // entries.
  for (SavedLocation* r : records) delete r;
  saved.RemoveAll();
  return status;
}

uint8_t CMerGame::OnTransitionRequest(uint32_t sender, const uint8_t* payload, size_t size) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || payload == nullptr) return 0;
  std::optional<CTransitionRecord> rec = vortan::ParseTransitionRecord({payload, size});
  if (!rec) return 0;
  int32_t local = -1;
  // The record carries the creature's ID on its owner's machine; the map turns it into the local
  // ID, and an unknown pair is refused.
  if (!m_remoteObjectMap.Find(rec->owner, int32_t(rec->remoteId), local)) return 0;
  CGameSprite* c = vortan::ResolveCreature(local);
  // Only the player who owns the creature may move it.
  if (c == nullptr || rec->owner != sender || uint32_t(c->m_remotePlayerId) != sender) return 0;
  return GrantTransition(local, *rec);
}

// Answers 4 while the world is paused, 3 during another blocking wait or when the area is already
// loaded, and 0 in a barred mode or dialog. A 1 comes back only after TransitionToArea has
// finished, its wait for the players included.
uint8_t CMerGame::GrantTransition(int32_t creatureId, const CTransitionRecord& rec) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.world != nullptr && s.world->m_bPaused) return 4;
  if (m_nInteractionMode == kModeA || m_nInteractionMode == kModeB || m_bSessionDialog) return 0;
  if (m_bInBlockingWait) return 3;
  if (GetLoadedArea(CResRef(rec.area.c_str())) != nullptr) return 3;
  TransitionToArea(creatureId, int32_t(rec.x), int32_t(rec.y), rec.facing, CString(rec.area.c_str()),
                   CString(rec.entrance.c_str()));
  return 1;
}

uint8_t CMerGame::OnPartyTravelRequest(uint32_t sender, bool mayTravel, const uint8_t* payload, size_t size) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || payload == nullptr || !mayTravel) return 0;
  std::optional<CTravelRecord> rec = vortan::ParseTravelRecord({payload, size});
  if (!rec) return 0;
  int32_t leader = -1, region = -1;
  // Both leader and region must be known here under their owners' IDs; either one missing refuses
  // the travel.
  if (!m_remoteObjectMap.Find(rec->leaderOwner, int32_t(rec->leaderRemoteId), leader) ||
      !m_remoteObjectMap.Find(rec->regionOwner, int32_t(rec->regionRemoteId), region))
    return 0;
  CGameSprite* c = vortan::ResolveCreature(leader);
  if (c == nullptr || rec->leaderOwner != sender || uint32_t(c->m_remotePlayerId) != sender) return 0;
  return GrantPartyTravel(leader, region, mayTravel, CString(rec->destination.c_str()));
}

uint8_t CMerGame::GrantPartyTravel(int32_t leaderId, int32_t regionId, bool mayTravel, const CString& destination) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Tests the region's type before anything starts, so a wrong object is refused before the host
  // saves and blocks.
  if (!mayTravel || dynamic_cast<CGameTrigger*>(vortan::ResolveObject(regionId)) == nullptr) return 0;
  if ((s.world != nullptr && s.world->m_bPaused) || m_nInteractionMode == kModeA || m_nInteractionMode == kModeB ||
      m_bSessionDialog || m_bInBlockingWait)
    return 0;
  TravelPartyToArea(leaderId, regionId, destination);
  return 1;
}

uint8_t CMerGame::RequestAreaTransition(CGameSprite& c, int32_t x, int32_t y, uint16_t facing, const CString& area,
                                        const CString& picture) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Without a session the answer is 3 and no request is made; with a session but no handler it is
  // 0.
  if (!vortan::SessionActive(s)) return 3;
  if (s.handler == nullptr) return 0;
  return s.handler->RequestAreaTransition(c.m_id, &c, x, y, facing, area.GetString(), picture.GetString());
}

uint8_t CMerGame::RequestPartyTravel(CGameSprite& leader, int32_t regionId, const CString& destination) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return 3;
  if (s.handler == nullptr) return 0;
  return s.handler->RequestPartyTravel(leader.m_id, regionId, destination.GetString());
}

// ---- the session's steps of a world-map arrival ----

namespace vortan {

// Opens a world-map arrival. The returned hold records the role and the former join setting, and
// it has to be handed to WaitForMapArrival and EndMapArrival so that they act for the same role.
MapArrivalHold BeginMapArrival(CMerGame& game) {
  const GameServices s = CurrentGameServices();
  MapArrivalHold hold;
  hold.session = SessionActive(s);
  hold.host = hold.session && SessionHost(s);
  SetProgressAmount(0);
  if (!hold.session) return hold;
  game.m_bInBlockingWait = 1;
  // A client only marks itself as blocking; closing the session to joiners and serving the area
  // files are the host's part.
  if (!hold.host) return hold;
  ISessionWaits& waits = SessionWaits();
  hold.wasOpen = game.m_sessionSettings.GetListenToJoin();
  game.m_sessionSettings.SetListenToJoin(false, 0);
  game.m_nProgressWaitingText = 0xF001F5;
  int32_t inUse = waits.CountPlayersInUse();
  for (int32_t polls = 0, answered = 0; polls < 40 && answered < inUse - 1; ++polls) {
    if (waits.AnswerOneResourceRequest()) ++answered;
    game.m_bProgressRedrawRequest = 1;
    inUse = waits.CountPlayersInUse();
  }
  return hold;
}

void WaitForMapArrival(CMerGame& game, const MapArrivalHold& hold, CGameArea& area, const CPoint& arrival) {
  const GameServices s = CurrentGameServices();
  // Runs ahead of the session test, so the progress also completes in a game without a session.
  CompleteProgress(game, s);
  if (!hold.session) return;
  ISessionWaits& waits = SessionWaits();
  const uint64_t start = waits.Now();
  const uint64_t limit = uint64_t(TimeoutSeconds()) * 1000;
  if (hold.host) {
    int32_t shown = TimeoutSeconds();
    bool lagDropped = false;
    waits.ShowCountdown(shown);
    while (!waits.AllPlayersSynced()) {
      const uint64_t elapsed = waits.Now() - start;
      int32_t left = 0;
      if (elapsed >= limit) waits.DropSilentPlayers();
      else left = int32_t((limit - elapsed) / 1000);
      if (!lagDropped && shown > 10 && left <= 10) {
        // Once the countdown falls to 10 seconds, whoever still keeps a
        // living character away from the party is not waited for.
        lagDropped = true;
        for (int32_t slot = 0; slot < CMerGame::kPartySlots; ++slot) {
          const CGameSprite* m = ResolveCreature(game.m_characterSlots[slot]);
          if (m == nullptr || !m->IsAlive() || m->m_pArea == nullptr || m->m_pArea == &area) continue;
          const int32_t owner = game.m_sessionSettings.GetCharacterSlotOwner(slot);
          // An owner of 0 means that no player holds the slot, so there is nobody to remove.
          if (owner != 0 && owner != LocalPlayerId(s)) waits.RemovePlayer(owner);
        }
      }
      if (left != shown) {
        waits.ShowCountdown(shown = left);
        SendProgressRecord(s);
      }
      waits.AnswerResourceRequests();
      waits.StoreProgress();
      waits.Pump();
      game.m_bProgressRedrawRequest = 1;
      // Keeps the host's own late members on their way during the wait; EndMapArrival later
      // fetches those of the other players.
      game.ForceStragglers(area, true, arrival);
    }
    waits.SendSync('C', '4');
  } else {
    // The client first lets the members' moves come in, up to the time limit, and only then
    // signals that it is ready.
    while (waits.SessionLasts() && SomeMemberLags(game, &area) && waits.Now() - start < limit) {
      waits.StoreProgress();
      waits.Pump();
    }
    waits.SendSync('S', '3');
    while (waits.SessionLasts() && !waits.HostReleased()) {
      waits.StoreProgress();
      waits.Pump();
    }
  }
  waits.HideCountdown();
}

// Has to follow a failed arrival too: with a null area the stragglers are skipped, but the join
// setting is still restored and the blocking mark cleared.
void EndMapArrival(CMerGame& game, const MapArrivalHold& hold, CGameArea* area, const CPoint& arrival) {
  if (!hold.session) return;
  if (hold.host && area != nullptr) game.ForceStragglers(*area, false, arrival);
  if (hold.host) game.m_sessionSettings.SetListenToJoin(hold.wasOpen, 0);
  game.m_bInBlockingWait = 0;
}

}  // namespace vortan
