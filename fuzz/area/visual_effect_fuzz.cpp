// Fuzzes the VVC and VEF readers on any bytes, and a composite made from the input registered as VEF, VVC and BAM and updated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "area/effects/VisualEffectRecords.h"
#include "framework/resources/CResource.h"
#include "game/ObjectRegistrySeam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto v = ReadVVC(bytes)) {
    CVEFVidCell cell;
    cell.LoadFromVVC(*v);
    for (int32_t d = 0; d < 16; ++d) cell.SetDirection(d);
    for (int32_t t = 0; t < 8; ++t) cell.AdvanceFrame(t);
    cell.FollowParent(CPoint{100, 100});
  }
  if (auto t = ReadVEF(bytes)) {
    // Each table lies inside the data, so neither holds more than fits.
    if (t->size() > 2 * (size / VEFComponentRecord::kSize)) __builtin_trap();
  }
  // The same bytes as a VEF and a VVC named FUZZ: the factory reads them
  // through the resource table and updates what it made.
  CRecordingEffectWorld world;
  SetEffectWorld(&world);
  for (int32_t type : {1020, 1019}) {
    CResource* r = dimmFindResource(CResRef("FUZZ"), type, true);
    if (r) dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
  }
  const int32_t id = CVEFComposite::Create("fuzz", nullptr, CPoint{50, 50}, -1, CPoint{-1, -1}, 0, 0, 3);
  for (int i = 0; i < 12; ++i) {
    CAreaObject* o = nullptr;
    if (id == -1 || CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) break;
    o->Update();
  }
  CObjectRegistry::DeleteAll();
  CObjectRegistry::ResetStatics();
  for (int32_t type : {1020, 1019})
    if (CResource* r = dimmFindResource(CResRef("FUZZ"), type, false)) dimmAttachData(r, nullptr, 0, false, true);
  SetEffectWorld(nullptr);
  return 0;
}
