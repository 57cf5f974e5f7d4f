// The presentation kept in step by the host: chapters 'J', movies 'N', the pause 'Q', and party members' names and biographies 'b'.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/Log.h"
#include "game/ChapterScreens.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/WorldEventScreens.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"
#include "net/PausePackets.h"
#include "net/PresentationPackets.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;
using vortan::net_local::Hosting;
using vortan::net_local::Client;
using vortan::net_local::Payload;

// An announcement: on a client, from the host's slot.
bool TakeAnnouncement(int32_t slot, const uint8_t* packet, size_t size) {
  // The role, null and length tests come first, because the warning below reads packet[1] and
  // packet[2]. A machine that is no client refuses without a log line; only a full header from a
  // slot that is not the host's is worth a warning.
  if (!Client() || packet == nullptr || size < kHeader) return false;
  if (CNetMessageHandler::FromHost(slot)) return true;
  vortan::LogWarn("session packet %c %c from slot %d, not the host: dropped", packet[1], packet[2], int(slot));
  return false;
}

// A request: on the host, from another player of the session.
bool TakeRequest(int32_t slot, const uint8_t* packet, size_t size) {
  // The mirror of TakeAnnouncement for the other direction. Only a hosting session with a whole
  // header gets as far as looking at the sender.
  const CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting || packet == nullptr || size < kHeader) return false;
  // A slot outside the table counts as player 0, which stands for nobody here, so GetPlayerId is
  // not called with an index out of range. The host's own ID is refused as well, since the host
  // carries out its own actions without asking.
  const int32_t sender = slot >= 0 && slot < CNetMessageHandler::kSlots ? s->GetPlayerId(slot) : 0;
  if (sender != 0 && sender != s->m_nLocalPlayerId) return true;
  vortan::LogWarn("session request %c %c from slot %d: dropped", packet[1], packet[2], int(slot));
  return false;
}

// A u8-length resource name filling the payload exactly: at most 8
// characters, no NUL.
bool ReadResourceName(std::span<const uint8_t> p, std::string& name) {
  // An empty payload has no length byte to read. A payload of the single byte 0 is different: it
  // is a valid, empty name.
  if (p.empty()) return false;
  const size_t n = p[0];
  // The length has to account for the whole payload. The bytes 3 'A' 'B' 'C' pass, since 4 is 1 +
  // 3; one byte more or fewer and the packet is refused.
  if (n > vortan::kPacketNameMax || p.size() != 1 + n) return false;
  name.assign(reinterpret_cast<const char*>(p.data()) + 1, n);
  // The handlers pass the name on through c_str(), where an embedded NUL would silently cut it
  // short, so such a name is refused here.
  return name.find('\0') == std::string::npos;
}
std::vector<uint8_t> ResourceName(const std::string& name) {
  // A longer name is cut, not refused. The cut keeps the length within what ReadResourceName
  // accepts, so the receiver never drops a packet built here for its length.
  const size_t n = std::min(name.size(), vortan::kPacketNameMax);
  std::vector<uint8_t> p{uint8_t(n)};
  p.insert(p.end(), name.begin(), name.begin() + ptrdiff_t(n));
  return p;
}

// u32 length, the text, u8 portrait slot; the length must leave exactly the
// slot byte.
bool ReadCharacterText(std::span<const uint8_t> p, size_t max, std::string& text, uint8_t& slot) {
  // Five bytes are the smallest packet, an empty text: four for the length and one for the slot.
  // The test also keeps the subtraction of 5 below from wrapping round.
  if (p.size() < 5) return false;
  const uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  // For the text "Bob" and slot 2 the payload is 3 0 0 0 'B' 'o' 'b' 2. Its size is 8, so n must
  // be 8 - 5 = 3, and the slot is read from p[4 + 3], the last byte.
  if (n > max || n != p.size() - 5) return false;
  text.assign(reinterpret_cast<const char*>(p.data()) + 4, n);
  slot = p[4 + n];
  return text.find('\0') == std::string::npos;
}
std::vector<uint8_t> CharacterText(uint8_t slot, const std::string& text, size_t max) {
  // Builds what ReadCharacterText reads. Both sides have to use the same max for a kind of text: a
  // sender with a larger one would build packets the receiver refuses whole.
  const size_t n = std::min(text.size(), max);
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) p.push_back(uint8_t(uint32_t(n) >> (8 * i)));
  p.insert(p.end(), text.begin(), text.begin() + ptrdiff_t(n));
  p.push_back(slot);
  return p;
}
// Long enough for any biography a character record holds.
constexpr size_t kBiographyMax = 65536;

