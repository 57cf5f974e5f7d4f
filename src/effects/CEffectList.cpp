// CEffectList: the list pass, searches, removals, dispels and the two stored forms.
#include <algorithm>
#include <vector>
#include <cstring>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "effects/EffectProxies_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace {

CActiveEffect* At(const CEffectList& list, POSITION pos) { return static_cast<CActiveEffect*>(list.GetAt(pos)); }

// Only the low word of the requested opcode counts: 0x100B1 finds effects with opcode 177 (0xB1).
bool SameOpcode(const CActiveEffect& e, uint32_t opcode) { return e.m_opcode == (opcode & 0xFFFF); }

constexpr uint32_t kOpcodeApplyEffectFile = 177;
constexpr uint32_t kOpcodeRemoveItem = 112;
constexpr uint32_t kTimingPermanentAfterDeath = 9;

// Tests 1 to 3 of a removal by opcode: opcode, parameter 2 and resource.
bool MatchesOpcode(const CActiveEffect& e, uint32_t opcode, int32_t param2, const CResRef& resource) {
  // A param2 of -1 and an invalid resource each mean "any", so an effect whose second parameter is
  // 0xFFFFFFFF cannot be singled out.
  return SameOpcode(e, opcode) && (param2 == -1 || e.m_param2 == uint32_t(param2)) &&
         (!resource.IsValid() || e.m_resource == resource);
}

}  // namespace

CEffectList::~CEffectList() { DeleteAll(); }

// Frees the effects without calling OnRemove, as there is no holder to undo them on. The nodes
// hold dead pointers until RemoveAll, so nothing may read the list in between.
void CEffectList::DeleteAll() {
  POSITION pos = GetHeadPosition();
  while (pos) delete static_cast<CActiveEffect*>(GetNext(pos));
  RemoveAll();
  m_posNext = m_posCurrent = nullptr;
}

// The node leaves the list before OnRemove runs, so code called from there no longer meets this
// effect in a walk. The object is freed last because OnRemove still needs it.
void CEffectList::RemoveNode(POSITION pos, CGameSprite& holder) {
  CActiveEffect* e = At(*this, pos);
  RemoveAt(pos);
  e->OnRemove(holder);
  delete e;
}

namespace {
// The effects whose bodies run right now, outermost first. A body can start
// another list pass on the same creature (a state refresh inside an added
// effect), which moves the lists' own running positions; this stack still
// names every body on the way, so nothing deletes one of them under it.
std::vector<const CActiveEffect*>& RunningBodies() {
  // One stack serves all lists and creatures, so a body is recognised as running whichever list a
  // nested pass is walking.
  static std::vector<const CActiveEffect*> running;
  return running;
}
}  // namespace

namespace {
// Raised at the start and again at the end of each pass. Two equal readings mean that no pass
// began or finished between them.
uint64_t g_listPassSerial = 0;
}  // namespace

uint64_t vortan::detail::ListPassSerial() { return g_listPassSerial; }

bool vortan::detail::IsEffectRunning(const CActiveEffect* effect) {
  const std::vector<const CActiveEffect*>& running = RunningBodies();
  return std::find(running.begin(), running.end(), effect) != running.end();
}

