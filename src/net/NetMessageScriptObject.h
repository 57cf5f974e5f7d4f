// The messages of a scripted object's schedule: a forwarded action, cut-scene control, a pass request and the recorded trigger objects.
#pragma once

#include <cstdint>
#include <memory>

#include "net/AreaObjectMessages.h"

// The action and the specifier stay opaque here: only the script engine,
// which makes and receives them, needs the whole types (and so defines
// these messages' destructors wherever it makes one).
class CScriptAction;
class CScriptObjectSpec;

namespace vortan::netmsg {
// Each message's run reaches its target through the receiver the game
// installs (net does not know scripted objects); without one it does
// nothing.
template <typename M>
struct InstalledRun {
  using Receiver = void (*)(const M& message);
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  static void RunWith(const M& message) {
    if (Installed() != nullptr) Installed()(message);
  }
};
}  // namespace vortan::netmsg

// An action whose actor override named the target: the target queues it
// (behind its other forwarded actions when it is marked forwarded).
class CNetMessageForwardAction : public CGameMessage<27, 1>, public vortan::netmsg::InstalledRun<CNetMessageForwardAction> {
 public:
  CNetMessageForwardAction() = default;
  CNetMessageForwardAction(int32_t target, int32_t source, std::unique_ptr<CScriptAction> action)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_pAction(std::move(action)) {}
  void Run() override {
    if (m_pAction) RunWith(*this);
  }
  int32_t m_target, m_source;
  std::unique_ptr<CScriptAction> m_pAction;
};

// The target's own scripts fall silent (1) while a cut-scene drives it.
class CNetMessageSetActionMark : public CGameMessage<45, 1>,
                                      public vortan::netmsg::InstalledRun<CNetMessageSetActionMark> {
 public:
  CNetMessageSetActionMark() = default;
  CNetMessageSetActionMark(int32_t target, int32_t source, int32_t value)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_value(value) {}
  // RefDword: the target (required) and the mark.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override { RunWith(*this); }
  int32_t m_target = -1, m_source = -1;
  int32_t m_value = 0;
};
using CNetMessageSetCutsceneControl = CNetMessageSetActionMark;

// Asks for a script pass of the target at its next update.
class CNetMessageSetUseMark : public CGameMessage<43, 1>, public vortan::netmsg::InstalledRun<CNetMessageSetUseMark> {
 public:
  CNetMessageSetUseMark() = default;
  CNetMessageSetUseMark(int32_t target, int32_t source, uint8_t value)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_value(value) {}
  // RefByte: the target (required) and the mark.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override { RunWith(*this); }
  int32_t m_target = -1, m_source = -1;
  uint8_t m_value = 0;
};
using CNetMessageSetPassRequest = CNetMessageSetUseMark;
using CNetMessageRequestScriptPass = CNetMessageSetPassRequest;

// One recorded trigger object of the target, by the trigger kind that
// records it (6, 32, 3, 0 for the listed triggers, 0x401C for sight, 7, 47,
// 151, 75), as the controlling machine last saw it.
class CNetMessageSetTriggerObject : public CGameMessage<47, 4>,
                                    public vortan::netmsg::InstalledRun<CNetMessageSetTriggerObject> {
 public:
  CNetMessageSetTriggerObject() = default;
  CNetMessageSetTriggerObject(std::unique_ptr<CScriptObjectSpec> object, int32_t kind, int32_t target, int32_t source)
      : CGameMessage(source, target),
        m_pObject(std::move(object)), m_kind(kind), m_target(target), m_source(source) {}
  ~CNetMessageSetTriggerObject() override;
  // The target (required), the specifier's name, its seven identity bytes,
  // the u16 event, its instance ((0, -1) for none; any other unknown pair
  // refuses the message) and its five object functions.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (m_pObject) RunWith(*this);
  }
  std::unique_ptr<CScriptObjectSpec> m_pObject;
  int32_t m_kind = 0;
  int32_t m_target = -1, m_source = -1;
};

// The target's last attacker (recorded object 10, the object of trigger 2).
class CNetMessageSetFirstTriggerObject : public CGameMessage<46, 2>, public vortan::netmsg::InstalledRun<CNetMessageSetFirstTriggerObject> {
 public:
  CNetMessageSetFirstTriggerObject() = default;
  CNetMessageSetFirstTriggerObject(int32_t target, int32_t source, std::unique_ptr<CScriptObjectSpec> object)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_pObject(std::move(object)) {}
  ~CNetMessageSetFirstTriggerObject() override;
  // The target (required) and the specifier record.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (m_pObject) RunWith(*this);
  }
  int32_t m_target = -1, m_source = -1;
  std::unique_ptr<CScriptObjectSpec> m_pObject;
};
using CNetMessageSetLastAttacker = CNetMessageSetFirstTriggerObject;
