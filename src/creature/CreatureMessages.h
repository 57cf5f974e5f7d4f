// The game messages a creature posts about itself so that every machine runs the same change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creature/CreatureStats.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "net/NetMessages.h"

class CSearchRequest;

// Each carries the creature's ID (target and source alike) and, when run,
// applies its change to the creature found by that ID; a creature that no
// longer resolves makes the run do nothing. The kind letter 'S' groups
// them. A received one has the target its payload names and no source
// (-1): ReceivedTarget keeps the two copies of the target alike.
class CCreatureMessage : public CNetMessage {
 public:
  CCreatureMessage() = default;
  explicit CCreatureMessage(int32_t target) : CNetMessage(target, target), m_target(target), m_source(target) {}
  void ReceivedTarget(int32_t target) {
    m_targetId = m_target = target;
    m_callerId = m_source = -1;
  }
  // After a shared layout was read into m_targetId: passes its answer on.
  bool Received(bool read) {
    if (read) ReceivedTarget(m_targetId);
    return read;
  }
  int32_t m_target = 0;
  int32_t m_source = 0;
};

// The path found: the creature's cell when it was sent, the cells, the
// step being walked to and the group goal, and the creature's area. It
// runs where the creature is controlled; the others learn the path from
// the snapshot that follows it.
class CNetMessageSpritePath : public CGameMessage<49, 1, CCreatureMessage> {
 public:
  CNetMessageSpritePath() = default;
  CNetMessageSpritePath(int32_t target, int32_t currentCell, const int32_t* cells, int16_t length,
                        uint16_t pathPosition, const CPoint& goal);
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_currentCell = 0;
  std::vector<int32_t> m_cells;
  uint16_t m_nPathPosition = 0;
  CPoint m_goal;
  char m_areaName[9] = "NO_AREA";
};

// A walk asked of the creature: to a point, or by a whole path-search
// request (its area's name picks the search map here; its object lists
// keep the objects this machine knows). Nothing posts it yet.
class CNetMessageSpritePathRequest : public CGameMessage<51, 2, CCreatureMessage> {
 public:
  CNetMessageSpritePathRequest();
  CNetMessageSpritePathRequest(int32_t target, uint8_t flag, const CPoint& point);
  // Takes the request.
  CNetMessageSpritePathRequest(int32_t target, uint8_t flag, CSearchRequest* request);
  ~CNetMessageSpritePathRequest() override;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nFlag = 0;
  CPoint m_point;
  std::unique_ptr<CSearchRequest> m_pRequest;
};

// Stops the walk: path and request dropped, walk turned into ready, a
// sprite update wanted.
class CNetMessageSpriteStop : public CGameMessage<20, 1, CCreatureMessage> {
 public:
  CNetMessageSpriteStop() = default;
  explicit CNetMessageSpriteStop(int32_t target) : CGameMessage(target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};
using CNetMessageSpriteStopWalk = CNetMessageSpriteStop;
// What a change of body sends when the new footprint cannot follow the old
// path: the same stop, run where the creature is controlled, whose update
// then brings the creature's new footprint to the other machines.
using CNetMessageSpriteResetPath = CNetMessageSpriteStop;

class CNetMessageSetSequence : public CGameMessage<50, 1, CCreatureMessage> {
 public:
  CNetMessageSetSequence() = default;
  CNetMessageSetSequence(int32_t target, uint8_t sequence) : CGameMessage(target), m_sequence(sequence) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_sequence = 0;
};
using CNetMessageSpriteSequence = CNetMessageSetSequence;

class CNetMessageClearSpriteBumped : public CGameMessage<61, 1, CCreatureMessage> {
 public:
  CNetMessageClearSpriteBumped() = default;
  explicit CNetMessageClearSpriteBumped(int32_t target) : CGameMessage(target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};
using CNetMessageSpriteClearActionFlag = CNetMessageClearSpriteBumped;

class CNetMessageSetSpriteSavedArea : public CGameMessage<115, 3, CCreatureMessage> {
 public:
  CNetMessageSetSpriteSavedArea() = default;
  CNetMessageSetSpriteSavedArea(int32_t target, const CResRef& area) : CGameMessage(target), m_area(area) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
};
using CNetMessageSpriteCurrentArea = CNetMessageSetSpriteSavedArea;

// Sets the path-notified flag of the object told about a path.
class CNetMessageSetSpriteBumped : public CGameMessage<58, 1, CCreatureMessage> {
 public:
  CNetMessageSetSpriteBumped() = default;
  explicit CNetMessageSetSpriteBumped(int32_t target) : CGameMessage(target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};
using CNetMessageSpritePathNotified = CNetMessageSetSpriteBumped;

// The creature's colour ranges (byte pairs: range, colour) and colour
// effects (12 bytes each, as held); running it gives both to the
// animation.
class CNetMessageSpriteColorEffects : public CGameMessage<11, 3, CCreatureMessage> {
 public:
  CNetMessageSpriteColorEffects() = default;
  explicit CNetMessageSpriteColorEffects(int32_t target) : CGameMessage(target) {}
  CNetMessageSpriteColorEffects(int32_t target, const std::vector<CByteEntry>& bytes,
                                const std::vector<CColourEntry>& colours)
      : CGameMessage(target), m_bytes(bytes), m_colours(colours) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  std::vector<CByteEntry> m_bytes;
  std::vector<CColourEntry> m_colours;
};
using CNetMessageSpriteColor = CNetMessageSpriteColorEffects;
using CNetMessageSpriteColourLists = CNetMessageSpriteColorEffects;

// The seven body colours, applied at once when the flag is set.
class CNetMessageSpriteColors : public CGameMessage<9, 3, CCreatureMessage> {
 public:
  CNetMessageSpriteColors() = default;
  CNetMessageSpriteColors(int32_t target, const uint8_t (&colors)[7], bool applied)
      : CGameMessage(target), m_bApplied(applied) {
    for (int i = 0; i < 7; ++i) m_colors[i] = colors[i];
  }
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_colors[7] = {};
  bool m_bApplied = false;
};
using CNetMessageBodyColors = CNetMessageSpriteColors;

// One of ten visual state flags set (selector, value): 0 blur, 1 entangle,
// 2 and 9 the shimmer byte (with live-state bits 0x10 and 0x400000), 3 the
// mirror images, 4 sanctuary, 5 minor globe, 6 shield, 7 web, 8 grease.
class CNetMessageSetSpriteVisualFlag : public CGameMessage<67, 2, CCreatureMessage> {
 public:
  CNetMessageSetSpriteVisualFlag() = default;
  CNetMessageSetSpriteVisualFlag(int32_t target, uint8_t code, uint8_t on)
      : CGameMessage(target), m_code(code), m_on(on) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_code = 0;
  uint8_t m_on = 0;
};
using CNetMessageSpriteOverlay = CNetMessageSetSpriteVisualFlag;
using CNetMessageSetSpriteFlag = CNetMessageSetSpriteVisualFlag;
