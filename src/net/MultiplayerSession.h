// The multiplayer session object the framework owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// This machine's place in a multiplayer session. This build carries only its
// null behaviour: no session is ever active, so nobody hosts, no slot holds
// a player, nothing is sent or received and the per-tick network step has
// nothing to do. Leave and Close
// still make the framework calls the real session makes.
class CMultiplayerSession {
 public:
  virtual ~CMultiplayerSession() = default;

  // The tick's network step.
  virtual void Update() {}
  // Tells the application (OnSessionLeaving) first unless forced.
  virtual void Leave(bool force);
  // Asks the application to clear its overlay (ClearOverlay).
  virtual void Close();
  // Slot 0..5 of the player, or -1; -1 for player id 0.
  virtual int32_t FindPlayerSlot(int32_t playerId, bool countUnusedSlots) const;
  // The player's name; empty when the slot is not in use.
  virtual std::string GetPlayerName(int32_t slot) const;
  // The first slot holding that name, or -1.
  virtual int32_t FindPlayerByName(const std::string& name) const;
  // The player ID of an in-use slot, 0 otherwise.
  virtual int32_t GetPlayerId(int32_t slot) const;
  // The host's player ID (the real session answers 0 when no slot holds
  // the host).
  virtual int32_t GetHostPlayerId() const;

  // Send flags: 0x100 every other player (with an empty name), 0x200 set on
  // every game packet.
  static constexpr uint32_t kSendToAll = 0x100;
  static constexpr uint32_t kSendReliable = 0x200;
  // Queues 0xFF, the kind letter, the subtype and the payload for the named
  // player (or everybody with kSendToAll). False when nothing was queued, as
  // for a send addressed to this machine's own player.
  virtual bool SendMessage(const std::string& playerName, uint32_t flags, uint8_t kind, uint8_t subtype,
                           const uint8_t* payload, uint32_t size);
  // Whether a received packet waits, and the next one with its sender's slot
  // (-1 for this machine's own loopback queue). False when none waits.
  virtual bool HasMessage();
  virtual bool ReceiveMessage(std::vector<uint8_t>& packet, int32_t& senderSlot);
  // The session picked in the connection menus: its index and password
  // (SelectSession keeps the password when the menus' list names one).
  virtual void SelectSession(int32_t index, const std::string& password) {
    m_nSelectedSession = index;
    m_sSessionPassword = password;
    m_bSessionSelected = 1;
  }
  // Asks the transport for the details of the selected session; there is
  // no transport in this build, so nothing is asked.
  virtual void RequestSessionDetails() {}
  // The player id of the player of that name in the session, 0 for none
  // (no player is ever in a session of this build).
  virtual int32_t GetPlayerIdByName(const std::string& name) const {
    (void)name;
    return 0;
  }
  int32_t m_nSelectedSession = -1;
  std::string m_sSessionPassword;
  uint8_t m_bSessionSelected = 0;

  uint8_t m_bSessionActive = 0;
  uint8_t m_bHosting = 0;
  int32_t m_nLocalPlayerId = 0;  // this machine's player ID
  int32_t m_nHostPlayerId = 0;   // the host's player ID
};
