// What the resource manager takes from its neighbours: options, the script state's language table, the interface scripts and the menu loader.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <map>
#include <utility>
#include <vector>

class CResource;

namespace vortan {

// The resource manager's start-up and language code reach the options store,
// the Lua state (the `languages` table, `uiTranslationFile`), the script API,
// the menu engine and the application name through this one interface, so that
// they can run, and be tested, before those subsystems exist. The program
// installs the real one; until then the in-memory services below stand in.
class ResourceServices {
 public:
  virtual ~ResourceServices() = default;

  // Options store: section and key compare case-sensitively.
  virtual std::optional<std::string> GetOption(const std::string& section, const std::string& key) = 0;
  virtual void SetOption(const std::string& section, const std::string& key, const std::string& value) = 0;
  // Calls `visit` with every (key, value) of the section, in the store's order.
  virtual void EnumOptionsSection(const std::string& section,
                                  const std::function<void(const std::string&, const std::string&)>& visit) = 0;

  // The script state's table of installed languages (`setLanguageVisible`,
  // a field of `languages`) and the global `uiTranslationFile` (nullopt: nil).
  virtual void SetLanguageVisible(const std::string& code) = 0;
  virtual bool IsLanguageVisible(const std::string& code) = 0;
  virtual void SetTranslationFile(const std::optional<std::string>& code) = 0;

  // Script API registration and the include scripts' runner.
  virtual void RegisterUiApi() = 0;
  virtual void RunLuaFile(const std::string& baseName) = 0;
  // Loads the main menu file; answers the loader's error text, if any.
  virtual std::optional<std::string> LoadMenuFile(CResource* menu) = 0;

  // The store platform's refresh of subscribed workshop items; answers once
  // the refresh is done (at once when there is no platform).
  virtual void RefreshWorkshopItems() = 0;

  // The application name current now; it names the user folder.
  virtual std::string ApplicationName() = 0;
};

// Stand-in services: options in a map, the language table in a set, script
// and menu steps that only count their calls. Tests drive start-up with it.
class InMemoryResourceServices : public ResourceServices {
 public:
  std::optional<std::string> GetOption(const std::string& section, const std::string& key) override;
  void SetOption(const std::string& section, const std::string& key, const std::string& value) override;
  void EnumOptionsSection(const std::string& section,
                          const std::function<void(const std::string&, const std::string&)>& visit) override;
  void SetLanguageVisible(const std::string& code) override { languages.insert(code); }
  bool IsLanguageVisible(const std::string& code) override { return languages.count(code) != 0; }
  void SetTranslationFile(const std::optional<std::string>& code) override { translationFile = code; }
  void RegisterUiApi() override { ++uiApiRegistrations; }
  void RunLuaFile(const std::string& baseName) override { luaFilesRun.push_back(baseName); }
  std::optional<std::string> LoadMenuFile(CResource* menu) override;
  void RefreshWorkshopItems() override {}
  std::string ApplicationName() override { return applicationName; }

  // Sections keep their keys in insertion order, as the store enumerates them.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> options;
  std::set<std::string> languages;
  std::optional<std::string> translationFile;
  int uiApiRegistrations = 0;
  std::vector<std::string> luaFilesRun;
  std::vector<CResource*> menusLoaded;
  std::optional<std::string> menuError;  // what LoadMenuFile answers
  std::string applicationName = "Meridian Engine - Renewal Cut";
};

// The services in use; never null (the in-memory ones until one is set).
ResourceServices& GetResourceServices();
// Installs `services` (not owned); null restores the in-memory stand-in.
void SetResourceServices(ResourceServices* services);

}  // namespace vortan
