// The PNG image resource (type 1035), decoded to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/CResource.h"

// A PNG picture. Parse decodes it to 4 bytes a pixel (red, green, blue,
// alpha, or blue first when the video object asks for that order) and keeps
// the pixels until the drawing code has made its texture from them.
class CPngResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  const std::vector<uint8_t>& GetPixels() const { return m_pixels; }
  // The texture was made: the pixels are no longer needed.
  void ReleasePixels();

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_texture = 0;  // the draw interface's slot, filled by the drawing code

 private:
  std::vector<uint8_t> m_pixels;
};

namespace vortan {
// Set by the video object when its pixel format puts blue first; PNG
// resources parsed afterwards swap red and blue.
void SetPngBlueFirst(bool blueFirst);
}  // namespace vortan
