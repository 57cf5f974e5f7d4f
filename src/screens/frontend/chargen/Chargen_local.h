// What the character generation screen's files share: the game, its rules, the class tests and the `chargen` table writers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/core/CString.h"

class CGameRules;
class CGameSprite;
class CMerGame;

namespace vortan::chargen {

CMerGame* Game();
// The game's rules; null without a game.
const CGameRules* Rules();

bool ClassIn(uint8_t cls, std::initializer_list<uint8_t> set);
// True when the class is `base` or a multi-class made with it.
bool IsOrIncludes(uint8_t cls, uint8_t base);

// One choice entry of a list: `id`, `name`, `desc`, set in that order.
struct ChoiceEntry {
  int32_t key;  // the Lua key (1-based)
  double id;
  double name;
  double desc;
};
// chargen[field] = the entries; nothing without a `chargen` table (the UI
// data makes it). The Lua stack is left as found.
void SetChoiceList(const char* field, const std::vector<ChoiceEntry>& entries);
void SetChargenNumber(const char* field, double value);
void SetChargenBool(const char* field, bool value);
void SetChargenString(const char* field, const std::string& value);
// chargen.ability[index].roll = text (index 1..6); nothing when absent.
void SetAbilityRoll(int32_t index, const std::string& text);
bool LuaGlobalIsNil(const char* name);

// The identity the handlers write into the live specifier goes to the
// creature's other two as well: every state refresh starts the live one
// again from the file's.
void SyncIdentity(CGameSprite& c);

// A talk-table token.
void SetToken(const char* token, const CString& text);

}  // namespace vortan::chargen

namespace vortan::chargen {

// A KitList kit value cell: hexadecimal digits, an optional "0x", nothing
// else; false for any other text.
bool ParseKitValue(const char* text, uint32_t& value);

}  // namespace vortan::chargen
