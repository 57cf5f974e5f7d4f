// The response, queue, trigger and script messages besides the two action ones (NewGameMessages.h).
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "framework/core/CResRef.h"
#include "game/NewGameMessages.h"
#include "net/messages/NetMessage.h"

// A chosen response queued on the object that runs it.
class CNetMessageQueueResponse : public CGameMessage<28, 1> {
 public:
  CNetMessageQueueResponse() = default;
  CNetMessageQueueResponse(const CScriptResponse& response, uint32_t skipIfRunning, uint32_t clearFirst, int32_t caller,
                           int32_t target);
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CScriptResponse m_response;
  uint32_t m_bSkipIfRunning = 0;
  uint32_t m_bClearFirst = 0;
};

// The three target-only orders: clear the queue, stop an attack, clear the
// pending triggers. The writer gives up when the target is gone.
class CNetMessageClearActionQueue : public CGameMessage<5, 1> {
 public:
  using CGameMessage::CGameMessage;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

class CNetMessageStopAttack : public CGameMessage<6, 1> {
 public:
  using CGameMessage::CGameMessage;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

class CNetMessageClearTriggers : public CGameMessage<8, 1> {
 public:
  using CGameMessage::CGameMessage;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

// While the value is non-zero the object's scripts are not evaluated.
class CNetMessageBlockScripts : public CGameMessage<141, 5> {
 public:
  CNetMessageBlockScripts() = default;
  CNetMessageBlockScripts(uint8_t value, int32_t caller, int32_t target) : CGameMessage(caller, target), m_nValue(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_nValue = 0;
};

// A creature's special script slot takes a new script.
class CNetMessageSetSpecialScript : public CGameMessage<87, 3> {
 public:
  CNetMessageSetSpecialScript() = default;
  CNetMessageSetSpecialScript(const CResRef& script, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_script(script) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_script;
};

// One script slot of the current area's script runner takes a new script.
class CNetMessageSetAreaScript : public CGameMessage<129, 4> {
 public:
  CNetMessageSetAreaScript() = default;
  CNetMessageSetAreaScript(const CResRef& script, uint16_t level, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_script(script), m_nLevel(level) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  // The runner's slot for a level: 1 -> 5, 2 -> 4, 3 -> 3, 4 -> 0, any
  // other -> 6.
  static int32_t SlotForLevel(uint16_t level);
  CResRef m_script;
  uint16_t m_nLevel = 0;
};
