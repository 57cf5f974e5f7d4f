// The device side of the draw interface: the records the recorder hands over and the back-end interface.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace vortan {

// One vertex of the store, laid out as the device reads it (20 bytes).
struct DrawVertexRecord {
  int16_t x, y, z;
  int16_t u, v;
  uint16_t unused;
  uint8_t r, g, b, a;
  int16_t refU, refV;
};
static_assert(sizeof(DrawVertexRecord) == 20, "the device reads 20-byte vertices");
static_assert(offsetof(DrawVertexRecord, u) == 6 && offsetof(DrawVertexRecord, r) == 12 &&
              offsetof(DrawVertexRecord, refU) == 16);

// A closed primitive range; count -1 marks a clear of colour, depth and stencil.
struct DrawBatch {
  uint32_t state;
  int32_t first;
  int32_t count;
};

// One record of the texture slot table. `texture` is the device's name for
// the main image (0 = slot free); `alphaTexture` the optional second image
// whose alpha replaces the main image's.
struct DrawTextureSlot {
  uint32_t texture = 0;
  uint32_t alphaTexture = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t applied = 0;  // sampling parameters sent to the device
  uint8_t deleted = 0;  // released after the next buffer swap
  int32_t filter = 0x2600;
  int32_t wrap = 0x812F;
  bool luminance = false;
};

// Projection slot: clip = position * scale + offset, per axis.
struct DrawProjection {
  float sx = 1, sy = 1, ox = 0, oy = 0;
};

// The device state a back end may read while it carries out a flush.
struct DrawFrameView {
  const DrawVertexRecord* vertices;
  const DrawProjection* projections;  // four slots
  DrawTextureSlot* slots;             // 512 records; a back end marks parameters applied
  float spriteBlurAmount;
  int32_t screenHeight;
};

// State-word fields, shared by the recorder and every back end.
namespace drawstate {
inline constexpr uint32_t kProgramMask = 0xFu;
inline constexpr uint32_t kPrimitiveShift = 4, kPrimitiveMask = 0x3u << kPrimitiveShift;
inline constexpr uint32_t kProjectionShift = 6, kProjectionMask = 0x3u << kProjectionShift;
inline constexpr uint32_t kBlendBit = 1u << 8;
inline constexpr uint32_t kSrcShift = 9, kSrcMask = 0xFu << kSrcShift;
inline constexpr uint32_t kDstShift = 13, kDstMask = 0xFu << kDstShift;
inline constexpr uint32_t kToneShift = 17, kToneMask = 0x7u << kToneShift;
inline constexpr uint32_t kScissorBit = 1u << 20;
inline constexpr uint32_t kTextureShift = 21, kTextureMask = 0x1FFu << kTextureShift;
constexpr uint32_t Program(uint32_t s) { return s & kProgramMask; }
constexpr uint32_t Primitive(uint32_t s) { return (s & kPrimitiveMask) >> kPrimitiveShift; }
constexpr uint32_t Projection(uint32_t s) { return (s & kProjectionMask) >> kProjectionShift; }
constexpr uint32_t SrcFactor(uint32_t s) { return (s & kSrcMask) >> kSrcShift; }
constexpr uint32_t DstFactor(uint32_t s) { return (s & kDstMask) >> kDstShift; }
constexpr uint32_t Tone(uint32_t s) { return (s & kToneMask) >> kToneShift; }
constexpr uint32_t Texture(uint32_t s) { return (s & kTextureMask) >> kTextureShift; }
}  // namespace drawstate

// What a device must do for the recorder. The recorder keeps every shared
// rule (state word, batches, slots, streaming textures); a back end only
// turns them into device calls. Texture calls name the slot record the
// recorder already updated (size, format, flags).
class DrawBackend {
 public:
  virtual ~DrawBackend() = default;
  // 0 OpenGL, 1 Direct3D 9: the value `DrawGetBackend` answers.
  virtual int32_t Id() const = 0;
  virtual bool Init(SDL_Window* window) = 0;
  virtual void SetScreenSize(int32_t width, int32_t height, bool fullScreen) = 0;
  virtual bool IsDeviceReady() { return true; }
  virtual void ReleaseResources() {}
  // Textures whose size is not a power of two.
  virtual bool SupportsNPOT() const = 0;
  // OpenGL 1.0 and 1.1 have no clamp to edge.
  virtual bool HasClampToEdge() const { return true; }

  // Creates the device names of a slot; false when the device has none left.
  virtual bool CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) = 0;
  virtual void ReleaseTextureObjects(DrawTextureSlot& slot) = 0;
  // Defines the image of the main (or alpha) texture at the slot's stored
  // size; `width` x `height` pixels of the caller (null: allocate only) go
  // to its top-left corner.
  virtual void TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) = 0;
  virtual void TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                           bool alpha) = 0;
  // Format 7, 9 or 11 with its checked size.
  virtual void CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t format,
                                  uint32_t size, const void* data) = 0;

  // A flush: BeginFlush, one ApplyBatch per batch with its changed bits,
  // EndFlush.
  virtual void BeginFlush(const DrawFrameView& frame) = 0;
  virtual void ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) = 0;
  virtual void EndFlush() {}

  virtual void Present() = 0;
  // Whether the slots marked for deletion are released before Present
  // (Direct3D) rather than after it (OpenGL).
  virtual bool ReleasesDeletedBeforePresent() const { return false; }
  // True once after the device lost every state it was sent (a reset): the
  // recorder then forgets what it last sent, so the next batch sends all.
  virtual bool TakeStateLoss() { return false; }
  // Reads a rectangle of the back buffer (RGBA, rows bottom-up); false when
  // the device could not read it (the buffer's content is then unspecified).
  // ReadPixels is the draw interface's read-back, which may clear the frame
  // as the back end defines; ReadFrame always leaves the frame as drawn.
  virtual bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) = 0;
  virtual bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) = 0;
  virtual void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
};

}  // namespace vortan
