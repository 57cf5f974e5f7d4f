// The application's network message queue and handler, and the session settings they keep.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/core/SharedHelpers.h"
#include "net/messages/NetMessage.h"
#include "net/messages/NetMessageQueue.h"
#include "net/SessionSettings.h"

class CGameSprite;
class CItemInstance;

// The keep-alive every machine of a session posts every 5000 ms so that
// silence means a lost peer; its arrival is only a sign of life. Its
// payload is the target reference ((0, -1) when unknown) and the caller ID.
class CNetMessageKeepAlive : public CGameMessage<145, 5> {
 public:
  using CGameMessage::CGameMessage;
  void Marshal(std::vector<uint8_t>& payload) const override;
};

// Sends the session messages through the session layer, receives the
// letter-coded packets of every family and keeps when each slot was last
// heard from; m_sent records what it was asked to send, one line per call.
class CNetMessageHandler {
 public:
  static constexpr int32_t kSlots = 6;
  virtual ~CNetMessageHandler() = default;

  virtual void SendProgress(const CPlayerProgressTable& progress);
  // A chat line to the session's players (see the chat packets below); the
  // last line and its flag are kept as well.
  virtual bool SendChatMessage(const char* text, bool noName);
  // A received chat line (the packet has no 0xFF marker): two u8-length
  // texts, the shown name and the text, into the chat log. A name that is
  // neither empty, the sending slot's player nor the whisper form of that
  // player is shown as the slot's name. False outside a session.
  bool OnChatMessage(int32_t senderSlot, const uint8_t* packet, size_t size);
  // Where chat lines go: the application's chat log (installed where the
  // application is made); null drops them.
  std::function<void(const std::string& name, const std::string& text)> m_chatSink;
  std::string m_lastChat;
  bool m_bLastChatFlag = false;
  uint32_t m_nChatSent = 0;
  // ---- session settings ('M') ----
  // The host's record to one player (to every player, also those not yet
  // in use, for an empty name) and its difficulty-mode flags (bit 0
  // nightmare, 1 story, 2 nightmare gold, 3 nightmare experience); false
  // outside a session or on a client.
  virtual bool SendSessionSettings(const std::string& player = std::string());
  virtual bool SendDifficultyModes(const std::string& player = std::string());
  bool SendArbitrationState(uint8_t value);
  bool SendFromInGame(uint8_t value);
  // A client's requests to the host; false on the host or without a host.
  // 'p' and 'c' name the player (its ID travels, 0 for none).
  virtual bool RequestDifficultyModes();
  bool RequestFromInGame(uint8_t value);
  bool RequestCharacterSlotOwner(const std::string& player, int32_t slot, bool broadcast, bool sendCharacter);
  bool RequestCharacterSlotState(int32_t slot, uint8_t ready);
  bool RequestCharacterSlotChange(int32_t slot, int32_t code);
  bool ReportOptionWords(uint32_t word0, uint32_t word1);
  bool RequestImportCharacter(uint8_t mode);
  bool RequestListenToJoin(uint8_t value);
  bool RequestPermission(const std::string& player, int32_t n, bool value);
  bool RequestPlayerLoaded(int32_t player, bool loaded);
  bool RequestStoreTracking(uint8_t value);
  // The receivers of the 'M' pairs, installed in the receiver table by the
  // constructor: role, sender and size tests first, false when refused.
  bool OnSessionSettings(int32_t slot, const uint8_t* packet, size_t size);
  bool OnSettingsRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnDifficultyModes(int32_t slot, const uint8_t* packet, size_t size);

  // ---- admission ('V') and drops ('K') ----
  // What this machine compares a host's version packet with; the
  // application fills it where it is made.
  struct LocalAdmission {
    std::string version;     // "v%d.%d.%d"
    int32_t maxFrameRate = 30;
    bool gameStarted = false;  // the lobby has started a game here
  };
  std::function<LocalAdmission()> m_localAdmission;
  // Texts of the permission-override flag's two states (talk table).
  std::function<std::string(uint32_t strref)> m_strrefText;
  // The host's version check to a joining player (not itself).
  bool SendVersionCheck(const std::string& player);
  bool OnVersionCheck(int32_t slot, const uint8_t* packet, size_t size);
  void SetRefusalOwnValue(const std::string& text) { m_sRefusalOwnValue = text; }
  void SetRefusalHostValue(const std::string& text) { m_sRefusalHostValue = text; }
  // The refusal the connection screen shows: 1 version, 3 frame rate, 4
  // permission override (2 is never set here).
  uint8_t m_bRefused = 0;
  int32_t m_nRefusalReason = 0;
  std::string m_sRefusalOwnValue, m_sRefusalHostValue;
  // Drops the named player from the session. False outside a session,
  // without a known host, for the host itself or a name the host does not
  // know. The host tells the other players ('K' 'S', u32 ID), then the
  // dropped one ('K' 'H'), then removes it; a client asks the host ('K'
  // 'R', u8 length and the name).
  virtual bool DropPlayer(const std::string& name);
  // The host's 'K' 'S' to every other client: that player was dropped.
  void AnnouncePlayerDropped(const std::string& name);
  bool OnDropRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnDropped(int32_t slot, const uint8_t* packet, size_t size);
  bool OnPlayerDropped(int32_t slot, const uint8_t* packet, size_t size);

