// The creature's feedback lines: kinds to engine strings, the option's filter bits, held-back reports, the two walk limiters and the ways a line is shown.
#include <cstdio>

#include "area/GameArea.h"
#include "audio/Sound.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "game/GameOptions.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSpriteEquipment.h"

namespace {

constexpr uint32_t kTextColour = 0xBED7D7;
// This kind number doubles as the string reference its line opens with, so the same value goes
// through GateBit and, further down, to the talk table.
constexpr int32_t kWildMagicKind = 0xF000CA;

// While the game is in one of these modes the player is not free to talk
// and most lines wait.
bool HoldsLinesBack(const CMerGame* game) {
  return game != nullptr && (game->m_nInteractionMode == 0x182 || game->m_nInteractionMode == 0x502);
}

// The option bit that gates a kind; 0 for the kinds that always show.
uint32_t GateBit(int32_t kind) {
  // Kinds share bits, so one option bit switches a whole group. With a level of 0x12 (0x10 and
  // 0x2), kinds 14 and 1 show and kind 4 does not; kind 16 is not listed and shows at any level.
  switch (kind) {
    case 4:
      return 0x1;
    case 1: case 2: case 3: case 28: case 37: case 40: case 64: case 81: case 82: case 83:
      return 0x2;
    case 5: case 6: case 7: case 70: case 71:
      return 0x4;
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 17: case 18: case 19: case 20:
    case 23: case 24: case 25: case 26: case 27: case 30: case 31: case 32: case 33: case 34: case 35: case 39:
    case 41: case 48: case 49: case 50: case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 60:
    case 61: case 62: case 65: case 74: case 77: case kWildMagicKind:
      return 0x10;
    default:
      return 0;
  }
}

CString Decimal(int32_t value) {
  CString s;
  s.Format("%d", value);
  return s;
}

void SetToken(const char* name, const CString& value) {
  // Callers set the token before they fetch the string that goes with it. Without a talk table the
  // value is dropped.
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->m_tokens.SetAt(name, value.GetString());
}

// `piece` joins the line after `separator`; an empty piece adds neither,
// and nothing separates a piece from an empty line.
void Join(CString& line, const char* separator, const CString& piece) {
  if (piece.IsEmpty()) return;
  if (!line.IsEmpty()) line += separator;
  line += piece;
}

}  // namespace

// A string's text; with `sound`, the entry's sound plays once at the
// creature on the feedback channel.
static CString FeedbackString(const CGameSprite& self, int32_t strref, bool sound) {
  vortan::TalkEntry entry;
  CTalkTable* table = vortan::ApplicationTalkTable();
  // 0 and -1 both stand for "no string". They and a failed lookup give an empty text and no sound,
  // which Join skips and `composed` refuses to send, so callers need no check of their own.
  if (table == nullptr || strref == 0 || strref == -1 || !table->Lookup(uint32_t(strref), entry)) return CString();
  if (sound && entry.sound.resRef.IsValid()) {
    CSound s;
    s.SetResRef(entry.sound.resRef, 1, 1);
    s.SetChannel(14, self.m_pArea != nullptr ? self.m_pArea->m_nSlot : CSound::kNoArea);
    // `s` goes out of scope as soon as play has begun, so the release is tied to the end of the
    // sound and must be set before PlayAt.
    s.SetReleaseWhenDone(true);
    s.PlayAt(self.m_pos.x, self.m_pos.y, 0, 0);
  }
  return entry.text;
}

// The name a strref gives: -7..-2 the party member at portrait index
// (-2 - strref) by its name text, any other value the talk table's text.
static CString NamedBy(const CGameSprite& self, int32_t strref) {
  // -2 gives index 0 and -7 index 5. -1 stays outside the range on purpose: it goes on to
  // FeedbackString, which answers it with an empty text.
  if (strref >= -7 && strref <= -2) {
    const CMerGame* game = vortan::GetGame();
    CGameSprite* member = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(-2 - strref)) : nullptr;
    return member != nullptr ? member->GetNameText() : CString();
  }
  return FeedbackString(self, strref, false);
}

// Clears only the "shown" marks; the delays keep running. A walk line therefore needs both this
// call and a delay that has run down to 0 before it can show again unforced.
void CGameSprite::ResetFeedbackLimiters() {
  m_bMoveFeedbackShown = 0;
  m_bMoveFailFeedbackShown = 0;
}

