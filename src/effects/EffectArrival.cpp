// Whether an arriving effect takes hold (probability, bounces, protections, immunities, level range, saving throw), and its on-add step and feedback.
#include <cstdlib>
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/CombatMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "rules/tables/CGameRules.h"

namespace {

// An arriving effect runs through a fixed series of tests, and the first one that stops it ends
// the matter: probability, protections, the creature's own acceptance and immunities, level range,
// then resistance and saving throw. The rolls are bytes passed by pointer, so several effects can
// share them; the low seven bits are the roll and the top bit marks that its result was already
// shown. An effect stopped by a protection leaves a copy in the creature's deflection list. One
// that passes gets its on-add step and feedback at once, unless its timing is a delayed one.
constexpr uint32_t kTextColour = 0xBED7D7;
constexpr int32_t kBlockedText = 0xF00082;
constexpr int32_t kResistedText = 0xF00519;
constexpr uint32_t kFlagResistible = 1, kFlagBypassResistance = 2, kFlagIgnoreLevelGuards = 4;
constexpr uint32_t kSourceHostile = 0x400;
constexpr uint8_t kShown = 0x80;

const CMerGame* Game() { return vortan::GetGame(); }

// Without a running game the level comes from a default-built options object, so callers need no
// null test.
int32_t EffectTextLevel() {
  const CMerGame* game = Game();
  return game != nullptr ? game->m_options.m_nEffectTextLevel : CGameOptions().m_nEffectTextLevel;
}

// The running game's rules come first, then the active set. That can still be null, which
// DisplayFeedback tests for.
const CGameRules* Rules() {
  if (const CMerGame* game = Game()) return &game->m_rules;
  return vortan::GetActiveRules();
}

bool Listed(const std::vector<uint32_t>& list, uint32_t value) {
  for (uint32_t v : list)
    if (v == value) return true;
  return false;
}
bool KeyListed(const std::vector<CKeyValueEntry>& list, uint32_t key) {
  for (const CKeyValueEntry& e : list)
    if (e.key == key) return true;
  return false;
}
// The level tables hold ten {active, remaining} pairs; a level above 9 is
// never caught.
bool SlotActive(const uint32_t (&table)[20], uint32_t level) { return level <= 9 && table[2 * level] != 0; }
// Here each level has one word, so level 3 reads table[3], where SlotActive reads table[6]. The
// range test must stay in front, as it guards the index.
bool FlagSet(const uint32_t (&table)[10], uint32_t level) { return level <= 9 && table[level] != 0; }

bool AnyEntryMatches(const CObjectCopyList& list, const CActiveEffect& effect) {
  for (const auto& entry : list.Items())
    if (entry && vortan::MatchesEffectEntry(*entry, effect)) return true;
  return false;
}

void PostTextRef(CGameSprite& creature, int32_t text, uint32_t nameColour) {
  creature.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(creature.GetNameStrRef()), uint32_t(text),
                                                                   nameColour, kTextColour, creature.m_id,
                                                                   creature.m_id));
}

CString TalkText(uint32_t strref) {
  vortan::TalkEntry entry;
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->Lookup(strref, entry);
  return entry.text;
}

}  // namespace

// The two arguments are not interchangeable: the match flags are read from the entry alone. Short
// of full equality the opcodes must agree, and then one flagged field is enough. An entry of
// opcode 12 flagged for parameter 2 with value 3 matches an opcode 12 effect with parameter 2 = 3,
// whatever its parameter 1.
bool vortan::MatchesEffectEntry(const CActiveEffect& entry, const CActiveEffect& effect) {
  if (entry.IsEqual(effect)) return true;
  if (entry.m_opcode != effect.m_opcode) return false;
  return entry.m_bMatchOpcode || (entry.m_bMatchParam2 && entry.m_param2 == effect.m_param2) ||
         (entry.m_bMatchParam1 && entry.m_param1 == effect.m_param1) ||
         (entry.m_bMatchResource && entry.m_resource == effect.m_resource);
}

// Uses the creature's own rolls: bytes 0 to 4 are the five saving throws, 5 is resistance and 6 is
// probability. They are passed by address because CheckSave writes the shown mark back into them.
bool CActiveEffect::TakesHold(CGameSprite& target) {
  uint8_t* d = target.m_nRandomRolls;
  return TakesHold(target, d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6);
}