// Runs the effects in list order and returns 0 if a body returned 0, otherwise 1. The positions
// are members, not locals, so that removals made from inside a body can correct where the pass
// continues.
uint32_t CEffectList::Process(CGameSprite& holder) {
  ++g_listPassSerial;
  m_posNext = m_posCurrent = GetHeadPosition();
  bool stopped = false, again = false;
  while (m_posCurrent != nullptr) {
    // The next position moves first: an effect body may remove nodes after
    // its own, and the removals repair it.
    CActiveEffect* e = At(*this, m_posNext);
    GetNext(m_posNext);
    // A body that is running already (a pass started from inside it) is not
    // run, nor removed, a second time under itself.
    const bool runs = (holder.m_bActive || e->m_opcode == 212 || e->m_opcode == 213 || e->m_opcode == 233) &&
                      !vortan::detail::IsEffectRunning(e);
    // An inactive holder still runs opcodes 212, 213 and 233; its other effects stay in the list
    // untouched.
    if (runs) {
      RunningBodies().push_back(e);
      // Once a body has returned 0, no later body is called in this pass, but the walk goes on so
      // that the flags of the remaining effects are still read and spent ones removed.
      if (!stopped && e->Process(holder) == 0) stopped = true;
      // Popped before the removal below, so the stack never keeps the address of an effect this
      // pass has deleted.
      RunningBodies().pop_back();
      if (e->m_bPermanent) again = true;
      // A nested pass over this list ends with both positions null. The null test then keeps a
      // spent effect in place for now, and the outer walk ends at the next step.
      if (m_posCurrent != nullptr && e->m_bSpent) RemoveNode(m_posCurrent, holder);
    }
    // Read only now because the body may have changed it. RemoveBySource and DispelWith set it to
    // null, which makes this effect the last one of the pass.
    m_posCurrent = m_posNext;
  }
  m_posNext = m_posCurrent = nullptr;
  m_bAgain = again;
  ++g_listPassSerial;
  return stopped ? 0 : 1;
}

// Returns the first match in list order, or null. The list keeps ownership, so the pointer is good
// only until the effect is removed.
CActiveEffect* CEffectList::FindByOpcode(uint32_t opcode, int32_t param2) const {
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (SameOpcode(*e, opcode) && (param2 == -1 || e->m_param2 == uint32_t(param2))) return e;
  }
  return nullptr;
}

bool CEffectList::SetParam1ByOpcode(uint32_t opcode, uint32_t value, bool add, uint32_t param2, bool matchParam2,
                                    bool onlyPermanentAfterDeath) {
  bool changed = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    // A separate flag switches the param2 test on, so every 32-bit value can be asked for, unlike
    // the searches where -1 means any.
    if (!SameOpcode(*e, opcode) || (matchParam2 && e->m_param2 != param2) ||
        (onlyPermanentAfterDeath && e->m_timing != kTimingPermanentAfterDeath))
      continue;
    // Every match is changed, not just the first. The sum is unsigned and wraps, which lets
    // callers pass a negative amount.
    e->m_param1 = add ? e->m_param1 + value : value;
    changed = true;
  }
  return changed;
}

void CEffectList::SetExtraWord2ByOpcode(uint32_t opcode, POSITION current, uint32_t value) {
  bool met = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) {
      met = true;
      continue;
    }
    if (SameOpcode(*e, opcode)) e->m_extraWord2 = value;
  }
  // `current` may be a position in the creature's other list. Only when the walk has met it here
  // may this list's running position be set from it.
  if (met) ResumeAfter(current);
}

// Removes the first match only, so of two identical effects one stays. Returns whether one was
// found.
bool CEffectList::RemoveMatching(const CActiveEffect& g, CGameSprite& holder, int strict) {
  for (POSITION pos = GetHeadPosition(); pos;) {
    // The walk steps on before the node can be removed, since a removed position can no longer be
    // advanced. The other removal loops depend on the same order.
    POSITION here = pos;
    auto* l = static_cast<CActiveEffect*>(GetNext(pos));
    if (l->m_opcode != g.m_opcode || l->m_param1 != g.m_param1 || l->m_param2 != g.m_param2 ||
        l->m_timing != g.m_timing || l->m_target != g.m_target || l->m_probability1 != g.m_probability1 ||
        l->m_probability2 != g.m_probability2 || l->m_power != g.m_power)
      continue;
    // Modes without a running clock match whatever their durations say.
    const uint32_t t = g.m_timing;
    // With timing 0, durations 60 and 90 are different effects; with timing 9 they match.
    if (l->m_duration != g.m_duration && !(t == 1 || t == 2 || t == 7 || t == 8 || t == 9)) continue;
    if (strict && (l->m_sourcePoint != g.m_sourcePoint || l->m_sourceId != g.m_sourceId ||
                   l->m_sourceType != g.m_sourceType || !(l->m_sourceRes == g.m_sourceRes)))
      continue;
    RemoveNode(here, holder);
    return true;
  }
  return false;
}

