// What the session packets' senders and receivers of this folder share: the header size and which side of a session this machine is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/GameServices.h"
#include "net/MultiplayerSession.h"

namespace vortan::net_local {

// 0xFF, type, subtype.
inline constexpr size_t kHeader = 3;

// The session of this process while one runs, else null.
inline CMultiplayerSession* ActiveSession() {
  CMultiplayerSession* s = CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}
inline CMultiplayerSession* HostSession() {
  CMultiplayerSession* s = ActiveSession();
  return s != nullptr && s->m_bHosting ? s : nullptr;
}
inline bool Hosting() { return HostSession() != nullptr; }
inline bool Client() {
  const CMultiplayerSession* s = ActiveSession();
  return s != nullptr && !s->m_bHosting;
}

// The bytes after the header (none for a packet without them).
inline std::span<const uint8_t> Payload(const uint8_t* packet, size_t size) {
  return packet != nullptr && size >= kHeader ? std::span<const uint8_t>(packet + kHeader, size - kHeader)
                                              : std::span<const uint8_t>();
}

}  // namespace vortan::net_local
