// The movie draw target over the draw interface: movie textures and frames reach the real window.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/MovieDraw.h"

namespace vortan {

// Hands a movie's texture calls to the draw interface and draws its frame as
// one textured strip between a pushed and a popped draw state, so the
// caller's blending, texturing and program survive the movie. The renderer
// installs it when it starts.
class MovieDrawAdapter : public MovieDrawTarget {
 public:
  bool SupportsNPOTTextures() override;
  // The video object's colour order: blue first unless "Graphics" "BGRA" is 0.
  bool WantsBlueFirst() override;
  int32_t CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) override;
  void BindTexture(int32_t slot) override;
  void TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) override;
  void TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) override;
  void DeleteTexture(int32_t slot) override;
  void DrawQuad(const MovieQuad& quad) override;

 private:
  // The movie's one-byte alpha image in the bound slot's pixel format.
  const void* AlphaInSlotFormat(int32_t w, int32_t h, const void* pixels);

  int32_t m_bound = 0;
  std::vector<uint8_t> m_alpha;
};

// The program's one adapter.
MovieDrawAdapter& TheMovieDrawAdapter();

}  // namespace vortan
