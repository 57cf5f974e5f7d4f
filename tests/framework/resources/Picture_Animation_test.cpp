// Tests of the animation, mosaic, tile-set and texture-page resources over generated fixtures.
#include <zlib.h>

#include <vector>

#include <gtest/gtest.h>

#include "Picture_Fixtures.h"
#include "ResourceTestEnv.h"
#include "framework/resources/BamResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MosResource.h"
#include "framework/resources/PvrzResource.h"
#include "framework/resources/TisResource.h"

using namespace vortan::testing;

namespace {

// The frames the generator writes (width, height, centre, pixels).
struct Frame {
  // The centre is signed because it may lie outside the frame, as the -2 of the first frame does.
  // The pixels are palette indices, row by row, w * h of them.
  uint16_t w, h;
  int16_t cx, cy;
  std::vector<uint8_t> px;
};

std::vector<Frame> ExpectedFrames() {
  std::vector<Frame> f(3);
  // The five zeros in a row start in the first pixel row and end in the second, so a run has to
  // carry on across a row's end.
  f[0] = {4, 3, 1, -2, {1, 2, 0, 0, 0, 0, 0, 3, 4, 0, 5, 6}};
  f[1] = {20, 15, 10, 7, std::vector<uint8_t>(300, 0)};
  // A diagonal: the set pixels lie 21 apart (0, 21, 42 and so on up to 294), with runs of 20 zeros
  // between them.
  for (int i = 0; i < 15; ++i) f[1].px[i * 20 + i] = 7;
  f[2] = {300, 1, 0, 0, std::vector<uint8_t>(300, 0)};
  // 299 zeros before the last pixel are more than a one-byte run count can state, so the
  // run-length form needs more than one run here.
  f[2].px[299] = 9;
  return f;
}

TEST(PictureBam, EveryVersion1FormDecodesToTheSameFramesAndTables) {
  const std::vector<Frame> want = ExpectedFrames();
  for (const char* file : {"bam_plain.bam", "bam_rle.bam", "bam_mixed.bam", "bam_compressed.bam"}) {
    SCOPED_TRACE(file);
    auto bam = LoadPicture<CBamResource>(file, 1000);
    ASSERT_TRUE(bam->m_parsed);
    EXPECT_FALSE(bam->IsVersion2());
    EXPECT_EQ(bam->GetHeaderV1().frameCount, 3);
    EXPECT_EQ(bam->GetHeaderV1().cycleCount, 3);
    EXPECT_EQ(bam->GetHeaderV1().rleIndex, 0);
    ASSERT_NE(bam->GetPalette(), nullptr);
    // A palette entry takes four bytes, so entry 7 starts at byte 28. Its second byte is 255 - 7 =
    // 248 and its third is 7 ^ 0x55 = 82.
    EXPECT_EQ(bam->GetPalette()[7 * 4 + 1], 255 - 7);
    EXPECT_EQ(bam->GetPalette()[7 * 4 + 2], 7 ^ 0x55);
    // Both cycles that have frames draw on this one table: cycle 0 uses its first two slots
    // (frames 0 and 1), cycle 1 the next two (frames 2 and 0).
    EXPECT_EQ(bam->GetLookup(), (std::vector<uint16_t>{0, 1, 2, 0}));
    for (size_t k = 0; k < want.size(); ++k) {
      const CBamFrameEntry& e = bam->GetFrames()[k];
      EXPECT_EQ(e.width, want[k].w);
      EXPECT_EQ(e.height, want[k].h);
      EXPECT_EQ(e.centerX, want[k].cx);
      EXPECT_EQ(e.centerY, want[k].cy);
      std::vector<uint8_t> px;
      // All four files are held to the same expected pixels, so plain, run-length, mixed and
      // compressed storage must not differ after decoding.
      EXPECT_TRUE(bam->DecodeFrame(&e, px));
      EXPECT_EQ(px, want[k].px) << "frame " << k;
    }
  }
}

TEST(PictureBam, FrameEntriesFollowCyclesAndLookup) {
  auto bam = LoadPicture<CBamResource>("bam_mixed.bam", 1000);
  const CBamFrameEntry* f = bam->GetFrames().data();
  struct Case {
    uint16_t cycle, index;
    const CBamFrameEntry* want;
  } cases[] = {
      {0, 0, &f[0]}, {0, 1, &f[1]}, {1, 0, &f[2]}, {1, 1, &f[0]},
      {2, 0, nullptr},  // first lookup index 0xFFFF: no frames
      {0, 2, &f[2]},    // past the cycle's count the look-up table still answers
      {0, 3, &f[0]},
      {0, 4, nullptr},  // the bytes after the table name no frame of the file
      {3, 0, nullptr},  // past the cycles
  };
  // Pointers are compared, not contents: the answer has to be the element of the frame table
  // itself. That also tells frame 0 reached through cycle 0 from an equal copy of it.
  for (const Case& c : cases) EXPECT_EQ(bam->GetFrameEntry(c.cycle, c.index), c.want) << c.cycle << "," << c.index;
  // A look-up slot past the end of the file answers none.
  const uint32_t slotsInFile = (bam->GetFileSize() - bam->GetHeaderV1().lookupOffset) / 2;
  // Cycle 0 starts at slot 0, so here the index equals the slot. slotsInFile is the first slot
  // whose two bytes no longer both lie inside the file.
  EXPECT_EQ(bam->GetFrameEntry(0, uint16_t(slotsInFile)), nullptr);
  EXPECT_EQ(bam->GetFrameEntry(0, 0xFFFF), nullptr);

  // Only the first cycle (2 frames) kept: the look-up table's 4 entries are
  // all still there to be read.
  Bytes oneCycle = PictureBytes("bam_mixed.bam");
  // The low byte of the header's cycle count. The look-up table itself keeps its bytes, so its
  // size cannot be worked out from the remaining cycle's two frames.
  oneCycle[0x0A] = 1;
  auto single = MakeResource<CBamResource>(oneCycle, 1000);
  ASSERT_TRUE(single->m_parsed);
  ASSERT_EQ(single->GetCycles().size(), 1u);
  EXPECT_EQ(single->GetFrameEntry(0, 2), &single->GetFrames()[2]);
  EXPECT_EQ(single->GetFrameEntry(0, 3), &single->GetFrames()[0]);
  // Bit 31 set marks the plain frame; the others are run-length encoded.
  EXPECT_FALSE(bam->IsFrameCompressed(&f[0]));
  EXPECT_TRUE(bam->IsFrameCompressed(&f[1]));
  EXPECT_FALSE(bam->IsFrameCompressed(nullptr));
  EXPECT_EQ(bam->GetFrameData(nullptr), nullptr);
  // Bit 31 of the offset is a flag and has to be masked off before the rest can serve as a
  // position in the file.
  EXPECT_EQ(bam->GetFrameData(&f[0]), bam->GetFileData() + (f[0].dataOffset & 0x7FFFFFFF));
}

TEST(PictureBam, Version2TablesAndFrames) {
  auto bam = LoadPicture<CBamResource>("bam_v2.bam", 1000);
  ASSERT_TRUE(bam->m_parsed);
  ASSERT_TRUE(bam->IsVersion2());
  EXPECT_EQ(bam->GetHeaderV2().frameCount, 2u);
  EXPECT_EQ(bam->GetHeaderV2().blockCount, 3u);
  EXPECT_EQ(bam->GetPalette(), nullptr);
  const CBamFrameEntry* e = bam->GetFrameEntry(0, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 3);
  // A version 2 frame holds no pixels but names a range of blocks. This one starts at block 2 and
  // has one block, which is the block checked at the end of the test.
  EXPECT_EQ(e->firstBlock, 2);
  EXPECT_EQ(e->blockCount, 1);
  EXPECT_EQ(bam->GetFrameEntry(0, 0)->centerY, 2);
  EXPECT_EQ(bam->GetFrameEntry(0, 2), nullptr);
  // The pixels lie on texture pages, so there is no frame data in the file to point to, just as
  // there is no palette.
  EXPECT_EQ(bam->GetFrameData(e), nullptr);
  ASSERT_EQ(bam->GetDataBlocks().size(), 3u);
  const CBamDataBlock& b = bam->GetDataBlocks()[2];
  EXPECT_EQ(b.page, 12u);
  EXPECT_EQ(b.sourceX, 3u);
  EXPECT_EQ(b.targetY, 8u);
}

// Builds a compressed file: four signature characters, the version, the unpacked length with its
// low byte first, then the zlib stream from byte 12. The length is a parameter of its own so that
// a test can state a wrong one; 4166 is written as 46 10 00 00 in hexadecimal.
Bytes Compress(const Bytes& body, const char* sig, uint32_t statedLength) {
  Bytes out(sig, sig + 4);
  out.insert(out.end(), {'V', '1', ' ', ' '});
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(statedLength >> (8 * i)));
  // compressBound gives the largest size the stream could need. compress2 then sets n to the size
  // really used, and only that many bytes are appended, so no unused zeros follow the stream.
  uLongf n = compressBound(body.size());
  Bytes z(n);
  compress2(z.data(), &n, body.data(), body.size(), 9);
  out.insert(out.end(), z.begin(), z.begin() + long(n));
  return out;
}

