// Fuzzes the mage and priest books: memorising, unmemorising and erasing with any indices, and sequences of placing, taking back, cancelling and finishing spells, over a member whose spells come from the input.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/spellbook/ScreenSpellbooks.h"

namespace {

// Builds five spell files and one party member from the input, then drives a mage book and a
// priest book through up to 40 calls with arbitrary arguments. After each call it checks the
// sequence limits and that no level holds more memorised spells than it has slots. The game, its
// tables and the Lua state live as long as the process, while the member and both books belong to
// one run. An exhausted input reads as zeros, so the setup completes even on empty input.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
};

constexpr int kSpells = 5;
// A header of 0x72 bytes and one 40-byte ability, 154 bytes in all. The size stays the same when
// the ability count is 0.
constexpr size_t kSpellSize = 0x72 + 40;

// A spell file: wizard or priest, level 1 or 2, one ability or none, whose
// target type comes from the input.
void WriteSpell(Input& in, uint8_t* out) {
  std::memset(out, 0, kSpellSize);
  std::memcpy(out, "SPL V1  ", 8);
  // Low byte first: 0x0102 is stored as 02 01. put32 builds on this with the low half first.
  const auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  const auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  put16(0x1C, in.U8() % 4 == 0 ? 2 : 1);
  put32(0x34, 1 + in.U8() % 2);
  std::memcpy(out + 0x3A, "FZICONC", 7);
  put32(0x64, 0x72);
  put16(0x68, in.U8() % 4 == 0 ? 0 : 1);
  put32(0x6A, kSpellSize);
  // Written even when the ability count above is 0; the buffer has room for the ability either
  // way.
  out[0x72 + 0x0C] = in.U8() % 6;
}

CResRef SpellName(int i) { return CResRef(("FZSPL" + std::to_string(i)).c_str()); }
// Of the seven outcomes, 0 to 4 name the spells attached in this run, 5 is the empty name and 6 a
// name the run attaches nothing to.
CResRef AnyName(Input& in) {
  const uint8_t k = in.U8() % (kSpells + 2);
  return k < kSpells ? SpellName(k) : k == kSpells ? CResRef() : CResRef("NOSUCH");
}

struct World {
  CMerGame game;
  World() {
    game.m_rules.Table(RuleTable::ContCond).LoadText("2DA V1.0\n0\n A B\n0 1 2\n1 3 4\n");
    game.m_rules.Table(RuleTable::ContTarg).LoadText("2DA V1.0\n0\n A B\n0 1 2\n");
    game.m_rules.Table(RuleTable::CONTINGX).LoadText("2DA V1.0\n*\n A B\n0 FZSPL1 ****\n1 **** FZSPL2\n");
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    vortan::SetLuaState(s, lua_close);
    vortan::GameServices services;
    services.game = &game;
    vortan::SetGameServicesForTest(&services);
    vortan::ScreenBaseLinks links;
    links.game = &game;
    vortan::SetScreenBaseLinks(links);
  }
};

// Built on first use and never deleted, so the game address stored in the links stays valid from
// run to run.
World& TheWorld() {
  static World* w = new World;
  return *w;
}

// Reads the list from the Lua global; a value that is not a table counts as 0. The pop leaves the
// stack as it was.
int32_t Placed() {
  lua_State* L = vortan::LuaState();
  lua_getglobal(L, "sequencerSpells");
  const int32_t n = lua_istable(L, -1) ? int32_t(lua_rawlen(L, -1)) : 0;
  lua_pop(L, 1);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  World& w = TheWorld();
  // Static, so the addresses given to dimmAttachData outlive the call; each run overwrites the
  // same five buffers.
  static uint8_t files[kSpells][kSpellSize];
  for (int i = 0; i < kSpells; ++i) {
    WriteSpell(in, files[i]);
    dimmAttachData(dimmFindResource(SpellName(i), 1006, true), files[i], kSpellSize, false, true);
  }
  auto* c = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  c->m_id = id;
  c->m_bDeleteOnRemove = 0;
  c->m_bGlobal = 1;
  c->m_fileSpec.m_Class = in.U8() % 2 ? 1 : 3;
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  for (int level = 0; level < 2; ++level) {
    const uint8_t slots = in.U8() % 5;
    c->SetWizardSpellSlots(level, slots);
    c->SetPriestSpellSlots(level, slots);
    c->GetLiveStats().m_wizardMemorization[level].m_count = slots;
    c->GetLiveStats().m_priestMemorization[level].m_count = slots;
    // Up to three picks per level, duplicates included. Each goes to both the wizard and the
    // priest list, whatever type and level its file states.
    for (int k = in.U8() % 4; k > 0; --k) {
      CCreatureFileKnownSpell known;
      SpellName(in.U8() % kSpells).CopyTo(known.m_spell);
      c->m_knownSpellsWizard[level].push_back(known);
      c->m_knownSpellsPriest[level].push_back(known);
    }
  }
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = id;
  w.game.m_nPartySize = 1;

  CScreenWizSpell mage;
  CScreenPriestSpell priest;
  for (int step = 0; step < 40 && in.n > 0; ++step) {
    // Level runs from -1 to 10 and index from -1 to 6, though only levels 0 and 1 were given
    // slots: a byte of 0 gives level -1, a byte of 14 gives level 1.
    const int32_t level = int32_t(in.U8() % 12) - 1;
    const int32_t index = int32_t(in.U8() % 8) - 1;
    switch (in.U8() % 12) {
      case 0: mage.MemorizeSpell(level, index); break;
      case 1: priest.MemorizeSpell(level, index); break;
      case 2: mage.UnmemorizeSpell(level, index); break;
      case 3: priest.UnmemorizeSpell(level, index); break;
      case 4: mage.StartSpellSequencing(int32_t(in.U16()), int32_t(in.U16()), in.U8() % 4, SpellName(0).ToString()); break;
      case 5: mage.SequenceSpell(AnyName(in), AnyName(in)); break;
      case 6: mage.UnSequenceSpell(AnyName(in), AnyName(in)); break;
      case 7: mage.CancelSequencingSpells(); break;
      case 8: mage.DoneSequencingSpells(); break;
      case 9: mage.SetSpellLevel(level); mage.EraseKnownSpell(AnyName(in)); break;
      case 10: mage.OnDispellButtonClick(index); break;
      default: mage.SpellSwappedInContingency(AnyName(in).ToString()); mage.SpellAllowedForContingency(index, AnyName(in).ToString()); break;
    }
    // Case 4 can ask for values up to 65535, so these ceilings of 9 and 3 have to come from the
    // book itself.
    if (mage.m_nMaxSequenceLevel > 9 || mage.m_nMaxSequenceSpells > 3) std::abort();
    // A list the book fills never holds more than the sequence takes.
    if (Placed() > 3) std::abort();
    for (int l = 0; l < 2; ++l)
      if (c->m_memorizationWizard[l]->m_spells.size() > c->GetLiveStats().m_wizardMemorization[l].m_count ||
          c->m_memorizationPriest[l]->m_spells.size() > c->GetLiveStats().m_priestMemorization[l].m_count)
        std::abort();
  }
  // The game lets go of the id first, then the registry, and only then is the member deleted, so
  // neither is left naming a freed sprite.
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
  CObjectRegistry::Remove(id);
  delete c;
  return 0;
}
