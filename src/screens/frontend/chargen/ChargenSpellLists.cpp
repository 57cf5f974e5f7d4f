// Character generation's spell catalogues (`mageSpells`, `priestSpells`, `spellBook`), the spell-choice lists and how many spells a level offers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// Each spell level is searched through numbers 0 to 49. Gaps are fine, because callers skip names
// that have no valid spell.
constexpr int32_t kSpellNumbers = 50;
constexpr uint32_t kWildMage = 0x80000000u;
// The wild mage bit plus the eight school bits, 0x40 to 0x2000, that SpecialistSchool tests.
constexpr uint32_t kSpecialistBits = 0x80003FC0u;

// The school a kit value specialises in (0 none).
uint8_t SpecialistSchool(uint32_t kit) {
  if ((kit & CScreenCreateChar::kNoKit) != 0) return 0;
  // School 1 is bit 0x40 and school 8 is bit 0x2000. The lowest set bit wins.
  for (uint8_t school = 1; school <= 8; ++school)
    if (kit & (0x20u << school)) return school;
  // 10 lies outside the eight tested schools. Callers leave it out of the school comparison and go
  // by the 0x4000 exclusion flag instead.
  return (kit & kWildMage) ? 10 : 0;
}

// A table cell, or the table's default outside it.
int32_t CellOrDefault(const C2DATable& t, int32_t column, int32_t row) {
  // Callers pass a level minus one, so level 0 arrives here as -1 and reads the table's default
  // instead of a cell.
  if (column < 0 || row < 0 || column >= t.m_nSizeX || row >= t.m_nSizeY) return std::atoi(t.m_default.GetString());
  return std::atoi(t.GetAt(CPoint(column, row)).GetString());
}

bool IsAutopick(const CGameRules& rules, const CResRef& name, int32_t level) {
  const C2DATable& t = rules.Table(RuleTable::SplAutoP);
  // One column per spell level, with levels above 9 sharing the last: level 1 reads column 0 and
  // level 12 reads column 8.
  const int32_t column = std::min(level, 9) - 1;
  const CString text = name.ToString();
  for (int32_t row = 0; row < t.m_nSizeY; ++row)
    if (strcasecmp(t.GetAt(CPoint(column, row)).GetString(), text.GetString()) == 0) return true;
  return false;
}

std::string IconText(CSpellRef& spell) {
  uint8_t icon[CResRef::kSize] = {};
  if (!spell.GetIcon(icon)) return std::string();
  return CResRef(icon).ToString().GetString();
}

// The icon on the ground: a final "A" or "C" becomes "B".
std::string GroundIcon(std::string icon) {
  // An icon named "ICONA" gives "ICONB". Lower-case endings also turn into a capital B, and other
  // names, including an empty one, pass unchanged.
  if (!icon.empty() && (icon.back() == 'A' || icon.back() == 'C' || icon.back() == 'a' || icon.back() == 'c'))
    icon.back() = 'B';
  return icon;
}

// Builds the list behind chargen.choose_spell and leaves it on top of the Lua stack, so the caller
// has to store or pop it. Entries are numbered from 1 without gaps, which LearnChosenSpells relies
// on when it takes the length.
void SetChoiceArray(lua_State* L, const std::vector<std::string>& keys, bool learning, const CGameSprite& c) {
  lua_newtable(L);
  int32_t index = 1;
  for (const std::string& key : keys) {
    lua_newtable(L);
    lua_pushstring(L, key.c_str());
    lua_setfield(L, -2, "key");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "enabled");
    // The two uses differ in one field: a learning list marks spells already known so they cannot
    // be picked, a memorising list carries a count that the clicks change.
    if (learning) {
      bool known = false;
      // Levels are counted from 0 here. Wizard lists run to 8 and priest lists to 6, hence the
      // extra test before the priest lookup.
      for (int level = 0; level < 9 && !known; ++level)
        known = c.FindKnownWizardSpellIndex(CResRef(key.c_str()), level) >= 0 ||
                (level < 7 && c.FindKnownPriestSpellIndex(CResRef(key.c_str()), level) >= 0);
      lua_pushboolean(L, known ? 1 : 0);
      lua_setfield(L, -2, "known");
    } else {
      lua_pushnumber(L, 0);
      lua_setfield(L, -2, "count");
    }
    lua_rawseti(L, -2, index++);
  }
}

}  // namespace

