// Fuzzes the action bar: clicks on any index, state changes, selection, class, modal and list changes in any order; the bar's numbers stay within their ranges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ingame/actionbar/MerActionBar.h"

namespace {

// Drives one action bar with two-byte steps, an operation and its argument, and checks the bar
// after each step. The steps act on the bar itself or on one of three registered creatures, whose
// class, modal state, lists and quick slots feed what the bar shows. Check aborts when a button
// type, a list offset or the second group start leaves its range, so a failure points at the step
// just run.
bool ValidType(int32_t t) { return (t >= 2 && t <= 44 && t != 6 && t != 9) || t == 67 || t == 69 || t == 100; }

void Check(const CMerActionBar& bar) {
  for (int i = 0; i < CMerButtonArray::kButtons; ++i)
    if (!ValidType(bar.GetButtonType(i))) std::abort();
  // The paged lists stay on a page that shows entries (the numbers of a
  // state left behind are not read).
  const int32_t n = bar.m_nState;
  // A page shows nine entries: with 20 in the list the last allowed offset is 11, and with nine or
  // fewer it is 0.
  if ((n >= 102 && n <= 106) || n == 111 || n == 113 || n == 114) {
    if (bar.m_nListOffset < 0 || bar.m_nListOffset > std::max(0, bar.ListCount() - 9)) std::abort();
  }
  if ((n == 113 || n == 114) && (bar.m_nSecondGroupStart < 0 || bar.m_nSecondGroupStart > bar.ListCount()))
    std::abort();
  if (bar.GetButtonType(12) != 100 || bar.GetButtonEnabled(-1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMerGame game;
  game.SetButtonArray(std::make_unique<CMerActionBar>());
  auto& bar = static_cast<CMerActionBar&>(game.GetButtonArray());
  // Declared after the game, so the creatures are destroyed before it; the cleanup at the end
  // therefore deselects and unregisters them first.
  std::vector<std::unique_ptr<CGameSprite>> creatures;
  for (int i = 0; i < 3; ++i) {
    auto c = std::make_unique<CGameSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_Class = uint8_t(1 + i * 7);
    creatures.push_back(std::move(c));
  }
  for (size_t at = 0; at + 1 < size; at += 2) {
    const uint8_t op = data[at], arg = data[at + 1];
    // The same byte picks the creature and the operation's value, so the two are tied together.
    CGameSprite& c = *creatures[arg % creatures.size()];
    switch (op % 12) {
      // Indices run from -2 to 13, so clicks below zero are tried too.
      case 0: case 1: case 2: bar.OnLButtonPressed(int32_t(arg % 16) - 2); break;
      case 3: bar.OnRButtonPressed(int32_t(arg % 16) - 2); break;
      // Arguments from 128 up map to 100 to 115, which makes the paged states come up more often;
      // 130 gives 102.
      case 4: bar.SetState(arg < 128 ? arg : 100 + arg % 16); break;
      case 5:
        if (game.m_selectionGroup.IsMember(c.m_id)) game.DeselectMember(c);
        else game.SelectMember(c);
        game.UpdateActionBarForSelection();
        break;
      case 6: c.m_liveTypeAI.m_Class = arg; break;
      case 7: c.m_nModalState = arg % 6; break;
      case 8: c.GetLiveStats().m_disabledButtonTypes[arg % 16] ^= 1; break;
      case 9: {
        auto list = std::make_unique<std::vector<CButtonData>>(size_t(arg % 32));
        // Counts cycle through 0, 1 and 2, so lists mix used-up entries with available ones.
        for (size_t k = 0; k < list->size(); ++k) (*list)[k].m_count = uint16_t(k % 3);
        c.SetSpellChoiceList(std::move(list));
        break;
      }
      case 10: (arg & 1) ? bar.RefreshState() : bar.RestorePreviousState(); break;
      default: {
        CButtonData d;
        d.m_icon = CResRef(arg & 1 ? "FIST" : "");
        d.m_slot = uint16_t(arg % 40);
        d.m_index = uint16_t(arg % 3);
        d.m_kind = uint16_t(arg % 4);
        d.m_bShown = arg & 2;
        c.m_quickWeapons[arg % 4] = c.m_quickItems[arg % 3] = c.m_quickSpells[arg % 3] = d;
        break;
      }
    }
    Check(bar);
  }
  game.UnselectAll();
  for (auto& c : creatures) CObjectRegistry::Remove(c->m_id);
  return 0;
}
