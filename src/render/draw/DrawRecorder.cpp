// The draw recorder's rules: batching, merging, sorting, streaming shelves, texture slots and the flush.
#include "render/draw/DrawRecorder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/core/Log.h"

namespace vortan {

namespace {

using namespace drawstate;

// Collects vertices and packed state words into batches and hands them to the back end in one
// flush. Begin, TexCoord and the state setters change the current state, and End closes the open
// vertices into a batch or extends the previous one. Flush uploads the streaming pixels, sends the
// batches with the state bits that changed between them, and empties the recording. A full vertex
// store, a full batch list, a full streaming texture, a pixel read or a buffer swap leads to a
// flush. Texture slots marked as deleted are freed at the swap, after the batches that may use
// them.
constexpr uint32_t kCapBlend = 0x0BE2;
constexpr uint32_t kCapScissor = 0x0C11;
constexpr uint32_t kCapTexture = 0x0DE1;
constexpr int32_t kLinear = 0x2601;

// Gives the smallest power of two not below v: 300 becomes 512 and 256 stays 256. Zero and
// negative values give 1, and the result stops at 1 << 30 so that the shift cannot overflow.
int32_t RoundUpPow2(int32_t v) {
  int32_t p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// Bytes per 4 x 4 texel block; 0 marks a format that CompressedTexImage2D refuses.
uint32_t DxtBlockBytes(int32_t format) {
  switch (format) {
    case 7: return 8;
    case 9:
    case 11: return 16;
    default: return 0;
  }
}

}  // namespace

// At least 4 vertices are needed because MakeRoomForVertex carries up to 2 over into an emptied
// store and must still leave room for the next one.
DrawRecorder::DrawRecorder(int32_t vertexCapacity, int32_t batchCapacity)
    : m_vertexCapacity(std::max(vertexCapacity, 4)),
      m_batchCapacity(std::max(batchCapacity, 1)),
      m_vertices(static_cast<size_t>(m_vertexCapacity)),
      m_batches(static_cast<size_t>(m_batchCapacity)),
      m_slots(kSlotCount) {
  SetOpen(0, 0);
  // One past the last vertex. This pointer and the open range point into the vertex store, so the
  // store must not be resized afterwards.
  m_limit = m_vertices.data() + m_vertexCapacity;
  // calloc'd: zero without being touched.
  for (Streaming& s : m_streaming) s.pixels.resize(static_cast<size_t>(kStreamingSize) * kStreamingSize * 4);
}

void DrawRecorder::ResetRecording() {
  m_batchCount = 0;
  SetOpen(0, 0);
  m_sortMark = 0;
  m_depth = 0;
  m_state = 0;
  // All ones here and in the forced mask make the next flush report every state bit as changed, so
  // nothing is assumed about what the device holds.
  m_lastFlushed = 0xFFFFFFFF;
  m_forced = 0xFFFFFFFF;
  m_zoomX = m_zoomY = 1;
  m_rtScaleX = m_rtScaleY = 1;
  RefreshVertexOrigin();
}

// Callers give texture coordinates relative to their streaming block, and the block's origin is
// added as vertices are stored. This has to run whenever the bound texture or a block's origin
// changes; otherwise later vertices would sample another block. Other textures get origin 0.
void DrawRecorder::RefreshVertexOrigin() {
  const uint32_t tex = Texture(m_state);
  m_originX = m_originY = 0;
  for (const Streaming& s : m_streaming) {
    if (s.slot && tex == static_cast<uint32_t>(s.slot)) {
      m_originX = s.originX;
      m_originY = s.originY;
      break;
    }
  }
  StoreVertexTail();
}

void DrawRecorder::StoreVertexTail() {
  static_assert(std::endian::native == std::endian::little);
  // z 0, u and v moved by the block's origin, unused 0.
  const uint64_t low = uint64_t(uint16_t(m_u + m_originX)) << 16 | uint64_t(uint16_t(m_v + m_originY)) << 32;
#if defined(__SSE2__)
  // One 16-byte store: Vertex reads the tail with one 16-byte load, and a
  // load that several smaller stores still on their way to the cache would
  // have to serve waits for them all (measured: the busy frame through the
  // recorder took 40% longer when TexCoord wrote only u and v).
  _mm_store_si128(reinterpret_cast<__m128i*>(&m_tail),
                  _mm_set_epi64x(static_cast<long long>(m_tailHigh), static_cast<long long>(low)));
#else
  std::memcpy(&m_tail, &low, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&m_tail) + 8, &m_tailHigh, 8);
#endif
}

bool DrawRecorder::Init(SDL_Window* window) {
  if (!m_backend || !m_backend->Init(window)) return false;
  for (DrawTextureSlot& s : m_slots) {
    if (s.texture) m_backend->ReleaseTextureObjects(s);
    s = DrawTextureSlot();
  }
  ResetRecording();
  for (int i = 0; i < 2; ++i) {
    Streaming& s = m_streaming[i];
    const bool dirty = s.handedOut;
    // The pixel buffer is moved out and straight back in, so the other fields are reset without
    // allocating it again.
    s = Streaming{0, 0, 0, 0, 0, 0, std::move(s.pixels), false};
    // Only blocks handed out can have written the pixels; untouched zero
    // pages stay unmapped.
    if (dirty) std::fill(s.pixels.begin(), s.pixels.end(), 0);
    // Index 0 is the nearest-filtered texture and index 1 the linear one; AllocStreamingBlock
    // picks by the same order.
    s.slot = CreateTexture(i == 0 ? 0x2600 : kLinear, false, 0, false);
    if (!s.slot) return false;
    BindTexture(s.slot);
    TexImage2D(kStreamingSize, kStreamingSize, nullptr, false);
  }
  // The white corner that untextured drawing samples.
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  BindTexture(m_streaming[0].slot);
  // Blocks may not reach the last row, so uploads of the nearest-filtered texture leave the white
  // texels in that row alone.
  TexSubImage2D(kStreamingSize - 2, kStreamingSize - 2, 2, 2, white, false);
  // The setup above bound textures and changed the state; recording starts from state 0 again,
  // with every bit forced.
  ResetRecording();
  return true;
}

void DrawRecorder::SetScreenSize(int32_t width, int32_t height, bool fullScreen) {
  // Kept even without a back end, since each flush passes the height on in its frame view.
  m_screenHeight = height;
  if (!m_backend) return;
  m_backend->SetScreenSize(width, height, fullScreen);
  ForgetSentStateOnLoss();
}

void DrawRecorder::BeginFrame() {
  m_state &= ~kScissorBit;
  if (m_batchCount >= m_batchCapacity) FlushKeepingOpen();
  // A count of -1 marks the start of a frame and owns no vertices. End and SortSinceMark test for
  // a negative count so that no drawing is merged into the marker.
  AppendBatch(m_state, OpenFirst(), -1);
}

uint32_t DrawRecorder::SetColor(uint32_t color) {
  uint32_t old = m_color;
  m_color = color;
  // Replaces the low half, the colour, and keeps the primitive's reference coordinates in the high
  // half. Vertices already stored keep their colour.
  m_tailHigh = (m_tailHigh & ~uint64_t(0xFFFFFFFF)) | m_color;
  StoreVertexTail();
  return old;
}

// Uses just the top byte of the argument and returns just the old top byte. With 0xFF00FF00
// current, passing 0x80123456 leaves 0x8000FF00 and returns 0xFF000000.
uint32_t DrawRecorder::SetAlpha(uint32_t color) {
  uint32_t old = m_color & 0xFF000000u;
  m_color = (m_color & 0x00FFFFFFu) | (color & 0xFF000000u);
  m_tailHigh = (m_tailHigh & ~uint64_t(0xFFFFFFFF)) | m_color;
  StoreVertexTail();
  return old;
}

void DrawRecorder::Begin(int32_t primitive) {
  m_state = (m_state & ~kPrimitiveMask) | ((static_cast<uint32_t>(primitive) & 3u) << kPrimitiveShift);
}

void DrawRecorder::TexCoord(int32_t u, int32_t v) {
  m_u = static_cast<int16_t>(u);
  m_v = static_cast<int16_t>(v);
  // The first vertex's coordinates, before any block origin, are the
  // primitive's reference.
  if (m_next == m_open) {
    // Later vertices of the primitive change u and v but keep this reference, because the open
    // range is no longer empty by then.
    m_tailHigh = uint64_t(m_color) | uint64_t(uint16_t(m_u)) << 32 | uint64_t(uint16_t(m_v)) << 48;
  }
  StoreVertexTail();
}

// Stores a run of vertices that differ in position and colour but share the current texture
// coordinates. The last colour stays current afterwards, as if SetColor had been called for each
// vertex.
void DrawRecorder::ColoredVertices(const DrawColoredVertex* v, int32_t count) {
  if (count <= 0) return;
  static_assert(std::endian::native == std::endian::little);
  // Each record is x and y, the tail's first half as it stands (texture
  // coordinates and origin: no colour in it), the vertex's colour and the
  // primitive's reference. A full store's flush rewrites the tail, so its
  // first half is read again after one.
  uint64_t low;
  std::memcpy(&low, &m_tail, 8);
  uint64_t ref = m_tailHigh & ~uint64_t(0xFFFFFFFF);
  for (int32_t i = 0; i < count; ++i) {
    if (m_next >= m_limit) {
      m_color = v[i].color;
      m_tailHigh = ref | v[i].color;
      StoreVertexTail();
      MakeRoomForVertex();
      std::memcpy(&low, &m_tail, 8);
      ref = m_tailHigh & ~uint64_t(0xFFFFFFFF);
    }
    const uint32_t xy = uint32_t(uint16_t(v[i].x)) | uint32_t(uint16_t(v[i].y)) << 16;
    const uint64_t high = ref | v[i].color;
    unsigned char* at = reinterpret_cast<unsigned char*>(m_next);
    std::memcpy(at, &xy, 4);
    std::memcpy(at + 4, &low, 8);
    std::memcpy(at + 12, &high, 8);
    ++m_next;
  }
  SetColor(v[count - 1].color);
}

// First flushes the closed batches and moves the open vertices to the start of the store, which is
// enough unless the open primitive fills the store by itself. In that case the primitive is split.
void DrawRecorder::MakeRoomForVertex() {
  if (OpenFirst() > 0 || m_batchCount > 0) FlushKeepingOpen();
  if (m_next >= m_limit) {
    // The open primitive alone fills the store: draw its complete part
    // now and carry over what the next vertices still need.
    const int32_t count = OpenCount();
    uint32_t prim = Primitive(m_state);
    // Lines carry an unfinished pair, triangles an unfinished triple, and a strip its last two
    // vertices, which the next triangle shares. With 100 triangle vertices, 99 are drawn and 1 is
    // carried; with a strip of 100, all are drawn and the last 2 are repeated.
    int32_t carry = prim == 1 ? count % 2 : prim == 2 ? count % 3 : prim == 3 ? 2 : 0;
    int32_t done = prim == 3 ? count : count - carry;
    DrawVertexRecord kept[2] = {};
    for (int32_t i = 0; i < carry; ++i) kept[i] = m_vertices[static_cast<size_t>(count - carry + i)];
    uint32_t primBits = m_state & kPrimitiveMask;
    if (done > 0) AppendBatch(m_state, 0, done);
    SetOpen(OpenFirst(), 0);
    Flush();
    // Flush clears the primitive bits, but the caller is still in the middle of this primitive.
    m_state |= primBits;
    for (int32_t i = 0; i < carry; ++i) m_vertices[static_cast<size_t>(i)] = kept[i];
    SetOpen(0, carry);
  }
}

// Closes the open vertices. They join the previous batch when its state is the same and its
// vertices end where these begin: 6 vertices after a batch of 6 make one batch of 12. Strips stay
// apart, since joining two would draw triangles between them. An empty primitive records nothing.
void DrawRecorder::End() {
  const int32_t count = OpenCount();
  if (count == 0) return;
  const bool strip = Primitive(m_state) == 3;
  if (m_batchCount > 0 && !strip) {
    DrawBatch& last = m_batches[static_cast<size_t>(m_batchCount - 1)];
    if (last.state == m_state && last.count >= 0 && last.first + last.count == OpenFirst()) {
      last.count += count;
      SetOpen(OpenFirst() + count, 0);
      return;
    }
  }
  if (m_batchCount >= m_batchCapacity) FlushKeepingOpen();
  // The flush above moves the open vertices to the start of the store, so their first index must
  // be read here and not before it.
  AppendBatch(m_state, OpenFirst(), count);
  SetOpen(OpenFirst() + count, 0);
}

// The caller must have made sure that a free entry is left.
void DrawRecorder::AppendBatch(uint32_t state, int32_t first, int32_t count) {
  m_batches[static_cast<size_t>(m_batchCount++)] = DrawBatch{state, first, count};
}

// Flushes in the middle of a primitive and restores what Flush drops: the primitive bits and the
// open vertices, which then start at index 0. Positions in the store taken before the call are no
// longer valid.
void DrawRecorder::FlushKeepingOpen() {
  const uint32_t primBits = m_state & kPrimitiveMask;
  // The open vertices go aside first: the closed batches still read the
  // store during the flush, and the open range may overlap its start.
  std::vector<DrawVertexRecord> open(m_open, m_next);
  SetOpen(OpenFirst(), 0);
  Flush();
  m_state |= primBits;
  std::copy(open.begin(), open.end(), m_vertices.begin());
  SetOpen(0, static_cast<int32_t>(open.size()));
}

void DrawRecorder::BindTexture(int32_t slot) {
  m_state = (m_state & ~kTextureMask) | ((static_cast<uint32_t>(slot) & 0x1FFu) << kTextureShift);
  RefreshVertexOrigin();
}

void DrawRecorder::BlendFunc(int32_t src, int32_t dst) {
  m_state = (m_state & ~(kSrcMask | kDstMask)) | ((static_cast<uint32_t>(src) & 15u) << kSrcShift) |
            ((static_cast<uint32_t>(dst) & 15u) << kDstShift);
}

void DrawRecorder::Enable(uint32_t capability) {
  if (capability == kCapBlend) m_state |= kBlendBit;
  if (capability == kCapScissor) m_state |= kScissorBit;
}

void DrawRecorder::Disable(uint32_t capability) {
  if (capability == kCapBlend) m_state &= ~kBlendBit;
  if (capability == kCapScissor) m_state &= ~kScissorBit;
  // Untextured drawing still samples a texture: it uses the white corner of the nearest-filtered
  // streaming texture. Enable has no counterpart for this capability, so a caller returns to
  // textured drawing by binding its own texture.
  if (capability == kCapTexture) {
    BindTexture(m_streaming[0].slot);
    TexCoord(kStreamingSize, kStreamingSize);
  }
}

void DrawRecorder::SetProgram(int32_t program) {
  uint32_t prog = 1, tone = static_cast<uint32_t>(program) & 7u;
  switch (program) {
    case 0: prog = 0; tone = 0; break;
    case 1: prog = 1; tone = 1; break;
    case 2: prog = 1; tone = 2; break;
    case 3: prog = 3; tone = 3; break;
    case 4: prog = 4; tone = 1; break;
    case 5: prog = 5; tone = 5; break;
    case 6: prog = 6; tone = 6; break;
    case 7: prog = 7; tone = 7; break;
    case 8: {
      // Program 8 keeps the tone of the program before it if that was 1 or 2. After program 2 it
      // runs with tone 2, after program 5 with tone 0.
      uint32_t previous = Tone(m_state);
      prog = 8;
      tone = (previous == 1 || previous == 2) ? previous : 0;
      break;
    }
    default: break;
  }
  m_state = (m_state & ~(kProgramMask | kToneMask)) | prog | (tone << kToneShift);
}

bool DrawRecorder::PushState() {
  if (m_depth >= kStackDepth) {
    LogError("Draw: state push refused, the stack already holds %d states", kStackDepth);
    return false;
  }
  // Saves the packed state word alone. Colour, texture coordinates, zoom and the projections'
  // values are not restored by PopState.
  m_stack[m_depth++] = m_state;
  return true;
}

bool DrawRecorder::PopState() {
  if (m_depth <= 0) {
    LogError("Draw: state pop refused, the stack is empty");
    return false;
  }
  m_state = m_stack[--m_depth];
  // The restored state may name another texture, whose block origin must then apply to the
  // following vertices.
  RefreshVertexOrigin();
  return true;
}

// Maps left to -1, right to 1, bottom to -1 and top to 1, so opposite edges must differ. For 0 to
// 800, sx is 0.0025 and ox is -1, which puts x = 400 at 0. Batches record the slot number and not
// these values: waiting batches of the same slot are drawn with the new ones.
void DrawRecorder::Ortho(float left, float right, float bottom, float top, int32_t slot) {
  DrawProjection& p = m_projections[slot & 3];
  p.sx = 2.0f / (right - left);
  p.sy = 2.0f / (top - bottom);
  p.ox = -2.0f * left / (right - left) - 1.0f;
  p.oy = 2.0f * top / (bottom - top) + 1.0f;
  m_state = (m_state & ~kProjectionMask) | (static_cast<uint32_t>(slot & 3) << kProjectionShift);
  // New values under an unchanged slot number do not show when states are compared, so the change
  // has to be forced.
  m_forced |= kProjectionMask;
}

void DrawRecorder::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (m_backend) m_backend->Viewport(x, y, w, h);
}

