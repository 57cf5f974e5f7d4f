// The session-settings packets ('M'), the host's version check ('V' 's') and the drop packets ('K'): senders and receivers.
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectMapMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::ActiveSession;
using vortan::net_local::HostSession;

// Answers null on the hosting machine as well as outside a session, so whatever is guarded by it,
// the request senders and the host-to-client receivers alike, does nothing on a host.
CMultiplayerSession* ClientSession() {
  CMultiplayerSession* s = ActiveSession();
  return s != nullptr && !s->m_bHosting ? s : nullptr;
}
CMerGame* Game() { return vortan::CurrentGameServices().game; }
// Null while there is no game object. The settings live inside it, so callers test this pointer
// before each use and don't keep it.
CSessionSettings* Settings() {
  CMerGame* g = Game();
  return g != nullptr ? &g->m_sessionSettings : nullptr;
}

// Appends the low byte first: 0x01020304 goes out as 04 03 02 01. Signed values are cast to
// uint32_t by the callers and cast back after U32At, so -1 survives the trip.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Reads four bytes without knowing the packet's length, so the caller must have checked the size
// first. The casts come before the shifts so that a high byte of 0x80 or more isn't shifted into
// the sign bit of an int.
uint32_t U32At(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// To the named player, or (empty name) to every player, also those whose
// slots are not in use yet.
bool SendToPlayerOrAll(CMultiplayerSession& s, const std::string& player, uint8_t subtype,
                       const std::vector<uint8_t>& payload, uint8_t type = 'M') {
  const uint32_t flags =
      player.empty() ? CMultiplayerSession::kSendToAll | CMultiplayerSession::kSendAnySlot : 0;
  return s.SendMessage(player, flags, type, subtype, payload.data(), uint32_t(payload.size()));
}

// Holds the role check for the requests below: false on a host, outside a session and while the
// host's name is unknown. True tells only that the session took the message, not that the host
// granted anything.
bool ToHost(uint8_t subtype, const std::vector<uint8_t>& payload) {
  CMultiplayerSession* s = ClientSession();
  if (s == nullptr) return false;
  const std::string host = s->GetHostPlayerName();
  if (host.empty()) return false;
  return s->SendMessage(host, 0, 'M', subtype, payload.data(), uint32_t(payload.size()));
}

// An empty name becomes ID 0, which the host's SlotOfId turns into slot -1; this is how a request
// can name no player.
int32_t IdOfName(const CMultiplayerSession& s, const std::string& name) {
  return name.empty() ? 0 : s.GetPlayerIdByName(name);
}

// A player slot of the session for a player ID; -1 for 0 or an unknown ID.
int32_t SlotOfId(const CMultiplayerSession& s, int32_t id) { return id == 0 ? -1 : s.FindPlayerSlot(id, false); }

// Looks the permission up in this machine's own settings by the slot the packet came from, so
// nothing written in the packet can affect the answer. Without settings the answer is no.
bool SenderHas(int32_t slot, int32_t n) {
  const CSessionSettings* settings = Settings();
  return settings != nullptr && settings->GetPermission(slot, n);
}

}  // namespace

