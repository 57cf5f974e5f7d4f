// The chapter screen: loading a text-screen table, its background, scroll, music, narration and pictures, and done by kind.
#include "screens/frontend/chapter/ScreenChapter.h"

#include <SDL2/SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/ScriptObjectSpec.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "creature/WorldMessages.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Containers.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "framework/screen/ScreenHost.h"
#include "net/NetMessages.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "render/image/VideoHelpers.h"
#include "rules/tables/RulesText.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuTable.h"

namespace {

// Runs the full-screen text pages: chapter texts, dreams, credits and in-game text screens. A way
// in sets m_nKind and m_pNextEngine, releases the old text, loads a table into m_textList,
// m_images and m_nSong, and pushes a menu, which gets its text and picture names through script
// globals. While the screen is active, UpdateLogic starts the music and steps narration and
// pictures, and Draw completes the wait for other players. OnDoneButtonClick ends the text
// according to its kind, and GoOn switches to m_pNextEngine.
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kTableType = 1012;
constexpr int32_t kMosType = 1004;
constexpr uint32_t kStrChapterZeroTitle = 16202;
constexpr uint32_t kStrChapterTitle = 15873;
constexpr uint32_t kStrChapterHeld = 0xF0050C;
constexpr uint32_t kStrTextScreenHeld = 0xF00510;
// Counted in UpdateLogic calls, not in milliseconds, so the pace of the pictures follows the rate
// of the logic steps.
constexpr int32_t kImageSteps = 421;
constexpr int32_t kMaxChapter = 31;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }
CMerGame* Game() { return Links().game; }

void StartSong(int32_t song, int32_t mode) {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->StartSong(song, mode, 0);
}

// Compares without regard to case. The final test holds only when both strings end together, so
// "25ecred" does not match "25ecredNORM".
bool SameText(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

CString DecimalText(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return CString(text);
}

void SetGameVariable(CMerGame& game, const char* name, int32_t value) {
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  game.m_variables.SetVariable(v);
}

// A variable that was never set reads as 0, so an unnamed dream then looks for DRMTXT0.
int32_t GameVariable(CMerGame& game, const char* name) {
  const CGameVariable* v = game.m_variables.FindVariable(name);
  return v != nullptr ? v->m_intValue : 0;
}

}  // namespace

CScreenChapter::CScreenChapter() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

void CScreenChapter::OnStartup() {
  for (int32_t i = 0; i < kBasicKeymapSize; ++i) {
    m_pressedKeys[i] = 0;
    m_keyTable[i].m_nRepeatCount = 0;
  }
}

// ---- loading a text ----

bool CScreenChapter::LoadTextScreen(const CResRef& table) {
  // Everything kept from the previous text is reset before the early return, so a failed load
  // leaves no old lines, pictures, song or bonus behind.
  m_resTextScreen = table;
  m_textList.clear();
  m_images.clear();
  m_bHasText = false;
  m_nSong = -1;
  m_resBonus = CResRef();
  m_nImageTicks = 0;
  m_nImageIndex = 0;
  // UpdateLogic holds the narration back until Draw has run once for the new text.
  m_bDrawn = 0;
  CMerGame* game = Game();
  if (game == nullptr || !table.IsValid()) return false;
  // These values stand when the first party member cannot be resolved, so the table is still
  // evaluated without a leader.
  uint8_t race = 1, cls = 2;
  if (CGameSprite* leader = vortan::ResolveCreature(game->GetPartyMemberId(0))) {
    race = leader->GetAIType().m_Race;
    cls = leader->GetAIType().m_Class;
  }
  // The reputation is kept times ten; the tables read whole points.
  const uint16_t reputation = uint16_t(std::max<int32_t>(0, game->m_nReputation / 10));
  // A stored reputation of 125 is passed as 12, because the division drops the remainder, and a
  // negative one as 0. m_resBonus is kept past ReleaseText, because OnDoneButtonClick needs it
  // after a dream.
  std::unique_ptr<CSwitchNumberList> list = game->m_rules.ResolveSwitchTable(table, race, cls, reputation, m_resBonus);
  for (POSITION at = list ? list->GetHeadPosition() : nullptr; at != nullptr;)
    m_textList.push_back(uint32_t(CSwitchNumberList::Number(list->GetNext(at))));
  m_nSong = game->m_rules.GetSongFromTable(table);
  CResRef pictureName;
  CPtrList pictures(10);
  game->m_rules.ResolveSwitchTableList(table, race, cls, reputation, pictureName, pictures);
  for (POSITION at = pictures.GetHeadPosition(); at != nullptr;) {
    // The list holds bare pointers that belong to this loop: each name is copied into m_images and
    // then deleted. GetNext has already moved the position on by then.
    auto* name = static_cast<CResRef*>(pictures.GetNext(at));
    m_images.emplace_back(name->ToString().GetString());
    delete name;
  }
  // Only text lines count as success; a table that yields just a song or pictures still returns
  // false.
  m_bHasText = !m_textList.empty();
  return m_bHasText;
}