void DrawRecorder::Scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (m_backend) m_backend->Scissor(x, y, w, h);
}

void DrawRecorder::BeginWindowCoords(int32_t drawWidth, int32_t drawHeight, int32_t virtualWidth,
                                     int32_t virtualHeight) {
  Ortho(0, static_cast<float>(drawWidth), static_cast<float>(drawHeight), 0, 3);
  // Drawing 1600 wide over a virtual 800 gives a zoom of 2, or 4 inside a render target scaled by
  // 2. A virtual size of zero or less gives 1 and avoids the division.
  m_zoomX = virtualWidth > 0 ? static_cast<float>(drawWidth) * m_rtScaleX / static_cast<float>(virtualWidth) : 1;
  m_zoomY = virtualHeight > 0 ? static_cast<float>(drawHeight) * m_rtScaleY / static_cast<float>(virtualHeight) : 1;
}

void DrawRecorder::EndWindowCoords() {
  m_state &= ~kProjectionMask;
  m_zoomX = m_zoomY = 1;
}

void DrawRecorder::BeginRenderTarget(int32_t w, int32_t h, int32_t targetW, int32_t targetH) {
  if (w <= 0 || h <= 0) return;
  m_rtScaleX = static_cast<float>(targetW) / static_cast<float>(w);
  m_rtScaleY = static_cast<float>(targetH) / static_cast<float>(h);
  // Slot 1 is slot 0 scaled to the target, so slot 0 stays untouched for EndRenderTarget to return
  // to. Going from 400 to 800 wide doubles sx.
  m_projections[1] = m_projections[0];
  m_projections[1].sx *= m_rtScaleX;
  m_projections[1].sy *= m_rtScaleY;
  m_state = (m_state & ~kProjectionMask) | (1u << kProjectionShift) | kScissorBit;
  // Slot 1 may have been flushed with other values under the same field.
  m_forced |= kProjectionMask;
}

