// The store screen's services: identifying items, a priest's healing, drinks and tavern rumours, rooms and donations.
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "ai/DialogSession.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CStoreData.h"
#include "rules/tables/RuleTableList.h"
#include "rules/tables/RulesText.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/store/Store_local.h"
#include "ui/MenuTable.h"

namespace {

constexpr uint32_t kStrIdentifyGold = 0xF00362, kStrHealingGold = 0xF00365, kStrDrinkGold = 0xF00361,
                   kStrRoomGold = 0xF00364, kStrTooDrunk = 0xF00408, kStrRested = 0xF00482,
                   kStrDonationThanks = 0xF003BD, kStrDonationSmall = 0xF003BE, kStrRestQuestion = 0xF0039F,
                   kStrHealingLabel = 0xF00411;
constexpr uint32_t kIdentifyPriceOffset = 0x40, kTavernDialogOffset = 0x44, kTempleDialogOffset = 0x54;
constexpr uint32_t kStateDead = 0x800;
constexpr uint16_t kActionSpellReceived = 160;
constexpr int32_t kReputationThresholdColumn = 8, kReputationDonationColumn = 4;
// Ticks of one hour of game time and of one round of rest.
constexpr uint32_t kHourTicks = 4500, kRestRoundTicks = 36000;

void CallPopupInfo(uint32_t strref) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "popupInfo");
  // When the menus define no popupInfo function nothing is shown and the stack is restored; the
  // callers stop their purchase either way.
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnumber(L, double(strref));
  vortan::ui::CallMenuLua(L, 1, 0, nullptr);
}

std::string StrText(uint32_t strref) {
  const CString t = vortan::RulesText(strref);
  return t.GetString() != nullptr ? t.GetString() : "";
}

std::string StoreField(const char* key) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return {};
  lua_getglobal(L, "store");
  std::string out;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, key);
    // lua_isstring also accepts numbers. The text is copied into `out` before the pops, because
    // Lua may free its own string once it has left the stack.
    if (lua_isstring(L, -1)) out = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return out;
}

// Pushes `store` (made when missing), then a new list table; StoreList
// sets it as store[key] and pops both.
lua_State* BeginStoreList() {
  lua_State* L = vortan::LuaState();
  // A null result means nothing was pushed, so the caller must return without EndStoreList.
  // Otherwise two values stay on the stack until EndStoreList removes them.
  if (L == nullptr) return nullptr;
  lua_getglobal(L, "store");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "store");
  }
  lua_newtable(L);
  return L;
}
void EndStoreList(lua_State* L, const char* key) {
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}
void SetNumber(lua_State* L, const char* key, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}
void SetBool(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  lua_setfield(L, -2, key);
}
void SetString(lua_State* L, const char* key, const std::string& value) {
  lua_pushstring(L, value.c_str());
  lua_setfield(L, -2, key);
}

// The header field is read unsigned and turned back into a signed value: 0xFFFB means -5, so a
// member below 0 counts as more damaged, not as having 65531 points.
int16_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints)); }

CResRef HeaderName(const CStoreData& store, uint32_t offset) {
  uint8_t field[CResRef::kSize];
  const uint32_t lo = store.HeaderWord(offset), hi = store.HeaderWord(offset + 4);
  // The header is read in 32-bit words, while a name is 8 bytes. Each word gives four bytes,
  // lowest first: 0x44434241 becomes 0x41, 0x42, 0x43, 0x44.
  for (int i = 0; i < 4; ++i) field[i] = uint8_t(lo >> (8 * i)), field[4 + i] = uint8_t(hi >> (8 * i));
  return CResRef(field);
}

void RefreshMember(CGameSprite& member) { member.RefreshStateRequested(1); }

}  // namespace

// A member's state refresh can move what it carries (a member that dies
// on it drops its items to the ground): the sell list's rows point into the
// member's slots, so they are rebuilt before anything reads them again.
void CScreenStore::RefreshGroupAfterRefresh() {
  UpdateGroupItems();
  UpdateGroupCost();
}

// ---- identification ----

