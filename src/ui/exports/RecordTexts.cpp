// The record page's four details texts: one pass over the creature's hit points, equipment, weapon and effects.
#include "ui/exports/RecordTexts.h"

#include <memory>
#include <string>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/C2DATable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/TableResources.h"
#include "rules/records/CItemInstance.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Engine strings of the texts' labels.
enum : uint32_t {
  kCurrentHp = 0xF004E3,
  kMaximumHp = 0xF004E7,
  kHitPoints = 0xF003FC,
  kClassWord = 0xF0038C,
  kEffectsWord = 0xF0035B,
  kBaseToHit = 0xF00344,
  kToHitEffects = 0xF004C2,
  kDexterity = 0xF003B3,
  kMissile = 0xF00458,
  kProficiency = 0xF00478,
  kDiceSeparator = 0xF00234,
  kNoDice = 0xF000E7,
  kArmourBase = 0xF00336,
  kRightHand = 0xF004BD,
  kLeftHand = 0xF004BC,
  kStrength = 0xF004BA,
  kModifierHeading = 0xF00337,
  kCrushing = 0xF00327,
  kMissileAc = 0xF00328,
  kPiercing = 0xF00329,
  kSlashing = 0xF0032A,
  kBaseAc = 0xF004E2,
  kItemBaseToHit = 0xF004FC,
  kStateBonus = 0xF00535,
  kStrengthToHit = 14042,
  kDexterityToHit = 14024,
};

// Names the hand a section of text belongs to. It matters only while dualWield is set; kBoth
// copies the section into both hands' texts.
enum class Hand { kMain, kOff, kBoth };

// A to-hit bonus b shows as the change of the to-hit number, -b.
std::string ToHitLine(const std::string& label, int32_t b) {
  // A bonus of 2 gives a line ending in "-2" and a penalty of -2 one ending in "+2", where %+d
  // supplies the plus sign. Zero gives an empty string, which the Route methods drop.
  if (b > 0) return Fmt("\n%s: %d", label.c_str(), -b);
  if (b < 0) return Fmt("\n%s: %+d", label.c_str(), -b);
  return {};
}
// The newline comes last here, while to-hit and armour lines begin with one: those are appended
// behind a base line, but the damage text has no such heading.
std::string DamageLine(const std::string& label, int32_t v) {
  if (v > 0) return Fmt("%s: %+d\n", label.c_str(), v);
  if (v < 0) return Fmt("%s: %d\n", label.c_str(), v);
  return {};
}
// Armour lines keep the sign of v, so 3 shows as "+3" and -3 as "-3".
std::string ArmourLine(const std::string& label, int32_t v) {
  if (v > 0) return Fmt("\n%s: %+d", label.c_str(), v);
  if (v < 0) return Fmt("\n%s: %d", label.c_str(), v);
  return {};
}
// "%+d" and "%d" by the sign, nothing for 0.
std::string SignedLine(const char* positive, const char* negative, const std::string& label, int32_t v) {
  // Both formats must take a string and then an int, in that order, because label and v are handed
  // to Fmt unchecked.
  if (v > 0) return Fmt(positive, label.c_str(), v);
  if (v < 0) return Fmt(negative, label.c_str(), v);
  return {};
}

// The dice line of a weapon ability: "<name>: <n><sep><d>[ + k| - k]\n".
std::string DiceLine(const std::string& name, const std::string& sep, const uint8_t* ability) {
  // The minus sign is part of the second format, so k is negated there: 1, 8 and -1 end in "8 -
  // 1", not "8 - -1".
  int32_t n = AbilityDiceCount(ability), d = AbilityDiceSize(ability), k = AbilityDamageBonus(ability);
  if (k > 0) return Fmt("%s: %d%s%d + %d\n", name.c_str(), n, sep.c_str(), d, k);
  if (k < 0) return Fmt("%s: %d%s%d - %d\n", name.c_str(), n, sep.c_str(), d, -k);
  return Fmt("%s: %d%s%d\n", name.c_str(), n, sep.c_str(), d);
}

// An effect object made from a 48-byte record of an item file, deleted when
// the holder goes.
std::unique_ptr<CActiveEffect> EffectFromRecord(const uint8_t* bytes) {
  ItemEffectRecord record;
  // Null bytes and a record that cannot be read both give a null pointer, so callers must test the
  // result before using it.
  if (bytes == nullptr || !record.Read(bytes, ItemEffectRecord::kSize)) return nullptr;
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
}