// Leaves the new table on top of the Lua stack for the caller to store under its key. Without a
// Lua state it pushes nothing.
void CScreenCreateChar::SetSpellCatalogueEntry(const char* resref, int32_t name, int32_t desc, bool hidden,
                                               const char* icon, const char* groundicon, bool autopick,
                                               bool specialist, bool known) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  lua_pushstring(L, resref);
  lua_setfield(L, -2, "resref");
  lua_pushnumber(L, name);
  lua_setfield(L, -2, "name");
  lua_pushnumber(L, desc);
  lua_setfield(L, -2, "desc");
  lua_pushboolean(L, hidden);
  lua_setfield(L, -2, "hidden");
  lua_pushstring(L, icon);
  lua_setfield(L, -2, "icon");
  lua_pushstring(L, groundicon);
  lua_setfield(L, -2, "groundicon");
  lua_pushboolean(L, autopick);
  lua_setfield(L, -2, "autopick");
  lua_pushboolean(L, specialist);
  lua_setfield(L, -2, "specialist");
  lua_pushboolean(L, known);
  lua_setfield(L, -2, "known");
}

// Fills two Lua globals shaped as catalogue[level][resref], with levels from 1.
// BuildSpellChoiceList and the click handlers read them, so this must run first and again when the
// kit or the exclusion mask changes.
void CScreenCreateChar::BuildSpellCatalogues(CGameSprite& c) {
  const CGameRules* rules = Rules();
  lua_State* L = vortan::LuaState();
  if (rules == nullptr || L == nullptr) return;
  const uint32_t kit = c.GetKitWord();
  const uint8_t school = SpecialistSchool(kit);
  for (int priest = 0; priest < 2; ++priest) {
    const int32_t levels = priest ? 7 : 9;
    lua_newtable(L);
    for (int32_t level = 1; level <= levels; ++level) {
      lua_newtable(L);
      for (int32_t n = 0; n < kSpellNumbers; ++n) {
        const CResRef name = priest ? CGameRules::GetPriestSpellResRef(level, uint32_t(n))
                                    : CGameRules::GetWizardSpellResRef(level, uint32_t(n));
        CSpellRef spell(name);
        // The spell's own level must match the one its name was built from; otherwise it would be
        // listed under the wrong level.
        if (!spell.IsValid() || spell.GetLevel() != level) continue;
        const uint32_t exclusion = spell.GetExclusionFlags();
        const std::string text = name.ToString().GetString();
        bool hidden = rules->IsSpellHidden(name.ToString());
        // The exclusion mask hides wizard spells only; priest spells are hidden by the rules table
        // alone.
        if (!priest && (exclusion & m_dwSpellExclusionMask) != 0) hidden = true;
        const bool autopick = !priest && !hidden && IsAutopick(*rules, name, level);
        // Schools 1 to 8 are matched against the spell's school. A wild mage has no such school
        // and is matched by the 0x4000 flag.
        const bool specialist = (school != 0 && school != 10 && spell.GetSchool() == school) ||
                                ((kit & kWildMage) && (exclusion & 0x4000));
        const std::string icon = IconText(spell);
        // The known mark is always false here. Whether the creature knows a spell is worked out
        // later, in SetChoiceArray.
        SetSpellCatalogueEntry(text.c_str(), int32_t(spell.GetName()), int32_t(spell.GetDescription()), hidden,
                               icon.c_str(), GroundIcon(icon).c_str(), autopick, specialist, false);
        // Storing the entry pops it, so the level's table is on top again for the next spell.
        lua_setfield(L, -2, text.c_str());
      }
      lua_rawseti(L, -2, level);
    }
    lua_setglobal(L, priest ? "priestSpells" : "mageSpells");
  }
}