void CScreenStore::UpdateIdentifyItems() {
  // Lists the filled backpack slots at the store's one identifying price. A choice is carried over
  // only when the same item object is still in the same slot. The old list is replaced after the
  // loop because the new rows are compared with it.
  CGameSprite* member = ShownMember();
  const int64_t price = m_pStore != nullptr ? int64_t(m_pStore->HeaderWord(kIdentifyPriceOffset)) : 0;
  std::vector<ItemRow> rows;
  if (member != nullptr && m_pStore != nullptr) {
    for (int32_t s = 0; s < kBackpackSlots; ++s) {
      CItemInstance* item = member->m_equipment[size_t(kFirstBackpackSlot + s)].get();
      if (item == nullptr) continue;
      ItemRow r;
      r.item = item;
      r.name = item->GetResRef();
      r.index = s;
      r.unit = r.price = price;
      r.valid = m_pStore->CanIdentifyItem(*item) ? 1 : 0;
      for (const ItemRow& old : m_lIdentifyItems)
        if (old.item == item && old.index == s) r.selected = old.selected;
      rows.push_back(std::move(r));
    }
  }
  m_lIdentifyItems = std::move(rows);
  int64_t cost = 0;
  for (const ItemRow& r : m_lIdentifyItems)
    if (r.selected != 0) cost = vortan::store::ClampPrice(cost + r.price);
  m_nIdentifyCost = int32_t(std::min<int64_t>(cost, INT32_MAX));
}

void CScreenStore::SelectIdentifyItem(int32_t row, bool on) {
  if (row >= 0 && size_t(row) < m_lIdentifyItems.size()) m_lIdentifyItems[size_t(row)].selected = on ? 1 : 0;
  UpdateIdentifyPanel();
}

bool CScreenStore::IsIdentifyItemButtonClickable() {
  return std::any_of(m_lIdentifyItems.begin(), m_lIdentifyItems.end(), [](const ItemRow& r) { return r.selected; });
}

void CScreenStore::UpdateIdentifyPanel() {
  // The rows and the total are brought up to date even when there is no Lua state to show them. If
  // the member cannot use the store or is not controlled, the menu gets an empty list.
  UpdateIdentifyItems();
  lua_State* L = BeginStoreList();
  if (L == nullptr) return;
  const int64_t gold = Gold();
  if (CanUseStore(m_nSelectedSlot) && IsCharacterControlled()) {
    int n = 1;
    for (ItemRow& r : m_lIdentifyItems) {
      lua_newtable(L);
      r.item->PushLuaTable(L, false);
      lua_setfield(L, -2, "item");
      SetNumber(L, "value", double(r.price));
      SetString(L, "label", StrText(r.item->GetName()) + " (1)");
      SetBool(L, "highlight", r.selected != 0);
      // The row must be affordable on top of the total: with 250 gold and a price of 100, one
      // choice leaves 150 and further rows stay valid, while two leave 50 and no row is.
      SetBool(L, "valid", r.valid != 0 && gold - m_nIdentifyCost >= r.price && gold >= m_nIdentifyCost);
      lua_rawseti(L, -2, n++);
    }
  }
  EndStoreList(L, "identifyItems");
}

void CScreenStore::OnIdentifyItemButtonClick() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int64_t gold = Gold();
  if (m_nIdentifyCost > gold) {
    CallPopupInfo(kStrIdentifyGold);
    return;
  }
  // New descriptions are added to the text already in the menu's table, so earlier ones stay
  // readable.
  std::string text = StoreField("identifyText");
  int64_t remaining = gold;
  for (ItemRow& r : m_lIdentifyItems) {
    if (r.selected == 0 || r.price > remaining || r.item == nullptr) continue;
    r.item->SetFlags(r.item->GetFlags() | CItemInstance::kIdentified);
    remaining -= r.price;
    r.selected = 0;
    text += StrText(r.item->GetName()) + "\n" + StrText(r.item->GetDescription()) +
            "\n-----------------------------------\n";
  }
  vortan::store::SetStoreField("identifyText", text.c_str());
  // AddPartyGold takes a change, not a balance: 500 gold with 200 left passes -300. Nothing is
  // passed when nothing was spent.
  if (remaining != gold) game->AddPartyGold(int32_t(std::max<int64_t>(INT32_MIN, remaining - gold)));
  UpdateIdentifyPanel();
}