// Statistic 2 of a creature built from the creature resource and
// initialised; false when the resource is missing.
bool ArmourClassOfCreatureResource(const CResRef& name, int32_t& ac) {
  CResourceHolder<1009> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  // ac keeps its old value here, so it may be used only when the result is true.
  if (image == nullptr) return false;
  // This creature is destroyed when the function returns, so its statistic is copied out into ac
  // first.
  auto temporary = std::make_unique<CGameSprite>();
  temporary->InitFields(image, holder.GetDataSize());
  ac = S16(temporary->m_derivedStats, 2);
  return true;
}

// The working state of one call: the outputs, the per-hand blocks and the
// running figures.
struct RecordBuild {
  // Held by reference, so the creature must outlive this object. The methods share the fields
  // below and depend on the order of calls: dualWield is settled before anything is routed, the
  // items are walked before the armour effects are reduced by itemAc, and BaseToHitFromEffects
  // runs after the items have set toHitPower.
  CGameSprite& c;
  std::string ac, hp, toHit, damage;
  // These fill up only while dualWield is set; the builder joins them into toHit and damage at the
  // end.
  std::string mainToHit, offToHit, mainDamage, offDamage;
  // Kept apart from the texts because a later item or effect can replace them. Each goes in front
  // of its text once the sources have been seen.
  std::string baseToHitLine, baseAcLine;
  // Must be known before the first Route call, or early sections would land in the undivided text.
  bool dualWield = false;
  // total and offTotal sum the to-hit amounts to be taken off statistics 84 and 85, so that the
  // rest can be shown as the weapon's own bonus. itemAc and itemDamage do the same for amounts
  // already listed under an item's name.
  int32_t total = 0, offTotal = 0, itemAc = 0, itemDamage = 0;
  // Starts above the range of a signed 16-bit number, so an ordinary base armour class passes the
  // first "p1 < bestAc" test. Lower wins, and a tie keeps the earlier line.
  int32_t bestAc = 65535;
  bool acFound = false;
  // Below zero, so that an effect of power 0 still counts as stronger than no effect.
  int32_t toHitPower = -1;
  // Once set, the creature's own base to-hit no longer replaces the line found on an item or
  // effect.
  bool toHitSet = false;

  explicit RecordBuild(CGameSprite& creature) : c(creature) {}

  void RouteToHit(const std::string& section, Hand hand) {
    if (section.empty()) return;
    // With one weapon the hand is ignored and sections follow each other in the order of the
    // calls.
    if (!dualWield) {
      toHit += section;
      return;
    }
    // kBoth passes both tests and is added twice; kMain and kOff pass one test each.
    if (hand != Hand::kOff) mainToHit += section;
    if (hand != Hand::kMain) offToHit += section;
  }
  void RouteDamage(const std::string& section, Hand hand) {
    if (section.empty()) return;
    if (!dualWield) {
      damage += section;
      return;
    }
    if (hand != Hand::kOff) mainDamage += section;
    if (hand != Hand::kMain) offDamage += section;
  }

  void HitPoints();
  void ItemEffects(CItemInstance& item, const std::string& itemName);
  void WeaponBlock(CItemInstance& item, const std::string& itemName);
  void EffectList();
  void BaseToHitFromEffects();
};

