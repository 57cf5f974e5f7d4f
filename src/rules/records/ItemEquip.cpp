// Putting an item on a creature and taking it off: appearance through the animation, equipping effects through the creature.
#include "rules/records/ItemSeams.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/detail/RecordData.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCreatureSeam.h"

using vortan::detail::AbilityU16;

namespace {

// Dresses a creature in an item and undresses it again, in two halves: the layer drawn on its
// animation and the equipping effects in its lists. The item type gives a kind and a default slot,
// and GetPaperdollCode turns kind and animation letters into the code that Equip and Unequip hand
// to the effect seam. Both build effects from the item's records, so Unequip removes what Equip
// filed by comparison, not by a kept pointer. Progress fields on the creature let Equip be entered
// again while it runs.
enum Kind { kNone = 0, kArmor = 1, kHeadgear = 2, kShield = 3, kWeapon = 4 };

constexpr uint32_t kOffHandFlag = 0x400;
constexpr uint16_t kShieldType = 12;
constexpr int32_t kFirstTableType = 39;

// The appearance part of an item type; `withCode` is false for weapons that
// show no layer of their own.
Kind KindOfType(int32_t type, bool& withCode) {
  withCode = true;
  if (type == 2) return kArmor;
  if (type == 7) return kHeadgear;
  if (type == 12) return kShield;
  if (type == 24 || type == 28) {
    withCode = false;
    return kWeapon;
  }
  if ((type >= 15 && type <= 23) || (type >= 25 && type <= 27) || type == 29 || type == 30) return kWeapon;
  // Types from 39 up are classed by the slot the rules give them. The four slots handled are the
  // ones GetDefaultSlot finds for built-in armour, headgear, shields and weapons. Without active
  // rules the slot is 0 and the item shows nothing.
  if (type >= kFirstTableType) {
    const CGameRules* rules = vortan::GetActiveRules();
    switch (rules ? rules->GetItemTypeSlot(type) : 0) {
      case 1: return kArmor;
      case 6: return kHeadgear;
      case 9: return kShield;
      case 35: return kWeapon;
      default: return kNone;
    }
  }
  return kNone;
}

int32_t DollSlotOfType(int32_t type) {
  switch (type) {
    case 1: return 14;
    case 2: return 11;
    case 3: return 21;
    case 4: return 25;
    case 5: case 14: case 31: return 15;
    case 6: return 12;
    case 7: return 13;
    case 10: return 22;
    case 12: return 26;
    case 32: return 24;
    default: break;
  }
  if ((type >= 15 && type <= 30)) return 1;
  return 5;
}

// The inventory slot of a paper-doll slot, as the inventory screen maps them.
int32_t InventorySlotOfDollSlot(int32_t doll) {
  switch (doll) {
    case 1: return 35;
    case 5: return 15;
    case 11: return 1;
    case 12: return 5;
    case 13: return 6;
    case 14: return 0;
    case 15: return 11;
    case 21: return 2;
    case 22: return 7;
    case 24: return 4;
    case 25: return 3;
    case 26: return 9;
    default: return doll;
  }
}

// The ability's six animation words: three melee percentages (overhand,
// backhand, thrust), then three launcher words.
void ReadAnimationWords(const uint8_t* ability, uint16_t (&words)[6]) {
  for (int i = 0; i < 6; ++i) words[i] = AbilityU16(ability, 0x2C + 2 * i);
}

}  // namespace

// Built-in types go through both maps: type 7 gives doll slot 13 and so inventory slot 6. Types
// from 39 up take the rules' slot as it is, or 0 when no rules are active.
int32_t CItemInstance::GetDefaultSlot() {
  int32_t type = GetItemType();
  if (type >= kFirstTableType) {
    const CGameRules* rules = vortan::GetActiveRules();
    return rules ? rules->GetItemTypeSlot(type) : 0;
  }
  return InventorySlotOfDollSlot(DollSlotOfType(type));
}

