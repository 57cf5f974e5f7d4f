// Tests of the creature state messages: generator bytes both ways through the factory, bounded readers, give-up writers and runs.
#include <gtest/gtest.h>

#include <functional>

#include "actions/ActionMessages.h"
#include "animation/CreatureAnimation.h"
#include "area/objects/AreaAnimation.h"
#include "creature/AppearanceMessages.h"
#include "ai/DialogMessages.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStateMessages.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "effects/DeathMessages.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/PartyMessages.h"
#include "net/NetMessageMakeGlobal.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageClearPendingTravel.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/messages/MessageFactory.h"
#include "net/session/MultiplayerSession.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "creature-state-messages";

// Subtype of every case the generator writes, and what a reader does
// with it: takes it and writes it back alike, takes it (a list's tail is
// skipped), or refuses it.
enum Read { kRoundTrip, kTaken, kRefused };
struct Case {
  const char* name;
  uint8_t subtype;
  Read read;
};
const Case kCases[] = {
    {"countdown", 39, kRoundTrip},        {"interaction", 40, kRoundTrip},     {"interaction_none", 40, kRoundTrip},
    {"facepoint", 41, kRoundTrip},        {"reaction", 44, kRoundTrip},        {"savedvalue", 48, kRoundTrip},
    {"sequence", 50, kRoundTrip},         {"removal", 56, kRoundTrip},         {"bumped", 58, kRoundTrip},
    {"clearbumped", 61, kRoundTrip},      {"statebyte", 64, kRoundTrip},       {"playsound", 65, kRoundTrip},
    {"observer", 66, kRoundTrip},         {"visualflag", 67, kRoundTrip},      {"dialogres", 68, kRoundTrip},
    {"dialogres_none", 68, kRoundTrip},   {"announced", 71, kRoundTrip},       {"clearalert", 82, kRoundTrip},
    {"clearalert_none", 82, kRoundTrip},  {"dialogmark", 91, kRoundTrip},      {"storemark", 98, kRoundTrip},
    {"soundsetentry", 112, kRoundTrip},   {"records", 114, kRoundTrip},        {"records_empty", 114, kRoundTrip},
    {"records_past", 114, kRefused},      {"savedarea", 115, kRoundTrip},      {"resnamea", 117, kRoundTrip},
    {"resnameb", 118, kRoundTrip},        {"identity", 128, kRoundTrip},       {"identity_empty", 128, kRoundTrip},
    {"identity_negative", 128, kRefused}, {"identity_past", 128, kRefused},
    {"animation", 3, kRoundTrip},         {"turn", 4, kRoundTrip},             {"colors", 9, kRoundTrip},
    {"colors_noapply", 9, kRoundTrip},    {"applycolors", 10, kRoundTrip},     {"coloreffects", 11, kRoundTrip},
    {"coloreffects_empty", 11, kRoundTrip}, {"coloreffects_tails", 11, kTaken}, {"coloreffects_past", 11, kRefused},
    {"stop", 20, kRoundTrip},             {"jump", 127, kRoundTrip},           {"soundevent", 32, kRoundTrip},
    {"updatemask", 38, kRoundTrip},       {"selectable", 121, kRoundTrip},     {"mark", 69, kRoundTrip},
    {"mark_none", 69, kRoundTrip},        {"shown", 37, kRoundTrip},           {"active", 108, kRoundTrip},
    {"leaveparty", 29, kRoundTrip},       {"leaveparty_none", 29, kRoundTrip}, {"makeglobal", 126, kRoundTrip},
    {"enterarea", 72, kRoundTrip},        {"enterarea_past", 72, kRefused},    {"follower", 80, kRoundTrip},
    {"follower_none", 80, kRoundTrip},    {"gold", 31, kRoundTrip},            {"gold_set", 31, kRoundTrip},
    {"reputation", 36, kRoundTrip},
    {"equipment", 55, kRoundTrip},        {"equipment_empty", 55, kRoundTrip}, {"equipment_skip", 55, kTaken},
    {"equipment_past", 55, kRefused},     {"usecharges", 88, kRoundTrip},
};

bool OptionalTarget(uint8_t subtype) {
  for (uint8_t s : {29, 36, 55, 68, 69, 80, 82, 115, 117, 118})
    if (s == subtype) return true;
  return false;
}

class CreatureStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    creature = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
    other = world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
    target = creature->m_id;
    second = other->m_id;
  }
  static Bytes Marshalled(const CNetMessage& m) {
    std::vector<uint8_t> out;
    m.Marshal(out);
    return out;
  }
  static Bytes Gen(const std::string& name) { return Payload(name, kCommand); }
  // The factory's class for the case, filled from the generator's packet.
  static std::unique_ptr<CNetMessage> Received(const Case& c) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    if (m != nullptr && !m->Unmarshal(Packet(c.subtype, Gen(c.name)))) m.reset();
    return m;
  }
  static std::unique_ptr<CNetMessage> Received(const char* name) {
    for (const Case& c : kCases)
      if (std::string(c.name) == name) return Received(c);
    ADD_FAILURE() << "no case " << name;
    return nullptr;
  }
  MessageWorld world;
  CGameSprite* creature = nullptr;
  CGameSprite* other = nullptr;
  int32_t target = -1;
  int32_t second = -1;
  static constexpr int32_t kGone = 0x7F000001;
};

// Each accepted case, read by the factory's class, writes the same bytes
// again; the rejected ones (counts negative or past the end) are refused.
TEST_F(CreatureStateTest, EveryLayoutRoundTripsThroughTheFactoryClass) {
  for (const Case& c : kCases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    ASSERT_NE(m, nullptr) << c.name;
    const Bytes payload = Gen(c.name);
    ASSERT_FALSE(payload.empty()) << c.name;
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, payload)), c.read != kRefused) << c.name;
    if (c.read != kRoundTrip) continue;
    EXPECT_EQ(Hex(Marshalled(*m), 200), Hex(payload, 200)) << c.name;
  }
}

// Every reader is bounded by the packet: each shorter prefix is refused.
TEST_F(CreatureStateTest, TruncatedPayloadsAreRefused) {
  for (const Case& c : kCases) {
    if (c.read == kRefused) continue;
    const Bytes payload = Gen(c.name);
    for (size_t n = 0; n < payload.size(); ++n) {
      std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
      const Bytes cut(payload.begin(), payload.begin() + std::ptrdiff_t(n));
      EXPECT_FALSE(m->Unmarshal(Packet(c.subtype, cut))) << c.name << " cut to " << n;
    }
  }
}

// A required target that the remote-object map does not know drops the
// message; the optional ones run with target -1.
TEST_F(CreatureStateTest, UnknownTargetsAreRequiredOrOptionalByClass) {
  for (const Case& c : kCases) {
    if (c.read == kRefused) continue;
    Bytes payload = Gen(c.name);
    if (c.subtype == 31 || payload[4] == 0xFF) continue;  // no reference, or already (0, -1)
    payload[0] = 9;                    // an owner nobody has
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    const bool optional = OptionalTarget(c.subtype);
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, payload)), optional) << c.name;
    if (optional) {
      EXPECT_EQ(m->m_targetId, -1) << c.name;
    }
  }
  // A partner that is named but unknown is refused; (0, -1) is none.
  Bytes partner = Gen("interaction");
  partner[12] = 9;
  EXPECT_FALSE(CNetMessageSetSpriteInteraction().Unmarshal(Packet(40, partner)));
}