void RecordBuild::HitPoints() {
  const uint32_t flags = c.m_baseStats.U32(CCreatureFileHeader::kFlags);
  // Either flag hides the numbers: both lines show a question mark and the extra line of the other
  // branch is left out. The class and constitution lines further down are still added.
  if ((flags & 0x1000) != 0 || R1(c).HasFlag256(35)) {
    hp += Fmt("%s: ?\n%s: ?", Label(kCurrentHp).c_str(), Label(kMaximumHp).c_str());
  } else {
    // The two figures are printed in engine mode 2 only. The int16_t cast makes a stored 0xFFFF
    // show as -1 instead of 65535.
    if (EngineMode() == 2)
      hp += Fmt("%s: %d\n%s: %d", Label(kCurrentHp).c_str(), int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints)),
                Label(kMaximumHp).c_str(), S16(R1(c), 1));
    if (int32_t extra = S16(R3(c), 1); extra != 0) hp += Fmt("\n%s: %d", Label(kHitPoints).c_str(), extra);
  }
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const uint8_t cls = c.GetAIType().m_Class;
  // When cls is itself the first class of the pair, its row name is found with statistic 152;
  // otherwise the first class alone decides the row, looked up with 0x4000.
  uint8_t first = 0, second = 0;
  c.GetAIType().GetClassPair(first, second);
  // The class's hit-dice table, loaded for this call only.
  CString rowKey = cls == first ? rules->GetClassString(cls, uint32_t(R1(c).GetStat(152)))
                                : rules->GetClassString(first, 0x4000);
  C2DATable dice;
  // The lookup takes two steps: this table only names the hit-dice table, which is then loaded and
  // read by row.
  const CString& tableName = rules->Table(RuleTable::HPCLASS).GetAt(CString("TABLE"), rowKey);
  if (Load2DA(dice, CResRef(tableName.GetString()))) {
    // Rows are found by their text, so the number in statistic 34 is written out first: 9 becomes
    // "9".
    CString row(Fmt("%d", S16(R1(c), 34)).c_str());
    // Sides times rolls plus modifier, so 6, 3 and 2 give 20 and show as "+20". The 64-bit product
    // of two 32-bit cells cannot overflow.
    int64_t classHp = int64_t(ReadNumber(dice.GetAt(CString("SIDES"), row))) *
                          ReadNumber(dice.GetAt(CString("ROLLS"), row)) +
                      ReadNumber(dice.GetAt(CString("MODIFIER"), row));
    if (classHp != 0)
      hp += Fmt("\n%s %s: %+d", Label(kClassWord).c_str(), Label(kHitPoints).c_str(), int32_t(classHp));
  }
  int32_t bonus = 0, minimumRoll = 0;
  // A pair of two different classes uses its first class here, as the table lookup above does.
  // Only bonus is shown; minimumRoll just receives the call's second result.
  rules->GetConstitutionHPBonus(first != second ? first : cls, uint8_t(R1(c).GetStat(41)), bonus, minimumRoll);
  if (bonus != 0) hp += Fmt("\n%s %s: %+d", Label(kEffectsWord).c_str(), Label(kHitPoints).c_str(), bonus);
}

// The item file's global effects that hold while it is worn.
void RecordBuild::ItemEffects(CItemInstance& item, const std::string& itemName) {
  CResourceHolder<CItemInstance::kResourceType> holder;
  holder.SetResRef(item.GetResRef());
  // An item whose data is missing, or whose resource is not an item file, adds no lines.
  if (holder.GetData() == nullptr) return;
  const auto* file = dynamic_cast<const CItmResource*>(holder.GetResource());
  if (file == nullptr) return;
  const int32_t count = file->GetGlobalEffectCount();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CActiveEffect> e = EffectFromRecord(file->GetGlobalEffect(i));
    // Only effects that last while the item is worn are listed; unreadable records are skipped by
    // the same test.
    if (e == nullptr || e->m_timing != CActiveEffect::kTimingWhileEquipped) continue;
    const int32_t p1 = int32_t(e->m_param1);
    if (e->m_opcode == 0 && e->m_param2 == 0) {
      if (p1 > 0) ac += Fmt("\n%s: %d", itemName.c_str(), -p1);
      if (p1 < 0) ac += Fmt("\n%s: %+d", itemName.c_str(), -p1);
      // itemAc follows the number just printed. If the creature's armour effects come to -5 and an
      // item showed -2, the builder later prints only the remaining -3.
      itemAc -= p1;
    } else if (e->m_opcode == 0 && e->m_param2 == 16 && p1 < bestAc) {
      // The line is replaced, not appended, so one base survives: with 5, 3 and 4 in slot order, 3
      // replaces 5 and 4 fails the test.
      baseAcLine = Fmt("%s\n%s: %d", itemName.c_str(), Label(kBaseAc).c_str(), p1);
      bestAc = p1;
      acFound = true;
    } else if (e->m_opcode == 54 && e->m_param2 == 1) {
      // There is no comparison here, so a later item replaces an earlier one. Its power is then
      // what an applied effect has to exceed in BaseToHitFromEffects.
      baseToHitLine = Fmt("%s\n%s: %d", itemName.c_str(), Label(kItemBaseToHit).c_str(), p1);
      toHitPower = int32_t(e->m_power);
      toHitSet = true;
    } else if (e->m_opcode == 73 && e->m_param2 == 0) {
      RouteDamage(Fmt("%s: +%d\n", itemName.c_str(), p1), Hand::kBoth);
      itemDamage += p1;
    }
  }
}