  // ---- character packets ('P', net/CharacterPackets.cpp) ----
  // Asks for a whole character of a character slot ('P' 'D'): from the host
  // (and waits for it) with `toHost`, else from the player in `playerSlot`
  // without waiting.
  virtual bool RequestCharacterSlot(int32_t slot, bool toHost, int32_t playerSlot);
  // 'P' 'd' to one player: the character of the slot, or that there is none.
  bool SendCharacterSlot(const std::string& player, int32_t slot, bool withCharacter);
  // 'P' 'U' to the player in the owner slot; 'P' 'u' to one player, or to
  // every player for an empty name.
  bool RequestCharacterUpdate(int32_t slot, int32_t ownerSlot, bool switchScreen);
  bool SendCharacterUpdate(const std::string& player, int32_t slot, bool withCharacter);
  bool OnCharacterSlotRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnCharacterSlot(int32_t slot, const uint8_t* packet, size_t size);
  bool OnCharacterUpdateRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnCharacterUpdate(int32_t slot, const uint8_t* packet, size_t size);
  // Fetches the current state of party members from their owners (every
  // slot, or one), waiting for each; the host drops an owner silent for
  // four resends, a client asks the host once the owner is gone.
  virtual bool FetchCharacters(bool allSlots, int32_t slot, bool progress, bool switchScreen);
  // The pushes: each member this machine controls (every member on the
  // host) as an update to everyone, or as whole characters to each player.
  bool SendCharacterSlots(bool allSlots, int32_t slot, bool progress);
  static constexpr uint64_t kCharacterResendMs = 8000;
  static constexpr int32_t kCharacterMisses = 4;
  static constexpr uint32_t kCharacterProgressUnits = 500000;
  // Fetches and pushes write their progress into the framework's record;
  // the application resets its progress screen at the end.
  std::function<void()> m_resetProgressScreen;
  // The world screen becomes the active one (an update request asks it of
  // the inventory and store screens).
  std::function<void()> m_switchToWorldScreen;
  // A client has taken the host's party-forming value ('l'); the lobby
  // shows what it means.
  std::function<void(uint8_t value)> m_fromInGameAnnounced;
  // Per character slot, the player asked for its whole character (0 none).
  int32_t m_nCharacterSlotAskedOf[6] = {};
  // ---- object registration ('O', net/ObjectPackets.cpp) ----
  // Objects travel as (owner player ID, the ID on the owner's machine),
  // resolved through the game's remote-object map.
  // The host hands control of an object to a player: itself at once, a
  // client by a give-control order ('O' 's'), kept open until the client's
  // take-control request ('O' 'c') answers it.
  virtual bool GiveObjectControl(int32_t player, int32_t objectId);
  bool SendControlChange(int32_t player, int32_t objectId) { return GiveObjectControl(player, objectId); }
  // This machine's player becomes the object's owner: the host rebinds at
  // once, a client asks the host.
  bool TakeObjectControl(int32_t objectId);
  // The host tells the clients to clear their registries (a game loads).
  bool SendObjectsCleared();
  // On the host, the pair of an object that goes is queued as a deletion;
  // a copy of another player's object is removed here as well.
  bool ForgetRemoteObject(int32_t objectId);
  bool OnObjectAdded(int32_t slot, const uint8_t* packet, size_t size);
  bool OnObjectsCleared(int32_t slot, const uint8_t* packet, size_t size);
  bool OnTakeControlRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnGiveControl(int32_t slot, const uint8_t* packet, size_t size);
  bool OnObjectRemovedNotice(int32_t slot, const uint8_t* packet, size_t size);
  // The host's open give-control orders: (object ID, player ID).
  std::vector<std::pair<int32_t, int32_t>> m_controlOrders;
  // Set while a removal that came from another machine is applied: it is
  // not reported back.
  uint8_t m_bApplyingObjectRemove = 0;

  CNetMessageHandler();
  // Whether the sender's slot holds the session's host.
  static bool FromHost(int32_t slot);
  // A player left: the host takes over its objects after the next
  // dispatch. Six entries; a seventh departure before then is not kept.
  int32_t AddDepartedPlayer(int32_t player);
  virtual void ForgetPlayer(int32_t player);
  int32_t ProcessDepartedPlayers();
  int32_t m_departedPlayerIds[kSlots] = {};
  uint8_t m_bDepartedPending = 0;

