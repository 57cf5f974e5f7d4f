// The session settings' setters, host and client sides, and their 242-byte record.
#include "net/SessionSettings.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::ActiveSession;

namespace rec = vortan::settings_record;

bool InSlots(int32_t slot) { return slot >= 0 && slot < CSessionSettings::kSlots; }

// Looked up at each use because the services can change; the result may be null and callers test
// it.
CNetMessageHandler* Handler() { return vortan::CurrentGameServices().handler; }
CMerGame* Game() { return vortan::CurrentGameServices().game; }

// The host broadcasts the whole record to every player.
void Broadcast() {
  if (CNetMessageHandler* h = Handler()) h->SendSessionSettings(std::string());
}

// Gives 0 when the host has no slot, the value that also stands for no owner.
int32_t HostPlayerId(const CMultiplayerSession& s) {
  const int32_t slot = s.FindPlayerSlot(s.GetHostPlayerId(), false);
  return slot >= 0 ? s.GetPlayerId(slot) : 0;
}

// Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
  // Each byte is widened before it is shifted, so a high top byte does not run into the sign of an
  // int.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutText(uint8_t* record, size_t lengthAt, size_t textAt, size_t field, const std::string& text) {
  // Text longer than its field is cut, and the bytes after a shorter one are left alone; Marshal
  // starts from a zeroed record, so they are zero.
  const size_t n = std::min(text.size(), field);
  record[lengthAt] = uint8_t(n);
  if (n != 0) std::memcpy(record + textAt, text.data(), n);
}
std::string GetText(const uint8_t* record, size_t lengthAt, size_t textAt, size_t field) {
  // The length byte comes from the network, so it is held to the field: 200 in an 8-byte field
  // reads 8 bytes and not its neighbours.
  const size_t n = std::min<size_t>(record[lengthAt], field);
  return std::string(reinterpret_cast<const char*>(record + textAt), n);
}

void ClearFromParty(int32_t slot) {
  if (CMerGame* g = Game()) g->ClearPortraitSlot(slot);
}

}  // namespace

// Answers what is in force, which can differ from the stored value. The game's override comes
// first and grants everything but kind 3, even outside a session; without a session every kind in
// range is granted. CopyDefaultPermissions and Marshal read through here and so copy this answer.
bool CMultiplayerPermissions::Has(int32_t n) const {
  if (n < 0 || n >= kKinds) return false;
  const CMerGame* game = Game();
  if (game != nullptr && game->m_nPermissionOverride != 0) return n != 3;
  if (ActiveSession() == nullptr) return true;
  return m_granted[n];
}

void CSessionSettings::Reset() {
  for (int32_t s = 0; s < kSlots; ++s) {
    for (int32_t i = 0; i < kPermissionKinds; ++i) {
      // Slot 0 gets every permission, the other slots only kind 7. The defaults are written again
      // on each pass, so the last slot's pattern is the one that stays.
      const bool value = s == 0 || i == 7;
      m_slotPermissions[s].Set(i, value);
      m_defaultPermissions.Set(i, value);
    }
    m_loadedPlayers[s] = 0;
  }
  // With no list kept, IsPlayerLoaded answers true for everybody; the first SetPlayerLoaded on the
  // host starts the list.
  m_bLoadedListKept = false;
  m_bResetCharacterSlots = 0;
  const CMultiplayerSession* session = vortan::CurrentGameServices().session;
  // On a host every character slot starts out as the local player's. Elsewhere the owner is 0
  // until a record brings the real ones.
  const int32_t owner = session != nullptr && session->m_bHosting ? session->m_nLocalPlayerId : 0;
  for (int32_t c = 0; c < kSlots; ++c) {
    m_characterSlotReady[c] = 0;
    m_characterSlotStatus[c] = 0;
    m_characterSlotOwner[c] = owner;
    m_characterSlotChange[c] = 0;
  }
  m_nImportCharacter = 7;
  m_nSettingsFlag = 0;
  m_bListenToJoin = 1;
  m_bAllowReformParty = 1;
  m_bFromInGame = 0;
  m_nArbitrationState = 1;
  m_startPoint = CPoint(0, 0);
  m_nDialogOwner = m_nDialogPartner = 0;
  m_bDialogActive = m_bStoreActive = 0;
  m_nStoreOwner = 0;
  m_bLobbyHold = 0;
  m_bAwaitingSettings = 0;
  m_startArea.clear();
  m_saveName.clear();
  m_thirdText.clear();
}

