// The installed source and keeper of the process's video object.
#include "render/draw/ProcessVideo.h"

namespace vortan {

namespace {
VideoSource g_source = nullptr;
VideoKeeper g_keeper = nullptr;
}  // namespace

CVideo* ProcessVideo() { return g_source != nullptr ? g_source() : nullptr; }
void SetProcessVideoSource(VideoSource source) { g_source = source; }

void KeepProcessVideo(CVideo* video) {
  if (g_keeper != nullptr) g_keeper(video);
}
void SetProcessVideoKeeper(VideoKeeper keeper) { g_keeper = keeper; }

}  // namespace vortan