TEST(PictureBam, DamagedOrShortCompressedFilesAreRefused) {
  Bytes body = PictureBytes("bam_rle.bam");
  uint32_t len = uint32_t(body.size());
  Bytes damaged = Compress(body, "BAMC", len);
  // XOR with a non-zero value is certain to change the byte, whatever it was. The middle of the
  // file lies within the zlib stream, well past the 12-byte header.
  damaged[damaged.size() / 2] ^= 0x5A;
  Bytes cutStream = Compress(body, "BAMC", len);
  // Ten bytes are more than zlib's four-byte checksum at the end, so compressed data is missing as
  // well.
  cutStream.resize(cutStream.size() - 10);
  struct Case {
    // Each case breaks one thing only. The mosaic's 4166 is its true unpacked length (24 header +
    // 4 * 1024 palettes + 4 * 4 offsets + 30 pixels), so there the length is right and the content
    // is what must be refused.
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"stated length past the stream", Compress(body, "BAMC", len + 100)},
      {"stated length short of the stream", Compress(body, "BAMC", len - 100)},
      {"damaged stream", damaged},
      {"stream cut short", cutStream},
      {"absurd stated length", Compress(body, "BAMC", 0xFFFFFFF0u)},
      {"compressed mosaic where an animation belongs", Compress(PictureBytes("mos_v1.mos"), "BAMC", 4166)},
  };
  for (const Case& c : cases) {
    auto bam = MakeResource<CBamResource>(c.bytes, 1000);
    EXPECT_FALSE(bam->m_parsed) << c.what;
    // A refused file must still answer queries, with null rather than an entry from tables that
    // were never accepted.
    EXPECT_EQ(bam->GetFrameEntry(0, 0), nullptr) << c.what;
  }
  // The counter-check: the same helper with the true length gives a file that parses, so the
  // refusals above come from the changes and not from how Compress packs.
  EXPECT_TRUE(MakeResource<CBamResource>(Compress(body, "BAMC", len), 1000)->m_parsed);
}