// A slot with a player in it answers from its own set. For -1, a slot out of range or an empty one
// the defaults answer, which SetPermission changes in the same cases on the host.
bool CSessionSettings::GetPermission(int32_t slot, int32_t n) const {
  if (n < 0 || n >= kPermissionKinds) return false;
  const CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (slot != -1 && InSlots(slot) && session != nullptr && session->GetPlayerId(slot) != 0)
    return m_slotPermissions[slot].Has(n);
  return m_defaultPermissions.Has(n);
}

bool CSessionSettings::IsPlayerLoaded(int32_t player) const {
  if (!m_bLoadedListKept) return true;
  // Free entries hold 0, so a search for 0 would find one and call nobody loaded.
  if (player == 0) return false;
  return std::find(std::begin(m_loadedPlayers), std::end(m_loadedPlayers), player) != std::end(m_loadedPlayers);
}

// Unlike IsPlayerLoaded this needs a real entry in the list: before the list is started it is
// false for a player whom IsPlayerLoaded calls loaded.
bool CSessionSettings::HasPlayer(int16_t slot) const {
  const CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !InSlots(slot)) return false;
  const int32_t id = session->GetPlayerId(slot);
  return id != 0 && std::find(std::begin(m_loadedPlayers), std::end(m_loadedPlayers), id) != std::end(m_loadedPlayers);
}

uint8_t CSessionSettings::GetCharacterSlotState(int32_t slot) const {
  return InSlots(slot) ? m_characterSlotReady[slot] : 0;
}
int32_t CSessionSettings::GetCharacterSlotStatus(int32_t slot) const {
  return InSlots(slot) ? m_characterSlotStatus[slot] : 0;
}
int32_t CSessionSettings::GetCharacterSlotOwner(int32_t slot) const {
  return InSlots(slot) ? m_characterSlotOwner[slot] : 0;
}

// Not a plain getter: when the owner is gone it gives the slot to the host's player, and on the
// host it sends the changed settings to everyone.
int32_t CSessionSettings::GetCharacterSlotOwnerSlot(int32_t slot) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !InSlots(slot)) return -1;
  const int32_t found = session->FindPlayerSlot(m_characterSlotOwner[slot], false);
  // An owner of 0 is nobody, so a slot found for it does not count.
  if (found >= 0 && m_characterSlotOwner[slot] != 0) return found;
  // The owner left: the slot passes to the host.
  const int32_t hostSlot = session->FindPlayerSlot(session->GetHostPlayerId(), false);
  // Without a seated host there is no one to pass the slot to, and the owner stays as it was.
  if (hostSlot < 0 || session->GetPlayerId(hostSlot) == 0) return -1;
  m_characterSlotOwner[slot] = session->GetPlayerId(hostSlot);
  if (session->m_bHosting) Broadcast();
  return 0;
}

// On the host this changes the set and broadcasts it. A client only sends a request and changes
// nothing itself; its sets follow when a record arrives through Unmarshal.
void CSessionSettings::SetPermission(int32_t slot, int32_t n, bool value, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || n < 0 || n >= kPermissionKinds) return;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler())
      h->RequestPermission(InSlots(slot) ? session->GetPlayerName(slot) : std::string(), n, value);
    return;
  }
  // An empty slot or one out of range has no player, so the change goes to the defaults.
  const int32_t player = InSlots(slot) ? session->GetPlayerId(slot) : 0;
  CMultiplayerPermissions& target = player != 0 ? m_slotPermissions[slot] : m_defaultPermissions;
  if (player != 0 && player == session->m_nLocalPlayerId) {
    // The host cannot take a permission from itself.
    value = true;
    // The game holds its own copy of the local player's permissions, which must follow the slot's
    // set.
    if (CMerGame* g = Game()) g->m_permissions.Set(n, true);
  }
  target.Set(n, value);
  if (value) {
    // Granting 6 grants every kind, and granting 0 brings 2 with it. Taking them away does not
    // cascade: removing 6 leaves the others granted.
    if (n == 6)
      for (int32_t i = 0; i < kPermissionKinds; ++i) target.Set(i, true);
    if (n == 0) target.Set(2, true);
  }
  if (broadcast) Broadcast();
}

