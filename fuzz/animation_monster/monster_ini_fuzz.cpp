// Fuzzes the monster kinds' description sections and their weapon, sequence and direction operations: byte 0 picks the kind, bytes 1..12 the weapon code, item flags and animation words, the rest is the description.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "animation/AnimationFactory.h"
#include "animation/AnimationIni.h"
#include "animation/CreatureAnimation.h"
#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"

namespace {

// One ID of each monster kind: new, old, layered, layered spell, burrowing.
constexpr uint16_t kIds[] = {0x7F50, 0x7000, 0x8000, 0x2000, 0x3000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One selector byte plus twelve argument bytes; exactly 13 bytes leave an empty description.
  if (size < 13) return 0;
  const uint16_t id = kIds[data[0] % 5];
  // Byte 0 serves twice: 0x80 is 128, which picks index 3 (0x2000) and also turns mirroring on.
  vortan::SetSpriteMirror((data[0] & 0x80) != 0);
  const std::string text(reinterpret_cast<const char*>(data + 13), size - 13);
  CResource* r = dimmFindResource(CResRef(vortan::DescriptionName(id)), 0x802, true);
  if (!r) return 0;
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
  {
    std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(id, data + 1, data[1]));
    if (a) {
      const char code[3] = {char(data[2]), char(data[3]), 0};
      std::array<uint16_t, 6> words{};
      // Words 0..4 take one byte each, so only word 5 can pass 255: bytes 10 and 11 of 0x34 and
      // 0x12 give 0x1234.
      for (int i = 0; i < 6; ++i) words[size_t(i)] = uint16_t(data[5 + i] | (i == 5 ? data[11] << 8 : 0));
      a->EquipWeapon(CString(code), data + 4, uint32_t(data[4]), words);
      for (int i = 0; i < 24; ++i) {
        // Two rounds over bytes 1..12, the second starting from the state the first left. A byte
        // of 43 gives direction 11, sequence 3, colour range 3, effect 3 and, being odd, a step
        // back.
        const uint8_t b = data[1 + i % 12];
        a->SetDirection(int16_t(b & 15));
        a->SetSequence(int16_t(b % 20));
        a->IncrementFrame();
        if (b & 1) a->DecrementFrame();
        a->SetColorRange(uint8_t(b % 40), b);
        a->SetColorEffect(uint8_t(b % 4), uint8_t(b % 40), 0x808080, b);
        a->ResetRangeColor(uint8_t(b % 40));
        CRect rect;
        CPoint ref;
        a->GetFrameRect(rect, ref, 0);
        CRecordingAnimationViewport vp;
        CAnimationRenderArgs args;
        args.transparency = b;
        a->Render(vp, 0, args);
        char buffer[9];
        a->GetWalkingSound(buffer, b % 17);
      }
      a->EquipWeapon(CString(""), nullptr, 0, words);
      char* out = nullptr;
      int32_t length = 0;
      a->WriteIni(out, length);
      // The length leaves out the terminating zero, which strlen needs; the caller frees the
      // buffer.
      if (length < 0 || length > 2048 || std::strlen(out) != size_t(length)) __builtin_trap();
      delete[] out;
    }
  }
  // The animation is destroyed with the block above, before its description is taken away.
  dimmAttachData(r, nullptr, 0, false, true);
  return 0;
}
