// CMerGame::ReadGameFile and AddWorldMapAreasFromTable: a checked game file turned into the running game.
#include "game/GameFileReader.h"

#include <lua.hpp>

#include <cstring>
#include <vector>

#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "ui/MenuDraw.h"

using vortan::ByteReader;
using vortan::RangeInside;

namespace {

// Checks a game file's bytes and then builds the running game from them. CheckGameFile tests the
// ranges of records, images and lists, and ReadGameFile relies on that when it indexes the file
// without testing again. ReadGameFile applies the header's values and the variables first, then
// creates the non-party creatures, loads the master area and adds the party. Interface state,
// journal, familiars and saved locations follow. For expansion state 3 it finally calls
// AddWorldMapAreasFromTable, which adds world map areas and their links from 2DA tables. An
// installed journal reader, kept in a file-wide pointer, takes the place of the game's own journal
// loading.
constexpr int32_t kCreatureType = 1009;
constexpr size_t kVariableSize = 84;
// ReadGameFile reports four chunks plus a share for each creature record: 4 * 156250 + 4375000 =
// 5000000. Without creatures the four larger chunks reach the same total, 4 * 1250000. A change to
// one number or to the number of calls has to keep both sums equal.
constexpr uint32_t kCreatureUnits = 4375000;
constexpr uint32_t kChunk = 156250;
constexpr uint32_t kChunkWithoutCreatures = 1250000;

// While this is null, ReadGameFile fills the game's own m_journal instead.
vortan::GameJournalReader g_journalReader = nullptr;

// The lists hold object ids in their pointer slots. Such a value is a number to cast back and must
// never be dereferenced or freed.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

// Called from ReadGameFile's progress steps, so the mixer gets its update between creatures and
// not only once the load is over.
void KeepMusicPlaying() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

// The result is false in every case, which lets a check store its reason and leave in one return
// statement. A caller that wants no reason passes null.
bool Fail(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

// A section of count records of one size at offset; an empty one fits
// anywhere.
bool SectionFits(uint32_t offset, uint32_t count, size_t recordSize, size_t size) {
  if (count == 0) return true;
  size_t bytes = 0;
  // The multiplication has to succeed before its result may serve as a length. Six records of 352
  // bytes at offset 180 need 2112 bytes, so the file must reach at least 2292.
  return vortan::CheckedMul(count, recordSize, bytes) && RangeInside(offset, bytes, size);
}


// A name that fills all 32 bytes has no terminator, hence the bounded length.
std::string ScriptName(const CGameSprite& c) {
  return std::string(reinterpret_cast<const char*>(c.m_scriptName),
                     strnlen(reinterpret_cast<const char*>(c.m_scriptName), 32));
}

// The state is stored as a number, not a boolean. Lua treats 0 as true, so a script has to compare
// the value and cannot just test it.
void SetLuaNumber(const char* global, bool on) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_pushnumber(L, on ? 1.0 : 0.0);
  lua_setglobal(L, global);
}

// sidebarVisible.LEFT and .RIGHT on the table the interface made; without
// the table there is nothing to set.
void SetLuaSidebars(bool left, bool right) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // This pushes one value even when the global is missing, so the pop at the end runs on both
  // paths to keep the Lua stack level.
  lua_getglobal(L, "sidebarVisible");
  if (lua_istable(L, -1)) {
    lua_pushnumber(L, left ? 1.0 : 0.0);
    // The number lies on top with the table below it, hence index -2. The call takes the number
    // off again, so the next field finds the table in the same place.
    lua_setfield(L, -2, "LEFT");
    lua_pushnumber(L, right ? 1.0 : 0.0);
    lua_setfield(L, -2, "RIGHT");
  }
  lua_pop(L, 1);
}

