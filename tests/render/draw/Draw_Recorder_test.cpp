// Draw recorder on a recording back end: batching and merging, sorting, program table, stack, slots, streaming shelves, capacities.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "render/draw/DrawRecordingBackend.h"

namespace vortan::testing {
namespace {

using namespace drawstate;

// Every check here runs without a window: a DrawRecorder is driven through its public calls while
// a recording back end keeps the draw calls, uploads, binds and releases it receives. The fixture
// builds a new recorder for each test, and small helpers record primitives or make textures. A
// test then reads either the batches and vertices still held by the recorder, which shows merging
// and sorting, or the back end's lists after a flush, which shows what a device would be sent.
// Batch checks therefore have to come before the flush or swap that empties the list.
class RecorderTest : public ::testing::Test {
 protected:
  // Replaces the recorder, so a test can call it again for a smaller store or a new start in each
  // table row. Clearing the back end after Init drops whatever start-up did on it, so the counts
  // in a test begin with the test's own calls.
  void Make(int32_t vertices = DrawRecorder::kVertexCapacity, int32_t batches = DrawRecorder::kBatchCapacity) {
    rec = std::make_unique<DrawRecorder>(vertices, batches);
    rec->SetBackend(&dev);
    ASSERT_TRUE(rec->Init(nullptr));
    dev.Clear();
  }
  void SetUp() override { Make(); }
  // Each call opens and closes its own primitive, so merging seen in a test is merging across
  // Begin and End. The x argument marks the triangle, which lets a test find its vertices again
  // after sorting or carrying.
  void Triangle(int32_t x = 0) {
    rec->Begin(kDrawTriangles);
    rec->Vertex(x, 0);
    rec->Vertex(x + 1, 0);
    rec->Vertex(x, 1);
    rec->End();
  }
  void Strip() {
    rec->Begin(kDrawTriangleStrip);
    for (int i = 0; i < 4; ++i) rec->Vertex(i, i & 1);
    rec->End();
  }
  // Leaves the new slot bound, so a caller that wants another texture has to bind it afterwards.
  // The null image gives the slot a size without pixels.
  int32_t NewTexture() {
    int32_t slot = rec->CreateTexture(kDrawNearest, false, 0, false);
    rec->BindTexture(slot);
    rec->TexImage2D(8, 8, nullptr, false);
    return slot;
  }