// Appends the selected weapon's lines in display order, so moving a step moves its lines. Known
// to-hit sources are shown and summed first; what is left of the weapon's statistic is then shown
// under its own name, in step 9 or step 18. An amount contained in that statistic but missing from
// the sum would therefore be shown twice.
void RecordBuild::WeaponBlock(CItemInstance& item, const std::string& itemName) {
  const CGameRules* rules = Rules();
  const uint8_t* ability = item.GetAbility(c.m_selectedWeaponAbility);
  int32_t launcherSlot = 0;
  // Without an ability no launcher is sought, and launcherAbility then stays null and launcherName
  // empty.
  CItemInstance* launcher = ability ? c.FindLauncher(ability, launcherSlot) : nullptr;
  const uint8_t* launcherAbility = launcher ? launcher->GetAbility(0) : nullptr;
  const std::string launcherName = launcher ? Label(launcher->GetName()) : std::string();
  const uint16_t itemType = item.GetItemType();
  const uint8_t abilityType = AbilityType(ability);
  const bool ranged = abilityType == 2 || abilityType == 4;
  const std::string effects = Label(kEffectsWord);
  total = 0;
  offTotal = 0;

  // 1. A fist's own to-hit.
  if (itemType == 28) {
    int32_t v = S16(R1(c), 170);
    if (v > 0) RouteToHit(Fmt("\n%s %s: %d", itemName.c_str(), effects.c_str(), -v), Hand::kBoth);
    if (v < 0) RouteToHit(Fmt("\n%s %s: %+d", itemName.c_str(), effects.c_str(), -v), Hand::kBoth);
    // A plain assignment is enough, since total was just set to 0 and no earlier step adds to it.
    total = v;
  }
  // 2. Strength to-hit.
  if ((AbilityFlags(ability) & 0x9) != 0 || (AbilityFlags(launcherAbility) & 0x9) != 0) {
    // Column 0 of both tables holds the to-hit part, and step 19 reads the damage part from column
    // 1.
    int32_t b = Cell(RuleTable::STRMOD, 0, S16(R1(c), 36)) + Cell(RuleTable::STRMODEX, 0, S16(R1(c), 37));
    RouteToHit(ToHitLine(Label(kStrengthToHit), b), Hand::kMain);
    total += b;
  }
  // 3. Missile to-hit: dexterity, the missile bonus, the ammunition.
  if (ranged) {
    int32_t b = Cell(RuleTable::DEXMOD, 1, S16(R1(c), 40));
    RouteToHit(ToHitLine(Label(kDexterityToHit), b), Hand::kMain);
    total += b;
    b = S16(R1(c), 72);
    RouteToHit(ToHitLine(Label(kMissile), b), Hand::kMain);
    total += b;
    // With a launcher the ammunition's bonus gets its own line and is counted. Without one it
    // stays in the remainder shown by step 9 or 18.
    if (launcher != nullptr) {
      b = AbilityToHit(ability);
      RouteToHit(ToHitLine(itemName, b), Hand::kMain);
      total += b;
    }
  }
  // 4. Effects on to-hit.
  RouteToHit(ToHitLine(effects, S16(R3(c), 151)), Hand::kBoth);
  // 5. Proficiency (the launcher's when there is one).
  CItemInstance& profItem = launcher ? *launcher : item;
  const uint8_t profType = profItem.GetProficiencyType();
  int32_t p = c.GetProficiency(profType);
  // A zero for the weapon's type is not final: the item itself is asked before the creature counts
  // as unskilled.
  if (p == 0) p = c.GetItemProficiency(&profItem);
  // The unskilled penalty is negated to become a bonus: a penalty of 2 makes b -2, which ToHitLine
  // shows as "+2".
  int32_t b = p != 0 ? Cell(RuleTable::WSPECIAL, 0, p)
                     : (rules ? -rules->GetZeroSkillTHAC0(c.GetAIType().m_Class, c.GetKitWord()) : 0);
  RouteToHit(ToHitLine(Label(kProficiency), b), Hand::kMain);
  total += b;
  // 6. Race.
  b = rules ? rules->GetRaceTHAC0Bonus(profType, c.GetAIType().m_Race) : 0;
  CString raceName;
  if (rules) rules->GetRaceName(c.GetAIType().m_Race, raceName);
  RouteToHit(ToHitLine(raceName.GetString(), b), Hand::kBoth);
  total += b;
  // The off hand starts its own sum with the race bonus; step 13 adds its proficiency before step
  // 18 subtracts the sum.
  offTotal = b;
  // 7. The launcher's own to-hit.
  if (launcher != nullptr) RouteToHit(ToHitLine(launcherName, AbilityToHit(launcherAbility)), Hand::kMain);
  // 8. The off-hand weapon.
  CItemInstance* offItem = SlotItem(c, 9);
  // Type 12 counts as no weapon, so meleeOff comes out the same as dualWield, which the builder
  // sets with the same tests. Change both together, or sections would be routed to the wrong text.
  if (offItem != nullptr && offItem->GetItemType() == 12) offItem = nullptr;
  const bool meleeOff = offItem != nullptr && !c.IsRangedWeaponSelected(offItem->GetItemType());
  const uint8_t* offAbility = meleeOff ? offItem->GetAbility(0) : nullptr;
  const std::string offName = meleeOff ? Label(offItem->GetName()) : std::string();
  int32_t q = 0;
  if (meleeOff) {
    q = c.GetProficiency(offItem->GetProficiencyType());
    // q stays 0 without an off-hand weapon, and that skips step 13.
    if (q == 0) q = c.GetItemProficiency(offItem);
  }
  // 9. The weapon's own bonus, where the hand lines below do not show it.
  if (launcherAbility == nullptr && !meleeOff)
    RouteToHit(ToHitLine(itemName, R1(c).GetStat(84) - total), Hand::kMain);
  // 10. Main-hand dice.
  const std::string sep = Label(kDiceSeparator);
  std::string section;
  if (ability != nullptr) {
    // An ability without dice or bonus may still do damage through an effect, so those dice are
    // tried before the text for no dice is used.
    if (AbilityDiceCount(ability) != 0 || AbilityDiceSize(ability) != 0 || AbilityDamageBonus(ability) != 0) {
      section = DiceLine(itemName, sep, ability);
    } else {
      CString line;
      if (FormatEffectDamageLine(itemName.c_str(), sep.c_str(), &item, c.m_selectedWeaponAbility, ability, line))
        section = std::string(line.GetString()) + "\n";
      else
        section = Fmt("%s: %s\n", itemName.c_str(), Label(kNoDice).c_str());
    }
  }
  section += DamageLine(effects, S16(R3(c), 86));
  RouteDamage(section, Hand::kMain);
  // 11. Main-hand proficiency damage.
  if (p != 0) RouteDamage(DamageLine(Label(kProficiency), Cell(RuleTable::WSPECIAL, 1, p)), Hand::kMain);
  // 12. Off-hand dice.
  if (meleeOff && offAbility != nullptr && (item.GetItemFlags() & 0x2000) == 0) {
    RouteDamage(DiceLine(offName, sep, offAbility) + DamageLine(effects, S16(R3(c), 87)), Hand::kOff);
  }
  // 13. Off-hand proficiency.
  if (q != 0) {
    RouteDamage(DamageLine(Label(kProficiency), Cell(RuleTable::WSPECIAL, 1, q)), Hand::kOff);
    int32_t ob = Cell(RuleTable::WSPECIAL, 0, q);
    RouteToHit(ToHitLine(Label(kProficiency), ob), Hand::kOff);
    // Counted so that step 18 does not show this bonus a second time under the weapon's name.
    offTotal += ob;
  }
  // 14. The launcher's damage.
  if (launcher != nullptr) {
    int32_t k = AbilityDamageBonus(launcherAbility);
    if (k > 0) RouteDamage(Fmt("%s: +%d\n", launcherName.c_str(), k), Hand::kMain);
    if (k < 0) RouteDamage(Fmt("%s: %d\n", launcherName.c_str(), k), Hand::kMain);
  }
  // 15. Effects on damage, less what the items' damage effects showed.
  RouteDamage(DamageLine(effects, S16(R3(c), 50) - itemDamage), Hand::kMain);
  // 16. A fist's own damage.
  if (itemType == 28)
    RouteDamage(SignedLine("%s: %+d\n", "%s: %d\n", itemName + " " + effects, S16(R1(c), 171)), Hand::kMain);
  // 17. Fighting style.
  int32_t dr = 0, dl = 0, tr = 0, tl = 0, acBase = 0, acMissile = 0, speed = 0, critical = 0;
  // For ability type 2, or without rules, the style figures stay 0, so step 18 can add tr and tl
  // without a test. speed and critical are received but not shown.
  if (abilityType != 2 && rules != nullptr) {
    int32_t style = 0;
    // Flag 0x2 decides for style 111 whatever the off hand holds. A fist without that flag keeps
    // style 0 and skips the block.
    if ((item.GetItemFlags() & 0x2) != 0) {
      style = 111;
    } else if (itemType != 28) {
      // The slot is read again because offItem was set to null for type 12, and here that item
      // (112) must be told apart from an empty slot (113).
      CItemInstance* held = SlotItem(c, 9);
      style = held == nullptr ? 113 : held->GetItemType() == 12 ? 112 : 114;
    }
    if (style != 0) {
      int32_t rank = c.GetProficiency(style);
      std::string styleName = Label(uint32_t(rules->GetWeapProfValue(style)));
      rules->GetWeaponStyleBonus(style, rank, &dr, &dl, &tr, &tl, &acBase, &acMissile, &speed, &critical);
      RouteDamage(DamageLine(styleName, dr), Hand::kMain);
      if (dl != 0) RouteDamage(Fmt("%s: %+d\n", styleName.c_str(), dl), Hand::kOff);
      if (acBase != 0) ac += Fmt("\n%s\n%s: %+d", styleName.c_str(), Label(kArmourBase).c_str(), acBase);
      if (acMissile != 0) ac += Fmt("\n%s\n%s: %+d", styleName.c_str(), Label(kMissile).c_str(), acMissile);
      // tr and tl are already changes of the to-hit number and keep their sign, unlike the bonuses
      // that ToHitLine negates.
      RouteToHit(SignedLine("\n%s: %+d", "\n%s: %d", styleName, tr), Hand::kMain);
      RouteToHit(SignedLine("\n%s: %+d", "\n%s: %d", styleName, tl), Hand::kOff);
    }
  }
  // 18. Each hand's weapon bonus when two weapons are held.
  if (meleeOff) {
    // Adding tr makes the lines sum up. With statistic 84 at 5, total 3 and tr -1, mb is 1: the
    // lines show -3, -1 and -1, together the -5 that a bonus of 5 means.
    int32_t mb = tr + R1(c).GetStat(84) - total;
    if (mb > 0) RouteToHit(Fmt("\n%s-%s: %d", Label(kRightHand).c_str(), itemName.c_str(), -mb), Hand::kMain);
    if (mb < 0) RouteToHit(Fmt("\n%s-%s: %+d", Label(kRightHand).c_str(), itemName.c_str(), -mb), Hand::kMain);
    int32_t ob = S16(R1(c), 85) + tl - offTotal;
    if (ob > 0) RouteToHit(Fmt("\n%s-%s: %d", Label(kLeftHand).c_str(), offName.c_str(), -ob), Hand::kOff);
    if (ob < 0) RouteToHit(Fmt("\n%s-%s: %+d", Label(kLeftHand).c_str(), offName.c_str(), -ob), Hand::kOff);
  }
  // 19. Strength damage.
  if ((AbilityFlags(ability) & 0x5) != 0 || (AbilityFlags(launcherAbility) & 0x5) != 0) {
    int32_t v = Cell(RuleTable::STRMOD, 1, S16(RL(c), 36)) + Cell(RuleTable::STRMODEX, 1, S16(RL(c), 37));
    RouteDamage(DamageLine(Label(kStrength), v), Hand::kBoth);
  }
  // 20. Missile damage.
  if (ranged) RouteDamage(DamageLine(Label(kMissile), S16(R1(c), 168)), Hand::kMain);
}

