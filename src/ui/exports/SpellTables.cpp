// The spellbook menus' tables: each known spell with its memorised and castable copies, the level figures and the stored spells of contingencies.
#include "ui/exports/SpellTables.h"

#include <lua.hpp>

#include <vector>

#include "creature/GameSprite.h"
#include "rules/records/CSpellRef.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// The table must be on top of the stack. Pushing the value moves it to -2, and lua_setfield pops
// the value again, so the stack height is unchanged.
void SetNumber(lua_State* L, const char* field, lua_Number v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, field);
}
void SetText(lua_State* L, const char* field, const char* v) {
  // Lua keeps its own copy of the string, so the buffer of a temporary CString may be passed.
  lua_pushstring(L, v);
  lua_setfield(L, -2, field);
}

// The icon, name and description of a spell; empty values for a spell
// whose resource is missing.
struct SpellFace {
  CString icon;
  uint32_t name = 0, description = 0;
};
SpellFace OpenSpell(const CResRef& resref) {
  SpellFace face;
  CSpellRef spell(resref);
  if (spell.IsValid()) {
    uint8_t icon[CResRef::kSize] = {};
    spell.GetIcon(icon);
    face.icon = CResRef(icon).ToString();
    face.name = spell.GetName();
    face.description = spell.GetDescription();
  }
  // Runs for a missing resource too; whatever the spell supplied is already in face.
  spell.Release();
  return face;
}

// Builds a list of levels, each a list of spell entries, and stores it under key in the table on
// top of the stack. Both arrays must have at least levels elements.
void KnownSpells(lua_State* L, CGameSprite& c, const std::vector<CCreatureFileKnownSpell>* known,
                 const std::unique_ptr<CCreatureFileMemorizedSpellLevel>* memorized, int levels, const char* key) {
  lua_newtable(L);
  for (int level = 0; level < levels; ++level) {
    lua_newtable(L);
    // A level without a memorisation record leaves copies null; its spells are still listed, with
    // counts of 0 and index -1.
    const std::vector<CCreatureFileMemorizedSpell>* copies =
        memorized[level] ? &memorized[level]->m_spells : nullptr;
    for (size_t k = 0; k < known[level].size(); ++k) {
      const CResRef resref(known[level][k].m_spell);
      int32_t memorizedCount = 0, castable = 0, memorizedIndex = -1;
      if (copies != nullptr) {
        for (size_t m = 0; m < copies->size(); ++m) {
          if (!(CResRef((*copies)[m].m_spell) == resref)) continue;
          ++memorizedCount;
          // The last matching copy wins. With copies at 1 and 4, of which only the second has flag
          // bit 0 set, the entry gets count 2, castable 1 and index 4.
          memorizedIndex = int32_t(m);
          if ((*copies)[m].m_flags & 1) ++castable;
        }
      }
      const SpellFace face = OpenSpell(resref);
      lua_newtable(L);
      // The entry's level and index count from 0, while the Lua positions that hold it count from
      // 1.
      ExportSpellEntry(L, face.icon.GetString(), face.name, face.description, memorizedCount, castable, level,
                       int32_t(k), memorizedIndex, resref.ToString().GetString(), "");
      lua_rawseti(L, -2, int(k) + 1);
    }
    // A level without known spells is stored as an empty table, so the list of levels has no gaps.
    lua_rawseti(L, -2, level + 1);
  }
  lua_setfield(L, -2, key);
  (void)c;
}

void LevelDetails(lua_State* L, CGameSprite& c, bool priest) {
  const int levels = priest ? 7 : 9;
  const CCreatureStats& live = c.GetLiveStats();
  lua_newtable(L);
  // Levels count from 1 here, for the creature's calls and the Lua keys alike; only the arrays
  // need level - 1.
  for (int level = 1; level <= levels; ++level) {
    const CCreatureFileMemorizedSpellLevel& figures =
        priest ? live.m_priestMemorization[level - 1] : live.m_wizardMemorization[level - 1];
    const CResRef any;
    const uint8_t remaining =
        priest ? c.HasMemorizedPriestSpell(level, any) : c.HasMemorizedWizardSpell(level, any);
    lua_newtable(L);
    SetNumber(L, "maxMemorized", uint16_t(figures.m_countEffective));
    SetNumber(L, "slotsRemaining", remaining);
    lua_rawseti(L, -2, level);
  }
  lua_setfield(L, -2, priest ? "priestDetails" : "mageDetails");
}

