// Small creature queries and operations: interaction, sequences, quick buttons, spells, class text, light, thief skills, bags, flags.
#include <algorithm>
#include <cstring>
#include <memory>

#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureOrders.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"

namespace {

using F = CCreatureFileHeader;
// Marks a button field that names no slot or ability. It has to be tested before the value is used
// as an index.
constexpr uint16_t kNoSlot = 0xFFFF;

// The text goes into its own string before the spell reference is released, so the caller has
// nothing to release afterwards.
CString SpellNameText(const uint8_t (&resource)[8]) {
  CSpellRef spell{CResRef(resource)};
  CString text = GetStrrefText(spell.GetName());
  spell.Release();
  return text;
}

// Only the first byte decides: a name that starts with zero counts as empty whatever the other
// seven bytes hold.
bool EmptyName(const uint8_t (&resource)[8]) { return resource[0] == 0; }

}  // namespace

// A cutscene or a dialog refuses first, then the lowest flag bit. Without a game object the
// cutscene test is skipped, so the answer rests on the creature alone.
bool CGameSprite::CanInteract() const {
  const CMerGame* game = vortan::GetGame();
  if ((game != nullptr && game->m_bCutscene) || m_bInDialog) return false;
  return (m_dwFlags & 0x1) == 0;
}

// Sequences 0 and 8 are swapped to suit the selected ability: an ability whose first byte is 2
// needs 8, any other needs 0. Sequence 8 with an ability of type 4 therefore becomes 0. Other
// sequences pass through unchanged.
void CGameSprite::AdjustAttackSequence(uint8_t& sequence) {
  if (sequence != 0 && sequence != 8) return;
  CItemInstance* item = m_selectedWeapon >= 0 && m_selectedWeapon < kSlotCount ? m_equipment[m_selectedWeapon].get()
                                                                                 : nullptr;
  const uint8_t* a = item != nullptr ? item->GetAbility(m_selectedWeaponAbility) : nullptr;
  // A weapon slot out of range, an empty slot and a missing ability all end up as null here and
  // share sequence 7.
  if (a == nullptr) {
    sequence = 7;
    return;
  }
  if (sequence == 0 && a[0] == 2) sequence = 8;
  else if (sequence == 8 && a[0] != 2) sequence = 0;
}

// The button number comes from the interface: only 0..2 name a button.
void CGameSprite::RefreshQuickItemName(int32_t button) {
  if (button < 0 || button > 2) return;
  CButtonData& b = m_quickItems[button];
  if (b.m_slot == kNoSlot || b.m_slot >= kSlotCount || !m_equipment[b.m_slot]) return;
  const uint32_t name = m_equipment[b.m_slot]->GetName();
  b.m_name = int32_t(name);
  b.m_tooltip = int32_t(name);
}

// Takes over both pointers. The item is expected to be the one held in the given slot, and a slot
// out of range means that no slot holds it.
void CGameSprite::DestroyTemporary(CGameSprite* creature, int32_t slot, CItemInstance* item) {
  if (creature == nullptr) {
    delete item;
    return;
  }
  // The slot gives up ownership without deleting. Otherwise the item would be freed once by the
  // line below and again when the creature is destroyed.
  if (slot >= 0 && slot < kSlotCount) creature->m_equipment[slot].release();
  delete item;
  // The registry and the deferred messages are cleared while the creature still exists, since both
  // calls read from it or are given its pointer.
  CObjectRegistry::Remove(creature->m_id);
  if (CMerGame* game = vortan::GetGame()) game->RemoveDeferredMessage(creature);
  delete creature;
}

// One of three routes is enough: a character slot, a controller id, or the NPC list. The
// controller test needs no game object, so the answer can be true without one.
bool CGameSprite::IsPartyMemberOrListedNpc() const {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && m_id != -1 && game->GetCharacterSlot(m_id) != -1) return true;
  if (m_nControllerId != -1) return true;
  return game != nullptr && game->IsInNpcListA(m_id);
}