// Publishes the loaded text as well as the background, so it must run after LoadTextScreen. It
// also restarts the scroll clock and the narration.
void CScreenChapter::SetChapterBackground(int32_t n) {
  m_nBackground = n;
  if (lua_State* L = vortan::LuaState()) {
    lua_getglobal(L, "setChapterBackground");
    if (lua_isfunction(L, -1)) {
      lua_pushinteger(L, n);
      vortan::ui::CallMenuLua(L, 1, 0, nullptr);
    } else {
      // The value fetched by lua_getglobal has to come off again when it is not a function, or the
      // Lua stack would grow with each call.
      lua_pop(L, 1);
    }
  }
  std::string text;
  // Entry 0 is left out of the scroll. With entries A, B and C the text becomes B, a blank line,
  // then C; the narration starts at index 1 to match.
  for (size_t i = 1; i < m_textList.size(); ++i) {
    if (i > 1) text += "\n\n";
    text += GetStrrefText(m_textList[i]).GetString();
  }
  vortan::world::SetGlobalString("text_CHAPTERSCROLL", text);
  vortan::world::SetGlobalNumber("text_CHAPTERSCROLL_timeStart", double(SDL_GetTicks()));
  vortan::world::SetGlobalNumber("text_CHAPTERSCROLL_auto", 1);
  m_nNarrationIndex = 1;
}

// The default value of the 2DA table picks the page: a leading '*' names an epilogue picture, the
// name of an existing MOS resource becomes the background, and otherwise its number does. A
// default of 3 with no such resource gives background 53; text that is not a number counts as 0
// and gives 50.
bool CScreenChapter::ShowTableText(bool credits) {
  if (!m_bHasText) return false;
  C2DATable table;
  vortan::Load2DA(table, m_resTextScreen);
  const std::string value = table.m_default.GetString();
  m_nTextNumber = 0;
  if (std::sscanf(value.c_str(), "%d", &m_nTextNumber) != 1) m_nTextNumber = 0;
  if (!value.empty() && value[0] == '*') {
    // Credits leave the channel volumes as they are; only other epilogue pages set these three to
    // 0.
    if (!credits) {
      if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) {
        for (int32_t channel : {1, 17, 16}) mixer->SetChannelVolume(channel, 0);
      }
    }
    vortan::world::SetGlobalString("epilogueImage", value.substr(1));
    SetChapterBackground(63);
    PushMenuByName("EPILOGUE");
    StartSong(83, 3);
  } else if (!value.empty() && dimmFindResource(CResRef(value.c_str()), kMosType, false) != nullptr) {
    vortan::world::SetGlobalString("chapterBackground", value);
    SetChapterBackground(62);
    PushMenuByName("CHAPTER");
  } else {
    SetChapterBackground(50 + m_nTextNumber);
    PushMenuByName("CHAPTER");
  }
  return true;
}

