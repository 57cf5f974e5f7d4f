// Animation cells: resource, wrapping, frame queries, palette preparation and the drawing of V1 and V2 frames.
#include "render/image/CVidCell.h"

#include <algorithm>
#include <cstring>

#include "framework/resources/MosResource.h"
#include "framework/resources/PvrzResource.h"
#include "framework/resources/ResourceTypes.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"
#include "render/image/PixelBlocks.h"
#include "render/image/PolygonFill.h"
#include "render/image/detail/Quads.h"

using namespace vidflags;

namespace vortan {

// Selects, measures and draws the frames of an animation resource. UpdateFrame brings the current
// sequence and frame into range and caches the entry in m_pFrame; the render methods use that
// entry, or fetch one when none is cached, place it by its centre point and then drop it. Version
// 1 frames are decoded through the shared g_colorConversion table into a pixel block, while
// version 2 frames are drawn by RenderPvrzFrame as quads from texture pages. The table must hold
// this cell's colours before decoding: RenderFrame fills it itself, but Render and RenderToBlock
// use it as it stands, so PrepareFramePalette has to come first.
bool DecodeCellFrame(const CBamResource& bam, const CBamFrameEntry& frame, uint32_t* block, int32_t pitch,
                     CPoint origin, const CRect& clip, uint32_t flags, bool cutOut, const uint32_t* table) {
  if (!block || pitch <= 0 || bam.IsVersion2()) return false;
  const uint8_t* data = bam.GetFrameData(&frame);
  if (!data) return false;
  FrameSource source;
  source.width = frame.width;
  source.height = frame.height;
  source.data = data;
  source.size = size_t(bam.GetFileSize()) - size_t(data - bam.GetFileData());
  source.compressed = bam.IsFrameCompressed(&frame);
  source.transparent = bam.GetHeaderV1().rleIndex;
  // The converter reads the shared table.
  if (table && table != g_colorConversion) std::memcpy(g_colorConversion, table, sizeof g_colorConversion);
  // The block holds the rows the clip rectangle reaches; the converter
  // skips anything past them.
  const size_t count = size_t(std::max(0, clip.bottom)) * size_t(pitch / 4);
  return ConvertFrameToBlock(source, block, pitch, count, origin, clip, flags, CPoint(), cutOut);
}

}  // namespace vortan

void CVidCell::SetResRef(const CResRef& name) {
  // Setting the same name again keeps the cached frame.
  if (name == m_res.GetResRef()) return;
  // The cached entry came from the old resource and must not outlive the change of name.
  m_pFrame = nullptr;
  m_res.SetResRef(name);
}

CBamResource* CVidCell::GetResource() {
  CBamResource* bam = dynamic_cast<CBamResource*>(m_res.GetResource());
  if (!bam || !bam->GetData() || !bam->m_parsed) return nullptr;
  return bam;
}

bool CVidCell::IsVersion2() {
  CBamResource* bam = GetResource();
  return bam && bam->IsVersion2();
}

uint16_t CVidCell::GetSequenceCount() {
  CBamResource* bam = GetResource();
  if (!bam) return 0;
  uint32_t n = bam->IsVersion2() ? (bam->GetHeaderV2().cycleCount & 0xFFFF) : bam->GetHeaderV1().cycleCount;
  // A stored count of 0 is reported as 256, so a sequence below this count need not exist;
  // CycleFrames checks the real list.
  return uint16_t(n == 0 ? 256 : n);
}

uint32_t CVidCell::CycleFrames(uint16_t sequence) {
  CBamResource* bam = GetResource();
  if (!bam || sequence >= bam->GetCycles().size()) return 0;
  return bam->GetCycles()[sequence].frameCount;
}

uint16_t CVidCell::GetFrameCount(uint16_t sequence) {
  if (sequence >= GetSequenceCount()) return 0;
  return uint16_t(CycleFrames(sequence) & 0xFF);
}

// Brings a sequence and frame into range in the caller's variables, so a query can wrap copies
// without moving the cell; UpdateFrame is the one that stores the result. It returns true only
// with a usable resource, which is why callers use GetResource afterwards without a test.
bool CVidCell::Wrapped(uint16_t& sequence, int32_t& frame) {
  if (!GetResource()) return false;
  if (sequence >= GetSequenceCount()) sequence = 0;
  const int32_t n = int32_t(CycleFrames(sequence));
  if (frame >= n) {
    // With 8 frames, frame 10 becomes 2 when looping and 7 when not. With no frames the other
    // branch gives -1, which the next test raises to 0.
    if (m_bLooping) frame = n > 0 ? frame % n : 0;
    else frame = n - 1;
  }
  if (frame < 0) {
    if (m_bLooping && n > 0) {
      // The remainder of a negative number is zero or negative: with 8 frames, -3 gives 5, while
      // -8 gives 8, which the next line turns into 0.
      frame = n + frame % n;
      if (frame == n) frame = 0;
    } else {
      frame = 0;
    }
  }
  return true;
}

