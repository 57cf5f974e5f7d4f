// The feedback lines as a test reads them: a talk table whose engine strings name themselves, and readers of the shown, posted and sounded lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "creature/WorldMessages.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSpriteEquipment.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Engine strings 0xF0003D..0xF000CB read "#3D".."#CB" (the three that
// carry tokens add them after a space); three plain strings follow.
struct FeedbackTalk {
  static constexpr uint32_t kFire = 144;          // "Fire"
  static constexpr uint32_t kGained = 145;        // "Gained <SPECIALABILITYNAME>"
  static constexpr uint32_t kGoblin = 146;        // "Goblin"
  static const std::string& File() {
    static TempDir* dir = &LastingTempDir();
    static const std::string file = [] {
      const std::string f = *dir / "feedback.tlk";
      std::vector<std::string> args{"tlk", f, "--entry", "1::"};
      for (uint32_t r = 0x3D; r <= 0xCB; ++r) {
        char text[40];
        const char* token = r == 0x67 ? " <TARGET>" : r == 0x9E ? " <EXPERIENCEAMOUNT>" : r == 0xC9 ? " <LEVELDIF>" : "";
        std::snprintf(text, sizeof text, "%d::#%02X%s", *token ? 5 : 1, r, token);
        args.insert(args.end(), {"--entry", text});
      }
      args.insert(args.end(), {"--entry", "1::Fire", "--entry", "5::Gained <SPECIALABILITYNAME>", "--entry", "1::Goblin"});
      EXPECT_EQ(RunFixtureGen(args), 0);
      return f;
    }();
    return file;
  }
  CTalkTable talk;
  FeedbackTalk() {
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 0, File().c_str()));
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 1, File().c_str()));
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    for (uint32_t r = 0x3D; r <= 0xCB; ++r) engine[r] = r - 0x3D + 1;
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
  }
  ~FeedbackTalk() { SetApplicationTalkTable(nullptr); }
};

// The message window of this machine (the lines shown here only).
struct MessageWindow {
  IWorldMessages screen;
  MessageWindow() { SetWorldMessages(&screen); }
  ~MessageWindow() { SetWorldMessages(nullptr); }
  const std::vector<std::string>& Lines() const { return screen.m_lines; }
};

// What a creature posted for every machine: the string lines' strrefs, the
// composed lines' texts and the sound-set events, each in order.
inline std::vector<uint32_t> PostedStrrefs(const RecordingQueue& q) {
  std::vector<uint32_t> out;
  for (const auto& m : q.pending)
    if (auto* t = dynamic_cast<CNetMessageDisplayTextRef*>(m.get())) out.push_back(t->m_text);
  return out;
}
inline std::vector<std::string> PostedLines(const RecordingQueue& q) {
  std::vector<std::string> out;
  for (const auto& m : q.pending)
    if (auto* t = dynamic_cast<CNetMessageDisplayText*>(m.get())) out.push_back(t->m_text);
  return out;
}
inline std::vector<int> PostedSoundEvents(const RecordingQueue& q) {
  std::vector<int> out;
  for (const auto& m : q.pending)
    if (auto* e = dynamic_cast<CNetMessageSpriteSoundEvent*>(m.get())) out.push_back(e->m_event);
  return out;
}
// The to-hit lines among the composed ones (their roll text has " = ").
inline std::vector<std::string> ToHitLines(const RecordingQueue& q) {
  std::vector<std::string> out;
  for (const std::string& line : PostedLines(q))
    if (line.find(" = ") != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace vortan::testing
