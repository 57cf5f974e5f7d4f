// The draw recorder: state word, vertex store, batches, stack, projections, texture slots and streaming textures.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "render/draw/DrawBackend.h"

namespace vortan {

// One vertex of a bulk submission: its position and its colour.
struct DrawColoredVertex {
  int32_t x, y;
  uint32_t color;
};

namespace drawstore {
// Stores of this allocator leave their elements uninitialised and come from
// calloc: a large store is then zero pages the system maps only when a frame
// first writes them, instead of tens of megabytes touched at start-up.
template <typename T>
struct LazyZeroAllocator {
  using value_type = T;
  LazyZeroAllocator() = default;
  template <typename U>
  LazyZeroAllocator(const LazyZeroAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) std::abort();  // as operator new would end an allocation that cannot be met
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const LazyZeroAllocator<U>&) const {
    return true;
  }
};
}  // namespace drawstore

// The one immediate-mode recorder behind the draw interface. Callers set
// state and give vertices; closed primitives become batches that merge when
// their state words are equal, and everything reaches the back end only at a
// flush (buffer swap, read-back, a full streaming texture or a full store).
// Both back ends share it, so the batching rules cannot drift apart.
class DrawRecorder {
 public:
  static constexpr int32_t kVertexCapacity = 2097120;
  static constexpr int32_t kBatchCapacity = 8192;
  static constexpr int32_t kStackDepth = 4;
  static constexpr int32_t kSlotCount = 512;
  static constexpr int32_t kStreamingSize = 1024;

  // Capacities smaller than the real ones let tests reach the limits.
  explicit DrawRecorder(int32_t vertexCapacity = kVertexCapacity, int32_t batchCapacity = kBatchCapacity);
  // It holds positions into its own store.
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  void SetBackend(DrawBackend* backend) { m_backend = backend; }
  DrawBackend* Backend() const { return m_backend; }

  // Initialises the back end on the window, then clears the slot table,
  // creates the two streaming textures with the white corner and resets the
  // recording state. False when the back end refuses.
  bool Init(SDL_Window* window);
  // The recording state of a fresh start (slots and streaming untouched).
  void ResetRecording();

