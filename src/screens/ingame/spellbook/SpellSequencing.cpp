// The mage book's choice of the spells a contingency or sequencer stores: its globals, placing and taking back spells, the finished choice as effects, the excluded spells, the variants and the removal of an active contingency.
#include <lua.hpp>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "effects/EffectRecords.h"
#include "framework/core/C2DATable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/TableResources.h"
#include "framework/screen/ScreenHost.h"
#include "game/CharacterTableSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessageAddEffect.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "screens/ingame/spellbook/ScreenSpellbooks.h"
#include "screens/ingame/spellbook/Spellbook_local.h"
#include "ui/MenuEngine.h"
#include "ui/exports/SpellTables.h"

namespace {

constexpr uint16_t kKindSequencer = 2;
constexpr uint16_t kKindFirstTargetOnly = 1;
constexpr uint16_t kOpcodeContingency = 232, kOpcodeSequencer = 256, kOpcodeGiveSpell = 171;
constexpr uint8_t kTargetPoint = 4;
constexpr size_t kAbilityTargetType = 0x0C;

const CGameRules* Rules() {
  if (const CMerGame* game = vortan::GetGame()) return &game->m_rules;
  return vortan::GetActiveRules();
}

// Rows of ContCond or ContTarg as {strref, desc} tables from index 1; only
// the first row when `firstOnly`.
void SetRowsGlobal(lua_State* L, const char* global, RuleTable table, bool firstOnly) {
  lua_newtable(L);
  if (const CGameRules* rules = Rules()) {
    const C2DATable& t = rules->Table(table);
    const int32_t rows = firstOnly ? std::min<int32_t>(t.m_nSizeY, 1) : t.m_nSizeY;
    for (int32_t row = 0; row < rows; ++row) {
      lua_newtable(L);
      lua_pushinteger(L, t.GetIntAt(CPoint(0, row)));
      lua_setfield(L, -2, "strref");
      lua_pushinteger(L, t.GetIntAt(CPoint(1, row)));
      lua_setfield(L, -2, "desc");
      lua_rawseti(L, -2, row + 1);
    }
  }
  lua_setglobal(L, global);
}

// The icon, name, description and level of a spell resource (empty ones
// for a missing spell).
struct SpellFace {
  CString icon;
  uint32_t name = 0xFFFFFFFFu;
  uint32_t description = 0xFFFFFFFFu;
  int32_t level = 0;
};
SpellFace FaceOf(const CResRef& name) {
  SpellFace face;
  CSpellRef spell(name);
  if (!spell.IsValid()) return face;
  uint8_t icon[CResRef::kSize] = {};
  if (spell.GetIcon(icon)) face.icon = CResRef(icon).ToString();
  face.name = spell.GetName();
  face.description = spell.GetDescription();
  face.level = spell.GetLevel();
  return face;
}

// The resource names of the placed spells in index order (at most three;
// a missing or non-text entry reads empty).
void PlacedSpells(lua_State* L, CResRef (&spells)[3]) {
  lua_getglobal(L, "sequencerSpells");
  if (lua_istable(L, -1))
    for (int i = 0; i < 3; ++i) {
      lua_rawgeti(L, -1, i + 1);
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resref");
        if (lua_type(L, -1) == LUA_TSTRING) spells[i] = CResRef(lua_tostring(L, -1));
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
  lua_pop(L, 1);
}

int32_t GlobalInteger(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const int32_t v = lua_isnumber(L, -1) ? int32_t(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  return v;
}

// The effect handed to the creature as if it had come to it through the
// world: the recipient is both its target and its source.
void GiveEffect(CGameSprite& recipient, std::unique_ptr<CActiveEffect> effect) {
  if (!effect) return;
  CNetMessageQueue* queue = vortan::CurrentGameServices().queue;
  if (queue == nullptr) return;
  auto message = std::make_unique<CNetMessageAddEffect>(recipient.m_id, std::move(effect), 0);
  message->m_callerId = recipient.m_id;
  queue->Add(std::move(message));
}

std::unique_ptr<CActiveEffect> MakeEffect(uint16_t opcode, uint32_t param1, uint32_t param2) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param1 = param1;
  record.param2 = param2;
  record.timing = 1;
  return std::unique_ptr<CActiveEffect>(CActiveEffect::CreateFromRecord(
      record, EffectSourcePoint(CPoint(-1, -1)), -1, EffectTargetPoint(CPoint(-1, -1)), -1));
}

}  // namespace

bool CScreenWizSpell::IsPointSpell(const CResRef& name) {
  if (!name.IsValid()) return false;
  CSpellRef spell(name);
  if (!spell.IsValid() || spell.GetAbilityCount() == 0) return false;
  const uint8_t* ability = spell.GetAbility(0);
  return ability != nullptr && ability[kAbilityTargetType] == kTargetPoint;
}

void CScreenWizSpell::StartSpellSequencing(int32_t maxLevel, int32_t count, int32_t kind, const CString& name) {
  m_nMaxSequenceLevel = std::min<uint8_t>(uint8_t(maxLevel), 9);
  m_nMaxSequenceSpells = std::min<uint8_t>(uint8_t(count), 3);
  m_nSequenceKind = uint16_t(kind);
  m_sequenceName = CResRef(name);
  m_nSequenceMode = 1;
  if (lua_State* L = vortan::LuaState()) {
    lua_newtable(L);
    lua_setglobal(L, "sequencerSpells");
  }
  // The book's activation pushes its menu and refreshes the globals.
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (host == nullptr) return;
  CVortanEngine* active = host->ActiveEngine();
  if (active == this) return;
  if (active != nullptr) active->SwitchToEngine(this);
  else SwitchToEngine(this);
}

void CScreenWizSpell::RefreshSequencingGlobals() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const bool sequencing = m_nSequenceMode != 0;
  vortan::spellbook::SetBool("showContingency", sequencing && m_nSequenceKind != kKindSequencer);
  vortan::spellbook::SetNumber("bookMode", sequencing ? 1 : 0);
  vortan::spellbook::SetNumber("maxMagePage", sequencing ? m_nMaxSequenceLevel : 9);
  vortan::spellbook::SetNumber("contingencyMaxSpells", m_nMaxSequenceSpells);
  vortan::spellbook::SetString("contingencyResRef", m_sequenceName.ToString().GetString());
  SetRowsGlobal(L, "contingencyConditions", RuleTable::ContCond, false);
  SetRowsGlobal(L, "contingencyTargets", RuleTable::ContTarg, m_nSequenceKind == kKindFirstTargetOnly);
}