void DrawRecorder::EndRenderTarget() {
  // Returns to projection slot 0 and turns scissoring off, whether or not it was on before the
  // target began.
  m_state &= ~(kProjectionMask | kScissorBit);
  m_rtScaleX = m_rtScaleY = 1;
}

void DrawRecorder::SortSinceMark() {
  const int32_t mark = std::clamp(m_sortMark, 0, m_batchCount);
  if (m_batchCount - mark <= 1) return;
  auto begin = m_batches.begin() + mark, end = m_batches.begin() + m_batchCount;
  // Equal states keep their order, so overlapping pieces of one texture
  // still draw in the order they were given.
  std::stable_sort(begin, end, [](const DrawBatch& a, const DrawBatch& b) {
    // The comparison is signed, so states with the top bit set sort before the others.
    return static_cast<int32_t>(a.state) < static_cast<int32_t>(b.state);
  });
  // The sorted run is rewritten contiguously so that equal neighbours merge
  // into one draw call.
  const int32_t openFirst = OpenFirst();
  int32_t start = openFirst;
  for (auto it = begin; it != end; ++it) start = std::min(start, it->first);
  std::vector<DrawVertexRecord> run;
  run.reserve(static_cast<size_t>(openFirst - start));
  int32_t out = mark;
  for (auto it = begin; it != end; ++it) {
    DrawBatch b = *it;
    int32_t first = start + static_cast<int32_t>(run.size());
    if (b.count > 0) {
      run.insert(run.end(), m_vertices.begin() + b.first, m_vertices.begin() + b.first + b.count);
    }
    if (out > mark) {
      DrawBatch& prev = m_batches[static_cast<size_t>(out - 1)];
      // Batches with states A, B, A and 6 vertices each sort to A, A, B and leave as A with 12 and
      // B with 6. Frame markers and strips are not merged.
      if (prev.state == b.state && prev.count >= 0 && b.count >= 0 && Primitive(b.state) != 3) {
        prev.count += b.count;
        continue;
      }
    }
    m_batches[static_cast<size_t>(out++)] = DrawBatch{b.state, first, b.count};
  }
  // Copied back only after the whole run is gathered, because source and destination ranges
  // overlap. The run is no longer than the range it came from, so the open vertices stay intact.
  std::copy(run.begin(), run.end(), m_vertices.begin() + start);
  m_batchCount = out;
}

