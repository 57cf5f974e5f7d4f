// The creature's debug dump into the world message box, and a spoken line shown with its speaker's name.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "creature/WorldMessages.h"

namespace {

using F = CCreatureFileHeader;

// Data texts are always arguments of the fixed formats.
CString Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The format attribute on the declaration has the compiler check arguments against their
// specifiers. Callers cast a CString to const char* first, because the variadic call needs a plain
// pointer for %s.
CString Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

// Eight-byte names that fill their field have no terminator, so the count stops at 8. The result
// serves as the precision of a "%.*s", which keeps the print inside the field.
int Len8(const uint8_t* name) {
  int n = 0;
  while (n < 8 && name[n] != 0) ++n;
  return n;
}

}  // namespace

// Sends the dump line by line to the message box, each line with an empty speaker name. Without
// full, the caption is followed directly by the colours and the AI timing at the end.
void CGameSprite::DebugDump(const CString& caption, bool full) {
  vortan::IWorldMessages& world = vortan::WorldMessages();
  auto show = [&](const CString& text) { world.DisplayText(CString(), text); };
  show("DEBUG DUMP: CGameSprite");
  show(caption);
  if (full) {
    // A creature in no area dumps an empty area name.
    const CString area = m_pArea != nullptr ? m_pArea->m_resRef.ToString() : CString();
    show(Line("Current Area: %.*s", 8, static_cast<const char*>(area)));
    show(Line("Current Position: x=%d y=%d", m_pos.x, m_pos.y));
    show(Line("CRE Resref: %.*s\n", 8, static_cast<const char*>(m_resRef.ToString())));
    show(Line("Name: %s", static_cast<const char*>(GetNameText())));
    // Hit points are stored as 16 unsigned bits; the cast brings back the sign, so 0xFFFB shows as
    // -5.
    show(Line("Hitpoints: %d", int16_t(m_baseStats.U16(F::kHitPoints))));
    // The script name may use all 32 bytes without a terminator, hence the bounded length.
    show(Line("My scriptname: %.*s", int(strnlen(reinterpret_cast<const char*>(m_scriptName), 32)),
              reinterpret_cast<const char*>(m_scriptName)));
    const CScriptObjectSpec& spec = m_liveTypeAI;
    const CGameRules* rules = vortan::GetActiveRules();
    const CString race = CGameRules::GetRaceString(spec.m_Race);
    // The class text needs the rule tables. Without them it stays empty, and the class number is
    // still printed.
    const CString cls = rules != nullptr ? rules->GetClassString(spec.m_Class, GetKit()) : CString();
    const CString alignment = CGameRules::GetAlignmentString(spec.m_Alignment);
    show(Line("EA: %d  General: %d  Race: %d %s Class: %d %s Spec: %d   Gender: %d,  Align: %d %s", spec.m_EnemyAlly,
              spec.m_General, spec.m_Race, static_cast<const char*>(race), spec.m_Class,
              static_cast<const char*>(cls), spec.m_Specifics, spec.m_Gender, spec.m_Alignment,
              static_cast<const char*>(alignment)));
    // The five strings live in an array so that the pointers passed to Line stay valid during the
    // call. The names lie 8 bytes apart in the header, so the third starts at kScripts + 16.
    CString scripts[5];
    for (int i = 0; i < 5; ++i) scripts[i] = m_baseStats.ResRef(F::kScripts + size_t(i) * 8);
    show(Line("Scripts: %.*s, %.*s, %.*s, %.*s, %.*s", 8, static_cast<const char*>(scripts[0]), 8,
              static_cast<const char*>(scripts[1]), 8, static_cast<const char*>(scripts[2]), 8,
              static_cast<const char*>(scripts[3]), 8, static_cast<const char*>(scripts[4])));
    show("Specific Script: " + m_specificScript.ToString());
    show(Line("Dialog: %.*s", 8, static_cast<const char*>(m_dialogResRef)));
    show(Line("Morale: %d", m_baseStats.U8(0x23F)));
    show(Line("Morale Breaking Point: %d", m_baseStats.U8(0x240)));
    show(Line("Luck (Base): %d", int8_t(m_baseStats.U8(0x06D))));
    show(Line("Current Luck (with all Modifiers): %d", m_derivedStats.GetStat(32)));
    // Without an animation the four names stay empty and both numbers stay 0, and the line is
    // printed all the same.
    CString a, b, c, d;
    uint16_t sequence = 0, frame = 0;
    if (m_pAnimation != nullptr) {
      m_pAnimation->GetCellResRefs(a, b, c, d);
      m_pAnimation->GetCurrentSequenceFrame(sequence, frame);
    }
    show(Line("Animation: %s/%s/%s/%s Seq: %d Frame: %d", static_cast<const char*>(a), static_cast<const char*>(b),
              static_cast<const char*>(c), static_cast<const char*>(d), sequence, frame));
    CString hours = "Time Of Day Active: ";
    // Bit h of the schedule stands for hour h: with bits 6 and 7 set the text ends in "6,7,".
    for (int h = 0; h < 24; ++h) {
      if (m_dwSchedule & (1u << h)) hours += Line("%d,", h);
    }
    // Overwrites the last comma. With no hour set, the last character is the prefix's own space,
    // so nothing changes.
    hours.SetAt(hours.GetLength() - 1, ' ');
    show(hours);
    show("Items:");
    // Dereferences the slot, so callers test it for null first. The returned string is a temporary
    // whose characters last until the enclosing show call ends, so the pointer must not be kept
    // beyond that.
    auto name = [&](int slot) { return m_equipment[slot]->GetItemName().ToString(); };
    for (int i = 0; i < 4; ++i) {
      const int slot = 35 + i;
      if (!m_equipment[slot]) continue;
      // Both formats take the same arguments in the same order; a change to one has to be made to
      // the other.
      show(Line(m_selectedWeapon == slot ? "    Weapon%d: %.*s Selected" : "    Weapon%d: %.*s", i + 1, 8,
                static_cast<const char*>(name(slot))));
    }
    for (int i = 0; i < 4; ++i) {
      const int slot = 11 + i;
      if (!m_equipment[slot]) continue;
      show(Line(m_selectedWeapon == slot ? "    Quiver%d: %.*s Selected" : "    Quiver%d: %.*s", i + 1, 8,
                static_cast<const char*>(name(slot))));
    }
    // The row order is the order of the printed lines, independent of slot numbers. Each format
    // takes a precision and a string.
    static const struct {
      const char* format;
      int slot;
    } kWorn[] = {{"    Armor: %.*s", 1},  {"    Helmet: %.*s", 6}, {"    Necklace: %.*s", 0},
                 {"    Belt: %.*s", 2},   {"    Shield: %.*s", 9}, {"    Boots: %.*s", 3},
                 {"    RingLeft: %.*s", 7}, {"    RingRight: %.*s", 8}};
    for (const auto& w : kWorn) {
      if (m_equipment[w.slot]) show(Line(w.format, 8, static_cast<const char*>(name(w.slot))));
    }
    for (int i = 0; i < 20; ++i) {
      // Quick slots are numbered from 1 and begin at slot 15, so slot 20 prints as QuickSlot6.
      if (m_equipment[15 + i]) show(Line("    QuickSlot%d: %.*s", i + 1, 8, static_cast<const char*>(name(15 + i))));
    }
    show("Spells Known:");
    auto known = [&](const std::vector<CCreatureFileKnownSpell>& list) {
      for (const auto& k : list) show(Line("    %.*s", Len8(k.m_spell), reinterpret_cast<const char*>(k.m_spell)));
    };
    for (const auto& list : m_knownSpellsPriest) known(list);
    for (const auto& list : m_knownSpellsWizard) known(list);
    known(m_knownSpellsInnate);
    show("Spells Memorized:");
    // Prints one line per distinct spell with its count. It takes the head off a copy of the list,
    // then removes and counts the matching entries behind it. With all entries counted, A, B, A
    // prints "A 2" and then "B 1". The creature's own list is untouched, and a null level prints
    // nothing.
    auto memorized = [&](const CCreatureFileMemorizedSpellLevel* level) {
      if (level == nullptr) return;
      std::vector<CCreatureFileMemorizedSpell> copy = level->m_spells;
      while (!copy.empty()) {
        const CCreatureFileMemorizedSpell head = copy.front();
        copy.erase(copy.begin());
        // Entries with flag bit 0 clear are dropped from the copy without being counted.
        if (!(head.m_flags & 1)) continue;
        int count = 1;
        for (auto it = copy.begin(); it != copy.end();) {
          if ((it->m_flags & 1) && std::memcmp(it->m_spell, head.m_spell, 8) == 0) {
            ++count;
            // Erasing invalidates the iterator, so the loop goes on from the one returned and
            // steps forward itself only in the other branch.
            it = copy.erase(it);
          } else {
            ++it;
          }
        }
        show(Line("    %.*s %d", Len8(head.m_spell), reinterpret_cast<const char*>(head.m_spell), count));
      }
    };
    for (const auto& level : m_memorizationPriest) memorized(level.get());
    for (const auto& level : m_memorizationWizard) memorized(level.get());
    memorized(m_memorizationInnate.get());
  }
  show("Colors:");
  show(Line("\tHair: %d", m_baseStats.U8(0x032)));
  show(Line("\tSkin: %d", m_baseStats.U8(0x02F)));
  show(Line("\tMajor: %d", m_baseStats.U8(0x02E)));
  show(Line("\tMinor: %d", m_baseStats.U8(0x02D)));
  show("AI Processing:");
  show(Line("\tAverage: %f", double(m_fAverageAIProcessing)));
}