void CScreenWizSpell::ChangeSequencedSpell(const CResRef& spell, bool restore) {
  CGameSprite* c = GetShownCreature();
  if (c == nullptr || !spell.IsValid()) return;
  CSpellRef ref(spell);
  if (!ref.IsValid()) return;
  c->ChangeMemorizedSpellUse(spell, restore);
}

bool CScreenWizSpell::SequenceSpell(const CResRef& spell, const CResRef& master) {
  CGameSprite* c = GetShownCreature();
  lua_State* L = vortan::LuaState();
  if (c == nullptr || L == nullptr) return false;
  lua_getglobal(L, "sequencerSpells");
  const bool list = lua_istable(L, -1);
  const int32_t placed = list ? int32_t(lua_rawlen(L, -1)) : 0;
  // A full (or missing) list takes no spell, and no copy is used up for it.
  if (!list || placed >= m_nMaxSequenceSpells) {
    lua_pop(L, 1);
    return false;
  }
  ChangeSequencedSpell(master.IsValid() ? master : spell, false);
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  const SpellFace face = FaceOf(spell);
  lua_newtable(L);
  vortan::ExportSpellEntry(L, face.icon.GetString(), face.name, face.description, 1, 1, 0, 0, 0,
                           spell.ToString().GetString(), master.ToString().GetString());
  lua_rawseti(L, -2, placed + 1);
  lua_pop(L, 1);
  vortan::spellbook::Call("refreshMageBook");
  return true;
}

bool CScreenWizSpell::UnSequenceSpell(const CResRef& spell, const CResRef& master) {
  CGameSprite* c = GetShownCreature();
  if (c == nullptr) return false;
  ChangeSequencedSpell(master.IsValid() ? master : spell, true);
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  vortan::spellbook::Call("refreshMageBook");
  return true;
}

void CScreenWizSpell::CancelSequencingSpells() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // Each entry gives back the copy its placing used up: the master's for a
  // variant.
  std::vector<CResRef> back;
  lua_getglobal(L, "sequencerSpells");
  if (lua_istable(L, -1)) {
    const int32_t n = int32_t(lua_rawlen(L, -1));
    for (int32_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resref");
        lua_getfield(L, -2, "masterResref");
        if (lua_type(L, -2) == LUA_TSTRING) {
          const CResRef master = lua_type(L, -1) == LUA_TSTRING ? CResRef(lua_tostring(L, -1)) : CResRef();
          back.push_back(master.IsValid() ? master : CResRef(lua_tostring(L, -2)));
        }
        lua_pop(L, 2);
      }
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  for (const CResRef& spell : back) ChangeSequencedSpell(spell, true);
}

