// Fuzzes the whole characters-table export over a creature made from the input: slots, known and memorised spells, state icons, contingencies and rule tables cut short or missing.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/CharacterTable.h"

namespace {

// Bytes taken in order; zeros once they run out.
struct Input {
  const uint8_t* p;
  size_t n;
  // The pointer moves only while bytes remain, so it never passes the end of the input.
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
};

// A rule table of up to 26 rows and 7 columns (numbers or words), none at
// all, or one cut inside its text.
std::string TableText(Input& in) {
  // One byte sets the whole shape: a multiple of 4 gives no table, the remainder by 27 the row
  // count, the top bit the cut. 0x85 is 133, which gives 25 rows and then half the text.
  const uint8_t shape = in.U8();
  if (shape % 4 == 0) return {};
  std::string t = "2DA V1.0\n0\n A B C D E F G\n";
  const int rows = shape % 27;
  for (int r = 0; r < rows; ++r) {
    // Rows 4, 9, 14 and so on share one name, so look-ups by row name meet duplicates.
    t += (r % 5 == 4) ? "THIEF" : std::to_string(r);
    for (int c = 0; c < 7; ++c) {
      const uint8_t v = in.U8();
      // 0xFF becomes a word instead of -1; the other bytes give -128 to 127.
      t += v == 0xFF ? " x" : " " + std::to_string(int8_t(v));
    }
    t += "\n";
  }
  if (shape & 0x80) t.resize(t.size() / 2);
  return t;
}

// One rule set serves every input and is never freed; its tables are loaded anew each time.
CGameRules& Rules() {
  static CGameRules* rules = new CGameRules();
  return *rules;
}

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    vortan::SetLuaState(s, lua_close);
    return s;
  }();
  return L;
}

void AttachSlices(Input& in, uint8_t (&storage)[4][1024], const char* stem, int32_t type) {
  for (int i = 0; i < 4; ++i) {
    // At most 1023 bytes, and no more than the input still has, so a short input gives short or
    // empty files rather than zero padding.
    const size_t size = std::min<size_t>(in.U16() % 1024, in.n);
    for (size_t k = 0; k < size; ++k) storage[i][k] = in.U8();
    // Room for eight characters and the terminator, which the longer stem and its digit fill
    // exactly.
    char name[9];
    std::snprintf(name, sizeof name, "%s%d", stem, i);
    CResource* r = dimmFindResource(CResRef(name), type, true);
    dimmAttachData(r, storage[i], uint32_t(size), false, true);
  }
}

CResRef Name(Input& in, const char* stem) {
  char name[9];
  std::snprintf(name, sizeof name, "%s%d", stem, in.U8() % 5);  // number 4 has no file
  return CResRef(name);
}

}  // namespace