int32_t CItemInstance::GetPaperdollCode(CString& code, CGameSprite& creature) {
  code.Empty();
  bool withCode = true;
  Kind kind = KindOfType(GetItemType(), withCode);
  uint16_t letters = GetAnimationCode();
  // The high byte is the first letter: 0x3257 gives '2' and then 'W'.
  char first = char(letters >> 8), second = char(letters & 0xFF);
  switch (kind) {
    case kArmor: {
      // Some armour kinds show only on animations of one family, and the
      // others only on the rest; elsewhere the plain body stands in.
      bool family = (vortan::GetItemCreatureServices().Fields(creature).animationId & 0xF00) == 0x200;
      // A second letter 'W' and the 0x200 family must go together. With animation 0x6210 the
      // letters "2W" give code "2" and "2A" gives "1"; with 0x6100 it is the other way round.
      bool shows = (second == 'W') == family;
      code = shows ? CString(&first, first ? 1 : 0) : CString("1");
      break;
    }
    case kHeadgear:
    case kShield:
    case kWeapon:
      if (withCode) {
        const char text[2] = {first, second};
        code = CString(text, first ? (second ? 2 : 1) : 0);
      }
      break;
    default:
      break;
  }
  code.TrimLeft();
  code.TrimRight();
  if (code.GetLength() > 2) code = code.Left(2);
  return kind;
}

void CItemInstance::Equip(CGameSprite& creature, int32_t slot, bool visualOnly) {
  if (!m_name.IsValid()) return;
  vortan::ItemCreatureServices& services = vortan::GetItemCreatureServices();
  if (slot == vortan::kShieldSlot && services.IsRangedWeaponSelected(creature, GetItemType())) return;
  bool outer = false;
  {
    vortan::CreatureItemFields& f = services.Fields(creature);
    // Only the outermost call sets the mark and later clears it. A call that comes in while it is
    // set does its work with outer false, so it cannot clear the mark early.
    if (f.equipInProgress == 0) {
      f.equipAgain = 0;
      f.equipInProgress = 1;
      outer = true;
    }
  }

  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  if (Demand()) {
    CCreatureAnimation* animation = services.Fields(creature).animation;
    if (animation) {
      CString code;
      int32_t kind = GetPaperdollCode(code, creature);
      const uint8_t* colors = vortan::GetCreatureRuleReader().Colors(creature);
      if (kind == kArmor) {
        effects.SetArmorCode(*animation, code.IsEmpty() ? '1' : code[0], colors);
      } else if (kind == kHeadgear) {
        effects.SetHeadgearCode(*animation, code, colors);
      } else if (kind == kShield) {
        effects.SetShieldCode(*animation, code, colors);
      } else if (kind == kWeapon && slot == vortan::kShieldSlot) {
        code += "O";
        int32_t a = services.Fields(creature).selectedAbility;
        // A selection beyond this item's abilities falls back to the first one. The main-hand
        // branch has no such fallback and sets no weapon layer when its ability is null.
        if (a >= GetAbilityCount()) a = 0;
        if (const uint8_t* ability = GetAbility(a)) {
          uint16_t melee[6];
          ReadAnimationWords(ability, melee);
          effects.SetWeaponCode(*animation, code, colors, GetItemFlags() | kOffHandFlag, melee);
        }
      } else if (kind == kWeapon) {
        if (const uint8_t* ability = GetAbility(services.Fields(creature).selectedAbility)) {
          uint32_t flags = GetItemFlags();
          CItemInstance* offHand = vortan::GetCreatureRuleReader().SlotItem(creature, vortan::kShieldSlot);
          if (offHand) {
            flags &= ~0x1000u;
            uint16_t type = AbilityU16(ability, 0x00);
            bool offHandWeapon = (type == 2 || type == 4) && offHand->GetItemType() != kShieldType;
            // The off-hand item's effects depend on what the main hand
            // holds, so they are taken off and put on again.
            if (vortan::GetCreatureRuleReader().StatsLive(creature) || (flags & 0x2)) {
              services.UnequipItem(creature, vortan::kShieldSlot, visualOnly);
              // The item goes back on only if the two can be held together. With flag 0x2 on the
              // main weapon it stays off, and so does an off-hand item other than type 12 while
              // the ability's type is 2 or 4.
              if (!offHandWeapon && !(flags & 0x2)) services.EquipItem(creature, vortan::kShieldSlot, visualOnly);
            }
          }
          uint16_t melee[6];
          ReadAnimationWords(ability, melee);
          effects.SetWeaponCode(*animation, code, colors, flags, melee);
        }
      }
    }
  }

  if (!visualOnly) {
    vortan::detail::RecordImage im = Im();
    uint32_t itemFlags = GetItemFlags();
    for (int32_t k = 0; im && k < GetEquipEffectCount(); ++k) {
      CActiveEffect* e = effects.Create(im.Effect(uint32_t(k)), vortan::detail::kEffectRecordSize, -1);
      if (!e) continue;
      vortan::EffectStamp stamp;
      stamp.setFlags = (itemFlags & 0x1) ? 0x80000002u : 0x2u;
      // clearFlags is applied after setFlags, so with item flag 0x1 unset the top bit ends up
      // clear even when the record carries it.
      stamp.clearFlags = (itemFlags & 0x1) ? 0u : 0x80000000u;
      stamp.sourceId = vortan::GetCreatureRuleReader().Id(creature);
      stamp.creatorId = stamp.sourceId;
      stamp.casterLevel = 10;
      stamp.sourceSlot = uint32_t(slot);
      stamp.sourceRes = m_name;
      stamp.source = vortan::EffectStamp::Source::kItem;
      effects.Stamp(*e, stamp);
      // The effect passes to the creature here and must not be deleted. While-equipped ones go to
      // the equipped list, where Unequip looks for them; the others go to the timed list, which
      // Unequip leaves alone.
      services.AddEffect(creature, e, effects.Facts(*e).whileEquipped ? 2 : 1, 0, 1);
    }
  }

  if (outer) {
    // The mark is still set during this repeat, so the nested call is not an outer one and cannot
    // repeat in turn. Being visual only, it adds no effect a second time.
    if (services.Fields(creature).equipAgain) Equip(creature, slot, true);
    services.Fields(creature).equipInProgress = 0;
  }
}

