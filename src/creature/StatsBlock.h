// The 752-byte statistics block: fixed fields by statistic id, its start from the creature file, its merge and limits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "creature/CreatureFile.h"

// The numeric statistics of a creature as fixed little-endian fields, the
// form that multiplayer messages carry whole. Fields are named where the
// code reads them by name; a run of like fields is an array whose first
// element is the lowest id of the run. Every statistic id 1..202 but 146
// has a field; its width and sign come from its declaration, and the
// layout table in StatsBlock.cpp maps ids onto the offsets asserted below.
struct CCreatureStatsBlock {
  static constexpr size_t kSize = 752;

  uint32_t m_nState = 0;               // 0: state bits (0x800 dead)
  int16_t m_nMaxHitPoints = 0;         // 4: id 1
  int16_t m_armorClass[5] = {};        // 6: ids 2..6
  int16_t m_nTHAC0 = 0;                // 16: id 7
  int16_t m_nNumberOfAttacks = 0;      // 18: id 8, attack code
  int16_t m_saves[5] = {};             // 20: ids 9..13
  int16_t m_resists14[7] = {};         // 30: ids 14..20
  int16_t m_resists21[4] = {};         // 44: ids 21..24
  int16_t m_nLore = 0;                 // 52: id 25
  int16_t m_thiefSkills26[4] = {};     // 54: ids 26..29
  int16_t m_nFatigue = 0;              // 62: id 30
  int16_t m_nIntoxication = 0;         // 64: id 31
  int16_t m_nLuck = 0;                 // 66: id 32
  int16_t m_stat33 = 0;                // 68: id 33
  uint16_t m_nLevel1 = 0;              // 70: id 34
  uint16_t m_nLevel2 = 0;              // 72: id 68
  uint16_t m_nLevel3 = 0;              // 74: id 69
  int16_t m_stat35 = 0;                // 76: id 35
  int16_t m_nSTR = 0;                  // 78: id 36
  int16_t m_nSTRExtra = 0;             // 80: id 37
  int16_t m_nINT = 0;                  // 82: id 38
  int16_t m_nWIS = 0;                  // 84: id 39
  int16_t m_nDEX = 0;                  // 86: id 40
  int16_t m_nCON = 0;                  // 88: id 41
  int16_t m_nCHR = 0;                  // 90: id 42
  uint32_t m_stat43 = 0;               // 92: id 43
  uint32_t m_nXP = 0;                  // 96: id 44
  uint32_t m_stat45 = 0;               // 100: id 45
  uint32_t m_nMoraleBreak = 0;         // 104: id 46
  uint32_t m_nMoraleRecoveryTime = 0;  // 108: id 47
  int16_t m_stat48 = 0;                // 112: id 48
  int16_t m_nHatedRace = 0;            // 114: id 49
  int32_t m_thiefSkills135[3] = {};    // 116: ids 135..137
  int16_t m_stat50 = 0;                // 128: id 50
  int16_t m_stats51[2] = {};           // 130: ids 51..52
  int16_t m_stats53[2] = {};           // 134: ids 53..54
  int16_t m_stats55[3] = {};           // 138: ids 55..57
  int32_t m_stats58[2] = {};           // 144: ids 58..59
  int32_t m_stats61[7] = {};           // 152: ids 61..67
  int32_t m_stat70 = 0;                // 180: id 70
  int16_t m_nTranslucency = 0;         // 184: id 60
  int16_t m_nEncumbrance = 0;          // 186: id 71
  int16_t m_stat72 = 0;                // 188: id 72
  int16_t m_resists73[2] = {};         // 190: ids 73..74
  int16_t m_unnamed194 = 0;            // 194
  int32_t m_stats75[2] = {};           // 196: ids 75..76
  uint32_t m_castingModifierMode = 0;  // 204
  int16_t m_stats77[4] = {};           // 208: ids 77..80
  int32_t m_stats81[2] = {};           // 216: ids 81..82
  int32_t m_nMinHitPoints = 0;         // 224: id 83
  int32_t m_toHitBonus84[2] = {};      // 228: ids 84..85
  int32_t m_stats86[49] = {};          // 236: ids 86..134
  int32_t m_stat138 = 0;               // 432: id 138
  int32_t m_stats139[2] = {};          // 436: ids 139..140
  int32_t m_stat141 = 0;               // 444: id 141
  int32_t m_stats142[3] = {};          // 448: ids 142..144
  int32_t m_stat145 = 0;               // 460: id 145
  char m_resRef464[8] = {};            // 464
  char m_resRef472[8] = {};            // 472
  int32_t m_nSightRange = 0;           // 480: id 147
  int32_t m_stats148[3] = {};          // 484: ids 148..150
  int32_t m_stat188 = 0;               // 496: id 188
  int16_t m_stat151 = 0;               // 500: id 151
  // Saving-throw bonuses by school 0..11, then the damage bonus
  // percentages (0 all damage, 1..10 by kind).
  int16_t m_schoolSaveBonuses[12] = {};  // 502
  int16_t m_damageBonusPercents[11] = {};  // 526
  int32_t m_nKit = 0;                  // 548: id 152
  int32_t m_stats153[21] = {};         // 552: ids 153..173
  uint16_t m_words636[2] = {};         // 636
  int32_t m_stats174[14] = {};         // 640: ids 174..187
  int32_t m_stats189[14] = {};         // 696: ids 189..202

  // The statistic, the id taken as signed 16-bit; 0 outside 1..202 and for
  // 146 (a sum of bonus entries, which the block does not hold).
  int32_t GetStat(int32_t id) const;
  // Stores the value in the field's width; false for an id without a field.
  bool SetStat(int32_t id, int32_t value);
  // Byte offset of the statistic's field, -1 without one.
  static int32_t FieldOffset(int32_t id);