  void SetScreenSize(int32_t width, int32_t height, bool fullScreen);
  void BeginFrame();
  uint32_t SetColor(uint32_t color);
  uint32_t SetAlpha(uint32_t color);
  void Begin(int32_t primitive);
  void TexCoord(int32_t u, int32_t v);
  // Inline: a frame gives tens of thousands of vertices one call each. The
  // record's bytes after x and y are kept ready by the state setters and the
  // store position is a pointer, so a vertex is a bounds check, two stores and
  // the pointer's step. What it reads is read before the record is stored:
  // the record's bytes could alias the members, and a member read after the
  // store (the position above all) would chain each vertex to the one before
  // through memory.
  void Vertex(int32_t x, int32_t y) {
    if (m_next >= m_limit) MakeRoomForVertex();
    DrawVertexRecord* const at = m_next;
    const VertexTail tail = m_tail;
    static_assert(std::endian::native == std::endian::little);
    const uint32_t xy = uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
    std::memcpy(at, &xy, 4);
    std::memcpy(reinterpret_cast<unsigned char*>(at) + 4, &tail, sizeof tail);
    m_next = at + 1;
  }
  // The same records, batches and final colour as SetColor(v.color) then
  // Vertex(v.x, v.y) for each in turn, without the tail's store and reload
  // per vertex: shapes of hundreds of vertices, each with its own colour,
  // give them in one call.
  void ColoredVertices(const DrawColoredVertex* v, int32_t count);
  void End();
  void BindTexture(int32_t slot);
  void BlendFunc(int32_t src, int32_t dst);
  void Enable(uint32_t capability);
  void Disable(uint32_t capability);
  void SetProgram(int32_t program);
  void SetSpriteBlurAmount(float amount) { m_spriteBlur = amount; }
  bool PushState();
  bool PopState();
  void Ortho(float left, float right, float bottom, float top, int32_t slot);
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h);
  void Scissor(int32_t x, int32_t y, int32_t w, int32_t h);
  void BeginWindowCoords(int32_t drawWidth, int32_t drawHeight, int32_t virtualWidth, int32_t virtualHeight);
  void EndWindowCoords();
  void BeginRenderTarget(int32_t w, int32_t h, int32_t targetW, int32_t targetH);
  void EndRenderTarget();
  void MarkSortStart() { m_sortMark = m_batchCount; }
  void SortSinceMark();

  int32_t CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture);
  void TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha);
  void TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha);
  // False (logged) for another format or too few bytes.
  bool CompressedTexImage2D(int32_t width, int32_t height, int32_t format, uint32_t size, const void* data);
  void DeleteTexture(int32_t slot);
  uint8_t* AllocStreamingBlock(int32_t w, int32_t h, int32_t filter);
  int32_t GetStreamingPitch() const { return kStreamingSize * 4; }
  // Both flush first and answer whether the back end could read.
  bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer);
  bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer);
  void SwapBuffers();
  void Flush();

  // Read access for the back ends, the shapes and the tests.
  uint32_t State() const { return m_state; }
  uint32_t Color() const { return m_color; }
  float ZoomX() const { return m_zoomX; }
  float ZoomY() const { return m_zoomY; }
  int32_t BatchCount() const { return m_batchCount; }
  const DrawBatch& Batch(int32_t i) const { return m_batches[static_cast<size_t>(i)]; }
  const DrawVertexRecord& VertexAt(int32_t i) const { return m_vertices[static_cast<size_t>(i)]; }
  const DrawTextureSlot& Slot(int32_t i) const { return m_slots[static_cast<size_t>(i)]; }
  const DrawProjection& ProjectionSlot(int32_t i) const { return m_projections[i & 3]; }
  int32_t StreamingSlot(int32_t which) const { return m_streaming[which & 1].slot; }
  int32_t ScreenHeight() const { return m_screenHeight; }
  float SpriteBlurAmount() const { return m_spriteBlur; }

 private:
  struct Streaming {
    int32_t slot = 0;
    int32_t originX = 0, originY = 0;
    int32_t cursorX = 0, shelfTop = 0, shelfHeight = 0;
    std::vector<uint8_t, drawstore::LazyZeroAllocator<uint8_t>> pixels;
    bool handedOut = false;  // a block was given out since the pixels were last cleared whole
  };

  // A vertex record from its z on: the part the current state decides.
  struct alignas(16) VertexTail {
    int16_t z = 0, u = 0, v = 0;
    uint16_t unused = 0;
    uint32_t color = 0xFFFFFFFF;
    int16_t refU = 0, refV = 0;
  };
  static_assert(sizeof(VertexTail) == 16 && offsetof(VertexTail, u) == offsetof(DrawVertexRecord, u) - 4 &&
                offsetof(VertexTail, color) == offsetof(DrawVertexRecord, r) - 4 &&
                offsetof(VertexTail, refU) == offsetof(DrawVertexRecord, refU) - 4);

  // Called whenever the bound texture or a streaming block's origin changes:
  // a vertex's texture coordinates move by the origin of the streaming block
  // that is bound, if one is.
  void RefreshVertexOrigin();
  // Writes m_tail whole: its first half from the coordinates and the origin,
  // its second from m_tailHigh.
  void StoreVertexTail();

  // The open primitive: its first record's index and its vertex count.
  int32_t OpenFirst() const { return static_cast<int32_t>(m_open - m_vertices.data()); }
  int32_t OpenCount() const { return static_cast<int32_t>(m_next - m_open); }
  void SetOpen(int32_t first, int32_t count) {
    m_open = m_vertices.data() + first;
    m_next = m_open + count;
  }

  // The store is full: flushes, keeping the open primitive going.
  void MakeRoomForVertex();

  // Flushes the closed batches while a primitive is open, then moves the
  // open primitive's vertices to the start of the store so it goes on.
  void FlushKeepingOpen();
  void AppendBatch(uint32_t state, int32_t first, int32_t count);
  // Makes the slot current on the device for an image call: the next flush
  // must bind again whatever it last bound.
  void BindForImage(int32_t slot);
  DrawTextureSlot* BoundSlot();
  void ReleaseDeletedSlots();
  // After a device reset: the last-sent state and the forced mask as at a
  // fresh start.
  void ForgetSentStateOnLoss();

  DrawBackend* m_backend = nullptr;
  int32_t m_vertexCapacity;
  int32_t m_batchCapacity;
  std::vector<DrawVertexRecord, drawstore::LazyZeroAllocator<DrawVertexRecord>> m_vertices;
  std::vector<DrawBatch> m_batches;
  int32_t m_batchCount = 0;
  // The open primitive runs from m_open to m_next (where the next vertex
  // goes); m_limit is the store's end.
  DrawVertexRecord* m_open = nullptr;
  DrawVertexRecord* m_next = nullptr;
  DrawVertexRecord* m_limit = nullptr;
  int32_t m_sortMark = 0;
  uint32_t m_state = 0;
  uint32_t m_color = 0xFFFFFFFF;
  int16_t m_u = 0, m_v = 0;              // the texture coordinates given last
  uint64_t m_tailHigh = 0xFFFFFFFF;      // the tail's last 8 bytes: colour, the primitive's reference u and v
  int32_t m_originX = 0, m_originY = 0;  // added to u and v: the bound streaming block's origin, else 0
  VertexTail m_tail;                     // what Vertex copies after x and y
  uint32_t m_stack[kStackDepth] = {};
  int32_t m_depth = 0;
  DrawProjection m_projections[4];
  float m_zoomX = 1, m_zoomY = 1;
  float m_rtScaleX = 1, m_rtScaleY = 1;
  uint32_t m_lastFlushed = 0xFFFFFFFF;
  uint32_t m_forced = 0xFFFFFFFF;
  int32_t m_screenHeight = 0;
  float m_spriteBlur = 5.0f;
  std::vector<DrawTextureSlot> m_slots;
  Streaming m_streaming[2];
};

}  // namespace vortan
