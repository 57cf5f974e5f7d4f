// The movie's way to the screen: texture creation, upload and one textured quad, behind a replaceable target.
#pragma once

#include <cstdint>
#include <vector>

namespace vortan {

// One drawn movie frame: the quad into the destination rectangle with the
// texture rectangle in texels, and the state it is drawn with.
struct MovieQuad {
  int32_t slot = 0;
  int32_t program = 0;  // 0 none, 3 YUV frame, 4 grey YUV frame
  bool blend = false;
  int32_t blendSrc = 0, blendDst = 0;  // factor codes of the draw interface
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// What a movie needs of the renderer: the draw interface's texture calls and
// one quad drawn between a saved and a restored draw state. The program
// installs the target over the draw interface; until then (and in tests) the
// buffer target below keeps every texture in memory.
class MovieDrawTarget {
 public:
  virtual ~MovieDrawTarget() = default;
  virtual bool SupportsNPOTTextures() = 0;
  // Pixels are wanted blue first (B, G, R, A) rather than R, G, B, A.
  virtual bool WantsBlueFirst() = 0;
  // A texture slot (0 on failure), bound on return.
  virtual int32_t CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) = 0;
  virtual void BindTexture(int32_t slot) = 0;
  // On the bound texture; `alpha` names its alpha image.
  virtual void TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) = 0;
  virtual void TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) = 0;
  virtual void DeleteTexture(int32_t slot) = 0;
  virtual void DrawQuad(const MovieQuad& quad) = 0;
};

// The target every movie uses; `SetMovieDrawTarget(nullptr)` restores the
// buffer target.
MovieDrawTarget& TheMovieDrawTarget();
void SetMovieDrawTarget(MovieDrawTarget* target);

// Textures held as byte images (4 bytes a pixel, or 1 for luminance; the
// alpha image 1 byte a pixel), and the quads drawn. Without a renderer the
// movie still decodes into something a caller can look at.
class MovieBufferTarget : public MovieDrawTarget {
 public:
  struct Texture {
    bool live = false;
    bool luminance = false;
    bool hasAlpha = false;
    int32_t filter = 0, wrap = 0;
    int32_t width = 0, height = 0, alphaWidth = 0, alphaHeight = 0;
    std::vector<uint8_t> image, alpha;
  };

  bool SupportsNPOTTextures() override { return npot; }
  bool WantsBlueFirst() override { return blueFirst; }
  int32_t CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) override;
  void BindTexture(int32_t slot) override { bound = slot; }
  void TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) override;
  void TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) override;
  void DeleteTexture(int32_t slot) override;
  void DrawQuad(const MovieQuad& quad) override {
    lastQuad = quad;
    ++quadCount;
  }
  // Null for a slot that is not live.
  const Texture* Find(int32_t slot) const;

  bool npot = false;
  bool blueFirst = false;
  int32_t bound = 0;
  MovieQuad lastQuad;
  int32_t quadCount = 0;
  // Uploads that did not fit the texture they named (a caller's fault).
  int32_t rejectedUploads = 0;
  std::vector<Texture> textures;  // slot n is textures[n - 1]
};

}  // namespace vortan
