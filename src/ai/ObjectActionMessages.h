// The speech message of the inline object actions: a creature says a string reference.
#pragma once

#include <cstdint>

#include "net/messages/NetMessage.h"

// The target creature says string reference `m_strref`: its sound plays and
// its text goes to the message log under the creature's name (flag 1 marks a
// cut-scene line). It carries subtype 70, whose received copies are the
// object text message with sound (the same payload of name and text
// references); delivery category 2: run here and sent on when the target
// is controlled here. On the wire it is that message's layout: the
// creature's name strref and the text strref in the speech colour.
class CNetMessageSpeakStrRef : public CGameMessage<70, 2> {
 public:
  CNetMessageSpeakStrRef() = default;
  CNetMessageSpeakStrRef(uint32_t strref, uint8_t flag, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_strref(strref), m_flag(flag) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  void Run() override;
  uint32_t m_strref = 0;
  uint8_t m_flag = 0;
};
