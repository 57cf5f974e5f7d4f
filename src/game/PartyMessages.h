// The messages the party roster posts: portrait sound, saved locations, triggers, membership and kept-creature moves.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/RefreshMessages.h"
#include "framework/core/CString.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

// Makes a creature play one entry (0..99) of its sound set on every
// machine, with the flag (the floating text).
class CNetMessagePlaySoundSetEntry : public CGameMessage<65, 2> {
 public:
  CNetMessagePlaySoundSetEntry() = default;
  CNetMessagePlaySoundSetEntry(int32_t creature, int32_t event, uint8_t flag = 0)
      : CGameMessage(creature, creature), m_creature(creature), m_event(event), m_flag(flag) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_creature = 0;
  int32_t m_event = 0;
  uint8_t m_flag = 0;
};
using CNetMessagePortraitSound = CNetMessagePlaySoundSetEntry;

// The party's stored locations for the other machines: which list, a copy
// of its records and the first portrait's ID twice. Its run replaces the
// chosen list (0 the first, else the second) with the records. On the wire
// the target reference ((0, -1) when gone), u8 count, u8 list and the
// 12-byte records (raw area name, u16 x, u16 y).
class CNetMessageSetPartyLocations : public CGameMessage<120, 3> {
 public:
  CNetMessageSetPartyLocations() = default;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  struct Record {
    uint8_t area[8] = {};
    uint16_t x = 0;
    uint16_t y = 0;
  };
  CNetMessageSetPartyLocations(uint8_t list, std::vector<Record> records, int32_t first)
      : CGameMessage(first, first), m_list(list), m_records(std::move(records)), m_first(first), m_first2(first) {}
  uint8_t m_list = 0;
  std::vector<Record> m_records;
  int32_t m_first = -1;
  int32_t m_first2 = -1;
};
using CNetMessageSavedLocations = CNetMessageSetPartyLocations;

// A party member's script trigger naming another creature is the area
// objects' trigger message (net/AreaObjectMessages.h): 4 when that creature
// wants to join, 5 when it left.
namespace vortan::party {
inline constexpr int16_t kJoinRequestTrigger = 4;
inline constexpr int16_t kLeftPartyTrigger = 5;
}  // namespace vortan::party

// A creature joined (1) or left (0) the party on the machine that controls
// it: the same on/off message that registers the creature as an observer of
// its area's vision.
using CNetMessagePartyMembership = CNetMessageSetVisionObserver;

// Moves a kept creature to another area at a point, with the script's
// value; the creature's pending move runs it.
class CNetMessageEnterArea : public CGameMessage<72, 1> {
 public:
  CNetMessageEnterArea() = default;
  CNetMessageEnterArea(int32_t creature, uint32_t value, const CString& area, int32_t x, int32_t y)
      : CGameMessage(creature, creature), m_creature(creature), m_value(value), m_area(area), m_x(x), m_y(y) {}
  // On the machine that controls the creature: it enters the area
  // (actions/GameSpriteTravel.cpp).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_creature = -1;
  uint32_t m_value = 0;
  CString m_area;
  int32_t m_x = 0;
  int32_t m_y = 0;
};
using CNetMessageMoveToArea = CNetMessageEnterArea;

// A creature leaves the party on every machine (received only).
class CNetMessageLeaveParty : public CGameMessage<29, 1> {
 public:
  CNetMessageLeaveParty() = default;
  explicit CNetMessageLeaveParty(int32_t creature) : CGameMessage(creature, creature) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

// A creature kept in the game joins (1) or leaves (0) the party's
// followers, the game's second non-party list.
class CNetMessageSetNpcFollower : public CGameMessage<80, 4> {
 public:
  CNetMessageSetNpcFollower() = default;
  CNetMessageSetNpcFollower(int32_t creature, uint8_t join) : CGameMessage(creature, creature), m_bJoin(join) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_bJoin = 0;
};
// The script actions' name for it (actions 216 and 217).
using CNetMessageSetNpcMember = CNetMessageSetNpcFollower;
// The familiar's name for it: 1 binds a creature to the party (EA 3), 0
// lets it go (EA 128).
using CNetMessageSetBoundAllegiance = CNetMessageSetNpcFollower;
