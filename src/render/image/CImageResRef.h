// CImageResRef: a menu picture by name, a PNG when there is one, else a mosaic.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CResource;

// The picture a menu names. A PNG of the name wins over a MOS of the name.
class CImageResRef {
 public:
  // Makes the picture resident; false (fields unchanged) when neither
  // exists or it cannot be made resident.
  bool Load(const CResRef& name);
  bool GetSize(int32_t& width, int32_t& height);
  bool Render(int32_t x, int32_t y, const CRect& rect, uint32_t flags);

  uint32_t m_type = 0;  // 1035 PNG, 1004 MOS, 0 none
  CResource* m_resource = nullptr;
};