  // Declared before the recorder, so it is destroyed after it; the recorder is handed a pointer to
  // this object.
  DrawRecordingBackend dev;
  std::unique_ptr<DrawRecorder> rec;
};

// Triangle lists can be joined end to end: two calls give one batch of 6 vertices. Two strips
// cannot, since joining them would draw extra triangles between them, so the count goes from 1 to
// 3.
TEST_F(RecorderTest, EqualStatesMergeAndStripsAndStateChangesSplit) {
  Triangle();
  Triangle();
  ASSERT_EQ(rec->BatchCount(), 1);
  EXPECT_EQ(rec->Batch(0).count, 6);
  Strip();
  Strip();
  EXPECT_EQ(rec->BatchCount(), 3);

  // Colour is per vertex: no split. Each state field splits.
  rec->SwapBuffers();
  Triangle();
  rec->SetColor(0xFF0000FF);
  Triangle();
  EXPECT_EQ(rec->BatchCount(), 1);
  struct Change {
    const char* what;
    void (*apply)(DrawRecorder&, int32_t);
  } changes[] = {
      {"texture", [](DrawRecorder& r, int32_t slot) { r.BindTexture(slot); }},
      {"blend factors", [](DrawRecorder& r, int32_t) { r.BlendFunc(1, 7); }},
      {"program", [](DrawRecorder& r, int32_t) { r.SetProgram(5); }},
      {"tone", [](DrawRecorder& r, int32_t) { r.SetProgram(2); }},
      {"projection slot", [](DrawRecorder& r, int32_t) { r.Ortho(0, 10, 10, 0, 2); }},
      {"scissor", [](DrawRecorder& r, int32_t) { r.Enable(kDrawScissorTest); }},
  };
  // Making the texture already binds it, but the last recorded batch still used the earlier one.
  // The first row therefore splits even though its bind repeats the current slot. The rows are not
  // undone, so each one is compared with the state the row before it left.
  int32_t slot = NewTexture();
  for (const Change& c : changes) {
    int32_t before = rec->BatchCount();
    c.apply(*rec, slot);
    Triangle();
    EXPECT_EQ(rec->BatchCount(), before + 1) << c.what;
  }
}

// The frame's clear travels through the same list as the drawing, so two calls arrive: the clear,
// then both triangles as one draw of 6 vertices despite their different colours.
TEST_F(RecorderTest, FlushSendsOnlyChangedStateAndClearsPrimitive) {
  rec->BeginFrame();
  Triangle();
  rec->SetColor(0x80808080);
  Triangle();
  rec->Flush();
  ASSERT_EQ(dev.calls.size(), 2u);
  EXPECT_EQ(dev.calls[0].kind, DrawRecordingBackend::Call::kClear);
  EXPECT_EQ(dev.calls[1].count, 6);
  EXPECT_EQ(Primitive(rec->State()), 0u);
  // The streaming texture 0 was bound for the first batch only once.
  EXPECT_EQ(dev.textureBinds, 1);
}

TEST_F(RecorderTest, FirstBatchOfAFlushResendsWhatTheDeviceMayHaveLost) {
  int32_t slot = NewTexture();
  rec->BindTexture(slot);
  Triangle();
  rec->Flush();
  EXPECT_EQ(dev.calls.back().changed, 0xFFFFFFFFu);  // the first flush sends everything

  // Same state again: nothing changed.
  Triangle();
  rec->Flush();
  EXPECT_EQ(dev.calls.back().changed, 0u);
  // New values in the same projection slot, and an image defined (which
  // binds on the device): both are sent again.
  rec->Ortho(0, 10, 10, 0, 0);
  // Neither call alters the state word: the projection slot number and the bound texture stay the
  // same. Comparing state words alone would miss both changes, so the recorder has to remember
  // them until the next flush.
  rec->TexImage2D(4, 4, nullptr, false);
  Triangle();
  rec->Flush();
  EXPECT_EQ(dev.calls.back().changed, kProjectionMask | kTextureMask);
  // Within a flush, only the differences to the previous batch.
  Triangle();
  rec->Enable(kDrawBlend);
  Triangle();
  rec->Flush();
  // Three flushes of one batch each and a last one of two make five calls.
  ASSERT_EQ(dev.calls.size(), 5u);
  EXPECT_EQ(dev.calls.back().changed, kBlendBit);
}

TEST_F(RecorderTest, TilesOverFourTexturesNeedFourDrawCallsAfterTheSort) {
  int32_t slots[4];
  for (int32_t& s : slots) s = NewTexture();
  rec->MarkSortStart();
  for (int i = 0; i < 1200; ++i) {
    rec->BindTexture(slots[i % 4]);
    rec->TexCoord(0, 0);
    Triangle(i);
  }
  // Neighbouring tiles never share a texture, so nothing merges while recording and each tile is a
  // batch of its own. Sorting puts equal states side by side, and only then can the flush join
  // them.
  EXPECT_EQ(rec->BatchCount(), 1200);
  rec->SortSinceMark();
  rec->Flush();
  EXPECT_LE(dev.DrawCalls(), 4);
  // Every vertex still drawn, each tile's texture with its own vertices.
  int32_t total = 0;
  for (const auto& c : dev.calls) total += c.count;
  EXPECT_EQ(total, 3600);
}

// The triangle with b is recorded first, yet a's batch comes out first. Vertices are looked up
// through the batch's first index, so x 20 must follow a and x 10 must follow b; a sort that moved
// states alone would swap the pictures.
TEST_F(RecorderTest, SortKeepsEachBatchsVerticesWithItsState) {
  int32_t a = NewTexture(), b = NewTexture();
  rec->MarkSortStart();
  rec->BindTexture(b);
  Triangle(10);
  rec->BindTexture(a);
  Triangle(20);
  rec->SortSinceMark();
  ASSERT_EQ(rec->BatchCount(), 2);
  EXPECT_EQ(Texture(rec->Batch(0).state), uint32_t(a));
  EXPECT_EQ(rec->VertexAt(rec->Batch(0).first).x, 20);
  EXPECT_EQ(rec->VertexAt(rec->Batch(1).first).x, 10);
}

TEST_F(RecorderTest, ProgramTableAndKeptTone) {
  // Setting the before program first fixes the tone that the second call may keep. Program 8 keeps
  // tone 1 or 2 but drops 5 to 0. The arguments 10 and 12 select program 1 with tones 2 and 4.
  struct Row {
    int32_t before, arg;
    uint32_t program, tone;
  } rows[] = {{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}, {0, 3, 3, 3}, {0, 4, 4, 1}, {0, 5, 5, 5},
              {0, 6, 6, 6}, {0, 7, 7, 7}, {2, 8, 8, 2}, {1, 8, 8, 1}, {0, 8, 8, 0}, {5, 8, 8, 0},
              {0, 10, 1, 2}, {0, 12, 1, 4}};
  for (const Row& r : rows) {
    rec->SetProgram(r.before);
    rec->SetProgram(r.arg);
    EXPECT_EQ(Program(rec->State()), r.program) << r.before << "," << r.arg;
    EXPECT_EQ(Tone(rec->State()), r.tone) << r.before << "," << r.arg;
  }
}

TEST_F(RecorderTest, ColourAlphaAndTexCoordTemplate) {
  // Both setters return what they replaced: the whole colour word here, and just the alpha byte in
  // its place for SetAlpha. The new alpha 0x80 then joins the untouched low bytes 0x223344.
  EXPECT_EQ(rec->SetColor(0x11223344), 0xFFFFFFFFu);
  EXPECT_EQ(rec->SetAlpha(0x80FFFFFF), 0x11000000u);
  EXPECT_EQ(rec->Color(), 0x80223344u);
  int32_t slot = NewTexture();
  rec->BindTexture(slot);
  rec->Begin(kDrawTriangles);
  rec->TexCoord(5, 6);
  rec->Vertex(0, 0);
  rec->TexCoord(7, 8);
  rec->Vertex(1, 1);
  rec->End();
  const DrawVertexRecord& v = rec->VertexAt(1);
  EXPECT_EQ(v.u, 7);
  // The reference coordinates are those of the primitive's first vertex, (5, 6), and are repeated
  // in the second vertex although its own are (7, 8).
  EXPECT_EQ(v.refU, 5);
  EXPECT_EQ(v.refV, 6);
  EXPECT_EQ(v.r, 0x44);
  EXPECT_EQ(v.a, 0x80);
}

// A vertex records the texture coordinates, colour and streaming-block origin
// in force at its own call, whichever call last changed them.
TEST_F(RecorderTest, VertexTakesTheStateInForceAtItsCall) {
  struct Case {
    const char* name;
    void (*steps)(DrawRecorder&, int32_t plain);
    int16_t u, v;
  };
  const Case cases[] = {
      {"a later block moves the origin under given coordinates",
       [](DrawRecorder& r, int32_t) {
         // The 10 wide block comes first on the shelf, so the 4 wide one starts at column 10. The
         // coordinates were given before either block, yet u is recorded as 1 + 10 = 11, because
         // the origin is added at the vertex call.
         r.TexCoord(1, 2);
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
       },
       11, 2},
      {"a pop back to a plain texture drops the origin",
       [](DrawRecorder& r, int32_t plain) {
         r.BindTexture(plain);
         r.TexCoord(3, 4);
         r.PushState();
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
         r.PopState();
       },
       3, 4},
      {"a flush returns the blocks to the origin",
       [](DrawRecorder& r, int32_t) {
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
         r.TexCoord(1, 1);
         r.Begin(kDrawTriangles);
         r.Vertex(0, 0);
         r.End();
         r.Flush();
       },
       1, 1},
      {"untextured drawing samples the corner through the block's origin",
       [](DrawRecorder& r, int32_t) {
         // Untextured drawing uses 1024 for both coordinates. The second block's origin (10, 0) is
         // still added, which gives 1034 and 1024.
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
         r.Disable(kDrawTexture2D);
       },
       1034, 1024},
      {"a linear block leaves the nearest texture's coordinates alone",
       [](DrawRecorder& r, int32_t plain) {
         // Nearest and linear blocks have separate streaming textures, each with its own origin.
         // Only the linear one has moved, so a negative u on the nearest one also stays as given.
         r.AllocStreamingBlock(10, 10, kDrawLinear);
         r.AllocStreamingBlock(4, 4, kDrawLinear);
         r.BindTexture(plain);
         r.BindTexture(r.StreamingSlot(0));
         r.TexCoord(-2, 5);
       },
       -2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    const int32_t plain = NewTexture();
    c.steps(*rec, plain);
    rec->SetColor(0x01020304);
    rec->Begin(kDrawTriangles);
    rec->Vertex(7, 8);
    // Changed between the two vertices, so the first must keep alpha 0x01 and the second take
    // 0xAA.
    rec->SetAlpha(0xAA000000);
    rec->Vertex(9, 10);
    rec->End();
    ASSERT_GT(rec->BatchCount(), 0);
    // Some steps record and flush a vertex of their own, so the two vertices under test are taken
    // from the end of the last batch.
    const DrawBatch& batch = rec->Batch(rec->BatchCount() - 1);
    const DrawVertexRecord& a = rec->VertexAt(batch.first + batch.count - 2);
    const DrawVertexRecord& b = rec->VertexAt(batch.first + batch.count - 1);
    auto rgba = [](const DrawVertexRecord& r) {
      return uint32_t(r.r) | uint32_t(r.g) << 8 | uint32_t(r.b) << 16 | uint32_t(r.a) << 24;
    };
    EXPECT_EQ(a.x, 7);
    EXPECT_EQ(a.y, 8);
    EXPECT_EQ(a.u, c.u);
    EXPECT_EQ(a.v, c.v);
    EXPECT_EQ(b.u, c.u);
    EXPECT_EQ(rgba(a), 0x01020304u);
    EXPECT_EQ(rgba(b), 0xAA020304u);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.unused, 0);
  }
}

// A store that fills mid-primitive flushes, and the vertices after the flush
// see the streaming blocks back at the origin.
TEST_F(RecorderTest, FlushOfAFullStoreMovesLaterVerticesToTheOrigin) {
  Make(12, 8192);
  rec->AllocStreamingBlock(10, 10, kDrawNearest);
  rec->AllocStreamingBlock(4, 4, kDrawNearest);
  rec->TexCoord(1, 1);
  rec->Begin(kDrawTriangles);
  // The first 12 vertices are four whole triangles and fill the store. The 13th forces the flush
  // and becomes record 0 with x 12, now with u 1 where the earlier ones had 1 + 10 = 11. Record 11
  // can still be read because the flush does not wipe the store.
  for (int i = 0; i < 13; ++i) rec->Vertex(i, 0);
  rec->End();
  ASSERT_EQ(dev.DrawCalls(), 1);
  EXPECT_EQ(dev.calls[0].count, 12);
  EXPECT_EQ(rec->VertexAt(0).x, 12);
  EXPECT_EQ(rec->VertexAt(0).u, 1);
  EXPECT_EQ(rec->VertexAt(0).refU, 1);
  EXPECT_EQ(rec->VertexAt(11).u, 11);  // drawn before the flush, through the block
}

TEST_F(RecorderTest, StackRefusesPastItsDepth) {
  EXPECT_FALSE(rec->PopState());
  for (int i = 0; i < 4; ++i) {
    // The slot numbers only mark the saved states; nothing is drawn with them. The refused fifth
    // push must leave the stack alone, so the next pop gives 4 and not 9.
    rec->BindTexture(i + 1);
    EXPECT_TRUE(rec->PushState());
  }
  rec->BindTexture(9);
  EXPECT_FALSE(rec->PushState());
  EXPECT_TRUE(rec->PopState());
  EXPECT_EQ(Texture(rec->State()), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rec->PopState());
  EXPECT_EQ(Texture(rec->State()), 1u);
  EXPECT_FALSE(rec->PopState());
}

TEST_F(RecorderTest, OrthoSlotsAndWindowCoordinates) {
  rec->Ortho(0, 1024, 768, 0, 0);
  // A reference to slot 0, which stays valid for comparison below because window coordinates use
  // slot 3 and the render target slot 1. The y scale is negative: 0 maps to 1 and 768 to -1.
  const DrawProjection& p = rec->ProjectionSlot(0);
  EXPECT_FLOAT_EQ(0 * p.sx + p.ox, -1);
  EXPECT_FLOAT_EQ(1024 * p.sx + p.ox, 1);
  EXPECT_FLOAT_EQ(0 * p.sy + p.oy, 1);
  EXPECT_FLOAT_EQ(768 * p.sy + p.oy, -1);
  rec->BeginWindowCoords(2048, 1536, 1024, 768);
  EXPECT_EQ(Projection(rec->State()), 3u);
  EXPECT_FLOAT_EQ(rec->ZoomX(), 2.0f);
  rec->EndWindowCoords();
  EXPECT_EQ(Projection(rec->State()), 0u);
  EXPECT_FLOAT_EQ(rec->ZoomY(), 1.0f);
  rec->BeginRenderTarget(100, 50, 200, 200);
  // The scales grow by 200 / 100 = 2 across and 200 / 50 = 4 down.
  EXPECT_FLOAT_EQ(rec->ProjectionSlot(1).sx, p.sx * 2);
  EXPECT_FLOAT_EQ(rec->ProjectionSlot(1).sy, p.sy * 4);
  EXPECT_TRUE(rec->State() & kScissorBit);
  rec->EndRenderTarget();
  EXPECT_FALSE(rec->State() & kScissorBit);
}

// Batches already recorded may still name a deleted slot, so its number and its device texture are
// held until the swap. Reusing the number earlier would draw those batches with the wrong image.
TEST_F(RecorderTest, DeletedSlotIsFreedOnlyAfterTheSwap) {
  int32_t slot = NewTexture();
  rec->DeleteTexture(slot);
  int32_t again = rec->CreateTexture(kDrawNearest, false, 0, false);
  EXPECT_NE(again, slot);
  EXPECT_TRUE(dev.released.empty());
  rec->SwapBuffers();
  EXPECT_EQ(dev.released.size(), 1u);
  EXPECT_EQ(rec->CreateTexture(kDrawNearest, false, 0, false), slot);
}

TEST_F(RecorderTest, SlotTableRunsOutAt511) {
  // Two slots hold the streaming textures.
  int32_t made = 0;
  while (rec->CreateTexture(kDrawLinear, false, 1, false)) ++made;
  EXPECT_EQ(made, 509);
  EXPECT_EQ(rec->Slot(3).wrap, 0x2901);
  EXPECT_EQ(rec->Slot(3).filter, kDrawLinear);
}

TEST_F(RecorderTest, ImagesRoundToPowersOfTwoWithoutNPOTAndForceARebind) {
  // Set after Init has run, so the recorder must ask the back end when an image is defined and not
  // rely on an answer from start-up.
  dev.npot = false;
  int32_t slot = rec->CreateTexture(kDrawNearest, false, 0, false);
  rec->BindTexture(slot);
  Triangle();
  rec->Flush();
  int32_t binds = dev.textureBinds;
  rec->TexImage2D(100, 60, nullptr, false);
  EXPECT_EQ(rec->Slot(slot).width, 128);
  EXPECT_EQ(rec->Slot(slot).height, 64);
  EXPECT_EQ(dev.uploads.back().w, 100);  // the caller's pixels, not the rounded size
  Triangle();
  rec->Flush();
  EXPECT_EQ(dev.textureBinds, binds + 1);
  // A power of two stays as it is; one above it takes the next.
  rec->TexImage2D(64, 65, nullptr, false);
  EXPECT_EQ(rec->Slot(slot).width, 64);
  EXPECT_EQ(rec->Slot(slot).height, 128);
  rec->TexImage2D(1, 2, nullptr, false);
  EXPECT_EQ(rec->Slot(slot).width, 1);
  EXPECT_EQ(rec->Slot(slot).height, 2);
}

TEST_F(RecorderTest, CompressedImagesCheckFormatAndSize) {
  int32_t slot = rec->CreateTexture(kDrawNearest, false, 0, false);
  rec->BindTexture(slot);
  uint8_t data[64] = {};
  // Sizes count whole 4 x 4 blocks: 8 x 8 has four, which is 32 bytes in format 7 and 64 in
  // formats 9 and 11. A 5 x 5 image rounds up to the same four blocks. One byte too few, an
  // unlisted format or a zero side is refused.
  struct Row {
    int32_t w, h, format;
    uint32_t size;
    bool ok;
  } rows[] = {{8, 8, 7, 32, true}, {8, 8, 7, 31, false}, {8, 8, 9, 64, true}, {8, 8, 11, 63, false},
              {5, 5, 7, 32, true}, {5, 5, 11, 63, false}, {8, 8, 8, 64, false}, {0, 8, 7, 64, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(rec->CompressedTexImage2D(r.w, r.h, r.format, r.size, data), r.ok)
        << r.w << "x" << r.h << " format " << r.format << " size " << r.size;
  }
}

TEST_F(RecorderTest, StreamingShelvesWhiteCornerAndFullTextureFlush) {
  uint8_t* base = rec->AllocStreamingBlock(0, 0, kDrawNearest);
  uint8_t* a = rec->AllocStreamingBlock(1024, 1, kDrawNearest);
  EXPECT_EQ(a, base);
  uint8_t* b = rec->AllocStreamingBlock(10, 10, kDrawNearest);
  EXPECT_EQ(b, base + 1 * 4096);  // a full-width block fills its shelf
  rec->TexCoord(2, 3);
  rec->Begin(kDrawTriangles);
  rec->Vertex(0, 0);
  rec->End();
  // The block starts on row 1, so v is 3 + 1 = 4. The reference keeps the 3 as given, without the
  // origin.
  EXPECT_EQ(rec->VertexAt(0).u, 2);
  EXPECT_EQ(rec->VertexAt(0).v, 4);
  EXPECT_EQ(rec->VertexAt(0).refV, 3);

  // A shelf may end on row 1022; one that would take row 1023 flushes first.
  int32_t flushes = dev.flushes;
  // With 10 columns used, 1020 more do not fit in 1024, so a new shelf opens at row 1 + 10 = 11.
  // The next block does not fit beside this one either and goes to row 11 + 5 = 16, where 1007
  // rows end on row 1022.
  EXPECT_EQ(rec->AllocStreamingBlock(1020, 5, kDrawNearest), base + 11 * 4096);
  EXPECT_EQ(rec->AllocStreamingBlock(1000, 1007, kDrawNearest), base + 16 * 4096);
  EXPECT_EQ(dev.flushes, flushes);
  uint8_t* d = rec->AllocStreamingBlock(1000, 1, kDrawNearest);
  EXPECT_EQ(dev.flushes, flushes + 1);
  EXPECT_EQ(d, base);
  // The flush uploaded the rows in use, 1023 of them.
  bool uploaded = false;
  for (const auto& u : dev.uploads) uploaded |= (u.h == 1023 && u.w == 1024);
  EXPECT_TRUE(uploaded);

  // Untextured drawing samples the white corner of streaming texture 0.
  rec->Disable(kDrawTexture2D);
  EXPECT_EQ(Texture(rec->State()), uint32_t(rec->StreamingSlot(0)));
}

TEST_F(RecorderTest, LinearStreamingClearsTheRowBelowTheLastShelf) {
  uint8_t* p = rec->AllocStreamingBlock(4, 4, kDrawLinear);
  p[4 * 4096] = 0xAB;  // the row just below the block
  Triangle();
  rec->Flush();
  EXPECT_EQ(p[4 * 4096], 0);
  // Linear filtering can read one texel past the block, so stale bytes there would bleed into its
  // lower edge. The upload covers the 4 rows of the block and the cleared one.
  EXPECT_EQ(dev.uploads.back().h, 5);
}

TEST_F(RecorderTest, OversizedStreamingBlockIsRefused) {
  EXPECT_EQ(rec->AllocStreamingBlock(1025, 1, kDrawNearest), nullptr);
  // The height limit is 1023, one less than the width limit, because the last row is kept out of
  // the shelves.
  EXPECT_EQ(rec->AllocStreamingBlock(4, 1024, kDrawNearest), nullptr);
  EXPECT_NE(rec->AllocStreamingBlock(4, 1023, kDrawNearest), nullptr);
}

TEST_F(RecorderTest, FullStoreFlushesEarlyAndCarriesTheOpenPrimitive) {
  Make(12, 8192);
  rec->SetColor(0xFF000001);
  Triangle(0);
  Triangle(0);  // 6 closed vertices
  rec->Begin(kDrawTriangles);
  // Six of these fit beside the six closed ones. The seventh finds the store full: the closed
  // vertices are drawn, the six open ones move to the front, and the last three follow them, so
  // the primitive is not cut in two.
  for (int i = 0; i < 9; ++i) rec->Vertex(100 + i, 0);
  rec->End();
  rec->Flush();
  // First flush: the 6 closed vertices; then the 9 open ones, carried whole.
  ASSERT_EQ(dev.DrawCalls(), 2);
  EXPECT_EQ(dev.calls[0].count, 6);
  EXPECT_EQ(dev.calls[1].count, 9);
  EXPECT_EQ(rec->VertexAt(0).x, 100);

  // A primitive longer than the store draws its whole triangles and keeps the rest.
  dev.Clear();
  rec->Begin(kDrawTriangles);
  for (int i = 0; i < 14; ++i) rec->Vertex(i, 0);
  rec->End();
  rec->Flush();
  ASSERT_EQ(dev.DrawCalls(), 2);
  // Nothing closed is left to make room with here, so the four whole triangles go out and the last
  // 2 vertices stay for the next flush.
  EXPECT_EQ(dev.calls[0].count, 12);
  EXPECT_EQ(dev.calls[1].count, 2);
}

// The bulk call records what a colour and a vertex call per vertex would:
// the same records (texture coordinates, block origin, primitive reference,
// each vertex's colour), batches and flushes, and leaves the last colour
// current, also when the store fills in the middle of the run.
TEST_F(RecorderTest, ColoredVerticesRecordWhatOneCallPerVertexRecords) {
  struct Case {
    const char* name;
    int32_t capacity;
    void (*setup)(DrawRecorder&);
  };
  const Case cases[] = {
      {"plain", DrawRecorder::kVertexCapacity, [](DrawRecorder&) {}},
      {"untextured through a block's origin", DrawRecorder::kVertexCapacity,
       [](DrawRecorder& r) {
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
         r.Disable(kDrawTexture2D);
       }},
      {"a primitive's reference coordinates", DrawRecorder::kVertexCapacity,
       [](DrawRecorder& r) {
         r.Begin(kDrawTriangles);
         r.TexCoord(5, 6);
         r.Vertex(1, 1);
         r.TexCoord(7, 8);
       }},
      {"a full store flushes and moves the origin back", 12,
       [](DrawRecorder& r) {
         // Six closed vertices in a store of 12 leave room for six of the run's nine, so the flush
         // falls inside the bulk call.
         r.Begin(kDrawTriangles);
         for (int i = 0; i < 6; ++i) r.Vertex(i, 0);
         r.End();
         r.AllocStreamingBlock(10, 10, kDrawNearest);
         r.AllocStreamingBlock(4, 4, kDrawNearest);
         r.TexCoord(1, 1);
       }},
  };
  std::vector<DrawColoredVertex> run;
  // Position and colour differ for every vertex, so a skipped, repeated or misplaced one shows up.
  // The factor stops at 9, which keeps each colour byte from carrying into the next.
  for (int32_t i = 0; i < 9; ++i) run.push_back({i * 3 - 4, 40 - i, 0x01020304u * uint32_t(i + 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRecordingBackend oneDev, bulkDev;
    DrawRecorder one(c.capacity), bulk(c.capacity);
    for (auto [r, d] : {std::pair{&one, &oneDev}, std::pair{&bulk, &bulkDev}}) {
      r->SetBackend(d);
      ASSERT_TRUE(r->Init(nullptr));
      c.setup(*r);
      r->Begin(kDrawTriangles);
    }
    for (const DrawColoredVertex& v : run) {
      one.SetColor(v.color);
      one.Vertex(v.x, v.y);
    }
    bulk.ColoredVertices(run.data(), int32_t(run.size()));
    bulk.ColoredVertices(run.data(), 0);  // nothing: neither records nor colour change
    // A plain vertex after the run takes the run's last colour.
    one.Vertex(50, 50);
    bulk.Vertex(50, 50);
    one.End();
    bulk.End();
    EXPECT_EQ(bulk.Color(), one.Color());
    ASSERT_EQ(bulk.BatchCount(), one.BatchCount());
    ASSERT_GT(one.BatchCount(), 0);
    for (int32_t i = 0; i < one.BatchCount(); ++i) {
      EXPECT_EQ(bulk.Batch(i).state, one.Batch(i).state) << i;
      EXPECT_EQ(bulk.Batch(i).first, one.Batch(i).first) << i;
      EXPECT_EQ(bulk.Batch(i).count, one.Batch(i).count) << i;
    }
    const DrawBatch& last = one.Batch(one.BatchCount() - 1);
    // The last batch ends where the used records end. Comparing whole records also covers the
    // reference coordinates and the unused field, which must therefore be written the same way by
    // both paths.
    for (int32_t i = 0; i < last.first + last.count; ++i)
      EXPECT_EQ(std::memcmp(&bulk.VertexAt(i), &one.VertexAt(i), sizeof(DrawVertexRecord)), 0) << "vertex " << i;
    ASSERT_EQ(bulkDev.calls.size(), oneDev.calls.size());
    for (size_t i = 0; i < oneDev.calls.size(); ++i) {
      EXPECT_EQ(bulkDev.calls[i].state, oneDev.calls[i].state);
      EXPECT_EQ(bulkDev.calls[i].count, oneDev.calls[i].count);
    }
  }
}

TEST_F(RecorderTest, FullBatchListFlushesEarly) {
  Make(DrawRecorder::kVertexCapacity, 4);
  int32_t a = NewTexture(), b = NewTexture();
  // Alternating textures prevent merging, so the fifth triangle finds the list of 4 full and
  // forces a flush. The explicit flush sends the other two: six draw calls in two flushes.
  for (int i = 0; i < 6; ++i) {
    rec->BindTexture(i % 2 ? a : b);
    Triangle(i);
  }
  rec->Flush();
  EXPECT_EQ(dev.DrawCalls(), 6);
  EXPECT_EQ(dev.flushes, 2);
}

TEST(DrawInterface, BackendSelectionKeepsOpenGL) {
  for (int32_t v : {0, 2, 7, -1}) {
    drawapi::SelectBackend(v);
    EXPECT_EQ(drawapi::GetBackend(), 0) << v;
  }
  // Direct3D takes 1 where its device layer is built.
  drawapi::SelectBackend(1);
#ifdef VORTAN_D3D9_LAYER
  EXPECT_EQ(drawapi::GetBackend(), 1);
#else
  EXPECT_EQ(drawapi::GetBackend(), 0);
#endif
  // The selection belongs to the whole process, so it is put back to 0 for the tests that run
  // afterwards.
  drawapi::SelectBackend(0);
}

}  // namespace
}  // namespace vortan::testing
