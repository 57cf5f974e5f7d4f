// The damage roll of a hit (dice, bonuses, backstab and sneak attack) and the swing sound.
#include <cstring>
#include <memory>

#include "creature/CombatText.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "area/GameArea.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/CombatState.h"
#include "game/MerGame.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

// Within 2 steps of the victim's facing on the 16-step circle: behind it.
bool IsBehind(int16_t directionToTarget, int16_t targetFacing) {
  // Adding 16 keeps the difference in 0 to 15. Direction 1 against facing 15 gives -14, then 2,
  // which is behind; 14 and 15 are the same closeness on the other side.
  const int32_t diff = ((directionToTarget - targetFacing) % 16 + 16) % 16;
  return diff <= 2 || diff >= 14;
}

// Pairs an item name with its own swing sound, which PickSwingSound tries before the sounds chosen
// by item type.
struct SpecialSwing {
  const char* item;
  const char* sound;
};
constexpr SpecialSwing kSpecialSwings[] = {
    {"ANKHEG1", "ANKHG06"}, {"ANKHEG2", "ANKHG05"}, {"BASIL1", "BASIL06"}, {"BASIL2", "BASIL05"},
    {"BASILG1", "GBASI05"}, {"BASILG2", "GBASI06"}, {"BASILG3", "GBASI07"}, {"ETTERC1", "ETTER05"},
    {"ETTERC2", "ETTER06"}, {"WYVERN1", "WYVER05"}, {"WYVERN2", "WYVER06"}, {"WOLFWI1", "WWOLF07"},
    {"WOLFWI2", "WWOLF06"},
};

// The two digits of "SWI_" by item type: "" for none, null for the sound set.
const char* SwingDigits(uint16_t type) {
  switch (type) {
    case 15: return "02";
    case 16: case 17: case 19: case 22: case 25: return "01";
    case 18: return "05";
    case 20: case 21: case 26: case 30: return "04";
    case 23: return "07";
    case 27: return "03";
    case 29: return "06";
    case 24: case 28: return "";
    default: return nullptr;
  }
}

}  // namespace