// Bytes are spent in a fixed order: rule tables, item and spell files, Lua globals, then the
// creature. Whatever comes after the input's end reads as zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  CGameRules& rules = Rules();
  for (RuleTable t : {RuleTable::STRMOD, RuleTable::STRMODEX, RuleTable::DEXMOD, RuleTable::INTMOD, RuleTable::RModCHR,
                      RuleTable::RModRep, RuleTable::StatDesc, RuleTable::ScrpDesc, RuleTable::HateRace,
                      RuleTable::RepTxt, RuleTable::thiefscl, RuleTable::SneakAtt, RuleTable::CrippStr,
                      RuleTable::MxSplPrs, RuleTable::MxSplWIS, RuleTable::STYLBONU, RuleTable::CLASTEXT})
    rules.Table(t).LoadText(TableText(in));
  // Static, so the bytes attached to the resources stay in place after the call returns; the next
  // input overwrites them.
  static uint8_t items[4][1024], spells[4][1024];
  AttachSlices(in, items, "FZITEM", 1005);
  AttachSlices(in, spells, "FZSPELL", 1006);

  lua_State* L = State();
  const uint8_t mode = in.U8();
  // Covers a characters global that is no table with t missing, a t that raises, and a t that
  // returns its key. The globals are set on every run because the Lua state is kept between
  // inputs.
  if (mode % 8 == 0)
    luaL_dostring(L, "characters = 1 t = nil");
  else if (mode % 8 == 1)
    luaL_dostring(L, "characters = {} t = function(k) error(k) end");
  else
    luaL_dostring(L, "characters = {} t = function(k) return k end");

  auto creature = std::make_unique<CGameSprite>();
  CGameSprite& c = *creature;
  c.m_id = int32_t(in.U32());
  // Steps of 1 to 8 bytes leave gaps at the header's defaults, and the loop test keeps each write
  // inside the header.
  for (size_t k = 0; k < CCreatureFileHeader::kSize; k += 1 + in.U8() % 8) c.m_baseStats.m_bytes[k] = in.U8();
  c.m_liveTypeAI.m_Class = in.U8() % 24;
  c.m_liveTypeAI.m_Alignment = in.U8();
  c.m_liveTypeAI.m_Gender = in.U8();
  c.m_kit = in.U32();
  for (uint8_t& colour : c.m_colors) colour = in.U8();
  for (int k = 0; k < 24; ++k) c.GetLiveStats().SetStat(in.U8(), int16_t(in.U16()));
  c.GetLiveStats().m_nState = in.U32();
  for (int k = in.U8() % 8; k > 0; --k) {
    const uint8_t slot = in.U8() % CGameSprite::kSlotCount;
    // A slot drawn twice keeps the later item, and reset frees the earlier one.
    c.m_equipment[slot].reset(new CItemInstance(Name(in, "FZITEM"), 0, 0, 0, 0, in.U8() & 1));
  }
  c.m_selectedWeapon = int16_t(in.U8() % 41);
  c.m_selectedWeaponAbility = in.U8() % 4;
  for (int k = in.U8() % 6; k > 0; --k) {
    CCreatureFileKnownSpell known;
    Name(in, "FZSPELL").CopyTo(known.m_spell);
    const uint8_t level = in.U8();
    // The top bit picks wizard or priest, and the remainder of the whole byte picks the list: 0x85
    // is 133, so wizard list 7, while 0x05 is priest list 5.
    if (level & 0x80) c.m_knownSpellsWizard[level % 9].push_back(known);
    else c.m_knownSpellsPriest[level % 7].push_back(known);
    auto& memorized = (level & 0x80) ? c.m_memorizationWizard[level % 9] : c.m_memorizationPriest[level % 7];
    // The level's record is made on first use; later spells of that level are appended to it.
    if (!memorized) memorized = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    CCreatureFileMemorizedSpell copy;
    Name(in, "FZSPELL").CopyTo(copy.m_spell);
    copy.m_flags = in.U8();
    memorized->m_spells.push_back(copy);
  }
  for (int k = in.U8() % 4; k > 0; --k) c.m_stateOverlays.push_back({int32_t(in.U16()), Name(in, "STATES"), 0});
  for (int k = in.U8() % 4; k > 0; --k) {
    CContingency r;
    r.m_flags = in.U8();
    r.m_conditionText = int32_t(in.U32());
    r.m_targetText = int32_t(in.U16());
    r.m_effect.m_sourceRes = Name(in, "FZSPELL");
    // Each spell place is filled or left empty by its own bit, so gaps can fall between filled
    // ones.
    for (CResRef& s : r.m_spells)
      if (in.U8() & 1) s = Name(in, "FZSPELL");
    (in.U8() & 1 ? c.GetLiveStats().m_contingencies : c.GetLiveStats().m_contingencies256).AddTail(r);
  }

  const int top = lua_gettop(L);
  vortan::ExportCharacterTable(c);
  // The export must leave the Lua stack at its old height; on a state shared by all inputs,
  // leftovers would pile up from run to run.
  if (lua_gettop(L) != top) std::abort();
  return 0;
}
