// Character generation's high-level abilities: the table the menu shows, the add and remove buttons, the rules of what may be taken, and writing the choices into the creature.
#include <strings.h>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// Every applied ability leaves one of these on the creature; their number
// per resource name is how often it is held.
constexpr uint32_t kMarkerOpcode = 313;
constexpr uint32_t kMarkerParam = 9;

// The columns of an ability row past the text and the resource name: the
// lowest and highest character level, the most-times count, then the
// prerequisite, the exclusion and the alignment restriction ("*" none).
int32_t LowestLevel(const CLevelUpAbility& e) { return e.m_nValue; }
int32_t HighestLevel(const CLevelUpAbility& e) { return e.m_nValues[0]; }
int32_t MostTimes(const CLevelUpAbility& e) { return e.m_nValues[1]; }
const CString& Prerequisite(const CLevelUpAbility& e) { return e.m_sTexts[0]; }
const CString& Exclusion(const CLevelUpAbility& e) { return e.m_sTexts[1]; }
const CString& AlignmentRule(const CLevelUpAbility& e) { return e.m_sTexts[2]; }

// An empty cell counts the same as "*", so the prerequisite and exclusion tests are skipped for
// both.
bool IsNone(const CString& text) { return text.IsEmpty() || text == CString("*"); }

// The spell an ability text names: the text after its 3-character prefix.
CString SpellOf(const CLevelUpAbility& e) { return e.m_sName.GetLength() > 3 ? e.m_sName.Mid(3) : CString(); }

// Gives the icon name with a final A or C, in either case, turned into an upper-case B: "ICONC"
// becomes "ICONB". Other endings stay as they are, and a spell whose icon can't be read gives an
// empty string.
std::string GroundIcon(const CResRef& spell) {
  CSpellRef ref(spell);
  uint8_t icon[CResRef::kSize] = {};
  if (!ref.GetIcon(icon)) return std::string();
  std::string text = CResRef(icon).ToString().GetString();
  if (!text.empty() && (text.back() == 'A' || text.back() == 'C' || text.back() == 'a' || text.back() == 'c'))
    text.back() = 'B';
  return text;
}

// Reads field `count` of entry i of chargen.HLAs; false when there is no
// such entry (an index outside the list).
bool HLAEntryCount(int32_t index, double& count) {
  // `count` is written only on success, so the caller's own starting value survives a failed
  // lookup.
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  lua_getglobal(L, "chargen");
  bool found = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "HLAs");
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, index);
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "count");
        // lua_tonumber gives 0 for a value that is not a number, so such an entry is still
        // reported as found.
        count = lua_tonumber(L, -1);
        lua_pop(L, 1);
        found = true;
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // Each get above pushes one value, even when it is nil, so the matching pops run whether or not
  // the value was a table. This leaves the Lua stack at its old height on each path.
  lua_pop(L, 1);
  return found;
}

}  // namespace

int32_t CScreenCreateChar::CountHLAMarkers(const CGameSprite& c, const CResRef& resref) {
  int32_t n = 0;
  for (const CEffectList* list : {&c.m_timedEffects, &c.m_equippedEffects})
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
      // GetNext moves `pos` on as it returns the element, which is why the loop header has no
      // step. Only the low 16 bits of the opcode are compared.
      const auto* e = static_cast<const CActiveEffect*>(list->GetNext(pos));
      if (e != nullptr && (e->m_opcode & 0xFFFF) == kMarkerOpcode && e->m_resource == resref) ++n;
    }
  return n;
}

// Counts the picks waiting in m_abChosenHLA, not what the creature already holds. Rows are
// zero-based, and a row picked twice is in the array twice.
int32_t CScreenCreateChar::ChosenCount(uint8_t row) const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nChosenHLACount && i < kMaxChosenHLAs; ++i)
    if (m_abChosenHLA[i] == row) ++n;
  return n;
}

// Compares resource names rather than row numbers, since prerequisites and exclusions are given by
// name. Without m_pHLATable a stored row can't be turned into a name, so the answer is false.
bool CScreenCreateChar::IsHLAChosen(const CResRef& resref) const {
  if (!m_pHLATable) return false;
  for (int32_t i = 0; i < m_nChosenHLACount && i < kMaxChosenHLAs; ++i) {
    const int32_t row = m_abChosenHLA[i];
    if (row < m_pHLATable->GetSize() && m_pHLATable->At(row)->m_resRef == resref) return true;
  }
  return false;
}

// Drops the first pick of this row and closes the gap: removing 4 from 4, 2, 4, 7 leaves 2, 4, 7
// with the freed slot zeroed. The point is not given back here; callers raise m_nHLACount
// themselves.
void CScreenCreateChar::RemoveChosenHLA(uint8_t row) {
  for (int32_t i = 0; i < m_nChosenHLACount && i < kMaxChosenHLAs; ++i) {
    if (m_abChosenHLA[i] != row) continue;
    for (int32_t j = i + 1; j < m_nChosenHLACount && j < kMaxChosenHLAs; ++j) m_abChosenHLA[j - 1] = m_abChosenHLA[j];
    --m_nChosenHLACount;
    m_abChosenHLA[m_nChosenHLACount] = 0;
    return;
  }
}