// ---- healing ----

namespace {

// Whether the member is protected from the spell: its first effect is a
// spell-protection guard (opcode 324 or 206) whose condition the member meets.
bool IsProtectedFromSpell(CGameSprite& member, const CResRef& spell) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  CSpellRef ref(spell);
  // Only the first effect of the first ability is built and looked at, and the unique_ptr owns it.
  // No game or no effect counts as unprotected.
  std::unique_ptr<CActiveEffect> first(ref.CreateAbilityEffect(0, 0, nullptr));
  if (first == nullptr) return false;
  const uint32_t opcode = first->m_opcode & 0xFFFF;
  if (opcode != 324 && opcode != 206) return false;
  return game->m_rules.EvaluateSplProt(first->m_param2, &member, &member, first->m_param1);
}

// An effect that a dispelling would take away: dispellable (bit 0 of its
// flags) and not one of the cures' own.
bool HasDispellableEffect(CGameSprite& member) {
  for (POSITION pos = member.TimedEffectList().GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(member.TimedEffectList().GetNext(pos));
    if ((e->m_flags & 1) == 0) continue;
    if (e->m_sourceRes == CResRef("SPDISPMA") || e->m_sourceRes == CResRef("SPHEALIN") ||
        e->m_sourceRes == CResRef("SPRMCURS"))
      continue;
    return true;
  }
  for (POSITION pos = member.EquippedEffects().GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(member.EquippedEffects().GetNext(pos));
    if ((e->m_flags & 1) != 0 && e->m_timing != 2) return true;
  }
  return false;
}

// A cursed item (header flag bit 4) worn or held: the slots before the
// backpack and the four after it.
bool HasCursedItem(CGameSprite& member) {
  for (int32_t slot = 0; slot < CGameSprite::kSlotCount; ++slot) {
    if (slot >= CScreenStore::kFirstBackpackSlot && slot < 35) continue;
    CItemInstance* item = member.m_equipment[size_t(slot)].get();
    if (item != nullptr && (item->GetItemFlags() & 0x10) != 0) return true;
  }
  return false;
}

}  // namespace

bool CScreenStore::IsSpellUseful(int32_t creatureId, const CResRef& spell) {
  CGameSprite* c = vortan::ResolveCreature(creatureId);
  if (c == nullptr) return false;
  // Protection is asked first and rules out any spell, even for a dead member.
  if (IsProtectedFromSpell(*c, spell)) return false;
  const uint32_t state = c->GetLiveStats().State();
  const bool dead = (state & kStateDead) != 0;
  const int32_t damage = int32_t(c->GetLiveStats().m_nMaxHitPoints) - HitPoints(*c);
  const auto is = [&](const char* name) { return spell == CResRef(name); };
  // These two are tested before the return for the dead, as they are useful on nobody else. Every
  // later test can take a living member for granted.
  if (is("SPPR504") || is("SPPR712")) return dead;
  if (dead) return false;
  if (is("SPPR103")) return damage > 0;
  // With 40 maximum and 31 current hit points the damage is 9: this spell counts as useful, the
  // next one, which asks for 18, does not.
  if (is("SPPR401")) return damage >= 9;
  if (is("SPPR502")) return damage >= 18;
  if (is("SPPR607")) return damage >= 28 || (state & 0x144000) != 0;
  if (is("SPPR303")) return HasDispellableEffect(*c);
  if (is("SPPR307")) return HasCursedItem(*c) || c->TimedEffectList().HasOpcode(283);
  if (is("SPPR212")) return (state & 0x4000) != 0;
  if (is("SPPR713")) return c->TimedEffectList().HasOpcode(216) || damage > 0 || (state & 0x80104002) != 0;
  // A spell without a rule above counts as useful for any living, unprotected member.
  return true;
}

