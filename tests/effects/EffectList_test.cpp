// The effect list: the pass, removals inside it, dispels, the strongest of a school, matching, stored forms.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"

namespace vortan::testing {
namespace {

// An effect that records its turns and removals and runs a body when it is
// processed; the body gets the list and the pass's current position.
class ProbeEffect : public CActiveEffect {
 public:
  // Probes of one ListWorld share its log by reference, so entries from different effects land in
  // a single sequence and their order can be checked.
  ProbeEffect(std::vector<std::string>& log, std::string name, uint32_t opcode = 0) : log(log), name(std::move(name)) {
    m_opcode = opcode;
  }
  // The name is logged before the body runs, so removals made by the body follow it, as in "a -b".
  // The return value comes from result, which a test sets to 0 to stop the pass.
  uint32_t Process(CGameSprite&) override {
    log.push_back(name);
    if (body) body();
    return result;
  }
  void OnRemove(CGameSprite&) override { log.push_back("-" + name); }
  std::vector<std::string>& log;
  std::string name;
  uint32_t result = 1;
  std::function<void()> body;
};

struct ListWorld {
  CGameSprite holder;
  CEffectList list;
  std::vector<std::string> log;
  // The returned raw pointer is for adjusting the probe after it is in the list; the test never
  // deletes it.
  ProbeEffect* Add(const std::string& name, uint32_t opcode = 0) {
    auto* e = new ProbeEffect(log, name, opcode);
    list.AddTail(e);
    return e;
  }
  // Names are joined without a separator, so one-letter names read as "ab". The cast holds because
  // a ListWorld's list is filled only through Add, with ProbeEffect objects.
  std::string Left() const {
    std::string s;
    for (POSITION p = list.GetHeadPosition(); p;) s += static_cast<const ProbeEffect*>(list.GetNext(p))->name;
    return s;
  }
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

TEST(EffectList, APassStopsProcessingAfterAZeroButStillRemovesDoneEffects) {
  ListWorld w;
  w.Add("a");
  // The 0 from b stops c from being processed, yet c is already spent and the same pass still
  // removes it, which gives "a b -c".
  w.Add("b")->result = 0;
  ProbeEffect* c = w.Add("c");
  c->m_bSpent = true;
  c->m_bPermanent = true;
  EXPECT_EQ(w.list.Process(w.holder), 0u);
  EXPECT_EQ(Joined(w.log), "a b -c");
  EXPECT_EQ(w.Left(), "ab");
  // c did not run, but its permanent flag still asks for another rebuild.
  EXPECT_TRUE(w.list.m_bAgain);
  EXPECT_EQ(w.list.m_posNext, nullptr);

  // An empty list counts as a completed pass and returns 1, the same value as a pass in which no
  // effect returned 0.
  ListWorld empty;
  EXPECT_EQ(empty.list.Process(empty.holder), 1u);
  w.log.clear();
  // With c gone the tail is b. Once b returns 1 the pass succeeds, and m_bAgain drops from true to
  // false because it reflects the latest pass rather than accumulating.
  static_cast<ProbeEffect*>(w.list.GetTail())->result = 1;
  EXPECT_EQ(w.list.Process(w.holder), 1u);
  EXPECT_FALSE(w.list.m_bAgain);
}

// Removal of the following node from inside the pass; a dispel from inside
// it ends the pass after the running effect.
TEST(EffectList, RemovalsFromInsideAPassKeepItsNextPosition) {
  ListWorld w;
  ProbeEffect* a = w.Add("a", 5);
  w.Add("b", 7);
  w.Add("c", 5);
  w.Add("d", 8);
  // Opcode 7 is b, the node the pass would visit next. The pass must move its next position on to
  // c, or it would continue from a removed node.
  a->body = [&] { w.list.RemoveByOpcode(w.holder, 7, w.list.m_posCurrent); };
  w.list.Process(w.holder);
  EXPECT_EQ(Joined(w.log), "a -b c d");
  w.log.clear();
  // Opcode 5 matches both a and c. Handing over m_posCurrent exempts a, which is still running its
  // own body, so only c goes.
  a->body = [&] { w.list.RemoveByOpcode(w.holder, 5, w.list.m_posCurrent); };
  w.list.Process(w.holder);
  EXPECT_EQ(Joined(w.log), "a -c d");  // the running effect stays
  EXPECT_EQ(w.Left(), "ad");

  ListWorld d;
  ProbeEffect* first = d.Add("a");
  d.Add("b");
  d.Add("c");
  // With both switches false neither the dispellable bit nor the level roll is consulted, so b and
  // c go and only the exempted position survives.
  first->body = [&] { d.list.Dispel(d.holder, d.list.m_posCurrent, false, false, 0, 0); };
  d.list.Process(d.holder);
  EXPECT_EQ(Joined(d.log), "a -b -c");
  EXPECT_EQ(d.Left(), "a");
}

TEST(EffectList, InactiveHoldersRunOnlyFreedomMazeAndProficiencies) {
  ListWorld w;
  // In an inactive holder a is spent but is neither run nor removed, while m is spent, runs once
  // more and is then removed. That leaves "afp".
  w.holder.m_bActive = 0;
  w.Add("a", 12)->m_bSpent = true;
  w.Add("f", 212);
  w.Add("m", 213)->m_bSpent = true;
  w.Add("p", 233);
  w.list.Process(w.holder);
  EXPECT_EQ(Joined(w.log), "f m -m p");
  EXPECT_EQ(w.Left(), "afp");
}

// The plain dispel's edge is 50 at equal levels, 70 for a caster two levels above and 35 for one
// three below: against 10 and 8 a roll of 70 leaves the effect and 71 removes it. Roll 0 never
// succeeds and 100 does even at 20 against 1. The non-permanent form differs in three rows: 70 at
// 10 against 8, 100 at 20 against 1, and 0 at 1 against 12.
TEST(EffectList, DispelThresholdsFollowTheCasterAndDispelLevels) {
  struct Case {
    uint32_t caster;
    uint8_t dispel, roll;
    bool gone, goneNonPermanent;
  } cases[] = {
      {10, 8, 70, false, true},  {10, 8, 71, true, true},   {8, 8, 50, false, false}, {8, 8, 51, true, true},
      {5, 8, 35, false, false},  {5, 8, 36, true, true},    {1, 12, 1, true, true},   {20, 1, 0, false, false},
      {20, 1, 100, true, false}, {1, 12, 0, false, true},
  };
  for (const Case& c : cases) {
    for (bool nonPermanent : {false, true}) {
      // Each case needs its own world, since a successful dispel empties the list.
      ListWorld w;
      w.Add("e")->m_casterLevel = c.caster;
      if (nonPermanent) w.list.DispelNonPermanent(w.holder, nullptr, false, true, c.roll, c.dispel);
      else w.list.Dispel(w.holder, nullptr, false, true, c.roll, c.dispel);
      EXPECT_EQ(w.list.IsEmpty(), nonPermanent ? c.goneNonPermanent : c.gone)
          << c.caster << " vs " << int(c.dispel) << " roll " << int(c.roll) << (nonPermanent ? " non-permanent" : "");
    }
  }
  // Only dispellable effects go when asked; timing mode 9 outlasts the
  // non-permanent dispel.
  ListWorld w;
  w.Add("k");
  w.Add("d")->m_flags = 1;
  w.Add("p")->m_timing = 9;
  // Only d carries flag bit 1, so k and p stay. The next call drops that condition and takes k,
  // but not p.
  w.list.Dispel(w.holder, nullptr, true, false, 0, 0);
  EXPECT_EQ(w.Left(), "kp");
  w.list.DispelNonPermanent(w.holder, nullptr, false, false, 0, 0);
  EXPECT_EQ(w.Left(), "p");
}

TEST(EffectList, TheStrongestOfASchoolTakesItsWholeSpellAlong) {
  auto add = [](ListWorld& w, const char* name, uint32_t school, uint32_t power, const char* parent,
                uint32_t opcode = 0) {
    ProbeEffect* e = w.Add(name, opcode);
    e->m_school = school, e->m_power = power, e->m_sourceType = 1, e->m_sourceRes = CResRef(parent);
  };
  ListWorld w;
  add(w, "a", 2, 3, "SPA");
  add(w, "b", 2, 5, "SPB");
  add(w, "c", 2, 9, "SPC");  // above the power limit
  add(w, "d", 2, 5, "SPD");  // equal to the strongest: the first one found stays chosen
  add(w, "e", 2, 0, "SPB", 112);
  add(w, "f", 3, 5, "SPB");
  // The starting 7 is a value the call should never report, so reading 1 afterwards proves the
  // count was written.
  uint32_t removed = 7;
  // The limit 6 rules out c, and b wins the tie with d. Its parent SPB then takes e along despite
  // power 0, while f has the same parent but school 3 and stays. The count is 1 although two
  // effects left.
  EXPECT_TRUE(w.list.RemoveStrongestBySchool(w.holder, 2, nullptr, 6, removed));
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(w.Left(), "acdf");

  // Power 0 is never chosen as the strongest, even under limit 9; the call returns false and
  // resets the count to 0.
  ListWorld zero;
  add(zero, "z", 2, 0, "SPZ");
  EXPECT_FALSE(zero.list.RemoveStrongestBySchool(zero.holder, 2, nullptr, 9, removed));
  EXPECT_EQ(removed, 0u);
  EXPECT_EQ(zero.Left(), "z");

  // Removal by school does not need a strongest effect, so a goes with power 0, while b stays.
  ListWorld all;
  add(all, "a", 2, 0, "SPA", 112);
  add(all, "b", 2, 4, "SPB");
  static_cast<CActiveEffect*>(all.list.GetTail())->m_timing = 9;
  EXPECT_TRUE(all.list.RemoveBySchool(all.holder, 2, nullptr, 4, removed));
  EXPECT_EQ(all.Left(), "b");
}

TEST(EffectList, RemoveMatchingIgnoresDurationsOnlyForModesWithoutAClock) {
  for (uint32_t mode : {0u, 1u}) {
    ListWorld w;
    ProbeEffect* listed = w.Add("l", 20);
    listed->m_timing = mode;
    listed->m_duration = 10;
    // This effect is only a pattern on the stack and must not be added to the list.
    ProbeEffect given(w.log, "g", 20);
    given.m_timing = mode;
    given.m_duration = 20;
    EXPECT_EQ(w.list.RemoveMatching(given, w.holder, 0), mode == 1) << mode;
    given.m_duration = 10;
    // In mode 0 the listed effect is still present and the durations now agree, so the source id
    // is what differs. In mode 1 the list is already empty.
    given.m_sourceId = 4;
    EXPECT_EQ(w.list.RemoveMatching(given, w.holder, 1), false) << mode;
  }
}

TEST(EffectList, SearchesAndChangesByOpcodeCompareItsLowWord) {
  ListWorld w;
  w.Add("a", 12)->m_param2 = 3;
  w.Add("b", 25);
  w.Add("c", 25)->m_timing = 9;
  // The opcode 0x1000C has low word 12 and finds a; -1 accepts its second parameter 3, whereas
  // asking for 4 below finds nothing.
  EXPECT_EQ(w.list.FindByOpcode(0x10000 + 12, -1), w.list.GetHead());
  EXPECT_EQ(w.list.FindByOpcode(12, 4), nullptr);
  EXPECT_TRUE(w.list.HasOpcode(12, 3));
  // This call reaches c but leaves b at 0. The later call with the third argument true adds
  // instead of replacing, so c goes from 5 to 7.
  EXPECT_TRUE(w.list.SetParam1ByOpcode(25, 5, false, 0, false, true));
  EXPECT_EQ(w.list.FindByOpcode(25)->m_param1, 0u);
  EXPECT_TRUE(w.list.SetParam1ByOpcode(25, 2, true, 0, false, false));
  EXPECT_EQ(static_cast<CActiveEffect*>(w.list.GetTail())->m_param1, 7u);
  // The position passed is skipped: b receives 9 and the tail keeps 0.
  w.list.SetExtraWord2ByOpcode(25, w.list.GetTailPosition(), 9);
  EXPECT_EQ(w.list.FindByOpcode(25)->m_extraWord2, 9u);
  EXPECT_EQ(static_cast<CActiveEffect*>(w.list.GetTail())->m_extraWord2, 0u);
}

// The first parameter is derived from the opcode, for example 36 for 12, so records differ in more
// than one field and a mix-up shows in the byte comparison.
EffectFileRecord Image(uint32_t opcode, uint32_t timing) {
  EffectFileRecord i;
  i.m_opcode = opcode;
  i.m_timing = timing;
  i.m_param1 = opcode * 3;
  i.m_resource = CResRef("SPWI101");
  i.m_sourceRes = CResRef("SPPR101");
  i.m_creationTime = 55;
  return i;
}

std::vector<uint8_t> Bytes(const std::vector<EffectFileRecord>& images) {
  ByteWriter out;
  for (const auto& i : images) i.Write(out);
  return out.take();
}

TEST(EffectList, StoredImagesComeBackByteForByteWithoutRoleAndReservedBytes) {
  std::vector<EffectFileRecord> images = {Image(12, 0), Image(17, 2), Image(20, 9)};
  std::vector<uint8_t> bytes = Bytes(images);
  // The extra bytes go into a copy, so comparing the output with the untouched bytes shows that
  // they were dropped.
  std::vector<uint8_t> stored = bytes;
  stored[0x48] = 1;             // delivery role
  stored[264 + 0xCC + 3] = 0x7E;  // reserved
  stored.push_back(0xAA);       // a part entry is ignored
  // A name in lower case comes back upper-cased.
  std::memcpy(stored.data() + 2 * 264 + 0x28, "spwi101", 7);
  CGameSprite owner;
  CEffectList list;
  list.Unmarshal(stored.data(), uint32_t(stored.size()), &owner, true);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(static_cast<CActiveEffect*>(list.GetHead())->m_creationTime, 55u);
  std::unique_ptr<uint8_t[]> out;
  ASSERT_EQ(list.Marshal(out, true, false, false), 3u * 264);
  EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + 3 * 264), bytes);
  // The last switch leaves out the timing mode 2 record, giving two. Adding the one before it
  // keeps only the mode 9 record, whose opcode 20 is read at offset 8.
  ASSERT_EQ(list.Marshal(out, true, false, true), 2u * 264);
  ASSERT_EQ(list.Marshal(out, true, true, true), 264u);
  EXPECT_EQ(out[8], 20);