DrawTextureSlot* DrawRecorder::BoundSlot() {
  uint32_t slot = Texture(m_state);
  // Slot 0 is not handed out by CreateTexture, so it stands for no texture.
  if (slot == 0 || !m_slots[slot].texture) {
    LogError("Draw: texture slot %u is not a created texture; image ignored", slot);
    return nullptr;
  }
  return &m_slots[slot];
}

void DrawRecorder::BindForImage(int32_t slot) {
  if (Texture(m_lastFlushed) != static_cast<uint32_t>(slot)) {
    m_lastFlushed = (m_lastFlushed & ~kTextureMask) | (static_cast<uint32_t>(slot) << kTextureShift);
  }
  // The device binding changed under the recorder: the next flush binds again.
  m_forced |= kTextureMask;
}

// Takes the first free slot from 1 up and returns 0 on failure. A slot marked as deleted still
// holds its texture and is not reused until SwapBuffers has released it.
int32_t DrawRecorder::CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) {
  if (!m_backend) return 0;
  for (int32_t i = 1; i < kSlotCount; ++i) {
    DrawTextureSlot& s = m_slots[static_cast<size_t>(i)];
    if (s.texture) continue;
    s = DrawTextureSlot();
    s.filter = filter;
    // OpenGL's wrap values: repeat for 1, otherwise clamp to edge where the back end has it, and
    // plain clamp where it does not.
    s.wrap = wrap == 1 ? 0x2901 : (m_backend->HasClampToEdge() ? 0x812F : 0x2900);
    s.luminance = luminance;
    if (!m_backend->CreateTextureObjects(s, alphaTexture) || !s.texture) {
      LogError("Draw: the device could not create a texture");
      s = DrawTextureSlot();
      return 0;
    }
    return i;
  }
  LogError("Draw: all %d texture slots are in use", kSlotCount - 1);
  return 0;
}

