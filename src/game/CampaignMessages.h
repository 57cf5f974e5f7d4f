// The game messages of the world map and the campaign: a new world map, a new campaign, and area flags of the world map.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "net/NetMessages.h"

// Loads the named world map resource as the game's world map, on every
// machine (category 4). No wire layout yet.
class CNetMessageSetWorldMap : public CGameMessage<136, 4> {
 public:
  CNetMessageSetWorldMap() = default;
  CNetMessageSetWorldMap(const CResRef& map, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_map(map) {}
  void Run() override;
  CResRef m_map;
};

// The game's campaign, then the campaign's world set up, on every machine.
class CNetMessageSetCampaign : public CGameMessage<139, 4> {
 public:
  CNetMessageSetCampaign() = default;
  CNetMessageSetCampaign(const CString& campaign, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_campaign(campaign) {}
  void Run() override;
  CString m_campaign;
};

// The mask ORed into (set 1) or cleared from (set 0) the flag word of the
// world map's area of that name, in every map that lists it.
class CNetMessageSetWorldMapAreaFlags : public CGameMessage<140, 4> {
 public:
  CNetMessageSetWorldMapAreaFlags() = default;
  CNetMessageSetWorldMapAreaFlags(const CResRef& area, uint32_t mask, uint8_t set, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_mask(mask), m_set(set) {}
  void Run() override;
  CResRef m_area;
  uint32_t m_mask = 0;
  uint8_t m_set = 0;
};
using CNetMessageWorldMapAreaFlags = CNetMessageSetWorldMapAreaFlags;
