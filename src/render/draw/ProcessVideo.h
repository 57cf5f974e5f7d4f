// The video object of this process, for code that draws without a reference to the application.
#pragma once

class CVideo;

namespace vortan {

// Where the video object is found: the application installs a source that
// answers its current video object (made and dropped as the window comes and
// goes); null without an application or a window.
using VideoSource = CVideo* (*)();
CVideo* ProcessVideo();
// Null takes the source away again.
void SetProcessVideoSource(VideoSource source);

// A video object that is made or initialised hands itself to the
// application, which keeps it as its current one (and frees it when it goes).
// Without an installed keeper nothing is done: the maker owns the object.
using VideoKeeper = void (*)(CVideo* video);
void KeepProcessVideo(CVideo* video);
// Null takes the keeper away again.
void SetProcessVideoKeeper(VideoKeeper keeper);

}  // namespace vortan