void CItemInstance::Unequip(CGameSprite& creature, int32_t slot, bool refreshNow, bool visualOnly) {
  vortan::detail::RecordImage im = Im();
  if (!im) return;
  vortan::ItemCreatureServices& services = vortan::GetItemCreatureServices();
  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  if (!visualOnly) {
    int32_t count = GetEquipEffectCount();
    for (int32_t k = 0; k < count; ++k) {
      // This effect is only a pattern for RemoveEquipped and stays owned here, so it is deleted
      // below whether or not it was used.
      CActiveEffect* e = effects.Create(im.Effect(uint32_t(k)), vortan::detail::kEffectRecordSize, -1);
      if (!e) continue;
      vortan::EffectStamp stamp;
      stamp.sourceId = vortan::GetCreatureRuleReader().Id(creature);
      stamp.creatorId = stamp.sourceId;
      stamp.source = vortan::EffectStamp::Source::kItem;
      stamp.sourceRes = m_name;
      stamp.sourceResOnlyIfUnset = true;
      effects.Stamp(*e, stamp);
      if (effects.Facts(*e).whileEquipped) effects.RemoveEquipped(creature, *e);
      effects.Delete(e);
    }
    if (count > 0) {
      services.Fields(creature).effectsChanged = 1;
      if (refreshNow && !vortan::GetItemWorldClock().IsRunning()) services.RefreshState(creature, 1);
    }
  }
  CCreatureAnimation* animation = services.Fields(creature).animation;
  if (!animation) return;
  CString code;
  static const uint8_t kNoColors[7] = {};
  switch (GetPaperdollCode(code, creature)) {
    case kArmor:
      // Armour has no empty code: '1' is the plain body, drawn with the creature's own colours,
      // whereas the other layers are cleared with an empty code and zero colours.
      effects.SetArmorCode(*animation, '1', vortan::GetCreatureRuleReader().Colors(creature));
      break;
    case kHeadgear:
      effects.SetHeadgearCode(*animation, CString(), kNoColors);
      break;
    case kShield:
      effects.SetShieldCode(*animation, CString(), kNoColors);
      break;
    case kWeapon: {
      static const uint16_t kPlainMelee[6] = {34, 33, 33, 0, 0, 0};
      // The off-hand flag marks the shield slot's weapon, as in Equip. The three melee percentages
      // add up to 100.
      effects.SetWeaponCode(*animation, CString(), kNoColors, slot == vortan::kShieldSlot ? kOffHandFlag : 0, kPlainMelee);
      break;
    }
    default:
      break;
  }
}
