// Fuzzes the ambient-sound and static-animation constructors from area-file records: build, write back, frame checks, updates and drawing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "animation/AnimationViewport.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/AreaAmbientSound.h"
#include "area/objects/AreaAnimation.h"
#include "framework/core/Random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CRecordingAmbientWorld world;
  CRecordingAnimationViewport viewport;
  world.viewport = &viewport;
  SetAmbientWorld(&world);
  // Seeding from the size makes the same input replay the same random numbers.
  vortan::SeedRand15(uint32_t(size));
  // The last byte sets the world but also stays part of the record bytes. A mode of 6 gives sounds
  // disabled in combat, a combat count of 1 and a game time of 5982.
  const uint8_t mode = size > 0 ? data[size - 1] : 0;
  world.lowMemSounds1 = mode & 1;
  world.disablePlacedSoundsDuringCombat = mode & 2;
  world.combatCount = (mode >> 2) & 1;
  world.gameTime = uint32_t(mode) * 997;
  std::span<const uint8_t> bytes(data, size);
  if (auto s = CAreaAmbientSound::FromBytes(bytes)) {
    s->m_id = mode;
    s->m_updateMask = 0;
    for (uint32_t i = 0; i < 64; ++i) s->CanUpdateThisFrame(true, i);
    s->SetActive(false);
    s->SetActive(true);
    auto out = s->WriteAreaRecord();
    if (out.size() != AmbientSoundRecord::kSize) __builtin_trap();
  }
  if (auto a = CAreaAnimation::FromBytes(bytes)) {
    a->m_id = mode;
    // Written back before the resize and the updates below, so the comparison sees only what the
    // read and the write did.
    auto out = a->WriteAreaRecord();
    // The write-back restores y, so the first 0x24 bytes come back as read.
    for (size_t i = 0; i < 0x24; ++i)
      if (out[i] != data[i]) __builtin_trap();
    // The first size runs from -100 to 155 and the second from 0 to 7, so zero and negative sizes
    // occur.
    a->SetMovieSize(int32_t(mode) - 100, int32_t(mode & 7));
    for (uint32_t i = 0; i < 16; ++i) {
      world.gameTime += 5;
      a->Update();
      a->CanUpdateThisFrame(true, i);
      a->Render(nullptr, nullptr);
    }
  }
  // The world is a local, so the shared pointer to it must be cleared before it goes out of scope.
  SetAmbientWorld(nullptr);
  return 0;
}