// Returns the slot of the usable item with the lowest value, or -1 when none qualifies. The
// comparison is strict, so the earliest slot wins a tie: values 5, 3 and 3 in slots 2, 4 and 7
// give slot 4.
int16_t CGameSprite::FindIdentifyItem() {
  CMerGame* game = vortan::GetGame();
  const CGameRules* rules = vortan::GetActiveRules();
  if (game == nullptr || rules == nullptr) return -1;
  int16_t best = -1;
  int32_t bestValue = 0;
  for (int16_t s = 0; s < kSlotCount; ++s) {
    CItemInstance* item = m_equipment[s].get();
    if (item == nullptr || item->GetUsageCount(0) == 0) continue;
    uint32_t strref = 0;
    if (!game->CanPartyMemberUseItem(game->GetPortraitIndex(m_id), item, strref)) continue;
    const int32_t value = rules->GetItemSpecValue(item->GetItemName(), 1);
    if (value < 0) continue;
    // Negative values were skipped above, so zero cannot be beaten and the search can stop.
    if (value == 0) return s;
    if (best == -1 || value < bestValue) best = s, bestValue = value;
  }
  return best;
}

// The position in the table is the skill number, so entries cannot be reordered. A number outside
// 0..7 gives -1 instead of a read past the end.
int32_t CGameSprite::GetThiefSkillName(int32_t skill) {
  static const int32_t kNames[] = {0xF0046E, 0xF0046C, 0xF003EB, 0xF0045A, 0xF003FB, 0xF003B2, 0xF004A3, 0xF004B3};
  return skill >= 0 && skill <= 7 ? kNames[skill] : -1;
}

// Uses the same skill numbers as GetThiefSkillName, so the two tables must stay in step.
int32_t CGameSprite::GetThiefSkillDescription(int32_t skill) {
  static const int32_t kTexts[] = {0xF001BE, 0xF001B9, 0xF0013A, 0xF001B3, 0xF00172, 0xF00139, 0xF001CA, 0xF001DD};
  return skill >= 0 && skill <= 7 ? kTexts[skill] : -1;
}

void CGameSprite::RemoveVisualEffectCell(const CResRef& name, int32_t mode) {
  if (m_nVisualEffectId == -1 || (mode != 1 && mode != 2)) return;
  CAreaObject* object = nullptr;
  // The stored id may no longer lead to an object, or may lead to one that is not a composite.
  // Both cases leave everything as it is.
  if (CObjectRegistry::Lookup(m_nVisualEffectId, object) != CObjectRegistry::kFound) return;
  if (auto* composite = dynamic_cast<CVEFComposite*>(object)) {
    composite->RemoveChildByName(std::string(static_cast<const char*>(name.ToString())), mode);
  }
}

void CGameSprite::SetDialogPair(int32_t inDialog, int32_t role) {
  // Normalised before narrowing: a plain cast would turn 256 into 0 and lose the dialog state.
  m_bInDialog = uint8_t(inDialog ? 1 : 0);
  m_nDialogRole = role;
}

bool CGameSprite::CanLearnSpell(const CActiveEffect& effect) {
  if (effect.m_opcode != 147) return false;
  if (!m_liveSpec.IsClass(1, 1) && !m_liveSpec.IsClass(5, 1)) return false;
  CSpellRef spell(effect.m_resource);
  // Spell levels count from 1 and the known spell lists from 0. An invalid record gives -1, which
  // the range test below refuses.
  const int32_t level = spell.IsValid() ? int32_t(spell.GetLevel()) - 1 : -1;
  const uint32_t exclusion = spell.IsValid() ? spell.GetExclusionFlags() : 0;
  spell.Release();
  if ((exclusion & GetKitFlags()) != 0) return false;
  const CGameRules* rules = vortan::GetActiveRules();
  // This test must come before the list is indexed. With a maximum level of 5, a level 5 spell has
  // index 4 and passes, while a level 6 spell has index 5 and is refused.
  if (level < 0 || level > 8 || rules == nullptr || level >= rules->GetMaxSpellLevelByInt(m_derivedStats)) return false;
  const auto& known = m_knownSpellsWizard[level];
  for (const CCreatureFileKnownSpell& k : known) {
    if (CResRef(k.m_spell) == effect.m_resource) return false;
  }
  return int32_t(known.size()) < rules->GetMaxSpellsPerLevelByInt(m_derivedStats);
}

