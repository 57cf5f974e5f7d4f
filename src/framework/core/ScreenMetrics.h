// The virtual screen size and the loop's frame rate, which the framework object sets and every subsystem reads.
#pragma once

#include <cstdint>

// The maximum frame rate of the loop (10..90, default 30); read without
// locks by every subsystem.
extern int32_t g_nMaxFrameRate;

// The virtual screen every screen and menu is laid out on: 640 x 480 until
// the video object exists, then the video width x 768.
extern int16_t g_nVirtualWidth;
extern int16_t g_nVirtualHeight;
