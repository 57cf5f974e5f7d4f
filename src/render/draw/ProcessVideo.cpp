// The installed source of the process's video object.
#include "render/draw/ProcessVideo.h"

namespace vortan {

namespace {
VideoSource g_source = nullptr;
}

CVideo* ProcessVideo() { return g_source != nullptr ? g_source() : nullptr; }
void SetProcessVideoSource(VideoSource source) { g_source = source; }

}  // namespace vortan