// Senders: a gone target gives up, except the classes that write (0, -1).
TEST_F(CreatureStateTest, SendersBuildTheGeneratorsBytesOrGiveUp) {
  struct Row {
    std::function<std::unique_ptr<CNetMessage>(int32_t)> make;
    const char* name;
    const char* goneName;  // null: the writer gives up; "none": it writes (0, -1) first
  };
  const uint8_t kinds[] = {2, 1, 3, 4, 5, 1, 0x11};
  CObjectSpecList ids(2);
  ids[0].spec = CScriptObjectSpec(kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6], 77);
  ids[0].spec.m_name = "dropped";
  ids[1].spec = CScriptObjectSpec(255, 0, 0, 0, 0, 0, 0, -1);
  const std::vector<CWeaponDescriptor> records = {{1, 0x10, 0xFF, 3}, {0xBEEF, 0, 0x80000000, 0}};
  const Row rows[] = {
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteCountdown>(75, t, t); }, "countdown", nullptr},
      {[&](int32_t t) { return std::make_unique<CNetMessageSetSpriteInteraction>(t, second, 150); }, "interaction",
       nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageClearDialogRequest>(t, 0, -1); }, "interaction_none",
       nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageFacePoint>(t, CPoint(320, -12)); }, "facepoint", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetReputationReaction>(t, t, 17); }, "reaction", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteSavedValue>(t, -2); }, "savedvalue", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSequence>(t, 10); }, "sequence", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageReplayRemoval>(1, t, t); }, "removal", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteBumped>(t); }, "bumped", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageClearSpriteBumped>(t); }, "clearbumped", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteStateByte>(t, 0x1230B); }, "statebyte", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessagePlaySoundSetEntry>(t, 14, 1); }, "playsound", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetVisionObserver>(t, 1); }, "observer", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteVisualFlag>(t, 9, 1); }, "visualflag", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetDialogResRef>(t, CString("dlgguard")); }, "dialogres",
       "none"},
      {[](int32_t t) { return std::make_unique<CNetMessageSetAnnouncedAction>(t, 108); }, "announced", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageClearSpriteAlert>(t); }, "clearalert", "clearalert_none"},
      {[](int32_t t) { return std::make_unique<CNetMessageSetDialogMark>(t, 1, 1); }, "dialogmark", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetStoreMark>(t, 1); }, "storemark", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSoundSetEntry>(t, 14, 0x1234); }, "soundsetentry",
       nullptr},
      {[&](int32_t t) { return std::make_unique<CNetMessageSetSpriteEffectRecords>(t, records); }, "records",
       nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteEffectRecords>(t, std::vector<CWeaponDescriptor>()); },
       "records_empty", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteSavedArea>(t, CResRef("ar0100")); }, "savedarea",
       "none"},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteResNameA>(t, CResRef("ports")); }, "resnamea",
       "none"},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteResNameB>(t, CResRef("portl")); }, "resnameb",
       "none"},
      {[&](int32_t t) { return std::make_unique<CNetMessageSetSpriteIdentityList>(t, ids); }, "identity", nullptr},
      {[](int32_t t) { return std::make_unique<CNetMessageSetSpriteIdentityList>(t, CObjectSpecList()); },
       "identity_empty", nullptr},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Hex(Marshalled(*r.make(target)), 200), Hex(Gen(r.name), 200)) << r.name;
    const Bytes gone = Marshalled(*r.make(kGone));
    if (r.goneName == nullptr) {
      EXPECT_TRUE(gone.empty()) << r.name;
    } else if (std::string(r.goneName) == "none") {
      EXPECT_EQ(Hex(Bytes(gone.begin(), gone.begin() + std::ptrdiff_t(std::min<size_t>(8, gone.size())))),
                Hex(Bytes(Gen("clearalert_none"))))
          << r.name;
    } else {
      EXPECT_EQ(Hex(gone), Hex(Gen(r.goneName))) << r.name;
    }
  }
  // The name writers write (0, -1) for a gone target.
  const Bytes noneEmpty = Gen("dialogres_none");
  EXPECT_EQ(Hex(Marshalled(CNetMessageSetDialogResRef(kGone, CString()))), Hex(noneEmpty));
  EXPECT_EQ(Hex(Marshalled(CNetMessageSetSpriteSavedArea(kGone, CResRef()))), Hex(noneEmpty));
  EXPECT_EQ(Hex(Marshalled(CNetMessageSetSpriteResNameA(kGone, CResRef()))), Hex(noneEmpty));
  EXPECT_EQ(Hex(Marshalled(CNetMessageSetSpriteResNameB(kGone, CResRef()))), Hex(noneEmpty));
}

