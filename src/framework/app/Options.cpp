// Reading and writing the options file of the user folder.
#include "framework/app/Options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lua.hpp>

#include "framework/core/LuaSandbox.h"
#include "framework/app/Startup.h"
#include "framework/core/Log.h"
#include "framework/core/ReplacingFile.h"
#include "scripting/ScriptApi.h"

namespace {

std::string UserPath(const char* name) { return std::string(GetUserFolder().GetString()) + "/" + name; }

struct FileReader {
  FILE* file;
  bool firstRead;   // the '\n' that stands in for a skipped '#' line
  bool skippedHash;
  char buffer[4096];
};

const char* ReadFromFile(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<FileReader*>(data);
  if (reader->firstRead) {
    reader->firstRead = false;
    if (reader->skippedHash) {
      // Keeps line numbers of the chunk's errors right.
      reader->buffer[0] = '\n';
      *size = 1;
      return reader->buffer;
    }
  }
  if (feof(reader->file)) return nullptr;
  *size = fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
  return *size > 0 ? reader->buffer : nullptr;
}

void StoreOption(lua_State* L, const vortan::IniOptionLine& line) {
  lua_getglobal(L, "options");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushlstring(L, line.section.data(), line.section.size());
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlstring(L, line.section.data(), line.section.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushlstring(L, line.key.data(), line.key.size());
  lua_pushlstring(L, line.value.data(), line.value.size());
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void ReadOlderFile(lua_State* L, const char* baseName) {
  std::string name = std::string(baseName) + ".ini";
  FILE* file = OpenUserFile(name.c_str(), "rt");
  if (file == nullptr) return;
  // Lines are taken as data, never run: a line of the file cannot execute code.
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  int number = 0;
  while ((length = getline(&line, &capacity, file)) >= 0) {
    ++number;
    std::string_view text(line, static_cast<size_t>(length));
    if (text.find('\'') == std::string_view::npos) continue;
    vortan::IniOptionLine option;
    if (text.size() > 8191 || !vortan::ParseIniOptionLine(text, option)) {
      vortan::LogWarn("%s line %d: not a 'section','key','value' line; skipped", name.c_str(), number);
      continue;
    }
    StoreOption(L, option);
  }
  free(line);
  fclose(file);
}

// Skips blanks, then one item of an older options line.
bool ParseItem(std::string_view line, size_t& pos, std::string& out) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size()) return false;
  char quote = line[pos];
  out.clear();
  if (quote == '\'' || quote == '"') {
    ++pos;
    while (pos < line.size() && line[pos] != quote) {
      char c = line[pos++];
      if (c == '\n' || c == '\r') return false;
      if (c == '\\') {
        if (pos >= line.size()) return false;
        char e = line[pos++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          default: c = e; break;
        }
      }
      out += c;
    }
    if (pos >= line.size()) return false;  // no closing quote
    ++pos;
    return true;
  }
  // A bare number, as Lua would have read it.
  size_t start = pos;
  while (pos < line.size() && (isalnum(static_cast<unsigned char>(line[pos])) || line[pos] == '.' ||
                               line[pos] == '-' || line[pos] == '+')) {
    ++pos;
  }
  if (pos == start) return false;
  out.assign(line.substr(start, pos - start));
  char* end = nullptr;
  strtod(out.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

namespace {
bool UserFileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(UserPath(name.c_str()), error) || error;
}
}  // namespace

FILE* OpenUserFile(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  return fopen(UserPath(name).c_str(), mode);
}

int luaL_loadfp(lua_State* L, FILE* file, const char* mode) {
  if (file == nullptr) {
    lua_pushfstring(L, "cannot %s %s: %s", "open", "file pointer", strerror(errno));
    return LUA_ERRFILE;
  }
  FileReader reader{file, true, false, {}};
  int c = getc(file);
  if (c == '#') {
    while ((c = getc(file)) != EOF && c != '\n') {
    }
    reader.skippedHash = true;
  } else if (c != EOF) {
    ungetc(c, file);
  }
  int status = lua_load(L, ReadFromFile, &reader, "@file pointer", mode);
  if (ferror(file)) {
    lua_settop(L, lua_gettop(L) - 1);
    lua_pushfstring(L, "cannot %s %s: %s", "read", "file pointer", strerror(errno));
    status = LUA_ERRFILE;
  }
  fclose(file);
  return status;
}

void LoadOptionsFile(const char* baseName) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  std::string name = std::string(baseName) + ".lua";
  // The temporary files of writers killed mid-write go at start, not only
  // at the next write.
  if (!std::string(GetUserFolder().GetString()).empty()) vortan::RemoveStaleTemporaryFiles(UserPath(name.c_str()));
  // Text only: a precompiled chunk in the options file could break the
  // interpreter's invariants.
  FILE* file = OpenUserFile(name.c_str(), "r");
  // A first start has neither file: that is no error, and the defaults are
  // what the player gets. Said once, and only when the older file is
  // missing too (it is read below when it is there).
  if (file == nullptr && errno == ENOENT && !UserFileExists(std::string(baseName) + ".ini")) {
    vortan::LogInfo("no options file yet; using defaults");
    return;
  }
  int status = luaL_loadfp(L, file, "t");
  const bool ran = status == LUA_OK;
  if (ran) {
    // The file runs under the time budget and the memory cap: a loop or an
    // allocation without end stops it with an error like any other.
    vortan::RememberGlobals(L);
    status = vortan::CallProtected(L, 0, 0, nullptr, true);
  }
  vortan::LogInfo("status: %d\n", status == LUA_OK ? 0 : 1);
  if (status == LUA_OK) {
    vortan::DropGlobalsSnapshot(L);
    return;
  }
  const char* message = lua_tostring(L, -1);
  vortan::LogInfo("error: %s\n", message != nullptr ? message : "(error)");
  lua_pop(L, 1);
  if (ran) {
    vortan::LogError("%s: the file failed while it ran; its settings are dropped", name.c_str());
    // A file that failed midway leaves no half of itself behind: the
    // globals it made are dropped (and the memory they hold), the built-in
    // ones it replaced come back, and the options start empty.
    vortan::ForgetNewGlobals(L);
    lua_newtable(L);
    vortan::SetGlobalRaw(L, "options");
  }
  ReadOlderFile(L, baseName);
}

void SaveOptionsIfChanged() {
  if (!vortan::OptionsChanged()) return;
  vortan::SetOptionsChanged(false);
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  std::string folder = GetUserFolder().GetString();
  if (folder.empty()) {
    vortan::LogError("Vortan.lua: no user folder to write the options into");
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string path = folder + "/Vortan.lua";
  // printIni writes into memory first: only a whole text goes to the disk,
  // and the replacing file reads exactly those bytes back before it puts
  // them over the old file. Each writer has its own temporary file beside
  // the target, so two programs on one user folder, a full disk or a kill
  // mid-write never leave a mixed or cut file.
  char* text = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&text, &size);
  if (file == nullptr) {
    vortan::LogError("%s: no memory to write the options into: %s", path.c_str(), strerror(errno));
    return;
  }
  int top = lua_gettop(L);
  bool ok = true;
  vortan::GetGlobalRaw(L, "printIni");
  if (!lua_isfunction(L, -1)) {
    vortan::LogError("printIni is not a function; %s left as it was", path.c_str());
    ok = false;
  } else {
    vortan::PushIniFile(L, file);
    lua_pushvalue(L, -1);
    lua_insert(L, top + 1);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      const char* message = lua_tostring(L, -1);
      vortan::LogError("printIni: %s; %s left as it was", message != nullptr ? message : "(error)", path.c_str());
      ok = false;
    }
    vortan::CloseIniFile(L, top + 1);
  }
  lua_settop(L, top);
  if (fclose(file) != 0 && ok) {
    vortan::LogError("%s: no memory to write the options into; left as it was", path.c_str());
    ok = false;
  }
  vortan::ReplacingFile out;
  if (ok && out.Open(path) && out.Write(text, size)) out.Commit();
  free(text);
}

namespace vortan {

bool ParseIniOptionLine(std::string_view line, IniOptionLine& out) {
  size_t pos = 0;
  std::string* items[3] = {&out.section, &out.key, &out.value};
  for (int i = 0; i < 3; ++i) {
    if (!ParseItem(line, pos, *items[i])) return false;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (i < 2) {
      if (pos >= line.size() || line[pos] != ',') return false;
      ++pos;
    }
  }
  if (pos < line.size() && line[pos] == ',') ++pos;
  while (pos < line.size() && isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  return pos == line.size();
}

}  // namespace vortan
