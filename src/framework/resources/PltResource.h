// The paletted texture with colour ranges (PLT, type 6) and its conversion to a coloured bitmap.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

constexpr uint32_t kPltHeaderSize = 24;
// The range index that each of a PLT's seven colour ranges takes its colour
// byte from.
constexpr uint8_t kPltRangeColorMap[7] = {3, 6, 0, 5, 4, 1, 2};

// A PLT picture: per pixel an intensity and a colour-range index.
class CPltResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  uint32_t GetWidth() const;
  uint32_t GetHeight() const;

  // Builds a 24-bit bitmap of the picture, each pixel of range r (0 to 6)
  // coloured from "mpal256" at column = intensity, row = colors[map[r]]
  // (other pixels black), and gives it to the bitmap resource `name`
  // (created when missing) as its data, in the save slot unless `transient`.
  // Nothing when this is not parsed or "mpal256" is not available; `colors`
  // holds at least 7 bytes.
  void RenderToBitmap(const CResRef& name, bool transient, const uint8_t* colors);

  const uint8_t* m_pixels = nullptr;
  const uint8_t* m_header = nullptr;
};
