// The difficulty levels 1..7, story and nightmare modes, and the difficulty a saved game brings.
#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>

#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessages.h"

namespace {

struct DifficultyRow {
  int32_t multiplier;
  int32_t stored;
  const char* key;
  int8_t story;      // mode set when the modes apply; -1 leaves it
  int8_t nightmare;
};

// Levels 1..7: story mode, easy, normal, core rules, hard, insane, nightmare.
constexpr DifficultyRow kLevels[7] = {
    {-50, 1, "DIFFICULTY_LABEL_STORYMODE_MIXED", 1, 0},
    {-50, 1, "DIFFICULTY_LABEL_EASY_MIXED", 0, 0},
    {-25, 2, "DIFFICULTY_LABEL_NORMAL_MIXED", 0, 0},
    {0, 3, "DIFFICULTY_LABEL_CORERULES_MIXED", 0, 0},
    {50, 4, "DIFFICULTY_LABEL_HARD_MIXED", 0, 0},
    {100, 5, "DIFFICULTY_LABEL_INSANE_MIXED", 0, 0},
    {100, 5, "DIFFICULTY_LABEL_LEGACYOFMORAK_MIXED", 0, 1},
};

// The interface text of a key through the interface's Lua function `t`.
// The call is protected: a missing or failing `t` gives the empty text.
std::string InterfaceText(const char* key) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return {};
  int top = lua_gettop(L);
  std::string text;
  lua_getglobal(L, "t");
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, key);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
      if (const char* s = lua_tostring(L, -1)) text = s;
    } else {
      const char* message = lua_tostring(L, -1);
      vortan::LogError("Difficulty label %s: %s", key, message != nullptr ? message : "(error)");
    }
  }
  lua_settop(L, top);
  return text;
}

// Updates the global variable, or adds it when the game has none of that name.
void SetGlobalVariable(const char* name, int32_t value) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (CGameVariable* v = game->m_variables.FindVariable(name)) {
    v->m_intValue = value;
    return;
  }
  CGameVariable record;
  record.SetName(name);
  record.m_intValue = value;
  game->m_variables.SetVariable(record);
}

const CGameVariable* FindGlobal(const char* name) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_variables.FindVariable(name) : nullptr;
}

// The difficulty's announcements go where the party's messages go.
void Post(std::unique_ptr<CNetMessage> message) {
  CMerGame* game = vortan::GetGame();
  CNetMessageQueue* queue = game != nullptr ? game->m_pPartyMessageQueue : nullptr;
  if (queue == nullptr) queue = vortan::CurrentGameServices().queue;
  if (queue != nullptr) queue->Add(std::move(message));
}

void PostGlobal(const char* name, int32_t value, int32_t from = -1) {
  Post(std::make_unique<CNetMessageSetVariable>("GLOBAL", name, value, 0, from, from));
}

// The host tells every player which difficulty now holds.
constexpr uint32_t kDifficultyNotice = 0xF003B5;
constexpr uint32_t kNoticeColour = 0xBED7D7;
void PostDifficultyNotice(const std::string& label) {
  Post(std::make_unique<CNetMessageDisplayText>(GetStrrefText(kDifficultyNotice).GetString(), label, kNoticeColour,
                                                kNoticeColour));
}

void AnnounceModes() {
  vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && s.handler != nullptr) s.handler->SendDifficultyModes();
}

}  // namespace

int32_t CGameOptions::GetDifficulty(bool raw) const {
  if (raw) return m_nDifficultyLevel;
  if (m_bStoryMode != 0) return 1;
  if (m_bNightmareMode != 0) return 5;
  return m_nDifficultyLevel;
}

void CGameOptions::SetStoryMode(int32_t on) {
  m_bStoryMode = on;
  AnnounceModes();
  SetGlobalVariable("WQ_STORY_MODE", on != 0 ? 1 : 0);
  PostGlobal("WQ_STORY_MODE", on != 0 ? 1 : 0);
  if (on == 1 && vortan::SessionHost(vortan::CurrentGameServices()))
    PostDifficultyNotice(InterfaceText(kLevels[0].key));
}

void CGameOptions::SetNightmareMode(int32_t on) {
  m_bNightmareMode = on;
  AnnounceModes();
  SetGlobalVariable("WQ_NIGHTMARE_MODE", on != 0 ? 1 : 0);
  PostGlobal("WQ_NIGHTMARE_MODE", on != 0 ? 1 : 0);
}

std::string CGameOptions::GetDifficultyLabel(int32_t level, bool applyModes) {
  // Outside the arena mode a change of level never switches story mode
  // while nightmare mode holds.
  if (vortan::EngineMode() != 2 && m_bNightmareMode != 0) applyModes = false;
  std::string label;
  if (level >= 1 && level <= 7) {
    const DifficultyRow& row = kLevels[level - 1];
    m_nDifficultyMultiplier = row.multiplier;
    m_nDifficultyLevel = row.stored;
    label = InterfaceText(row.key);
    if (applyModes) {
      SetStoryMode(row.story);
      SetNightmareMode(row.nightmare);
    }
  }
  vortan::GameServices s = vortan::CurrentGameServices();
  const bool host = vortan::SessionHost(s);
  if (m_nMPDifficultyMultiplier != m_nDifficultyMultiplier) {
    if (host) PostDifficultyNotice(label);
    m_nMPDifficultyMultiplier = m_nDifficultyMultiplier;
  }
  SetGlobalVariable("GameDifficulty", level);
  PostGlobal("GameDifficulty", level);
  if (host && s.handler != nullptr) s.handler->SendSessionSettings();
  if (m_bStoryMode == 1) m_nDifficultyMultiplier = -50;
  if (m_bNightmareMode == 1) m_nDifficultyMultiplier = 100;
  return label;
}

void CMerGame::ApplyDifficultyFromGame() {
  int32_t level = m_options.GetDifficulty(false);
  if (const CGameVariable* v = FindGlobal("GameDifficulty")) {
    level = v->m_intValue;
  } else {
    // Older games hold no level: the effective one moves to the 1..7 scale.
    level += 1;
    SetGlobalVariable("GameDifficulty", level);
  }
  const int32_t leader = GetGroupLeaderId();
  PostGlobal("GameDifficulty", level, leader);
  m_options.GetDifficultyLabel(level, false);
  int32_t story = 0;
  if (const CGameVariable* v = FindGlobal("WQ_STORY_MODE")) {
    story = v->m_intValue != 0 ? 1 : 0;
    m_options.m_bStoryMode = story;
  } else {
    SetGlobalVariable("WQ_STORY_MODE", 0);
    m_options.m_bStoryMode = 0;
  }
  PostGlobal("WQ_STORY_MODE", story, leader);
  if (m_options.m_bStoryMode == 1) m_options.m_nDifficultyMultiplier = -50;
  int32_t nightmare = 0;
  if (const CGameVariable* v = FindGlobal("WQ_NIGHTMARE_MODE")) {
    nightmare = v->m_intValue != 0 ? 1 : 0;
    m_options.m_bNightmareMode = nightmare;
  } else {
    // A game without the variable keeps the flag set before it was read.
    SetGlobalVariable("WQ_NIGHTMARE_MODE", 0);
  }
  PostGlobal("WQ_NIGHTMARE_MODE", nightmare, leader);
  if (m_options.m_bNightmareMode == 1) m_options.m_nDifficultyMultiplier = 100;
}