// Shows a text under a speaker's name and plays the sound belonging to it at this creature's
// position. A name reference of -2 to -7 picks a party member instead of a string.
void CGameSprite::DisplayStringWithName(int32_t nameStrRef, int32_t textStrRef, uint32_t nameColour,
                                        uint32_t textColour) {
  CString speaker;
  if (nameStrRef >= -7 && nameStrRef <= -2) {
    const CMerGame* game = vortan::GetGame();
    // -2 maps to party index 0 and -7 to index 5, so -4 gives 2. If no creature is found, the
    // speaker stays empty and the text is still shown.
    CGameSprite* member = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(-2 - nameStrRef)) : nullptr;
    if (member != nullptr) speaker = member->GetNameText();
  } else {
    speaker = GetStrrefText(uint32_t(nameStrRef));
  }
  vortan::TalkEntry entry;
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->Lookup(uint32_t(textStrRef), entry);
  if (entry.sound.resRef.IsValid()) {
    // This object ends with the block, so nothing here can stop or query the sound after PlayAt
    // returns. The channel and release setting therefore go in beforehand.
    CSound sound;
    sound.SetResRef(entry.sound.resRef, 1, 1);
    sound.SetChannel(14, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    sound.SetReleaseWhenDone(true);
    sound.PlayAt(m_pos.x, m_pos.y, 0, 0);
  }
  CString text = entry.text;
  text.TrimLeft();
  text.TrimRight();
  // Tested after trimming, so a text of blanks shows no line. Its sound has already been started
  // by then.
  if (!text.IsEmpty()) vortan::WorldMessages().DisplayTextColored(speaker, text, nameColour, textColour, -1);
}
