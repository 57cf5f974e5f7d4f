// CTtfResource: a TrueType font resource and the font object the font code builds from it.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

namespace vortan {

// The font code (which sits above the resources) makes and frees the font
// objects; it installs these two calls when it starts. Without them a font
// resource parses and holds no font.
struct FontHooks {
  void* (*load)(const char* name, const uint8_t* data, uint32_t size) = nullptr;
  void (*destroy)(void* font) = nullptr;
};
void SetFontHooks(const FontHooks& hooks);

// True when the bytes hold a TrueType or OpenType table directory whose every
// table lies inside them; the rasteriser trusts those offsets, so nothing
// else is handed to it.
bool CheckFontDirectory(const uint8_t* data, uint32_t size);

}  // namespace vortan

// A TrueType font resource (type 1034). Parse hands the bytes to the font
// code and keeps its font object as the body; unloading destroys the font.
class CTtfResource : public CResource {
 public:
  ~CTtfResource() override;

  bool Parse(uint8_t* data) override;
  void OnUnload() override;
  const void* Body() const override { return m_pFont; }

  void* m_pFont = nullptr;
};
