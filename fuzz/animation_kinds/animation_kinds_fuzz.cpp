// Fuzzes the descriptions of the multi-part, quadrant and one-file-per-action kinds, and random operation streams on every kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "animation/CreatureAnimation.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

namespace {

// The generator's animation files (cells of every kind, palette and
// combat-round bitmaps), registered as resident resources, so the streams
// work on loaded cells; without the generator the kinds run on empty ones.
void RegisterAnimationFiles() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-animation-kinds-fuzz";
  std::filesystem::create_directories(dir);
  const std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " animation " + dir.string() + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) return;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".bam" ? 1000 : ext == ".bmp" ? 1 : 0;
    if (!type) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (CResource* r = dimmFindResource(CResRef(entry.path().stem().string().c_str()), type, true))
      dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
  }
}

void CheckWritten(CCreatureAnimation& a) {
  char* out = nullptr;
  int32_t length = 0;
  a.WriteIni(out, length);
  if (!out || length < 0 || length > 2048 || std::strlen(out) != size_t(length)) __builtin_trap();
  delete[] out;
}

// Each step takes an operation byte and its arguments from the input.
void Operations(CCreatureAnimation& a, const uint8_t* p, size_t n) {
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < n ? p[i++] : 0; };
  CRecordingAnimationViewport viewport;
  while (i < n) {
    switch (next() % 10) {
      case 0: a.SetSequence(int16_t(int8_t(next()))); break;
      case 1: a.SetDirection(int16_t(next() & 15)); break;
      case 2: a.IncrementFrame(); break;
      case 3: a.DecrementFrame(); break;
      case 4: {
        char code[3] = {char(next() % 96 + 32), char(next() % 96 + 32), 0};
        if (code[0] == ' ') code[0] = 0;
        uint16_t words[6];
        for (uint16_t& w : words) w = next() & 3;
        static const uint8_t colors[7] = {3, 1, 4, 1, 5, 9, 2};
        a.EquipWeapon(CString(code), colors, uint32_t(next()) << 4, std::span<const uint16_t, 6>(words));
        break;
      }
      case 5: {
        uint8_t kind = next(), range = next();
        a.SetColorEffect(kind, range, 0x808080, next());
        a.SetColorRange(range, next());
        a.ResetRangeColor(next());
        break;
      }
      case 6: a.SetColorEffectAll(next(), 0x404040, next()), a.SetColorRangeAll(next()), a.ResetAllRangeColors(); break;
      case 7: {
        CAnimationRenderArgs args;
        args.surfaceRect = CRect(0, 0, 64, 64);
        args.transparency = next();
        args.marker = next() & 1;
        a.m_outline = next() & 1;
        a.m_brightest = next() & 1;
        a.Render(viewport, 0, args);
        viewport.calls.clear();
        break;
      }
      case 8: vortan::SetSpriteMirror(next() & 1); break;
      default: {
        CRect rect;
        CPoint reference;
        a.GetFrameRect(rect, reference, 0);
        a.GetExtentRect(rect, reference);
        CString name, b, c, d;
        a.GetResRefString(name, next() & 1);
        a.GetCellResRefs(name, b, c, d);
        uint16_t sequence = 0, frame = 0;
        a.GetCurrentSequenceFrame(sequence, frame);
        char buffer[9];
        a.GetWalkingSound(buffer, int8_t(next()));
        a.GetAltWalkSound(0);
        CPoint launch;
        a.GetLaunchOffset(launch);
        break;
      }
    }
  }
  CheckWritten(a);
}

}  // namespace

// Byte 0: bit 7 picks a description (else an operation stream on any ID);
// a description goes to one of the four IDs by bits 0..1 and the rest of the
// input is its text; a stream takes its ID from bytes 1 and 2.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterAnimationFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  vortan::SetSpriteMirror(false);
  if (data[0] & 0x80) {
    static const struct {
      uint16_t id;
      const char* name;
    } kIds[4] = {{0x1400, "1400"}, {0x1301, "1301"}, {0x1000, "1000"}, {0xE810, "E810"}};
    const auto& pick = kIds[data[0] & 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CResource* r = dimmFindResource(CResRef(pick.name), 0x802, true);
    if (!r) return 0;
    dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
    {
      std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(pick.id, nullptr, 3));
      if (!a) __builtin_trap();
      static const uint8_t kSteps[] = {0, 7, 1, 12, 7, 0, 10, 2, 0, 1, 9, 0, 0, 13, 7};
      Operations(*a, kSteps, sizeof kSteps);
    }
    dimmAttachData(r, nullptr, 0, false, true);
    return 0;
  }
  const auto id = uint16_t(data[1] | data[2] << 8);
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(id, nullptr, data[0] & 15));
  if (a) Operations(*a, data + 3, size - 3);
  return 0;
}
