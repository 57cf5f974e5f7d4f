// Quick buttons: the buttons the action bar offers for an item slot, the spells and the special abilities, their use counts and the first step of using one.
#include <algorithm>
#include <cstring>

#include "game/ButtonArray.h"
#include "area/GameArea.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

using namespace vortan::creature_detail;

namespace {

// The pointer leads into a larger record with at least eight readable bytes; the copy gives
// CResRef an array of exactly that size.
CResRef NameAt(const uint8_t* p) {
  uint8_t raw[8];
  std::memcpy(raw, p, 8);
  return CResRef(raw);
}

using ButtonList = std::unique_ptr<std::vector<CButtonData>>;

// The second argument decides how strict the match is. For kind 2, slot and index are enough: the
// key built in UseItemAbilityNow leaves the resource unset, and a launcher's button carries the
// launcher's name with the ammunition's slot.
bool SameKey(const CButtonData& a, const CButtonData& key) {
  if (a.m_kind != key.m_kind || a.m_slot != key.m_slot || a.m_index != key.m_index) return false;
  return key.m_kind == 2 || a.m_resource == key.m_resource;
}

}  // namespace

// The whole button is copied in. An index outside 0..3 is ignored, so the array cannot be overrun.
void CGameSprite::SetQuickWeaponButton(int32_t index, const CButtonData& button) {
  if (index >= 0 && index < 4) m_quickWeapons[index] = button;
}

void CGameSprite::SetQuickItemButton(int32_t index, const CButtonData& button) {
  if (index >= 0 && index < 3) m_quickItems[index] = button;
}

// An index of 0xFFFF asks for all abilities, any other value for that one alone. The result is
// either null or a list with at least one button, and GetQuickWeaponButton relies on this when it
// takes the front without checking.
ButtonList CGameSprite::GetItemButtonList(int32_t slot, uint8_t location, uint16_t index) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  // At location 1 a filled slot 34 stands in for the weapon slots: 35 is answered from it, and 36
  // to 38 offer nothing.
  if (location == 1 && m_equipment[34]) {
    if (slot == 35) slot = 34;
    else if (slot >= 36 && slot <= 38) return nullptr;
  }
  CItemInstance* item = m_equipment[slot].get();
  if (item == nullptr) {
    // An empty weapon slot offers the fist instead. The fist slot is checked first, so the nested
    // call finds an item and goes no deeper.
    if (location == 1 && slot >= 35 && slot <= 38 && m_equipment[kSlotFist])
      return GetItemButtonList(kSlotFist, location, index);
    return nullptr;
  }
  auto list = std::make_unique<std::vector<CButtonData>>();
  const int32_t count = item->GetAbilityCount();
  int32_t first = index == 0xFFFF ? 0 : index;
  // An item of type 11 offers just its first ability when all are asked for, though an explicit
  // index can still reach the others.
  int32_t last = index == 0xFFFF ? (item->GetItemType() == 11 ? 0 : count - 1) : index;
  const bool identified = (item->GetFlags() & CItemInstance::kIdentified) != 0;
  for (int32_t i = first; i <= last; ++i) {
    const uint8_t* a = item->GetAbility(i);
    if (a == nullptr) continue;
    // Bit 0x01 hides an ability until the item is identified, and bit 0x02 hides it from then on.
    // An ability with both bits is never offered.
    if (((a[1] & 0x01) && !identified) || ((a[1] & 0x02) && identified)) continue;
    if (a[2] != location) continue;
    if (a[0] == 2 && !HasLauncherFor(a, nullptr)) continue;
    if (a[0] == 4) {
      // A launcher offers the ammunition in the quivers instead.
      for (int32_t q = 11; q <= 14; ++q) {
        CItemInstance* ammo = m_equipment[q].get();
        if (ammo == nullptr) continue;
        int32_t an = ammo->GetAbilityCount();
        // A specific index picks the launcher's ability and then the ability of the same number in
        // each quiver. Ammunition without such an ability is passed over by the null test.
        int32_t af = index == 0xFFFF ? 0 : index, al = index == 0xFFFF ? an - 1 : index;
        for (int32_t j = af; j <= al; ++j) {
          const uint8_t* aa = ammo->GetAbility(j);
          if (aa == nullptr || aa[2] != location || !HasLauncherFor(aa, item)) continue;
          CButtonData b;
          b.m_icon = NameAt(aa + 4);
          b.m_targetType = aa[12];
          b.m_targetCount = aa[13];
          b.m_name = int32_t(ammo->GetName());
          b.m_tooltip = b.m_name;
          // Ammunition that neither stacks nor has charges shows 0 instead of its usage count.
          b.m_count = (ammo->GetMaxStackable() >= 2 || ammo->GetAbilityMaxCharges(j) != 0) ? ammo->GetUsageCount(j) : 0;
          b.m_kind = 2;
          b.m_slot = uint16_t(q);
          b.m_index = uint16_t(j);
          // The button describes two items: slot, index, name and count come from the ammunition,
          // the resource and the launcher fields from the launcher.
          b.m_resource = item->GetResRef();
          item->GetIcon(b.m_launcherIcon);
          b.m_launcherName = int32_t(item->GetName());
          list->push_back(b);
        }
      }
      continue;
    }
    CButtonData b;
    BuildItemButton(uint16_t(slot), uint16_t(i), b);
    if (b.m_kind == 2) list->push_back(b);
  }
  if (list->empty()) return nullptr;
  return list;
}

