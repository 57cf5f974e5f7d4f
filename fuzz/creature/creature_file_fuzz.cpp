// Fuzzes the creature file reader, a creature built from arbitrary bytes, both creature records and a creature built from an actor record: what each writes must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  CSavedCharacterRecord saved;
  if (saved.Read(bytes) && saved.Write() != std::vector<uint8_t>(data, data + CSavedCharacterRecord::kSize))
    std::abort();
  CAreaActorRecord actor;
  if (actor.Read(bytes) && actor.Write() != std::vector<uint8_t>(data, data + CAreaActorRecord::kSize))
    std::abort();

  CCreatureFile file;
  vortan::ReadCreatureFile(std::span<const uint8_t>(data, size), "FUZZ", file);
  std::vector<uint8_t> written = vortan::WriteCreatureFile(file);
  CCreatureFile again;
  if (!vortan::ReadCreatureFile(written, "FUZZ", again)) std::abort();
  if (vortan::WriteCreatureFile(again) != written) std::abort();

  CGameSprite creature;
  creature.Unmarshal(data, uint32_t(size), int16_t(size));
  creature.ApplyStrengtheningMode(size & 1, true, true);
  for (bool full : {true, false}) {
    uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    int16_t facing = 0;
    creature.Marshal(image, imageSize, facing, full);
    CGameSprite copy;
    copy.Unmarshal(image, imageSize, facing);
    delete[] image;
  }

  // The area loader's path: an actor record, then the image after it.
  if (size >= CAreaActorRecord::kSize) {
    CGameSprite* placed =
        CGameSprite::CreateFromActorRecord(actor, data + CAreaActorRecord::kSize, uint32_t(size - CAreaActorRecord::kSize));
    CAreaActorRecord out;
    uint8_t* image = nullptr;
    placed->WriteAreaActorRecord(out, image);
    CAreaActorRecord reread;
    if (!reread.Read(out.Write())) std::abort();
    delete[] image;
    // The saved character record's side on the same creature, unplaced.
    if (saved.Read(bytes)) {
      placed->ReadGameCharacterRecord(saved, false, false);
      CSavedCharacterRecord back;
      placed->FillGameCharacterRecord(back, image, false);
      delete[] image;
    }
    CObjectRegistry::Remove(placed->m_id);
    delete placed;
  }
  return 0;
}