// A request from a client waits while a dialog, the dialog lock or a busy
// world screen holds the game.
bool CarriedOutNow(const CMerGame& game) { return game.m_bDialogLockHeld == 0 && vortan::WorldRequestCarriedOutNow(game); }

// The host takes a name or biography for a party slot the sender owns, or
// from a sender who may change the party (permission 6).
bool MayChangeCharacter(const CMerGame& game, int32_t senderSlot, uint8_t portrait) {
  // The permission check behind both the name and the biography request. It works from the
  // sender's session slot and not from anything in the packet, so a client cannot claim to be
  // another player.
  const CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  const int32_t sender = s->GetPlayerId(senderSlot);
  // The portrait number comes straight from the packet, so its range is tested before it is used
  // to look up an owner.
  if (portrait < CMerGame::kPartySlots && game.m_sessionSettings.GetCharacterSlotOwner(portrait) == sender) return true;
  return game.m_sessionSettings.GetPermission(senderSlot, 6);
}

}  // namespace

// ---- chapters ----

bool CNetMessageHandler::SendChapter(uint8_t chapter, const std::string& textScreen) {
  vortan::ChapterPacket p;
  p.chapter = chapter;
  p.textScreen = textScreen;
  // Hosting() is tested first, so on any other machine nothing is sent and the result is false.
  // The Send and Request methods of this file all pair up this way: the one works on the host, the
  // other on a client.
  return Hosting() && SendFamilyPacket(vortan::kChapterKind, vortan::kChapterAnnounceSubtype,
                                       vortan::BuildChapterPacket(p), false);
}

bool CNetMessageHandler::RequestChapter(uint8_t chapter, const std::string& textScreen) {
  vortan::ChapterPacket p;
  p.chapter = chapter;
  p.textScreen = textScreen;
  return Client() && SendFamilyPacket(vortan::kChapterKind, vortan::kChapterRequestSubtype,
                                      vortan::BuildChapterPacket(p), true);
}

bool CNetMessageHandler::OnChapter(int32_t slot, const uint8_t* packet, size_t size) {
  vortan::ChapterPacket p;
  // The sender is checked before the payload is parsed, and the game is touched only after both
  // succeed. The other receivers keep the same order.
  if (!TakeAnnouncement(slot, packet, size) || !vortan::ParseChapterPacket(Payload(packet, size), p)) return false;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr) return false;
  // CHAPTER is written only where the variable already exists; a game without it still shows the
  // text screen.
  if (CGameVariable* v = game->m_variables.FindVariable("CHAPTER")) v->m_intValue = p.chapter;
  vortan::LogInfo("Chapters: chapter %d from the host", int(p.chapter));
  // An announcement without a text screen changes the variable alone. The last argument is false
  // here and true in OnChapterRequest, which is the one difference between showing the host's
  // chapter and starting one as the host.
  if (!p.textScreen.empty()) vortan::ChapterScreens().ShowChapter(p.chapter, p.textScreen.c_str(), false);
  return true;
}

bool CNetMessageHandler::OnChapterRequest(int32_t slot, const uint8_t* packet, size_t size) {
  vortan::ChapterPacket p;
  if (!TakeRequest(slot, packet, size) || !vortan::ParseChapterPacket(Payload(packet, size), p)) return false;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr) return false;
  // Two clients reaching the same action ask twice: only a chapter above
  // the current one changes anything.
  CGameVariable* v = game->m_variables.FindVariable("CHAPTER");
  // Without the variable the current chapter counts as 0, so a request for chapter 1 or higher
  // goes through.
  const int32_t current = v != nullptr ? v->m_intValue : 0;
  // With CHAPTER at 3, requests for 2 and 3 end here and a request for 4 goes on. The result is
  // true because the packet was valid and has been dealt with.
  if (int32_t(p.chapter) <= current) {
    vortan::LogInfo("Chapters: request for chapter %d, not above %d: dropped", int(p.chapter), int(current));
    return true;
  }
  if (!CarriedOutNow(*game)) {
    // The request is parked with its text screen and CHAPTER stays as it is until the chapter is
    // really carried out.
    vortan::WorldEventScreens().SetPendingChapter(p.chapter, p.textScreen);
    return true;
  }
  // The chapter screen sets it too; a second request in the same pass
  // finds it set already.
  if (v != nullptr) v->m_intValue = p.chapter;
  vortan::ChapterScreens().ShowChapter(p.chapter, p.textScreen.c_str(), true);
  return true;
}