// Gives a slot the defaults as they stand now. Later changes to the defaults do not reach it, as
// SetPermission writes only one set.
void CSessionSettings::CopyDefaultPermissions(int32_t slot, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !session->m_bHosting || !InSlots(slot)) return;
  for (int32_t i = 0; i < kPermissionKinds; ++i) m_slotPermissions[slot].Set(i, m_defaultPermissions.Has(i));
  if (broadcast) Broadcast();
}

// Example on the host: no list is kept, players 5 and 9 are seated, and 9 is reported not loaded.
// The list becomes 5 and 9, then 9 is taken out, and the record is broadcast. Without the first
// step the list would be empty and 5 would count as not loaded too.
void CSessionSettings::SetPlayerLoaded(int32_t player, bool loaded, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler()) h->RequestPlayerLoaded(player, loaded);
    return;
  }
  // The first change starts the list. Until then every player counted as
  // loaded, so the players already here are listed first: a player that
  // nobody took off must not lose its packets because the host (or
  // another player) has just been listed.
  bool started = false;
  if (!m_bLoadedListKept) {
    m_bLoadedListKept = true;
    // Starting the list is a change that the clients must hear of, even when the entry asked for
    // turns out to need none.
    started = true;
    for (int32_t s = 0; s < kSlots; ++s) {
      const int32_t id = session->GetPlayerId(s);
      if (id == 0 || std::find(std::begin(m_loadedPlayers), std::end(m_loadedPlayers), id) != std::end(m_loadedPlayers))
        continue;
      // A player who finds no free entry is left out without a message.
      int32_t* free = std::find(std::begin(m_loadedPlayers), std::end(m_loadedPlayers), 0);
      if (free != std::end(m_loadedPlayers)) *free = id;
    }
  }
  if (loaded) {
    if (std::find(std::begin(m_loadedPlayers), std::end(m_loadedPlayers), player) != std::end(m_loadedPlayers)) {
      if (started && broadcast) Broadcast();
      return;
    }
    // Takes the first free entry, so a place in the list says nothing about the player's slot.
    for (int32_t& entry : m_loadedPlayers) {
      if (entry != 0) continue;
      entry = player;
      if (broadcast) Broadcast();
      return;
    }
    // The list is full and the player was not added; only a list started just now is worth
    // sending.
    if (started && broadcast) Broadcast();
    return;
  }
  bool cleared = started;
  // Runs through the whole list instead of stopping at the first match, so a player listed twice
  // is gone after one call.
  for (int32_t& entry : m_loadedPlayers) {
    if (entry != player) continue;
    entry = 0;
    cleared = true;
  }
  if (cleared && broadcast) Broadcast();
}

void CSessionSettings::SetCharacterSlotOwner(int32_t slot, int32_t playerSlot, bool broadcast, bool sendCharacter) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !InSlots(slot)) return;
  CNetMessageHandler* h = Handler();
  if (!session->m_bHosting) {
    // The player goes to the host by name, and a slot out of range as an empty name.
    if (h != nullptr)
      h->RequestCharacterSlotOwner(InSlots(playerSlot) ? session->GetPlayerName(playerSlot) : std::string(), slot,
                                   broadcast, sendCharacter);
    return;
  }
  // A slot with status 2 keeps its owner; ChangeCharacterSlot gives that status for code 8.
  if (m_characterSlotStatus[slot] == 2 || !InSlots(playerSlot)) return;
  const int32_t owner = session->GetPlayerId(playerSlot);
  if (owner == 0) return;
  // This has to happen before the owner is replaced below, while the slot still names the player
  // who holds the character. Status 1 is the only one with a character to move.
  if (owner != m_characterSlotOwner[slot] && m_characterSlotStatus[slot] == 1 && sendCharacter && h != nullptr) {
    // The character travels from its current owner to everyone first.
    h->FetchCharacters(false, slot, false, true);
    h->SendPartyCharacters(false, slot, false);
  }
  m_characterSlotOwner[slot] = owner;
  if (broadcast) Broadcast();
  // In a loaded game the new owner also needs control of the character's object. This is skipped
  // while m_bFromInGame is set or when the slot holds no character, which a negative entry marks.
  CMerGame* g = Game();
  if (m_bFromInGame == 0 && g != nullptr && g->m_bGameLoaded != 0 && h != nullptr &&
      g->m_characterSlots[slot] >= 0)
    h->GiveObjectControl(owner, g->m_characterSlots[slot]);
}