bool CActiveEffect::TakesHold(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4,
                              uint8_t* save5, uint8_t* resistance, uint8_t* probability) {
  // Both ends of the band count: with m_probability1 = 49 and m_probability2 = 0 a roll of 49
  // passes and 50 fails. The mask drops the mark bit before the comparison.
  const uint32_t p = *probability & 0x7F;
  if (p > m_probability1 || p < m_probability2) return false;

  const CCreatureStats& s = target.GetLiveStats();
  const uint32_t spellLevel = m_power & 0xFF;
  const int32_t level = int32_t(m_power);
  const bool levelGuards = (m_flags & kFlagIgnoreLevelGuards) == 0;
  // A caught effect leaves its copy with what the protection is to do.
  auto caught = [&](int32_t lvl, uint32_t opcode, uint32_t noBounce, int32_t strref, uint32_t noConsume,
                    uint32_t restore) {
    // The list gets a copy, so this object stays with whoever owns it. The constant false lets
    // each test below record the catch and leave in one statement.
    target.m_deflections.Add(Copy(), lvl, opcode, target, noBounce, strref, noConsume, restore);
    return false;
  };

  // What the creature sent itself, and secondary type 4, pass the bounces
  // and the first protections.
  if (m_sourceId != target.m_id && m_secondaryType != 4) {
    // The order settles what is recorded, since the first match returns. An effect stopped by both
    // a school immunity and the opcode 227 guard is entered with level -1 and opcode 0, not with
    // 227.
    if (Listed(s.m_effectProjectileImmunities, m_projectileType)) return caught(-1, 0, 0, -1, 0, 0);
    if (AnyEntryMatches(s.m_sourceEffectImmunities, *this)) return caught(-1, 0, 0, -1, 0, 0);
    if (levelGuards && FlagSet(s.m_spellLevelBlocks, spellLevel)) return caught(-1, 0, 0, -1, 0, 0);
    if (levelGuards && SlotActive(s.m_levelGuards200, spellLevel)) return caught(level, 200, 0, -1, 0, 0);
    if (Listed(s.m_schoolImmunities, m_school)) return caught(-1, 0, 0, -1, 0, 0);
    if (Listed(s.m_secondaryTypeImmunities, m_secondaryType)) return caught(-1, 0, 0, -1, 0, 0);
    if (m_sourceType == kSourceSpell)
      for (const CResRefGuardEntry& e : s.m_resRefImmunities)
        if (e.name == m_sourceRes) return caught(-1, 0, 0, -1, 0, 0);
    if (KeyListed(s.m_schoolGuards227, m_school)) return caught(level, 227, 0, -1, 0, 0);
    if (KeyListed(s.m_secondaryTypeGuards228, m_secondaryType)) return caught(level, 228, 0, -1, 0, 0);
    if (levelGuards && SlotActive(s.m_levelGuards259, spellLevel)) return caught(level, 259, 1, -1, 0, 1);
    if (levelGuards && SlotActive(s.m_levelGuards201, spellLevel)) return caught(level, 201, 1, kBlockedText, 0, 0);
    if (Listed(s.m_schoolGuards204, m_school)) return caught(level, 204, 1, kBlockedText, 1, 0);
    if (Listed(s.m_secondaryTypeGuards205, m_secondaryType)) return caught(level, 205, 1, kBlockedText, 1, 0);
    if (KeyListed(s.m_schoolGuards223, m_school)) return caught(level, 223, 1, kBlockedText, 0, 0);
  }
  // This test stands outside the block above, so it also stops what the creature sent itself and
  // effects of secondary type 4.
  if (KeyListed(s.m_secondaryTypeGuards226, m_secondaryType)) return caught(level, 226, 1, kBlockedText, 0, 0);
  // The spell-level immunity holds even against the creature's own hostile
  // effects.
  if ((m_sourceId != target.m_id || (m_sourceFlags & kSourceHostile)) && FlagSet(s.m_spellLevelImmunities, spellLevel))
    return caught(level, 201, 1, kBlockedText, 1, 0);
  // A spell is caught by its name alone; an effect from another kind of source is caught only by
  // an entry whose active word is set. The entry also brings its own text number.
  for (const CResRefGuardEntry& e : s.m_resRefGuards206)
    if (e.name == m_sourceRes && (m_sourceType == kSourceSpell || e.active != 0))
      return caught(level, 206, 0, int32_t(e.value), 1, 0);

  if (!target.AcceptsEffect(*this)) return false;
  // Unlike the protections above, a match here leaves no copy in the deflection list.
  if (AnyEntryMatches(s.m_effectImmunities, *this)) return false;

  // The level range is applied only when UsesDice gives 0. A maximum of 0 means no upper limit,
  // and both ends are included: with 1 to 4, level 4 passes and level 5 does not.
  if (UsesDice() == 0) {
    const uint32_t highest = s.GetHighestLevel(target.GetAIType().m_Class);
    if (m_maxLevel != 0 && highest > m_maxLevel) return false;
    // A minimum of -1 is no minimum, and stays so.
    if (m_minLevel > 65535) m_minLevel = 0;
    if (highest < m_minLevel) return false;
  }
  if (!CheckSave(target, save1, save2, save3, save4, save5, resistance)) return false;

  switch (m_timing) {
    case kTimingSeconds: case kTimingPermanent: case kTimingWhileEquipped: case kTimingPermanentAfterDeath:
    case kTimingTicks: case kTimingAbsolute:
      OnAdd(target);
      DisplayFeedback(target);
      break;
    default:
      // A delayed effect joins when its delay ends (Process).
      break;
  }
  return true;
}

