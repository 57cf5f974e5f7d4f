// A party member's one-time set-up at its first AI update: a refresh, and the campaign's innate powers put in order.
#include <iterator>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace {

// The old innate powers and what each copy becomes once the game has gone
// over to the expansion; the party leader loses them all and gets the
// leader's power instead.
constexpr struct {
  const char* old;
  const char* now;
} kInnatePowers[] = {{"SPIN101", "SPIN200"}, {"SPIN102", "SPIN201"}, {"SPIN103", "SPIN103"},
                     {"SPIN104", "SPIN202"}, {"SPIN105", "SPIN203"}, {"SPIN106", "SPIN106"}};
constexpr const char* kLeaderPower = "SPIN822";
constexpr const char* kPocketPlane = "SPIN649";

// The wizard spells a creature whose kit word has its top bit learns, with
// their levels.
constexpr struct {
  const char* name;
  int32_t level;
} kKitWizardSpells[] = {{"SPWI723", 7}, {"SPWI222", 2}, {"SPWI124", 1}};

int32_t MemorizedInnateCopies(CGameSprite& c, const CResRef& name) {
  int32_t copies = 0;
  for (int32_t n = 0; const CCreatureFileMemorizedSpell* m = c.GetMemorizedInnateSpell(0, n); ++n)
    if (CResRef(m->m_spell) == name) ++copies;
  return copies;
}

}  // namespace

void CGameSprite::FirstUpdateSetup() {
  m_bStateChanged = 1;
  m_bRefreshRequested = 1;
  if (int32_t(GetKitWord()) < 0) {
    for (const auto& spell : kKitWizardSpells) {
      CCreatureFileKnownSpell known;
      CResRef(spell.name).CopyTo(known.m_spell);
      known.m_level = uint16_t(spell.level - 1);
      known.m_type = 1;
      AddKnownSpellToList(known, m_knownSpellsWizard[spell.level - 1]);
    }
  }
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->m_bExpansion == 0) {
    RemoveMemorizedSpell(CResRef(kPocketPlane));
    return;
  }
  if (game->GetGroupLeaderId() == m_id) {
    for (const auto& p : kInnatePowers) RemoveMemorizedSpell(CResRef(p.old));
    RemoveMemorizedSpell(CResRef(kPocketPlane));
    RemoveMemorizedSpell(CResRef(kLeaderPower));
    AddKnownSpell(CResRef(kLeaderPower), false);
    if (game->m_variables.FindVariable("GavePocketPlane") != nullptr &&
        (m_pArea == nullptr || !(m_pArea->m_resRef == CResRef("AR6200"))))
      AddKnownSpell(CResRef(kPocketPlane), false);
    return;
  }
  int32_t copies[std::size(kInnatePowers)] = {};
  for (size_t i = 0; i < std::size(kInnatePowers); ++i) copies[i] = MemorizedInnateCopies(*this, CResRef(kInnatePowers[i].old));
  for (const auto& p : kInnatePowers) RemoveMemorizedSpell(CResRef(p.old));
  RemoveMemorizedSpell(CResRef(kPocketPlane));
  RemoveMemorizedSpell(CResRef(kLeaderPower));
  for (size_t i = 0; i < std::size(kInnatePowers); ++i)
    for (int32_t n = 0; n < copies[i]; ++n) AddKnownSpell(CResRef(kInnatePowers[i].now), false);
}