// The effects applied to the creature: base armour class and the state bonus.
void RecordBuild::EffectList() {
  CEffectList& list = c.TimedEffectList();
  // Effects with opcode 130 give a line only while this state bit is set.
  const bool stateBonus = (R1(c).State() & 0x800000) != 0;
  // The loop header has no step because GetNext returns the current entry and moves pos on, so
  // continue cannot stall the loop.
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(list.GetNext(pos));
    if (e == nullptr) continue;
    const int32_t p1 = int32_t(e->m_param1);
    const uint32_t opcode = e->m_opcode & 0xFFFF;
    // Competes with the worn items through bestAc: an item's base of 4 gives way only to 3 or
    // lower.
    if (opcode == 0 && e->m_param2 == 16 && p1 < bestAc) {
      baseAcLine = Fmt("%s: %d", Label(kBaseAc).c_str(), p1);
      bestAc = p1;
      acFound = true;
    } else if (opcode == 135 && e->m_param2 == 0) {
      int32_t shapeAc = 0;
      if (ArmourClassOfCreatureResource(e->m_resource, shapeAc)) {
        // The shape's figure replaces the base even when it is worse, and later entries of the
        // list are then measured against it.
        baseAcLine = Fmt("%s: %d", Label(kBaseAc).c_str(), shapeAc);
        bestAc = shapeAc;
        acFound = true;
      }
    } else if (opcode == 130 && stateBonus) {
      RouteDamage(DamageLine(Label(kStateBonus), p1), Hand::kBoth);
      toHit += ToHitLine(Label(kStateBonus), p1);
    }
  }
}

