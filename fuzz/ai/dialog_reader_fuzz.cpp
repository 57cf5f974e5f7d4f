// Fuzzes the DLG reader: the input is a dialog image, loaded whole or refused, its flags read, and every kept condition and action compiled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ai/DialogFile.h"
#include "ai/DialogSession.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CObjectRegistry::ResetStatics();
  CGameSprite* talker = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, talker);
  talker->m_id = id;

  const uint32_t flags = GetDialogFlagsOfImage(data, uint32_t(size));
  vortan::DlgImage image;
  std::string field;
  const bool whole = vortan::ReadDlgImage({data, size}, image, field);
  if (size < 52 && flags != 0) std::abort();

  CDialogSession session;
  const CResRef name("FUZZ");
  session.Load(data, uint32_t(size), id, id, &name, 1);
  // Whole or nothing: the states are those of the image or none at all.
  if (size != 52 && size != 0 && whole && session.m_states.size() != image.states.size()) std::abort();
  if (!whole && !session.m_states.empty()) std::abort();
  for (auto& state : session.m_states) {
    for (auto& t : state->m_transitions) {
      t->IsAvailable(talker);
      t->CompilePendingActions();
    }
  }
  session.Reset();
  CObjectRegistry::Remove(id);
  delete talker;
  return 0;
}
