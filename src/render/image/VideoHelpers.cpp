// Colour adjustment, coordinate conversion, frame end and the system and software cursors of the video object.
#include "render/image/VideoHelpers.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Log.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/ImageEnv.h"
#include "render/image/detail/Quads.h"

namespace vortan {

namespace {
// Carries out the video object's work on colours, coordinates, the end of a frame and the two
// kinds of cursor, as free functions that take the CVideo they act on. Their shared state is the
// video's own fields and its VideoImageState, which holds the pending screenshot, the cursor flags
// and the cached system cursor with its surface. FinishFrameHelpers takes the screenshot first and
// then has the video object update its cursor, which comes back here to BuildHardwareCursor and,
// when that answers false, to DrawSoftwareCursor. Sizes of the virtual screen fall back to 1024 x
// 768 while the globals are not positive, so divisions by them are defined.
int32_t VirtualWidth() { return g_nVirtualWidth > 0 ? g_nVirtualWidth : 1024; }
int32_t VirtualHeight() { return g_nVirtualHeight > 0 ? g_nVirtualHeight : 768; }

// The digits are drawn through a cell of their own for each count: looking
// "NUMBER" up is cheap, and a cell kept across calls would outlive a reset of
// the resource table.
const CResRef kNumberCell("NUMBER");

void HideSystemCursor() { SDL_ShowCursor(SDL_DISABLE); }
}  // namespace

uint32_t ApplyBrightnessContrast(const CVideo& video, uint32_t color) {
  return BrightnessContrast(color, video.m_nBrightness, video.m_nContrast);
}

uint32_t ConvertColor(uint32_t color) { return color; }

// Expects red in the lowest byte, then green, then blue; the top byte is dropped. With shifts 16,
// 8 and 0, 0x00332211 becomes 0x00112233. The & 31 keeps each shift below the width of the word,
// where the result would be undefined.
uint32_t ConvertRGBToScreen(const CVideo& video, uint32_t color) {
  return (color & 0xFF) << (video.m_nRedShift & 31) | ((color >> 8) & 0xFF) << (video.m_nGreenShift & 31) |
         ((color >> 16) & 0xFF) << (video.m_nBlueShift & 31);
}

// The video object's own viewport: origin counted from the drawable's top,
// flipped for the device there.
void ApplyViewport(CVideo& video) { video.ApplyViewport(); }

// The viewport is applied at once, so setting X and then Y applies it twice, the first time with
// the old top edge.
void SetViewportX(CVideo& video, int32_t x) {
  video.m_nViewportLeft = x;
  ApplyViewport(video);
}

void SetViewportY(CVideo& video, int32_t y) {
  video.m_nViewportTop = y;
  ApplyViewport(video);
}

// Takes the viewport origin off before scaling, in 64 bits so that the product cannot overflow. In
// a window 1920 wide with the viewport at 0 and a virtual width of 1024, pixel 960 gives 512. A
// window size of zero counts as 1 to avoid dividing by zero.
CPoint WindowToVirtual(const CVideo& video, int32_t px, int32_t py) {
  const int64_t w = video.m_nWidth > 0 ? video.m_nWidth : 1, h = video.m_nHeight > 0 ? video.m_nHeight : 1;
  return CPoint(int32_t((int64_t(px) - video.m_nViewportLeft) * VirtualWidth() / w),
                int32_t((int64_t(py) - video.m_nViewportTop) * VirtualHeight() / h));
}

CPoint VirtualToWindow(const CVideo& video, int32_t x, int32_t y) {
  return CPoint(int32_t(int64_t(video.m_nWidth) * x / VirtualWidth() - video.m_nViewportLeft),
                int32_t(int64_t(video.m_nHeight) * y / VirtualHeight() - video.m_nViewportTop));
}

// Makes a screen point relative to a box centred on the virtual screen. For a 640 x 480 box on
// 1024 x 768 the corner is (192, 144), so (200, 150) becomes (8, 6).
CPoint OffsetForCenteredBox(int32_t x, int32_t y, int32_t width, int32_t height) {
  return CPoint(x - (VirtualWidth() - width) / 2, y - (VirtualHeight() - height) / 2);
}

CRect GetWindowRect(const CVideo& video) { return CRect(0, 0, video.m_nWidth, video.m_nHeight); }

void ClearScreen(const CVideo& video) {
  DrawDisable(kDrawTexture2D);
  DrawDisable(kDrawBlend);
  // Brightness can lift black to another colour, so the clear colour goes through the adjustment
  // too; the alpha is then forced to opaque.
  const uint32_t black = ApplyBrightnessContrast(video, 0) & 0xFFFFFF;
  const uint32_t old = DrawSetColor(black | 0xFF000000u);
  image::TexturedQuad(CRect(0, 0, VirtualWidth(), VirtualHeight()), DrawRecorder::kStreamingSize,
                      DrawRecorder::kStreamingSize, DrawRecorder::kStreamingSize, DrawRecorder::kStreamingSize);
  DrawSetColor(old);
}

void FinishFrameHelpers(CVideo& video, bool updateCursor) {
  VideoImageState& s = video.m_image;
  // Taken before the cursor update below, so a cursor drawn there is not in the picture.
  if (s.screenshotPending) {
    SaveScreenshot(video);
    // Cleared whether or not the file was written, so a failed screenshot is not tried again on
    // the next frame.
    s.screenshotPending = 0;
  }
  if (updateCursor) {
    video.m_rCursor = CRect();
    // UpdateCursor returns at once while this flag is set, so it must be reset before the call.
    video.m_bCursorDone = false;
    video.UpdateCursor();
  }
}

int32_t ReservedOperation(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// Only sets a flag; the file is written at the end of the frame, and several requests before that
// give one file.
void RequestScreenshot() {
  // Without a video object there is no frame to take.
  if (CVideo* video = ProcessVideo()) video->m_image.screenshotPending = 1;
}

// Keeps the pointer and not a copy, so the cell must live until another one is set.
void SetCursor(CVideo& video, CVidCell* cell, uint32_t frame) {
  video.m_pCursorCell = cell;
  video.m_image.cursorFrame = frame;
}

bool SetCursorFromResRef(CVideo& video, CVidCell* cell, const char* name, uint32_t frame) {
  // The resource is looked up before anything changes, so an unknown name leaves both the cell and
  // the current cursor as they were.
  if (!cell || !name || !dimmFindResource(CResRef(name), 1000, false)) return false;
  cell->SetResRef(CResRef(name));
  SetCursor(video, cell, frame);
  return true;
}

int32_t PrintCursorCount(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t count,
                         uint32_t tint, std::string* placed) {
  if (count <= 0 || !pixels) return 0;
  CVidCell digits;
  digits.SetResRef(kNumberCell);
  if (!digits.GetResource()) return 0;
  digits.m_tintColor = tint;
  const std::string text = std::to_string(count);
  const CRect clip(0, 0, width, height);
  int32_t right = width - 2, n = 0;
  // Works from the last digit to the first, each one ending where the previous began. Count 12 in
  // a picture 32 wide with digits 6 wide puts the 2 at x 24 and the 1 at x 18, and `placed`
  // receives "21".
  for (size_t i = text.size(); i-- > 0;) {
    digits.SequenceSet(0);
    digits.FrameSet(uint16_t(text[i] - '0'));
    CPoint size;
    if (!digits.GetFrameSizeAt(0, uint16_t(text[i] - '0'), size)) continue;
    const int32_t left = right - size.x, top = height - 2 - size.y;
    if (left <= 0) break;  // no room for further digits
    if (top < 0) continue;
    int32_t cx = 0, cy = 0;
    digits.GetFrameCenterPoint(cx, cy);
    digits.PrepareFramePalette(vidflags::kImageTint);
    // Render takes the position of the frame's centre point, so the centre is added to the wanted
    // top-left corner.
    digits.Render(pixels, pitch, left + cx, top + cy, clip, vidflags::kDecodeOnly);
    if (placed) placed->push_back(text[i]);
    right = left;
    ++n;
  }
  return n;
}

bool BuildHardwareCursor(CVideo& video, CVidCell* cell, int32_t count) {
  VideoImageState& s = video.m_image;
  if (!cell || !s.systemCursorAllowed) {
    HideSystemCursor();
    return false;
  }
  if (!cell->UpdateFrame()) {
    HideSystemCursor();
    return false;
  }
  CBamResource* bam = cell->GetResource();
  const CBamFrameEntry* entry = cell->CurrentFrame();
  // Copied because ClearFrame below ends the use of the cell's current frame, while the size and
  // centre are still needed.
  const CBamFrameEntry frame = *entry;
  const void* data = bam->IsVersion2() ? static_cast<const void*>(entry) : bam->GetFrameData(entry);
  cell->ClearFrame();
  // The count is part of the key because its digits are painted into the cursor picture: going
  // from 3 to 4 rebuilds it even for the same frame. On a match the cursor made earlier only has
  // to be shown.
  if (s.cacheValid && s.cacheCell == cell && s.cacheCount == count && s.cacheSequence == cell->m_nCurrentSequence &&
      s.cacheFrame == cell->m_nCurrentFrame && s.cacheData == data && s.cacheFlags == s.cursorFlags) {
    SDL_ShowCursor(SDL_ENABLE);
    return true;
  }
  if (bam->IsVersion2()) return false;
  // The key is stored before the cursor is built, so every failure from here on must reset
  // cacheValid, or the next call would take a cursor that was never made for a match.
  s.cacheCell = cell, s.cacheCount = count, s.cacheSequence = cell->m_nCurrentSequence;
  s.cacheFrame = cell->m_nCurrentFrame, s.cacheData = data, s.cacheFlags = s.cursorFlags, s.cacheValid = true;
  if (frame.width > 55 || frame.height > 55) {
    s.cacheValid = false;
    HideSystemCursor();
    return false;
  }
  // At least 32 x 32, which leaves room for the count on small frames: a 20 x 40 frame gives 32 x
  // 40.
  const int32_t w = std::max<int32_t>(32, frame.width), h = std::max<int32_t>(32, frame.height);
  if (!s.surface || s.surface->w < w || s.surface->h < h) {
    // The surface never shrinks in either direction: 32 x 40 followed by a 48 x 32 picture gives
    // 48 x 40.
    const int32_t nw = std::max(w, s.surface ? s.surface->w : 0), nh = std::max(h, s.surface ? s.surface->h : 0);
    const bool redHigh = CurrentScreenColors().redShift == 16;
    SDL_Surface* next =
        SDL_CreateRGBSurfaceWithFormat(0, nw, nh, 32, redHigh ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888);
    if (!next) {
      LogError("Cursor: no %d x %d picture surface: %s", nw, nh, SDL_GetError());
      s.cacheValid = false;
      HideSystemCursor();
      return false;
    }
    // The old surface is released only once the new one exists, so a failed allocation leaves it
    // in place.
    if (s.surface) SDL_FreeSurface(s.surface);
    s.surface = next;
  }
  s.pictureSize = CPoint(w, h);
  SDL_LockSurface(s.surface);
  auto* pixels = static_cast<uint32_t*>(s.surface->pixels);
  // Wipes the previous picture over the whole surface, row by row because the pitch may be wider
  // than the pixels.
  for (int32_t y = 0; y < s.surface->h; ++y)
    std::memset(static_cast<uint8_t*>(s.surface->pixels) + size_t(y) * size_t(s.surface->pitch), 0,
                size_t(s.surface->w) * 4);
  cell->PrepareFramePalette(s.cursorFlags);
  cell->Render(pixels, s.surface->pitch, frame.centerX, frame.centerY, CRect(0, 0, s.surface->w, s.surface->h),
               vidflags::kDecodeOnly);
  s.hotSpot = CPoint(std::clamp<int32_t>(frame.centerX, 0, 32), std::clamp<int32_t>(frame.centerY, 0, 32));
  // Uses the picture's size and not the surface's, so the count stays beside the frame when the
  // surface is larger.
  PrintCursorCount(pixels, s.surface->pitch, w, h, count, cell->GetTintColor());
  SDL_UnlockSurface(s.surface);
  SDL_Cursor* cursor = SDL_CreateColorCursor(s.surface, s.hotSpot.x, s.hotSpot.y);
  if (!cursor) {
    LogError("Cursor: the system cursor could not be made: %s", SDL_GetError());
    s.cacheValid = false;
    HideSystemCursor();
    return false;
  }
  SDL_SetCursor(cursor);
  SDL_ShowCursor(SDL_ENABLE);
  // Freed only after the new cursor is set, since SDL falls back to its default cursor when the
  // active one is freed.
  if (s.cursor) SDL_FreeCursor(s.cursor);
  s.cursor = cursor;
  return true;
}

void DrawSoftwareCursor(CVideo& video, CVidCell* cell, int32_t count, int32_t x, int32_t y, const CRect& clip) {
  if (!cell) return;
  VideoImageState& s = video.m_image;
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  cell->GetFrameSize(w, h);
  cell->GetFrameCenterPoint(cx, cy);
  cell->RenderFlagged(x, y, clip, s.cursorFlags, 255);
  if (count <= 0) return;
  CVidCell digits;
  digits.SetResRef(kNumberCell);
  if (!digits.GetResource()) return;
  w = std::max(w, 32), h = std::max(h, 32);
  // Top-left corner of the cursor picture on the screen. With x 100, centre 10 and width 32 it is
  // 90, so the last digit ends at 120, two pixels inside the right edge.
  const int32_t areaLeft = x - cx, areaTop = y - cy;
  const std::string text = std::to_string(count);
  digits.m_tintColor = cell->GetTintColor();
  int32_t right = w - 2;
  for (size_t i = text.size(); i-- > 0;) {
    const uint16_t digit = uint16_t(text[i] - '0');
    CPoint size;
    if (!digits.GetFrameSizeAt(0, digit, size)) continue;
    const int32_t left = right - size.x, top = h - 2 - size.y;
    if (left <= 0) break;
    if (top < 0) continue;
    digits.SequenceSet(0);
    digits.FrameSet(digit);
    int32_t dcx = 0, dcy = 0;
    digits.GetFrameCenterPoint(dcx, dcy);
    digits.RenderFlagged(areaLeft + left + dcx, areaTop + top + dcy, clip, vidflags::kImageTint, 255);
    right = left;
  }
}

}  // namespace vortan
