// Block quads on the recorder: a block that misses its clip rectangle draws nothing and leaves blending alone; blend modes.
#include <gtest/gtest.h>

#include "render/draw/DrawInterface.h"
#include "render/image/PixelBlocks.h"

namespace {

using vortan::TheDrawRecorder;
namespace ds = vortan::drawstate;

// Checks what block drawing leaves on the shared draw recorder. The vertex total is taken before
// and after a call, since earlier tests may have left batches there, and the blend state is read
// from the recorder or from its newest batch.
int32_t Vertices() {
  int32_t n = 0;
  for (int32_t i = 0; i < TheDrawRecorder().BatchCount(); ++i) n += std::max(0, TheDrawRecorder().Batch(i).count);
  return n;
}

class BlockQuads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TheDrawRecorder().Backend()) GTEST_SKIP() << "a device is attached";
  }
};

TEST_F(BlockQuads, MissingTheClipDrawsNothingAndKeepsBlending) {
  DrawEnable(kDrawBlend);
  const int32_t before = Vertices();
  // The block spans x -50 to -10 and so ends left of the clip rectangle. It is drawn once with
  // blending on and once with it off, because either run alone would miss a call that forces that
  // same state.
  DrawBlock(-50, 10, CRect(0, 0, 40, 20), 40, 20, CRect(0, 0, 100, 100), CRect(0, 0, 100, 100), 0);
  EXPECT_EQ(Vertices(), before);
  EXPECT_TRUE(TheDrawRecorder().State() & ds::kBlendBit);
  DrawDisable(kDrawBlend);
  DrawBlock(-50, 10, CRect(0, 0, 40, 20), 40, 20, CRect(0, 0, 100, 100), CRect(0, 0, 100, 100), 0);
  EXPECT_FALSE(TheDrawRecorder().State() & ds::kBlendBit);
}

TEST_F(BlockQuads, BlendModesOfTheFlags) {
  struct Case {
    uint32_t flags, src, dst;
  } cases[] = {{0, 6, 7}, {0x8, 4, 1}, {0x200, 2, 1}, {0x208, 3, 1}};
  for (const Case& c : cases) {
    const int32_t before = Vertices();
    DrawBlockAt(10, 10, CRect(0, 0, 4, 4), 4, 4, CRect(0, 0, 100, 100), c.flags);
    // One quad is recorded as two triangles, hence 6 vertices.
    ASSERT_EQ(Vertices() - before, 6) << c.flags;
    const uint32_t state = TheDrawRecorder().Batch(TheDrawRecorder().BatchCount() - 1).state;
    EXPECT_EQ(ds::SrcFactor(state), c.src) << c.flags;
    EXPECT_EQ(ds::DstFactor(state), c.dst) << c.flags;
    EXPECT_TRUE(state & ds::kBlendBit);
    EXPECT_FALSE(TheDrawRecorder().State() & ds::kBlendBit) << "blending is off afterwards";
  }
}

}  // namespace
