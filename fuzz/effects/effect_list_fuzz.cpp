// Fuzzes a stored effect list: the first byte picks images or records, the rest is the list; three rebuilds run over it and what it writes must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/ResourceManager.h"

namespace {

std::vector<uint8_t> Written(const CEffectList& list, bool images) {
  std::unique_ptr<uint8_t[]> buffer;
  const uint32_t size = list.Marshal(buffer, images, false, false);
  return std::vector<uint8_t>(buffer.get(), buffer.get() + size);
}

// Written, read into a fresh list, written again: a stored form that has
// been through the engine once is a fixed point.
void CheckFixedPoint(const std::vector<uint8_t>& stored, bool images) {
  CEffectList first;
  first.Unmarshal(stored.data(), uint32_t(stored.size()), nullptr, images);
  const std::vector<uint8_t> once = Written(first, images);
  CEffectList second;
  second.Unmarshal(once.data(), uint32_t(once.size()), nullptr, images);
  if (Written(second, images) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool images = (data[0] & 1) != 0;
  {
    CGameSprite owner;
    owner.m_bActive = (data[0] & 2) != 0;
    owner.TimedEffectList().Unmarshal(data + 1, uint32_t(size - 1), &owner, images);
    const uint32_t entry = images ? EffectFileRecord::kSize : ItemEffectRecord::kSize;
    if (uint32_t(owner.TimedEffectList().GetCount()) > uint32_t(size - 1) / entry) std::abort();
    for (int i = 0; i < 3; ++i) owner.RebuildDerivedStats();
    CheckFixedPoint(Written(owner.TimedEffectList(), true), true);
    CheckFixedPoint(Written(owner.TimedEffectList(), false), false);
  }
  dimmShutdownResources();
  return 0;
}