void CSessionSettings::SetCharacterSlotState(int32_t slot, uint8_t ready, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !InSlots(slot)) return;
  // A client sets its own copy at once and then asks the host; the next record overwrites it with
  // what the host decided.
  m_characterSlotReady[slot] = ready != 0 ? 1 : 0;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler()) h->RequestCharacterSlotState(slot, ready);
    return;
  }
  if (broadcast) Broadcast();
}

// The host turns a change code into the slot's status: 8 gives 2, 9 and 12 give 0, 10 and 11 give
// 1. Other codes are only recorded. A client may ask only for a slot that it owns.
void CSessionSettings::ChangeCharacterSlot(int32_t slot, int32_t code, bool keep, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !InSlots(slot)) return;
  if (!session->m_bHosting) {
    if (m_characterSlotOwner[slot] == session->m_nLocalPlayerId)
      if (CNetMessageHandler* h = Handler()) h->RequestCharacterSlotChange(slot, code);
    return;
  }
  // Any change of the slot takes its ready mark away, even a code that leaves the status alone.
  m_characterSlotReady[slot] = 0;
  m_characterSlotChange[slot] = code;
  const bool ownedHere = m_characterSlotOwner[slot] == session->m_nLocalPlayerId;
  switch (code) {
    case 8:
      m_characterSlotStatus[slot] = 2;
      // Only another player's character is taken out of the party here; for a slot owned on this
      // machine the portrait slot is left as it is.
      if (!ownedHere) ClearFromParty(slot);
      break;
    case 9:
    case 12:
      m_characterSlotStatus[slot] = 0;
      if (!ownedHere) ClearFromParty(slot);
      break;
    case 10:
    case 11:
      // The character is on another machine, so it is requested from the owner's slot and the
      // status stays unchanged for now. With `keep` the status becomes 1 directly.
      if (!ownedHere && !keep) {
        if (CNetMessageHandler* h = Handler())
          h->RequestCharacterSlot(slot, false, session->FindPlayerSlot(m_characterSlotOwner[slot], false));
      } else {
        m_characterSlotStatus[slot] = 1;
      }
      break;
    default:
      break;
  }
  if (broadcast) Broadcast();
}

void CSessionSettings::SetImportCharacter(int32_t mode) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler()) h->RequestImportCharacter(uint8_t(mode));
    return;
  }
  m_nImportCharacter = mode;
  // Always broadcast, as there is no parameter to hold it back; the same goes for
  // SetStoreTracking.
  Broadcast();
}

void CSessionSettings::SetStoreTracking(uint8_t value) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler()) h->RequestStoreTracking(value);
    return;
  }
  m_nSettingsFlag = value;
  Broadcast();
}

void CSessionSettings::SetListenToJoin(bool open, bool broadcast) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  if (!session->m_bHosting) {
    if (CNetMessageHandler* h = Handler()) h->RequestListenToJoin(open ? 1 : 0);
    return;
  }
  m_bListenToJoin = open ? 1 : 0;
  // The session itself and its advertised flags change along with the setting, even when the
  // caller holds the broadcast back to send several changes together.
  session->SetListenToJoin(m_bListenToJoin);
  session->AdvertiseFlags();
  if (broadcast) Broadcast();
}

void CSessionSettings::SetAllowReformParty(uint8_t value, bool broadcast) {
  // The host's lobby is the only caller; a client's change has no request
  // of its own and stays until the next record replaces it.
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !session->m_bHosting) return;
  m_bAllowReformParty = value;
  if (broadcast) Broadcast();
}