// ---- the ways in ----

void CScreenChapter::ShowChapter(const char* name) {
  m_nKind = 0;
  m_pNextEngine = static_cast<CVortanEngine*>(Links().world);
  CMerGame* game = Game();
  m_nChapter = std::clamp(game != nullptr ? game->GetChapter() : 0, 0, kMaxChapter);
  if (vortan::EngineMode() == 2) {
    CString title;
    if (m_nChapter == 0) {
      title = GetStrrefText(kStrChapterZeroTitle);
    } else {
      vortan::SetRulesToken("CurrentChapter", DecimalText(m_nChapter));
      title = GetStrrefText(kStrChapterTitle);
    }
    // Set as a value, never run as code: the title is talk-table text.
    vortan::world::SetGlobalString("text_CHAPTERSCROLL_title", title.GetString());
  }
  // The previous text goes, but opening a chapter is not this player's
  // done: a client tells the host only when the chapter is closed.
  ReleaseText();
  if (name != nullptr && name[0] != '\0') {
    LoadTextScreen(CResRef(name));
    SetChapterBackground(game != nullptr && game->m_bArenaCampaign != 0 ? 20 : m_nChapter);
  }
  PushMenuByName("CHAPTER");
  if (CScreenWorld* world = Links().world) world->m_bGameStarting = 0;
}

// Both credits names load the same table and differ only in where they lead: "25ecred" goes on to
// the start engine, "25ecredNORM" to the movies. Any other name returns to the world.
void CScreenChapter::StartTextScreen(const char* name) {
  const char* shown = name != nullptr ? name : "";
  m_nKind = 5;
  if (SameText(shown, "25ecred")) {
    m_nKind = 3;
  } else if (SameText(shown, "25ecredNORM")) {
    m_nKind = 4;
    shown = "25ecred";
  }
  switch (m_nKind) {
    case 3: m_pNextEngine = Links().start; break;
    case 4: m_pNextEngine = static_cast<CVortanEngine*>(Links().movies); break;
    default: m_pNextEngine = static_cast<CVortanEngine*>(Links().world); break;
  }
  // A new text is not this player's done: the host waits for that.
  ReleaseText();
  LoadTextScreen(CResRef(shown));
  ShowTableText(m_nKind == 3 || m_nKind == 4);
}

int32_t CScreenChapter::ShowDream(bool room, const char* name) {
  m_nKind = room ? 2 : 1;
  // A dream at an inn returns to the store it was rented in.
  vortan::ScreenHost* host = vortan::GetScreenHost();
  // The active engine is read here, before any switch to this screen. If this screen is already
  // active it cannot be its own way back, so the world is used instead.
  CVortanEngine* active = host != nullptr ? host->ActiveEngine() : nullptr;
  m_pNextEngine = room && active != nullptr && active != this ? active : static_cast<CVortanEngine*>(Links().world);
  ReleaseText();
  if (name != nullptr && name[0] != '\0') {
    LoadTextScreen(CResRef(name));
    return ShowTableText(false) ? 1 : 0;
  }
  CMerGame* game = Game();
  // With DREAM at 3 the table is DRMTXT3 and the background 53. A table without text returns 0 and
  // pushes no menu.
  m_nTextNumber = game != nullptr ? GameVariable(*game, "DREAM") : 0;
  char table[24];
  std::snprintf(table, sizeof table, "DRMTXT%d", m_nTextNumber);
  if (!LoadTextScreen(CResRef(table))) return 0;
  SetChapterBackground(50 + m_nTextNumber);
  PushMenuByName("CHAPTER");
  return 1;
}

