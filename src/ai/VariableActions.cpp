// Writing script variables for the base actions and announcing each write: numbers, sums, dice, expiry times, points and wish powers.
#include "ai/VariableActions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "net/NetMessageSetVariable.h"
#include "rules/tables/CGameRules.h"

namespace vortan::vars {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr size_t kScopeLength = 6;
// A script's throw count is a number of its own: past this many throws the
// roll is cut short rather than freezing the update.
constexpr int32_t kMaxThrows = 10000;
constexpr int kWishPowerSlots = 50;
constexpr int kWishPowersDrawn = 5;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The dice of 364: int1 throws (none when it is below 1, at most
// kMaxThrows) of 1 + (rand() mod int2), each 1 when int2 is below 1, plus
// int3; summed in 64 bits and held in the int32 range.
int32_t DiceValue(const CScriptAction& a) {
  const int32_t throws = std::clamp(a.m_number1, 0, kMaxThrows);
  int64_t sum = a.m_number3;
  for (int32_t i = 0; i < throws; ++i) sum += int64_t(RandomClamped(a.m_number2, 0)) + 1;
  return Saturate(sum);
}

// The joined form's scope (first six characters, upper-cased) and the rest.
struct Joined {
  std::string scope;
  std::string name;
};
Joined SplitJoined(const CString& text) {
  const std::string upper = Upper(text.GetString());
  const size_t n = std::min(upper.size(), kScopeLength);
  return {upper.substr(0, n), upper.substr(n)};
}

TriggerVariable Find(CScriptedObject& self, std::string_view scope, std::string_view name) {
  return ReadSplitVariable(self, CString(std::string(name).c_str()), CString(std::string(scope).c_str()));
}

uint32_t GameTime() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetWorldTimer().GetCurrentTime() : 0;
}

// The play-time clock the real-time timer triggers compare with.
uint32_t RealTime() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->m_nFrameCounter : 0;
}

std::string WishPowerName(int32_t n) {
  char name[24];
  std::snprintf(name, sizeof name, "WISHPOWER%02d", int(n));
  return name;
}

// Whether wish power n may still be chosen: missing or 0.
bool WishPowerFree(CScriptedObject& self, int32_t n) {
  const TriggerVariable v = Find(self, "GLOBAL", WishPowerName(n));
  return v.variable == nullptr || v.variable->m_intValue == 0;
}

}  // namespace

bool WriteVariable(CScriptedObject& self, std::string_view scope, std::string_view rawName, int32_t value) {
  const std::string upperScope = Upper(scope.substr(0, std::min(scope.size(), kScopeLength)));
  // The name as every table keeps it (blanks removed, upper case, 32
  // characters at most), which is also what the other players are told.
  char normal[32];
  size_t length = 0;
  CGameVariableTable::NormaliseName(rawName, normal, length);
  const std::string name(normal, length);
  const TriggerVariable found = Find(self, upperScope, name);
  if (found.table == nullptr) return false;
  if (found.variable != nullptr) {
    found.variable->m_intValue = value;
  } else {
    CGameVariable record;
    record.SetName(name);
    record.m_intValue = value;
    found.table->SetVariable(record);
  }
  self.PostObjectMessage(
      std::make_unique<CNetMessageSetVariable>(upperScope, name, value, uint8_t(0), self.m_id, self.m_id));
  return true;
}

int32_t ReadSplit(CScriptedObject& self) {
  const CScriptAction& a = self.m_curAction;
  return ReadSplitVariable(self, a.m_string1, a.m_string2).Value();
}

bool WriteSplit(CScriptedObject& self, int32_t value) {
  const CScriptAction& a = self.m_curAction;
  return WriteVariable(self, a.m_string2.GetString(), a.m_string1.GetString(), value);
}

uint16_t SetVariableNumber(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  Joined v = SplitJoined(a.m_string1);
  if (a.m_id == 307) v.scope = "GLOBAL";
  WriteVariable(self, v.scope, v.name, a.m_id == 364 ? DiceValue(a) : a.m_number1);
  return kDone;
}

uint16_t IncrementVariable(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  const Joined v = SplitJoined(a.m_string1);
  const TriggerVariable found = Find(self, v.scope, v.name);
  if (found.table == nullptr) return kDone;
  // Wrapping like the 32-bit value it is, without the overflow.
  WriteVariable(self, v.scope, v.name, int32_t(uint32_t(found.Value()) + uint32_t(a.m_number1)));
  return kDone;
}

uint16_t SetVariableTimer(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  const Joined v = SplitJoined(a.m_string1);
  int64_t value = 0;
  if (a.m_id == 268) {
    value = int64_t(RealTime()) + int64_t(a.m_number1) * 15;
  } else if (a.m_id == 377) {
    const int64_t n = int64_t(a.m_number2) - a.m_number1 + 1;
    value = GameTime();
    if (n != 0) value += (a.m_number1 + ((int64_t(Rand15() & 0x7FFF) * n) >> 15)) * 15;
  } else {
    value = int64_t(GameTime()) + int64_t(a.m_number1) * 15;
  }
  WriteVariable(self, v.scope, v.name, Saturate(value));
  return kDone;
}

uint16_t SetVariablePoint(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  WriteSplit(self, int32_t(uint32_t(a.m_point.x) * 65536u + uint32_t(a.m_point.y)));
  return kDone;
}

uint16_t SetVariableTargetPoint(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  const CPoint p = target->GetPosition();
  WriteSplit(self, int32_t(uint32_t(p.x) * 65536u + uint32_t(p.y)));
  return kDone;
}

uint16_t ChooseWishPowers(CScriptedObject& self, CAreaObject* target) {
  const CScriptAction& a = self.m_curAction;
  int32_t argument = a.m_number1;
  if (a.m_id == 349) {
    auto* creature = dynamic_cast<CGameSprite*>(target);
    if (creature == nullptr) return kFailed;
    argument = creature->GetLiveStats().GetStat(39);
  }
  for (int n = 0; n < kWishPowerSlots; ++n)
    if (!WishPowerFree(self, n)) WriteVariable(self, "GLOBAL", WishPowerName(n), 0);
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  const C2DATable& wish = game->m_rules.Table(RuleTable::Wish);
  const int32_t column = argument - 1;
  const int32_t rows = wish.m_nSizeY;
  // The column's usable cells; the draw below stops when none is left
  // whose power is still free, keeping the powers found so far.
  std::vector<int32_t> powers;
  for (int32_t r = 0; r < rows; ++r) {
    const CString& cell = wish.GetAt(CPoint(column, r));
    if (cell != wish.m_default) powers.push_back(ParseCellInt(cell.GetString()));
  }
  for (int chosen = 0; chosen < kWishPowersDrawn; ++chosen) {
    if (std::none_of(powers.begin(), powers.end(), [&](int32_t n) { return WishPowerFree(self, n); })) break;
    for (;;) {
      const int32_t r = int32_t((int64_t(Rand15() & 0x7FFF) * rows) >> 15);
      const CString& cell = wish.GetAt(CPoint(column, r));
      if (cell == wish.m_default) continue;
      const int32_t n = ParseCellInt(cell.GetString());
      if (!WishPowerFree(self, n)) continue;
      WriteVariable(self, "GLOBAL", WishPowerName(n), 1);
      break;
    }
  }
  return kDone;
}

}  // namespace vortan::vars
