// The program's resource services: the options store, the one Lua state, the script API and the menu engine behind the resource manager's seam.
#pragma once

// Header-only on purpose: it joins libraries that the resource library does
// not link (options and Lua state of the application, script API, menus), so
// only the application, which links them all, includes it and installs it
// with vortan::SetResourceServices before dimmInitialize.

#include <lua.hpp>

#include <string>

#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceServices.h"
#include "scripting/ScriptApi.h"
#include "scripting/console/PartyInventoryApi.h"
#include "scripting/console/SessionConsoleApi.h"
#include "ui/MenuEngine.h"

namespace vortan {

class ProgramResourceServices : public ResourceServices {
 public:
  std::optional<std::string> GetOption(const std::string& section, const std::string& key) override {
    const char* v = GetOptionRaw(section.c_str(), key.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  void SetOption(const std::string& section, const std::string& key, const std::string& value) override {
    SetOptionString(section.c_str(), key.c_str(), value.c_str());
  }
  void EnumOptionsSection(const std::string& section,
                          const std::function<void(const std::string&, const std::string&)>& visit) override {
    ::EnumOptionsSection(
        section.c_str(),
        [](const char* key, const char* value, void* context) {
          (*static_cast<const std::function<void(const std::string&, const std::string&)>*>(context))(
              key ? key : "", value ? value : "");
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
  }

  void SetLanguageVisible(const std::string& code) override {
    lua_State* L = vortan::LuaState();
    if (!L) return;
    lua_getglobal(L, "setLanguageVisible");
    lua_pushstring(L, code.c_str());
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
  }
  bool IsLanguageVisible(const std::string& code) override {
    lua_State* L = vortan::LuaState();
    if (!L) return false;
    lua_getglobal(L, "languages");
    bool found = false;
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, code.c_str());
      found = !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
  }
  void SetTranslationFile(const std::optional<std::string>& code) override {
    lua_State* L = vortan::LuaState();
    if (!L) return;
    if (code)
      lua_pushstring(L, code->c_str());
    else
      lua_pushnil(L);
    lua_setglobal(L, "uiTranslationFile");
  }

  // The whole script API at once: the functions that reach the application
  // and its screens take their bodies here too, so the Lua that runs before
  // the console starts ("includes", the menus' own code) can call them.
  // They find no screen until the application has made them, and answer
  // as they do for an absent screen.
  void RegisterUiApi() override {
    lua_State* L = vortan::LuaState();
    RegisterMeridianApi(L);
    vortan::console::RegisterSessionConsoleApi(L);
    vortan::console::RegisterPartyInventoryApi(L);
  }
  void RunLuaFile(const std::string& baseName) override { ::RunLuaFile(vortan::LuaState(), baseName.c_str()); }
  std::optional<std::string> LoadMenuFile(CResource* menu) override {
    lua_State* L = vortan::LuaState();
    if (!L || !menu) return std::nullopt;
    // The resource form: the menu engine keeps the resource to reload and save it.
    if (::LoadMenuFile(L, menu)) return std::nullopt;
    if (!lua_isstring(L, -1)) return std::nullopt;
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }

  // No store platform is installed here: its refresh is done at once.
  void RefreshWorkshopItems() override {}
  std::string ApplicationName() override { return vortan::ApplicationName(); }
};

}  // namespace vortan
