// A creature read from and written to its creature file image.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/TimerWorld.h"
#include "framework/core/Random.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/core/C2DATable.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "creature/InventoryCursor.h"
#include "rules/tables/CGameRules.h"

using F = CCreatureFileHeader;

// Maps the 38 item words of the file to inventory slots, so word 17 is slot 4. UnmarshalItems and
// Marshal both go through it, which keeps reading and writing in step. Slot 10 is the one slot not
// listed.
const uint8_t CGameSprite::kWordSlot[38] = {6,  1,  9,  5,  7,  8,  0,  2,  3,  35, 36, 37, 38,
                                            11, 12, 13, 14, 4,  15, 16, 17, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

namespace {

bool NameEmpty(const uint8_t (&name)[8]) { return name[0] == 0; }

// Compares without regard to case and stops at a shared terminator, so bytes after it do not
// matter. Names that fill all eight bytes are equal when all eight match.
bool SameName(const uint8_t (&a)[8], const uint8_t (&b)[8]) {
  for (int i = 0; i < 8; ++i) {
    if (std::toupper(a[i]) != std::toupper(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// A colour byte of 200..254 is a random colour range: the "RandColr" column
// whose row 0 holds the byte gives a random row 1..rows-1 of that column.
uint8_t ResolveColor(uint8_t c) {
  // Has to come before the range test, which would otherwise take 255 for a random range.
  if (c == 0xFF) return 0;
  if (c < 200) return c;
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules) return c;
  const C2DATable& t = rules->Table(RuleTable::RandColr);
  for (int32_t x = 0; x < t.m_nSizeX; ++x) {
    if (t.GetIntAt(CPoint(x, 0)) != c) continue;
    int32_t rows = t.m_nSizeY;
    // Gives 1 to rows-1, never the header row 0. With 11 rows and a roll of 16384 it is (10 *
    // 16384 >> 15) + 1 = 6.
    int32_t r = int32_t((int64_t(rows - 1) * (vortan::Rand15() & 0x7FFF)) >> 15) + 1;
    return uint8_t(t.GetIntAt(CPoint(x, r)));
  }
  // No column carries this byte, so the table's default cell decides.
  return uint8_t(std::atoi(t.m_default.GetString()));
}

// Null until SetSpellDisplayNameLookup is called; AddKnownSpellToList then appends without
// sorting.
vortan::SpellDisplayNameFn g_spellDisplayName = nullptr;

CString SpellName(const uint8_t (&name)[8]) {
  // A name of eight characters has no terminator, so the length is bounded by hand.
  CString s(reinterpret_cast<const char*>(name), int(strnlen(reinterpret_cast<const char*>(name), 8)));
  s.MakeUpper();
  return s;
}

}  // namespace

void vortan::SetSpellDisplayNameLookup(SpellDisplayNameFn fn) { g_spellDisplayName = fn; }

// Returns 1 when the spell was added, and 0 for an empty name or one already in the list.
int32_t CGameSprite::AddKnownSpellToList(const CCreatureFileKnownSpell& spell,
                                         std::vector<CCreatureFileKnownSpell>& list) {
  if (NameEmpty(spell.m_spell)) return 0;
  for (const auto& k : list)
    if (SameName(k.m_spell, spell.m_spell)) return 0;
  if (!g_spellDisplayName) {
    list.push_back(spell);
    return 1;
  }
  CString name = g_spellDisplayName(SpellName(spell.m_spell));
  // Finds the first entry whose display name is not less than the new one and inserts before it.
  // This keeps a sorted list sorted, and a name greater than all others goes to the end.
  auto at = std::find_if(list.begin(), list.end(), [&](const CCreatureFileKnownSpell& k) {
    return strcasecmp(g_spellDisplayName(SpellName(k.m_spell)).GetString(), name.GetString()) >= 0;
  });
  list.insert(at, spell);
  return 1;
}

// Replaces the whole creature with the contents of a file image. The order matters: the header
// comes first because colours, flags and the fist depend on it, then identity, spells and effects,
// then items, and the state is rebuilt last from all of them.
void CGameSprite::Unmarshal(const uint8_t* image, uint32_t size, int16_t facing, const char* resource) {
  m_bUnmarshalling = 1;
  // Whatever a previous image gave goes first.
  ClearAll(true);
  m_bUnmarshalling = 1;

  CCreatureFile file;
  // A null image is read as an empty one, whatever size says.
  vortan::ReadCreatureFile(std::span<const uint8_t>(image, image ? size : 0), resource, file);
  m_baseStats = file.m_header;
  uint32_t flags = m_baseStats.U32(F::kFlags);
  // Bit 0x10000 tells UnmarshalItems that the first item record is the held item; bit 0x20000
  // cancels that.
  if (flags & 0x20000) flags &= ~0x10000u;
  m_baseStats.SetU32(F::kFlags, flags);
  m_dwFlags = flags;

  for (int i = 0; i < 7; ++i) {
    m_colors[i] = ResolveColor(m_baseStats.U8(F::kColors + i));
    // The resolved colour replaces the range byte, so a random pick is made once and is what
    // Marshal later writes.
    m_baseStats.SetU8(F::kColors + i, m_colors[i]);
  }
  // Brings any facing into 0..15, negative ones included: -3 becomes 13 and 19 becomes 3.
  m_nDirection = int16_t(((facing % 16) + 16) % 16);
  m_nDesiredFacing = m_nDirection;
  ReplaceAnimation();

  std::memcpy(m_fileIdentity, file.m_identity, sizeof m_fileIdentity);
  std::memcpy(m_scriptName, file.m_scriptName, sizeof m_scriptName);
  const uint8_t* id = file.m_identity;
  CScriptObjectSpec spec(id[0], id[1], id[2], id[3], id[4], id[5], id[11], m_id);
  spec.SetIdentifiers(id[6], id[7], id[8], id[9], id[10]);
  spec.m_name = CString(reinterpret_cast<const char*>(file.m_scriptName),
                        int(strnlen(reinterpret_cast<const char*>(file.m_scriptName), 32)));
  // Changed before the three copies below, so all of them agree. Marshal takes this byte from the
  // live one.
  if (m_baseStats.U32(F::kState) & 0x800) spec.m_General = 3;
  m_liveTypeAI = spec;
  m_liveSpec = spec;
  m_fileSpec = spec;

  // Types other than 0 and 1 go to the innate list. Each spell passes through AddKnownSpellToList,
  // so duplicates in the file are dropped.
  for (const auto& k : file.m_knownSpells) {
    if (k.m_type == 0) AddKnownSpellToList(k, m_knownSpellsPriest[k.m_level]);
    else if (k.m_type == 1) AddKnownSpellToList(k, m_knownSpellsWizard[k.m_level]);
    else AddKnownSpellToList(k, m_knownSpellsInnate);
  }
  for (auto& m : file.m_memorization) {
    std::unique_ptr<CCreatureFileMemorizedSpellLevel>& slot =
        m.m_type == 0 ? m_memorizationPriest[m.m_level]
                      : m.m_type == 1 ? m_memorizationWizard[m.m_level] : m_memorizationInnate;
    // A second record for one level adds its spells to the first.
    if (slot) slot->m_spells.insert(slot->m_spells.end(), m.m_spells.begin(), m.m_spells.end());
    else slot = std::make_unique<CCreatureFileMemorizedSpellLevel>(std::move(m));
  }

  // The kit is stored as two 16-bit words with the high one first: words 0x0001 and 0x4000 give
  // 0x00014000.
  m_kit = (uint32_t(m_baseStats.U16(F::kKit)) << 16) | m_baseStats.U16(F::kKit + 2);

  m_effectFormat48 = file.m_effectFormat48;
  m_effectCount = file.m_effectCount;
  // The timed list from the file's images or records, the creature as the
  // records' owner.
  TimedEffectList().Unmarshal(file.m_effects.data(), uint32_t(file.m_effects.size()), this, !file.m_effectFormat48);
  UnmarshalItems(file.m_slots, file.m_items, (flags & 0x10000) != 0);
  m_dialogResRef = CString(reinterpret_cast<const char*>(file.m_dialog),
                           int(strnlen(reinterpret_cast<const char*>(file.m_dialog), 8)));
  m_dialogResRef.MakeUpper();
  // The first rebuild runs while the image is still being read: the rule
  // adjustments wait for a refresh of the living creature.
  m_bStateChanged = 1;
  RefreshState();
  m_bUnmarshalling = 0;
}

// Brings the creature back to an empty state before a new image is read.
void CGameSprite::ClearAll(bool removeEquippingEffects) {
  for (int i = 0; i < 7; ++i) m_knownSpellsPriest[i].clear(), m_memorizationPriest[i].reset();
  for (int i = 0; i < 9; ++i) m_knownSpellsWizard[i].clear(), m_memorizationWizard[i].reset();
  m_knownSpellsInnate.clear();
  m_memorizationInnate.reset();
  // RemoveAll skips both the unequipping and the reset of the selection when there is no owner, so
  // the owner is set first.
  m_equipment.m_pOwner = this;
  // Runs before the header and the timed effects are cleared, since unequipping is handed the
  // creature and may still need them.
  m_equipment.RemoveAll(removeEquippingEffects);
  m_baseStats = CCreatureFileHeader();
  TimedEffectList().DeleteAll();
  m_effectCount = 0;
  delete m_pDreamScript;
  m_pDreamScript = nullptr;
}

// Copies by writing a full image and reading it back, so the copy holds what an image holds.
// Writing also affects the original: Marshal removes its opcode 186 effects and, for a party
// member, the FIREELEM items.
std::unique_ptr<CGameSprite> CGameSprite::CreateCopy() {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  Marshal(image, size, facing, true);
  auto copy = std::make_unique<CGameSprite>();
  copy->InitFromImage(image, size, 0);
  // Marshal allocates the image with new[] and leaves it to the caller.
  delete[] image;
  copy->m_bCopy = 1;
  copy->m_dwFlags &= ~0x800u;
  // The flags are kept both in the member and in the header, so the cleared bit has to go into
  // both.
  copy->m_baseStats.SetU32(F::kFlags, copy->m_dwFlags);
  copy->m_dialogResRef = CString();
  return copy;
}

namespace {

std::unique_ptr<CItemInstance> ItemOf(const CCreatureFileItem& r) {
  ItemFileRecord rec;
  std::memcpy(rec.name, r.m_item, sizeof rec.name);
  rec.wear = r.m_wear;
  std::copy(r.m_usage, r.m_usage + 3, rec.usage);
  rec.flags = r.m_flags;
  return std::make_unique<CItemInstance>(rec);
}

// The record an item writes: its name as held, also without a resource, and
// its three stored counts, so that an image reads back as it was written.
CCreatureFileItem RecordOf(const CItemInstance& item) {
  ItemFileRecord rec;
  item.GetFileRecord(rec);
  CCreatureFileItem r;
  std::memcpy(r.m_item, rec.name, sizeof r.m_item);
  r.m_wear = rec.wear;
  std::copy(rec.usage, rec.usage + 3, r.m_usage);
  r.m_flags = rec.flags;
  return r;
}

// Looks at the name alone. An item whose resource cannot be found still passes and keeps its slot.
bool HasName(const CItemInstance& item) { return item.GetItemName().IsValid(); }

bool IsItemTable(const CCreatureFileItem& r) {
  return std::toupper(r.m_item[0]) == 'T' && r.m_item[1] == '2';
}

int16_t ShortCell(const CString& cell) {
  // A cell that holds no number leaves the 0 in place.
  short v = 0;
  std::sscanf(cell.GetString(), "%hd", &v);
  return v;
}

// The items a "T2..." table names, one a row: name, three counts, wear, flags.
void ReadItemTable(const CCreatureFileItem& r, std::vector<std::unique_ptr<CItemInstance>>& out) {
  C2DATable table;
  vortan::Load2DA(table, CResRef(r.m_item));
  for (int32_t y = 0; y < table.m_nSizeY; ++y) {
    CString name = table.GetAt(CPoint(0, y));
    int flags = 0;
    std::sscanf(table.GetAt(CPoint(5, y)).GetString(), "%d", &flags);
    auto item = std::make_unique<CItemInstance>(CResRef(name), uint16_t(ShortCell(table.GetAt(CPoint(1, y)))),
                                                uint16_t(ShortCell(table.GetAt(CPoint(2, y)))),
                                                uint16_t(ShortCell(table.GetAt(CPoint(3, y)))),
                                                uint16_t(ShortCell(table.GetAt(CPoint(4, y)))), uint32_t(flags));
    // Rows without an item name are left out.
    if (HasName(*item)) out.push_back(std::move(item));
  }
}

bool InMultiplayerSession() { return vortan::GetCharacterRuleServices().InMultiplayerSession(); }

}  // namespace

// Fills the inventory from the item records. The fist is made first, then the held item, the
// numbered slots, the selected weapon and finally the table items. Slot words pointing past the
// records are set to empty in the caller's structure.
void CGameSprite::UnmarshalItems(CCreatureFileItemSlots& slots, const std::vector<CCreatureFileItem>& items,
                                 bool heldItem) {
  if (!items.empty()) m_equipment.m_pOwner = this;
  // Every creature holds a fist; it is never stored.
  CString fist("FIST");
  if (m_fileSpec.m_Class == 20)
    if (const CGameRules* rules = vortan::GetActiveRules()) {
      CString monk = rules->GetMonkFistItem(m_baseStats.U8(F::kLevels));
      if (!monk.IsEmpty()) fist = monk;
    }
  m_equipment[kSlotFist] = std::make_unique<CItemInstance>(CResRef(fist), 0, 0, 0, 0, 0);
  m_selectedWeapon = kSlotFist;
  m_selectedWeaponAbility = 0;
  SyncItemFields();
  // A creature without items ends here with the fist selected.
  if (items.empty()) return;

  if (heldItem) {
    // Marshal writes the held item before all others, which is why it is record 0.
    std::unique_ptr<CItemInstance> held = ItemOf(items[0]);
    if (HasName(*held)) {
      if (InMultiplayerSession()) m_equipment.m_pHeldItem = std::move(held);
      else vortan::InventoryCursor().SetCursorItem(std::move(held));
    }
  }
  std::vector<std::unique_ptr<CItemInstance>> aside;
  for (int w = 0; w < 38; ++w) {
    uint16_t index = slots.m_words[w];
    if (index == CCreatureFileItemSlots::kEmpty) continue;
    if (index >= items.size()) {
      slots.m_words[w] = CCreatureFileItemSlots::kEmpty;
      continue;
    }
    // Only words 18 to 37, which map to slots 15 to 34, can name a table. Its items wait in aside
    // until the directly stored ones are placed, so they cannot take a slot the file assigns to
    // something else.
    if (w >= 18 && IsItemTable(items[index])) {
      ReadItemTable(items[index], aside);
      continue;
    }
    std::unique_ptr<CItemInstance> item = ItemOf(items[index]);
    if (!HasName(*item)) continue;
    int slot = kWordSlot[w];
    m_equipment[slot] = std::move(item);
    // The worn slots (words 0..8 and 17) are equipped as they are filled.
    if (w <= 8 || w == 17) {
      // Publishes the new item before Equip runs.
      SyncItemFields();
      m_equipment[slot]->Equip(*this, slot, false);
    }
  }

  uint16_t v = slots.m_words[38];
  // The word holds the slot relative to 35, as a signed number. Slot 36 is stored as 1. Slot 11 is
  // stored as -24, the word 0xFFE8, and the cast to int16_t turns it back into 11.
  int32_t slot = v == CCreatureFileItemSlots::kFist ? kSlotFist : 35 + int16_t(v);
  uint16_t ability = slots.m_words[39];
  // An item without its resource has no ability count to check: its stored
  // selection stands, so the image keeps it.
  if (slot != kSlotFist && slot >= 0 && slot < kSlotCount && m_equipment[slot] &&
      (!m_equipment[slot]->IsValid() || int32_t(ability) < m_equipment[slot]->GetAbilityCount())) {
    // Reached only for a filled slot with an acceptable ability; otherwise the fist chosen above
    // stays selected.
    m_selectedWeapon = int16_t(slot);
    m_selectedWeaponAbility = ability;
  }
  // The selection may just have changed, and the published ability has to match it before the
  // weapon is equipped.
  SyncItemFields();
  CItemInstance* weapon = m_equipment[m_selectedWeapon].get();
  if (weapon) {
    // A weapon that needs a launcher has the launcher equipped first. A negative result means
    // there is none to equip.
    int32_t launcher = FindLauncher(weapon->GetAbility(m_selectedWeaponAbility));
    if (launcher >= 0 && m_equipment[launcher]) m_equipment[launcher]->Equip(*this, launcher, false);
    weapon->Equip(*this, m_selectedWeapon, false);
  }

  // Table items take the free slots of 15..34 in row order; the rest go.
  for (auto& item : aside) {
    // The break gives each item one slot. An item that finds none is destroyed together with
    // aside.
    for (int s = 15; s <= 34; ++s) {
      if (m_equipment[s]) continue;
      m_equipment[s] = std::move(item);
      break;
    }
  }
  SyncItemFields();
}

// Writes the creature into a new image that the caller frees with delete[]. This is not a pure
// read: it can remove FIREELEM items, store local variables as effects, and it strips the opcode
// 186 effects. Without full, the image leaves out containers, the word for slot 34, local
// variables and most effects.
void CGameSprite::Marshal(uint8_t*& image, uint32_t& size, int16_t& facing, bool full) {
  // The held item: the inventory cursor's when the screen shows this party
  // member, else the one the creature keeps. The image carries a copy; the
  // cursor and the creature keep theirs.
  const CMerGame* game = vortan::GetGame();
  // Without a game, or for a creature outside the party, the slot is negative and the cursor is
  // not consulted.
  const int32_t partySlot = game ? game->GetCharacterSlot(m_id) : -1;
  vortan::IInventoryCursor& cursor = vortan::InventoryCursor();
  CItemInstance* held = nullptr;
  if (cursor.GetCursorItem() && partySlot >= 0 && cursor.GetSelectedPartySlot() == partySlot)
    held = cursor.GetCursorItem();
  else if (m_equipment.m_pHeldItem)
    held = m_equipment.m_pHeldItem.get();

  CCreatureFile file;
  file.m_header = m_baseStats;
  uint32_t flags = m_dwFlags;
  // Recomputed from what is actually held, so the flag agrees with the extra record written below.
  flags = held ? (flags | 0x10000) : (flags & ~0x10000u);
  file.m_header.SetU32(F::kFlags, flags);
  uint32_t state = m_baseStats.U32(F::kState);
  state = m_bAvailable ? (state & ~0x80000u) : (state | 0x80000);
  file.m_header.SetU32(F::kState, state);
  // The base hit points include the constitution bonus that ApplyDerivedRuleBonuses put in. It is
  // taken out for the image: 30 points with a bonus of 6 are written as 24.
  file.m_header.SetU16(F::kHitPoints, uint16_t(m_baseStats.U16(F::kHitPoints) - m_nConHitPointBonus));
  file.m_header.SetU16(F::kMaxHitPoints, uint16_t(m_baseStats.U16(F::kMaxHitPoints) - m_nConHitPointBonus));
  for (int i = 0; i < 7; ++i) file.m_header.SetU8(F::kColors + i, m_colors[i]);
  facing = m_nDirection;

  for (const auto& l : m_knownSpellsPriest) file.m_knownSpells.insert(file.m_knownSpells.end(), l.begin(), l.end());
  for (const auto& l : m_knownSpellsWizard) file.m_knownSpells.insert(file.m_knownSpells.end(), l.begin(), l.end());
  file.m_knownSpells.insert(file.m_knownSpells.end(), m_knownSpellsInnate.begin(), m_knownSpellsInnate.end());
  for (const auto& m : m_memorizationPriest)
    if (m) file.m_memorization.push_back(*m);
  for (const auto& m : m_memorizationWizard)
    if (m) file.m_memorization.push_back(*m);
  if (m_memorizationInnate) file.m_memorization.push_back(*m_memorizationInnate);

  // A party member's summoned fire elemental weapon does not outlive the
  // image.
  if (partySlot >= 0) {
    SyncItemFields();
    for (int s = 0; s < kSlotCount; ++s) {
      if (!m_equipment[s] || !(m_equipment[s]->GetItemName() == "FIREELEM")) continue;
      // Unequipped while the item still exists, then destroyed. If it was the selected weapon, the
      // fist takes over, so the selection words below do not name an empty slot.
      m_equipment[s]->Unequip(*this, s, true, false);
      m_equipment[s].reset();
      if (m_selectedWeapon == s) m_selectedWeapon = kSlotFist, m_selectedWeaponAbility = 0;
    }
    SyncItemFields();
  }

  file.ResetSlots();
  // Pushed before the inventory, which makes it record 0, where UnmarshalItems looks for it.
  if (held) file.m_items.push_back(RecordOf(*held));
  for (int w = 0; w < 38; ++w) {
    const auto& item = m_equipment[kWordSlot[w]];
    if (!item) continue;
    // A partial image leaves containers out (their contents are the game's).
    if (!full && IsContainerItem(*item)) continue;
    // The index is taken before the push, so it is that of the record about to be added. With a
    // held item the first inventory item gets 1, without one it gets 0.
    file.m_slots.m_words[w] = uint16_t(file.m_items.size());
    file.m_items.push_back(RecordOf(*item));
  }
  if (m_selectedWeapon != kSlotFist) {
    // The reverse of the reading side: slot 36 becomes 1, and a quiver slot such as 11 becomes a
    // negative number stored in 16 bits. With the fist selected, both words keep their reset
    // values.
    file.m_slots.m_words[38] = uint16_t(m_selectedWeapon - 35);
    file.m_slots.m_words[39] = m_selectedWeaponAbility;
  }
  // Without `full` the slot-34 item keeps its record but loses its slot.
  if (!full) file.m_slots.m_words[37] = CCreatureFileItemSlots::kEmpty;

  // Starts from the bytes read from the file, then overwrites them in the order Unmarshal takes
  // them apart: identifiers in 6 to 10, alignment in 11. The general byte comes from the live
  // identity, the others from the file's own.
  std::memcpy(file.m_identity, m_fileIdentity, sizeof file.m_identity);
  const CScriptObjectSpec& spec = m_fileSpec;
  file.m_identity[0] = spec.m_EnemyAlly;
  file.m_identity[1] = m_liveTypeAI.m_General;
  file.m_identity[2] = spec.m_Race;
  file.m_identity[3] = spec.m_Class;
  file.m_identity[4] = spec.m_Specifics;
  file.m_identity[5] = spec.m_Gender;
  std::memcpy(file.m_identity + 6, spec.m_Identifiers, 5);
  file.m_identity[11] = spec.m_Alignment;
  // Another player's creature wearing the belt of gender change is written
  // with its own gender.
  if (InMultiplayerSession() && !m_bLocallyControlled && m_equipment[2] &&
      m_equipment[2]->GetItemName() == "BELT05") {
    // Swaps 1 and 2 and leaves other values alone. The else keeps a byte just set to 2 from being
    // turned back.
    if (file.m_identity[5] == 1) file.m_identity[5] = 2;
    else if (file.m_identity[5] == 2) file.m_identity[5] = 1;
  }
  std::memcpy(file.m_scriptName, m_scriptName, sizeof file.m_scriptName);
  // Zeroed first, so a short name is padded with zeros; a name of eight characters fills the field
  // without a terminator.
  std::memset(file.m_dialog, 0, sizeof file.m_dialog);
  std::memcpy(file.m_dialog, m_dialogResRef.GetString(),
              std::min<size_t>(8, std::strlen(m_dialogResRef.GetString())));
  // Images always; a full image carries the local variables, a partial one
  // only the effects that outlast death (timing mode 9) and no variables,
  // not even ones a full image stored before.
  if (full && m_pLocalVariables) m_pLocalVariables->StoreAsEffects(*this);
  file.m_effectFormat48 = false;
  if (full) {
    std::unique_ptr<uint8_t[]> stored;
    // Runs after the local variables have been stored as effects, otherwise they would not be in
    // the bytes. The buffer belongs to stored and is copied before it is freed.
    const uint32_t bytes = TimedEffectList().Marshal(stored, true, false, true);
    file.m_effects.assign(stored.get(), stored.get() + bytes);
  } else {
    vortan::ByteWriter out;
    // GetNext returns the current effect and moves the position on, so the loop has no step of its
    // own.
    for (POSITION p = TimedEffectList().GetHeadPosition(); p != nullptr;) {
      const auto* e = static_cast<const CActiveEffect*>(TimedEffectList().GetNext(p));
      if (e->m_timing == 9 && e->m_opcode != vortan::kOpcodeStoredVariable)
        static_cast<const EffectFileRecord&>(*e).Write(out);
    }
    file.m_effects = out.take();
  }

  // The image bytes are complete before the removals below, which is what lets those effects still
  // travel with it.
  std::vector<uint8_t> bytes = vortan::WriteCreatureFile(file);
  // The effects of opcode 186 travel with the image written and leave the
  // creature here.
  TimedEffectList().RemoveByOpcode(*this, 186);
  EquippedEffects().RemoveByOpcode(*this, 186);
  size = uint32_t(bytes.size());
  image = new uint8_t[bytes.size()];
  std::memcpy(image, bytes.data(), bytes.size());
}

// Changes the stored header and then rebuilds, since the derived stats still reflect the old
// header. The changed mark is set before RefreshState is called.
void CGameSprite::Strengthen(bool experience, bool gold) {
  vortan::StrengthenHeader(m_baseStats, m_fileSpec.m_EnemyAlly, experience, gold);
  m_bStateChanged = 1;
  RefreshState();
}

// The counterpart of Strengthen, with the same need for a rebuild afterwards.
void CGameSprite::Weaken(bool experience, bool gold) {
  vortan::WeakenHeader(m_baseStats, m_fileSpec.m_EnemyAlly, experience, gold);
  m_bStateChanged = 1;
  RefreshState();
}

// Brings the creature in line with the mode, acting only when its marker and the wanted state
// differ. An exempt creature counts as mode off, so one that is already marked is weakened again.
void CGameSprite::ApplyStrengtheningMode(bool modeOn, bool experience, bool gold) {
  // Creatures with no hit points left are not touched, whatever their marker says.
  if (int16_t(m_baseStats.U16(F::kHitPoints)) < 1) return;
  bool on = modeOn && !vortan::StrengtheningExempt(m_baseStats, m_fileSpec.m_EnemyAlly);
  bool marked = m_baseStats.U8(F::kStrengthened) != 0;
  if (marked && !on) Weaken(experience, gold);
  else if (!marked && on) Strengthen(experience, gold);
  else return;
}

bool CGameSprite::IsContainerItem(CItemInstance& item) { return item.GetItemType() == kItemTypeContainer; }

// Returns how many effects went, taken from the list's length before and after.
uint32_t CGameSprite::RemoveTimedEffectsOfOpcode(uint32_t opcode) {
  CEffectList& list = TimedEffectList();
  const int before = list.GetCount();
  list.RemoveByOpcode(*this, opcode);
  return uint32_t(before - list.GetCount());
}

// Gives a point behind the creature, opposite to where it faces. Facings run 0 to 15 with 0 south,
// 4 west, 8 north and 12 east. With w = 20, facing 4 moves the point by +20 in x, facing 8 by +15
// in y, and diagonal facings move it in both.
CPoint CGameSprite::AnimationOffset(const CPoint& position, int32_t w, int16_t facing) {
  CPoint p = position;
  // Wraps to 0..15, so -1 counts as 15.
  int32_t f = facing & 15;
  if (f >= 2 && f <= 7) p.x += w;
  else if (f >= 10) p.x -= w;
  // Vertical distances are three quarters of horizontal ones, matching the 4/3 scaling of y in
  // GetDirectionTo.
  int32_t dy = w * 3 / 4;
  if (f >= 6 && f <= 11) p.y += dy;
  else if (f <= 3 || f >= 14) p.y -= dy;
  return p;
}