void RecordBuild::BaseToHitFromEffects() {
  CEffectList& list = c.TimedEffectList();
  // The byte is read as signed, so a stored 0xFF means -1, not 255.
  const int32_t baseThac0 = int8_t(c.m_baseStats.U8(CCreatureFileHeader::kTHAC0));
  // Only a higher power replaces an item's line; on a tie the item's stays. Raising toHitPower
  // makes the percentage effect below beat this one too.
  if (const CActiveEffect* e = list.FindByOpcode(54, 1); e != nullptr && int32_t(e->m_power) > toHitPower) {
    baseToHitLine = Fmt("%s: %d", Label(kBaseToHit).c_str(), int32_t(e->m_param1));
    toHitPower = int32_t(e->m_power);
    toHitSet = true;
  }
  if (const CActiveEffect* f = list.FindByOpcode(54, 2); f != nullptr && int32_t(f->m_power) > toHitPower) {
    // Single precision, truncated toward zero; a percentage so large that
    // the product leaves the 32-bit range is held at its end.
    const float scaled = (float(int32_t(f->m_param1)) / 100.0f) * float(baseThac0);
    // The range is tested before the cast because converting a float outside the int range is
    // undefined in C++. A base of 15 at 50 percent gives 7.5 and shows as 7.
    const int32_t value = scaled >= 2147483648.0f    ? INT32_MAX
                          : scaled <= -2147483648.0f ? INT32_MIN
                                                     : int32_t(scaled);
    baseToHitLine = Fmt("%s: %d", Label(kBaseToHit).c_str(), value);
  } else if (!toHitSet) {
    // Reached only when no item or effect has set a base; otherwise the line already stored stays.
    baseToHitLine = Fmt("%s: %d", Label(kBaseToHit).c_str(), baseThac0);
  }
}

}  // namespace