// Most receivers capture this, so the handler must stay at the same address for as long as they
// can be called.
CNetMessageHandler::CNetMessageHandler() {
  InstallSyncReceivers();
  InstallDialogLockReceivers();
  // One receiver serves all these subtypes, and OnSettingsRequest branches on the subtype byte
  // again. A new settings subtype therefore needs both a letter here and a branch there; with only
  // one of the two it has no effect.
  for (const char subtype : std::string("SDaLlcrs6ijpy9n"))
    SetReceiver('M', uint8_t(subtype), [this](int32_t slot, const uint8_t* p, size_t n) {
      // The subtype is read before either method checks the size, so packets must reach a receiver
      // with their three header bytes present.
      return p[2] == 'S' ? OnSessionSettings(slot, p, n) : OnSettingsRequest(slot, p, n);
    });
  SetReceiver('M', 'N', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDifficultyModes(slot, p, n); });
  SetReceiver('V', 's', [this](int32_t slot, const uint8_t* p, size_t n) { return OnVersionCheck(slot, p, n); });
  SetReceiver('K', 'R', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDropRequest(slot, p, n); });
  SetReceiver('K', 'H', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDropped(slot, p, n); });
  SetReceiver('K', 'S', [this](int32_t slot, const uint8_t* p, size_t n) { return OnPlayerDropped(slot, p, n); });
  // Resources: answers outside a wait are read into the save folder; the
  // load notice and the object map's changes run in the game.
  SetReceiver('R', 'R', [this](int32_t slot, const uint8_t* p, size_t n) { return OnResourceData(slot, p, n, true); });
  SetReceiver('R', 'C', [](int32_t slot, const uint8_t*, size_t n) {
    // No machine of this program uploads: taken, any client could replace
    // the host's files.
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "resource upload of %u bytes from slot %d ignored", unsigned(n),
                int(slot));
    return false;
  });
  // The header is cut off here, so the callee sees only the payload. n is unsigned and must be at
  // least 3, or the subtraction would wrap to a huge length.
  SetReceiver('R', 'S', [](int32_t, const uint8_t* p, size_t n) { return vortan::OnLoadResource(p + 3, n - 3); });
  SetReceiver('P', 'D', [this](int32_t slot, const uint8_t* p, size_t n) { return OnCharacterSlotRequest(slot, p, n); });
  SetReceiver('P', 'd', [this](int32_t slot, const uint8_t* p, size_t n) { return OnCharacterSlot(slot, p, n); });
  SetReceiver('P', 'U', [this](int32_t slot, const uint8_t* p, size_t n) { return OnCharacterUpdateRequest(slot, p, n); });
  SetReceiver('P', 'u', [this](int32_t slot, const uint8_t* p, size_t n) { return OnCharacterUpdate(slot, p, n); });
  SetReceiver('O', 'A', [this](int32_t slot, const uint8_t* p, size_t n) { return OnObjectAdded(slot, p, n); });
  SetReceiver('O', 'P', [this](int32_t slot, const uint8_t* p, size_t n) { return OnObjectsCleared(slot, p, n); });
  SetReceiver('O', 'c', [this](int32_t slot, const uint8_t* p, size_t n) { return OnTakeControlRequest(slot, p, n); });
  SetReceiver('O', 's', [this](int32_t slot, const uint8_t* p, size_t n) { return OnGiveControl(slot, p, n); });
  SetReceiver('O', 'd', [this](int32_t slot, const uint8_t* p, size_t n) { return OnObjectRemovedNotice(slot, p, n); });
  // Whether the sender is the host is worked out here and handed on as a flag; the packet isn't
  // dropped at this point, so the decision lies with the callee.
  SetReceiver('O', 'C', [](int32_t slot, const uint8_t* p, size_t n) {
    return vortan::OnObjectMapChanges(FromHost(slot), p + 3, n - 3);
  });
  SetReceiver('O', 'D', [](int32_t slot, const uint8_t* p, size_t n) {
    return vortan::OnObjectsDeleted(FromHost(slot), p + 3, n - 3);
  });
  // The host's shared world events and the clients' requests of them.
  InstallWorldEventReceivers();
  // Transitions, travel, party lists and world-map travel.
  InstallTravelReceivers();
  // Item moves on this machine's objects, the journal and the map notes.
  InstallItemMoveReceivers();
  InstallJournalReceivers();
  InstallMapNoteReceivers();
  // The players' polls and the presentation families.
  InstallPollReceivers();
  InstallPresentationFamilyReceivers();
}

// Compares player IDs, not slot numbers, because the host need not sit in a fixed slot. An unknown
// host (ID 0) is refused first; otherwise an empty slot, whose ID is also 0, would pass for the
// host.
bool CNetMessageHandler::FromHost(int32_t slot) {
  const CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || slot < 0 || slot >= kSlots) return false;
  const int32_t host = s->GetHostPlayerId();
  return host != 0 && s->GetPlayerId(slot) == host;
}

// ---- senders ----