// Set locally on any machine in a session, with no request to the host. The host tells the others
// with a small packet of its own instead of the whole record.
void CSessionSettings::SetFromInGame(uint8_t value) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  m_bFromInGame = value;
  if (lua_State* L = vortan::LuaState()) {
    lua_pushboolean(L, value == 0);
    lua_setglobal(L, "multiplayerFromInGame");
  }
  if (session->m_bHosting)
    if (CNetMessageHandler* h = Handler()) h->SendFromInGame(value);
}

void CSessionSettings::SetArbitrationState(uint8_t value) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  m_nArbitrationState = value;
  // A client's change stays on that machine, and a later record from the host overwrites it.
  if (session->m_bHosting)
    if (CNetMessageHandler* h = Handler()) h->SendArbitrationState(value);
}

void CSessionSettings::SetStartArea(const std::string& area, const CPoint& point) {
  // The game keeps its start area outside a session too: a loaded game's
  // party starts there.
  m_startArea = area;
  m_startPoint = point;
  CMultiplayerSession* session = ActiveSession();
  if (session != nullptr && session->m_bHosting) Broadcast();
}

// Takes a leaving player out of the loaded list and passes on what it held. Nothing is broadcast
// here, so a host that wants the clients to know has to send the settings afterwards.
void CSessionSettings::RemovePlayer(int32_t player) {
  // 0 marks free list entries and slots without an owner, so going on with it would hand all
  // unowned slots to the host.
  if (player == 0) return;
  for (int32_t& entry : m_loadedPlayers)
    if (entry == player) entry = 0;
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  const int32_t host = session != nullptr ? HostPlayerId(*session) : 0;
  const CMerGame* game = Game();
  for (int32_t c = 0; c < kSlots; ++c) {
    if (m_characterSlotOwner[c] != player) continue;
    // Becomes 0 when no session or no seated host is found.
    m_characterSlotOwner[c] = host;
    if (m_characterSlotStatus[c] == 2) m_characterSlotStatus[c] = 0;
    // A slot with status 1 keeps it only while the party really has a character there. With no
    // game, or a negative entry, it falls back to 0 and is free again.
    if (m_characterSlotStatus[c] == 1 && (game == nullptr || game->m_characterSlots[c] < 0))
      m_characterSlotStatus[c] = 0;
  }
  // The dialog and store owners below are changed by the host alone.
  if (session == nullptr || !session->m_bHosting) return;
  // What the player held passes to this machine's player; the world screen
  // closes its dialog and store panels through its own checks of these.
  const int32_t local = session->m_nLocalPlayerId;
  // A dialog that is not active keeps its old owner, since there is nothing to take over.
  if (m_nDialogOwner == player && m_bDialogActive == 1) {
    m_nDialogOwner = local;
    m_nDialogPartner = 0;
  }
  if (m_nStoreOwner == player && m_bStoreActive == 1) {
    m_nStoreOwner = local;
    if (CMerGame* g = Game()) g->m_nInteractionMode = -1;
  }
}

// Saves the owners and gives every slot to one player until RestoreCharacterSlotOwners. There is
// one saved set, so a second call before the restore would overwrite the true owners. Neither call
// broadcasts.
void CSessionSettings::ParkCharacterSlotOwners(int32_t player) {
  for (int32_t c = 0; c < kSlots; ++c) {
    m_parkedOwners[c] = m_characterSlotOwner[c];
    m_characterSlotOwner[c] = player;
  }
}

void CSessionSettings::RestoreCharacterSlotOwners() {
  std::copy(std::begin(m_parkedOwners), std::end(m_parkedOwners), std::begin(m_characterSlotOwner));
}