bool CVidCell::UpdateFrame() {
  uint16_t sequence = m_nCurrentSequence;
  int32_t frame = m_nCurrentFrame;
  // Cleared first, so a failed update leaves no earlier frame behind to be drawn.
  m_pFrame = nullptr;
  if (!Wrapped(sequence, frame)) return false;
  m_nCurrentSequence = sequence;
  m_nCurrentFrame = int16_t(frame);
  m_pFrame = GetResource()->GetFrameEntry(sequence, uint16_t(frame));
  return m_pFrame != nullptr;
}

// Steps without a range check; the next UpdateFrame wraps or holds the number. A frame already
// cached in m_pFrame is still the one drawn next.
bool CVidCell::FrameAdvance() {
  m_nCurrentFrame = int16_t(m_nCurrentFrame + 1);
  return true;
}

// True on exactly the last frame, or when the sequence has no frames. The number is compared
// unwrapped, so one that FrameAdvance has moved beyond the end does not match.
bool CVidCell::IsLastFrame() {
  if (m_nCurrentSequence >= GetSequenceCount()) return false;
  const int32_t n = int32_t(CycleFrames(m_nCurrentSequence));
  return n == 0 || m_nCurrentFrame == n - 1;
}

// Unlike IsLastFrame it also holds beyond the end: with 8 frames, 7 satisfies both and 9 only this
// one.
bool CVidCell::IsPastLastFrame() {
  if (m_nCurrentSequence >= GetSequenceCount()) return false;
  const int32_t n = int32_t(CycleFrames(m_nCurrentSequence));
  return n == 0 || m_nCurrentFrame >= n - 1;
}

bool CVidCell::GetFrameSize(int32_t& width, int32_t& height) {
  CPoint size;
  bool ok = GetFrameSizeAt(65535, 65535, size);
  width = size.x, height = size.y;
  return ok;
}

bool CVidCell::GetFrameCenterPoint(int32_t& x, int32_t& y) {
  x = y = 0;
  uint16_t sequence = m_nCurrentSequence;
  int32_t frame = m_nCurrentFrame;
  if (!Wrapped(sequence, frame)) return false;
  const CBamFrameEntry* e = GetResource()->GetFrameEntry(sequence, uint16_t(frame));
  if (!e) return false;
  x = e->centerX, y = e->centerY;
  return true;
}

bool CVidCell::GetFrameSizeAt(uint16_t sequence, uint16_t frameIndex, CPoint& size) {
  size = CPoint();
  int32_t frame = frameIndex;
  // A frame index of 65535 selects the current sequence and frame, whatever sequence was passed; a
  // sequence of 65535 alone replaces just the sequence.
  if (frameIndex == 65535) sequence = m_nCurrentSequence, frame = m_nCurrentFrame;
  else if (sequence == 65535) sequence = m_nCurrentSequence;
  if (!Wrapped(sequence, frame)) return false;
  const CBamFrameEntry* e = GetResource()->GetFrameEntry(sequence, uint16_t(frame));
  if (!e) return false;
  size = CPoint(e->width, e->height);
  return true;
}

// Gives the frame's screen rectangle cut to clip. It goes through UpdateFrame, so the wrapped
// sequence and frame are stored in the cell, and a failure leaves the rectangle empty.
void CVidCell::GetFrameRect(int32_t x, int32_t y, const CRect& clip, CRect& out, bool grow) {
  out = CRect();
  if (!UpdateFrame()) return;
  const CBamFrameEntry& f = *m_pFrame;
  // The reference f still names the entry; only the cached pointer is dropped, so the next draw
  // looks its frame up again.
  m_pFrame = nullptr;
  const int32_t left = x - f.centerX, top = y - f.centerY;
  out = CRect(left, top, left + f.width, top + f.height);
  // Extends the rectangle to at least 16 pixels right of x and below y: with x 100, centre 10 and
  // width 12 it spans 90 to 102, and the right edge moves to 116.
  if (grow) {
    out.right = std::max(out.right, left + 16 + f.centerX);
    out.bottom = std::max(out.bottom, top + 16 + f.centerY);
  }
  // A frame wholly outside clip comes out inverted, not empty: 90 to 102 against a clip of 200 to
  // 300 gives left 200 and right 102.
  out.left = std::max(out.left, clip.left);
  out.top = std::max(out.top, clip.top);
  out.right = std::min(out.right, clip.right);
  out.bottom = std::min(out.bottom, clip.bottom);
}

void CVidCell::SetPalette(const CVidPalette& palette) {
  m_palette.CopyFrom(palette);
  m_bOwnPalette = 1;
}

