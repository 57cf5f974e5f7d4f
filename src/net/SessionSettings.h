// The session's shared settings (permissions, character slots, loaded players, joining and import rules, start area) and the eight-byte permission set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

// One permission set: eight bytes, each 0 or 1, all granted when made. The
// game object holds this machine's; the session settings one per player
// slot and a default set.
//   0 open a store for a customer (granting it grants 2 too)
//   1 party travel          2 dialog requests      3 view others' characters
//   4 pause                 5 listed by the lobby  6 leader (grants all)
//   7 modify characters in the lobby
class CMultiplayerPermissions {
 public:
  static constexpr int32_t kKinds = 8;
  // While the game object's permission override (taken from the host's
  // version packet) is set every permission but 3 holds, whatever the
  // bytes say; else outside a session every one holds; else the byte.
  bool Has(int32_t n) const;
  void Set(int32_t n, bool value) {
    if (n >= 0 && n < kKinds) m_granted[n] = value;
  }
  bool m_granted[kKinds] = {true, true, true, true, true, true, true, true};
};

// What every machine of a session must agree on besides the world. The
// host changes it for real and broadcasts the whole record ('M' 'S'); on a
// client the setters forward the request to the host and (unless said)
// change nothing here. Setters do nothing outside a session. One instance,
// the game object's.
class CSessionSettings {
 public:
  static constexpr int32_t kSlots = 6;
  static constexpr int32_t kPermissionKinds = CMultiplayerPermissions::kKinds;
  static constexpr size_t kRecordSize = 242;

  CSessionSettings() { Reset(); }
  virtual ~CSessionSettings() = default;

  // Back to a fresh session: slot 0 holds every permission, the other
  // slots and the default set only 7; on a host every character slot is
  // its own.
  void Reset();

  // ---- queries ----
  // Permission n of a player slot's set (the default set for -1 or a slot
  // without a player); false for n outside 0..7.
  bool GetPermission(int32_t slot, int32_t n) const;
  // The loaded-player list: the players whose machines hold every occupied
  // character. Until the host lists anyone (m_bLoadedListKept) every
  // player counts as loaded, so that a session whose game keeps no list
  // still lets its packets through; the host's first change of the list
  // lists every player already in the session before it applies itself.
  bool IsPlayerLoaded(int32_t player) const;
  bool HasPlayer(int16_t slot) const;
  uint8_t GetCharacterSlotState(int32_t slot) const;
  int32_t GetCharacterSlotStatus(int32_t slot) const;
  // The owner's player ID of a character slot (0 for none or outside 0..5).
  int32_t GetCharacterSlotOwner(int32_t slot) const;
  // The session layer's player slot of the owner; an owner no longer in the
  // session hands the slot to the host (broadcast on the host) and answers
  // 0, or -1 when no host is known.
  int32_t GetCharacterSlotOwnerSlot(int32_t slot);
  bool GetListenToJoin() const { return m_bListenToJoin != 0; }
  static size_t GetMarshalledSize() { return kRecordSize; }

  // ---- setters (see the class comment for host and client) ----
  void SetPermission(int32_t slot, int32_t n, bool value, bool broadcast = true);
  void CopyDefaultPermissions(int32_t slot, bool broadcast = false);
  void SetPlayerLoaded(int32_t player, bool loaded, bool broadcast);
  // `playerSlot` is the session layer's slot of the new owner.
  void SetCharacterSlotOwner(int32_t slot, int32_t playerSlot, bool broadcast, bool sendCharacter);
  // The game's own bookkeeping (party changes on the host, travel
  // take-overs): stores the owner's player ID, sends nothing.
  void SetCharacterSlotOwner(int32_t slot, int32_t playerId) {
    if (slot >= 0 && slot < kSlots) m_characterSlotOwner[slot] = playerId;
  }
  void SetCharacterSlotState(int32_t slot, uint8_t ready, bool broadcast);
  // Change codes: 8 begin modifying, 9 cancelled, 10 created, 11 added,
  // 12 removed; other codes only clear the ready flag.
  void ChangeCharacterSlot(int32_t slot, int32_t code, bool keep, bool broadcast);
  void SetImportCharacter(int32_t mode);
  void SetStoreTracking(uint8_t value);
  void SetSettingsFlag(uint8_t value) { SetStoreTracking(value); }
  void SetListenToJoin(bool open, bool broadcast);
  void SetAllowReformParty(uint8_t value, bool broadcast);
  void SetFromInGame(uint8_t value);
  void SetArbitrationState(uint8_t value);
  void SetStartArea(const std::string& area, const CPoint& point);
  // A player left: its loaded entry and character slots go (to the host's
  // player), and on the host its dialog, store and travel request pass to
  // the local player.
  void RemovePlayer(int32_t player);
  // The load screen of a session keeps the owners across a game load.
  void ParkCharacterSlotOwners(int32_t player);
  void RestoreCharacterSlotOwners();

