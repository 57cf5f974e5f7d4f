// CGameArea::SetWed: a new tile layout for the area, with every door bound to it again.
#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "game/ObjectRegistrySeam.h"

void CGameArea::SetWed(const void* wed) {
  m_pTileLayout = wed;
  for (CObjectIdList& layer : m_layers)
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) {
      CAreaObject* obj = vortan::ResolveObject(layer.GetNext(p));
      if (obj != nullptr && obj->GetObjectType() == CAreaObject::kTypeDoor)
        static_cast<CGameDoor*>(obj)->BindToTileLayout(wed);
    }
}