// Null entries give up the cell's own palette, after which PrepareFramePalette and RenderFrame
// load the resource's palette again.
void CVidCell::SetPaletteEntries(uint8_t* entries, int32_t count, uint16_t type) {
  if (!entries) {
    m_palette.SetType(0);
    m_bOwnPalette = 0;
    return;
  }
  m_palette.SetEntries(entries, count, type);
  m_bOwnPalette = 1;
}

// Fills the shared colour table for a later Render or RenderToBlock. Other cells and bitmaps write
// the same table, so nothing else should convert a palette in between.
void CVidCell::PrepareFramePalette(uint32_t flags) {
  CBamResource* bam = GetResource();
  if (!bam || bam->IsVersion2()) return;
  if (!m_bOwnPalette) m_palette.SetEntries(const_cast<uint8_t*>(bam->GetPalette()), 256, 0);
  m_palette.Convert(g_colorConversion, flags, this, 255);
}

// Decodes into the caller's pixels instead of drawing to the screen. The decoder's result is not
// passed on, so true means only that a frame was found.
bool CVidCell::Render(uint32_t* block, int32_t pitch, int32_t x, int32_t y, const CRect& clip, uint32_t flags) {
  if (!m_pFrame && !UpdateFrame()) return false;
  CBamResource* bam = GetResource();
  if (bam && m_pFrame) {
    CPoint at(x - m_pFrame->centerX, y - m_pFrame->centerY);
    vortan::DecodeCellFrame(*bam, *m_pFrame, block, pitch, at, clip, flags, false, g_colorConversion);
  }
  m_pFrame = nullptr;
  return true;
}

bool CVidCell::RenderFlagged(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha) {
  return RenderFrame(x, y, clip, flags | 0x4001, alpha);
}

// Expects m_pFrame to be set, the colour table to be filled, and x and y to be the frame's top
// left corner, with the centre already subtracted.
bool CVidCell::DecodeAndDraw(int32_t x, int32_t y, const CRect& clip, uint32_t flags, const CPoint* const* walls,
                             const int32_t* wallCounts, int32_t wallCount) {
  CBamResource* bam = GetResource();
  const CBamFrameEntry& f = *m_pFrame;
  // One extra pixel on each side: a 30 x 40 frame gets a 32 x 42 block.
  const int32_t border = (flags & kBorder) ? 2 : 0;
  const int32_t bw = f.width + border, bh = f.height + border;
  uint8_t* block = DrawAllocStreamingBlock(bw, bh, (flags & kNearest) ? kDrawNearest : kDrawLinear);
  if (!block || !bam) return false;
  const int32_t pitch = DrawGetStreamingPitch();
  uint32_t* pixels = reinterpret_cast<uint32_t*>(block);
  vortan::DecodeCellFrame(*bam, f, pixels, pitch, CPoint(), CRect(0, 0, bw, bh), flags | kWriteTransparent, false,
                          g_colorConversion);
  for (int32_t i = 0; walls && wallCounts && i < wallCount; ++i) {
    // Fewer than three points enclose no area.
    if (!walls[i] || wallCounts[i] < 3) continue;
    CPolygonFill fill;
    fill.SetPoints(walls[i], wallCounts[i]);
    const int32_t in = border / 2;
    // Starts inside the border so that the polygon lines up with the frame's own pixels. The pitch
    // is in bytes, hence the division: pitch 2048 and an inset of 1 start 513 pixels in.
    fill.Fill(pixels + in * (pitch / 4) + in, pitch, CRect(0, 0, f.width, f.height), 0, 0, CPoint(x, y));
  }
  // With kDecodeOnly the finished pixels stay in the streaming block and nothing is drawn.
  if (!(flags & kDecodeOnly)) {
    SetDrawColorUnlessKept(flags);
    DrawBlockAt(x, y, CRect(0, 0, f.width, f.height), bw, bh, clip, flags);
  }
  return true;
}