// ---- movies ----

bool CNetMessageHandler::SendStartMovie(const std::string& movie) {
  return Hosting() && SendFamilyPacket('N', 'A', ResourceName(movie), false);
}
bool CNetMessageHandler::RequestMovie(const std::string& movie) {
  return Client() && SendFamilyPacket('N', 'R', ResourceName(movie), true);
}
bool CNetMessageHandler::RequestExportCharacters() { return Client() && SendFamilyPacket('N', 'E', {}, true); }

bool CNetMessageHandler::OnStartMovie(int32_t slot, const uint8_t* packet, size_t size) {
  std::string movie;
  if (!TakeAnnouncement(slot, packet, size) || !ReadResourceName(Payload(packet, size), movie)) return false;
  // The world screen is looked up on each packet and not kept, so a movie that arrives while there
  // is none is refused.
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world == nullptr) return false;
  world->PlayMovie(movie.c_str(), 1, 0);  // the host's: played here, not asked for again
  return true;
}

bool CNetMessageHandler::OnMovieRequest(int32_t slot, const uint8_t* packet, size_t size) {
  std::string movie;
  if (!TakeRequest(slot, packet, size) || !ReadResourceName(Payload(packet, size), movie)) return false;
  const vortan::GameServices g = vortan::CurrentGameServices();
  if (g.game == nullptr || g.world == nullptr) return false;
  // These two names are compared without regard to case and never played on request. The result is
  // still true, because ignoring them is the intended handling.
  if (CString(movie.c_str()).CompareNoCase("NITEDAY") == 0 || CString(movie.c_str()).CompareNoCase("DAYNITE") == 0) {
    vortan::LogInfo("Movies: request for %s ignored", movie.c_str());
    return true;
  }
  // The test comes after the two ignored names, so neither of them can end up as the pending
  // movie.
  if (!CarriedOutNow(*g.game)) {
    vortan::WorldEventScreens().SetPendingMovie(movie);
    return true;
  }
  // The world screen's start of the movie announces it to every player.
  g.world->PlayMovie(movie.c_str());
  return true;
}

bool CNetMessageHandler::OnExportCharactersRequest(int32_t slot, const uint8_t* packet, size_t size) {
  // This request has no payload, so a packet longer than its header is refused.
  if (!TakeRequest(slot, packet, size) || size != kHeader) return false;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world == nullptr) return false;
  world->ExportPartyCharacters(0);
  return true;
}

// ---- the pause ----

bool CNetMessageHandler::SendPauseState(uint8_t busy, uint8_t paused, uint32_t playerId, uint8_t toggleArgument,
                                        uint8_t toggle, uint8_t thirdByte) {
  if (!Hosting()) return false;
  vortan::PauseStatePacket p;
  // The parameter names differ from the packet's fields: busy becomes hardPaused, playerId
  // requester, toggleArgument byUser, toggle show and thirdByte lock. Match them by this list and
  // not by position when changing either side.
  p.hardPaused = busy;
  p.paused = paused;
  p.requester = playerId;
  p.byUser = toggleArgument;
  p.show = toggle;
  p.lock = thirdByte;
  return SendPausePacket(vortan::kPauseStateSubtype, vortan::BuildPauseState(p));
}

bool CNetMessageHandler::RequestPauseToggle(uint8_t toggleArgument, uint8_t wantedPaused) {
  if (!Client()) return false;
  vortan::PauseRequestPacket p;
  p.byUser = toggleArgument;
  // The packet names the state the client wants, not merely that it wants a change.
  p.paused = wantedPaused;
  return SendPausePacket(vortan::kPauseRequestSubtype, vortan::BuildPauseRequest(p));
}

// ---- names and biographies ----

bool CNetMessageHandler::SendCharacterName(uint8_t slot, const std::string& name) {
  // In this family the case of the subtype gives the direction: 'C' and 'G' are the host's
  // announcements, 'c' and 'g' a client's requests.
  return Hosting() && SendCharacterPacket('C', CharacterText(slot, name, kCharacterNameMax));
}
bool CNetMessageHandler::RequestCharacterName(uint8_t slot, const std::string& name) {
  return Client() && SendCharacterPacket('c', CharacterText(slot, name, kCharacterNameMax));
}
bool CNetMessageHandler::SendBiography(uint8_t slot, const std::string& text) {
  return Hosting() && SendCharacterPacket('G', CharacterText(slot, text, kBiographyMax));
}
bool CNetMessageHandler::RequestBiography(uint8_t slot, const std::string& text) {
  return Client() && SendCharacterPacket('g', CharacterText(slot, text, kBiographyMax));
}

