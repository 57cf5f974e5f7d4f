// Fuzzes the spell numbers and names and the cast handlers with random spell names, numbers, levels, points and targets: numbers of the four known prefixes come back unchanged, handlers answer only the action statuses.
#include "../FuzzReader.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/SpellCasting.h"
#include "area/GameArea.h"
#include "area/navigation/PathSearch.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {

using vortan::fuzz::Reader;

// Checks the conversion between spell numbers and names, then runs cast actions for a caster in a
// small walkable area. Each record from the input becomes one script action, repeated for up to 30
// updates until it ends, followed by a single direct cast of the same spell. Any status outside
// the accepted set aborts. The registry and the search queues outlive a call, so the first is
// reset at the start and the second cleared at the end.
bool KnownStatus(uint16_t s) { return s == 0 || s == 1 || s == 0xFFFF || s == 0xFFFE; }

// Names from the known prefixes, digits and a few odd characters.
std::string Name(Reader& in) {
  static const char* const kStarts[] = {"SPWI", "SPPR", "SPIN", "SPCL", "spwi", "SP", "S", "", "MARW"};
  static const char kTail[] = "0123456789AZaz%_ -";
  std::string name = kStarts[in.U8() % 9];
  const int extra = in.U8() % 6;
  // The -1 leaves out the string's closing zero, so no name is cut short by it.
  for (int i = 0; i < extra; ++i) name += kTail[in.U8() % (sizeof kTail - 1)];
  return name;
}

void FuzzNumbers(Reader& in) {
  const int32_t number = in.I32();
  CString name = vortan::SpellIdToResRef(number);
  if (number >= 1000 && number < 5000) {
    // The hundreds digit is the level: 2345 gives 345 / 100 = 3, and the name with level 3 must
    // lead back to 2345.
    const int32_t level = (number % 1000) / 100;
    if (vortan::SpellResRefToId(name, level) != number) std::abort();
  }
  CString other(Name(in).c_str());
  // The level is read as a signed byte, so negative levels are tried; the result is ignored
  // because only the change to the name is checked.
  vortan::SpellResRefToId(other, int32_t(int8_t(in.U8())));
  for (const char* p = other.GetString(); *p != '\0'; ++p)
    if (*p >= 'a' && *p <= 'z') std::abort();  // upper-cased in place
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Reader in{data, size};
  FuzzNumbers(in);

  CObjectRegistry::ResetStatics();
  CGameArea area(0);
  area.m_resRef = "FUZZAREA";
  area.SetAreaSize(16 * 40, 12 * 40);
  area.m_bAreaLoaded = 1;
  for (int32_t y = 0; y < area.m_searchMap.m_nHeight; ++y)
    for (int32_t x = 0; x < area.m_searchMap.m_nWidth; ++x) area.m_searchMap.SetTerrainValue(x, y, 1);

  CGameSprite* sprites[2] = {new CGameSprite(), new CGameSprite()};
  for (int i = 0; i < 2; ++i) {
    CGameSprite* c = sprites[i];
    c->m_bVisible = 1;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    c->m_liveTypeAI.m_Class = uint8_t(in.U8() % 24);
    c->m_derivedStats.m_nState = in.U8() & 1 ? 0x10 : 0;
    c->AddToArea(&area, {40 + 100 * i, 40 + 60 * i}, 0, 0);
  }
  area.SortObjectsByY();
  CGameSprite& caster = *sprites[0];

  static const uint16_t kIds[] = {113, 181, 240, 114, 337, 31, 191, 95, 192};
  // A record may need more than ten bytes; the reader then supplies zeros, and the loop stops at
  // the next test.
  while (in.at + 10 <= size) {
    const uint16_t id = kIds[in.U8() % 9];
    const uint8_t pick = in.U8() % 3;
    // 0 means no target, 1 the caster itself and 2 the other creature.
    CAreaObject* target = pick == 0 ? nullptr : sprites[pick - 1];
    CScriptAction a(id, CScriptObjectSpec::ANYONE, in.I32(), in.U8() & 1, 0);
    a.m_point = CPoint(int16_t(in.U16()), int16_t(in.U16()));
    a.m_string1 = Name(in).c_str();
    if (target != nullptr) a.m_target.m_Instance = target->m_id;
    caster.SetCurrentAction(a);
    for (int update = 0; update < 30; ++update) {
      uint16_t status;
      if (id == 113 || id == 181 || id == 240) status = caster.CastSpellActionAtObject(target);
      else if (id == 114 || id == 337) status = caster.CastSpellActionAtPoint();
      else if (id == 31 || id == 191) status = caster.CastSpellAction(target);
      else status = caster.CastSpellPointAction();
      if (!KnownStatus(status)) std::abort();
      // 0xFFFE and 0xFFFF end the action, while 0 and 1 go on to another update.
      if (status >= 0xFFFE) break;
      ++caster.m_nActionRunCount;
      // Stands in for the casting clock: a counter that has started goes up by one per update and
      // returns to -1 at 100. The increment comes before the held test, so a held cast keeps
      // counting past 100.
      if (caster.m_nCastingCounter >= 0 && ++caster.m_nCastingCounter >= 100 && !caster.m_bCastingHeld)
        caster.m_nCastingCounter = -1;
    }
    const CResRef spell(a.m_string1.GetString());
    const uint16_t once = target != nullptr
                              ? caster.CastSpellOnObject(spell, target, in.U8() & 1, -1, nullptr, true, true)
                              : caster.CastSpellAtPoint(spell, a.m_point, in.U8() & 1, -1, nullptr, true, true);
    // A direct cast has to finish at once, so the running statuses 0 and 1, accepted in the loop
    // above, are failures here.
    if (once != 0xFFFF && once != 0xFFFE) std::abort();
  }
  caster.SetCurrentAction(CScriptAction());
  for (CGameSprite* c : sprites) {
    c->m_actionQueue.clear();
    // The loop deletes the sprite itself, so leaving the area must not do it first.
    c->m_bDeleteOnRemove = 0;
    c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
  // No pump runs here: the walks the casts asked for would wait in the
  // queues from one input to the next.
  GetSearchQueues().Clear();
  return 0;
}