// Kind 3 collects item abilities, kinds 2 and 4 collect memorized spells, and any other kind gives
// an empty list. Unlike GetItemButtonList, this never returns null.
ButtonList CGameSprite::GetSpellButtonList(int32_t kind, bool onlyFirst) {
  auto list = std::make_unique<std::vector<CButtonData>>();
  m_nSpellListSecondGroup = 0;
  const CMerGame* game = vortan::GetGame();
  if (kind == 3) {
    const bool skipQuick = game != nullptr && game->m_options.m_bStupidQuickItemStuff;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      if ((slot >= 18 && slot <= 34) || (skipQuick && slot >= 15 && slot <= 17)) continue;
      ButtonList items = GetItemButtonList(slot, 3, 0xFFFF);
      if (!items) continue;
      CItemInstance* item = m_equipment[slot].get();
      for (const CButtonData& b : *items) {
        if (item != nullptr && item->GetItemType() == 11) {
          // The effect is created only to read its opcode. It belongs to this code, so the answer
          // is saved before the effect is deleted.
          CActiveEffect* e = item->CreateAbilityEffect(b.m_index, 0, nullptr);
          bool learn = e != nullptr && e->m_opcode == 147;
          delete e;
          if (learn) continue;
        }
        list->push_back(b);
        if (onlyFirst) return list;
      }
    }
    return list;
  }
  if (kind != 2 && kind != 4) return list;
  // The fourth casting block lets through only the spells marked for it.
  const bool restricted = GetLiveStats().m_spellTypeDisabled[3] != 0;
  // Returns true only to end the walk early, once onlyFirst has its button. A missing level counts
  // as empty.
  auto visit = [&](const CCreatureFileMemorizedSpellLevel* level) {
    if (level == nullptr) return false;
    for (const CCreatureFileMemorizedSpell& m : level->m_spells) {
      if (!(m.m_flags & 1) || (m.m_flags & 2)) continue;
      CResRef name = NameAt(m.m_spell);
      bool counted = false;
      // Copies of a spell share one button, so three available copies give a count of 3. The
      // search covers the whole list, so a name already added from an earlier level or group is
      // counted there.
      for (CButtonData& b : *list)
        if (b.m_resource == name) {
          ++b.m_count;
          counted = true;
          break;
        }
      if (counted) continue;
      CSpellRef spell(name);
      if (restricted && !(spell.GetFlags() & 0x4000)) continue;
      const int32_t caster = std::max<int32_t>(1, GetCasterLevelFor(name));
      const uint8_t* chosen = nullptr;
      for (int32_t i = 0; i < spell.GetAbilityCount(); ++i) {
        const uint8_t* a = spell.GetAbility(i);
        if (a == nullptr) continue;
        // Picks the last ability whose required level is within the caster's, expecting the levels
        // to ascend. Requirements of 1, 5 and 9 with caster level 7 choose the second and stop at
        // the third. The first ability is taken even when its level is too high.
        if (i == 0 || uint16_t(a[0x10] | (a[0x11] << 8)) <= caster) chosen = a;
        if (uint16_t(a[0x10] | (a[0x11] << 8)) > caster) break;
      }
      if (chosen == nullptr || chosen[2] != kind) continue;
      CButtonData b;
      b.m_icon = NameAt(chosen + 4);
      b.m_name = int32_t(spell.GetName());
      b.m_tooltip = b.m_name;
      b.m_kind = 1;
      b.m_resource = name;
      b.m_targetType = chosen[12];
      b.m_targetCount = chosen[13];
      b.m_count = 1;
      // The casting blocks are wizard, priest, innate (every other type).
      const uint16_t type = spell.GetSpellType();
      const int block = type == 1 ? 0 : type == 2 ? 1 : 2;
      b.m_bDisabled = GetLiveStats().m_spellTypeDisabled[block] != 0 ? 1 : 0;
      if (name == "SPWI110") {
        b.m_bDisabled = 1;
        b.m_name = b.m_tooltip = 11555;
      }
      list->push_back(b);
      if (onlyFirst) return true;
    }
    return false;
  };
  // Priest spells must come first, because the list size after them is stored as the start of the
  // second group. An early return here leaves that start at the 0 set above.
  for (auto& level : m_memorizationPriest)
    if (visit(level.get())) return list;
  // Where the wizard spells begin: the action bar's second spell group.
  m_nSpellListSecondGroup = int32_t(list->size());
  for (auto& level : m_memorizationWizard)
    if (visit(level.get())) return list;
  visit(m_memorizationInnate.get());
  return list;
}

