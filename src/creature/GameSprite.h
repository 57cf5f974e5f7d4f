// CGameSprite and CCreatureStats: the creature data and services that the rule tables use.
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/CString.h"

// A creature's statistics record as far as the rules read it: the state
// word, the three class levels, the creature's own class names and the
// 256-bit flag set. The creature core fills in the rest with its own work.
class CCreatureStats {
 public:
  // Bit n of the flag set; false outside 0..255 (negative n included).
  bool HasFlag256(int32_t n) const;
  void SetFlag256(int32_t n, bool on);

  uint32_t m_generalState = 0;
  uint16_t m_nLevel1 = 0;
  uint16_t m_nLevel2 = 0;
  uint16_t m_nLevel3 = 0;
  // The creature's own class names (-1 = none), each limited to one class
  // byte (0 = any).
  int32_t m_nClassNameLower = -1;
  uint8_t m_nClassNameLowerClass = 0;
  int32_t m_nClassNameMixed = -1;
  uint8_t m_nClassNameMixedClass = 0;

 private:
  uint32_t m_flags256[8] = {};
};

// A creature as far as the rule tables see it: identity, kit, dual-class
// marks, the two statistics records with the live flag choosing between
// them, the seven colour bytes and the party-AI row name.
class CGameSprite {
 public:
  // Creature flag bits 3..8: the former class of a dual-classed creature.
  static constexpr uint32_t kFormerFighter = 0x8;
  static constexpr uint32_t kFormerMage = 0x10;
  static constexpr uint32_t kFormerCleric = 0x20;
  static constexpr uint32_t kFormerThief = 0x40;
  static constexpr uint32_t kFormerDruid = 0x80;
  static constexpr uint32_t kFormerRanger = 0x100;

  CGameSprite() = default;
  virtual ~CGameSprite() = default;

  virtual const CScriptObjectSpec& GetAIType() const { return m_liveTypeAI; }
  // The kit word; for a data-defined kit (bit 0x4000 with a row index) the
  // kit list's column 6 of that row, read as hexadecimal.
  uint32_t GetKit() const;
  // The former class byte marked by flag bits 3..8 (0 for none).
  uint8_t GetFormerClass() const;
  bool IsDualClassed() const { return GetFormerClass() != 0; }
  const CCreatureStats& GetLiveStats() const { return m_bLiveStats ? m_derivedStats : m_baseStats; }

  int32_t m_id = -1;
  CScriptObjectSpec m_liveTypeAI;
  uint32_t m_kit = 0;
  uint32_t m_dwFlags = 0;
  int32_t m_bLiveStats = 0;
  CCreatureStats m_baseStats;
  CCreatureStats m_derivedStats;
  uint8_t m_colors[7] = {};
  CString m_sPartyAI;
};