namespace {

// Whether an opcode-177 effect applies an EFF whose effect matches; that
// effect's own removal runs when it does.
bool AppliedFileMatches(const CActiveEffect& e, CGameSprite& holder, uint32_t opcode, int32_t param2,
                        const CResRef& resource) {
  if (e.m_opcode != kOpcodeApplyEffectFile) return false;
  const vortan::detail::ProxyScope scope(e.m_resource);
  // A refused resource counts as no match, and its file is not opened.
  if (scope.Refused()) return false;
  CEffectRef ref(e.m_resource);
  std::unique_ptr<CActiveEffect> inner(ref.CreateEffect());
  if (inner == nullptr || !MatchesOpcode(*inner, opcode, param2, resource)) return false;
  // This makes the test act on the holder: a true answer has already run the inner effect's
  // removal. Call it only when the outer effect will be removed on a match, and not twice for one
  // effect.
  inner->OnRemove(holder);
  return true;
}

}  // namespace

void CEffectList::RemoveByOpcode(CGameSprite& holder, uint32_t opcode, POSITION current, int32_t param2,
                                 const CResRef& resource, bool sparePermanentAfterDeath) {
  bool met = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) {
      met = true;
      // The effect whose body asked for the removal is stepped over, because deleting it would
      // free the object that is still executing.
      continue;
    }
    const bool spared = sparePermanentAfterDeath && e->m_timing == kTimingPermanentAfterDeath;
    // The second test excludes direct matches, so a spared one is not removed through its applied
    // file instead. Sparing covers direct matches only: an opcode-177 effect found through its
    // file goes whatever its timing.
    if ((MatchesOpcode(*e, opcode, param2, resource) && !spared) ||
        (!MatchesOpcode(*e, opcode, param2, resource) && AppliedFileMatches(*e, holder, opcode, param2, resource)))
      RemoveNode(here, holder);
  }
  if (met) ResumeAfter(current);
}

void CEffectList::RemoveFirstByOpcode(CGameSprite& holder, uint32_t opcode, POSITION current, int32_t param2,
                                      const CResRef& resource) {
  // The walk goes on past the removal only to learn whether the current
  // position is in this list.
  bool met = false, removed = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr && !(removed && met);) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) {
      met = true;
      continue;
    }
    // `removed` is asked first so that no further applied file is opened, and no further inner
    // removal run, once one effect has gone.
    if (!removed &&
        (MatchesOpcode(*e, opcode, param2, resource) || AppliedFileMatches(*e, holder, opcode, param2, resource))) {
      RemoveNode(here, holder);
      removed = true;
    }
  }
  if (met) ResumeAfter(current);
}

// `parent` is compared until the walk ends, so it must not refer to the field of an effect that
// this call removes.
void CEffectList::RemoveBySource(CGameSprite& holder, POSITION current, const CResRef& parent) {
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here != current && e->m_sourceRes == parent) RemoveNode(here, holder);
  }
  // Unconditional, even when nothing was removed: a pass running over this list ends after the
  // current body instead of resuming.
  m_posNext = nullptr;
}

bool CEffectList::RemoveByGroup(CGameSprite& holder, bool secondary, uint32_t value, POSITION current,
                                uint32_t maxPower, uint32_t& removedAny) {
  removedAny = 0;
  bool item = false, met = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) {
      met = true;
      continue;
    }
    // The power limit is inclusive: a maximum of 5 takes powers 0 to 5 and leaves 6.
    if ((secondary ? e->m_secondaryType : e->m_school) != value || e->m_power > maxPower ||
        e->m_timing == kTimingPermanentAfterDeath)
      continue;
    // The two results differ: removedAny reports any removal, while the return value is true only
    // if an opcode-112 effect was among those removed.
    if (e->m_opcode == kOpcodeRemoveItem) item = true;
    removedAny = 1;
    RemoveNode(here, holder);
  }
  if (met) ResumeAfter(current);
  return item;
}