// A creature from its record: the creature file the record names, else the
// image inside the game file (the check made sure it lies inside).
CGameSprite* CreateCreature(const CSavedCharacterRecord& r, std::span<const uint8_t> file) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // A record that names a resource does not fall back to its image: if the resource is not found,
  // the result is null. CheckGameFile skips the image test for such records for the same reason.
  if (vortan::NamesCreatureResource(r)) {
    CResource* res = dimmFindResource(CResRef(r.m_resRef), kCreatureType, false);
    if (res != nullptr && res->GetData() != nullptr) {
      data = res->GetData();
      size = res->m_size;
    }
  } else if (r.m_imageOffset != 0 && r.m_imageSize != 0) {
    data = file.data() + r.m_imageOffset;
    size = r.m_imageSize;
  }
  if (data == nullptr || size == 0) return nullptr;
  auto* c = new (std::nothrow) CGameSprite(data, size, 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true);
  // The nothrow form turns a failed allocation into null, which callers see just like a record
  // that brings no data.
  if (c == nullptr) return nullptr;
  if (c->m_id == -1) {  // the registry is full: a creature nobody can name
    delete c;
    return nullptr;
  }
  // Done for creatures built from an image too, whose record name is empty or starts with '*'.
  c->m_resRef = CResRef(r.m_resRef);
  return c;
}

}  // namespace

namespace vortan {

// Both the check and the creation ask this, so they agree on where a creature comes from. A first
// byte of 0 or '*' means the image inside the game file.
bool NamesCreatureResource(const CSavedCharacterRecord& r) { return r.m_resRef[0] != 0 && r.m_resRef[0] != '*'; }

// Replaces the reader set before; passing null brings back the game's own journal loading.
void SetGameJournalReader(GameJournalReader reader) { g_journalReader = reader; }
GameJournalReader GetGameJournalReader() { return g_journalReader; }

// Changes nothing in the game. It stops at the first problem, so the reason given names that one
// alone.
bool CheckGameFile(std::span<const uint8_t> file, std::string* why) {
  CGameFileHeader h;
  if (!h.Read(file)) return Fail(why, "shorter than its header");
  if (std::memcmp(h.m_signature, "GAME", 4) != 0) return Fail(why, "not a game file");
  if (std::memcmp(h.m_version, "V1.1", 4) != 0 && std::memcmp(h.m_version, "V2.0", 4) != 0 &&
      std::memcmp(h.m_version, "V2.1", 4) != 0)
    return Fail(why, "an unknown game file version");
  const size_t size = file.size();
  // A party record must bring its member back: an image in the file or a
  // creature resource it names. A non-party record without either kept
  // nothing and is passed over by the reader.
  auto creatures = [&](uint32_t offset, uint32_t count, const char* what, bool party) {
    // The whole section is tested first because subspan below requires an offset inside the file.
    if (!SectionFits(offset, count, CSavedCharacterRecord::kSize, size))
      return Fail(why, std::string(what) + " records run past the end");
    for (uint32_t i = 0; i < count; ++i) {
      CSavedCharacterRecord r;
      r.Read(file.subspan(offset + size_t(i) * CSavedCharacterRecord::kSize));
      const std::string record = std::string(what) + " record " + std::to_string(i);
      // CreateCreature ignores the image fields of a record that names a resource, so whatever
      // they hold does no harm here.
      if (NamesCreatureResource(r)) continue;
      // An image counts only with both offset and size set. A record with just one of them passes
      // this test as having no image, which the next test refuses for a party member.
      if (r.m_imageOffset != 0 && r.m_imageSize != 0 && !RangeInside(r.m_imageOffset, r.m_imageSize, size))
        return Fail(why, record + ": its image runs past the end");
      if (party && (r.m_imageOffset == 0 || r.m_imageSize == 0))
        return Fail(why, record + " holds no creature image");
    }
    return true;
  };
  // Comes before the walk over the records, since a party has only kPartySlots places.
  if (h.m_partyCount > uint32_t(CMerGame::kPartySlots))
    return Fail(why, std::to_string(h.m_partyCount) + " party records, more than a party holds");
  if (!creatures(h.m_partyOffset, h.m_partyCount, "party", true)) return false;
  if (!creatures(h.m_nonPartyOffset, h.m_nonPartyCount, "non-party", false)) return false;
  if (!SectionFits(h.m_variablesOffset, h.m_variablesCount, kVariableSize, size))
    return Fail(why, "the variables run past the end");
  if (!SectionFits(h.m_journalOffset, h.m_journalCount, CGameJournalRecord::kSize, size))
    return Fail(why, "the journal runs past the end");
  // Offset 0 means the file has no familiar block; ReadGameFile then takes the default familiars
  // from the rules.
  if (h.m_familiarOffset != 0) {
    if (!RangeInside(h.m_familiarOffset, CGameFamiliarBlock::kSize, size))
      return Fail(why, "the familiar block runs past the end");
    ByteReader r(file.subspan(h.m_familiarOffset, CGameFamiliarBlock::kSize));
    CGameFamiliarBlock block;
    block.Read(r);
    // Summed in 64 bits, where 81 counts of 32 bits cannot wrap.
    uint64_t names = 0;
    for (uint32_t n : block.m_counts) names += n;
    // The division bounds the number of names before it is multiplied by 8: a file of 8000 bytes
    // can hold at most 1000.
    if (names > 0 && !(names <= size / 8 && RangeInside(block.m_namesOffset, size_t(names) * 8, size)))
      return Fail(why, "the familiar names run past the end");
  }
  // With offset 0 the list is not read at all, so its count is not tested either.
  if (h.m_locations1Offset != 0 && !SectionFits(h.m_locations1Offset, h.m_locations1Count, 12, size))
    return Fail(why, "the first saved locations run past the end");
  if (h.m_locations2Offset != 0 && !SectionFits(h.m_locations2Offset, h.m_locations2Count, 12, size))
    return Fail(why, "the second saved locations run past the end");
  return true;
}

}  // namespace vortan