bool CNetMessageHandler::SendSessionSettings(const std::string& player) {
  // Noted before the checks below, so m_sent lists attempts, including those that return false
  // without sending.
  m_sent.push_back("settings" + (player.empty() ? std::string() : " " + player));
  CMultiplayerSession* s = HostSession();
  CSessionSettings* settings = Settings();
  if (s == nullptr || settings == nullptr) return false;
  // Marshal has a side effect: the reset-slots flag is cleared once written, so a second record
  // sent right after this one no longer carries it.
  return SendToPlayerOrAll(*s, player, 'S', settings->Marshal());
}

bool CNetMessageHandler::SendDifficultyModes(const std::string& player) {
  m_sent.push_back("difficulty" + (player.empty() ? std::string() : " " + player));
  CMultiplayerSession* s = HostSession();
  const CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return false;
  const CGameOptions& o = g->m_options;
  // One bit per option, unpacked in the same order by OnDifficultyModes: nightmare mode with bonus
  // XP but neither of the others gives 1 | 8 = 9.
  const uint8_t flags = uint8_t((o.m_bNightmareMode != 0 ? 1 : 0) | (o.m_bStoryMode != 0 ? 2 : 0) |
                                (o.m_bNightmareBonusGold != 0 ? 4 : 0) | (o.m_bNightmareBonusXP != 0 ? 8 : 0));
  return SendToPlayerOrAll(*s, player, 'N', {flags});
}

bool CNetMessageHandler::SendArbitrationState(uint8_t value) {
  CMultiplayerSession* s = HostSession();
  return s != nullptr && SendToPlayerOrAll(*s, std::string(), 'a', {value});
}
// The payload must stay at one byte: with the header that makes four, and the 'l' branch of
// OnSettingsRequest refuses other sizes.
bool CNetMessageHandler::SendFromInGame(uint8_t value) {
  CMultiplayerSession* s = HostSession();
  return s != nullptr && SendToPlayerOrAll(*s, std::string(), 'l', {value});
}

// Carries no payload. The host answers the asking player alone, through SendDifficultyModes.
bool CNetMessageHandler::RequestDifficultyModes() {
  m_sent.push_back("difficulty request");
  return ToHost('n', {});
}
bool CNetMessageHandler::RequestFromInGame(uint8_t value) { return ToHost('L', {value}); }
bool CNetMessageHandler::RequestCharacterSlotOwner(const std::string& player, int32_t slot, bool broadcast,
                                                   bool sendCharacter) {
  // ToHost would check the role too, but the session is needed here already to turn the name into
  // an ID. Names are resolved on the client; the packet carries the ID.
  CMultiplayerSession* s = ClientSession();
  if (s == nullptr) return false;
  std::vector<uint8_t> p;
  // Slot, owner ID and two flag bytes make 4 + 4 + 1 + 1 = 10 bytes, 13 with the header, which is
  // the exact size the host's 'c' case demands. A change of layout has to be made on both sides.
  PutU32(p, uint32_t(slot));
  PutU32(p, uint32_t(IdOfName(*s, player)));
  p.push_back(broadcast ? 1 : 0);
  p.push_back(sendCharacter ? 1 : 0);
  return ToHost('c', p);
}
// The host carries this out only when the sender owns the character slot; no permission is asked
// for.
bool CNetMessageHandler::RequestCharacterSlotState(int32_t slot, uint8_t ready) {
  std::vector<uint8_t> p;
  PutU32(p, uint32_t(slot));
  p.push_back(ready);
  return ToHost('r', p);
}
// Unlike its neighbours this packet has a 16-bit slot, low byte first, and a one-byte code: slot 3
// with code 10 travels as 3, 0, 10. A slot of -1 would arrive as 65535, which has no owner, and be
// refused.
bool CNetMessageHandler::RequestCharacterSlotChange(int32_t slot, int32_t code) {
  return ToHost('s', {uint8_t(slot), uint8_t(uint32_t(slot) >> 8), uint8_t(code)});
}
// The host uses these words only to lower its own two options, see case '6' there; a higher value
// is ignored.
bool CNetMessageHandler::ReportOptionWords(uint32_t word0, uint32_t word1) {
  std::vector<uint8_t> p;
  PutU32(p, word0);
  PutU32(p, word1);
  return ToHost('6', p);
}
// The host honours this, the listen-to-join and the store-tracking request only from a player
// holding permission 6.
bool CNetMessageHandler::RequestImportCharacter(uint8_t mode) { return ToHost('i', {mode}); }
bool CNetMessageHandler::RequestListenToJoin(uint8_t value) { return ToHost('j', {value}); }
bool CNetMessageHandler::RequestPermission(const std::string& player, int32_t n, bool value) {
  CMultiplayerSession* s = ClientSession();
  if (s == nullptr) return false;
  // ID, permission number and value make nine bytes, 12 with the header, as the host's 'p' case
  // expects.
  std::vector<uint8_t> p;
  PutU32(p, uint32_t(IdOfName(*s, player)));
  PutU32(p, uint32_t(n));
  p.push_back(value ? 1 : 0);
  return ToHost('p', p);
}
// The host accepts this only when the ID is the sender's own, so a client can't report on behalf
// of another player.
bool CNetMessageHandler::RequestPlayerLoaded(int32_t player, bool loaded) {
  std::vector<uint8_t> p;
  PutU32(p, uint32_t(player));
  p.push_back(loaded ? 1 : 0);
  return ToHost('y', p);
}
bool CNetMessageHandler::RequestStoreTracking(uint8_t value) { return ToHost('9', {value}); }