// Writes the record that Unmarshal reads, both through the offsets of settings_record, so a field
// has to be changed in both. It is not const because it uses up the reset mark.
std::vector<uint8_t> CSessionSettings::Marshal() {
  std::vector<uint8_t> out(kRecordSize, 0);
  uint8_t* r = out.data();
  const CMultiplayerSession* session = vortan::CurrentGameServices().session;
  r[rec::kFromInGame] = m_bFromInGame;
  r[rec::kArbitration] = m_nArbitrationState;
  for (int32_t i = 0; i < kPermissionKinds; ++i) r[rec::kDefaultSet + size_t(i)] = m_defaultPermissions.Has(i) ? 1 : 0;
  for (int32_t s = 0; s < kSlots; ++s) {
    // One entry holds the player's id in bytes 0 to 3, the permissions from byte 4 and one entry
    // of the loaded list at byte 12. The list entry need not be the same player as the id.
    uint8_t* e = r + rec::kSlotEntries + size_t(s) * rec::kSlotEntrySize;
    PutU32(e, uint32_t(session != nullptr ? session->GetPlayerId(s) : 0));
    for (int32_t i = 0; i < kPermissionKinds; ++i) e[4 + i] = m_slotPermissions[s].Has(i) ? 1 : 0;
    PutU32(e + 12, uint32_t(m_loadedPlayers[s]));
  }
  r[rec::kResetSlots] = m_bResetCharacterSlots;
  // The reset goes out in one record only; if it stayed set, each later broadcast would empty the
  // clients' character slots again.
  m_bResetCharacterSlots = 0;
  for (int32_t c = 0; c < kSlots; ++c) {
    r[rec::kReady + size_t(c)] = m_characterSlotReady[c];
    r[rec::kStatus + size_t(c)] = uint8_t(m_characterSlotStatus[c]);
    PutU32(r + rec::kOwners + 4 * size_t(c), uint32_t(m_characterSlotOwner[c]));
  }
  r[rec::kImport] = uint8_t(m_nImportCharacter);
  r[rec::kStoreTracking] = m_nSettingsFlag;
  r[rec::kListen] = m_bListenToJoin;
  r[rec::kReform] = m_bAllowReformParty;
  PutU32(r + rec::kStartX, uint32_t(m_startPoint.x));
  PutU32(r + rec::kStartY, uint32_t(m_startPoint.y));
  // Without a game these words stay 0, and Unmarshal ignores a difficulty code of 0.
  if (const CMerGame* g = Game()) {
    const CGameOptions& o = g->m_options;
    // The two modes are folded into the difficulty: a value of 3 gives 3 in story mode, 4 in
    // neither mode and 5 in nightmare mode alone.
    const int32_t code = o.GetDifficulty(false) + (o.m_bStoryMode == 0 ? 1 : 0) + (o.m_bNightmareMode != 0 ? 1 : 0);
    PutU32(r + rec::kDifficulty, uint32_t(code));
    PutU32(r + rec::kWord0, uint32_t(o.m_gore));
    PutU32(r + rec::kWord1, uint32_t(o.m_bMemoryAccess));
  }
  PutText(r, rec::kAreaLength, rec::kArea, 8, m_startArea);
  PutText(r, rec::kSaveLength, rec::kSave, 30, m_saveName);
  PutText(r, rec::kThirdLength, rec::kThird, 10, m_thirdText);
  return out;
}

