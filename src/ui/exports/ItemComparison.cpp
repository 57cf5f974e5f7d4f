// The item comparison: the weighted creature score and the evaluation of the held item on a registered copy of the creature.
#include "ui/exports/ItemComparison.h"

#include <lua.hpp>

#include <memory>

#include "animation/CreatureAnimation.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "creature/ItemCheckSeam.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/InventorySlots.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using exports_detail::Label;
using exports_detail::Rules;

namespace {

constexpr int32_t kShieldSlot = 9;
constexpr int32_t kFirstWeaponSlot = 35, kLastWeaponSlot = 38;
constexpr int32_t kFirstQuickItemSlot = 15, kLastQuickItemSlot = 17;
constexpr uint32_t kTwoHanded = 0x2;
constexpr int32_t kStatCount = 255;

float Weight(const CGameRules* rules, const CString& row) { return rules != nullptr ? rules->GetStatValue(row) : 0.0f; }

// weight x value, rounded to single precision before it is added.
void AddTerm(float& total, const CGameRules* rules, const CString& row, float value) {
  const float product = Weight(rules, row) * value;
  total += product;
}

// Owns the copies one evaluation makes and releases them however it ends:
// the held item's copy (wherever it went), what came out of the copy's
// slot, and the registered copy of the creature.
class Discard {
 public:
  ~Discard() {
    item.reset();
    displaced.reset();
    if (copy != nullptr) {
      CObjectRegistry::Remove(copy->m_id);
      copy->m_bDeleteOnRemove = 0;
      delete copy;
    }
  }
  std::unique_ptr<CItemInstance> item;       // the held item's copy while nobody else holds it
  std::unique_ptr<CItemInstance> displaced;  // what the placement took out of the slot
  CGameSprite* copy = nullptr;
};

// The launcher types and the ammunition each one shoots.
int32_t LauncherOfAmmunition(uint16_t type) {
  switch (type) {
    case 5: return 15;   // arrows, bows
    case 31: return 27;  // bolts, crossbows
    case 14: return 18;  // bullets, slings
    default: return -1;
  }
}

CString ItemNameText(CItemInstance* item) {
  return item != nullptr ? CString(Label(item->GetName()).c_str()) : CString("No Item");
}

void SetField(lua_State* L, const char* key, lua_Number value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void SetField(lua_State* L, const char* key, const CString& value) {
  lua_pushstring(L, value.GetString() != nullptr ? value.GetString() : "");
  lua_setfield(L, -2, key);
}

// tempStats[id of the creature] = the copy's figures and the two names.
void WriteTempStats(CGameSprite& creature, CGameSprite& copy, CItemInstance& held) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, "tempStats");
  if (!lua_istable(L, -1)) {
    LogError("LUA ERROR: tempStats is not a table; the item comparison of %d is not shown", int(creature.m_id));
    lua_settop(L, top);
    return;
  }
  lua_pushnumber(L, lua_Number(creature.m_id));
  lua_newtable(L);
  SetField(L, "dmgMax", copy.GetMaxDamage(0));
  SetField(L, "dmgMin", copy.GetMinDamage(0));
  SetField(L, "AC", int16_t(copy.GetLiveStats().GetStat(2)));
  SetField(L, "THAC0", GetRecordTHAC0(copy));
  SetField(L, "currentHP", int16_t(copy.m_baseStats.U16(CCreatureFileHeader::kHitPoints)));
  SetField(L, "maxHP", int16_t(copy.GetLiveStats().GetStat(1)));
  const int32_t worn = InventorySlots().GetSlotForItem(&held);
  CItemInstance* wornItem =
      worn >= 0 && worn < CGameSprite::kSlotCount ? creature.m_equipment[worn].get() : nullptr;
  SetField(L, "equippedItem", ItemNameText(wornItem));
  SetField(L, "tempItem", ItemNameText(&held));
  lua_rawset(L, -3);
  lua_settop(L, top);
}

}  // namespace

float ComputeStatValueScore(CGameSprite& creature) {
  const CGameRules* rules = Rules();
  const CCreatureStats& stats = creature.GetLiveStats();
  float total = 0.0f;
  for (int32_t s = 0; s < kStatCount; ++s) {
    const CString name = rules != nullptr ? rules->GetStatName(s) : CString();
    AddTerm(total, rules, name, float(stats.GetStat(s)));
  }
  AddTerm(total, rules, CString("DAMAGE_MIN"), float(creature.GetMinDamage(0)));
  AddTerm(total, rules, CString("DAMAGE_MAX"), float(creature.GetMaxDamage(0)));
  AddTerm(total, rules, CString("AVERT_CRIT"), creature.IsProtectedFromCriticalHits() ? 1.0f : 0.0f);
  CCreatureAnimation* animation = creature.m_pAnimation;
  const int32_t move = animation != nullptr ? int32_t(animation->GetCurrentMoveScale()) - animation->GetMoveScale() : 0;
  AddTerm(total, rules, CString("MOVEMENT_SCALE"), float(move));
  return total;
}

