#pragma once
#include "framework/core/CString.h"
#include "game/MerGame.h"

namespace vortan {

// The world map's travel override as the game object keeps it: with a
// name, whether the override names that area (any case); without one,
// whether any override is set. The world map screen answers its travel
// rule from here and the script triggers ask the same question under the
// name they know it by.
inline bool IsTravelOverride(const CMerGame& game, const CString& area) {
  const CString set = game.m_worldMapDiversionArea.ToString();
  if (set.IsEmpty()) return false;
  return area.IsEmpty() || set.CompareNoCase(area.GetString()) == 0;
}

inline bool IsWorldMapCurrentArea(const CMerGame& game, const CString& area) { return IsTravelOverride(game, area); }

}  // namespace vortan