// Takes the first number to try in n and leaves the first one that has a table. In chapter 4,
// starting from 2 with only DRMTXT4 present, n ends as 4; once n passes the chapter it becomes -1.
void CScreenChapter::FindDreamText(int32_t& n) {
  CMerGame* game = Game();
  const int32_t chapter = game != nullptr ? game->GetChapter() : 0;
  char table[24];
  for (;; ++n) {
    if (n > chapter) {
      n = -1;
      return;
    }
    std::snprintf(table, sizeof table, "DRMTXT%d", n);
    if (dimmFindResource(CResRef(table), kTableType, false) != nullptr) return;
  }
}

void CScreenChapter::HoldWorld(uint32_t notice) {
  if (CScreenWorld* world = Links().world) world->HoldForTextScreen(notice);
}

// The variable is set and the clients are told even when no name is given; only the hold, the page
// and the switch depend on the name. The number sent is limited to one byte, so 300 goes out as
// 255 while the variable keeps 300.
void CScreenChapter::SetChapterAndShow(int32_t chapter, const char* name) {
  CMerGame* game = Game();
  if (game != nullptr) SetGameVariable(*game, "CHAPTER", chapter);
  const bool named = name != nullptr && name[0] != '\0';
  if (named) HoldWorld(kStrChapterHeld);
  // The host tells every client (u8 chapter, the text screen's name); a
  // client's own chapter comes from that announcement.
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && s.handler != nullptr)
    s.handler->SendChapter(uint8_t(std::clamp(chapter, 0, 255)), name != nullptr ? name : "");
  if (!named) return;
  ShowChapter(name);
  SwitchToEngine(this);
}

void CScreenChapter::ShowTextScreenInGame(const char* name) {
  // The hold comes before the check for an empty name, so the host's world is held even when this
  // player sees no page.
  HoldWorld(kStrTextScreenHeld);
  // The host's announcement in the layout the clients' receiver reads (a
  // counted name; an empty one only asks for their done).
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && s.handler != nullptr) s.handler->SendTextScreen(name != nullptr ? name : "");
  if (name == nullptr || name[0] == '\0') return;
  StartTextScreen(name);
  SwitchToEngine(this);
}

// ---- ending ----

void CScreenChapter::ReleaseText() {
  m_textList.clear();
  m_bHasText = false;
  m_sndNarration.Stop();
  m_nNarrationIndex = -1;
}

// Releases the text and, on a client, also sends the done signal that the host looks for in Draw
// and in the wait after a room dream.
void CScreenChapter::EndText() {
  ReleaseText();
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionClient(s)) vortan::SessionWaits().SendSync('S', '1');
}

// Falls back to the world when no next engine was set, and never switches this screen to itself.
void CScreenChapter::GoOn() {
  CVortanEngine* next = m_pNextEngine != nullptr ? m_pNextEngine : static_cast<CVortanEngine*>(Links().world);
  if (next != nullptr && next != this) SwitchToEngine(next);
}

void CScreenChapter::OnDoneButtonClick() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = Game();
  switch (m_nKind) {
    case 0:
    case 3:
    case 4:
      EndText();
      if (m_nKind == 3) {
        if (auto* start = dynamic_cast<CScreenStart*>(Links().start)) start->m_nEngineState = 0;
      }
      break;
    case 1:
    case 2: {
      CGameSprite* leader = game != nullptr ? vortan::ResolveCreature(game->GetGroupLeaderId()) : nullptr;
      if (leader == nullptr) break;
      if (m_resBonus.IsValid()) leader->AddKnownSpell(m_resBonus, true);
      EndText();
      // The host of a room dream blocks here, pumping messages until the players have signalled or
      // the session ends. Only then is the hard pause lifted and the saved listen-to-join setting
      // restored.
      if (m_nKind == 2 && vortan::SessionHost(s)) {
        ISessionWaits& waits = vortan::SessionWaits();
        while (waits.SessionLasts() && !waits.PlayersSignalled('S', '1')) waits.Pump();
        if (CScreenWorld* world = Links().world) {
          world->m_bHardPaused = 0;
          if (game != nullptr) game->m_sessionSettings.SetListenToJoin(world->m_nSavedListenToJoin != 0, true);
        }
      }
      break;
    }
    default:
      EndText();
      // Only this kind of text waits without blocking: the flag keeps the screen open, and Draw
      // calls GoOn once the wait is over.
      if (vortan::SessionActive(s)) m_bWaitingForPlayers = 1;
      break;
  }
  // Either page may be the one on show, so both menus are popped.
  PopMenuByName("CHAPTER");
  PopMenuByName("EPILOGUE");
  if (m_bWaitingForPlayers != 0) {
    PushMenuByName("CHAPTER_WAITING_FOR_PROVIDER");
    return;
  }
  GoOn();
}