  // The session packets' receivers, keyed by type letter and subtype; a known
  // pair whose family installed none here is counted and logged. Dispatch
  // drops pairs the table does not hold; false when nothing took the packet.
  using Receiver = std::function<bool(int32_t senderSlot, const uint8_t* packet, size_t size)>;
  static bool IsKnownPair(uint8_t type, uint8_t subtype);
  // Installs (or, with an empty receiver, removes) the receiver of a pair;
  // the families that live above the network (the game's travel packets)
  // install theirs where the application is made. A receiver gets the
  // whole packet, header included. A game message subtype ('C') with a
  // receiver of its own is run by it instead of the subtype table.
  void SetReceiver(uint8_t type, uint8_t subtype, Receiver receiver);
  const Receiver* FindReceiver(uint8_t type, uint8_t subtype) const;
  std::map<uint16_t, Receiver> m_receivers;
  bool Dispatch(int32_t senderSlot, const uint8_t* packet, size_t size);
  // The first waiting packet of (type, subtype) from the lowest player
  // slot that has one (the session serviced once first).
  bool ReceiveSpecific(uint8_t type, uint8_t subtype, int32_t& senderSlot, std::vector<uint8_t>& packet);
  // One pass of answering other machines' requests while this one waits:
  // at most one packet of each of the nine request pairs.
  void ServiceBlockingRequests();
  uint8_t m_bServicingRequests = 0;
  // The requests a creature's travel starts clean.
  void ResetAreaTransitionRequest() { m_bAreaTransitionPending = m_bAreaTransitionAnswered = m_nAreaTransitionAnswer = 0; }
  void ResetPartyTravelRequest() { m_bPartyTravelPending = m_bPartyTravelAnswered = m_nPartyTravelAnswer = 0; }
  uint8_t m_bAreaTransitionPending = 0, m_bAreaTransitionAnswered = 0, m_nAreaTransitionAnswer = 0;
  uint8_t m_bPartyTravelPending = 0, m_bPartyTravelAnswered = 0, m_nPartyTravelAnswer = 0;
  // The dialog lock's countdown after its answer (the lock's family owns
  // the release).
  uint8_t m_bDialogLockPending = 0, m_bDialogLockAnswered = 0, m_nDialogLockAnswer = 0;
  int32_t m_nDialogLockCountdown = 0;
  // The script's multiplayer synchronisation point (step '5'): a client's
  // request went out and the host confirmed it; the host's own run was
  // signalled to everyone and every player has replied. The receivers of
  // the 's' packets and the host's poll set the answers.
  uint8_t m_bSyncRequested = 0, m_bSyncConfirmed = 0, m_bSyncRunning = 0, m_bSyncAllReplied = 0;
  void ClearMultiplayerSync() { m_bSyncRequested = m_bSyncConfirmed = m_bSyncRunning = m_bSyncAllReplied = 0; }
  // 's' 'R' from a client to the host (recorded as "sync ask").
  virtual bool RequestMultiplayerSync();
  // The host's remote-map changes after each dispatch: the pending
  // rebinds ('O' 'C') and deletions ('O' 'D') to every client. Always
  // false.
  virtual bool SendObjectMapChanges();
  // Packets the receivers did not know yet: "dropped <type> <subtype>".
  uint32_t m_nNullReceived = 0;
  virtual void RemovePlayer(int32_t player);
  // Game-state announcements. 'O' 'A': an object ID was registered (type
  // byte and the object's announcement data); its removal.
  virtual bool SendObjectAdded(int32_t id, uint8_t type, const uint8_t* data, uint32_t size);
  virtual bool SendObjectRemoved(int32_t id);
  // 'T' 't' from the host to every client: the game time and whether it
  // jumped (1) or is the routine synchronisation (0). 'T' 'c' from a client
  // to the host: ticks to add.
  virtual void SendGameTime(uint32_t time, uint8_t jumped);
  virtual void SendTimeAdvanceRequest(uint32_t ticks);
  // Kind 'A', area-map notes (area name, x, y, text, colour, strref): the
  // host's announcements 'a' (a note; an empty text removes it) and '2' (a
  // note record, its colour word), the client's requests 'n' and '1'.
  virtual bool SendMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                           uint32_t strref);
  virtual bool RequestMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                              uint32_t strref);
  virtual bool SendMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                 uint32_t strref);
  virtual bool RequestMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                    uint32_t strref);
  // Set while a received map note is applied, so that it is not sent back.
  uint8_t m_bApplyingMapNote = 0;

  // 'O' 'C' (subtype 'C', the remote map's rebinds) and 'O' 'D' (its
  // removals) from the host to every client: the payload as built.
  virtual void SendObjectMapPayload(uint8_t subtype, const std::vector<uint8_t>& payload);
  // 'R' 'S' to every player: load the named resource too (the packet as
  // built: u32 type, u32 flags, the name's bytes).
  virtual void SendLoadResource(const std::vector<uint8_t>& packet);
  // A client asks the host for a resource ('R' 'D': u32 type, the name, at
  // most 8 characters) and, with `wait`, waits for the host's 'R' 'R' for
  // that name and type (net/ResourcePackets.h), whose bytes then serve
  // the resource here; an answer left waiting by an earlier request counts.
  // The wait gives up at the client time-out or when the session ends.
  // False outside a session, on the host, without a host or a name the
  // wire cannot carry, and when no answer came.
  virtual bool RequestResource(const std::string& name, uint32_t type, bool send, bool wait);
  // A client reads the host's answer into its resource manager (a copy;
  // marked as the save folder's when `saveFolder`). Only from the host,
  // only the five transferred types and names of at most 8 characters.
  bool OnResourceData(int32_t slot, const uint8_t* packet, size_t size, bool saveFolder);

  // 'j' packets of the journal: a client's request (lower-case subtype, 'E'
  // for an add) to the host, the host's broadcast (upper-case) to every
  // client; the payload as built. Recorded as "journal <subtype> <size>",
  // the payloads kept in order.
  virtual bool SendJournalPacket(uint8_t subtype, const std::vector<uint8_t>& payload);
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_journalPackets;
  // 'I' packets of item swaps on another machine's object: the request
  // 'R' to the owning player, the owner's answer 'r' back. Recorded as
  // "item <subtype> <player> <size>", the payloads kept in order.
  virtual bool SendItemSwapPacket(uint8_t subtype, int32_t player, const std::vector<uint8_t>& payload);
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_itemSwapPackets;

  // 'r' packets of resting: a client's request 'R' to the host, the host's
  // announcement 'A' to every client; recorded as "rest <subtype> <size>".
  virtual bool SendRestPacket(uint8_t subtype, const std::vector<uint8_t>& payload);
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_restPackets;
  // 'Q' packets of the pause: the host's state 'A' to every client, a
  // client's request 'R' to the host (net/PausePackets.h); recorded as
  // "pause <subtype> <size>" and sent over the transport when one is set.
  virtual bool SendPausePacket(uint8_t subtype, const std::vector<uint8_t>& payload);
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_pausePackets;
  // Set while a received rest packet is applied: nothing is sent back.
  uint8_t m_bApplyingRest = 0;
  // 'b' packets of character creation: a client's name change 'c' to the
  // host, the host's 'C' to every client (u8 slot, u8 length, the name).
  virtual bool SendCharacterPacket(uint8_t subtype, const std::vector<uint8_t>& payload);
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_characterPackets;

  // A save in a session: the host collects the characters of the members
  // other players control ("character all|slot N"), takes over the objects
  // of players who left ("take over left"), sends every member's data to
  // the others ("party characters all|slot N"; "waiting" with the waiting
  // display) and asks every client to confirm ('S' 'R' with the step:
  // "sync request 1"). A client answers the request with ('S', step)
  // ("sync S 1"; 'S' signals go to the host). Recorded as lines.
  virtual void SendCharacter(bool allSlots, int32_t slot, bool showWaiting);
  virtual void TakeOverLeftPlayers();
  virtual bool SendPartyCharacters(bool allSlots, int32_t slot, bool showWaiting);
  virtual bool SendSaveRequest(uint8_t step);
  virtual bool SendSyncSignal(uint8_t kind, uint8_t step);
  // The receiver of 'S' 'R' (one byte, the step): answers with ('S',
  // step); a payload of another size is dropped.
  virtual void OnSyncRequest(int32_t slot, const uint8_t* packet, int32_t size);

  // Set while the handler registers or removes objects on behalf of a
  // received message: those changes are not announced back.
  uint8_t m_bApplyingRemoteObjects = 0;

  // The client time-out in seconds: "Multiplayer"/"Client Timeout",
  // default 200; 30 and below or above 9999 give 200. Read with the game
  // options.
  static constexpr int32_t kDefaultClientTimeout = 200;
  void ReadClientTimeout();
  // The two logging options of a session's measurements: the sync-point
  // digests (below) and the queue's message times ("Multiplayer"/"Log
  // Message Times"). Read with the game options.
  void ReadSessionLogOptions();
  int32_t m_nClientTimeout = kDefaultClientTimeout;

  // Sends a session packet of a family whose requests go to the host and
  // whose announcements go to every other player: toHost sends to the
  // host (nothing on the host itself), else to every player. False outside
  // a session (the recorded line is all there is then).
  bool SendFamilyPacket(uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload, bool toHost);

  // Set by the application when the session layer asks to leave later
  // (OnSessionLeaving) and when it closes the session under the game
  // (ClearOverlay); the per-step session upkeep acts on them and clears them.
  uint8_t m_bLeaveRequested = 0;
  uint8_t m_bSessionClosed = 0;

  uint64_t m_lastHeard[kSlots] = {};  // clock milliseconds, per slot
  std::vector<std::string> m_sent;    // what was asked, one line per call

  // ---- shared world events: time 'T', weather 'W', text screens 't',
  // rest 'r', reform party 'q' (net/WorldEventPackets.cpp) ----
  // The host decides these alone and announces them; a client asks the
  // host. Announcements are taken only from the host's slot, requests only
  // on the host from another slot. Each sender is false outside a session
  // or in the wrong role; each receiver false when it refused the packet.
  bool RequestAdvanceTime(uint32_t ticks);
  bool OnGameTime(int32_t slot, const uint8_t* packet, size_t size);
  bool OnAdvanceTimeRequest(int32_t slot, const uint8_t* packet, size_t size);
  // The packed weather word of the visible area's weather.
  bool SendWeather(uint16_t packed);
  bool OnWeather(int32_t slot, const uint8_t* packet, size_t size);
  // Text screen names are resource names: at most 8 characters.
  bool SendTextScreen(const std::string& name);
  bool SendTextScreenDone();
  bool OnTextScreen(int32_t slot, const uint8_t* packet, size_t size);
  bool OnTextScreenDone(int32_t slot, const uint8_t* packet, size_t size);
  // The rest's arguments travel unchanged (CMerGame::RestParty's).
  bool SendRest(uint8_t dream, uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost);
  bool RequestRest(uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost);
  bool OnRest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnRestRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool SendReformParty();
  bool RequestReformParty();
  bool OnReformParty(int32_t slot, const uint8_t* packet, size_t size);
  bool OnReformPartyRequest(int32_t slot, const uint8_t* packet, size_t size);
  // Puts the receivers above into the table (the constructor calls it).
  void InstallWorldEventReceivers();
  // ---- transitions and travel ('X', 'x'), party lists ('p'), world map ('m'): net/TravelPackets.cpp ----
  // Objects travel as (owner player ID, remote ID) pairs; names as a u8
  // length and the bytes. Requests go to the host, which alone decides;
  // announcements come only from the host's slot. Receivers on the wrong
  // side, outside a session or of a record that does not fill its packet
  // exactly answer false and change nothing.
  // 'X' 'A' to every client: the host performs a transition (called by
  // CMerGame::TransitionToArea). False when the creature does not resolve.
  virtual bool SendAreaTransition(int32_t creatureId, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                                  const std::string& second);
  // A creature's transition, polled each frame: 0 refused, 1 the host runs
  // it, 2 asked (no answer yet), 3 the area is loaded (move locally), 4
  // paused (ask again). A client sends 'X' 'R' once per request.
  uint8_t RequestAreaTransition(int32_t creatureId, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                                const std::string& second);
  // The same for a creature its travel already holds (it may stand where
  // the registry no longer names it).
  uint8_t RequestAreaTransition(int32_t creatureId, const CGameSprite* creature, int32_t x, int32_t y,
                                uint16_t facing, const std::string& area, const std::string& second);
  bool OnAreaTransition(int32_t slot, const uint8_t* packet, size_t size);
  bool OnAreaTransitionRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnAreaTransitionAnswer(int32_t slot, const uint8_t* packet, size_t size);
  // The party gathers on an area a few seconds later: the host arms the
  // world screen's pending move (due in kPartyMoveDelayMs; a second arming
  // replaces the first), a client asks the host with 'X' 'P'.
  static constexpr uint64_t kPartyMoveDelayMs = 6000;
  virtual bool RequestPartyMove(int32_t x, int32_t y, uint16_t facing, const std::string& area,
                                const std::string& second);
  bool OnPartyMoveRequest(int32_t slot, const uint8_t* packet, size_t size);
  // 'x' 'A' to every client after the host's automatic save (called by
  // CMerGame::TravelPartyToArea). False when either object does not resolve.
  virtual bool SendPartyTravel(int32_t creatureId, int32_t regionId, const std::string& area);
  // The party's travel through a region, polled: 0, 1 or 2 as above.
  uint8_t RequestPartyTravel(int32_t creatureId, int32_t regionId, const std::string& area);
  bool OnPartyTravel(int32_t slot, const uint8_t* packet, size_t size);
  bool OnPartyTravelRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnPartyTravelAnswer(int32_t slot, const uint8_t* packet, size_t size);
  // The host's party lists (portrait order, pick-party pool) to every
  // client, after the session settings; a client's changed lists go to the
  // host ('p' 'R'), which applies them and announces the result.
  virtual bool SendPartyLists();
  virtual bool SubmitPartyLists();
  // The host ends pick-party mode on every client; keepPaused 0 lets time run.
  bool SendPickPartyEnded(uint8_t keepPaused);
  bool OnPartyLists(int32_t slot, const uint8_t* packet, size_t size);
  bool OnPartyListsRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnPickPartyEnded(int32_t slot, const uint8_t* packet, size_t size);
  // World-map travel: the host's open/close state ('m' 's'), a client's
  // request and cancel, the executed travel ('m' 'a'), a client's chosen
  // travel with the host's save ('m' 'Q'); the area reveal ('m' 'R') is the
  // presentation packets' (SessionRequests.h).
  bool SendMapTravel(uint8_t state, uint32_t playerId, uint32_t value);
  bool RequestMapTravel(uint32_t value);
  bool RequestMapTravelCancel();
  bool SendMapTravelExecuted(const std::string& area, uint32_t location, const std::string& entry, uint16_t entryIndex,
                             uint8_t flag, uint32_t parameter);
  bool RequestMapTravelWithSave(const std::string& area, uint32_t location, const std::string& entry,
                                uint16_t entryIndex, uint8_t flag, uint32_t parameter);
  bool OnMapTravel(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapTravelRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapTravelCancelRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapTravelExecuted(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapTravelWithSaveRequest(int32_t slot, const uint8_t* packet, size_t size);
  // The player the host's last open 'm' 's' named as the chooser (0 none):
  // only it may cancel or choose the travel.
  uint32_t m_nMapTravelChooser = 0;
  // The engine string an executed travel with its flag set shows.
  static constexpr uint32_t kStrTravelFlagged = 0xF004C5;
  // Installs the receivers of this block in the receiver table.
  void InstallTravelReceivers();

  // ---- sync points ('S', 's') and progress ('B'), net/SyncPackets.cpp ----
  // A signal (kind, step): kind 'S' is a client that reached the step, any
  // other kind the host's go-ahead. Received signals wait in a ring of 24
  // (sender slot, kind, step); a 25th before a clear overwrites the oldest.
  struct SyncEntry {
    uint8_t slot = 0xFF, kind = 0, step = 0;
  };
  static constexpr int32_t kSyncRing = 24;
  SyncEntry m_syncRing[kSyncRing];
  int32_t m_nSyncRead = 0, m_nSyncWrite = 0;
  void RecordSyncSignal(int32_t slot, uint8_t kind, uint8_t step);
  // The signals of the ring from the read index to the write index.
  std::vector<SyncEntry> SyncSignals() const;
  // 'S' 'S' (u8 kind, u8 step): taken from the host for kinds other than
  // 'S' and, for 'S', on the host only.
  bool OnSyncSignal(int32_t slot, const uint8_t* packet, size_t size);
  // The host's 'S' 'R' (u8 step) to every player: each answers ('S', step).
  bool SendSyncRequest(uint8_t step);
  // One poll: 255 outside a session (or in one without a host slot), 1
  // once every expected player signalled (their entries cleared), else 0.
  uint8_t WaitForPlayersSync(uint8_t kind, uint8_t step);
  // Polls until all signalled (true) or the session ends (false); keeps the
  // music going and asks for a redraw while it waits.
  bool WaitForPlayersSyncBlocking(uint8_t kind, uint8_t step);
  // Drops the first expected player that has not signalled: 1, or 255
  // outside a session.
  uint8_t CheckPlayersReplied(uint8_t kind, uint8_t step);
  // Removes the pair's entries; the others keep their order.
  bool ClearSyncSignals(uint8_t kind, uint8_t step);
  // 'B' 'S' to every player: the 18-byte progress record.
  bool SendProgress(uint32_t done, uint32_t total, uint8_t shown, uint32_t strref, uint8_t waiting,
                          uint32_t secondsLeft);
  // Keeps a player slot's progress; the host's countdown becomes this
  // machine's (its waiting flag and seconds left).
  bool OnProgress(int32_t slot, const uint8_t* packet, size_t size);
  // Step '5' of the script's sync action: the host runs it for a client's
  // 's' 'R' and answers 's' 'P' when every player replied.
  bool OnMultiplayerSyncRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool SendMultiplayerSyncDone();
  bool OnMultiplayerSyncDone(int32_t slot, const uint8_t* packet, size_t size);
  // The host's world update: polls step '5' while it runs.
  void PollMultiplayerSync();
  uint8_t m_nSyncAskingSlot = 0xFF;
  // The music and redraw a blocking wait keeps going (installed by the
  // application; null does nothing).
  std::function<void()> m_waitTick;
  // The start screen shows the end credits at its next tick (step '6').
  std::function<void()> m_requestEndCredits;
  // The digest of the replicated state (installed by the application;
  // null: none). With "Multiplayer"/"Log Sync Digests" set, every
  // completed sync wait is noted, and the end of the next dispatch pass
  // logs "Sync point K S passed at MS: <digest>": by then the messages
  // that arrived with the last signal (a moved creature's place travels
  // just before the host's go-ahead) have run, so the machines of a
  // session can be compared as play goes on from the same point.
  std::function<std::string()> m_stateDigest;
  uint8_t m_bLogSyncDigests = 0;
  void NoteSyncPoint(uint8_t kind, uint8_t step);
  void LogPassedSyncPoints();
  std::vector<std::pair<uint8_t, uint8_t>> m_passedSyncPoints;
  // Installs the receivers of 'S', 's' and 'B'.
  void InstallSyncReceivers();

  // ---- the dialog lock ('D'), net/DialogLockPackets.cpp ----
  // The host keeps the lock in the game object. A dialog action calls this
  // every frame until the answer is not 2: 0 refused, 1 granted, 2 still
  // asked, 3 held (on the host) or, from the host's receiver, no dialog
  // permission for a player-started conversation (kind 1).
  uint8_t RequestDialogLock(uint8_t kind);
  // Gives the lock back: a client tells the host ('D' 'C'), the host clears
  // a lock it owns itself; both forget the request. False outside a session.
  virtual bool ReleaseDialogLock();
  // Host: a lock whose owner left is cleared, else the owner is asked
  // ('D' 'K') whether it still needs it; the host, as owner, gives its own
  // lock back unless it is in a dialog.
  bool CheckDialogLock();
  // The world screen's dialog start: the request is over, and the host
  // records the lock for the player whose character holds the dialog.
  void NoteDialogStart(int32_t ownerPlayer);
  // A dialog start that does not go on gives the lock back: a client tells
  // the host, the host frees the lock when that player holds it.
  void NoteDialogStartFailed(int32_t ownerPlayer);
  // The host's world update, each frame in a session: the hold counter
  // counts while the host is not in a dialog itself; at 30 the owner is
  // checked.
  void StepDialogLockWatchdog();
  bool OnDialogLockRequest(int32_t slot, const uint8_t* packet, size_t size);
  // Answers 0xFF for a packet it does not take.
  uint8_t OnDialogLockAnswer(int32_t slot, const uint8_t* packet, size_t size);
  bool OnDialogLockReleased(int32_t slot, const uint8_t* packet, size_t size);
  bool OnDialogLockCheck(int32_t slot, const uint8_t* packet, size_t size);
  void ClearDialogLockRequest() { m_bDialogLockPending = m_bDialogLockAnswered = m_nDialogLockAnswer = 0, m_nDialogLockCountdown = 0; }
  void InstallDialogLockReceivers();

  // ---- item moves on another machine's object ('I'), net/ItemMovePackets.cpp ----
  // The exchange operations of the game object call this on a machine that
  // does not control the target (kind 'G' a container or pile, 'g' a
  // member's backpack slot, 'P' an equipment slot). False, nothing sent,
  // outside a session, for an unknown object, a dead creature (state bit
  // 0x800), an owner that is no player of the session or is this machine.
  // Else 'I' 'R' goes to the owner and the call waits for its 'I' 'r' with
  // no time limit, answering the other machines' requests meanwhile; the
  // session ending or the owner leaving ends it with result -1 and false.
  // With the answer the cursor item and the result are as
  // ReadItemMoveResult leaves them; the answer's success is returned.
  bool RequestItemMove(uint8_t kind, int32_t objectId, uint16_t slot, CItemInstance*& cursor, int32_t& result,
                       uint16_t count, uint8_t x, uint8_t y);
  // The owner's receiver of 'I' 'R': refused (success 0, result -1) while
  // this machine waits itself, else the game object runs the exchange.
  bool OnItemMoveRequest(int32_t slot, const uint8_t* packet, size_t size);
  // 'I' 'r' to the player in `slot`.
  bool SendItemMoveResult(int32_t slot, uint8_t success, const CItemInstance* cursor, int32_t result);
  // The asking machine's reading of an answer's payload: on success the old
  // cursor item goes to the game object's deferred list and the cursor takes
  // the answer's item (or none); the result is always copied. The success
  // byte (0 for a payload the reader refuses, which changes nothing).
  uint8_t ReadItemMoveResult(const uint8_t* payload, size_t size, CItemInstance*& cursor, int32_t& result);
  // Installs the receiver of 'I' 'R'.
  void InstallItemMoveReceivers();

  // ---- the journal ('j'), net/JournalPackets.cpp ----
  // Every subtype goes to the game's journal receiver with the sender's
  // player ID (requests only on the host, announcements only from it).
  void InstallJournalReceivers();

  // ---- area-map notes ('A'), net/MapNotePackets.cpp ----
  // The four packets share one payload: u8 a, the area name (at most 8),
  // u16 x, u16 y, u32 t, the text, u32 colour word, u32 strref. The host's
  // announcements 'a' and '2' are taken on a client only from the host's
  // slot, the requests 'n' and '1' only on the host from another player;
  // a note for an area not loaded here is dropped.
  bool OnMapNote(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapNoteRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapNoteRecord(int32_t slot, const uint8_t* packet, size_t size);
  bool OnMapNoteRecordRequest(int32_t slot, const uint8_t* packet, size_t size);
  void InstallMapNoteReceivers();
  // ---- the players' polls: unloading an area ('k'), ending the game ('c'), net/PollPackets.cpp ----
  // The host records, per player slot, the player it asked and the reply
  // letter: 'e' not asked (an empty slot or the host), 'p' pending, 'y'
  // yes, 'n' no. A player who joins or leaves meanwhile ends the wait: the
  // poll is complete and the area poll not unanimous.
  static constexpr uint64_t kPollDeadlineMs = 5000;
  uint8_t m_bUnloadPollActive = 0;
  std::string m_sUnloadPollArea;
  uint64_t m_nUnloadPollDeadline = 0;
  uint8_t m_unloadPollReplies[kSlots] = {'e', 'e', 'e', 'e', 'e', 'e'};
  int32_t m_unloadPollPlayerIds[kSlots] = {};
  uint8_t m_bClosePollActive = 0;
  uint64_t m_nClosePollDeadline = 0;
  uint8_t m_closePollReplies[kSlots] = {'e', 'e', 'e', 'e', 'e', 'e'};
  int32_t m_closePollPlayerIds[kSlots] = {};
  void ResetUnloadPoll();
  // Asks every client whether the area may go ('k' 's'); with `again` the
  // recorded players and their letters stay and only the question repeats.
  // False outside a session or on a client.
  bool StartUnloadPoll(const std::string& area, uint8_t again);
  bool IsUnloadPollComplete() const;
  bool IsUnloadPollUnanimous() const;
  // Resets the poll and announces its result ('k' 'd'; 1 unload it).
  bool SendUnloadPollResult(const std::string& area, uint8_t result);
  bool SendUnloadPollReply(const std::string& area, uint8_t yes);
  bool OnUnloadPoll(int32_t slot, const uint8_t* packet, size_t size);
  bool OnUnloadPollReply(int32_t slot, const uint8_t* packet, size_t size);
  bool OnUnloadPollResult(int32_t slot, const uint8_t* packet, size_t size);
  void ResetClosePoll();
  bool StartClosePoll(uint8_t again);
  // True outside a session and on a client (nobody is waited for there).
  bool IsClosePollComplete() const;
  bool SendClosePollResult(uint8_t result);
  bool SendClosePollReply(uint8_t yes);
  bool OnClosePoll(int32_t slot, const uint8_t* packet, size_t size);
  bool OnClosePollReply(int32_t slot, const uint8_t* packet, size_t size);
  bool OnClosePollResult(int32_t slot, const uint8_t* packet, size_t size);
  // The host's end of the game in a session: every player is asked, the
  // result announced, the end credits' step '6' taken together; then this
  // machine's own end credits are asked for and the session left. False
  // when this machine does not host a session.
  bool RunEndOfGamePoll();
  // A client answers the host's end of the game, takes the end credits'
  // step with it, leaves the session and tears its world down.
  void InstallPollReceivers();

  // ---- chapters 'J', movies 'N', the pause 'Q' and character names and
  // biographies 'b' (net/ChapterPackets.cpp) ----
  // The host decides and announces; a client asks. Announcements are taken
  // only from the host's slot, requests only on the host from another
  // player. Resource names are at most 8 characters.
  bool SendChapter(uint8_t chapter, const std::string& textScreen);
  bool RequestChapter(uint8_t chapter, const std::string& textScreen);
  bool OnChapter(int32_t slot, const uint8_t* packet, size_t size);
  // Only a chapter above "CHAPTER" is acted on; while a dialog, the dialog
  // lock or a busy world screen holds the game it waits as pending.
  bool OnChapterRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool SendStartMovie(const std::string& movie);
  bool RequestMovie(const std::string& movie);
  bool RequestExportCharacters();
  bool OnStartMovie(int32_t slot, const uint8_t* packet, size_t size);
  // The day and night transition movies are each machine's own: a request
  // for one is ignored.
  bool OnMovieRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool OnExportCharactersRequest(int32_t slot, const uint8_t* packet, size_t size);
  // The pause state (9 bytes, net/PausePackets.h) and a client's toggle
  // request; the world screen reads both (its receivers check the sender).
  bool SendPauseState(uint8_t busy, uint8_t paused, uint32_t playerId, uint8_t toggleArgument, uint8_t toggle,
                      uint8_t thirdByte);
  bool RequestPauseToggle(uint8_t toggleArgument, uint8_t wantedPaused);
  // A party member's name ('b' 'C' from the host, 'b' 'c' to it) and
  // biography ('b' 'G', 'b' 'g'): u32 length, the text, u8 portrait slot.
  // The host applies a request only for a slot the sender owns or with the
  // sender's permission 6, then announces it; a client changes its own copy
  // only when the host's announcement arrives.
  static constexpr size_t kCharacterNameMax = 32;
  bool SendCharacterName(uint8_t slot, const std::string& name);
  bool RequestCharacterName(uint8_t slot, const std::string& name);
  bool OnCharacterName(int32_t slot, const uint8_t* packet, size_t size);
  bool OnCharacterNameRequest(int32_t slot, const uint8_t* packet, size_t size);
  bool SendBiography(uint8_t slot, const std::string& text);
  bool RequestBiography(uint8_t slot, const std::string& text);
  bool OnBiography(int32_t slot, const uint8_t* packet, size_t size);
  bool OnBiographyRequest(int32_t slot, const uint8_t* packet, size_t size);
  // Set while a received name or biography is applied: nothing goes back.
  uint8_t m_bApplyingCharacterName = 0;
  uint8_t m_bApplyingBiography = 0;
  void InstallPresentationFamilyReceivers();
};
