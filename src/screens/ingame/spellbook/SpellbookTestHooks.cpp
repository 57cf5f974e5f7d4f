// The spellbooks' automation-only calls: a party member made a caster of known spells.
#include "screens/ingame/spellbook/SpellbookTestHooks.h"

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

int TeachSpells(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  const int32_t index = int32_t(luaL_optinteger(L, 1, 0));
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(index)) : nullptr;
  if (c == nullptr) {
    lua_pushinteger(L, -1);
    return 1;
  }
  const uint8_t cls = uint8_t(luaL_optinteger(L, 2, 1));
  const int32_t slots = int32_t(luaL_optinteger(L, 3, 4));
  for (CScriptObjectSpec* spec : {&c->m_liveTypeAI, &c->m_fileSpec, &c->m_liveSpec, &c->m_objectSpec})
    spec->m_Class = cls;
  c->SetWizardSpellSlots(0, slots);
  c->SetPriestSpellSlots(0, slots);
  c->GetLiveStats().m_wizardMemorization[0].m_count = uint16_t(slots);
  c->GetLiveStats().m_priestMemorization[0].m_count = uint16_t(slots);
  for (int i = 4; i <= lua_gettop(L); ++i)
    if (const char* name = lua_tostring(L, i)) c->AddKnownSpell(CResRef(name), false);
  vortan::LogInfo("TeachSpells %d: class %d, %d slots, %d wizard spells", c->m_id, cls, slots,
                  int(c->m_knownSpellsWizard[0].size()));
  lua_pushinteger(L, lua_Integer(c->m_knownSpellsWizard[0].size()));
  return 1;
}

}  // namespace

namespace vortan {

void RegisterSpellbookTestHooks(lua_State* L) { lua_register(L, "TestHook_TeachSpells", TeachSpells); }

}  // namespace vortan
