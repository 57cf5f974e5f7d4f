// CGameArea::SetWed: a new tile layout for the area, with every door and tiled object bound to it again.
#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "area/objects/AreaTiledObject.h"
#include "game/ObjectRegistrySeam.h"

void CGameArea::SetWed(const void* wed) {
  m_pTileLayout = wed;
  // Placed and still queued objects alike: a queued one would otherwise
  // keep the layout it was made on.
  for (int k = 0; k < kLayers; ++k)
    for (CObjectIdList* layer : {&m_layers[k], &m_pendingAdd[k]})
      for (POSITION p = layer->GetHeadPosition(); p != nullptr;) {
        CAreaObject* obj = vortan::ResolveObject(layer->GetNext(p));
        if (obj == nullptr) continue;
        if (obj->GetObjectType() == CAreaObject::kTypeDoor)
          static_cast<CGameDoor*>(obj)->BindToTileLayout(wed);
        else if (obj->GetObjectType() == CAreaObject::kTypeTiledObject)
          static_cast<CAreaTiledObject*>(obj)->BindToTileLayout(wed);
      }
}