void CScreenStore::UpdateSpellItems() {
  std::vector<ItemRow> rows;
  CGameSprite* member = ShownMember();
  CMerGame* game = vortan::GetGame();
  if (m_pStore != nullptr) {
    const auto& cures = m_pStore->Cures();
    for (size_t i = 0; i < cures.size(); ++i) {
      ItemRow r;
      r.name = CResRef(cures[i].spell);
      r.index = int32_t(i);
      r.unit = r.price = int64_t(cures[i].price);
      r.valid = 1;
      if ((r.name == CResRef("SPPR504") || r.name == CResRef("SPPR712")) && member != nullptr && game != nullptr) {
        const int64_t raise = game->m_rules.GetRaiseDeadCost(member->GetObjectSpec(), member->GetLiveStats());
        // These two follow the member's own raising cost instead of the store's list, SPPR712 at
        // one and a half times: 500 becomes 750, and 333 becomes 499 in whole numbers. That ties
        // the list to the shown member, so it has to be rebuilt when he changes.
        r.unit = r.price = r.name == CResRef("SPPR712") ? raise * 150 / 100 : raise;
      }
      if (i < m_lSpellItems.size() && m_lSpellItems[i].name == r.name) r.selected = m_lSpellItems[i].selected;
      rows.push_back(std::move(r));
    }
  }
  m_lSpellItems = std::move(rows);
  m_nSpellCost = 0;
  // The price is assigned, not added, because SelectSpellItem leaves at most one row selected.
  for (const ItemRow& r : m_lSpellItems)
    if (r.selected != 0) m_nSpellCost = int32_t(std::clamp<int64_t>(r.price, INT32_MIN, INT32_MAX));
}

void CScreenStore::SelectSpellItem(int32_t row, bool on) {
  // Choosing a row clears all others; switching a row off, or naming a row outside the list,
  // leaves none selected.
  for (size_t i = 0; i < m_lSpellItems.size(); ++i)
    m_lSpellItems[i].selected = int32_t(i) == row && on ? 1 : 0;
  UpdateBuySpellPanel();
}

bool CScreenStore::IsBuySpellButtonClickable() {
  if (!std::any_of(m_lSpellItems.begin(), m_lSpellItems.end(), [](const ItemRow& r) { return r.selected; }))
    return false;
  return CanUseStore(m_nSelectedSlot);
}

void CScreenStore::UpdateBuySpellPanel() {
  UpdateSpellItems();
  lua_State* L = BeginStoreList();
  if (L == nullptr) return;
  CGameSprite* member = ShownMember();
  CMerGame* game = vortan::GetGame();
  std::string selectedText;
  int n = 1;
  for (const ItemRow& r : m_lSpellItems) {
    CSpellRef spell(r.name);
    const uint32_t name = spell.GetName(), description = spell.GetDescription();
    const bool useful = member != nullptr && IsSpellUseful(member->m_id, r.name);
    lua_newtable(L);
    std::string icon = r.name.ToString().GetString();
    if (!icon.empty()) icon.back() = 'B';
    SetString(L, "icon", icon);
    // The two tokens hold this row's values and are overwritten by the next row, so the label has
    // to be read right after they are set.
    vortan::SetRulesToken("ITEMNAME", CString(StrText(name).c_str()));
    vortan::SetRulesToken("ITEMCOST", CString(std::to_string(r.price).c_str()));
    SetString(L, "label", StrText(kStrHealingLabel));
    SetBool(L, "highlight", r.selected != 0);
    if (r.selected != 0 && game != nullptr) {
      CString text;
      game->m_rules.GetSpellDescription(r.name.ToString(), text);
      selectedText = text.GetString() != nullptr ? text.GetString() : "";
    }
    // The slot tint the inventory puts over what the member cannot use.
    SetString(L, "tint", useful ? "" : "STORTINT");
    SetNumber(L, "value", double(r.price));
    SetNumber(L, "name", double(name));
    SetNumber(L, "description", double(description));
    SetBool(L, "valid", useful);
    lua_rawseti(L, -2, n++);
  }
  EndStoreList(L, "healingSpells");
  // With no row selected this stores an empty text, which removes the description shown before.
  vortan::store::SetStoreField("spellText", selectedText.c_str());
}