bool CEffectList::RemoveBySchool(CGameSprite& holder, uint32_t school, POSITION current, uint32_t maxPower,
                                 uint32_t& removedAny) {
  return RemoveByGroup(holder, false, school, current, maxPower, removedAny);
}

bool CEffectList::RemoveBySecondaryType(CGameSprite& holder, uint32_t type, POSITION current, uint32_t maxPower,
                                        uint32_t& removedAny) {
  return RemoveByGroup(holder, true, type, current, maxPower, removedAny);
}

// Works in two walks: the first picks the strongest effect of the group within the power limit,
// the second removes the group's effects that share its source type and source resource.
bool CEffectList::RemoveStrongest(CGameSprite& holder, bool secondary, uint32_t value, POSITION current,
                                  uint32_t maxPower, uint32_t& removedAny) {
  removedAny = 0;
  auto inGroup = [&](const CActiveEffect& e) {
    return (secondary ? e.m_secondaryType : e.m_school) == value && e.m_power <= maxPower;
  };
  const CActiveEffect* strongest = nullptr;
  bool met = false;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) {
      met = true;
      continue;
    }
    // An effect of power 0 cannot be picked, and the first of equals wins: of powers 3, 5, 5 the
    // second effect is chosen.
    if (inGroup(*e) && e->m_power >= 1 && (strongest == nullptr || e->m_power > strongest->m_power)) strongest = e;
  }
  bool item = false;
  if (strongest != nullptr) {
    // The whole set of that spell or item goes, so the strongest one's
    // identity is kept apart from it.
    const uint32_t kind = strongest->m_sourceType;
    const CResRef parent = strongest->m_sourceRes;
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
      POSITION here = pos;
      auto* e = static_cast<CActiveEffect*>(GetNext(pos));
      // Power 0 effects of the same source do go here, since inGroup sets only an upper limit.
      // Effects of that source in another school or secondary type stay.
      if (here == current || !inGroup(*e) || e->m_sourceType != kind || !(e->m_sourceRes == parent)) continue;
      if (e->m_opcode == kOpcodeRemoveItem) item = true;
      removedAny = 1;
      RemoveNode(here, holder);
    }
  }
  if (met) ResumeAfter(current);
  return item;
}

bool CEffectList::RemoveStrongestBySchool(CGameSprite& holder, uint32_t school, POSITION current, uint32_t maxPower,
                                          uint32_t& removedAny) {
  return RemoveStrongest(holder, false, school, current, maxPower, removedAny);
}

bool CEffectList::RemoveStrongestBySecondaryType(CGameSprite& holder, uint32_t type, POSITION current,
                                                 uint32_t maxPower, uint32_t& removedAny) {
  return RemoveStrongest(holder, true, type, current, maxPower, removedAny);
}

void CEffectList::DispelWith(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels,
                             uint8_t roll, uint8_t dispelLevel, bool nonPermanent) {
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (here == current) continue;
    if (nonPermanent && e->m_timing == kTimingPermanentAfterDeath) continue;
    bool candidate = true;
    if (useLevels) {
      // Signed, wrapping threshold arithmetic: a far stronger dispel gives a
      // negative threshold that every roll passes.
      const int64_t c = e->m_casterLevel, d = dispelLevel;
      // Caster 12 against dispel 10 gives (2 + 5) * 10 = 70, so a roll of 71 succeeds; in the
      // nonPermanent form it is (2 + 10) * 5 = 60. Caster 10 against dispel 15 gives 25 in both.
      // Caster 5 against dispel 25 gives -50.
      const int64_t t = (!nonPermanent && c > d) ? (c - d + 5) * 10 : (c - d + 10) * 5;
      const int32_t threshold = int32_t(uint32_t(t));
      // In the ordinary form a roll of 0 always fails and 100 or more always succeeds, even
      // against a threshold of 100 or higher. The nonPermanent form has neither exception and
      // compares the roll alone.
      candidate = nonPermanent ? roll > threshold : roll != 0 && (roll > threshold || roll > 99);
    }
    // With onlyDispellable set, bit 0 of the flags must be set too. Without useLevels every effect
    // that gets this far is a candidate.
    if (candidate && (!onlyDispellable || (e->m_flags & 1))) RemoveNode(here, holder);
  }
  // As in RemoveBySource, a pass running over this list goes no further than the current body.
  m_posNext = nullptr;
}

