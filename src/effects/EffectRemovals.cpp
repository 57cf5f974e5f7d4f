// The cures that end a condition and the removals that take other effects away: by opcode, school, secondary type, source and modal action.
#include <cstdint>
#include <memory>

#include "animation/CreatureAnimation.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "net/AreaObjectMessages.h"

namespace {

using F = CCreatureFileHeader;

// Both of the creature's lists, each passed its own current position so the
// effect that is running is never removed under its own pass.
void RemoveFromBoth(CGameSprite& c, uint32_t opcode, int32_t param2, const CResRef& resource, bool equippedFirst) {
  CEffectList& timed = c.TimedEffectList();
  CEffectList& equipped = c.EquippedEffects();
  CEffectList& first = equippedFirst ? equipped : timed;
  // The flag changes just the order; both lists are processed either way.
  CEffectList& second = equippedFirst ? timed : equipped;
  first.RemoveByOpcode(c, opcode, first.m_posCurrent, param2, resource, false);
  second.RemoveByOpcode(c, opcode, second.m_posCurrent, param2, resource, false);
}

void ClearStateBit(CGameSprite& c, uint32_t bit) {
  // The bit is cleared in the base stats and in the derived stats, since either copy left alone
  // would still show the condition. Other bits survive: state 0x14 with bit 0x10 cleared leaves
  // 0x04.
  c.m_baseStats.SetU32(F::kState, c.m_baseStats.U32(F::kState) & ~bit);
  c.m_derivedStats.m_nState &= ~bit;
}

struct Removal {
  uint16_t opcode;
  int32_t param2;  // -1: any
};

void RemoveAll(CGameSprite& c, std::initializer_list<Removal> removals) {
  // Entries run in the order written, timed list before equipped list, with an empty resource
  // name.
  for (const Removal& r : removals) RemoveFromBoth(c, r.opcode, r.param2, CResRef(), false);
}

}  // namespace

// Each cure resets the condition's state bit, stat or movement scale directly and also removes the
// effects that impose it, matched by opcode and, where given, second parameter. The cure is spent
// after one pass, even for an opcode the switch does not handle.
uint32_t CEffectCure::ApplyEffect(CGameSprite& c) {
  switch (m_opcode) {
    case 136:
      ClearStateBit(c, 0x10);
      RemoveAll(c, {{20, 0}});
      break;
    case 160:
      RemoveAll(c, {{153, -1}});
      c.m_derivedStats.SetStat(63, 0);
      break;
    case 161:
      ClearStateBit(c, 0x4);
      // Opcode 142 is shared by many effects, so it is narrowed to second parameter 36; opcode 24
      // goes whatever its parameter.
      RemoveAll(c, {{24, -1}, {142, 36}});
      break;
    case 162:
      c.m_derivedStats.SetStat(58, 0);
      RemoveAll(c, {{109, -1}, {175, -1}, {142, 13}});
      break;
    case 163:
      // Only a creature slower than its normal speed is sped up again.
      if (c.m_pAnimation != nullptr && c.m_pAnimation->GetMoveScale() > c.m_pAnimation->GetCurrentMoveScale()) {
        // When there is no animation or the creature is not slowed, the opcode 126 effects stay
        // too, yet the cure is still spent.
        c.m_pAnimation->ResetMoveScale();
        RemoveAll(c, {{126, 1}});
      }
      break;
    case 164:
      c.m_derivedStats.SetStat(31, 0);
      // This value is also held in the base stats, so zeroing the derived stat alone would leave
      // the stored byte set.
      c.m_baseStats.SetU8(0x6C, 0);
      RemoveAll(c, {{94, -1}});
      break;
    default: break;
  }
  m_bSpent = true;
  return 1;
}