// Works on a copy and ends it with one blank button, so the list has an entry even for a creature
// without special abilities.
ButtonList CGameSprite::GetSpecialAbilityButtons() {
  auto list = std::make_unique<std::vector<CButtonData>>(m_specialAbilities);
  list->push_back(CButtonData());
  return list;
}

void CGameSprite::GetQuickWeaponButton(int32_t index, CButtonData& out) {
  if (index < 0 || index > 3) return;
  // With slot 34 filled, every valid button shows that item's first ability. If there is none, the
  // caller's button stays as it was.
  if (m_equipment[34]) {
    ButtonList list = GetItemButtonList(34, 1, 0xFFFF);
    if (list) out = list->front();
    return;
  }
  out = m_quickWeapons[index];
  // A button that was never assigned is made up from the equipment: button 2 looks in slot 37,
  // then in the fist slot. If neither offers anything, it stays blank.
  if (out.m_slot != 0xFFFF) return;
  ButtonList list = GetItemButtonList(35 + index, 1, 0xFFFF);
  if (!list) list = GetItemButtonList(kSlotFist, 1, 0xFFFF);
  if (list) out = list->front();
}

void CGameSprite::UpdateQuickButtonUses(const CButtonData& key, int32_t delta, bool clear, bool clearAtZero) {
  const CMerGame* game = vortan::GetGame();
  if (!m_bGlobal && !(game != nullptr && game->IsInNpcListA(m_id))) return;
  // Computed as a signed number and held at zero: a count of 0 with a delta of -1 stays 0 instead
  // of becoming 65535.
  auto step = [&](CButtonData& b) { b.m_count = uint16_t(std::max<int32_t>(0, int32_t(b.m_count) + delta)); };
  for (CButtonData& b : m_quickWeapons)
    if (SameKey(b, key)) {
      step(b);
      if (b.m_count < 1 || clear) b = CButtonData();
      break;
    }
  for (CButtonData& b : m_quickSpells)
    if (SameKey(b, key)) {
      step(b);
      // A spell button at zero survives unless clearAtZero is set, whereas weapon and item buttons
      // are blanked as soon as they run out.
      if (clear || (b.m_count == 0 && clearAtZero)) b = CButtonData();
      break;
    }
  for (CButtonData& b : m_quickItems)
    if (SameKey(b, key)) {
      step(b);
      if (b.m_count < 1 || clear) b = CButtonData();
      break;
    }
}

void CGameSprite::RebuildActionBar(bool restore) {
  // Counted before the game is looked up, so a request made without one is still recorded.
  ++m_nActionBarRebuilds;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (restore) game->GetButtonArray().RestorePreviousState();
  else game->GetButtonArray().RefreshState();
}

