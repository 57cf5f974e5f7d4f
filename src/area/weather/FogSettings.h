// FogSettings: the fog's look and point source as the FOGAREA and FOGPT rows give them, and their look-up.
#pragma once

#include <cstdint>
#include <string>

class CGameRules;
class CGameVariableTable;

// One area's fog: the contrast, the dense and thin colours (red in the low
// byte), the opacity and the warm-up in seconds ("FOGAREA"), and the point
// source when its row names amount, duration and position ("FOGPT").
struct FogSettings {
  int32_t contrast = 85;
  uint32_t dense = 0xFFFFFF, thin = 0xFFFFFF;
  float opacity = 0.85f;
  int32_t preDisperseSeconds = -1;
  bool pointSource = false;
  int32_t amount = 0, duration = 0, x = 0, y = 0;
  float u = 0.0f, v = 0.0f;
};

// The settings row for an area: its resource name, or the value of the
// global variable FOG_TYPE written as a decimal number when that exists.
std::string FogSettingsKey(const std::string& areaName, CGameVariableTable* globals);
// Both rows of `key` through the rules' look-ups; a missing row leaves the
// look-ups' defaults.
FogSettings ReadFogSettings(const CGameRules& rules, const std::string& key);
