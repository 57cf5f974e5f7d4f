// CMerGame::WriteGameFile: gathers the party, kept creatures, variables, familiars and locations, then lays the file out once.
#include <lua.hpp>

#include <cstring>

#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameCharacterRecord.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Log.h"
#include "game/GameFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"

namespace {

// Collects the running game's state into one CGameFileContent and turns it into a single heap
// buffer for the caller. WriteGameFile first gathers creatures, variables, journal, familiars and
// locations, then fills the header, and only then measures and lays out the bytes. The helpers
// supply ids kept as pointers, a music update between slow steps, and the interface bits that live
// in Lua. The caller's outputs are set last, so a failure leaves them null and 0.
int32_t PtrId(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// Called for each creature and again before the layout, because the gathering runs through without
// returning to the caller; does nothing without a mixer.
void KeepMusicPlaying() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

// A Lua value counts when it is a number other than 0.
bool NonZero(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER && lua_tonumber(L, index) != 0; }

// The interface flags that only the interface's Lua globals know.
uint32_t LuaInterfaceFlags() {
  uint32_t flags = 0;
  lua_State* L = vortan::LuaState();
  // Without Lua these stay false, which yields both sidebar-hidden bits and neither button bit.
  bool left = false, right = false, ground = false, highlight = false;
  if (L != nullptr) {
    lua_getglobal(L, "sidebarVisible");
    // Indexing nil would raise a Lua error outside a protected call, so a missing table leaves
    // both sides false.
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "LEFT");
      left = NonZero(L, -1);
      // Popping the value puts the table back at -1 for the next field.
      lua_pop(L, 1);
      lua_getfield(L, -1, "RIGHT");
      right = NonZero(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getglobal(L, "groundItemsButtonToggle");
    ground = NonZero(L, -1);
    lua_pop(L, 1);
    lua_getglobal(L, "highlightButtonToggle");
    highlight = NonZero(L, -1);
    lua_pop(L, 1);
  }
  // The sidebar bits are inverted: LEFT = 1 leaves its bit clear, 0 or an absent field sets it.
  if (!left) flags |= CGameFileHeader::kLeftSidebarHidden;
  if (!right) flags |= CGameFileHeader::kRightSidebarHidden;
  if (ground) flags |= CGameFileHeader::kGroundItems;
  if (highlight) flags |= CGameFileHeader::kHighlight;
  return flags;
}

}  // namespace

// On success the caller owns the array and frees it with delete[]. Both pointers must be non-null,
// as they are written at once.
bool CMerGame::WriteGameFile(uint8_t** buffer, uint32_t* size, bool showProgress) {
  (void)showProgress;  // the progress display belongs to saving, which drives it
  *buffer = nullptr;
  *size = 0;
  CGameFileContent c;
  CGameFileHeader& h = c.header;
  const CGameArea* visible = GetVisibleArea();

  // The party in character-slot order; a member that no longer resolves
  // keeps its place with an empty record.
  const size_t partyCount = size_t(m_nPartySize > 0 ? m_nPartySize : 0);
  c.party.resize(partyCount);
  c.partyImages.resize(partyCount);
  // Counts records while the loop counts slots: with slots {7, -1, 9} and a party of 2, slot 2
  // fills record 1.
  size_t next = 0;
  for (int32_t slot = 0; slot < kPartySlots && next < partyCount; ++slot) {
    const int32_t id = m_characterSlots[slot];
    if (id == -1) continue;
    KeepMusicPlaying();
    const size_t record = next++;
    CGameSprite* creature = vortan::ResolveCreature(id);
    if (creature == nullptr) continue;
    vortan::FillGameCharacterRecord(*creature, c.party[record], 0, m_selectionGroup.IsMember(id),
                                    uint16_t(GetPortraitIndex(id)), c.partyImages[record]);
    // Stores the slot, not the record number; with several members in the visible area the last
    // slot wins.
    if (visible != nullptr && creature->m_pArea == visible) h.m_visibleAreaSlot = uint16_t(slot);
  }
  for (POSITION pos = m_keptCreatures.GetHeadPosition(); pos != nullptr;) {
    const int32_t id = PtrId(m_keptCreatures.GetNext(pos));
    KeepMusicPlaying();
    // Record and image grow together before the lookup, so equal indices keep belonging to the
    // same creature.
    c.nonParty.emplace_back();
    c.nonPartyImages.emplace_back();
    if (CGameSprite* creature = vortan::ResolveCreature(id))
      vortan::FillGameCharacterRecord(*creature, c.nonParty.back(), 0, m_selectionGroup.IsMember(id), 0xFFFF,
                                      c.nonPartyImages.back());
  }
  std::unique_ptr<CGameVariable[]> variables;
  uint16_t variableCount = 0;
  m_variables.Marshal(variables, variableCount);
  // A null array counts as zero variables, whatever the count says.
  c.variables.assign(variables.get(), variables.get() + (variables ? variableCount : 0));
  c.journal = m_journal.Marshal();
  for (int k = 0; k < kAlignments; ++k) m_defaultFamiliars[k].CopyTo(c.defaultFamiliars[k]);
  for (int j = 0; j < kFamiliarLists; ++j) {
    for (POSITION pos = m_familiars[j].GetHeadPosition(); pos != nullptr;) {
      // The list holds pointers to raw 8-byte names; the cast passes exactly those 8 bytes, with
      // no terminator needed.
      const auto* name = static_cast<const uint8_t*>(m_familiars[j].GetNext(pos));
      c.familiars[size_t(j)].push_back(CResRef(*reinterpret_cast<const uint8_t(*)[8]>(name)));
    }
  }
  auto locations = [](const CPtrList& list, std::vector<CGameLocationRecord>& out) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
      const auto* l = static_cast<const SavedLocation*>(list.GetNext(pos));
      CGameLocationRecord r;
      std::memcpy(r.m_area, l->area, 8);
      r.m_x = l->x;
      r.m_y = l->y;
      out.push_back(r);
    }
  };
  locations(m_savedLocations1, c.locations1);
  locations(m_savedLocations2, c.locations2);

  if (m_bExpansion) std::memcpy(h.m_version, "V2.1", 4);
  // Integer division drops the remainder: 1000 is stored as 66.
  h.m_gameTime = m_worldTimer.m_gameTime / 15;
  h.m_formationButton = 0;
  // The first matching button wins; a formation on none of the five leaves 0.
  for (uint16_t i = 0; i < 5; ++i) {
    if (m_formationButtons[i] == m_nCurrentFormation) {
      h.m_formationButton = i;
      break;
    }
  }
  std::memcpy(h.m_formations, m_formationButtons, sizeof h.m_formations);
  h.m_partyGold = m_nPartyGold;
  if (const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world; world != nullptr && world->m_pWeather != nullptr)
    h.m_weather = world->m_pWeather->GetPackedState();
  m_worldMapArea.CopyTo(h.m_worldMapArea);
  h.m_worldMapLink = m_nWorldMapLink;
  h.m_reputation = uint32_t(int32_t(m_nReputation));
  if (m_pMasterArea != nullptr) m_pMasterArea->m_resRef.CopyTo(h.m_masterArea);
  if (m_bPartyAI == 0) h.m_interfaceFlags |= CGameFileHeader::kPartyAIOff;
  if (m_bShowNotes == 0) h.m_interfaceFlags |= CGameFileHeader::kNotesHidden;
  h.m_interfaceFlags |= LuaInterfaceFlags();
  // The order decides: engine mode 0 overrides both flags, and tables outrank areas when both are
  // set.
  if (vortan::EngineMode() == 0)
    h.m_expansionState = 0;
  else if (m_bExpansionTables)
    h.m_expansionState = 5;
  else if (m_bExpansionAreas)
    h.m_expansionState = 4;
  else
    h.m_expansionState = 3;
  h.m_playTime = m_nFrameCounter;
  h.m_zoomPercent = m_nZoomPercent;
  m_worldMapDiversionArea.CopyTo(h.m_diversionArea);
  m_worldMap.GetName().CopyTo(h.m_worldMap);
  if (m_bCampaignSet) CResRef(m_activeCampaignName.c_str()).CopyTo(h.m_campaign);
  h.m_familiarSummoner = m_nFamiliarSummoner;
  // Copies at most 20 bytes and no terminator; a shorter name leaves the rest of the field
  // untouched.
  std::memcpy(h.m_diversionEntry, m_worldMapDiversionEntry.GetString(),
              std::min<size_t>(20, std::strlen(m_worldMapDiversionEntry.GetString())));

  // The size is known before anything is copied; past 32 bits no buffer
  // is made at all.
  uint32_t total = 0;
  if (!vortan::GameFileSize(c, total)) {
    vortan::LogError("Game file: the party, creatures and tables do not fit one game file; nothing written");
    return false;
  }
  KeepMusicPlaying();
  // The parentheses zero the array, so a byte the layout skips is 0.
  uint8_t* file = new uint8_t[total]();
  if (!vortan::LayOutGameFileInto(c, file, total)) {
    delete[] file;
    vortan::LogError("Game file: the layout did not fill its %u bytes; nothing written", total);
    return false;
  }
  *buffer = file;
  *size = total;
  return true;
}
