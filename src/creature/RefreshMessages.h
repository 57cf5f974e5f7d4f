// The game messages the state refresh posts so that other machines follow a creature's rebuilt state.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/CreatureMessages.h"
#include "creature/CreatureStats.h"

// Each names the creature (target and source alike). Running them on the
// receiving machine applies what the creature can hold so far.
class CNetMessageSpriteAnimation : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 60;
  CNetMessageSpriteAnimation(int32_t target, uint16_t animation)
      : CCreatureMessage(kSubtype, target), m_animation(animation) {}
  uint16_t m_animation;
};

class CNetMessageSpriteRecolour : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 61;
  explicit CNetMessageSpriteRecolour(int32_t target) : CCreatureMessage(kSubtype, target) {}
};

class CNetMessageSpriteSpecifiers : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 62;
  CNetMessageSpriteSpecifiers(int32_t target, const CObjectSpecList& list)
      : CCreatureMessage(kSubtype, target), m_list(list) {}
  void Run() override;
  CObjectSpecList m_list;
};

class CNetMessageSpriteStateCleared : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 63;
  explicit CNetMessageSpriteStateCleared(int32_t target) : CCreatureMessage(kSubtype, target) {}
};

class CNetMessageSpriteUpdateMask : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 64;
  CNetMessageSpriteUpdateMask(int32_t target, uint8_t mask) : CCreatureMessage(kSubtype, target), m_mask(mask) {}
  void Run() override;
  uint8_t m_mask;
};

class CNetMessageSpriteObserver : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 65;
  CNetMessageSpriteObserver(int32_t target, uint8_t on) : CCreatureMessage(kSubtype, target), m_on(on) {}
  uint8_t m_on;
};

class CNetMessageSpriteColourLists : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 66;
  CNetMessageSpriteColourLists(int32_t target, const std::vector<CByteEntry>& bytes,
                               const std::vector<CColourEntry>& colours)
      : CCreatureMessage(kSubtype, target), m_bytes(bytes), m_colours(colours) {}
  std::vector<CByteEntry> m_bytes;
  std::vector<CColourEntry> m_colours;
};

class CNetMessageSpriteWeaponImmunities : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 67;
  CNetMessageSpriteWeaponImmunities(int32_t target, const std::vector<CWeaponDescriptor>& list)
      : CCreatureMessage(kSubtype, target), m_list(list) {}
  std::vector<CWeaponDescriptor> m_list;
};
