// Character generation's spell steps: picking spells to learn, memorising wizard and priest spells, and writing the picks into the creature.
#include <string>
#include <strings.h>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"

using namespace vortan::chargen;

namespace {

// Pushes entry i of chargen.choose_spell; false (nothing pushed) when the
// table or the entry is missing: an index outside the list does nothing.
bool PushChoiceEntry(lua_State* L, int32_t index) {
  lua_getglobal(L, "chargen");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_getfield(L, -1, "choose_spell");
  // Each parent is removed once its child is fetched, so success leaves exactly one value, the
  // entry, for the caller to pop.
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_rawgeti(L, -1, index);
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// Reads from the table on top of the stack and leaves the stack as it was. A missing field counts
// as false.
bool BoolField(lua_State* L, const char* field) {
  lua_getfield(L, -1, field);
  const bool v = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return v;
}

std::string KeyField(lua_State* L) {
  lua_getfield(L, -1, "key");
  // The text is copied before the pop, because Lua may free the string afterwards. A key that is
  // not a string gives an empty one.
  std::string key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return key;
}

// The `specialist` mark of a catalogue item (global table, level, key).
bool IsSpecialistSpell(lua_State* L, const char* catalogue, int32_t level, const std::string& key) {
  // A missing catalogue, level or key gives false, and each value pushed on the way down has its
  // own pop on the way back.
  lua_getglobal(L, catalogue);
  bool specialist = false;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, level);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key.c_str());
      if (lua_istable(L, -1)) specialist = BoolField(L, "specialist");
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return specialist;
}

}  // namespace

void CScreenCreateChar::OnLearnMageSpellButtonClick(int32_t index) {
  Record("OnLearnMageSpellButtonClick", index);
  lua_State* L = vortan::LuaState();
  // PushChoiceEntry is tested last, so when an earlier check fails nothing is left on the Lua
  // stack.
  if (Creature() == nullptr || L == nullptr || !PushChoiceEntry(L, index)) return;
  const std::string key = KeyField(L);
  const bool enabled = BoolField(L, "enabled"), known = BoolField(L, "known");
  const bool specialist = IsSpecialistSpell(L, "spellBook", m_nCurrentSpellLevel, key);
  // Works as a toggle. Picking needs a free pick, while taking one back does not; a spell already
  // known changes nothing. With 2 picks left, a click gives 1, and a second click on the same
  // spell gives 2 again.
  if (!known && !enabled && m_nExtraSpells > 0) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "enabled");
    --m_nExtraSpells;
    if (specialist) ++m_nSchoolSpellsLearned;
  } else if (!known && enabled) {
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "enabled");
    ++m_nExtraSpells;
    if (specialist) --m_nSchoolSpellsLearned;
  }
  lua_pop(L, 1);
  SetChargenNumber("extraSpells", m_nExtraSpells);
}

// Shared by the wizard and priest buttons: a positive delta memorises one copy of the entry's
// spell, a negative one removes a copy, and 0 only publishes the number again.
void CScreenCreateChar::MemorizeSpellClick(int32_t index, int32_t delta, bool priest) {
  CGameSprite* c = Creature();
  lua_State* L = vortan::LuaState();
  if (c == nullptr || L == nullptr) return;
  if (delta != 0 && PushChoiceEntry(L, index)) {
    const std::string key = KeyField(L);
    const int32_t level = m_nCurrentSpellLevel - 1;
    const bool specialist = IsSpecialistSpell(L, priest ? "priestSpells" : "mageSpells", m_nCurrentSpellLevel, key);
    bool done = false;
    if (delta > 0) {
      // The creature's calls want an index into its known spells, so the key is looked up first.
      // Only the first match is tried.
      for (int32_t n = 0; !done; ++n) {
        const CCreatureFileKnownSpell* k = priest ? c->GetKnownPriestSpell(level, n) : c->GetKnownWizardSpell(level, n);
        if (k == nullptr) break;
        if (strcasecmp(CResRef(k->m_spell).ToString().GetString(), key.c_str()) != 0) continue;
        int32_t out = -1;
        done = (priest ? c->MemorizePriestSpell(level, n, out) : c->MemorizeWizardSpell(level, n, out)) != 0;
        break;
      }
    } else {
      // Removal searches the memorised list instead, because its indices differ from those of the
      // known list.
      for (int32_t n = 0; !done; ++n) {
        const CCreatureFileMemorizedSpell* m =
            priest ? c->GetMemorizedPriestSpell(level, n) : c->GetMemorizedWizardSpell(level, n);
        if (m == nullptr) break;
        if (strcasecmp(CResRef(m->m_spell).ToString().GetString(), key.c_str()) != 0) continue;
        done = (priest ? c->RemoveMemorizedPriestSpell(level, n) : c->RemoveMemorizedWizardSpell(level, n)) != 0;
        break;
      }
    }
    // The counters move only when the creature accepted the change, so a refusal with all slots
    // full leaves the screen's numbers right. With delta 1, the picks fall by 1 and the entry's
    // count rises by 1.
    if (done) {
      m_nExtraSpells -= delta > 0 ? 1 : -1;
      lua_getfield(L, -1, "count");
      const double count = lua_tonumber(L, -1);
      lua_pop(L, 1);
      lua_pushnumber(L, count + delta);
      lua_setfield(L, -2, "count");
      if (specialist) m_nSchoolSpellsMemorized += delta;
    }
    lua_pop(L, 1);
  }
  SetChargenNumber("extraSpells", m_nExtraSpells);
}

void CScreenCreateChar::OnMemorizeMageSpellButtonClick(int32_t index, int32_t delta) {
  Record("OnMemorizeMageSpellButtonClick", index, delta);
  MemorizeSpellClick(index, delta, false);
}

void CScreenCreateChar::OnMemorizePriestSpellButtonClick(int32_t index, int32_t delta) {
  Record("OnMemorizePriestSpellButtonClick", index, delta);
  MemorizeSpellClick(index, delta, true);
}

// The last level comes from ShowLevelUpSpellChoice, which also sets it for class 21, so the answer
// is not limited to mages.
bool CScreenCreateChar::HasMoreMageLevels() {
  Record("HasMoreMageLevels");
  return m_nCurrentSpellLevel < m_nLastSpellLevel;
}

// Writes the entries marked enabled into the creature's known spells. Until this runs, picks exist
// only in the Lua list, so it must come before that list is rebuilt for another level.
void CScreenCreateChar::LearnChosenSpells(CGameSprite& c) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "chargen");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "choose_spell");
    if (lua_istable(L, -1)) {
      const bool priest = c.m_liveTypeAI.m_Class == 21;
      const int32_t level = m_nCurrentSpellLevel - 1;
      const int32_t count = int32_t(lua_rawlen(L, -1));
      for (int32_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_istable(L, -1) && BoolField(L, "enabled")) {
          const std::string key = KeyField(L);
          // The level indexes a fixed set of lists, 7 for priests and 9 for wizards, so it is
          // checked before use.
          if (!key.empty() && level >= 0 && level < (priest ? 7 : 9)) {
            CCreatureFileKnownSpell known;
            CResRef(key.c_str()).CopyTo(known.m_spell);
            // Stored counting from 0: spell level 1 is written as 0, matching the list it goes
            // into.
            known.m_level = uint16_t(level);
            known.m_type = priest ? 0 : 1;
            c.AddKnownSpellToList(known, priest ? c.m_knownSpellsPriest[level] : c.m_knownSpellsWizard[level]);
          }
        }
        // Pops the entry whether or not it was picked, so the list is on top again for the next
        // index.
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}
