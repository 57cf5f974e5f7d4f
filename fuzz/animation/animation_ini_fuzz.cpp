// Fuzzes the animation description readers: the first byte picks a description (read by the effect or character kind and written back), a [sounds] section, a sound 2DA or a sequence of equipment calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "animation/CreatureAnimationEffect.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "animation/character/CreatureAnimationCharacterOld.h"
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

void CheckWritten(CCreatureAnimation& a) {
  char* out = nullptr;
  int32_t length = 0;
  a.WriteIni(out, length);
  if (length < 0 || length > 2048 || std::strlen(out) != size_t(length)) __builtin_trap();
  delete[] out;
}

// The description of ID 0x6100 (or 0x6404 for the old kind) is the input;
// the kind reads [general] and its section while it is built, then takes
// some equipment.
void ReadCharacterDescription(const std::string& text, bool old) {
  CResource* r = dimmFindResource(CResRef(old ? "6404" : "6100"), 0x802, true);
  if (!r) return;
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
  {
    static const uint8_t colors[7] = {1, 2, 3, 4, 5, 6, 7};
    static const uint16_t melee[6] = {34, 33, 33, 0, 0, 0};
    if (old) {
      CCreatureAnimationCharacterOld o(0x6404, colors, 11);
      o.EquipArmor('1', colors);
      o.EquipHelmet(CString("H1"), colors);
      o.EquipWeapon(CString("S1"), colors, 0x1000, std::span<const uint16_t, 6>(melee));
      o.SetSequence(10);
      CheckWritten(o);
    }
    CCreatureAnimationCharacter a(0x6100, colors, 5);
    a.EquipArmor('4', colors);
    a.EquipHelmet(CString("H1"), colors);
    a.EquipWeapon(CString("S1"), colors, 0, std::span<const uint16_t, 6>(melee));
    a.SetSequence(10);
    CString name;
    for (int32_t code : {0x00, 0x10, 0x20, 0x30}) a.GetResRefString(name, code);
    CheckWritten(a);
  }
  dimmAttachData(r, nullptr, 0, false, true);
}

// Each step takes an operation byte and its arguments from the input. The
// first byte picks the ID (the families of both character kinds) and
// whether "Sprite Mirror" is on.
template <class Kind>
void EquipmentCalls(const uint8_t* p, size_t n) {
  const uint8_t colors[7] = {0, 40, 80, 120, 160, 200, 255};
  const uint8_t pick = n ? p[0] : 0;
  vortan::SetSpriteMirror((pick & 0x80) != 0);
  const uint16_t id = uint16_t(0x6000 | (pick & 0x0F) << 8 | (pick & 0x70) >> 4);
  Kind a(id, colors, n > 1 ? p[1] : 0);
  size_t i = 2;
  auto next = [&]() -> uint8_t { return i < n ? p[i++] : 0; };
  auto code = [&]() {
    char c[3] = {char(next() % 96 + 32), char(next() % 96 + 32), 0};
    if (c[0] == ' ') c[0] = 0;  // an empty code now and then
    return CString(c);
  };
  CRecordingAnimationViewport viewport;
  while (i < n) {
    switch (next() % 12) {
      case 0: a.EquipArmor(char(next()), colors); break;
      case 1: a.EquipHelmet(code(), colors); break;
      case 2: a.EquipShield(code(), colors); break;
      case 3: {
        CString c = code();
        uint32_t flags = uint32_t(next()) | uint32_t(next()) << 8;
        uint16_t words[6];
        for (uint16_t& w : words) w = next() & 3;
        a.EquipWeapon(c, colors, flags, std::span<const uint16_t, 6>(words));
        break;
      }
      case 4: a.SetSequence(int16_t(int8_t(next()))); break;
      case 5: a.SetDirection(int16_t(int8_t(next()))); break;
      case 6: a.IncrementFrame(); break;
      case 7: a.DecrementFrame(); break;
      case 8: {
        uint8_t kind = next(), range = next();
        a.SetColorEffect(kind, range, 0x808080, next());
        a.SetColorRange(range, next());
        a.ResetRangeColor(next());
        break;
      }
      case 9: a.SetColorEffectAll(next(), 0x404040, next()), a.SetColorRangeAll(next()), a.ResetAllRangeColors(); break;
      case 10: {
        CAnimationRenderArgs args;
        args.surfaceRect = CRect(0, 0, 64, 64);
        args.transparency = next();
        a.m_outline = next() & 1;
        a.Render(viewport, 0, args);
        viewport.calls.clear();
        CRect rect;
        CPoint reference;
        a.GetFrameRect(rect, reference, 0);
        break;
      }
      default: {
        CString name, b, c, d;
        a.GetResRefString(name, next());
        a.GetCellResRefs(name, b, c, d);
        char buffer[9];
        a.GetWalkingSound(buffer, int8_t(next()));
        a.GetArmorSound(0);
        a.GetPalette(next());
        break;
      }
    }
  }
  CheckWritten(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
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
    case 2: {
      Bare a;
      a.LoadSoundsFrom(nullptr, text.c_str());
      break;
    }
    case 3:
      ReadCharacterDescription(text, data[0] & 0x80);
      break;
    default:
      if (data[0] & 0x80)
        EquipmentCalls<CCreatureAnimationCharacterOld>(data + 1, size - 1);
      else
        EquipmentCalls<CCreatureAnimationCharacter>(data + 1, size - 1);
      break;
  }
  return 0;
}