// Collects everything in one RecordBuild and copies it to the outputs at the end. The steps may
// not be reordered freely: each relies on fields filled by those before it.
void BuildRecordInformationText(CGameSprite& creature, CString& acText, CString& hpText, CString& toHitText,
                                CString& damageText) {
  acText.Empty();
  hpText.Empty();
  toHitText.Empty();
  damageText.Empty();
  RecordBuild r(creature);
  // 2. Hit points.
  r.HitPoints();
  // 3. Two weapons: an off-hand item that is neither a shield nor a
  // ranged weapon's companion splits the to-hit and damage texts by hand.
  if (CItemInstance* off = SlotItem(creature, 9); off != nullptr && off->GetItemType() != 12)
    r.dualWield = !creature.IsRangedWeaponSelected(off->GetItemType());
  // 4. Base to-hit and the effects' to-hit.
  const int32_t baseThac0 = int8_t(creature.m_baseStats.U8(CCreatureFileHeader::kTHAC0));
  // A starting value that an item may overwrite during the slot walk.
  r.baseToHitLine = Fmt("%s: %d", Label(kBaseToHit).c_str(), baseThac0);
  if (int32_t v = S16(R3(creature), 7); v != 0) r.RouteToHit(Fmt("\n%s: %d", Label(kToHitEffects).c_str(), v), Hand::kBoth);
  // 5. Dexterity armour.
  r.ac += ArmourLine(Label(kDexterity), Cell(RuleTable::DEXMOD, 2, S16(R1(creature), 40)));
  // 6. The worn and held items.
  CItemInstance* selected = SelectedItem(creature);
  for (int32_t s = 0; s < CGameSpriteEquipment::kSlotCount; ++s) {
    // Slots 15 to 33 are passed over, so effects of items lying there add no line.
    if (s >= 15 && s <= 33) continue;
    // The off-hand item is left out when the selected weapon, or the launcher it needs, carries
    // item flag 0x2 or 0x80.
    if (s == 9 && selected != nullptr) {
      if ((selected->GetItemFlags() & 0x82) != 0) continue;
      const uint8_t* ability = selected->GetAbility(creature.m_selectedWeaponAbility);
      int32_t slot = 0;
      CItemInstance* launcher = ability ? creature.FindLauncher(ability, slot) : nullptr;
      if (launcher != nullptr && (launcher->GetItemFlags() & 0x82) != 0) continue;
    }
    CItemInstance* item = SlotItem(creature, s);
    if (item == nullptr) continue;
    item->IsValid();
    const std::string itemName = Label(item->GetName());
    // Runs at most once, and ahead of the item's own effects, so the weapon's lines come before
    // the lines those effects add.
    if (s == creature.m_selectedWeapon) r.WeaponBlock(*item, itemName);
    r.ItemEffects(*item, itemName);
  }
  // 8. Effects on armour class, less what the items showed.
  r.ac += ArmourLine(Label(kEffectsWord), S16(R3(creature), 2) - r.itemAc);
  // 9. Armour class against the damage kinds.
  static constexpr uint32_t kKindLabels[4] = {kCrushing, kMissileAc, kPiercing, kSlashing};
  // Looks first whether any of the four is nonzero, so the heading is not printed over nothing.
  // Statistics 3 to 6 follow the label order: id 5 takes index 2, kPiercing.
  bool anyKind = false;
  for (int32_t id = 3; id <= 6; ++id) anyKind = anyKind || S16(R1(creature), id) != 0;
  if (anyKind) {
    r.ac += "\n" + Label(kModifierHeading);
    for (int32_t id = 3; id <= 6; ++id)
      if (int32_t v = S16(R1(creature), id); v != 0) r.ac += Fmt("\n%s: %+d", Label(kKindLabels[id - 3]).c_str(), v);
  }
  // 10. The effect list.
  r.EffectList();
  // 11. The base armour class line heads the armour text.
  if (!r.acFound)
    r.baseAcLine = Fmt("%s: %d", Label(kBaseAc).c_str(), int16_t(creature.m_baseStats.U16(CCreatureFileHeader::kArmorClass)));
  // Waits until EffectList has run, as the base can still change there. The lines in ac begin with
  // a newline and so follow on directly.
  r.ac = r.baseAcLine + r.ac;
  // 12. Base to-hit set by effects.
  r.BaseToHitFromEffects();
  // 13. Composition.
  if (r.dualWield) {
    // The base line is repeated so that each hand's block reads complete on its own, with a blank
    // line between them.
    r.toHit += "\n" + r.baseToHitLine + r.mainToHit + "\n\n" + r.baseToHitLine + r.offToHit;
    r.damage += r.mainDamage + "\n" + r.offDamage;
  } else {
    r.toHit = r.baseToHitLine + r.toHit;
  }
  acText = r.ac.c_str();
  hpText = r.hp.c_str();
  toHitText = r.toHit.c_str();
  damageText = r.damage.c_str();
}

