// CGameArea's small services: the debug dump, the spawn hooks, timed vision reveals, ambience by time and ground-pile clean-up.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "ai/ScriptedObject.h"
#include "area/AreaMapScreenSeam.h"
#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "area/VisionReveal.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/NetMessageAreaViewPoint.h"

namespace {

// Serves a set-up area's side requests: it prints the header's flags and the entrances to the
// world screen, fires the spawn events for entering and leaving, lights timed patches of the
// vision map, picks ambience by the clock and marks ground piles. The reveals share the most
// state. AddVisionReveal stores a reveal as a byte block in m_visionReveals and lights it under
// one common observer marker, so DropVisionReveals has to relight the survivors after a removal.
// The map screen is reached through a source function that may be unset, in which case opening a
// map does nothing.
uint16_t HeaderU16(const uint8_t* header, size_t fileOffset) {
  // m_header begins at file offset 0x008, so callers pass offsets as they stand in the area file:
  // 0x048 reads m_header[0x40] and m_header[0x41], low byte first.
  const uint8_t* p = header + (fileOffset - 0x008);
  return uint16_t(p[0] | (p[1] << 8));
}

}  // namespace

void CGameArea::DebugDump(const CString& note, uint8_t enabled) {
  if (!enabled) return;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world == nullptr) return;
  auto line = [world](const char* text) { world->DisplayText(CString(""), CString(text), -1); };
  char buf[128];
  const uint16_t type = HeaderU16(m_header, 0x048);
  auto yes = [type](uint16_t bit) { return (type & bit) ? "TRUE" : "FALSE"; };
  line("DEBUG DUMP: CGameArea");
  world->DisplayText(CString(""), note, -1);
  // The precision stops the read after eight bytes, so a name that fills the whole field needs no
  // terminator.
  std::snprintf(buf, sizeof buf, "Name: %.*s", 8, reinterpret_cast<const char*>(m_resRef.GetResRef()));
  line(buf);
  std::snprintf(buf, sizeof buf, "Outdoor: %s", yes(0x01));
  line(buf);
  std::snprintf(buf, sizeof buf, "Day/Night: %s", yes(0x02));
  line(buf);
  std::snprintf(buf, sizeof buf, "Extended Night: %s", yes(0x40));
  line(buf);
  std::snprintf(buf, sizeof buf, "Weather: %s", yes(0x04));
  line(buf);
  // The first matching bit wins: a type of 0x18 has both the 0x08 and 0x10 bits and prints CITY.
  const char* kind = (type & 0x08) ? "CITY" : (type & 0x10) ? "FOREST" : (type & 0x20) ? "DUNGEON" : "NORMAL";
  std::snprintf(buf, sizeof buf, "Area Type: %s", kind);
  line(buf);
  const char* weather[] = {"Rain", "Snow", "Fog", "Lightning"};
  for (int i = 0; i < 4; ++i) {
    // The four chances are consecutive 16-bit words, so i = 3 (Lightning) reads file offset 0x050.
    std::snprintf(buf, sizeof buf, "%s Probability: %d%%", weather[i], int(HeaderU16(m_header, size_t(0x04A + 2 * i))));
    line(buf);
  }
  for (POSITION p = m_entrances.GetHeadPosition(); p != nullptr;) {
    // The entrance blocks are raw file records: a name of up to 32 bytes, then x at 0x20 and y at
    // 0x22, both low byte first.
    const auto* e = static_cast<const uint8_t*>(m_entrances.GetNext(p));
    std::snprintf(buf, sizeof buf, "    Entry Point: x=%d, y=%d, Scriptname=%.*s", int(e[0x20] | (e[0x21] << 8)),
                  int(e[0x22] | (e[0x23] << 8)), int(strnlen(reinterpret_cast<const char*>(e), 32)),
                  reinterpret_cast<const char*>(e));
    line(buf);
  }
}

int32_t CGameArea::RunEnterSpawns() {
  const CMerGame* game = vortan::GetGame();
  // Entering while a game is being loaded fires nothing. Without a game object the event still
  // runs.
  if (m_pSpawnSet == nullptr || (game != nullptr && game->m_bLoadingGame)) return 0;
  return m_pSpawnSet->RunEnterEvent(this);
}

