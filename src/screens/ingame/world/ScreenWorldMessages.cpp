// The world screen's message box: coloured lines into the menus' Lua text, the combat log, the dialog text and the chat.
#include <cstdio>
#include <lua.hpp>
#include <string>
#include <vector>

#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"

namespace {

bool GameInProgress() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_bGameLoaded != 0;
}

// Drops the oldest line of a message text: what follows the first line
// break that starts a coloured line. False when there is none.
bool DropOldestLine(std::string& text) {
  const size_t at = text.find("\n^0x");
  if (at == std::string::npos) return false;
  text.erase(0, at + 1);
  return true;
}

// Keeps the newest `bound` entries of a history, oldest first out.
template <typename T>
void KeepNewest(std::vector<T>& lines, size_t bound) {
  if (lines.size() > bound) lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() - bound));
}

// Appends a line to the combat log and trims it: one entry per added line
// once the log holds more than the line limit and ten.
void AppendCombatLog(const std::string& line, int32_t limit) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "combatLog");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "combatLog");
  }
  const int64_t n = int64_t(lua_rawlen(L, -1));
  lua_pushlstring(L, line.data(), line.size());
  lua_rawseti(L, -2, int(n + 1));
  lua_pop(L, 1);
  if (n - 10 > limit) {
    char statement[64];
    std::snprintf(statement, sizeof statement, "table.remove(combatLog, %lld)", static_cast<long long>(n - limit));
    vortan::world::RunStatement(statement);
  }
}

// Entry n + 1 of the dialog's replies: {marker, text}.
void AppendReply(int32_t marker, const std::string& line) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "worldPlayerDialogChoices");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "worldPlayerDialogChoices");
  }
  lua_pop(L, 1);
  const int n = int(vortan::world::EvaluateNumber("#worldPlayerDialogChoices")) + 1;
  lua_getglobal(L, "worldPlayerDialogChoices");
  lua_newtable(L);
  lua_pushnumber(L, marker);
  lua_setfield(L, -2, "marker");
  lua_pushlstring(L, line.data(), line.size());
  lua_setfield(L, -2, "text");
  lua_rawseti(L, -2, n);
  lua_pop(L, 1);
}

}  // namespace

int32_t CScreenWorld::StringBufferLimit() {
  const int32_t v = GetOptionInt("Program Options", "String Buffer", 256);
  return v < 1 || v > 32767 ? 256 : v;
}

std::string CScreenWorld::ColourPart(uint32_t colour, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "^%#010x", colour | 0xFF000000u);
  return std::string(head) + text + "^-";
}

void CScreenWorld::DisplayText(const CString& speaker, const CString& text, int32_t marker, int32_t) {
  DisplayTextColored(speaker, text, kWhite, kWhite, marker);
}

int32_t CScreenWorld::DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor,
                                         uint32_t textColor, int32_t marker, int32_t, int32_t, int32_t cont) {
  if (GetOptionInt("Game Options", "Disable Display Text", 0) != 0) return 0;
  const std::string n = name.GetString(), t = text.GetString();
  // The plain line goes to the log and the screen's history as well, with
  // or without a game (the console and the tests read them).
  std::string plain = n.empty() ? t : n + ": " + t;
  vortan::LogInfo("%s", plain.c_str());
  m_messages.push_back(std::move(plain));
  m_coloredLines.push_back({n, t, nameColor, textColor});
  KeepNewest(m_messages, kKeptHistoryLines);
  KeepNewest(m_coloredLines, kKeptHistoryLines);

  const std::string colouredName = ColourPart(nameColor, n);
  const std::string colouredText = ColourPart(textColor, t);
  if (!GameInProgress()) return 0;
  std::string line;
  if (!n.empty()) line = colouredName + ": ";
  if (!t.empty()) line += colouredText;

  if (marker != -1) {
    if (!line.empty()) {
      AppendReply(marker, line);
      vortan::world::CallGlobal("resizeDialog");
    }
    return 0;
  }
  if (!line.empty()) {
    AppendToMessageBox("worldMessageBoxText", "worldMessageBoxLength", line, true);
    if (m_bDialogOpen != 0) {
      std::string part;
      if (vortan::world::GetGlobalNumber("engine_mode") == 2) {
        part = "\n" + line;
      } else {
        if (!n.empty()) part = colouredName + (cont == 0 ? "\n" : " ");
        if (!t.empty()) part += colouredText;
      }
      if (cont == 0) {
        vortan::world::SetGlobalString("worldNPCDialogText", part);
        m_bNewParagraph = 1;
      } else {
        std::string dialog = vortan::world::GetGlobalString("worldNPCDialogText");
        dialog += m_bNewParagraph != 0 ? "\n\n" : "\n";
        m_bNewParagraph = 0;
        vortan::world::SetGlobalString("worldNPCDialogText", dialog + part);
      }
      vortan::world::CallGlobal("resizeDialog");
    }
  }
  vortan::world::SetGlobalNumber("chatboxScrollToBottom", 1);
  return 0;
}

void CScreenWorld::AppendToMessageBox(const char* textGlobal, const char* countGlobal, const std::string& line,
                                      bool combatLog) {
  const int32_t limit = StringBufferLimit();
  std::string text = vortan::world::GetGlobalString(textGlobal);
  if (combatLog) AppendCombatLog(line, limit);
  if (!text.empty()) text += "\n";
  text += line;
  int32_t count = int32_t(vortan::world::GetGlobalNumber(countGlobal));
  if (count != limit) ++count;
  else DropOldestLine(text);
  // Each line the character limit drops is one line fewer held.
  while (text.size() >= kMessageBoxCharLimit && DropOldestLine(text))
    if (count > 0) --count;
  vortan::world::SetGlobalNumber(countGlobal, count);
  vortan::world::SetGlobalString(textGlobal, text);
}

void CScreenWorld::AppendMessageBoxText(const CString& line) {
  vortan::LogInfo("%s", line.GetString());
  m_messages.emplace_back(line.GetString());
  m_chat.emplace_back(line.GetString());
  KeepNewest(m_messages, kKeptHistoryLines);
  KeepNewest(m_chat, kKeptHistoryLines);
  AppendToMessageBox("worldMessageBoxText", "worldMessageBoxLength", line.GetString(), true);
  AppendToMessageBox("mpChatText", "mpChatLength", line.GetString(), false);
  ++m_nChatLines;
  vortan::world::CallGlobal("updateMPChatPreview", line.GetString());
  vortan::world::SetGlobalNumber("mpChatboxScrollToBottom", 1);
  vortan::world::SetGlobalNumber("chatboxScrollToBottom", 1);
  vortan::world::CallGlobal("updateChatViewed");
}

void CScreenWorld::ClearChat() {
  m_chat.clear();
  vortan::world::SetGlobalString("mpChatText", "");
  vortan::world::SetGlobalNumber("mpChatLength", 0);
  vortan::world::SetGlobalEmptyTable("mpChatTable");
  m_nChatLines = 0;
}
