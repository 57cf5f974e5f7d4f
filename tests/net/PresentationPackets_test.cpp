// The chapter, text-screen and world-map-reveal packets: exact bytes, every truncation, bad names, and who may send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/MultiplayerSession.h"
#include "net/PresentationPackets.h"
#include "net/SessionRequests.h"

namespace vortan {
namespace {

using Bytes = std::vector<uint8_t>;

// Parses into fresh packets that are thrown away, so only the verdict is left. 'J' and 't' pick
// their parsers, and any other letter falls to the map reveal.
bool ParseAny(char which, std::span<const uint8_t> payload) {
  ChapterPacket c;
  TextScreenPacket t;
  MapRevealPacket m;
  return which == 'J' ? ParseChapterPacket(payload, c) : which == 't' ? ParseTextScreenPacket(payload, t)
                                                                      : ParseMapRevealPacket(payload, m);
}

TEST(PresentationPackets, ExactBytesReadBackAndEveryCutIsRefused) {
  const Bytes chapter = BuildChapterPacket({3, "CHAP3"});
  // The chapter number comes first, then the name's length and its characters without a
  // terminating NUL: 3, 5 and the five letters of CHAP3 make seven bytes.
  EXPECT_EQ(chapter, (Bytes{3, 5, 'C', 'H', 'A', 'P', '3'}));
  const Bytes text = BuildTextScreenPacket({"TXT1"});
  EXPECT_EQ(text, (Bytes{4, 'T', 'X', 'T', '1'}));
  const Bytes reveal = BuildMapRevealPacket({"AR0500", 1});
  // The travel byte follows the name, so its position depends on the length: after a length byte
  // and six characters it is at index 7.
  EXPECT_EQ(reveal, (Bytes{6, 'A', 'R', '0', '5', '0', '0', 1}));
  // A name longer than a resource name goes out cut to eight characters.
  EXPECT_EQ(BuildTextScreenPacket({"LONGERNAME"}), (Bytes{8, 'L', 'O', 'N', 'G', 'E', 'R', 'N', 'A'}));
  // An empty name is still sent as its zero length.
  EXPECT_EQ(BuildChapterPacket({0, ""}), (Bytes{0, 0}));

  ChapterPacket c;
  ASSERT_TRUE(ParseChapterPacket(chapter, c));
  EXPECT_EQ(c.chapter, 3);
  EXPECT_EQ(c.textScreen, "CHAP3");
  TextScreenPacket t;
  ASSERT_TRUE(ParseTextScreenPacket(text, t));
  EXPECT_EQ(t.name, "TXT1");
  MapRevealPacket m;
  ASSERT_TRUE(ParseMapRevealPacket(reveal, m));
  EXPECT_EQ(m.area, "AR0500");
  EXPECT_EQ(m.canTravel, 1);

  const std::pair<char, Bytes> whole[] = {{'J', chapter}, {'t', text}, {'m', reveal}};
  for (const auto& [which, bytes] : whole) {
    SCOPED_TRACE(which);
    // Starts at the empty payload and stops one byte short of the whole: the seven-byte chapter
    // packet is tried at lengths 0 to 6. Cuts after the length byte leave a name shorter than
    // announced.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(ParseAny(which, std::span(bytes.data(), n))) << n;
    Bytes longer = bytes;
    // A packet must end where its last field ends, so even one trailing zero byte is refused.
    longer.push_back(0);
    EXPECT_FALSE(ParseAny(which, longer));
  }
}

TEST(PresentationPackets, NamesPastAResourceNameOrWithANulAreRefused) {
  // Each payload breaks one rule on its own: the nine characters are all present and fail on the
  // limit of eight, while the NUL case has a correct length and fails on its content.
  const Bytes cases[] = {
      {9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'},  // nine characters
      {3, 'A', 0, 'B'},                                   // a NUL inside
      {255},                                              // a length past the packet
  };
  for (const Bytes& payload : cases) {
    TextScreenPacket t;
    // A marker value: the parser has to check the whole payload before it writes to its output, or
    // a refused packet would leave a half-changed one behind.
    t.name = "KEPT";
    EXPECT_FALSE(ParseTextScreenPacket(payload, t));
    EXPECT_EQ(t.name, "KEPT") << "nothing is filled";
  }
  TextScreenPacket eight;
  // The limit is inclusive, so a name of exactly eight characters passes.
  EXPECT_TRUE(ParseTextScreenPacket(Bytes{8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, eight));
}

// Requests only on the host and from another player; the reveal from any
// other player of the session; nothing outside one.
TEST(PresentationPackets, WhoMaySendThem) {
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  session.m_nLocalPlayerId = 1;
  session.AddPlayer(1, "host", true, 1);
  session.AddPlayer(2, "client", false, 1);
  // The slots are looked up by player id, so the cases do not depend on the order in which the
  // session hands them out.
  const int32_t me = session.FindPlayerSlot(1, false), other = session.FindPlayerSlot(2, false);
  // The rows differ from an accepted one mostly in a single field, which shows what refuses them.
  // The requests 'J' and 't' take subtype 'r' and need hosting; the reveal 'm' takes 'R' and does
  // not, so 'm' with 'r' is refused. Slots 4, -1 and 6 are not the client's.
  struct Case {
    uint8_t kind, subtype;
    int32_t slot;
    bool hosting, active, accepted;
  } cases[] = {
      {'J', 'r', other, true, true, true},   {'t', 'r', other, true, true, true},
      {'m', 'R', other, true, true, true},   {'m', 'R', other, false, true, true},
      {'J', 'r', other, false, true, false}, {'t', 'r', other, false, true, false},
      {'J', 'r', me, true, true, false},     {'m', 'R', me, false, true, false},
      {'J', 'r', 4, true, true, false},      {'J', 'r', -1, true, true, false},
      {'J', 'r', 6, true, true, false},      {'m', 'R', other, true, false, false},
      {'J', 'a', other, true, true, false},  {'m', 'r', other, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.kind)) + char(c.subtype) + " slot " + std::to_string(c.slot));
    // Both flags are written for each case, so no row depends on the one before. The players stay
    // in the session throughout, so the inactive row is refused for the flag and not for a missing
    // player.
    session.m_bHosting = c.hosting;
    session.m_bSessionActive = c.active;
    EXPECT_EQ(AcceptPresentationPacket(c.kind, c.subtype, c.slot, session), c.accepted);
  }
}

}  // namespace
}  // namespace vortan