int32_t CGameArea::RunExitSpawns() { return m_pSpawnSet != nullptr ? m_pSpawnSet->RunExitEvent(this) : 0; }

void CGameArea::AddVisionReveal(CAreaObject* object, int32_t x, int32_t y, uint32_t duration) {
  CMerGame* game = vortan::GetGame();
  const vortan::GameServices s = vortan::CurrentGameServices();
  // In an active session the reveal is also queued as a message, but just for an object controlled
  // here. The local reveal below is made either way.
  if (object != nullptr && vortan::SessionActive(s) && object->IsControlledHere())
    if (CNetMessageQueue* q = MessageQueue())
      q->Add(std::make_unique<CNetMessageAreaViewPoint>(object->m_id, uint32_t(x), uint32_t(y), duration));
  CVisionReveal reveal;
  reveal.x = x;
  reveal.y = y;
  // The expiry is an absolute game time, not a countdown: a duration of 300 added at time 1000 is
  // stored as 1300.
  reveal.expiry = (game != nullptr ? game->GetWorldTimer().m_gameTime : 0) + duration;
  reveal.source = object != nullptr ? object->m_id : -1;
  // A copy, not the object's own table: the object may be deleted before
  // the reveal expires.
  const auto* scripted = dynamic_cast<const CScriptedObject*>(object);
  const uint8_t* table = scripted != nullptr ? scripted->GetVisibleTerrainTable() : nullptr;
  std::memcpy(reveal.terrainTable, table != nullptr ? table : kDefaultTerrainTable, sizeof reveal.terrainTable);
  // The list holds the raw block from here on; DropVisionReveals releases it with delete[].
  uint8_t* block = reveal.NewBlock();
  m_visionReveals.AddTail(block);
  // The marker is an observer ID: the reveal lights its slot's bit, which
  // every reveal shares (the marker's low bits are no cell bits).
  m_visionMap.AddObserver({x, y}, int32_t(reveal.observer), reveal.terrainTable,
                          int32_t(reveal.radius) / CAreaVisionMap::kCellSize);
  MarkCreaturesInReveal(block);
}

// Matches on the stored source ID, so one call drops every reveal this object made. Returns true
// when at least one was dropped.
bool CGameArea::RemoveVisionObserver(CAreaObject* object) {
  if (object == nullptr) return false;
  const int32_t id = object->m_id;
  return DropVisionReveals([id](const CVisionReveal& r) { return r.source == id; });
}

// Every reveal lights the one marker's bit: clearing a leaving reveal's
// block takes the bit from cells the others lit as well, so once anything
// left, every remaining reveal lights its cells again (not only those after
// the first that left) and marks its creatures. The marker's slot is freed
// with the last reveal.
bool CGameArea::DropVisionReveals(const std::function<bool(const CVisionReveal&)>& leaves) {
  const int32_t marker = int32_t(CVisionReveal::kObserverMarker);
  bool removed = false;
  for (POSITION p = m_visionReveals.GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on before the node at here is removed, so the walk never continues from a
    // removed node.
    POSITION here = p;
    auto* block = static_cast<uint8_t*>(m_visionReveals.GetNext(p));
    const CVisionReveal r = CVisionReveal::FromBlock(block);
    if (!leaves(r)) continue;
    m_visionMap.ClearObserverBits({r.x, r.y}, marker, int32_t(r.radius) / CAreaVisionMap::kCellSize, false);
    delete[] block;
    m_visionReveals.RemoveAt(here);
    removed = true;
  }
  if (!removed) return false;
  // Relighting needs its own pass: if it were done inside the first loop, a later removal could
  // clear cells that had just been lit again.
  for (POSITION p = m_visionReveals.GetHeadPosition(); p != nullptr;) {
    auto* block = static_cast<uint8_t*>(m_visionReveals.GetNext(p));
    const CVisionReveal r = CVisionReveal::FromBlock(block);
    m_visionMap.AddObserver({r.x, r.y}, marker, r.terrainTable, int32_t(r.radius) / CAreaVisionMap::kCellSize);
    MarkCreaturesInReveal(block);
  }
  if (m_visionReveals.IsEmpty()) m_visionMap.ClearObserverBits({0, 0}, marker, 0, true);
  return true;
}