// ---- receivers ----

bool CNetMessageHandler::OnSessionSettings(int32_t slot, const uint8_t* packet, size_t size) {
  CSessionSettings* settings = Settings();
  // A host never takes settings from the network, and a client takes them only from the host, not
  // from another client.
  if (ClientSession() == nullptr || settings == nullptr || !FromHost(slot)) return false;
  // The smallest size is 3 + 242 = 245 bytes. Longer packets pass.
  if (size < 3 + CSessionSettings::kRecordSize) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "session settings of %u bytes dropped (a record is %u)",
                unsigned(size), unsigned(3 + CSessionSettings::kRecordSize));
    return false;
  }
  // Unmarshal expects the header too, so the pointer is passed on without skipping three bytes.
  return settings->Unmarshal(packet, size);
}

// Serves both directions: 'a' and 'l' are announcements a client takes from the host, and
// everything after them is a request that only a host handles. The role checks differ, so the
// announcements must be dealt with first.
bool CNetMessageHandler::OnSettingsRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CSessionSettings* settings = Settings();
  if (s == nullptr || settings == nullptr || packet == nullptr || size < 3) return false;
  const uint8_t subtype = packet[2];
  const uint8_t* p = packet + 3;
  // Announcements from the host to the clients.
  if (subtype == 'a' || subtype == 'l') {
    if (s->m_bHosting || !FromHost(slot)) return false;
    if (subtype == 'a') {
      if (size < 4) return false;
      settings->SetArbitrationState(p[0]);
      return true;
    }
    if (size != 4) return false;
    // The screens' part of 'l' (back to the lobby) belongs to the lobby.
    settings->SetFromInGame(p[0]);
    // Called after the setting is stored, so a listener that reads the settings already finds the
    // new value. The callback is optional.
    if (m_fromInGameAnnounced) m_fromInGameAnnounced(p[0]);
    return true;
  }
  // From here on the sender is a real player with a nonzero ID. The ownership tests below rely on
  // it: a free or out-of-range character slot has owner 0, which would otherwise match a sender of
  // 0.
  if (!s->m_bHosting || slot < 0 || slot >= kSlots || s->GetPlayerId(slot) == 0) return false;
  const int32_t sender = s->GetPlayerId(slot);
  switch (subtype) {
    case 'D':
      // Needs no permission, and the answer goes to the asking player alone.
      return SendSessionSettings(s->GetPlayerName(slot));
    case 'n':
      return SendDifficultyModes(s->GetPlayerName(slot));
    case 'L':
      if (size < 4) return false;
      // Either permission is enough. A sender with neither changes nothing, yet the packet still
      // counts as handled, unlike the refusals in the other cases.
      if (SenderHas(slot, 6) || SenderHas(slot, 7)) settings->SetFromInGame(p[0]);
      return true;
    case 'c': {
      if (size != 13 || !SenderHas(slot, 6)) return false;
      const int32_t character = int32_t(U32At(p));
      // The setter wants a session slot, not an ID, so the ID is looked up on the host; 0 or a
      // player who has left gives -1.
      settings->SetCharacterSlotOwner(character, SlotOfId(*s, int32_t(U32At(p + 4))), p[8] != 0, p[9] != 0);
      // The whole record goes to everyone whatever the packet's broadcast byte says.
      SendSessionSettings();
      return true;
    }
    case 'r': {
      if (size != 8) return false;
      const int32_t character = int32_t(U32At(p));
      // Also covers bad slot numbers: outside 0..5 the owner is 0, which no sender has.
      if (settings->GetCharacterSlotOwner(character) != sender) return false;
      settings->SetCharacterSlotState(character, p[4], true);
      SendSessionSettings();
      return true;
    }
    case 's': {
      if (size != 6) return false;
      const int32_t character = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8);
      if (settings->GetCharacterSlotOwner(character) != sender) return false;
      // Announcing the change is left to the setter's broadcast argument; no whole record follows
      // as it does for 'r'.
      settings->ChangeCharacterSlot(character, p[2], false, true);
      return true;
    }
    // The only request here that acts on the game's options, and it needs no permission because it
    // can only lower them. The lowest value reported by the players therefore stays.
    case '6': {
      CMerGame* g = Game();
      if (size < 11 || g == nullptr) return false;
      const uint32_t word0 = U32At(p), word1 = U32At(p + 4);
      bool changed = false;
      // With 2 on the host, a report of 1 is taken and one of 3 is ignored. The comparison is
      // unsigned, so a word with the top bit set counts as large and can't slip in as a negative
      // number.
      if (word0 < uint32_t(g->m_options.m_gore)) {
        g->m_options.m_gore = int32_t(word0);
        changed = true;
      }
      if (word1 < uint32_t(g->m_options.m_bMemoryAccess)) {
        g->m_options.m_bMemoryAccess = int32_t(word1);
        changed = true;
      }
      // At most one record per report, and none when neither option went down, so repeated reports
      // cause no traffic.
      if (changed) SendSessionSettings();
      return true;
    }
    case 'i':
      if (size != 4 || !SenderHas(slot, 6)) return false;
      settings->SetImportCharacter(p[0]);
      SendSessionSettings();
      return true;
    case 'j':
      if (size != 4 || !SenderHas(slot, 6)) return false;
      settings->SetListenToJoin(p[0] != 0, true);
      SendSessionSettings();
      return true;
    case 'p': {
      if (size != 12 || !SenderHas(slot, 6)) return false;
      const int32_t player = int32_t(U32At(p)), n = int32_t(U32At(p + 4));
      // The host's own permissions exist twice, in the game object and in the session settings, so
      // a change aimed at its player must reach both. ID 0 is left out so that a request naming no
      // player doesn't touch the host's own set. Set ignores numbers outside 0..7.
      if (player != 0 && player == s->m_nLocalPlayerId)
        if (CMerGame* g = Game()) g->m_permissions.Set(n, p[8] != 0);
      settings->SetPermission(SlotOfId(*s, player), n, p[8] != 0, true);
      return true;
    }
    case 'y': {
      if (size != 8) return false;
      const int32_t player = int32_t(U32At(p));
      // A client reports only itself.
      if (player != sender) return false;
      settings->SetPlayerLoaded(player, p[4] != 0, true);
      return true;
    }
    case '9':
      if (size != 4 || !SenderHas(slot, 6)) return false;
      settings->SetStoreTracking(p[0]);
      SendSessionSettings();
      return true;
    default:
      return false;
  }
}