// The data is not const because the expansion state inside it may be changed near the end. A file
// that fails the check leaves the game untouched. A false for the master area or a party member
// comes later, when header values, variables and non-party creatures are already in the game.
bool CMerGame::ReadGameFile(uint8_t* data, uint32_t size, bool showProgress) {
  // Null data becomes an empty span, which the check refuses as shorter than the header.
  const std::span<const uint8_t> file(data, data != nullptr ? size : 0);
  std::string why;
  if (!vortan::CheckGameFile(file, &why)) {
    vortan::LogError("Game file: %s; the game is left as it was", why.c_str());
    return false;
  }
  CGameFileHeader h;
  h.Read(file);
  const vortan::GameServices services = vortan::CurrentGameServices();

  // Only ever sets flags: state 4 sets the first, state 5 both, and any other state leaves them as
  // they are.
  auto applyExpansion = [&](uint32_t state) {
    if (state == 4) m_bExpansionAreas = 1;
    if (state == 5) m_bExpansionAreas = m_bExpansionTables = 1;
  };
  applyExpansion(h.m_expansionState);
  // The file counts seconds and the timer 15 ticks to each, so 100 seconds become 1500.
  m_worldTimer.m_gameTime = h.m_gameTime * 15;
  m_worldTimer.UpdateDayPhase();

  m_nFrameCounter = h.m_playTime;
  m_nZoomPercent = h.m_zoomPercent;
  m_bZoomEnabled = 1;
  // The writer only ever stores 0..4; anything else is the first button.
  m_nCurrentFormation = h.m_formations[h.m_formationButton <= 4 ? h.m_formationButton : 0];
  m_worldMapArea = CResRef(h.m_worldMapArea);
  m_nWorldMapLink = h.m_worldMapLink;
  std::memcpy(m_formationButtons, h.m_formations, sizeof m_formationButtons);
  m_nPartyGold = h.m_partyGold;

  const bool aiOff = (h.m_interfaceFlags & CGameFileHeader::kPartyAIOff) != 0;
  // The two sides are equal exactly when the game disagrees with the file. With the AI on and the
  // file saying off, both are true, so the AI goes to 0 and the Lua toggle with it. If they
  // already agree, Lua is left alone.
  if (aiOff == (m_bPartyAI != 0)) {
    m_bPartyAI = aiOff ? 0 : 1;
    SetLuaNumber("aiButtonToggle", !aiOff);
  }
  m_bShowNotes = (h.m_interfaceFlags & CGameFileHeader::kNotesHidden) ? 0 : 1;
  m_nReputation = int16_t(h.m_reputation);
  m_nFamiliarSummoner = h.m_familiarSummoner;

  const uint32_t creatures = h.m_partyCount + h.m_nonPartyCount;  // each fits the file: no wrap
  // Three creatures give 4375000 / 3 = 1458333 units each; the remainder is dropped. The test
  // avoids a division by zero.
  const uint32_t step = creatures != 0 ? kCreatureUnits / creatures : 0;
  const uint32_t chunk = creatures != 0 ? kChunk : kChunkWithoutCreatures;
  auto progress = [&](uint32_t units) {
    KeepMusicPlaying();
    if (showProgress) vortan::AddGameLoadProgress(units);
  };
  progress(chunk);

  m_worldMapDiversionArea = CResRef(h.m_diversionArea);
  // The entry name may fill all 20 bytes without a terminator, so its length is bounded.
  m_worldMapDiversionEntry = CString(reinterpret_cast<const char*>(h.m_diversionEntry),
                                     int(strnlen(reinterpret_cast<const char*>(h.m_diversionEntry), 20)));
  if (services.world != nullptr && services.world->m_pWeather != nullptr)
    services.world->m_pWeather->SetPackedState(h.m_weather);

  if (h.m_variablesCount != 0) {
    ByteReader r(file.subspan(h.m_variablesOffset, size_t(h.m_variablesCount) * kVariableSize));
    for (uint32_t i = 0; i < h.m_variablesCount; ++i) {
      CGameVariable v;
      if (vortan::ReadGameVariable(r, v)) m_variables.SetVariable(v);
    }
  }
  ApplyDifficultyFromGame();

  // States 0 and 1 use one key, state 3 another, and state 2 or anything above 3 sets no cap. With
  // a cap of 1000, a creature at 1500 drops to 1000 and one at 800 keeps its value.
  auto capExperience = [&](CGameSprite& c) {
    const char* key = nullptr;
    if (h.m_expansionState <= 1) key = "START_XP_CAP";
    else if (h.m_expansionState == 3) key = "START_MP_XP_CAP";
    if (key == nullptr) return;
    // A start table without the key answers its default value: that is no
    // cap, not a cap of 0 that would take every creature's experience.
    const C2DATable& start = m_rules.Table(RuleTable::STARTARE);
    const CString& cell = start.GetAt(CString("VALUE"), CString(key));
    // The addresses are compared, not the texts: a cell that is present and merely reads like the
    // default still counts as a cap.
    if (&cell == &start.m_default || cell.IsEmpty() || cell.GetString()[0] == '*') return;
    const uint32_t cap = uint32_t(vortan::RuleInt(cell));
    if (c.m_baseStats.U32(CCreatureFileHeader::kXP) > cap) c.m_baseStats.SetU32(CCreatureFileHeader::kXP, cap);
  };
  // Whatever the list's name suggests, it receives the creatures just loaded, with the script name
  // as key and the object id as value.
  auto nameCreature = [&](CGameSprite& c) {
    CGameVariable v;
    v.SetName(ScriptName(c));
    v.m_intValue = c.m_id;
    if (!v.IsFree()) m_removedCreatures.SetVariable(v);
  };
  auto record = [&](uint32_t offset, uint32_t i) {
    CSavedCharacterRecord r;
    r.Read(file.subspan(offset + size_t(i) * CSavedCharacterRecord::kSize));
    return r;
  };

  for (uint32_t i = 0; i < h.m_nonPartyCount; ++i) {
    // Counted before the creature is made, so a record that is passed over still moves the
    // progress by its share.
    progress(step);
    const CSavedCharacterRecord r = record(h.m_nonPartyOffset, i);
    CGameSprite* c = CreateCreature(r, file);
    if (c == nullptr) {
      vortan::LogWarn("Game file: non-party record %u brings no creature; passed over", i);
      continue;
    }
    // Has to come before capExperience, which should see the experience the creature ends up with
    // once its record is applied.
    c->ReadGameCharacterRecord(r, false, false);
    m_keptCreatures.AddTail(IdPtr(c->m_id));
    c->m_bKeptByGame = 1;
    if (c->GetAIType().m_EnemyAlly == 3) AddToNpcListB(c->m_id);
    capExperience(*c);
    nameCreature(*c);
  }

  // An empty name means there is no master area to load. The name can fill all 8 bytes, hence the
  // bounded length.
  if (h.m_masterArea[0] != 0) {
    const CString master(reinterpret_cast<const char*>(h.m_masterArea),
                         int(strnlen(reinterpret_cast<const char*>(h.m_masterArea), 8)));
    if (LoadArea(master, 0, showProgress ? 1 : 0) == nullptr) {
      vortan::LogError("Game file: the master area %s cannot be loaded", master.GetString());
      return false;
    }
  }

  int32_t selected = 0;
  for (uint32_t i = 0; i < h.m_partyCount; ++i) {
    progress(step);
    const CSavedCharacterRecord r = record(h.m_partyOffset, i);
    // Raised only while the creature is being made, and lowered before the null test so that a
    // failed creation does not leave it set.
    m_bCreatingFromGameFile = 1;
    CGameSprite* c = CreateCreature(r, file);
    m_bCreatingFromGameFile = 0;
    // A member that does not come back is a load that did not give back
    // what was saved.
    if (c == nullptr) {
      vortan::LogError("Game file: party record %u gives no creature", i);
      return false;
    }
    if (!AddCharacterToParty(c->m_id, -1)) {
      // The object is deleted only when the registry found its id and gave it up.
      if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
      vortan::LogError("Game file: party record %u cannot join the party", i);
      return false;
    }
    NotifyAllScreens(int32_t(i), 1);
    c->ReadGameCharacterRecord(r, true, showProgress);
    // The header's value is compared with the party index, not with an area's slot: 2 makes the
    // third record's area the visible one. If no member matches or the member has no area,
    // m_nVisibleArea stays as it was.
    if (i == h.m_visibleAreaSlot && c->m_pArea != nullptr) m_nVisibleArea = c->m_pArea->m_nSlot;
    capExperience(*c);
    nameCreature(*c);
    if (r.m_flags & 0x0001) ++selected;
  }
  // Bit 0 of a record's flags marks a member as selected. A file that marks nobody gets the whole
  // party selected.
  if (selected == 0) SelectAll(true);
  UpdateActionBarForSelection();

  // When the first slot resolves to no creature, the quests table and the protagonist are left
  // alone.
  if (CGameSprite* first = vortan::ResolveCreature(m_characterSlots[0])) {
    BuildQuestsTable(first->m_id);
    m_nProtagonist = first->m_id;
  }
  // Overrides the reputation taken from the header further up, so it must stay behind that
  // assignment.
  if (vortan::EngineMode() == 1 && h.m_expansionState < 3) m_nReputation = 100;
  // Set a second time, so that nothing done while areas and creatures were loading can move the
  // clock away from the saved time.
  m_worldTimer.m_gameTime = h.m_gameTime * 15;
  m_worldTimer.UpdateDayPhase();

  const uint32_t flags = h.m_interfaceFlags;
  if ((flags & CGameFileHeader::kInterfaceHidden) != 0) {
    // Showing the interface again gives the view back the rectangle it has
    // now.
    if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->m_restoreViewRect = world->GetViewRect();
    vortan::ui::SetWorldGuiHidden(true);
  }
  // The file stores "hidden" while Lua wants "visible", so both bits are inverted. The two toggles
  // below are stored as "on" and pass straight through.
  SetLuaSidebars((flags & CGameFileHeader::kLeftSidebarHidden) == 0, (flags & CGameFileHeader::kRightSidebarHidden) == 0);
  SetLuaNumber("highlightButtonToggle", (flags & CGameFileHeader::kHighlight) != 0);
  SetLuaNumber("groundItemsButtonToggle", (flags & CGameFileHeader::kGroundItems) != 0);
  progress(chunk);
  progress(chunk);

  // An empty journal is handed on as well: a journal reader is called with no entries, and the
  // game's own journal is cleared.
  std::vector<CGameJournalRecord> journal;
  if (h.m_journalCount != 0) {
    ByteReader r(file.subspan(h.m_journalOffset, size_t(h.m_journalCount) * CGameJournalRecord::kSize));
    journal.resize(h.m_journalCount);
    for (CGameJournalRecord& j : journal) j.Read(r);
  }
  if (g_journalReader != nullptr) {
    g_journalReader(*this, journal);
  } else {
    m_journal.Clear();
    m_journal.Unmarshal(journal.data(), uint32_t(journal.size()));
  }

  if (h.m_familiarOffset != 0) {
    ByteReader r(file.subspan(h.m_familiarOffset, CGameFamiliarBlock::kSize));
    CGameFamiliarBlock block;
    block.Read(r);
    for (int k = 0; k < kAlignments; ++k) m_defaultFamiliars[k] = CResRef(block.m_defaults[k]);
    // Runs on through all lists without going back. With counts 2, 0 and 3, the third list starts
    // 16 bytes behind the first name.
    size_t at = block.m_namesOffset;
    for (int j = 0; j < kFamiliarLists; ++j) {
      for (uint32_t n = 0; n < block.m_counts[j]; ++n, at += 8) {
        // The list holds this array from here on. It is 8 raw bytes without a promised terminator,
        // and whoever empties the list has to release it with delete[].
        auto* name = new uint8_t[8];
        std::memcpy(name, file.data() + at, 8);
        m_familiars[j].AddTail(name);
      }
    }
  } else {
    // Both digits run from 1 to 3: k = 0 gives 0x11, k = 5 gives 0x23 and k = 8 gives 0x33.
    for (int k = 0; k < kAlignments; ++k)
      m_defaultFamiliars[k] = m_rules.GetFamiliar(uint8_t(0x10 * (k / 3 + 1) + (k % 3 + 1)));
  }

  auto locations = [&](uint32_t offset, uint32_t count, CPtrList& list) {
    if (offset == 0 || count == 0) return;
    ByteReader r(file.subspan(offset, size_t(count) * CGameLocationRecord::kSize));
    for (uint32_t i = 0; i < count; ++i) {
      CGameLocationRecord l;
      l.Read(r);
      // Allocated one by one and handed to the list as a bare pointer, so the list's owner has to
      // delete each.
      auto* saved = new SavedLocation;
      std::memcpy(saved->area, l.m_area, 8);
      saved->x = l.m_x;
      saved->y = l.m_y;
      list.AddTail(saved);
    }
  };
  locations(h.m_locations1Offset, h.m_locations1Count, m_savedLocations1);
  locations(h.m_locations2Offset, h.m_locations2Count, m_savedLocations2);

  if (h.m_expansionState == 3) {
    // No flag is set here directly: m_bExpansionAreas is raised by the call once it has added an
    // area.
    AddWorldMapAreasFromTable(0, CString("XNewArea"));
    // The buffer keeps the change: a second read adds nothing again.
    constexpr size_t kExpansionStateOffset = 0x64;
    // 0x64 is where the header keeps its expansion state. The value is 3 and stored lowest byte
    // first, so changing this one byte turns it into 4.
    data[kExpansionStateOffset] = 4;
  } else {
    applyExpansion(h.m_expansionState);
  }
  progress(chunk);

  // A file with no play time counts as a new game. When SessionClient answers false, the flag
  // keeps its value.
  if (vortan::SessionClient(services)) m_bNewGame = h.m_playTime == 0 ? 1 : 0;
  return true;
}

