// Fuzz target: a character file from the input imported by character generation's import step, through the game's character file reader, the import codes and the resume steps.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../bindings/HeadlessApp.h"
#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace {

CVortanKestra* g_app = nullptr;
std::vector<uint8_t> g_base;
std::vector<uint8_t> g_file;

// The base creature generation starts from: a header and the item slots.
std::vector<uint8_t> BaseCreature() {
  std::vector<uint8_t> b(0x2D4 + 80, 0);
  std::memcpy(b.data(), "CRE V1.0", 8);
  for (size_t o : {size_t(0x008), size_t(0x00C)}) std::memset(&b[o], 0xFF, 4);
  b[0x024] = b[0x026] = 10;
  b[0x02A] = 0x60;
  b[0x033] = 1;
  for (size_t o = 0x238; o < 0x23F; ++o) b[o] = o == 0x239 ? 0 : 10;
  const uint8_t identity[16] = {2, 1, 1, 2, 0, 1, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0};
  std::memcpy(&b[0x270], identity, 16);
  b[0x2B8] = 0xD4, b[0x2B9] = 0x02;
  for (int w = 0; w < 40; ++w) b[0x2D4 + 2 * w] = b[0x2D4 + 2 * w + 1] = 0xFF;
  b[0x2D4 + 76] = 0xE8, b[0x2D4 + 77] = 0x03, b[0x2D4 + 78] = b[0x2D4 + 79] = 0;
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = vortan::fuzzing::StartHeadlessApplication("/tmp/vortan-chargen-import-fuzz-XXXXXX");
  g_base = BaseCreature();
  CResource* r = dimmFindResource(CResRef("CHARBASE"), 1009, true);
  dimmAttachData(r, g_base.data(), uint32_t(g_base.size()), false, true);
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game != nullptr)
    game->m_rules.Table(RuleTable::XPLevel)
        .LoadText("2DA V1.0\n0\n 1 2 3\nMAGE 0 2500 5000\nFIGHTER 0 2000 4000\nTHIEF 0 1250 2500\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScreenCreateChar* s = g_app->m_pCreateChar;
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (s == nullptr || game == nullptr || size < 1) return 0;
  // The first byte: the engine state generation runs in; the rest is the file.
  // A base creature that cannot be read is a failure the screen logs and
  // survives; the harness then skips the input.
  if (!s->ResetToCharBase(0, 1 + data[0] % 7)) {
    std::fprintf(stderr, "base creature refused\n");
    return 0;
  }
  g_file.assign(data + 1, data + size);
  CResource* file = dimmFindResource(CResRef("FUZZED"), 1018, true);
  dimmAttachData(file, g_file.data(), uint32_t(g_file.size()), false, true);
  s->OnImportCharacterFileButtonClick();
  int32_t index = 0;
  for (POSITION pos = s->m_pImportList ? s->m_pImportList->GetHeadPosition() : nullptr; pos != nullptr; ++index)
    if (s->m_pImportList->GetNext(pos) == CString("FUZZED")) break;
  s->OnCharacterImportItemSelect(index);
  s->OnCharacterImportItemSelect(index);
  if (CGameSprite* c = s->Creature()) {
    const uint8_t code = CScreenCreateChar::ClassifyImport(*c);
    if (code != 0x10 && code != 0x11) __builtin_trap();
    CScreenCreateChar::CappedImportExperience(*c, s->m_nImportCode);
    // The resume: from the step the import left, each step's menu and its
    // done as a player would press them, up to the finished character or
    // a step that waits for a choice the input does not make.
    for (int i = 0; i < 16 && s->Creature() != nullptr && s->m_nCurrentStep != 18; ++i) {
      const int32_t before = s->m_nCurrentStep;
      s->OnMenuButtonClick();
      if (s->IsDoneButtonClickable()) s->OnDoneButtonClick();
      if (s->m_nCurrentStep < 0 || s->m_nCurrentStep > 29) __builtin_trap();
      if (s->m_nCurrentStep == before) break;
    }
  }
  if (s->m_nCurrentStep < 0 || s->m_nCurrentStep > 29) __builtin_trap();
  if (CGameSprite* c = s->Creature())
    if (game->GetPortraitSlot(c->m_id) < 0 && CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
  s->m_nSpriteId = -1;
  s->m_nCurrentStep = 0;
  s->m_pImportList.reset();
  s->m_nImportIndex = -1;
  dimmUnloadResource(file);
  return 0;
}