TEST(PictureBam, RunLengthDecodingStopsAtTheEndOfItsInput) {
  // A run count past the frame's end is cut; input ending early fails.
  uint8_t out[5];
  // One literal 3, then the marker 0 with a count of 200. The frame has room for four more pixels,
  // so the run is cut there and decoding still succeeds.
  const uint8_t longRun[] = {3, 0, 200};
  EXPECT_TRUE(vortan::DecodeRleFrame(longRun, sizeof longRun, 0, out, 5));
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{3, 0, 0, 0, 0}));
  const uint8_t missingCount[] = {3, 0};
  EXPECT_FALSE(vortan::DecodeRleFrame(missingCount, sizeof missingCount, 0, out, 5));
  // With a length of 1 only the literal 3 is read and four of the five pixels are missing, which
  // counts as failure.
  EXPECT_FALSE(vortan::DecodeRleFrame(longRun, 1, 0, out, 5));

  // The last frame's stream truncated in the file: it parses (its start is
  // inside) but the frame does not decode.
  Bytes bam = PictureBytes("bam_rle.bam");
  bam.resize(bam.size() - 1);
  auto r = MakeResource<CBamResource>(bam, 1000);
  ASSERT_TRUE(r->m_parsed);
  std::vector<uint8_t> px;
  // Cycle 1, index 0 leads to frame 2, the 300-pixel row, whose stream is the one that lost its
  // last byte.
  EXPECT_FALSE(r->DecodeFrame(r->GetFrameEntry(1, 0), px));
  EXPECT_TRUE(px.empty());
}