void DrawRecorder::TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) {
  DrawTextureSlot* s = BoundSlot();
  if (!s || width <= 0 || height <= 0) return;
  const bool npot = m_backend->SupportsNPOT();
  // Without support for other sizes, a 300 x 200 image gets a 512 x 256 texture, while the back
  // end is still told the image's own size. Null pixels are passed on; Init creates the streaming
  // textures that way.
  s->width = npot ? width : RoundUpPow2(width);
  s->height = npot ? height : RoundUpPow2(height);
  BindForImage(static_cast<int32_t>(Texture(m_state)));
  m_backend->TexImage(*s, width, height, pixels, alpha);
}

void DrawRecorder::TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) {
  DrawTextureSlot* s = BoundSlot();
  if (!s || !pixels || w <= 0 || h <= 0) return;
  BindForImage(static_cast<int32_t>(Texture(m_state)));
  m_backend->TexSubImage(*s, x, y, w, h, pixels, alpha);
}

bool DrawRecorder::CompressedTexImage2D(int32_t width, int32_t height, int32_t format, uint32_t size,
                                        const void* data) {
  DrawTextureSlot* s = BoundSlot();
  if (!s) return false;
  const uint32_t blockBytes = DxtBlockBytes(format);
  if (!blockBytes) {
    LogError("Draw: compressed image format %d is not DXT1, DXT3 or DXT5; refused", format);
    return false;
  }
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !data) {
    LogError("Draw: compressed image of %d x %d refused", width, height);
    return false;
  }
  // Partial blocks count as whole ones: 10 x 6 texels take 3 x 2 blocks, 48 bytes at 8 per block.
  // The back end is given this size, so extra bytes in the data are not passed on.
  const uint64_t need = uint64_t((width + 3) / 4) * uint64_t((height + 3) / 4) * blockBytes;
  if (size < need) {
    LogError("Draw: compressed image of %d x %d needs %llu bytes, %u given; refused", width, height,
             static_cast<unsigned long long>(need), size);
    return false;
  }
  s->width = width;
  s->height = height;
  BindForImage(static_cast<int32_t>(Texture(m_state)));
  m_backend->CompressedTexImage(*s, width, height, format, static_cast<uint32_t>(need), data);
  return true;
}

