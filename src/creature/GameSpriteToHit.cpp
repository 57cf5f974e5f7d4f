// The to-hit roll of one swing or shot: the d20, its modifiers in order, criticals and the breakdown line.
#include <memory>

#include "creature/CombatText.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/SharedHelpers.h"
#include "game/CombatState.h"
#include "game/MerGame.h"
#include "net/NetMessageDisplayText.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint8_t kClassRanger = 12, kClassClericRanger = 18, kClassMonk = 20;
constexpr uint32_t kNoCriticalProtection = 0x2000000;

// Builds the value byte by byte, low byte first, so neither the record's alignment nor the host's
// byte order matters: bytes 0x34 0x12 give 0x1234.
uint16_t U16At(const uint8_t* a, int off) { return uint16_t(a[off] | (a[off + 1] << 8)); }
uint32_t U32At(const uint8_t* a, int off) { return uint32_t(U16At(a, off)) | (uint32_t(U16At(a, off + 2)) << 16); }

}  // namespace

// A null record yields the default-constructed ability, and only a real one sets present. The
// highest read is two bytes at 0x2A, so the record must be at least 0x2C bytes long.
CGameSprite::WeaponAbility CGameSprite::WeaponAbility::From(const uint8_t* a) {
  WeaponAbility w;
  if (a == nullptr) return w;
  w.present = true;
  w.type = a[0x00];
  w.altDiceSides = a[0x03];
  w.targetType = a[0x0C];
  w.range = U16At(a, 0x0E);
  w.launcherKind = a[0x10];
  w.altDiceCount = a[0x11];
  w.speed = a[0x12];
  // The bonuses go through signed casts because they can be penalties: a byte of 0xFE becomes -2,
  // not 254.
  w.altDamageBonus = int8_t(a[0x13]);
  w.thac0Bonus = int16_t(U16At(a, 0x14));
  w.diceSides = a[0x16];
  w.diceCount = a[0x18];
  w.damageBonus = int16_t(U16At(a, 0x1A));
  w.damageType = U16At(a, 0x1C);
  w.effectCount = U16At(a, 0x1E);
  w.maxCharges = U16At(a, 0x22);
  w.flags = U32At(a, 0x26);
  w.projectile = U16At(a, 0x2A);
  return w;
}

// A null item and a null ability record both end in From(nullptr), so callers need no separate
// check for an empty slot.
CGameSprite::WeaponAbility CGameSprite::GetWeaponAbility(CItemInstance* item, int32_t index) {
  return WeaponAbility::From(item != nullptr ? item->GetAbility(index) : nullptr);
}

// A helmet protects unless it is marked otherwise; other worn items and the
// selected weapon protect only when marked.
bool CGameSprite::IsProtectedFromCriticalHits() {
  for (int slot = 0; slot <= 9; ++slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr) continue;
    const bool marked = (item->GetItemFlags() & kNoCriticalProtection) != 0;
    // The first protecting item ends the scan. A marked item in slot 6 only fails to protect; it
    // does not cancel protection found in another slot.
    if (slot == 6 ? !marked : marked) return true;
  }
  // The selection is range-checked because it indexes m_equipment directly.
  if (m_selectedWeapon >= 0 && m_selectedWeapon < kSlotCount) {
    CItemInstance* weapon = m_equipment[m_selectedWeapon].get();
    if (weapon != nullptr && (weapon->GetItemFlags() & kNoCriticalProtection) != 0) return true;
  }
  return false;
}

// The attacker must fight in melee, armed or as a monk; the target must be
// unable to answer in melee (unarmed non-monk, empty hand, no such ability,
// or holding a ranged weapon).
bool CGameSprite::EarnsAttackOfOpportunity(CGameSprite& target, const WeaponAbility& ability) {
  // Types 2 and 4 disqualify the attacker here, and the same two types make the target eligible in
  // the last line.
  if (ability.type == 2 || ability.type == 4) return false;
  if (m_selectedWeapon == kSlotFist && m_liveTypeAI.m_Class != kClassMonk) return false;
  const int16_t slot = target.m_selectedWeapon;
  // A monk's fist falls through to the item checks, so it is judged by whatever ability record its
  // slot holds.
  if (slot == kSlotFist && target.m_liveTypeAI.m_Class != kClassMonk) return true;
  CItemInstance* held = slot >= 0 && slot < kSlotCount ? target.m_equipment[slot].get() : nullptr;
  if (held == nullptr) return true;
  // Byte 0 of the record is the value WeaponAbility::From stores as type, read directly because
  // nothing else is needed.
  const uint8_t* a = held->GetAbility(target.m_selectedWeaponAbility);
  if (a == nullptr) return true;
  return a[0] == 2 || a[0] == 4;
}