TEST(PictureBam, TablesOutsideTheFileAreRefused) {
  Bytes plain = PictureBytes("bam_plain.bam");
  // Writes v with its low byte first into a fresh copy of the plain file, so the changes of one
  // case never reach the next.
  auto with32 = [&](size_t at, uint32_t v) {
    Bytes b = plain;
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  // The offsets leave slightly too little room before the file's end: 20 bytes for three 12-byte
  // frame entries, 1000 for a palette of 1024, 6 for four two-byte look-up entries, and 11 for the
  // 12 pixels of the 4x3 frame.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"frame table", with32(0x0C, uint32_t(plain.size()) - 20)},
      {"palette", with32(0x10, uint32_t(plain.size()) - 1000)},
      {"lookup table", with32(0x14, uint32_t(plain.size()) - 6)},
      {"plain frame pixels", with32(24 + 8, 0x80000000u | (uint32_t(plain.size()) - 11))},
      // 65535 x 65535 run-length pixels cannot come out of the 12 bytes left.
      {"run-length frame larger than its data", [&] { Bytes b = with32(24 + 8, uint32_t(plain.size()) - 12);
         b[24] = b[25] = b[26] = b[27] = 0xFF; return b; }()},
      {"unknown version", [&] { Bytes b = plain; b[5] = '3'; return b; }()},
  };
  for (const Case& c : cases) EXPECT_FALSE(MakeResource<CBamResource>(c.bytes, 1000)->m_parsed) << c.what;
}

TEST(PictureMos, Version1TilesAndComposedImage) {
  for (const char* file : {"mos_v1.mos", "mos_compressed.mos"}) {
    SCOPED_TRACE(file);
    auto mos = LoadPicture<CMosResource>(file, 1004);
    ASSERT_TRUE(mos->m_parsed);
    EXPECT_EQ(mos->GetWidth(), 6);
    EXPECT_EQ(mos->GetHeight(), 5);
    EXPECT_EQ(mos->GetTileCount(), 4);
    const uint8_t* pal;
    const uint8_t* px;
    int32_t w = 0, h = 0;
    // Tiles are 4x4 here, so the 6x5 picture has two columns and two rows, and the last tile keeps
    // what is left over: 6 - 4 = 2 wide and 5 - 4 = 1 high.
    ASSERT_TRUE(mos->GetTile(1, 1, pal, px, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_FALSE(mos->GetTile(2, 0, pal, px, w, h));

    std::vector<uint32_t> image;
    // With 16, 8 and 0 the expected words carry 255 - index in bits 16 to 23, the tile's value in
    // bits 8 to 15 and the index in the low byte, below an alpha of 255.
    ASSERT_TRUE(mos->BuildImage(16, 8, 0, image));
    ASSERT_EQ(image.size(), 30u);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // Traced for the pixel (5, 4): tile 1 * 2 + 1 = 3 and index (5 + 8) % 5 = 3, which gives
        // 0xFFFC7803.
        int tile = (y / 4) * 2 + x / 4;
        uint32_t index = (x + 2 * y) % 5;
        uint32_t want = 0xFF000000u | ((255 - index) << 16) | (uint32_t(tile * 40) << 8) | index;
        // Tile 0's entry 0 is pure green: its index-0 pixels are clear.
        // Tile 1's entry 0 is (0, 254, 0): opaque.
        if (index == 0 && tile == 0) want = 0;
        if (index == 0 && tile == 1) want = 0xFF00FE00u;
        EXPECT_EQ(image[size_t(y) * 6 + x], want) << x << "," << y;
      }
  }
}

TEST(PictureMos, Version1FilesThatClaimMoreThanTheyHoldAreRefused) {
  Bytes mos = PictureBytes("mos_v1.mos");
  auto with16 = [&](size_t at, uint16_t v) {
    Bytes b = mos;
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
  };
  Bytes cut = mos;
  cut.pop_back();  // the last tile's last pixel
  // A width of 9 would need a third column of 4-pixel tiles where the file has two. The changed
  // offset belongs to the second tile, behind the header and the four palettes, and points to 240
  // or beyond although the file holds 30 pixels.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"picture wider than its tiles", with16(0x08, 9)},
      {"huge picture over few tiles", [&] { Bytes b = with16(0x08, 65535); b[0x0A] = 0xFF; b[0x0B] = 0xFF; return b; }()},
      {"tile pixels cut short", cut},
      {"tile offset past the pixels", [&] { Bytes b = mos; b[24 + 4 * 1024 + 4] = 0xF0; return b; }()},
  };
  for (const Case& c : cases) EXPECT_FALSE(MakeResource<CMosResource>(c.bytes, 1004)->m_parsed) << c.what;
}