// Ascending by the spells' names; among equal names the available copies
// first, otherwise the earlier order. Entries without a resource go.
void CGameSprite::SortMemorizedSpells() {
  auto sortList = [](std::vector<CCreatureFileMemorizedSpell>& list) {
    std::vector<CCreatureFileMemorizedSpell> pending;
    // The swap empties the caller's list, which is then rebuilt by insertion. The names vector
    // runs parallel to it, so both inserts below must use the same position.
    pending.swap(list);
    std::vector<CString> names;
    for (const CCreatureFileMemorizedSpell& entry : pending) {
      if (EmptyName(entry.m_spell)) continue;
      const CString name = SpellNameText(entry.m_spell);
      size_t at = 0;  // the head when nothing qualifies
      for (size_t i = list.size(); i-- > 0;) {
        const int cmp = std::strcmp(names[i], name);
        // The backward scan stops at the first entry that may stay in front. For equal names, an
        // available copy arriving after a used one compares 1 <= 0 and moves ahead. Equal flags
        // stop the scan, which keeps the earlier order.
        if (cmp < 0 || (cmp == 0 && (entry.m_flags & 1) <= (list[i].m_flags & 1))) {
          at = i + 1;
          break;
        }
      }
      list.insert(list.begin() + long(at), entry);
      names.insert(names.begin() + long(at), name);
    }
  };
  for (auto& level : m_memorizationPriest) {
    if (level) sortList(level->m_spells);
  }
  for (auto& level : m_memorizationWizard) {
    if (level) sortList(level->m_spells);
  }
  if (m_memorizationInnate) sortList(m_memorizationInnate->m_spells);
}

CString CGameSprite::GetClassText() {
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr) return CString();
  const uint32_t kit = GetKit();
  auto text = [&](uint8_t cls, uint32_t k) {
    return GetStrrefText(uint32_t(rules->GetClassTextColumn3(cls, k, m_dwFlags)));
  };
  uint8_t first = 0, second = 0;
  m_liveTypeAI.GetClassPair(first, second);
  // Equal halves mean a single class. Its kit text is preferred, and the results -1 and -2 fall
  // back to the text for kit 0.
  if (first == second) {
    const int32_t ref = rules->GetClassTextColumn3(first, kit, m_dwFlags);
    return ref == -1 || ref == -2 ? text(first, 0) : GetStrrefText(uint32_t(ref));
  }
  // The first class is given the kit only when the kit belongs to it; otherwise its plain class
  // text is used.
  CString out = text(first, rules->GetKitClass(kit) == first ? kit : 0);
  out += "\n\n";
  const uint8_t cls = m_liveTypeAI.m_Class;
  // The note follows the first class when its level does not exceed the second's. Levels 7 and 7
  // show it, levels 8 and 7 do not.
  if (m_derivedStats.GetClassLevel(cls, first) <= m_derivedStats.GetClassLevel(cls, second)) {
    out += "(" + GetStrrefText(0xF00404) + ")\n";
  }
  out += text(second, kit);
  return out;
}

// Brightness is weighted to 0..100, with red in the low byte, and measured against a reference
// colour whose brightness is 43. White gives (100 - 43) * 100 / 57 = 100, halved to 50. Black
// gives -75, which the shift rounds down to -38.
int8_t CGameSprite::LightLevelOf(uint32_t colour) {
  auto luminance = [](uint32_t c) {
    return int32_t(((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114) / 2550);
  };
  const int32_t reference = luminance(100 | (100 << 8) | (200 << 16));
  const int8_t scaled = int8_t((luminance(colour) - reference) * 100 / (100 - reference));
  return int8_t(scaled >> 1);
}

// The world tint is white until the video object carries it, so a tinted
// area's light reads as its light map.
int8_t CGameSprite::GetLightLevel() {
  if (m_pArea == nullptr) return LightLevelOf(0);
  const uint8_t kind = m_drawListKind;
  CPoint p = m_pos;
  // Only y moves, by the creature's height plus the area's offset, and that offset is looked up at
  // the unshifted position.
  p.y += m_posZ + m_pArea->GetHeightOffset(m_pos, kind);
  uint32_t colour = m_pArea->GetLightingAt(p, kind);
  const uint8_t type = m_pArea->m_areaFlags;
  if ((type & 0x02) && !((type & 0x40) && (m_pArea->m_nAreaFlagWord & 0x0200))) {
    const uint32_t tint = 0xFFFFFF;
    uint32_t lit = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      lit |= ((((colour >> shift) & 0xFF) * ((tint >> shift) & 0xFF)) / 255) << shift;
    }
    colour = lit;
  }
  return LightLevelOf(colour);
}