  // The 242-byte record after 'M' 'S' (the reset-slots flag is cleared as
  // soon as it is written). Unmarshal takes the whole packet, header
  // included; false (nothing changed) when it is shorter than 245 bytes.
  std::vector<uint8_t> Marshal();
  bool Unmarshal(const uint8_t* packet, size_t size);

  // ---- data, in the record's order where it travels ----
  CMultiplayerPermissions m_slotPermissions[kSlots];
  CMultiplayerPermissions m_defaultPermissions;
  int32_t m_loadedPlayers[kSlots] = {};
  bool m_bLoadedListKept = false;
  int32_t m_characterSlotOwner[kSlots] = {};
  uint8_t m_characterSlotReady[kSlots] = {};
  // 0 empty, 1 holds a character, 2 being modified.
  int32_t m_characterSlotStatus[kSlots] = {};
  // The last change code each slot was given.
  int32_t m_characterSlotChange[kSlots] = {};
  int32_t m_parkedOwners[kSlots] = {};
  uint8_t m_bResetCharacterSlots = 0;
  int32_t m_nImportCharacter = 7;
  uint8_t m_nSettingsFlag = 0;  // the store-tracking byte
  uint8_t m_bListenToJoin = 1;
  uint8_t m_bAllowReformParty = 1;
  uint8_t m_bFromInGame = 0;
  uint8_t m_nArbitrationState = 1;
  std::string m_startArea;
  CPoint m_startPoint{0, 0};
  std::string m_saveName;
  std::string m_thirdText;
  // Kept by the host for itself, never sent.
  int32_t m_nDialogOwner = 0, m_nDialogPartner = 0;
  uint8_t m_bDialogActive = 0, m_bStoreActive = 0;
  int32_t m_nStoreOwner = 0;
  uint8_t m_bLobbyHold = 0;
  // Local only, never carried by the record: a client that has just joined
  // and has not taken the party over yet. The lobby keeps its actions off
  // and, once the host's record says the party is being formed, fetches
  // every character slot and clears it.
  uint8_t m_bAwaitingSettings = 0;
};

// The record's field offsets (integers little-endian).
namespace vortan::settings_record {
constexpr size_t kFromInGame = 0, kArbitration = 1, kDefaultSet = 2, kSlotEntries = 10, kSlotEntrySize = 20,
                 kResetSlots = 130, kReady = 131, kStatus = 137, kOwners = 143, kImport = 167, kStoreTracking = 168,
                 kListen = 169, kReform = 170, kStartX = 171, kStartY = 175, kDifficulty = 179, kWord0 = 183,
                 kWord1 = 187, kAreaLength = 191, kArea = 192, kSaveLength = 200, kSave = 201, kThirdLength = 231,
                 kThird = 232;
static_assert(kSlotEntries + 6 * kSlotEntrySize == kResetSlots);
static_assert(kReady + 6 == kStatus && kStatus + 6 == kOwners && kOwners + 24 == kImport);
static_assert(kArea + 8 == kSaveLength && kSave + 30 == kThirdLength && kThird + 10 == CSessionSettings::kRecordSize);
static_assert(7 * 8 + 186 == CSessionSettings::kRecordSize);
}  // namespace vortan::settings_record