TEST(PictureMos, Version2BlocksAndWidthLow16Bits) {
  auto mos = LoadPicture<CMosResource>("mos_v2.mos", 1004);
  ASSERT_TRUE(mos->m_parsed);
  EXPECT_EQ(mos->GetWidth(), 300);
  EXPECT_EQ(mos->GetHeight(), 200);
  ASSERT_EQ(mos->GetDataBlocks().size(), 2u);
  EXPECT_EQ(mos->GetDataBlocks()[1].page, 11u);
  std::vector<uint32_t> image;
  // The blocks refer to texture pages, so there are no pixels in the file from which an image
  // could be composed.
  EXPECT_FALSE(mos->BuildImage(0, 8, 16, image));

  Bytes wide = PictureBytes("mos_v2.mos");
  // This is the third byte of the stored width. 0x1012C is 65836, and its low 16 bits are 0x012C =
  // 300, so the answer does not change.
  wide[0x0A] = 1;  // width 0x1012C
  EXPECT_EQ(MakeResource<CMosResource>(wide, 1004)->GetWidth(), 300);

  Bytes cut = PictureBytes("mos_v2.mos");
  cut[0x10] = 3;  // three blocks, two stored
  EXPECT_FALSE(MakeResource<CMosResource>(cut, 1004)->m_parsed);
}

