// A creature's quick weapon, item and spell buttons rebuilt from its slots and its memorised spells.
#include <cstring>
#include <memory>

#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"

namespace {

CResRef NameAt(const uint8_t* p) {
  // The name field is exactly 8 bytes and need not end in zero, so it is copied by length.
  uint8_t raw[8];
  std::memcpy(raw, p, 8);
  return CResRef(raw);
}

// Reads low byte first whatever the alignment: 0x34, 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Indexed by the launcher kind an ability asks for. Entry 0 only fills the place, since
// LauncherFits refuses kind 0.
constexpr uint16_t kLauncherTypes[4] = {0, 15, 27, 18};
constexpr size_t kAbilityLauncher = 0x10;

}  // namespace

bool CGameSprite::LauncherFits(uint8_t kind, uint16_t itemType) {
  return kind >= 1 && kind <= 3 && itemType == kLauncherTypes[kind];
}

int32_t CGameSprite::FindLauncher(const uint8_t* ability) {
  // Only abilities of type 2 look for a launcher. The search covers the four weapon slots 35 to
  // 38, and the first fit wins.
  if (!ability || ability[0] != 2) return -1;
  uint8_t kind = ability[kAbilityLauncher];
  if (kind < 1 || kind > 3) return -1;
  for (int32_t s = 35; s <= 38; ++s) {
    CItemInstance* item = m_equipment[s].get();
    if (item && LauncherFits(kind, item->GetItemType())) return s;
  }
  return -1;
}

bool CGameSprite::HasLauncherFor(const uint8_t* ability, CItemInstance* launcher) {
  if (!ability) return false;
  uint8_t kind = ability[kAbilityLauncher];
  // A launcher passed in is judged alone, so kind 0 fails here although it passes below, where no
  // launcher is needed.
  if (launcher) return LauncherFits(kind, launcher->GetItemType());
  if (kind == 0) return true;
  if (kind > 3) return false;
  for (int32_t s = 35; s <= 38; ++s) {
    CItemInstance* item = m_equipment[s].get();
    if (item && LauncherFits(kind, item->GetItemType())) return true;
  }
  return false;
}

bool CGameSprite::HasLauncherFor(uint16_t slot, uint16_t index) {
  if (slot >= kSlotCount) return false;
  CItemInstance* item = m_equipment[slot].get();
  return item && HasLauncherFor(item->GetAbility(index), nullptr);
}

int32_t CGameSprite::FindLauncherSlot(uint16_t slot, uint16_t index) {
  if (slot >= kSlotCount) return -1;
  CItemInstance* item = m_equipment[slot].get();
  return item ? FindLauncher(item->GetAbility(index)) : -1;
}

void CGameSprite::RefreshQuickSlotButton(int32_t n) {
  // Buttons 1 to 4 map to slots 35 to 38 and buttons 5 to 7 to slots 15 to 17. Other numbers are
  // ignored.
  if (n >= 1 && n <= 4) BuildItemButton(uint16_t(34 + n), 0, m_quickWeapons[n - 1]);
  else if (n >= 5 && n <= 7) BuildItemButton(uint16_t(n + 10), 0, m_quickItems[n - 5]);
}

void CGameSprite::BuildItemButton(uint16_t slot, uint16_t index, CButtonData& b) {
  // Every early return leaves the button as it was, so a caller wanting an empty button must clear
  // it beforehand.
  if (slot == 0xFFFF || index == 0xFFFF || slot >= kSlotCount || !m_equipment[slot]) return;
  CItemInstance& item = *m_equipment[slot];
  const uint8_t* ability = item.GetAbility(index);
  if (!ability) return;
  uint8_t type = ability[0];
  if (type == 4) return;
  // An ability whose launcher is not equipped gets no new button data.
  if (type == 2 && !HasLauncherFor(ability, nullptr)) return;
  b.m_icon = NameAt(ability + 4);
  b.m_name = int32_t(item.GetName());
  b.m_kind = 2;
  b.m_resource = item.GetResRef();
  b.m_slot = slot;
  b.m_index = index;
  b.m_targetType = ability[12];
  b.m_targetCount = ability[13];
  const CGameRules* rules = vortan::GetActiveRules();
  int32_t tip = rules ? rules->GetTooltipEntry(item.GetResRef().ToString(), index) : -1;
  // Items without a tooltip entry show their name instead.
  b.m_tooltip = tip != -1 ? tip : b.m_name;
  // Only stackable or charged items show a number; for the rest the count is 0.
  b.m_count = (item.GetMaxStackable() >= 2 || item.GetAbilityMaxCharges(index) != 0) ? item.GetUsageCount(index) : 0;
  int32_t launcher = FindLauncher(ability);
  if (launcher >= 0 && launcher < kSlotCount && m_equipment[launcher]) {
    CItemInstance& li = *m_equipment[launcher];
    li.GetIcon(b.m_launcherIcon);
    b.m_launcherName = int32_t(li.GetName());
  }
}

void CGameSprite::BuildSpellButton(const CResRef& spell, CButtonData& b) {
  CString name = spell.ToString();
  if (name.IsEmpty()) return;
  // Counts the copies of this spell whose flag bit 1 is set. A missing level counts as none.
  auto count = [&](const std::unique_ptr<CCreatureFileMemorizedSpellLevel>& level) {
    uint32_t n = 0;
    if (!level) return n;
    for (const CCreatureFileMemorizedSpell& m : level->m_spells)
      if ((m.m_flags & 1) && NameAt(m.m_spell) == spell) ++n;
    return n;
  };
  // The lists are tried in turn and not added together: wizard spells count only if no priest copy
  // was found, and innate ones only if both gave none.
  uint32_t copies = 0;
  for (const auto& l : m_memorizationPriest) copies += count(l);
  if (copies == 0)
    for (const auto& l : m_memorizationWizard) copies += count(l);
  if (copies == 0) copies = uint8_t(count(m_memorizationInnate));
  CSpellRef ref(spell);
  int32_t caster = vortan::GetItemCreatureServices().GetCasterLevel(*this, spell, 1);
  // A caster level below 1 is raised to 1, so first-level abilities still qualify.
  int32_t level = caster > 1 ? caster : 1;
  const uint8_t* taken = nullptr;
  // Relies on abilities being ordered by required level, as it stops at the first one too high.
  // With requirements 1, 5 and 9, level 7 takes the second.
  for (int32_t i = 0; i < ref.GetAbilityCount(); ++i) {
    const uint8_t* a = ref.GetAbility(i);
    if (!a || U16(a + 0x10) > level) break;
    taken = a;
  }
  // With no ability within reach the button keeps its earlier contents.
  if (!taken) return;
  b.m_icon = NameAt(taken + 4);
  b.m_name = b.m_tooltip = int32_t(ref.GetName());
  b.m_kind = 1;
  b.m_resource = spell;
  b.m_targetType = taken[12];
  b.m_targetCount = taken[13];
  b.m_count = uint16_t(copies);
}
