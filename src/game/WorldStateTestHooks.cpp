// The automation mode's world-map reveal, journal note and field-by-field log of the world a save keeps.
#include "game/WorldStateTestHooks.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

// Reads a fixed-width name field that need not end in a zero byte: the text stops at the first
// zero or after `most` bytes, so a name filling all 32 bytes is taken whole.
std::string Text(const uint8_t* bytes, size_t most) {
  return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), most));
}

// A missing item or one without a valid name gives "-"; otherwise the resource name and only the
// first usage count, as in "NAME x3".
std::string Item(CItemInstance* item) {
  if (item == nullptr || !item->GetItemName().IsValid()) return "-";
  return std::string(item->GetItemName().ToString().GetString()) + " x" + std::to_string(item->GetUsageCount(0));
}

// Empty slots are left out, so each entry carries its slot number. Every entry starts with a
// space, which lets the caller join the result straight onto "items".
std::string Carried(CGameSprite& c) {
  std::string text;
  for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot)
    if (CItemInstance* item = c.m_equipment[slot].get(); item != nullptr && item->GetItemName().IsValid())
      text.append(" ").append(std::to_string(slot)).append("=").append(Item(item));
  return text;
}

// Hit points are read as unsigned words and cast to int16_t, so a stored 0xFFFF prints as -1 and
// not 65535.
std::string Creature(CGameSprite& c) {
  return Text(c.m_scriptName, 32) + " (" + std::to_string(c.m_pos.x) + "," + std::to_string(c.m_pos.y) + ") hp " +
         std::to_string(int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints))) + "/" +
         std::to_string(int16_t(c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints))) + " items" + Carried(c);
}

void Line(const std::string& text) { vortan::LogInfo("World: %s", text.c_str()); }

// Walks the table by capacity, not by count, because used slots may lie between free ones. The
// lines come in slot order and show the integer value only.
void LogVariables(const std::string& prefix, const CGameVariableTable& table) {
  for (int32_t i = 0; i < table.GetCapacity(); ++i) {
    const CGameVariable& v = table.Slot(i);
    if (!v.IsFree()) Line(prefix + "variable " + std::string(v.Name()) + "=" + std::to_string(v.m_intValue));
  }
}

