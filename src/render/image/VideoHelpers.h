// The video object's helpers for colours, coordinates, the end of a frame, the cursors and screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CVideo;
class CVidCell;

namespace vortan {

// Colours.
uint32_t ApplyBrightnessContrast(const CVideo& video, uint32_t color);
uint32_t ConvertColor(uint32_t color);
uint32_t ConvertRGBToScreen(const CVideo& video, uint32_t color);

// Viewport and coordinates over the virtual screen (virtual width x 768).
void ApplyViewport(CVideo& video);
void SetViewportX(CVideo& video, int32_t x);
void SetViewportY(CVideo& video, int32_t y);
CPoint WindowToVirtual(const CVideo& video, int32_t px, int32_t py);
CPoint VirtualToWindow(const CVideo& video, int32_t x, int32_t y);
CPoint OffsetForCenteredBox(int32_t x, int32_t y, int32_t width, int32_t height);
CRect GetWindowRect(const CVideo& video);

// Frame.
void ClearScreen(const CVideo& video);
// Takes a pending screenshot, then with `updateCursor` clears the cursor
// rectangle and state and updates the cursor; the caller swaps the buffers.
void FinishFrameHelpers(CVideo& video, bool updateCursor);
int32_t ReservedOperation(int32_t a, int32_t b, int32_t c, int32_t d, int32_t width);

// Cursors.
void SetCursor(CVideo& video, CVidCell* cell, uint32_t frame);
bool SetCursorFromResRef(CVideo& video, CVidCell* cell, const char* name, uint32_t frame);
// Shows the cell's current frame as the system colour cursor and answers
// true; null, a frame over 55 pixels or system cursors not allowed hide it
// (false: the game draws the cursor itself). Cells of V2 files change
// nothing and answer false.
bool BuildHardwareCursor(CVideo& video, CVidCell* cell, int32_t count);
void DrawSoftwareCursor(CVideo& video, CVidCell* cell, int32_t count, int32_t x, int32_t y, const CRect& clip);
// Prints `count` with the digit cell "NUMBER" right-aligned into a picture
// of `width` x `height` 32-bit pixels (pitch in bytes); answers the digits
// placed, right to left.
int32_t PrintCursorCount(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t count,
                         uint32_t tint, std::string* placed = nullptr);

// Screenshots.
void RequestScreenshot();
// Writes "home:/ScrnShot/<prefix><nnn>.png" (".bmp" with "BMP Screensaves"
// 1) from the back buffer; answers the file's path, empty on failure.
std::string SaveScreenshot(CVideo& video);
// The save-game picture: the video object's screen capture.
bool CaptureScreenForSave(CVideo& video, std::vector<uint8_t>& out, const CRect& rect, uint32_t& size, int32_t scale);
// Writes a read-back frame (w x h RGBA, rows bottom-up) as the screenshot
// file: an opaque PNG, or a 24-bit BMP. False (nothing promised about the
// file) on failure.
bool WriteScreenshotFile(const std::string& path, int32_t w, int32_t h, std::vector<uint8_t>& rgba, bool bmp);

}  // namespace vortan