bool CNetMessageHandler::OnDifficultyModes(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* g = Game();
  // At least one byte must follow the three of the header, since the flags are read from
  // packet[3].
  if (ClientSession() == nullptr || g == nullptr || !FromHost(slot) || size < 4) return false;
  const uint8_t flags = packet[3];
  CGameOptions& o = g->m_options;
  // The two mode setters keep "WQ_NIGHTMARE_MODE" and "WQ_STORY_MODE" and
  // post their set-variable messages.
  o.SetNightmareMode(flags & 1 ? 1 : 0);
  o.SetStoryMode(flags & 2 ? 1 : 0);
  o.m_bNightmareBonusGold = flags & 4 ? 1 : 0;
  o.m_bNightmareBonusXP = flags & 8 ? 1 : 0;
  return true;
}

// ---- admission ----

bool CNetMessageHandler::SendVersionCheck(const std::string& player) {
  m_sent.push_back("version " + player);
  CMultiplayerSession* s = HostSession();
  if (s == nullptr || player.empty()) return false;
  // The host doesn't check itself; only other players get the packet.
  if (s->GetPlayerIdByName(player) == s->m_nLocalPlayerId) return false;
  // Without the callback the default values are sent, and the other side compares against those.
  const LocalAdmission own = m_localAdmission ? m_localAdmission() : LocalAdmission{};
  const CMerGame* g = Game();
  std::vector<uint8_t> p;
  // OnVersionCheck doesn't read this byte but counts on its place: it looks for the text length
  // one byte further on.
  p.push_back(3);
  // The length travels in a single byte, so at most 255 characters of the version are sent.
  const size_t n = std::min<size_t>(own.version.size(), 255);
  p.push_back(uint8_t(n));
  p.insert(p.end(), own.version.begin(), own.version.begin() + ptrdiff_t(n));
  p.push_back(g != nullptr && (g->m_bExpansion != 0 || g->m_bExpansionAreas != 0) ? 1 : 0);
  PutU32(p, uint32_t(own.maxFrameRate));
  p.push_back(g != nullptr && g->m_nPermissionOverride != 0 ? 1 : 0);
  // The flag lets the message reach a player whose slot isn't in use yet, as is the case for one
  // still being admitted.
  return s->SendMessage(player, CMultiplayerSession::kSendAnySlot, 'V', 's', p.data(), uint32_t(p.size()));
}

