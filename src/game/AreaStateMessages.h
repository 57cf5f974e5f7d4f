// The messages of area, world-screen and world-map state that scripts change on every machine: holds, rest chances, songs, the scripted interaction mode, the travel override and the area state word.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "net/messages/NetMessage.h"

// A message that carries one value to a target object (the reference is
// required; the writer gives up when the target is unknown). Value is
// uint8_t or uint32_t.
template <uint8_t Subtype, typename Value>
class CNetMessageTargetValue : public CGameMessage<Subtype, 4> {
 public:
  CNetMessageTargetValue() = default;
  CNetMessageTargetValue(Value value, int32_t caller, int32_t target)
      : CGameMessage<Subtype, 4>(caller, target), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  Value m_value = 0;
};

// The world screen's area-comment counter and block byte, its hold
// countdown and the countdown's flag byte.
class CNetMessageAreaCommentTimer : public CNetMessageTargetValue<104, uint32_t> {
 public:
  using CNetMessageTargetValue::CNetMessageTargetValue;
  void Run() override;
};
class CNetMessageAreaCommentBlock : public CNetMessageTargetValue<105, uint8_t> {
 public:
  using CNetMessageTargetValue::CNetMessageTargetValue;
  void Run() override;
};
class CNetMessageSetWorldScreenCountdown : public CNetMessageTargetValue<106, uint32_t> {
 public:
  using CNetMessageTargetValue::CNetMessageTargetValue;
  void Run() override;
};
class CNetMessageSetWorldScreenByte : public CNetMessageTargetValue<107, uint8_t> {
 public:
  using CNetMessageTargetValue::CNetMessageTargetValue;
  void Run() override;
};
// The scripted interaction mode (0x3016E) entered (flag 1) or left (0).
class CNetMessageCutsceneModeEx : public CNetMessageTargetValue<123, uint8_t> {
 public:
  using CNetMessageTargetValue::CNetMessageTargetValue;
  void Run() override;
};
using CNetMessageInteractionMode = CNetMessageCutsceneModeEx;

// One rest-encounter chance of a loaded area: selector non-zero the day
// chance, 0 the night chance. Nothing when the area is not loaded.
class CNetMessageSetAreaScriptWord : public CGameMessage<109, 4> {
 public:
  CNetMessageSetAreaScriptWord() = default;
  CNetMessageSetAreaScriptWord(const CResRef& area, uint8_t selector, uint8_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_selector(selector), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  uint8_t m_selector = 0;
  uint8_t m_value = 0;
};
using CNetMessageRestEncounterChance = CNetMessageSetAreaScriptWord;

// The world map's travel override (area and entry point; both empty clear
// it). It carries no object.
class CNetMessageWorldMapTravel : public CGameMessage<132, 4> {
 public:
  CNetMessageWorldMapTravel() = default;
  CNetMessageWorldMapTravel(const CResRef& area, const CString& entry, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_entry(entry) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  CString m_entry;
};
using CNetMessageWorldMapScreenText = CNetMessageWorldMapTravel;

// The song number of a song type in a loaded area (nothing when it is not
// loaded).
class CNetMessageSetAreaSong : public CGameMessage<133, 4> {
 public:
  CNetMessageSetAreaSong() = default;
  CNetMessageSetAreaSong(const CResRef& area, uint32_t song, uint8_t type, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_song(song), m_type(type) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  uint32_t m_song = 0;
  uint8_t m_type = 0;
};
using CNetMessageAreaSongForType = CNetMessageSetAreaSong;

// Bits of the target's area state word set (mode 1) or cleared (any other
// mode); a target in no area is left alone.
class CNetMessageAreaFlags : public CGameMessage<142, 5> {
 public:
  CNetMessageAreaFlags() = default;
  CNetMessageAreaFlags(uint32_t bits, uint8_t mode, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_bits(bits), m_mode(mode) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_bits = 0;
  uint8_t m_mode = 0;
};
using CNetMessageAreaStateFlags = CNetMessageAreaFlags;

// The shown area switches to a song type with a start mode, announced.
class CNetMessageSetVisibleAreaSong : public CGameMessage<144, 4> {
 public:
  CNetMessageSetVisibleAreaSong() = default;
  CNetMessageSetVisibleAreaSong(uint32_t mode, uint8_t type, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_mode(mode), m_type(type) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_mode = 0;
  uint8_t m_type = 0;
};
using CNetMessageAreaSong = CNetMessageSetVisibleAreaSong;