// A true result also proves that a game object exists, which UpdateActionBarIfSelected depends on
// when it uses the game without a check.
bool CGameSprite::ActionBarShowsOnlyThis() const {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && m_id != -1 && game->m_selectionGroup.GetCount() == 1 &&
         game->m_selectionGroup.GetFirstId() == m_id;
}

void CGameSprite::UpdateActionBarIfSelected(int32_t value) {
  if (!ActionBarShowsOnlyThis()) return;
  const int32_t state = vortan::GetGame()->GetButtonArray().m_nState;
  // The value 255 rebuilds in any state except 101 to 106 and 111. Any other value rebuilds only
  // when the bar is in exactly that state.
  if (value == 255) {
    if (!((state >= 101 && state <= 106) || state == 111)) RebuildActionBar(true);
  } else if (state == value) {
    RebuildActionBar(true);
  }
}

// Reads m_pendingButton, so that must be set first. Returns 0 when the player still has to pick a
// target and 1 when no picking was started.
int32_t CGameSprite::PrepareButtonTarget() {
  CMerGame* game = vortan::GetGame();
  const uint8_t type = m_pendingButton.m_targetType;
  if (game == nullptr) return 1;
  switch (type) {
    case 1: game->SetInputMode(2, 0); break;
    case 3: game->SetInputMode(2, 1); break;
    case 4: game->SetInputMode(1, 0); break;
    case 5: case 6: case 7:
      game->SetInputMode(0, 0);
      m_nActionBarTimer = 100;
      UpdateActionBarIfSelected(255);
      return 1;
    default:
      return 1;
  }
  game->m_nTargetingCursor = 20;
  game->m_pendingAbility = CResRef();
  // Counts of 0 and 1 both become -1, while a count of 3 is kept as 3.
  game->m_nTargetsRemaining = m_pendingButton.m_targetCount < 2 ? -1 : m_pendingButton.m_targetCount;
  return 0;
}

namespace {
// Whether the creature stands in an area that forbids using buttons.
bool InForbiddingArea(CGameSprite& c) {
  return c.IsPartyMember() && c.m_pArea != nullptr && (c.m_pArea->m_areaFlags & 0x04);
}
}  // namespace

// Target type 5 queues the use on the creature itself; 7 uses it at once.
// A spell's cast names the spell and its caster as the target: the casting
// action reads both from the action.
static void FinishUse(CGameSprite& c, int16_t selfAction, bool spell, bool preview) {
  // A preview ends here: the pending button and the input mode are already set, but nothing is
  // queued or used.
  if (preview) return;
  const CButtonData& b = c.m_pendingButton;
  if (b.m_targetType == 5) {
    // The queue is emptied before the action is forced; the other way round the new action would
    // be wiped out as well.
    c.ClearActionQueue();
    if (spell) {
      CScriptObjectSpec self;
      self.m_Instance = c.m_id;
      CScriptAction cast(uint16_t(selfAction), self, 0, 0, 0);
      cast.m_string1 = b.m_resource.ToString();
      c.ForceAction(cast);
    } else {
      c.ForceActionAtHead(selfAction, b.m_slot);
    }
    c.m_nActionBarTimer = 75;
  } else if (b.m_targetType == 7) {
    if (spell) c.ExpendSpell(b.m_resource, false);
    else c.UseItemAbilityNow(b.m_resource, b.m_slot, b.m_index);
  }
}

void CGameSprite::UseQuickItemButton(int32_t index, bool preview) {
  if (index < 0 || index > 2) return;
  UseItemButton(m_quickItems[index], preview);
}

void CGameSprite::UseItemButton(const CButtonData& button, bool preview) {
  if (InForbiddingArea(*this)) {
    ShowStateFeedback(73, -1, CString());
    return;
  }
  // Stored before the next two calls, since both take the target type from the pending button. The
  // area test comes earlier, so a refused use leaves the previous pending button in place.
  m_pendingButton = button;
  PrepareButtonTarget();
  FinishUse(*this, 34, false, preview);
}

void CGameSprite::UseQuickSpellButton(int32_t index, bool preview) {
  if (index < 0 || index > 2) return;
  UseSpellButton(m_quickSpells[index], preview);
}

