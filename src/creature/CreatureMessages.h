// The game messages a creature posts about itself so that every machine runs the same change.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "net/NetMessages.h"

// Each carries the creature's ID (target and source alike) and, when run,
// applies its change to the creature found by that ID; a creature that no
// longer resolves makes the run do nothing. The kind letter 'S' groups
// them; the subtypes are this system's own until a wire format exists.
class CCreatureMessage : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'S';
  CCreatureMessage(uint8_t subtype, int32_t target) : CLandedNetMessage(kKind, subtype, 0), m_target(target), m_source(target) {}
  int32_t m_target;
  int32_t m_source;
};

// The path found: the creature's cell when it was sent, the cells and the
// group goal. Running it installs a copy with SetPath.
class CNetMessageSpritePath : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 1;
  CNetMessageSpritePath(int32_t target, int32_t currentCell, const int32_t* cells, int16_t length, const CPoint& goal)
      : CCreatureMessage(kSubtype, target), m_currentCell(currentCell), m_cells(cells, cells + (length > 0 ? length : 0)),
        m_goal(goal) {}
  void Run() override;
  int32_t m_currentCell;
  std::vector<int32_t> m_cells;
  CPoint m_goal;
};

// Stops the walk: path and request dropped, walk turned into ready, a
// sprite update wanted.
class CNetMessageSpriteStopWalk : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 2;
  explicit CNetMessageSpriteStopWalk(int32_t target) : CCreatureMessage(kSubtype, target) {}
  void Run() override;
};

class CNetMessageSpriteSequence : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 3;
  CNetMessageSpriteSequence(int32_t target, uint8_t sequence) : CCreatureMessage(kSubtype, target), m_sequence(sequence) {}
  void Run() override;
  uint8_t m_sequence;
};

class CNetMessageSpriteClearActionFlag : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 4;
  explicit CNetMessageSpriteClearActionFlag(int32_t target) : CCreatureMessage(kSubtype, target) {}
  void Run() override;
};

class CNetMessageSpriteCurrentArea : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 5;
  CNetMessageSpriteCurrentArea(int32_t target, const CResRef& area) : CCreatureMessage(kSubtype, target), m_area(area) {}
  void Run() override;
  CResRef m_area;
};

// Sets the path-notified flag of the object told about a path.
class CNetMessageSpritePathNotified : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 6;
  explicit CNetMessageSpritePathNotified(int32_t target) : CCreatureMessage(kSubtype, target) {}
  void Run() override;
};

// The colour-range and colour-effect lists go with every full sprite
// update; the lists are not kept yet, so it carries only the IDs.
class CNetMessageSpriteColor : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 7;
  explicit CNetMessageSpriteColor(int32_t target) : CCreatureMessage(kSubtype, target) {}
};

// An overlay switched on or off (code 2: the shimmer).
class CNetMessageSpriteOverlay : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 8;
  CNetMessageSpriteOverlay(int32_t target, uint8_t code, uint8_t on)
      : CCreatureMessage(kSubtype, target), m_code(code), m_on(on) {}
  void Run() override;
  uint8_t m_code;
  uint8_t m_on;
};