// Tests the rules of the row alone, with both level limits inclusive. Whether a point is left to
// spend is checked by BuildHLATable.
bool CScreenCreateChar::CanTakeHLA(const CGameSprite& c, const CLevelUpAbility& entry) const {
  if (m_nHLALevel < LowestLevel(entry) || m_nHLALevel > HighestLevel(entry)) return false;
  const CString& prerequisite = Prerequisite(entry);
  if (!IsNone(prerequisite)) {
    const CResRef need(prerequisite);
    // A prerequisite is met by a marker on the creature or by a pick not yet applied.
    if (CountHLAMarkers(c, need) == 0 && !IsHLAChosen(need)) return false;
  }
  const CString& exclusion = Exclusion(entry);
  if (!IsNone(exclusion)) {
    const CResRef bar(exclusion);
    if (CountHLAMarkers(c, bar) != 0 || IsHLAChosen(bar)) return false;
  }
  // The restriction names the alignments barred; a neutral character
  // (0x22) is neither good nor evil and passes both.
  const uint8_t alignment = c.m_liveTypeAI.m_Alignment;
  const CString& rule = AlignmentRule(entry);
  // Case is ignored, and text other than these two names, "*" included, bars nobody.
  if (rule.CompareNoCase("ALL_GOOD") == 0 && (alignment == 0x11 || alignment == 0x21 || alignment == 0x31))
    return false;
  if (rule.CompareNoCase("ALL_EVIL") == 0 && (alignment == 0x13 || alignment == 0x23 || alignment == 0x33))
    return false;
  int32_t held = CountHLAMarkers(c, entry.m_resRef);
  if (m_pHLATable)
    for (int32_t i = 0; i < m_nChosenHLACount && i < kMaxChosenHLAs; ++i) {
      const int32_t row = m_abChosenHLA[i];
      if (row < m_pHLATable->GetSize() && m_pHLATable->At(row)->m_resRef == entry.m_resRef) ++held;
    }
  // With a limit of 2, one marker and one waiting pick make `held` 2, and a further pick is
  // refused.
  return held < MostTimes(entry);
}

void CScreenCreateChar::BuildHLATable(CGameSprite& c) {
  const CGameRules* rules = Rules();
  lua_State* L = vortan::LuaState();
  std::unique_ptr<CLevelUpAbilityList> table;
  if (rules != nullptr) {
    table = rules->GetLevelUpAbilities(c, uint8_t(m_nHLATableRow));
    // The member table is loaded once and kept until ApplyChosenHLAs drops it, because the rows
    // stored in m_abChosenHLA index into it. The local table serves only this rebuild.
    if (!m_pHLATable) m_pHLATable = rules->GetLevelUpAbilities(c, uint8_t(m_nHLATableRow));
  }
  bool anyAdd = false;
  if (table && L != nullptr) {
    lua_getglobal(L, "chargen");
    const bool haveChargen = lua_istable(L, -1);
    lua_newtable(L);
    for (int32_t i = 0; i < table->GetSize(); ++i) {
      const CLevelUpAbility& entry = *table->At(i);
      const CResRef spell(SpellOf(entry));
      CSpellRef ref(spell);
      const uint8_t row = uint8_t(i);
      int32_t count = ChosenCount(row) + CountHLAMarkers(c, entry.m_resRef);
      const CString& prerequisite = Prerequisite(entry);
      if (!IsNone(prerequisite) && CountHLAMarkers(c, CResRef(prerequisite)) == 0 && !IsHLAChosen(CResRef(prerequisite))) {
        // Its prerequisite was taken back: so are the choices that needed it.
        const int32_t n = ChosenCount(row);
        // `n` is taken before the loop because each removal lowers ChosenCount. With two picks and
        // 1 point left, both go, the points rise to 3 and the shown count falls by 2.
        for (int32_t k = 0; k < n; ++k) RemoveChosenHLA(row);
        m_nHLACount += n;
        count -= n;
      }
      const bool canAdd = CanTakeHLA(c, entry) && m_nHLACount >= 1;
      anyAdd = anyAdd || canAdd;
      lua_newtable(L);
      lua_pushnumber(L, ref.GetName());
      lua_setfield(L, -2, "name");
      lua_pushstring(L, GroundIcon(spell).c_str());
      lua_setfield(L, -2, "icon");
      lua_pushnumber(L, ref.GetDescription());
      lua_setfield(L, -2, "description");
      lua_pushnumber(L, count);
      lua_setfield(L, -2, "count");
      lua_pushstring(L, spell.ToString().GetString());
      lua_setfield(L, -2, "resref");
      lua_pushboolean(L, canAdd ? 1 : 0);
      lua_setfield(L, -2, "canAdd");
      // Only picks made here can be taken back; markers already on the creature raise "count" but
      // not this flag.
      lua_pushboolean(L, ChosenCount(row) > 0 ? 1 : 0);
      lua_setfield(L, -2, "canSubtract");
      // Lua keys start at 1, so row 0 is stored under key 1; OnHLAButtonClick subtracts the 1
      // again.
      lua_rawseti(L, -2, i + 1);
    }
    // Both branches take the new table off the stack, leaving just the "chargen" value for the pop
    // below.
    if (haveChargen) lua_setfield(L, -2, "HLAs");
    else lua_pop(L, 1);
    lua_pop(L, 1);
  }
  // IsHighLevelAbilitiesButtonClickable reads this flag. Once the points are spent no row can be
  // added, so it becomes 1.
  m_bNoHLAAvailable = anyAdd ? 0 : 1;
  SetChargenNumber("numHLAs", m_nHLACount);
}