bool CScreenChapter::IsReplayButtonClickable() { return !vortan::SessionActive(vortan::CurrentGameServices()); }

void CScreenChapter::OnReplayButtonClick() {
  m_sndNarration.Stop();
  vortan::world::SetGlobalNumber("text_CHAPTERSCROLL_timeStart", double(SDL_GetTicks()));
  vortan::world::SetGlobalNumber("text_CHAPTERSCROLL_auto", 1);
  m_nNarrationIndex = 1;
  m_nImageIndex = 0;
}

// ---- activation and the steps ----

void CScreenChapter::OnActivate() {
  m_font.SetResRef(CResRef("TALMIR"));
  if (CGameCursor* cursor = Links().cursor) {
    cursor->SetCursor(0, false, -1);
    cursor->SetVisible(true);
  }
  SetCursorKind(0);
  // UpdateLogic counts this down to 0 in ten calls and starts the music on the eleventh.
  m_nMusicDelay = 10;
  StartSong(-1, 5);
  m_bWaitingForPlayers = 0;
  m_bContinueReceived = 0;
}

void CScreenChapter::OnDeactivate() {
  CMerGame* game = Game();
  // Without a game the mode is -1, which matches none of the checks below.
  const int32_t mode = game != nullptr ? game->m_nInteractionMode : -1;
  if (CGameCursor* cursor = Links().cursor) {
    if (mode == 0x1016E || mode == 0x3016E) cursor->SetVisible(false);
  }
  SetCursorKind(0);
  vortan::ui::ClearMenuFocus();
  if (mode == 0x182 || mode == 0x502) vortan::WorldMessages().EndDialog(0, 0);
  StartSong(-1, 5);
  // The screen can be left from any of its pages, so all three menus are popped.
  PopMenuByName("CHAPTER");
  PopMenuByName("EPILOGUE");
  PopMenuByName("CHAPTER_WAITING_FOR_PROVIDER");
}

// Picks the music by kind and engine mode; in mode 2 an even chapter gets 41 and an odd one, such
// as 3, gets 42. In-game text screens get nothing here and rely on the song of their table.
void CScreenChapter::StartMusic() {
  const int32_t variant = vortan::EngineMode();
  switch (m_nKind) {
    case 0:
      if (variant == 2) {
        StartSong(m_nChapter % 2 == 0 ? 41 : 42, 5);
      } else if (variant == 0) {
        StartSong(m_nChapter == 0 ? 1 : 5, 5);
        StartSong(51, 3);
      } else {
        StartSong(-1, 3);
      }
      break;
    case 1:
    case 2:
      if (variant == 0) {
        StartSong(5, 5);
        StartSong(51, 3);
      } else {
        StartSong(-1, 3);
      }
      break;
    case 3:
    case 4: {
      char campaign[64] = {};
      GetOptionString("Program Options", "Active Campaign", "", campaign, sizeof campaign);
      if (campaign[0] != '\0') {
        StartSong(74, 1);
      } else {
        StartSong(82, 1);
        if (variant == 1) {
          if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(false);
        }
      }
      break;
    }
    default:
      break;
  }
}