void CScreenStore::OnBuySpellButtonClick() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int64_t gold = Gold();
  if (m_nSpellCost > gold) {
    CallPopupInfo(kStrHealingGold);
    return;
  }
  CGameSprite* member = ShownMember();
  const CAreaObject* proprietor = vortan::ResolveObject(m_nProprietorId);
  // The spell is posted as an action with the proprietor's id, so without him nothing is cast and,
  // because this return comes early, nothing is paid.
  if (member == nullptr || proprietor == nullptr) return;
  int64_t remaining = gold;
  std::vector<CScriptAction> actions;
  for (ItemRow& r : m_lSpellItems) {
    if (r.selected == 0 || r.price > remaining) continue;
    remaining -= r.price;
    // Cleared so that the rebuild at the end does not carry the choice over.
    r.selected = 0;
    CScriptAction a;
    a.m_id = kActionSpellReceived;
    a.m_string1 = r.name.ToString();
    a.m_target = member->GetObjectSpec();
    actions.push_back(a);
    const auto is = [&](const char* name) { return r.name == CResRef(name); };
    const char* sound = "EFF_P26";
    if (is("SPPR303") || is("SPPR307") || is("SPPR417") || is("SPPR713")) sound = "EFF_M10";
    else if (is("SPPR212") || is("SPPR404")) sound = "EFF_P17";
    else if (is("SPPR504") || is("SPPR712")) sound = "EFF_P18";
    vortan::GetAppHost().PlayInterfaceSound(sound);
  }
  for (const CScriptAction& a : actions)
    PostStoreMessage(std::make_unique<CNetMessageAddAction>(member->m_id, m_nProprietorId, a));
  RefreshMember(*member);
  RefreshGroupAfterRefresh();
  if (remaining != gold) game->AddPartyGold(int32_t(std::max<int64_t>(INT32_MIN, remaining - gold)));
  UpdateBuySpellPanel();
}

// ---- drinks and rumours ----

std::string CScreenStore::DrawRumour(uint32_t dialogOffset, CGameSprite& member, int32_t& state) {
  // Walks the dialog's states in their start order and returns the text of the first one whose
  // condition the member meets, noting its index in `state`. With no dialog or no match the text
  // is empty and `state` keeps its value.
  if (m_pStore == nullptr) return {};
  const CResRef name = HeaderName(*m_pStore, dialogOffset);
  if (!name.IsValid()) return {};
  CDialogSession dialog;
  dialog.SetDialog(name, member.m_id, member.m_id, 0);
  vortan::ScriptList<CScriptTrigger> none;
  for (CDialogState* s : dialog.m_startOrder) {
    if (!s->m_startCondition.Evaluate(none, &member)) continue;
    state = s->m_nIndex;
    return StrText(s->m_strText);
  }
  return {};
}

void CScreenStore::UpdateBuyDrinksPanel() {
  char icon[16];
  // Bits 9 and 10 of the flags give a number from 0 to 3: flags of 0x400 make TVRNQUL2.
  std::snprintf(icon, sizeof icon, "TVRNQUL%u", (GetStoreFlags() >> 9) & 3);
  vortan::store::SetStoreField("qualityIcon", icon);
  lua_State* L = BeginStoreList();
  if (L == nullptr) return;
  if (m_pStore != nullptr && CanUseStore(m_nSelectedSlot)) {
    const bool controlled = IsCharacterControlled();
    int n = 1;
    for (const StoreDrink& d : m_pStore->Drinks()) {
      lua_newtable(L);
      SetString(L, "name", StrText(d.name));
      SetNumber(L, "value", double(d.price));
      SetBool(L, "valid", controlled);
      lua_rawseti(L, -2, n++);
    }
  }
  EndStoreList(L, "drinks");
}

