// The game messages the state refresh posts so that other machines follow a creature's rebuilt state.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/CreatureMessages.h"
#include "creature/CreatureStats.h"

class CScriptedObject;

// Each names the creature (target and source alike). Running them on the
// receiving machine applies what the creature can hold so far.
class CNetMessageSpriteAnimation : public CGameMessage<3, 3, CCreatureMessage> {
 public:
  CNetMessageSpriteAnimation() = default;
  CNetMessageSpriteAnimation(int32_t target, uint16_t animation)
      : CGameMessage(target), m_animation(animation) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_animation = 0;
};

class CNetMessageSpriteApplyColors : public CGameMessage<10, 3, CCreatureMessage> {
 public:
  CNetMessageSpriteApplyColors() = default;
  explicit CNetMessageSpriteApplyColors(int32_t target) : CGameMessage(target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};
using CNetMessageSpriteRecolour = CNetMessageSpriteApplyColors;

class CNetMessageSetSpriteIdentityList : public CGameMessage<128, 3, CCreatureMessage> {
 public:
  CNetMessageSetSpriteIdentityList() = default;
  CNetMessageSetSpriteIdentityList(int32_t target, const CObjectSpecList& list)
      : CGameMessage(target), m_list(list) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CObjectSpecList m_list;
};
using CNetMessageSpriteSpecifiers = CNetMessageSetSpriteIdentityList;

class CNetMessageClearActions : public CGameMessage<60, 3, CCreatureMessage> {
 public:
  CNetMessageClearActions() = default;
  explicit CNetMessageClearActions(int32_t target) : CGameMessage(target) {}
  // The table's order: caller, target, then the creature, whose queued
  // actions are cleared here at once (the others clear theirs when the
  // message arrives). A null creature clears nothing.
  CNetMessageClearActions(int32_t caller, int32_t target, CScriptedObject* creature);
  // RefOnly: the target (required).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A creature drops its path, its pending path search and its actions and
  // stands (sequence 7); another scripted object only drops its actions.
  void Run() override;
};
using CNetMessageSpriteStateCleared = CNetMessageClearActions;

class CNetMessageSetUpdateMask : public CGameMessage<38, 2, CCreatureMessage> {
 public:
  CNetMessageSetUpdateMask() = default;
  CNetMessageSetUpdateMask(int32_t target, uint8_t mask) : CGameMessage(target), m_mask(mask) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_mask = 0;
};
using CNetMessageSpriteUpdateMask = CNetMessageSetUpdateMask;

// The creature stops (0) or starts (1) lighting its area's vision map as
// one of its observers.
class CNetMessageSetVisionObserver : public CGameMessage<66, 2, CCreatureMessage> {
 public:
  CNetMessageSetVisionObserver() = default;
  CNetMessageSetVisionObserver(int32_t target, uint8_t on) : CGameMessage(target), m_on(on) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_on = 0;
};
using CNetMessageSpriteObserver = CNetMessageSetVisionObserver;

class CNetMessageSetSpriteEffectRecords : public CGameMessage<114, 3, CCreatureMessage> {
 public:
  CNetMessageSetSpriteEffectRecords() = default;
  CNetMessageSetSpriteEffectRecords(int32_t target, const std::vector<CWeaponDescriptor>& list)
      : CGameMessage(target), m_list(list) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  std::vector<CWeaponDescriptor> m_list;
};
using CNetMessageSpriteWeaponImmunities = CNetMessageSetSpriteEffectRecords;