void CScreenCreateChar::BuildSpellChoiceList(CGameSprite& c) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const bool priest = cls == 21;
  lua_getglobal(L, priest ? "priestSpells" : "mageSpells");
  // lua_setglobal pops its value, so a second reference is pushed to keep the catalogue on the
  // stack for the loop below. Both globals then name the same table.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "spellBook");
  SetChargenNumber("currentSpellLevelChoice", m_nCurrentSpellLevel);
  const uint32_t kit = c.GetKitWord();
  // A spell is refused when its exclusion flags share a bit with this mask. Class 19, or a kit
  // word without any of these bits, uses kNoKit in place of the kit.
  const uint32_t kitMask = (kit & 0x80003FE0u) != 0 && cls != 19 ? kit : kNoKit;
  const bool bard = IsOrIncludes(cls, 5);
  std::vector<std::string> offered;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, m_nCurrentSpellLevel);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      // lua_next needs the previous key on top, so each pass must pop the value and everything
      // above it but leave the key.
      while (lua_next(L, -2) != 0) {
        if (lua_istable(L, -1)) {
          lua_getfield(L, -1, "resref");
          lua_getfield(L, -2, "hidden");
          const bool hidden = lua_toboolean(L, -1) != 0;
          // The resref was pushed first and hidden second, so they sit at -2 and -1.
          if (lua_type(L, -2) == LUA_TSTRING && !hidden) {
            const std::string name = lua_tostring(L, -2);
            CSpellRef spell{CResRef(name.c_str())};
            const uint32_t flags = spell.IsValid() ? spell.GetExclusionFlags() : 0;
            // Priest spells are filtered by flag 0x80000000 and alignment, mage spells by the kit
            // mask, and bards also lose spells with flag 0x4000.
            const bool offer =
                priest ? (flags & 0x80000000u) == 0 && CGameRules::IsAlignmentAllowedByMask(flags, c.m_liveTypeAI.m_Alignment)
                       : (flags & kitMask) == 0 && !(bard && (flags & 0x4000));
            if (spell.IsValid() && offer) offered.push_back(name);
          }
          lua_pop(L, 2);
        }
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "chargen");
  if (lua_istable(L, -1)) {
    // The list is built only when chargen is a table; lua_setfield then moves it from the stack
    // into that table.
    SetChoiceArray(L, offered, true, c);
    lua_setfield(L, -2, "choose_spell");
  }
  lua_pop(L, 1);
  SetChargenNumber("extraSpells", m_nExtraSpells);
  SetToken("number", CString(std::to_string(m_nExtraSpells).c_str()));
  SetChargenString("title", priest ? "PRIEST_SCROLL_TITLE" : "MAGE_BOOK_LABEL");
  const uint32_t help = m_nEngineState == 6 ? 0xF00533u : priest ? 0xF00532u : 0xF00531u;
  SetChargenString("helpText", GetStrrefText(help).GetString());
  // Runs after the list and extraSpells are published, so the script finds both in place. Engine
  // state 6 leaves all picks to the player.
  if (m_nEngineState != 6) vortan::world::RunStatement("autopickMageSpells()");
  if (m_nSchoolSpellsLearned == 0) m_nSchoolSpellsLearned = std::min(1, CountSchoolSpells(m_nCurrentSpellLevel));
}

// Despite the count in its name, the answer is 1 as soon as one fitting wizard spell exists at the
// level and 0 otherwise. A creature with neither a school nor the wild mage bit gets 0 at once.
int32_t CScreenCreateChar::CountSchoolSpells(int32_t level) {
  Record("CountSchoolSpells", level);
  CGameSprite* c = Creature();
  if (c == nullptr || level < 1 || level > 9) return 0;
  const uint32_t kit = c->GetKitWord();
  const uint8_t school = SpecialistSchool(kit);
  // The wild mage bit is the top bit, so the word is negative when read as signed.
  const bool wild = int32_t(kit) < 0;
  if (school == 0 && !wild) return 0;
  for (int32_t n = 0; n < kSpellNumbers; ++n) {
    CSpellRef spell(CGameRules::GetWizardSpellResRef(level, uint32_t(n)));
    if (!spell.IsValid()) continue;
    if ((school != 10 && school != 0 && spell.GetSchool() == school) || (wild && (spell.GetExclusionFlags() & 0x4000)))
      return 1;
  }
  return 0;
}

// Takes the number of picks from the memorisation slots of the current level; a level outside the
// class's range leaves 0. It goes before BuildMemorizeList, which lowers that number and does not
// set it afresh.
void CScreenCreateChar::PrepareMemorizeTitle(CGameSprite& c, bool priest) {
  const int32_t level = m_nCurrentSpellLevel;
  const CCreatureStats& stats = c.GetLiveStats();
  m_nExtraSpells = 0;
  if (level >= 1 && level <= (priest ? 7 : 9))
    m_nExtraSpells = priest ? stats.m_priestMemorization[level - 1].m_count : stats.m_wizardMemorization[level - 1].m_count;
  char title[256];
  std::snprintf(title, sizeof title, "%s: %s %d", GetStrrefText(priest ? 0xF00506u : 0xF00505u).GetString(),
                GetStrrefText(0xF002A1u).GetString(), level);
  SetChargenString("title", title);
  SetToken("number", CString(std::to_string(m_nExtraSpells).c_str()));
  if (!priest) m_nSchoolSpellsMemorized = 0;
}