// What the received messages set on the creature.
TEST_F(CreatureStateTest, ReceivedMessagesSetTheCreaturesState) {
  creature->m_bLeavingArea = 1;
  creature->m_nDialogRequestCount = 5;
  for (const char* name : {"countdown", "interaction", "savedvalue", "statebyte", "storemark", "clearalert",
                           "dialogres", "records", "identity", "resnamea", "resnameb", "announced", "savedarea"}) {
    std::unique_ptr<CNetMessage> m = Received(name);
    ASSERT_NE(m, nullptr) << name;
    m->Run();
  }
  EXPECT_EQ(creature->m_nOrderCountdown2, 75);
  EXPECT_EQ(creature->m_nDialogRequestCount, 150);
  EXPECT_EQ(creature->m_nDialogPartnerId, second);
  EXPECT_EQ(creature->m_nSavedActionValue, 0xFFFFFFFEu);
  EXPECT_EQ(creature->m_nScriptStateByte, 0x0B);
  EXPECT_EQ(creature->m_nStoreMark, 1);
  EXPECT_EQ(creature->m_bLeavingArea, 0);
  EXPECT_STREQ(creature->m_dialogResRef, "DLGGUARD");
  ASSERT_EQ(creature->m_derivedStats.m_weaponImmunities.size(), 2u);
  EXPECT_EQ(creature->m_derivedStats.m_weaponImmunities[1].kind, 0xBEEF);
  EXPECT_EQ(creature->m_derivedStats.m_weaponImmunities[1].mask, 0x80000000u);
  const CObjectSpecList& ids = creature->m_derivedStats.m_specifierList100;
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].spec.m_Alignment, 0x11);
  EXPECT_EQ(ids[0].spec.m_Specifics, 5);
  EXPECT_EQ(ids[0].spec.m_Instance, -1);
  EXPECT_TRUE(ids[0].spec.m_name.IsEmpty());
  EXPECT_EQ(ids[1].spec.m_EnemyAlly, 255);
  EXPECT_EQ(creature->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall), "PORTS");
  EXPECT_EQ(creature->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge), "PORTL");
  EXPECT_EQ(creature->m_nLastAnnouncedAction, 108);
  EXPECT_TRUE(creature->m_currentArea == "AR0100");

  // An empty identity list empties the creature's list; an empty record
  // list its records.
  Received("identity_empty")->Run();
  EXPECT_TRUE(creature->m_derivedStats.m_specifierList100.empty());
  Received("records_empty")->Run();
  EXPECT_TRUE(creature->m_derivedStats.m_weaponImmunities.empty());

  // The dialog mark ends the pending interaction.
  Received("dialogmark")->Run();
  EXPECT_EQ(creature->m_nDialogRequestCount, 0);
  EXPECT_EQ(creature->m_bInDialog, 1);

  // A target that is no creature changes nothing.
  auto* door = world.Add<CAreaObject>(5, 5);
  CNetMessageSetSpriteStateByte(door->m_id, 3).Run();
  CNetMessageSetStoreMark(door->m_id, 1).Run();
}

// Sound-set entries: 0..99 store their string reference, 100 and above
// store nothing.
TEST_F(CreatureStateTest, SoundSetEntriesStopAtTheHundredth) {
  const size_t field = CCreatureFileHeader::kSoundSet;
  for (uint8_t entry : {uint8_t(0), uint8_t(14), uint8_t(99)}) {
    CNetMessageSetSoundSetEntry(target, entry, 0x1000u + entry).Run();
    EXPECT_EQ(creature->m_baseStats.U32(field + entry * 4u), 0x1000u + entry) << int(entry);
  }
  const CCreatureFileHeader before = creature->m_baseStats;
  for (uint8_t entry : {uint8_t(100), uint8_t(255)}) CNetMessageSetSoundSetEntry(target, entry, 7).Run();
  EXPECT_EQ(std::memcmp(before.m_bytes, creature->m_baseStats.m_bytes, sizeof before.m_bytes), 0);
}