void DrawRecorder::DeleteTexture(int32_t slot) {
  if (slot <= 0 || slot >= kSlotCount) return;
  DrawTextureSlot& s = m_slots[static_cast<size_t>(slot)];
  // Only marks the slot, because recorded batches may still draw with the texture.
  if (s.texture) s.deleted = 1;
}

// Returns where the caller writes the block's pixels, at 4 bytes a texel with rows a full
// streaming texture apart. They are uploaded by the next flush that has batches, which also clears
// the buffer, so the pointer must not be used after that.
uint8_t* DrawRecorder::AllocStreamingBlock(int32_t w, int32_t h, int32_t filter) {
  Streaming& s = m_streaming[filter == kLinear ? 1 : 0];
  BindTexture(s.slot);
  auto at = [&s](int32_t x, int32_t y) {
    return s.pixels.data() + (static_cast<size_t>(y) * kStreamingSize + static_cast<size_t>(x)) * 4;
  };
  s.handedOut = true;
  if (w == 0 || h == 0) return at(s.originX, s.originY);
  if (w < 0 || h < 0 || w > kStreamingSize || h > kStreamingSize - 1) {
    LogError("Draw: streaming block of %d x %d does not fit a %d x %d streaming texture; refused", w, h,
             kStreamingSize, kStreamingSize - 1);
    return nullptr;
  }
  // Blocks fill a shelf from left to right, and the tallest sets its height. After blocks of 100 x
  // 20 and 50 x 30, the next goes to x = 150; one that no longer fits the width starts a new shelf
  // 30 rows lower.
  if (s.cursorX + w > kStreamingSize) {
    s.shelfTop += s.shelfHeight;
    s.cursorX = 0;
    s.shelfHeight = 0;
  }
  if (s.shelfTop + h > kStreamingSize - 1) {
    FlushKeepingOpen();
    BindTexture(s.slot);
    // Needed besides the flush, which returns before its own reset when no batch is recorded.
    s.shelfTop = s.cursorX = s.shelfHeight = 0;
  }
  s.originX = s.cursorX;
  s.originY = s.shelfTop;
  s.shelfHeight = std::max(s.shelfHeight, h);
  s.cursorX += w;
  RefreshVertexOrigin();
  return at(s.originX, s.originY);
}