void CGameSprite::UseSpellButton(const CButtonData& button, bool preview) {
  if (InForbiddingArea(*this)) {
    ShowStateFeedback(73, -1, CString());
    return;
  }
  m_pendingButton = button;
  PrepareButtonTarget();
  FinishUse(*this, 31, true, preview);
}

void CGameSprite::UseSpecialButton(const CButtonData& button, bool preview) {
  m_pendingButton = button;
  PrepareButtonTarget();
  // Kinds 3 and 4 go the way of items, passing the button's slot with an action of their own.
  // Every other kind is cast as a spell.
  if (button.m_kind == 3) FinishUse(*this, 191, false, preview);
  else if (button.m_kind == 4) FinishUse(*this, 113, false, preview);
  else FinishUse(*this, 31, true, preview);
}

void CGameSprite::UseItemAbilityNow(const CResRef& name, int32_t slot, int32_t index) {
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) return;
  CItemInstance* item = m_equipment[slot].get();
  // The button may be older than the equipment, so the item now in the slot must still carry the
  // expected name.
  if (!(item->GetResRef() == name) || !item->IsValid()) return;
  const uint8_t* a = item->GetAbility(index);
  if (a == nullptr) return;
  CButtonData key;
  key.m_kind = 2;
  key.m_slot = uint16_t(slot);
  key.m_index = uint16_t(index);
  const bool charged = item->GetAbilityMaxCharges(index) != 0;
  const uint16_t depletion = uint16_t(a[0x24] | (a[0x25] << 8));
  // An empty ability of this depletion type stops here, before any effect is created or any charge
  // is taken.
  if (depletion == 3 && charged && item->GetUsageCount(index) == 0) {
    ShowStateFeedback(65, -1, CString());
    UpdateQuickButtonUses(key, -1, false, false);
    UpdateActionBarIfSelected(255);
    return;
  }
  const uint16_t effects = uint16_t(a[0x1E] | (a[0x1F] << 8));
  CMerGame* game = vortan::GetGame();
  for (int32_t j = 0; j < effects; ++j) {
    CActiveEffect* e = item->CreateAbilityEffect(index, j, this);
    if (e == nullptr) continue;
    e->m_sourcePoint = e->m_targetPoint = m_pos;
    e->m_sourceId = e->m_creatorId = m_id;
    const uint32_t target = e->m_target;
    // These targets send the effect itself to this creature. The message takes ownership, so the
    // continue must skip the delete at the end of the loop.
    if (target == 1 || target == 2 || target == 9) {
      e->m_flags |= 0x2;
      PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::unique_ptr<CActiveEffect>(e), 0));
      continue;
    }
    if (target >= 3 && target <= 8) {
      e->m_flags |= 0x4;
      // Target 6 used by a party member is handled like target 3: each filled character slot gets
      // its own copy, because every message owns its effect. For anyone else, the area hands the
      // effect out.
      if (target == 3 || (target == 6 && IsPartyMember())) {
        for (int32_t s = 0; game != nullptr && s < 6; ++s) {
          int32_t id = game->GetCharacterSlotId(s);
          if (id != -1) PostMessage(std::make_unique<CNetMessageAddEffect>(id, std::unique_ptr<CActiveEffect>(e->Copy()), 0));
        }
      } else if (m_pArea != nullptr) {
        const uint8_t specific = target == 7 ? m_liveTypeAI.m_Specifics : m_liveTypeAI.m_Specifics;
        m_pArea->ApplyEffectToObjects(*e, target == 5 ? 1 : 0, (target == 6 || target == 7) ? 1 : 0, specific,
                                      target == 8 ? m_id : -1, MessageQueue());
      }
    }
    // Copies went out (types 3..8); an effect of another type is not
    // delivered, so it is deleted too.
    delete e;
  }
  // The count drops only after the effects were built from the item. Nothing below UseItemCharge
  // touches the item again, and whether it had charges was noted beforehand.
  item->SetUsageCount(index, std::max(0, int32_t(item->GetUsageCount(index)) - 1));
  UseItemCharge(slot, index);
  if (charged) {
    UpdateQuickButtonUses(key, -1, false, false);
    UpdateActionBarIfSelected(255);
  }
}
