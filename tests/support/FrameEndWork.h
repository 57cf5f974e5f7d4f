// The image layer's frame-end work (pending screenshot, cursor) installed for one scope, as the application installs it with its video object.
#pragma once

#include "render/draw/Video.h"
#include "render/image/VideoHelpers.h"

namespace vortan::testing {

class ScopedFrameEndWork {
 public:
  ScopedFrameEndWork() : saved_(SetFrameEndWork(&FinishFrameHelpers)) {}
  ~ScopedFrameEndWork() { SetFrameEndWork(saved_); }
  ScopedFrameEndWork(const ScopedFrameEndWork&) = delete;
  ScopedFrameEndWork& operator=(const ScopedFrameEndWork&) = delete;

 private:
  FrameEndWork saved_;
};

}  // namespace vortan::testing