bool CSessionSettings::Unmarshal(const uint8_t* packet, size_t size) {
  // The record follows 3 header bytes. Nothing is changed for a shorter packet, and bytes after
  // the record are ignored.
  if (packet == nullptr || size < 3 + kRecordSize) return false;
  // The awaiting mark is this machine's own: the lobby's join
  // synchronisation clears it once the party is being formed.
  const uint8_t* r = packet + 3;
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  CMerGame* game = Game();
  m_bFromInGame = r[rec::kFromInGame];
  m_nArbitrationState = r[rec::kArbitration];
  // The defaults go into every slot first, so a slot whose player is not in the record ends up
  // with them and not with old values.
  for (int32_t i = 0; i < kPermissionKinds; ++i) {
    const bool v = r[rec::kDefaultSet + size_t(i)] != 0;
    m_defaultPermissions.Set(i, v);
    for (CMultiplayerPermissions& set : m_slotPermissions) set.Set(i, v);
  }
  bool anyLoaded = false;
  for (int32_t s = 0; s < kSlots; ++s) {
    const uint8_t* e = r + rec::kSlotEntries + size_t(s) * rec::kSlotEntrySize;
    const int32_t player = int32_t(GetU32(e));
    // Entries are matched by player id, not by position, since a player may sit in another slot
    // here: entry 1 with player 9 fills local slot 3 if 9 sits there.
    const int32_t local = player != 0 && session != nullptr ? session->FindPlayerSlot(player, false) : -1;
    if (InSlots(local)) {
      for (int32_t i = 0; i < kPermissionKinds; ++i) {
        m_slotPermissions[local].Set(i, e[4 + i] != 0);
        // The game's own copy follows for this machine's player, as SetPermission does on the
        // host.
        if (player == session->m_nLocalPlayerId && game != nullptr) game->m_permissions.Set(i, e[4 + i] != 0);
      }
    }
    m_loadedPlayers[s] = int32_t(GetU32(e + 12));
    anyLoaded = anyLoaded || m_loadedPlayers[s] != 0;
  }
  // One entry is enough to start the list here. A record with none leaves the mark alone, so a
  // list once started stays in force even when it is empty.
  if (anyLoaded) m_bLoadedListKept = true;
  // Must run before the statuses are read below. It sets the old status to 0, so a slot that the
  // record gives as 1 counts as newly filled and its character is requested again.
  if (r[rec::kResetSlots] == 1) {
    for (int32_t c = 0; c < kSlots; ++c) {
      m_characterSlotReady[c] = 0;
      m_characterSlotStatus[c] = 0;
      ClearFromParty(c);
    }
  }
  m_bResetCharacterSlots = 0;
  for (int32_t c = 0; c < kSlots; ++c) m_characterSlotReady[c] = r[rec::kReady + size_t(c)] != 0 ? 1 : 0;
  CNetMessageHandler* h = Handler();
  for (int32_t c = 0; c < kSlots; ++c) {
    // Only a change of status acts: turning to 1 asks the host for the character, and leaving 1
    // clears the party's slot. A slot that stays at 1 is not requested again with every record.
    const int32_t old = m_characterSlotStatus[c], now = r[rec::kStatus + size_t(c)];
    if (now == 1 && old != 1) {
      // During the lobby hold, outside the in-game case, the request is left out, but the status
      // is still stored. The next record therefore sees no change and does not ask either.
      if (!(m_bLobbyHold == 1 && m_bFromInGame == 0) && h != nullptr && session != nullptr)
        h->RequestCharacterSlot(c, false, session->FindPlayerSlot(session->GetHostPlayerId(), false));
    } else if (now != 1 && old == 1) {
      ClearFromParty(c);
    }
    m_characterSlotStatus[c] = now;
  }
  // The owners are read after the statuses, so the requests above still ran with the previous
  // owners in place.
  for (int32_t c = 0; c < kSlots; ++c) m_characterSlotOwner[c] = int32_t(GetU32(r + rec::kOwners + 4 * size_t(c)));
  m_nImportCharacter = r[rec::kImport];
  m_nSettingsFlag = r[rec::kStoreTracking];
  m_bListenToJoin = r[rec::kListen];
  m_bAllowReformParty = r[rec::kReform];
  m_startPoint = CPoint(int32_t(GetU32(r + rec::kStartX)), int32_t(GetU32(r + rec::kStartY)));
  if (game != nullptr) {
    CGameOptions& o = game->m_options;
    const uint32_t code = GetU32(r + rec::kDifficulty);
    // Codes outside 1 to 7 leave this machine's difficulty as it is, among them the 0 of a host
    // without a game.
    if (code >= 1 && code <= 7) o.GetDifficultyLabel(int32_t(code), true);
    const uint32_t word0 = GetU32(r + rec::kWord0), word1 = GetU32(r + rec::kWord1);
    const uint32_t own0 = uint32_t(o.m_gore), own1 = uint32_t(o.m_bMemoryAccess);
    if (own0 < word0 || own1 < word1) {
      // The session settles on the smaller words: the host lowers its own
      // to what a client reports.
      if (h != nullptr) {
        if (own0 < word0 && !(own1 < word1))
          h->ReportOptionWords(own0, own1);
        else
          h->ReportOptionWords(word0, own1);
      }
    }
    // Word 1 stays as this machine has it: a client never raises it.
    o.m_gore = int32_t(word0);
  }
  // The field sizes 8, 30 and 10 have to match those in Marshal, as both sides cut the text to
  // them.
  m_startArea = GetText(r, rec::kAreaLength, rec::kArea, 8);
  m_saveName = GetText(r, rec::kSaveLength, rec::kSave, 30);
  m_thirdText = GetText(r, rec::kThirdLength, rec::kThird, 10);
  return true;
}