void CScreenStore::OnBuyDrinkButtonClick(int32_t drink) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* member = ShownMember();
  if (game == nullptr || member == nullptr || m_pStore == nullptr || !CanUseStore(m_nSelectedSlot)) return;
  if (drink < 0 || size_t(drink) >= m_pStore->Drinks().size()) return;
  const StoreDrink d = m_pStore->Drinks()[size_t(drink)];
  std::string text = StoreField("drinkText");
  if (int64_t(d.price) > Gold()) {
    CallPopupInfo(kStrDrinkGold);
    return;
  }
  int32_t gain = 0, unused = 0, limit = 0;
  game->m_rules.GetIntoxConValues(uint8_t(std::clamp<int16_t>(member->GetLiveStats().m_nCON, 0, 255)), gain, unused, limit);
  // The creature's own intoxication; its live value follows on the refresh.
  const int32_t intoxication = member->m_baseStats.U8(CGameSprite::kIntoxicationField);
  // At the limit the drink is refused, and the party neither pays nor hears a rumour. With a limit
  // of 60 and a gain of 20, a member at 40 is served and reaches 60, and the next drink is
  // refused.
  if (intoxication >= limit) {
    text += StrText(kStrTooDrunk) + "\n\n";
  } else {
    vortan::GetAppHost().PlayInterfaceSound("GAM_07");
    member->m_baseStats.SetU8(CGameSprite::kIntoxicationField, uint8_t(std::clamp(intoxication + gain, 0, 255)));
    RefreshMember(*member);
    RefreshGroupAfterRefresh();
    // The roll runs from 1 to 100, so a chance of 30 is met by 1 to 30, and a chance of 0 by no
    // roll.
    if (int64_t(vortan::Rand15() % 100 + 1) <= int64_t(d.rumourChance)) {
      const std::string rumour = DrawRumour(kTavernDialogOffset, *member, m_nTavernRumourState);
      if (!rumour.empty()) text += rumour + "\n\n";
    }
    // A price is unsigned; holding it to INT32_MAX keeps the negated amount a valid int32_t.
    game->AddPartyGold(-int32_t(std::min<uint32_t>(d.price, INT32_MAX)));
  }
  UpdateBuyDrinksPanel();
  vortan::store::SetStoreField("drinkText", text.c_str());
}

// ---- rooms ----

void CScreenStore::OnRentRoomButtonClick() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || m_nRoomType == 0) return;
  // GetRoomCost returns the price word as a signed number. Going back through uint32_t keeps a
  // very large price large instead of negative, which any purse could pay.
  if (int64_t(uint32_t(GetRoomCost())) > Gold()) {
    CallPopupInfo(kStrRoomGold);
    return;
  }
  uint32_t reason = 0;
  if (!game->CanRest(reason, true)) {
    CallPopupInfo(reason);
    return;
  }
  lua_State* L = vortan::LuaState();
  if (game->m_options.m_bOverConfirmEverything != 0 && L != nullptr) {
    lua_getglobal(L, "popup2Button");
    if (lua_isfunction(L, -1)) {
      lua_pushnumber(L, double(kStrRestQuestion));
      // popup2Button gets three arguments: the question, the button text and the storeRest value.
      // If `t` is a function its result takes its place on the stack; if not, the value itself
      // stays there, so the count of three holds either way.
      lua_getglobal(L, "t");
      if (lua_isfunction(L, -1)) {
        lua_pushstring(L, "REST_BUTTON");
        vortan::ui::CallMenuLua(L, 1, 1, nullptr);
      }
      lua_getglobal(L, "storeRest");
      vortan::ui::CallMenuLua(L, 3, 0, nullptr);
      // Only the question is put here; the party does not rest and nothing is paid in this call.
      return;
    }
    lua_pop(L, 1);
  }
  RestParty();
  UpdateRentRoomPanel();
}