namespace {

// The cell as a number; a text cell whose first character is '*' reads as
// empty.
bool Empty(const CString& cell) { return cell.IsEmpty() || cell.GetString()[0] == '*'; }
// The result is unsigned, so a cell of -1 comes back as 0xFFFFFFFF.
uint32_t Number(const C2DATable& t, int col, int row) {
  const CString& cell = t.GetAt(CPoint(col, row));
  return Empty(cell) ? 0 : uint32_t(t.GetIntAt(CPoint(col, row)));
}
// An empty cell leaves the target as it was, and a shorter text leaves the bytes behind it alone.
// A text of n characters or more fills the field with no terminator.
void Text(const C2DATable& t, int col, int row, uint8_t* out, size_t n) {
  const CString& cell = t.GetAt(CPoint(col, row));
  if (Empty(cell)) return;
  std::memcpy(out, cell.GetString(), std::min(n, size_t(cell.GetLength())));
}

CWorldMapLink LinkFromRow(const C2DATable& links, int row, const CWorldMapData& map, uint32_t mapIndex) {
  CWorldMapLink l;
  const CString& target = links.GetAt(CPoint(0, row));
  // Looked up in the map as it stands now: areas of earlier table rows are already there, while
  // the row's own area is added only after its links are read.
  l.m_target = uint32_t(map.FindAreaIndex(mapIndex, target));
  l.m_arrivalFlags = Number(links, 1, row);
  Text(links, 2, row, l.m_entryPoint, 32);
  l.m_travelTime = Number(links, 3, row);
  l.m_encounterChance = Number(links, 4, row);
  for (int k = 0; k < 4; ++k) Text(links, 5 + k, row, l.m_encounters[k], 8);
  // The fifth encounter is in column 10, not 9, so the loop above cannot simply run one step
  // further.
  Text(links, 10, row, l.m_encounters[4], 8);
  return l;
}

}  // namespace