void CScreenCreateChar::BuildMemorizeList(CGameSprite& c, bool priest) {
  SetChargenNumber("currentSpellLevelChoice", m_nCurrentSpellLevel);
  std::vector<std::string> keys;
  const int32_t level = m_nCurrentSpellLevel - 1;
  // The known-spell getter returns null past the end, and that is what ends the loop.
  for (int32_t n = 0;; ++n) {
    const CCreatureFileKnownSpell* known = priest ? c.GetKnownPriestSpell(level, n) : c.GetKnownWizardSpell(level, n);
    if (known == nullptr) break;
    keys.emplace_back(CResRef(known->m_spell).ToString().GetString());
  }
  lua_State* L = vortan::LuaState();
  if (L != nullptr) {
    lua_getglobal(L, "chargen");
    if (lua_istable(L, -1)) {
      SetChoiceArray(L, keys, false, c);
      lua_setfield(L, -2, "choose_spell");
    }
    lua_pop(L, 1);
  }
  // A wizard cannot memorise more spells than its book holds; a priest
  // knows every spell of the level.
  if (!priest) m_nExtraSpells = std::min<int32_t>(m_nExtraSpells, int32_t(keys.size()));
  SetChargenNumber("extraSpells", m_nExtraSpells);
}

// Sets how many spells may be learned at the current spell level from the class's own table: the
// column is the spell level and the row the caster level, both less one. Engine state 6 returns
// first, which keeps the gain that ShowLevelUpSpellChoice worked out.
void CScreenCreateChar::PrepareSpellCounts(CGameSprite& c) {
  if (m_nEngineState == 6) return;
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const int32_t column = m_nCurrentSpellLevel - 1;
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const CCreatureStats& stats = c.GetLiveStats();
  const uint32_t kit = c.GetKitWord();
  if (cls == 5) {
    m_nExtraSpells = CellOrDefault(rules->Table(RuleTable::MxSplBrd), column, stats.GetThiefLevel(5) - 1);
  } else if (cls == 19) {
    m_nExtraSpells = CellOrDefault(rules->Table(RuleTable::SplSrcKn), column, stats.GetMageLevel(cls) - 1);
  } else if (cls == 21) {
    m_nExtraSpells = CellOrDefault(rules->Table(RuleTable::SplShmKn), column, stats.GetPriestLevel(cls) - 1);
  } else {
    m_nExtraSpells = CellOrDefault(rules->Table(RuleTable::MxSplWiz), column, stats.GetMageLevel(cls) - 1);
    // A specialist gets one extra pick, but only where the level has a spell of that school: 2
    // from the table becomes 3.
    if ((kit & kSpecialistBits) != 0 && (kit & kNoKit) == 0) m_nExtraSpells += std::min(1, CountSchoolSpells(m_nCurrentSpellLevel));
  }
  m_nSchoolSpellsLearned = 0;
  m_nSchoolSpellsMemorized = 0;
}

void CScreenCreateChar::PrepareDualClassSpellCount(CGameSprite& c) {
  // Only a change to class 1 brings spells to choose: two, or three with a specialist kit.
  if (m_nDualClassTarget != 1) {
    m_nExtraSpells = 0;
    return;
  }
  const uint32_t kit = c.GetKitWord();
  const bool specialist = (kit & kSpecialistBits) != 0 && (kit & kNoKit) == 0;
  m_nExtraSpells = specialist ? 3 : 2;
  if (specialist) m_nSchoolSpellsLearned = 0;
}

