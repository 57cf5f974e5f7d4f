// The viewport in a real window: the window fixture with the tile cache up, black space shown and the game's screen size, and the viewport the test draws.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "area/viewport/Meridian.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/Video.h"
#include "render/image/ScreenSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

class ViewportScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(cache.Init());
    SetOptionString("Graphics", "Show Black Space", "1");
    CMeridian::SetScreenSize(1024, 768, 768);
  }
  void TearDown() override {
    if (restoreVirtual_) {
      g_nVirtualWidth = int16_t(savedVirtual_.x);
      g_nVirtualHeight = int16_t(savedVirtual_.y);
      restoreVirtual_ = false;
    }
    m.reset();
    cache.Destroy();
    ScreenTest::TearDown();
  }

  // The window becomes the virtual screen and the video's picture, so that
  // what is cut in window pixels (scissors) lands where the view is; the
  // virtual size is put back after the test.
  void WindowIsTheVirtualScreen() {
    savedVirtual_ = {g_nVirtualWidth, g_nVirtualHeight};
    restoreVirtual_ = true;
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    video.m_nWidth = kW;
    video.m_nHeight = kH;
  }

  // A viewport `m` over a registered tile layout: its day tile set, and
  // with `initViewport` the whole window as the view. False on a failure.
  bool Open(CWedResource* wed, bool initViewport = true) {
    if (wed == nullptr) return false;
    m = std::make_unique<CMeridian>();
    m->SetTileCache(&cache);
    if (m->LoadTileSet(wed, 0, CMeridian::kDay) != 1) return false;
    return !initViewport || m->InitViewport(CRect(0, 0, kW, kH)) == 1;
  }

  CTileCache cache;
  CVideo video;
  std::vector<Bytes> keep;
  std::unique_ptr<CMeridian> m;

 private:
  bool restoreVirtual_ = false;
  CPoint savedVirtual_;
};

}  // namespace vortan::testing