  uint32_t State() const { return m_nState; }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }

  // Every field 0 but statistic 152 (16384) and 172, 173 (-1).
  void ClearStats();
  // The fields the creature file starts (state, hit points, ... kit), the
  // constants of the others, the attack-code rule of a strengthened file.
  void SetFromBaseStats(const CCreatureFileHeader& header);
  // Adds, ORs or keeps each field by its merge rule (the attack code as a
  // number of attacks), then clamps.
  void AddStatBonuses(const CCreatureStatsBlock& bonus);
  // Brings every limited field into its range.
  void ClampStats();
  // Writes the block out; reads a peer's block and clamps it, since a
  // sender's block reaches the creature unchecked otherwise (an honest
  // sender's block is already clamped and so unchanged).
  void Marshal(uint8_t (&out)[kSize]) const;
  void CopyStats(const uint8_t (&in)[kSize]);

  // Attack codes: 0..5 whole attacks, 6..10 half attacks (code - 5.5); a
  // negative code the negated number; any other code 0.
  static float DecodeAttacksPerRound(int16_t code);
  static int16_t EncodeAttacksPerRound(float attacks);
};
static_assert(sizeof(CCreatureStatsBlock) == 752);

// The offsets the messages depend on, field by field.
#define VORTAN_STATS_AT(member, off) static_assert(offsetof(CCreatureStatsBlock, member) == (off), #member)
VORTAN_STATS_AT(m_nState, 0);
VORTAN_STATS_AT(m_nMaxHitPoints, 4);
VORTAN_STATS_AT(m_armorClass, 6);
VORTAN_STATS_AT(m_nTHAC0, 16);
VORTAN_STATS_AT(m_nNumberOfAttacks, 18);
VORTAN_STATS_AT(m_saves, 20);
VORTAN_STATS_AT(m_resists14, 30);
VORTAN_STATS_AT(m_resists21, 44);
VORTAN_STATS_AT(m_nLore, 52);
VORTAN_STATS_AT(m_thiefSkills26, 54);
VORTAN_STATS_AT(m_nFatigue, 62);
VORTAN_STATS_AT(m_nIntoxication, 64);
VORTAN_STATS_AT(m_nLuck, 66);
VORTAN_STATS_AT(m_stat33, 68);
VORTAN_STATS_AT(m_nLevel1, 70);
VORTAN_STATS_AT(m_nLevel2, 72);
VORTAN_STATS_AT(m_nLevel3, 74);
VORTAN_STATS_AT(m_stat35, 76);
VORTAN_STATS_AT(m_nSTR, 78);
VORTAN_STATS_AT(m_nSTRExtra, 80);
VORTAN_STATS_AT(m_nINT, 82);
VORTAN_STATS_AT(m_nWIS, 84);
VORTAN_STATS_AT(m_nDEX, 86);
VORTAN_STATS_AT(m_nCON, 88);
VORTAN_STATS_AT(m_nCHR, 90);
VORTAN_STATS_AT(m_stat43, 92);
VORTAN_STATS_AT(m_nXP, 96);
VORTAN_STATS_AT(m_stat45, 100);
VORTAN_STATS_AT(m_nMoraleBreak, 104);
VORTAN_STATS_AT(m_nMoraleRecoveryTime, 108);
VORTAN_STATS_AT(m_stat48, 112);
VORTAN_STATS_AT(m_nHatedRace, 114);
VORTAN_STATS_AT(m_thiefSkills135, 116);
VORTAN_STATS_AT(m_stat50, 128);
VORTAN_STATS_AT(m_stats51, 130);
VORTAN_STATS_AT(m_stats53, 134);
VORTAN_STATS_AT(m_stats55, 138);
VORTAN_STATS_AT(m_stats58, 144);
VORTAN_STATS_AT(m_stats61, 152);
VORTAN_STATS_AT(m_stat70, 180);
VORTAN_STATS_AT(m_nTranslucency, 184);
VORTAN_STATS_AT(m_nEncumbrance, 186);
VORTAN_STATS_AT(m_stat72, 188);
VORTAN_STATS_AT(m_resists73, 190);
VORTAN_STATS_AT(m_unnamed194, 194);
VORTAN_STATS_AT(m_stats75, 196);
VORTAN_STATS_AT(m_castingModifierMode, 204);
VORTAN_STATS_AT(m_stats77, 208);
VORTAN_STATS_AT(m_stats81, 216);
VORTAN_STATS_AT(m_nMinHitPoints, 224);
VORTAN_STATS_AT(m_toHitBonus84, 228);
VORTAN_STATS_AT(m_stats86, 236);
VORTAN_STATS_AT(m_stat138, 432);
VORTAN_STATS_AT(m_stats139, 436);
VORTAN_STATS_AT(m_stat141, 444);
VORTAN_STATS_AT(m_stats142, 448);
VORTAN_STATS_AT(m_stat145, 460);
VORTAN_STATS_AT(m_resRef464, 464);
VORTAN_STATS_AT(m_resRef472, 472);
VORTAN_STATS_AT(m_nSightRange, 480);
VORTAN_STATS_AT(m_stats148, 484);
VORTAN_STATS_AT(m_stat188, 496);
VORTAN_STATS_AT(m_stat151, 500);
VORTAN_STATS_AT(m_schoolSaveBonuses, 502);
VORTAN_STATS_AT(m_damageBonusPercents, 526);
VORTAN_STATS_AT(m_nKit, 548);
VORTAN_STATS_AT(m_stats153, 552);
VORTAN_STATS_AT(m_words636, 636);
VORTAN_STATS_AT(m_stats174, 640);
VORTAN_STATS_AT(m_stats189, 696);
#undef VORTAN_STATS_AT
