// Fuzzes an EFF resource: the effect it makes, that effect's copy and its record form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "framework/core/ByteReader.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CResource* r = dimmFindResource(CResRef("FUZZ"), CEffectRef::kResourceType, true);
  dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
  {
    CEffectRef ref(CResRef("FUZZ"));
    std::unique_ptr<CActiveEffect> effect(ref.CreateEffect());
    if (effect != nullptr) {
      if (effect->m_firstApplication != 1) std::abort();
      std::unique_ptr<CActiveEffect> copy(effect->Copy());
      if (copy == nullptr || !copy->IsEqual(*effect)) std::abort();
      // Record and object settle after one trip: the record of an effect
      // made from a record makes an effect that gives that record again.
      ItemEffectRecord record = effect->ToItemEffectRecord();
      std::unique_ptr<CActiveEffect> made(
          CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
      if (made != nullptr) {
        const ItemEffectRecord once = made->ToItemEffectRecord();
        std::unique_ptr<CActiveEffect> again(
            CActiveEffect::CreateFromRecord(once, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
        if (again == nullptr) std::abort();
        vortan::ByteWriter a, b;
        once.Write(a);
        again->ToItemEffectRecord().Write(b);
        if (a.buffer() != b.buffer()) std::abort();
      }
    }
  }
  dimmShutdownResources();
  return 0;
}
