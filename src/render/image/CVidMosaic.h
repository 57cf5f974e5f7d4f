// CVidMosaic: a MOS picture (backgrounds, maps), one texture for version 1 or texture-page blocks for version 2.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "framework/resources/CResource.h"
#include "render/image/CVidPalette.h"

class CMosResource;

// A large picture by name. Version 1 is composed once into a texture that
// the resource keeps; version 2 is drawn block by block from its pages.
class CVidMosaic : public CVidImage {
 public:
  CVidMosaic() = default;
  void SetResRef(const CResRef& name);
  // Shows `resource` directly (the holder is left empty).
  void SetResource(CMosResource* resource) { m_direct = resource; }
  const CResRef& GetResRef() const { return m_res.GetResRef(); }
  CMosResource* GetResource();

  bool GetSize(int32_t& width, int32_t& height);
  // False without a resource; an all-zero clip rectangle draws nothing.
  bool Render(int32_t x, int32_t y, const CRect& clip, uint32_t flags);

 private:
  CResourceHolder<1004> m_res;
  CMosResource* m_direct = nullptr;
};