void CScreenStore::RestParty() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const uint32_t price = uint32_t(GetRoomCost());
  // Checked again because a confirmation may lie between the rent button and this call. On failure
  // the room choice is dropped.
  if (int64_t(price) > Gold() || m_nRoomType < 1 || m_nRoomType > 4) {
    m_nRoomType = 0;
    UpdateRentRoomPanel();
    return;
  }
  const int32_t type = m_nRoomType;
  game->RestParty(0xFF, uint32_t(type), true, true, price);
  m_nRoomType = 0;
  // One rest round is 36000 ticks, or 8 hours of 4500. Two rounds with room type 3 give 72000
  // ticks, so HOUR becomes 16 and HP becomes 2 * 3 = 6. The tokens are set before the text that
  // follows is read.
  const uint64_t ticks = uint64_t(game->m_nLastRestRounds) * kRestRoundTicks;
  vortan::SetRulesToken("HOUR", CString(std::to_string((ticks + 1) / kHourTicks).c_str()));
  vortan::SetRulesToken("HP", CString(std::to_string(ticks / kRestRoundTicks * uint64_t(type)).c_str()));
  vortan::store::SetStoreField("roomText", StrText(kStrRested).c_str());
}

// ---- donations ----

int64_t CScreenStore::GetDonateAmount() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return 0;
  if (luaL_dostring(L, "return storeDonateAmountEdit") != 0) {
    lua_pop(L, 1);
    return 0;
  }
  int ok = 0;
  // A numeric string such as "50" is accepted too; anything that is not a number sets ok to 0.
  const lua_Number n = lua_tonumberx(L, -1, &ok);
  lua_pop(L, 1);
  if (ok == 0 || !(n > 0)) return 0;  // a negative amount would give gold
  // The cap comes before the conversion, so a huge number cannot overflow it. Fractions are cut:
  // 12.7 donates 12, and 0.5 gives 0, which the callers refuse.
  return n >= 4294967295.0 ? 4294967295ll : int64_t(n);
}

bool CScreenStore::IsDonateButtonClickable() {
  const int64_t amount = GetDonateAmount();
  return amount > 0 && amount <= Gold();
}

void CScreenStore::OnDonateButtonClick() {
  CMerGame* game = vortan::GetGame();
  const int64_t amount = GetDonateAmount();
  if (game == nullptr || amount <= 0 || amount > Gold()) return;
  game->AddPartyGold(-int32_t(std::min<int64_t>(amount, INT32_MAX)));
  vortan::GetAppHost().PlayInterfaceSound("ACT_03");
  lua_State* L = vortan::LuaState();
  std::string text;
  if (L != nullptr) {
    lua_getglobal(L, "store");
    if (lua_istable(L, -1)) SetNumber(L, "hasDonated", 1);
    lua_pop(L, 1);
  }
  CGameSprite* member = ShownMember();
  if (member != nullptr) {
    const C2DATable& table = game->m_rules.Table(RuleTable::Reputati);
    // The table row is one less than the reputation, so a reputation of 12 reads row 11.
    const int32_t row = game->GetReputation() - 1;
    const int64_t threshold = vortan::RuleInt(table.GetAt(CPoint(kReputationThresholdColumn, row)));
    // A threshold of 0 means no gift is large enough. With 500, a gift of 499 gets the text for a
    // small one, while 500 gets the thanks and applies the reputation event.
    if (threshold == 0 || amount < threshold) {
      text += StrText(kStrDonationSmall) + "\n\n";
    } else {
      text += StrText(kStrDonationThanks) + "\n\n";
      game->ApplyReputationEvent(kReputationDonationColumn);
    }
    // The chance is asked for by amount alone, outside the test above, so a gift too small for the
    // reputation event can still bring a rumour.
    const int32_t chance = game->m_rules.GetDonationRumourChance(int32_t(std::min<int64_t>(amount, INT32_MAX)));
    if (vortan::Rand15() % 100 + 1 <= chance) {
      const std::string rumour = DrawRumour(kTempleDialogOffset, *member, m_nTempleRumourState);
      if (!rumour.empty()) text += rumour + "\n\n";
    }
  }
  // This replaces the earlier text, unlike the drinks and identify panels, which add to theirs.
  vortan::store::SetStoreField("donateText", text.c_str());
  const int64_t left = Gold();
  // The edit field is lowered to what the party can still give: after 600 of 1000 gold it becomes
  // 400, while after 300 the entry stays, as 700 still covers it.
  if (left < amount) vortan::store::SetLuaString("storeDonateAmountEdit", std::to_string(left).c_str());
}