void CGameArea::MarkCreaturesInReveal(const uint8_t* record) {
  if (record == nullptr) return;
  const CVisionReveal r = CVisionReveal::FromBlock(record);
  const CScriptObjectSpec any;
  CObjectIdList found(10);
  // Both searches are given the same list. An ID found twice does no harm, because the loop sets
  // the countdown to 8 instead of adding to it.
  GetObjectsInRangeAll({r.x, r.y}, any, int16_t(r.radius), r.terrainTable, found, 1, 0);
  GetObjectsInRange({r.x, r.y}, any, int16_t(r.radius), r.terrainTable, found, 1, 0, 0);
  for (POSITION p = found.GetHeadPosition(); p != nullptr;)
    if (CAreaObject* obj = vortan::ResolveObject(found.GetNext(p)); obj != nullptr &&
                                                                    obj->GetObjectType() == CAreaObject::kTypeCreature)
      obj->m_revealCountdown = 8;
}

void CGameArea::OpenAreaMapForObject(CAreaObject* object, uint32_t value, uint8_t flag) {
  // The map opened is that of the area the object stands in, which need not be this one.
  if (object == nullptr || object->m_pArea == nullptr) return;
  vortan::AreaMapScreenSeam* map = vortan::CurrentAreaMapScreen();
  if (map == nullptr) return;
  // Nine zeroed bytes leave a terminator after the eight copied ones, even when the name uses all
  // eight.
  char name[9] = {};
  std::memcpy(name, object->m_pArea->m_resRef.GetResRef(), 8);
  map->LoadAreaMap(name);
  // A waiting map is shown from any screen; otherwise the world screen
  // stays where it is.
  const vortan::ScreenKind active = vortan::GetAppHost().ActiveScreenKind();
  if (map->WaitingForMapTarget()) {
    map->SetMapTarget(object->m_id, value, flag);
    if (active != vortan::ScreenKind::None) map->SwitchToMap();
  } else if (active != vortan::ScreenKind::None && active != vortan::ScreenKind::World) {
    map->SwitchToMap();
  }
}

void CGameArea::UpdateAmbientForTimeOfDay(uint32_t time, int32_t flag) {
  // The world screen's weather hands its level in through
  // SetWeatherSoundLevel; it is applied again from where it stands.
  SetWeatherSoundLevel(m_nSoundLevel);
  const uint32_t t = time % kTicksPerDay;
  // Day runs from 31500 to 94500, with a fade of 4500 ticks on either side and night for the rest.
  // The dusk level falls from 255 to 0: at 96750 it is 255 - 2250 * 256 / 4500 = 127. The dawn
  // level rises the same way, giving 128 at 29250.
  if (t >= 31500 && t < 94500)
    PlayDayAmbient();
  else if (t >= 94500 && t < 99000)
    FadeAmbientAtDusk(uint8_t(255 - (t - 94500) * 256 / 4500), flag);
  else if (t >= 27000 && t < 31500)
    FadeAmbientAtDawn(uint8_t((t - 27000) * 256 / 4500), flag);
  else
    PlayNightAmbient();
}

void CGameArea::MarkGroundPilesForDeletion() {
  for (POSITION p = m_layers[1].GetHeadPosition(); p != nullptr;) {
    // An ID that resolves to nothing or to another type comes out of the cast as null and is
    // skipped. The pile stays in the layer and just gets its flag, so the list does not change
    // during the walk.
    auto* c = dynamic_cast<CGameContainer*>(vortan::ResolveObject(m_layers[1].GetNext(p)));
    if (c != nullptr && c->m_containerType == CGameContainer::kGroundPile && !c->m_items.empty())
      c->m_bDeleteRequested = 1;
  }
}

namespace vortan {

namespace {
AreaMapScreenSource g_areaMapSource = nullptr;
}  // namespace

// The source is asked anew on each call, so the answer can change between calls and must not be
// taken as non-null.
AreaMapScreenSeam* CurrentAreaMapScreen() { return g_areaMapSource != nullptr ? g_areaMapSource() : nullptr; }
void SetAreaMapScreenSource(AreaMapScreenSource source) { g_areaMapSource = source; }

}  // namespace vortan
