// The items lying in piles on an area, for tests of whatever drops them.
#pragma once

#include <string>
#include <vector>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan::testing {

// The names of the items of every container the area holds or is about to
// hold (a pile made this tick waits in the pending lists).
inline std::vector<std::string> PiledItems(CGameArea& area) {
  std::vector<std::string> out;
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&area.m_layers[k], &area.m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;)
        if (auto* pile = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(p))))
          for (const auto& item : pile->m_items)
            if (item) out.emplace_back(item->GetItemName().ToString().GetString());
  return out;
}

}  // namespace vortan::testing