void CScreenWizSpell::DoneSequencingSpells() {
  CGameSprite* c = GetShownCreature();
  lua_State* L = vortan::LuaState();
  if (c == nullptr || L == nullptr) return;
  CResRef spells[3];
  PlacedSpells(L, spells);
  const int32_t target = GlobalInteger(L, "currentContingencyTarget") - 1;
  const int32_t condition = GlobalInteger(L, "currentContingencyCondition") - 1;
  const bool sequencer = m_nSequenceKind == kKindSequencer;
  std::unique_ptr<CActiveEffect> store =
      MakeEffect(sequencer ? kOpcodeSequencer : kOpcodeContingency, uint32_t(target), uint32_t(condition));
  if (store) {
    store->m_extraWord1 = 1;
    store->m_resource = spells[0];
    store->m_resource2 = spells[1];
    store->m_resource3 = spells[2];
    store->m_sourceRes = m_sequenceName;
    store->m_sourceType = CActiveEffect::kSourceSpell;
  }
  GiveEffect(*c, std::move(store));
  if (sequencer) {
    // The released spell's name tells whether the sequence needs a point.
    const bool point = IsPointSpell(spells[0]) && (!spells[1].IsValid() || IsPointSpell(spells[1])) &&
                       (!spells[2].IsValid() || IsPointSpell(spells[2]));
    std::string name = m_sequenceName.ToString().GetString();
    name += point ? "P" : "D";
    std::unique_ptr<CActiveEffect> release = MakeEffect(kOpcodeGiveSpell, 0, 0);
    if (release) release->m_resource = CResRef(name.c_str());
    GiveEffect(*c, std::move(release));
  }
  lua_pushnil(L);
  lua_setglobal(L, "sequencerSpells");
  PopMenuByName("CONTINGENCY");
  PopMenuByName("MAGE");
}

bool CScreenWizSpell::SpellAllowedForContingency(int32_t column, const CString& spell) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return true;
  const C2DATable& t = rules->Table(RuleTable::CONTINGX);
  for (int32_t row = 0; row < t.m_nSizeY; ++row) {
    const CString& cell = t.GetAt(CPoint(column, row));
    if (std::strcmp(cell.GetString(), "****") == 0) return true;
    if (strcasecmp(cell.GetString(), spell.GetString()) == 0) return false;
  }
  return true;
}

bool CScreenWizSpell::SpellSwappedInContingency(const CString& spell) {
  lua_State* L = vortan::LuaState();
  const CResRef master(spell);
  if (L == nullptr || !master.IsValid()) return false;
  C2DATable variants;
  if (!vortan::Load2DA(variants, master)) return false;
  lua_newtable(L);
  for (int32_t row = 0; row < variants.m_nSizeY; ++row) {
    const CString& cell = variants.GetAt(CPoint(0, row));
    if (cell.IsEmpty()) break;
    const CResRef variant(cell);
    const SpellFace face = FaceOf(variant);
    std::string icon = face.icon.GetString();
    if (!icon.empty() && (icon.back() == 'A' || icon.back() == 'C' || icon.back() == 'a' || icon.back() == 'c'))
      icon.back() = 'B';
    const CString key = variant.ToString();
    lua_newtable(L);
    vortan::ExportSpellEntry(L, icon.c_str(), face.name, face.description, 1, 1, face.level, -1, -1, key.GetString(),
                             master.ToString().GetString());
    lua_setfield(L, -2, key.GetString());
  }
  lua_setglobal(L, "contingencySwapTable");
  return true;
}

void CScreenWizSpell::OnDispellButtonClick(int32_t n) {
  CGameSprite* c = GetShownCreature();
  if (c == nullptr || n < 1) return;
  // Counted as the menus list them: the contingencies the book made.
  CContingencyList& list = c->GetLiveStats().m_contingencies;
  const auto& records = list.Records();
  int32_t seen = 0;
  size_t found = records.size();
  for (size_t i = 0; i < records.size(); ++i)
    if ((records[i]->m_flags & CContingency::kSingleUse) != 0 && ++seen == n) {
      found = i;
      break;
    }
  if (found == records.size()) return;
  const CContingency* chosen = records[found].get();
  const CActiveEffect creating = chosen->m_effect;
  c->m_equippedEffects.RemoveMatching(creating, *c, 1);
  c->m_timedEffects.RemoveMatching(creating, *c, 1);
  c->m_bRefreshRequested = 1;
  // The list has no removal of its own: it is laid down again without it.
  std::vector<CContingency> kept;
  bool present = false;
  for (const auto& r : list.Records()) {
    if (r.get() == chosen) present = true;
    else kept.push_back(*r);
  }
  if (present) {
    list.RemoveAll();
    for (const CContingency& r : kept) list.AddTail(r);
  }
  Refresh();
  vortan::spellbook::Call("refreshMageContingency");
}