void CGameSprite::RollAreaStrike() {
  if (m_pArea == nullptr) return;
  int32_t x = 0, y = 0;
  m_pArea->m_pViewport->GetViewPosition(x, y);
  const CRect rect = m_pArea->m_pViewport->GetViewportRect();
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Only a creature inside the visible part of the area can be struck. The left and top edges
  // count as inside, the right and bottom edges as outside.
  if (m_pos.x < x || m_pos.x >= x + w || m_pos.y < y || m_pos.y >= y + h) return;
  int32_t chance = 30;
  if (CItemInstance* armour = m_equipment[1].get()) {
    const uint16_t code = armour->GetAnimationCode();
    const char a = char(code >> 8), b = char(code & 0xFF);  // the first letter is the high byte
    // A code of 0x3441 reads as '4' then 'A' and gives 100, while 0x3457 ends in 'W' and keeps the
    // default of 30.
    if (b != 'W') chance = a == '4' ? 100 : a == '3' ? 65 : 30;
  }
  // Scales 15 random bits to 0..99. The largest, 32767 * 100 >> 15, is 99, so a chance of 100
  // always passes and a chance of 30 passes on rolls 0 to 29.
  if (((vortan::Rand15() & 0x7FFF) * 100 >> 15) >= chance) return;
  CScriptAction strike(181, GetAIType(), 0, 0, 0);
  strike.m_string1 = "SpWi938";
  PostMessage(std::make_unique<CNetMessageAddAction>(m_id, -1, strike));  // the area sends it
}

// The button number comes from the interface: only 0..3 name a button.
void CGameSprite::SelectQuickWeapon(int32_t button) {
  if (button < 0 || button > 3) return;
  CMerGame* game = vortan::GetGame();
  // When slot 34 is filled, the button changes no weapon and goes straight on to choosing a
  // target.
  if (!m_equipment[34]) {
    if (game != nullptr) game->m_nTargetsRemaining = -1;
    // The button as the action bar shows it: a slot whose button was never
    // built (a creature made from its file) offers the weapon in it.
    CButtonData b;
    GetQuickWeaponButton(button, b);
    if (b.m_slot == kNoSlot || b.m_index == kNoSlot) return;
    // Taken before the selection below, after which a first press could not be told from a
    // repeated one. A first press only selects; pressing the selected weapon again goes on to
    // targeting.
    const bool wasSelected = m_selectedWeapon == int16_t(b.m_slot);
    m_nLastWeaponSlot = int16_t(b.m_slot);
    m_nLastWeaponAbility = int16_t(b.m_index);
    SelectWeaponAbility(int16_t(b.m_slot), b.m_index, 1, 1);
    m_nActionFlag = 1;
    if (!wasSelected) return;
  }
  if (game == nullptr) return;
  game->SetInputMode(2, 0);
  game->m_nTargetingCursor = 12;
  game->m_pendingAbility = CResRef();
  game->m_nTargetsRemaining = -1;
}

// Without a stored name the portrait slot is encoded as -2 - slot, so slot 3 gives -5. The result
// is never -1. A creature without a slot, or without a game object, shares -2 with slot 0.
int32_t CGameSprite::GetNameStrRef() const {
  const int32_t name = int32_t(m_baseStats.U32(F::kLongName));
  if (name != -1) return name;
  const CMerGame* game = vortan::GetGame();
  int32_t slot = game != nullptr ? game->GetPortraitSlot(m_id) : 0;
  if (slot < 0) slot = 0;
  return -2 - slot;
}

// Skill 7 has no field of its own: it is the average of skills 3 and 4, bonuses included, rounded
// towards zero, so 30 and 45 give 37. The bonuses stay zero for baseOnly or when no rules are
// active.
int32_t CGameSprite::GetThiefSkill(uint8_t skill, int32_t, bool baseOnly) const {
  static const uint16_t kFields[7] = {0x6A, 0x67, 0x69, 0x68, 0x45, 0x64, 0x65};
  int32_t bonus[7] = {};
  if (!baseOnly) {
    if (const CGameRules* rules = vortan::GetActiveRules()) {
      rules->GetRaceDexThiefSkills(m_fileSpec, GetLiveStats(), bonus[0], bonus[1], bonus[2], bonus[3], bonus[4],
                                   bonus[5], bonus[6]);
    }
  }
  auto value = [&](int i) { return int32_t(m_baseStats.U8(kFields[i])) + bonus[i]; };
  if (skill <= 6) return value(skill);
  if (skill == 7) return (value(3) + value(4)) / 2;
  return 0;
}

