// The start values of the virtual screen and the frame rate.
#include "framework/core/ScreenMetrics.h"

int32_t g_nMaxFrameRate = 30;
int16_t g_nVirtualWidth = 640;
int16_t g_nVirtualHeight = 480;