int32_t GetRecordTHAC0(const CGameSprite& creature) {
  if (SelectedItem(creature) == nullptr) return 0;
  // Bonuses lower the to-hit number, so they are subtracted: 15 with bonuses of 3 and 1 gives 11.
  return S16(R1(creature), 7) - R1(creature).GetStat(84) - S16(RL(creature), 151);
}

CString BuildWeaponStyleBonusText(int32_t style, int32_t rank) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return CString();
  // Zeroed so that a figure the rules leave alone gives no line.
  int32_t v[8] = {};
  // The argument order must match kLabels, since v[i] is printed under kLabels[i].
  rules->GetWeaponStyleBonus(style, rank, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  static constexpr uint32_t kLabels[8] = {0xF003A8, 0xF003A8, 0xF004BD, 0xF004BC,
                                          0xF00336, 0xF00458, 0xF004D4, 0xF003A7};
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (v[i] == 0) continue;
    text += SignedLine("%s: %+d", "%s: %d", Label(kLabels[i]), v[i]) + "\n";
  }
  return CString(text.c_str());
}

bool FormatEffectDamageLine(const char* label, const char* separator, CItemInstance* item, int32_t abilityIndex,
                            const uint8_t* ability, CString& line) {
  if (item == nullptr) return false;
  int32_t bonus = 0, diceCount = 0, diceSize = 0;
  // The ability supplies only the number of effects; the dice come back through the last three
  // arguments, and a zero result means there is nothing to show.
  if (CGameSprite::FindDamageEffectDice(item, abilityIndex, AbilityEffectCount(ability), bonus, diceCount, diceSize) ==
      0)
    return false;
  // Begins with a newline and ends without one, so WeaponBlock adds the closing newline itself.
  std::string text = Fmt("\n%s: %d%s%d", label, diceCount, separator, diceSize);
  if (bonus != 0) text += Fmt(" + %d", bonus);
  line = text.c_str();
  return true;
}

}  // namespace vortan