bool ExportCombatStats(CGameSprite& creature, float& score, int32_t slot) {
  if (slot == -1) {
    score = 0.0f;
    return false;
  }
  CItemInstance* held = InventoryCursor().GetCursorItem();
  CMerGame* game = GetGame();
  if (held == nullptr || game == nullptr) return false;

  Discard discard;
  discard.item = std::make_unique<CItemInstance>(*held);
  CItemInstance& item = *discard.item;
  // The copy is built from the creature's own image: the character
  // record's part (quick slots and the like) is not part of it. The image
  // of the member the inventory shows would carry the cursor's item, and
  // reading it back would put a new item on the cursor in place of the
  // one held; an empty cursor stands in while the copy is made.
  {
    IInventoryCursor* installed = detail::InventoryCursorSlot();
    IInventoryCursor empty;
    empty.m_nSelectedPartySlot = -1;
    SetInventoryCursor(&empty);
    // The party-record flag is off while the copy is made, so that the
    // copy is built from the creature record alone, and back on after.
    const uint8_t global = creature.m_bGlobal;
    creature.m_bGlobal = 0;
    discard.copy = creature.CreateCopy(false, true, true, false);
    creature.m_bGlobal = global;
    SetInventoryCursor(installed);
  }
  CGameSprite& copy = *discard.copy;
  const uint16_t type = item.GetItemType();

  if (type == 15 || type == 27 || type == 18) {
    for (int32_t w = kLastWeaponSlot; w >= kFirstWeaponSlot; --w) {
      CItemInstance* in = copy.m_equipment[w].get();
      if (in != nullptr && in->GetItemType() == type) {
        slot = w;
        break;
      }
    }
  }

  if ((item.GetItemFlags() & kTwoHanded) != 0) {
    if (copy.m_equipment[kShieldSlot] != nullptr) {
      copy.UnequipItem(kShieldSlot, false);
      copy.m_equipment[kShieldSlot].reset();
      copy.SyncItemFields();
    }
  } else if (const int32_t launcher = LauncherOfAmmunition(type); launcher != -1) {
    score = creature.HasQuickWeaponOfType(uint16_t(launcher)) ? 1.0f : 0.0f;
    return true;
  } else if (type == 11) {
    uint32_t strref = 0xFFFFFFFFu;
    const int16_t member = game->GetPortraitIndex(creature.m_id);
    if (game->CanCharacterUseItem(member, &item, strref) == 0) return false;
    std::unique_ptr<CActiveEffect> effect(item.CreateAbilityEffect(1, 0, &creature));
    score = effect != nullptr && GetItemCheckServices().CanLearnSpellFromEffect(creature, *effect) ? 1.0f : 0.0f;
    return true;
  }

  if (copy.m_pArea != nullptr) {
    copy.m_bDeleteOnRemove = 0;
    copy.RemoveFromArea();
  }
  // The placement takes the item and hands back what the slot held (or
  // the item itself when it refuses).
  auto place = [&](int32_t n) {
    CItemInstance* hand = discard.item.release();
    uint32_t strref = 0xFFFFFFFFu;
    const bool done = game->SwapEquipmentSlotItem(-1, int16_t(n), hand, strref, 0xFFFF, 0, &copy) != 0;
    (done ? discard.displaced : discard.item).reset(hand);
    return done;
  };
  bool placed = place(slot);
  if (!placed && slot == kFirstQuickItemSlot)
    for (int32_t n = kFirstQuickItemSlot + 1; n <= kLastQuickItemSlot && !placed; ++n) placed = place(n);
  if (!placed) return false;
  if (slot >= kFirstWeaponSlot && slot <= kLastWeaponSlot) copy.SelectWeaponAbility(slot, 0, 0, 0);
  copy.m_bStateChanged = 1;
  copy.RefreshState();

  score = ComputeStatValueScore(copy) - ComputeStatValueScore(creature);
  if (EngineMode() != 2) WriteTempStats(creature, copy, *held);
  return true;
}

}  // namespace vortan