// Rolls and adds up the damage, then returns it as a new opcode 12 effect that the caller owns and
// must apply. Backstab effects are not part of the result: they are posted from here as messages.
CActiveEffect* CGameSprite::RollDamage(CItemInstance* weapon, CItemInstance* launcher, int16_t abilityIndex,
                                       int32_t critical, const CScriptObjectSpec& targetSpec, int16_t targetFacing,
                                       int16_t directionToTarget, CGameSprite& target, int32_t offHandFlag) {
  const CCreatureStats& me = GetLiveStats();
  const CCreatureStats& them = target.GetLiveStats();
  const CGameRules* rules = vortan::GetActiveRules();
  const bool feedback = GetCurrentActionId() != 98;
  CItemInstance* shield = m_equipment[9].get();
  // The flag alone is not enough: slot 9 must hold an item whose type is not 12, or the main
  // hand's bonus is used.
  const bool offHand = offHandFlag != 0 && shield != nullptr && shield->GetItemType() != 12;
  const WeaponAbility ability = GetWeaponAbility(weapon, abilityIndex);
  const WeaponAbility launch = GetWeaponAbility(launcher, 0);
  const int32_t luck = me.GetStat(32);
  vortan::detail::CombatText text;

  uint8_t count = ability.diceCount, sides = ability.diceSides;
  int32_t bonus = ability.damageBonus;
  // The alternative dice replace count, sides and bonus together, and only if the ability has
  // them.
  if ((target.m_dwFlags & 0x2000) && ability.altDiceSides != 0) {
    count = ability.altDiceCount, sides = ability.altDiceSides, bonus = ability.altDamageBonus;
  }
  int16_t damage = int16_t(RollDice(count, sides, luck + me.GetStat(145)) + bonus);
  // Gates most bonuses below, so an attack with neither dice nor bonus gains none of them. A
  // launcher with dice opens the gate too.
  bool hasDamage = (count > 0 && sides != 0) || bonus != 0;
  uint8_t lastDice = count;
  if (launcher != nullptr) {
    damage = int16_t(damage + RollDice(launch.diceCount, launch.diceSides, luck + me.GetStat(145)) + launch.damageBonus);
    if (launch.diceCount > 0) hasDamage = true;
    lastDice = launch.diceCount;
  }
  // Depends on the weapon's own dice, not the launcher's.
  const int16_t minimum = ability.diceCount > 0 ? 1 : 0;
  text.Add("Roll:", damage, " ");

  if (hasDamage) {
    damage = int16_t(damage + me.GetStat(50));
    text.Add(" +DamageMod:", int16_t(me.GetStat(50)), " ");
    const int16_t handBonus = int16_t(me.GetStat(offHand ? 87 : 86));
    damage = int16_t(damage + handBonus);
    text.Add(" +Hand bonus:", handBonus, " ");
    text.Add("(");
    text.Add(offHand ? m_sDamageTextLeft : m_sDamageTextRight);
    text.Add(")");
  } else {
    text.Add(" +Hand bonus:0 ()");
  }
  const int16_t opportunity = lastDice > 0 && EarnsAttackOfOpportunity(target, ability) ? 4 : 0;
  damage = int16_t(damage + opportunity);
  text.Add(" +Attack of Opportunity:", opportunity, " ");

  if (hasDamage && ability.type != 2) {
    int32_t shown = 0;
    const int32_t style = me.GetStat(192);
    // Bits 0x01 and 0x04 of the style stat waive the need to stand behind the target, as does an
    // EA above 30.
    const bool positioned = GetEA() > 30 || (style & 0x05) != 0 || IsBehind(directionToTarget, targetFacing);
    const bool immune = (target.GetKitFlags() & 0x40000000) != 0 || them.GetStat(175) != 0;
    const bool unusable = weapon != nullptr && (weapon->GetUsability() & 0x400000) != 0;
    auto sendBackstabEffect = [&](const CResRef& resource, uint32_t param2) {
      auto effect = std::make_unique<CActiveEffect>();
      effect->m_opcode = 333;
      effect->m_param1 = 1;
      effect->m_param2 = param2;
      effect->m_timing = 1;
      effect->m_resource = resource;
      effect->m_sourceId = m_id;
      effect->m_sourcePoint = m_pos;
      effect->m_creatorId = target.m_id;
      PostMessage(std::make_unique<CNetMessageAddEffect>(target.m_id, std::move(effect), 0));
    };
    const CMerGame* game = vortan::GetGame();
    if (game == nullptr || game->m_options.m_b3EThiefSneakAttack == 0) {
      // Bits 0x01 and 0x02 stand in for the hidden state. Bit 0x01 is in both masks, so it waives
      // hiding and position alike.
      const bool hidden = (me.State() & 0x10) != 0 || (style & 0x03) != 0;
      if (hidden && me.GetStat(56) > 1 && positioned) {
        if (immune) {
          if (feedback) BuildFeedbackText(64, 0, 0, 0, -1, 0, CString());
        } else if (unusable) {
          if (feedback) BuildFeedbackText(28, 0, 0, 0, -1, 0, CString());
        } else {
          shown = IntMax(me.GetStat(56), 1);
          // Multiplies only what has been added so far. With 7 damage and a multiplier of 3 the
          // sum is 21; a strength bonus of 2 added later makes 23, not 27.
          damage = int16_t(damage * shown);
          if (m_backstabEffect.IsValid()) {
            sendBackstabEffect(m_backstabEffect, me.GetThiefLevel(m_liveTypeAI.m_Class));
          }
          if (feedback) BuildFeedbackText(1, shown, 0, 0, -1, 0, CString());
        }
      }
    } else {
      // Without rules the dice count is 0, which also keeps the rules pointer used further in from
      // being null.
      const int32_t dice = rules ? rules->GetSneakAttackDice(m_liveTypeAI, me, GetKit()) : 0;
      if (dice > 0 && positioned) {
        if (immune) {
          if (feedback) BuildFeedbackText(83, 0, 0, 0, -1, 0, CString());
        } else if (unusable) {
          if (feedback) BuildFeedbackText(81, 0, 0, 0, -1, 0, CString());
        } else {
          // Sneak attack dice are added, each rolled with luck, where the backstab above
          // multiplies.
          for (int32_t i = 0; i < dice; ++i) shown += RandomClamped(6, luck);
          damage = int16_t(damage + shown);
          const int32_t crippling = rules->GetCripplingStrike(m_liveTypeAI, me, GetKit());
          if (m_backstabEffect.IsValid()) sendBackstabEffect(m_backstabEffect, uint32_t(crippling + 1));
          sendBackstabEffect(CResRef("BACKSTAB"), uint32_t(crippling + 1));
          if (feedback) BuildFeedbackText(82, crippling, 0, 0, -1, 0, CString());
        }
      }
    }
    text.Add(" *Backstab:", shown, " ");
  }

  const int16_t berserk = hasDamage && (me.State() & 0x02) ? 2 : 0;
  damage = int16_t(damage + berserk);
  text.Add(" +Berserk:", berserk, " ");
  int16_t strength = 0;
  // Strength counts if either the weapon's or the launcher's ability has bit 0x01 or 0x04. The
  // normal and exceptional tables are both read in column 1 and summed.
  if (hasDamage && rules != nullptr && ((ability.flags | launch.flags) & 0x05) != 0) {
    strength = int16_t(rules->Table(RuleTable::STRMOD).GetIntAt(CPoint(1, me.GetStat(36))) +
                       rules->Table(RuleTable::STRMODEX).GetIntAt(CPoint(1, me.GetStat(37))));
  }
  damage = int16_t(damage + strength);
  text.Add(" +Strength:", strength, " ");
  const int16_t hated = hasDamage && IsHatedRaceOf(target) ? 4 : 0;
  damage = int16_t(damage + hated);
  text.Add(" +Hated Race:", hated, " ");
  // Added even when hasDamage is false, unlike the bonuses before it.
  const int16_t special = int16_t(vortan::FindObjectSpecValue(me.m_specifierValues179, targetSpec));
  damage = int16_t(damage + special);
  text.Add(" +Special Bonus:", special, " ");
  // The floor comes before the doubling, so a sum of -2 with a minimum of 1 becomes 1, and 2 on a
  // critical hit. The doubling covers every bonus but does not appear in the text.
  if (damage < minimum) damage = minimum;
  text.Add(" +Min Damage:", minimum, " ");
  if (critical) damage = int16_t(damage * 2);
  m_sLastDamageText = text.Text();
  if (ShowsCombatBreakdown()) PostCombatBreakdown(text.Text());

  uint32_t word = 0;
  const int32_t s21 = them.GetStat(21), s22 = them.GetStat(22), s23 = them.GetStat(23);
  switch (ability.damageType) {
    case 1: word = 0x100000; break;
    case 2: word = 0; break;
    case 3: word = 0x1000000; break;
    case 4: word = 0x800000; break;
    case 5: word = 0x8000000; break;
    // Types 6 and 7 choose between two words by the target's stats. With stat 23 at 50 and stat 22
    // at 20, type 6 gives 0; on a tie it gives 0x100000.
    case 6: word = s23 > s22 ? 0 : 0x100000; break;
    case 7: word = s23 > s21 ? 0x1000000 : 0x100000; break;
    case 8: word = s22 > s21 ? 0 : 0x1000000; break;
    default: word = uint32_t(minimum); break;
  }
  auto* effect = new CActiveEffect();
  effect->m_opcode = 12;
  effect->m_param1 = uint32_t(int32_t(damage));
  effect->m_param2 = word;
  effect->m_sourcePoint = m_pos;
  effect->m_sourceId = m_id;
  effect->m_creatorId = target.m_id;
  if (!feedback) effect->m_special = 0x20;
  return effect;
}