void CEffectList::Dispel(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels, uint8_t roll,
                         uint8_t dispelLevel) {
  DispelWith(holder, current, onlyDispellable, useLevels, roll, dispelLevel, false);
}

void CEffectList::DispelNonPermanent(CGameSprite& holder, POSITION current, bool onlyDispellable, bool useLevels,
                                     uint8_t roll, uint8_t dispelLevel) {
  DispelWith(holder, current, onlyDispellable, useLevels, roll, dispelLevel, true);
}

uint32_t CEffectList::Marshal(std::unique_ptr<uint8_t[]>& buffer, bool images, bool onlyPermanentAfterDeath,
                              bool skipWhileEquipped) const {
  buffer.reset();
  auto stored = [&](const CActiveEffect& e) {
    // This choice overrides the other: when it is set, skipWhileEquipped is not looked at.
    if (onlyPermanentAfterDeath) return e.m_timing == kTimingPermanentAfterDeath;
    return !(skipWhileEquipped && e.m_timing == CActiveEffect::kTimingWhileEquipped);
  };
  vortan::ByteWriter out;
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(GetNext(pos));
    if (!stored(*e)) continue;
    // Entries are written back to back with no count or form marker, so Unmarshal must be given
    // the same `images` value and the returned size.
    if (images) {
      static_cast<const EffectFileRecord&>(*e).Write(out);
    } else {
      // The record form keeps only the timing mode's low word.
      ItemEffectRecord r = e->ToItemEffectRecord();
      r.SetTimingWord(uint16_t(e->m_timing));
      r.Write(out);
    }
  }
  const uint32_t size = uint32_t(out.size());
  // With nothing to store the buffer stays null and the size is 0, a pair Unmarshal accepts as an
  // empty list.
  if (size == 0) return 0;
  buffer.reset(new uint8_t[size]);
  std::memcpy(buffer.get(), out.buffer().data(), size);
  return size;
}

void CEffectList::Unmarshal(const uint8_t* data, uint32_t size, CGameSprite* owner, bool images) {
  if (data == nullptr) return;
  const uint32_t entry = images ? EffectFileRecord::kSize : ItemEffectRecord::kSize;
  // The division drops a trailing partial entry: data two and a half entries long yields two.
  uint32_t count = size / entry;
  if (count > kMaxStoredEntries) {
    vortan::LogWarn("Effect list: %u stored effects, the first %u are read", count, kMaxStoredEntries);
    count = kMaxStoredEntries;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* at = data + size_t(i) * entry;
    if (images) {
      EffectFileRecord image;
      image.Read(at, entry);
      // Effects are appended behind those already in the list. An image that yields no effect is
      // skipped, and OnLoad is not called in this form.
      if (CActiveEffect* e = vortan::CreateEffectFromEffectRecord(image)) AddTail(e);
    } else {
      ItemEffectRecord record;
      record.Read(at, entry);
      CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
      if (e == nullptr) continue;
      AddTail(e);
      // Called after AddTail, so the effect is already part of the list when its load code runs.
      // Without an owner the step is left out.
      if (owner != nullptr) e->OnLoad(*owner);
    }
  }
}