void StoredSpells(lua_State* L, const CContingencyList& list, bool contingency) {
  lua_newtable(L);
  int i = 0;
  for (const auto& record : list.Records()) {
    const CContingency& r = *record;
    // Skipped records do not advance i, so the exported list runs from 1 without gaps.
    if ((r.m_flags & CContingency::kSingleUse) == 0) continue;
    lua_newtable(L);
    // Sequencer entries do not get these two fields at all, so reading them in Lua gives nil.
    if (contingency) {
      SetNumber(L, "condition", uint32_t(r.m_conditionText));
      SetNumber(L, "target", uint32_t(r.m_targetText));
    }
    SetText(L, "resref", r.m_effect.m_sourceRes.ToString().GetString());
    lua_pushboolean(L, contingency ? 1 : 0);
    lua_setfield(L, -2, "dispellable");
    lua_newtable(L);
    for (int k = 0; k < 3; ++k) {
      if (!r.m_spells[k].IsValid()) continue;
      const SpellFace face = OpenSpell(r.m_spells[k]);
      lua_newtable(L);
      // A stored spell is exported as one memorised, castable copy, with level and both indices 0.
      ExportSpellEntry(L, face.icon.GetString(), face.name, face.description, 1, 1, 0, 0, 0,
                       r.m_spells[k].ToString().GetString(), "");
      // The key is the spell's place in the record: if only the first and third are valid, the
      // keys are 1 and 3.
      lua_rawseti(L, -2, k + 1);
    }
    lua_setfield(L, -2, "spells");
    lua_rawseti(L, -2, ++i);
  }
  lua_setfield(L, -2, contingency ? "contingencySpells" : "sequencerSpells");
}

void SetFlag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on ? 1 : 0);
  lua_setfield(L, -2, key);
}

}  // namespace

void ExportSpellEntry(lua_State* L, const char* icon, uint32_t name, uint32_t description, int32_t memorizedCount,
                      int32_t castableCount, int32_t level, int32_t index, int32_t memorizedIndex, const char* resref,
                      const char* masterResref) {
  // The setters leave the stack as they found it, so the entry is on top again for the caller to
  // store.
  SetText(L, "icon", icon);
  SetNumber(L, "name", name);
  SetNumber(L, "description", description);
  SetNumber(L, "memorizedCount", memorizedCount);
  SetNumber(L, "castableCount", castableCount);
  SetNumber(L, "level", level);
  SetNumber(L, "index", index);
  SetNumber(L, "memorizedIndex", memorizedIndex);
  SetText(L, "resref", resref);
  SetText(L, "masterResref", masterResref);
}

void ExportSpellTables(lua_State* L, CGameSprite& c) {
  // Each helper stores its own table and leaves the character entry on top for the next. The 7 and
  // 9 must agree with the level counts in LevelDetails.
  KnownSpells(L, c, c.m_knownSpellsPriest, c.m_memorizationPriest, 7, "priestSpells");
  LevelDetails(L, c, true);
  KnownSpells(L, c, c.m_knownSpellsWizard, c.m_memorizationWizard, 9, "mageSpells");
  LevelDetails(L, c, false);
  // The contingencies and sequencers stand on the live record.
  const CCreatureStats& live = c.GetLiveStats();
  StoredSpells(L, live.m_contingencies, true);
  StoredSpells(L, live.m_contingencies256, false);
  const CScriptObjectSpec& id = c.GetAIType();
  // Flags are written even when false, so Lua finds a boolean and not nil.
  SetFlag(L, "hasMageBook", id.IsClass(1, 1) || id.IsClass(5, 1));
  SetFlag(L, "hasSorcererBook", id.IsClass(19, 1));
  // Class 6 counts only while bit 0x10 of the kit is clear.
  SetFlag(L, "hasClericBook", id.IsClass(3, 1) || id.IsClass(11, 1) || id.IsClass(12, 1) ||
                                  (id.IsClass(6, 1) && (c.GetKit() & 0x10) == 0));
  SetFlag(L, "hasShamanBook", id.IsClass(21, 1));
}

}  // namespace vortan
