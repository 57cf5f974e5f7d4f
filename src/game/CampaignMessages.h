// The game messages of the world map and the campaign: a new world map, a new campaign, and area flags of the world map.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "net/NetMessages.h"

// Loads the named world map resource as the game's world map, on every
// machine (category 4); a client fetches the host's copy first. On the
// wire: the raw 8-byte name.
class CNetMessageSetWorldMap : public CGameMessage<136, 4> {
 public:
  CNetMessageSetWorldMap() = default;
  CNetMessageSetWorldMap(const CResRef& map, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_map(map) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_map;
};

// The game's campaign, then the campaign's world set up, on every machine.
// On the wire: the raw 8-byte name.
class CNetMessageSetCampaign : public CGameMessage<139, 4> {
 public:
  CNetMessageSetCampaign() = default;
  CNetMessageSetCampaign(const CString& campaign, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_campaign(campaign) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CString m_campaign;
};

// The mask ORed into (set 1) or cleared from (set 0) the flag word of the
// first map's area of that name. On the wire:
// the raw area name, u32 mask, u32 set (non-zero sets).
class CNetMessageSetWorldMapAreaFlags : public CGameMessage<140, 4> {
 public:
  CNetMessageSetWorldMapAreaFlags() = default;
  CNetMessageSetWorldMapAreaFlags(const CResRef& area, uint32_t mask, uint8_t set, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_mask(mask), m_set(set) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  uint32_t m_mask = 0;
  uint8_t m_set = 0;
};
using CNetMessageWorldMapAreaFlags = CNetMessageSetWorldMapAreaFlags;
