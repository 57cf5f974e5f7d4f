// Private helpers of the character exports: formatted texts, labels, rule cells and the creature's records.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/CString.h"
#include "rules/tables/CGameRules.h"

namespace vortan::exports_detail {

// printf into a new std::string (the texts here are short, but a long name
// never truncates).
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The talk-table text of a strref as a std::string.
std::string Label(uint32_t strref);
// The game's rules (or the last rules built); null without either.
const CGameRules* Rules();
// A rule-table cell by column and row index; the table's default (read as a
// number, 0 when it reads none) outside the grid or without rules.
int32_t Cell(RuleTable table, int32_t column, int32_t row);
// A decimal number at the start of the text (white space and a sign
// allowed); 0 when there is none.
int32_t ReadNumber(const CString& text);

// The creature's three statistics records: the first (derived), the live
// one and the third (the sums of the effects' incremental changes).
inline const CCreatureStats& R1(const CGameSprite& c) { return c.m_derivedStats; }
inline const CCreatureStats& RL(const CGameSprite& c) { return c.GetLiveStats(); }
inline const CCreatureStats& R3(const CGameSprite& c) { return c.m_bonusStats; }
inline int32_t S16(const CCreatureStats& s, int32_t id) { return int16_t(s.GetStat(id)); }

// The item in an inventory slot, null for an empty slot or one outside 0..38.
CItemInstance* SlotItem(const CGameSprite& c, int32_t slot);
inline CItemInstance* SelectedItem(const CGameSprite& c) { return SlotItem(c, c.m_selectedWeapon); }

// Fields of a 56-byte item ability record.
inline uint8_t AbilityType(const uint8_t* a) { return a ? a[0x00] : 0; }
inline int16_t AbilityToHit(const uint8_t* a) { return a ? int16_t(a[0x14] | (a[0x15] << 8)) : 0; }
inline uint8_t AbilityDiceSize(const uint8_t* a) { return a ? a[0x16] : 0; }
inline uint8_t AbilityDiceCount(const uint8_t* a) { return a ? a[0x18] : 0; }
inline int16_t AbilityDamageBonus(const uint8_t* a) { return a ? int16_t(a[0x1A] | (a[0x1B] << 8)) : 0; }
inline uint16_t AbilityEffectCount(const uint8_t* a) { return a ? uint16_t(a[0x1E] | (a[0x1F] << 8)) : 0; }
inline uint8_t AbilityFlags(const uint8_t* a) { return a ? a[0x26] : 0; }

// Trims white space at both ends.
std::string Trim(const std::string& text);

}  // namespace vortan::exports_detail