// Tries the item's own sound, then one by item type, then the creature's sound set. An early
// return leaves the last swing sound as it was.
void CGameSprite::PickSwingSound(CItemInstance* weapon, CItemInstance* launcher) {
  if (GetLiveStats().State() & 0x1000) return;
  CResRef sound;
  int32_t channel = 3;
  const CResRef weaponName = weapon != nullptr ? weapon->GetItemName() : CResRef();
  for (const SpecialSwing& s : kSpecialSwings) {
    if (weaponName == CResRef(s.item)) {
      sound = CResRef(s.sound);
      channel = 13;
      break;
    }
  }
  if (channel != 13) {
    // The launcher decides the sound when there is one. With no item at all the type passed is 0,
    // which leads to the sound set.
    CItemInstance* picked = launcher != nullptr ? launcher : weapon;
    const char* digits = SwingDigits(picked != nullptr ? picked->GetItemType() : 0);
    if (digits != nullptr) {
      if (*digits == '\0') return;
      static const char* kLetters[] = {"A", "B", "C", "D", ""};
      // Scales a 15-bit number to 0 to 4: 20000 gives 3, the letter D. Index 4 is the empty
      // string, giving the sound without a letter.
      const int r = (vortan::Rand15() * 5) >> 15;
      sound = CResRef(CString("SWI_") + digits + kLetters[r]);
    } else {
      int32_t slot = vortan::CombatState().attackSoundSlot;
      // A slot outside the 100 entries reads as 0xFFFFFFFF, the same as an unfilled one, so
      // nothing beyond the table is touched.
      auto entry = [&](int32_t i) -> uint32_t {
        return i >= 0 && i < 100 ? m_baseStats.U32(CCreatureFileHeader::kSoundSet + size_t(i) * 4) : 0xFFFFFFFFu;
      };
      const int32_t step = m_nSequence == 12 ? 1 : m_nSequence == 13 ? 2 : 0;
      // Sequences 12 and 13 prefer the entry one or two places on, but stay with the base slot if
      // that entry is unfilled.
      if (step != 0 && entry(slot + step) != 0xFFFFFFFFu) slot += step;
      vortan::TalkSound talk;
      CTalkTable* table = vortan::ApplicationTalkTable();
      if (table == nullptr || !table->LookupSound(entry(slot), talk)) return;
      sound = talk.resRef;
    }
  }
  if (!sound.IsValid()) return;
  // Remembered before the audibility test, so the choice is recorded even when nothing is played
  // here.
  m_lastSwingSound = sound;
  m_nLastSwingChannel = channel;
  if (!IsAudibleHere()) return;
  // Released when done: the sound plays on after this object is gone.
  CSound play;
  play.SetResRef(sound, 1, 1);
  play.SetPitchVariance(5);
  play.SetVolumeVariance(20);
  play.SetChannel(channel, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
  play.SetReleaseWhenDone(true);
  play.PlayAt(m_pos.x, m_pos.y, 0, 0);
}