bool CVidCell::RenderFrame(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha,
                           const CPoint* const* walls, const int32_t* wallCounts, int32_t wallCount) {
  if (!m_pFrame && !UpdateFrame()) return false;
  const CBamFrameEntry& f = *m_pFrame;
  // An empty frame counts as drawn; returning here also avoids asking for a block without area.
  if (f.width == 0 || f.height == 0) {
    m_pFrame = nullptr;
    return true;
  }
  // Moves from the anchor to the top left corner: x 100 with centre 10 starts at 90.
  x -= f.centerX;
  y -= f.centerY;
  CBamResource* bam = GetResource();
  // Branches off before the size limit and the palette work, which concern decoded frames only;
  // the wall polygons are not applied on this path.
  if (bam->IsVersion2()) return RenderPvrzFrame(x, y, clip, flags, alpha);
  // Larger frames do not fit a streaming block.
  if (f.width > 512 || f.height > 512) {
    m_pFrame = nullptr;
    return false;
  }
  if (!m_bOwnPalette) m_palette.SetEntries(const_cast<uint8_t*>(bam->GetPalette()), 256, 0);
  // An alpha of -1 means opaque; other values are clamped, so 300 gives 255 and -5 gives 0.
  const uint8_t a = uint8_t(alpha == -1 ? 255 : std::clamp(alpha, 0, 255));
  m_palette.Convert(g_colorConversion, flags, this, a);
  // Has to follow Convert, which would write the entry again.
  if (!m_bShadow) g_colorConversion[1] = 0;
  // Entries 0 and 1 keep their converted values; the rest turn red for frame 0 only.
  if (vortan::GetImageOptions().firstFrameOutline && m_nCurrentFrame == 0) {
    const uint32_t red = vortan::ToScreen(vortan::CurrentScreenColors(), 255, 0, 0) | 0xFF000000u;
    for (int i = 2; i < 256; ++i) g_colorConversion[i] = red;
  }
  bool ok = DecodeAndDraw(x, y, clip, flags, walls, wallCounts, wallCount);
  m_pFrame = nullptr;
  return ok;
}

bool CVidCell::RenderToBlock(int32_t x, int32_t y, const CRect& clip, uint32_t flags) {
  if (!m_pFrame && !UpdateFrame()) return false;
  const CBamFrameEntry& f = *m_pFrame;
  bool ok = true;
  if (f.width && f.height) {
    x -= f.centerX;
    y -= f.centerY;
    // RenderPvrzFrame clears m_pFrame itself, so this early return leaves no cached frame behind.
    if (GetResource()->IsVersion2()) return RenderPvrzFrame(x, y, clip, flags, 255);
    ok = DecodeAndDraw(x, y, clip, flags & ~kDecodeOnly, nullptr, nullptr, 0);
  }
  m_pFrame = nullptr;
  return ok;
}

bool CVidCell::RenderPvrzFrame(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha) {
  CBamResource* bam = GetResource();
  if (!bam || !bam->IsVersion2()) return false;
  if (!m_pFrame && !UpdateFrame()) return false;
  const CBamFrameEntry& f = *m_pFrame;
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  const uint32_t a = uint32_t(alpha == -1 ? 255 : std::clamp(alpha, 0, 255));
  // The tint gives the low three bytes and the alpha the top one.
  DrawSetColor((m_tintColor & 0xFFFFFF) | a << 24);
  DrawSetProgram((flags & kGrey) ? 1 : (flags & kSepia) ? 2 : 0);
  const auto& blocks = bam->GetDataBlocks();
  for (uint32_t i = 0; i < f.blockCount; ++i) {
    const size_t index = size_t(f.firstBlock) + i;
    // Indexes only rise, so once one is past the list the remaining ones are too.
    if (index >= blocks.size()) break;
    const CBamDataBlock& b = blocks[index];
    // A page that cannot be bound costs only its own block; the others are still drawn.
    if (!vortan::image::BindPvrzPage(dimmGetMosPvrzPage(int32_t(b.page)))) continue;
    CRect dest(x + int32_t(b.targetX), y + int32_t(b.targetY), x + int32_t(b.targetX + b.width),
               y + int32_t(b.targetY + b.height));
    // Scales the frame to the size of clip. Each edge is rounded from its own product, so
    // neighbouring blocks meet without a gap: at factor 1.5 a block ending at 15 and one starting
    // at 15 both land on 23.
    if ((flags & kStretch) && f.width && f.height) {
      const double sx = double(clip.right - clip.left) / f.width, sy = double(clip.bottom - clip.top) / f.height;
      dest = CRect(x + int32_t(b.targetX * sx + 0.5), y + int32_t(b.targetY * sy + 0.5),
                   x + int32_t((b.targetX + b.width) * sx + 0.5), y + int32_t((b.targetY + b.height) * sy + 0.5));
    }
    CRect d;
    if (!d.IntersectRect(dest, clip) || d.IsRectEmpty()) continue;
    const int32_t dw = std::max(1, dest.right - dest.left), dh = std::max(1, dest.bottom - dest.top);
    // Maps a clipped screen column back into the page: with source column 64, width 32 and a
    // destination 64 wide, 16 pixels in gives 64 + 16 * 32 / 64 = 72.
    auto u = [&](int32_t px) { return int32_t(b.sourceX + int64_t(px - dest.left) * b.width / dw); };
    auto v = [&](int32_t py) { return int32_t(b.sourceY + int64_t(py - dest.top) * b.height / dh); };
    vortan::image::TexturedQuad(d, u(d.left), v(d.top), u(d.right), v(d.bottom));
  }
  // Puts the program back to 0 so that grey or sepia does not carry over to later draws.
  DrawSetProgram(0);
  m_pFrame = nullptr;
  return true;
}