// The client judges itself: the host only states its values, and on a mismatch the client records
// the reason and leaves. The checks run in a fixed order and the first mismatch decides which
// reason is kept.
bool CNetMessageHandler::OnVersionCheck(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ClientSession();
  // Five bytes are the least that allow reading the text length at packet[4].
  if (s == nullptr || !FromHost(slot) || size < 5) return false;
  const uint8_t* p = packet + 3;
  const size_t length = p[1];
  // The version text, the content flag, the frame rate and the override
  // flag must all lie inside the packet.
  if (size - 3 < 2 + length + 6) return false;
  const std::string hostVersion(reinterpret_cast<const char*>(p + 2), length);
  const uint8_t content = p[2 + length];
  const int32_t hostRate = int32_t(U32At(p + 3 + length));
  const uint8_t hostOverride = p[7 + length];
  const LocalAdmission own = m_localAdmission ? m_localAdmission() : LocalAdmission{};
  // Stores the reason and both values before leaving, so they are in place for whatever Leave sets
  // off. It returns false so that a check can end with it in one statement.
  auto refuse = [&](int32_t reason, const std::string& hostValue, const std::string& ownValue) {
    m_bRefused = 1;
    m_nRefusalReason = reason;
    SetRefusalHostValue(hostValue);
    SetRefusalOwnValue(ownValue);
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "refused by the host (reason %d): host %s, here %s", int(reason),
                hostValue.c_str(), ownValue.c_str());
    s->Leave(true);
    return false;
  };
  if (hostVersion != own.version) return refuse(1, hostVersion, own.version);
  CMerGame* g = Game();
  // Only ever switches the two flags on; a host that sends 0 leaves this machine's flags as they
  // are. It comes after the version check, so a host of another version doesn't change them.
  if (content != 0 && g != nullptr) g->m_bExpansion = g->m_bExpansionAreas = 1;
  if (hostRate != own.maxFrameRate) return refuse(3, std::to_string(hostRate), std::to_string(own.maxFrameRate));
  const uint8_t ownOverride = g != nullptr && g->m_nPermissionOverride != 0 ? 1 : 0;
  if (hostOverride != ownOverride) {
    // Once the game runs here, the host's override is adopted and the player stays; before that, a
    // difference is a refusal. The override matters because it makes every permission except 3
    // hold.
    if (own.gameStarted) {
      if (g != nullptr) g->m_nPermissionOverride = hostOverride;
    } else {
      // Without the text callback both values stay empty and the refusal still happens.
      auto text = [&](uint8_t flag) { return m_strrefText ? m_strrefText(flag ? 0xF004C6 : 0xF003DC) : std::string(); };
      return refuse(4, text(hostOverride), text(ownOverride));
    }
  }
  return true;
}

