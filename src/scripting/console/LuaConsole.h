// The Lua console: its start-up (InitLuaConsole in scripting/ScriptApi.h) and the two command objects Lua makes with new.
#pragma once

#include <lua.hpp>

#include <cstdint>

// The console's command object, held in the Lua global C. It has no data:
// every command acts on the game object, the visible area, the world screen,
// the talk table or the Lua state (ConsoleCommands.cpp). The binding module
// checks the arguments; a string argument may arrive null (Lua's nil).
class CLUAConsole {
 public:
  void DisplayText(const char* text);
  void MoveToArea(const char* area);
  void SetCurrentXP(int32_t xp);
  void CreateEngine(int32_t which);
  void StartStore(const char* store);
  void CreateCreature(const char* creature);
  void CreateItem(const char* item, uint16_t charges1 = 1, uint16_t charges2 = 0, uint16_t charges3 = 0,
                  int32_t slot = -1);
  void ExploreArea();
  void SetWeather(int32_t kind);
  void PlaySound(const char* sound, uint16_t volume = 100, uint32_t rate = 22000);
  void AddGold(int32_t amount);
  void SetGlobal(const char* name, const char* scope, int32_t value);
  void GetGlobal(const char* name, const char* scope);
  void StrrefOn();
  void StrrefOff();
  void EnableCheatKeys(int32_t on = 1);
  void AddSpell(const char* spell, int32_t slot = -1);
  void SetWaterAlpha(int32_t alpha);
  void CreateVEFVidCell(const char* effect);
  void AdvanceRealTime(int32_t ticks);
  void DisplayAllBAMFiles();
  void TestAllDialog();
  void PlayMovie(const char* movie);
  void LogSet(const char* text);
  void LogMessages(int32_t on = 1);
  void WriteScript(const char* folder, int32_t slot = -1);
  void Eval(const char* actions, int32_t slot = -1);
  void Exec(lua_State* L, const char* file);
  void WorkshopUpload(const char* name, const char* folder);
  void PickDialog(lua_State* L, int choices);
  void ResetAchievements();
};

// The cheat commands' object; like the console's it has no data.
class CLUACheats {
 public:
  void KaelosAttacks();
  void KaelosDefends();
  void Midas();
  void CowKill();
  void CriticalItems();
  void FirstAid();
  void Tovik();
  void ExploreArea();
  void TheGreatGonzo();
  // The gift every item cheat makes: the first free backpack slot of the
  // first live party member that has one; a missing item resource shows the
  // missing-resource message.
  static void GiveItemToParty(const char* item, uint16_t charges1, uint16_t charges2, uint16_t charges3);
};

namespace vortan {

// Objects made from Lua with new are never handed back by Lua; the console
// keeps them until the Lua state's owner ends the run (ReleaseConsoleObjects).
CLUAConsole* NewConsoleObject();
CLUACheats* NewCheatsObject();
void ReleaseConsoleObjects();

}  // namespace vortan