bool CGameSprite::IsHatedRaceOf(CGameSprite& target) {
  const uint8_t cls = m_liveTypeAI.m_Class;
  return target.m_liveTypeAI.m_Race == GetLiveStats().GetStat(49) && (cls == kClassRanger || cls == kClassClericRanger);
}

// Governs only whether the line is posted. RollToHit keeps its text in m_sLastToHitText either
// way.
bool CGameSprite::ShowsCombatBreakdown() const {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->m_options.m_bDisplayExtraCombatInfo == 0) return false;
  return game->m_nInteractionMode != 386 && game->m_nInteractionMode != 1282;
}

void CGameSprite::PostCombatBreakdown(const CString& text) {
  PostMessage(std::make_unique<CNetMessageDisplayText>(std::string(static_cast<const char*>(GetNameText())),
                                                       std::string(static_cast<const char*>(text)), 0xBED7D7u,
                                                       0xBED7D7u, -1, m_id, m_id));
}

// Hits when the d20 plus modifiers reaches needed, which is the attacker's stat 7 minus the
// target's stat 2: 15 and 4 need 11, so a roll of 9 with +2 hits. The raw roll can then override
// that through the critical ranges. critical is written only when the roll reaches the critical
// range; on other paths the caller's value stands.
bool CGameSprite::RollToHit(CGameSprite& target, CItemInstance& weapon, int16_t abilityIndex, int32_t* critical,
                            int32_t hand) {
  const CCreatureStats& me = GetLiveStats();
  const CCreatureStats& them = target.GetLiveStats();
  const WeaponAbility ability = GetWeaponAbility(&weapon, abilityIndex);
  const bool feedback = GetCurrentActionId() != 98;
  vortan::detail::CombatText text;

  // The opcode-246 chance of a hit: luck shifts a d100 towards 0.
  auto chanceEffect = [&]() {
    // Stat 142 enables the effect, and a nonzero 143 or 144 blocks it. Each path that returns a
    // hit calls this lambda, so a new early return must call it too.
    if (me.GetStat(142) == 0 || me.GetStat(143) != 0 || me.GetStat(144) != 0) return;
    if (RandomClamped(100, -me.GetStat(32)) != 0) return;
    auto* effect = new CActiveEffect();
    effect->m_opcode = 246;
    effect->m_timing = 4096;
    effect->m_duration = 45;
    effect->m_param2 = 1;
    AddEffect(effect, 1, true, true);
  };

  int16_t needed = int16_t(me.GetStat(7) - them.GetStat(2));
  // The unmodified die stays in roll because the critical tests at the end use it rather than
  // total.
  const int16_t roll = int16_t(RandomClamped(20, 0) + 1);
  text.Add("Roll:", roll);
  int16_t total = int16_t(roll + me.GetStat(32));
  // The clamp covers luck alone; later modifiers may take total outside 1 to 20. A roll of 19 with
  // luck 3 stops at 20, and the text then shows +1.
  if (total > 20) total = 20;
  if (total < 1) total = 1;
  text.Add(" +Luck:", total - roll);
  // A bonus of 32767 means a certain hit. It returns before the critical tests, the breakdown and
  // the feedback.
  if (ability.thac0Bonus == 32767) {
    m_sLastToHitText = text.Text();
    chanceEffect();
    return true;
  }

  int16_t special = 0;
  const int32_t crushing = them.GetStat(3), missile = them.GetStat(4), piercing = them.GetStat(5),
                slashing = them.GetStat(6);
  // Types 6 to 8 combine two kinds of damage and take the larger value, the one that favours the
  // attacker: crushing -2 and piercing 1 add 1 for type 6.
  switch (ability.damageType) {
    case 1: special = int16_t(piercing); break;
    case 2: case 5: special = int16_t(crushing); break;
    case 3: special = int16_t(slashing); break;
    case 4: special = int16_t(missile); break;
    case 6: special = int16_t(IntMax(crushing, piercing)); break;
    case 7: special = int16_t(IntMax(piercing, slashing)); break;
    case 8: special = int16_t(IntMax(slashing, crushing)); break;
    default: break;
  }
  total = int16_t(total + special);
  text.Add(" +SpecialAC:", special, " ");
  const int16_t hitMod = int16_t(me.GetStat(151));
  total = int16_t(total + hitMod);
  text.Add(" +HitMod:", hitMod, " ");
  const int16_t opportunity = EarnsAttackOfOpportunity(target, ability) ? 4 : 0;
  total = int16_t(total + opportunity);
  text.Add(" +Attack of Opportunity:", opportunity, " ");
  const int16_t berserk = (me.State() & 0x02) ? 2 : 0;
  total = int16_t(total + berserk);
  text.Add(" +Berserk:", berserk, " ");
  if (hand == 0) {
    total = int16_t(total + me.GetStat(84));
    text.Add(" +Right:", int16_t(me.GetStat(84)), " ");
    text.Add("(");
    // The bracketed text is only displayed; the number added to total comes from the hand's stat.
    text.Add(m_sToHitTextRight);
    text.Add(")");
  } else {
    total = int16_t(total + me.GetStat(85));
    text.Add(" +Left:", int16_t(me.GetStat(85)), " ");
    text.Add("(");
    text.Add(m_sToHitTextLeft);
    text.Add(")");
  }
  int16_t invisible = 0;
  if (ability.type != 2 && (me.State() & 0x10)) {
    invisible = 4;
    if (me.GetStat(56) > 1) {
      if (const CGameRules* rules = vortan::GetActiveRules()) {
        needed = int16_t(needed + rules->Table(RuleTable::DEXMOD).GetIntAt(CPoint(2, them.GetStat(40))));
      }
    }
  }
  total = int16_t(total + invisible);
  text.Add(" +Invisible:", invisible, " ");
  int16_t unseen = 0;
  if (!CanSeeInvisible() && (them.State() & (0x10 | 0x400000))) unseen = -4;
  total = int16_t(total + unseen);
  text.Add(" +Invisible Target:", unseen, " ");

  const vortan::CombatGameState& combat = vortan::CombatState();
  // State 0x20 is enough by itself, while the global switch spares the exempt creature and targets
  // with a nonzero stat 197. Returning here skips the remaining modifiers and the critical tests,
  // so the stored text ends at the invisibility entries.
  if ((them.State() & 0x20) ||
      (combat.autoHit && target.m_id != combat.autoHitExemptId && them.GetStat(197) == 0)) {
    m_sLastToHitText = text.Text();
    chanceEffect();
    return true;
  }

  if (ability.type == 2) {
    const int32_t dx = m_pos.x / 16 - target.m_pos.x / 16, dy = m_pos.y / 12 - target.m_pos.y / 12;
    const uint8_t spaces = uint8_t((target.GetPersonalSpace() - 1) / 2 + (GetPersonalSpace() - 1) / 2 - 1);
    const int32_t d = dx * dx + dy * dy - spaces;
    // The limits apply to a squared distance, so 1024 and 4096 stand for 32 and 64 units. With
    // spaces at 0, dx 40 and dy 0 give 1600 and a -2 penalty. The 4096 test must precede the 1024
    // one, or -5 could not be reached.
    const int16_t range = d < 16 ? -8 : d > 4096 ? -5 : d > 1024 ? -2 : 0;
    total = int16_t(total + range);
    text.Add(" +Range:", range, " ");
  }
  const int16_t hated = IsHatedRaceOf(target) ? 4 : 0;
  total = int16_t(total + hated);
  text.Add(" +Hated Race:", hated, " ");
  const int16_t specialTarget = int16_t(vortan::FindObjectSpecValue(me.m_specifierValues178, target.GetAIType()));
  total = int16_t(total + specialTarget);
  text.Add(" +Special Target:", specialTarget, " ");
  // The target's bonus against the attacker's type is negated, so a protection of 2 lowers total
  // by 2.
  const int16_t protection = int16_t(-vortan::FindObjectSpecValue(them.m_specifierBonuses, GetAIType()));
  total = int16_t(total + protection);
  text.Add(" +Protections:", protection, " ");

  // Settled before the critical tests so that they can overrule it in either direction.
  bool hit = total >= needed;
  const uint16_t itemType = weapon.GetItemType();
  const int32_t critBonus = me.SumBonusEntries(hand != 0, itemType, ability.type, 0);
  const int32_t missBonus = me.SumBonusEntries(hand != 0, itemType, ability.type, 1);
  // Bonuses widen the range: with critBonus 1, both 19 and 20 are critical. Being tested first, a
  // critical wins if the two ranges overlap.
  if (roll >= 20 - critBonus) {
    hit = true;
    *critical = 1;
    // Protection cancels the critical but not the hit, which stays certain.
    if (target.IsProtectedFromCriticalHits()) {
      *critical = 0;
      if (feedback) BuildFeedbackText(40, 0, 0, 0, -1, 0, CString());
    }
  } else if (roll <= 1 + missBonus) {
    hit = false;
    if (feedback) BuildFeedbackText(3, 0, 0, 0, -1, 0, CString());
    CastHitSpells(*this, 1, itemType, ability.type, 1);
  }
  m_sLastToHitText = text.Text();
  if (ShowsCombatBreakdown()) PostCombatBreakdown(text.Text());
  if (feedback) BuildFeedbackText(4, total, hit ? 1 : 0, roll, -1, hand, CString());
  if (hit) chanceEffect();
  return hit;
}