// True means the effect gets through; false means the creature resisted it, saved or was otherwise
// spared. A resistance success returns before the saving throws are looked at, so their dice stay
// unmarked.
bool CActiveEffect::CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4,
                              uint8_t* save5, uint8_t* resistance) {
  const CCreatureStats& s = target.GetLiveStats();
  // A poison passes no one its images shield, nor the immune.
  if (m_opcode == 25 || (m_opcode == 142 && m_param2 == 6)) {
    if (target.m_nMirrorImages > 0 && (m_savingThrowType & 0x1000000) == 0) return false;
    if (s.GetStat(88) > 0 || s.GetStat(199) > 0) return false;
  }
  // The state bit lowers the number to be reached by 4, which makes the save easier. The start
  // value of 20 means a statistic of 20 or more never becomes the target.
  const int32_t m = (s.m_nState & 0x400000) ? -4 : 0;
  int32_t t = 20;

  // Resistance has to be greater than the roll: 50 stops rolls of 0 to 49. The effect must carry
  // the resistible flag and lack the bypass flag.
  if ((m_flags & kFlagBypassResistance) == 0 && int16_t(s.GetStat(18)) > (*resistance & 0x7F) &&
      (m_flags & kFlagResistible) != 0) {
    // A marked die means an earlier effect sharing this roll has already shown the text, so this
    // one is stopped silently.
    if (*resistance & kShown) return false;
    // Shown whatever the effect text level: the player must learn why.
    PostTextRef(target, kResistedText, kTextColour);
    *resistance |= kShown;
    return false;
  }
  if ((m_deliveryRole == 1 && (m_savingThrowType & 0x400)) || (m_deliveryRole == 2 && (m_savingThrowType & 0x800)))
    return false;
  if ((m_savingThrowType & 0x1F) == 0) {
    // The shift brings a second set of save bits down into the five that are tested: 0x80 becomes
    // 0x04, the first row of the table below. It changes the effect itself, not a local copy.
    if ((m_flags & kFlagIgnoreLevelGuards) &&
        (target.TimedEffectList().HasOpcode(322) || target.EquippedEffects().HasOpcode(322)))
      m_savingThrowType >>= 5;
    if ((m_savingThrowType & 0x1F) == 0) return true;
  }

  struct Throw {
    uint32_t bit;
    int32_t stat;
    uint8_t* die;
    int32_t text;
  };
  uint8_t* dice[5] = {save1, save2, save3, save4, save5};
  // Row order settles ties: a later throw must have a strictly lower statistic to replace the one
  // already chosen.
  const Throw throws[5] = {{0x04, 9, save1, 0xF00517},
                           {0x08, 10, save2, 0xF0051B},
                           {0x10, 11, save3, 0xF00518},
                           {0x02, 12, save4, 0xF00516},
                           {0x01, 13, save5, 0xF0051A}};
  int32_t d = 0, text = -1;
  bool reported = false;
  for (const Throw& w : throws) {
    if ((m_savingThrowType & w.bit) == 0) continue;
    const int32_t st = int16_t(s.GetStat(w.stat));
    // The easiest permitted throw is used. Without the state bit, statistics 14 and then 11 leave
    // t = 11 with the second throw's die and text.
    if (st >= t) continue;
    t = int16_t(st + m);
    d = *w.die & 0x7F;
    text = w.text;
    // The bare die is compared here, before the bonuses are added, so this decides only whether a
    // text is shown. The save itself is decided by the total further down.
    if ((*w.die & kShown) == 0 && d >= t) {
      // One spell's blocks share this roll: the first success is shown,
      // the rest find the die marked.
      reported = true;
      for (uint8_t* other : dice) *other &= uint8_t(~kShown);
      *w.die |= kShown;
    }
  }

  // 64 bits: the bonus comes from the effect record and can be anything.
  int64_t total = int64_t(d) + m_savingThrowBonus;
  const CMerGame* game = Game();
  const CScriptObjectSpec& who = target.GetAIType();
  // In nightmare mode creatures with an allegiance of 30 or more save with 5 added.
  if (game != nullptr && game->m_options.m_bNightmareMode && who.m_EnemyAlly >= 30) total += 5;
  if (m_school != 0 && int32_t(m_school) == CGameRules::GetSpecialistSchool(uint16_t(uint32_t(s.m_nKit) >> 16)))
    total += 2;
  // The bound guards the index; a school of 12 or more simply gets no bonus.
  if (m_school < 12) total += s.m_schoolSaveBonuses[m_school];
  if (m_sourceId != -1)
    if (CGameSprite* source = vortan::ResolveCreature(m_sourceId))
      total += int16_t(vortan::FindObjectSpecValue(s.m_specifierBonuses, source->GetAIType()));
  // A tie saves: a die of 9 with a bonus of 2 makes 11, which meets a target of 11.
  if (total < t) return true;

  if (reported && (s.m_nState & 0x800) == 0) {
    const int32_t level = EffectTextLevel();
    // Bit 1 takes precedence over bit 8: it gives a line with the total in it, while bit 8 alone
    // gives just the text.
    if (level & 1) {
      const std::string line = std::string(TalkText(uint32_t(text)).GetString()) + " : " + std::to_string(total);
      target.PostMessage(std::make_unique<CNetMessageDisplayText>(std::string(target.GetNameText().GetString()), line,
                                                                  kTextColour, kTextColour, -1, target.m_id, target.m_id));
    } else if (level & 8) {
      PostTextRef(target, text, kTextColour);
    }
  }
  return false;
}