// One step per call, stopping at 0. Kinds 14 and 15 set their delay to 100, so it takes a hundred
// calls to open that half of the limiter.
void CGameSprite::LowerFeedbackDelays() {
  if (m_nMoveFeedbackDelay > 0) --m_nMoveFeedbackDelay;
  if (m_nMoveFailFeedbackDelay > 0) --m_nMoveFailFeedbackDelay;
}

void CGameSprite::ReplayDeferredFeedback() {
  if (m_deferredFeedback.empty() || HoldsLinesBack(vortan::GetGame())) return;
  std::vector<DeferredFeedback> waiting;
  // The list is emptied before the replay because BuildFeedbackText may append to
  // m_deferredFeedback, and growing the vector being walked would invalidate the loop's iterators.
  // Reports go out in the order they came in.
  waiting.swap(m_deferredFeedback);
  for (const DeferredFeedback& f : waiting)
    BuildFeedbackText(f.kind, f.value1, f.value2, f.value3, f.strref, f.value4, f.text);
}

// Turns one report into sound and text in a fixed order: hold it back if the mode asks for it,
// work out the option bit, settle the party-only kinds, play the ungated sounds, then build the
// line. The meaning of the values and of `strref` depends on the kind. ReplayDeferredFeedback
// sends held reports through here again from the top.
void CGameSprite::BuildFeedbackText(int32_t kind, int32_t value1, int32_t value2, int32_t value3, int32_t strref,
                                    int32_t value4, const CString& text) {
  CMerGame* game = vortan::GetGame();
  // The whole report is stored before any sound or option check, so a held line is judged by the
  // option as it stands at replay and its sound plays once, then. Kinds 36, 48 and 50 pass
  // straight through.
  if (HoldsLinesBack(game) && kind != 36 && kind != 48 && kind != 50) {
    m_deferredFeedback.push_back({kind, value1, value2, value3, strref, value4, text});
    return;
  }
  // Only used when there is no game; it is read once from freshly constructed options and kept for
  // later calls.
  static const int32_t kDefaultLevel = CGameOptions().m_nEffectTextLevel;
  const uint32_t level = uint32_t(game != nullptr ? game->m_options.m_nEffectTextLevel : kDefaultLevel);
  const uint32_t bit = GateBit(kind);
  const bool on = bit == 0 || (level & bit) != 0;

  const uint32_t nameColour = vortan::NameColor(m_colors[2]);
  auto local = [&](int32_t ref) { DisplayStringWithName(GetNameStrRef(), ref, nameColour, kTextColour); };
  auto shared = [&](int32_t ref) {
    // -1 means "nothing to say": kind 1 uses it for a multiplier outside its range, and kind 16
    // may be handed it by a caller that found no name.
    if (ref == -1) return;
    PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(GetNameStrRef()), uint32_t(ref), nameColour,
                                                            kTextColour, m_id, m_id));
  };
  // Sends finished text where `shared` sends a string reference; it serves the lines joined from
  // pieces or filled with tokens here, which a single reference could not carry.
  auto composed = [&](const CString& line) {
    if (line.IsEmpty()) return;
    PostMessage(std::make_unique<CNetMessageDisplayText>(GetNameText().GetString(), line.GetString(), nameColour,
                                                         kTextColour, -1, m_id, m_id));
  };
  auto soundEvent = [&](uint8_t event) { PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(m_id, event, 1, 0)); };
  // The creature's own sounds: on its channel here, announced to the others.
  auto creatureSound = [&](const char* resource) {
    // The channel is asked for once, so the sound played here and the one announced in the message
    // use the same one.
    const int32_t channel = GetSoundChannel();
    CSound s;
    s.SetResRef(CResRef(resource), 1, 1);
    s.SetChannel(channel, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    s.SetReleaseWhenDone(true);
    s.PlayAt(m_pos.x, m_pos.y, 0, 0);
    PostMessage(std::make_unique<CNetMessagePlaySound>(CResRef(resource), m_id, channel));
  };
  auto str = [&](int32_t ref, bool sound = false) { return FeedbackString(*this, ref, sound); };

  // The party's own kinds (party members and the creatures that follow the
  // party); other creatures have no line for them.
  const bool partySide = IsPartyMember() || (game != nullptr && game->IsInFollowingList(m_id));
  // Every kind listed here returns from inside this block, so the switches further down never see
  // them.
  switch (kind) {
    case 13: case 17: case 23: case 52: case 53: case 54: case 55: case 57: case 58: case 60: case 61: case 62:
    case 66: case 67: case 68: case 77: {
      if (!partySide) return;
      // These three sounds come before the option check: a party member is heard even when the
      // option hides the line, while a creature outside the party makes neither sound nor line.
      if (kind == 17) soundEvent(42);
      if (kind == 62) soundEvent(44);
      if (kind == 23) creatureSound("ACT_07");
      if (!on) return;
      const bool class21 = m_liveTypeAI.m_Class == 21;
      switch (kind) {
        case 13: return local(0xF0007D);
        case 17: return local(0xF0007E);
        case 23: return local(0xF0008A);
        case 52: return local(0xF000BD);
        case 53: return local(0xF000BF);
        case 54: return local(0xF000C3);
        case 55: return local(0xF000C4);
        case 57: return local(class21 ? 0xF000A7 : 0xF00065);
        case 58: return local(class21 ? 0xF000A8 : 0xF00066);
        case 60: return local(0xF000AB);
        case 61: return local(0xF000AA);
        case 62: return local(0xF000AD);
        case 66: return shared(0xF000B1);
        case 67:
          // The token has to be in place before the line is looked up on the next statement.
          SetToken("TARGET", str(strref));
          return composed(str(0xF00067, true));
        case 68: return shared(0xF00075);
        case 77: return local(0xF000AC);
      }
      return;
    }
    default:
      break;
  }

  // Sounds that come whether or not the line shows.
  switch (kind) {
    case 2: soundEvent(37); break;
    case 3: soundEvent(38); break;
    case 10: case 11: creatureSound("ACT_09"); break;
    case 35: soundEvent(41); break;
    case 37: soundEvent(39); break;
    case 48: soundEvent(40); break;
    default: break;
  }
  // Nothing below runs for a hidden line. A walk report that the option hides thus leaves its
  // limiter untouched and does not use up the next one.
  if (!on) return;

  switch (kind) {
    case 1: {
      const int32_t multiplier = GetLiveStats().GetStat(56);
      // Multipliers 2 to 9 map to eight consecutive strings: 2 gives 0xF00057, 5 gives 0xF0005A, 9
      // gives 0xF0005E. Any other value becomes -1, which `shared` drops.
      return shared(multiplier >= 2 && multiplier <= 9 ? 0xF00057 + (multiplier - 2) : -1);
    }
    case 2: return shared(0xF0006D);
    case 3: return shared(0xF0006F);
    case 4: {
      // value1 the total, value3 the die, value2 a hit, value4 the off hand.
      CString roll;
      // The modifier is the total less the die, and the branch keeps its sign out of the number:
      // total 17 on a die of 14 reads "14 + 3 = 17", total 9 on a die of 12 reads "12 - 3 = 9".
      if (value1 >= value3) roll.Format("%d + %d = %d", value3, value1 - value3, value1);
      else roll.Format("%d - %d = %d", value3, value3 - value1, value1);
      CString line = str(value4 != 0 ? 0xF00054 : 0xF00053, true) + roll;
      Join(line, " : ", str(value2 != 0 ? 0xF0007F : 0xF00096, true));
      return composed(line);
    }
    case 5: case 70: {
      // Fetched even when value1 is 0 and the phrase is left out of the line, so the entry's sound
      // plays either way.
      const CString spell = str(kind == 5 ? 0xF0006A : 0xF00069, true);
      CString line = value1 != 0 ? spell : CString();
      // With value1 at 0 the line is still empty here, so the strref's text starts it without a
      // leading blank; an empty `text` likewise leaves no dangling " : ".
      Join(line, " ", str(strref));
      Join(line, " : ", text);
      return composed(line);
    }
    case 6: case 71: {
      CString line = str(kind == 6 ? 0xF00055 : 0xF00052, true);
      // NamedBy rather than `str`, because the strref may be one of the negative values that stand
      // for a party member.
      Join(line, " ", NamedBy(*this, strref));
      return composed(line);
    }
    case 7: return composed(str(strref) + str(value1 != 0 ? 0xF0009D : 0xF0009C));
    case 8: return local(0xF0008D);
    case 9: return local(0xF0008C);
    case 10: return local(0xF000C0);
    case 11: return local(0xF000BE);
    case 12: return shared(0xF0003D);
    case 14: case 15: {
      // References, so that the walk and the failed walk each test and set their own pair of
      // members.
      int32_t& shown = kind == 14 ? m_bMoveFeedbackShown : m_bMoveFailFeedbackShown;
      int32_t& delay = kind == 14 ? m_nMoveFeedbackDelay : m_nMoveFailFeedbackDelay;
      // The line needs its mark cleared and its delay run out; value1 of 1 overrides both. A
      // forced line still sets the mark and restarts the delay, so it also silences the unforced
      // ones after it.
      if (!((shown == 0 && delay <= 0) || value1 == 1)) return;
      shown = 1;
      delay = 100;
      return shared(kind == 14 ? 0xF00071 : 0xF00072);
    }
    case 16: return shared(strref);
    case 18: return shared(0xF00099);
    case 19: return shared(0xF0009A);
    case 20: return shared(0xF00098);
    case 21: return shared(0xF0008B);
    case 22: return shared(0xF000B5);
    case 24: return local(0xF00064);
    case 25: return local(0xF00063);
    case 26: return local(0xF00062);
    case 27: return local(0xF00061);
    case 28: return shared(0xF00060);
    case 30: return local(0xF0009F);
    case 31: return local(0xF000A0);
    case 32: return local(0xF000A3);
    case 33: return local(0xF000A2);
    case 34: return local(0xF000A1);
    case 35: return local(0xF000A4);
    case 36: {
      // A special ability gained: not while a character is being made; the
      // record screen shows it without the interface sound.
      const vortan::ScreenKind screen = vortan::GetAppHost().ActiveScreenKind();
      if (screen == vortan::ScreenKind::CreateChar) return;
      // Set before str(value1) is evaluated in the call below. While a character is being made the
      // function has already left, and the token keeps its old value.
      SetToken("SPECIALABILITYNAME", str(strref));
      vortan::WorldMessages().DisplayTextColored(GetNameText(), str(value1), nameColour, kTextColour, -1);
      if (screen != vortan::ScreenKind::Character) vortan::GetAppHost().PlayInterfaceSound("GAM_11");
      return;
    }
    case 37: return shared(0xF00083);
    case 38: return shared(0xF000B9);
    case 39: return local(0xF000C1);
    case 40: return shared(0xF0006E);
    case 41: return local(0xF00056);
    case 48:
      // Kind 48 is let past the hold at the top so that its sound event comes at once; here its
      // line is dropped for good, not kept for a replay.
      if (HoldsLinesBack(game)) return;
      return local(0xF00084);
    // A caller without a string of its own passes 0 or -1 and gets the general line.
    case 49: return local(strref == 0 || strref == -1 ? 0xF0008F : strref);
    case 50:
      SetToken("EXPERIENCEAMOUNT", Decimal(value1));
      return composed(str(0xF0009E, true));
    case 51: return local(value1 == 1 ? 0xF000BA : 0xF000BB);
    case 56: return local(0xF000C6);
    case 63: case 75:
      shared(kind == 63 ? 0xF000B2 : 0xF000B3);
      return soundEvent(43);
    case 64: return shared(0xF0005F);
    case 65: return shared(0xF00085);
    case 69: return shared(0xF000CB);
    case 72: return shared(0xF000B4);
    case 73: return shared(0xF0009B);
    case 74: return local(0xF000C2);
    case 76: return shared(0xF000B6);
    case 78: return shared(0xF000B7);
    case 79:
      SetToken("LEVELDIF", Decimal(value1));
      return composed(str(0xF000C9, true));
    case 80: return shared(0xF000C7);
    case 81: return shared(0xF000B0);
    case 82: {
      CString line = str(0xF000AE, true);
      // A value1 of 3 adds ": ", the second string and " (3)" to the line; 0 leaves the first
      // string alone.
      if (value1 != 0) {
        CString crippling;
        crippling.Format(": %s (%d)", str(0xF0006C).GetString(), value1);
        line += crippling;
      }
      return composed(line);
    }
    case 83: return shared(0xF000AF);
    case kWildMagicKind: {
      CString line = str(kWildMagicKind, true);
      Join(line, " ", str(strref));
      return composed(line);
    }
    default:
      return;  // 29, 42..47, 59 and unknown kinds show nothing
  }
}