void CScreenChapter::UpdateLogic() {
  if (m_nMusicDelay > 0) {
    --m_nMusicDelay;
  } else if (m_nMusicDelay == 0) {
    if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(true);
    StartMusic();
    // The table's own song is requested after the one chosen by kind; -1 means that the table
    // names none.
    if (m_nSong != -1) StartSong(m_nSong, 3);
    // Below zero neither branch runs, so the music is started once per activation.
    m_nMusicDelay = -1;
  }

  if (m_bDrawn != 0 && m_bHasText && m_nNarrationIndex > 0 && !m_sndNarration.IsPlaying()) {
    if (size_t(m_nNarrationIndex) < m_textList.size()) {
      vortan::TalkSound sound;
      CTalkTable* talk = vortan::ApplicationTalkTable();
      m_sndNarration.Stop();
      if (talk != nullptr && talk->LookupSound(m_textList[size_t(m_nNarrationIndex)], sound) &&
          sound.resRef.IsValid()) {
        m_sndNarration.SetResRef(sound.resRef);
        m_sndNarration.Play(0);
      }
      // The index moves on even when a line has no sound, so silent lines are passed at one per
      // call. Four entries try 1, 2 and 3, and then the index becomes -1.
      ++m_nNarrationIndex;
    } else {
      m_nNarrationIndex = -1;
    }
  }

  if (!m_images.empty()) {
    if (m_nImageTicks >= kImageSteps) {
      m_nImageTicks = 0;
      // One step past the last picture shows none (and reads none).
      if (size_t(m_nImageIndex) < m_images.size())
        vortan::world::SetGlobalString("epilogueImage", m_images[size_t(m_nImageIndex)]);
      // The index may equal the number of pictures for one interval before it wraps. With two
      // pictures it runs 0, 1, 2 and back to 0, and at 2 the global keeps its last value.
      if (size_t(++m_nImageIndex) > m_images.size()) m_nImageIndex = 0;
    } else {
      ++m_nImageTicks;
    }
  }
  SetCursorKind(0);
}

// Besides marking the page as drawn, this is polled to end the wait for the other players. The
// host resumes the world and broadcasts the go-ahead once they have signalled; a client leaves
// when that message arrives.
void CScreenChapter::Draw() {
  CMerGame* game = Game();
  if (game != nullptr) game->ProcessPendingSave();
  m_bDrawn = 1;
  if (m_bWaitingForPlayers == 0) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  ISessionWaits& waits = vortan::SessionWaits();
  if (vortan::SessionHost(s)) {
    if (!waits.PlayersSignalled('S', '1')) return;
    m_bWaitingForPlayers = 0;
    PopMenuByName("CHAPTER_WAITING_FOR_PROVIDER");
    if (CScreenWorld* world = Links().world) world->ResumeAfterTextScreen();
    waits.Broadcast('t', 'c', {});
    GoOn();
    return;
  }
  // The message is remembered in a flag that OnActivate clears, so a go-ahead from an earlier text
  // does not end a new wait.
  if (m_bContinueReceived == 0 && waits.HostSent('t', 'c')) m_bContinueReceived = 1;
  if (m_bContinueReceived == 0) return;
  m_bWaitingForPlayers = 0;
  PopMenuByName("CHAPTER_WAITING_FOR_PROVIDER");
  GoOn();
}

void CScreenChapter::OnLeftButtonDown(int32_t, int32_t) {
  if (CGameCursor* cursor = Links().cursor) cursor->SetPressed(true);
}

void CScreenChapter::OnLeftButtonUp(int32_t, int32_t) {
  if (CGameCursor* cursor = Links().cursor) cursor->SetPressed(false);
}

void CScreenChapter::OnKeyDown(int32_t count) {
  // Reads at most kBasicKeymapSize entries, whatever count says, so the loop stays inside the key
  // array.
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    // These are the key codes of Return and Escape. The return afterwards ignores the remaining
    // keys, so pressing both together finishes the text only once.
    if (key == 13 || key == 27) {
      OnDoneButtonClick();
      return;
    }
    if (key == kPrintScreenKey) vortan::RequestScreenshot();
  }
}