// The ten selectors: 2 and 9 share one byte with their own live-state
// bits, the restarting ones rewind their overlay, 10 and above do nothing.
TEST_F(CreatureStateTest, VisualFlagSelectors) {
  struct Row {
    uint8_t selector;
    std::function<uint8_t(const CGameSprite&)> flag;
    uint32_t bit;
  };
  const Row rows[] = {
      {0, [](const CGameSprite& c) { return c.m_bBlur; }, 0},
      {1, [](const CGameSprite& c) { return c.m_bEntangleOverlay; }, 0},
      {2, [](const CGameSprite& c) { return c.m_bShimmer; }, 0x10},
      {3, [](const CGameSprite& c) { return c.m_nMirrorImages; }, 0},
      {4, [](const CGameSprite& c) { return c.m_bSanctuaryOverlay; }, 0},
      {5, [](const CGameSprite& c) { return c.m_bMinorGlobeOverlay; }, 0},
      {6, [](const CGameSprite& c) { return c.m_bShieldOverlay; }, 0},
      {7, [](const CGameSprite& c) { return c.m_bWebOverlay; }, 0},
      {8, [](const CGameSprite& c) { return c.m_bGreaseOverlay; }, 0},
      {9, [](const CGameSprite& c) { return c.m_bShimmer; }, 0x400000},
  };
  for (const Row& r : rows) {
    creature->m_derivedStats.m_nState = 0;
    CNetMessageSetSpriteVisualFlag(target, r.selector, 3).Run();
    EXPECT_EQ(r.flag(*creature), 3) << int(r.selector);
    EXPECT_EQ(creature->m_derivedStats.m_nState, r.bit) << int(r.selector);
    CNetMessageSetSpriteVisualFlag(target, r.selector, 0).Run();
    EXPECT_EQ(r.flag(*creature), 0) << int(r.selector);
    EXPECT_EQ(creature->m_derivedStats.m_nState, 0u) << int(r.selector);
  }
  // Selector 9 clears the byte that 2 set, but only its own bit.
  CNetMessageSetSpriteVisualFlag(target, 2, 1).Run();
  CNetMessageSetSpriteVisualFlag(target, 9, 0).Run();
  EXPECT_EQ(creature->m_bShimmer, 0);
  EXPECT_EQ(creature->m_derivedStats.m_nState, 0x10u);
  // A restarting overlay rewinds only when its flag was off.
  CVidCell& web = creature->OverlayCell(CGameSprite::kWeb);
  web.m_nCurrentFrame = 4;
  CNetMessageSetSpriteVisualFlag(target, 7, 1).Run();
  EXPECT_EQ(web.m_nCurrentFrame, 0);
  web.m_nCurrentFrame = 4;
  CNetMessageSetSpriteVisualFlag(target, 7, 1).Run();
  EXPECT_EQ(web.m_nCurrentFrame, 4);
  // Selectors 10 and above change nothing.
  const uint8_t before[] = {creature->m_bBlur, creature->m_bShimmer, creature->m_nMirrorImages,
                            creature->m_bGreaseOverlay};
  for (uint8_t s : {10, 11, 255}) CNetMessageSetSpriteVisualFlag(target, s, 1).Run();
  const uint8_t after[] = {creature->m_bBlur, creature->m_bShimmer, creature->m_nMirrorImages,
                           creature->m_bGreaseOverlay};
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(creature->m_derivedStats.m_nState, 0x10u);
}

// A sequence message marks a snapshot due only on the machine that
// controls the creature (or outside a session).
TEST_F(CreatureStateTest, ASequenceMarksASnapshotWhereTheCreatureIsControlled) {
  creature->m_bSpriteUpdatePending = 0;
  CNetMessageSetSequence(target, 7).Run();
  EXPECT_EQ(creature->m_bSpriteUpdatePending, 1);  // no session

  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  GameServices services;
  services.session = &session;
  services.game = &world.game;
  SetGameServicesForTest(&services);
  for (int32_t local : {int32_t(kTargetOwner), 1}) {
    session.m_nLocalPlayerId = local;
    creature->m_bSpriteUpdatePending = 0;
    CNetMessageSetSequence(target, 7).Run();
    EXPECT_EQ(creature->m_bSpriteUpdatePending, local == int32_t(kTargetOwner) ? 1 : 0) << local;
  }
  SetGameServicesForTest(nullptr);
}


// An animation that records the colour calls a creature makes on it.
struct RecordingAnimation : CCreatureAnimation {
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
  void SetColorRange(uint8_t range, uint8_t color) override { ranges.push_back({range, color}); }
  void ResetAllRangeColors() override { ++resets; }
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override {
    effects.push_back({kind, range, color, strength});
  }
  struct Effect {
    uint8_t kind, range;
    uint32_t color;
    int32_t strength;
  };
  std::vector<std::pair<uint8_t, uint8_t>> ranges;
  std::vector<Effect> effects;
  int resets = 0;
};