void DrawRecorder::Flush() {
  if (!m_backend) return;
  // Checked before the early return, so a loss is noticed even when there is nothing to draw.
  ForgetSentStateOnLoss();
  if (m_batchCount == 0) return;
  // The uploads below bind the streaming textures through the current state, which the caller must
  // find unchanged.
  const uint32_t savedState = m_state;
  for (int i = 0; i < 2; ++i) {
    Streaming& s = m_streaming[i];
    int32_t rows = s.shelfTop + s.shelfHeight;
    if (rows <= 0 || !s.slot) continue;
    if (i == 1 && rows < kStreamingSize) {
      // Linear filtering reads one row past the last shelf: keep it clear.
      std::memset(s.pixels.data() + static_cast<size_t>(rows) * kStreamingSize * 4, 0,
                  static_cast<size_t>(kStreamingSize) * 4);
      ++rows;
    }
    // The upload must come before the batches that sample it, and just the rows in use are sent.
    // Clearing them afterwards gives the next blocks an empty background.
    BindTexture(s.slot);
    TexSubImage2D(0, 0, kStreamingSize, rows, s.pixels.data(), false);
    std::memset(s.pixels.data(), 0, static_cast<size_t>(rows) * kStreamingSize * 4);
    s.originX = s.originY = s.cursorX = s.shelfTop = s.shelfHeight = 0;
  }
  m_state = savedState;
  RefreshVertexOrigin();  // the blocks' origins went back to 0
  const DrawFrameView view{m_vertices.data(), m_projections, m_slots.data(), m_spriteBlur, m_screenHeight};
  m_backend->BeginFlush(view);
  for (int32_t i = 0; i < m_batchCount; ++i) {
    const DrawBatch& b = m_batches[static_cast<size_t>(i)];
    // The first batch is compared with the last state sent, plus the forced bits; later ones with
    // their predecessor. Two batches that differ only in texture report only texture bits.
    uint32_t changed = i == 0 ? ((b.state ^ m_lastFlushed) | m_forced) : (b.state ^ m_batches[i - 1].state);
    m_backend->ApplyBatch(view, b, changed);
  }
  m_backend->EndFlush();
  // Cleared only now, because the streaming uploads above add texture bits that the first batch
  // has to see.
  m_forced = 0;
  m_lastFlushed = m_batches[static_cast<size_t>(m_batchCount - 1)].state;
  m_state &= ~kPrimitiveMask;
  SetOpen(0, 0);
  m_batchCount = 0;
  m_sortMark = 0;
}