// ---- drops ----

bool CNetMessageHandler::DropPlayer(const std::string& name) {
  m_sent.push_back("drop " + name);
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return false;
  const std::string host = session->GetHostPlayerName();
  // The host can't be dropped, not even by its own call, and without a known host there is nobody
  // to carry out a drop.
  if (host.empty() || name == host) return false;
  if (session->m_bHosting) {
    const int32_t slot = session->FindPlayerByName(name);
    if (slot < 0) return false;
    const int32_t player = session->GetPlayerId(slot);
    // Must come before the removal: the announcement looks the player up by name, and once the
    // player is gone it would find no ID and tell nobody.
    AnnouncePlayerDropped(name);
    session->SendMessage(name, 0, 'K', 'H', nullptr, 0);
    if (player != 0) {
      // Told before it goes: the removal drops what its queue still holds.
      session->Queue(slot).Flush(*session, player, true);
      session->RemovePlayerWithNotice(player, true);
    }
    return true;
  }
  std::vector<uint8_t> payload;
  // One length byte and then the name, without a terminator. OnDropRequest takes names of up to 32
  // bytes.
  const size_t n = std::min<size_t>(name.size(), 255);
  payload.push_back(uint8_t(n));
  payload.insert(payload.end(), name.begin(), name.begin() + ptrdiff_t(n));
  return session->SendMessage(host, 0, 'K', 'R', payload.data(), uint32_t(payload.size()));
}

void CNetMessageHandler::AnnouncePlayerDropped(const std::string& name) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr) return;
  const int32_t player = session->GetPlayerIdByName(name);
  if (player == 0) return;
  std::vector<uint8_t> id;
  PutU32(id, uint32_t(player));
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const int32_t other = session->GetPlayerId(slot);
    // Passes over empty slots, this machine's own player, and the dropped player, who is told by
    // 'H' instead.
    if (other == 0 || other == session->m_nLocalPlayerId || other == player) continue;
    session->SendMessage(session->GetPlayerName(slot), 0, 'K', 'S', id.data(), 4);
  }
}

// Only a host acts on this. After the checks it calls DropPlayer, which takes its hosting branch
// there, so a requested drop and a local one run the same steps.
bool CNetMessageHandler::OnDropRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr || slot < 0 || slot >= kSlots || s->GetPlayerId(slot) == 0 || size < 4) return false;
  // Any player's own wish isn't enough: permission 6 is required, looked up by the slot the packet
  // came from.
  if (!SenderHas(slot, 6)) return false;
  const size_t length = packet[3];
  // Player names of a session fit the 32-byte field; a longer one names
  // nobody.
  if (length > 32 || size - 4 < length) return false;
  const std::string name(reinterpret_cast<const char*>(packet + 4), length);
  const int32_t target = s->FindPlayerByName(name);
  // An unknown name and the host's own player are both refused before anything is announced.
  if (target < 0 || s->GetPlayerId(target) == s->m_nLocalPlayerId) return false;
  return DropPlayer(name);
}

// The packet has no payload, so the only question is whether it came from the host; another client
// can't close this session with it.
bool CNetMessageHandler::OnDropped(int32_t slot, const uint8_t*, size_t) {
  CMultiplayerSession* s = ClientSession();
  if (s == nullptr || !FromHost(slot)) return false;
  s->Close();
  return true;
}

bool CNetMessageHandler::OnPlayerDropped(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ClientSession();
  // Three header bytes and a four-byte ID make seven.
  if (s == nullptr || !FromHost(slot) || size < 7) return false;
  const int32_t player = int32_t(U32At(packet + 3));
  // The same call the host made for that player in DropPlayer, so both sides take the player out
  // in the same way.
  s->RemovePlayerWithNotice(player, true);
  return true;
}

