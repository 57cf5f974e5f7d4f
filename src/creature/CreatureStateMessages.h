// The creature's small state messages: script state byte, store mark, sound-set entry, the two base-record names.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "creature/CreatureMessages.h"
#include "framework/core/CResRef.h"

// Each names one creature and sets one value of it on every machine; a
// target that is gone or no creature makes the run do nothing.

// The low byte of the value becomes the creature's script state byte.
class CNetMessageSetSpriteStateByte : public CGameMessage<64, 2, CCreatureMessage> {
 public:
  CNetMessageSetSpriteStateByte() = default;
  CNetMessageSetSpriteStateByte(int32_t target, uint32_t value) : CGameMessage(target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nValue = 0;
};

// The creature's store mark: 1 while a store is open for it, 0 after rest.
class CNetMessageSetStoreMark : public CGameMessage<98, 4, CCreatureMessage> {
 public:
  CNetMessageSetStoreMark() = default;
  CNetMessageSetStoreMark(int32_t target, uint8_t value) : CGameMessage(target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nValue = 0;
};

// One sound-set entry (0..99) takes a new string reference; an entry of
// the speech ranges 12 and 21 fetches the set's strings again.
class CNetMessageSetSoundSetEntry : public CGameMessage<112, 1, CCreatureMessage> {
 public:
  CNetMessageSetSoundSetEntry() = default;
  CNetMessageSetSoundSetEntry(int32_t target, uint8_t entry, uint32_t strref)
      : CGameMessage(target), m_nEntry(entry), m_nStrref(strref) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nEntry = 0;
  uint32_t m_nStrref = 0;
};

// One of the two portrait names of the creature's base record: A the
// small, B the large one.
template <uint8_t Subtype, int32_t Category>
class CSpriteBaseNameMessage : public CGameMessage<Subtype, Category, CCreatureMessage> {
 public:
  CSpriteBaseNameMessage() = default;
  CSpriteBaseNameMessage(int32_t target, const CResRef& name)
      : CGameMessage<Subtype, Category, CCreatureMessage>(target), m_name(name) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_name;
};
using CNetMessageSetSpriteResNameA = CSpriteBaseNameMessage<117, 5>;
using CNetMessageSetSpriteResNameB = CSpriteBaseNameMessage<118, 3>;
