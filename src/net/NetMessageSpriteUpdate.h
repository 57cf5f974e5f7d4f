// CNetMessageSpriteUpdate: a creature's state for the other machines, sent by its owner as groups that changed.
#pragma once

#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "framework/core/Geometry.h"
#include "net/NetMessages.h"

class CGameSprite;

// Both ID fields name the creature. The owner builds it from the creature
// (each group's values), and its Marshal compares every group with the
// creature's last-sent copy: only the groups that differ go, each
// snapshot that goes names the area, and a creature that changed nothing
// sends nothing. Every other machine runs it on its copy of the creature
// (the creature code in creature/SpriteSnapshotMessages.cpp).
class CNetMessageSpriteUpdate : public CGameMessage<57, 3> {
 public:
  // The mask bits of the groups, and their order on the wire.
  enum : uint16_t {
    kPath = 0x0001,
    kPosition = 0x0002,
    kState = 0x0004,
    kHitPoints = 0x0008,
    kArmour = 0x0010,
    kOverlays = 0x0020,
    kIdentity = 0x0040,
    kStatus = 0x0080,
    kSequence = 0x0100,
    kFacing = 0x0200,
    kArea = 0x0400,
    kFlags = 0x0800,
    kEverything = 0xFFFF,
  };
  static constexpr uint16_t kWireOrder[12] = {kPath,      kPosition, kSequence, kFacing,    kState,  kHitPoints,
                                              kArmour,    kOverlays, kIdentity, kStatus,    kArea,   kFlags};
  static constexpr uint16_t kWalkSequence = 10;

  CNetMessageSpriteUpdate() = default;
  explicit CNetMessageSpriteUpdate(int32_t creature);
  CNetMessageSpriteUpdate(const CGameSprite& creature, int32_t caller, int32_t target);
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;

  // Whether the update belongs to the named area: the marker "NO_AREA"
  // (exactly so spelt) fits every area, other names compare without case.
  bool IsForArea(const char* area) const {
    if (std::strcmp(m_areaName, "NO_AREA") == 0) return true;
    return area != nullptr && strncasecmp(m_areaName, area, sizeof m_areaName) == 0;
  }
  // The mask a Marshal on the owner picks against the last-sent copy; it
  // clears the send-everything flag it answers.
  static uint16_t ChooseMask(const CNetMessageSpriteUpdate& now, CGameSprite& creature);
  // The per-tick step toward a destination at move scale s (1/1024 pixel,
  // the vertical axis stretched by 4/3), worked in 64 bits so that a
  // hostile destination cannot overflow it; real paths give the same
  // numbers as 32 bits would.
  static CPoint StepToward(const CPoint& from, const CPoint& to, int32_t s);

  int32_t m_target = 0;
  int32_t m_caller = 0;
  std::vector<int32_t> m_path;
  uint16_t m_nPathPosition = 0;
  int32_t m_nDestinationX = 0, m_nDestinationY = 0;
  char m_areaName[9] = "NO_AREA";  // the creature's area when the update was built
  uint16_t m_nSequence = 0;
  int32_t m_nX = 0, m_nY = 0;
  uint16_t m_nFacing = 0;
  uint32_t m_nState = 0;
  int16_t m_nHitPoints = 0;
  int16_t m_stats[6] = {};  // statistics 1..6
  std::vector<uint32_t> m_overlays;
  // EA and General of the script object specifier and the live identity,
  // as on the wire: EA, live EA, identity status, General, live General.
  uint8_t m_identity[5] = {};
  uint8_t m_nMoveScale = 0;
  // As on the wire: status byte, status value (4), statistics 150, 75,
  // 63, 169, 58, active flag.
  uint8_t m_status[11] = {};
  uint16_t m_nTailValue = 0;
  uint8_t m_nTailByte = 0;
  uint8_t m_flags[32] = {};
  uint16_t m_nMask = 0;  // as received

 private:
  void FillFrom(const CGameSprite& creature);
};