// The area's objects, those on its layers and those waiting to enter them
// (a loaded area places its objects in its first update).
void LogAreaObjects(CGameArea& area, const std::set<int32_t>& party) {
  const std::string prefix = std::string("area ") + area.m_resRef.ToString().GetString() + " ";
  // An id can turn up in more than one list; this set keeps it to one line.
  std::set<int32_t> seen;
  for (int layer = 0; layer < CGameArea::kLayers; ++layer)
    for (CObjectIdList* list : {&area.m_layers[layer], &area.m_pendingAdd[layer]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
        // GetNext returns the current id and moves p on, so this must run before the continue
        // below or the loop would never advance.
        const int32_t id = list->GetNext(p);
        if (party.count(id) != 0 || !seen.insert(id).second) continue;
        // An id that resolves to nothing passes through the casts as null, fails the null checks
        // after them and writes no line.
        CAreaObject* object = vortan::ResolveObject(id);
        if (auto* tiled = dynamic_cast<CAreaTiledObject*>(object)) {
          char flags[16];
          std::snprintf(flags, sizeof flags, "0x%X", unsigned(tiled->m_flags));
          Line(prefix + "tiled object " + Text(tiled->m_name, 32) + (tiled->IsClosed() ? " closed" : " open") +
               " flags " + flags);
        } else if (auto* door = dynamic_cast<CGameDoor*>(object)) {
          char flags[16];
          std::snprintf(flags, sizeof flags, "0x%X", unsigned(door->m_doorFlags));
          Line(prefix + "door " + Text(door->m_name, 32) + (door->IsOpen() ? " open" : " closed") + " flags " +
               flags);
        } else if (auto* container = dynamic_cast<CGameContainer*>(object)) {
          std::string items;
          // An emptied entry is no item: the container's file keeps none.
          for (const auto& item : container->m_items)
            if (item != nullptr) items.append(" ").append(Item(item.get()));
          Line(prefix + "container " + container->m_scriptName.GetString() + " at (" +
               std::to_string(container->m_pos.x) + "," + std::to_string(container->m_pos.y) + ") items" + items);
        } else if (object != nullptr && object->GetObjectType() == CAreaObject::kTypeCreature) {
          // The type code checked just above is what justifies this static_cast.
          Line(prefix + "creature " + Creature(*static_cast<CGameSprite*>(object)));
        } else if (object != nullptr) {
          char type[8];
          std::snprintf(type, sizeof type, "0x%X", unsigned(object->GetObjectType()));
          Line(prefix + "object of type " + type + " at (" + std::to_string(object->m_pos.x) + "," +
               std::to_string(object->m_pos.y) + ")");
        }
      }
}

// Searches the first map (index 0) only. luaL_checkstring raises a Lua error on a wrong argument,
// so nothing below it runs then.
int RevealWorldMapArea(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  uint32_t index = 0;
  // The null test comes first, so a true `found` also proves that `game` can be used on the next
  // line.
  const bool found = game != nullptr && game->m_worldMap.FindArea(0, CResRef(name), index);
  if (found) game->m_worldMap.SetAreaRevealed(0, CResRef(name), true);
  vortan::LogInfo("World map: %s %s", name, found ? "revealed" : "not on the map");
  lua_pushboolean(L, found ? 1 : 0);
  return 1;
}

// Adds the note, then finds its strref by comparing texts. The answer stays -1 without a game or
// talk table, or when no entry matches.
int AddJournalNote(lua_State* L) {
  const char* text = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  CTalkTable* talk = vortan::ApplicationTalkTable();
  int64_t strref = -1;
  if (game != nullptr && talk != nullptr) {
    game->m_journal.AddUserEntry(CString(text), -1, 0);
    // The note is the last entry of its chapter whose override is the text.
    for (int32_t c = 0; c < CQuestJournal::kChapters; ++c)
      for (const CQuestJournalEntry& e : game->m_journal.Chapter(c)) {
        CString held;
        // There is no early exit, so a later match replaces an earlier one: with equal texts at
        // strrefs 10 and then 12, the answer is 12.
        if (talk->GetOverrideString(e.strref, held) && std::strcmp(held.GetString(), text) == 0) strref = e.strref;
      }
  }
  lua_pushinteger(L, lua_Integer(strref));
  return 1;
}

int LogWorld(lua_State*) {
  CMerGame* game = vortan::GetGame();
  // Without a game nothing is logged, not even the "end" line.
  if (game == nullptr) return 0;
  const uint32_t time = game->m_worldTimer.m_gameTime;
  // Rounds down to a multiple of 15 ticks: 1234 becomes 1230.
  Line("time " + std::to_string(time - time % 15));
  Line("gold " + std::to_string(game->m_nPartyGold) + " reputation " + std::to_string(game->m_nReputation));
  // Filled before the areas are walked, so that LogAreaObjects leaves out creatures already logged
  // as party members.
  std::set<int32_t> party;
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
    // An empty slot is skipped without renumbering, so the number in a party line is the portrait
    // slot.
    if (c == nullptr) continue;
    party.insert(game->m_portraitOrder[i]);
    Line("party " + std::to_string(i) + " " + Creature(*c) + " in " +
         (c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-"));
  }
  LogVariables("", game->m_variables);
  for (CGameArea* area : game->m_gameAreas) {
    if (area == nullptr) continue;
    Line(std::string("area ") + area->m_resRef.ToString().GetString() + " loaded");
    LogVariables(std::string("area ") + area->m_resRef.ToString().GetString() + " ", area->m_variables);
    LogAreaObjects(*area, party);
  }
  CWorldMapData& map = game->m_worldMap;
  // Covers every map, unlike the reveal hook.
  for (uint32_t m = 0; m < map.GetMapCount(); ++m)
    for (uint32_t a = 0; a < map.GetAreaCount(m); ++a) {
      const CWorldMapArea* area = map.GetArea(m, a);
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%X", unsigned(area->m_flags));
      Line("map " + std::to_string(m) + " " + Text(area->m_name, 8) + " flags " + flags);
    }
  for (int32_t c = 0; c < CQuestJournal::kChapters; ++c)
    for (const CQuestJournalEntry& e : game->m_journal.Chapter(c))
      Line("journal chapter " + std::to_string(c) + " strref " + std::to_string(e.strref) + " type " +
           std::to_string(e.type) + " text \"" + GetStrrefText(e.strref).GetString() + "\"");
  // Written last, so a reader of the log can tell that the listing is complete.
  Line("end");
  return 0;
}

}  // namespace

namespace vortan {

// Makes the three functions Lua globals of this state; they have internal linkage, so scripts
// reach them through these names.
void RegisterWorldStateTestHooks(lua_State* L) {
  lua_register(L, "TestHook_RevealWorldMapArea", RevealWorldMapArea);
  lua_register(L, "TestHook_AddJournalNote", AddJournalNote);
  lua_register(L, "TestHook_LogWorld", LogWorld);
}

}  // namespace vortan