// The combat reaction runs only for a hostile effect sent by someone else. If that sender no
// longer resolves, the function returns 0 before OnAddSpecific, so the class's own on-add step
// does not run either.
uint32_t CActiveEffect::OnAdd(CGameSprite& target) {
  if ((m_sourceFlags & kSourceHostile) && m_sourceId != -1 && m_sourceId != target.m_id) {
    CAreaObject* source = vortan::ResolveObject(m_sourceId);
    if (source == nullptr) return 0;
    auto* sourceCreature = dynamic_cast<CGameSprite*>(source);
    // The options reader always sets the word that would make every hostile
    // act start the battle music, so only the party's fights do.
    if (target.m_pArea != nullptr &&
        (target.IsPartyMemberOrListedNpc() || (sourceCreature != nullptr && sourceCreature->IsPartyMemberOrListedNpc())))
      target.m_pArea->SetSong(3, 3, 1);
    target.PostMessage(std::make_unique<CNetMessageAddTrigger>(target.m_id, m_sourceId, int16_t(0x20), 0, m_sourceId));
    target.PostMessage(std::make_unique<CNetMessageAddTrigger>(target.m_id, m_sourceId, int16_t(0x02), 0, m_sourceId));
    if (source->GetObjectSpec().m_EnemyAlly <= 30 && (target.IsAttacking() || target.m_bInDialog))
      target.PostMessage(std::make_unique<CNetMessageAttackedNotice>(target.m_id, m_sourceId, uint8_t(0)));
  }
  return OnAddSpecific(target);
}

void CActiveEffect::DisplayFeedback(CGameSprite& target) {
  if (target.m_pArea == nullptr || (EffectTextLevel() & 8) == 0) return;
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  // The cell is looked up by the opcode written in decimal digits, "17" for opcode 17.
  const CString& cell = rules->Table(RuleTable::EFFTEXT).GetAt(CString("STRREF"), CString(std::to_string(m_opcode).c_str()));
  const char* text = cell.GetString();
  char* end = nullptr;
  // The end pointer tells a real number from an empty cell, where it has not moved, and from one
  // with trailing characters, where it does not reach the terminator.
  const long value = std::strtol(text, &end, 10);
  // A cell that is not a number has no text.
  const int32_t strref = (end == text || *end != '\0') ? -1 : int32_t(value);
  if (strref == -1) return;
  PostTextRef(target, strref, vortan::NameColor(target.m_colors[2]));
}