bool DrawRecorder::ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) {
  // Draws what is recorded first, so that the pixels read include it.
  Flush();
  return m_backend && buffer && w > 0 && h > 0 && m_backend->ReadPixels(x, y, w, h, buffer);
}

bool DrawRecorder::ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) {
  Flush();
  return m_backend && buffer && w > 0 && h > 0 && m_backend->ReadFrame(x, y, w, h, buffer);
}

void DrawRecorder::ReleaseDeletedSlots() {
  for (int32_t i = 1; i < kSlotCount; ++i) {
    DrawTextureSlot& s = m_slots[static_cast<size_t>(i)];
    if (s.texture && s.deleted) {
      m_backend->ReleaseTextureObjects(s);
      s = DrawTextureSlot();
    }
  }
}

// After the back end reports lost state, the next batch must send everything again. Callers check
// that a back end is attached.
void DrawRecorder::ForgetSentStateOnLoss() {
  if (!m_backend->TakeStateLoss()) return;
  m_lastFlushed = 0xFFFFFFFF;
  m_forced = 0xFFFFFFFF;
}

void DrawRecorder::SwapBuffers() {
  if (!m_backend) return;
  // Comes before any release, since the recorded batches may use textures that are marked as
  // deleted. The back end decides whether those are released before or after presenting.
  Flush();
  const bool before = m_backend->ReleasesDeletedBeforePresent();
  if (before) ReleaseDeletedSlots();
  m_backend->Present();
  if (!before) ReleaseDeletedSlots();
  // A reset while presenting (a lost device) is forgotten at once too.
  ForgetSentStateOnLoss();
}

}  // namespace vortan