void CMerGame::AddWorldMapAreasFromTable(int32_t map, const CString& table) {
  C2DATable areas;
  vortan::Load2DA(areas, CResRef(table));
  const uint32_t m = uint32_t(map);
  for (int row = 0; row < areas.m_nSizeY; ++row) {
    CWorldMapArea a;
    Text(areas, 0, row, a.m_name, 8);
    Text(areas, 1, row, a.m_kept10, 32);
    a.m_flags = Number(areas, 2, row);
    a.m_iconSequence = Number(areas, 3, row);
    a.m_x = Number(areas, 4, row);
    a.m_y = Number(areas, 5, row);
    a.m_caption = Number(areas, 6, row);
    const uint32_t word68 = Number(areas, 7, row);
    std::memcpy(a.m_kept44, &word68, 4);
    // Column 8 holds the name of the link table, so the counts start at column 9.
    a.m_linkCount[CWorldMapArea::kNorth] = Number(areas, 9, row);
    a.m_linkCount[CWorldMapArea::kEast] = Number(areas, 10, row);
    a.m_linkCount[CWorldMapArea::kSouth] = Number(areas, 11, row);
    a.m_linkCount[CWorldMapArea::kWest] = Number(areas, 12, row);
    // A table asks for its counts; past the table's own rows there is
    // nothing to read, which also bounds what is allocated.
    uint64_t own = 0;
    for (uint32_t n : a.m_linkCount) own += n;
    const uint32_t incomingCount = Number(areas, 13, row);
    std::vector<CWorldMapLink> links, incoming;
    if (own > 0 || incomingCount > 0) {
      C2DATable linkTable;
      vortan::Load2DA(linkTable, CResRef(areas.GetAt(CPoint(8, row))));
      const uint64_t rows = uint64_t(linkTable.m_nSizeY > 0 ? linkTable.m_nSizeY : 0);
      // The second test runs only when own fits, so the subtraction cannot wrap. With 5 rows and 3
      // own links, 2 incoming ones pass and 3 do not.
      if (own > rows || incomingCount > rows - own) {
        vortan::LogError("World map: the links of %.8s in %s ask for more rows than the table holds; area skipped",
                         reinterpret_cast<const char*>(a.m_name), table.GetString());
        continue;
      }
      // The area's own links take the table's first rows and the incoming ones the rows right
      // behind them.
      for (uint64_t k = 0; k < own; ++k) links.push_back(LinkFromRow(linkTable, int(k), m_worldMap, m));
      for (uint32_t k = 0; k < incomingCount; ++k)
        incoming.push_back(LinkFromRow(linkTable, int(own + k), m_worldMap, m));
    }
    // AddArea gets no separate number for the own links; the area's four counts carry it, and
    // their sum equals the length of links.
    m_worldMap.AddArea(m, a, links.data(), incoming.data(), incomingCount);
    m_bExpansionAreas = 1;
  }
}

// Reads the 84 bytes in the order WriteVariable stores them, so the two must change together.
bool vortan::ReadGameVariable(ByteReader& r, CGameVariable& v) {
  r.bytes(v.m_name, 32);
  r.u16le(v.m_type);
  r.u16le(v.m_reference);
  r.u32le(v.m_dwValue);
  r.i32le(v.m_intValue);
  uint32_t lo = 0, hi = 0;
  r.u32le(lo);
  r.u32le(hi);
  // The low half comes first in the file. The joined 64 bits are then copied into the double
  // unchanged, with no numeric conversion.
  const uint64_t bits = uint64_t(lo) | uint64_t(hi) << 32;
  std::memcpy(&v.m_floatValue, &bits, 8);
  r.bytes(v.m_name2, 32);
  return r.ok();
}
