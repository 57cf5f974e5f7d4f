// A menu test on the recording draw back end: an empty resource table, a 1024 x 768 virtual screen, and the frame pages.
#pragma once

#include <cctype>
#include <string>

#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {

class RecordedMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    dimmResetResourceTable();
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
    rec().ResetRecording();
  }
  void TearDown() override {
    rec().SetBackend(nullptr);
    dimmResetResourceTable();
    MenuTest::TearDown();
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }

  DrawRecordingBackend dev;
};

// The frame pages BOX1..BOX5 and BOX8 (texture pages, type 1028).
inline void RegisterFrameBoxes() {
  for (const char* name : {"BOX1", "BOX2", "BOX3", "BOX4", "BOX5", "BOX8"}) {
    std::string file = name;
    for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
    RegisterResource(name, 1028, GeneratedFixture("menu-frames", file + ".pvrz"));
  }
}

}  // namespace vortan::testing