// Opens the choice for the first spell level at which class 19 or 21 gained spells. With nothing
// gained, or for other classes, it ends the level-up or moves on to step 15.
void CScreenCreateChar::ShowLevelUpSpellChoice(CGameSprite& c) {
  const CGameRules* rules = Rules();
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  if (rules != nullptr && (cls == 19 || cls == 21)) {
    const C2DATable& t = rules->Table(cls == 19 ? RuleTable::SplSrcKn : RuleTable::SplShmKn);
    const int32_t casterLevel = cls == 19 ? c.GetLiveStats().GetMageLevel(cls) : c.GetLiveStats().GetPriestLevel(cls);
    const int32_t last = cls == 19 ? 9 : 7;
    int32_t first = 0, lastGain = 0, firstGain = 0;
    for (int32_t level = std::max<int32_t>(1, m_nCurrentSpellLevel); level <= last; ++level) {
      // The gain is the cell at the new caster level less the cell at m_nPreviousLevel: 4 known
      // now against 3 before gives one pick.
      const int32_t gain =
          CellOrDefault(t, level - 1, casterLevel - 1) - CellOrDefault(t, level - 1, m_nPreviousLevel - 1);
      if (gain <= 0) continue;
      if (first == 0) {
        first = level;
        firstGain = gain;
      }
      lastGain = level;
    }
    if (first != 0) {
      m_nCurrentSpellLevel = uint8_t(first);
      m_nExtraSpells = firstGain;
      // HasMoreMageLevels compares the current level with this one to tell whether another choice
      // follows.
      m_nLastSpellLevel = uint8_t(lastGain);
      // The catalogues come first, because the choice list is read out of them.
      BuildSpellCatalogues(c);
      BuildSpellChoiceList(c);
      m_nCurrentStep = 11;
      PushMenuByName("CHARGEN_CHOOSE_SPELLS");
      return;
    }
  }
  // A fighter who left that class for a cleric, mage or druid and whose kit
  // word marks it loses what SPCL322 gave it.
  uint8_t current = 0, former = 0;
  c.m_liveTypeAI.GetClassPair(current, former);
  if (current != former && former == 2 && (current == 3 || current == 1 || current == 11) &&
      (c.GetKitWord() & 1u) != 0) {
    const CResRef source("SPCL322");
    // The effects may sit in either list, so both are searched for the same source.
    c.EquippedEffects().RemoveBySource(c, source);
    c.TimedEffectList().RemoveBySource(c, source);
  }
  if (m_nEngineState == 6) {
    // Engine state 6 ends here: the creature leaves generation, the attribute table is refreshed
    // if that screen exists, and control returns to the record screen.
    c.m_bInCharacterGeneration = 0;
    auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character);
    if (record != nullptr) record->UpdateAttrTable();
    ReturnToRecordScreen();
    return;
  }
  m_nCurrentStep = 15;
}

// Puts off the remaining picks by storing them on the creature, one count per spell level, and
// then goes back to the record screen whether or not anything was stored.
void CScreenCreateChar::DeferLevelUpSpells() {
  CMerGame* game = Game();
  auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character);
  CGameSprite* c = nullptr;
  if (game != nullptr && record != nullptr)
    c = vortan::ResolveCreature(game->GetCharacterSlotId(record->GetSelectedPartySlot()));
  // Without a creature in the selected party slot, the one being generated is used.
  if (c == nullptr) c = Creature();
  const CGameRules* rules = Rules();
  if (c != nullptr && c->m_bPendingLevelUpSpells != 0) {
    // Old counts are cleared first, since the code below writes only the levels that have picks.
    for (uint8_t& b : c->m_abPendingLevelUpSpells) b = 0;
    if (m_nPendingSpellPicks != 0 && m_nCurrentSpellLevel < 10)
      c->m_abPendingLevelUpSpells[m_nCurrentSpellLevel] = uint8_t(m_nPendingSpellPicks);
    if (rules != nullptr) {
      const C2DATable& t = rules->Table(RuleTable::SplSrcKn);
      const int32_t mageLevel = c->GetLiveStats().GetMageLevel(c->m_liveTypeAI.m_Class);
      for (int32_t level = m_nCurrentSpellLevel; level <= 8; ++level) {
        // The column counts from 0 and the array from 1, so column 3 is spell level 4 and is
        // stored at index 4. The loop therefore begins one level above the current one.
        m_nPendingSpellPicks = CellOrDefault(t, level, mageLevel - 1);
        if (m_nPendingSpellPicks > 0) c->m_abPendingLevelUpSpells[level + 1] = uint8_t(m_nPendingSpellPicks);
      }
    }
    // The party's queue is preferred and the service queue is the fallback; with neither, no
    // message is sent.
    CNetMessageQueue* q = game != nullptr && game->m_pPartyMessageQueue != nullptr ? game->m_pPartyMessageQueue
                                                                                   : vortan::CurrentGameServices().queue;
    if (q != nullptr)
      q->Add(std::make_unique<CNetMessageDisplayTextRef>(0xFFFFFFFFu, 0xF00494u, 0xC8FFC8u, 0xC8FFC8u, -1, c->m_id,
                                                         c->m_id));
  }
  if (record != nullptr) record->UpdateAttrTable();
  ReturnToRecordScreen();
}