// The mask holds the bits that HasSchoolKit gives to schools 1 to 8 and 10. The bit for school 9,
// 0x4000, is not part of it.
bool CGameSprite::IsSchoolSpecialist() const { return (GetKit() & 0x80003FC0u) != 0; }

bool CGameSprite::HasSchoolKit(uint8_t school) const {
  if (school < 1 || school > 10) return false;
  // Schools 1 to 9 take consecutive bits, so school 4 is 0x40 << 3 = 0x200. School 10 breaks the
  // run and uses the top bit.
  const uint32_t bit = school == 10 ? 0x80000000u : (0x40u << (school - 1));
  return (GetKit() & bit) != 0;
}

void CGameSprite::RefreshMemorizedSpellsBySlots() {
  auto refresh = [](CCreatureFileMemorizedSpellLevel* level, uint16_t slots) {
    if (level == nullptr) return;
    // Only sets the bit and never clears it. With five spells and three slots, the first three
    // become available and the last two keep their state. Innate spells below have no slot limit.
    for (size_t i = 0; i < level->m_spells.size() && i < slots; ++i) level->m_spells[i].m_flags |= 1;
  };
  const CCreatureStats& live = GetLiveStats();
  for (int i = 0; i < 7; ++i) refresh(m_memorizationPriest[i].get(), live.m_priestMemorization[i].m_countEffective);
  for (int i = 0; i < 9; ++i) refresh(m_memorizationWizard[i].get(), live.m_wizardMemorization[i].m_countEffective);
  if (m_memorizationInnate) {
    for (auto& spell : m_memorizationInnate->m_spells) spell.m_flags |= 1;
  }
}

void CGameSprite::RemoveBagItems() {
  for (int s = 0; s < kSlotCount; ++s) {
    CItemInstance* item = m_equipment[s].get();
    if (item == nullptr || item->GetItemType() != kItemTypeContainer) continue;
    // The selection moves to the fist first, so it does not go on naming a slot that is about to
    // be emptied.
    if (m_selectedWeapon == s) {
      m_selectedWeapon = kSlotFist;
      m_selectedWeaponAbility = 0;
    }
    SyncItemFields();
    // Unequip works on the live item and the reset then destroys it, so these two steps cannot
    // change places.
    item->Unequip(*this, s, true, false);
    m_equipment[s].reset();
  }
}

void CGameSprite::RemoveStateOverlay(uint32_t id) {
  // Every overlay with the id goes, not just the first, and the rest keep their order.
  m_stateOverlays.erase(std::remove_if(m_stateOverlays.begin(), m_stateOverlays.end(),
                                       [id](const CStateOverlay& o) { return uint32_t(o.m_id) == id; }),
                        m_stateOverlays.end());
}

// The timed effects whose parent resource is the name go.
void CGameSprite::RemoveEffectsBySource(const CResRef& source) {
  if (!source.IsValid()) return;
  CEffectList& list = TimedEffectList();
  const int before = list.GetCount();
  list.RemoveBySource(*this, source);
  const uint32_t removed = uint32_t(before - list.GetCount());
  // Clamped because the subtraction is unsigned: a count of 2 with 3 removed gives 0 instead of
  // wrapping to a huge number.
  m_effectCount = m_effectCount > removed ? m_effectCount - removed : 0;
}

// Changes only the first slot that holds the named item; later copies keep their flags. A nonzero
// second number sets the mask bits and zero clears them, so flags 5 with mask 4 become 1. Returns
// -1 when the item was found and -2 when not.
int16_t CGameSprite::SetItemFlagsAction(const CScriptAction& action) {
  CString wanted = action.m_string1;
  wanted.MakeUpper();
  for (int s = 0; s < kSlotCount; ++s) {
    CItemInstance* item = m_equipment[s].get();
    if (item == nullptr || !(item->GetItemName() == CResRef(wanted))) continue;
    const uint32_t mask = uint32_t(action.m_number1);
    item->SetFlags(action.m_number2 ? (item->GetFlags() | mask) : (item->GetFlags() & ~mask));
    return int16_t(0xFFFF);
  }
  return int16_t(0xFFFE);
}
