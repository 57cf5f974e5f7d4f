// Fuzzes the animation description readers: the first byte picks a description (read by the effect kind and written back), a [sounds] section or a sound 2DA.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "animation/CreatureAnimationEffect.h"
#include "framework/core/CIniFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

namespace {

struct Bare : CCreatureAnimation {
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

void ReadDescription(const std::string& text) {
  // The description of ID 0x0D01 is the input; the kind reads [general] and
  // [effect] from it while it is built, and the writer formats the result.
  CResource* r = dimmFindResource(CResRef("0D01"), 0x802, true);
  if (!r) return;
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
  {
    CCreatureAnimationEffect fx(0x0D01, nullptr, 3);
    fx.m_animationID = 0x0D01;
    fx.LoadSoundsIni();
    for (int i = 0; i < 4; ++i) fx.IncrementFrame();
    char* out = nullptr;
    int32_t length = 0;
    fx.WriteIni(out, length);
    if (length < 0 || length > 2048 || std::strlen(out) != size_t(length)) __builtin_trap();
    delete[] out;
  }
  dimmAttachData(r, nullptr, 0, false, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      ReadDescription(text);
      break;
    case 1: {
      CIniFile file;
      file.LoadText(text);
      Bare a;
      a.ReadGeneralKeys(file.FindSection(CString("general")));
      a.LoadSoundsFrom(file.FindSection(CString("sounds")), nullptr);
      for (int s = 0; s < 21; ++s) a.PickSequenceSound(int16_t(s));
      break;
    }
    default: {
      Bare a;
      a.LoadSoundsFrom(nullptr, text.c_str());
      break;
    }
  }
  return 0;
}