TEST(PictureTis, LooseAndHeaderlessTiles) {
  Bytes file = PictureBytes("tis_palette.tis");
  {
    auto tis = MakeResource<CTisResource>(file, 1003);
    ASSERT_TRUE(tis->m_parsed);
    EXPECT_EQ(tis->m_count, 2u);
    // After parsing, m_size is the size of one tile and no longer that of the file: 1024 bytes of
    // palette and 64 * 64 = 4096 pixels make 5120.
    EXPECT_EQ(tis->m_size, 5120u);
    EXPECT_TRUE(tis->HasPaletteTiles());
    const uint8_t* pal;
    const uint8_t* px;
    ASSERT_TRUE(tis->GetPaletteTile(1, pal, px));
    EXPECT_EQ(pal[1], 1);
    EXPECT_EQ(px[10], 11);
    EXPECT_FALSE(tis->GetPaletteTile(2, pal, px));
    // Unloading restores the block as loaded before it is freed (ASan
    // would catch freeing the inner pointer).
    dimmUnloadResource(tis.get());
    EXPECT_EQ(tis->m_data, nullptr);
  }
  {
    // As a BIF delivers it: not owned, no header, size and count given.
    Bytes tiles(file.begin() + 24, file.end());
    CTisResource tis;
    // Without a header the tile size and count can only come from these fields, so they have to be
    // set before GetData is called.
    tis.m_type = 1003;
    tis.m_data = tiles.data();
    tis.m_size = 5120;
    tis.m_count = 2;
    ASSERT_NE(tis.GetData(), nullptr);
    EXPECT_EQ(tis.GetTile(0), tiles.data());
    // GetTile points into the given block, with tile k at k * m_size; nothing is copied.
    EXPECT_EQ(tis.GetTile(1), tiles.data() + 5120);
    // The bytes belong to the vector, so the resource lets go of them before it is destroyed.
    tis.m_data = nullptr;
  }
  // Tiles of 5120 bytes hold a palette; smaller ones, down to 12 bytes, name
  // a texture page.
  struct SizeCase {
    uint32_t size;
    bool parsed, palette, page;
  };
  // The sizes sit on both sides of the two limits: 11 is too small for a page reference, 12 is
  // just enough, 5119 still counts as a page tile and 5120 is the first with a palette.
  for (const SizeCase& c : {SizeCase{11, false, false, false}, SizeCase{12, true, false, true},
                            SizeCase{5119, true, false, true}, SizeCase{5120, true, true, false}}) {
    Bytes tiles(size_t(c.size) * 2, 0);
    CTisResource tis;
    tis.m_type = 1003;
    tis.m_data = tiles.data();
    tis.m_size = c.size;
    tis.m_count = 2;
    EXPECT_EQ(tis.GetData() != nullptr, c.parsed) << c.size;
    const uint8_t* pal;
    const uint8_t* px;
    int32_t page = -1, x = 0, y = 0;
    EXPECT_EQ(tis.GetPaletteTile(1, pal, px), c.palette) << c.size;
    EXPECT_EQ(tis.GetPageTile(1, page, x, y), c.page) << c.size;
    tis.m_data = nullptr;
  }
  Bytes shortFile = file;
  shortFile.resize(file.size() - 1);
  // One byte less than the header promises is enough for the file to be refused.
  EXPECT_FALSE(MakeResource<CTisResource>(shortFile, 1003)->m_parsed);
  Bytes noHeader(file.begin() + 24, file.end());
  // Bare tiles were accepted above because size and count came with them; as a loose file without
  // its header, the same bytes are refused.
  EXPECT_FALSE(MakeResource<CTisResource>(noHeader, 1003)->m_parsed);
}

// Tests that register resources start and end with an empty table.
class PictureTable : public ::testing::Test {
 protected:
  void SetUp() override { dimmResetResourceTable(); }
  void TearDown() override { dimmResetResourceTable(); }
};

TEST_F(PictureTable, TileTexturePagesAreNamedFromTheTileSet) {
  // Registered before the tile set asks for it. The page name is the tile set's name without its
  // second letter, followed by the page number in two digits: AB1234 and page 5 give A123405.
  CPvrzResource* page5 = dynamic_cast<CPvrzResource*>(dimmFindResource(CResRef("A123405"), 1028, true));
  ASSERT_NE(page5, nullptr);
  auto tis = LoadPicture<CTisResource>("tis_pages.tis", 1003);
  // The page's name is derived from the tile set's own name, so the name has to be in place before
  // the first page is asked for.
  tis->m_name = dimmInternName("AB1234");
  int32_t page = 0, x = 0, y = 0;
  ASSERT_TRUE(tis->GetPageTile(0, page, x, y));
  EXPECT_EQ(page, 5);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 128);

  vortan::TilePageRef ref;
  GetTilesetPvrzPage(tis.get(), ref, 0);
  EXPECT_EQ(ref.tileSet, tis.get());
  EXPECT_EQ(ref.tile, 0);
  EXPECT_EQ(ref.page, page5);
  // Being used by a tile set switches the page to the nearest filter; a page that was merely
  // loaded has the flag off.
  EXPECT_TRUE(page5->m_nearestFilter);
  // The same ref is used again on purpose: the page found for tile 0 must not remain in it when
  // the next tile has none.
  GetTilesetPvrzPage(tis.get(), ref, 1);  // no page (-1)
  EXPECT_EQ(ref.page, nullptr);
  GetTilesetPvrzPage(tis.get(), ref, 2);  // page 0, not registered yet
  EXPECT_EQ(ref.page, nullptr);
  CResource* page0 = dimmFindResource(CResRef("A123400"), 1028, true);
  GetTilesetPvrzPage(tis.get(), ref, 2);  // looked up again
  EXPECT_EQ(ref.page, page0);
  GetTilesetPvrzPage(tis.get(), ref, 3);
  EXPECT_EQ(ref.page, nullptr);
}

