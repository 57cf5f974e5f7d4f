// The game messages that switch spawn points and static animations: enabled word, a spawn now, the hidden bit, the whole flags word, sequence and palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// On the wire: the target (required) and the value (75, 77 a byte, 124 and
// 146 a word, 76 two dwords, 125 the raw palette name).

// The spawn point's enabled word := the value.
class CNetMessageSetSpawnPointEnabled : public CGameMessage<75, 2> {
 public:
  CNetMessageSetSpawnPointEnabled() = default;
  CNetMessageSetSpawnPointEnabled(uint16_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_value = 0;
};
using CNetMessageSpawnPointEnable = CNetMessageSetSpawnPointEnabled;

// The spawn point spawns at the point, where it is controlled.
class CNetMessageSpawnCreatures : public CGameMessage<76, 1> {
 public:
  CNetMessageSpawnCreatures() = default;
  CNetMessageSpawnCreatures(int16_t x, int16_t y, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_x(x), m_y(y) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int16_t m_x = 0, m_y = 0;
};
using CNetMessageSpawnPointSpawn = CNetMessageSpawnCreatures;

// Value 0 sets the static animation's hidden bit 0x8, any other clears it.
class CNetMessageSetAnimationActive : public CGameMessage<77, 2> {
 public:
  CNetMessageSetAnimationActive() = default;
  CNetMessageSetAnimationActive(uint32_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_value = 0;
};
using CNetMessageAnimationFlag = CNetMessageSetAnimationActive;

// The static animation's whole 16-bit flags word := the value: the drawing
// bits (blending, light, mirroring, draw list) travel with the shown and
// frozen bits, so every machine draws the animation alike.
class CNetMessageAnimationFlags : public CGameMessage<146, 2> {
 public:
  CNetMessageAnimationFlags() = default;
  CNetMessageAnimationFlags(uint16_t flags, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_flags(flags) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_flags = 0;
};

// The static animation's sequence := the value.
class CNetMessageSetAnimationSequence : public CGameMessage<124, 2> {
 public:
  CNetMessageSetAnimationSequence() = default;
  CNetMessageSetAnimationSequence(uint16_t sequence, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_sequence(sequence) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_sequence = 0;
};
using CNetMessageAnimationSequence = CNetMessageSetAnimationSequence;

// The static animation's palette bitmap := the resource name.
class CNetMessageSetAnimationPalette : public CGameMessage<125, 2> {
 public:
  CNetMessageSetAnimationPalette() = default;
  CNetMessageSetAnimationPalette(const CResRef& palette, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_palette(palette) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_palette;
};
using CNetMessageAnimationPalette = CNetMessageSetAnimationPalette;