bool CNetMessageHandler::OnCharacterName(int32_t slot, const uint8_t* packet, size_t size) {
  std::string name;
  uint8_t portrait = 0;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr || !TakeAnnouncement(slot, packet, size) ||
      !ReadCharacterText(Payload(packet, size), kCharacterNameMax, name, portrait))
    return false;
  // The flag is up exactly while the host's name is being applied, so code reached from
  // SetCharacterName can tell it from a local change. It must come down again right after the
  // call, or later local changes would look like the host's.
  m_bApplyingCharacterName = 1;
  game->SetCharacterName(portrait, CString(name.c_str()));
  m_bApplyingCharacterName = 0;
  return true;
}

bool CNetMessageHandler::OnCharacterNameRequest(int32_t slot, const uint8_t* packet, size_t size) {
  std::string name;
  uint8_t portrait = 0;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr || !TakeRequest(slot, packet, size) ||
      !ReadCharacterText(Payload(packet, size), kCharacterNameMax, name, portrait))
    return false;
  // The right to change a slot can be checked only after parsing, because the slot number is the
  // last byte of the payload.
  if (!MayChangeCharacter(*game, slot, portrait)) {
    vortan::LogWarn("name for party slot %d from slot %d, who may not change it: dropped", int(portrait), int(slot));
    return false;
  }
  // The applying flag stays down here, unlike in OnCharacterName: on the host an accepted request
  // counts as the host's own change.
  game->SetCharacterName(portrait, CString(name.c_str()));
  return true;
}

bool CNetMessageHandler::OnBiography(int32_t slot, const uint8_t* packet, size_t size) {
  std::string text;
  uint8_t portrait = 0;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr || !TakeAnnouncement(slot, packet, size) ||
      !ReadCharacterText(Payload(packet, size), kBiographyMax, text, portrait))
    return false;
  // The same bracket as for names, with its own flag, so applying a biography does not mark a name
  // change as the host's.
  m_bApplyingBiography = 1;
  game->SetBiography(portrait, CString(text.c_str()));
  m_bApplyingBiography = 0;
  return true;
}

bool CNetMessageHandler::OnBiographyRequest(int32_t slot, const uint8_t* packet, size_t size) {
  std::string text;
  uint8_t portrait = 0;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr || !TakeRequest(slot, packet, size) ||
      !ReadCharacterText(Payload(packet, size), kBiographyMax, text, portrait))
    return false;
  // Biographies follow the same rule as names: the slot's owner, or a sender with the permission.
  if (!MayChangeCharacter(*game, slot, portrait)) {
    vortan::LogWarn("biography for party slot %d from slot %d, who may not change it: dropped", int(portrait),
                    int(slot));
    return false;
  }
  game->SetBiography(portrait, CString(text.c_str()));
  return true;
}

void CNetMessageHandler::InstallPresentationFamilyReceivers() {
  // One row for each pair of type and subtype. A new packet needs its row here, and a receiver
  // with the common signature, before anything reaches it.
  const struct {
    uint8_t type, subtype;
    bool (CNetMessageHandler::*receiver)(int32_t, const uint8_t*, size_t);
  } pairs[] = {
      {'J', 'a', &CNetMessageHandler::OnChapter},        {'J', 'r', &CNetMessageHandler::OnChapterRequest},
      {'N', 'A', &CNetMessageHandler::OnStartMovie},     {'N', 'R', &CNetMessageHandler::OnMovieRequest},
      {'N', 'E', &CNetMessageHandler::OnExportCharactersRequest},
      {'b', 'C', &CNetMessageHandler::OnCharacterName},  {'b', 'c', &CNetMessageHandler::OnCharacterNameRequest},
      {'b', 'G', &CNetMessageHandler::OnBiography},      {'b', 'g', &CNetMessageHandler::OnBiographyRequest},
  };
  for (const auto& p : pairs) {
    const auto receiver = p.receiver;
    // The lambda copies the member pointer, since the table is gone when this method returns. It
    // also keeps `this`, so the handler must stay at its address for as long as the receivers are
    // installed.
    SetReceiver(p.type, p.subtype,
                [this, receiver](int32_t slot, const uint8_t* packet, size_t size) { return (this->*receiver)(slot, packet, size); });
  }
}
