// Room-node matching, version and item names, nicknames and the log's redaction.
#include "net/lobby/LobbyNames.h"

#include <gtest/gtest.h>

#include "framework/core/Random.h"

using namespace vortan::lobby;

TEST(LobbyNames, RoomNodesMatchFamilyPrefixAndSuffix) {
  // A node is split at its dashes into four or five pieces: the first must be the family, the
  // second the type's prefix and the fourth its suffix. The third is not compared, so
  // "ipv4-p-q-s-zz" is listed for "p-m-s".
  struct Case {
    const char* node;
    const char* type;
    bool listed;
  } cases[] = {
      {"ipv4-p-q-s-zz", "p-m-s", true},     // piece 3 differs, the fifth is ignored
      {"ipv6-p-q-s-zz", "p-m-s", false},    // another family
      {"ipv4-p-m-s", "p-m-s", true},        // the host's node is empty
      {"ipv4-p-m-s-z-z", "p-m-s", false},   // five '-'
      {"ipv4-p-m-x-zz", "p-m-s", false},    // another suffix
      {"ipv4-x-m-s-zz", "p-m-s", false},    // another prefix
      {"ipv4-g-x-g-host", "g", true},       // a type without '-' is prefix and suffix
      {"ipv4-g-x-h-host", "g", false},
      {"ipv4-p-m", "p-m-s", false},         // three pieces
  };
  for (const Case& c : cases) EXPECT_EQ(RoomNodeMatches(c.node, "ipv4", c.type), c.listed) << c.node;
}

TEST(LobbyNames, HostNodeLosesItsDashesSoTheRoomStillLists) {
  // With its two dashes kept, the host would bring the node to six dashes, and matching refuses
  // more than four.
  const std::string node = RoomNode("ipv4", "p-m-s", "a1b2-c3d4-e5");
  EXPECT_EQ(node, "ipv4-p-m-s-a1b2c3d4e5");
  EXPECT_TRUE(RoomNodeMatches(node, "ipv4", "p-m-s"));
}

TEST(LobbyNames, VersionsItemNamesAndTypes) {
  // The version lies between the family and "-v"; without that mark the whole rest is taken.
  EXPECT_EQ(RoomVersion("ipv4-p-1.2-vx-zz"), "p-1.2");
  EXPECT_EQ(RoomVersion("ipv4-abc"), "abc");
  EXPECT_EQ(RoomVersion("ipv4-vabc"), "vabc");  // the 'v' starts the rest
  EXPECT_EQ(ItemRoomName("My game (3)"), "My game");
  // Only the last bracketed part is cut off, so a name with brackets of its own keeps them.
  EXPECT_EQ(ItemRoomName("a (b) (12)"), "a (b)");
  EXPECT_EQ(ItemRoomName("plain"), "plain");
  EXPECT_EQ(LowerGameType("Pa-M-s"), "pa-m-s");
  EXPECT_EQ(GameTypePrefix("p-m-s"), "p");
  EXPECT_EQ(GameTypeSuffix("p-m-s"), "s");
}

TEST(LobbyNames, NicknameIsFourDrawsInHex) {
  static int draws[] = {0, 0x7fff, 0x1234, 0xab};
  static int next = 0;
  // The counter is static, so it is reset for a test repeated in the same process.
  next = 0;
  vortan::SetRand15Source([] { return draws[next++ % 4]; });
  // Each draw is padded to four lower-case digits, 0xab giving "00ab", so the length is always 16.
  EXPECT_EQ(MakeNickname(), "00007fff123400ab");
  vortan::SetRand15Source(nullptr);
}

TEST(LobbyNames, LogLinesLoseTheirSecrets) {
  const std::string line =
      "<presence><x><password>hunter2</password></x></presence><field var='muc#roomconfig_roomsecret' "
      "type='text-private'><value>s3cret</value></field> relay=relaypw";
  // The relay password sits in no element that marks it as secret, so it is found only because it
  // is passed in.
  const std::string out = RedactLogText(line, {"relaypw", ""});
  EXPECT_EQ(out.find("hunter2"), std::string::npos);
  EXPECT_EQ(out.find("s3cret"), std::string::npos);
  EXPECT_EQ(out.find("relaypw"), std::string::npos);
  EXPECT_NE(out.find("<password>***</password>"), std::string::npos);
}
