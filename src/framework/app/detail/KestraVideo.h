// The framework's calls into the video object, kept apart so the loop does not depend on its layout.
#pragma once

class CKestra;

namespace vortan {

// Creates the video object from the "Graphics" options (the virtual screen
// becomes its width x 768) and stores it in the framework.
void CreateVideoObject(CKestra& kestra);
// Opens the window and renderer, applies the viewport and initialises the
// video object; false when there is no window.
bool CreateVideoWindow(CKestra& kestra);
// Applies the video object's size at the start of the run.
void ApplyStartWindowSize(CKestra& kestra);
// Begins the frame, then draws the frame's background (see below).
void BeginVideoFrame(CKestra& kestra);
// The picture drawn at the start of every frame behind the active screen
// (the application's background mosaic behind the front-end screens); null
// draws nothing.
using FrameBackground = void (*)(CKestra& kestra);
void SetFrameBackground(FrameBackground draw);
// A picture drawn over the active screen at the end of every frame, before
// the screenshot and the swap (the automation mode's scenes that belong to
// no screen); null draws nothing.
using FrameOverlay = void (*)();
void SetFrameOverlay(FrameOverlay draw);
// Screenshot, cursor and buffer swap.
void FinishVideoFrame(CKestra& kestra);
// Marks the textures for deletion, releases the device and frees the object.
void DestroyVideoObject(CKestra& kestra);

}  // namespace vortan
