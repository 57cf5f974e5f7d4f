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

}  // namespace vortan