// Colours: stored always, given to the animation only with the apply
// flag; the re-application sets eight ranges, the eighth from the byte
// after the seven colours; the colour lists set the base colours, the
// overrides, then the effects after a reset.
TEST_F(CreatureStateTest, ColourMessagesReachTheAnimationAsTheirFlagsSay) {
  auto* anim = new RecordingAnimation;
  delete creature->m_pAnimation;
  creature->m_pAnimation = anim;

  Received("colors_noapply")->Run();
  EXPECT_EQ(creature->m_colors[0], 11);
  EXPECT_EQ(creature->m_colors[6], 71);
  EXPECT_TRUE(anim->ranges.empty());
  Received("colors")->Run();
  ASSERT_EQ(anim->ranges.size(), 7u);
  EXPECT_EQ(anim->ranges[6], std::make_pair(uint8_t(6), uint8_t(70)));

  anim->ranges.clear();
  creature->m_baseStats.SetU8(CCreatureFileHeader::kColors + 7, 0x77);
  Received("applycolors")->Run();
  ASSERT_EQ(anim->ranges.size(), 8u);
  EXPECT_EQ(anim->ranges[0], std::make_pair(uint8_t(0), uint8_t(10)));
  EXPECT_EQ(anim->ranges[7], std::make_pair(uint8_t(7), uint8_t(0x77)));
  EXPECT_EQ(anim->resets, 1);

  anim->ranges.clear();
  anim->resets = 0;
  Received("coloreffects")->Run();
  ASSERT_EQ(anim->ranges.size(), 9u);  // seven base colours, two overrides
  EXPECT_EQ(anim->ranges[7], std::make_pair(uint8_t(2), uint8_t(90)));
  EXPECT_EQ(anim->ranges[8], std::make_pair(uint8_t(5), uint8_t(91)));
  EXPECT_EQ(anim->resets, 1);
  ASSERT_EQ(anim->effects.size(), 1u);
  EXPECT_EQ(anim->effects[0].kind, 1);
  EXPECT_EQ(anim->effects[0].range, 3);
  EXPECT_EQ(anim->effects[0].color, 0x00FF8040u);
  EXPECT_EQ(anim->effects[0].strength, 25);

  // Trailing bytes of a length that is no multiple of the entry size are
  // skipped, and the next length is read after them.
  anim->ranges.clear();
  anim->effects.clear();
  Received("coloreffects_tails")->Run();
  EXPECT_EQ(anim->ranges.size(), 8u);
  EXPECT_EQ(anim->effects.size(), 1u);
}

// Stop and jump: walking (10) becomes ready (7), any other sequence stays;
// the snapshot is due where the creature is controlled.
TEST_F(CreatureStateTest, StopAndJumpEndTheWalk) {
  for (int16_t before : {int16_t(10), int16_t(3)}) {
    for (const char* name : {"stop", "jump"}) {
      creature->m_nSequence = before;
      creature->m_bSpriteUpdatePending = 0;
      Received(name)->Run();
      EXPECT_EQ(creature->m_nSequence, before == 10 ? 7 : before) << name << " " << before;
      EXPECT_EQ(creature->m_bSpriteUpdatePending, 1) << name;
    }
  }
}

// Shown: 0x10000 is "shown" for a creature but clears a static animation,
// whose flag only the low 16 bits set.
TEST_F(CreatureStateTest, ShownCountsTheLowBitsOnlyForStaticAnimations) {
  StaticAnimationRecord record;
  record.flags = CAreaAnimation::kShown;
  auto* statue = world.Add<CAreaAnimation>(7, 7, record);
  creature->m_bAvailable = 0;
  CNetMessageSetObjectShown(target, 0x10000).Run();
  EXPECT_EQ(creature->m_bAvailable, 1);
  CNetMessageSetObjectShown(statue->m_id, 0x10000).Run();
  EXPECT_EQ(statue->GetRecord().flags & CAreaAnimation::kShown, 0u);
  CNetMessageSetObjectShown(statue->m_id, 1).Run();
  EXPECT_EQ(statue->GetRecord().flags & CAreaAnimation::kShown, CAreaAnimation::kShown);
  CNetMessageSetObjectShown(target, 0).Run();
  EXPECT_EQ(creature->m_bAvailable, 0);
}

