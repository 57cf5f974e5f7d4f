// Party feedback: the message-box line, sound and journal calls for gold, experience, items, reputation, time and journal events.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/Sound.h"
#include "framework/core/CTalkTable.h"
#include "game/FeedbackMessages.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "game/WorldScreenSeam.h"

namespace {

// Turns a feedback kind and a value into message-box lines, and for some kinds a sound or Lua
// calls. DisplayFeedback is the way in: it checks the player's text option, then the kind picks a
// helper and the talk table references to use. The helpers build the line and hand it to PostLine
// or PostTextRef, which post it as a game message. Nothing is kept here between calls, but the
// item kinds write the talk table's shared ITEM token.
constexpr int32_t kFeedbackGate = 0x10;
constexpr uint32_t kLineColour = 0xC8FFC8;
constexpr uint32_t kJournalText = 0x96C8FF;
constexpr uint32_t kJournalDefaultText = 0x64C8FF;
constexpr uint32_t kJournalName = 0xF00088;
constexpr uint32_t kJournalDefault = 0xF00087;
constexpr int32_t kFeedbackChannel = 14;
constexpr int32_t kOneHour = 4500;

void PostLine(const CMerGame& game, const CString& name, const CString& text, uint32_t nameColour,
              uint32_t textColour) {
  auto message = std::make_unique<CNetMessageDisplayText>(name.GetString(), text.GetString(), nameColour, textColour);
  message->m_flags[2] = 1;
  vortan::detail::PostGameMessage(game, std::move(message));
}

void PostTextRef(const CMerGame& game, uint32_t name, uint32_t text, uint32_t nameColour, uint32_t textColour) {
  auto message = std::make_unique<CNetMessageDisplayTextRef>(name, text, nameColour, textColour, -1, -1);
  message->m_bDialog = 1;
  vortan::detail::PostGameMessage(game, std::move(message));
}

void PlayFeedbackSound(const CMerGame& game, const vortan::TalkSound& sound) {
  // ShowAmount passes its entry's sound on unchecked, so an entry without one ends here and its
  // line still appears.
  if (!sound.resRef.IsValid()) return;
  CSound s;
  s.SetResRef(sound.resRef);
  s.SetPitchVariance(sound.pitchVariance);
  s.SetVolumeVariance(sound.volumeVariance);
  if (!s.GetLooping()) s.SetReleaseWhenDone(true);
  s.SetChannel(kFeedbackChannel, game.m_nVisibleArea);
  s.Play(0);
}

// Kinds 1, 2 and 5: the strref chosen by the sign, its sound, and the
// amount without its sign after the separator.
void ShowAmount(const CMerGame& game, int32_t value, uint32_t gain, uint32_t loss, const char* separator) {
  // Zero gives neither line nor sound, so the test for a gain below only meets nonzero values.
  if (value == 0) return;
  vortan::TalkEntry entry;
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->Lookup(value >= 0 ? gain : loss, entry);
  PlayFeedbackSound(game, entry.sound);
  char number[16];
  // Widened to 64 bits before the sign is dropped, because -2147483648 has no positive 32-bit
  // counterpart. Its ten digits fit the buffer.
  std::snprintf(number, sizeof number, "%" PRId64, value < 0 ? -int64_t(value) : int64_t(value));
  // For kind 1 and -50 this is the loss text, ": " and "50". With no text the separator goes too,
  // leaving a bare "50".
  std::string line = entry.text.IsEmpty() ? std::string() : std::string(entry.text.GetString()) + separator;
  line += number;
  PostLine(game, CString(), CString(line.c_str()), 0, kLineColour);
}

void ShowItemLine(const CMerGame& game, int32_t itemName, uint32_t line) {
  // The token must be set before the line's own text is fetched, or that text could not carry this
  // item's name. It stays set afterwards.
  if (CTalkTable* talk = vortan::ApplicationTalkTable())
    talk->m_tokens.SetAt("ITEM", vortan::detail::TalkText(uint32_t(itemName)).GetString());
  PostLine(game, CString(), vortan::detail::TalkText(line), 0, kLineColour);
}

// The entry's first line: its text up to the first line break, without
// leading white space.
CString FirstLine(uint32_t strref) {
  const CString text = vortan::detail::TalkText(strref);
  std::string s = text.GetString();
  // The cut comes before the trimming, so a text that starts with a line break comes out empty and
  // the caller falls back to its default line.
  const size_t cut = s.find_first_of("\r\n");
  if (cut != std::string::npos) s.resize(cut);
  size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
  return CString(s.c_str() + start);
}

void ShowJournalEntry(const CMerGame& game, int32_t strref, bool flash) {
  const vortan::GameServices services = vortan::CurrentGameServices();
  // In a session only the host posts the line, while the Lua calls below run on a client as well.
  if (!vortan::SessionActive(services) || vortan::SessionHost(services)) {
    const CString first = FirstLine(uint32_t(strref));
    if (first.IsEmpty())
      PostTextRef(game, kJournalName, kJournalDefault, kLineColour, kJournalDefaultText);
    else
      PostLine(game, vortan::detail::TalkText(kJournalName), first, kLineColour, kJournalText);
  }
  char statement[96];
  // Kind 13 passes false and skips the popup, but the journal button is highlighted either way.
  if (flash && game.m_options.m_bJournalPopups == 1) {
    std::snprintf(statement, sizeof statement, "showTextFlash(%d, %d, %d)", int32_t(kJournalName), strref, 4000);
    vortan::detail::RunLuaStatement(statement, "=showTextFlash");
  }
  std::snprintf(statement, sizeof statement, "highlightJournalButton(%d)", strref);
  vortan::detail::RunLuaStatement(statement, "=highlightJournalButton");
}

}  // namespace

void CMerGame::DisplayFeedback(uint16_t kind, int32_t value) {
  // Without this bit nothing happens at all: a level of 0x0F also silences the sounds and the
  // journal highlight.
  if ((m_options.m_nEffectTextLevel & kFeedbackGate) == 0) return;
  // The kind decides what value means: a signed amount, a string reference, a time or an object.
  switch (kind) {
    case 1: ShowAmount(*this, value, 0xF00077, 0xF00093, ": "); return;
    case 2: ShowAmount(*this, value, 0xF00076, 0xF00092, ": "); return;
    case 3: ShowItemLine(*this, value, 0xF00078); return;
    case 4: ShowItemLine(*this, value, 0xF00094); return;
    case 5: ShowAmount(*this, value, 0xF00079, 0xF00095, ":"); return;
    case 6:
    case 7: {
      // 4499 shows nothing and 4500 does. Negative values stop here too, before the unsigned cast.
      if (value < kOneHour) return;
      CString line;
      CTimerWorld::FormatDateTime(uint32_t(value), kind == 6 ? 0xF00089 : 0xF000A6, line);
      PostLine(*this, CString(), line, 0, kLineColour);
      return;
    }
    case 8: ShowItemLine(*this, value, 0xF00084); return;
    case 9: ShowJournalEntry(*this, value, true); return;
    case 10: PostTextRef(*this, 0xFFFFFFFFu, 0xF000CD, 0, kLineColour); return;
    case 11:
    case 12:
      vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageDisplayObjectTextRef>(
                                                 0xFFFFFFFFu, kind == 11 ? 0xF000CC : 0xF000A5, 0, kLineColour, value));
      return;
    case 13: ShowJournalEntry(*this, value, false); return;
    default: return;
  }
}
