// Weapon attack bonuses: each hand's to-hit and damage bonus with their breakdown texts, the number of attacks, the fighting style, and the damage range shown by the character tables.
#include <algorithm>
#include <cstdarg>

#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "rules/records/CItemInstance.h"

using namespace vortan::creature_detail;

namespace {

// Fields of an item ability record.
uint8_t AbilityType(const uint8_t* a) { return a[0x00]; }
// Assembled low byte first, then cast to a signed 16-bit value, so the bytes FE FF read as -2.
int16_t AbilityToHit(const uint8_t* a) { return int16_t(a[0x14] | (a[0x15] << 8)); }
uint8_t AbilityDiceSides(const uint8_t* a) { return a[0x16]; }
uint8_t AbilityDiceCount(const uint8_t* a) { return a[0x18]; }
int16_t AbilityDamageBonus(const uint8_t* a) { return int16_t(a[0x1A] | (a[0x1B] << 8)); }
uint16_t AbilityEffectCount(const uint8_t* a) { return uint16_t(a[0x1E] | (a[0x1F] << 8)); }
// Each byte is widened to 32 bits before its shift, because shifting a plain int by 24 could run
// into its sign bit.
uint32_t AbilityFlags(const uint8_t* a) {
  return uint32_t(a[0x26]) | (uint32_t(a[0x27]) << 8) | (uint32_t(a[0x28]) << 16) | (uint32_t(a[0x29]) << 24);
}
bool IsRangedType(uint8_t type) { return type == 2 || type == 4; }

void Append(CString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A piece longer than 127 characters is cut to fit the buffer; the text it is added to has no such
// limit.
void Append(CString& text, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text += buffer;
}

// One attack more for a second hand: whole values up to 5, half values up
// to 10 (past it: 5).
int32_t AddOneAttack(int32_t v) {
  // 3 becomes 4 and 5 stays 5. A half value stays a half value: 7 (one and a half attacks) becomes
  // 8, while 10 would become 11 and so turns into 5.
  if (v <= 5) return std::min(v + 1, 5);
  return v + 1 > 10 ? 5 : v + 1;
}

}  // namespace

// The fighting style of a main weapon and its off-hand situation (0: none).
static int32_t ChooseStyle(CGameSprite& c, CItemInstance* main, CItemInstance* off, bool slot34NeedsFlag) {
  // The fist slot's item never takes style 111, even with flag 0x02 set; it goes on to the tests
  // below.
  const bool fist = main == c.m_equipment[CGameSprite::kSlotFist].get();
  if ((main->GetItemFlags() & 0x02) && !fist) return 111;
  int32_t style;
  // Callers pass null for an off-hand item that does not count as a weapon, such as type 12, so
  // slot 9 itself is looked at again: filled gives 112, empty gives 113.
  if (off == nullptr) style = c.m_equipment[9] ? 112 : 113;
  else style = 114;
  if (main == c.m_equipment[34].get() && (!slot34NeedsFlag || (main->GetItemFlags() & 0x2000))) style = 113;
  if (fist && (style == 112 || style == 113)) return 0;
  return style;
}

// The order matters: hand 0 changes the attack count first, hand 1 adds its attack to that result,
// and the half-attack rule then works on the sum. The style bonuses come last and add to the
// statistics and texts that the hands have written.
void CGameSprite::ComputeWeaponBonuses() {
  if (m_selectedWeapon < 0 || m_selectedWeapon >= kSlotCount || !m_equipment[m_selectedWeapon])
    SelectWeaponAbility(kSlotFist, 0, 0, 1);
  // The slot is tested again because the selection above may still leave no item there; main is
  // then null and only the texts are emptied.
  CItemInstance* main =
      (m_selectedWeapon >= 0 && m_selectedWeapon < kSlotCount) ? m_equipment[m_selectedWeapon].get() : nullptr;
  CItemInstance* off = m_equipment[9].get();
  if (off != nullptr && (IsRangedWeaponSelected(off->GetItemType()) || off->GetItemType() == 12)) off = nullptr;
  // Main weapon flag 0x2000 rules out an off-hand attack, whatever slot 9 holds.
  if (main != nullptr && (main->GetItemFlags() & 0x2000)) off = nullptr;
  ComputeHandBonuses(main, 0);
  ComputeHandBonuses(off, 1);
  ApplyHalfAttackRule();

  if (main == nullptr) return;
  const uint8_t* ability = main->GetAbility(m_selectedWeaponAbility);
  if (ability == nullptr || AbilityType(ability) == 2) return;
  const int32_t style = ChooseStyle(*this, main, off, false);
  if (style == 0) return;
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const int32_t level = GetProficiency(style);
  const CString name = GetStrrefText(uint32_t(rules->GetWeapProfValue(style)));
  int32_t dr = 0, dl = 0, tr = 0, tl = 0, acBase = 0, acMissile = 0, speed = 0, critical = 0;
  rules->GetWeaponStyleBonus(style, level, &dr, &dl, &tr, &tl, &acBase, &acMissile, &speed, &critical);
  CCreatureStats& d = m_derivedStats;
  auto damage = [&](int32_t id, int32_t v, CString& text) {
    if (v == 0) return;
    d.SetStat(id, d.GetStat(id) + v);
    if (v > 0) Append(text, " +%s: %+d", name.GetString(), v);
    else Append(text, " +%s: %d", name.GetString(), v);
  };
  auto toHit = [&](int32_t id, int32_t t, CString& text) {
    if (t == 0) return;
    // The style value runs against the statistic: a value of -1 raises statistic 84 or 85 by 1.
    d.SetStat(id, d.GetStat(id) - t);
    if (t > 0) Append(text, "%s %d", name.GetString(), t);
    else Append(text, "%s %+d", name.GetString(), -t);
  };
  damage(86, dr, m_sDamageTextRight);
  damage(87, dl, m_sDamageTextLeft);
  toHit(84, tr, m_sToHitTextRight);
  toHit(85, tl, m_sToHitTextLeft);
  if (acBase != 0) d.SetStat(2, d.GetStat(2) + acBase);
  if (acMissile != 0) d.SetStat(4, d.GetStat(4) + acMissile);
  if (speed != 0) d.SetStat(78, d.GetStat(78) - speed);
  if (critical != 0) {
    CToHitBonusEntry entry;
    entry.kind = 0;
    entry.filterA = uint32_t(-1);
    entry.value = critical;
    d.m_toHitBonusEntries.push_back(entry);
  }
}

// Here t collects the to-hit change with its sign reversed: bonuses are subtracted from it, and
// the end subtracts t from the statistic. A weapon bonus of 2 makes t -2 and so raises the
// statistic by 2. The damage sum keeps its natural sign.
void CGameSprite::ComputeHandBonuses(CItemInstance* item, int32_t hand) {
  CString& hit = hand == 0 ? m_sToHitTextRight : m_sToHitTextLeft;
  CString& dmg = hand == 0 ? m_sDamageTextRight : m_sDamageTextLeft;
  // The texts are emptied before the null test so that a hand without a weapon keeps no old
  // breakdown. The return that follows also keeps an empty off-hand from adding an attack.
  hit.Empty();
  dmg.Empty();
  if (item == nullptr) return;
  CCreatureStats& d = m_derivedStats;
  const CGameRules* rules = Rules();
  int32_t t = 0, damage = 0, extra = 0;
  // The selected ability index belongs to the main weapon; the off-hand item is read through its
  // first ability.
  const uint8_t* a = item->GetAbility(hand == 0 ? m_selectedWeaponAbility : 0);
  if (a != nullptr) {
    const int32_t b = AbilityToHit(a);
    // The value 32767 is not applied as a bonus; t stays 0.
    if (b != 32767) t = -b;
    Append(hit, "+Weapon Bonus %d", b);
    int32_t launcherSlot = 0;
    CItemInstance* launcher = FindLauncher(a, launcherSlot);
    const uint8_t* la = launcher != nullptr ? launcher->GetAbility(0) : nullptr;
    if (la != nullptr) {
      t -= AbilityToHit(la);
      Append(hit, "+Launcher %d", AbilityToHit(la));
    }
    int32_t p = GetItemProficiency(item);
    // With a launcher, the better of the two proficiencies counts.
    if (launcher != nullptr) p = std::max(p, GetItemProficiency(launcher));
    const uint8_t cls = m_liveTypeAI.m_Class;
    const uint32_t kit = GetKitWord();
    // True only when the rules exist, so the calls below that depend on it need no null test of
    // their own.
    const bool profAttacks = rules != nullptr && rules->GetsProficiencyAttacks(cls, kit);
    if (p < 0) {
      t += p;
      Append(hit, "+Proficiency %d", -p);
    } else if (p == 0) {
      const int32_t penalty = rules != nullptr ? rules->GetZeroSkillTHAC0(cls, kit) : 0;
      t += penalty;
      Append(hit, "+Proficiency %d", -penalty);
      extra = profAttacks ? rules->GetProficiencyAttacks(m_liveTypeAI, d, 0) : 0;
    } else {
      const int32_t h = Cell(RuleTable::WSPECIAL, 0, p);
      const int32_t dv = Cell(RuleTable::WSPECIAL, 1, p);
      t -= h;
      damage += dv;
      Append(dmg, "+Proficiency %d", dv);
      Append(hit, "+Proficiency %d", h);
      extra = profAttacks ? rules->GetProficiencyAttacks(m_liveTypeAI, d, p) : 0;
      const int32_t divisor = rules != nullptr ? rules->GetUnarmedDivisor(cls, kit) : 0;
      // For item type 28 this replaces the proficiency's extra attacks. A positive extra is whole
      // attacks, a negative one carries a half. With level 9 and divisor 3, q is 3 and extra is
      // -2, meaning one and a half more; q of 2 gives 1, one more. The divisor test also prevents
      // a division by zero.
      if (item->GetItemType() == 28 && divisor > 0) {
        const int32_t q = std::min<int32_t>(20, d.GetAverageLevel(cls)) / divisor;
        extra = (q % 2 == 0) ? std::min(4, q / 2) : -1 - q / 2;
      }
    }
    // The launcher's flags are merged in, so either item can bring in the strength bonus to hit.
    const uint32_t flags = AbilityFlags(a) | (la != nullptr ? AbilityFlags(la) : 0);
    if (IsRangedType(AbilityType(a))) {
      const int32_t dex = Cell(RuleTable::DEXMOD, 1, d.GetStat(40));
      t -= dex;
      Append(hit, "+Dex %d", dex);
      t -= d.GetStat(72);
      Append(hit, "+Missile %d", d.GetStat(72));
      damage += d.GetStat(168);
      Append(dmg, "+Missile %d", d.GetStat(168));
    }
    if (flags & (0x01 | 0x08)) {
      const int32_t s = Cell(RuleTable::STRMOD, 0, d.GetStat(36));
      const int32_t sx = Cell(RuleTable::STRMODEX, 0, d.GetStat(37));
      t -= s;
      Append(hit, "+STR %d", s);
      t -= sx;
      Append(hit, "+STREX %d", sx);
    }
    if (!IsRangedType(AbilityType(a))) {
      t -= d.GetStat(166);
      Append(hit, "+Melee bonus %d", d.GetStat(166));
      damage += d.GetStat(167);
      Append(dmg, "+Melee bonus %d", d.GetStat(167));
    }
    // The test is on the selected slot, not on the item being computed.
    if (m_selectedWeapon == kSlotFist) {
      t -= d.GetStat(170);
      Append(hit, "+Fist bonus %d", d.GetStat(170));
      damage += d.GetStat(171);
      Append(dmg, "+Fist bonus %d", d.GetStat(171));
    }
    if (rules != nullptr) {
      const int32_t type = launcher != nullptr ? launcher->GetProficiencyType() : item->GetProficiencyType();
      const int32_t r = rules->GetRaceTHAC0Bonus(type, m_liveTypeAI.m_Race);
      t -= r;
      Append(hit, "+Racial %d", r);
    }
  }
  const int32_t hitId = hand == 0 ? 84 : 85, dmgId = hand == 0 ? 86 : 87;
  // The effects' share is printed before the statistics are changed below; afterwards the same
  // read would include this hand's own bonuses.
  Append(hit, "+Effects %d", d.GetStat(hitId));
  Append(dmg, "+Effects %d", d.GetStat(dmgId));
  d.SetStat(hitId, d.GetStat(hitId) - t);
  d.SetStat(dmgId, d.GetStat(dmgId) + damage);

  // A count of 0 stays 0, so no bonus can give attacks to a creature that has none.
  int32_t v = d.GetStat(8);
  if (v == 0) return;
  // An effect of this kind fixes the number of attacks: its parameter replaces the count, and
  // neither hand's extras are added.
  if (CActiveEffect* e = EquippedEffects().FindByOpcode(1, 3)) {
    d.SetStat(8, int32_t(e->m_param1));
    return;
  }
  if (hand == 0) {
    if (extra > 0) {
      if (v <= 5) v = std::min(v + extra, 5);
      else if (v + extra > 10) v = 5;
      else v += extra;
    } else if (extra < 0) {
      // Adding a half switches between the two ranges. With e of 2, one and a half more, a count
      // of 1 becomes 1 + 5 + 2 = 8, two and a half attacks; a count of 7, one and a half, becomes
      // 7 - 6 + 2 = 3. Both results are limited to 5.
      const int32_t e = -extra;
      if (v <= 5) {
        v = v + 5 + e;
        if (v > 10) v = 5;
      } else {
        v = std::min(v - 6 + e, 5);
      }
    }
  } else {
    v = AddOneAttack(v);
  }
  d.SetStat(8, v);
}

void CGameSprite::ApplyHalfAttackRule() {
  CCreatureStats& d = m_derivedStats;
  // Besides the state bit, a nonzero statistic 155, a count of 0 or an effect that fixes the count
  // leaves the attacks alone.
  if (!(d.m_nState & 0x8000) || d.GetStat(155) != 0 || d.GetStat(8) == 0 || EquippedEffects().HasOpcode(1, 3)) return;
  int32_t v = d.GetStat(8);
  // Halves the count, first rounding up by half an attack. 3 becomes 4 and then 2; 2 becomes 3 and
  // then 1 + 6 = 7, one and a half; 7 becomes 2 and then 1. With statistic 185 nonzero a whole
  // count is halved exactly, so 3 gives 7.
  if (v > 5) v -= 5;
  else if (d.GetStat(185) == 0) v += 1;
  d.SetStat(8, v / 2 + (v % 2 != 0 ? 6 : 0));
}

// The damage of one hit of a hand: bonus, dice count and dice size.
static bool HandDamage(CGameSprite& c, int32_t hand, int32_t& bonus, int32_t& count, int32_t& size) {
  // Unlike ComputeWeaponBonuses this does not fall back to the fist; without a selected item it
  // fails and the callers return 0.
  if (c.m_selectedWeapon < 0 || c.m_selectedWeapon >= CGameSprite::kSlotCount) return false;
  CItemInstance* main = c.m_equipment[c.m_selectedWeapon].get();
  if (main == nullptr) return false;
  static const uint8_t kEmpty[56] = {};
  const uint8_t* ma = main->GetAbility(c.m_selectedWeaponAbility);
  const uint8_t* mainAbility = ma != nullptr ? ma : kEmpty;
  CItemInstance* off = c.m_equipment[9].get();
  if (off != nullptr && off->GetItemType() == 12) off = nullptr;
  const uint8_t* offAbility = off != nullptr ? off->GetAbility(0) : nullptr;
  const CCreatureStats& d = c.GetLiveStats();
  const CGameRules* rules = Rules();
  int32_t dm = main->GetItemType() == 28 ? d.GetStat(171) : 0, e = 0;
  if (AbilityType(mainAbility) != 2 && rules != nullptr && main != c.m_equipment[CGameSprite::kSlotFist].get()) {
    const int32_t style = ChooseStyle(c, main, off, true);
    if (style != 0) {
      int32_t dr = 0, dl = 0, x[6] = {};
      // Only the two damage values are used here; x takes the remaining results.
      rules->GetWeaponStyleBonus(style, c.GetProficiency(style), &dr, &dl, &x[0], &x[1], &x[2], &x[3], &x[4], &x[5]);
      dm += dr;
      e = dl;
    }
  }
  int32_t launcherSlot = 0;
  CItemInstance* launcher = c.FindLauncher(mainAbility, launcherSlot);
  const uint8_t* la = launcher != nullptr ? launcher->GetAbility(0) : nullptr;
  if (la != nullptr) dm += AbilityDamageBonus(la) + d.GetStat(168);
  // A launcher's proficiency type takes the place of the weapon's; a result of 0 falls back to the
  // main item's own proficiency.
  int32_t p = c.GetProficiency(launcher != nullptr ? launcher->GetProficiencyType() : main->GetProficiencyType());
  if (p == 0) p = c.GetItemProficiency(main);
  dm += Cell(RuleTable::WSPECIAL, 1, p);
  if (off != nullptr) e += Cell(RuleTable::WSPECIAL, 1, c.GetItemProficiency(off));
  const int32_t strength = Cell(RuleTable::STRMOD, 1, d.GetStat(36)) + Cell(RuleTable::STRMODEX, 1, d.GetStat(37));
  if (strength != 0) {
    // Strength adds damage on flags 0x05, not on the 0x09 that the to-hit sum tests; for the main
    // hand the launcher's flags count too.
    if ((AbilityFlags(mainAbility) & 0x05) || (la != nullptr && (AbilityFlags(la) & 0x05))) dm += strength;
    if (offAbility != nullptr && (AbilityFlags(offAbility) & 0x05)) e += strength;
  }
  // Hand 1 without a usable off-hand ability gives the main weapon's figures instead of failing.
  const bool useOff = hand == 1 && offAbility != nullptr;
  const uint8_t* a = useOff ? offAbility : mainAbility;
  CItemInstance* item = useOff ? off : main;
  bonus = d.GetStat(50) + (useOff ? e : dm) + AbilityDamageBonus(a);
  count = AbilityDiceCount(a);
  size = AbilityDiceSides(a);
  if (count == 0 && size == 0 && a != kEmpty)
    CGameSprite::GetAbilityDamageEffect(item, useOff ? 0 : c.m_selectedWeaponAbility, AbilityEffectCount(a), bonus,
                                        count, size);
  return true;
}

// Every die at its highest: 2 dice of 6 with bonus 3 give 15, where GetMinDamage counts 1 for each
// die and gives 5.
int32_t CGameSprite::GetMaxDamage(int32_t hand) {
  int32_t bonus = 0, count = 0, size = 0;
  if (!HandDamage(*this, hand, bonus, count, size)) return 0;
  return count * size + bonus;
}

int32_t CGameSprite::GetMinDamage(int32_t hand) {
  int32_t bonus = 0, count = 0, size = 0;
  if (!HandDamage(*this, hand, bonus, count, size)) return 0;
  return count + bonus;
}

// Returns 1 at the first effect of opcode 12, adding its parameter to the bonus and overwriting
// the dice. Otherwise it returns 0 and leaves all three outputs as they were.
int32_t CGameSprite::GetAbilityDamageEffect(CItemInstance* item, int32_t ability, int32_t effectCount, int32_t& bonus,
                                            int32_t& diceCount, int32_t& diceSize) {
  if (item == nullptr) return 0;
  for (int32_t j = 0; j < effectCount; ++j) {
    CActiveEffect* e = item->CreateAbilityEffect(ability, j, nullptr);
    if (e == nullptr) continue;
    // Copied because the effect is deleted before the opcode is tested again. Each effect created
    // here is deleted on every path.
    const uint32_t opcode = e->m_opcode;
    if (opcode == 12) {
      bonus += int32_t(e->m_param1);
      diceCount = int32_t(e->m_diceCount);
      diceSize = int32_t(e->m_diceSides);
      delete e;
      return 1;
    }
    delete e;
    // These two opcodes end the search, so a damage effect behind them is not found.
    if (opcode == 318 || opcode == 324) return 0;
  }
  return 0;
}