  CEffectList equipped;
  std::vector<uint8_t> one = Bytes({Image(17, 2), Image(350, 0)});
  equipped.Unmarshal(one.data(), uint32_t(one.size()), nullptr, true);
  EXPECT_EQ(equipped.GetCount(), 1);  // the classless opcode makes none
  // When no effect qualifies, the size is 0 and the buffer from the earlier call is replaced by
  // null.
  EXPECT_EQ(equipped.Marshal(out, true, false, true), 0u);
  EXPECT_EQ(out, nullptr);
}

TEST(EffectList, StoredRecordsDropTheDispelAndBypassBits) {
  ItemEffectRecord r;
  InitItemEffectRecord(r, 12);
  // The low byte is timing mode 1 and the high byte holds flags 3. The loaded effect keeps both
  // flags, but storing it again yields 0x0001.
  r.SetTimingWord(0x0301);
  r.diceCount = 2, r.diceSides = 6;
  ByteWriter in;
  r.Write(in);
  ItemEffectRecord classless;
  InitItemEffectRecord(classless, 364);
  classless.Write(in);
  std::vector<uint8_t> bytes = in.take();
  CEffectList list;
  list.Unmarshal(bytes.data(), uint32_t(bytes.size()) - 1, nullptr, false);  // the part record is left out
  ASSERT_EQ(list.GetCount(), 1);
  const auto* e = static_cast<const CActiveEffect*>(list.GetHead());
  EXPECT_EQ(e->m_flags, 3u);
  EXPECT_EQ(e->m_diceCount, 2u);
  std::unique_ptr<uint8_t[]> out;
  // A false second argument selects the 48-byte item record instead of the 264-byte form.
  ASSERT_EQ(list.Marshal(out, false, false, false), 48u);
  ItemEffectRecord back;
  ASSERT_TRUE(back.Read(out.get(), 48));
  EXPECT_EQ(back.TimingWord(), 0x0001);
  EXPECT_EQ(back.diceSides, 6u);
}

}  // namespace
}  // namespace vortan::testing