TEST(PictureTisBif, TileSetFromAnArchiveIsHeaderless) {
  ResourceTestEnv env;
  // Three 12-byte texture-page tiles; the generator fills tile k with byte k.
  ASSERT_EQ(RunFixtureGen({"keybif", env.dir.str(), "--bif", "data\\areas.bif", "--tileset", "0:AB1234:3:12"}), 0);
  dimmLoadKeyFile("install:/kestra.key");
  // The false means the entry must already exist, so this also shows that loading the key file
  // registered the tile set.
  auto* tis = dynamic_cast<CTisResource*>(dimmFindResource(CResRef("AB1234"), 1003, false));
  ASSERT_NE(tis, nullptr);
  ASSERT_NE(tis->GetData(), nullptr);
  EXPECT_EQ(tis->m_count, 3u);
  EXPECT_EQ(tis->m_size, 12u);
  EXPECT_FALSE(tis->HasPaletteTiles());
  int32_t page = 0, x = 0, y = 0;
  ASSERT_TRUE(tis->GetPageTile(2, page, x, y));
  // Tile 2 consists of bytes of value 2, and the page number is read from four of them.
  EXPECT_EQ(page, 0x02020202);
  EXPECT_FALSE(tis->GetPageTile(3, page, x, y));
  dimmUnloadResource(tis);
  EXPECT_EQ(tis->m_data, nullptr);
}

TEST_F(PictureTable, MosaicPagesAreFoundAndRemembered) {
  EXPECT_EQ(dimmGetMosPvrzPage(7), nullptr);
  CResource* page7 = dimmFindResource(CResRef("MOS0007"), 1028, true);
  EXPECT_EQ(dimmGetMosPvrzPage(7), page7);
  // The second call takes the remembered pointer and must give the same answer as the first
  // search.
  EXPECT_EQ(dimmGetMosPvrzPage(7), page7);
  EXPECT_EQ(dimmGetMosPvrzPage(-1), nullptr);
  // The page leaves the table: the remembered pointer is forgotten with it.
  dimmResetResourceTable();
  EXPECT_EQ(dimmGetMosPvrzPage(7), nullptr);
}

