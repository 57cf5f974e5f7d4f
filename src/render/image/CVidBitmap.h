// CVidBitmap: a BMP resource drawn as a texture and read pixel by pixel as a look-up map.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/resources/CResource.h"
#include "render/image/CVidPalette.h"

class CBmpResource;

// A bitmap by name. Besides menu pictures and portraits it serves as a map
// that other code reads pixel by pixel (search, height and light maps, the
// colour-range gradient), so the pixel queries never read past its rows.
// The resource keeps one texture for its life; the first draw makes it.
class CVidBitmap : public CVidImage {
 public:
  CVidBitmap() = default;
  explicit CVidBitmap(const CResRef& name) { SetResRef(name); }
  CVidBitmap(const CResRef& name, uint32_t bitCount) : m_nBitCount(bitCount) { SetResRef(name); }
  ~CVidBitmap();

  // An unknown name leaves the holder empty, so the same name is tried
  // again next time.
  void SetResRef(const CResRef& name);
  const CResRef& GetResRef() const { return m_res.GetResRef(); }
  // The resident, parsed resource or null.
  CBmpResource* GetResource();

  uint32_t GetBitCount();
  bool GetImageSize(int32_t& width, int32_t& height);
  // Rows from the top. 4 and 8 bits: the palette entry (blue, green, red,
  // fourth byte); 24 bits: blue, green, red as the low three bytes.
  bool GetPixelColor(uint32_t& color, int32_t x, int32_t y);
  uint8_t GetPixelValue(int32_t x, int32_t y);
  bool GetPixelValueInto(uint8_t& value, int32_t x, int32_t y);

  bool Render(int32_t x, int32_t y, const CRect& clip, uint32_t flags);
  bool RenderInRect(const CRect& rect, const CRect& clip, uint32_t flags);
  // A dashed band of half width `w` from (x0, y0) to (x1, y1), inside `clip`,
  // textured with this 32 x 32 picture: left cap, stretched middle column,
  // right cap. The offsets keep the ends clear; a negative dash draws one
  // piece.
  void DrawTexturedLine(float x0, float y0, float x1, float y1, const CRect& clip, uint32_t color, float w,
                        float startOffset, float endOffset, float dash, float gap);

  uint32_t m_nBitCount = 8;  // declared depth; the file's depth once a texture is made
  CString m_name;

 private:
  // Binds the resource's texture, making it first when needed.
  bool MakeTextureCurrent(int32_t& width, int32_t& height);

  CResourceHolder<1> m_res;
};