// The one-value presence messages.
TEST_F(CreatureStateTest, PresenceMessagesSetTheirFlag) {
  creature->m_bLeavingArea = 0;
  creature->m_bSelectable = 1;
  const uint16_t base = creature->m_baseStats.U16(CCreatureFileHeader::kAnimationID);
  for (const char* name : {"mark", "selectable", "updatemask", "turn", "animation"}) Received(name)->Run();
  EXPECT_EQ(creature->m_bLeavingArea, 1);
  EXPECT_EQ(creature->m_bSelectable, 0);
  EXPECT_EQ(creature->m_nUpdateMask, 3);
  // The animation is made for the ID; the creature's own stays its base.
  ASSERT_NE(creature->m_pAnimation, nullptr);
  EXPECT_EQ(creature->m_pAnimation->m_animationID, 0x6000);
  EXPECT_EQ(creature->m_baseStats.U16(CCreatureFileHeader::kAnimationID), base);
  CNetMessageSpriteActive(target, 0).Run();
  EXPECT_EQ(creature->m_bActive, 0);
  Received("active")->Run();
  EXPECT_EQ(creature->m_bActive, 1);
}


// The kept-creature messages: a follower must be kept in the game file;
// joining gives it EA 3 and the followers' list, leaving EA 128.
TEST_F(CreatureStateTest, FollowersAreKeptCreaturesOnly) {
  Received("follower")->Run();
  EXPECT_FALSE(world.game.IsInFollowingList(target));
  Received("makeglobal")->Run();
  EXPECT_EQ(creature->m_bGlobal, 1);
  Received("follower")->Run();
  EXPECT_TRUE(world.game.IsInFollowingList(target));
  EXPECT_EQ(creature->GetAIType().m_EnemyAlly, 3);
  CNetMessageSetNpcFollower(target, 0).Run();
  EXPECT_FALSE(world.game.IsInFollowingList(target));
  EXPECT_EQ(creature->GetAIType().m_EnemyAlly, 128);
  world.game.RemoveFromNpcListB(target);
}


// The equipment statement: equal items keep their objects, changed ones
// are replaced, slots the statement leaves empty are emptied, entries
// past the 39 slots are skipped.
TEST_F(CreatureStateTest, TheEquipmentStatementKeepsEqualItems) {
  CGameSpriteEquipment& slots = creature->m_equipment;
  slots[1] = std::make_unique<CItemInstance>(CResRef("HELM01"), 0, 0, 0, 0, 1);
  slots[11] = std::make_unique<CItemInstance>(CResRef("SW1H01"), 2, 0, 0, 0x300, 0);  // one charge short
  slots[20] = std::make_unique<CItemInstance>(CResRef("POTN08"), 5, 0, 0, 0, 0x8);
  slots[25] = std::make_unique<CItemInstance>(CResRef("GEM01"), 1, 0, 0, 0, 0);
  const CItemInstance* helm = slots[1].get();
  const CItemInstance* potion = slots[20].get();
  const CItemInstance* sword = slots[11].get();
  Received("equipment")->Run();
  EXPECT_EQ(slots[1].get(), helm);
  EXPECT_EQ(slots[20].get(), potion);
  ASSERT_NE(slots[11], nullptr);
  EXPECT_NE(slots[11].get(), sword);
  ItemFileRecord record;
  slots[11]->GetFileRecord(record);
  EXPECT_EQ(record.usage[0], 3);
  EXPECT_EQ(slots[25], nullptr);  // not stated: emptied

  // Restating the same inventory keeps every object.
  const CItemInstance* kept[CGameSpriteEquipment::kSlotCount];
  for (int i = 0; i < CGameSpriteEquipment::kSlotCount; ++i) kept[i] = slots[i].get();
  Received("equipment")->Run();
  for (int i = 0; i < CGameSpriteEquipment::kSlotCount; ++i) EXPECT_EQ(slots[i].get(), kept[i]) << i;

  // An entry past the slots changes nothing; an empty statement empties all.
  std::unique_ptr<CNetMessage> skip = Received("equipment_skip");
  EXPECT_TRUE(static_cast<CNetMessageSpriteEquipment&>(*skip).m_items.empty());
  Received("equipment_empty")->Run();
  for (int i = 0; i < CGameSpriteEquipment::kSlotCount; ++i) EXPECT_EQ(slots[i], nullptr) << i;
}

}  // namespace
}  // namespace vortan::testing