uint32_t CEffectRemoval::ApplyEffect(CGameSprite& c) {
  CEffectList& timed = c.TimedEffectList();
  CEffectList& equipped = c.EquippedEffects();
  switch (m_opcode) {
    case 220:
    case 221:
    case 229:
    case 230: {
      uint32_t any = 0;
      bool wasItemSet = false;
      // Each list is searched on its own, so the strongest-match opcodes 229 and 230 choose within
      // a list, not across both. The results are merged so that the item rebuild and the message
      // below happen at most once.
      for (CEffectList* list : {&timed, &equipped}) {
        uint32_t removed = 0;
        bool item = false;
        switch (m_opcode) {
          case 220: item = list->RemoveBySchool(c, m_param2, list->m_posCurrent, m_param1, removed); break;
          case 221: item = list->RemoveBySecondaryType(c, m_param2, list->m_posCurrent, m_param1, removed); break;
          case 229: item = list->RemoveStrongestBySchool(c, m_param2, list->m_posCurrent, m_param1, removed); break;
          default: item = list->RemoveStrongestBySecondaryType(c, m_param2, list->m_posCurrent, m_param1, removed); break;
        }
        any |= removed;
        wasItemSet = wasItemSet || item;
      }
      // Done after both lists have been walked, because taking items off and putting them on again
      // is work on the creature's equipment that must not interrupt the passes above.
      if (wasItemSet) {
        // An item's own effect went: the items are put on again without it.
        c.UnequipAllItems(true);
        c.RemoveItemFromSlot(34, true);
        c.EquipAllItems(true);
      }
      if (any != 0) {
        const CGameRules* rules = vortan::detail::EffectRules();
        const bool school = m_opcode == 220 || m_opcode == 229;
        // The text number comes from column 0, row m_param2 of the school table for 220 and 229,
        // or of the secondary-type table for 221 and 230. Without rules it is -1, and the message
        // is still posted.
        const int32_t strref =
            rules != nullptr ? vortan::RuleInt(rules->Table(school ? RuleTable::MSCHOOL : RuleTable::MSECTYPE)
                                                   .GetAt(CPoint(0, int32_t(m_param2))))
                             : -1;
        c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(c.GetNameStrRef()), uint32_t(strref),
                                                                  vortan::NameColor(c.m_colors[2]), 0xBED7D7u, c.m_id,
                                                                  c.m_id));
      }
      // These refresh requests are made even when nothing was removed.
      c.m_bRefreshRequested = 1;
      c.m_bTintRefresh = 1;
      c.m_bColourEffectsChanged = 1;
      m_bPermanent = true;
      m_bSpent = true;
      break;
    }
    case 224:
      RemoveFromBoth(c, 216, -1, CResRef(), false);
      m_bPermanent = true;
      m_bSpent = true;
      break;
    // A second parameter of 0xFFFFFFFF becomes -1 in the cast, which matches any parameter and so
    // removes all opcode 142 effects outside the running positions.
    case 240: RemoveFromBoth(c, 142, int32_t(m_param2), CResRef(), true), m_bSpent = true; break;
    case 242: RemoveFromBoth(c, 128, -1, CResRef(), true), m_bSpent = true; break;
    case 266: RemoveFromBoth(c, 206, -1, m_resource, true), m_bSpent = true; break;
    case 270:
      c.m_derivedStats.SetStat(70, 0);
      RemoveFromBoth(c, 165, -1, CResRef(), false);
      m_bSpent = true;
      break;
    case 279:
      // Button types past the table stay and do nothing.
      if (m_param2 >= 16) break;
      // The bound above keeps this index within 0 to 15; being unsigned, a negative parameter is
      // rejected as well. The button is enabled at once, then the effects that disabled it are
      // removed.
      c.m_derivedStats.m_disabledButtonTypes[m_param2] = 0;
      RemoveFromBoth(c, 144, int32_t(m_param2), m_resource, true);
      m_bSpent = true;
      break;
    case 337:
      // The opcode to remove is the low 16 bits of the second parameter, and the first parameter
      // is what its second parameter must equal: 0x0001008E with 36 removes opcode 142 effects
      // whose second parameter is 36.
      RemoveFromBoth(c, m_param2 & 0xFFFF, int32_t(m_param1), CResRef(), true);
      m_bSpent = true;
      break;
    case 321:
      // Selector 1 cleans just the equipped list and 2 just the timed list; 0 and other values
      // clean both.
      if (m_param2 != 2) equipped.RemoveBySource(c, equipped.m_posCurrent, m_resource);
      if (m_param2 != 1) timed.RemoveBySource(c, timed.m_posCurrent, m_resource);
      m_bSpent = true;
      break;
    case 363: {
      // A zero m_special accepts whichever modal action is running; a nonzero one must equal the
      // current state, otherwise the effect ends without touching anything.
      if (c.m_nModalState == 0 || (m_special != 0 && m_special != c.m_nModalState)) {
        m_bSpent = true;
        break;
      }
      // The walk the modal action runs with ends with it: the creature's
      // update serves the request once it walks. Without a path the effect
      // waits for the next pass.
      c.m_bRefreshOnPath = 1;
      // Leaves the effect unspent with the refresh request already set, so it is tried again.
      if (c.m_pPath == nullptr) break;
      m_bSpent = true;
      c.SetModalState(0, true);
      // The effects removed share this effect's own parent resource; passing the current position
      // keeps this effect alive, and m_sourceRes is still read below.
      equipped.RemoveBySource(c, equipped.m_posCurrent, m_sourceRes);
      timed.RemoveBySource(c, timed.m_posCurrent, m_sourceRes);
      CResRefGuardEntry entry;
      entry.name = m_sourceRes;
      // The guard list is the one contingencies use to block their parent spell; there too, all
      // bits set is the value for creatures that are given no explanatory text.
      entry.value = uint32_t(-1);
      entry.active = 1;
      c.m_derivedStats.m_resRefGuards206.push_back(entry);
      break;
    }
    default: m_bSpent = true; break;
  }
  return 1;
}
