// Every picture format cut at every length and with its header bytes flipped: parsing and every accessor stay inside the bytes (run under ASan).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Picture_Fixtures.h"
#include "framework/resources/BamResource.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/MosResource.h"
#include "framework/resources/PltResource.h"
#include "framework/resources/PngResource.h"
#include "framework/resources/PvrzResource.h"
#include "framework/resources/TisResource.h"

using namespace vortan::testing;

namespace {

// Parses `bytes` as `type` and walks everything a caller may ask for.
void ParseAndWalk(const Bytes& bytes, int32_t type) {
  switch (type) {
    case 1000: {
      auto bam = MakeResource<CBamResource>(bytes, type);
      std::vector<uint8_t> px;
      for (const CBamFrameEntry& f : bam->GetFrames()) bam->DecodeFrame(&f, px);
      for (uint16_t c = 0; c < 4; ++c)
        for (uint16_t i = 0; i < 4; ++i) bam->DecodeFrame(bam->GetFrameEntry(c, i), px);
      break;
    }
    case 1004: {
      auto mos = MakeResource<CMosResource>(bytes, type);
      std::vector<uint32_t> image;
      mos->BuildImage(0, 8, 16, image);
      break;
    }
    case 1003: {
      auto tis = MakeResource<CTisResource>(bytes, type);
      int32_t page, x, y;
      const uint8_t *pal, *px;
      for (int32_t i = -1; i < 4; ++i) {
        tis->GetPageTile(i, page, x, y);
        if (tis->GetPaletteTile(i, pal, px)) {
          volatile uint8_t last = px[64 * 64 - 1];
          (void)last;
        }
      }
      break;
    }
    case 1028: {
      auto pvrz = MakeResource<CPvrzResource>(bytes, type);
      pvrz->GetDataCached();
      break;
    }
    case 1: {
      auto bmp = MakeResource<CBmpResource>(bytes, type);
      uint32_t color;
      CPoint size = bmp->GetSize();
      for (int32_t y = -1; y <= size.y && y < 12; ++y)
        for (int32_t x = -1; x <= size.x && x < 12; ++x) {
          bmp->GetPixelIndex(x, y);
          bmp->GetPixelColor(x, y, color);
        }
      break;
    }
    case 1035:
      MakeResource<CPngResource>(bytes, type);
      break;
    case 6: {
      auto plt = MakeResource<CPltResource>(bytes, type);
      if (plt->m_parsed && plt->GetWidth() && plt->GetHeight()) {
        volatile uint8_t last = plt->m_pixels[size_t(plt->GetWidth()) * plt->GetHeight() * 2 - 1];
        (void)last;
      }
      break;
    }
  }
}

struct Fixture {
  const char* file;
  int32_t type;
};
const Fixture kFixtures[] = {
    {"bam_plain.bam", 1000}, {"bam_rle.bam", 1000},  {"bam_compressed.bam", 1000}, {"bam_v2.bam", 1000},
    {"mos_v1.mos", 1004},    {"mos_compressed.mos", 1004}, {"mos_v2.mos", 1004},   {"tis_palette.tis", 1003},
    {"tis_pages.tis", 1003}, {"pvrz_dxt1.pvrz", 1028}, {"pvrz_dxt5.pvrz", 1028}, {"bmp4.bmp", 1},
    {"bmp8.bmp", 1},         {"bmp24.bmp", 1},         {"bmp32.bmp", 1},         {"bmp8rle.bmp", 1},
    {"png.png", 1035},       {"plt.plt", 6},
};

class PictureRobustness : public ::testing::TestWithParam<Fixture> {};

TEST_P(PictureRobustness, TruncatedAtEveryLength) {
  Bytes whole = PictureBytes(GetParam().file);
  for (size_t n = 0; n < whole.size(); ++n) ParseAndWalk(Bytes(whole.begin(), whole.begin() + long(n)), GetParam().type);
}

TEST_P(PictureRobustness, HeaderBytesFlipped) {
  Bytes whole = PictureBytes(GetParam().file);
  size_t header = std::min<size_t>(whole.size(), 64);
  for (size_t i = 0; i < header; ++i)
    for (uint8_t v : {uint8_t(whole[i] ^ 0xFF), uint8_t(whole[i] ^ 0x80), uint8_t(0), uint8_t(0xFF)}) {
      Bytes b = whole;
      b[i] = v;
      ParseAndWalk(b, GetParam().type);
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureRobustness, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
});

}  // namespace