void CScreenCreateChar::OnHighLevelAbilitiesButtonClick() {
  Record("OnHighLevelAbilitiesButtonClick");
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  m_nCurrentStep = 29;
  BuildHLATable(*c);
  PushMenuByName("CHARGEN_HIGH_LEVEL_ABILITIES");
}

bool CScreenCreateChar::IsHighLevelAbilitiesButtonClickable() {
  Record("IsHighLevelAbilitiesButtonClickable");
  return m_nProficiencySlots == 0 && m_nThiefSkillPoints == 0 && m_bNoHLAAvailable == 0;
}

void CScreenCreateChar::OnHLAButtonClick(int32_t index, int32_t delta) {
  Record("OnHLAButtonClick", index, delta);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  double count = 0;
  // The menu's entries are the table's rows from key 1; anything else is
  // not an ability of this table.
  const bool row = HLAEntryCount(index, count) && m_pHLATable && index >= 1 && index <= m_pHLATable->GetSize();
  // Only the sign of `delta` matters: 5 adds a single pick, just as 1 does.
  if (row && delta > 0 && m_nHLACount > 0) {
    if (m_nChosenHLACount < kMaxChosenHLAs) {
      --m_nHLACount;
      m_abChosenHLA[m_nChosenHLACount++] = uint8_t(index - 1);
    } else {
      vortan::LogWarn("Chargen: no room for another high-level ability (%d chosen)", int(m_nChosenHLACount));
    }
  } else if (row && delta < 0 && count > 0 && ChosenCount(uint8_t(index - 1)) > 0) {
    ++m_nHLACount;
    RemoveChosenHLA(uint8_t(index - 1));
  }
  // Rebuilding refreshes the counts and flags after the change, and also drops picks whose
  // prerequisite has just been removed.
  BuildHLATable(*c);
}

void CScreenCreateChar::ApplyChosenHLAs(CGameSprite& c) {
  if (m_pHLATable) {
    for (int32_t i = 0; i < m_nChosenHLACount && i < kMaxChosenHLAs; ++i) {
      const int32_t row = m_abChosenHLA[i];
      if (row >= m_pHLATable->GetSize()) continue;
      const CLevelUpAbility& entry = *m_pHLATable->At(row);
      const CString prefix = entry.m_sName.Left(2);
      const CResRef spell(SpellOf(entry));
      // The unique_ptr owns the marker until it is handed to AddEffect, so the `continue` for an
      // unknown prefix frees it and leaves nothing on the creature.
      auto marker = std::make_unique<CActiveEffect>();
      marker->m_opcode = kMarkerOpcode;
      marker->m_param2 = kMarkerParam;
      marker->m_timing = CActiveEffect::kTimingPermanent;
      marker->m_resource = spell;
      if (prefix.CompareNoCase("GA") == 0) {
        // An innate ability of level 1, memorised and ready like the
        // innate powers the class gives.
        CCreatureFileKnownSpell known;
        spell.CopyTo(known.m_spell);
        known.m_level = 0;
        known.m_type = 2;
        // The order matters: make room for one more (2 slots become 3, or 1 if there are none
        // yet), add the spell to the known list, then memorise it by its index in that list.
        c.SetInnateSpellSlots(0, c.m_memorizationInnate ? c.m_memorizationInnate->m_count + 1 : 1);
        c.AddKnownSpellToList(known, c.m_knownSpellsInnate);
        int32_t out = -1;
        // `out` is used as an index only after MemorizeInnateSpell has succeeded; until then it is
        // -1.
        if (c.MemorizeInnateSpell(0, CGameSprite::SpellListIndexOf(spell, c.m_knownSpellsInnate), out) &&
            c.m_memorizationInnate)
          c.m_memorizationInnate->m_spells[out].m_flags |= 1;
      } else if (prefix.CompareNoCase("AP") == 0) {
        c.CastSpellOnSelf(spell);
      } else {
        continue;
      }
      c.AddEffect(marker.release(), 1, true, false);
    }
  }
  // The table and the picks are cleared together, since a stored row means nothing without its
  // table. A second call therefore applies nothing.
  m_pHLATable.reset();
  m_nChosenHLACount = 0;
}
