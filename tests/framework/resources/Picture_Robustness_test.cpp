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

// Whether a caller gets nothing from the picture: it did not parse, or what
// needs the missing bytes (a frame, the mosaic's image, the texture page)
// answers nothing. A reader must never hand out part of a picture as a
// whole one.
bool Refused(const Bytes& bytes, int32_t type) {
  switch (type) {
    case 1000: {
      auto bam = MakeResource<CBamResource>(bytes, type);
      if (!bam->m_parsed) return true;
      std::vector<uint8_t> px;
      for (const CBamFrameEntry& f : bam->GetFrames())
        if (!bam->IsVersion2() && !bam->DecodeFrame(&f, px)) return true;
      return false;
    }
    case 1004: {
      auto mos = MakeResource<CMosResource>(bytes, type);
      std::vector<uint32_t> image;
      return !mos->m_parsed || (!mos->IsVersion2() && !mos->BuildImage(0, 8, 16, image));
    }
    case 1003:
      return !MakeResource<CTisResource>(bytes, type)->m_parsed;
    case 1028:
      return MakeResource<CPvrzResource>(bytes, type)->GetDataCached() == nullptr;
    case 1:
      return !MakeResource<CBmpResource>(bytes, type)->m_parsed;
    case 1035:
      return !MakeResource<CPngResource>(bytes, type)->m_parsed;
    case 6:
      return !MakeResource<CPltResource>(bytes, type)->m_parsed;
  }
  return false;
}

struct Fixture {
  const char* file;
  int32_t type;
  // Bytes [signatureFrom, signatureTo) name the format (for a compressed
  // cell or mosaic only its 'C', for a texture page its stated length).
  size_t signatureFrom, signatureTo;
  size_t trailing = 0;  // bytes after the picture's end that readers ignore
};
const Fixture kFixtures[] = {
    {"bam_plain.bam", 1000, 0, 8},   {"bam_rle.bam", 1000, 0, 8},      {"bam_compressed.bam", 1000, 3, 4},
    {"bam_v2.bam", 1000, 0, 8},      {"mos_v1.mos", 1004, 0, 8},       {"mos_compressed.mos", 1004, 3, 4},
    {"mos_v2.mos", 1004, 0, 8},      {"tis_palette.tis", 1003, 0, 8},  {"tis_pages.tis", 1003, 0, 8},
    {"pvrz_dxt1.pvrz", 1028, 0, 4},  {"pvrz_dxt5.pvrz", 1028, 0, 4},   {"bmp4.bmp", 1, 0, 2},
    {"bmp8.bmp", 1, 0, 2},           {"bmp24.bmp", 1, 0, 2},           {"bmp32.bmp", 1, 0, 2},
    {"bmp8rle.bmp", 1, 0, 2, 4},     {"png.png", 1035, 0, 8},          {"plt.plt", 6, 0, 8},
};

class PictureRobustness : public ::testing::TestWithParam<Fixture> {};

TEST_P(PictureRobustness, TruncatedAtEveryLength) {
  Bytes whole = PictureBytes(GetParam().file);
  ASSERT_FALSE(Refused(whole, GetParam().type));
  const size_t end = whole.size() - GetParam().trailing;
  for (size_t n = 0; n < whole.size(); ++n) {
    Bytes cut(whole.begin(), whole.begin() + long(n));
    ParseAndWalk(cut, GetParam().type);
    EXPECT_EQ(Refused(cut, GetParam().type), n < end) << "cut to " << n << " of " << whole.size() << " bytes";
  }
}

TEST_P(PictureRobustness, HeaderBytesFlipped) {
  Bytes whole = PictureBytes(GetParam().file);
  size_t header = std::min<size_t>(whole.size(), 64);
  for (size_t i = 0; i < header; ++i)
    for (uint8_t v : {uint8_t(whole[i] ^ 0xFF), uint8_t(whole[i] ^ 0x80), uint8_t(0), uint8_t(0xFF)}) {
      if (v == whole[i]) continue;
      Bytes b = whole;
      b[i] = v;
      ParseAndWalk(b, GetParam().type);
      // Other header bytes may still make a valid picture; a changed
      // signature (or page length) never does.
      if (i >= GetParam().signatureFrom && i < GetParam().signatureTo) {
        EXPECT_TRUE(Refused(b, GetParam().type)) << "byte " << i << " = " << int(v);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureRobustness, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
});

}  // namespace