TEST(PicturePvrz, PagesDecodeTheirTextureHeader) {
  auto dxt1 = LoadPicture<CPvrzResource>("pvrz_dxt1.pvrz", 1028);
  ASSERT_NE(dxt1->GetDataCached(), nullptr);
  EXPECT_TRUE(dxt1->HasTexture());
  EXPECT_EQ(dxt1->m_pixelFormat, 7u);
  EXPECT_EQ(dxt1->m_width, 8u);
  EXPECT_EQ(dxt1->m_height, 8u);
  // DXT1 stores each 4x4 block in 8 bytes, so an 8x8 page has four blocks and 32 bytes.
  ASSERT_EQ(dxt1->GetTextureData().size(), 32u);
  EXPECT_EQ(dxt1->GetTextureData()[31], 0x44);

  auto dxt5 = LoadPicture<CPvrzResource>("pvrz_dxt5.pvrz", 1028);
  ASSERT_NE(dxt5->GetDataCached(), nullptr);
  EXPECT_EQ(dxt5->m_pixelFormat, 11u);
  EXPECT_EQ(dxt5->GetTextureData(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_FALSE(dxt5->m_nearestFilter);

  // A damaged stream, a stream short of its stated length, and texture
  // data short of the blocks an 8x8 DXT1 page needs.
  Bytes damaged = PictureBytes("pvrz_dxt1.pvrz");
  damaged[10] ^= 0xFF;
  Bytes shortStream = PictureBytes("pvrz_dxt1.pvrz");
  // Raises the low byte of the stated length by one, so the stream unpacks to one byte less than
  // promised.
  shortStream[0] += 1;
  // A header of 0x34 bytes made by hand, with the format and the two sides of 8, followed by 31
  // bytes of texture data, one short of the 32 needed. The stream itself is intact, so only the
  // check of the block data can refuse it.
  Bytes pvr(0x34, 0);
  pvr[0x08] = 7;
  pvr[0x18] = 8;
  pvr[0x1C] = 8;
  pvr.resize(0x34 + 31);
  uLongf n = compressBound(pvr.size());
  Bytes shortBlocks(4 + n);
  compress2(shortBlocks.data() + 4, &n, pvr.data(), pvr.size(), 9);
  shortBlocks.resize(4 + n);
  // The whole is 52 + 31 = 83 bytes, which fits into the low byte of the length; the other three
  // are still zero from the vector.
  shortBlocks[0] = uint8_t(pvr.size());
  for (const Bytes& b : {damaged, shortStream, shortBlocks}) {
    auto p = MakeResource<CPvrzResource>(b, 1028);
    EXPECT_EQ(p->GetDataCached(), nullptr);
    EXPECT_FALSE(p->HasTexture());
    // A refused page must not enter the cache: the last slot, where the newest page sits, still
    // holds the DXT5 page.
    EXPECT_EQ(vortan::PvrzCacheSlot(kPvrzCacheSlots - 1), dxt5.get());
  }
}

TEST(PicturePvrz, CacheKeepsTheMostRecentlyUsed128Pages) {
  Bytes page = PictureBytes("pvrz_dxt5.pvrz");
  std::vector<std::unique_ptr<CPvrzResource>> pages;
  // All pages share the same bytes but are separate resources, one more than the cache holds.
  for (int i = 0; i < 129; ++i) pages.push_back(MakeResource<CPvrzResource>(page, 1028));
  for (int i = 0; i < 128; ++i) ASSERT_NE(pages[i]->GetDataCached(), nullptr);
  // After 128 loads every slot is taken, with the oldest page in slot 0 and the newest in slot
  // 127.
  EXPECT_EQ(vortan::PvrzCacheSlot(0), pages[0].get());
  // Using page 0 again makes it the newest: page 1 becomes the oldest.
  pages[0]->GetDataCached();
  EXPECT_EQ(vortan::PvrzCacheSlot(127), pages[0].get());
  EXPECT_EQ(vortan::PvrzCacheSlot(0), pages[1].get());
  // The 129th page evicts page 1 and deletes its texture.
  ASSERT_NE(pages[128]->GetDataCached(), nullptr);
  EXPECT_FALSE(pages[1]->HasTexture());
  EXPECT_TRUE(pages[0]->HasTexture());
  EXPECT_EQ(vortan::PvrzCacheSlot(127), pages[128].get());
  // Page 1 has gone and page 0 was renewed, so page 2 has moved up to be the next one to leave.
  EXPECT_EQ(vortan::PvrzCacheSlot(0), pages[2].get());
  // Unloading a page takes it out of the cache.
  dimmUnloadResource(pages[2].get());
  // Slots fill from the newest end, so taking out the oldest page leaves slot 0 empty and does not
  // pull another page into it.
  EXPECT_EQ(vortan::PvrzCacheSlot(0), nullptr);
  EXPECT_FALSE(pages[2]->HasTexture());

  ReleasePvrzTextures();
  for (int i = 0; i < kPvrzCacheSlots; ++i) EXPECT_EQ(vortan::PvrzCacheSlot(i), nullptr);
  // The page resources themselves live on in the vector; releasing takes away their textures and
  // their places in the cache.
  EXPECT_FALSE(pages[0]->HasTexture());
  EXPECT_FALSE(pages[128]->HasTexture());
}

}  // namespace
